// Pin picking: the pin's triangles drawn with one identifier a face, an
// edge or a vertex by the pin-pick shader, which writes each identifier
// exactly into the colour; the edge and point picks lay the triangles down
// in white first. The buffers live in a module-wide map by pick id.
#include <morvel/core.h>
#include <morvel/disp/entity_shaders.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/callbacks.h>
#include <morvel/disp/level.h>
#include <morvel/disp/presets.h>
#include <morvel/disp/shader_switch.h>
#include <morvel/gl.h>

#include "vbo/vbo_internal.h"

#include <cmath>
#include <memory>
#include <unordered_map>

namespace {

constexpr int kAlertPickIdentifier = 210;
constexpr int kAlertPickEdges = 211;
// Identifiers are written into the 24 colour bits; floats hold every whole
// number up to here exactly.
constexpr double kLastIdentifier = 16777215.0;

// Owns its buffers, never deleting them at process exit (no GL call from a
// static destructor): diVBOPinPickList_Clear releases them.
std::unordered_map<int, HbDi::PinPickVBO*>& pickMap()
{
    static auto* map = new std::unordered_map<int, HbDi::PinPickVBO*>;
    return *map;
}

GLuint replaced(const gldev::Made& made, GLuint old, const std::vector<float>& data)
{
    vbo::deleteBuffers(made, {old});
    GLuint name = 0;
    glGenBuffers(1, &name);
    vbo::upload(GL_ARRAY_BUFFER, name, data.size() * sizeof(float), data.data());
    return name;
}

void attribute(GLuint location, GLuint buffer, int size)
{
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, 0, nullptr);
}

// How many identifiers a load hands out over its vertices.
int identifiers(HbDi::PinPickVBO::Kind kind, int vertices)
{
    return kind == HbDi::PinPickVBO::Faces ? (vertices + 2) / 3 : vertices;
}

bool identifiersFit(float first, int count)
{
    const double f = first;
    return std::isfinite(f) && f >= 0 && f == std::floor(f) && f + double(count) - 1 <= kLastIdentifier;
}

int load(int pickId, HbDi::PinPickVBO::Kind kind, int count, const float* floats, float first)
{
    if (!TgVBODisp || vbo::entryRefused())
        return 1;
    if (!floats)
        count = 0;
    if (count > 0 && kind == HbDi::PinPickVBO::Edges && count % 9 != 0) {
        TqErrLogNum(TqDispErrID(), kAlertPickEdges, "", 0);
        return 1;
    }
    if (count > 0 && !identifiersFit(first, identifiers(kind, count / 3))) {
        TqErrLogNum(TqDispErrID(), kAlertPickIdentifier, "", 0);
        return 1;
    }
    HbDi::PinPickVBO*& slot = pickMap()[pickId];
    if (!slot)
        slot = new HbDi::PinPickVBO;
    slot->load(kind, count, floats, first);
    return 0;
}

}  // namespace

namespace HbDi {

PinPickVBO::PinPickVBO() = default;

PinPickVBO::~PinPickVBO() { vbo::deleteBuffers(made, {positionBuffer, edgeBuffer, idBuffer}); }

void PinPickVBO::load(Kind kind_, int count, const float* floats, float first)
{
    kind = kind_;
    if (count <= 0)
        return;
    made.retake();
    vertexCount = count / 3;
    positionBuffer = replaced(made, positionBuffer, std::vector<float>(floats, floats + 3 * size_t(vertexCount)));
    std::vector<float> ids;
    if (kind == Edges) {
        std::vector<float> edges;
        edges.reserve(6 * size_t(vertexCount));
        for (int t = 0; t + 2 < vertexCount; t += 3) {
            const float* a = floats + 3 * size_t(t);
            const float* b = a + 3;
            const float* c = a + 6;
            for (const float* p : {c, a, a, b, b, c})
                edges.insert(edges.end(), p, p + 3);
        }
        edgeBuffer = replaced(made, edgeBuffer, edges);
        edgeVertexCount = int(edges.size() / 3);
        for (int k = 0; k < vertexCount; ++k)
            ids.insert(ids.end(), 2, first + float(k));
    } else {
        ids.reserve(size_t(vertexCount));
        for (int v = 0; v < vertexCount; ++v)
            ids.push_back(first + float(kind == Faces ? v / 3 : v));
    }
    idBuffer = replaced(made, idBuffer, ids);
}

int PinPickVBO::draw()
{
    switch (kind) {
    case Faces:
        drawFaces();
        return 0;
    case Edges:
        drawEdges();
        return 0;
    case Points:
        drawPoints();
        return 0;
    default:
        return 1;
    }
}

void PinPickVBO::drawFaces()
{
    YkGLClientStateVertex(0);
    YkGLClientStateNormal(0);
    diDrawSetupCullBack();
    YkGLPolygonMode(GL_FILL);
    YkGLPolygonOffsetFill(1);
    YkGLPolygonOffset(-0.5f, -1.0f);
    diShaderOn(kShdrPinPick);
    YkGLAttribVertex(1);
    withIdentifiers(positionBuffer, GL_TRIANGLES, vertexCount);
    // Again without culling or offset: the back faces where nothing in
    // front of them was drawn.
    diDrawSetupCullNone();
    YkGLPolygonOffset(0, 0);
    YkGLPolygonOffsetFill(0);
    withIdentifiers(positionBuffer, GL_TRIANGLES, vertexCount);
    diShaderOff();
}

// Positions from the buffer at attribute 0, the identifiers at attribute 1.
void PinPickVBO::withIdentifiers(GLuint positions, GLenum mode, int count)
{
    attribute(0, positions, 3);
    YkGLAttribNormal(1);
    attribute(1, idBuffer, 1);
    TgDspSetup.vertexAtOff();
    glDrawArrays(mode, 0, count);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// The pin laid down in white without identifiers, pushed back by the
// offset, for the edge and point picks to be drawn over.
void PinPickVBO::whiteTriangles(float factor, float units)
{
    YkGLClientStateVertex(0);
    YkGLClientStateNormal(0);
    diDrawSetupCullNone();
    diShaderOff();
    YkGLColor(255, 255, 255);
    YkGLPolygonMode(GL_FILL);
    YkGLPolygonOffsetFill(1);
    YkGLPolygonOffset(factor, units);
    YkGLAttribVertex(1);
    attribute(0, positionBuffer, 3);
    YkGLAttribNormal(0);
    TgDspSetup.vertexAtOff();
    glDrawArrays(GL_TRIANGLES, 0, vertexCount);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    YkGLPolygonOffsetFill(0);
}

void PinPickVBO::drawEdges()
{
    whiteTriangles(0.5f, 1.0f);

    glPointSize(5.0f);
    YkGLPolygonMode(GL_POINT);
    YkGLPolygonOffsetPoint(1);
    YkGLPolygonOffset(-1.0f, -1.0f);
    attribute(0, positionBuffer, 3);
    glDrawArrays(GL_TRIANGLES, 0, vertexCount);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    YkGLPolygonOffsetPoint(0);
    YkGLPolygonOffsetLine(0);

    diShaderOn(kShdrPinPick);
    glLineWidth(1.0f);
    withIdentifiers(edgeBuffer, GL_LINES, edgeVertexCount);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void PinPickVBO::drawPoints()
{
    whiteTriangles(1.0f, 1.0f);

    glPointSize(1.0f);
    diShaderOn(kShdrPinPick);
    YkGLPolygonMode(GL_POINT);
    withIdentifiers(positionBuffer, GL_TRIANGLES, vertexCount);
}

}  // namespace HbDi

int diVBOPinPickList_LoadFrontFaceData(int pickId, int count, const float* floats, float first)
{
    return load(pickId, HbDi::PinPickVBO::Faces, count, floats, first);
}

int diVBOPinPickList_LoadFrontEdgeData(int pickId, int count, const float* floats, float first)
{
    return load(pickId, HbDi::PinPickVBO::Edges, count, floats, first);
}

int diVBOPinPickList_LoadFrontPntData(int pickId, int count, const float* floats, float first)
{
    return load(pickId, HbDi::PinPickVBO::Points, count, floats, first);
}

int diVBOPinPickList_Draw(int pickId)
{
    if (vbo::drawSkipped() || vbo::entryRefused())
        return 1;
    auto found = pickMap().find(pickId);
    return found == pickMap().end() ? 1 : found->second->draw();
}

void diVBOPinPickList_Clear()
{
    if (vbo::entryRefused())
        return;
    auto& map = pickMap();
    for (auto& [id, buffer] : map)
        delete buffer;
    map.clear();
}
