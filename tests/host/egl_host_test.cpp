// The library inside a GL context that the host made with plain EGL calls,
// past the platform layer: adopted at start-up, current again after the
// temporary start-up context, drawn in, and left without a GL object of the
// library after shut-down, also over many cycles in one context.
#include "host/host_test.h"
#include "gl/gl_test.h"

#include <morvel/disp/env.h>
#include <morvel/platform.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <fstream>
#include <iterator>
#include <malloc.h>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator, which malloc and mallinfo2 do not see.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

using namespace morvel::test;

constexpr int kSide = 128;

// A pbuffer and a desktop GL context of the host's own, on the headless
// display, made current with eglMakeCurrent.
class RawEglHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        TqConfigSet("Tq.DisplayLevel", "3");
        display_ = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        ASSERT_NE(display_, EGL_NO_DISPLAY);
        ASSERT_TRUE(eglInitialize(display_, nullptr, nullptr));
        const EGLint want[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                               EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_DEPTH_SIZE, 24,
                               EGL_STENCIL_SIZE, 8, EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        ASSERT_TRUE(eglChooseConfig(display_, want, &config, 1, &count) && count == 1);
        const EGLint size[] = {EGL_WIDTH, kSide, EGL_HEIGHT, kSide, EGL_NONE};
        surface_ = eglCreatePbufferSurface(display_, config, size);
        ASSERT_NE(surface_, EGL_NO_SURFACE);
        ASSERT_TRUE(eglBindAPI(EGL_OPENGL_API));
        context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, nullptr);
        ASSERT_NE(context_, EGL_NO_CONTEXT);
        ASSERT_TRUE(eglMakeCurrent(display_, surface_, surface_, context_));
    }

    void TearDown() override
    {
        if (started_)
            TqDispExit();
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (context_ != EGL_NO_CONTEXT)
            eglDestroyContext(display_, context_);
        if (surface_ != EGL_NO_SURFACE)
            eglDestroySurface(display_, surface_);
    }

    bool hostPairCurrent() const
    {
        return eglGetCurrentContext() == context_ && eglGetCurrentDisplay() == display_ &&
               eglGetCurrentSurface(EGL_DRAW) == surface_ && eglGetCurrentSurface(EGL_READ) == surface_;
    }

    // Start-up with the host's adopted DC, or without a DC (the temporary
    // context's road).
    int start(bool withDc)
    {
        HDC dc = PlGlCurrentDc();
        const int r = TqDispInit(0, withDc ? &dc : nullptr);
        started_ = r == 0;
        return r;
    }

    int stop()
    {
        started_ = false;
        return TqDispExit();
    }

    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLSurface surface_ = EGL_NO_SURFACE;
    EGLContext context_ = EGL_NO_CONTEXT;
    bool started_ = false;
};

TEST_F(RawEglHost, PlatformLayerAnswersTheHostsPairAndGivesItBackAfterTheTemporaryContext)
{
    HGLRC rc = PlGlCurrentContext();
    HDC dc = PlGlCurrentDc();
    ASSERT_NE(rc, nullptr) << PlLastError();
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(PlDcKindOf(dc), PL_DC_HOST);
    EXPECT_EQ(PlGlCurrentContext(), rc) << "the same handle every time";
    EXPECT_EQ(PlGlCurrentDc(), dc);
    EXPECT_NE(PlGlShareGroup(rc), 0u);
    int w = 0, h = 0;
    ASSERT_EQ(PlDcSize(dc, &w, &h), 0);
    EXPECT_EQ(w, kSide);
    EXPECT_EQ(h, kSide);

    HDC tempDc = nullptr;
    HGLRC tempRc = nullptr;
    ASSERT_EQ(PlTempContextCreate(&tempDc, &tempRc), 0) << PlLastError();
    EXPECT_EQ(PlGlCurrentContext(), tempRc);
    EXPECT_NE(PlGlShareGroup(tempRc), PlGlShareGroup(rc));
    ASSERT_EQ(PlTempContextDelete(tempDc, tempRc), 0) << PlLastError();
    EXPECT_TRUE(hostPairCurrent());

    // Released and made current again through the layer, as a pair of its own.
    ASSERT_EQ(PlGlMakeCurrent(nullptr, nullptr), 0);
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
    ASSERT_EQ(PlGlMakeCurrent(dc, rc), 0) << PlLastError();
    EXPECT_TRUE(hostPairCurrent());

    // Forgetting the host's handles leaves its context alone and current.
    EXPECT_EQ(PlGlDeleteContext(rc), 0);
    EXPECT_EQ(PlDcDelete(dc), 0);
    EXPECT_TRUE(hostPairCurrent());
    EXPECT_NE(PlGlCurrentContext(), nullptr);
}

class RawEglStartUp : public RawEglHost, public ::testing::WithParamInterface<bool> {};

TEST_P(RawEglStartUp, KeepsTheHostsContextDrawsAndLeavesNoGlObject)
{
    const GlObjects before = countGlObjects();
    ASSERT_EQ(before.total(), 0) << before;
    ASSERT_EQ(start(GetParam()), 0);
    ASSERT_TRUE(hostPairCurrent()) << "start-up left another context current";
    EXPECT_EQ(glCurrentContext, PlGlCurrentContext()) << "the library goes on in the host's context";
    EXPECT_NE(TgGLRenderer, nullptr) << "the host's context was identified";

    EXPECT_TRUE(drawInHostContext(kSide, kSide));
    EXPECT_GT(countGlObjects().total(), 0) << "the draw made GL objects of its own";

    EXPECT_EQ(stop(), 0);
    EXPECT_TRUE(hostPairCurrent());
    EXPECT_EQ(countGlObjects(), before);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutDc, RawEglStartUp, ::testing::Bool());

size_t heapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

TEST_F(RawEglHost, FiftyCyclesInOneContextLeaveObjectCountsAndTheHeapFlat)
{
    constexpr int kCycles = 50;
    // A leak of the image buffer alone (two textures and a frame buffer of
    // 128 x 128) is 128 KB a cycle, 6 MB over the cycles measured; the heap
    // varies by a few hundred bytes here.
    constexpr size_t kTolerance = 1u << 20;
    size_t warm = 0;
    for (int cycle = 1; cycle <= kCycles; ++cycle) {
        ASSERT_EQ(start(cycle % 2 == 0), 0) << "cycle " << cycle;
        ASSERT_TRUE(drawInHostContext(kSide, kSide)) << "cycle " << cycle;
        ASSERT_EQ(stop(), 0) << "cycle " << cycle;
        ASSERT_TRUE(hostPairCurrent()) << "cycle " << cycle;
        const GlObjects left = countGlObjects();
        ASSERT_EQ(left.total(), 0) << "cycle " << cycle << " left " << left;
        if (cycle == 2)
            warm = heapInUse();
    }
    const size_t last = heapInUse();
    EXPECT_LT(last, warm + kTolerance) << "heap after the warm-up cycles " << warm << ", after " << kCycles << " "
                                       << last;
}

TEST_F(RawEglHost, EachEnvironmentsImageBufferGoesWithItsEnvironment)
{
    ASSERT_EQ(start(true), 0);
    const GlObjects started = countGlObjects();
    ASSERT_EQ(diImageBufferInit(kSide, kSide), 0);
    const GlObjects withDefault = countGlObjects();
    ASSERT_EQ(withDefault.textures, started.textures + 2);
    ASSERT_EQ(withDefault.framebuffers, started.framebuffers + 1);

    // A document starts without one: the default's names stay the default's.
    diEnvCreate("doc");
    diEnvMakeCurrent("doc");
    EXPECT_EQ(YkDispPubVars::get(nullptr).imageBufferFbo, 0u);
    ASSERT_EQ(diImageBufferInit(kSide, kSide), 0);
    EXPECT_EQ(countGlObjects().textures, withDefault.textures + 2);
    diEnvDelete("doc");
    EXPECT_EQ(countGlObjects(), withDefault);

    // The shut-down ends the default's, also while a document is current.
    diEnvCreate("doc2");
    diEnvMakeCurrent("doc2");
    ASSERT_EQ(diImageBufferInit(kSide, kSide), 0);
    EXPECT_EQ(stop(), 0);
    diEnvDelete("doc2");
    EXPECT_EQ(countGlObjects().total(), 0);
}

TEST_F(RawEglHost, BufferEntriesRefuseWithoutAContextAndAfterShutDown)
{
    ASSERT_EQ(start(true), 0);
    HbDi::Context resources;
    resources.makeCurrent();
    HostSquare square;
    const GlObjects started = countGlObjects();

    ASSERT_TRUE(eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT));
    EXPECT_EQ(diVBOFaceDB_Create("host", 1, &square.rec), 1);
    EXPECT_EQ(diVBOFace_Create(-1, &square.rec), 1);
    EXPECT_EQ(diVBOBrepEdge_Create("host", 2), 1);
    EXPECT_EQ(diVBOBrepFace_Add(nullptr, 0, 0, 0, nullptr, &square.rec), 1);
    EXPECT_EQ(diVBOFaceDB_Draw("host", 1), 0);
    EXPECT_EQ(diImageBufferInit(kSide, kSide), 1);
    ASSERT_TRUE(eglMakeCurrent(display_, surface_, surface_, context_));
    EXPECT_EQ(countGlObjects(), started);

    EXPECT_EQ(stop(), 0);
    EXPECT_EQ(diVBOFaceDB_Create("host", 1, &square.rec), 1);
    EXPECT_EQ(diVBOFace_Create(-1, &square.rec), 1);
    EXPECT_EQ(diVBOBrepEdge_Create("host", 2), 1);
    EXPECT_EQ(diVBOFaceDB_Draw("host", 1), 0);
    diVBOFaceDB_Delete("host", 1);
    EXPECT_EQ(diImageBufferInit(kSide, kSide), 1);
    EXPECT_EQ(countGlObjects().total(), 0);
    EXPECT_EQ(HbDi::Module::_bufferManager, nullptr) << "nothing made a buffer manager again";
    EXPECT_EQ(HbDi::Module::_moduleLog, nullptr);
}

TEST_F(RawEglHost, ReleasesInAContextOfAnotherShareGroupAreLeftAndLogged)
{
    ASSERT_EQ(start(true), 0);
    ASSERT_TRUE(drawInHostContext(kSide, kSide));
    const GlObjects made = countGlObjects();
    ASSERT_GT(made.textures, 0);

    // The host switches to a context that shares nothing before it ends the
    // library: the names mean other objects there, or none.
    HDC other = PlDcCreatePbuffer(16, 16);
    ASSERT_NE(other, nullptr) << PlLastError();
    HGLRC otherRc = PlGlCreateContext(other, nullptr);
    ASSERT_NE(otherRc, nullptr) << PlLastError();
    ASSERT_EQ(PlGlMakeCurrent(other, otherRc), 0) << PlLastError();
    GLuint own = 0;
    glGenTextures(1, &own);
    glBindTexture(GL_TEXTURE_2D, own);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(stop(), 0);
    EXPECT_TRUE(glIsTexture(own)) << "a texture of the other context was deleted under the library's name";
    std::ifstream log("./log.txt");
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("not deleted: the current GL context does not share them"), std::string::npos) << text;
    PlGlDeleteContext(otherRc);
    PlDcDelete(other);

    // In the library's context the objects are still there: left, not lost
    // in someone else's.
    ASSERT_TRUE(eglMakeCurrent(display_, surface_, surface_, context_));
    EXPECT_EQ(countGlObjects(), made);
}

// The host switches between two contexts of its own with plain EGL calls,
// between two calls of the library, and binds another API while its context
// stays current. The entries keep their last answer only while the context
// stays the same: each switch is seen at the next call.
TEST_F(RawEglHost, EntriesFollowTheHostsOwnSwitchesBetweenTwoContexts)
{
    ASSERT_EQ(start(true), 0);
    HbDi::Context resources;
    resources.makeCurrent();
    YkDispPubVars& pub = YkDispPubVars::get(nullptr);
    pub.dspWin->width = pub.dspWin->height = kSide;
    ASSERT_EQ(diInitVu(0, double(kSide)), 0);
    pub.dspWin->views[0].visible = 1;
    diSetVu(0);
    DspSetVu();
    glViewport(0, 0, kSide, kSide);
    const auto drawnAtCentre = [&] {
        glClearColor(kHostBackground[0] / 255.0f, kHostBackground[1] / 255.0f, kHostBackground[2] / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        diDrawSetupFaceOpaque();
        EXPECT_EQ(diVBOBrepFace_Draw("host", 1), 1);
        glFinish();
        return !isHostBackground(pixelAt(kSide / 2, kSide / 2)) && isHostBackground(pixelAt(1, 1));
    };
    HostSquare square;
    ASSERT_EQ(diVBOBrepFace_Add(nullptr, 0, 0, 0, nullptr, &square.rec), 0);
    ASSERT_EQ(diVBOBrepFace_Create("host", 1), 0);
    ASSERT_EQ(diVBOBrepFace_Add(nullptr, 0, 0, 0, nullptr, &square.rec), 0);
    ASSERT_EQ(diVBOBrepFace_Create("host", 2), 0);
    EXPECT_TRUE(drawnAtCentre());
    const unsigned long ours = PlGlShareGroup(PlGlCurrentContext());

    // A second context of the host's, sharing nothing, whose own buffers
    // carry the names that the part's buffers have in the first.
    EGLConfig config = nullptr;
    EGLint count = 0, id = 0;
    ASSERT_TRUE(eglQueryContext(display_, context_, EGL_CONFIG_ID, &id));
    const EGLint byId[] = {EGL_CONFIG_ID, id, EGL_NONE};
    ASSERT_TRUE(eglChooseConfig(display_, byId, &config, 1, &count) && count == 1);
    const EGLint size[] = {EGL_WIDTH, kSide, EGL_HEIGHT, kSide, EGL_NONE};
    EGLSurface otherSurface = eglCreatePbufferSurface(display_, config, size);
    ASSERT_NE(otherSurface, EGL_NO_SURFACE);
    EGLContext other = eglCreateContext(display_, config, EGL_NO_CONTEXT, nullptr);
    ASSERT_NE(other, EGL_NO_CONTEXT);
    ASSERT_TRUE(eglMakeCurrent(display_, otherSurface, otherSurface, other));
    EXPECT_NE(PlGlShareGroup(PlGlCurrentContext()), ours) << "the switch was not seen";
    std::vector<GLuint> own(256);
    glGenBuffers(GLsizei(own.size()), own.data());
    for (GLuint b : own) {
        glBindBuffer(GL_ARRAY_BUFFER, b);
        glBufferData(GL_ARRAY_BUFFER, 4, nullptr, GL_STATIC_DRAW);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    diVBOBrepFace_Delete("host", 2);
    for (GLuint b : own)
        EXPECT_TRUE(glIsBuffer(b)) << "buffer " << b << " of the other context was deleted under the part's name";
    glDeleteBuffers(GLsizei(own.size()), own.data());

    // Nothing current: every entry refuses, though the last answer was yes.
    ASSERT_TRUE(eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT));
    EXPECT_EQ(diVBOBrepFace_Add(nullptr, 0, 0, 0, nullptr, &square.rec), 1);
    EXPECT_EQ(diVBOBrepFace_Create("host", 3), 1);
    EXPECT_EQ(diVBOBrepFace_Draw("host", 1), 0);

    // Back in the first context with another API bound: the context is
    // still the desktop one, and the host's binding is left as it was.
    ASSERT_TRUE(eglMakeCurrent(display_, surface_, surface_, context_));
    ASSERT_TRUE(eglBindAPI(EGL_OPENGL_ES_API));
    EXPECT_NE(PlGlCurrentContext(), nullptr);
    EXPECT_EQ(PlGlShareGroup(PlGlCurrentContext()), ours);
    EXPECT_TRUE(drawnAtCentre()) << "the part was lost in the other context";
    EXPECT_EQ(eglQueryAPI(), EGL_OPENGL_ES_API);
    ASSERT_TRUE(eglBindAPI(EGL_OPENGL_API));
    const GlObjects before = countGlObjects();
    diVBOBrepFace_Delete("host", 1);
    EXPECT_EQ(countGlObjects().buffers, before.buffers - 2) << "the part's two buffers go in their own context";

    eglDestroyContext(display_, other);
    eglDestroySurface(display_, otherSurface);
}

}  // namespace
