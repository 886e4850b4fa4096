#include "part.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace demo {

namespace {

// Millimetres. The block stands on z = 0, centred on the z axis.
constexpr double kLength = 120, kWidth = 80, kHeight = 30;
constexpr double kCornerRadius = 14;  // vertical edges
constexpr double kFilletRadius = 5;   // the top edge all round
constexpr double kBoreRadius = 12;
constexpr double kCounterboreRadius = 20, kCounterboreDepth = 10;

// Tessellation: samples along the outline's segments, rows across the faces.
constexpr int kArcSamples = 48;
constexpr double kStraightStep = 2.0;
constexpr int kCircleSamples = 256;
constexpr int kWallRows = 12, kFilletRows = 16, kCapRings = 12, kBoreRows = 12;

constexpr double kPi = 3.14159265358979323846;

struct Vec {
    double x, y, z;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(double s, Vec a) { return {s * a.x, s * a.y, s * a.z}; }
Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

struct Sample {
    Vec point, normal;
    double k1 = 0, k2 = 0;  // principal curvatures, convex positive
};

// A point of the outline (the rounded rectangle seen from above) with its
// outward normal, moved inward by `inset`.
struct OutlinePoint {
    double x, y, nx, ny;
};

// The eight segments of the outline, counter-clockwise from the +x side:
// sides and corner arcs alternate.
struct Segment {
    bool arc;
    double cx, cy;          // arc centre, or the side's start
    double a0, a1;          // arc angles, or the side's direction and length
    double nx, ny;          // the side's normal
};

std::vector<Segment> outlineSegments()
{
    const double a = kLength / 2 - kCornerRadius, b = kWidth / 2 - kCornerRadius;
    const double r = kCornerRadius;
    return {
        {false, a + r, -b, 0, 2 * b, 1, 0},        {true, a, b, 0, kPi / 2, 0, 0},
        {false, a, b + r, 0, 2 * a, 0, 1},         {true, -a, b, kPi / 2, kPi, 0, 0},
        {false, -a - r, b, 0, 2 * b, -1, 0},       {true, -a, -b, kPi, 1.5 * kPi, 0, 0},
        {false, -a, -b - r, 0, 2 * a, 0, -1},      {true, a, -b, 1.5 * kPi, 2 * kPi, 0, 0},
    };
}

int segmentSamples(const Segment& p)
{
    return p.arc ? kArcSamples : std::max(2, int(std::ceil(p.a1 / kStraightStep)) + 1);
}

OutlinePoint onSegment(const Segment& p, double t, double inset)
{
    if (p.arc) {
        const double angle = p.a0 + t * (p.a1 - p.a0);
        const double c = std::cos(angle), s = std::sin(angle);
        return {p.cx + (kCornerRadius - inset) * c, p.cy + (kCornerRadius - inset) * s, c, s};
    }
    // Sides run counter-clockwise: along (-ny, nx).
    const double along = t * p.a1;
    return {p.cx - p.ny * along - p.nx * inset, p.cy + p.nx * along - p.ny * inset, p.nx, p.ny};
}

// The whole outline once round, without repeating the joints.
std::vector<OutlinePoint> outlineLoop(double inset)
{
    std::vector<OutlinePoint> loop;
    for (const Segment& p : outlineSegments()) {
        const int n = segmentSamples(p);
        for (int i = 0; i + 1 < n; ++i)
            loop.push_back(onSegment(p, double(i) / (n - 1), inset));
    }
    return loop;
}

void growBox(float lo[3], float hi[3], const float* p)
{
    for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], p[k]);
        hi[k] = std::max(hi[k], p[k]);
    }
}

// A face sampled on a grid of (columns + 1) x (rows + 1) points, handed
// over as one strip per row. The strips wind counter-clockwise seen from
// the side the normals point to, as the library culls back faces.
Face gridFace(const std::string& name, int columns, int rows, const std::function<Sample(int, int)>& at)
{
    Face f;
    f.name = name;
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= columns; ++c) {
            const Sample s = at(c, r);
            const double len = std::sqrt(dot(s.normal, s.normal));
            const Vec n = len > 0 ? (1 / len) * s.normal : Vec{0, 0, 1};
            f.positions.insert(f.positions.end(), {float(s.point.x), float(s.point.y), float(s.point.z)});
            f.normals.insert(f.normals.end(), {float(n.x), float(n.y), float(n.z)});
            f.curvatures.insert(f.curvatures.end(), {float(s.k1), float(s.k2)});
        }
    const auto index = [columns](int c, int r) { return int32_t(r * (columns + 1) + c); };
    const auto point = [&f](int32_t i) {
        return Vec{f.positions[3 * i], f.positions[3 * i + 1], f.positions[3 * i + 2]};
    };
    const auto normal = [&f](int32_t i) { return Vec{f.normals[3 * i], f.normals[3 * i + 1], f.normals[3 * i + 2]}; };

    // The strip order (r + 1, c), (r, c), ... winds one way or the other
    // depending on how the grid runs; the first cell that is not degenerate
    // tells which.
    bool lowerFirst = false;
    for (int r = 0; r < rows; ++r) {
        bool decided = false;
        for (int c = 0; c < columns && !decided; ++c) {
            const Vec a = point(index(c, r + 1)), b = point(index(c, r)), d = point(index(c + 1, r + 1));
            const Vec g = cross(b - a, d - a);
            if (dot(g, g) > 1e-12) {
                lowerFirst = dot(g, normal(index(c, r))) < 0;
                decided = true;
            }
        }
        if (decided)
            break;
    }
    for (int r = 0; r < rows; ++r) {
        f.runs.push_back(2 * (columns + 1));
        for (int c = 0; c <= columns; ++c) {
            const int32_t upper = index(c, r + 1), lower = index(c, r);
            f.runs.push_back(lowerFirst ? lower : upper);
            f.runs.push_back(lowerFirst ? upper : lower);
        }
        ++f.runCount;
        for (int c = 0; c < columns; ++c) {
            const int32_t a = index(c, r + 1), b = index(c, r), d = index(c + 1, r + 1), e = index(c + 1, r);
            f.triangles.push_back({a, b, d});
            f.triangles.push_back({d, b, e});
        }
    }
    return f;
}

// The planar ring between the outline (inset) and a circle about the z
// axis, at height z, facing up or down.
Face capFace(const std::string& name, double inset, double radius, double z, bool up)
{
    const std::vector<OutlinePoint> outer = outlineLoop(inset);
    const int n = int(outer.size());
    return gridFace(name, n, kCapRings, [&](int c, int r) {
        const OutlinePoint& o = outer[c % n];
        const double angle = std::atan2(o.y, o.x);
        const double s = double(r) / kCapRings;
        const Vec inner{radius * std::cos(angle), radius * std::sin(angle), z};
        const Vec out{o.x, o.y, z};
        return Sample{inner + s * (out - inner), {0, 0, up ? 1.0 : -1.0}};
    });
}

// A cylinder about the z axis from z0 to z1; the bore's walls face the axis.
Face boreFace(const std::string& name, double radius, double z0, double z1, int rows)
{
    const int n = kCircleSamples;
    return gridFace(name, n, rows, [&](int c, int r) {
        const double angle = 2 * kPi * c / n;
        const double cs = std::cos(angle), sn = std::sin(angle);
        return Sample{{radius * cs, radius * sn, z0 + (z1 - z0) * r / rows}, {-cs, -sn, 0}, -1 / radius, 0};
    });
}

Face annulusFace(const std::string& name, double r0, double r1, double z)
{
    const int n = kCircleSamples;
    return gridFace(name, n, 4, [&](int c, int r) {
        const double angle = 2 * kPi * c / n;
        const double rad = r0 + (r1 - r0) * r / 4;
        return Sample{{rad * std::cos(angle), rad * std::sin(angle), z}, {0, 0, 1}};
    });
}

Edge polyline(const std::vector<Vec>& points)
{
    Edge e;
    for (const Vec& p : points)
        e.points.insert(e.points.end(), {float(p.x), float(p.y), float(p.z)});
    return e;
}

Edge circle(double radius, double z)
{
    std::vector<Vec> points;
    const int n = kCircleSamples;
    for (int i = 0; i <= n; ++i) {
        const double angle = 2 * kPi * i / n;
        points.push_back({radius * std::cos(angle), radius * std::sin(angle), z});
    }
    return polyline(points);
}

}  // namespace

size_t Part::triangleCount() const
{
    size_t n = 0;
    for (const Face& f : faces)
        n += f.triangles.size();
    return n;
}

void buildPart(Part& part, _Dcolor faceColor, _Dcolor edgeColor)
{
    part = Part{};
    const double wallTop = kHeight - kFilletRadius;
    const double floorZ = kHeight - kCounterboreDepth;
    const std::vector<Segment> segments = outlineSegments();
    static const char* const kSides[4] = {"+x", "+y", "-x", "-y"};

    for (size_t k = 0; k < segments.size(); ++k) {
        const Segment& p = segments[k];
        const int n = segmentSamples(p) - 1;
        const std::string where = p.arc ? "corner " + std::to_string(k / 2 + 1) : std::string("side ") + kSides[k / 2];
        part.faces.push_back(gridFace((p.arc ? "cylindrical wall, " : "planar wall, ") + where, n, kWallRows,
                                      [&](int c, int r) {
                                          const OutlinePoint o = onSegment(p, double(c) / n, 0);
                                          return Sample{{o.x, o.y, wallTop * r / kWallRows},
                                                        {o.nx, o.ny, 0},
                                                        p.arc ? 1 / kCornerRadius : 0,
                                                        0};
                                      }));
        // The fillet's profile: a quarter circle from the wall's top to the
        // top face, its normal turning from outward to up.
        part.faces.push_back(gridFace((p.arc ? "toroidal fillet, " : "cylindrical fillet, ") + where, n, kFilletRows,
                                      [&](int c, int r) {
                                          const double t = 0.5 * kPi * r / kFilletRows;
                                          const double inset = kFilletRadius * (1 - std::cos(t));
                                          const OutlinePoint o = onSegment(p, double(c) / n, inset);
                                          // Across the profile 1/r; along it, at a corner, the
                                          // turn of a circle about the corner's axis seen
                                          // along the normal.
                                          const double around =
                                              kCornerRadius - kFilletRadius + kFilletRadius * std::cos(t);
                                          return Sample{{o.x, o.y, wallTop + kFilletRadius * std::sin(t)},
                                                        {o.nx * std::cos(t), o.ny * std::cos(t), std::sin(t)},
                                                        1 / kFilletRadius,
                                                        p.arc ? std::cos(t) / around : 0};
                                      }));
    }
    part.faces.push_back(capFace("planar top", kFilletRadius, kCounterboreRadius, kHeight, true));
    part.faces.push_back(capFace("planar bottom", 0, kBoreRadius, 0, false));
    part.faces.push_back(boreFace("cylindrical counterbore wall", kCounterboreRadius, floorZ, kHeight, kBoreRows / 2));
    part.faces.push_back(annulusFace("planar counterbore floor", kBoreRadius, kCounterboreRadius, floorZ));
    part.faces.push_back(boreFace("cylindrical bore", kBoreRadius, 0, floorZ, kBoreRows));

    // Edges: the outline at the bottom, where wall meets fillet and where
    // the fillet meets the top, the seams between sides and corners, and
    // the bore's circles.
    for (const Segment& p : segments) {
        const int n = segmentSamples(p) - 1;
        std::vector<Vec> bottom, tangent, top;
        for (int i = 0; i <= n; ++i) {
            const OutlinePoint o = onSegment(p, double(i) / n, 0);
            const OutlinePoint q = onSegment(p, double(i) / n, kFilletRadius);
            bottom.push_back({o.x, o.y, 0});
            tangent.push_back({o.x, o.y, wallTop});
            top.push_back({q.x, q.y, kHeight});
        }
        part.edges.push_back(polyline(bottom));
        part.edges.push_back(polyline(tangent));
        part.edges.push_back(polyline(top));
        const OutlinePoint s = onSegment(p, 0, 0);
        part.edges.push_back(polyline({{s.x, s.y, 0}, {s.x, s.y, wallTop}}));
    }
    part.edges.push_back(circle(kCounterboreRadius, kHeight));
    part.edges.push_back(circle(kCounterboreRadius, floorZ));
    part.edges.push_back(circle(kBoreRadius, floorZ));
    part.edges.push_back(circle(kBoreRadius, 0));

    for (int k = 0; k < 3; ++k) {
        part.boxMin[k] = 1e30f;
        part.boxMax[k] = -1e30f;
    }
    for (Face& f : part.faces) {
        _DfaceMesh& m = f.mesh;
        m.attributes.frontColor = faceColor;
        m.attributes.backColor = faceColor;
        m.attributes.specularColor = {255, 255, 255};
        m.attributes.diffusePct = 80;
        m.attributes.specularPct = 40;
        m.attributes.shininess = 50;
        m.attributes.host7 = 20;
        m.attributes.host12 = 15;
        m.precision = 1;
        m.count = f.runCount;
        m.vertexCount = int32_t(f.positions.size() / 3);
        m.indices = f.runs.data();
        m.positions = f.positions.data();
        m.normals = f.normals.data();
        m.curvatures = f.curvatures.data();
        for (int k = 0; k < 3; ++k) {
            m.boxMin[k] = 1e30f;
            m.boxMax[k] = -1e30f;
        }
        for (size_t i = 0; i < f.positions.size(); i += 3) {
            growBox(m.boxMin, m.boxMax, &f.positions[i]);
            growBox(part.boxMin, part.boxMax, &f.positions[i]);
        }
    }
    for (Edge& e : part.edges) {
        _Dpline3& r = e.record;
        r.head = DwireAt{0, edgeColor, 0, 1};
        r.precision = 1;
        r.count = int32_t(e.points.size() / 3);
        r.points = e.points.data();
        for (int k = 0; k < 3; ++k) {
            r.boxMin[k] = 1e30f;
            r.boxMax[k] = -1e30f;
        }
        for (size_t i = 0; i < e.points.size(); i += 3)
            growBox(r.boxMin, r.boxMax, &e.points[i]);
    }
}

}  // namespace demo
