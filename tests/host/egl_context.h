// A host's own pbuffer and desktop GL context on the headless EGL display,
// made with plain EGL calls and current for the object's life.
#pragma once

// libepoxy first: it declares the Khronos types that EGL's headers would.
#include <epoxy/gl.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <gtest/gtest.h>

#include <vector>

namespace morvel::test {

// Builds a square pbuffer and a context in make(), which stops at the first EGL step that fails
// and says which one. Handles are stored in members as they are obtained, so the destructor can
// release whatever a partial make() left. Tests can ask current() whether the host's context and
// surface are still the bound ones.
class EglHostContext {
public:
    // attributes: eglCreateContext's list without its EGL_NONE (empty: the
    // default context).
    ::testing::AssertionResult make(int side, const std::vector<EGLint>& attributes)
    {
        display_ = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, nullptr, nullptr))
            return ::testing::AssertionFailure() << "no surfaceless EGL display";
        const EGLint want[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                               EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_DEPTH_SIZE, 24,
                               EGL_STENCIL_SIZE, 8, EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        // eglChooseConfig succeeds with a count of 0 when nothing matches, so the count needs its
        // own check.
        if (!eglChooseConfig(display_, want, &config, 1, &count) || count != 1)
            return ::testing::AssertionFailure() << "no RGBA8 pbuffer config";
        const EGLint size[] = {EGL_WIDTH, side, EGL_HEIGHT, side, EGL_NONE};
        surface_ = eglCreatePbufferSurface(display_, config, size);
        // The API must be bound before eglCreateContext, because EGL's default is OpenGL ES.
        if (surface_ == EGL_NO_SURFACE || !eglBindAPI(EGL_OPENGL_API))
            return ::testing::AssertionFailure() << "no pbuffer";
        // EGL reads the list up to EGL_NONE, so the terminator is added to a copy; an empty list
        // becomes just EGL_NONE.
        std::vector<EGLint> list = attributes;
        list.push_back(EGL_NONE);
        context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, list.data());
        if (context_ == EGL_NO_CONTEXT)
            return ::testing::AssertionFailure() << "eglCreateContext refused: 0x" << std::hex << eglGetError();
        if (!eglMakeCurrent(display_, surface_, surface_, context_))
            return ::testing::AssertionFailure() << "eglMakeCurrent refused";
        return ::testing::AssertionSuccess();
    }

    ~EglHostContext()
    {
        if (display_ == EGL_NO_DISPLAY)
            return;
        // Unbound first, since EGL puts off destroying a context or surface while it is current.
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (context_ != EGL_NO_CONTEXT)
            eglDestroyContext(display_, context_);
        if (surface_ != EGL_NO_SURFACE)
            eglDestroySurface(display_, surface_);
    }

    bool current() const
    {
        // With nothing current EGL returns EGL_NO_CONTEXT, which would equal an unmade context_
        // without the first test.
        return context_ != EGL_NO_CONTEXT && eglGetCurrentContext() == context_ &&
               eglGetCurrentSurface(EGL_DRAW) == surface_ && eglGetCurrentSurface(EGL_READ) == surface_;
    }

private:
    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLSurface surface_ = EGL_NO_SURFACE;
    EGLContext context_ = EGL_NO_CONTEXT;
};

}  // namespace morvel::test
