// Single wire buffers: circles, curves, cuts, edges, polylines, shaded
// edges, segments and arcs; their coarseness answers, failures and stores.
#include <morvel/disp/config.h>
#include <morvel/disp/glsl.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/plot_settings.h>
#include <morvel/disp/redraw.h>

#include "kernel/kernel.h"
#include "vbo/vbo_internal.h"
#include "vbo/vbo_test.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

using namespace morvel::test;

double gTolerance = 1.0;
double hostTolerance(const void*) { return gTolerance; }

std::vector<float> bufferFloats(const HbDi::WireArray& w, int floatsAVertex = 3)
{
    std::vector<float> out(size_t(w.vertexCount) * size_t(floatsAVertex));
    if (!w.buffer || out.empty())
        return {};
    glBindBuffer(GL_ARRAY_BUFFER, w.buffer);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(out.size() * sizeof(float)), out.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return out;
}

_Dmatrix3 movedTo(double x, double y, double z)
{
    _Dmatrix3 m = TgIdentMat;
    m.flag = 0;
    m.m[0][3] = x, m.m[1][3] = y, m.m[2][3] = z;
    return m;
}

std::string moduleLog()
{
    std::ifstream f("./log.txt");
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

class WireBuffers : public VboTest {
protected:
    void SetUp() override
    {
        VboTest::SetUp();
        TgDspPtrs.curveTolerance = hostTolerance;
        TgDspPtrs.retessFlag = &retess;
        gTolerance = 1.0;
        // The plot step fixes the arc step whatever the view.
        TgPrintActive = 1;
        step(10);
        diDrawSetupWire();
    }
    void TearDown() override
    {
        TgPrintActive = 0;
        TgDspPtrs.retessFlag = nullptr;
        VboTest::TearDown();
    }
    static void step(float degrees) { pub().printArcStep = degrees; }

    // A pixel of the colour in the column x within two rows of y.
    bool colourNear(int x, int y, uint8_t r, uint8_t g, uint8_t b)
    {
        for (int dy = -2; dy <= 2; ++dy) {
            const auto px = readPixel(x, y + dy);
            if (px[0] == r && px[1] == g && px[2] == b)
                return true;
        }
        return false;
    }
    bool yellowNear(int x, int y) { return colourNear(x, y, 255, 255, 0); }
    bool whiteNear(int x, int y) { return colourNear(x, y, 255, 255, 255); }

    uint8_t retess = 1;
};

TEST_F(WireBuffers, CircleAnswersZeroOnceItsStepIsTooCoarseAndLiesOnItsRadius)
{
    const _Dmatrix3 frame = movedTo(5, -3, 2);
    HbDi::CircleVBO circle(frame, 30);
    EXPECT_EQ(circle.type(), HbDi::VertexBuffer::Circle);
    EXPECT_EQ(circle.step, 10);
    ASSERT_EQ(circle.wire.vertexCount, 37);  // the first point again at the end
    const std::vector<float> v = bufferFloats(circle.wire);
    for (size_t k = 0; k < v.size(); k += 3) {
        EXPECT_NEAR(std::hypot(v[k] - 5, v[k + 1] + 3), 30, 1e-4) << k / 3;
        EXPECT_FLOAT_EQ(v[k + 2], 2);
    }
    EXPECT_FLOAT_EQ(v[0], v[v.size() - 3]);
    struct Case {
        float step;
        uint8_t retess;
        int drawn;
    };
    for (const Case& c : {Case{8.9f, 1, 0}, Case{9, 1, 1}, Case{20, 1, 1}, Case{5, 0, 1}}) {
        step(c.step);
        retess = c.retess;
        EXPECT_EQ(circle.draw(), c.drawn) << c.step << " " << int(c.retess);
    }
}

// Without a step nothing could draw them: the draw is handled and draws
// nothing; only an empty buffer answers 0.
TEST_F(WireBuffers, CircleAndArcWithoutAStepAreHandledWithoutDrawing)
{
    step(0);
    HbDi::CircleVBO empty(TgIdentMat, 30);
    EXPECT_EQ(empty.wire.vertexCount, 0);
    EXPECT_EQ(empty.draw(), 0);
    step(10);
    HbDi::CircleVBO circle(TgIdentMat, 30);
    HbDi::ArcVBO arc(TgIdentMat, 30, 0, 1);
    step(0);
    clearAll();
    EXPECT_EQ(circle.draw(), 1);
    EXPECT_EQ(arc.draw(), 1);
    EXPECT_TRUE(drawnPixels().empty());
}

int noTriangles(const double*, int, int** indices, int* count)
{
    *indices = nullptr;
    *count = 0;
    return 0;
}

// A filled arc whose rebuild in the draw gets no triangles: this draw is
// handled with nothing drawn, the next answers 0 for the empty buffer.
TEST_F(WireBuffers, ArcWhoseRebuildFailsAnswersOneThenZero)
{
    _Dcircle2 rec{};
    rec.fill = 1;
    rec.radius = 30;
    HbDi::ArcVBO disc(rec);
    ASSERT_GT(disc.wire.vertexCount, 0);
    auto* host = TgDspPtrs.triangulate;
    TgDspPtrs.triangulate = noTriangles;
    step(5);
    EXPECT_EQ(disc.draw(), 1);
    EXPECT_EQ(disc.wire.vertexCount, 0);
    EXPECT_EQ(disc.draw(), 0);
    TgDspPtrs.triangulate = host;
}

TEST_F(WireBuffers, ArcRebuildsItselfAtTheNewStepAndAFullTurnIsAClosedCircle)
{
    HbDi::ArcVBO arc(TgIdentMat, 30, 0, 3.141592653589793);
    EXPECT_EQ(arc.type(), HbDi::VertexBuffer::Arc);
    const int coarse = arc.wire.vertexCount;
    EXPECT_GE(coarse, 19);
    step(5);
    EXPECT_EQ(arc.draw(), 1);
    EXPECT_EQ(arc.step, 5);
    EXPECT_GE(arc.wire.vertexCount, 2 * coarse - 2);
    step(4.6f);  // not coarse enough to divide again
    EXPECT_EQ(arc.draw(), 1);
    EXPECT_EQ(arc.step, 5);

    step(10);
    HbDi::ArcVBO full(TgIdentMat, 30, 0, 6.283185307179586);
    HbDi::ArcVBO almost(TgIdentMat, 30, 0, 6.2831853);
    EXPECT_EQ(full.wire.vertexCount, 37);
    const std::vector<float> a = bufferFloats(almost.wire);
    ASSERT_FALSE(a.empty());
    // An arc ends at its end angle, not back at its start.
    EXPECT_NEAR(a[a.size() - 2], 30 * std::sin(6.2831853), 1e-4);
    EXPECT_NE(a[a.size() - 2], a[1]);
}

TEST_F(WireBuffers, FilledCircleRecordIsDrawnAsTheHostsTriangles)
{
    _Dcircle2 rec{};
    rec.head = DwireAt{0, {0, 255, 0}, 0, 1};
    rec.fill = 1;
    rec.radius = 30;
    rec.cx = 10;
    HbDi::ArcVBO disc(rec);
    EXPECT_EQ(disc.type(), HbDi::VertexBuffer::Circle);
    EXPECT_EQ(disc.wire.vertexCount, 3 * (37 - 2));  // the test's fan over every point
    YkGLColor(0, 255, 0);
    clearAll();
    EXPECT_EQ(disc.draw(), 1);
    // Filled: the centre is covered, away from the outline.
    const auto c = readPixel(64 + 10, 64);
    EXPECT_EQ(c[1], 255);
    EXPECT_EQ(c[0], 0);
}

TEST_F(WireBuffers, CurveToleranceAndEdgeFactorDecideWhenTheyAskToBeRebuilt)
{
    const float pts[] = {-40, 0, 0, 40, 10, 0};
    ASSERT_EQ(diVBOCurve_Create("doc", 1, 2, pts), 0);
    ASSERT_EQ(diVBOEdge_Create("doc", 2, 2, pts), 0);
    auto* edge = static_cast<HbDi::EdgeVBO*>(HbDi::Module::bufMan().find("doc", 2, HbDi::VertexBuffer::Edge));
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->tolerance, 0.5);
    struct Case {
        double tolerance;
        int curve, edge;
    };
    for (const Case& c : {Case{0.95, 1, 1}, Case{0.9, 0, 1}, Case{0.46, 0, 1}, Case{0.45, 0, 0}}) {
        gTolerance = c.tolerance;
        EXPECT_EQ(diVBOCurve_Draw("doc", 1), c.curve) << c.tolerance;
        EXPECT_EQ(diVBOEdge_Draw("doc", 2), c.edge) << c.tolerance;
    }
    retess = 0;
    gTolerance = 0.01;
    EXPECT_EQ(diVBOCurve_Draw("doc", 1), 1);

    // The edge's box joins the limits of the draw in progress.
    diDispLimitsInit(&pub().dispLimitsDraw);
    EXPECT_EQ(diVBOEdge_Draw("doc", 2), 1);
    EXPECT_EQ(pub().dispLimitsDraw.xmin, -40);
    EXPECT_EQ(pub().dispLimitsDraw.ymax, 10);
    diDispLimitsInit(&pub().dispLimitsDraw);
    pub().devMode = 5;
    EXPECT_EQ(diVBOEdge_Draw("doc", 2), 0);
    EXPECT_EQ(diVBOCurve_Draw("doc", 1), 0);
    EXPECT_GT(pub().dispLimitsDraw.xmin, pub().dispLimitsDraw.xmax);
    pub().devMode = 0;
}

TEST_F(WireBuffers, ShortCurvesStoreNothingAndANullNameIsDrawnOnceThenRefused)
{
    const float pts[] = {-40, 0, 0, 40, 0, 0};
    const double cut[] = {-40, 5, 0, 0, 0, 40, 5, 0, 1, 0};
    const DwireAt at{0, {255, 0, 0}, 0, 1};
    EXPECT_EQ(diVBOCurve_Create("doc", 1, 1, pts), 0);
    EXPECT_EQ(diVBOCut_Create("doc", 2, &at, 1, cut), 0);
    EXPECT_EQ(diVBOEdge_Create("doc", 3, 1, pts), 0);
    for (int id : {1, 2, 3})
        EXPECT_EQ(HbDi::Module::bufMan().find("doc", id, HbDi::VertexBuffer::Undefine), nullptr) << id;

    EXPECT_EQ(diVBOCut_Create(nullptr, 2, &at, 2, cut), 1);
    EXPECT_NE(moduleLog().find("the name can not be empty"), std::string::npos);
    EXPECT_FALSE(pixelsOf(255, 0, 0).empty());  // drawn once all the same
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
}

TEST_F(WireBuffers, TypeZeroLookupsTakeWhateverTheIdHoldsAndDeleteRemovesEveryFamily)
{
    const float pts[] = {-40, 0, 0, 40, 0, 0};
    ASSERT_EQ(diVBOCircle_Create("doc", 7, &TgIdentMat, 20), 0);
    ASSERT_EQ(diVBOCurve_Create("doc", 7, 2, pts), 0);
    clearAll();
    YkGLColor(255, 255, 0);
    EXPECT_EQ(diVBOCurve_Draw("doc", 7), 1);
    // The circle was stored first: its top is drawn, the curve's line is not.
    EXPECT_TRUE(yellowNear(64, 64 + 20));
    EXPECT_FALSE(yellowNear(64 - 30, 64));
    diVBOCurve_Delete("doc", 7);
    EXPECT_EQ(HbDi::Module::bufMan().find("doc", 7, HbDi::VertexBuffer::Undefine), nullptr);
    EXPECT_EQ(diVBOCircle_Draw("doc", 7), 0);
}

TEST_F(WireBuffers, PolylineOfDoublesAndOfFloatsUploadTheSameAndAShortOneDrawsZero)
{
    const float f[] = {-40, 0, 1, 0, 30, 2, 40, 0, 3};
    const double d[] = {-40, 0, 1, 0, 30, 2, 40, 0, 3};
    _Dpline3 rec{};
    rec.head = DwireAt{0, {0, 0, 255}, 0, 1};
    rec.count = 3;
    rec.precision = 1;
    rec.points = f;
    HbDi::PlineVBO fromFloats(rec);
    rec.precision = 0;
    rec.points = d;
    HbDi::PlineVBO fromDoubles(rec);
    EXPECT_EQ(bufferFloats(fromFloats.wire), std::vector<float>(f, f + 9));
    EXPECT_EQ(bufferFloats(fromDoubles.wire), std::vector<float>(f, f + 9));
    ASSERT_EQ(diVBOPline_Create("doc", 1, &rec), 0);
    EXPECT_FALSE(pixelsOf(0, 0, 255).empty());
    rec.count = 1;
    ASSERT_EQ(diVBOPline_Create("doc", 2, &rec), 0);
    EXPECT_EQ(diVBOPline_Draw("doc", 2), 0);
    EXPECT_EQ(diVBOPline_Draw("doc", 1), 1);
}

// Found by fuzzing the primitive table: a face buffer drawn and deleted
// left the face pass's generic attribute arrays on, pointing into the
// deleted buffer; a polyline buffer drawn next read them and crashed inside
// the driver. A wire draw reads only its own arrays, and the pass gets its
// arrays back afterwards.
TEST_F(WireBuffers, APolylineAfterADeletedFaceBufferReadsOnlyItsOwnArrays)
{
    auto face = squareFace(-20, -20, 20, 20);
    diDrawSetupFaceOpaque();
    ASSERT_EQ(diVBOFaceDB_Create("doc", 1, face->record()), 0);
    diVBOFaceDB_Delete("doc", 1);

    const float f[] = {-40, 30, 0, 40, 30, 0};
    _Dpline3 rec{};
    rec.head = DwireAt{0, {0, 0, 255}, 0, 1};
    rec.count = 2;
    rec.precision = 1;
    rec.points = f;
    auto arraysOn = [] {
        std::vector<GLint> on(5);
        for (GLuint location = 0; location < 5; ++location)
            glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &on[location]);
        on.push_back(glIsEnabled(GL_VERTEX_ARRAY));
        on.push_back(glIsEnabled(GL_NORMAL_ARRAY));
        return on;
    };
    const std::vector<GLint> before = arraysOn();
    ASSERT_EQ(before[1], 1);  // the face pass's normals, into the deleted buffer
    // The line lies above the square (GL rows from the bottom; the square
    // ends at row 84).
    auto aboveTheSquare = [&] {
        int n = 0;
        for (const auto& p : drawnPixels())
            n += p.second > 88 ? 1 : 0;
        return n;
    };
    ASSERT_EQ(aboveTheSquare(), 0);
    ASSERT_EQ(diVBOPline_Create("doc", 2, &rec), 0);
    EXPECT_GT(aboveTheSquare(), 40);
    EXPECT_EQ(arraysOn(), before);
}

TEST_F(WireBuffers, ShadedEdgeNormalsAreReadFromItsBufferWhileNothingIsHighlighted)
{
    const float pos[] = {-40, -5, 0, 40, -5, 0, 40, 5, 0, -40, 5, 0};
    const float nrm[] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    const int32_t idx[] = {0, 1, 2, 3, 0};
    _DtriEdge e{};
    e.precision = 1;
    e.count = 5;
    e.indices = idx;
    e.positions = pos;
    e.normals = nrm;
    TgShadeEdgeDisp = 0;  // while shaded edges are shown the normals are left out
    HbDi::ShEdgeVBO lit(e);
    EXPECT_EQ(lit.type(), HbDi::VertexBuffer::ShEdge);
    EXPECT_EQ(lit.hasNormals, 1u);
    EXPECT_EQ(bufferFloats(lit.wire, 6).size(), 30u);
    e.normals = nullptr;
    HbDi::ShEdgeVBO plain(e);
    EXPECT_EQ(plain.hasNormals, 0u);

    // Lit along z: the buffer's normals light the strip otherwise than the
    // current normal, which points the other way.
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    const float light[] = {0, 0, 1, 0}, white[] = {1, 1, 1, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, light);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glPopMatrix();
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
    glNormal3f(0, 0, -1);
    auto brightest = [&] {
        int best = 0;
        for (int y = 64 - 8; y <= 64 - 2; ++y)
            for (int x = 40; x < 90; x += 3)
                best = std::max(best, int(readPixel(x, y)[1]));
        return best;
    };
    // The clear may leave the normal as it likes: the current one is set
    // after it.
    clearAll();
    glNormal3f(0, 0, -1);
    EXPECT_EQ(lit.draw(), 1);
    const int withNormals = brightest();
    clearAll();
    glNormal3f(0, 0, -1);
    EXPECT_EQ(plain.draw(), 1);
    const int without = brightest();
    glDisable(GL_LIGHTING);
    EXPECT_GT(std::abs(withNormals - without), 40);
    EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
    EXPECT_EQ(TgDspShdrActiveId, 0u);

    const int32_t bad[] = {0, -1};
    e.indices = bad;
    e.count = 2;
    EXPECT_EQ(diVBOShEdge_Create("", 3, &e), 1);
}

TEST_F(WireBuffers, SegmentListHandsOutNegativeIdsUntilItIsCleared)
{
    const float p[] = {-40, 0, 0}, q[] = {40, 0, 0};
    EXPECT_EQ(diVBOLine_Idx(), -1);
    EXPECT_EQ(diVBOLine_Idx(), -2);
    EXPECT_EQ(diVBOLine_Create(-2, p, q), 0);
    EXPECT_EQ(diVBOLine_Draw(-2), 1);
    EXPECT_EQ(diVBOLine_Draw(-3), 0);
    EXPECT_EQ(diVBOLine_Create(-3, p, q), 0);
    EXPECT_EQ(vbo::lineList().size(), 2u);
    EXPECT_EQ(diVBOLine_CreateEmpty(-1), 0);
    EXPECT_EQ(diVBOLine_Draw(-1), 0);
    EXPECT_EQ(diVBOLine_Draw(0), 0);
    EXPECT_EQ(diVBOLine_Draw(5), 0);
    diVBOLine_Delete(-2);
    EXPECT_EQ(diVBOLine_Draw(-2), 0);
    diVBOLine_Clear();
    EXPECT_EQ(diVBOLine_Idx(), -1);

    ASSERT_EQ(diVBOLineDB_Create("doc", 4, p, q), 0);
    EXPECT_EQ(diVBOLineDB_Draw("doc", 4), 1);
    EXPECT_EQ(diVBOLineDB_Create("doc", 5, p, nullptr), 0);
    EXPECT_EQ(diVBOLineDB_Draw("doc", 5), 0);
}

TEST_F(WireBuffers, NamedArcIsStoredWithoutDrawingAndDrawnOnRequest)
{
    ASSERT_EQ(diVBOArc_Create("doc", 1, &TgIdentMat, 30, 0, 3.14159), 0);
    EXPECT_TRUE(pixelsOf(255, 255, 255).empty());
    YkGLColor(255, 255, 255);
    EXPECT_EQ(diVBOArc_Draw("doc", 1), 1);
    EXPECT_TRUE(whiteNear(64, 64 + 30));
    diVBOArc_Delete("doc", 1);
    EXPECT_EQ(diVBOArc_Draw("doc", 1), 0);
    EXPECT_EQ(diVBOArc_Create(nullptr, 1, &TgIdentMat, 30, 0, 1), 1);
}

}  // namespace
