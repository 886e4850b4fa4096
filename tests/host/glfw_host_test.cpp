// The library inside a toolkit's window context under X11, as a host
// developer uses it: GLFW's EGL context and its native GLX context. Start-up
// without a device context keeps the window's context current, the face is
// drawn into the window, and shut-down leaves no GL object of the library.
#include "host/host_test.h"
#include "gl/gl_test.h"

#include <morvel/platform.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <EGL/egl.h>
#include <epoxy/glx.h>

// GLFW's native accessors; its own header for them wants the XRandR
// headers, which nothing else here needs.
extern "C" {
Display* glfwGetX11Display(void);
GLXContext glfwGetGLXContext(GLFWwindow* window);
GLXWindow glfwGetGLXWindow(GLFWwindow* window);
EGLContext glfwGetEGLContext(GLFWwindow* window);
EGLSurface glfwGetEGLSurface(GLFWwindow* window);
}

#include <cstdlib>
#include <string>

namespace {

using namespace morvel::test;

constexpr int kSide = 128;

enum class Road { Egl, Glx };

std::string roadName(const ::testing::TestParamInfo<Road>& info)
{
    return info.param == Road::Egl ? "Egl" : "Glx";
}

class GlfwHost : public ::testing::TestWithParam<Road> {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_FAIL() << "no X display: the toolkit host needs an X server (scripts/test starts Xvfb)";
        // The test run points EGL at the headless platform; the toolkit's EGL
        // context belongs on the X11 display.
        unsetenv("EGL_PLATFORM");
        TqConfigSet("Tq.DisplayLevel", "3");
        ASSERT_EQ(glfwInit(), GLFW_TRUE) << "GLFW cannot open " << std::getenv("DISPLAY");
        initialised_ = true;
        if (GetParam() == Road::Glx && !epoxy_has_glx(glfwGetX11Display()))
            GTEST_FAIL() << "the X server offers no GLX";
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        glfwWindowHint(GLFW_DEPTH_BITS, 24);
        glfwWindowHint(GLFW_STENCIL_BITS, 8);
        glfwWindowHint(GLFW_CONTEXT_CREATION_API,
                       GetParam() == Road::Egl ? GLFW_EGL_CONTEXT_API : GLFW_NATIVE_CONTEXT_API);
        window_ = glfwCreateWindow(kSide, kSide, "host", nullptr, nullptr);
        ASSERT_NE(window_, nullptr) << "GLFW made no window context";
        glfwMakeContextCurrent(window_);
        ASSERT_TRUE(windowContextCurrent());
    }

    void TearDown() override
    {
        if (started_)
            TqDispExit();
        // While the display is still open: see keepGlDriversLoaded.
        keepGlDriversLoaded();
        if (window_)
            glfwDestroyWindow(window_);
        if (initialised_)
            glfwTerminate();
    }

    bool windowContextCurrent() const
    {
        if (GetParam() == Road::Egl)
            return glfwGetEGLContext(window_) == eglGetCurrentContext() &&
                   glfwGetEGLSurface(window_) == eglGetCurrentSurface(EGL_DRAW) &&
                   glfwGetEGLSurface(window_) == eglGetCurrentSurface(EGL_READ);
        return glfwGetGLXContext(window_) == glXGetCurrentContext() &&
               glfwGetGLXWindow(window_) == glXGetCurrentDrawable();
    }

    GLFWwindow* window_ = nullptr;
    bool initialised_ = false;
    bool started_ = false;
};

TEST_P(GlfwHost, StartUpKeepsTheWindowContextDrawsAndLeavesNoGlObject)
{
    const GlObjects before = countGlObjects();
    ASSERT_EQ(before.total(), 0) << before;
    ASSERT_EQ(TqDispInit(0, nullptr), 0);
    started_ = true;
    ASSERT_TRUE(windowContextCurrent()) << "start-up left another context current";
    EXPECT_EQ(glCurrentContext, PlGlCurrentContext());
    EXPECT_EQ(PlDcKindOf(PlGlCurrentDc()), PL_DC_HOST);
    EXPECT_EQ(PlDcIsDoubleBuffered(PlGlCurrentDc()), 1);

    // Drawn into the back buffer and read back from it, before the swap.
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
    EXPECT_TRUE(drawInHostContext(kSide, kSide));
    EXPECT_EQ(PlSwapBuffers(PlGlCurrentDc()), 0) << PlLastError();

    started_ = false;
    EXPECT_EQ(TqDispExit(), 0);
    EXPECT_TRUE(windowContextCurrent());
    EXPECT_EQ(countGlObjects(), before);
}

INSTANTIATE_TEST_SUITE_P(Roads, GlfwHost, ::testing::Values(Road::Egl, Road::Glx), roadName);

}  // namespace
