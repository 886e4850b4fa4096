// The environment's image buffer, the texture dump and the window read-back.
#include <morvel/disp/image_buffer.h>

#include <algorithm>
#include <cstdio>
#include <epoxy/gl.h>
#include <utility>
#include <vector>
#include <morvel/core.h>
#include <morvel/disp/fbo.h>
#include <morvel/disp/vars.h>
#include <morvel/gl.h>

#include "gl/gl_internal.h"

namespace {

constexpr const char* kDumpFile = "./FBOimage.bmp";

// The value doubles from 1 until n or cap is reached and is then clipped to cap: n 1000 with cap
// 4096 gives 1024, while n 2500 with cap 3000 runs to 4096 and returns 3000, which is no power of
// two. A zero or negative n gives 1.
uint32_t powerOfTwoAtLeast(int n, int cap)
{
    uint32_t p = 1;
    while (static_cast<int64_t>(p) < n && static_cast<int64_t>(p) < cap)
        p <<= 1;
    return static_cast<int64_t>(p) > cap ? static_cast<uint32_t>(cap) : p;
}

// The share group each environment's image buffer was made in.
std::vector<std::pair<const YkDispPubVars*, gldev::Made>>& madeIn()
{
    // Entries are keyed by the environment's address; diImageBufferInit adds one with the buffer
    // and gldev::imageBufferRelease removes it.
    static std::vector<std::pair<const YkDispPubVars*, gldev::Made>> groups;
    return groups;
}

}  // namespace

void gldev::imageBufferRelease(YkDispPubVars& pub)
{
    if (pub.imageBufferFbo == 0)
        return;
    auto& groups = madeIn();
    auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == &pub; });
    if (it != groups.end()) {
        // GL names mean something only within their share group, so when they cannot be released
        // from here they are forgotten, not deleted. The fields below are zeroed either way, and a
        // new buffer can then be made.
        if (it->second.releasable("image buffer")) {
            const GLuint textures[2] = {pub.imageBufferColor, pub.imageBufferDepth};
            glDeleteTextures(2, textures);
            fboDeleteFramebuffers(1, &pub.imageBufferFbo);
        }
        groups.erase(it);
    }
    pub.imageBufferFbo = 0;
    pub.imageBufferWidth = pub.imageBufferHeight = 0;
    pub.imageBufferColor = pub.imageBufferDepth = 0;
}

int diImageBufferInit(int width, int height)
{
    YkDispPubVars& pub = YkDispPubVars::get(nullptr);
    // An existing buffer is kept whatever size is asked for, and 0 is returned; a new size needs
    // diImageBufferDel first.
    if (!diFBOAvail() || pub.imageBufferFbo != 0)
        return 0;
    // Nothing could release what is made without a context or after the
    // shut-down.
    if (!gldev::running() || !gldev::contextCurrent())
        return 1;
    const int cap = YkGLMaxTextureSize();
    const uint32_t w = powerOfTwoAtLeast(width, cap), h = powerOfTwoAtLeast(height, cap);

    GLint drawBuffer = GL_BACK;
    // The draw buffer is read before the new framebuffer is bound, as the choice belongs to the
    // framebuffer in use, and is set again once framebuffer 0 is back.
    glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    uint32_t fbo = 0, color = 0, depth = 0;
    fboGenFramebuffers(1, &fbo);
    fboBindFramebuffer(fbo);

    glGenTextures(1, &color);
    glBindTexture(GL_TEXTURE_2D, color);
    // Only level 0 is made; GL's default minifying filter wants mipmaps and would leave the
    // texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    fboAttachColorTexture(color);
    fboMakeDepthTexture(static_cast<int>(w), static_cast<int>(h), 0, GL_CLAMP_TO_BORDER, &depth);

    const int result = fboCheckComplete();
    fboBindFramebuffer(0);
    glDrawBuffer(static_cast<GLenum>(drawBuffer));

    // The buffer is recorded whatever the completeness check returned, so that diImageBufferDel
    // can still release its three objects.
    madeIn().emplace_back(&pub, gldev::Made());
    pub.imageBufferFbo = fbo;
    pub.imageBufferWidth = w;
    pub.imageBufferHeight = h;
    pub.imageBufferColor = color;
    pub.imageBufferDepth = depth;
    return result;
}

int diImageBufferDel()
{
    gldev::imageBufferRelease(YkDispPubVars::get(nullptr));
    return 0;
}

int diFBOSaveImage(uint32_t texture, int width, int height)
{
    if (width <= 0 || height <= 0)
        return 1;
    // glGetTexImage writes the whole level: a texture of another size than
    // the caller says would overrun the buffer.
    GLint tw = 0, th = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &tw);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &th);
    if (tw != width || th != height)
        return 1;

    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4u + 1u;
    void* block = nullptr;
    const int alloc = TqMemAlloc(bytes, &block);
    if (alloc != 0)
        return alloc;
    uint8_t* rgba = static_cast<uint8_t*>(block);
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    // Four-byte pixels leave no row padding at alignment 4; at 8, a width of 3 would take 16 bytes
    // a row instead of 12 and outgrow the block.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    std::remove(kDumpFile);
    const int result = diOSRPixels2Bmp(width, height, rgba, kDumpFile);
    TqMemFree(&block);
    return result;
}

int diInqPixelData(int x, int y, int width, int height, uint8_t* out, size_t bytes)
{
    if (width <= 0 || height <= 0 || !out)
        return 1;
    // Dividing instead of multiplying avoids overflow. For 100 by 50 pixels, 20000 bytes give 50
    // rows and pass; 19999 give 49 and are refused.
    if (bytes / 4u / static_cast<size_t>(width) < static_cast<size_t>(height))
        return 1;
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    gldev::windowReadBuffer(GL_FRONT);
    glReadPixels(x, y, width, height, GL_BGRA, GL_UNSIGNED_BYTE, out);
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    return 0;
}
