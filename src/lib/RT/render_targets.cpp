// The frame-buffer base and the targets that add fixed attachments.
#include <morvel/disp/rt.h>

#include <epoxy/gl.h>
#include <morvel/disp/fbo.h>
#include <morvel/platform.h>

#include "kernel/kernel.h"
#include "gl/gl_internal.h"
#include "rt_internal.h"

namespace rt {

int readTexture(uint32_t texture, uint32_t format, uint32_t type, void* out, size_t capacity, size_t needed)
{
    if (!out || capacity < needed)
        return 1;
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexImage(GL_TEXTURE_2D, 0, format, type, out);
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    glFlush();
    return 0;
}

void deleteTexture(uint32_t& texture, unsigned long group)
{
    if (texture != 0 && gldev::Made(group).releasable("render target texture"))
        glDeleteTextures(1, &texture);
    texture = 0;
}

void deleteRenderbuffer(uint32_t& renderbuffer, unsigned long group)
{
    if (renderbuffer != 0 && gldev::Made(group).releasable("render target depth buffer"))
        fboDeleteRenderbuffers(1, &renderbuffer);
    renderbuffer = 0;
}

}  // namespace rt

namespace {

int side(uint32_t n) { return static_cast<int>(n); }

// The display blocks hold targets by forward-declared pointers and delete
// them through these.
struct InstallDeleters {
    InstallDeleters()
    {
        kernel::TargetDeleters& d = kernel::targetDeleters();
        d.colorTarget = [](YK::OSR::RenderColorTarget* t) { delete t; };
        d.shadowTarget = [](YK::OSR::RenderShadowTarget* t) { delete t; };
        d.depthTarget = [](YK::OSR::RTDepth* t) { delete t; };
        d.layerSet = [](YK::OSR::RenderLayerSet* t) { delete t; };
    }
};
const InstallDeleters installDeleters;

}  // namespace

namespace YK::OSR {

RenderTexture::RenderTexture(uint32_t width, uint32_t height)
    : width_(width), height_(height)
{
    const HGLRC current = PlGlCurrentContext();
    glContext_ = current;
    glGroup_ = PlGlShareGroup(current);
    fboGenFramebuffers(1, &fboId_);
    fboBindFramebuffer(fboId_);
}

RenderTexture::~RenderTexture()
{
    if (fboId_ != 0 && gldev::Made(glGroup_, glContext_).releasable("render target frame buffer"))
        fboDeleteFramebuffers(1, &fboId_);
}

void RenderTexture::startRender() const { fboBindFramebuffer(fboId_); }
void RenderTexture::endRender() const { fboBindFramebuffer(0); }

RTDepth::RTDepth(uint32_t width, uint32_t height) : RenderTexture(width, height)
{
    fboMakeColorTextureR32F(side(width), side(height), &colorId_);
    fboMakeDepthTexture(side(width), side(height), 0, GL_CLAMP_TO_EDGE, &depthId_);
    fboBindFramebuffer(0);
}

RTDepth::~RTDepth()
{
    rt::deleteTexture(colorId_, glGroup_);
    rt::deleteTexture(depthId_, glGroup_);
}

int RTDepth::pixels(float* out, size_t count) const
{
    return rt::readTexture(colorId_, GL_RED, GL_FLOAT, out, count * sizeof(float), texels() * sizeof(float));
}

RTCmVerify::RTCmVerify(uint32_t width, uint32_t height) : RenderTexture(width, height)
{
    fboMakeColorTextureRGBA32F(side(width), side(height), &colorId_);
    fboMakeDepthTexture(side(width), side(height), 0, GL_CLAMP_TO_EDGE, &depthId_);
    fboBindFramebuffer(0);
}

RTCmVerify::~RTCmVerify()
{
    rt::deleteTexture(colorId_, glGroup_);
    rt::deleteTexture(depthId_, glGroup_);
}

int RTCmVerify::pixels(float* out, size_t count) const
{
    return rt::readTexture(colorId_, GL_RED, GL_FLOAT, out, count * sizeof(float), texels() * sizeof(float));
}

int RTCmVerify::pixelsDepth(uint8_t* out, size_t bytes) const
{
    return rt::readTexture(depthId_, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE, out, bytes, texels());
}

RTTopDepth::RTTopDepth(uint32_t width, uint32_t height) : RenderTexture(width, height)
{
    fboMakeColorTextureR32F(side(width), side(height), &colorId_);
    fboMakeDepthRenderbuffer(side(width), side(height), 0, &depthRb_);
    fboBindFramebuffer(0);
}

RTTopDepth::~RTTopDepth()
{
    rt::deleteTexture(colorId_, glGroup_);
    rt::deleteRenderbuffer(depthRb_, glGroup_);
}

int RTTopDepth::pixels(float* out, size_t count) const
{
    return rt::readTexture(colorId_, GL_RED, GL_FLOAT, out, count * sizeof(float), texels() * sizeof(float));
}

RenderColorTarget::RenderColorTarget(uint32_t width, uint32_t height) : RenderTexture(width, height)
{
    fboMakeColorTextureRGBA32F(side(width), side(height), &colorId_);
    fboBindFramebuffer(0);
}

RenderColorTarget::~RenderColorTarget() { rt::deleteTexture(colorId_, glGroup_); }

int RenderColorTarget::pixels(float* out, size_t count) const
{
    return rt::readTexture(colorId_, GL_RGBA, GL_FLOAT, out, count * sizeof(float), texels() * 4 * sizeof(float));
}

RenderShadowTarget::RenderShadowTarget(uint32_t width, uint32_t height) : RenderTexture(width, height)
{
    fboMakeColorTextureRGBA8(side(width), side(height), 1, &colorId_);
    fboBindFramebuffer(0);
}

RenderShadowTarget::~RenderShadowTarget() { rt::deleteTexture(colorId_, glGroup_); }

int RenderShadowTarget::pixels(uint8_t* out, size_t bytes) const
{
    return rt::readTexture(colorId_, GL_RGBA, GL_UNSIGNED_BYTE, out, bytes, texels() * 4);
}

RenderLayerSet::RenderLayerSet(uint32_t width, uint32_t height, int layers) : RenderTexture(width, height)
{
    for (int i = 0; i < layers; ++i) {
        uint32_t texture = 0;
        fboMakeColorTextureRGBA8(side(width), side(height), 0, &texture);
        layers_.push_back(texture);
    }
    fboMakeDepthRenderbuffer(side(width), side(height), 0, &depthRb_);
    fboBindFramebuffer(0);
}

RenderLayerSet::~RenderLayerSet()
{
    for (uint32_t& texture : layers_)
        rt::deleteTexture(texture, glGroup_);
    rt::deleteRenderbuffer(depthRb_, glGroup_);
}

uint32_t RenderLayerSet::layerId(int layer) const
{
    return layer >= 0 && layer < layerCount() ? layers_[static_cast<size_t>(layer)] : 0;
}

int RenderLayerSet::attachLayer(int layer)
{
    if (layer < 0 || layer >= layerCount())
        return 0;
    fboBindFramebuffer(fboId_);
    fboAttachColorTexture(layers_[static_cast<size_t>(layer)]);
    return 1;
}

int RenderLayerSet::pixels(int layer, uint8_t* out, size_t bytes) const
{
    if (layer < 0 || layer >= layerCount())
        return 1;
    return rt::readTexture(layers_[static_cast<size_t>(layer)], GL_RGBA, GL_UNSIGNED_BYTE, out, bytes, texels() * 4);
}

}  // namespace YK::OSR
