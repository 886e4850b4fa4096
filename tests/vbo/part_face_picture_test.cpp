// The face program that stands in while no plane can cut draws the same
// picture as the general program with its clip test running, at the buffer
// levels 21 and 32; clipping still reaches the part once a plane can cut.
#include <morvel/disp/shader.h>
#include <morvel/disp/shader_uniforms.h>

#include "shaders/entity_internal.h"
#include "vbo/vbo_internal.h"
#include "vbo/vbo_test.h"

#include <cmath>
#include <cstdlib>

namespace {

using namespace morvel::test;

class PartFacePicture : public VboTest, public ::testing::WithParamInterface<int> {
protected:
    int level() const override { return GetParam(); }
    // Level 21 cannot be asked for by configuration: the renderer reports
    // an OpenGL version below 3.2 instead.
    int displayLevelCap() const override { return GetParam() == 21 ? 0 : GetParam(); }

    void SetUp() override
    {
        if (GetParam() == 21)
            setenv("MESA_GL_VERSION_OVERRIDE", "3.0", 1);
        VboTest::SetUp();
    }

    void TearDown() override
    {
        VboTest::TearDown();
        unsetenv("MESA_GL_VERSION_OVERRIDE");
    }

    // A wavy sheet with its own normals, lit unevenly; the right half is a
    // two-sided face wound away from the viewer, so that its back side shows.
    void buildPart()
    {
        for (int half = 0; half < 2; ++half) {
            auto f = std::make_unique<HostFace>();
            const int n = 12;
            for (int c = 0; c <= n; ++c)
                for (int k = 0; k < 2; ++k) {
                    const float x = -55 + 55.0f * half + 55.0f * c / n, y = k ? -45.0f : 45.0f;
                    const float s = std::sin(x * 0.15f);
                    f->positions.insert(f->positions.end(), {x, y, 10 * s});
                    const float nx = -0.8f * std::cos(x * 0.15f), len = std::sqrt(nx * nx + 1);
                    f->normals.insert(f->normals.end(), {nx / len, 0.2f, 1 / len});
                }
            f->indices.push_back(2 * (n + 1));
            for (int v = 0; v < 2 * (n + 1); ++v)
                f->indices.push_back(half ? (v ^ 1) : v);
            f->rec.count = 1;
            DshadeAt& a = f->rec.attributes;
            a.frontColor = {200, 120, 40};
            a.backColor = {40, 160, 220};
            a.specularColor = {255, 255, 255};
            a.diffusePct = 80;
            a.specularPct = 50;
            a.shininess = 30;
            a.emissionPct = 5;
            a.twoSided = uint8_t(half);
            f->record();
            ASSERT_EQ(diVBOBrepFace_Add(nullptr, 0, 0, 0, "", &f->rec), 0);
            faces_.push_back(std::move(f));
        }
        TgVUseFrontColor = 0;
        TgVBackColor = {40, 160, 220};
        ASSERT_EQ(diVBOBrepFace_Create("part", 1), 0);
    }

    // One face pass as the redraw driver runs it: no program in use when the
    // host's draw begins.
    std::vector<uint8_t> frame()
    {
        clearAll();
        diDrawSetupFaceOpaque();
        diShdrOff();
        EXPECT_EQ(diVBOBrepFace_Draw("part", 1), 1);
        std::vector<uint8_t> rgba(size_t(width()) * height() * 4);
        glReadPixels(0, 0, width(), height(), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }

    static void sectionPlane(float a, float b, float c, float d)
    {
        YkDispPubVars& v = pub();
        v.dynSection.state()->enabled = 1;
        v.dynSection.state()->mode = 0;
        v.clipExclude = 0;
        v.clipPlaneOn[0] = 1;
        v.clipPlanes[0] = {a, b, c, d};
    }

    static HbDi::GLSLProgram* generalProgram() { return TgShdrPrograms["Face"]; }

    std::vector<std::unique_ptr<HostFace>> faces_;
};

TEST_P(PartFacePicture, StandInDrawsTheGeneralProgramsPictureAndClippingStillCuts)
{
    buildPart();
    const std::vector<uint8_t> standIn = frame();
    ASSERT_TRUE(HbDi::isUnclippedProgram(DspShdrActive)) << "no plane on: the program without the clip test";

    // A plane that keeps everything: the general program runs its clip test
    // and discards nothing.
    sectionPlane(0, 0, 0, 1);
    const std::vector<uint8_t> general = frame();
    ASSERT_EQ(DspShdrActive, generalProgram());
    ASSERT_NE(standIn, std::vector<uint8_t>(standIn.size(), standIn[0])) << "the part is drawn";
    size_t differing = 0;
    for (size_t i = 0; i < standIn.size(); ++i)
        differing += standIn[i] != general[i];
    EXPECT_EQ(differing, 0u) << "of " << standIn.size() << " bytes";

    // Keeping x >= 0 only: the left half goes, the right half stays as it was.
    sectionPlane(1, 0, 0, 0);
    const std::vector<uint8_t> cut = frame();
    EXPECT_EQ(DspShdrActive, generalProgram());
    const DspView& v = view();
    const int y = height() / 2, left = int(v.centreX - 30 * v.xScale), right = int(v.centreX + 30 * v.xScale);
    const size_t l = 4 * (size_t(y) * width() + size_t(left)), r = 4 * (size_t(y) * width() + size_t(right));
    EXPECT_TRUE(isBackground(left, y)) << "cut away";
    EXPECT_FALSE(isBackground(right, y));
    EXPECT_NE(standIn[l], cut[l]);
    EXPECT_EQ(std::vector<uint8_t>(standIn.begin() + long(r), standIn.begin() + long(r) + 4),
              std::vector<uint8_t>(cut.begin() + long(r), cut.begin() + long(r) + 4));
}

// Planes sent straight to the program in use while the stand-in is in use
// bring the general program first, so that they cut.
TEST_P(PartFacePicture, ClipPlanesSentWhileTheStandInIsInUseCut)
{
    buildPart();
    frame();
    ASSERT_TRUE(HbDi::isUnclippedProgram(DspShdrActive));
    sectionPlane(1, 0, 0, 0);
    diShdrSetClipPlanes();
    EXPECT_EQ(DspShdrActive, generalProgram());
    // The part's draw keeps the program in use: clear without touching it.
    glClearColor(kBackground[0] / 255.0f, kBackground[1] / 255.0f, kBackground[2] / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    EXPECT_EQ(diVBOBrepFace_Draw("part", 1), 1);
    EXPECT_EQ(DspShdrActive, generalProgram());
    const DspView& v = view();
    EXPECT_TRUE(isBackground(int(v.centreX - 30 * v.xScale), height() / 2));
    EXPECT_FALSE(isBackground(int(v.centreX + 30 * v.xScale), height() / 2));
}

INSTANTIATE_TEST_SUITE_P(BufferLevels, PartFacePicture, ::testing::Values(21, 32));

}  // namespace
