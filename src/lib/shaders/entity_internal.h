// What the entity shader files share: the class pattern, the factory table,
// the program build with lighting stages, the lighting generator and the
// uniform groups. Exported, though absent from the public headers, so that
// the tests and the analysis and material shaders can reach them.
#pragma once

#include <string>
#include <vector>
#include <morvel/disp/entity_shaders.h>
#include <morvel/disp/glsl.h>
#include <morvel/disp/level.h>
#include <morvel/disp/shader.h>
#include <morvel/disp/vars.h>
#include <morvel/export.h>

#include "kernel/kernel.h"

namespace HbDi {

// One row of the factory table. make is null for a type whose class has not
// joined the factory; such a type is treated as unknown.
struct EntityShaderKind {
    const char* name;
    int utilities[3];
    int utilityCount;
    int lightModel;  // -1: none
    Shader* (*make)();
};

MORVEL_DISP_API const EntityShaderKind& entityShaderKind(TeShaderType type);

// Every entity shader: category "general", files and program named after
// the class, utility stages and light model from the factory table.
template <TeShaderType kType>
class EntityShader final : public Shader {
public:
    EntityShader() { Init("general", entityShaderKind(kType).name); }
    void SetUniforms() override;
    std::vector<int> GetUtilityIds() override
    {
        const EntityShaderKind& kind = entityShaderKind(kType);
        return {kind.utilities, kind.utilities + kind.utilityCount};
    }
    int GetLightModel() override { return entityShaderKind(kType).lightModel; }
    // Which of the programs of its sources the next Use applies; null makes
    // the next Create find the cached one of its name.
    void SelectProgram(GLSLProgram* chosen) { program = chosen; }
};

using Arrow = EntityShader<kShdrArrow>;
using Cut = EntityShader<kShdrCut>;
using Edge = EntityShader<kShdrEdge>;
using Face = EntityShader<kShdrFace>;
using FaceHilight = EntityShader<kShdrFaceHilight>;
using FacePreHilight = EntityShader<kShdrFacePreHilight>;
using Marker = EntityShader<kShdrMarker>;
using Silhouette = EntityShader<kShdrSilhouette>;
using FacetEdges = EntityShader<kShdrFacetEdges>;
using FacetNormals = EntityShader<kShdrFacetNormals>;
using FacetColorNormal = EntityShader<kShdrFacetColorNormal>;
using Points = EntityShader<kShdrPoints>;
using WireScreen = EntityShader<kShdrWireScreen>;
using STL = EntityShader<kShdrSTL>;
using RTEchoOpen = EntityShader<kShdrRTEchoOpen>;
using PinPick = EntityShader<kShdrPinPick>;
using Depth = EntityShader<kShdrDepth>;
using DepthPeel = EntityShader<kShdrDepthPeel>;
using DepthPeelInit = EntityShader<kShdrDepthPeelInit>;
using ShadowSave = EntityShader<kShdrShadowSave>;
using ShadowDrop = EntityShader<kShdrShadowDrop>;
using Quad3 = EntityShader<kShdrQuad3>;
using Quad3Texture = EntityShader<kShdrQuad3Texture>;
using Quad2 = EntityShader<kShdrQuad2>;
using Quad2Gradient = EntityShader<kShdrQuad2Gradient>;
using Quad2HLMod = EntityShader<kShdrQuad2HLMod>;
using Quad2Texture = EntityShader<kShdrQuad2Texture>;
using ZHeight = EntityShader<kShdrZHeight>;
using CmVerQuadPatch = EntityShader<kShdrCmVerQuadPatch>;
using CmSurfOffset = EntityShader<kShdrCmSurfOffset>;
using CmVerStock = EntityShader<kShdrCmVerStock>;
using CmVerZHeight = EntityShader<kShdrCmVerZHeight>;
using Undercut = EntityShader<kShdrUndercut>;
using UndercutDepth = EntityShader<kShdrUndercutDepth>;

template <> void EntityShader<kShdrArrow>::SetUniforms();
template <> void EntityShader<kShdrCut>::SetUniforms();
template <> void EntityShader<kShdrEdge>::SetUniforms();
template <> void EntityShader<kShdrFace>::SetUniforms();
template <> void EntityShader<kShdrFaceHilight>::SetUniforms();
template <> void EntityShader<kShdrFacePreHilight>::SetUniforms();
template <> void EntityShader<kShdrMarker>::SetUniforms();
template <> void EntityShader<kShdrSilhouette>::SetUniforms();
template <> void EntityShader<kShdrFacetEdges>::SetUniforms();
template <> void EntityShader<kShdrFacetNormals>::SetUniforms();
template <> void EntityShader<kShdrFacetColorNormal>::SetUniforms();
template <> void EntityShader<kShdrPoints>::SetUniforms();
template <> void EntityShader<kShdrWireScreen>::SetUniforms();
template <> void EntityShader<kShdrSTL>::SetUniforms();
template <> void EntityShader<kShdrRTEchoOpen>::SetUniforms();
template <> void EntityShader<kShdrPinPick>::SetUniforms();
template <> void EntityShader<kShdrDepth>::SetUniforms();
template <> void EntityShader<kShdrDepthPeel>::SetUniforms();
template <> void EntityShader<kShdrDepthPeelInit>::SetUniforms();
template <> void EntityShader<kShdrShadowSave>::SetUniforms();
template <> void EntityShader<kShdrShadowDrop>::SetUniforms();
template <> void EntityShader<kShdrQuad3>::SetUniforms();
template <> void EntityShader<kShdrQuad3Texture>::SetUniforms();
template <> void EntityShader<kShdrQuad2>::SetUniforms();
template <> void EntityShader<kShdrQuad2Gradient>::SetUniforms();
template <> void EntityShader<kShdrQuad2HLMod>::SetUniforms();
template <> void EntityShader<kShdrQuad2Texture>::SetUniforms();
template <> void EntityShader<kShdrZHeight>::SetUniforms();
template <> void EntityShader<kShdrCmVerQuadPatch>::SetUniforms();
template <> void EntityShader<kShdrCmSurfOffset>::SetUniforms();
template <> void EntityShader<kShdrCmVerStock>::SetUniforms();
template <> void EntityShader<kShdrCmVerZHeight>::SetUniforms();
template <> void EntityShader<kShdrUndercut>::SetUniforms();
template <> void EntityShader<kShdrUndercutDepth>::SetUniforms();

// The factory behind the switches: finds or makes the object of type and
// uses it. Never throws.
MORVEL_DISP_API void shaderActivate(TeShaderType type);
// The registry's object of type; null when none has been made.
MORVEL_DISP_API Shader* entityShader(TeShaderType type);
MORVEL_DISP_API size_t entityShaderCount();

// Builds and caches the program of shader under its name unless one is
// cached, with its utility and lighting stages. Throws as Shader::Create.
MORVEL_DISP_API void buildShaderProgram(Shader& shader, const std::string& category);

// Lighting code generation.
MORVEL_DISP_API void lightShadersAdd(GLSLProgram& program, int model);
MORVEL_DISP_API void addLightsSource(std::string& out);
// The same lights, both sides at once: "YkAddLights2Side".
MORVEL_DISP_API void addTwoSidedLightsSource(std::string& out);
MORVEL_DISP_API void lightCallSource(int light, int type, std::string& prototypes, std::string& body);
MORVEL_DISP_API void lightTablesInit();
MORVEL_DISP_API void lightTablesClear();
// The stages of model's list; empty while the list has not been built.
MORVEL_DISP_API std::vector<const GLSLShader*> lightModelStages(int model);

// The 16 values of a _Dmatrix3's homogeneous matrix, column after column,
// its identity flag not looked at.
MORVEL_DISP_API void matrixColumns(const _Dmatrix3& m, float out[16]);

// The clip group: the dynamic section's switch and mode, the complement and
// the section planes, handed to send(name, int) and send(name, _Dplanef).
// Only an exclusion flag of exactly 1 asks for the complement, whichever of
// the queued or the direct road sends the group.
template <class Send>
void clipGroup(const YkDispPubVars& v, Send&& send)
{
    const DynSectionState* section = v.dynSection.state();
    if (!section || !section->enabled) {
        send("ykuClipIsOn", 0);
        return;
    }
    send("ykuClipIsOn", 1);
    const int mode = section->mode;
    send("ykuClipMode", mode);
    if (mode == 3)
        return;
    if (v.clipExclude == 1) {
        send("ykuCompIsExclude", 1);
        return;
    }
    send("ykuCompIsExclude", 0);
    static const char* const kFlags[6] = {"ykuClipPlane0IsOn", "ykuClipPlane1IsOn", "ykuClipPlane2IsOn",
                                          "ykuClipPlane3IsOn", "ykuClipPlane4IsOn", "ykuClipPlane5IsOn"};
    static const char* const kPlanes[6] = {"ykuClipPlane0", "ykuClipPlane1", "ykuClipPlane2",
                                           "ykuClipPlane3", "ykuClipPlane4", "ykuClipPlane5"};
    const int planes = mode == 4 ? 3 : 6;
    for (int i = 0; i < planes; ++i) {
        send(kFlags[i], static_cast<int>(v.clipPlaneOn[i]));
        if (v.clipPlaneOn[i] != 0)
            send(kPlanes[i], v.clipPlanes[i]);
    }
}

// Queues the face material of the environment: colours scaled by their
// percentages, back colour, shininess, opacity and emission times scale.
MORVEL_DISP_API void materialGroup(Shader& shader, float emissionScale);

// True when the clip group that clipGroup sends can cut a fragment: the
// section on, not in the stencil mode 3, not the complement, and at least
// one of its planes on. While it is false the clip test keeps everything.
inline bool clipCanCut(const YkDispPubVars& v)
{
    const DynSectionState* section = v.dynSection.state();
    if (!section || !section->enabled || section->mode == 3 || v.clipExclude == 1)
        return false;
    const int planes = section->mode == 4 ? 3 : 6;
    for (int i = 0; i < planes; ++i)
        if (v.clipPlaneOn[i] != 0)
            return true;
    return false;
}

// The utility id of the clip stage.
constexpr int kClipUtility = 10;
// The face program without the clip test is cached under the shader's name
// followed by this.
constexpr const char* kUnclippedSuffix = "#unclipped";
// diShaderOn(kShdrFace) for the part-face buffers' own switch-ons: while no
// plane can cut it applies the face program without the clip test, which
// draws the same picture. Every other switch-on applies the general one.
MORVEL_DISP_API void faceShaderOnForBuffers();
// True for that program; the setters that may turn clipping on while it is
// in use (diShdrSetClipPlanes, the clip uniforms of diShdrSetUniform)
// switch the face shader on again first.
MORVEL_DISP_API bool isUnclippedProgram(const GLSLProgram* program);
// True when the GL program of that name is the face program, clipped or
// not: the one whose vertex stage places positions by
// "ykuProjModelViewMat" alone.
MORVEL_DISP_API bool isFaceProgram(uint32_t id);

// Queues the clip group on a shader object (nothing below display level 20).
MORVEL_DISP_API void addClipPlaneUniValue(Shader& shader);

// The program uniforms are written into: null below display level 20 or
// while no program is in use.
inline GLSLProgram* activeProgram()
{
    constexpr int kShaderLevel = 20;
    if (TgDisplayLevel < kShaderLevel || TgDspShdrActiveId == 0)
        return nullptr;
    return DspShdrActive;
}

}  // namespace HbDi
