#include <morvel/disp/shader.h>

#include <array>
#include <cstring>
#include <strings.h>
#include <epoxy/gl.h>
#include <morvel/core.h>
#include <morvel/disp/analysis.h>
#include <morvel/disp/entity_shaders.h>
#include <morvel/disp/materials.h>
#include <morvel/disp/level.h>
#include <morvel/disp/module.h>

#include "gl/gl_internal.h"
#include "shader_internal.h"

int32_t TgShdrClipEnable = 1;

namespace HbDi {

namespace {

// Fixed at the first use for the life of the process, whatever the display
// level is later.
struct SourceFolders {
    bool found = false;
    char shaders[256] = "";
    char level[10] = "";
};
SourceFolders gFolders;

struct UtilityStage {
    const char* file;
    TeGLGLShaderType stage;
};

// Ids 10 and 11 choose their file when first made.
constexpr UtilityStage kUtilityStages[kUtilityStageCount] = {
    {"YkHSL2RGB", kShaderFragment},
    {"YkAnalysisColor", kShaderFragment},
    {"YkEnvSTSph", kShaderVertex},
    {"YkNormalFrame", kShaderVertex},
    {"YkBumpNormXY", kShaderFragment},
    {"YkBumpNormXYZ", kShaderFragment},
    {"YkSilhouette", kShaderGeometry},
    {"YkFacetEdges", kShaderGeometry},
    {"YkFacetNormals", kShaderGeometry},
    {"YkSTLNormals", kShaderGeometry},
    {"YkClip", kShaderFragment},
    {"YkRTEcho", kShaderFragment},
    {"YkCmVerQuadTC", kShaderTessControl},
    {"YkCmVerQuadTE", kShaderTessEvaluation},
    {"YkCmVerNormals", kShaderGeometry},
};
constexpr int kClipStage = 10;
constexpr int kEchoStage = 11;

// Plain pointers: a static destructor must make no GL call, so the stages
// are released only by diShdrDelAllUtil.
std::array<GLSLShader*, kUtilityStageCount> gUtilityStages{};
// The clip stage that cuts nothing, for the programs that stand in while no
// plane can cut; kept beside the table, released with it.
GLSLShader* gClipOffStage = nullptr;

// The vendor string of the current GL context, which the identification at
// start-up copies.
bool vendorIs(const char* prefix)
{
    const char* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    return vendor && strncasecmp(vendor, prefix, std::strlen(prefix)) == 0;
}

const char* clipStageName()
{
    if ((vendorIs("ati") && TgDisplayLevel < 32) || TgShdrClipEnable == 0)
        return "YkClipAti";
    if (vendorIs("intel"))
        return "YkClipIntel";
    return "YkClip";
}

void findFolders()
{
    if (gFolders.found)
        return;
    std::strcpy(gFolders.shaders, "shaders");
    if (TqPathFind(gFolders.shaders, sizeof gFolders.shaders) != 0 &&
        std::strcmp(gFolders.shaders, "shaders") == 0)
        TqPathReal(0, "shaders", gFolders.shaders, sizeof gFolders.shaders);
    TqSprintf(gFolders.level, sizeof gFolders.level, "GL%d", static_cast<int>(TgDisplayLevel));
    gFolders.found = true;
}

}  // namespace

std::string shaderSourcePath(const std::string& category, const std::string& name)
{
    findFolders();
    return std::string(gFolders.shaders) + "/" + gFolders.level + "/" + category + "/" + name;
}

const char* utilityShaderName(int id)
{
    if (id < 0 || id >= kUtilityStageCount)
        return nullptr;
    if (id == kClipStage)
        return clipStageName();
    // The echo stage that reads the depth maps waits for the render-texture
    // echo; until it is available every program links the stand-in.
    if (id == kEchoStage)
        return "YkRTEchoNull";
    return kUtilityStages[id].file;
}

void clipOffStageAdd(GLSLProgram& program)
{
    if (!gClipOffStage)
        gClipOffStage = new GLSLShader(shaderSourcePath("utilities", "YkClipAti"), kUtilityStages[kClipStage].stage);
    program.addShader(*gClipOffStage);
}

void utilityShaderAdd(GLSLProgram& program, int id)
{
    if (id < 0 || id >= kUtilityStageCount)
        return;
    if (!gUtilityStages[id]) {
        const std::string path = shaderSourcePath("utilities", utilityShaderName(id));
        gUtilityStages[id] = new GLSLShader(path, kUtilityStages[id].stage);
    }
    program.addShader(*gUtilityStages[id]);
}

const GLSLShader* utilityShader(int id)
{
    return id >= 0 && id < kUtilityStageCount ? gUtilityStages[id] : nullptr;
}

}  // namespace HbDi

void diShdrDelAllUtil()
{
    for (HbDi::GLSLShader*& stage : HbDi::gUtilityStages) {
        delete stage;
        stage = nullptr;
    }
    delete HbDi::gClipOffStage;
    HbDi::gClipOffStage = nullptr;
}

void diShdrDelAllShaders()
{
    if (TgDisplayLevel < 20)
        return;
    try {
        // Without a context nothing can be in use, and unbinding would be a
        // GL call with no context to take it.
        if (!gldev::contextCurrent())
            TgDspShdrActiveId = 0;
        diShdrOff();
        diShdrDelAll();
        // Every object that holds a program goes before the programs do.
        diShdrDelAllMaterial();
        diShdrDelAllAnalysis();
        diShdrDelAllUtil();
        diShdrDelAllLight();
        // Every program deletes its stages, shared ones included; the GL
        // stage goes with the last program it is attached to. The shared
        // tables above were emptied first, so that no stage object is left
        // naming a GL stage that is gone.
        for (auto& [name, program] : TgShdrPrograms)
            delete program;
        TgShdrPrograms.clear();
        DspShdrActive = nullptr;
    } catch (...) {
    }
}
