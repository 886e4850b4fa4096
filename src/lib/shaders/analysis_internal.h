// The seven analysis shader classes and their registry. Exported, though
// absent from the public headers, so that the tests can reach them.
#pragma once

#include <cstddef>
#include <vector>
#include <morvel/disp/analysis.h>
#include <morvel/disp/shader.h>
#include <morvel/export.h>

namespace HbDi {

// One row per analysis type: the class's shader name, utility stages and
// light model (-1: none).
struct AnalysisShaderKind {
    const char* name;
    int utilities[3];
    int utilityCount;
    int lightModel;
};

MORVEL_DISP_API const AnalysisShaderKind& analysisShaderKind(TeAnalysisType type);

// Every analysis shader: category "analysis", files and program named after
// the class. The values are read from the current environment at every use.
template <TeAnalysisType kType>
class AnalysisShader final : public Shader {
public:
    AnalysisShader() { Init("analysis", analysisShaderKind(kType).name); }
    void SetUniforms() override;
    std::vector<int> GetUtilityIds() override
    {
        const AnalysisShaderKind& kind = analysisShaderKind(kType);
        return {kind.utilities, kind.utilities + kind.utilityCount};
    }
    int GetLightModel() override { return analysisShaderKind(kType).lightModel; }
};

using Align = AnalysisShader<kAnalysisAlign>;
using Curvature = AnalysisShader<kAnalysisCurvature>;
using Height = AnalysisShader<kAnalysisHeight>;
using Isophote = AnalysisShader<kAnalysisIsophote>;
using Legend = AnalysisShader<kAnalysisLegend>;
using Zebra = AnalysisShader<kAnalysisZebra>;
using Thickness = AnalysisShader<kAnalysisThickness>;

template <> void AnalysisShader<kAnalysisAlign>::SetUniforms();
template <> void AnalysisShader<kAnalysisCurvature>::SetUniforms();
template <> void AnalysisShader<kAnalysisHeight>::SetUniforms();
template <> void AnalysisShader<kAnalysisIsophote>::SetUniforms();
template <> void AnalysisShader<kAnalysisLegend>::SetUniforms();
template <> void AnalysisShader<kAnalysisZebra>::SetUniforms();
template <> void AnalysisShader<kAnalysisThickness>::SetUniforms();

// The registry's object of type; null when none has been made.
MORVEL_DISP_API Shader* analysisShader(int type);
MORVEL_DISP_API size_t analysisShaderCount();

}  // namespace HbDi
