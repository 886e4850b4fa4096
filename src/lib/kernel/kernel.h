// What the kernel's files offer the other modules of the display library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <morvel/disp/globals.h>
#include <morvel/disp/types.h>
#include <morvel/disp/vars.h>

// Catalogue handles behind TqDispErrID and TqDispMsgID; the start-up stores
// the loaded handles here.
namespace kernel {
extern int gDispErrId;
extern int gDispMsgId;

constexpr double kPi = 3.14159265358979323846;

// The current environment's public block.
inline YkDispPubVars& pub() { return YkDispPubVars::get(nullptr); }

// A host variable behind TgDspPtrs; before the start-up installs it, it
// reads as 0.
inline int hostInt(const int32_t* p) { return p ? *p : 0; }

// Logs the numbered alert of the display catalogue.
void logAlert(int number);
// Logs the alert and answers 1, a refused call's result.
int refuse(int alert);
}  // namespace kernel

// One plane of the dynamic section. Local z is the plane's normal and points
// out of the kept region; x0 need not be below x1.
struct DynSectionPlane {
    float rect[4];  // x0, x1, y0, y1
    _Dmatrix3 matrix;
    std::string name;
    _Dcolor color;
};

// The state behind DynSection, with its constructor's start values.
struct DynSectionState {
    int mode = 0;  // 0 one plane, 1 box, 2 slab, 3 profile, 4 free planes
    int enabled = 0;
    int inForm = 0;
    TsLim3 boundingBox = {-100, 100, -100, 100, -100, 100};
    _Dmatrix3 worldMatrix;
    _Dcolor curveColor = {0, 0, 255};
    bool curveVisible = true;
    bool ifVisible = true;
    DynSectionPlane planes[6];
    DynSectionPlane basePlaneRec;
    double planeOffsets[6] = {100, 100, 100, -100, -100, -100};
    int activePlane = 0;
    int preHighlight = -1;
    DynSectionPlane planes2[3];
    DynSectionPlane basePlanes2[3];
    double plane2Offsets[3] = {0, 0, 0};
    bool plane2On[3] = {false, false, false};
    bool plane2Dir[3] = {true, true, true};
    int activePlane2 = -1;
    int pickPlane2 = -1;

    DynSectionState();
};

// Box plane i's rectangle (x0, x1, y0, y1) from the six offsets.
void dynSectionPlaneRect(const double* offsets, int i, float rect[4]);
// The six box planes from the base plane and the offsets.
void dynSectionRecompute(DynSectionState& s);

namespace kernel {

// The render targets that the blocks hold are classes of the render-target
// module. It installs their deleters here; a target without an installed
// deleter is left alone (nothing can make one before that module exists).
struct TargetDeleters {
    void (*colorTarget)(YK::OSR::RenderColorTarget*) = nullptr;
    void (*shadowTarget)(YK::OSR::RenderShadowTarget*) = nullptr;
    void (*depthTarget)(YK::OSR::RTDepth*) = nullptr;
    void (*layerSet)(YK::OSR::RenderLayerSet*) = nullptr;
};
// Exported so that a test host can stand in for the render-target module.
MORVEL_DISP_API TargetDeleters& targetDeleters();

// Core-allocator blocks; null when the allocator fails.
void* allocBytes(size_t size);
void freeBytes(void* p);

// A window record as a new environment gets it: 400 x 400 pixels, twelve
// views of extent 200, view 0 visible and active. Null when the allocator
// fails.
DspWin* newWindowRecord();

}  // namespace kernel

namespace kernel {

enum class VarType { Int, Double, Color };

// One named analysis or material variable: where it lies in YkAnalysisVars
// and its start value (a packed colour, red in the low byte, for colours).
struct AnalysisVar {
    const char* name;
    VarType type;
    size_t offset;
    double start;
};

// The 71 named variables in block order.
const AnalysisVar* analysisVarTable(size_t* count);
// Start values of every analysis field, named or not.
void analysisVarsInit(YkAnalysisVars& vars);

}  // namespace kernel
