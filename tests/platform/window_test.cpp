#include "gl/gl_test.h"

#include <morvel/platform.h>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

// Last: Xlib's macros (None, Bool, Status) break headers read after it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// A host's window: the test plays the host, owning the display and window.
class WindowDc : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* name = std::getenv("DISPLAY");
        if (!name || !*name)
            GTEST_FAIL() << "DISPLAY is not set: the window tests need an X server (scripts/test starts Xvfb)";
        x_ = XOpenDisplay(name);
        ASSERT_NE(x_, nullptr) << "cannot open " << name;
        window_ = XCreateSimpleWindow(x_, DefaultRootWindow(x_), 0, 0, 64, 48, 0, 0, 0);
        ASSERT_TRUE(morvel::test::redirectWindow(x_, window_)) << "no Composite extension on " << name;
        XMapWindow(x_, window_);
        XSync(x_, False);
    }

    void TearDown() override
    {
        morvel::test::keepGlDriversLoaded();
        PlShutdown();
        if (x_) {
            XDestroyWindow(x_, window_);
            XCloseDisplay(x_);
        }
    }

    ::Display* x_ = nullptr;
    Window window_ = 0;
};

TEST_F(WindowDc, IsDoubleBufferedAndSwaps)
{
    HDC dc = PlDcCreateWindow(x_, window_);
    ASSERT_NE(dc, nullptr) << PlLastError();
    EXPECT_EQ(PlDcKindOf(dc), PL_DC_WINDOW);
    int w = 0, h = 0;
    ASSERT_EQ(PlDcSize(dc, &w, &h), 0);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);

    // Like a pixel format on Windows: no surface, hence no context, before it is set.
    EXPECT_EQ(PlDcGetPixelFormat(dc), 0);
    EXPECT_EQ(PlGlCreateContext(dc, nullptr), nullptr);
    PlPixelFormat want;
    const int format = PlDcChoosePixelFormat(dc, &want);
    ASSERT_GT(format, 0) << PlLastError();
    ASSERT_EQ(PlDcSetPixelFormat(dc, format), 0) << PlLastError();
    EXPECT_EQ(PlDcGetPixelFormat(dc), format);
    EXPECT_EQ(PlDcIsDoubleBuffered(dc), 1);

    HGLRC rc = PlGlCreateContext(dc, nullptr);
    ASSERT_NE(rc, nullptr) << PlLastError();
    ASSERT_EQ(PlGlMakeCurrent(dc, rc), 0) << PlLastError();
    GLint doubleBuffer = 0;
    glGetIntegerv(GL_DOUBLEBUFFER, &doubleBuffer);
    EXPECT_EQ(doubleBuffer, 1);
    GLint depth = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    EXPECT_GE(depth, 24);

    // What is drawn into the back buffer reaches the window only by the swap.
    auto shownPixel = [&] {
        glFinish();
        XSync(x_, False);
        XImage* image = XGetImage(x_, window_, 10, 10, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return ~0ul;
        const unsigned long pixel = XGetPixel(image, 0, 0) & (image->red_mask | image->green_mask | image->blue_mask);
        XDestroyImage(image);
        return pixel;
    };
    const unsigned long red = DefaultVisual(x_, DefaultScreen(x_))->red_mask;
    // The X server presents a swapped frame on its own schedule (at the next
    // vertical blank while the interval is 1): wait for it, within a bound.
    auto shownAfterSwap = [&](unsigned long want) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        unsigned long pixel = shownPixel();
        while (pixel != want && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            pixel = shownPixel();
        }
        return pixel;
    };
    EXPECT_EQ(PlSwapInterval(0), 0) << PlLastError();
    glDrawBuffer(GL_BACK);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_NE(shownPixel(), red);
    ASSERT_EQ(PlSwapBuffers(dc), 0) << PlLastError();
    EXPECT_EQ(shownAfterSwap(red), red);

    // A window's context and a headless DC live on different displays.
    HDC pbuffer = PlDcCreatePbuffer(4, 4);
    ASSERT_NE(pbuffer, nullptr) << PlLastError();
    EXPECT_NE(PlGlMakeCurrent(pbuffer, rc), 0);
    EXPECT_EQ(PlGlCurrentContext(), rc);
    EXPECT_EQ(PlGlCreateContext(pbuffer, rc), nullptr);

    EXPECT_EQ(PlGlDeleteContext(rc), 0);
    EXPECT_EQ(PlDcDelete(pbuffer), 0);
    EXPECT_EQ(PlDcDelete(dc), 0);
}

TEST_F(WindowDc, PixelFormatIsSetOnce)
{
    HDC dc = PlDcCreateWindow(x_, window_);
    ASSERT_NE(dc, nullptr) << PlLastError();
    EXPECT_NE(PlDcSetPixelFormat(dc, 0), 0);
    EXPECT_NE(PlDcSetPixelFormat(dc, 1 << 20), 0);
    PlPixelFormat want;
    const int format = PlDcChoosePixelFormat(dc, &want);
    ASSERT_GT(format, 0) << PlLastError();
    ASSERT_EQ(PlDcSetPixelFormat(dc, format), 0) << PlLastError();
    EXPECT_EQ(PlDcSetPixelFormat(dc, format), 0);
    EXPECT_NE(PlDcSetPixelFormat(dc, format + 1), 0);
    EXPECT_EQ(PlDcDelete(dc), 0);
}

TEST_F(WindowDc, RefusesAMissingWindow)
{
    EXPECT_EQ(PlDcCreateWindow(x_, 0), nullptr);
    EXPECT_EQ(PlDcCreateWindow(nullptr, window_), nullptr);
    XErrorHandler old = XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
    EXPECT_EQ(PlDcCreateWindow(x_, window_ + 0x1000), nullptr);
    XSync(x_, False);
    XSetErrorHandler(old);
}

} // namespace
