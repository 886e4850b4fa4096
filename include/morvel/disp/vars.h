// The two display-variable blocks of an environment and the classes they
// embed. Nearly every function of the library works on the blocks of the
// current environment, reached with YkDispPubVars::get(nullptr) and
// YkDispPriVars::get(nullptr). The host reads and writes public fields
// directly, so their names, types and order are part of the interface.
#pragma once

#include <cstdint>
#include <vector>
#include <morvel/disp/tables.h>
#include <morvel/disp/types.h>
#include <morvel/export.h>

namespace YK::OSR {
class RenderTexture;
class RTDepth;
class RenderColorTarget;
class RenderShadowTarget;
class RenderLayerSet;
}  // namespace YK::OSR

struct DynSectionState;

// The interactive section of an environment. Each block keeps its own: the
// block copy leaves it alone, and it cannot be copied.
class MORVEL_DISP_API DynSection {
public:
    DynSection();
    ~DynSection();
    DynSection(const DynSection&) = delete;
    DynSection& operator=(const DynSection&) = delete;

    DynSectionState* state() const { return d; }

    // Box planes are numbered 0 to 5 (0 +z, 1 +y, 2 +x, 3 -z, 4 -y, 5 -x of
    // the base frame), free planes 0 to 2. An index outside its range reads
    // as a zero value and changes nothing.
    int mode() const;
    void setMode(int mode);
    int isEnabled() const;
    void setEnabled(int enabled);
    int isInForm() const;
    void setInForm(int inForm);
    // Planes of the mode: 1, 6, 2, 0 (profile) or the free planes that are on.
    int planeCount() const;
    int activePlane() const;
    void setActivePlane(int i);

    _Dmatrix3 plane(int i) const;
    _Dpt3d planeCentrePoint(int i) const;
    double planeOffset(int i) const;
    void setPlaneOffset(int i, double offset);
    _Dmatrix3 basePlane() const;
    // Stores the base plane and fits the box planes one unit outside the
    // bounding box.
    void setBasePlane(const _Dmatrix3& base);
    _Dpt3d basePlaneOrigin() const;
    void setBasePlaneOrigin(const _Dpt3d& origin);
    // Moves box plane i through p; the other planes move sideways with the base.
    void setPlaneOrigin(int i, const _Dpt3d& p);
    void setPlaneMatrix(int i, const _Dmatrix3& m);
    // Turns the whole box so that the active plane faces the other way.
    void flip();
    double sliceThickness() const;
    void setSliceThickness(double thickness);
    TsLim3 boundingBox() const;
    void setBoundingBox(const TsLim3& box);
    _Dmatrix3 worldMatrix() const;
    void setWorldMatrix(const _Dmatrix3& m);
    // The planes back to the start box; mode, switch, box, world matrix and
    // active plane stay.
    void reset();
    // One copy for the whole process; a restore before any save keeps the
    // current state.
    void save() const;
    void restore();

    _Dcolor curveColor() const;
    void setCurveColor(_Dcolor color);
    // Palette entry 0 to 19; other values change nothing.
    void setCurveColor(int entry);
    bool isCurveVisible() const;
    void setCurveVisible(bool visible);
    bool isIfVisible() const;
    void setIfVisible(bool visible);

    _Dmatrix3 plane2(int k) const;
    _Dmatrix3 basePlane2(int k) const;
    void setBasePlane2(int k, const _Dmatrix3& m);
    double plane2Offset(int k) const;
    void setPlane2Offset(int k, double offset);
    bool plane2IsOn(int k) const;
    void setPlane2IsOn(int k, bool on);
    bool plane2Dir(int k) const;
    void setPlane2Dir(int k, bool dir);
    int activePlane2() const;
    void setActivePlane2(int k);
    int pickPlane2() const;
    void setPickPlane2(int k);
    _Dpt3d planeCentrePoint2(int k) const;
    // Free plane k from its base plane and offset, fitted to the box; its
    // clip plane is refreshed.
    void updatePlane2(int k);

    // The plane under the device point, or -1; remembered as the
    // pre-highlighted (box) or picked (free) plane.
    int hitTest(int x, int y);
    // 1 when the section cuts the world point away, else 0.
    int isClipped(const _Dpt3d& p) const;
    // The outlines of the mode's planes through the primitive table.
    void drawClipPlanes();

private:
    DynSectionState* d;
};

// Colour-pick layers of an environment. Owns the layer set it holds; a set
// has one owner at any time.
class MORVEL_DISP_API LayerManager {
public:
    LayerManager() = default;
    ~LayerManager();
    LayerManager(const LayerManager&) = delete;
    // The set is never shared: the assigned manager gives up its own set and
    // holds none.
    LayerManager& operator=(const LayerManager& other);
    // Hands the set over; other holds none afterwards.
    LayerManager& operator=(LayerManager&& other);

    // A new set of count layers of width x height, the held one destroyed
    // first: 1 made, 0 not (no set held then).
    int Initialize(int count, int width, int height);
    int Uninitialize();
    // Drawing lands in that layer: 1; 0 without a set or for another index.
    int AttachLayer(int layer);
    // Drawing goes back to the window: 1; 0 without a set.
    int DetachLayer();
    // The layer's RGBA bytes, rows from the bottom, into a buffer of bytes
    // bytes: 1 read; 0 without a set, for another index or a buffer smaller
    // than width x height x 4.
    int GetPixels(int layer, uint8_t* buffer, size_t bytes);
    int getLayerCount() const;
    int getLayerWidth() const;
    int getLayerHeight() const;

    YK::OSR::RenderLayerSet* layerSet = nullptr;
};

// Planar highlight analysis settings, kept for the host.
class MORVEL_DISP_API PlnHiAnalyz {
public:
    struct MORVEL_DISP_API Item {
        explicit Item(double value);
        Item(const Item&) = default;
        Item(Item&&) = default;
        Item& operator=(const Item&) = default;
        Item& operator=(Item&&) = default;

        double value;
        int32_t on = 1;
        _Dcolor color = {0, 0, 0};
    };

    PlnHiAnalyz();
    PlnHiAnalyz(const PlnHiAnalyz&) = default;
    PlnHiAnalyz(PlnHiAnalyz&&) = default;
    PlnHiAnalyz& operator=(const PlnHiAnalyz&) = default;
    PlnHiAnalyz& operator=(PlnHiAnalyz&&) = default;

    int32_t field0 = 0;
    _Dmatrix3 plane;
    int32_t field1 = 1;
    _Dcolor color = {160, 160, 160};
    int32_t fields2[5] = {3, 0, 1, -1, -1};
    std::vector<Item> items;
};

// A colour variable of the analysis set: packed with red in the low byte,
// then the same colour as bytes. The variable dictionary points at the int.
struct YkAnalysisColor {
    int32_t packed;
    _Dcolor rgb;
};

// The analysis and material variables, named as the variable dictionary
// names them; the fields without a dictionary name are read by the
// analysis shaders.
struct YkAnalysisVars {
    int32_t TgAnalzBands;
    YkAnalysisColor TgAnalzZClr;  // rgb: the zebra colour
    YkAnalysisColor TgAnalzClr[7];  // "TgAnalzClr1" to "TgAnalzClr7"
    double TgAnalzGauMax;
    double TgAnalzMeanMax;
    int32_t TgAnalZDir;
    double TgAnalzDrf;
    double TgAnalzAngle3, TgAnalzAngle4, TgAnalzAngle6, TgAnalzAngle7;
    double analysisHeightMax;
    int32_t analysisInt10;
    int32_t TgAnalzLines;
    int32_t TgAnalzLite;
    int32_t TgAnalZNum;
    double TgAnalzRadMax, TgAnalzRadMin;
    int32_t YgFaceAnalzTyp;
    int32_t thicknessState;
    int32_t YgAnalzThkPrior;
    double YgAnalzThkMax, YgAnalzThkMin;
    double thicknessSpare[2];
    int32_t TgAnalzClrShow[7];  // "TgAnalzClrShow1" to "TgAnalzClrShow7"
    int32_t TgAnalzRainbow;
    int32_t TgAnalZRefl;
    int32_t TgAnalZRes;
    int32_t TgAnalzScale;
    int64_t scaleSpare;
    int32_t TgAnalzTyp;
    double analysisDir1[3], analysisDir2[3], analysisOrigin[3];
    int32_t TgAnalzVec;
    int32_t TgAnalZWidth;
    double TgAnalzXRot, TgAnalzYRot;
    double TgMtlChrmRefl;
    YkAnalysisColor TgMtlChkClr1, TgMtlChkClr2;
    double TgMtlChkFreq;
    double TgMtlGrntScl, TgMtlGrntNS;
    YkAnalysisColor TgMtlMrblClr1, TgMtlMrblClr2;
    double TgMtlMrblScl;
    YkAnalysisColor TgMtlMetalColor;
    int32_t TgMtlMetalDiff, TgMtlMetalExpo, TgMtlMetalRefl;
    double TgMtlMetalRId, TgMtlMetalRuff;
    YkAnalysisColor TgMtlMetalSClr;
    double TgMtlMetalScale;
    int32_t TgMtlMetalSpec;
    double TgMtlPstIdx, TgMtlPstRf;
    YkAnalysisColor TgMtlWdClr1, TgMtlWdClr2;
    double TgMtlWdFreq, TgMtlWdNsy, TgMtlWdLt, TgMtlWdDk, TgMtlWdGS, TgMtlWdScl, TgMtlWdGT;
};

// Undercut display settings; the constructor sets them, appInit leaves them.
struct YkUndercutSettings {
    _Dpt3d direction;
    float topMatrix[16];
    float bottomMatrix[16];
    _Dcolor color, verticalColor, topColor, bottomColor;
    int32_t useColor, useVerticalColor, useTopColor, useBottomColor, useNegativeDirection;
};

struct YkEchoCallback {
    int32_t count;
    int (*erase)();
    int (*redraw)();
};

class MORVEL_DISP_API YkDispPubVars {
public:
    YkDispPubVars();
    ~YkDispPubVars();
    // Copies every field, pointers included, except the DynSection.
    YkDispPubVars& operator=(const YkDispPubVars& other);
    YkDispPubVars(const YkDispPubVars&) = delete;

    // The block of the named environment; a null or unknown name gives the
    // current environment's block.
    static YkDispPubVars& get(const char* name);
    // The block of the default environment.
    static YkDispPubVars& gbl();

    void appInit();
    void appExit();
    void docInit();
    void docExit();

    int32_t widgetsOn;
    uint8_t materialsOff;
    uint8_t hostHilite;
    uint8_t zoomRedrawByHost;
    int32_t itemTransOn;
    uint8_t itemTrans;
    struct {
        int32_t depth;
        DwireAt at;
    } wireOverride;
    int32_t repeatCleared;  // cleared by TqDispGlobalRepeat
    int32_t noGLContext;
    int32_t drawRunning;
    int32_t drawPhase;  // 1 started, 2 body, 3 finishing

    float shadowScaleX, shadowScaleY;
    float shadowPlaneZ;
    double shadowModelZMin;
    int32_t shadowOffset;
    double shadowCentre[3];
    int32_t shadowRendering;
    int32_t shadowDirty;
    int32_t shadowFboState[3];  // the last is cleared once frame buffers are found
    int32_t shadowHeight;
    uint32_t shadowTexture;
    int32_t shadowWidth;
    float shadowPixelRatio;

    // Off-screen set-up and tiling; tile column 0 is the left, row 0 the bottom.
    int32_t osrActive;
    int32_t osrTiling;
    int32_t osrTiled;
    int32_t osrTileColumn, osrTileRow;
    int32_t osrTileWidth, osrTileHeight;
    int32_t osrFullWidth, osrFullHeight;
    char osrImageName[32];
    uint32_t imageBufferFbo;  // 0: no image buffer
    uint32_t imageBufferHeight, imageBufferWidth;
    uint32_t imageBufferColor, imageBufferDepth;
    uint32_t hlFaceDepthMap;
    uint32_t hlViewDepthBuffer;
    uint32_t viewDepthMap;
    float viewDepthBack, viewDepthFront;
    float viewDepthOrtho[6];  // left, right, bottom, top, back, front
    _Dlimit3 viewDepthBox;
    float viewDepthProjModelView[16];  // column-major
    float viewDepthModelView[16];
    uint32_t topDepthMap;
    uint32_t topDepthFbo;
    _Dlimit3 topDepthBox;
    uint32_t cmVerZHeightMap;
    _Dmatrix3 cmVerStockMat;
    _Dlimit3 cmVerStockLimits;
    int32_t rteTextures[12];  // six base, then six tool
    int32_t rteDrawing;
    uint32_t depthColorMap;
    uint32_t depthTextureId;
    int32_t contourTexture;
    int32_t unnamedTwo;
    int32_t flushOn;
    int32_t repaintOn;
    DispEventTable eventTable;
    int32_t primSpace;
    int32_t curDevice;
    int32_t devSpace[7];  // display space of device slots 1 to 7
    int32_t devMode;
    DispDevTable devTable;
    DispPrimTable primTable;
    DspWin* dspWin;
    int32_t lineClipOn;
    DspView* curView;
    _Dmatrix3 modelMat;
    int32_t matDepth;
    _Dmatrix3 matStack[20];  // oldest first
    _Dmatrix3 viewMat;
    uint8_t levelLead;
    uint8_t levelTable[10][18];
    float perspScale;
    float printArcStep;
    DspLight lights[8];
    int32_t drawMode;  // 1 normal, 3 XOR
    uint8_t hiType;
    uint8_t lineStyles[16][18];
    char plotLineStyles[16][129];
    int32_t displayMode;
    int32_t imageFrameOn;
    int32_t imageFrameHeight, imageFrameWidth;
    uint8_t imageFrameColors[2][4];
    uint8_t imageFrameByte;
    int32_t sectCapUseColor;
    _Dcolor sectCapColor2;
    int32_t unnamedCap;
    _Dcolor sectCapColor;
    int32_t sectCapOpacity;  // percent
    _Dcolor sectOverlapColor;
    int32_t dynSectClippedMode;
    int32_t unnamedSect[2];
    int32_t sectHatchKind, sectHatchStep;
    double sectHatchScale;
    int32_t sectStencilMode;
    int32_t profSectCount1, profSectCount2;
    int64_t unnamedProf[2];

    float faceState0;
    float faceDiffuse;
    float faceTransparency;
    float faceSpecular;
    float faceEmission;
    float faceState5;
    float faceState6;
    float faceShininess;
    float faceState8;
    float faceState9;
    _Dcolorf faceColor;
    _Dcolorf faceSpecularColor;
    _Dcolorf faceBackColor;
    _Dcolorf wireColor;  // what entity shaders receive as "ykuColor"

    _Dplanef clipPlanes[6];  // a point stays where a x + b y + c z + d >= 0
    int32_t clipPlaneOn[6];  // 0 off, 1 on, 2 on as a secondary free plane
    int32_t clipExclude;     // 1: the shaders keep the complement
    uint8_t markerSize;
    int32_t quadShaderHeld;
    int32_t cullEnabled;
    int32_t echoActive;
    float pickArea[4];  // xmin, xmax, ymin, ymax in device pixels
    int32_t pickMode;   // 0 touch, 1 inside, 2 outside, 3 crossing, 4 not inside
    int32_t pickResult;
    int32_t pickTested, pickFlagged;
    int32_t echoPolygon[5][2];
    void* echoPolygonPtr;
    // Tessellation scratch arrays from the core allocator, 8 bytes an
    // element (doubles, or x, y float pairs to the arc tessellation).
    double* tessBuffer;
    int32_t tessCapacity;
    double* tessBuffer2;
    int32_t tessCapacity2;
    float devExtents[4];  // xmin, xmax, ymin, ymax
    _Dlimit3 dispLimits;
    _Dlimit3 dispLimitsDraw;  // of the draw in progress
    double dispLimitsExtra[4];
    int32_t travId;
    YkEchoCallback echoCallbacks[3];
    int32_t revVis;
    uint8_t transOn;
    uint8_t drawHidden, drawClass;
    int32_t drawPass;
    uint8_t drawPassFlag;
    uint8_t passBytes[6];
    uint8_t depthPassOn;
    uint8_t transSkippedFaces, transSkippedOther;
    int32_t osrDrawing;
    int32_t depthDrawing;
    int32_t drawTime;  // microseconds
    int32_t limitsFrozen;
    int32_t rteCombine;
    void* decalEntry;
    int32_t glyphNoBuffer;
    int32_t glyphDrawing;
    YkAnalysisVars analysisVars;
    int32_t hiliteSwitches[2];
    int32_t fastEcho[5];  // on, amount, -, read by the part faces, fade
    DynSection dynSection;
    float sizeFactor;
    YkUndercutSettings undercutSettings;
    PlnHiAnalyz plnHiAnalyz;

    // Host-written switches of the buffer, primitive and plot code.
    int32_t keepFaceAttr;
    int32_t keepFaceTrans;
    int32_t keepWireAttr;
    uint8_t faceOverrideWhole;
    int32_t specialShading;
    int32_t forceTwoSided;
    uint8_t partFacesDrawn;
    uint8_t stencilMaskOn;
    uint8_t stencilClearPending;
    int32_t emfNoStrips;
    int32_t imgExportActive;
    _Dcolor textPickColor;

    int32_t repeatTrailing[3];  // cleared by TqDispGlobalRepeat

private:
    void initDspDev();
    void initDspEnt();
    void initDspWin();
    void initSectPlanes();
};

struct YkViewStack {
    DspView views[20];
    int32_t count;
    int32_t top;
    int32_t flag;
};

class MORVEL_DISP_API YkDispPriVars {
public:
    YkDispPriVars();
    ~YkDispPriVars() = default;
    YkDispPriVars& operator=(const YkDispPriVars& other);
    YkDispPriVars& operator=(YkDispPriVars&& other);
    YkDispPriVars(const YkDispPriVars&) = delete;

    static YkDispPriVars& get(const char* name);

    void appInit();
    void appExit();
    void docInit();
    void docExit();

    int32_t unnamed0;
    double pointFactor;
    int32_t textureLast;  // last bound texture
    int32_t textureEnvMode;
    int32_t pixelMapDepth;
    YkViewStack viewStacks[12];
    YK::OSR::RenderColorTarget* rteBase[6];
    YK::OSR::RenderColorTarget* rteTool[6];
    int32_t unnamedInts[3];
    double unnamedDoubles[3];
    int32_t viewRefPointSet;
    YK::OSR::RenderShadowTarget* shadowTarget;
    LayerManager layerManager;
    float pointSize;
    uint8_t xorOn;
    YK::OSR::RTDepth* depthTargets[2];
};
