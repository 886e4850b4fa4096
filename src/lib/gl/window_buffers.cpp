// The window's own colour buffers (front, back, both) against a frame-buffer
// object bound in their place. A toolkit's window may be a frame-buffer
// object of its own: it has colour attachments, no front or back buffer, and
// GL refuses to select one in it.

#include "gl/gl_internal.h"

#include <epoxy/gl.h>

namespace {

// The GL version (as libepoxy numbers it) that brought separate draw and
// read frame-buffer bindings.
constexpr int kFramebufferVersion = 30;

// The frame buffer bound for drawing or reading; 0 (the window) in a
// context without frame-buffer objects. The EXT extension has a single
// binding for both.
GLuint boundFramebuffer(GLenum separateBinding)
{
    GLint name = 0;
    if (epoxy_gl_version() >= kFramebufferVersion || epoxy_has_gl_extension("GL_ARB_framebuffer_object"))
        glGetIntegerv(separateBinding, &name);
    else if (epoxy_has_gl_extension("GL_EXT_framebuffer_object"))
        glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &name);
    return static_cast<GLuint>(name);
}

}  // namespace

bool gldev::drawsToWindow() { return boundFramebuffer(GL_DRAW_FRAMEBUFFER_BINDING) == 0; }

bool gldev::readsFromWindow() { return boundFramebuffer(GL_READ_FRAMEBUFFER_BINDING) == 0; }

void gldev::windowDrawBuffer(unsigned buffer)
{
    if (drawsToWindow())
        glDrawBuffer(buffer);
}

void gldev::windowReadBuffer(unsigned buffer)
{
    if (readsFromWindow())
        glReadBuffer(buffer);
}
