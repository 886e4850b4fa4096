#include <morvel/disp/fbo.h>

#include <epoxy/gl.h>
#include <morvel/disp/gldev.h>

namespace {
int fboAnswer = -1;
}  // namespace

int diFBOAvail()
{
    // Asked before the version is known, the answer comes from the version
    // then in force and stays for the process.
    if (fboAnswer < 0)
        fboAnswer = (TgGLVerNum >= 3.0 || epoxy_has_gl_extension("GL_EXT_framebuffer_object")) ? 1 : 0;
    return fboAnswer;
}
