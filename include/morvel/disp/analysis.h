// Surface analysis display: faces coloured by an analysis quantity through
// one of seven analysis shaders, and the value range of the colour legend.
#pragma once

#include <morvel/export.h>

// Analysis types of diShaderAnalysisOn.
enum TeAnalysisType : int {
    kAnalysisAlign = 0,
    kAnalysisCurvature = 1,
    kAnalysisHeight = 2,
    kAnalysisIsophote = 3,
    kAnalysisLegend = 4,
    kAnalysisZebra = 5,
    kAnalysisThickness = 6,
};

// From display level 20: the shader of type, made at its first use, with
// the current environment's analysis values, and its matrices. A type
// outside 0 to 6, or a shader that cannot be built, changes nothing.
MORVEL_DISP_API void diShaderAnalysisOn(int type);
// The analysis shader that the host's analysis display asks for
// (TgDspPtrs.transPassOff, then analysisQuery of kinds 1, 3, 4; 2, 5; 7; 9;
// 6; 11 in that order); nothing when none is on.
MORVEL_DISP_API void diShdrAnalysisOn();
// Deletes every analysis shader object; their programs stay cached.
MORVEL_DISP_API void diShdrDelAllAnalysis();
// The legend range of the current analysis kind (TgAnalzTyp); both are
// always written.
MORVEL_DISP_API void diAnalzGetMinMax(double* min, double* max);
