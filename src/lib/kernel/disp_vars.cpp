// The public display block: start values and life cycle.
#include <cstring>
#include <type_traits>

#include <morvel/core.h>

#include "devices.h"
#include "kernel.h"

namespace {

// Gives the public display block its start values, copies it and frees what it owns. The
// constructor nulls the owned pointers, appInit clears the plain bytes up to dynSection and fills
// in the nonzero defaults, docInit supplies the window record and buffers a block still lacks, and
// docExit frees them through appExit. curView points into the window record, so it is set only
// after initDspWin. The device and primitive tables start with entries that can be called and
// return 0, until a device is selected.
constexpr int32_t kTessCapacity = 1024;

// Null entries ignore their arguments and return 0, so no table entry is
// ever empty.
using kernel::NullEntry;

constexpr auto noDraw = NullEntry<int(int)>::fn;
constexpr auto noPick = NullEntry<int(int, int, void*)>::fn;
constexpr auto noEvent = NullEntry<int()>::fn;
constexpr auto noStrEvent = NullEntry<int(void*, void*, void*)>::fn;
constexpr auto noResize = NullEntry<int(int, int)>::fn;

// Values go in by position, so their order must follow the fields of DispEventTable; the third and
// fourth get 0 and nullptr instead of a null entry.
constexpr DispEventTable kDefaultEvents = {
    noDraw, noPick, 0, nullptr, noEvent, noStrEvent, noResize, noEvent, noEvent, noEvent, noEvent,
};

// One value per row of levelTable: appInit fills all 18 bytes of row 0 with 15, of row 1 with 12,
// and so on down to 1 for row 9.
constexpr uint8_t kLevelRows[10] = {15, 12, 10, 9, 8, 6, 5, 4, 2, 1};

struct LightStart {
    float intensity;
    float direction[3];
};
constexpr LightStart kLights[3] = {
    {0.94f, {-0.052f, -0.754f, -0.654f}},
    {0.899f, {0.633f, 0.755f, -0.169f}},
    {0.32f, {-0.747f, 0.572f, -0.338f}},
};
constexpr uint8_t kEyeDirectional = 6;

// Elements 0, 5 and 10 are 1 but element 15 is 0, so a full identity matrix is no substitute.
constexpr float kIdentity4NoW[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};

// Each pair starts inverted, so a box grown by min and max takes its first point whole: with x =
// 5, the pair 1e12, -1e12 becomes 5, 5.
void emptyLimits(_Dlimit3& l)
{
    l = {1e12f, -1e12f, 1e12f, -1e12f, 1e12f, -1e12f};
}

// Capacity counts doubles, not bytes: 1024 asks for 8192 bytes. Zero or less gives nullptr without
// an allocation, which callers handle like a failed one.
double* allocTess(int32_t capacity)
{
    if (capacity <= 0) return nullptr;
    return static_cast<double*>(kernel::allocBytes(size_t(capacity) * sizeof(double)));
}

}  // namespace

namespace kernel {

void* allocBytes(size_t size)
{
    void* p = nullptr;
    if (TqMemAlloc(size, &p) != 0) return nullptr;
    return p;
}

// TqMemFree gets the address of the local copy, so the caller's own pointer keeps its value and
// the caller must null it, as appExit does.
void freeBytes(void* p)
{
    if (p) TqMemFree(&p);
}

}  // namespace kernel

// The owned pointers must be null before appInit or docInit runs, as both test them to decide
// whether to allocate. appInit leaves undercutSettings alone, so its defaults are set here.
YkDispPubVars::YkDispPubVars()
{
    undercutSettings = {};
    undercutSettings.direction = {0, 0, 1};
    undercutSettings.color = {0, 0, 255};
    undercutSettings.verticalColor = {100, 100, 100};
    undercutSettings.topColor = {0, 255, 0};
    undercutSettings.bottomColor = {255, 0, 0};
    undercutSettings.useColor = undercutSettings.useVerticalColor = 1;
    undercutSettings.useTopColor = undercutSettings.useBottomColor = 1;
    undercutSettings.useNegativeDirection = 1;
    dspWin = nullptr;
    curView = nullptr;
    tessBuffer = tessBuffer2 = nullptr;
    tessCapacity = tessCapacity2 = 0;
    decalEntry = nullptr;
}

YkDispPubVars::~YkDispPubVars() = default;

YkDispPubVars& YkDispPubVars::operator=(const YkDispPubVars& o)
{
    if (this == &o) return *this;
    // Everything up to the section is plain data; the section stays, the
    // plain fields after it are copied again, the analysis settings by
    // their own assignment.
    static_assert(std::is_trivially_copyable_v<YkAnalysisVars>);
    auto* to = reinterpret_cast<unsigned char*>(&widgetsOn);
    auto* from = reinterpret_cast<const unsigned char*>(&o.widgetsOn);
    // Coverage depends on declaration order: the byte count takes in whatever lies from widgetsOn
    // up to dynSection, while a plain field added after dynSection needs its own line below and
    // its own reset in appInit.
    size_t head = reinterpret_cast<const unsigned char*>(&dynSection) - to;
    // Pointers are copied as addresses, so both blocks then hold the same window record and
    // tessellation buffers, and only one of them may free these through appExit.
    std::memcpy(to, from, head);
    sizeFactor = o.sizeFactor;
    undercutSettings = o.undercutSettings;
    plnHiAnalyz = o.plnHiAnalyz;
    keepFaceAttr = o.keepFaceAttr;
    keepFaceTrans = o.keepFaceTrans;
    keepWireAttr = o.keepWireAttr;
    faceOverrideWhole = o.faceOverrideWhole;
    specialShading = o.specialShading;
    forceTwoSided = o.forceTwoSided;
    partFacesDrawn = o.partFacesDrawn;
    stencilMaskOn = o.stencilMaskOn;
    stencilClearPending = o.stencilClearPending;
    emfNoStrips = o.emfNoStrips;
    imgExportActive = o.imgExportActive;
    textPickColor = o.textPickColor;
    std::memcpy(repeatTrailing, o.repeatTrailing, sizeof repeatTrailing);
    return *this;
}

void YkDispPubVars::appInit()
{
    // Run flags and the subsystem blocks: everything before the event table.
    // The tessellation pointers and window record survive the clearing
    // below; the section and the analysis settings are classes and keep
    // their own state.
    double* keepTess[2] = {tessBuffer, tessBuffer2};
    int32_t keepCap[2] = {tessCapacity, tessCapacity2};
    DspWin* keepWin = dspWin;
    {
        auto* begin = reinterpret_cast<unsigned char*>(&widgetsOn);
        std::memset(begin, 0, reinterpret_cast<unsigned char*>(&dynSection) - begin);
    }
    widgetsOn = 1;
    zoomRedrawByHost = 1;
    shadowScaleX = shadowScaleY = 1.0f;
    shadowOffset = 10;
    shadowDirty = 1;
    shadowFboState[2] = 1;
    shadowPixelRatio = 6.0f;
    std::strcpy(osrImageName, "./OSRimage.bmp");
    std::memcpy(viewDepthProjModelView, kIdentity4NoW, sizeof kIdentity4NoW);
    std::memcpy(viewDepthModelView, kIdentity4NoW, sizeof kIdentity4NoW);
    unnamedTwo = 2;
    flushOn = 1;
    repaintOn = 2;

    eventTable = kDefaultEvents;
    // With primSpace at -1, the first diSetDspSpace call does not mistake its space for one
    // already installed. devSpace[0] belongs to device slot 1, the screen.
    primSpace = curDevice = -1;
    devSpace[0] = 1;
    initDspDev();
    initDspEnt();
    // Put back before initDspWin, which allocates only on null; otherwise a second appInit would
    // lose the existing record and build another.
    dspWin = keepWin;
    initDspWin();
    lineClipOn = 1;
    curView = dspWin ? &dspWin->views[0] : nullptr;

    modelMat = TgIdentMat;
    // The host's table; the start-up fills it again in the default
    // environment, whose copies carry it to the documents.
    levelLead = 15;
    for (int row = 0; row < 10; ++row) std::memset(levelTable[row], kLevelRows[row], 18);
    printArcStep = 1.0f;

    for (int i = 0; i < 3; ++i) {
        // The three start lights go to lights[1] to lights[3]; this loop gives lights[0] no value.
        DspLight& l = lights[i + 1];
        l.on = 1;
        l.type = kEyeDirectional;
        l.color = TgColorEnv.palette[15];
        l.intensity = kLights[i].intensity;
        l.attenuation[0] = 1.0f;
        std::memcpy(l.direction, kLights[i].direction, sizeof l.direction);
    }

    drawMode = 1;
    hiType = 2;
    displayMode = 4;
    imageFrameHeight = 1024;
    imageFrameWidth = 1280;
    const uint8_t frameColors[2][4] = {{159, 0, 250, 0}, {255, 255, 255, 120}};
    std::memcpy(imageFrameColors, frameColors, sizeof frameColors);
    sectCapUseColor = 1;
    sectCapColor2 = {0, 123, 255};
    sectCapColor = {255, 255, 255};
    sectCapOpacity = 100;
    sectOverlapColor = {255, 0, 0};
    unnamedSect[0] = unnamedSect[1] = 1;
    sectHatchStep = 30;
    sectHatchScale = 5.0;
    profSectCount1 = profSectCount2 = -1;

    faceDiffuse = 0.7f;
    faceSpecular = 1.0f;
    faceState6 = 1.0f;
    faceShininess = 10.0f;
    faceState8 = 0.25f;
    faceColor = {0.74f, 0.9f, 0.96f};
    faceSpecularColor = {1.0f, 1.0f, 1.0f};
    faceBackColor = {1.0f, 0.0f, 0.0f};
    markerSize = 1;

    tessBuffer = keepTess[0];
    tessBuffer2 = keepTess[1];
    tessCapacity = keepCap[0];
    tessCapacity2 = keepCap[1];
    // A buffer kept across the clear stays in use with its own capacity. If allocation fails,
    // capacity becomes 0, so it never promises room that is not there.
    if (!tessBuffer) {
        tessBuffer = allocTess(kTessCapacity);
        tessCapacity = tessBuffer ? kTessCapacity : 0;
    }
    if (!tessBuffer2) {
        tessBuffer2 = allocTess(kTessCapacity);
        tessCapacity2 = tessBuffer2 ? kTessCapacity : 0;
    }
    emptyLimits(dispLimits);
    emptyLimits(dispLimitsDraw);
    for (double& d : dispLimitsExtra) d = -1e12;

    kernel::analysisVarsInit(analysisVars);
    fastEcho[1] = 200;
    // The fields from here on lie past dynSection, outside the cleared range, so even zeros have
    // to be written.
    sizeFactor = 1.0f;

    keepFaceAttr = keepFaceTrans = keepWireAttr = 0;
    faceOverrideWhole = 0;
    specialShading = forceTwoSided = 0;
    partFacesDrawn = stencilMaskOn = stencilClearPending = 0;
    emfNoStrips = imgExportActive = 0;
    textPickColor = {0, 255, 255};
    repeatTrailing[0] = repeatTrailing[1] = repeatTrailing[2] = 0;
}

// Capacities stay as they were, so a later docInit allocates buffers of the same size. The
// pointers are nulled because docInit allocates only on null.
void YkDispPubVars::appExit()
{
    kernel::freeBytes(dspWin);
    kernel::freeBytes(tessBuffer);
    kernel::freeBytes(tessBuffer2);
    dspWin = nullptr;
    curView = nullptr;
    tessBuffer = tessBuffer2 = nullptr;
}

void YkDispPubVars::docInit()
{
    eventTable = kDefaultEvents;
    initDspWin();
    curView = dspWin ? &dspWin->views[0] : nullptr;
    initSectPlanes();
    if (!tessBuffer) {
        // The size comes from the capacity the block already records, for example 1024 carried
        // over by assignment from a block that appInit set up.
        tessBuffer = allocTess(tessCapacity);
        if (!tessBuffer) tessCapacity = 0;
    }
    if (!tessBuffer2) {
        tessBuffer2 = allocTess(tessCapacity2);
        if (!tessBuffer2) tessCapacity2 = 0;
    }
    sizeFactor = 1.0f;
}

void YkDispPubVars::docExit()
{
    curView = nullptr;
    appExit();
}

void YkDispPubVars::initDspDev()
{
    devMode = 0;
#define MORVEL_NULL_ENTRY(name, type) devTable.name = NullEntry<type>::fn;
    // The list expands to one assignment per entry, each with the null function of its own
    // signature, so a call before any device is installed returns 0.
    MORVEL_DEV_TABLE_ENTRIES(MORVEL_NULL_ENTRY)
}

void YkDispPubVars::initDspEnt()
{
#define MORVEL_NULL_PRIM(name, type) primTable.name = NullEntry<type>::fn;
    MORVEL_PRIM_TABLE_ENTRIES(MORVEL_NULL_PRIM)
#undef MORVEL_NULL_PRIM
#undef MORVEL_NULL_ENTRY
}

void YkDispPubVars::initDspWin()
{
    if (!dspWin) dspWin = kernel::newWindowRecord();
}

void YkDispPubVars::initSectPlanes() { clipExclude = 0; }
