// The capture target of the off-screen renderings, the one target that
// checks its frame buffer.
#include <morvel/disp/rt.h>

#include <epoxy/gl.h>
#include <morvel/disp/exception.h>
#include <morvel/disp/fbo.h>

#include "rt_internal.h"

namespace {

// Bytes per pixel of the colour formats the read-back accepts; 0 otherwise.
size_t formatBytes(uint32_t format)
{
    switch (format) {
    case GL_RGBA:
    case GL_BGRA: return 4;
    case GL_RGB:
    case GL_BGR: return 3;
    case GL_LUMINANCE_ALPHA: return 2;
    case GL_RED:
    case GL_GREEN:
    case GL_BLUE:
    case GL_ALPHA:
    case GL_LUMINANCE: return 1;
    default: return 0;
    }
}

// The place the off-screen renderings' callers know this failure by.
constexpr int kIncompleteLine = 36;
constexpr const char* kIncompleteFile = "src\\lib\\RT\\glCapture";

}  // namespace

namespace YK::OSR {

glCapture::glCapture(uint32_t width, uint32_t height, int withStencil) : RenderTexture(width, height)
{
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    fboMakeColorTextureRGBA8(w, h, 0, &colorId_);
    // A texture rather than a renderbuffer: the hidden-line shaders sample
    // this depth.
    fboMakeDepthTexture(w, h, withStencil, GL_CLAMP_TO_EDGE, &depthId_);
    if (fboCheckComplete() != 0) {
        release();
        fboBindFramebuffer(0);
        // The base destructor deletes the frame buffer as the throw unwinds.
        throw TQ::TqException(nullptr, kIncompleteLine, kIncompleteFile);
    }
    fboBindFramebuffer(0);
}

glCapture::~glCapture() { release(); }

void glCapture::release()
{
    rt::deleteTexture(colorId_, glGroup_);
    rt::deleteTexture(depthId_, glGroup_);
}

int glCapture::pixels(uint8_t* out, size_t bytes, uint32_t format) const
{
    const size_t perPixel = formatBytes(format);
    if (perPixel == 0)
        return 1;
    return rt::readTexture(colorId_, format, GL_UNSIGNED_BYTE, out, bytes, texels() * perPixel);
}

int glCapture::pixelsInto(uint8_t* image, size_t bytes, int imageWidth, int x, int y, int w, int h) const
{
    if (!image || w < 1 || h < 1 || x < 0 || y < 0 || uint32_t(w) > width_ || uint32_t(h) > height_ ||
        int64_t(x) + w > imageWidth)
        return 1;
    const uint64_t reach = ((uint64_t(y) + uint64_t(h) - 1) * uint64_t(imageWidth) + uint64_t(x) + uint64_t(w)) * 4u;
    if (reach > bytes)
        return 1;
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    if (fboId_ == 0 || GLuint(bound) != fboId_)
        return 1;
    // Read at the image's own row length, so that no tile block or copy
    // stands between the target and the caller's pixels; the host's pack
    // state is given back.
    GLint alignment = 4, rowLength = 0, skipPixels = 0, skipRows = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_PACK_ROW_LENGTH, &rowLength);
    glGetIntegerv(GL_PACK_SKIP_PIXELS, &skipPixels);
    glGetIntegerv(GL_PACK_SKIP_ROWS, &skipRows);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, imageWidth);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, image + (size_t(y) * size_t(imageWidth) + size_t(x)) * 4u);
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    glPixelStorei(GL_PACK_ROW_LENGTH, rowLength);
    glPixelStorei(GL_PACK_SKIP_PIXELS, skipPixels);
    glPixelStorei(GL_PACK_SKIP_ROWS, skipRows);
    return 0;
}

}  // namespace YK::OSR
