// The analysis shader registry, the switches that make and use its objects,
// the host's choice of analysis display and the legend range.
#include <morvel/disp/analysis.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <memory>
#include <morvel/disp/callbacks.h>
#include <morvel/disp/exception.h>
#include <morvel/disp/level.h>
#include <morvel/disp/presets.h>
#include <morvel/disp/shader_matrices.h>
#include <morvel/disp/textures.h>

#include "analysis_internal.h"
#include "entity_internal.h"
#include "kernel/kernel.h"

namespace HbDi {

namespace {

constexpr int kShaderLevel = 20;
// Where the host's logs place an unknown type.
constexpr int kUnknownLine = 96;
constexpr const char* kUnknownFile = "src\\lib\\shaders\\diShdrAnalysis";

// The host's analysis displays (TgDspPtrs.analysisQuery, TgAnalzTyp).
enum AnalysisKind : int {
    kKindGaussian = 1,
    kKindAngle = 2,
    kKindMean = 3,
    kKindRadius = 4,
    kKindDraft = 5,
    kKindZebra = 6,
    kKindHeight = 7,
    kKindThickness = 9,
    kKindPlainFaces = 11,
};

// Not per environment nor per context. Deleting an object makes no GL call,
// so the static destructor may run it.
std::map<int, std::unique_ptr<Shader>> gRegistry;

std::unique_ptr<Shader> makeAnalysis(int type)
{
    switch (type) {
    case kAnalysisAlign: return std::make_unique<Align>();
    case kAnalysisCurvature: return std::make_unique<Curvature>();
    case kAnalysisHeight: return std::make_unique<Height>();
    case kAnalysisIsophote: return std::make_unique<Isophote>();
    case kAnalysisLegend: return std::make_unique<Legend>();
    case kAnalysisZebra: return std::make_unique<Zebra>();
    case kAnalysisThickness: return std::make_unique<Thickness>();
    default: throw TQ::TqException("Unknown analysis shader", kUnknownLine, kUnknownFile);
    }
}

void analysisShaderActivate(int type)
{
    if (TgDisplayLevel < kShaderLevel)
        return;
    try {
        auto found = gRegistry.find(type);
        if (found != gRegistry.end()) {
            found->second->Use();
        } else {
            std::unique_ptr<Shader> shader = makeAnalysis(type);
            shader->Use();
            // Entered only after a first use that worked.
            gRegistry[type] = std::move(shader);
        }
        // Zebra reflects in view space without the eye shift.
        if (type == kAnalysisZebra)
            diShdrSetMat_ModelView2();
        else
            diShdrSetMat_ModelView();
        diShdrSetMat_ProjModelView();
    } catch (...) {
    }
}

bool hostShows(int kind)
{
    return TgDspPtrs.analysisQuery && TgDspPtrs.analysisQuery(kind) != 0;
}

bool hostShowsAny(std::initializer_list<int> kinds)
{
    for (int kind : kinds)
        if (hostShows(kind))
            return true;
    return false;
}

// max less (100 - scale) percent of max.
double scaled(double max)
{
    return max - (100 - kernel::pub().analysisVars.TgAnalzScale) * (max * 0.01);
}

}  // namespace

Shader* analysisShader(int type)
{
    auto found = gRegistry.find(type);
    return found == gRegistry.end() ? nullptr : found->second.get();
}

size_t analysisShaderCount()
{
    return gRegistry.size();
}

}  // namespace HbDi

void diShaderAnalysisOn(int type)
{
    HbDi::analysisShaderActivate(type);
}

void diShdrAnalysisOn()
{
    using namespace HbDi;
    if (TgDisplayLevel < kShaderLevel)
        return;
    if (TgDspPtrs.transPassOff && *TgDspPtrs.transPassOff != 0) {
        analysisShaderActivate(kAnalysisAlign);
    } else if (hostShowsAny({kKindGaussian, kKindMean, kKindRadius})) {
        analysisShaderActivate(kAnalysisCurvature);
    } else if (hostShowsAny({kKindAngle, kKindDraft})) {
        analysisShaderActivate(kAnalysisIsophote);
    } else if (hostShows(kKindHeight)) {
        analysisShaderActivate(kAnalysisHeight);
    } else if (hostShows(kKindThickness)) {
        analysisShaderActivate(kAnalysisThickness);
    } else if (hostShows(kKindZebra)) {
        // Binding the stripe texture once records its name in
        // contourTexture; texturing itself stays off.
        if (kernel::pub().contourTexture == 0) {
            diTxtrContourEnable();
            diTxtrDisable();
        }
        analysisShaderActivate(kAnalysisZebra);
    } else if (hostShows(kKindPlainFaces)) {
        diDrawSetupCullBack();
        diShaderOn(kShdrFace);
    }
}

void diShdrDelAllAnalysis()
{
    try {
        HbDi::gRegistry.clear();
    } catch (...) {
    }
}

void diAnalzGetMinMax(double* min, double* max)
{
    const YkAnalysisVars& a = kernel::pub().analysisVars;
    double low = 0, high = 0;
    switch (a.TgAnalzTyp) {
    case HbDi::kKindGaussian: high = HbDi::scaled(a.TgAnalzGauMax); low = -high; break;
    case HbDi::kKindAngle:
    case HbDi::kKindDraft: high = 90; low = -90; break;
    case HbDi::kKindMean: high = HbDi::scaled(a.TgAnalzMeanMax); low = -high; break;
    case HbDi::kKindRadius: high = a.TgAnalzRadMax; low = a.TgAnalzRadMin; break;
    case HbDi::kKindHeight: high = a.analysisHeightMax; low = -high; break;
    case HbDi::kKindThickness:
        high = std::max(a.YgAnalzThkMin, a.YgAnalzThkMax);
        low = std::min(a.YgAnalzThkMin, a.YgAnalzThkMax);
        break;
    default: break;
    }
    // Null outputs are skipped rather than written through.
    if (min)
        *min = low;
    if (max)
        *max = high;
}
