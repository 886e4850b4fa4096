// Start-up and shut-down of the library, in the order the host relies on:
// catalogues, output modules, rendering module, display globals and
// configuration, the screen device, OpenGL; and back down again.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include <morvel/core.h>
#include <morvel/disp/color_pick.h>
#include <morvel/disp/callbacks.h>
#include <morvel/disp/config.h>
#include <morvel/disp/dispatch.h>
#include <morvel/disp/gldev.h>
#include <morvel/disp/glmodes.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/image_buffer.h>
#include <morvel/disp/image_handlers.h>
#include <morvel/disp/module.h>
#include <morvel/disp/osr.h>
#include <morvel/disp/output_modules.h>
#include <morvel/disp/plot_settings.h>
#include <morvel/disp/rt_echo.h>
#include <morvel/disp/screen.h>
#include <morvel/disp/shader.h>
#include <morvel/disp/shadow.h>
#include <morvel/disp/startup.h>
#include <morvel/disp/text.h>
#include <morvel/disp/vars.h>

#include "gl/gl_internal.h"
#include "gl/host_state.h"
#include "kernel.h"
#include "prim/prim.h"
#include "startup_internal.h"
#include "vbo/vbo.h"

DspView TgPlotView;
DspView TgPlotView2;
TsDspPixelData TgDspPixelData;
_Dpt3f Tg3DRotationCenter;

namespace {

// The output modules' starts, in start-up order, each with (0, 0).
struct ModuleInit {
    const char* name;
    int (*init)(int, intptr_t);
};
int glInit(int arg, intptr_t data) { return TqGlInit(arg, int(data)); }
constexpr ModuleInit kModuleInits[] = {
    {"Hpgl", TqHpglInit}, {"Eps", TqEpsInit}, {"Pcl", TqPclInit},
    {"Emf", TqEmfInit},   {"Img", TqImgInit}, {"Gl", glInit},
};

// OpenGL has no module exit.
kernel::ModuleExit moduleExits[] = {
    {"Img", TqImgExit}, {"Emf", TqEmfExit}, {"Pcl", TqPclExit},
    {"Eps", TqEpsExit}, {"Hpgl", TqHpglExit},
};

// Each row of the host's level table is filled with one value.
constexpr uint8_t kLevelLead = 15;
constexpr uint8_t kLevelRows[10] = {15, 12, 10, 9, 8, 6, 5, 4, 2, 1};

constexpr DwireAt kEchoStart = {0, {255, 255, 0}, 0, 1};

int loadCatalogues()
{
    if (TqErrLoadFile("Disp.ALERT", &kernel::gDispErrId) != 0)
        return 1;
    return TqMsgLoadFile("Disp.MSG", &kernel::gDispMsgId) != 0 ? 1 : 0;
}

int startModules()
{
    for (const ModuleInit& m : kModuleInits)
        if (m.init(0, 0) != 0)
            return 1;
    return 0;
}

void fillLevelTable(YkDispPubVars& pub)
{
    pub.levelLead = kLevelLead;
    for (int row = 0; row < 10; ++row)
        std::memset(pub.levelTable[row], kLevelRows[row], sizeof pub.levelTable[row]);
}

int initDisplayGlobals()
{
    TgIdentMat = _Dmatrix3{1, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
    kernel::envDspReset();
    std::memset(&TgPlotParam, 0, sizeof TgPlotParam);
    std::memset(&TgPlotArea, 0, sizeof TgPlotArea);
    std::memset(&TgPlotView, 0, sizeof TgPlotView);
    std::memset(&TgPlotView2, 0, sizeof TgPlotView2);
    kernel::visualEnvReset();
    TgDspPixelData = TsDspPixelData{};
    TgBkgdImage = TsBkgdImage{"", 0, 1, 0.0};

    diDspPtrsInit();
    if (TqDispCfgInit(1) != 0)
        return 1;
    diColorInit(&TgEnvDsp);

    // The loaders take writable buffers and may rewrite the name.
    char markerFile[128] = "DEF_MARKER";
    diLoadPmark(markerFile);
    Tg3DRotationCenter = _Dpt3f{0, 0, 0};
    diSetDspDev(DISP_DEV_SCREEN);
    fillLevelTable(YkDispPubVars::get(nullptr));
    char styleFile[128] = "DEF_STYLE";
    diLoadLstyle(styleFile);
    diEchoInitList();
    return 0;
}

// TQGL_STOP holds the start-up so that a debugger can be attached. Only a
// terminal is waited on: a host without one (a service, a test run with
// its input on an open pipe) would otherwise never get past this point.
void stopWhenAsked()
{
    if (!std::getenv("TQGL_STOP"))
        return;
    std::printf("\nStopped in diStartUp()");
    std::fflush(stdout);
    if (isatty(STDIN_FILENO))
        std::getchar();
}

}  // namespace

kernel::ModuleExit* kernel::outputModuleExits(size_t* count)
{
    if (count)
        *count = sizeof moduleExits / sizeof moduleExits[0];
    return moduleExits;
}

int diStartUp(HDC* holder, int width, int height)
{
    stopWhenAsked();
    // The context a host makes current is the one the library goes on in,
    // whether or not a temporary one identifies GL first.
    if (gldev::refuseCoreContext() != 0)
        return 1;
    const bool temporary = holder == nullptr;
    if (temporary && !(holder = dummyContextCreate()))
        return 1;
    if (glStartupSetup(holder, width, height) != 0) {
        // The host's context comes back rather than a temporary one left current.
        if (temporary)
            dummyContextDestroy();
        return 1;
    }
    diDispCardGLLevelInit();
    diVBOInit();
    TgNoiseId = 0;
    // A texture made in the temporary context would die with it and leave
    // its name to whatever the host's context holds under it; the shaders
    // make the noise texture on first use in the host's context instead.
    if (!temporary)
        diShdrNoise3DCreate();
    if (temporary)
        dummyContextDestroy();
    return 0;
}

int diShutDown()
{
    diVBOClearAll();
    if (glShutdownFree() != 0)
        return 1;
    diFreePmark();
    triStripScratchFree();
    return 0;
}

int TqDispInit(int, HDC* holder)
{
    if (loadCatalogues() != 0)
        return 1;
    // Refused before any module starts, so that nothing is left to end.
    if (gldev::refuseCoreContext() != 0)
        return 1;
    const gldev::HostStateGuard hostState;
    if (startModules() != 0)
        return 1;
    // The one step that answers 1 for success.
    if (diModInit() != 1)
        return 1;
    if (initDisplayGlobals() != 0)
        return 1;
    int width = 0, height = 0;
    PlScreenSize(&width, &height);
    if (diStartUp(holder, width, height) != 0)
        return 1;
    diEchoSetAttrib(kEchoStart);
    diImageHandlersInstall();
    return 0;
}

int TqDispExit()
{
    // The modules go down whatever the GL shut-down answered. Every GL
    // object goes in the host's context, which is still current; without
    // one (or with a context that does not share them) the releases free
    // their memory, log what they leave, and leave the names to die with
    // their context.
    const gldev::HostStateGuard hostState;
    diShutDown();
    glDrawFree();
    diRTEchoDel();
    diDShadowBufferDel();
    diOSRTargetsDel();
    diImageBufferDel();
    // The default environment's, when a document's was current.
    gldev::imageBufferRelease(YkDispPubVars::gbl());
    diShdrDelAllShaders();
    diShdrNoise3DDel();
    diTxtrCtxDelAll(1);
    diColorPickBufferDel();
    diFreePmark();
    triStripScratchFreeAll();
    glFontClear();
    diModExit();

    for (const kernel::ModuleExit& m : moduleExits)
        if (m.exit() != 0)
            return 1;
    return 0;
}

int TqDispGlobalRepeat()
{
    kernel::visualEnvReset();
    YkDispPubVars& pub = YkDispPubVars::get(nullptr);
    pub.repeatCleared = 0;
    for (int32_t& v : pub.repeatTrailing)
        v = 0;
    return 0;
}
