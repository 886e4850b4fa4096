// Point markers from buffers: one small shape buffer per marker type, made
// once from the marker table, and point sets whose positions are drawn as
// instances of their marker's shape by the points shader.
#include <morvel/core.h>
#include <morvel/disp/callbacks.h>
#include <morvel/disp/definitions.h>
#include <morvel/disp/entity_shaders.h>
#include <morvel/disp/level.h>
#include <morvel/disp/shader_switch.h>
#include <morvel/gl.h>

#include <cstring>

#include "gl/gl_internal.h"
#include "prim/prim.h"
#include "vbo/vbo_internal.h"

namespace {

constexpr int kLastInstancedType = 7;
// Eight steps of 45 degrees make 360; the closing vertex is added separately, giving 9 in all.
constexpr int kCircleSteps = 8;  // every 45 degrees, then the first again

// Deleting the shapes empties ids but leaves vertices as it was, so only the size of ids tells
// whether the buffers exist.
struct MarkerShapes {
    gldev::Made made{0};        // the group of the context they were made in
    std::vector<GLuint> ids;    // one per marker type while they exist
    std::vector<uint32_t> vertices = std::vector<uint32_t>(kDpMarkCount, 0);
};
MarkerShapes shapes;

// Shapes are flat, but z is stored because the draw reads three floats a vertex.
void pushVertex(std::vector<float>& out, float x, float y)
{
    out.push_back(x);
    out.push_back(y);
    out.push_back(0.0f);
}

// Has to agree with the vertex order markerShape() produces: GL_LINES takes separate pairs,
// GL_LINE_STRIP joins each vertex to the one before.
GLenum shapeMode(int type)
{
    if (type == 0)
        return GL_POINTS;
    return type == 1 || type == 2 || type == 4 ? GL_LINES : GL_LINE_STRIP;
}

bool shapesReady() { return shapes.ids.size() == size_t(kDpMarkCount); }

}  // namespace

namespace vbo {

// Turns a marker's command stream into x, y, z vertices. The length is in floats. The result is
// empty when the stream has no readable first command or is of a kind not handled here.
std::vector<float> markerShape(const float* stream, size_t length)
{
    std::vector<float> out;
    prim::CopiousReader r(stream, length);
    int32_t count = 0;
    prim::CopiousCommand c{};
    if (!r.begin(&count) || count < 1 || !r.next(c))
        return out;
    // The whole marker is of its first command's kind.
    const int kind = c.opcode;
    switch (kind) {
    case 1:
    case 2:
        // The first command is already in c, so it is used before the next is read: a count of 3
        // reads two more. Commands of another kind add no vertices but still count.
        for (int32_t i = 0;;) {
            if (c.opcode == kind) {
                pushVertex(out, c.args[0], c.args[1]);
                if (kind == 2)
                    pushVertex(out, c.args[2], c.args[3]);
            }
            if (++i >= count || !r.next(c))
                break;
        }
        break;
    case 3: {
        int32_t m = 0;
        // The number of points comes first, then the x, y pairs, so point 2 is read from args[5]
        // and args[6]. A count of zero or less adds nothing.
        prim::streamInt(c.args[0], &m);
        for (int32_t k = 0; k < m; ++k)
            pushVertex(out, c.args[1 + 2 * k], c.args[2 + 2 * k]);
        break;
    }
    case 5:
        for (int k = 0; k < kCircleSteps; ++k)
            pushVertex(out, float(Cos[45 * k]), float(Sin[45 * k]));
        pushVertex(out, 1.0f, 0.0f);
        break;
    default:
        break;
    }
    return out;
}

uint32_t markerShapeVertices(int type)
{
    return type >= 0 && type < kDpMarkCount ? shapes.vertices[size_t(type)] : 0;
}

}  // namespace vbo

int diPointBuffersCreate()
{
    if (vbo::entryRefused())
        return 0;
    // Deleting first lets this be called again without leaking the earlier names, and it must
    // precede retake(), which renews the record of where the buffers were made.
    diPointBuffersDelete();
    shapes.made.retake();
    shapes.ids.assign(kDpMarkCount, 0);
    // Each type gets a name, even one whose shape turns out empty; its vertex count of 0 makes the
    // point set draw skip it.
    glGenBuffers(kDpMarkCount, shapes.ids.data());
    for (int t = 0; t < kDpMarkCount; ++t) {
        const TsDpMark& m = TgDpMark[t];
        std::vector<float> shape;
        if (m.values && m.bytes >= sizeof(float))
            shape = vbo::markerShape(m.values, m.bytes / sizeof(float));
        if (!shape.empty())
            vbo::upload(GL_ARRAY_BUFFER, shapes.ids[size_t(t)], shape.size() * sizeof(float), shape.data());
        shapes.vertices[size_t(t)] = uint32_t(shape.size() / 3);
    }
    return 0;
}

int diPointBuffersDelete()
{
    vbo::deleteBuffers(shapes.made, shapes.ids);
    shapes.ids.clear();
    return 0;
}

namespace HbDi {

PointSetVBO::PointSetVBO() = default;

PointSetVBO::~PointSetVBO() { vbo::deleteBuffers(made, buffers); }

void PointSetVBO::add(const _Dpoint3& point)
{
    std::vector<Group>& list = point.head.style <= kLastInstancedType ? instanced : single;
    Group* target = nullptr;
    for (Group& g : list) {
        // Colour, marker type and size decide; the flags do not split.
        if (g.positions.size() <= vbo::kElementLimit &&
            std::memcmp(&g.attributes.color, &point.head.color, 5) == 0) {
            target = &g;
            break;
        }
    }
    if (!target) {
        list.push_back(Group{{}, point.head});
        target = &list.back();
    }
    target->positions.insert(target->positions.end(), {point.x, point.y, point.z});
}

// Moves the collected groups into GL buffers, or into the one-by-one list. It may be called again
// after more points are added: instanced is emptied each time, and new buffers are appended to the
// earlier ones.
void PointSetVBO::load()
{
    if (instanced.empty())
        return;
    // Without instanced arrays the markers are drawn one by one instead.
    if (!TgInstArraysEnable || vbo::entryRefused()) {
        for (Group& g : instanced)
            single.push_back(std::move(g));
        instanced.clear();
        return;
    }
    if (buffers.empty())
        made.retake();
    std::vector<GLuint> names(instanced.size(), 0);
    glGenBuffers(GLsizei(names.size()), names.data());
    for (size_t i = 0; i < instanced.size(); ++i) {
        const Group& g = instanced[i];
        // attributes, counts and buffers grow together, and draw() relies on one index meaning the
        // same group in all three.
        attributes.push_back(g.attributes);
        counts.push_back(uint32_t(g.positions.size() / 3));
        buffers.push_back(names[i]);
        vbo::upload(GL_ARRAY_BUFFER, names[i], g.positions.size() * sizeof(float), g.positions.data());
    }
    instanced.clear();
    instanced.shrink_to_fit();
}

int PointSetVBO::draw()
{
    YkDispPubVars& v = vbo::pub();
    for (const Group& g : single) {
        for (size_t k = 0; k + 2 < g.positions.size(); k += 3) {
            // Each point is rebuilt with its group's attributes, so it carries the flags of the
            // first point that opened the group.
            _Dpoint3 p{g.attributes, g.positions[k], g.positions[k + 1], g.positions[k + 2]};
            if (v.primTable.point3)
                v.primTable.point3(&p);
        }
    }
    // The shapes are gone after the buffer shut-down: nothing to instance.
    if (buffers.empty() || !shapesReady() || v.noGLContext)
        return 1;
    for (size_t i = 0; i < buffers.size(); ++i) {
        const DwireAt& at = attributes[i];
        // A style outside the marker table becomes -1, gets 0 vertices and is skipped, so the
        // table is not read out of range.
        const int type = at.style < kDpMarkCount ? at.style : -1;
        const uint32_t vertices = type >= 0 ? shapes.vertices[size_t(type)] : 0;
        if (vertices == 0)
            continue;
        // Style 0 and width 2 are sent in place of the marker's own; its size travels in
        // markerSize instead.
        const DwireAt sent{at.flags, at.color, 0, 2};
        if (v.devTable.setAttributes)
            v.devTable.setAttributes(&sent);
        v.wireColor = _Dcolorf{at.color.r / 255.0f, at.color.g / 255.0f, at.color.b / 255.0f};
        v.markerSize = at.width;
        diShaderOn(kShdrPoints);
        YkGLAttribVertex(1);
        glBindBuffer(GL_ARRAY_BUFFER, shapes.ids[size_t(type)]);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
        YkGLAttribNormal(1);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[i]);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
        // Attribute 1 steps once an instance while attribute 0 steps once a vertex, so each
        // position gets the whole shape: 10 points of a 9-vertex shape run 90 vertices.
        glVertexAttribDivisor(1, 1);
        if (TgDspSetup.vertexAtOff)
            TgDspSetup.vertexAtOff();
        glDrawArraysInstanced(shapeMode(type), 0, GLsizei(vertices), GLsizei(counts[i]));
        YkGLAttribVertex(0);
        YkGLAttribNormal(0);
        // The divisor stays with the attribute index, so without this reset later draws would read
        // attribute 1 once an instance instead of once a vertex.
        glVertexAttribDivisor(1, 0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        diShaderOff();
    }
    return 1;
}

}  // namespace HbDi

int diVBOPoint_Draw(const _Dpoint3* record)
{
    if (!record || vbo::drawSkipped() || vbo::entryRefused() || !TgInstArraysEnable)
        return 1;
    HbDi::PointSetVBO set;
    set.add(*record);
    // Needed before draw(), which does not look at groups still waiting in instanced. A style
    // above 7 went to the one-by-one list and is drawn from there.
    set.load();
    set.draw();
    return 0;
}
