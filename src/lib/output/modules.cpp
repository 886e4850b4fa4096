// The five output modules share one life cycle; they differ in their name,
// in their set-up hook and in what their exit does.
#include <morvel/core.h>
#include <morvel/disp/output_modules.h>

namespace {

// The catalogue ids the core gave the module; -1 until its init loaded them.
// Exits leave them as they are.
struct OutputModule {
    const char* alertName;
    const char* msgName;
    int alertId = -1;
    int msgId = -1;
};

OutputModule hpgl{"Hpgl.ALERT", "Hpgl.MSG"};
OutputModule eps{"Eps.ALERT", "Eps.MSG"};
OutputModule pcl{"Pcl.ALERT", "Pcl.MSG"};
OutputModule emf{"Emf.ALERT", "Emf.MSG"};
OutputModule img{"Img.ALERT", "Img.MSG"};

// Nothing is logged on failure: the module's own alert catalogue is the one
// that failed or was only just loaded. The message catalogue is not tried
// when the alert catalogue failed; a loaded alert catalogue stays loaded.
int startModule(OutputModule& module, int (*setupHook)(int, intptr_t), int arg, intptr_t data)
{
    if (TqErrLoadFile(module.alertName, &module.alertId) != 0)
        return 1;
    if (TqMsgLoadFile(module.msgName, &module.msgId) != 0)
        return 1;
    return setupHook(arg, data) != 0 ? 1 : 0;
}

// Set-up hooks of the modules that keep theirs internal.
int TqHpglGlobal(int, intptr_t) { return 0; }
int TqEpsGlobal(int, intptr_t) { return 0; }
int TqPclGlobal(int, intptr_t) { return 0; }
int TqEmfGlobal(int, intptr_t) { return 0; }

} // namespace

int TqHpglInit(int arg, intptr_t data) { return startModule(hpgl, TqHpglGlobal, arg, data); }
int TqHpglExit() { return 0; }

int TqEpsInit(int arg, intptr_t data) { return startModule(eps, TqEpsGlobal, arg, data); }
int TqEpsExit() { return 0; }

int TqPclInit(int arg, intptr_t data) { return startModule(pcl, TqPclGlobal, arg, data); }
int TqPclExit() { return 0; }

int TqEmfInit(int arg, intptr_t data) { return startModule(emf, TqEmfGlobal, arg, data); }
int TqEmfExit() { return 0; }

int TqImgGlobal(int, intptr_t) { return 0; }
int TqImgInit(int arg, intptr_t data) { return startModule(img, TqImgGlobal, arg, data); }

// The core's results carry nothing this exit could act on.
int TqImgExit()
{
    TqErrDisplay();
    TqMsgFree();
    return 0;
}

int TqImgMsgID() { return img.msgId; }
int TqImgErrID() { return img.alertId; }
