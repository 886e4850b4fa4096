// Display settings read from the core configuration store at start-up, and
// the background settings that the host may read and write again later.
// Every setting starts at its documented value; an absent key leaves it
// there.
#pragma once

#include <cstdint>
#include <morvel/disp/types.h>
#include <morvel/export.h>

// ---- Settings with their configuration keys ---------------------------------

// Pick aperture as a fraction of the view extent ("Tq.AperSize").
extern MORVEL_DISP_API float TgPickAperature;
// Transparency percent of hidden and see-through drawing ("Tq.HiddLineFade").
extern MORVEL_DISP_API int32_t TgDispHiddenFade;
// Line style 0-15 of hidden lines ("Tq.HiddLineStyle", configured 1-based).
extern MORVEL_DISP_API int32_t TgDispHiddenStyle;
// 1 smooth lines, 2 multisampling ("Tq.AntiAliasLevel", configured 1-based).
extern MORVEL_DISP_API int32_t TgAntiAliasLevel;
// Tolerance of the inquiry results ("Tq.InqRetTol").
extern MORVEL_DISP_API double TgInqRetTol;
// Dynamic view sensitivity, 0.1 to 4.0 once configured ("Tq.DynSensitivity").
extern MORVEL_DISP_API double TgDynSensitivity;
extern MORVEL_DISP_API int32_t TgAltClipMethod;       // "Tq.AltClipMethod"
extern MORVEL_DISP_API int32_t TgShadeEdgeDisp;       // "Tq.ShadeEdgeDisp"
extern MORVEL_DISP_API int32_t TgCdOutOfScopeDisp;    // "Tq.ShadeFaceGhosting"
extern MORVEL_DISP_API uint8_t TgCdOutOfTargetScope;  // "Tq.MarkOutOfTargetScope"
extern MORVEL_DISP_API uint8_t TgCdOutOfTargetScopeTrans;  // "Tq.MarkOutOfTargetScopeTrans"
// 1 zooms at the cursor, 0 at the view centre ("Tq.ZoomPoint").
extern MORVEL_DISP_API int32_t TgZoomAtCursor;
// Arc and circle quality 0-10 of wire images ("Tq.WireImgQuality").
extern MORVEL_DISP_API int32_t TgWireImgQuality;
// 0 colour, 1 texture, 2 edge highlight ("Tq.HilightMode").
extern MORVEL_DISP_API int32_t TgHilightMode;
// Palette entry of shaded edges, 0 for none ("Tq.UseEdgeColor", "Tq.EdgeColor").
extern MORVEL_DISP_API int32_t TgShEdgColor;
extern MORVEL_DISP_API int32_t TgDspAnimateView;      // "Tq.AnimateView"
// Line width 1-4 of shaded edges ("Tq.EdgeThickness").
extern MORVEL_DISP_API uint8_t TgEdgeThickness;
extern MORVEL_DISP_API int32_t TgDispTransIcon;       // "Tq.CnsTransIcon"
extern MORVEL_DISP_API int32_t TgDispSketchGrey;      // "Tq.PrfDispGrey"
// Milliseconds of the dynamic-motion timeout ("Tq.Timeout", 10 to 2000).
extern MORVEL_DISP_API int32_t TgDmotionTimeout;
extern MORVEL_DISP_API int32_t TgVCurveNum;           // "Tq.VCurveNum"
extern MORVEL_DISP_API int32_t TgUCurveNum;           // "Tq.UCurveNum"
extern MORVEL_DISP_API int32_t TgDispDegradeEnable;   // "Tq.DegradeEnable"
extern MORVEL_DISP_API double TgDispDegradeTime;      // "Tq.DegradeTime", seconds
extern MORVEL_DISP_API int32_t TgToggleTransVal;      // "Tq.TransDefVal", percent

// Visual switches addressed by byte number; bytes 24 to 27 hold an int.
// The configuration sets byte 1 (materials), 2 (pixel lighting level),
// 3 (decals) and 13 (drop shadow); most other bytes are the host's.
alignas(4) extern MORVEL_DISP_API uint8_t TgVisualEnv[32];
// Debug switches; bytes 4 to 7 hold an int, byte 15 shows the draw timing.
alignas(4) extern MORVEL_DISP_API uint8_t TgVisualDbgEnv[16];

// The configured colour environment, from which the current one is made.
extern MORVEL_DISP_API TsColorEnv TgEnvDsp;

// The background picture. mode: 1 centre, 2 tile, 3 stretch, 4 fixed-x,
// 5 fixed-y.
struct TsBkgdImage {
    char name[256];
    uint8_t on;
    int32_t mode;
    double size;
};
static_assert(sizeof(TsBkgdImage) == 272 && offsetof(TsBkgdImage, mode) == 260);
extern MORVEL_DISP_API TsBkgdImage TgBkgdImage;

// ---- Reading the configuration ----------------------------------------------

// Reads every display key in its fixed order (with a non-zero argument the
// background keys as well) and loads the sheet-size file. 0, or 1 when the
// sheet-size file cannot be loaded; the keys after "Tq.PaperSizes" are then
// left unread.
MORVEL_DISP_API int TqDispCfgInit(int readBackground);

// The background record the host exchanges. flags bit 0: gradient, bit 1:
// background image on. A record whose valid byte is 0 is ignored.
struct TsDispBkgd {
    uint8_t valid;
    uint8_t flags;
    _Dcolor background;
    _Dcolor cornerSW, cornerSE, cornerNE, cornerNW;
    uint8_t imageMode;
    double imageSize;
    char imageName[256];
};
static_assert(sizeof(TsDispBkgd) == 288 && offsetof(TsDispBkgd, imageMode) == 17 &&
              offsetof(TsDispBkgd, imageSize) == 24 && offsetof(TsDispBkgd, imageName) == 32);

// With a non-zero argument reads the background keys into TgEnvDsp and
// TgBkgdImage first. A background image that cannot be found is logged (202)
// and switched to no name. The result carries no meaning.
MORVEL_DISP_API int TqDispBgInit(int readKeys);
MORVEL_DISP_API void TqDispBgGet(TsDispBkgd* record);
MORVEL_DISP_API void TqDispBgSet(const TsDispBkgd* record);

// ---- Setters the configuration goes through ---------------------------------

// 0, or 1 with alert 134 for an aperture outside 0.001 to 1000 (unchanged).
MORVEL_DISP_API int diSetPickAper(double aperture);
// TgDmotionTimeout := the value, or 0 when it is below 1. Result 0.
MORVEL_DISP_API int diSetMotionTimeout(int milliseconds);
