/*
 * Compiles and links the shipped shader sources against the running GL, for several level folders
 * and with the pixel-lighting switch off and on. The entity and analysis tests switch each program
 * on through the library and ask GL for the link status; another test assembles programs by hand
 * from face, utility and light stages, and the last compiles each file found on disk by itself.
 * GL's info log goes into the failure message.
 */
#include "entity_fixture.h"

#include "shaders/analysis_internal.h"
#include "shaders/shader_internal.h"

#include <filesystem>
#include <string>
#include <tuple>

namespace {

namespace fs = std::filesystem;
using morvel::test::EntityShaderTest;

// Fills the log on success too, since a driver may put warnings there. GL cuts the text to the
// buffer and ends it with a null, so at most 4095 characters arrive.
bool linked(GLuint program, std::string& log)
{
    GLint status = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    char text[4096] = "";
    glGetProgramInfoLog(program, sizeof text, nullptr, text);
    log = text;
    return status == GL_TRUE;
}

bool compiled(GLuint stage, std::string& log)
{
    GLint status = GL_FALSE;
    glGetShaderiv(stage, GL_COMPILE_STATUS, &status);
    char text[4096] = "";
    glGetShaderInfoLog(stage, sizeof text, nullptr, text);
    log = text;
    return status == GL_TRUE;
}

// A level folder and the pixel-lighting switch; each pair runs in its own
// process, since the level folder is fixed at the first shader built.
class ShaderFilesTest : public EntityShaderTest, public ::testing::WithParamInterface<std::tuple<int, int>> {
protected:
    int level() const override { return std::get<0>(GetParam()); }
    void SetUp() override
    {
        EntityShaderTest::SetUp();
        // The base SetUp comes first so that the values set from here on are not overwritten by
        // it.
        TgVisualEnv[2] = static_cast<uint8_t>(std::get<1>(GetParam()));
        // Lights of every kind, so that every light function is called.
        for (int type = 1; type <= 7; ++type) {
            // Light 0 is the template for the others; the loop starts at 1 so that it stays
            // unchanged. The index doubles as the light type, so light 3 gets type 3.
            DspLight& l = pub().lights[type];
            l = pub().lights[0];
            l.type = static_cast<uint8_t>(type);
            l.spotAngle = 40;
            l.attenuation[0] = 1;
            l.position[2] = 5;
        }
    }
};

TEST_P(ShaderFilesTest, EveryEntityProgramLinks)
{
    for (TeShaderType type :
         {kShdrArrow, kShdrCut, kShdrEdge, kShdrFace, kShdrFaceHilight, kShdrFacePreHilight, kShdrMarker,
          kShdrSilhouette, kShdrFacetEdges, kShdrFacetNormals, kShdrFacetColorNormal, kShdrPoints, kShdrWireScreen,
          kShdrSTL, kShdrRTEchoOpen, kShdrPinPick}) {
        SCOPED_TRACE(HbDi::entityShaderKind(type).name);
        diShaderOn(type);
        HbDi::Shader* shader = HbDi::entityShader(type);
        ASSERT_NE(shader, nullptr);
        // The link check below reads the active id, so this makes sure that it belongs to the
        // shader under test and not to the one before.
        ASSERT_EQ(TgDspShdrActiveId, shader->GetProgram()->id());
        // Both of its own stages were found.
        EXPECT_GE(shader->GetProgram()->attached().size(), 2u);
        std::string log;
        EXPECT_TRUE(linked(TgDspShdrActiveId, log)) << log;
    }
}

TEST_P(ShaderFilesTest, EveryAnalysisProgramLinks)
{
    // Relies on the enumerators from kAnalysisAlign to kAnalysisThickness being consecutive.
    for (int type = kAnalysisAlign; type <= kAnalysisThickness; ++type) {
        SCOPED_TRACE(type);
        pub().analysisVars.TgAnalzTyp = type == kAnalysisLegend ? 5 : 1;
        diShaderAnalysisOn(type);
        HbDi::Shader* shader = HbDi::analysisShader(type);
        ASSERT_NE(shader, nullptr);
        ASSERT_EQ(TgDspShdrActiveId, shader->GetProgram()->id());
        EXPECT_GE(shader->GetProgram()->attached().size(), 2u);
        std::string log;
        EXPECT_TRUE(linked(TgDspShdrActiveId, log)) << log;
    }
    diShdrDelAllAnalysis();
}

// Models 4 and 5 serve later shaders; they link with the face stages.
TEST_P(ShaderFilesTest, OtherLightModelsLinkWithTheFaceStages)
{
    for (int model : {4, 5}) {
        SCOPED_TRACE(model);
        // Cached, so that the teardown releases it with the stages it shares.
        HbDi::GLSLProgram& program = *(TgShdrPrograms["Model" + std::to_string(model)] = new HbDi::GLSLProgram);
        // The path carries no file extension, so one path serves both stages and the stage type
        // tells the vertex from the fragment source.
        const std::string path = HbDi::shaderSourcePath("general", "Face");
        for (TeGLGLShaderType stage : {kShaderVertex, kShaderFragment}) {
            // This object ends with each turn of the loop, before the program is linked. The
            // attachment has to outlast it, which GL allows: a shader deleted while attached lives
            // on until it is detached.
            HbDi::GLSLShader source(path, stage);
            program.addShader(source);
        }
        // The utility and light stages must join before prepare, because the link resolves
        // functions called from one stage object to another.
        HbDi::utilityShaderAdd(program, 10);
        HbDi::utilityShaderAdd(program, 11);
        HbDi::lightShadersAdd(program, model);
        program.prepare();
        std::string log;
        EXPECT_TRUE(linked(program.id(), log)) << log;
    }
}

TEST_P(ShaderFilesTest, EveryFileCompiles)
{
    const fs::path folder = fs::path(MORVEL_TEST_DATA_DIR) / "shaders" / ("GL" + std::to_string(level()));
    int files = 0;
    for (const char* category : {"general", "lighting", "analysis", "materials"}) {
        for (const auto& entry : fs::directory_iterator(folder / category)) {
            const fs::path& file = entry.path();
            SCOPED_TRACE(file.string());
            const std::string ext = file.extension().string();
            // The extension picks the stages. A .glsl file names none, so it must compile as all
            // three; an unknown extension leaves the list empty and fails the test, which makes a
            // stray file noticeable.
            std::vector<TeGLGLShaderType> stages;
            if (ext == ".vert")
                stages = {kShaderVertex};
            else if (ext == ".frag")
                stages = {kShaderFragment};
            else if (ext == ".glsl")
                stages = {kShaderVertex, kShaderFragment, kShaderGeometry};
            ASSERT_FALSE(stages.empty());
            for (TeGLGLShaderType stage : stages) {
                // Face.vert is passed as Face, with the stage standing for the extension, while a
                // .glsl file keeps its full name.
                const std::string name = ext == ".glsl" ? file.string() : (file.parent_path() / file.stem()).string();
                HbDi::GLSLShader shader(name, stage);
                ASSERT_NE(shader.id(), HbDi::GLSLShader::kNoShader);
                std::string log;
                EXPECT_TRUE(compiled(shader.id(), log)) << stage << ": " << log;
            }
            ++files;
        }
    }
    // Empty folders would otherwise pass without a single compile.
    EXPECT_GT(files, 0);
}

// Three levels by two switch values make six runs of each test.
INSTANTIATE_TEST_SUITE_P(Levels, ShaderFilesTest,
                         ::testing::Combine(::testing::Values(20, 21, 32), ::testing::Values(0, 1)));

}  // namespace
