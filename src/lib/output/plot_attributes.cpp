// The attribute mapping of the plot settings and the rules the vector plot
// devices share.
#include <morvel/disp/globals.h>
#include <morvel/disp/plot_devices.h>
#include <morvel/disp/utilities.h>
#include <morvel/disp/vars.h>

#include <cmath>
#include <cstring>
#include <strings.h>

#include "kernel/hier_walk.h"
#include "kernel/kernel.h"
#include "output/plot_internal.h"
#include "prim/prim.h"

namespace {

// The table entry when it lies inside the table and is above 0: only then
// does it replace a value.
template <size_t N>
bool entry(const int32_t (&table)[N], int index, int* out)
{
    if (index < 0 || index >= int(N) || table[index] <= 0)
        return false;
    *out = table[index];
    return true;
}

// Splits a step order such as 213 into 2, 1 and 3. Only the six permutations of 1, 2 and 3 pass;
// for another number digits stays unwritten, so the caller must leave before reading it.
bool knownOrder(int order, int digits[3])
{
    static const int kOrders[] = {123, 132, 213, 231, 312, 321};
    for (int o : kOrders)
        if (o == order) {
            digits[0] = order / 100;
            digits[1] = order / 10 % 10;
            digits[2] = order % 10;
            return true;
        }
    return false;
}

// Replaces an out-of-range value by the fallback instead of moving it to the nearest end: with
// count 17 and fallback 0, a style of 17 becomes 0, not 16.
int clampTo(int value, int count, int fallback)
{
    return value >= 0 && value < count ? value : fallback;
}

}  // namespace

namespace output {

int paletteCount()
{
    // Entry 0 is no palette colour of the plot; 1 to 31 are.
    const int n = TgColorEnv.count;
    // Host counts outside the range are held to it, so 40 gives 31 and -1 gives 0, and loops up to
    // the result stay within entries 1 to 31.
    return n < 0 ? 0 : n > 31 ? 31 : n;
}

}  // namespace output

// Runs three steps in the order the settings give, each one looking up two attributes by the
// third. Results chain: with order 213 the style may first replace the colour, and the colour step
// then reads that new colour. Missing pointers, plain output and an unknown order leave the values
// as they were, and the answer is 0 in these cases too.
int diPlotMapAttributes(int* colour, int* style, int* width)
{
    const TsPlotParam& s = TgPlotParam;
    if (!colour || !style || !width || s.plainOutput)
        return 0;
    int digits[3];
    if (!knownOrder(s.attrMapOrder, digits))
        return 0;
    // Inside the mapping a style counts from 1.
    int st = *style + 1;
    for (int step : digits) {
        // Both lookups of a step read the value the step is named after,
        // which the step itself leaves alone.
        if (step == 1) {
            const int c = *colour;
            entry(s.colorToStyle, c, &st);
            entry(s.colorToWidth, c, width);
        } else if (step == 2) {
            const int key = st;
            // The key is the style counted from 1, so style 0 reads styleToColor[1]. Values in the
            // style tables count the same way: a colorToStyle entry of 3 ends as style 2.
            entry(s.styleToColor, key, colour);
            entry(s.styleToWidth, key, width);
        } else {
            const int w = *width;
            entry(s.widthToColor, w, colour);
            entry(s.widthToStyle, w, &st);
        }
    }
    *style = st - 1;
    return 0;
}

namespace output {

int paletteIndexOf(_Dcolor c)
{
    const TsColorEnv& env = TgColorEnv;
    const int n = paletteCount();
    for (int i = 1; i <= n; ++i) {
        const _Dcolor& p = env.palette[i];
        // The comparison is exact on red, green and blue, and with duplicate colours the lowest
        // index wins.
        if (p.r == c.r && p.g == c.g && p.b == c.b)
            return i;
    }
    return 0;
}

PlotWire plotWire(const DwireAt& at)
{
    return plotWire(at, paletteIndexOf(at.color));
}

PlotWire plotWire(const DwireAt& at, int colorIndex)
{
    // Values beyond the range are replaced before the mapping, so the lookups start from usable
    // keys. A width of 7 or more starts as 1, which means that a final width of 7 can come only
    // from the host tables.
    PlotWire w{colorIndex, at.style >= kPlotStyles ? 0 : int(at.style), at.width >= 7 ? 1 : int(at.width)};
    diPlotMapAttributes(&w.color, &w.style, &w.width);
    // Host tables may name anything; the devices' own tables end here.
    w.color = clampTo(w.color, kPenMapEntries, 0);
    w.style = clampTo(w.style, kPlotStyles, 0);
    w.width = clampTo(w.width, kPlotWidths, 1);
    return w;
}

// Matches "ESC" anywhere, even inside a word: "escE" becomes the escape character and "E", and
// "DESC" becomes "D" and the escape character. A null text gives an empty string, and the text
// needs no terminator within size.
std::string plotEscapes(const char* text, size_t size)
{
    std::string out;
    const size_t n = text ? strnlen(text, size) : 0;
    for (size_t i = 0; i < n; ++i) {
        if (i + 3 <= n && strncasecmp(text + i, "ESC", 3) == 0) {
            out += char(kPlotEscape);
            // Skips two letters here, and the loop's own increment skips the third.
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

double plotPenWidth(int width)
{
    const TsPlotParam& s = TgPlotParam;
    // A width outside 1 to 7 uses the first pen. With factor 1, penWidths[2] 0.35 and unit scale
    // 2, width 3 gives 0.7.
    const int w = width >= 1 && width <= 7 ? width : 1;
    return s.penWidthFactor * s.penWidths[w - 1] * s.unitScale;
}

// Must not run twice without a restore between, since the second call would save the plot's step
// as the one to put back.
void ArcStepSave::hold(double plotStep)
{
    YkDispPubVars& v = kernel::pub();
    saved = v.printArcStep;
    held = true;
    v.printArcStep = float(plotStep);
}

void ArcStepSave::restore()
{
    if (held)
        kernel::pub().printArcStep = saved;
    // Clearing the flag makes a second restore do nothing, so the failure path and the close may
    // both call it.
    held = false;
}

void plotAbandon(FILE*& file, ArcStepSave& arcStep)
{
    if (file)
        std::fclose(file);
    // The caller's pointer is cleared through the reference, which is how later entries see that
    // nothing is open.
    file = nullptr;
    arcStep.restore();
}

bool plotClipOn()
{
    return TgPlotParam.marginSwitch2 != 0;
}

namespace {
// One note shared by all devices. plotEntry clears it before the body and takes it afterwards, so
// it speaks for a single entry.
bool nonFiniteSeen = false;
}  // namespace

void plotNoteNonFinite()
{
    nonFiniteSeen = true;
}

bool plotTakeNonFinite()
{
    const bool seen = nonFiniteSeen;
    nonFiniteSeen = false;
    return seen;
}

// A noted piece overrides ok and is logged once per entry, however many pieces were left out.
bool plotAnswerNonFinite(bool ok)
{
    if (!plotTakeNonFinite())
        return ok;
    kernel::logAlert(kAlertPlotNonFinite);
    return false;
}

// Tests finiteness only; zero and negative settings pass.
bool plotSettingsFinite(const TsPlotParam& s)
{
    const double values[] = {s.paperWidth,     s.paperHeight, s.userWidth,       s.userHeight, s.plotterUnit,
                             s.unitScale,      s.penWidthFactor, s.dashFactor,   s.penChangeLength, s.arcStep,
                             s.windowRect[0],  s.windowRect[1], s.windowRect[2], s.windowRect[3]};
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    for (double w : s.penWidths)
        if (!std::isfinite(w))
            return false;
    return true;
}

bool plotFitsInt(double v, int& out)
{
    constexpr double kLow = -2147483648.0, kHigh = 2147483648.0;
    // The upper bound is exclusive because 2147483648 is one above the largest int. Written as a
    // negation, the test also catches NaN, whose comparisons are false. out is left alone on
    // failure.
    if (!(v >= kLow && v < kHigh))
        return false;
    out = int(v);
    return true;
}

int plotClampInt(double v, int lo, int hi)
{
    // NaN fails v > lo and so lands on lo. Between the bounds the fraction is cut off: 7.9 within
    // 0 to 10 gives 7.
    if (!(v > lo))
        return lo;
    if (v >= hi)
        return hi;
    return int(v);
}

// On a point that is not finite a and b stay unwritten, so callers must test for DI_CLIP_REJECTED
// before using them.
int plotClip(const float p[2], const float q[2], float a[2], float b[2])
{
    if (!plotFinite(p) || !plotFinite(q)) {
        plotNoteNonFinite();
        return DI_CLIP_REJECTED;
    }
    if (!plotClipOn()) {
        a[0] = p[0], a[1] = p[1], b[0] = q[0], b[1] = q[1];
        return DI_CLIP_UNCHANGED;
    }
    const float rect[4] = {TgPlotArea.x0, TgPlotArea.x1, TgPlotArea.y0, TgPlotArea.y1};
    return diLineClip(p, q, rect, a, b);
}

void plotProject(const float xyz[3], float out[2])
{
    prim::project(kernel::pub(), xyz[0], xyz[1], xyz[2], out);
}

void plotFacetCorners(const float* facet, float corners[3][2])
{
    constexpr size_t kVertexFloats = 6;
    // Corners start at floats 0, 6 and 12; the three normal floats after each position are
    // skipped.
    for (size_t i = 0; i < 3; ++i)
        plotProject(facet + i * kVertexFloats, corners[i]);
}

bool plotHierWalk(double tolerance, int branching, const void* nodesArg, const void* pointsArg,
                  const std::function<bool(const float start[2])>& begin,
                  const std::function<bool(const float p[2], const float q[2])>& segment)
{
    const auto* nodes = static_cast<const DspHierNode*>(nodesArg);
    const auto* points = static_cast<const float*>(pointsArg);
    // The first node is read here already, so a record needs at least one node, and projecting
    // needs a current view.
    if (!nodes || !points || nodes[0].startPoint < 0 || !kernel::pub().curView)
        return false;
    float prev[2];
    plotProject(points + kernel::kHierPointFloats * size_t(nodes[0].startPoint), prev);
    if (!begin(prev))
        return false;
    bool failed = false;
    // Returning true from the callback stops the walk. The failed flag then tells a stop by
    // segment from a walk that reached its end.
    kernel::hierWalk(nodes, branching, tolerance, kernel::HierFault::EndsWalk, [&](int, int point) {
        float q[2];
        plotProject(points + kernel::kHierPointFloats * size_t(point), q);
        if (!segment(prev, q)) {
            failed = true;
            return true;
        }
        // Each segment starts where the one before ended, whether or not the clip left any of that
        // one.
        prev[0] = q[0];
        prev[1] = q[1];
        return false;
    });
    return !failed;
}

}  // namespace output
