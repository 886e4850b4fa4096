// Wire and pin buffers over the shaded part: two construction circles about
// the bore and an arc at each of the two front corners, drawn from circle
// and arc buffers, and a pin standing on two faces, each a shaded cone
// uploaded once as a pin buffer.
#include "pictures.h"

#include <morvel/disp.h>

#include <cmath>
#include <cstdio>

namespace demo {

namespace {

constexpr const char* kBuffers = "demo-buffers";
constexpr double kPi = 3.14159265358979323846;
constexpr _Dcolor kCircleColor{80, 255, 120}, kArcColor{255, 80, 200}, kPinColor{255, 220, 0};
constexpr double kCircleRadii[2] = {26, 32};
constexpr float kTopZ = 30;
// The front corners' arc centres (the rounded corners' axes) and radius.
constexpr double kCorners[2][2] = {{46, -26}, {-46, -26}};
constexpr double kArcRadius = 20;
// The pins: a point of a face and the face's outward normal.
struct PinPlace {
    float at[3], normal[3];
};
constexpr PinPlace kPins[2] = {{{-38, 20, 30}, {0, 0, 1}}, {{60, 10, 12}, {1, 0, 0}}};
constexpr float kPinLength = 14, kPinRadius = 3;
constexpr int kPinSides = 16;
constexpr int kCircleIds = 1, kArcIds = 3, kPinIds = 5;

_Dmatrix3 frameAt(double x, double y, double z)
{
    _Dmatrix3 m = TgIdentMat;
    m.flag = 0;
    m.m[0][3] = x;
    m.m[1][3] = y;
    m.m[2][3] = z;
    return m;
}

// A cone from its tip on the face out along the normal, and the disc
// closing it.
_Dpin cone(const PinPlace& p)
{
    const float* n = p.normal;
    // Two directions across the normal.
    float u[3] = {n[1], n[2], n[0]};
    const float d = u[0] * n[0] + u[1] * n[1] + u[2] * n[2];
    for (int k = 0; k < 3; ++k)
        u[k] -= d * n[k];
    const float lu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    for (float& c : u)
        c /= lu;
    const float v[3] = {n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2], n[0] * u[1] - n[1] * u[0]};
    _Dpin pin;
    const auto vertex = [&pin](const float pos[3], const float normal[3]) {
        for (int k = 0; k < 3; ++k) pin.faceVertices.push_back(pos[k]);
        for (int k = 0; k < 3; ++k) pin.faceVertices.push_back(normal[k]);
        return uint32_t(pin.faceVertices.size() / 6 - 1);
    };
    const float base[3] = {p.at[0] + kPinLength * n[0], p.at[1] + kPinLength * n[1], p.at[2] + kPinLength * n[2]};
    const uint32_t centre = vertex(base, n);
    // The side's normal leans toward the tip by the cone's half angle.
    const float slope = kPinRadius / kPinLength;
    for (int i = 0; i < kPinSides; ++i) {
        const double a0 = 2 * kPi * i / kPinSides, a1 = 2 * kPi * (i + 1) / kPinSides;
        float rim[2][3], side[2][3];
        for (int e = 0; e < 2; ++e) {
            const double a = e ? a1 : a0;
            const float c = float(std::cos(a)), s = float(std::sin(a));
            for (int k = 0; k < 3; ++k) {
                const float radial = c * u[k] + s * v[k];
                rim[e][k] = base[k] + kPinRadius * radial;
                side[e][k] = radial - slope * n[k];
            }
        }
        const uint32_t tip = vertex(p.at, side[0]);
        const uint32_t r0 = vertex(rim[0], side[0]), r1 = vertex(rim[1], side[1]);
        pin.faceIndices.insert(pin.faceIndices.end(), {tip, r1, r0});
        const uint32_t c0 = vertex(rim[0], n), c1 = vertex(rim[1], n);
        pin.faceIndices.insert(pin.faceIndices.end(), {centre, c0, c1});
    }
    return pin;
}

void drawBuffers(const Host& host)
{
    YkDispPubVars& pub = YkDispPubVars::get(nullptr);
    diDrawSetupFaceOpaque();
    host.drawFaces();
    DshadeAt pinFace{};
    pinFace.frontColor = pinFace.backColor = kPinColor;
    pinFace.specularColor = {255, 255, 255};
    pinFace.diffusePct = 90;
    pinFace.specularPct = 50;
    pinFace.shininess = 40;
    pinFace.lineWidth = 1;
    pub.devTable.setFaceAttributes(&pinFace);
    for (int k = 0; k < 2; ++k)
        diVBOPinList_Draw(kBuffers, kPinIds + k);
    diDrawSetupWire();
    host.drawEdges();
    const DwireAt circle{0, kCircleColor, 0, 2}, arc{0, kArcColor, 0, 2};
    pub.devTable.setAttributes(&circle);
    for (int k = 0; k < 2; ++k)
        diVBOCircle_Draw(kBuffers, kCircleIds + k);
    pub.devTable.setAttributes(&arc);
    for (int k = 0; k < 2; ++k)
        diVBOArc_Draw(kBuffers, kArcIds + k);
}

void deleteBuffers()
{
    for (int k = 0; k < 2; ++k) {
        diVBOCircle_Delete(kBuffers, kCircleIds + k);
        diVBOArc_Delete(kBuffers, kArcIds + k);
        diVBOPinList_Delete(kBuffers, kPinIds + k);
    }
}

}  // namespace

int buffersPicture(PictureRun& run)
{
    Host& host = run.host;
    if (!TgVBODisp) {
        run.error = "display level " + std::to_string(TgDisplayLevel) + " has no buffers";
        return 1;
    }
    if (!host.setStyle(Style::Shaded, run.error))
        return 1;
    bool made = true;
    for (int k = 0; k < 2; ++k) {
        const _Dmatrix3 top = frameAt(0, 0, kTopZ);
        made = made && diVBOCircle_Create(kBuffers, kCircleIds + k, &top, kCircleRadii[k]) == 0;
        // The quarter round each front corner, outside it, at the foot.
        const _Dmatrix3 corner = frameAt(kCorners[k][0], kCorners[k][1], 0);
        const double start = k == 0 ? -kPi / 2 : kPi, end = k == 0 ? 0 : 1.5 * kPi;
        made = made && diVBOArc_Create(kBuffers, kArcIds + k, &corner, kArcRadius, start, end) == 0;
        _Dpin pin = cone(kPins[k]);
        made = made && diVBOPinList_Create(kBuffers, kPinIds + k, pin) == 0;
    }
    if (!made) {
        deleteBuffers();
        run.error = "a circle, arc or pin buffer was refused";
        return 1;
    }
    host.model = [&host] { drawBuffers(host); };
    const bool drawn = host.repaint(run.image, run.error);
    host.model = nullptr;
    deleteBuffers();
    if (!drawn)
        return 1;
    float pins[2][2];
    for (int k = 0; k < 2; ++k) {
        const PinPlace& p = kPins[k];
        const float middle[3] = {p.at[0] + 0.5f * kPinLength * p.normal[0], p.at[1] + 0.5f * kPinLength * p.normal[1],
                                 p.at[2] + 0.5f * kPinLength * p.normal[2]};
        host.pixelOf(middle, pins[k]);
    }
    char line[200];
    std::snprintf(line, sizeof line, "two circles, two arcs; pins at pixel (%d, %d) and (%d, %d)", int(pins[0][0]),
                  int(pins[0][1]), int(pins[1][0]), int(pins[1][1]));
    run.note = line;
    return 0;
}

}  // namespace demo
