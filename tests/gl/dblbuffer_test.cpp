// Double buffering: buffer modes, the nested switch, presenting on an X11
// window (front and back are real there), echo copies and flushing.

#include <morvel/disp/dblbuffer.h>
#include <morvel/disp/glmodes.h>
#include <morvel/disp/globals.h>

#include <cstdlib>
#include <dlfcn.h>

#include "errlog.h"
#include "gl/gl_device_test.h"

// Last: Xlib's macros (None, Bool, Status) break headers read after it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using morvel::test::ErrLogCapture;
using morvel::test::GlDeviceTest;

// The tests switch double buffering on and off, swap and echo in the various buffer modes, and
// watch glDblBufferOn, glDrawingFront, GL's draw buffer and the pixels. Switches nest, so each
// switch on needs its switch off, and only the outermost one returns drawing to the front. Most
// tests use the fixture's own context; DblBufferWindow adds an X11 window with a second context,
// to see that back-buffer drawing stays hidden until the swap.
class DblBuffer : public GlDeviceTest {
protected:
    int drawBuffer() { return glInt(GL_DRAW_BUFFER); }
    // A reference, so that a test can put a mode in place directly, without going through
    // diDblBufferSet.
    int& bufferMode() { return pub().dspWin->bufferMode; }
};

TEST_F(DblBuffer, ModeOutsideZeroToThreeIsRefused)
{
    ASSERT_EQ(bufferMode(), 3);
    for (int mode : {4, -1, 99}) {
        // A new capture for each mode, so the logged error has to come from this very call.
        ErrLogCapture log;
        EXPECT_EQ(diDblBufferSet(mode), 1);
        EXPECT_TRUE(log.has(TqDispErrID(), 194));
        EXPECT_EQ(bufferMode(), 3);
    }
    ErrLogCapture log;
    EXPECT_EQ(diDblBufferSet(3), 0);
    EXPECT_EQ(bufferMode(), 3);
    EXPECT_EQ(log.count(), 0);
}

TEST_F(DblBuffer, NestedSwitchInSelectModeOnlyMovesTheDrawBuffer)
{
    EXPECT_EQ(diDblBufferSwitch(1, 0), 0);
    EXPECT_EQ(diDblBufferSwitch(1, 0), 0);
    EXPECT_EQ(glDblBufferOn, 1);
    EXPECT_EQ(drawBuffer(), GL_BACK);
    // Two switches are open, so this one only closes the inner: drawing stays in the back buffer
    // and double buffering stays on.
    EXPECT_EQ(diDblBufferSwitch(0, 0), 0);
    EXPECT_EQ(drawBuffer(), GL_BACK);
    EXPECT_EQ(glDblBufferOn, 1);
    EXPECT_EQ(glDrawingFront, 0);
    EXPECT_EQ(diDblBufferSwitch(0, 0), 0);
    EXPECT_EQ(drawBuffer(), GL_FRONT);
    EXPECT_EQ(glDblBufferOn, 0);
    EXPECT_EQ(glDrawingFront, 1);  // no swap happened
}

TEST_F(DblBuffer, DeepNestingGrowsTheHintStack)
{
    for (int i = 0; i < 25; ++i)
        ASSERT_EQ(diDblBufferSwitch(1, 2), 0);
    // Given at the deepest level, so the hint goes to an entry that exists only after the stack
    // has grown.
    diSwapHintRect(3, 1, 2, 3, 4);
    for (int i = 0; i < 25; ++i)
        ASSERT_EQ(diDblBufferSwitch(0, 0), 0);
    EXPECT_EQ(glDblBufferOn, 0);
    dblBufferFree();
}

TEST_F(DblBuffer, SingleBufferModeNeverSwitchesOn)
{
    ASSERT_EQ(diDblBufferSet(0), 0);
    EXPECT_EQ(bufferMode(), 0);
    diDblBufferSwitch(1, 0);
    EXPECT_EQ(glDblBufferOn, 0);
    // With double buffering off, a swap here only changes which buffer is noted as drawn to: 0
    // sets glDrawingFront to 1, and 1 sets it to 0.
    diDblBufferSwap(0);
    EXPECT_EQ(glDrawingFront, 1);
    diDblBufferSwap(1);
    EXPECT_EQ(glDrawingFront, 0);
    diDblBufferSwitch(0, 0);
}

TEST_F(DblBuffer, CopyModeSwitchClearsAndGivesTheWindowBack)
{
    // Copy path: the last draw took longer than a copy.
    pub().drawTime = 1000;
    glCopyCost = 1;
    static int clears = 0;
    pub().devTable.clear = [](int, _Dcolor, const _Dcolor*, int) {
        ++clears;
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        return 0;
    };
    pub().devTable.setPipe = [] { return 0; };
    // The scissor limits the red to columns and rows 10 to 29. It is switched off again because it
    // would limit the later clear too.
    glEnable(GL_SCISSOR_TEST);
    glScissor(10, 10, 20, 20);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    bufferMode() = 1;
    EXPECT_EQ(diDblBufferSwitch(1, 0), 0);
    EXPECT_EQ(clears, 1);
    // This pixel lies inside the red square; (50, 50) lies outside it and must come back as plain
    // background.
    EXPECT_EQ(readPixel(15, 15)[0], 255);  // restored from the saved pixels
    EXPECT_TRUE(isBackground(50, 50));
}

TEST_F(DblBuffer, EchoCopyOfARectangleAndFlushes)
{
    // Raised by hand, so the echo copy can be tried without a switch around it.
    glDblBufferOn = 1;
    pub().drawTime = 1000;
    EXPECT_NO_FATAL_FAILURE(echoCopyToFront(nullptr));
    const float rect[4] = {10, 200, 10, 500};  // beyond the window: must not overrun
    echoCopyToFront(rect);
    EXPECT_TRUE(isBackground(20, 20));
    glDblBufferOn = 0;
    // No results are compared here: the calls only have to run through without leaving a GL error
    // for the fixture to find.
    diFlushLog();
    diFlushDo(0);
    diFlush();
    diFinish();
}

// A frame-buffer object bound in the window's place (a toolkit's window) has
// one colour buffer, always shown: in every buffer mode the switches keep
// double buffering off, leave its draw buffer alone, clear and present
// nothing, and the drawing stays in it. Bound to the window again, the
// switch selects the back buffer as before. The fixture fails on any GL error.
TEST_F(DblBuffer, UnderAFramebufferObjectDrawingIsSingleBufferedInIt)
{
    GLuint colour = 0, framebuffer = 0;
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    // As large as the window, so the viewport and pixel positions hold for both.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width(), height());
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    static int clears = 0;
    // The initialiser of a static runs once in the process, so a repeated run of this test needs
    // the reset.
    clears = 0;
    pub().devTable.clear = [](int, _Dcolor, const _Dcolor*, int) {
        ++clears;
        return 0;
    };
    pub().drawTime = 1000;  // the copy path of modes 1 and 2
    const uint8_t drawingFront = glDrawingFront;
    for (int mode : {kBufferSelect, kBufferCopy, kBufferCopyBoth, kBufferSingle}) {
        SCOPED_TRACE(mode);
        bufferMode() = mode;
        EXPECT_EQ(diDblBufferSwitch(1, kSwapHintRect, 0, 0, 10, 10), 0);
        EXPECT_EQ(glDblBufferOn, 0);
        // A frame-buffer object has no front or back: choosing GL_BACK while it is bound would be
        // a GL error, so the attachment must stay selected throughout.
        EXPECT_EQ(drawBuffer(), GL_COLOR_ATTACHMENT0);
        EXPECT_EQ(diDblBufferSwitch(0, 0), 0);
        EXPECT_EQ(drawBuffer(), GL_COLOR_ATTACHMENT0);
    }
    bufferMode() = kBufferSelect;
    EXPECT_EQ(clears, 0);
    diDblBufferEcho(1);
    EXPECT_EQ(glDblBufferOn, 0);
    EXPECT_EQ(drawBuffer(), GL_COLOR_ATTACHMENT0);
    diDblBufferEcho(0);
    EXPECT_EQ(diDblBufferSwap(1), 0);
    EXPECT_EQ(glDrawingFront, drawingFront);
    for (int which : {0, 1, 2, 3}) {
        EXPECT_EQ(diDrawBufferSet(which), 0);
        EXPECT_EQ(drawBuffer(), GL_COLOR_ATTACHMENT0) << which;
    }

    // The green is drawn between the switches and must be in the object without a swap, while the
    // window stays as it was.
    diDblBufferSwitch(1, 0);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    diDblBufferSwitch(0, 0);
    EXPECT_EQ(readPixel(5, 5)[1], 255);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_TRUE(isBackground(5, 5));

    // This works only if the switches made under the object left the nesting count balanced.
    EXPECT_EQ(diDblBufferSwitch(1, 0), 0);
    EXPECT_EQ(glDblBufferOn, 1);
    EXPECT_EQ(drawBuffer(), GL_BACK);
    EXPECT_EQ(diDblBufferSwitch(0, 0), 0);
    EXPECT_EQ(drawBuffer(), GL_FRONT);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &colour);
}

// Xlib reached at run time: this test program is not linked with it.
struct Xlib {
    // Must stay the first member: members are initialised in the order they are declared, and the
    // ones below read it. If the library cannot be loaded they all become null, which SetUp finds
    // by testing openDisplay.
    void* lib = dlopen("libX11.so.6", RTLD_NOW);
    // The symbol comes back without a type. The members take theirs from Xlib's declarations by
    // decltype, which needs the header but no linking.
    template <typename F>
    F fn(const char* name) const { return lib ? reinterpret_cast<F>(dlsym(lib, name)) : nullptr; }
    decltype(&XOpenDisplay) openDisplay = fn<decltype(&XOpenDisplay)>("XOpenDisplay");
    decltype(&XDefaultRootWindow) rootWindow = fn<decltype(&XDefaultRootWindow)>("XDefaultRootWindow");
    decltype(&XCreateSimpleWindow) createWindow = fn<decltype(&XCreateSimpleWindow)>("XCreateSimpleWindow");
    decltype(&XMapWindow) mapWindow = fn<decltype(&XMapWindow)>("XMapWindow");
    decltype(&XSync) sync = fn<decltype(&XSync)>("XSync");
    decltype(&XDestroyWindow) destroyWindow = fn<decltype(&XDestroyWindow)>("XDestroyWindow");
    decltype(&XGetImage) getImage = fn<decltype(&XGetImage)>("XGetImage");
    decltype(&XCloseDisplay) closeDisplay = fn<decltype(&XCloseDisplay)>("XCloseDisplay");
};

// On an X11 window front and back are separate buffers.
class DblBufferWindow : public GlDeviceTest {
protected:
    void SetUp() override
    {
        const char* name = std::getenv("DISPLAY");
        if (!name || !*name)
            GTEST_FAIL() << "DISPLAY is not set: the window tests need an X server (scripts/test starts Xvfb)";
        GlDeviceTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here before going on.
        if (HasFatalFailure())
            return;
        ASSERT_NE(xlib_.openDisplay, nullptr) << "libX11 cannot be loaded";
        x_ = xlib_.openDisplay(name);
        ASSERT_NE(x_, nullptr);
        window_ = xlib_.createWindow(x_, xlib_.rootWindow(x_), 0, 0, 64, 64, 0, 0, 0);
        // Redirected before it is mapped, so its contents are kept off-screen and can be read back
        // even when another window covers it.
        ASSERT_TRUE(morvel::test::redirectWindow(x_, window_)) << "no Composite extension on " << name;
        xlib_.mapWindow(x_, window_);
        // Waits until the server has handled the requests, so the window exists before a device
        // context is made for it.
        xlib_.sync(x_, False);
        windowDc_ = PlDcCreateWindow(x_, window_);
        ASSERT_NE(windowDc_, nullptr) << PlLastError();
        PlPixelFormat want;
        // The pixel format has to be in place before the GL context is created from this device
        // context.
        ASSERT_EQ(PlDcSetPixelFormat(windowDc_, PlDcChoosePixelFormat(windowDc_, &want)), 0);
        windowRc_ = PlGlCreateContext(windowDc_, nullptr);
        ASSERT_NE(windowRc_, nullptr) << PlLastError();
        ASSERT_EQ(PlGlMakeCurrent(windowDc_, windowRc_), 0);
        // Comes after the new context is current: state remembered from the fixture's context does
        // not hold for this one.
        YkGLResetStates();
        pub().dspWin->width = 64;
        pub().dspWin->height = 64;
    }
    void TearDown() override
    {
        // The fixture's context is made current first, so the window's context is not deleted
        // while in use and the base TearDown works on its own. The X window and connection go
        // last, since the device context was built on them. The null checks let this run after a
        // SetUp that stopped halfway.
        if (x_) {
            PlGlMakeCurrent(dc_, rc_);
            if (windowRc_)
                PlGlDeleteContext(windowRc_);
            if (windowDc_)
                PlDcDelete(windowDc_);
        }
        GlDeviceTest::TearDown();
        if (x_) {
            xlib_.destroyWindow(x_, window_);
            xlib_.closeDisplay(x_);
        }
    }
    // Whether the window shows green at (x, y) with y counted from the top.
    bool showsGreen(int x, int y)
    {
        // Two waits are needed: one for GL to finish drawing, one for the X server to handle what
        // it was sent.
        glFinish();
        xlib_.sync(x_, False);
        XImage* image = xlib_.getImage(x_, window_, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return false;
        const unsigned long pixel = XGetPixel(image, 0, 0);
        // Green means all green bits set and no red ones; blue is not looked at. The masks come
        // from the image, so no fixed pixel layout is assumed.
        const bool green = (pixel & image->green_mask) == image->green_mask && (pixel & image->red_mask) == 0;
        XDestroyImage(image);
        return green;
    }
    Xlib xlib_;
    ::Display* x_ = nullptr;
    Window window_ = 0;
    HDC windowDc_ = nullptr;
    HGLRC windowRc_ = nullptr;
};

TEST_F(DblBufferWindow, BackBufferDrawingIsPresentedBySwap)
{
    ASSERT_EQ(PlDcIsDoubleBuffered(windowDc_), 1);
    // Both buffers start out black, so green on the window can come only from the clear made in
    // the back buffer below.
    glDrawBuffer(GL_FRONT_AND_BACK);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    diDblBufferSwitch(1, 2);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_FALSE(showsGreen(30, 30));  // not shown yet
    diDblBufferSwitch(0, 0);
    EXPECT_FALSE(showsGreen(30, 30));  // switching off does not present

    // The switch off has lowered the flag. It is raised by hand so that the swap presents the
    // green still waiting in the back buffer.
    glDblBufferOn = 1;
    EXPECT_EQ(diDblBufferSwap(0), 0);
    EXPECT_EQ(glDrawingFront, 0);
    EXPECT_TRUE(showsGreen(30, 30));
    glDblBufferOn = 0;
}

}  // namespace
