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

}  // namespace YK::OSR
