// The copious stream interpreter: each drawing command goes to its entry of
// the primitive table, so that one stream draws alike on every device.
#include <morvel/core.h>
#include <morvel/disp/callbacks.h>
#include <morvel/disp/conversions.h>
#include <morvel/disp/dispatch.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/maths.h>
#include <morvel/disp/pipeline.h>
#include <morvel/disp/presets.h>
#include <morvel/disp/utilities.h>
#include <morvel/disp/vars.h>
#include <morvel/gl.h>

#include <epoxy/gl.h>

#include <array>
#include <cmath>

#include "gl/gl_internal.h"
#include "kernel/kernel.h"
#include "prim/prim.h"

namespace {

using kernel::pub;

constexpr uint8_t kWireClass = 2;
constexpr uint8_t kFacetClass = 3;
constexpr int kPaletteSize = 32;
constexpr int kDirectColors = 20;  // larger indices are 2-in-1 colour bytes
constexpr double kFlipTolerance = 1e-12;

// The values are the stream's opcodes, so the order is part of the format and an entry put in
// between would shift those after it. The explicit 28 leaves 23 to 27 without a name.
enum Op {
    kPoint = 1, kSegment, kPolyline, kPolygonSet, kCircle, kArc, kNothing7, kColor, kPaletteColor,
    kUnused10, kUnused11, kPaletteAndPen, kTextBox, kPen, kGrip, kFlip, kFlipEnd, kStencilArea,
    kNothing19, kFilledCircle, kTriangles, kFilledCircle2, kImage = 28,
};

// The per-command records, all carrying the stream's current attributes.
struct Records {
    _Dpoint2 point{};
    _Dline2 line{};
    _Dpline2 pline{};
    _Dpoly2 poly{};
    _Dtriag2 triag{};
    _Dcircle2 circle{};
    _Darc2 arc{};

    void setHead(const DwireAt& at)
    {
        for (DwireAt* h : heads())
            *h = at;
    }
    // Style and width stay as they are, so a colour command does not undo an earlier pen setting.
    void setColor(_Dcolor c)
    {
        for (DwireAt* h : heads())
            h->color = c;
    }
    void setStyleWidth(uint8_t style, uint8_t width)
    {
        for (DwireAt* h : heads()) {
            h->style = style;
            h->width = width;
        }
    }

private:
    // The setters reach the records through this list alone. A new record must be added here, and
    // the array size raised, or it would keep its zeroed attributes.
    std::array<DwireAt*, 7> heads()
    {
        return {&point.head, &line.head, &pline.head, &poly.head, &triag.head, &circle.head, &arc.head};
    }
};

// Runs one stream once. It keeps references to the record and the public variables, so both must
// outlive it, and its colours, pen and count of open flips start afresh with each object.
class Interpreter {
public:
    Interpreter(YkDispPubVars& v, const _Dcopious2& r) : v_(v), record_(r) { rec_.setHead(r.head); }

    int run();

private:
    // Gates the wire commands: they are drawn in the wire class, and on the pick device whatever
    // the class.
    bool lineWork() const { return v_.curDevice == DISP_DEV_PICK || v_.drawClass == kWireClass; }
    // Rule of a drawn command's answer: it stops the stream unless the pick
    // counts every hit.
    void answer(int r)
    {
        // The result is never set back to 0, so a later miss cannot hide an earlier hit.
        if (r != 0 && v_.pickMode != 1 && v_.pickMode != 2)
            result_ = 1;
    }
    void polygonSet(const prim::CopiousCommand& c, bool stencil);
    void paletteColor(const float* args, bool withPen);
    void grip(const float* args);
    void flip(const float* args);
    void image(const prim::CopiousCommand& c);
    void finish();

    YkDispPubVars& v_;
    const _Dcopious2& record_;
    Records rec_;
    // Last pen number read from the stream, or -1 before any pen command. It is handed to the
    // penColor callback.
    int pen_ = -1;
    // Flip matrices pushed and not yet popped. Pops in this class are guarded by this count.
    int flips_ = 0;
    int result_ = 0;
    // Held in the object because the polygon record points at it while the primitive runs.
    int32_t loopCounts_[prim::kMaxLoops] = {};
};

// Handles both plain sets and stencil areas. The operands are the loop count k, then k point
// counts, then the coordinates.
void Interpreter::polygonSet(const prim::CopiousCommand& c, bool stencil)
{
    int32_t k = 0;
    prim::streamInt(c.args[0], &k);
    // The walk has checked every count; a set of more loops than the record
    // carries is stepped over whole.
    if (k > prim::kMaxLoops)
        return;
    // A negative count is taken as an empty set, which also keeps the pointer sum below from going
    // backwards.
    k = k > 0 ? k : 0;
    for (int i = 0; i < k; ++i)
        prim::streamInt(c.args[1 + i], &loopCounts_[i]);
    rec_.poly.loopCount = k;
    rec_.poly.loopCounts = loopCounts_;
    // With k = 2 the counts are args[1] and args[2], and the coordinates start at args[3].
    rec_.poly.points = c.args + 1 + k;
    if (!stencil) {
        if (lineWork() && v_.primTable.poly2)
            answer(v_.primTable.poly2(&rec_.poly));
        return;
    }
    if (v_.curDevice != DISP_DEV_SCREEN && v_.curDevice != DISP_DEV_BBOX && v_.curDevice != DISP_DEV_ALL_HIT)
        return;
    // The buffer is cleared once, before the first area after the flag was raised, so that further
    // areas add to the same mask.
    if (v_.stencilClearPending) {
        if (gldev::contextCurrent()) {
            glClearStencil(0);
            glClear(GL_STENCIL_BUFFER_BIT);
        }
        v_.stencilClearPending = 0;
    }
    // With colour writes and the depth test off, the polygon leaves no mark on the picture and is
    // not hidden by nearer geometry. It writes 1 into the stencil wherever it covers a pixel.
    YkGLColorMask(0, 0, 0, 0);
    YkGLDepthTest(0);
    YkGLStencilTest(1);
    YkGLStencilFunc(GL_ALWAYS, 1, 0xFF);
    YkGLStencilOp(GL_KEEP, GL_REPLACE, GL_REPLACE);
    // The answer is dropped on purpose of the mask: covering the cursor with it neither counts as
    // a hit nor stops the stream.
    if (v_.primTable.poly2)
        v_.primTable.poly2(&rec_.poly);
    // These are fixed values, not the ones found on entry: colour writes and depth test on,
    // stencil test off.
    YkGLColorMask(1, 1, 1, 1);
    YkGLDepthTest(1);
    YkGLStencilTest(0);
}

void Interpreter::paletteColor(const float* args, bool withPen)
{
    uint8_t index = prim::streamByte(args[0]);
    uint8_t style = withPen ? prim::streamByte(args[1]) : 0;
    uint8_t width = withPen ? prim::streamByte(args[2]) : 0;
    // The callback gets pointers and may replace the index, style and width before they are used.
    // Without a pen it gets null for the last two.
    if (TgDspPtrs.penColor)
        TgDspPtrs.penColor(pen_, &index, withPen ? &style : nullptr, withPen ? &width : nullptr);
    // A larger index packs two numbers. The code wins unless it is 0: code 5 selects palette entry
    // 5, while code 0 with level 12 selects entry 12.
    if (index > kDirectColors) {
        uint8_t code = 0, level = 0;
        diDecodeClr2in1(&code, &level, index);
        index = code != 0 ? code : level;
    }
    // An index of 32 or more after decoding leaves the colour as it was; style and width are still
    // taken over below.
    if (index < kPaletteSize)
        rec_.setColor(TgColorEnv.palette[index]);
    if (withPen)
        rec_.setStyleWidth(style, width);
}

// Draws two nested squares around the point, grey outside and blue inside, in the wire class
// alone.
void Interpreter::grip(const float* args)
{
    if (v_.drawClass != kWireClass || !v_.curView || !v_.primTable.poly2)
        return;
    const float x = args[0], y = args[1];
    struct Square {
        float half;
        _Dcolor color;
    };
    const float scale = v_.curView->xScale;
    // Dividing by the view's scale turns pixels into model units, so the grip keeps its size on
    // the screen. At a scale of 2 the half sides are 2 and 1.5 units.
    const Square squares[2] = {{4.0f / scale, {91, 91, 91}}, {3.0f / scale, {0, 127, 255}}};
    static const int32_t kFive[1] = {5};
    for (const Square& s : squares) {
        // Five points, the last repeating the first, so that the loop is closed.
        const float p[10] = {x - s.half, y - s.half, x + s.half, y - s.half, x + s.half, y + s.half,
                             x - s.half, y + s.half, x - s.half, y - s.half};
        rec_.poly.head.color = s.color;
        rec_.poly.head.style = 1;
        rec_.poly.head.width = 1;
        rec_.poly.loopCount = 1;
        rec_.poly.loopCounts = kFive;
        rec_.poly.points = p;
        // A nonzero answer skips the second square and ends the stream.
        if (v_.primTable.poly2(&rec_.poly) != 0) {
            result_ = 1;
            return;
        }
    }
}

// The identity with its flag cleared, so that products use its numbers.
_Dmatrix3 plainIdentity()
{
    _Dmatrix3 m{};
    m.flag = 0;
    m.m[0][0] = m.m[1][1] = m.m[2][2] = 1.0;
    return m;
}

// A reflection across the line through (px, py) in direction (c, s).
_Dmatrix3 reflection(double c, double s, double px, double py)
{
    // (c, s) must have unit length, or the matrix would scale as well as mirror. For direction (1,
    // 0) through (3, 5) the normal is (0, 1) and d is 10, so y becomes 10 - y: a point at 7 goes
    // to 3 and x stays.
    const double ux = -s, uy = c;  // the line's normal
    const double d = 2.0 * (ux * px + uy * py);
    _Dmatrix3 m = plainIdentity();
    m.m[0][0] = 1 - 2 * ux * ux;
    m.m[0][1] = -2 * ux * uy;
    m.m[1][0] = -2 * uy * ux;
    m.m[1][1] = 1 - 2 * uy * uy;
    m.m[0][3] = d * ux;
    m.m[1][3] = d * uy;
    return m;
}

// Finds out how the drawing stands in the current view and pushes a matrix that turns it readable
// about (px, py). Mode 0 tests for both upside down and seen from behind, mode 1 for behind, mode
// 2 for upside down; other modes push nothing.
void Interpreter::flip(const float* args)
{
    int32_t mode = -1;
    prim::streamInt(args[0], &mode);
    const float t = args[1];
    const double px = args[2], py = args[3];
    // A flip about no number would fill the stack with NaN matrices.
    if (!std::isfinite(t) || !std::isfinite(px) || !std::isfinite(py))
        return;
    bool upsideDown = false, behind = false;
    if (v_.curView && (mode == 0 || mode == 2)) {
        const float origin[3] = {0, 0, 0};
        // The direction at right angles to the text line of angle t: (0, 1) for t = 0. The drawing
        // counts as upside down when this vector ends at a larger device y than the origin.
        const float up[3] = {-std::sin(t), std::cos(t), 0};
        float a[2], b[2];
        diObjToDev(origin, a);
        diObjToDev(up, b);
        upsideDown = b[1] > a[1];
    }
    if (v_.curView && (mode == 0 || mode == 1)) {
        const float origin[3] = {0, 0, 0};
        // Seen from behind means that the local z axis ends at a smaller screen z than the origin.
        const float z[3] = {0, 0, 1};
        float a[3], b[3];
        diObjToScr(origin, a);
        diObjToScr(z, b);
        behind = b[2] < a[2];
    }
    bool useR1 = false, useR2 = false;
    // R1 mirrors across the text line and R2 across the line at right angles to it. In mode 0,
    // upside down alone takes both, which make a half turn; behind alone takes R2; both together
    // take R1.
    if (mode == 0) {
        useR1 = upsideDown;
        useR2 = upsideDown != behind;
    } else if (mode == 1) {
        useR2 = behind;
    } else if (mode == 2) {
        useR1 = upsideDown;
        useR2 = upsideDown;
    }
    _Dmatrix3 f = plainIdentity();
    if (useR2) {
        // A quarter turn added to t gives the line at right angles to the text.
        const double a = double(t) + 1.5707963267948966;
        f = reflection(std::cos(a), std::sin(a), px, py);
    }
    if (useR1) {
        // The two lines are perpendicular, so the order of the product does not matter. For t = 0
        // about (3, 5) it maps (x, y) to (6 - x, 10 - y).
        const _Dmatrix3 r1 = reflection(double(std::cos(t)), double(std::sin(t)), px, py);
        diMultMat(&f, &r1, &f);
    }
    // The diagonal and the offsets are enough: a mirror or a half turn always takes some diagonal
    // entry away from 1, so the other entries need no test.
    bool identity = true;
    for (int r = 0; r < 3; ++r) {
        identity = identity && std::fabs(f.m[r][r] - 1.0) < kFlipTolerance &&
                   std::fabs(f.m[r][3]) < kFlipTolerance;
    }
    // Only a flip that was pushed is counted, so a full stack never makes the
    // stream pop its caller's matrices.
    if (!identity && diMatPush(&f) == 0)
        ++flips_;
}

// The operands are the name's length n, n numbers holding one character each, then x, y, width and
// height. For n = 8 the rectangle starts at args[9].
void Interpreter::image(const prim::CopiousCommand& c)
{
    int32_t n = 0;
    prim::streamInt(c.args[0], &n);
    n = n > 0 ? n : 0;
    char* name = nullptr;
    // One byte more than the stream gives: a name that does not count its
    // own zero is still terminated.
    if (TqMemAlloc(size_t(n) + 1, reinterpret_cast<void**>(&name)) != 0 || !name) {
        result_ = 1;
        return;
    }
    for (int32_t i = 0; i < n; ++i)
        name[i] = char(prim::streamByte(c.args[1 + i]));
    const float* rect = c.args + 1 + n;
    const float x = rect[0], y = rect[1], w = rect[2], h = rect[3];

    _DtextureQuad3 q{};
    q.head.style = 254;
    q.head.width = 255;
    q.frame = plainIdentity();
    q.frame.m[0][3] = x;
    q.frame.m[1][3] = y;
    q.textureMode = 4;
    // The quad borrows the name, so the buffer must stay allocated until the primitive has
    // returned.
    q.imageName = name;
    q.opacity = 1.0f;
    q.width = w;
    q.height = h;
    q.textureScale[0] = q.textureScale[1] = 1.0;

    // The rectangle as a closed loop of five points, shared by the pick test and the outline.
    const float corners[10] = {x, y, x + w, y, x + w, y + h, x, y + h, x, y};
    static const int32_t kFive[1] = {5};
    // The picture itself is drawn in the facet class. In other classes the pick device tests the
    // plain rectangle instead, so that the image can still be picked there.
    if (v_.drawClass == kFacetClass) {
        if (v_.primTable.textureQuad3)
            answer(v_.primTable.textureQuad3(&q));
    } else if (v_.curDevice == DISP_DEV_PICK && v_.primTable.poly2) {
        rec_.poly.head.flags |= prim::kAtCurrent;
        rec_.poly.loopCount = 1;
        rec_.poly.loopCounts = kFive;
        rec_.poly.points = corners;
        answer(v_.primTable.poly2(&rec_.poly));
    }
    // The outline depends on the record's flag and not on the class, so it can come on top of the
    // picture. A null answer from the callback keeps the stream's current colour.
    if ((record_.head.flags & prim::kAtOutline) && v_.primTable.pline2) {
        _Dcolor hilite = rec_.pline.head.color;
        if (TgDspPtrs.hiliteColor) {
            if (const _Dcolor* c2 = TgDspPtrs.hiliteColor(&hilite))
                hilite = *c2;
        }
        _Dpline2 outline{};
        outline.head = DwireAt{0, hilite, 0, 3};
        outline.precision = 1;
        outline.count = 5;
        outline.points = corners;
        answer(v_.primTable.pline2(&outline));
    }
    // Reached from every path after the allocation, including one where a primitive reported a
    // hit.
    TqMemFree(reinterpret_cast<void**>(&name));
}

// Runs however the command loop ended. Flips the stream left open are popped here, so the caller
// gets its matrix stack back at the depth it had.
void Interpreter::finish()
{
    if (v_.stencilMaskOn)
        diStencilEnd();
    for (; flips_ > 0; --flips_)
        diMatPop();
}

int Interpreter::run()
{
    const size_t length = record_.length > 0 ? size_t(record_.length) : 0;
    prim::CopiousReader reader(record_.stream, length);
    int32_t count = 0;
    // Leaving here needs no finish(), as no flip has been pushed and no stencil mode set.
    if (!reader.begin(&count))
        return 0;
    if (v_.stencilMaskOn)
        diStencilMode(-2);
    prim::CopiousCommand c{};
    // A hit ends the loop through result_ and not by a return, so that finish() still runs.
    for (int32_t i = 0; i < count && result_ == 0; ++i) {
        // A command that runs past the stream ends it: nothing of it is drawn.
        if (!reader.next(c))
            break;
        const float* a = c.args;
        switch (c.opcode) {
        case kPoint:
            // A command that does not suit the class or has no table entry is passed over; the
            // reader has already stepped past its operands.
            if (lineWork() && v_.primTable.point) {
                rec_.point.x = a[0];
                rec_.point.y = a[1];
                answer(v_.primTable.point(&rec_.point));
            }
            break;
        case kSegment:
            if (lineWork() && v_.primTable.line2) {
                rec_.line.x1 = a[0], rec_.line.y1 = a[1], rec_.line.x2 = a[2], rec_.line.y2 = a[3];
                answer(v_.primTable.line2(0, &rec_.line));
            }
            break;
        case kPolyline:
            if (lineWork() && v_.primTable.pline2) {
                int32_t n = 0;
                prim::streamInt(a[0], &n);
                // The stencil test goes off first, so a polyline is not cut by a stencil area.
                YkGLStencilTest(0);
                rec_.pline.precision = 1;
                rec_.pline.count = n > 0 ? n : 0;
                // The coordinates follow the count: three points take a[1] to a[6].
                rec_.pline.points = a + 1;
                answer(v_.primTable.pline2(&rec_.pline));
            }
            break;
        case kPolygonSet:
            polygonSet(c, false);
            break;
        case kCircle:
        case kFilledCircle:
        case kFilledCircle2:
            if (lineWork() && v_.primTable.circle2) {
                // Three opcodes share one record, so the fill flag is set each time and does not
                // linger from an earlier circle.
                rec_.circle.fill = c.opcode == kCircle ? 0 : 1;
                rec_.circle.cx = a[0], rec_.circle.cy = a[1], rec_.circle.radius = a[2];
                answer(v_.primTable.circle2(0, &rec_.circle));
            }
            break;
        case kArc:
            if (lineWork() && v_.primTable.arc2) {
                rec_.arc.cx = a[0], rec_.arc.cy = a[1], rec_.arc.radius = a[2];
                rec_.arc.start = a[3], rec_.arc.end = a[4];
                answer(v_.primTable.arc2(0, &rec_.arc));
            }
            break;
        case kColor:
            // One number per channel. The colour holds for the commands that follow, until another
            // one changes it.
            rec_.setColor(_Dcolor{prim::streamByte(a[0]), prim::streamByte(a[1]), prim::streamByte(a[2])});
            break;
        case kPaletteColor:
            paletteColor(a, false);
            break;
        case kPaletteAndPen:
            paletteColor(a, true);
            break;
        case kPen:
            // Just remembered: it takes effect when a later palette command passes it to the
            // callback.
            pen_ = prim::streamByte(a[0]);
            break;
        case kGrip:
            grip(a);
            break;
        case kFlip:
            flip(a);
            break;
        case kFlipEnd:
            // An end with no open flip is ignored; popping here would take a matrix that belongs
            // to the caller.
            if (flips_ > 0) {
                diMatPop();
                --flips_;
            }
            break;
        case kStencilArea:
            polygonSet(c, true);
            break;
        case kTriangles:
            // Not gated by lineWork(), so triangles go to their primitive in every draw class.
            if (v_.primTable.triag2) {
                int32_t mode = 0, n = 0;
                prim::streamInt(a[0], &mode);
                prim::streamInt(a[1], &n);
                rec_.triag.mode = mode;
                rec_.triag.count = n > 0 ? n : 0;
                // Mode and count come first, so the coordinates start at the third operand.
                rec_.triag.points = a + 2;
                answer(v_.primTable.triag2(&rec_.triag));
            }
            break;
        case kImage:
            image(c);
            break;
        default:  // 7, 10, 11, 13, 19, 23 to 27 and no command: operands only
            break;
        }
    }
    finish();
    return result_;
}

}  // namespace

int drCopious2(void* record)
{
    YkDispPubVars& v = pub();
    const auto* r = static_cast<const _Dcopious2*>(record);
    // Nothing is drawn while the pass flag is set; the stream is not even read.
    if (!r || v.drawPassFlag)
        return 0;
    return Interpreter(v, *r).run();
}

// Draws a stream in its own placement: the matrix is pushed, the flat form goes through the
// table's copious2 entry, and the matrix is popped.
int drCopious3(void* record)
{
    YkDispPubVars& v = pub();
    const auto* r = static_cast<const _Dcopious3*>(record);
    if (!r || v.drawPassFlag || !v.primTable.copious2)
        return 0;
    // A placement the full stack refuses would draw the stream in the wrong
    // frame and pop the caller's matrix: nothing is drawn.
    if (diMatPush(&r->placement) != 0)
        return 0;
    _Dcopious2 flat{r->head, r->length, r->stream};
    // The answer is held until after the pop, so that a hit leaves the stack balanced too.
    const int result = v.primTable.copious2(&flat);
    diMatPop();
    return result;
}
