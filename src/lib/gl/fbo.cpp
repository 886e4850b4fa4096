// The frame-buffer layer: every call chooses afresh between the GL 3.0 entry
// point and the EXT one, since the version may be learnt after a first call.
#include <morvel/disp/fbo.h>

#include <epoxy/gl.h>
#include <morvel/disp/gldev.h>

#include "gl/gl_internal.h"

namespace {

// Builds off-screen render targets by making textures or renderbuffers and attaching them to the
// frame buffer bound at that moment. A caller generates an id, binds it, calls the make functions
// for colour and depth, checks completeness, and finally binds 0. The make functions rely on GL's
// current bindings, so each new object stays bound while its storage and parameters are set and it
// is attached. The only state kept here is the host's binding and whether one of the library's own
// frame buffers has replaced it.
enum class Road { Core, Ext, None };

// Below version 3.0 this asks the driver for the extension, so a context must be current. Version
// 2.1 with the extension gives Ext, without it None.
Road road(const char* extension = "GL_EXT_framebuffer_object")
{
    if (TgGLVerNum >= 3.0)
        return Road::Core;
    return epoxy_has_gl_extension(extension) ? Road::Ext : Road::None;
}

// Generates, binds and sizes a 2D texture without pixel data.
uint32_t newTexture(int width, int height, GLint internalFormat, GLenum format, GLenum type)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, type, nullptr);
    return texture;
}

// Acts on whatever texture is bound, so it has to follow newTexture directly. The minifying filter
// is needed as well as wanted: GL's default expects mipmap levels, and a texture with level 0
// alone would be incomplete.
void nearestClamped()
{
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Attaches level 0 to the frame buffer bound now. Without frame-buffer support it does nothing and
// reports nothing.
void attachTexture(GLenum attachment, uint32_t texture)
{
    switch (road()) {
    case Road::Core: glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture, 0); break;
    case Road::Ext: glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, attachment, GL_TEXTURE_2D, texture, 0); break;
    case Road::None: break;
    }
}

void attachRenderbuffer(GLenum attachment, uint32_t renderbuffer)
{
    switch (road()) {
    case Road::Core: glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, renderbuffer); break;
    case Road::Ext:
        glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, attachment, GL_RENDERBUFFER_EXT, renderbuffer);
        break;
    case Road::None: break;
    }
}

// The frame buffer the host drew into when the library first bound one of its
// own: a toolkit's window may be a frame-buffer object, not 0. Binding 0 means
// "give the host its frame buffer back".
GLint gHostFramebuffer = 0;
// True from the first bind of a non-zero id until the next bind of 0; gHostFramebuffer is
// meaningful only in between.
bool gInOwnFramebuffer = false;

}  // namespace

void fboBindFramebuffer(uint32_t id)
{
    if (road() == Road::None)
        return;
    // Only the step from host to library saves the binding. Saving again when one own frame buffer
    // follows another would record the library's own id as the host's.
    if (id != 0 && !gInOwnFramebuffer) {
        gHostFramebuffer = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &gHostFramebuffer);
        gInOwnFramebuffer = true;
    } else if (id == 0) {
        // With 5 bound by the host, binding 7 saves 5, binding 9 leaves it saved, and binding 0
        // restores 5. A further bind of 0 finds the flag cleared and binds the window's frame
        // buffer 0.
        id = gInOwnFramebuffer ? static_cast<uint32_t>(gHostFramebuffer) : 0;
        gInOwnFramebuffer = false;
    }
    switch (road()) {
    case Road::Core: glBindFramebuffer(GL_FRAMEBUFFER, id); break;
    case Road::Ext: glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, id); break;
    case Road::None: break;
    }
}

// Without frame-buffer support ids is left unwritten, so callers should initialise it.
void fboGenFramebuffers(int count, uint32_t* ids)
{
    switch (road()) {
    case Road::Core: glGenFramebuffers(count, ids); break;
    case Road::Ext: glGenFramebuffersEXT(count, ids); break;
    case Road::None: break;
    }
}

void fboDeleteFramebuffers(int count, const uint32_t* ids)
{
    // This test comes before road(), which may itself query the driver and so needs a context.
    // With none current the names are not deleted.
    if (!gldev::contextCurrent())
        return;
    switch (road()) {
    case Road::Core: glDeleteFramebuffers(count, ids); break;
    case Road::Ext: glDeleteFramebuffersEXT(count, ids); break;
    case Road::None: break;
    }
}

void fboGenRenderbuffers(int count, uint32_t* ids)
{
    switch (road()) {
    case Road::Core: glGenRenderbuffers(count, ids); break;
    case Road::Ext: glGenRenderbuffersEXT(count, ids); break;
    case Road::None: break;
    }
}

void fboDeleteRenderbuffers(int count, const uint32_t* ids)
{
    if (!gldev::contextCurrent())
        return;
    switch (road()) {
    case Road::Core: glDeleteRenderbuffers(count, ids); break;
    case Road::Ext: glDeleteRenderbuffersEXT(count, ids); break;
    case Road::None: break;
    }
}

void fboBindRenderbuffer(uint32_t id)
{
    switch (road()) {
    case Road::Core: glBindRenderbuffer(GL_RENDERBUFFER, id); break;
    case Road::Ext: glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, id); break;
    case Road::None: break;
    }
}

void fboRenderbufferStorage(uint32_t internalFormat, int width, int height)
{
    switch (road()) {
    case Road::Core: glRenderbufferStorage(GL_RENDERBUFFER, internalFormat, width, height); break;
    case Road::Ext: glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, internalFormat, width, height); break;
    case Road::None: break;
    }
}

void fboAttachColorTexture(uint32_t texture) { attachTexture(GL_COLOR_ATTACHMENT0, texture); }
void fboAttachDepthTexture(uint32_t texture) { attachTexture(GL_DEPTH_ATTACHMENT, texture); }
void fboAttachDepthRenderbuffer(uint32_t renderbuffer) { attachRenderbuffer(GL_DEPTH_ATTACHMENT, renderbuffer); }
void fboAttachStencilRenderbuffer(uint32_t renderbuffer) { attachRenderbuffer(GL_STENCIL_ATTACHMENT, renderbuffer); }

// Judges the frame buffer bound now, so call it after the attachments are made. The result works
// as an error flag: 0 for complete, 1 for any other status.
int fboCheckComplete()
{
    // Without the extension its entry point does not exist: calling it
    // would end the process, so no frame buffer counts as incomplete.
    switch (road()) {
    case Road::Core: return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE ? 0 : 1;
    case Road::Ext: return glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT ? 0 : 1;
    case Road::None: break;
    }
    return 1;
}

// One float per pixel, 4 bytes against 16 for the RGBA32F variant.
void fboMakeColorTextureR32F(int width, int height, uint32_t* texture)
{
    *texture = newTexture(width, height, GL_R32F, GL_RED, GL_FLOAT);
    nearestClamped();
    fboAttachColorTexture(*texture);
}

void fboMakeColorTextureRGBA32F(int width, int height, uint32_t* texture)
{
    *texture = newTexture(width, height, GL_RGBA32F, GL_RGBA, GL_FLOAT);
    nearestClamped();
    fboAttachColorTexture(*texture);
}

// Wrapping is not set here, so it keeps GL's default, repeat.
void fboMakeColorTextureRGBA8(int width, int height, int mipmaps, uint32_t* texture)
{
    *texture = newTexture(width, height, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
    if (mipmaps) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    fboAttachColorTexture(*texture);
}

// The depth renderbuffer is left bound, and its id is the caller's to delete.
void fboMakeDepthRenderbuffer(int width, int height, int withStencil, uint32_t* renderbuffer)
{
    // Generation would leave the id unwritten here, and the bind below would then read it.
    if (road() == Road::None)
        return;
    fboGenRenderbuffers(1, renderbuffer);
    fboBindRenderbuffer(*renderbuffer);
    fboRenderbufferStorage(withStencil ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT24, width, height);
    fboAttachDepthRenderbuffer(*renderbuffer);
    // The packed format holds 24 depth bits and 8 stencil bits, so one renderbuffer serves both
    // attachment points.
    if (withStencil)
        fboAttachStencilRenderbuffer(*renderbuffer);
}

// wrap is a GL wrap mode used for both directions. No pixels are passed, so the transfer type only
// has to be legal for its format; the packed depth-stencil format requires the 24_8 type.
void fboMakeDepthTexture(int width, int height, int withStencil, int wrap, uint32_t* texture)
{
    *texture = withStencil ? newTexture(width, height, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8)
                           : newTexture(width, height, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // With comparison off, sampling returns the stored depth instead of a pass or fail result, and
    // luminance mode repeats it in red, green and blue.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
    glTexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE, GL_LUMINANCE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    attachTexture(GL_DEPTH_ATTACHMENT, *texture);
    if (withStencil)
        attachTexture(GL_STENCIL_ATTACHMENT, *texture);
}
