// Fixture of the screen-device tests: the library started in the test's own
// context at a chosen display level (21, which Mesa's version here never
// gives, decided again as for a GL 2.1 Mesa), the screen device selected, view 0
// filling a 128 x 128 window with extent 128 (one unit a pixel, the origin
// at the window centre), cleared to a known background. Beside it a fan
// triangulator for TgDspPtrs.triangulate and GL feedback capture.
#pragma once

#include <morvel/core.h>
#include <morvel/disp/callbacks.h>
#include <morvel/disp/dispatch.h>
#include <morvel/disp/gldev.h>
#include <morvel/disp/level.h>
#include <morvel/disp/module.h>
#include <morvel/disp/pipeline.h>
#include <morvel/disp/presets.h>
#include <morvel/disp/screen.h>
#include <morvel/disp/startup.h>
#include <morvel/disp/vars.h>
#include <morvel/disp/views.h>
#include <morvel/gl.h>

#include "gl/library_test.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace morvel::test {

// Three indices a triangle, fanned from point 0; the array comes from the
// core allocator as the callback contract says.
inline int fanTriangulate(const double*, int count, int** indices, int* indexCount)
{
    *indices = nullptr;
    *indexCount = 0;
    if (count < 3)
        return 0;
    void* block = nullptr;
    const int n = 3 * (count - 2);
    if (TqMemAlloc(sizeof(int) * n, &block) != 0)
        return 1;
    int* out = static_cast<int*>(block);
    for (int t = 0; t < count - 2; ++t) {
        out[3 * t] = 0;
        out[3 * t + 1] = t + 1;
        out[3 * t + 2] = t + 2;
    }
    *indices = out;
    *indexCount = n;
    return 0;
}

// A window vertex of feedback mode: x, y in pixels from the lower left.
struct FbVertex {
    float x, y, z;
};

// Runs draw in feedback mode and gives every vertex of the points, lines
// and polygons it produced, in order (a line's shared vertices repeat).
template <typename Draw>
std::vector<FbVertex> feedback(Draw draw)
{
    std::vector<GLfloat> buf(1 << 16);
    glFeedbackBuffer(GLsizei(buf.size()), GL_3D, buf.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint n = glRenderMode(GL_RENDER);
    std::vector<FbVertex> out;
    for (GLint i = 0; i < n;) {
        const GLenum token = GLenum(buf[i++]);
        int vertices = 0;
        if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
            token == GL_COPY_PIXEL_TOKEN)
            vertices = 1;
        else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN)
            vertices = 2;
        else if (token == GL_POLYGON_TOKEN)
            vertices = int(buf[i++]);
        else if (token == GL_PASS_THROUGH_TOKEN)
            ++i;
        for (int k = 0; k < vertices; ++k, i += 3)
            out.push_back({buf[i], buf[i + 1], buf[i + 2]});
    }
    return out;
}

class ScreenTest : public LibraryTest {
protected:
    static constexpr uint8_t kBackground[3] = {10, 20, 30};
    static constexpr double kExtent = 128.0;

    static constexpr int kMesaLevel21 = 21;
    int displayLevelCap() const override { return level() == kMesaLevel21 ? 32 : level(); }
    virtual int level() const { return 15; }

    void SetUp() override
    {
        LibraryTest::SetUp();
        if (HasFatalFailure())
            return;
        if (level() == kMesaLevel21) {
            TgGLVerNum = 2.1;
            diDispCardGLLevelInit();
        }
        ASSERT_EQ(TgDisplayLevel, level());
        TgDspPtrs.triangulate = fanTriangulate;
        YkDispPubVars& p = pub();
        p.dspWin->width = width();
        p.dspWin->height = height();
        ASSERT_EQ(diInitVu(0, kExtent), 0);
        view0Visible();
        diSetVu(0);
        DspSetVu();
        clearView();
    }

    // diInitVu leaves the view hidden.
    static void view0Visible() { pub().dspWin->views[0].visible = 1; }

    static DspView& view() { return *pub().curView; }

    void clearView()
    {
        ASSERT_EQ(pub().devTable.clearRect(0, 0, 0, _Dcolor{kBackground[0], kBackground[1], kBackground[2]},
                                           nullptr),
                  0);
        // The clear leaves the facet pass (lit); wires are drawn in the wire pass.
        diDrawSetupWire();
    }

    bool isBackground(int x, int y)
    {
        const auto px = readPixel(x, y);
        return px[0] == kBackground[0] && px[1] == kBackground[1] && px[2] == kBackground[2];
    }

    // Pixels of the window that are exactly this colour.
    std::vector<std::pair<int, int>> pixelsOf(uint8_t r, uint8_t g, uint8_t b)
    {
        return pixelsWhere([&](const uint8_t* p) { return p[0] == r && p[1] == g && p[2] == b; });
    }

    // Pixels that are not the background: what a draw touched, blended
    // edges included.
    std::vector<std::pair<int, int>> drawnPixels()
    {
        return pixelsWhere([](const uint8_t* p) {
            return p[0] != kBackground[0] || p[1] != kBackground[1] || p[2] != kBackground[2];
        });
    }

    template <typename Pred>
    std::vector<std::pair<int, int>> pixelsWhere(Pred keep)
    {
        std::vector<uint8_t> rgba(size_t(width()) * height() * 4);
        glReadPixels(0, 0, width(), height(), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        std::vector<std::pair<int, int>> out;
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); ++x)
                if (keep(&rgba[4 * (size_t(y) * width() + x)]))
                    out.emplace_back(x, y);
        return out;
    }
};

// The same fixture at levels 15 and 32.
class ScreenAtLevel : public ScreenTest, public ::testing::WithParamInterface<int> {
protected:
    int level() const override { return GetParam(); }
};

// A screen fixture with a rendering-module context current, as a host has
// one for each GL context: the buffer levels keep their buffers in it.
template <class Screen>
class WithRenderingContext : public Screen {
protected:
    void SetUp() override
    {
        Screen::SetUp();
        if (this->HasFatalFailure())
            return;
        context_ = new HbDi::Context;
        context_->makeCurrent();
    }

    void TearDown() override
    {
        // Buffers go while their context is current: shut-down first.
        if (this->started_)
            this->shutDown();
        delete context_;
        Screen::TearDown();
    }

    HbDi::Context* context_ = nullptr;
};

using ScreenBuffersAtLevel = WithRenderingContext<ScreenAtLevel>;

}  // namespace morvel::test
