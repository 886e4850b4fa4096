// Lighting stages of the six light models and the generated "YkAddLights",
// which calls one light function per enabled light of the current
// environment with the light's values written in as constants.
#include <array>
#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>
#include <morvel/disp/config.h>
#include <morvel/disp/entity_shaders.h>
#include <morvel/disp/vars.h>

#include "entity_internal.h"
#include "shader_internal.h"

namespace HbDi {

namespace {

constexpr int kModelCount = 6;
constexpr int kLightTypeCount = 8;
constexpr int kPixelLightingByte = 2;

struct LightTables {
    bool filled = false;
    std::array<std::string, kLightTypeCount> functions;
    std::array<std::string, kModelCount> modelFiles;
};
LightTables gTables;

// A list is alive while a program it was attached to is cached: programs
// delete their stages, and they are deleted only all together.
struct ModelList {
    std::vector<GLSLShader*> stages;
    std::vector<const GLSLProgram*> recipients;
};
// Plain pointers: no GL call from a static destructor.
std::array<ModelList, kModelCount> gModels;
std::array<int, kLightTypeCount> gDeclared{};

// Stages whose GL objects went with the programs that held them. Deleting
// them would delete their names a second time, which may by now belong to
// other stages; they are kept out of the way instead.
std::vector<GLSLShader*>& abandoned()
{
    static auto* stages = new std::vector<GLSLShader*>;
    return *stages;
}

bool listAlive(const ModelList& list)
{
    for (const GLSLProgram* recipient : list.recipients)
        for (const auto& [name, program] : TgShdrPrograms)
            if (program == recipient)
                return true;
    return false;
}

void dropStaleList(ModelList& list)
{
    if (list.stages.empty() || listAlive(list))
        return;
    abandoned().insert(abandoned().end(), list.stages.begin(), list.stages.end());
    list.stages.clear();
    list.recipients.clear();
}

// Shader text takes C-locale numbers whatever locale the host runs in.
std::string number(double value)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << std::fixed << std::setprecision(6) << value;
    return out.str();
}

std::string vec3(double a, double b, double c)
{
    return "vec3(" + number(a) + ", " + number(b) + ", " + number(c) + ")";
}

std::string lightArguments(const DspLight& light, int type)
{
    const auto scaled = [&light](uint8_t c) { return static_cast<float>(c * light.intensity / 255.0); };
    const std::string color = vec3(scaled(light.color.r), scaled(light.color.g), scaled(light.color.b));
    const std::string attenuation =
        number(light.attenuation[0]) + ", " + number(light.attenuation[1]) + ", " + number(light.attenuation[2]);
    const std::string position = vec3(light.position[0], light.position[1], light.position[2]);
    const float* d = light.direction;
    switch (type) {
    case 1: return color;
    case 2:
    case 6: return vec3(-d[0], -d[1], -d[2]) + ", " + color;
    case 3: return position + ", " + color + ", " + attenuation;
    case 4:
    case 7: {
        // The spot angle is the cone's full width.
        const double cutoff = std::cos(light.spotAngle * M_PI / 180.0 * 0.5);
        return position + ", " + color + ", " + attenuation + ", " + vec3(d[0], d[1], d[2]) + ", " + number(cutoff) +
               ", " + number(light.spotExponent);
    }
    case 5:
        // The eye light keeps its direction of the fixed-function road and
        // ignores the intensity.
        return "vec3(-0.19245, 0.19245, 0.96225), " +
               vec3(light.color.r / 255.0f, light.color.g / 255.0f, light.color.b / 255.0f);
    default: return "";
    }
}

const char* lightParameters(int type)
{
    switch (type) {
    case 1: return "in vec3 ltColor, ";
    case 2:
    case 5:
    case 6: return "in vec3 ltDirection, in vec3 ltColor, ";
    case 3:
        return "in vec3 ltDirection, in vec3 ltColor, in float ltAttnConst, in float ltAttnLine, in float ltAttnQuad, ";
    default:
        return "in vec3 ltDirection, in vec3 ltColor, in float ltAttnConst, in float ltAttnLine, in float ltAttnQuad, "
               "in vec3 ltSpotDirection, in float ltSpotCosCutoff, in float ltSpotExponent, ";
    }
}

GLSLShader* fileStage(const std::string& name, TeGLGLShaderType stage)
{
    return new GLSLShader(shaderSourcePath("lighting", name), stage);
}

// The one-sided light functions add to one side's diffuse and specular
// sums; the two-sided ones (name ending "2Side") light the normal and its
// opposite in one evaluation, for the vertex roads that pass both sides on.
struct Sides {
    const char* suffix;
    const char* sums;       // parameters after the light's own
    const char* arguments;  // the same, as the call passes them
    const char* function;   // the generated function's name
};
constexpr Sides kOneSide = {"", "inout vec3 diffuse, inout vec3 specular", "diffuse, specular", "YkAddLights"};
constexpr Sides kTwoSides = {"2Side",
                             "inout vec3 frontDiffuse, inout vec3 frontSpecular, inout vec3 backDiffuse, "
                             "inout vec3 backSpecular",
                             "frontDiffuse, frontSpecular, backDiffuse, backSpecular", "YkAddLights2Side"};

void callSource(int light, int type, const Sides& sides, std::string& prototypes, std::string& body)
{
    if (type < 1 || type >= kLightTypeCount)
        return;
    lightTablesInit();
    const std::string function = gTables.functions[type] + sides.suffix;
    if (gDeclared[type] == 0) {
        prototypes += "void " + function + "(in vec3 ecVertex, in vec3 ecNormal, " + lightParameters(type) +
                      sides.sums + ");\n";
        gDeclared[type] = 1;
    }
    const DspLight& record = YkDispPubVars::get(nullptr).lights[light];
    body += function + "(ecVertex, ecNormal, " + lightArguments(record, type) + ", " + sides.arguments + ");\n";
}

void addSource(const Sides& sides, std::string& out)
{
    gDeclared.fill(0);
    std::string prototypes;
    std::string body = std::string("void ") + sides.function + "(in vec3 ecVertex, in vec3 ecNormal, " + sides.sums +
                       ")\n";
    body += "\t{\n";
    const DspLight* lights = YkDispPubVars::get(nullptr).lights;
    for (int i = 0; i < 8; ++i)
        if (lights[i].on != 0)
            callSource(i, lights[i].type, sides, prototypes, body);
    body += "\t}\n";
    out += prototypes;
    out += body;
}

GLSLShader* generatedStage(TeGLGLShaderType stage)
{
    std::string source;
    // A stage without a version line is GLSL 1.10, which has no geometry
    // stage.
    if (stage == kShaderGeometry)
        source = "#version 150 compatibility\n";
    addLightsSource(source);
    addTwoSidedLightsSource(source);
    auto* generated = new GLSLShader();
    try {
        generated->compile(source, stage);
    } catch (...) {
        delete generated;
        throw;
    }
    return generated;
}

void buildList(int model, std::vector<GLSLShader*>& stages)
{
    const bool pixel = TgVisualEnv[kPixelLightingByte] != 0;
    const std::string& modelFile = gTables.modelFiles[model];
    const TeGLGLShaderType s = pixel ? kShaderFragment : kShaderVertex;
    switch (model) {
    case 0:
        stages.push_back(fileStage("YkLtDiffuse", kShaderVertex));
        stages.push_back(fileStage("YkLtDiffuse", kShaderFragment));
        break;
    case 1: {
        const std::string eye = pixel ? "YkLtEyeF" : "YkLtEye";
        stages.push_back(fileStage(eye, kShaderVertex));
        stages.push_back(fileStage(eye, kShaderFragment));
        stages.push_back(fileStage(modelFile, s));
        break;
    }
    case 3:
        stages.push_back(fileStage("YkLtStandard", kShaderFragment));
        stages.push_back(fileStage(modelFile, kShaderGeometry));
        stages.push_back(generatedStage(kShaderGeometry));
        stages.push_back(fileStage("YkLtTypes.glsl", kShaderGeometry));
        break;
    default: {
        const std::string standard = pixel ? "YkLtStandardF" : "YkLtStandard";
        stages.push_back(fileStage(standard, kShaderVertex));
        stages.push_back(fileStage(standard, kShaderFragment));
        stages.push_back(fileStage(modelFile, s));
        stages.push_back(generatedStage(s));
        stages.push_back(fileStage("YkLtTypes.glsl", s));
        break;
    }
    }
}

}  // namespace

void lightTablesInit()
{
    if (gTables.filled)
        return;
    gTables.functions = {"", "YkLtAmbient", "YkLtDirection", "YkLtPoint",
                         "YkLtSpot", "YkLtDirScrn", "YkLtDirScrn", "YkLtSpotScrn"};
    gTables.modelFiles = {"YkLtMdlBlinnPhong.glsl", "YkLtMdlBlinnPhong.glsl",      "YkLtMdlBlinnPhong.glsl",
                          "YkLtMdlBlinnPhong.glsl", "YkLtMdlCookTorrance.glsl", "YkLtMdlWardAnisotropic.glsl"};
    gTables.filled = true;
}

void lightTablesClear()
{
    gTables = LightTables{};
}

void lightCallSource(int light, int type, std::string& prototypes, std::string& body)
{
    callSource(light, type, kOneSide, prototypes, body);
}

void addLightsSource(std::string& out)
{
    addSource(kOneSide, out);
}

void addTwoSidedLightsSource(std::string& out)
{
    addSource(kTwoSides, out);
}

void lightShadersAdd(GLSLProgram& program, int model)
{
    if (model < 0 || model >= kModelCount)
        return;
    lightTablesInit();
    ModelList& list = gModels[model];
    dropStaleList(list);
    if (list.stages.empty()) {
        std::vector<GLSLShader*> stages;
        try {
            buildList(model, stages);
        } catch (...) {
            for (GLSLShader* stage : stages)
                delete stage;
            throw;
        }
        list.stages = std::move(stages);
    }
    for (GLSLShader* stage : list.stages)
        program.addShader(*stage);
    list.recipients.push_back(&program);
}

std::vector<const GLSLShader*> lightModelStages(int model)
{
    if (model < 0 || model >= kModelCount)
        return {};
    return {gModels[model].stages.begin(), gModels[model].stages.end()};
}

}  // namespace HbDi

void diShdrDelAllLight()
{
    try {
        diShdrOff();
        for (HbDi::ModelList& list : HbDi::gModels) {
            HbDi::dropStaleList(list);
            for (HbDi::GLSLShader* stage : list.stages)
                delete stage;
            list.stages.clear();
            list.recipients.clear();
        }
        HbDi::lightTablesClear();
    } catch (...) {
    }
}
