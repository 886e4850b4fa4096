// Small setters and services on the display state.
#include <morvel/core.h>
#include <morvel/disp/callbacks.h>
#include <morvel/disp/config.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/maths.h>
#include <morvel/disp/prim.h>
#include <morvel/disp/state_setters.h>
#include <morvel/disp/text.h>
#include <morvel/disp/vars.h>
#include <morvel/platform.h>

#include "kernel.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

using kernel::pub;

constexpr int kAlertHiType = 110;
constexpr int kHiTypes = 16;
constexpr int kShiftKey = 16;
// Applied on two scales: in plainAxis to the square of a component, so a component may fall to
// about 0.999995, and in diDirColor to differences of single-precision coordinates.
constexpr double kAxisTolerance = 1e-5;
constexpr double kMmPerInch = 25.4;

constexpr _Dcolor kRainbow[7] = {{255, 0, 0}, {255, 152, 0}, {255, 255, 0}, {0, 255, 0},
                                 {0, 255, 255}, {0, 0, 255}, {150, 0, 255}};

// Palette entries and colours of the three axes, bright against a frame's
// axes and dark for the plain axes behind a frame that matched none.
struct AxisColor {
    int index;
    _Dcolor bright, dark;
};
constexpr AxisColor kAxes[3] = {
    {2, {255, 0, 0}, {120, 30, 30}},
    {1, {0, 255, 0}, {30, 120, 30}},
    {8, {0, 0, 255}, {30, 30, 120}},
};
// The answer for a direction that matches no axis. Both colours are equal, so the dark choice
// makes no difference to it.
constexpr AxisColor kOtherDirection = {4, {160, 96, 0}, {160, 96, 0}};

// Recorded by the outermost diOrWireAt push.
int gOverrideKind = 0;

int setColor(_Dcolor& slot, _Dcolor color)
{
    slot = color;
    return 0;
}

// The axis whose square of the direction's component is within the
// tolerance of 1, x first; -1 for none.
int plainAxis(const double dir[3])
{
    for (int a = 0; a < 3; ++a)
        if (std::fabs(dir[a] * dir[a] - 1.0) <= kAxisTolerance)
            return a;
    return -1;
}

}  // namespace

int diSetEntColor(_Dcolor color) { return setColor(TgColorEnv.entity, color); }
int diSetBgColor(_Dcolor color) { return setColor(TgColorEnv.background, color); }
int diSetHiColor(_Dcolor color) { return setColor(TgColorEnv.highlight, color); }
int diSetLoColor(_Dcolor color) { return setColor(TgColorEnv.lowLight, color); }

int diSetBorderColor(_Dcolor border, _Dcolor activeBorder)
{
    TgColorEnv.border = border;
    TgColorEnv.activeBorder = activeBorder;
    return 0;
}

// A null out is accepted and also answers 0.
int diInqColor(TsColorEnv* out)
{
    if (out)
        *out = TgColorEnv;
    return 0;
}

// Valid types run from 0 to 15. Others log an alert and leave the current type in place; the test
// comes before the narrowing to a byte, so 256 is refused instead of wrapping to 0.
int diSetHitype(int type)
{
    if (type < 0 || type >= kHiTypes) {
        TqErrLogNum(TqDispErrID(), kAlertHiType, "", 0);
        return 1;
    }
    pub().hiType = uint8_t(type);
    return 0;
}

// Returns the tolerance itself, sign included, and counts in digits how often its magnitude must
// be multiplied by ten to reach 1: 0.001 and 0.005 both give 3, and 1 or more gives 0. The limit
// just under 1 absorbs the rounding that repeated multiplication builds up, which could otherwise
// add a digit.
double diGetInqRetTol(int* digits)
{
    double d = std::fabs(TgInqRetTol);
    int n = 0;
    // Zero, infinity and NaN have no digit count: the loop would never end.
    if (std::isfinite(d) && d > 0)
        for (; d < 0.999999999999; ++n)
            d *= 10;
    if (digits)
        *digits = n;
    return TgInqRetTol;
}

// A non-null at pushes and a null one pops; the new depth is returned. Only a push at depth 0
// stores its attributes and kind, so a nested call cannot replace those of its caller. A pop at
// depth 0 changes nothing.
int diOrWireAt(const DwireAt* at, int kind)
{
    auto& o = pub().wireOverride;
    if (!at) {
        if (o.depth >= 1)
            --o.depth;
        return o.depth;
    }
    if (o.depth == 0) {
        o.at = *at;
        gOverrideKind = kind;
    }
    return ++o.depth;
}

// Starts from the caller's attributes and replaces the part that the recorded kind selects: all of
// them for 0, or just colour, style or width for 1, 2 and 3. Another kind leaves the caller's
// attributes as they are.
DwireAt* diOrGetWireAt(DwireAt* out, const DwireAt* at)
{
    if (!out || !at)
        return out;
    *out = *at;
    const DwireAt& o = pub().wireOverride.at;
    switch (gOverrideKind) {
    case 0: *out = o; break;
    case 1: out->color = o.color; break;
    case 2: out->style = o.style; break;
    case 3: out->width = o.width; break;
    default: break;
    }
    return out;
}

// Blends linearly between neighbours of seven colours, which span six equal intervals of v from 0
// to 1. For v = 0.25, x is 1.5, so entries 1 and 2 are mixed half and half into {254, 203, 0}.
_Dcolor* diRainbowColor(_Dcolor* out, double v)
{
    if (!out)
        return out;
    // NaN takes the first colour: it would index the table nowhere.
    if (!(v > 0)) {
        *out = kRainbow[0];
        return out;
    }
    // This must come before the table lookup: v = 1 would give i = 6, and entry i + 1 lies past
    // the end.
    if (v >= 1) {
        *out = kRainbow[6];
        return out;
    }
    const double x = 6 * v;
    const int i = int(std::floor(x));
    const double f = x - i;
    const _Dcolor &a = kRainbow[i], &b = kRainbow[i + 1];
    // The two products are truncated separately, so mixing 255 with 255 at one half gives 254.
    auto mix = [f](uint8_t lo, uint8_t hi) { return uint8_t(int(hi * f) + int(lo * (1 - f))); };
    *out = {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
    return out;
}

// With a frame, the direction is first compared with the frame's axes after the model transform,
// then untransformed with the plain axes. Without a frame only the plain axes are tried, in their
// bright colours. A null dir gets the colour for other directions, and either output may be null.
int diDirColor(const double dir[3], const _Dmatrix3* frame, int* index, _Dcolor* color)
{
    AxisColor found = kOtherDirection;
    bool dark = false;
    if (dir && frame) {
        const _Dmatrix3& m = pub().modelMat;
        float p[3] = {float(dir[0]), float(dir[1]), float(dir[2])};
        diXformPt3(&m, p);
        // The transform treats p as a point, so the matrix's translation is taken off again to
        // leave a direction.
        for (int r = 0; r < 3; ++r)
            p[r] -= float(m.m[r][3]);
        int match = -1;
        // The frame's axes are its columns. Magnitudes are compared, so a direction and its
        // opposite give the same result, and the first matching axis wins.
        for (int a = 0; a < 3 && match < 0; ++a) {
            bool all = true;
            for (int r = 0; r < 3; ++r)
                all = all && std::fabs(p[r]) - std::fabs(frame->m[r][a]) < kAxisTolerance;
            if (all)
                match = a;
        }
        if (match >= 0) {
            found = kAxes[match];
        } else if (const int a = plainAxis(dir); a >= 0) {
            found = kAxes[a];
            dark = true;
        }
    } else if (dir) {
        if (const int a = plainAxis(dir); a >= 0)
            found = kAxes[a];
    }
    if (index)
        *index = found.index;
    if (color)
        *color = dark ? found.dark : found.bright;
    return 0;
}

// fastEcho[4] chooses between fading and brightening, with fastEcho[1] as the amount. When fading,
// 255 keeps the transparency and 0 sets it to 100. When brightening, the amount is added to each
// front channel and capped, so 200 + 80 becomes 255.
int diFastEchoSetFaceAt(DshadeAt* at)
{
    if (!at)
        return 0;
    const YkDispPubVars& v = pub();
    const int amount = v.fastEcho[1];
    if (v.fastEcho[4]) {
        const double a = amount / 255.0;
        at->transparency = uint8_t(int(at->transparency * a + (1 - a) * 100));
    } else {
        for (uint8_t* c : {&at->frontColor.r, &at->frontColor.g, &at->frontColor.b})
            *c = uint8_t(std::min(*c + amount, 255));
    }
    at->backColor = at->frontColor;
    return 0;
}

int diStrEvt(void* a, void* b, void* c)
{
    YkDispPubVars& v = pub();
    if (v.eventTable.strEvent)
        v.eventTable.strEvent(a, b, c);
    return 0;
}

// Only the shift key is handled. It answers 1 when no point input is active, and 0 both for other
// keys and after the event was passed on.
int diKeyEvt(void*, long long b, int key, void*)
{
    if (key != kShiftKey)
        return 0;
    if (!TgDspPtrs.pointInputActive || TgDspPtrs.pointInputActive() == 0)
        return 1;
    // Writable arrays, because the handler's arguments are not pointers to const and a string
    // literal could not be passed.
    static char clicked[] = "PntShiftClicked";
    static char pressed[] = "PntShiftPress";
    YkDispPubVars& v = pub();
    if (v.eventTable.strEvent)
        v.eventTable.strEvent(nullptr, nullptr, uint32_t(b) ? clicked : pressed);
    return 0;
}

int diTravExit(void*, void*, int id)
{
    if (id == pub().travId) {
        TgEscapeFlag = 1;
        TgEchoEscaped = 1;
    }
    return 0;
}

int diRevVis()
{
    YkDispPubVars& v = pub();
    // Steps down and wraps, so 0 becomes 1 and 1 becomes 0. The message below describes the new
    // state.
    v.revVis = v.revVis - 1 < 0 ? 1 : v.revVis - 1;
    v.drawMode = 1;
    const DwireAt at{0, TgColorEnv.highlight, 0, 1};
    if (v.devTable.setAttributes)
        v.devTable.setAttributes(&at);
    const float where[2] = {10, 25};
    if (v.devTable.text)
        v.devTable.text(where, v.revVis == 0 ? "Unblanked entities are shown" : "Blanked entities are shown");
    return 0;
}

int diBoxDraw(const float p0[3], const float p1[3])
{
    YkDispPubVars& v = pub();
    if (v.devMode != 0 || !p0 || !p1 || !v.primTable.line3)
        return 0;
    const float* c[2] = {p0, p1};
    // Bit a of the corner number picks p0 or p1 for coordinate a: corner 5, binary 101, takes x
    // and z from p1 and y from p0.
    auto corner = [&](int bits, float out[3]) {
        for (int a = 0; a < 3; ++a)
            out[a] = c[(bits >> a) & 1][a];
    };
    // Each edge joins two corners that differ in one coordinate.
    for (int bits = 0; bits < 8; ++bits)
        for (int a = 0; a < 3; ++a) {
            // An edge is drawn only from the corner whose bit is clear, which gives each of the 12
            // edges once instead of twice.
            if (bits & (1 << a))
                continue;
            _Dline3 edge{};
            edge.head.flags = 1;  // attributes already current
            corner(bits, edge.p1);
            corner(bits | (1 << a), edge.p2);
            v.primTable.line3(0, &edge);
        }
    return 0;
}

namespace {

// Minima and maxima over n vertices `stride` floats apart, in `dims` axes.
void boxOf(int n, const float* first, int stride, int dims, float* min, float* max)
{
    // With no vertices or a null array these values stay, leaving min above max as the sign of an
    // empty box.
    for (int a = 0; a < dims; ++a) {
        min[a] = 1e12f;
        max[a] = -1e12f;
    }
    for (int i = 0; first && i < n; ++i)
        for (int a = 0; a < dims; ++a) {
            const float x = first[size_t(i) * stride + a];
            min[a] = std::min(min[a], x);
            max[a] = std::max(max[a], x);
        }
}

}  // namespace

int diGetBbox(int n, const float* points, float min[3], float max[3])
{
    boxOf(n, points, 3, 3, min, max);
    return 0;
}

// The points still have three coordinates each; z is stepped over and not measured.
int diGetBbox2(int n, const float* points, float min[2], float max[2])
{
    boxOf(n, points, 3, 2, min, max);
    return 0;
}

int diGetFctBbox(int n, const float* facets, float min[3], float max[3])
{
    // Three vertices a facet, each position then normal.
    boxOf(n > 0 ? 3 * n : n, facets, 6, 3, min, max);
    return 0;
}

double diGetScreenSymbTextWidth(const char* text)
{
    return glFontGetAdvance(TQ_SYSTEM_FONT, TgDefaultFontSize, text);
}

int diDeviceScreenDPI()
{
    int w = 0, h = 0, wmm = 0, hmm = 0;
    PlScreenSize(&w, &h);
    PlScreenSizeMM(&wmm, &hmm);
    // The platform layer never reports 0 mm; a broken one still gets no division by 0.
    if (wmm <= 0 || hmm <= 0)
        return PlScreenDpi();
    // Pixels per millimetre times 25.4, truncated. 1920 pixels on 500 mm give 97 and 1080 on 300
    // mm give 91; the smaller, 91, is returned.
    const int dpiX = int(float(w) / float(wmm) * float(kMmPerInch));
    const int dpiY = int(float(h) / float(hmm) * float(kMmPerInch));
    return std::min(dpiX, dpiY);
}

float diDeviceScreenPixelRatio() { return 1.0f; }

// Blocks the calling thread; zero or a negative count returns at once.
int diPauseSec(int seconds)
{
    if (seconds > 0)
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
    return 0;
}
