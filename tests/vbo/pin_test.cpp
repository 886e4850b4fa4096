// Pins, their highlight and pre-highlight, and the pin pick buffers: what
// each takes over from the host, the passes each draws in, and the exact
// identifiers of the picks.
#include <morvel/disp/globals.h>
#include <morvel/disp/glsl.h>
#include <morvel/disp/level.h>
#include <morvel/disp/shader_switch.h>
#include <morvel/gl.h>

#include "errlog.h"
#include "kernel/kernel.h"
#include "vbo/vbo_internal.h"
#include "vbo/vbo_test.h"

namespace {

using namespace morvel::test;

// Two triangles side by side, counter-clockwise seen from the viewer: the
// left one over x -40..-5, the right one over 5..40.
const std::vector<float> kTwoTriangles = {-40, -20, 0, -5, -20, 0, -20, 20, 0,
                                          5,   -20, 0, 40, -20, 0, 20,  20, 0};

// Each face vertex takes six floats, its position and then the normal (0, 0, 1), so the 18
// coordinates become the 36 floats the first test counts. The triangles share no vertex, which is
// why the indices simply run 0 to 5.
_Dpin pinOf(bool faces, bool lines)
{
    _Dpin pin;
    if (faces) {
        for (size_t k = 0; k < kTwoTriangles.size(); k += 3)
            pin.faceVertices.insert(pin.faceVertices.end(),
                                    {kTwoTriangles[k], kTwoTriangles[k + 1], kTwoTriangles[k + 2], 0, 0, 1});
        pin.faceIndices = {0, 1, 2, 3, 4, 5};
    }
    if (lines)
        pin.lineVertices = {-40, 30, 0, 40, 30, 0, 0};  // seven floats: one segment
    return pin;
}

// Reads from the start of the buffer and leaves no array buffer bound. The count must not exceed
// what the buffer holds, or GL raises an error and the result stays all zeros.
std::vector<float> bufferFloats(GLuint buffer, size_t count)
{
    std::vector<float> out(count);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(count * sizeof(float)), out.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return out;
}

class Pins : public VboTest {
protected:
    // Sets the three values that together select a pass. They stay in force until the next call,
    // so set them before each draw whose primitives are counted.
    void pass(int drawClass, int drawPass, int displayMode)
    {
        pub().drawClass = uint8_t(drawClass);
        pub().drawPass = drawPass;
        pub().displayMode = displayMode;
    }
};

TEST_F(Pins, RecordIsTakenOverOnlyWhenItsFacesAreUploaded)
{
    _Dpin pin = pinOf(true, false);
    // With the buffers switched off the create answers 1 and leaves the record whole, so the same
    // pin can be handed in again below.
    TgVBODisp = 0;
    EXPECT_EQ(diVBOPinList_Create("doc", 1, pin), 1);
    EXPECT_EQ(pin.faceVertices.size(), 36u);
    TgVBODisp = 1;
    ASSERT_EQ(diVBOPinList_Create("doc", 1, pin), 0);
    EXPECT_TRUE(pin.faceVertices.empty() && pin.faceIndices.empty() && pin.lineVertices.empty());
    // Zero capacity shows that the storage itself has left the record; a vector that was merely
    // cleared would keep its 36 floats of room.
    EXPECT_EQ(pin.faceVertices.capacity(), 0u);
    auto* stored = static_cast<HbDi::PinVBO*>(HbDi::Module::bufMan().find("doc", 1, HbDi::VertexBuffer::Pin));
    ASSERT_NE(stored, nullptr);
    EXPECT_NE(stored->lineBuffer, 0u);  // made even for no segments
    EXPECT_EQ(stored->indexCount, 6);

    // Without faces the create still answers 0, but the record keeps its seven floats and nothing
    // is drawn, even in the pass where the full pin of the next test shows its segment.
    _Dpin linesOnly = pinOf(false, true);
    ASSERT_EQ(diVBOPinList_Create("doc", 2, linesOnly), 0);
    EXPECT_EQ(linesOnly.lineVertices.size(), 7u);
    pass(2, 15, 2);
    EXPECT_EQ(primitives([] { EXPECT_EQ(diVBOPinList_Draw("doc", 2), 1); }), 0u);

    _Dpin bad = pinOf(true, true);
    bad.faceIndices[4] = 6;  // one past the vertices
    // A refused record stays with the caller: its six indices are still there, and no entry is
    // filed under id 3.
    EXPECT_EQ(diVBOPinList_Create("doc", 3, bad), 1);
    EXPECT_EQ(bad.faceIndices.size(), 6u);
    EXPECT_EQ(HbDi::Module::bufMan().find("doc", 3, HbDi::VertexBuffer::Pin), nullptr);
}

TEST_F(Pins, EachPinBufferDrawsOnlyInItsOwnPasses)
{
    _Dpin pin = pinOf(true, true);
    ASSERT_EQ(diVBOPinList_Create("doc", 1, pin), 0);
    auto* stored = static_cast<HbDi::PinVBO*>(HbDi::Module::bufMan().find("doc", 1, HbDi::VertexBuffer::Pin));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->segmentCount, 1);
    // The highlight data holds one segment (6 floats) and one triangle (18 floats, position and
    // normal per vertex), so it counts as one primitive whether its line or its face is drawn.
    const std::vector<float> lines = {-40, 30, 0, 40, 30, 0}, faces = {-40, -20, 0, 0, 0, 1, -5, -20, 0,
                                                                        0,   0,   1, -20, 20, 0, 0, 0, 1};
    // Not under "doc": its id 1 holds the pin, which a type-0 lookup finds first.
    ASSERT_EQ(diVBOPinHili_Create("hili", 6, lines.data(), 18, faces.data()), 0);
    // The last two fields are the expected primitive counts: for the pin 2 means its triangles and
    // 1 its segment.
    struct Case {
        int drawClass, drawPass, displayMode;
        GLuint pin, hili;
    };
    // The rows differ by one value at a time where it matters: 2, 15 draws the pin's segment in
    // display mode 2 but not in 4, while the highlight draws in both.
    const Case cases[] = {
        {1, 1, 4, 2, 1},  {1, 2, 4, 0, 0},  {3, 6, 6, 2, 0},  {3, 3, 6, 0, 0},
        {3, 4, 6, 0, 0},  {3, 6, 4, 0, 0},  {2, 15, 2, 1, 1}, {2, 15, 4, 0, 1},
        {2, 16, 2, 0, 0},
    };
    for (const Case& c : cases) {
        pass(c.drawClass, c.drawPass, c.displayMode);
        // The draw answers 1 even in a pass where it sends nothing, so only the primitive count
        // tells the passes apart.
        EXPECT_EQ(primitives([] { EXPECT_EQ(diVBOPinList_Draw("doc", 1), 1); }), c.pin)
            << c.drawClass << " " << c.drawPass << " " << c.displayMode;
        EXPECT_EQ(primitives([] { EXPECT_EQ(diVBOPinHili_Draw("hili"), 1); }), c.hili)
            << c.drawClass << " " << c.drawPass << " " << c.displayMode;
    }
    pass(1, 1, 4);
    // The pre-highlight is drawn straight from the array passed in, with no create call before it.
    EXPECT_EQ(primitives([&] { EXPECT_EQ(diVBOPinPreHili_Draw(nullptr, 18, faces.data()), 1); }), 1u);
    pass(1, 2, 4);
    EXPECT_EQ(primitives([&] { EXPECT_EQ(diVBOPinPreHili_Draw(nullptr, 18, faces.data()), 1); }), 0u);

    // In this mode the pin and the pre-highlight answer 0, while the highlight still answers 1.
    // The mode is set back at the end because it is shared state.
    pub().devMode = 5;
    EXPECT_EQ(diVBOPinHili_Draw("hili"), 1);
    EXPECT_EQ(diVBOPinList_Draw("doc", 1), 0);
    EXPECT_EQ(diVBOPinPreHili_Draw(nullptr, 18, faces.data()), 0);
    pub().devMode = 0;
}

TEST_F(Pins, DeletesTakeTheirOwnBuffers)
{
    const float p[] = {0, 0, 0}, q[] = {10, 0, 0};
    _Dpin pin = pinOf(true, false);
    // The segment and the pin share the name and the id 1 and differ only in type, so deleting the
    // pin by both must leave the segment in place.
    ASSERT_EQ(diVBOLineDB_Create("doc", 1, p, q), 0);
    ASSERT_EQ(diVBOPinList_Create("doc", 1, pin), 0);
    diVBOPinList_Delete("doc", 1);
    EXPECT_EQ(HbDi::Module::bufMan().find("doc", 1, HbDi::VertexBuffer::Pin), nullptr);
    EXPECT_NE(HbDi::Module::bufMan().find("doc", 1, HbDi::VertexBuffer::Undefine), nullptr);
    ASSERT_EQ(diVBOPinHili_Create("doc", 0, nullptr, 0, nullptr), 0);  // replaces the segment (type 0)
    // The delete takes only a name, yet it removes the entry with id 1 and type 0. The draw then
    // answers 0, not the 1 it gives for a stored highlight.
    diVBOPinHili_Delete("doc");
    EXPECT_EQ(HbDi::Module::bufMan().find("doc", 1, HbDi::VertexBuffer::Undefine), nullptr);
    EXPECT_EQ(diVBOPinHili_Draw("doc"), 0);
}

TEST_F(Pins, PickIdentifiersRunByFaceByEdgeAndByPoint)
{
    const std::vector<float> one(kTwoTriangles.begin(), kTwoTriangles.begin() + 9);
    HbDi::PinPickVBO faces, edges, points;
    // The last argument is the first identifier. Faces repeat one identifier over three vertices,
    // edges over their two ends, and points take one each: from 7, two triangles give 7 and 8,
    // three edges 7 to 9.
    faces.load(HbDi::PinPickVBO::Faces, 18, kTwoTriangles.data(), 7);
    EXPECT_EQ(bufferFloats(faces.idBuffer, 6), (std::vector<float>{7, 7, 7, 8, 8, 8}));
    edges.load(HbDi::PinPickVBO::Edges, 9, one.data(), 7);
    EXPECT_EQ(edges.edgeVertexCount, 6);
    EXPECT_EQ(bufferFloats(edges.idBuffer, 6), (std::vector<float>{7, 7, 8, 8, 9, 9}));
    // The edges run (c, a), (a, b), (b, c).
    const std::vector<float> e = bufferFloats(edges.edgeBuffer, 18);
    // The first six floats are the edge from c (-20, 20, 0) to a (-40, -20, 0).
    EXPECT_EQ(std::vector<float>(e.begin(), e.begin() + 6), (std::vector<float>{-20, 20, 0, -40, -20, 0}));
    points.load(HbDi::PinPickVBO::Points, 9, one.data(), 7);
    EXPECT_EQ(bufferFloats(points.idBuffer, 3), (std::vector<float>{7, 8, 9}));
    // Loaded again under another kind: the same object, new buffers.
    points.load(HbDi::PinPickVBO::Faces, 9, one.data(), 3);
    EXPECT_EQ(points.kind, HbDi::PinPickVBO::Faces);
    EXPECT_EQ(bufferFloats(points.idBuffer, 3), (std::vector<float>{3, 3, 3}));
}

TEST_F(Pins, FacePickPixelsDecodeToTheExactIdentifierOfEachTriangle)
{
    // Near the top of the range, where floats one apart are still exact.
    const float first = 16777000;
    // Floats hold each whole number up to 16777216. Here 16777000 splits into the bytes 40, 255,
    // 255, so all three colour channels take part in the decoding.
    ASSERT_EQ(diVBOPinPickList_LoadFrontFaceData(4, 18, kTwoTriangles.data(), first), 0);
    clearAll();
    EXPECT_EQ(diVBOPinPickList_Draw(4), 0);
    EXPECT_EQ(TgDspShdrActiveId, 0u);
    // Red carries the low byte, green the middle one and blue the high one.
    auto decode = [&](int x, int y) {
        const auto px = readPixel(x, y);
        return double(px[0]) + 256.0 * px[1] + 65536.0 * px[2];
    };
    // The origin lies at pixel 64, 64 and one unit is one pixel, so this samples x -20, y -10,
    // well inside the left triangle.
    EXPECT_EQ(decode(64 - 20, 64 - 10), first);
    EXPECT_EQ(decode(64 + 20, 64 - 10), first + 1);
}

TEST_F(Pins, EdgePickDrawsEachEdgeWithItsIdentifierOverTheWhiteTriangle)
{
    ASSERT_EQ(diVBOPinPickList_LoadFrontEdgeData(4, 9, kTwoTriangles.data(), 100), 0);
    clearAll();
    EXPECT_EQ(diVBOPinPickList_Draw(4), 0);
    diShaderOff();
    YkGLPolygonMode(GL_FILL);
    // The point x -20, y 0 is inside the triangle and clear of its edges, which there cross at x
    // -30 and -12.5, so it shows the white fill.
    const auto inside = readPixel(64 - 20, 64);
    EXPECT_EQ(inside[0], 255);
    EXPECT_EQ(inside[1], 255);
    EXPECT_EQ(inside[2], 255);
    // The bottom edge (a, b) is the second: 101.
    bool found = false;
    // The edge at y -20 falls on row 44; two rows on either side are searched as well, so the test
    // does not depend on the exact row the line is rasterised to.
    for (int y = 64 - 22; y <= 64 - 18 && !found; ++y) {
        const auto px = readPixel(64 - 25, y);
        found = px[0] == 101 && px[1] == 0 && px[2] == 0;
    }
    EXPECT_TRUE(found);
}

TEST_F(Pins, PickLoadsPastTheIdentifierRangeOrOfBrokenTrianglesAreRefused)
{
    ErrLogCapture log;
    const float* t = kTwoTriangles.data();
    EXPECT_EQ(diVBOPinPickList_Draw(1), 1);  // never loaded
    // The limit applies to the last identifier, not the first: two triangles from 16777215 would
    // end at 16777216 and are refused, while from 16777214 they end at 16777215 and pass.
    EXPECT_EQ(diVBOPinPickList_LoadFrontFaceData(1, 18, t, 16777215), 1);
    EXPECT_TRUE(log.has("Disp.ALERT", 210));
    EXPECT_EQ(diVBOPinPickList_LoadFrontFaceData(1, 18, t, 16777214), 0);
    // Identifiers must be whole and not negative, and a refused load leaves no entry to draw.
    EXPECT_EQ(diVBOPinPickList_LoadFrontPntData(2, 9, t, 2.5f), 1);
    EXPECT_EQ(diVBOPinPickList_LoadFrontPntData(2, 9, t, -1), 1);
    EXPECT_EQ(diVBOPinPickList_Draw(2), 1);  // nothing made
    // Twelve floats are four vertices, which do not make whole triangles of nine floats each.
    EXPECT_EQ(diVBOPinPickList_LoadFrontEdgeData(3, 12, t, 0), 1);
    EXPECT_TRUE(log.has("Disp.ALERT", 211));
    EXPECT_EQ(diVBOPinPickList_Draw(3), 1);

    EXPECT_EQ(diVBOPinPickList_LoadFrontEdgeData(3, 0, t, 0), 0);  // the entry and its kind only
    EXPECT_EQ(diVBOPinPickList_Draw(3), 0);
    TgVBODisp = 0;
    EXPECT_EQ(diVBOPinPickList_LoadFrontFaceData(5, 18, t, 0), 1);
    // Switched on again before the draw, so that its 1 shows the refused load made no entry 5.
    TgVBODisp = 1;
    EXPECT_EQ(diVBOPinPickList_Draw(5), 1);
    // Entry 1 was loaded above with the largest permitted range, so the 1 after this comes from
    // the clearing.
    diVBOPinPickList_Clear();
    EXPECT_EQ(diVBOPinPickList_Draw(1), 1);
}

}  // namespace
