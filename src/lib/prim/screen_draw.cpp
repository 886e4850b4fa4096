// Convenience draw calls of the host: one primitive record each, handed to
// the primitive table; texts in screen space through the GL text.
#include <morvel/core.h>
#include <morvel/disp/dispatch.h>
#include <morvel/disp/callbacks.h>
#include <morvel/disp/conversions.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/maths.h>
#include <morvel/disp/prim.h>
#include <morvel/disp/screen_draw.h>
#include <morvel/disp/state_setters.h>
#include <morvel/disp/text.h>
#include <morvel/disp/vars.h>
#include <morvel/disp/vbo.h>

#include "kernel/kernel.h"
#include "prim/prim.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

using kernel::pub;

constexpr uint8_t kAttributesCurrent = 1;
// A point type, used where text is drawn for the pick device.
constexpr uint8_t kTextPickMarker = 16;
constexpr uint8_t kCubeMarker = 5;
constexpr uint8_t kSphereMarker = 3;
constexpr int kIconSize = 36;
constexpr int kIconColorEntry = 15;
constexpr int kPaletteEntries = 32;
constexpr _Dcolor kTextBoxFrame = {158, 158, 158};

// The colour is only filler: the current flag tells the primitives to keep what the device has.
DwireAt bare(uint8_t style, uint8_t width) { return {kAttributesCurrent, {0, 0, 0}, style, width}; }
// Flags of 0 make the given colour, style and width take effect.
DwireAt colored(_Dcolor c, uint8_t style, uint8_t width) { return {0, c, style, width}; }

// A null point counts as the origin, so the draw calls can pass optional points straight through.
void toFloats(const _Dpt3d* p, float out[3])
{
    out[0] = p ? float(p->x) : 0;
    out[1] = p ? float(p->y) : 0;
    out[2] = p ? float(p->z) : 0;
}

void column(_Dmatrix3& m, int c, const double v[3])
{
    for (int r = 0; r < 3; ++r)
        m.m[r][c] = v[r];
}

// The frame of a marker at the point: z along zDir, x along xDir, each the
// world axis when not given.
_Dmatrix3 markerPlacement(const _Dpt3d* point, const _Dpt3d* zDir, const _Dpt3d* xDir)
{
    // Starts from the identity, so an absent point leaves the marker at the origin.
    _Dmatrix3 m = TgIdentMat;
    m.flag = 0;
    if (point) {
        m.m[0][3] = point->x;
        m.m[1][3] = point->y;
        m.m[2][3] = point->z;
    }
    double z[3] = {0, 0, 1}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    if (zDir) {
        z[0] = zDir->x;
        z[1] = zDir->y;
        z[2] = zDir->z;
    }
    if (xDir) {
        x[0] = xDir->x;
        x[1] = xDir->y;
        x[2] = xDir->z;
    } else if (std::fabs(std::fabs(z[0]) - 1) <= 1e-12) {
        // A z axis along world x either way has no y axis with world x.
        x[0] = 0;
        x[1] = 1;
    }
    column(m, 2, z);
    column(m, 0, x);
    // With neither direction given the world y is already right and needs no product.
    if (zDir || xDir) {
        prim::cross(z, x, y);
        diV3Normalize(y);
        column(m, 1, y);
    }
    // A default x need not be square to the given z, so it is rebuilt from y and z. An x given by
    // the caller is kept as it is.
    if (!xDir) {
        prim::cross(y, z, x);
        diV3Normalize(x);
        column(m, 0, x);
    }
    return m;
}

// Common end of all marker calls. The style in the attributes names the solid, and the size is
// multiplied by the shared size factor before it enters the record.
int marker(const DwireAt& at, float size, const _Dpt3d* point, const _Dpt3d* zDir, const _Dpt3d* xDir)
{
    YkDispPubVars& v = pub();
    if (!v.primTable.marker3)
        return 0;
    _Dmarker3 r{};
    r.head = at;
    r.size = size * v.sizeFactor;
    r.frame = markerPlacement(point, zDir, xDir);
    return v.primTable.marker3(&r);
}

// Hands a filled balloon record to the table, or answers 0 when the entry is absent. Icons and
// text boxes both end here.
int balloon(_Dballoon& b)
{
    YkDispPubVars& v = pub();
    return v.primTable.balloon ? v.primTable.balloon(&b) : 0;
}

// Moves a view position by the first line's box for an alignment: half the
// box (1) or its whole width (above 1).
void alignBy(const char* font, int size, const char* text, int align, float s[3])
{
    // Without alignment the position stays as it is, and the text is not converted or measured.
    if (align <= 0)
        return;
    int count = 0;
    char16_t** lines = nullptr;
    if (drStringToUTF16(text, &count, &lines) == 0 && count > 0) {
        float box[6];
        // Only the first line is measured, so later lines of the text do not affect the shift.
        glFontBBox(font, size, lines[0], box);
        // Needs a current view, which diDrawText has checked before calling.
        const DspView& view = *pub().curView;
        const float w = box[3] - box[0], h = box[4] - box[1];
        if (align == 1) {
            // The box is in pixels and the position in view units, hence the division. A width of
            // 40 at a scale of 10 moves x by 2 when centred and by 4 for the full width, which
            // leaves y alone.
            s[0] -= w / 2 / view.xScale;
            s[1] -= h / 2 / view.yScale;
        } else {
            s[0] -= w / view.xScale;
        }
    }
    drFreeUTF16Lines(count, lines);
}

}  // namespace

// Draws only the head of an arrow with its tip at the point. Unlike the line calls it needs both
// point and direction, and draws nothing if one is null.
int diDrawArrowHead(const DwireAt& at, float size, const _Dpt3d* point, const _Dpt3d* direction)
{
    YkDispPubVars& v = pub();
    if (!point || !direction || !v.primTable.arrow3)
        return 0;
    _Darrow3 r{};
    r.head = at;
    r.scale = size * v.sizeFactor;
    toFloats(point, r.tip);
    // The direction leads from the tip back to the tail: tip (1, 0, 0) with direction (0, 0, 2)
    // puts the tail at (1, 0, 2). The sum is made in double before narrowing.
    const _Dpt3d tail{point->x + direction->x, point->y + direction->y, point->z + direction->z};
    toFloats(&tail, r.tail);
    r.headOnly = 1;
    return v.primTable.arrow3(TgVBOID_ArrowHead_Standard, &r);
}

int diDrawArrowHead(float size, const _Dpt3d* point, const _Dpt3d* direction)
{
    return diDrawArrowHead(bare(0, 1), size, point, direction);
}

int diDrawArrowHead(_Dcolor color, float size, const _Dpt3d* point, const _Dpt3d* direction)
{
    return diDrawArrowHead(colored(color, 0, 1), size, point, direction);
}

// Builds a line record on the stack for the table's line entry. A null end is taken as the origin.
int diDrawLine(const DwireAt& at, int, int, const _Dpt3d* p1, const _Dpt3d* p2)
{
    YkDispPubVars& v = pub();
    if (!v.primTable.line3)
        return 0;
    _Dline3 r{};
    r.head = at;
    toFloats(p1, r.p1);
    toFloats(p2, r.p2);
    return v.primTable.line3(TgVBOID_Line_Standard, &r);
}

int diDrawLine(int a, int b, const _Dpt3d* p1, const _Dpt3d* p2) { return diDrawLine(bare(0, 0), a, b, p1, p2); }

int diDrawLine(_Dcolor color, int width, int style, const _Dpt3d* p1, const _Dpt3d* p2)
{
    // The order changes here: this call takes width before style, while colored takes style first.
    // Both are cut to eight bits, so 256 becomes 0.
    return diDrawLine(colored(color, uint8_t(style), uint8_t(width)), 0, 0, p1, p2);
}

int diDrawMarker(const DwireAt& at, float size, int, const _Dpt3d* point, const _Dpt3d* zDir, const _Dpt3d* xDir)
{
    return marker(at, size, point, zDir, xDir);
}

// The type travels in the style field, where doMarker3 reads 3 as sphere, 5 as cube and 6 as
// pyramid.
int diDrawMarker(float size, int type, const _Dpt3d* point, const _Dpt3d* zDir, const _Dpt3d* xDir)
{
    return marker(bare(uint8_t(type), 1), size, point, zDir, xDir);
}

int diDrawMarker(_Dcolor color, float size, int type, const _Dpt3d* point, const _Dpt3d* zDir, const _Dpt3d* xDir)
{
    return marker(colored(color, uint8_t(type), 1), size, point, zDir, xDir);
}

int diDrawMarkerCube(float size, const _Dpt3d* point)
{
    // No directions are passed, so the cube lines up with the world axes.
    return marker(bare(kCubeMarker, 1), size, point, nullptr, nullptr);
}

int diDrawMarkerCube(_Dcolor color, float size, const _Dpt3d* point)
{
    return marker(colored(color, kCubeMarker, 1), size, point, nullptr, nullptr);
}

int diDrawMarkerSphere(_Dcolor color, float size, const _Dpt3d* point)
{
    return marker(colored(color, kSphereMarker, 1), size, point, nullptr, nullptr);
}

int diDrawPoint(_Dcolor color, int size, int type, const _Dpt3d* point)
{
    YkDispPubVars& v = pub();
    if (!v.primTable.point3)
        return 0;
    float p[3];
    toFloats(point, p);
    // Type and size go into style and width, which is where drPoint3 looks for them.
    _Dpoint3 r{colored(color, uint8_t(type), uint8_t(size)), p[0], p[1], p[2]};
    return v.primTable.point3(&r);
}

int diDrawIcon(int number, const _Dpt3d* point)
{
    char name[24];
    // Pads the number to three digits: 7 gives ICON007.png, 42 gives ICON042.png and 123 gives
    // ICON123.png.
    const char* form = number < 10 ? "ICON00%d.png" : number < 100 ? "ICON0%d.png" : "ICON%d.png";
    TqSprintf(name, sizeof name, form, number);
    char path[512];
    TqStrCpy(path, name, sizeof path);
    // Works on the path buffer itself, so it needs the full 512 bytes and not just room for the
    // name.
    DmFileFind(path, sizeof path);
    _Dballoon b{};
    // The record borrows the local buffer, which is valid only until this function returns.
    b.text = path;
    toFloats(point, b.anchor);
    b.quadrant = 1;
    b.iconMode = 1;
    b.iconHeight = kIconSize;
    b.iconWidth = kIconSize;
    b.wire.color = TgColorEnv.palette[kIconColorEntry];
    b.wire.width = 1;
    b.transparency = 1;
    return balloon(b);
}

// Draws text in colorA on a filled box of colorB with a fixed grey frame, anchored at the point.
// The text is passed by pointer and not copied here.
int diDrawTextBox(const _Dpt3d* point, const char* text, _Dcolor colorA, _Dcolor colorB)
{
    _Dballoon b{};
    b.text = text;
    toFloats(point, b.anchor);
    b.quadrant = 5;
    b.background = 1;
    b.frame = 1;
    b.inFront = 1;
    b.backgroundColor = colorB;
    b.fontName = TQ_SYSTEM_PIX_FONT;
    b.textColor = colorA;
    b.fontSize = TgDefaultFontSize;
    b.wire.color = kTextBoxFrame;
    b.wire.width = 1;
    return balloon(b);
}

int diDrawText(const _Dpt3f* position, const char* text, const char* font, int size, int align)
{
    YkDispPubVars& v = pub();
    if (!position || !v.curView)
        return 0;
    // For picking, a point marker in the text's pick colour takes the place of the glyphs; font,
    // size and alignment play no part.
    if (v.curDevice == DISP_DEV_PICK) {
        _Dpoint3 p{{0, v.textPickColor, kTextPickMarker, 1}, position->x, position->y, position->z};
        return v.primTable.point3 ? v.primTable.point3(&p) : 0;
    }
    const float object[3] = {position->x, position->y, position->z};
    float s[3];
    diObjToScr(object, s);
    // Alignment has to come between the two conversions: the shift is in view units, and the
    // scales below turn the result into pixels.
    alignBy(font, size, text, align, s);
    glFontDispStr(font, size, text, s[0] * v.curView->xScale, s[1] * v.curView->yScale, s[2]);
    return 0;
}

int diDrawSysText(const float position[3], int align, const char* text)
{
    // Tested here because the components are read before diDrawText can look at the pointer.
    if (!position)
        return 0;
    const _Dpt3f p{position[0], position[1], position[2]};
    return diDrawText(&p, text, TQ_SYSTEM_PIX_FONT, TgDefaultFontSize, align);
}

// Draws symbol text at a position, or for the pick device a filled box in its place. Both start
// from the same alignment shift, so the box follows the text.
int diDrawScreenSymbText(const float position[3], int align, const char* text)
{
    YkDispPubVars& v = pub();
    if (!position || !v.curView)
        return 0;
    std::string copy;
    try {
        // Null text becomes an empty string, so the calls below get a valid pointer. If the copy
        // fails, nothing is drawn.
        copy = text ? text : "";
    } catch (...) {
        return 0;
    }
    const DspView& view = *v.curView;
    float s[3];
    diObjToScr(position, s);
    // A second position, for the pick box, which takes the same shifts as s.
    float ox = position[0], oy = position[1];
    const float width = float(diGetScreenSymbTextWidth(copy.c_str()));
    if (align > 0) {
        // At a width of 60 pixels and a scale of 10, centring moves x by 3 and a higher alignment
        // by 6. Only centring also moves y, by half the first line's height.
        const float dx = (align == 1 ? width / 2 : width) / view.xScale;
        s[0] -= dx;
        ox -= dx;
        if (align == 1) {
            int count = 0;
            char16_t** lines = nullptr;
            if (drStringToUTF16(copy.c_str(), &count, &lines) == 0 && count > 0) {
                float box[6];
                glFontBBox(TQ_SYSTEM_FONT, TgDefaultFontSize, lines[0], box);
                const float dy = (box[4] - box[1]) / 2 / view.yScale;
                s[1] -= dy;
                oy -= dy;
            }
            drFreeUTF16Lines(count, lines);
        }
    }
    if (v.curDevice == DISP_DEV_PICK) {
        const float w = width / view.xScale, h = TgDefaultFontSize / view.xScale;
        // Four corners in order around the box, with no repeated first point; the single loop
        // count of 4 matches them.
        const float box[8] = {ox, oy, ox + w, oy, ox + w, oy + h, ox, oy + h};
        const int32_t loop[1] = {4};
        _Dpoly2 r{{0, v.textPickColor, 0, 0}, 1, loop, box};
        return v.primTable.poly2 ? v.primTable.poly2(&r) : 0;
    }
    // Rounded down to whole pixels, which diDrawText does not do.
    glFontDispStr(TQ_SYSTEM_FONT, TgDefaultFontSize, copy.c_str(), std::floor(s[0] * view.xScale),
                  std::floor(s[1] * view.yScale), s[2]);
    return 0;
}

// Draws text at a position already in device pixels, in the host's highlight colour when
// highlighting is active and otherwise in a palette colour.
int diDrawCns2Text(const _Dpt3f* position, const char* text, const char* font, int size, uint8_t colorIndex)
{
    YkDispPubVars& v = pub();
    if (!position || !v.curView)
        return 0;
    DwireAt at{0, {0, 0, 0}, 0, 1};
    // Both callbacks are optional and are tested before use; without a colour callback the palette
    // applies even while highlighting is active.
    if (TgDspPtrs.hiliteActive && TgDspPtrs.hiliteActive() && TgDspPtrs.hiliteColor) {
        TgDspPtrs.hiliteColor(&at.color);
        at.width = 3;
    } else {
        // The index comes from the host: one past the palette names no colour.
        at.color = TgColorEnv.palette[colorIndex < kPaletteEntries ? colorIndex : 0];
    }
    if (v.devTable.setAttributes)
        v.devTable.setAttributes(&at);
    // The text entry counts from the view's centre, as the scaled positions in diDrawText do, so
    // the centre is subtracted.
    glFontDispStr(font, size, text, position->x - v.curView->centreX, position->y - v.curView->centreY,
                  position->z);
    return 0;
}
