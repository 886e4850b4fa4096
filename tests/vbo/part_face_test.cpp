// B-rep part faces: grouping of the collected faces, the upload, and the
// draw in a repaint: pixels lit in the face colour, no second upload, the
// highlight gate, culling of pass 1 and the refusals.
#include <morvel/base.h>
#include <morvel/disp/config.h>
#include <morvel/disp/redraw.h>
#include <morvel/disp/shader.h>

#include <morvel/disp/analysis.h>
#include <morvel/disp/materials.h>
#include <morvel/disp/utilities.h>

#include "shaders/entity_internal.h"
#include "shaders/materials_internal.h"
#include "shaders/metal_material.h"
#include "shaders/shader_internal.h"
#include "vbo/vbo_internal.h"
#include "vbo/vbo_test.h"

namespace {

using namespace morvel::test;
using morvel::test::MetalMaterial;

// Counts glBufferData calls of the whole process: the library reaches GL
// through the same loader pointer.
struct UploadCounter {
    static inline int count = 0;
    static inline PFNGLBUFFERDATAPROC real = nullptr;
    static void GLAPIENTRY counting(GLenum t, GLsizeiptr s, const void* d, GLenum u)
    {
        ++count;
        real(t, s, d, u);
    }
    UploadCounter()
    {
        // Resolve the real entry first: the loader's stub rewrites the pointer.
        GLuint b = 0;
        glGenBuffers(1, &b);
        glBindBuffer(GL_ARRAY_BUFFER, b);
        glBufferData(GL_ARRAY_BUFFER, 4, nullptr, GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glDeleteBuffers(1, &b);
        real = epoxy_glBufferData;
        epoxy_glBufferData = counting;
        count = 0;
    }
    ~UploadCounter() { epoxy_glBufferData = real; }
};

class PartFaces : public VboTest {
protected:
    void add(HostFace& f, int material = 0, const char* name = "")
    {
        ASSERT_EQ(diVBOBrepFace_Add(nullptr, material, 0, 0, name, f.record()), 0);
    }
    HbDi::PartFaceVBO* part(const char* name = "part", int id = 1)
    {
        return static_cast<HbDi::PartFaceVBO*>(HbDi::Module::bufMan().find(name, id, HbDi::VertexBuffer::PartFace));
    }
    // One repaint through the draw driver, the host drawing the part in pass 1.
    static int drawPart(int)
    {
        diDrawSetupFaceOpaque();
        return diVBOBrepFace_Draw("part", 1) == 1 ? 0 : 1;
    }
    void repaint()
    {
        ASSERT_EQ(diSetAppFuncPtr(0, reinterpret_cast<DispAppFunc>(reinterpret_cast<void (*)()>(drawPart)), 0, nullptr), 0);
        diDrawEachVu(0, 1);
    }
};

TEST_F(PartFaces, RepaintLightsTheFacesInTheirColourAndDrawsAgainWithoutUploading)
{
    // Left square faces the viewer, the right one is turned 60 degrees away.
    auto facing = squareFace(-50, -20, -10, 20);
    auto turned = squareFace(10, -20, 50, 20);
    for (int v = 0; v < 4; ++v) {
        turned->normals[3 * v] = 0.866f;
        turned->normals[3 * v + 2] = 0.5f;
    }
    add(*facing);
    add(*turned);
    ASSERT_EQ(diVBOBrepFace_Create("part", 1), 0);
    ASSERT_NE(part(), nullptr);
    EXPECT_EQ(part()->vertexBuffers.size(), 1u);  // one key, one group

    UploadCounter uploads;
    repaint();
    const auto lit = readPixel(34, 64);
    const auto dim = readPixel(94, 64);
    EXPECT_TRUE(isBackground(64, 64));
    EXPECT_FALSE(isBackground(34, 64));
    EXPECT_GT(lit[0], lit[1] + 40) << "red face colour";
    EXPECT_GT(lit[0], dim[0] + 20) << "the turned face gets less light";
    EXPECT_EQ(pub().partFacesDrawn, 1);

    clearView();
    repaint();
    EXPECT_EQ(readPixel(34, 64), lit);
    EXPECT_EQ(uploads.count, 0);
}

// Wires drawn by the fixed-function device over faces drawn by the shaders
// meet them in depth: a line on the face shows, one behind it does not.
TEST_F(PartFaces, WiresOverShadedFacesAreDepthTestedAgainstThem)
{
    // Off the view plane, where a difference of depth mapping shows.
    auto square = squareFace(-50, -50, 50, 50, 30);
    add(*square);
    ASSERT_EQ(diVBOBrepFace_Create("part", 1), 0);
    static auto drawWithLines = [](int) {
        diDrawSetupFaceOpaque();
        diVBOBrepFace_Draw("part", 1);
        diDrawSetupWire();
        glColor3ub(255, 255, 0);
        glBegin(GL_LINES);
        glVertex3f(-40, 20, 30);  // on the face
        glVertex3f(40, 20, 30);
        glVertex3f(-40, -20, 25);  // behind it
        glVertex3f(40, -20, 25);
        glEnd();
        return 0;
    };
    ASSERT_EQ(diSetAppFuncPtr(0, reinterpret_cast<DispAppFunc>(reinterpret_cast<void (*)()>(+drawWithLines)), 0, nullptr), 0);
    diDrawEachVu(0, 1);
    const DspView& v = *pub().curView;
    const int x = int(v.centreX);
    const int yOn = int(v.centreY - 20 * v.yScale), yBehind = int(v.centreY + 20 * v.yScale);
    // Device y grows downward, read-back rows upward.
    const auto on = readPixel(x, height() - 1 - yOn);
    const auto behind = readPixel(x, height() - 1 - yBehind);
    EXPECT_EQ(on[0], 255);
    EXPECT_EQ(on[1], 255);
    EXPECT_LT(on[2], 50);
    EXPECT_FALSE(behind[0] == 255 && behind[1] == 255) << "the line behind the face shows through";
    EXPECT_FALSE(isBackground(x, height() - 1 - yBehind));
}

TEST_F(PartFaces, GroupsJoinOnTheKeyAndSplitOnTransparencyAndTheElementLimit)
{
    auto a = squareFace(0, 0, 1, 1);
    auto b = squareFace(0, 0, 1, 1);
    b->rec.attributes.lineWidth = 4;  // not part of the key
    auto c = squareFace(0, 0, 1, 1);
    c->rec.attributes.transparency = 30;
    add(*a, 3, "steel");
    add(*b, 3, "brass");
    add(*c, 3, "steel");
    ASSERT_EQ(diVBOBrepFace_Create("part", 1), 0);
    ASSERT_EQ(part()->vertexBuffers.size(), 2u);
    EXPECT_EQ(part()->materialNames[0], "steel");
    EXPECT_EQ(part()->indexCounts[0], 12u);
    EXPECT_EQ(part()->attributes[0].lineWidth, 0);
    EXPECT_EQ(part()->hasTransparency, 1);

    // 125,000 vertices are exactly 1,000,000 floats: the group still takes
    // the next face and is past the limit afterwards.
    struct LimitCase {
        int firstVertices;
        uint32_t firstGroupIndices, secondGroupIndices;
    };
    for (const LimitCase& lc : {LimitCase{125000, 3 + 6, 6}, LimitCase{125001, 3, 12}}) {
        auto big = std::make_unique<HostFace>();
        big->positions.assign(3 * size_t(lc.firstVertices), 0.0f);
        big->indices = {3, 0, 1, 2};
        big->rec.count = 1;
        auto small = squareFace(0, 0, 1, 1);
        small->rec.attributes = big->rec.attributes;
        add(*big);
        add(*small);
        add(*small);
        ASSERT_EQ(diVBOBrepFace_Create("limit", lc.firstVertices), 0);
        auto* p = part("limit", lc.firstVertices);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->vertexBuffers.size(), 2u) << lc.firstVertices;
        EXPECT_EQ(p->indexCounts[0], lc.firstGroupIndices) << lc.firstVertices;
        EXPECT_EQ(p->indexCounts[1], lc.secondGroupIndices) << lc.firstVertices;
    }
}

TEST_F(PartFaces, CurvatureMaximaBelongToEachPart)
{
    auto curved = squareFace(0, 0, 1, 1);
    curved->curvatures = {4, 5, 0, 0, 0, 0, 0, 0};
    add(*curved);
    ASSERT_EQ(diVBOBrepFace_Create("part", 1), 0);
    EXPECT_DOUBLE_EQ(part()->maxK, 20.0);
    auto flat = squareFace(0, 0, 1, 1);
    add(*flat);
    ASSERT_EQ(diVBOBrepFace_Create("part", 2), 0);
    EXPECT_DOUBLE_EQ(part("part", 2)->maxK, 0.0);
    EXPECT_DOUBLE_EQ(part("part", 2)->maxH, 0.0);
}

TEST_F(PartFaces, CreateAnswersOneWithNothingCollectedOrARefusedRecord)
{
    auto a = squareFace(0, 0, 1, 1);
    add(*a);
    EXPECT_EQ(diVBOBrepFace_Create("part", 1), 0);
    EXPECT_EQ(diVBOBrepFace_Create("part", 1), 1);

    auto bad = squareFace(0, 0, 1, 1);
    bad->indices = {4, 0, 1, 2, 9};
    EXPECT_EQ(diVBOBrepFace_Add(nullptr, 0, 0, 0, "", bad->record()), 1);
    // A negative vertex count is a wrong record, not a small face.
    auto negative = squareFace(0, 0, 1, 1);
    negative->record()->vertexCount = -1;
    EXPECT_EQ(diVBOBrepFace_Add(nullptr, 0, 0, 0, "", &negative->rec), 1);
    EXPECT_EQ(diVBOBrepFace_Create("part", 2), 1);
    EXPECT_EQ(TgVBOPartDisp, 1);

    // A face of fewer than 3 vertices is dropped without notice.
    auto tiny = std::make_unique<HostFace>();
    tiny->positions = {0, 0, 0, 1, 0, 0};
    EXPECT_EQ(diVBOBrepFace_Add(nullptr, 0, 0, 0, "", tiny->record()), 0);
    EXPECT_EQ(diVBOBrepFace_Create("part", 3), 1);
}

int gAppCalls = 0;
int gAppArg = -1;
int recordApp(int code)
{
    ++gAppCalls;
    gAppArg = code;
    return 0;
}

TEST_F(PartFaces, HighlightedTransparentPartGoesToTheApplicationFunction)
{
    auto a = squareFace(-30, -30, 30, 30);
    add(*a);
    ASSERT_EQ(diVBOBrepFace_Create("part", 1), 0);
    clearView();
    KELDARA::Morvel::Ap::Base::instance()->setFunction(230, recordApp);
    int32_t mode = 9, subMode = 3;
    TgDspPtrs.hostMode = &mode;
    TgDspPtrs.hostSubMode = &subMode;
    pub().hostHilite = 1;
    diDrawSetupFaceOpaque();
    EXPECT_EQ(diVBOBrepFace_Draw("part", 1), 1);
    EXPECT_EQ(gAppCalls, 1);
    EXPECT_EQ(gAppArg, 2);
    EXPECT_TRUE(isBackground(64, 64));
    KELDARA::Morvel::Ap::Base::instance()->setFunction(230, nullptr);
}

TEST_F(PartFaces, PassOneCullsBackFacesOfOneSidedOpaqueGroupsOnly)
{
    // Wound clockwise as seen: a back face.
    auto back = squareFace(-50, -20, -10, 20);
    back->indices = {4, 1, 0, 3, 2};
    auto twoSided = squareFace(10, -20, 50, 20);
    twoSided->indices = {4, 1, 0, 3, 2};
    twoSided->rec.attributes.twoSided = 1;
    add(*back);
    add(*twoSided);
    ASSERT_EQ(diVBOBrepFace_Create("part", 1), 0);
    clearView();
    diDrawSetupFaceOpaque();
    EXPECT_EQ(diVBOBrepFace_Draw("part", 1), 1);
    EXPECT_TRUE(isBackground(30, 64));
    EXPECT_FALSE(isBackground(94, 64));
}

// A large group wholly right of the view is not drawn (its vertices are
// never shaded); one reaching into the view by a few pixels is.
TEST_F(PartFaces, ALargeGroupWhollyBesideTheViewIsNotDrawn)
{
    struct Case {
        float x0, x1;
        bool reachesIn;
    };
    constexpr int kStripVertices = 2 * 5001;  // 10,000 triangles
    GLuint query = 0;
    glGenQueries(1, &query);
    std::vector<GLuint64> shaded;
    for (const Case c : {Case{70, 110, false}, Case{60, 100, true}}) {
        // The square x0..x1 by -20..20 facing the viewer, as one strip of
        // many thin triangles.
        auto beside = squareFace(c.x0, -20, c.x1, 20);
        beside->positions.clear();
        beside->normals.clear();
        beside->indices = {kStripVertices};
        for (int v = 0; v < kStripVertices; ++v) {
            const float x = c.x0 + (c.x1 - c.x0) * float(v / 2) / float(kStripVertices / 2 - 1);
            beside->positions.insert(beside->positions.end(), {x, v % 2 ? -20.0f : 20.0f, 0.0f});
            beside->normals.insert(beside->normals.end(), {0.0f, 0.0f, 1.0f});
            beside->indices.push_back(v);
        }
        // Past the element limit, the first face keeps the square out of its
        // group; it draws one triangle left of the middle.
        auto first = std::make_unique<HostFace>();
        first->positions.assign(3 * size_t(125001), 0.0f);
        const float triangle[9] = {-50, -20, 0, -10, -20, 0, -50, 20, 0};
        std::copy(triangle, triangle + 9, first->positions.begin());
        first->indices = {3, 0, 1, 2};
        first->rec.count = 1;
        first->rec.attributes = beside->rec.attributes;
        add(*first);
        add(*beside);
        ASSERT_EQ(diVBOBrepFace_Create("part", 1), 0);
        ASSERT_EQ(part()->vertexBuffers.size(), 2u);
        clearView();
        glBeginQuery(GL_VERTEX_SHADER_INVOCATIONS_ARB, query);
        repaint();
        glEndQuery(GL_VERTEX_SHADER_INVOCATIONS_ARB);
        GLuint64 n = 0;
        glGetQueryObjectui64v(query, GL_QUERY_RESULT, &n);
        shaded.push_back(n);
        EXPECT_FALSE(isBackground(30, 64)) << c.x0;
        EXPECT_NE(isBackground(126, 64), c.reachesIn) << c.x0;
        diVBOBrep_Delete("part", 1);
    }
    glDeleteQueries(1, &query);
    // The strip's vertices are shaded only where it reaches in.
    EXPECT_GE(shaded[1], shaded[0] + GLuint64(kStripVertices));
}

TEST_F(PartFaces, DrawAnswersZeroOnTheBoundingBoxDeviceOrWithoutABuffer)
{
    auto a = squareFace(0, 0, 1, 1);
    add(*a);
    ASSERT_EQ(diVBOBrepFace_Create("part", 1), 0);
    EXPECT_EQ(diVBOBrepFace_Draw("part", 2), 0);
    pub().devMode = 5;
    EXPECT_EQ(diVBOBrepFace_Draw("part", 1), 0);
    pub().devMode = 0;
    diVBOBrep_Delete("part", 1);
    EXPECT_EQ(diVBOBrepFace_Draw("part", 1), 0);
}

// The shut-down after a shaded repaint leaves no program, stage or shader
// object behind: GL no longer knows any name the draw made.
TEST_F(PartFaces, ShutDownReleasesEveryProgramAndStageOfTheDraw)
{
    auto face = squareFace(-20, -20, 20, 20);
    add(*face);
    ASSERT_EQ(diVBOBrepFace_Create("part", 1), 0);
    repaint();
    ASSERT_FALSE(isBackground(64, 64));
    ASSERT_FALSE(TgShdrPrograms.empty());
    ASSERT_GT(HbDi::entityShaderCount(), 0u);

    std::vector<GLuint> programs, stages;
    for (const auto& [name, program] : TgShdrPrograms) {
        programs.push_back(program->id());
        stages.insert(stages.end(), program->attached().begin(), program->attached().end());
    }
    size_t lightStages = 0;
    for (int model = 0; model < 6; ++model)
        lightStages += HbDi::lightModelStages(model).size();
    ASSERT_GT(lightStages, 0u) << "the face program links lighting stages";
    ASSERT_FALSE(stages.empty());

    ASSERT_EQ(TqDispExit(), 0);
    started_ = false;

    EXPECT_TRUE(TgShdrPrograms.empty());
    EXPECT_EQ(DspShdrActive, nullptr);
    EXPECT_EQ(TgDspShdrActiveId, 0u);
    EXPECT_EQ(HbDi::entityShaderCount(), 0u);
    for (int model = 0; model < 6; ++model)
        EXPECT_TRUE(HbDi::lightModelStages(model).empty()) << "model " << model;
    for (int id = 0; id < HbDi::kUtilityStageCount; ++id)
        EXPECT_EQ(HbDi::utilityShader(id), nullptr) << "utility " << id;
    for (GLuint id : programs)
        EXPECT_FALSE(glIsProgram(id)) << "program " << id;
    for (GLuint id : stages)
        EXPECT_FALSE(glIsShader(id)) << "stage " << id;
    EXPECT_EQ(TgNoiseId, 0u);
    EXPECT_GL_CLEAN();
}

}  // namespace

namespace {

// Hue in degrees of a pixel.
double hue(const std::array<uint8_t, 4>& p)
{
    float h = 0, s = 0, l = 0;
    diColorIntRGB2HSL(p[0], p[1], p[2], &h, &s, &l);
    return h;
}

int gaussianOnly(int kind)
{
    return kind == 1 ? 1 : 0;
}

// A part of three faces side by side whose Gaussian curvatures are the
// legend's maximum, zero and its minimum.
class PartFaceShading : public PartFaces {
protected:
    void SetUp() override
    {
        PartFaces::SetUp();
        if (HasFatalFailure())
            return;
        saved_ = TgDspPtrs;
    }
    void TearDown() override
    {
        TgDspPtrs = saved_;
        PartFaces::TearDown();
    }
    // principal curvatures of the left, middle and right face
    void addThreeFaces(int material, int decal2, const char* name)
    {
        const float k[3][2] = {{0.1f, 0.1f}, {0, 0}, {0.1f, -0.1f}};
        const float x[3][2] = {{-60, -25}, {-17, 17}, {25, 60}};
        for (int f = 0; f < 3; ++f) {
            faces_[f] = squareFace(x[f][0], -20, x[f][1], 20);
            faces_[f]->curvatures.clear();
            for (int v = 0; v < 4; ++v)
                faces_[f]->curvatures.insert(faces_[f]->curvatures.end(), {k[f][0], k[f][1]});
            ASSERT_EQ(diVBOBrepFace_Add(nullptr, material, 0, decal2, name, faces_[f]->record()), 0);
        }
        ASSERT_EQ(diVBOBrepFace_Create("part", 1), 0);
    }

    std::unique_ptr<HostFace> faces_[3];
    TsDspPtrs saved_{};
};

TEST_F(PartFaceShading, CurvatureAnalysisColoursTheFacesByTheLegend)
{
    YkAnalysisVars& a = pub().analysisVars;
    a.TgAnalzTyp = 1;
    a.TgAnalzGauMax = 0.01;
    a.TgAnalzScale = 100;
    // Colour 1 at the minimum green, colour 2 at the maximum red.
    a.TgAnalzClr[0].rgb = {0, 255, 0};
    a.TgAnalzClr[1].rgb = {255, 0, 0};
    TgDspPtrs.analysisQuery = gaussianOnly;
    pub().specialShading = 1;
    pub().displayMode = 6;
    addThreeFaces(0, 0, "");
    repaint();

    const auto maximum = readPixel(22, 64), zero = readPixel(64, 64), minimum = readPixel(106, 64);
    EXPECT_NEAR(hue(maximum), 0, 4) << "red";
    EXPECT_NEAR(hue(zero), 60, 4) << "half way: yellow";
    EXPECT_NEAR(hue(minimum), 120, 4) << "green";
    // Lit, at about the full lightness of the colours.
    EXPECT_GT(maximum[0], 200);
    EXPECT_GT(minimum[1], 200);
}

// Drawn right after the face preset, as a host may outside a repaint: the
// curvature array the analysis groups switched on goes off again, and the
// position and normal arrays stay the preset's.
TEST_F(PartFaceShading, ADrawLeavesTheArraysAsThePresetSetThem)
{
    YkAnalysisVars& a = pub().analysisVars;
    a.TgAnalzTyp = 1;
    a.TgAnalzGauMax = 0.01;
    TgDspPtrs.analysisQuery = gaussianOnly;
    pub().specialShading = 1;
    pub().displayMode = 6;
    addThreeFaces(0, 0, "");
    diDrawSetupFaceOpaque();
    ASSERT_EQ(diVBOBrepFace_Draw("part", 1), 1);
    const auto enabled = [](GLuint array) {
        GLint on = 0;
        glGetVertexAttribiv(array, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &on);
        return on != 0;
    };
    EXPECT_TRUE(enabled(0));
    EXPECT_TRUE(enabled(1));
    EXPECT_FALSE(enabled(2));
    EXPECT_FALSE(enabled(3)) << "the curvature array is left on";
    EXPECT_FALSE(enabled(4));
    diShaderOff();
}

TEST_F(PartFaceShading, MaterialAndDecalGroupsDrawWithTheirMaterial)
{
    HbDi::diMaterialRegister("Gold", new MetalMaterial("Gold Polished"));
    struct Case {
        int material, decal2;
        uint8_t visualByte;
    };
    for (const Case& c : {Case{7, 0, 1}, Case{0, 7, 3}}) {
        SCOPED_TRACE(c.visualByte);
        TgVisualEnv[1] = TgVisualEnv[3] = 0;
        TgVisualEnv[c.visualByte] = 1;
        addThreeFaces(c.material, c.decal2, "Gold");
        clearAll();
        repaint();
        const auto gold = readPixel(64, 64);
        EXPECT_NEAR(hue(gold), 45, 8) << int(gold[0]) << " " << int(gold[1]) << " " << int(gold[2]);
        EXPECT_LT(gold[2], gold[1]);
        EXPECT_EQ(HbDi::materialInstanceCount(), 1u);
        // Without the display switch the face colour comes back.
        TgVisualEnv[c.visualByte] = 0;
        clearAll();
        repaint();
        const auto face = readPixel(64, 64);
        EXPECT_GT(face[0], face[1] + 40) << "red face colour";
        diShdrDelAllMaterial();
    }
}

TEST_F(PartFaceShading, ShutDownDeletesMaterialsAndAnalysisShadersWithTheModule)
{
    ASSERT_NE(HbDi::Module::_materialManager, nullptr) << "made by the start-up";
    HbDi::diMaterialRegister("Gold", new MetalMaterial("Gold"));
    TgVisualEnv[1] = 1;
    addThreeFaces(7, 0, "Gold");
    repaint();
    diShaderAnalysisOn(kAnalysisCurvature);
    ASSERT_EQ(HbDi::materialInstanceCount(), 1u);
    ASSERT_EQ(MetalMaterial::live, 2);

    ASSERT_EQ(TqDispExit(), 0);
    started_ = false;
    EXPECT_EQ(HbDi::materialInstanceCount(), 0u);
    EXPECT_EQ(HbDi::Module::_materialManager, nullptr);
    EXPECT_EQ(MetalMaterial::live, 0);
    EXPECT_TRUE(TgShdrPrograms.empty());
}

}  // namespace
