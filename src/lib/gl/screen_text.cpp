// The screen device's text and frame entries: texts at device and model
// points, and the frame primitive's grid, axes, labels and outline.
#include <morvel/disp/conversions.h>
#include <morvel/disp/prim.h>
#include <morvel/disp/screen.h>
#include <morvel/disp/text.h>
#include <morvel/disp/vars.h>

#include "kernel/kernel.h"

#include <epoxy/gl.h>

#include <cmath>
#include <cstring>

namespace {

using kernel::pub;

// screenText accepts coordinates from -32768 to 32767, the signed 16-bit range; the lower bound is
// this limit negated, less 1.
constexpr float kDeviceLimit = 32767.0f;
constexpr int kGridLines = 2;
// Scales the default axis length: head.width 2 and frameWidth 100 give 2 * 0.014 * 100 = 2.8.
constexpr float kAxisPerWidth = 0.014f;
// A grid finer than this is no grid a user can see, and would keep the
// draw in its loops for ever.
constexpr double kMaxGridPoints = 1e6;

// A label of the record may fill its four bytes without a terminator.
struct Label {
    char text[5];
    explicit Label(const char (&bytes)[4])
    {
        std::memcpy(text, bytes, 4);
        text[4] = 0;
    }
};

// The text at the view position of a model point, as glFontDispStr places it.
void textAtObject(const char* font, const float object[3], float dx, float dy, const char* text)
{
    const DspView& v = *pub().curView;
    float s[3];
    diObjToScr(object, s);
    // dx and dy are subtracted before scaling, so callers give them in the units of diObjToScr.
    // With xScale 2, a dx of 10 moves the text by 20.
    glFontDispStr(font, TgDefaultFontSize, text, (s[0] - dx) * v.xScale, (s[1] - dy) * v.yScale, s[2]);
}

// Labels go only at axis ends strictly inside the view.
void axisLabel(const float end[3], const char (&label)[4])
{
    const DspView& v = *pub().curView;
    float d[2];
    diObjToDev(end, d);
    const int x = int(d[0]), y = int(d[1]);
    // The end is truncated to whole device units first, and one lying exactly on a border gets no
    // label. The temporary Label lives until textAtObject returns, so its text stays valid for the
    // call.
    if (int(v.devLeft) < x && x < int(v.devRight) && int(v.devTop) < y && y < int(v.devBottom))
        textAtObject(TQ_SYSTEM_FONT, end, 0, 0, Label(label).text);
}

struct Extents {
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};

// Draws the grid in the plane z = 0, in one of three forms: points in two sizes when cells are
// subdivided, else lines or single-size points by gridStyle. dx and dy must be above 0, or the
// loops would not advance.
void gridPoints(const _DframeGrid& g, const Extents& e, int steps, double dx, double dy)
{
    // A hundredth of a step is added so that rounding can't lose the last row or column: from -5
    // to 5 in steps of 2.5 the limit is 5.025, and 5 is still drawn.
    const double xend = e.xmax + dx / 100, yend = e.ymax + dy / 100;
    auto sweep = [&](double x0, double y0, auto&& visit) {
        int j = 0;
        // Each position is worked out from its index and not by adding steps, so rounding errors
        // don't pile up and i and j stay exact for the test of whole cells.
        for (double y = y0; y < yend; y = e.ymin + ++j * dy) {
            int i = 0;
            for (double x = x0; x < xend; x = e.xmin + ++i * dx)
                visit(i, j, x, y);
        }
    };
    if (steps >= 2) {
        // The point size can't change between glBegin and glEnd, so each size has its own pass.
        // With steps 4, point (4, 8) is drawn in the large pass and (4, 2) in the small one.
        for (int major = 1; major >= 0; --major) {
            glPointSize(major ? 2.0f : 1.0f);
            glBegin(GL_POINTS);
            sweep(e.xmin, e.ymin, [&](int i, int j, double x, double y) {
                if ((i % steps == 0 && j % steps == 0) == bool(major))
                    glVertex3d(x, y, 0);
            });
            glEnd();
        }
    } else if (g.gridStyle == kGridLines) {
        if (e.xmax > 0 && e.ymax > 0) {
            glBegin(GL_LINES);
            // The offset moves the first line away from the lower edge, while each line still runs
            // the full width of the extents.
            for (double y = e.ymin + g.gridOffsetY; y < yend; y += dy) {
                glVertex3d(e.xmin, y, 0);
                glVertex3d(e.xmax, y, 0);
            }
            for (double x = e.xmin + g.gridOffsetX; x < xend; x += dx) {
                glVertex3d(x, e.ymin, 0);
                glVertex3d(x, e.ymax, 0);
            }
            glEnd();
        }
    } else {
        glPointSize(1.0f);
        glBegin(GL_POINTS);
        for (double y = e.ymin + g.gridOffsetY; y < yend; y += dy)
            for (double x = e.xmin + g.gridOffsetX; x < xend; x += dx)
                glVertex3d(x, y, 0);
        glEnd();
    }
    // Gives back the current point size, which the grid changed for its own points.
    glPointSize(YkDispPriVars::get(nullptr).pointSize);
}

}  // namespace

int screenText(const float* p, const char* text)
{
    // The range test is written as a negated "inside", so a coordinate that is not a number fails
    // it and draws nothing.
    if (!p || !(p[0] >= -kDeviceLimit - 1 && p[0] <= kDeviceLimit && p[1] >= -kDeviceLimit - 1 && p[1] <= kDeviceLimit))
        return 0;
    YkDispPubVars& v = pub();
    if (!v.curView)
        return 0;
    float x, y, depth = 0;
    if (YkDispPriVars::get(nullptr).pixelMapDepth) {
        // Under a pixel mapping the coordinates lose their fraction and are used directly, at
        // depth 0.
        x = float(int(p[0]));
        y = float(int(p[1]));
    } else {
        float o[3], s[3];
        diRdevToObj(p, o);
        diObjToScr(o, s);
        x = s[0] * v.curView->xScale;
        y = s[1] * v.curView->yScale;
        depth = s[2];
    }
    glFontDispStr(TQ_SYSTEM_FONT, TgDefaultFontSize, text, x, y, depth);
    return 0;
}

int screenText3(const float* p, int centre, const char* text)
{
    YkDispPubVars& v = pub();
    if (!p || !v.curView)
        return 0;
    const char* font = v.drawHidden ? TQ_SYSTEM_PIX_FONT : TQ_SYSTEM_FONT;
    float dx = 0, dy = 0;
    int count = 0;
    char16_t** lines = nullptr;
    if (centre && drStringToUTF16(text, &count, &lines) == 0 && count > 0) {
        float box[6];
        glFontBBox(font, TgDefaultFontSize, lines[0], box);
        // Half the box of the first line, divided by the scale that textAtObject multiplies by
        // again: a box 40 wide at xScale 2 gives dx 10, which becomes 20 after scaling.
        dx = (box[3] - box[0]) / 2 / v.curView->xScale;
        dy = (box[4] - box[1]) / 2 / v.curView->yScale;
    }
    drFreeUTF16Lines(count, lines);
    textAtObject(font, p, dx, dy, text);
    return 0;
}

int screenFrame(void* record)
{
    YkDispPubVars& v = pub();
    const auto* f = static_cast<const _Dframe3*>(record);
    if (!f || !v.curView)
        return 0;
    const _DframeGrid& g = f->grid;
    const float sx = g.frameWidth, sy = g.frameHeight;
    const float axis = f->head.width * kAxisPerWidth * sx;

    Extents e;
    // Without whole cells or an outline, the axes start at the origin and have the default length;
    // otherwise the block below stretches them over the extents.
    float xAxis[2][2] = {{0, 0}, {axis, 0}};
    float yAxis[2][2] = {{0, 0}, {0, axis}};
    if (g.wholeCells || g.outlineOn) {
        const int steps = g.subdivide ? (g.subdivisions > 1 ? g.subdivisions : 1) : 1;
        const double dx = double(g.spacingX) / steps, dy = double(g.spacingY) / steps;
        // A spacing of 0 (or none a number) has no whole steps and no grid.
        const bool spaced = dx > 0 && dy > 0;
        const bool whole = g.wholeCells && spaced;
        // Cuts half the frame down to whole steps, so the grid has a point at the centre. Width 28
        // with step 2.5 gives 14 / 2.5 = 5.6, cut to 5, so hx is 12.5.
        const float hx = whole ? float(std::trunc(sx / 2 / dx) * dx) : sx / 2;
        const float hy = whole ? float(std::trunc(sy / 2 / dy) * dy) : sy / 2;
        if (g.placement == 1)
            e = {0, sx, 0, sy};
        else if (g.placement == 2)
            e = {-hx, hx, 0, sx};
        else
            e = {-hx, hx, -hy, hy};
        xAxis[0][0] = e.xmin;
        xAxis[1][0] = e.xmax;
        yAxis[0][1] = e.ymin;
        yAxis[1][1] = e.ymax;
        // Estimates the grid points before drawing, with 2 spare per direction for the ends: a 25
        // by 25 extent at step 2.5 counts 12 * 12 = 144. A zero step makes this infinite or not a
        // number, but whole is then false.
        const double points = (double(e.xmax - e.xmin) / dx + 2) * (double(e.ymax - e.ymin) / dy + 2);
        if (whole && points <= kMaxGridPoints)
            gridPoints(g, e, steps, dx, dy);
    }

    if (g.axesOn) {
        v.devTable.line2(0, xAxis[0], xAxis[1]);
        const float xEnd[3] = {xAxis[1][0], xAxis[1][1], 0};
        axisLabel(xEnd, g.axisLabels[0]);
        v.devTable.line2(0, yAxis[0], yAxis[1]);
        const float yEnd[3] = {yAxis[1][0], yAxis[1][1], 0};
        axisLabel(yEnd, g.axisLabels[1]);
    }
    if (g.zAxisOn) {
        const float origin[3] = {0, 0, 0}, zEnd[3] = {0, 0, axis};
        v.devTable.line3(0, origin, zEnd);
        axisLabel(zEnd, g.axisLabels[2]);
    }
    if (g.outlineOn) {
        // Five points, the last repeating the first to close the strip. The leading 1 in the call
        // marks them as floats.
        const float outline[10] = {e.xmin, e.ymin, e.xmax, e.ymin, e.xmax, e.ymax, e.xmin, e.ymax, e.xmin, e.ymin};
        v.devTable.pline2(1, 5, outline, nullptr, nullptr);
    }
    return 0;
}
