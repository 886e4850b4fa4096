// Quad patches: the grid's vertices and patch indices, the slots of their
// list, and a draw through a tessellation program.
#include <morvel/disp/globals.h>

#include "vbo/vbo_internal.h"
#include "vbo/vbo_test.h"

#include <string>

namespace {

using namespace morvel::test;

// Both first and count are in elements of T, not bytes: the last grid vertex starts at float 8 *
// 16640 = 133120, which is byte 532480.
template <class T>
std::vector<T> readBack(GLenum target, GLuint buffer, size_t first, size_t count)
{
    std::vector<T> out(count);
    glBindBuffer(target, buffer);
    glGetBufferSubData(target, GLintptr(first * sizeof(T)), GLsizeiptr(count * sizeof(T)), out.data());
    glBindBuffer(target, 0);
    return out;
}

// A failed compile is reported with its source, but the shader is still returned, so the test runs
// on and the link check can fail as well.
GLuint stage(GLenum type, const char* source)
{
    const GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    EXPECT_EQ(ok, 1) << source;
    return s;
}

// Passes the corners on and places each patch's points bilinearly between
// them, in a flat colour.
GLuint tessellationProgram()
{
    const GLuint p = glCreateProgram();
    glAttachShader(p, stage(GL_VERTEX_SHADER, "#version 400 compatibility\n"
                                              "in vec4 ykaPosition;\n"
                                              "void main() { gl_Position = ykaPosition; }\n"));
    // With every level at 1 a patch is not subdivided, so its shape comes from its four corners
    // alone.
    glAttachShader(p, stage(GL_TESS_CONTROL_SHADER,
                            "#version 400 compatibility\n"
                            "layout(vertices = 4) out;\n"
                            "void main() {\n"
                            "  gl_out[gl_InvocationID].gl_Position = gl_in[gl_InvocationID].gl_Position;\n"
                            "  gl_TessLevelOuter[0] = gl_TessLevelOuter[1] = 1.0;\n"
                            "  gl_TessLevelOuter[2] = gl_TessLevelOuter[3] = 1.0;\n"
                            "  gl_TessLevelInner[0] = gl_TessLevelInner[1] = 1.0;\n"
                            "}\n"));
    // The corners run round the patch, so the far side is mixed from corner 3 to corner 2. Mixing
    // from 2 to 3 would cross the sides and twist the patch.
    glAttachShader(p, stage(GL_TESS_EVALUATION_SHADER,
                            "#version 400 compatibility\n"
                            "layout(quads) in;\n"
                            "void main() {\n"
                            "  vec4 a = mix(gl_in[0].gl_Position, gl_in[1].gl_Position, gl_TessCoord.x);\n"
                            "  vec4 b = mix(gl_in[3].gl_Position, gl_in[2].gl_Position, gl_TessCoord.x);\n"
                            "  gl_Position = gl_ModelViewProjectionMatrix * mix(a, b, gl_TessCoord.y);\n"
                            "}\n"));
    glAttachShader(p, stage(GL_FRAGMENT_SHADER, "#version 400 compatibility\n"
                                                "void main() { gl_FragColor = vec4(0.0, 1.0, 1.0, 1.0); }\n"));
    // An attribute binding takes effect only at the next link, so it has to come before
    // glLinkProgram.
    glBindAttribLocation(p, 0, "ykaPosition");
    glLinkProgram(p);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    EXPECT_EQ(ok, 1);
    return p;
}

using QuadPatches = VboTest;

TEST_F(QuadPatches, GridRunsFromTheFrameCornerWithItsPatchesCounterClockwise)
{
    // Slots are numbered downwards from -1, so the positive 1 drawn further down names no patch.
    const int id = diVBOQuadPatch_Idx();
    ASSERT_EQ(id, -1);
    _Dmatrix3 frame = TgIdentMat;
    // The fourth column of the frame is its origin, which becomes the first grid vertex.
    frame.m[0][3] = 1, frame.m[1][3] = 2, frame.m[2][3] = 3;
    // The huge request is held to 128 by 128 patches: 16384 patches of four indices make the 65536
    // checked below.
    ASSERT_EQ(diVBOQuadPatch_Create(id, 0xffffffffu, &frame, 10, 20), 0);
    auto* p = static_cast<HbDi::QUADPATCHVBO*>(vbo::quadPatchList().get(id));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->indexCount, 65536);
    // A vertex is eight floats: position, normal and a pair that runs from 0, 0 at the first
    // corner to 1, 1 at the last.
    EXPECT_EQ(readBack<float>(GL_ARRAY_BUFFER, p->vertexBuffer, 0, 8),
              (std::vector<float>{1, 2, 3, 0, 0, 1, 0, 0}));
    // The opposite corner is the origin plus the two lengths: 1 + 10 = 11 and 2 + 20 = 22.
    EXPECT_EQ(readBack<float>(GL_ARRAY_BUFFER, p->vertexBuffer, 8 * (129 * 129 - 1), 8),
              (std::vector<float>{11, 22, 3, 0, 0, 1, 1, 1}));
    // A row holds 129 vertices, so the vertex above 0 is 129 and the one above 1 is 130; this
    // order goes round the patch counter-clockwise.
    EXPECT_EQ(readBack<uint32_t>(GL_ELEMENT_ARRAY_BUFFER, p->elementBuffer, 0, 4),
              (std::vector<uint32_t>{0, 1, 130, 129}));
    // The lower left corner of the last patch, in column 127 of row 127, is 16510. Its opposite
    // corner, 16510 + 130 = 16640, is the last vertex of the grid.
    const uint32_t i = 127 * 129 + 127;
    EXPECT_EQ(readBack<uint32_t>(GL_ELEMENT_ARRAY_BUFFER, p->elementBuffer, 65536 - 4, 4),
              (std::vector<uint32_t>{i, i + 1, i + 130, i + 129}));

    EXPECT_EQ(diVBOQuadPatch_Create(-2, 0, &frame, 1, 1), 0);  // no such slot
    // The create above answers 0 although it stores nothing, so the size of the list is what shows
    // that no slot was added.
    EXPECT_EQ(vbo::quadPatchList().size(), 1u);
    EXPECT_EQ(diVBOQuadPatch_Draw(1), 0);
    diVBOQuadPatch_Delete(id);
    EXPECT_EQ(diVBOQuadPatch_Draw(id), 0);
    // Clearing also restarts the numbering, so the next slot is -1 again. The second clear removes
    // the slot that this check itself takes.
    diVBOQuadPatch_Clear();
    EXPECT_EQ(diVBOQuadPatch_Idx(), -1);
    diVBOQuadPatch_Clear();
}

TEST_F(QuadPatches, DrawnAsPatchesThroughATessellationProgram)
{
    const int id = diVBOQuadPatch_Idx();
    _Dmatrix3 frame = TgIdentMat;
    // Moving the origin to -30, -20 centres the 60 by 40 patch grid on the window, where it covers
    // columns 34 to 94.
    frame.m[0][3] = -30, frame.m[1][3] = -20;
    ASSERT_EQ(diVBOQuadPatch_Create(id, 16, &frame, 60, 40), 0);
    const GLuint program = tessellationProgram();
    clearAll();
    diDrawSetupFaceOpaque();
    diDrawSetupCullNone();
    // The patch is drawn with the program bound here, which must contain the tessellation stages
    // because GL_PATCHES cannot be drawn without them.
    glUseProgram(program);
    EXPECT_EQ(diVBOQuadPatch_Draw(id), 1);
    glUseProgram(0);
    glDeleteProgram(program);
    // Column 104 lies ten pixels beyond the right border of the grid.
    const auto inside = readPixel(64, 64), outside = readPixel(64 + 40, 64);
    EXPECT_EQ(inside[1], 255);
    EXPECT_EQ(inside[2], 255);
    EXPECT_NE(outside[1], 255);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    diVBOQuadPatch_Clear();
}

}  // namespace
