// Frame-buffer objects: the availability answer and the thin layer through
// which the render targets make, bind and attach frame buffers,
// renderbuffers and textures, through GL 3.0 or the EXT extensions alike.
// The layer reports no GL error.
#pragma once

#include <cstdint>
#include <morvel/export.h>

// 1 when frame-buffer objects can be used: GL 3.0 or later, or the
// GL_EXT_framebuffer_object extension. Decided on the first call.
MORVEL_DISP_API int diFBOAvail();

// Each operation takes the core entry point from GL 3.0 (TgGLVerNum), else
// the EXT one when the extension is present, else does nothing. Exported
// for the render targets of the other modules and for tests.

// 0 binds the window.
MORVEL_DISP_API void fboBindFramebuffer(uint32_t id);
MORVEL_DISP_API void fboGenFramebuffers(int count, uint32_t* ids);
MORVEL_DISP_API void fboDeleteFramebuffers(int count, const uint32_t* ids);
MORVEL_DISP_API void fboGenRenderbuffers(int count, uint32_t* ids);
MORVEL_DISP_API void fboDeleteRenderbuffers(int count, const uint32_t* ids);
MORVEL_DISP_API void fboBindRenderbuffer(uint32_t id);
MORVEL_DISP_API void fboRenderbufferStorage(uint32_t internalFormat, int width, int height);
// On the frame buffer bound now.
MORVEL_DISP_API void fboAttachColorTexture(uint32_t texture);
MORVEL_DISP_API void fboAttachDepthTexture(uint32_t texture);
MORVEL_DISP_API void fboAttachDepthRenderbuffer(uint32_t renderbuffer);
MORVEL_DISP_API void fboAttachStencilRenderbuffer(uint32_t renderbuffer);
// 0 when the bound frame buffer is complete, 1 otherwise (also when there
// are no frame buffers at all).
MORVEL_DISP_API int fboCheckComplete();

// Attachment makers, on the frame buffer bound now: a 2D texture of the size
// without pixel data, attached as colour attachment 0. The texture is made
// even without frame buffers (textures are GL 1.1); it is then not attached.
MORVEL_DISP_API void fboMakeColorTextureR32F(int width, int height, uint32_t* texture);
MORVEL_DISP_API void fboMakeColorTextureRGBA32F(int width, int height, uint32_t* texture);
MORVEL_DISP_API void fboMakeColorTextureRGBA8(int width, int height, int mipmaps, uint32_t* texture);
// Depth (and with stencil, depth-stencil) renderbuffer attached as the depth
// (and stencil) attachment; without frame buffers *renderbuffer is left as it was.
MORVEL_DISP_API void fboMakeDepthRenderbuffer(int width, int height, int withStencil, uint32_t* renderbuffer);
// A depth texture that shaders can sample: GL_DEPTH_COMPONENT24, or
// GL_DEPTH24_STENCIL8 with stencil (then attached as depth and stencil),
// filters nearest, no compare mode, luminance depth mode, clamped to `wrap`.
MORVEL_DISP_API void fboMakeDepthTexture(int width, int height, int withStencil, int wrap, uint32_t* texture);
