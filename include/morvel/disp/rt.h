// Render targets: frame-buffer objects of a fixed size with the attachments
// their use needs. A target is made, bound with startRender, drawn into,
// unbound with endRender, read back and destroyed, all in the GL context
// current when it was made; no GL object of it outlives it.
//
// Read-backs take the capacity of the caller's buffer (in elements of its
// type) and refuse with 1 a buffer smaller than the target; 0 when read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>
#include <morvel/export.h>

namespace YK::OSR {

// Owns the frame buffer. The constructor leaves it bound for the derived
// constructor; the derived constructors end with the window bound.
class MORVEL_DISP_API RenderTexture {
public:
    RenderTexture(uint32_t width, uint32_t height);
    ~RenderTexture();
    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;

    void startRender() const;
    // Binds the window's frame buffer.
    void endRender() const;

    uint32_t fboId() const { return fboId_; }
    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }

protected:
    // Texels of one level-0 image: width x height.
    size_t texels() const { return static_cast<size_t>(width_) * height_; }

    uint32_t fboId_ = 0;
    uint32_t width_;
    uint32_t height_;
    // Share group of the context the target's GL objects were made in.
    unsigned long glGroup_ = 0;
    // The context itself: frame buffers are not shared even within a share
    // group, so only this context may delete the frame buffer.
    const void* glContext_ = nullptr;
};

// Red-float colour and a depth texture.
class MORVEL_DISP_API RTDepth : public RenderTexture {
public:
    RTDepth(uint32_t width, uint32_t height);
    ~RTDepth();

    uint32_t colorId() const { return colorId_; }
    uint32_t depthId() const { return depthId_; }
    // The red channel, width x height floats.
    int pixels(float* out, size_t count) const;

private:
    uint32_t colorId_ = 0;
    uint32_t depthId_ = 0;
};

// RGBA-float colour and a depth texture.
class MORVEL_DISP_API RTCmVerify : public RenderTexture {
public:
    RTCmVerify(uint32_t width, uint32_t height);
    ~RTCmVerify();

    uint32_t colorId() const { return colorId_; }
    uint32_t depthId() const { return depthId_; }
    // The red channel, width x height floats.
    int pixels(float* out, size_t count) const;
    // The depth as width x height bytes.
    int pixelsDepth(uint8_t* out, size_t bytes) const;

private:
    uint32_t colorId_ = 0;
    uint32_t depthId_ = 0;
};

// The targets below serve the library's own off-screen renderings, the
// render-texture echo, the drop shadow and colour picking; exported for the
// other modules' tests.

// Red-float colour and a depth renderbuffer.
class MORVEL_DISP_API RTTopDepth : public RenderTexture {
public:
    RTTopDepth(uint32_t width, uint32_t height);
    ~RTTopDepth();

    uint32_t colorId() const { return colorId_; }
    int pixels(float* out, size_t count) const;

private:
    uint32_t colorId_ = 0;
    uint32_t depthRb_ = 0;
};

// RGBA-float colour only.
class MORVEL_DISP_API RenderColorTarget : public RenderTexture {
public:
    RenderColorTarget(uint32_t width, uint32_t height);
    ~RenderColorTarget();

    uint32_t colorId() const { return colorId_; }
    // RGBA, 4 x width x height floats.
    int pixels(float* out, size_t count) const;

private:
    uint32_t colorId_ = 0;
};

// RGBA8 colour with mipmaps.
class MORVEL_DISP_API RenderShadowTarget : public RenderTexture {
public:
    RenderShadowTarget(uint32_t width, uint32_t height);
    ~RenderShadowTarget();

    uint32_t colorId() const { return colorId_; }
    // RGBA, 4 x width x height bytes.
    int pixels(uint8_t* out, size_t bytes) const;

private:
    uint32_t colorId_ = 0;
};

// Several RGBA8 colour layers over one depth renderbuffer; the last layer
// stays attached after construction.
class MORVEL_DISP_API RenderLayerSet : public RenderTexture {
public:
    RenderLayerSet(uint32_t width, uint32_t height, int layers);
    ~RenderLayerSet();

    int layerCount() const { return static_cast<int>(layers_.size()); }
    uint32_t layerId(int layer) const;
    // Binds the set with that layer as its colour attachment, so that what
    // is drawn next lands there: 1; 0 for an index outside the layers.
    int attachLayer(int layer);
    // RGBA, 4 x width x height bytes; 1 also for an unknown layer.
    int pixels(int layer, uint8_t* out, size_t bytes) const;

private:
    std::vector<uint32_t> layers_;
    uint32_t depthRb_ = 0;
};

// The capture target of the off-screen renderings: RGBA8 colour and a depth
// (with withStencil, depth-stencil) texture, so that the depth can be
// sampled. Throws TQ::TqException when the frame buffer is not complete,
// leaving no GL object behind.
class MORVEL_DISP_API glCapture : public RenderTexture {
public:
    glCapture(uint32_t width, uint32_t height, int withStencil);
    ~glCapture();

    uint32_t colorId() const { return colorId_; }
    uint32_t depthId() const { return depthId_; }
    // The colour texture in format (GL_RGBA, GL_BGRA, GL_RGB, GL_BGR, GL_RED,
    // GL_GREEN, GL_BLUE, GL_ALPHA, GL_LUMINANCE, GL_LUMINANCE_ALPHA) as
    // bytes; 1 also for another format.
    int pixels(uint8_t* out, size_t bytes, uint32_t format) const;
    // While the target is bound (startRender): its w x h pixels from the
    // lower left corner as RGBA bytes into an image imageWidth pixels wide,
    // rows from the bottom, with the lower left pixel at column x, row y. 1
    // without reading when the target is not bound, the rectangle leaves the
    // target or the image, or bytes is below what the rectangle reaches.
    int pixelsInto(uint8_t* image, size_t bytes, int imageWidth, int x, int y, int w, int h) const;

private:
    void release();

    uint32_t colorId_ = 0;
    uint32_t depthId_ = 0;
};

}  // namespace YK::OSR
