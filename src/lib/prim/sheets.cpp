// The sheet-size file with the sheet table it fills, and the sheet outline
// that shows on screen where the plot sheet lies.
#include <morvel/core.h>
#include <morvel/disp/conversions.h>
#include <morvel/disp/dblbuffer.h>
#include <morvel/disp/definitions.h>
#include <morvel/disp/echo.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/maths.h>
#include <morvel/disp/plot_settings.h>
#include <morvel/disp/vars.h>

#include <cctype>
#include <cmath>
#include <cstring>

#include "kernel/kernel.h"
#include "prim/prim.h"

namespace {

constexpr int kAlertSheetFile = 178;
constexpr int kAlertSheetRecord = 179;
constexpr int kAlertSheetIndex = 182;

constexpr int kSheetRecordSize = 256;
constexpr int kNameSize = 16;
constexpr int kNameKept = 7;
constexpr int kNumberFields = 10;  // width, height, four borders, four margins
// Sizes are stored as floats, and neighbouring floats near 279 lie about 3e-5 apart, so at paper
// sizes this tolerance amounts to exact equality.
constexpr double kSizeTolerance = 1e-12;
constexpr float kSideGap = 1.0f;  // pixels between a printable side and its sheet side

struct Sheet {
    char name[kNameSize];
    float width, height;
    double borders[4];
    double margins[4];
};

Sheet sheets[kSheetCount] = {};

constexpr char kDefaultName[] = "A (H)";
constexpr float kDefaultWidth = 279.4f, kDefaultHeight = 215.9f;

// Labels of the sides (texts of "Disp.MSG"), by side: ymin, xmax, ymax, xmin.
constexpr int kSideLabels[2][4] = {{10, 9, 7, 8}, {8, 7, 9, 10}};
constexpr int kTextSheet = 11, kTextPrintable = 12, kTextOffsetSheet = 13, kTextOffsetPrintable = 14;

char sheetFile[prim::kSheetFileNameSize] = "DEF_SHEET";

void clearNames()
{
    // Resetting the name is enough to take an entry out of the count and the searches. Sizes,
    // borders and margins keep their old values until a record overwrites them.
    for (Sheet& s : sheets)
        s.name[0] = '\0';
}

// One record into entry e; 0, or 179 for a missing comma (the entry keeps
// what was read before it).
int parseSheet(const char* record, Sheet& e)
{
    const char* comma = std::strchr(record, ',');
    const size_t nameLength = comma ? size_t(comma - record) : std::strlen(record);
    const size_t kept = nameLength < size_t(kNameKept) ? nameLength : size_t(kNameKept);
    std::memcpy(e.name, record, kept);
    e.name[kept] = '\0';
    if (!comma)
        return kAlertSheetRecord;
    const char* field = comma + 1;
    const char* end = record + std::strlen(record);
    for (int k = 0; k < kNumberFields; ++k) {
        const bool last = k == kNumberFields - 1;
        // The last field runs to the end of the record, so a full record needs ten commas. The
        // search is bounded by end: for "A," field already equals end, the length is 0, and the
        // record is refused for its missing comma.
        const char* next = last ? end : static_cast<const char*>(std::memchr(field, ',', size_t(end - field)));
        if (!next)
            return kAlertSheetRecord;
        const double value = prim::fieldReal(field, next);
        if (k == 0)
            e.width = float(value);
        else if (k == 1)
            e.height = float(value);
        else if (k < 6)
            e.borders[k - 2] = value;
        else
            e.margins[k - 6] = value;
        field = next + 1;
    }
    return 0;
}

// Fills the table from entry 0 in record order and stops when it is full, leaving further records
// unread. A file that ends early is no error: the remaining entries keep the empty names from
// clearNames. A bad record ends the load with its alert, and the entries read before it stay.
int readSheetFile(FILE* file)
{
    char record[kSheetRecordSize];
    for (int i = 0; i < kSheetCount; ++i) {
        const prim::RecordRead got = prim::nextRecord(file, record, sizeof record);
        if (got == prim::RecordRead::End)
            return 0;
        if (got == prim::RecordRead::Failed)
            return 1;
        if (const int alert = parseSheet(record, sheets[i]))
            return kernel::refuse(alert);
    }
    return 0;
}

bool validIndex(int index) { return index >= 0 && index < kSheetCount; }

// Ignores case but needs both names to end together: "tabloid" finds "Tabloid", "Tab" does not.
// The table keeps at most seven characters of a name, so a longer one finds nothing. Of duplicates
// the first entry wins.
const Sheet* sheetNamed(const char* name)
{
    if (!name || !*name)
        return nullptr;
    for (const Sheet& s : sheets) {
        if (!s.name[0])
            continue;
        size_t i = 0;
        while (s.name[i] && name[i] &&
               std::tolower(static_cast<unsigned char>(s.name[i])) == std::tolower(static_cast<unsigned char>(name[i])))
            ++i;
        if (!s.name[i] && !name[i])
            return &s;
    }
    return nullptr;
}

void copyBordersOrMargins(const Sheet& s, int kind, double values[4])
{
    std::memcpy(values, kind == 0 ? s.borders : s.margins, 4 * sizeof(double));
}

// A unit factor that is no number or 0 would send every corner to infinity:
// it counts as 1.
double usableScale(double s) { return std::isfinite(s) && s != 0.0 ? s : 1.0; }

// The values come from diInqSheetLim as the images of two opposite corners, so after a turn xmin()
// can exceed xmax(): at 180 degrees about the origin, (-2, -1) and (2, 1) become (2, 1) and (-2,
// -1).
struct Rect {
    float v[4];  // x1, x2, y1, y2
    float xmin() const { return v[0]; }
    float xmax() const { return v[1]; }
    float ymin() const { return v[2]; }
    float ymax() const { return v[3]; }
};

// Whether a printable side lies apart from its sheet side, by side index
// ymin, xmax, ymax, xmin.
constexpr int kSideValue[4] = {2, 1, 3, 0};
bool sideApart(const Rect& inner, const Rect& outer, int side)
{
    const int k = kSideValue[side];
    // The limits from diInqSheetLim are whole pixels, so a difference of 1 still counts as the
    // same side and 2 is the first that counts as apart. The absolute value keeps this true when a
    // turn has swapped the pair.
    return std::fabs(inner.v[k] - outer.v[k]) > kSideGap;
}

void sideEnds(const Rect& r, int side, float a[2], float b[2])
{
    // The corners run round the rectangle from (xmin, ymin), so side k joins corner k to the next
    // and side 3 wraps to corner 0. This yields the order ymin, xmax, ymax, xmin that kSideValue
    // and kSideLabels share.
    const float corners[4][2] = {{r.xmin(), r.ymin()}, {r.xmax(), r.ymin()}, {r.xmax(), r.ymax()}, {r.xmin(), r.ymax()}};
    const float* p = corners[side];
    const float* q = corners[(side + 1) % 4];
    a[0] = p[0], a[1] = p[1], b[0] = q[0], b[1] = q[1];
}

void closedOutline(YkDispPubVars& v, const Rect& r)
{
    const float p[10] = {r.xmin(), r.ymin(), r.xmax(), r.ymin(), r.xmax(), r.ymax(),
                         r.xmin(), r.ymax(), r.xmin(), r.ymin()};
    v.devTable.polyline(5, p);
}

void label(YkDispPubVars& v, float x, float y, int text)
{
    const float p[2] = {x, y};
    v.devTable.text(p, TqMsg(TqDispMsgID(), text));
}

// The printable sides apart from the sheet's, each drawn; with labels the
// side's text stands at the middle of the side drawn, or of the sheet's.
bool innerSides(YkDispPubVars& v, const Rect& inner, const Rect& outer, bool labels, bool flipped)
{
    bool any = false;
    for (int side = 0; side < 4; ++side) {
        const bool apart = sideApart(inner, outer, side);
        any = any || apart;
        float a[2], b[2];
        sideEnds(apart ? inner : outer, side, a, b);
        if (apart)
            v.devTable.line(a, b);
        if (!labels)
            continue;
        const float mx = (a[0] + b[0]) * 0.5f, my = (a[1] + b[1]) * 0.5f;
        const bool horizontal = side == 0 || side == 2;
        label(v, horizontal ? mx : mx + 2.0f, horizontal ? my - 2.0f : my, kSideLabels[flipped][side]);
    }
    return any;
}

}  // namespace

char* prim::sheetFileName() { return sheetFile; }

// Parses the same records from memory; any nonzero result becomes 1, and the remembered file name
// stays as it was.
int prim::loadSheetBytes(const void* data, size_t size)
{
    clearNames();
    return prim::readBytes(data, size, readSheetFile) == 0 ? 0 : 1;
}

int diLoadSheetSize(const char* name)
{
    // The table is emptied before the name is checked, so a refused name also leaves no sheets
    // listed.
    clearNames();
    // The name is kept whole or not at all: a cut name would name another
    // file.
    if (!name || TqStrByteLen(name) > int(sizeof sheetFile))
        return kernel::refuse(kAlertSheetFile);
    // The name may be the very buffer that prim::sheetFileName hands out; it is not copied onto
    // itself.
    if (name != sheetFile)
        TqStrCpy(sheetFile, name, sizeof sheetFile);
    const int r = prim::readSupportFile(name, kSheetRecordSize, readSheetFile);
    return r < 0 ? kernel::refuse(kAlertSheetFile) : r;
}

// A record with an empty name still takes up an entry, so the count can fall short of the highest
// used index plus one and is no bound for a loop over indexes.
int diInqSheetCnt(int* count)
{
    int n = 0;
    for (const Sheet& s : sheets)
        n += s.name[0] ? 1 : 0;
    if (count)
        *count = n;
    return 0;
}

int diInqSheet(int index, char* name, int size, float* width, float* height)
{
    const bool valid = validIndex(index);
    // A bad index and an unused entry both answer with the default sheet, but only the bad index
    // is refused with 182. The test of valid comes first so that sheets is not read outside its
    // range.
    const Sheet* s = valid && sheets[index].name[0] ? &sheets[index] : nullptr;
    if (name && size > 0)
        TqStrCpy(name, s ? s->name : kDefaultName, size);
    if (width)
        *width = s ? s->width : kDefaultWidth;
    if (height)
        *height = s ? s->height : kDefaultHeight;
    return valid ? 0 : kernel::refuse(kAlertSheetIndex);
}

// The order of the sides counts: 215.9 by 279.4 does not match an entry of 279.4 by 215.9. The
// first match in table order gives the name.
void diInqSheetPaperName(float width, float height, char* name, int size)
{
    if (!name || size < 1)
        return;
    // Only named entries answer: a stale or never filled one is no sheet.
    for (const Sheet& s : sheets) {
        if (s.name[0] && std::fabs(double(s.width) - double(width)) <= kSizeTolerance &&
            std::fabs(double(s.height) - double(height)) <= kSizeTolerance) {
            TqStrCpy(name, s.name, size);
            return;
        }
    }
    TqStrCpy(name, "Custom", size);
}

int diInqSheetBorderMargin(int index, int kind, double values[4])
{
    if (!validIndex(index))
        return kernel::refuse(kAlertSheetIndex);
    if (values)
        copyBordersOrMargins(sheets[index], kind, values);
    return 0;
}

int diInqShtBrdMrgnByName(const char* name, int kind, double values[4])
{
    const Sheet* s = sheetNamed(name);
    if (!s)
        return 1;
    if (values)
        copyBordersOrMargins(*s, kind, values);
    return 0;
}

// Builds the sheet and its printable area around the point in plane units, shifts a copy of both
// by the plot offset, turns all four about the sheet centre and converts them to pixels. Each
// output holds the x of one corner, the x of the opposite corner, then their y values in the same
// order; a null output is skipped. Without a point or a current view it returns 1 and writes
// nothing.
int diInqSheetLim(const float point[2], float sheet[4], float printable[4], float offsetSheet[4],
                  float offsetPrintable[4])
{
    YkDispPubVars& v = kernel::pub();
    if (!point || !v.curView)
        return 1;
    float plane[3] = {0, 0, 0};
    diRdevToPln(point, plane);
    const double px = plane[0], py = plane[1];
    const TsPlotParam& p = TgPlotParam;
    const double w = p.userSizeOn ? p.userWidth : p.paperWidth;
    const double h = p.userSizeOn ? p.userHeight : p.paperHeight;
    // One switch is enough to bring in all four margins; with none set the printable area equals
    // the sheet.
    const bool margins = p.marginSwitch1 || p.marginSwitch2 || p.marginSwitch3;
    const double top = margins ? p.marginTop : 0, bottom = margins ? p.marginBottom : 0;
    const double left = margins ? p.marginLeft : 0, right = margins ? p.marginRight : 0;
    const double sx = usableScale(p.unitFactorX * p.unitScale);
    const double sy = usableScale(p.unitFactorY * p.unitScale);

    Rect r[4];
    // With px 50, w 200 and sx 2 the half width is 200 / 2 / 2 = 50, so the sheet runs from 0 to
    // 100 in x. A left margin of 10 then puts the printable side at 10 / 2 = 5.
    r[0] = Rect{{float(px - w / 2 / sx), float(px + w / 2 / sx), float(py - h / 2 / sy), float(py + h / 2 / sy)}};
    r[1] = Rect{{float(r[0].v[0] + left / sx), float(r[0].v[1] - right / sx), float(r[0].v[2] + bottom / sy),
                 float(r[0].v[3] - top / sy)}};
    for (int k = 0; k < 2; ++k)
        r[2 + k] = Rect{{float(r[k].v[0] - p.offsetX), float(r[k].v[1] - p.offsetX), float(r[k].v[2] - p.offsetY),
                         float(r[k].v[3] - p.offsetY)}};
    const float centre[2] = {float(px), float(py)};
    float* const out[4] = {sheet, printable, offsetSheet, offsetPrintable};
    for (int k = 0; k < 4; ++k) {
        // Two opposite corners are enough while the turn is a multiple of 90 degrees, since the
        // rectangle then stays parallel to the axes. The offset rectangles turn about the same
        // centre, so the offset turns with the sheet.
        float corners[4] = {r[k].v[0], r[k].v[2], r[k].v[1], r[k].v[3]};  // (xmin, ymin), (xmax, ymax)
        if (p.rotation > 0)
            diRotAboutPt(-p.rotation * M_PI / 180.0, centre, 2, corners, corners);
        int a[2], b[2];
        diPlnToDev(corners, a);
        diPlnToDev(corners + 2, b);
        if (out[k]) {
            out[k][0] = float(a[0]);
            out[k][1] = float(b[0]);
            out[k][2] = float(a[1]);
            out[k][3] = float(b[1]);
        }
    }
    return 0;
}

int diSheet(const float point[2])
{
    YkDispPubVars& v = kernel::pub();
    Rect sheet, printable, offsetSheet, offsetPrintable;
    if (!point || diInqSheetLim(point, sheet.v, printable.v, offsetSheet.v, offsetPrintable.v) != 0)
        return 0;
    DwireAt at{};
    diEchoGetAttrib(&at);
    v.devTable.setAttributes(&at);
    const int rotation = TgPlotParam.rotation;
    const bool flipped = rotation == 90 || rotation == 270;
    // Where the corner texts stand: the corner's x, y by the turn.
    const bool rightX = rotation == 180 || rotation == 270;
    // At 180 degrees the sheet's corners have changed places, so xmax() and ymax() hold what
    // xmin() and ymin() would hold without the turn. Choosing by the turn keeps the sheet's text
    // at the same visible corner.
    const bool topY = rotation == 90 || rotation == 180;

    closedOutline(v, sheet);
    const bool printableApart = innerSides(v, printable, sheet, true, flipped);
    label(v, (rightX ? sheet.xmax() : sheet.xmin()) + 2, (topY ? sheet.ymax() : sheet.ymin()) + 12, kTextSheet);
    if (printableApart)
        label(v, (rightX ? printable.xmax() : printable.xmin()) + 2,
              (topY ? printable.ymin() : printable.ymax()) + 12, kTextPrintable);
    if (TgPlotParam.offsetX != 0 || TgPlotParam.offsetY != 0) {
        label(v, (rightX ? offsetSheet.xmax() : offsetSheet.xmin()) + 2,
              (topY ? offsetSheet.ymax() : offsetSheet.ymin()) - 2, kTextOffsetSheet);
        bool apart = false;
        for (int side = 0; side < 4; ++side)
            apart = apart || sideApart(offsetPrintable, offsetSheet, side);
        if (apart)
            label(v, (rightX ? offsetPrintable.xmax() : offsetPrintable.xmin()) + 2,
                  (topY ? offsetPrintable.ymin() : offsetPrintable.ymax()) - 2, kTextOffsetPrintable);
        v.devTable.setAttributes(&at);
        closedOutline(v, offsetSheet);
        innerSides(v, offsetPrintable, offsetSheet, false, flipped);
    }
    diFlushLog();
    return 0;
}

int diShowSheetLoc(DwireAt attribute)
{
    YkDispPubVars& v = kernel::pub();
    if (!v.curView)
        return 0;
    const float* loc = TgPlotParam.sheetLocation;
    float device[2];
    prim::project(v, loc[0], loc[1], loc[2], device);
    DwireAt saved{};
    diEchoGetAttrib(&saved);
    // diSheet reads its attributes back from the echo state, so the given one must be set before
    // the call and the saved one restored after it.
    diEchoSetAttrib(attribute);
    diSheet(device);
    diEchoSetAttrib(saved);
    return 0;
}

int diGetDwgScale(double* scale)
{
    if (scale)
        *scale = 1.0;
    return 0;
}
