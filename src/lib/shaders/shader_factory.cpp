// The entity shader factory: one table row per TeShaderType, the registry of
// the objects made from it, and the program build that links the lighting
// stages of a shader's light model.
#include <map>
#include <memory>
#include <morvel/disp/exception.h>
#include <morvel/disp/level.h>

#include "entity_internal.h"
#include "shader_internal.h"

namespace HbDi {

namespace {

template <TeShaderType kType>
Shader* makeEntity()
{
    return new EntityShader<kType>();
}

// Utility stage ids: 6 to 9 and 14 geometry, 10 clip, 11 render-texture
// echo, 12 and 13 tessellation. Rows without a maker wait for their class.
constexpr EntityShaderKind kKinds[kShdrTypeCount] = {
    {"Arrow", {}, 0, 1, makeEntity<kShdrArrow>},
    {"Cut", {10}, 1, -1, makeEntity<kShdrCut>},
    {"Depth", {}, 0, -1, makeEntity<kShdrDepth>},
    {"DepthPeel", {}, 0, -1, makeEntity<kShdrDepthPeel>},
    {"DepthPeelInit", {}, 0, -1, makeEntity<kShdrDepthPeelInit>},
    {"Edge", {10}, 1, -1, makeEntity<kShdrEdge>},
    {"Face", {10, 11}, 2, 2, makeEntity<kShdrFace>},
    {"FaceHilight", {10, 11}, 2, 0, makeEntity<kShdrFaceHilight>},
    {"FacePreHilight", {10, 11}, 2, 0, makeEntity<kShdrFacePreHilight>},
    {"Marker", {10}, 1, 1, makeEntity<kShdrMarker>},
    {"ShadowSave", {10}, 1, -1, makeEntity<kShdrShadowSave>},
    {"ShadowDrop", {10}, 1, -1, makeEntity<kShdrShadowDrop>},
    {"Silhouette", {6, 10}, 2, -1, makeEntity<kShdrSilhouette>},
    {"FacetEdges", {10, 7}, 2, -1, makeEntity<kShdrFacetEdges>},
    {"FacetNormals", {10, 8}, 2, -1, makeEntity<kShdrFacetNormals>},
    {"FacetColorNormal", {10}, 1, 1, makeEntity<kShdrFacetColorNormal>},
    {"Points", {}, 0, -1, makeEntity<kShdrPoints>},
    {"Quad3", {10}, 1, 2, makeEntity<kShdrQuad3>},
    {"Quad3Texture", {10}, 1, 2, makeEntity<kShdrQuad3Texture>},
    {"Quad2", {}, 0, -1, makeEntity<kShdrQuad2>},
    {"Quad2Gradient", {}, 0, -1, makeEntity<kShdrQuad2Gradient>},
    {"Quad2HLMod", {}, 0, -1, makeEntity<kShdrQuad2HLMod>},
    {"Quad2Texture", {}, 0, -1, makeEntity<kShdrQuad2Texture>},
    {"WireScreen", {}, 0, -1, makeEntity<kShdrWireScreen>},
    {"STL", {9, 10}, 2, 3, makeEntity<kShdrSTL>},
    {"ZHeight", {}, 0, -1, makeEntity<kShdrZHeight>},
    {"CmVerQuadPatch", {14, 12, 13}, 3, 3, makeEntity<kShdrCmVerQuadPatch>},
    {"CmSurfOffset", {}, 0, -1, makeEntity<kShdrCmSurfOffset>},
    {"CmVerStock", {}, 0, 2, makeEntity<kShdrCmVerStock>},
    {"CmVerZHeight", {}, 0, -1, makeEntity<kShdrCmVerZHeight>},
    {"RTEchoOpen", {10, 11}, 2, 2, makeEntity<kShdrRTEchoOpen>},
    {"PinPick", {}, 0, -1, makeEntity<kShdrPinPick>},
    {"Undercut", {}, 0, 2, makeEntity<kShdrUndercut>},
    {"UndercutDepth", {}, 0, -1, makeEntity<kShdrUndercutDepth>},
};

// The program of shader's sources, its utility stages and light model; with
// clipOff the clip stage is the one that cuts nothing. Throws as
// Shader::Create.
std::unique_ptr<GLSLProgram> buildProgram(Shader& shader, const std::string& category, bool clipOff)
{
    // Owned here until cached, so that a throw leaves nothing behind.
    auto built = std::make_unique<GLSLProgram>();
    const std::string path = shaderSourcePath(category, shader.Name());
    for (TeGLGLShaderType stage : shader.GetTypes()) {
        GLSLShader source(path, stage);
        built->addShader(source);
    }
    for (int id : shader.GetUtilityIds()) {
        if (clipOff && id == kClipUtility)
            clipOffStageAdd(*built);
        else
            utilityShaderAdd(*built, id);
    }
    lightShadersAdd(*built, shader.GetLightModel());
    if (TgNoiseId == 0)
        diShdrNoise3DCreate();
    built->prepare();
    return built;
}

// Cache name of the face program that stands in while no plane can cut.
std::string unclippedName(const Shader& shader) { return shader.Name() + kUnclippedSuffix; }

// The face program without the clip test: the linker drops the discard and
// the world position the test reads, which the fragment work of a large
// part feels. It draws what the general program draws whenever the clip
// group that the switch-on sends cannot cut.
GLSLProgram* unclippedProgram(Shader& shader)
{
    const std::string name = unclippedName(shader);
    auto cached = TgShdrPrograms.find(name);
    if (cached != TgShdrPrograms.end())
        return cached->second;
    GLSLProgram* program = buildProgram(shader, "general", true).release();
    TgShdrPrograms[name] = program;
    return program;
}

// Not per environment nor per context. Deleting an object makes no GL call,
// so the static destructor may run it.
std::map<int, std::unique_ptr<Shader>> gRegistry;

// A program the teardown deleted behind an object's back must not be used:
// the object then builds or finds its program again.
void forgetStaleProgram(Shader& shader)
{
    if (!shader.IsValid())
        return;
    auto cached = TgShdrPrograms.find(shader.Name());
    if (cached == TgShdrPrograms.end() || cached->second != shader.GetProgram())
        shader.Reset();
}

// Set while the part-face buffers switch the face shader on themselves.
bool gStandInAllowed = false;

void useFace(Face& face)
{
    face.SelectProgram(nullptr);
    buildShaderProgram(face, "general");
    face.Create();
    if (gStandInAllowed && !clipCanCut(YkDispPubVars::get(nullptr)))
        face.SelectProgram(unclippedProgram(face));
    face.Use();
}

void useEntity(Shader& shader)
{
    forgetStaleProgram(shader);
    buildShaderProgram(shader, "general");
    shader.Use();
}

}  // namespace

const EntityShaderKind& entityShaderKind(TeShaderType type)
{
    return kKinds[static_cast<uint32_t>(type) < kShdrTypeCount ? type : 0];
}

void buildShaderProgram(Shader& shader, const std::string& category)
{
    const std::string name = shader.Name();
    if (shader.IsValid() || TgShdrPrograms.count(name))
        return;
    TgShdrPrograms[name] = buildProgram(shader, category, false).release();
}

void shaderActivate(TeShaderType type)
{
    try {
        auto found = gRegistry.find(type);
        if (found != gRegistry.end()) {
            if (type == kShdrFace)
                useFace(static_cast<Face&>(*found->second));
            else
                useEntity(*found->second);
            return;
        }
        if (static_cast<uint32_t>(type) >= kShdrTypeCount || !kKinds[type].make)
            TQ_THROW("Unknown entity shader");
        std::unique_ptr<Shader> shader(kKinds[type].make());
        if (type == kShdrFace)
            useFace(static_cast<Face&>(*shader));
        else
            useEntity(*shader);
        gRegistry[type] = std::move(shader);
    } catch (...) {
    }
}

Shader* entityShader(TeShaderType type)
{
    auto found = gRegistry.find(type);
    return found == gRegistry.end() ? nullptr : found->second.get();
}

size_t entityShaderCount()
{
    return gRegistry.size();
}

void faceShaderOnForBuffers()
{
    struct Allow {
        Allow() { gStandInAllowed = true; }
        ~Allow() { gStandInAllowed = false; }
    } allow;
    diShaderOn(kShdrFace);
}

bool isFaceProgram(uint32_t id)
{
    if (id == 0)
        return false;
    const std::string name = kKinds[kShdrFace].name;
    for (const std::string& key : {name, name + kUnclippedSuffix}) {
        auto cached = TgShdrPrograms.find(key);
        if (cached != TgShdrPrograms.end() && cached->second && cached->second->id() == id)
            return true;
    }
    return false;
}

bool isUnclippedProgram(const GLSLProgram* program)
{
    if (!program)
        return false;
    auto cached = TgShdrPrograms.find(std::string(kKinds[kShdrFace].name) + kUnclippedSuffix);
    return cached != TgShdrPrograms.end() && cached->second == program;
}

void matrixColumns(const _Dmatrix3& m, float out[16])
{
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 3; ++r)
            out[4 * c + r] = static_cast<float>(m.m[r][c]);
        out[4 * c + 3] = c == 3 ? 1.0f : 0.0f;
    }
}

void addClipPlaneUniValue(Shader& shader)
{
    if (TgDisplayLevel < 20)
        return;
    clipGroup(YkDispPubVars::get(nullptr), [&shader](const char* name, const auto& value) {
        shader.AddUniValue(name, value);
    });
}

}  // namespace HbDi

void diShdrDelAll()
{
    try {
        HbDi::gRegistry.clear();
    } catch (...) {
    }
}
