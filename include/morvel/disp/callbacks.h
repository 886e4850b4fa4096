// Host callback tables. TgDspPtrs is the process-wide table through which the
// library calls back into the host (entries 0 to 27) and reads host variables
// (entries 28 to 45). TgDspUtil and TgDspSetup are filled by the display-level
// decision. Start-up gives every entry a working default, so the library runs
// with no host code: queries answer "no", variables read as their defaults,
// draw and pick callbacks do nothing. The host installs its own entries after
// TqDispInit, which overwrites them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <morvel/disp/tables.h>
#include <morvel/disp/types.h>
#include <morvel/export.h>

struct _Dimage;

// Entries that "fill" an output leave it untouched in their defaults: the
// caller presets what it wants to find when the host writes nothing.
struct TsDspPtrs {
    void (*printLine)(const char* text);                                   // 0
    int (*showMessage)(const char* text, int kind);                       // 1
    // code 3: shaded edges wanted; 6: one-sided lighting; 9: the current
    // item counts as transparent
    int (*query)(int code);                                                // 2
    int (*echoToolQuery)();                                                // 3
    int (*analysisQuery)(int kind);                                        // 4, kind 1 to 11
    int (*viewChanged)();                                                  // 5, the host redraws
    int (*modelLimits)(_Dlimit3* limits);                                  // 6
    int (*userStdView)(_Dmatrix3* frame);                                  // 7
    int (*hiliteActive)();                                                 // 8
    int (*pointInputActive)();                                             // 9
    // style and width may be null
    int (*penColor)(int pen, uint8_t* colorIndex, uint8_t* style, uint8_t* width); // 10
    int (*colorById)(int colorId, _Dcolor* color);                         // 11
    // points: three doubles each. The host allocates the index array (three
    // indices a triangle) with the core allocator; the caller frees it.
    int (*triangulate)(const double* points, int count, int** indices, int* indexCount); // 12
    int (*plotImageQuery)();                                               // 13
    int (*plotSizeQuery)();                                                // 14
    int (*plotSize)(double* width, double* height);                        // 15
    int (*useDefaultSheet)();                                              // 16, non-zero: "DEF_SHEET"
    // the name, or an image record that begins with it; 1: the host supplies it
    int (*isHostImage)(const char* name);                                  // 17
    int (*hostImageLoad)(int scaleToMax, _Dimage* image);                  // 18
    int (*hostImageSize)(const char* name, int* height, int* width);       // 19, height first
    int (*hostImageArrayLoad)(const char* name, int* width, int* height, uint8_t*** rows); // 20
    // index arrives preset to the material; 0: use the index written
    int (*materialQuery)(int material, int* index);                        // 21
    void (*drawBegin)(int zero);                                           // 22
    void (*drawEnd)();                                                     // 23
    void (*modelBox)(TsLim3* box);                                         // 24
    void (*drawWireObject)(int objectId);                                  // 25
    // asked with the buffer object's address
    double (*curveTolerance)(const void* buffer);                          // 26
    // fills the colour and returns the same pointer
    _Dcolor* (*hiliteColor)(_Dcolor* color);                               // 27

    uint8_t* retessFlag;                                                   // 28
    int32_t* hostMode;                                                     // 29
    int32_t* hostSubMode;                                                  // 30
    int32_t* hiliteMode;                                                   // 31
    int32_t* faceOverrideOn;                                               // 32
    int32_t* spare33;                                                      // 33
    int32_t* transPassOff;                                                 // 34
    int32_t* allTransparent;                                               // 35
    int32_t* spare36;                                                      // 36
    int32_t* alignColorId;                                                 // 37
    int32_t* hostBusy;                                                     // 38
    int32_t* shEdgeUseColor;                                               // 39
    int32_t* shEdgeColorIndex;                                             // 40
    int32_t* shEdgeWidth;                                                  // 41, read as its low byte
    int32_t* shEdgeStyle;                                                  // 42, read as its low byte
    double* pixelTolerance;                                                // 43
    DshadeAt* faceOverride;                                                // 44
    _Dmatrix3* activePlane;                                                // 45
};

static_assert(sizeof(void*) == 8, "the host tables are laid out in eight-byte entries");
static_assert(sizeof(TsDspPtrs) == 46 * 8);
static_assert(offsetof(TsDspPtrs, hiliteColor) == 27 * 8);
static_assert(offsetof(TsDspPtrs, retessFlag) == 28 * 8);
static_assert(offsetof(TsDspPtrs, activePlane) == 45 * 8);

struct TsDspUtil {
    void (*lighting)(int on);
    void (*setAtFace)();
};

// Vertex set-up of the buffer draws; at the levels without buffers the
// entries do nothing.
struct TsDspSetup {
    void (*vertexSetupFace)();
    void (*vertexSetupFacets)();
    void (*vertexSetupWire)();
    void (*vertexAtVert)(int stride);
    void (*vertexAtNorm)(int stride);
    void (*vertexAtCurv)(int stride);
    void (*vertexAtText)(int stride, int size);
    void (*vertexAtOff)();
};

static_assert(sizeof(TsDspUtil) == 2 * 8);
static_assert(sizeof(TsDspSetup) == 8 * 8);

// Null until diDspPtrsInit runs.
extern MORVEL_DISP_API TsDspPtrs TgDspPtrs;
extern MORVEL_DISP_API TsDspUtil TgDspUtil;
extern MORVEL_DISP_API TsDspSetup TgDspSetup;

// Installs the defaults of TgDspPtrs (entries 0 to 45, the pointer entries
// at library-owned variables holding their start values), TgDspUtil,
// TgDspSetup and the core's four escape hooks, in that order. Called by the
// start-up.
MORVEL_DISP_API void diDspPtrsInit();

// ---- Event tables of the environments ----------------------------------------
// The callbacks of one environment's DispEventTable, set by index:
// 0 draw, 1 pick (with pickArg and pickData from the third and fourth
// arguments), 2 func2, 3 resize, 4 viewChanged, 5 postDraw1, 6 postDraw2,
// 7 postDraw3. The function is stored as the field's own type and called
// with that field's arguments. A new document environment starts with the
// default table, so the host sets its callbacks after each diEnvCreate.
typedef int (*DispAppFunc)();

// 0, or 1 for an index outside 0 to 7 (nothing stored).
MORVEL_DISP_API int diSetAppFuncPtr(int index, DispAppFunc function, int third, void* fourth);
// The same on the named environment; a null or unknown name gives the
// current one.
MORVEL_DISP_API int diSetAppFuncPtrDoc(const char* envName, int index, DispAppFunc function,
                                       int third, void* fourth);
// Gives the callbacks of indexes 2 to 7 only: 0, or 1 for 0, 1 and any other
// index or a null output, leaving *function alone.
MORVEL_DISP_API int diGetAppFuncPtr(int index, DispAppFunc* function);

// Empty callbacks for the host to install; both return 0.
MORVEL_DISP_API int diDummyFunc();
MORVEL_DISP_API int diDummyStrFunc(void* a, void* b, void* c);
