// The display configuration: every "Tq." key the start-up reads, with its
// form, its rule and the setting it writes, in the order they are read. The
// start values of the settings are their initial values here; an absent key
// leaves a setting where it is.
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>

#include <morvel/core.h>
#include <morvel/disp/callbacks.h>
#include <morvel/disp/config.h>
#include <morvel/disp/glmodes.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/level.h>

#include "prim/prim.h"
#include "startup_internal.h"

// Start-up reads the display settings by walking kSettings from top to bottom. TqDispCfgInit
// passes a plain row to apply, which reads the key, adjusts the value and stores it through a
// typed target; a Step row calls its own function instead. The background takes a separate path:
// TgEnvDsp and TgBkgdImage are filled from the keys or from a host's record, and TqDispBgInit then
// hands the colours to diColorInit and looks for the image.
int32_t TgDispHiddenFade = 0;
int32_t TgDispHiddenStyle = 0;
int32_t TgAntiAliasLevel = 0;
double TgInqRetTol = 1e-5;
// Stays 0 when the key is absent: the limits 0.1 to 4.0 in the table apply to a value that was
// read, not to the start value.
double TgDynSensitivity = 0;
int32_t TgAltClipMethod = 0;
int32_t TgShadeEdgeDisp = 1;
int32_t TgCdOutOfScopeDisp = 1;
uint8_t TgCdOutOfTargetScope = 1;
uint8_t TgCdOutOfTargetScopeTrans = 1;
int32_t TgZoomAtCursor = 1;
int32_t TgWireImgQuality = 10;
int32_t TgHilightMode = 0;
int32_t TgShEdgColor = 0;
int32_t TgDspAnimateView = 0;
uint8_t TgEdgeThickness = 1;
int32_t TgDispTransIcon = 1;
int32_t TgDispSketchGrey = 1;
int32_t TgVCurveNum = 1;
int32_t TgUCurveNum = 1;
int32_t TgDispDegradeEnable = 2;
double TgDispDegradeTime = 0.2;
int32_t TgToggleTransVal = 80;

// visualEnvReset writes a four-byte integer at byte 24 here and at byte 4 of the debug block; the
// alignment puts both on an integer boundary.
alignas(4) uint8_t TgVisualEnv[32];
alignas(4) uint8_t TgVisualDbgEnv[16];
TsColorEnv TgEnvDsp;
TsBkgdImage TgBkgdImage = {"", 0, 1, 0.0};

namespace kernel {
int gWindowRepairMode = kRepairQuickFill;
float gDefaultAspect = 0.76f;
}  // namespace kernel

namespace {

// The built-in colours. TgColorEnv is constant-initialised with them, so
// this copy, made during dynamic initialisation, sees them before anything
// can change the current colours.
const TsColorEnv kColorTemplate = TgColorEnv;

constexpr int kLineStyleCount = 16;
constexpr int kPaletteSize = 32;

// ---- The table --------------------------------------------------------------

enum class Form : uint8_t { YesNo, Number, Integer, Option, Step };
enum class Sink : uint8_t { Int, Byte, Float, Double, IntSetter };

// The sink names the real type behind the void pointer, and store casts by it. An IntSetter target
// uses the setter and has a null pointer; the other sinks are the reverse.
struct Target {
    Sink sink;
    void* p;
    int (*setter)(int);
};
// The overloads choose the sink from the pointer's type, so a table row cannot pair a setting with
// the wrong width.
Target to(int32_t* p) { return {Sink::Int, p, nullptr}; }
Target to(uint8_t* p) { return {Sink::Byte, p, nullptr}; }
Target to(float* p) { return {Sink::Float, p, nullptr}; }
Target to(double* p) { return {Sink::Double, p, nullptr}; }
Target through(int (*setter)(int)) { return {Sink::IntSetter, nullptr, setter}; }

// Marks a value that was not given, which leaves 0 free as a real one. NaN is unequal even to
// itself, so test for it with isnan, not with ==.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// A value read is made whole (when asked), shifted, then clamped to lo..hi
// or, with rejectOutside, dropped outside it. For an option, "absent" also
// covers a value that names none of the options.
struct Setting {
    const char* key;
    Form form;
    Target target;
    const char* options = nullptr;
    int (*step)(int readBackground) = nullptr;
    bool whole = false;
    double shift = 0;
    double lo = -HUGE_VAL, hi = HUGE_VAL;
    bool rejectOutside = false;
    // Stored as it stands, without the shift or the limits, so it is written in the setting's own
    // terms.
    double absent = kNone;
    // Stored before the key is read, so it remains when the key is missing or its value is
    // rejected.
    double preset = kNone;

    // Each modifier returns a changed copy, which lets the table chain them on a temporary.
    Setting integral() const { Setting s = *this; s.whole = true; return s; }
    Setting minusOne() const { Setting s = *this; s.shift = -1; return s; }
    Setting clamp(double l, double h) const { Setting s = *this; s.lo = l; s.hi = h; return s; }
    Setting onlyWithin(double l, double h) const
    {
        Setting s = clamp(l, h);
        s.rejectOutside = true;
        return s;
    }
    Setting whenAbsent(double v) const { Setting s = *this; s.absent = v; return s; }
    Setting presetTo(double v) const { Setting s = *this; s.preset = v; return s; }
};

Setting yesNo(const char* key, Target t) { return {key, Form::YesNo, t}; }
Setting number(const char* key, Target t) { return {key, Form::Number, t}; }
Setting integer(const char* key, Target t) { return {key, Form::Integer, t}; }
Setting option(const char* key, const char* options, Target t)
{
    Setting s{key, Form::Option, t};
    s.options = options;
    return s;
}
Setting step(const char* key, int (*fn)(int))
{
    // The empty target has a null pointer, so a Step row must not reach store; TqDispCfgInit keeps
    // it away from apply.
    Setting s{key, Form::Step, {}};
    s.step = fn;
    return s;
}

// Keeps a conversion to int defined whatever the configuration holds.
int toInt(double v)
{
    // The limits are tested before the cast because converting an out-of-range double to int is
    // undefined.
    if (v >= double(INT_MAX)) return INT_MAX;
    if (v <= double(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

void store(const Target& t, double v)
{
    switch (t.sink) {
    case Sink::Int: *static_cast<int32_t*>(t.p) = toInt(v); break;
    // Only the low byte of an integer is kept ("Tq.VisPixelLighting").
    case Sink::Byte: *static_cast<uint8_t*>(t.p) = static_cast<uint8_t>(static_cast<unsigned>(toInt(v))); break;
    // The value is brought into float range first, since a double beyond it has no defined
    // conversion.
    case Sink::Float: *static_cast<float*>(t.p) = static_cast<float>(std::fmax(-FLT_MAX, std::fmin(FLT_MAX, v))); break;
    case Sink::Double: *static_cast<double*>(t.p) = v; break;
    case Sink::IntSetter: t.setter(toInt(v)); break;
    }
}

// False means there is nothing to apply: the key is absent or unreadable, the number is not
// finite, or no listed option is named. The output counts only after true, as a failed option read
// has already written 0 to it.
bool readValue(const Setting& s, double* v)
{
    int i = 0;
    switch (s.form) {
    case Form::YesNo:
        if (TqConfigYesOrNo(s.key, &i) != 0) return false;
        *v = i;
        return true;
    case Form::Number:
        // A value that is not finite would make every rule below meaningless.
        return TqConfigVal(s.key, v) == 0 && std::isfinite(*v);
    case Form::Integer:
        if (TqConfigInt(s.key, &i) != 0) return false;
        *v = i;
        return true;
    case Form::Option:
        // Options count from 1 in the order of the list, and 0 stands for no match. That is why
        // rows wanting a zero-based value add minusOne.
        i = TqConfigOpt(s.key, s.options);
        *v = i;
        return i != 0;
    case Form::Step:
        break;
    }
    return false;
}

// For "Tq.HiddLineStyle", 3.7 is cut to 3, shifted to 2 and stored; 20 becomes 19 and is clamped
// to 15.
void apply(const Setting& s)
{
    if (!std::isnan(s.preset))
        store(s.target, s.preset);
    double v = 0;
    if (!readValue(s, &v)) {
        if (!std::isnan(s.absent))
            store(s.target, s.absent);
        return;
    }
    if (s.whole)
        v = std::trunc(v);
    // The shift comes before the range test, so lo and hi are limits on the stored value, not on
    // the number in the configuration.
    v += s.shift;
    if (v < s.lo || v > s.hi) {
        // Leaves the setting as it was: an edge thickness of 7 is dropped and the preset 1 stays.
        if (s.rejectOutside)
            return;
        v = v < s.lo ? s.lo : s.hi;
    }
    store(s.target, v);
}

// ---- Keys that are not one plain value --------------------------------------

int readAperSize(int)
{
    // By option index; 0 (absent or no option named) gives large.
    constexpr double kApertures[] = {0.0215, 0.0025, 0.01, 0.0215};
    int index = TqConfigOpt("Tq.AperSize", "small,medium,large");
    // Guards the four-entry array against an index outside it.
    if (index < 0 || index > 3)
        index = 0;
    diSetPickAper(kApertures[index]);
    return 0;
}

int readDisplayLevel(int)
{
    // A cap the host set before the start-up wins.
    if (TgDisplayLevelConfig != 0)
        return 0;
    double v = 0;
    if (TqConfigVal("Tq.DisplayLevel", &v) != 0)
        return 0;
    // 1, 2 and 3 give 15, 20 and 32. Another value, such as 1.5, gives 0, the same as no cap.
    TgDisplayLevelConfig = v == 1 ? 15 : v == 2 ? 20 : v == 3 ? 32 : 0;
    return 0;
}

// The name comes from the host's default-sheet hook, then the key, then the name already held.
int readPaperSizes(int)
{
    // Points at the shared name buffer itself, so a path found below replaces the stored name in
    // place.
    char* sheet = prim::sheetFileName();
    char name[256];
    if (TgDspPtrs.useDefaultSheet && TgDspPtrs.useDefaultSheet() != 0)
        TqStrCpy(name, "DEF_SHEET", sizeof name);
    else if (TqConfigString("Tq.PaperSizes", sizeof name, name) != 0)
        TqStrCpy(name, sheet, sizeof name);

    if (!TqStrIsBlank(name)) {
        // A found path too long for the sheet name counts as not found: cut,
        // it would name another file.
        if (TqPathFindIn(name, sizeof name, "supp", 1) &&
            TqStrByteLen(name) <= prim::kSheetFileNameSize)
            TqStrCpy(sheet, name, prim::kSheetFileNameSize);
        else
            TqErrLogNum(TqDispErrID(), kernel::kAlertSheetNotFound, "", 0);
    }
    // Among the Step functions, this is the one that can return non-zero and so end TqDispCfgInit
    // early.
    return diLoadSheetSize(sheet) != 0 ? 1 : 0;
}

int readBackground(int readKeys)
{
    if (readKeys)
        TqDispBgInit(1);
    return 0;
}

int readEdgeColor(int)
{
    // Cleared first, so reading again without the key switches the edge colour off. A colour
    // outside the palette also leaves 0.
    TgShEdgColor = 0;
    if (!TqConfigYes("Tq.UseEdgeColor"))
        return 0;
    // The setting indexes the palette.
    int color = TqConfigColor("Tq.EdgeColor");
    if (color >= 0 && color < kPaletteSize)
        TgShEdgColor = color;
    return 0;
}

// The rows are built during dynamic initialisation, so TqDispCfgInit must not be called from
// another file's static initialiser.
const Setting kSettings[] = {
    step("Tq.AperSize", readAperSize),
    number("Tq.HiddLineFade", to(&TgDispHiddenFade)).integral(),
    // An index into the line styles.
    number("Tq.HiddLineStyle", to(&TgDispHiddenStyle)).integral().minusOne().clamp(0, kLineStyleCount - 1),
    number("Tq.AntiAliasLevel", to(&TgAntiAliasLevel)).integral().minusOne(),
    number("Tq.AspectRatio", to(&kernel::gDefaultAspect)),
    number("Tq.InqRetTol", to(&TgInqRetTol)),
    step("Tq.DisplayLevel", readDisplayLevel),
    number("Tq.DynSensitivity", to(&TgDynSensitivity)).clamp(0.1, 4.0),
    yesNo("Tq.AltClipMethod", to(&TgAltClipMethod)),
    yesNo("Tq.ShadeEdgeDisp", to(&TgShadeEdgeDisp)),
    yesNo("Tq.ShadeFaceGhosting", to(&TgCdOutOfScopeDisp)),
    yesNo("Tq.MarkOutOfTargetScope", to(&TgCdOutOfTargetScope)),
    yesNo("Tq.MarkOutOfTargetScopeTrans", to(&TgCdOutOfTargetScopeTrans)),
    yesNo("Tq.VisDropShadowDisp", to(&TgVisualEnv[13])),
    yesNo("Tq.VisDecalDisp", to(&TgVisualEnv[3])),
    yesNo("Tq.VisMaterialDisp", to(&TgVisualEnv[1])),
    number("Tq.VisPixelLighting", to(&TgVisualEnv[2])).integral().minusOne(),
    option("Tq.ZoomPoint", "center,cursor", to(&TgZoomAtCursor)).minusOne().whenAbsent(1),
    integer("Tq.WireImgQuality", to(&TgWireImgQuality)).clamp(0, 10),
    step("Tq.PaperSizes", readPaperSizes),
    option("Tq.WindowRepair", "drawBkgd,standard,quickFill,dblBuffer", to(&kernel::gWindowRepairMode)),
    step("background keys", readBackground),
    option("Tq.HilightMode", "color,texture,edge", to(&TgHilightMode)).minusOne().whenAbsent(0),
    step("Tq.UseEdgeColor", readEdgeColor),
    yesNo("Tq.AnimateView", to(&TgDspAnimateView)).presetTo(0),
    integer("Tq.EdgeThickness", to(&TgEdgeThickness)).onlyWithin(1, 4).presetTo(1),
    yesNo("Tq.CnsTransIcon", to(&TgDispTransIcon)).presetTo(1),
    yesNo("Tq.PrfDispGrey", to(&TgDispSketchGrey)).presetTo(1),
    integer("Tq.Timeout", through(diSetMotionTimeout)).clamp(10, 2000),
    integer("Tq.VCurveNum", to(&TgVCurveNum)),
    integer("Tq.UCurveNum", to(&TgUCurveNum)),
    integer("Tq.DegradeEnable", to(&TgDispDegradeEnable)),
    number("Tq.DegradeTime", to(&TgDispDegradeTime)),
    integer("Tq.TransDefVal", to(&TgToggleTransVal)),
};

// ---- Background -------------------------------------------------------------

void readRgb(const char* key, _Dcolor* color)
{
    int r = 0, g = 0, b = 0;
    // The colour is replaced only when the read succeeds; an absent key leaves the present one.
    if (TqConfigRGB(key, &r, &g, &b) == 0)
        *color = _Dcolor{uint8_t(r), uint8_t(g), uint8_t(b)};
}

void readBackgroundKeys()
{
    readRgb("Tq.GfxBkgdColor", &TgEnvDsp.background);
    readRgb("Tq.GradientColorSW", &TgEnvDsp.cornerSW);
    readRgb("Tq.GradientColorSE", &TgEnvDsp.cornerSE);
    readRgb("Tq.GradientColorNE", &TgEnvDsp.cornerNE);
    readRgb("Tq.GradientColorNW", &TgEnvDsp.cornerNW);
    int yes = 0;
    if (TqConfigYesOrNo("Tq.GradientBkgd", &yes) == 0)
        TgEnvDsp.gradient = uint8_t(yes != 0);

    // Read into a local buffer so that a failed read cannot disturb the stored name.
    char name[sizeof TgBkgdImage.name];
    if (TqConfigString("Tq.BkgdImageName", sizeof name, name) == 0) {
        std::memcpy(TgBkgdImage.name, name, sizeof name);
        // Naming an image is enough to switch it on; "Tq.BkgdImageOn" is consulted only then and
        // can switch it off again.
        TgBkgdImage.on = 1;
        if (TqConfigYesOrNo("Tq.BkgdImageOn", &yes) == 0)
            TgBkgdImage.on = uint8_t(yes != 0);
    } else {
        TgBkgdImage.on = 0;
    }
    int mode = TqConfigOpt("Tq.BkgdImageMode", "center,tile,stretch,fixed-x,fixed-y");
    // Modes run from 1 (center) to 5 (fixed-y), and an absent or unknown mode becomes center.
    TgBkgdImage.mode = mode != 0 ? mode : 1;
    double size = 0;
    if (TqConfigVal("Tq.BkgdImageSize", &size) == 0 && std::isfinite(size))
        TgBkgdImage.size = size;
}

// A background image that is not where its name says is looked for by its
// file part along the search path; not found, it is dropped.
void findBackgroundImage()
{
    if (!TgBkgdImage.on || TgBkgdImage.name[0] == '\0' || TqFileExists(TgBkgdImage.name))
        return;
    char found[sizeof TgBkgdImage.name];
    if (TqPathName(TgBkgdImage.name, found, sizeof found) == 0 && DmPathFind(found, sizeof found)) {
        // Both buffers have the same size, so the whole copy fits.
        std::memcpy(TgBkgdImage.name, found, sizeof found);
        return;
    }
    // Logged before the name is emptied, because the message prints it.
    TqErrLogFmt(TqDispErrID(), kernel::kAlertBkgdImageNotFound, "%s", 0, TgBkgdImage.name);
    TgBkgdImage.name[0] = '\0';
}

}  // namespace

namespace kernel {

void visualEnvReset()
{
    std::memset(TgVisualEnv, 0, sizeof TgVisualEnv);
    for (int byte : {0, 1, 3, 12, 14, 15, 17, 18, 19, 20})
        TgVisualEnv[byte] = 1;
    TgVisualEnv[16] = 2;
    // Copied bytewise, as the block is an array of bytes and the integer spans four of them.
    const int32_t one = 1;
    std::memcpy(&TgVisualEnv[24], &one, sizeof one);

    std::memset(TgVisualDbgEnv, 0, sizeof TgVisualDbgEnv);
    std::memcpy(&TgVisualDbgEnv[4], &one, sizeof one);
    TgVisualDbgEnv[11] = TgVisualDbgEnv[12] = 1;
}

// Copies the template and not TgColorEnv, which may have changed since load. The template is
// defined earlier in this file, so it is ready when kStartValues calls this.
void envDspReset() { TgEnvDsp = kColorTemplate; }

}  // namespace kernel

namespace {
// The settings hold their start values from load.
[[maybe_unused]] const bool kStartValues = (kernel::visualEnvReset(), kernel::envDspReset(), true);
}  // namespace

// A failing step returns 1 at once: rows before it keep what they wrote, and rows after it are not
// read.
int TqDispCfgInit(int readBackgroundKeys)
{
    for (const Setting& s : kSettings) {
        if (s.form != Form::Step)
            apply(s);
        else if (s.step(readBackgroundKeys) != 0)
            return 1;
    }
    return 0;
}

// Keys come first, because diColorInit and the image search work on what they leave. With readKeys
// 0 the values already in TgEnvDsp and TgBkgdImage are used, as TqDispBgSet needs.
int TqDispBgInit(int readKeys)
{
    if (readKeys)
        readBackgroundKeys();
    diColorInit(&TgEnvDsp);
    findBackgroundImage();
    return 0;
}

void TqDispBgGet(TsDispBkgd* record)
{
    if (!record)
        return;
    // Marks the record as filled; TqDispBgSet ignores one with 0 here.
    record->valid = 1;
    // Bit 0 is the gradient and bit 1 the image, so both together give 3. TqDispBgSet unpacks the
    // same bits.
    record->flags = uint8_t((TgBkgdImage.on ? 2 : 0) | (TgEnvDsp.gradient ? 1 : 0));
    record->background = TgEnvDsp.background;
    record->cornerSW = TgEnvDsp.cornerSW;
    record->cornerSE = TgEnvDsp.cornerSE;
    record->cornerNE = TgEnvDsp.cornerNE;
    record->cornerNW = TgEnvDsp.cornerNW;
    record->imageMode = uint8_t(TgBkgdImage.mode);
    record->imageSize = TgBkgdImage.size;
    std::memcpy(record->imageName, TgBkgdImage.name, sizeof record->imageName);
}

void TqDispBgSet(const TsDispBkgd* record)
{
    if (!record || record->valid == 0)
        return;
    TgEnvDsp.gradient = record->flags & 1;
    TgBkgdImage.on = (record->flags >> 1) & 1;
    TgEnvDsp.background = record->background;
    TgEnvDsp.cornerSW = record->cornerSW;
    TgEnvDsp.cornerSE = record->cornerSE;
    TgEnvDsp.cornerNE = record->cornerNE;
    TgEnvDsp.cornerNW = record->cornerNW;
    // The host's name need not be terminated.
    std::memcpy(TgBkgdImage.name, record->imageName, sizeof TgBkgdImage.name - 1);
    // The copy stops one byte short, and this terminator fills the last place.
    TgBkgdImage.name[sizeof TgBkgdImage.name - 1] = '\0';
    TgBkgdImage.mode = record->imageMode;
    TgBkgdImage.size = record->imageSize;
    // The 0 matters: reading the keys here would overwrite the values just taken from the record.
    TqDispBgInit(0);
}
