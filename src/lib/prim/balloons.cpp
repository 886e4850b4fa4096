// Balloons: a text or an icon in a box beside a point, of constant size on
// the screen, with a pointer or a leader line. The box, pointer, frame and
// leader go through the primitive table, so the pick and bounding-box
// devices test and measure them; the text is the screen's alone.
#include <morvel/core.h>
#include <morvel/disp/presets.h>
#include <morvel/disp/attributes.h>
#include <morvel/disp/callbacks.h>
#include <morvel/disp/conversions.h>
#include <morvel/disp/dispatch.h>
#include <morvel/disp/entity_shaders.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/level.h>
#include <morvel/disp/osr.h>
#include <morvel/disp/prim.h>
#include <morvel/disp/screen.h>
#include <morvel/disp/shader_matrices.h>
#include <morvel/disp/text.h>
#include <morvel/disp/utilities.h>
#include <morvel/disp/vars.h>
#include <morvel/gl.h>

#include "kernel/kernel.h"
#include "prim/prim.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

using kernel::pub;

constexpr float kInFrontDepth = -0.99f;
// Added to the box's depth to bring frame, leader and content slightly nearer than the background.
// For a balloon in front this gives -0.9901, still inside -1.
constexpr float kAboveBox = -1e-4f;
constexpr size_t kFaceBytes = 64;
constexpr int kShaderLevel = 20;

// The first character's code point of a UTF-8 text; 0 for an empty one.
uint32_t firstCodePoint(const char* text)
{
    // The conversion allocates wide, which is freed here on every path. A count above 1 also means
    // wide[1] can be read as the possible second half of a surrogate pair.
    char16_t* wide = nullptr;
    uint32_t cp = 0;
    if (TqMultiByteToWideChar(text, TqStrByteLen(text), &wide) > 1)
        TqSurrogateToUTF32(wide[0], wide[1], &cp);
    void* block = wide;
    TqMemFree(&block);
    return cp;
}

// The screen matrix of the balloon's shaders: the identity at a depth.
_Dmatrix3 atDepth(float z)
{
    _Dmatrix3 m = TgIdentMat;
    m.flag = 0;
    m.m[2][3] = z;
    return m;
}

// The shader of a balloon part at its depth; below the shader levels the
// view's pixel matrices carry the depth in its place.
void screenShader(TeShaderType type, float z, std::optional<prim::ViewPixelProjection>& pixels)
{
    // Leaves the shader on: the caller draws its part and then calls diShdrOff. pixels is empty
    // unless fixedFunctionScreen held.
    diShaderOn(type);
    diShdrSetMat_ModelScreen(atDepth(z));
    if (pixels)
        pixels->atDepth(z);
}

// The shaders map the balloon's pixels; below their levels the screen's
// fixed-function matrices must be in view pixels while it draws.
bool fixedFunctionScreen(const YkDispPubVars& v)
{
    return TgDisplayLevel < kShaderLevel && v.devMode == 0 && v.curDevice == DISP_DEV_SCREEN &&
           v.primSpace == DISP_SPACE_3D;
}

// Positions are view pixels with y upward. Corner 0 is not always the lower left: x1 may be less
// than x0 and y1 less than y0, so code that needs the lower-left corner must use minX and minY.
struct Geometry {
    float P, S, G;          // margin, pointer step and base, pixels
    float ax, ay, az;       // anchor
    int sx, sy;             // quadrant signs
    float ox, oy;           // leader offset
    float W, Hc;            // content size
    float x0, y0, x1, y1;   // box
    float l1[2], l2[2];     // pointer base
    float minX() const { return std::min(x0, x1); }
    float minY() const { return std::min(y0, y1); }
};

}  // namespace

int textBlockExtents(const char* face, int size, int n, char16_t** lines, float box[4], float* lineHeight)
{
    // The line height is reported even when there are no lines to measure.
    const float lh = glFontLineHeight(face, size);
    if (lineHeight)
        *lineHeight = lh;
    // No lines measure nothing: an empty box would give sizes of -2e6.
    if (n < 1 || !lines) {
        box[0] = box[1] = box[2] = box[3] = 0;
        return 0;
    }
    box[0] = box[1] = 1e6f;
    box[2] = box[3] = -1e6f;
    for (int i = 0; i < n; ++i) {
        float b[6];
        glFontBBox(face, size, lines[i], b);
        // The last line's baseline is the zero of the box and earlier lines are raised above it:
        // three lines of height 20 are lifted by 40, 20 and 0.
        const float up = float(n - 1 - i) * lh;
        box[0] = std::min(box[0], b[0]);
        box[1] = std::min(box[1], b[1] + up);
        box[2] = std::max(box[2], b[3]);
        box[3] = std::max(box[3], b[4] + up);
    }
    return 0;
}

int drBalloon(void* record)
{
    auto* rec = static_cast<const _Dballoon*>(record);
    YkDispPubVars& v = pub();
    if (!rec || !v.curView || diDrawTransCheck(rec->transparency))
        return 0;
    diShdrOff();
    const DspView& view = *v.curView;

    char face[kFaceBytes];
    TqStrCpy(face, rec->fontName, sizeof face);
    if (!rec->iconMode) {
        char other[kFaceBytes];
        TqStrCpy(other, face, sizeof other);
        // The search works on a copy, so the record's font stays in face unless a font for the
        // first character is reported.
        if (fontForGlyph(other, sizeof other, firstCodePoint(rec->text)))
            TqStrCpy(face, other, sizeof face);
    }

    Geometry g{};
    // Margin, pointer step and pointer base are 5, 10 and 25 points turned into pixels; at 96 dpi
    // they are about 6.7, 13.3 and 33.3.
    const float D = float(glFontDPIGet());
    g.P = D * 5 / 72;
    g.S = D * 10 / 72;
    g.G = D * 25 / 72;

    if (rec->windowPixels) {
        g.ax = rec->anchor[0];
        // Window anchors count y from the top, while the balloon is laid out from the bottom: y
        // 100 in a view 600 high becomes 500.
        g.ay = view.devHeight - rec->anchor[1];
        g.az = kInFrontDepth;
        // During off-screen rendering the anchor is scaled from the saved window size to the
        // current one. With 800 by 600 saved and 1600 by 1200 now, the point 100, 100 becomes 200,
        // 1000. The tests above zero guard the divisions.
        if (v.osrActive && diOSRSavedWidth() > 0 && diOSRSavedHeight() > 0) {
            const float sw = float(diOSRSavedWidth()), sh = float(diOSRSavedHeight());
            g.ax = view.devWidth / sw * rec->anchor[0];
            g.ay = (sh - rec->anchor[1]) * (view.devHeight / sh);
        }
    } else {
        float s[3];
        diObjToScr2(rec->anchor, s);
        g.ax = s[0];
        g.ay = s[1];
        g.az = rec->inFront ? kInFrontDepth : s[2];
    }
    const int q = rec->quadrant;
    // Quadrants 1 and 3 lie to the right, 1 and 2 above, so 3 is lower right and 4 lower left.
    // Quadrant 5 also gets two minus signs, but its box is centred below without them.
    g.sx = q == 1 || q == 3 ? 1 : -1;
    g.sy = q == 1 || q == 2 ? 1 : -1;
    if (rec->leader) {
        g.ox = g.sx * rec->leaderDx * D / 72;
        g.oy = g.sy * rec->leaderDy * D / 72;
    }

    int count = 0;
    char16_t** lines = nullptr;
    float textBox[4] = {0, 0, 0, 0};
    float lh = 0;
    if (rec->iconMode) {
        g.W = float(rec->iconWidth);
        g.Hc = float(rec->iconHeight);
        if (v.osrActive && diOSRSavedWidth() > 0 && diOSRSavedHeight() > 0) {
            // One factor, the smaller of the two ratios, scales both sides and so keeps the icon's
            // proportions.
            const float k = std::min(view.devWidth / diOSRSavedWidth(), view.devHeight / diOSRSavedHeight());
            g.W *= k;
            g.Hc *= k;
        }
    } else {
        // A text of nothing but line feeds has no line to show or to box.
        if (drStringToUTF16(rec->text, &count, &lines) != 0 || count == 0) {
            drFreeUTF16Lines(count, lines);
            return 0;
        }
        textBlockExtents(face, rec->fontSize, count, lines, textBox, &lh);
        g.W = textBox[2] - textBox[0];
        g.Hc = textBox[3] - textBox[1];
    }

    const float boxW = 2 * g.P + g.W, boxH = 2 * g.P + g.Hc;
    if (q == 5) {
        g.x0 = g.ax - (g.W / 2 + g.P);
        g.y0 = g.ay - (g.Hc / 2 + g.P);
        g.x1 = g.x0 + boxW;
        g.y1 = g.y0 + boxH;
    } else {
        // y0 is the edge next to the anchor, and the corners run counter-clockwise in each
        // quadrant. With a width of 100 and the near corner at x 200, quadrant 1 has x0 200 and x1
        // 300, quadrant 2 has 100 and 200, and quadrant 3 has 300 and 200.
        g.x0 = g.sx == g.sy ? g.ax + g.ox : g.ax + g.ox + g.sx * boxW;
        g.x1 = g.x0 + g.sy * boxW;
        g.y0 = g.ay + g.oy;
        g.y1 = g.y0 + g.sy * boxH;
    }
    // The pointer base lies on the near edge, S away from the near corner and G long. At 72 dpi
    // with that corner at x 200, quadrant 1 gives l1 210 and l2 235, quadrant 2 gives 165 and 190.
    g.l1[0] = g.sx == g.sy ? g.x0 + g.sx * g.S : g.x1 + g.sx * (g.S + g.G);
    g.l1[1] = g.y0;
    g.l2[0] = g.l1[0] + g.sy * g.G;
    g.l2[1] = g.y0;
    const float anchor2[2] = {g.ax, g.ay};

    std::optional<prim::ViewPixelProjection> pixels;
    if (fixedFunctionScreen(v))
        pixels.emplace(v.curView);
    int result = 0;
    const bool onPick = v.curDevice == DISP_DEV_PICK, onBox = v.curDevice == DISP_DEV_BBOX;

    _DtextureQuad2 quad{};
    quad.head = {rec->wire.flags, rec->backgroundColor, 0, 1};
    quad.textureMode = rec->textureMode;
    quad.opacity = 1.0f;
    quad.origin[0] = g.minX();
    quad.origin[1] = g.minY();
    quad.origin[2] = g.az;
    quad.width = std::fabs(g.x1 - g.x0);
    quad.height = std::fabs(g.y1 - g.y0);

    // The pick and box devices get the quad in any pass and without a background too, so an
    // unfilled balloon can still be picked and measured.
    if ((v.drawClass == kClassFacets && rec->background) || onBox || onPick) {
        if (v.primTable.textureQuad2)
            result = v.primTable.textureQuad2(&quad);
        // leader 1 is the filled pointer, leader 2 the plain line further down. Picking skips the
        // pointer.
        if (!result && rec->leader == 1 && !onPick && v.primTable.poly2) {
            const float tri[6] = {g.l1[0], g.l1[1], g.ax, g.ay, g.l2[0], g.l2[1]};
            const int32_t loop[1] = {3};
            _Dpoly2 pointer{{0, rec->backgroundColor, rec->wire.style, rec->wire.width}, 1, loop, tri};
            screenShader(kShdrQuad2, g.az, pixels);
            result = v.primTable.poly2(&pointer);
            diShdrOff();
        }
    }

    // In XOR drawing a balloon with neither leader nor background gets a frame even if the record
    // asks for none.
    const bool frame = rec->frame || (v.drawMode == kDrawXor && !rec->leader && !rec->background);
    if (!result && v.drawClass == kClassWires && !onPick && frame && v.primTable.pline2) {
        const float plain[10] = {g.x0, g.y0, g.x1, g.y0, g.x1, g.y1, g.x0, g.y1, g.x0, g.y0};
        // The pointed outline starts and ends at l2 and passes through the anchor. It has no
        // segment from l1 to l2, so the box stays open towards its pointer.
        const float pointed[16] = {g.l2[0], g.l2[1], g.x1, g.y0, g.x1, g.y1, g.x0, g.y1,
                                   g.x0,    g.y0,    g.l1[0], g.l1[1], g.ax, g.ay, g.l2[0], g.l2[1]};
        _Dpline2 outline{};
        outline.head = rec->wire;
        outline.precision = 1;
        outline.count = rec->leader == 1 ? 8 : 5;
        outline.points = rec->leader == 1 ? pointed : plain;
        screenShader(kShdrWireScreen, g.az + kAboveBox, pixels);
        result = v.primTable.pline2(&outline);
        diShdrOff();
    }

    if (!result && rec->leader == 2 && v.primTable.line2) {
        // The line starts from whichever end of the pointer base is S away from the near corner:
        // l1 in quadrants 1 and 4, l2 in 2 and 3.
        const float* from = g.sx == g.sy ? g.l1 : g.l2;
        _Dline2 leader{rec->wire, from[0], from[1], anchor2[0], anchor2[1]};
        // At the balloon's depth, as its frame: at the view plane the model
        // in front of it would hide the leader of a balloon drawn in front.
        screenShader(kShdrWireScreen, g.az + kAboveBox, pixels);
        result = v.primTable.line2(0, &leader);
        diShdrOff();
    }

    // The pixel matrices end here, before the text, which sets up its own mapping with
    // textMappingPush.
    pixels.reset();
    if (!result && v.devMode == 0 && v.drawMode == kDrawNormal && !onBox) {
        if (!rec->iconMode) {
            float tx, ty;
            if (q == 5) {
                tx = g.ax - g.W / 2;
                ty = g.ay - g.Hc / 2;
            } else {
                // Text is placed by its first line, while textBox is measured from the last
                // baseline. Three lines of height 20 need 40 more above the anchor; below it, a
                // content height of 55 makes the correction -15.
                const float k = g.sy == 1 ? (count - 1) * lh : count * lh - g.Hc - lh;
                tx = g.sx * g.P + g.ax + g.ox - textBox[0] - (g.sx == -1 ? g.W : 0);
                ty = g.sy * g.P + g.ay + g.oy - textBox[1] + k;
            }
            // The text position is counted from the view's centre, not its lower-left corner, so
            // the centre's offset is taken off.
            tx -= view.centreX - view.devLeft;
            ty -= view.centreY - view.devTop;
            diShdrOff();
            // Only with wire flags of 0 is the record's text colour set; otherwise the current
            // colour stays.
            if (rec->wire.flags == 0)
                YkGLColor(int(rec->textColor.r), int(rec->textColor.g), int(rec->textColor.b));
            textMappingPush(0, g.az + kAboveBox);
            glFontRenderLines(face, rec->fontSize, count, lines, tx, ty);
            textMappingPop();
        } else {
            // The background's quad is reused for the icon, set in by the margin and slightly
            // nearer. In icon mode the record's text is the image name.
            quad.origin[0] = g.minX() + g.P;
            quad.origin[1] = g.minY() + g.P;
            quad.origin[2] = g.az + kAboveBox;
            quad.imageName = rec->text;
            quad.width = g.W;
            quad.height = g.Hc;
            if (TgDspPtrs.pointInputActive && TgDspPtrs.pointInputActive() == 0 && TgDspPtrs.hiliteColor) {
                TgDspPtrs.hiliteColor(&quad.head.color);
                quad.textureMode = 0;
            }
            if (rec->transparency) {
                DshadeAt at{};
                at.flags = quad.head.flags;
                at.lineWidth = 1;
                at.twoSided = 1;
                at.shininess = 65;
                at.transparency = 1;
                at.host7 = 20;
                at.diffusePct = 90;
                at.specularPct = 90;
                at.host12 = 15;
                at.frontColor = quad.head.color;
                at.backColor = {255, 0, 0};
                at.specularColor = {255, 255, 255};
                if (v.devTable.setFaceAttributes)
                    v.devTable.setFaceAttributes(&at);
                // Opacity just under 1 goes with a black colour key, the same pairing drCns2 uses
                // for its translucent icons.
                quad.opacity = 0.99f;
                quad.colorKeyOn = 1;
                quad.colorKey = {0, 0, 0};
            }
            if (v.primTable.textureQuad2)
                v.primTable.textureQuad2(&quad);
        }
    }
    // The lines must live until the text is rendered, so they are released here, after the last
    // use. A return added between their creation and this call has to free them itself.
    drFreeUTF16Lines(count, lines);
    return result;
}
