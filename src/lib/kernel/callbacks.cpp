// Defaults of the host callback tables and the core's escape hooks.
#include <morvel/core.h>
#include <morvel/disp/callbacks.h>

TsDspPtrs TgDspPtrs = {};
TsDspUtil TgDspUtil = {};
TsDspSetup TgDspSetup = {};

namespace {

// Function entries 0 to 27 when the host has installed nothing.
void noPrintLine(const char*) {}
int noShowMessage(const char*, int) { return 0; }
int noAnswerFor(int) { return 0; }
int noAnswer() { return 0; }
int noModelLimits(_Dlimit3*) { return 0; }
int noUserStdView(_Dmatrix3*) { return 0; }
int noPenColor(int, uint8_t*, uint8_t*, uint8_t*) { return 0; }
int noColorById(int, _Dcolor*) { return 0; }
int noTriangulate(const double*, int, int**, int*) { return 0; }
int noPlotSize(double*, double*) { return 0; }
int noHostImage(const char*) { return 0; }
// The three host image loaders fail; isHostImage answering 0 keeps the
// library from calling them at all.
int hostImageLoadFails(int, _Dimage*) { return 1; }
int hostImageSizeFails(const char*, int*, int*) { return 1; }
int hostImageArrayLoadFails(const char*, int*, int*, uint8_t***) { return 1; }
// 1 tells the material code to use the material's own id as its index.
int noMaterialIndex(int, int*) { return 1; }
void noDrawBegin(int) {}
void noDrawEnd() {}
void noModelBox(TsLim3*) {}
void noDrawWireObject(int) {}
double unitCurveTolerance(const void*) { return 1.0; }
_Dcolor* blackHilite(_Dcolor* color)
{
    *color = _Dcolor{0, 0, 0};
    return color;
}

// What entries 28 to 45 point at until the host points them at its own
// variables.
struct HostVariables {
    uint8_t retessFlag;
    int32_t hostMode;
    int32_t hostSubMode;
    int32_t hiliteMode;
    int32_t faceOverrideOn;
    int32_t spare33;
    int32_t transPassOff;
    int32_t allTransparent;
    int32_t spare36;
    int32_t alignColorId;
    int32_t hostBusy;
    int32_t shEdgeUseColor;
    int32_t shEdgeColorIndex;
    int32_t shEdgeWidth;
    int32_t shEdgeStyle;
    double pixelTolerance;
    DshadeAt faceOverride;
    _Dmatrix3 activePlane;
};

HostVariables startValues()
{
    HostVariables v{};
    v.spare36 = 1;
    v.alignColorId = 99;
    v.shEdgeUseColor = 1;
    v.shEdgeColorIndex = 8;
    v.shEdgeWidth = 1;
    v.shEdgeStyle = 2;
    v.pixelTolerance = 1.0;
    v.faceOverride.shininess = 1;
    v.faceOverride.transparency = 80;
    v.faceOverride.diffusePct = 100;
    v.activePlane = _Dmatrix3{1, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
    return v;
}

HostVariables hostVariables{};

void noLighting(int) {}
void noSetAtFace() {}
void noVertexSetup() {}
void noVertexAt(int) {}
void noVertexAtText(int, int) {}

// The core's escape hooks: no escape is ever reported.
void noEscStart() {}
void noEscEnd() {}
int noEscCheck() { return 0; }
int noEscCnt() { return 0; }

} // namespace

void diDspPtrsInit()
{
    hostVariables = startValues();
    HostVariables& v = hostVariables;
    TgDspPtrs = TsDspPtrs{
        noPrintLine, noShowMessage, noAnswerFor, noAnswer, noAnswerFor, noAnswer,
        noModelLimits, noUserStdView, noAnswer, noAnswer, noPenColor, noColorById,
        noTriangulate, noAnswer, noAnswer, noPlotSize, noAnswer, noHostImage,
        hostImageLoadFails, hostImageSizeFails, hostImageArrayLoadFails, noMaterialIndex,
        noDrawBegin, noDrawEnd, noModelBox, noDrawWireObject, unitCurveTolerance, blackHilite,
        &v.retessFlag, &v.hostMode, &v.hostSubMode, &v.hiliteMode, &v.faceOverrideOn,
        &v.spare33, &v.transPassOff, &v.allTransparent, &v.spare36, &v.alignColorId,
        &v.hostBusy, &v.shEdgeUseColor, &v.shEdgeColorIndex, &v.shEdgeWidth, &v.shEdgeStyle,
        &v.pixelTolerance, &v.faceOverride, &v.activePlane,
    };

    TgDspUtil = TsDspUtil{noLighting, noSetAtFace};
    TgDspSetup = TsDspSetup{noVertexSetup, noVertexSetup, noVertexSetup, noVertexAt,
                            noVertexAt, noVertexAt, noVertexAtText, noVertexSetup};

    TqEscStart = noEscStart;
    TqEscCheck = noEscCheck;
    TqEscEnd = noEscEnd;
    TqEscCnt = noEscCnt;
}
