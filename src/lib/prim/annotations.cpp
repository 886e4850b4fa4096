// Annotations (copious streams at a model point in units of the view
// extent, with a leader) and constraint symbols (icons around a point with
// a number). Both draw through the tables, so every device sees them.
#include <morvel/core.h>
#include <morvel/disp/presets.h>
#include <morvel/disp/config.h>
#include <morvel/disp/conversions.h>
#include <morvel/disp/dispatch.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/pipeline.h>
#include <morvel/disp/plot_settings.h>
#include <morvel/disp/prim.h>
#include <morvel/disp/screen_draw.h>
#include <morvel/disp/text.h>
#include <morvel/disp/vars.h>

#include "kernel/kernel.h"
#include "prim/prim.h"

#include <algorithm>
#include <cmath>

namespace {

using kernel::pub;

constexpr int kTextBoxOpcode = 13;
// The bounds start inverted, so the first point added replaces all four, and a box that got no
// point still has lo above hi, which is what empty() tests.
constexpr float kEmptyMin = 1e12f, kEmptyMax = -1e12f;
constexpr int kWhiteEntry = 15, kBlackEntry = 16;
constexpr int kNumberSize = 8;

struct Box {
    float lo[2] = {kEmptyMin, kEmptyMin};
    float hi[2] = {kEmptyMax, kEmptyMax};
    void add(const float p[2])
    {
        for (int a = 0; a < 2; ++a) {
            lo[a] = std::min(lo[a], p[a]);
            hi[a] = std::max(hi[a], p[a]);
        }
    }
    bool empty() const { return lo[0] > hi[0] || lo[1] > hi[1]; }
};

// Only kind 0 has a leader. For any other kind the leader flag is ignored and the record's own
// anchor stays in use.
bool leadered(const _Danno& r) { return r.leader && r.kind == 0; }

// The device point of the anchor and the text point the leader runs to.
void leaderPoints(const _Danno& r, float d[2], float t[2])
{
    const DspView& view = *pub().curView;
    diObjToDev(r.anchor, d);
    // dx and dy are fractions of the view extent, brought to pixels by the view scale: extent 2,
    // dx 0.1 and xScale 100 put the text 20 pixels to the right. Device y grows downward, hence
    // the minus for dy.
    t[0] = d[0] + view.extent * r.dx * view.xScale;
    t[1] = d[1] - view.extent * r.dy * view.yScale;
}

// Stream units become view extents: aligned with the view at the anchor for
// kind 0, in the modelling frame otherwise.
void annoModelMatrix(int kind, const float anchor[3])
{
    // Overwrites the current model matrix, so a caller must save modelMat first, and afterwards
    // put it back and call DspSetMat. Only kind 0 uses the anchor; other kinds keep the
    // translation they find.
    YkDispPubVars& v = pub();
    float world[3] = {anchor[0], anchor[1], anchor[2]};
    diObjToWld(world);
    _Dmatrix3& m = v.modelMat;
    if (kind == 0) {
        m = v.curView->frame;
        for (int r = 0; r < 3; ++r)
            m.m[r][3] = world[r];
    }
    m.flag = 0;
    // Only the 3x3 part is scaled; the translation column stays in world units. With an extent of
    // 50, a stream coordinate of 0.02 becomes a length of 1.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.m[r][c] *= v.curView->extent;
    DspSetMat();
}

// The leader's anchor and, for a stream that opens with its text box, the
// box's corners, in device pixels.
Box annoPlacementBox(const _Danno& r)
{
    YkDispPubVars& v = pub();
    Box box;
    // The anchor is moved in a copy, because the record is the caller's and must keep its own
    // anchor for the next drawing.
    _Danno moved = r;
    if (leadered(r)) {
        float d[2], t[2];
        prim::project(v, r.anchor[0], r.anchor[1], r.anchor[2], d);
        box.add(d);
        float ld[2];
        leaderPoints(r, ld, t);
        // The text point is known in device pixels, but annoModelMatrix takes an object point, so
        // it is converted back. This has to happen before the model matrix is replaced.
        diRdevToObj(t, moved.anchor);
    }
    const _Dmatrix3 saved = v.modelMat;
    annoModelMatrix(moved.kind, moved.anchor);
    int32_t opcode = 0;
    // Entry 1 must decode to the text box opcode; entries 2 to 5 are then two x, y corners. A
    // missing or short stream, or another opcode, adds no corners.
    if (moved.stream && moved.length > 6 && prim::streamInt(moved.stream[1], &opcode) && opcode == kTextBoxOpcode)
        for (int k = 0; k < 2; ++k) {
            const float corner[3] = {moved.stream[2 + 2 * k], moved.stream[3 + 2 * k], 0};
            float d[2];
            diObjToDev(corner, d);
            box.add(d);
        }
    v.modelMat = saved;
    DspSetMat();
    return box;
}

}  // namespace

int drAnno(void* record)
{
    YkDispPubVars& v = pub();
    const auto* r = static_cast<const _Danno*>(record);
    if (!r || v.drawPassFlag || TgPrintActive || !v.curView)
        return 0;
    // The bounding-box device gets points to measure instead of the stream. The anchor is sent in
    // every case, the two box corners only if there are some.
    if (v.curDevice == DISP_DEV_BBOX) {
        float d[2];
        prim::project(v, r->anchor[0], r->anchor[1], r->anchor[2], d);
        int result = v.devTable.points(1, d);
        // An empty box has no corners: 1e12 would stretch zoom-all over nothing.
        const Box box = annoPlacementBox(*r);
        if (!box.empty()) {
            result = v.devTable.points(1, box.lo);
            result = v.devTable.points(1, box.hi);
        }
        return result;
    }
    const _Dmatrix3 saved = v.modelMat;
    _Danno moved = *r;
    if (leadered(*r)) {
        float d[2], t[2];
        leaderPoints(*r, d, t);
        diRdevToObj(t, moved.anchor);
        prim::sendWire(v, r->wire);
        // In pick modes 1 and 2 a nonzero answer from the line does not end the routine, so the
        // stream is tested as well. The early return comes before the model matrix is touched and
        // has nothing to restore.
        if (v.devTable.line(d, t) != 0 && v.pickMode != 1 && v.pickMode != 2)
            return 1;
    }
    annoModelMatrix(moved.kind, moved.anchor);
    _Dcopious2 stream{r->wire, r->length, r->stream};
    const int result = v.primTable.copious2 ? v.primTable.copious2(&stream) : 0;
    v.modelMat = saved;
    DspSetMat();
    return result;
}

// Exact white and black go straight to their fixed entries. Other colours take the smallest
// squared RGB distance among entries 1 to 19, and on a tie the lower entry wins because the test
// is strict. index may be null.
int nearestPaletteColor(int r, int g, int b, int* index)
{
    int best = 0;
    if (r == 255 && g == 255 && b == 255) {
        best = kWhiteEntry;
    } else if (r == 0 && g == 0 && b == 0) {
        best = kBlackEntry;
    } else {
        double bestDistance = INFINITY;
        for (int i = 1; i <= 19; ++i) {
            const _Dcolor& c = TgColorEnv.palette[i];
            const double dr = r - c.r, dg = g - c.g, db = b - c.b;
            const double d = dr * dr + dg * dg + db * db;
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
    }
    if (index)
        *index = best;
    return best;
}

int drCns2(void* record)
{
    YkDispPubVars& v = pub();
    const auto* r = static_cast<const _Dcns2*>(record);
    if (!r || !v.curView)
        return 0;
    const DspView& view = *v.curView;
    // Offsets are measured in steps of 1.4 icon widths, so a 16 pixel icon gives a step of 22.4
    // pixels.
    const float s = float(r->iconWidth * 1.4);
    float p[3] = {r->point[0], r->point[1], 0};
    if (!r->windowPixels)
        diObjToScr2(r->point, p);
    const double d = double(s) * r->distanceFactor;
    const double ca = std::cos(r->angle), sa = std::sin(r->angle);
    // First the point slides by distanceFactor steps. Placement 0 follows the angle, 1 to 3 use
    // only its horizontal part, 5 and 6 move right whatever the angle, and 4 stays put.
    switch (r->placement) {
    case 0: p[0] += float(d * ca); p[1] += float(d * sa); break;
    case 1:
    case 2: p[0] += float(d * ca); break;
    case 3: p[0] -= float(d * ca); break;
    case 5:
    case 6: p[0] += float(d); break;
    default: break;
    }
    const double w = r->iconWidth, h = r->iconHeight, half = w / 2;
    double qx = 0, qy = 0;
    // Then the icon's lower-left corner is set from that point. Placement 0 goes one step at right
    // angles to the angle: at angle 0 with a 16 pixel icon the corner is 8 left and 14.4 up.
    // Placements 5 and 6 leave a gap of one icon height above or below the point.
    switch (r->placement) {
    case 0: qx = p[0] - s * sa - half; qy = p[1] + s * ca - half; break;
    case 1: qx = p[0] - half - s * sa; qy = p[1] - s - half; break;
    case 2: qx = p[0] + 0.8 * s; qy = p[1] - half; break;
    case 3: qx = p[0] - w - 0.8 * s; qy = p[1] - half; break;
    case 4: qx = p[0] + 0.7 * s; qy = p[1] + s - half; break;
    case 5: qx = p[0] - half; qy = p[1] + h; break;
    case 6: qx = p[0] - half; qy = p[1] - 2 * h; break;
    default: break;
    }

    const bool translucent = !r->plain && TgDispTransIcon;
    _DtextureQuad2 quad{};
    quad.head = {r->flags, r->color, 0, 1};
    quad.textureMode = r->plain ? 1 : 4;
    quad.opacity = translucent ? 0.99f : 1.0f;
    quad.colorKeyOn = translucent ? 1 : 0;
    quad.origin[0] = float(qx);
    quad.origin[1] = float(qy);
    quad.origin[2] = p[2];
    quad.imageName = r->image;
    quad.width = w;
    quad.height = h;

    // The quad's coordinates count from the viewport's lower-left corner.
    const double x1 = double(view.devRight) - view.devLeft, y1 = double(view.devBottom) - view.devTop;
    // An icon is dropped only when all of it lies off the viewport; a partly visible one is kept.
    // The all-hit device receives it even then.
    const bool outside = qx > x1 || qx + w < 0 || qy > y1 || qy + h < 0;
    if (v.curDevice != DISP_DEV_ALL_HIT && outside)
        return 0;
    // The icon belongs to the facets pass and the number below to the wires pass, so a drawing
    // needs both passes to show the two. The pick devices get the icon in any pass.
    if ((v.curDevice == DISP_DEV_PICK || v.curDevice == DISP_DEV_ALL_HIT || v.drawClass == kClassFacets) &&
        v.primTable.textureQuad2) {
        if (const int result = v.primTable.textureQuad2(&quad))
            return result;
    }
    if (r->number > 0 && TgDispTransIcon && v.drawClass == kClassWires) {
        char text[12];
        if (const int e = TqSprintf(text, sizeof text, "%d", r->number))
            return e;
        int index = kBlackEntry;
        if (r->plain)
            nearestPaletteColor(r->color.r, r->color.g, r->color.b, &index);
        const _Dpt3f at{float(qx + 12.0), float(qy), p[2]};
        diDrawCns2Text(&at, text, TQ_SYSTEM_PIX_FONT, kNumberSize, uint8_t(index));
    }
    return 0;
}
