// What the host-context tests share: a host that makes its GL context with
// its own calls, the library's start-up, one draw of a shaded face and an
// image buffer in it, and a count of the GL objects alive.
#pragma once

#include <morvel/core.h>
#include <morvel/disp/gldev.h>
#include <morvel/disp/image_buffer.h>
#include <morvel/disp/module.h>
#include <morvel/disp/pipeline.h>
#include <morvel/disp/presets.h>
#include <morvel/disp/startup.h>
#include <morvel/disp/vars.h>
#include <morvel/disp/vbo.h>
#include <morvel/disp/views.h>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <vector>

namespace morvel::test {

// GL objects alive in the current context, counted over the low names,
// where GL hands out the names of a fresh context.
struct GlObjects {
    int programs = 0, shaders = 0, buffers = 0, textures = 0, framebuffers = 0, renderbuffers = 0;

    int total() const { return programs + shaders + buffers + textures + framebuffers + renderbuffers; }
    bool operator==(const GlObjects& o) const
    {
        return programs == o.programs && shaders == o.shaders && buffers == o.buffers && textures == o.textures &&
               framebuffers == o.framebuffers && renderbuffers == o.renderbuffers;
    }
};

inline std::ostream& operator<<(std::ostream& out, const GlObjects& o)
{
    return out << "{programs " << o.programs << ", shaders " << o.shaders << ", buffers " << o.buffers
               << ", textures " << o.textures << ", frame buffers " << o.framebuffers << ", render buffers "
               << o.renderbuffers << "}";
}

inline GlObjects countGlObjects()
{
    constexpr GLuint kNames = 4096;
    GlObjects n;
    for (GLuint name = 1; name <= kNames; ++name) {
        n.programs += glIsProgram(name) ? 1 : 0;
        n.shaders += glIsShader(name) ? 1 : 0;
        n.buffers += glIsBuffer(name) ? 1 : 0;
        n.textures += glIsTexture(name) ? 1 : 0;
        n.framebuffers += glIsFramebuffer(name) ? 1 : 0;
        n.renderbuffers += glIsRenderbuffer(name) ? 1 : 0;
    }
    return n;
}

// The host's face: a square across the window's centre, in the host's
// record layout.
struct HostSquare {
    std::vector<float> positions{-30, -30, 0, 30, -30, 0, -30, 30, 0, 30, 30, 0};
    std::vector<float> normals{0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    std::vector<int32_t> indices{4, 0, 1, 2, 3};
    _DfaceMesh rec{};

    HostSquare()
    {
        rec.precision = 1;
        rec.count = 1;
        rec.vertexCount = 4;
        rec.indices = indices.data();
        rec.positions = positions.data();
        rec.normals = normals.data();
        rec.attributes.frontColor = rec.attributes.backColor = _Dcolor{200, 40, 40};
        rec.attributes.diffusePct = 80;
        rec.attributes.host7 = 20;
        rec.attributes.host12 = 15;
    }
};

constexpr uint8_t kHostBackground[3] = {10, 20, 30};

inline std::array<uint8_t, 4> pixelAt(int x, int y)
{
    std::array<uint8_t, 4> px{};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

inline bool isHostBackground(const std::array<uint8_t, 4>& px)
{
    return px[0] == kHostBackground[0] && px[1] == kHostBackground[1] && px[2] == kHostBackground[2];
}

// Shaders, buffers and the noise texture are made by drawing a shaded face;
// textures and a frame buffer by the image buffer. The face covers the
// window's centre; the corner stays background.
inline ::testing::AssertionResult drawInHostContext(int width, int height)
{
    HbDi::Context resources;
    resources.makeCurrent();
    YkDispPubVars& pub = YkDispPubVars::get(nullptr);
    pub.dspWin->width = width;
    pub.dspWin->height = height;
    if (diInitVu(0, double(width)) != 0)
        return ::testing::AssertionFailure() << "diInitVu refused the view";
    pub.dspWin->views[0].visible = 1;
    diSetVu(0);
    DspSetVu();
    glViewport(0, 0, width, height);
    if (pub.devTable.clearRect(0, 0, 0, _Dcolor{kHostBackground[0], kHostBackground[1], kHostBackground[2]},
                               nullptr) != 0)
        return ::testing::AssertionFailure() << "the clear was refused";
    glFinish();
    if (!isHostBackground(pixelAt(1, 1)))
        return ::testing::AssertionFailure() << "the clear did not reach the window: " << int(pixelAt(1, 1)[0]);
    diDrawSetupFaceOpaque();
    HostSquare square;
    if (diVBOFaceDB_Create("host", 1, &square.rec) != 0)
        return ::testing::AssertionFailure() << "the face buffer was refused";
    if (diImageBufferInit(width, height) != 0)
        return ::testing::AssertionFailure() << "the image buffer is incomplete";
    glFinish();
    const auto centre = pixelAt(width / 2, height / 2), corner = pixelAt(1, 1);
    // The rendering-module context goes with this scope: its buffers go now.
    diVBOClearAll();
    if (isHostBackground(centre))
        return ::testing::AssertionFailure() << "no face at the centre: " << int(centre[0]) << ", "
                                             << int(centre[1]) << ", " << int(centre[2]);
    if (!isHostBackground(corner))
        return ::testing::AssertionFailure() << "the corner is not the background";
    return ::testing::AssertionSuccess();
}

}  // namespace morvel::test
