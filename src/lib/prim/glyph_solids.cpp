// Glyph solids: arrows, arc arrows, spheres, cubes, pyramids and the unit
// block as shaded triangle strips built in a local frame and placed by a
// matrix pushed for the time of the draw. On the shader path the Arrow
// shader places the local strips, drawn from the standard-shape buffer of
// the id once the device has stored one; on the fixed path the strips are
// placed on the processor and drawn as they come.
#include <morvel/core.h>
#include <morvel/disp/dispatch.h>
#include <morvel/disp/entity_shaders.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/level.h>
#include <morvel/disp/maths.h>
#include <morvel/disp/pipeline.h>
#include <morvel/disp/prim.h>
#include <morvel/disp/shader_switch.h>
#include <morvel/disp/vars.h>
#include <morvel/disp/vbo.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/kernel.h"
#include "prim/prim.h"

namespace {

using kernel::pub;

constexpr uint8_t kFacetsClass = 3;
constexpr int kShaderLevel = 20;
constexpr double kTol = 1e-12;

constexpr int kArrowSegments = 15;
constexpr int kArcSegments = 15;
constexpr int kArcSteps = 30;
constexpr int kSphereSegments = 20;

constexpr float kHeadRadius = 0.125f;
constexpr float kHeadOnlyRadius = 0.083f;

int degrees(int i, int n) { return 360 * i / n; }

// Strips and fans as the device takes them: each run its length (negative
// for a fan) and its vertex indices.
class StripMesh {
public:
    int vertex(float x, float y, float z, float nx, float ny, float nz)
    {
        positions_.insert(positions_.end(), {x, y, z});
        normals_.insert(normals_.end(), {nx, ny, nz});
        return static_cast<int>(positions_.size() / 3 - 1);
    }
    int vertex(const double p[3], const double n[3])
    {
        return vertex(float(p[0]), float(p[1]), float(p[2]), float(n[0]), float(n[1]), float(n[2]));
    }
    void run(bool fan, const std::vector<int>& indices)
    {
        const int n = static_cast<int>(indices.size());
        runs_.push_back(fan ? -n : n);
        runs_.insert(runs_.end(), indices.begin(), indices.end());
        ++count_;
    }
    int vertexCount() const { return static_cast<int>(positions_.size() / 3); }

    // Positions and normals through the placement, in double precision.
    void place(const _Dmatrix3& m)
    {
        for (size_t v = 0; v < positions_.size(); v += 3) {
            diXformPt3(&m, &positions_[v]);
            double n[3] = {normals_[v], normals_[v + 1], normals_[v + 2]};
            diXformDir(&m, n);
            diV3Normalize(n);
            for (int k = 0; k < 3; ++k)
                normals_[v + k] = static_cast<float>(n[k]);
        }
    }

    _DfaceMesh record(const DshadeAt& at, const float lo[3], const float hi[3]) const
    {
        _DfaceMesh mesh{};
        mesh.attributes = at;
        mesh.precision = 1;
        mesh.count = count_;
        mesh.vertexCount = vertexCount();
        mesh.indices = runs_.data();
        for (int k = 0; k < 3; ++k) {
            mesh.boxMin[k] = lo[k];
            mesh.boxMax[k] = hi[k];
        }
        mesh.positions = positions_.data();
        mesh.normals = normals_.data();
        return mesh;
    }

private:
    std::vector<float> positions_;
    std::vector<float> normals_;
    std::vector<int32_t> runs_;
    int count_ = 0;
};

// The outward normal of a cone's side through a rim point: s runs from the
// rim point to the apex and t = axis x s is the tangent of the rim, so the
// outward normal is s x t (t x s would point into the cone).
void coneNormal(const double rim[3], const double apex[3], const double axis[3], double n[3])
{
    double s[3] = {apex[0] - rim[0], apex[1] - rim[1], apex[2] - rim[2]};
    diV3Normalize(s);
    double t[3];
    prim::cross(axis, s, t);
    prim::cross(s, t, n);
    diV3Normalize(n);
}

// A strip of pairs that closes by repeating its first pair.
std::vector<int> closedPairs(const std::vector<int>& pairs)
{
    std::vector<int> out = pairs;
    if (pairs.size() >= 2) {
        out.push_back(pairs[0]);
        out.push_back(pairs[1]);
    }
    return out;
}

void coneRun(StripMesh& mesh, int n, double radius, const double centre[3], const double apex[3],
             const double axis[3], int plane)
{
    std::vector<int> pairs;
    for (int i = 0; i < n; ++i) {
        const int a = degrees(i, n);
        double rim[3] = {centre[0], centre[1], centre[2]};
        // plane 0: the rim in x-y, plane 1: in x-z.
        rim[0] += radius * Cos[a];
        rim[plane == 0 ? 1 : 2] += radius * Sin[a];
        double normal[3];
        coneNormal(rim, apex, axis, normal);
        pairs.push_back(mesh.vertex(apex, normal));
        pairs.push_back(mesh.vertex(rim, normal));
    }
    mesh.run(false, closedPairs(pairs));
}

// A disc fan: the centre, then the rim clockwise from its own side's view
// (360 - 360 i / n), closed by repeating the first rim vertex.
template <class RimPoint>
void discRun(StripMesh& mesh, int n, const double centre[3], const double normal[3], RimPoint rimPoint)
{
    std::vector<int> fan{mesh.vertex(centre, normal)};
    for (int i = 0; i < n; ++i) {
        double p[3];
        rimPoint(360 - degrees(i, n), p);
        fan.push_back(mesh.vertex(p, normal));
    }
    fan.push_back(fan[1]);
    mesh.run(true, fan);
}

void arrowShape(StripMesh& mesh, float headRadius, bool headOnly)
{
    const int n = kArrowSegments;
    const double h = headRadius;
    const double zb = headOnly ? 0.0 : 2.0 / 3.0;
    const double za = headOnly ? 1.0 / 3.0 : 1.0;
    const double axis[3] = {0, 0, 1};
    const double apex[3] = {0, 0, za};
    const double base[3] = {0, 0, zb};
    const double down[3] = {0, 0, -1};
    coneRun(mesh, n, h, base, apex, axis, 0);
    discRun(mesh, n, base, down, [&](int a, double p[3]) {
        p[0] = h * Cos[a], p[1] = h * Sin[a], p[2] = zb;
    });
    if (headOnly)
        return;
    std::vector<int> side;
    for (int i = 0; i < n; ++i) {
        const int a = degrees(i, n);
        const double normal[3] = {Cos[a], Sin[a], 0};
        const double top[3] = {h / 2 * Cos[a], h / 2 * Sin[a], 2.0 / 3.0};
        const double bottom[3] = {top[0], top[1], 0};
        side.push_back(mesh.vertex(top, normal));
        side.push_back(mesh.vertex(bottom, normal));
    }
    mesh.run(false, closedPairs(side));
    const double origin[3] = {0, 0, 0};
    discRun(mesh, n, origin, down, [&](int a, double p[3]) {
        p[0] = h / 2 * Cos[a], p[1] = h / 2 * Sin[a], p[2] = 0;
    });
}

float factor(float value, float fallback) { return value > kTol ? value : fallback; }

void arcArrowShape(StripMesh& mesh, const _DarcArrow3& r, int sweep)
{
    const int m = kArcSegments;
    const double R = 5.0 * factor(r.arcRadiusFactor, 1.0f);
    const double tube = factor(r.tubeRadius, 1.0f) * factor(r.tubeRadiusMultiplier, 1.0f);
    const double L = 3.0 * factor(r.headLengthFactor, 1.0f);
    const double hr = factor(r.headRadius, 1.5f);
    const bool heads = r.noHeads == 0;
    if (heads) {
        const double apex[3] = {R, -L, 0};
        const double centre[3] = {R, 0, 0};
        const double axis[3] = {0, -1, 0};
        coneRun(mesh, m, hr, centre, apex, axis, 1);
        const double normal[3] = {0, 1, 0};
        discRun(mesh, m, centre, normal, [&](int b, double p[3]) {
            p[0] = R + hr * Cos[b], p[1] = 0, p[2] = hr * Sin[b];
        });
    }
    const int first = mesh.vertexCount();
    for (int i = 0; i <= kArcSteps; ++i) {
        const int phi = i * sweep / kArcSteps;
        for (int j = 0; j < m; ++j) {
            const int b = degrees(j, m);
            const double normal[3] = {Cos[b] * Cos[phi], Cos[b] * Sin[phi], Sin[b]};
            const double p[3] = {(R + tube * Cos[b]) * Cos[phi], (R + tube * Cos[b]) * Sin[phi], tube * Sin[b]};
            mesh.vertex(p, normal);
        }
    }
    std::vector<int> strip;
    for (int i = 0; i < kArcSteps; ++i) {
        const int ring = first + i * m, next = ring + m;
        for (int j = 0; j < m; ++j) {
            strip.push_back(ring + j);
            strip.push_back(next + j);
        }
        strip.push_back(ring);
        strip.push_back(next);
    }
    mesh.run(false, strip);
    if (!heads)
        return;
    const double centre[3] = {R * Cos[sweep], R * Sin[sweep], 0};
    const double normal[3] = {-Sin[sweep], Cos[sweep], 0};
    discRun(mesh, m, centre, normal, [&](int b, double p[3]) {
        p[0] = (R + tube * Cos[b]) * Cos[sweep], p[1] = (R + tube * Cos[b]) * Sin[sweep], p[2] = tube * Sin[b];
    });
}

// The cube's six faces, each a strip of four with its normal; offset moves
// it (the block is the cube moved into the unit box).
void cubeShape(StripMesh& mesh, float offset)
{
    struct Face {
        float n[3];
        float v[4][3];
    };
    static const Face kFaces[6] = {
        {{0, -1, 0}, {{-.5f, -.5f, .5f}, {-.5f, -.5f, -.5f}, {.5f, -.5f, .5f}, {.5f, -.5f, -.5f}}},
        {{1, 0, 0}, {{.5f, -.5f, .5f}, {.5f, -.5f, -.5f}, {.5f, .5f, .5f}, {.5f, .5f, -.5f}}},
        {{0, 1, 0}, {{.5f, .5f, .5f}, {.5f, .5f, -.5f}, {-.5f, .5f, .5f}, {-.5f, .5f, -.5f}}},
        {{-1, 0, 0}, {{-.5f, .5f, .5f}, {-.5f, .5f, -.5f}, {-.5f, -.5f, .5f}, {-.5f, -.5f, -.5f}}},
        {{0, 0, 1}, {{-.5f, .5f, .5f}, {-.5f, -.5f, .5f}, {.5f, .5f, .5f}, {.5f, -.5f, .5f}}},
        {{0, 0, -1}, {{-.5f, -.5f, -.5f}, {-.5f, .5f, -.5f}, {.5f, -.5f, -.5f}, {.5f, .5f, -.5f}}},
    };
    for (const Face& f : kFaces) {
        std::vector<int> strip;
        for (const auto& v : f.v)
            strip.push_back(mesh.vertex(v[0] + offset, v[1] + offset, v[2] + offset, f.n[0], f.n[1], f.n[2]));
        mesh.run(false, strip);
    }
}

void pyramidShape(StripMesh& mesh)
{
    constexpr float a = 0.89443f, b = 0.44721f;
    struct Side {
        float n[3];
        float p[2][3];
    };
    static const Side kSides[4] = {
        {{0, -a, b}, {{-.5f, -.5f, 0}, {.5f, -.5f, 0}}},
        {{a, 0, b}, {{.5f, -.5f, 0}, {.5f, .5f, 0}}},
        {{0, a, b}, {{.5f, .5f, 0}, {-.5f, .5f, 0}}},
        {{-a, 0, b}, {{-.5f, .5f, 0}, {-.5f, -.5f, 0}}},
    };
    for (const Side& s : kSides) {
        std::vector<int> strip{mesh.vertex(0, 0, 1, s.n[0], s.n[1], s.n[2])};
        for (const auto& p : s.p)
            strip.push_back(mesh.vertex(p[0], p[1], p[2], s.n[0], s.n[1], s.n[2]));
        mesh.run(false, strip);
    }
    std::vector<int> base;
    const float corners[4][2] = {{-.5f, -.5f}, {-.5f, .5f}, {.5f, -.5f}, {.5f, .5f}};
    for (const auto& c : corners)
        base.push_back(mesh.vertex(c[0], c[1], 0, 0, 0, -1));
    mesh.run(false, base);
}

void sphereShape(StripMesh& mesh)
{
    const int n = kSphereSegments;
    const int step = 360 / n;
    const int zones = n / 2;
    // Ring k at the polar angle k x step; rings 0 and zones are the poles.
    auto ringVertex = [&](int k, int a) {
        const int polar = k * step;
        const double s = k == 0 || k == zones ? 0.0 : Sin[polar];
        const double c = k == 0 ? 1.0 : k == zones ? -1.0 : Cos[polar];
        const double normal[3] = {s * Cos[a], s * Sin[a], c};
        const double p[3] = {0.5 * normal[0], 0.5 * normal[1], 0.5 * normal[2]};
        return mesh.vertex(p, normal);
    };
    for (int k = 0; k < zones; ++k) {
        std::vector<int> pairs;
        for (int i = 0; i < n; ++i) {
            const int a = degrees(i, n);
            pairs.push_back(ringVertex(k, a));
            pairs.push_back(ringVertex(k + 1, a));
        }
        mesh.run(false, closedPairs(pairs));
    }
}

_Dmatrix3 uniformScale(double s)
{
    _Dmatrix3 m = TgIdentMat;
    for (int k = 0; k < 3; ++k)
        m.m[k][k] *= s;
    m.flag = 0;
    return m;
}

_Dmatrix3 scaled(const _Dmatrix3& frame, double s)
{
    const _Dmatrix3 scale = uniformScale(s);
    _Dmatrix3 out;
    diMultMat(&frame, &scale, &out);
    return out;
}

// How one solid takes its two paths.
struct Solid {
    int id;
    DshadeAt at;
    _Dmatrix3 placement;
    bool shaderPath;
    bool switchShader;  // the Arrow shader on the shader path
    bool shaderAttributes;
    bool fixedAttributes;
    bool offBeforeAttributes;  // glyphFixedPath at the shader levels
    bool offAfterAttributes;
    bool offAfterDraw;         // TgOldIntelCard
};

template <class Build>
int drawSolid(const Solid& s, const float lo[3], const float hi[3], Build build)
{
    YkDispPubVars& v = pub();
    v.glyphDrawing = 1;
    // A full matrix stack cannot hold the placement: nothing is drawn, and
    // nothing is popped that this solid did not push.
    if (diMatPush(&s.placement) != 0) {
        v.glyphDrawing = 0;
        return 0;
    }
    bool drawn = false;
    if (s.shaderPath) {
        if (s.switchShader)
            diShdrOn(kShdrArrow);
        if (s.shaderAttributes && v.devTable.setFaceAttributes)
            v.devTable.setFaceAttributes(&s.at);
        drawn = diVBOFace_Draw(s.id) != 0;
    } else {
        if (s.offBeforeAttributes)
            diShaderOff();
        if (s.fixedAttributes && v.devTable.setFaceAttributes)
            v.devTable.setFaceAttributes(&s.at);
        if (s.offAfterAttributes)
            diShaderOff();
    }
    if (!drawn) {
        StripMesh mesh;
        build(mesh);
        if (!s.shaderPath)
            mesh.place(s.placement);
        _DfaceMesh record = mesh.record(s.at, lo, hi);
        // Placed strips are drawn as they come: stored under the id they would
        // stand for the local shape that the shader path places.
        if (v.primTable.triStrip3UI)
            v.primTable.triStrip3UI(nullptr, s.shaderPath ? s.id : 0, &record);
    }
    if (s.offAfterDraw)
        diShaderOff();
    diMatPop();
    v.glyphDrawing = 0;
    return 0;
}

bool inFacetPass() { return pub().drawClass == kFacetsClass; }
bool shaderLevel() { return TgDisplayLevel >= kShaderLevel; }

// The frame of a marker solid rebuilt from its axes, then sized.
_Dmatrix3 markerPlacement(const _Dmarker3& r)
{
    _Dmatrix3 m{};
    double origin[3], axis[3];
    for (int k = 1; k <= 3; ++k) {
        diXformGetAxis(&r.frame, k, origin, axis);
        for (int row = 0; row < 3; ++row)
            m.m[row][k - 1] = axis[row];
    }
    for (int row = 0; row < 3; ++row)
        m.m[row][3] = origin[row];
    m.flag = 0;
    return scaled(m, double(diMarkerSize()) * r.size);
}

template <class Build>
int markerSolid(int id, void* record, bool honoursFixedPath, bool sphere, Build build)
{
    const auto* r = static_cast<const _Dmarker3*>(record);
    if (!r || !inFacetPass())
        return 0;
    const YkDispPubVars& v = pub();
    Solid s{};
    s.id = id;
    s.at = prim::glyphFace(r->head, 90);
    s.placement = markerPlacement(*r);
    s.shaderPath = shaderLevel() && !(honoursFixedPath && v.glyphNoBuffer);
    s.switchShader = true;
    s.shaderAttributes = true;
    s.fixedAttributes = true;
    s.offAfterAttributes = sphere && !s.shaderPath && v.glyphNoBuffer;
    s.offAfterDraw = TgOldIntelCard != 0;
    const float lo[3] = {-0.5f, -0.5f, -0.5f}, hi[3] = {0.5f, 0.5f, 0.5f};
    return drawSolid(s, lo, hi, build);
}

// The arrow's frame: local +z along d, one local unit s = diArrowSize x
// scale; 1 when no frame can be built.
int arrowPlacement(const _Darrow3& r, const float d[3], _Dmatrix3* placement)
{
    const YkDispPubVars& v = pub();
    const float s = diArrowSize() * r.scale;
    double o[3];
    for (int k = 0; k < 3; ++k) {
        if (r.headOnly)
            o[k] = r.tip[k] - s * diArrowHeadFraction() * d[k];
        else if (r.endAtTip)
            o[k] = r.tip[k] - s * d[k];
        else
            o[k] = r.tail[k];
    }
    float ref[3] = {float(-v.viewMat.m[2][0]), float(-v.viewMat.m[2][1]), float(-v.viewMat.m[2][2])};
    const double along = double(ref[0]) * d[0] + double(ref[1]) * d[1] + double(ref[2]) * d[2];
    if (1.0 - std::fabs(along) < kTol)
        NormalToV3(d, ref);
    if (diV3NormalizeF(ref) != 0)
        return 1;
    const double dd[3] = {d[0], d[1], d[2]};
    const double rr[3] = {ref[0], ref[1], ref[2]};
    double x[3], y[3];
    prim::cross(rr, dd, x);
    if (diV3Normalize(x) != 0) {
        for (int k = 0; k < 3; ++k)
            x[k] = v.viewMat.m[0][k];
    }
    prim::cross(dd, x, y);
    if (diV3Normalize(y) != 0)
        return 1;
    _Dmatrix3 frame{};
    for (int row = 0; row < 3; ++row) {
        frame.m[row][0] = x[row];
        frame.m[row][1] = y[row];
        frame.m[row][2] = dd[row];
        frame.m[row][3] = o[row];
    }
    *placement = scaled(frame, s);
    return 0;
}

}  // namespace

DshadeAt prim::glyphFace(const DwireAt& head, uint8_t diffusePct)
{
    DshadeAt a{};
    a.flags = head.flags;
    a.lineStyle = head.style;
    a.lineWidth = head.width;
    a.twoSided = 0;
    a.shininess = 20;
    a.transparency = 0;
    a.host7 = 20;
    a.diffusePct = diffusePct;
    a.specularPct = 90;
    a.emissionPct = 0;
    a.host11 = 0;
    a.host12 = 15;
    a.frontColor = head.color;
    a.backColor = head.color;
    a.specularColor = _Dcolor{255, 255, 255};
    return a;
}

int doArrow3(int id, void* record)
{
    const auto* r = static_cast<const _Darrow3*>(record);
    if (!r || !inFacetPass())
        return 0;
    float d[3] = {r->tip[0] - r->tail[0], r->tip[1] - r->tail[1], r->tip[2] - r->tail[2]};
    if (diV3NormalizeF(d) != 0)
        return 0;
    Solid s{};
    if (arrowPlacement(*r, d, &s.placement) != 0)
        return 0;
    const YkDispPubVars& v = pub();
    const bool own = !(r->head.flags & prim::kAtCurrent);
    s.id = id;
    s.at = prim::glyphFace(r->head, 100);
    s.shaderPath = shaderLevel() && !v.glyphNoBuffer;
    s.switchShader = true;
    s.shaderAttributes = own;
    s.fixedAttributes = own;
    s.offBeforeAttributes = v.glyphNoBuffer != 0;
    s.offAfterDraw = TgOldIntelCard != 0;
    const bool headOnly = r->headOnly != 0;
    const float h = r->headRadius > 0 ? r->headRadius : headOnly ? kHeadOnlyRadius : kHeadRadius;
    const float lo[3] = {-h, -h, 0}, hi[3] = {h, h, 1};
    return drawSolid(s, lo, hi, [&](StripMesh& mesh) { arrowShape(mesh, h, headOnly); });
}

int doArcArrow3(int id, void* record)
{
    const auto* r = static_cast<const _DarcArrow3*>(record);
    if (!r || !inFacetPass())
        return 0;
    const YkDispPubVars& v = pub();
    const double extent = v.curView ? v.curView->extent : 0.0;
    Solid s{};
    s.id = id;
    s.at = prim::glyphFace(r->head, 90);
    s.placement = scaled(r->frame, float(extent * r->size * 0.006));
    s.shaderPath = shaderLevel() && !v.glyphNoBuffer;
    s.switchShader = true;
    s.shaderAttributes = true;
    // Below the shader levels always; with the fixed path asked for, the
    // shader goes first and the record may keep the current attributes.
    s.fixedAttributes = !shaderLevel() || !(r->head.flags & prim::kAtCurrent);
    s.offBeforeAttributes = v.glyphNoBuffer != 0;
    // Sweeps outside whole turns would index the degree tables outside them.
    const int sweep = std::clamp(r->sweep, 0, 360);
    const float hr = factor(r->headRadius, 1.5f);
    const float lo[3] = {-hr, -hr, 0}, hi[3] = {hr, hr, 1};
    return drawSolid(s, lo, hi, [&](StripMesh& mesh) { arcArrowShape(mesh, *r, sweep); });
}

int doSphere(int id, void* record) { return markerSolid(id, record, true, true, sphereShape); }

int doCube(int id, void* record)
{
    return markerSolid(id, record, false, false, [](StripMesh& mesh) { cubeShape(mesh, 0); });
}

int doPyramid(int id, void* record) { return markerSolid(id, record, false, false, pyramidShape); }

int doBlock(int id, const DshadeAt* attributes, const _Dmatrix3* placement)
{
    if (!attributes || !placement || !inFacetPass())
        return 0;
    Solid s{};
    s.id = id;
    s.at = *attributes;
    s.placement = *placement;
    s.shaderPath = shaderLevel();
    s.switchShader = false;
    s.shaderAttributes = true;
    s.fixedAttributes = true;
    s.offAfterDraw = TgOldIntelCard != 0;
    const float lo[3] = {-0.5f, -0.5f, -0.5f}, hi[3] = {0.5f, 0.5f, 0.5f};
    return drawSolid(s, lo, hi, [](StripMesh& mesh) { cubeShape(mesh, 0.5f); });
}
