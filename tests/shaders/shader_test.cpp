/*
 * Exercises the path from a shader object to a live GL program, using a small probe shader written
 * to a private shaders folder. Use builds or finds the program, lets the shader queue its uniform
 * values and uploads them; the tests then read the values back from GL through the active program.
 * Programs are shared through a global map keyed by name, and utility stages through a table keyed
 * by id, so the tests also follow what is cached, what a failed build leaves behind and what
 * teardown deletes.
 */
#include <gl/gl_test.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>
#include <morvel/disp/exception.h>
#include <morvel/disp/level.h>
#include <morvel/disp/module.h>
#include <morvel/disp/shader.h>

#include "shaders/shader_internal.h"

namespace fs = std::filesystem;

namespace {

// A shader object whose answers the test sets.
class ProbeShader : public HbDi::Shader {
public:
    ProbeShader(const std::string& category, const std::string& name) { Init(category, name); }

    std::vector<TeGLGLShaderType> GetTypes() override { return types; }
    void SetUniforms() override
    {
        // A probe without a callback queues nothing, which suits tests that only look at how
        // programs are built.
        if (queue)
            queue(*this);
    }
    std::vector<int> GetUtilityIds() override { return utilities; }
    int GetLightModel() override { return -1; }

    // The value lists stay filled after Use, so a test can count which values were accepted.
    size_t queuedTextures() const { return textureValues.size(); }
    size_t queuedInts() const { return intValues.size(); }

    std::vector<TeGLGLShaderType> types{kShaderVertex, kShaderFragment};
    // Utility 0 is YkHSL2RGB, which the probe's fragment source declares and calls but does not
    // define; without it the program would not link.
    std::vector<int> utilities{0};
    std::function<void(ProbeShader&)> queue;
};

const char* kProbeVertex = R"(#version 150 compatibility
void main() { gl_Position = ftransform(); }
)";

// Every uniform feeds the output colour. A linker may remove one that has no effect, and its value
// would then be dropped as unknown to the program.
const char* kProbeFragment = R"(#version 150 compatibility
vec3 YkHSL2RGB(vec3 hsl);
uniform float ykuScale;
uniform float ykuWidth;
uniform vec3 ykuColor;
uniform vec3 ykuPoint;
uniform vec4 ykuPlane;
uniform mat4 ykuMat;
uniform mat4 ykuMatD;
uniform int ykuMode;
uniform bool ykuFlag;
uniform sampler2D ykuMapA;
uniform sampler2D ykuMapB;
uniform sampler3D ykuNoiseMap;
void main()
{
    vec4 t = texture2D(ykuMapA, vec2(0.5)) + texture2D(ykuMapB, vec2(0.5)) + texture3D(ykuNoiseMap, vec3(0.5));
    float m = float(ykuMode) + (ykuFlag ? 1.0 : 0.0) + ykuWidth;
    gl_FragColor = vec4(YkHSL2RGB(ykuColor) * ykuScale + ykuPoint, m) + ykuPlane + ykuMat[3] + ykuMatD[2] + t;
}
)";

// A shaders folder of its own below an application home in the working
// directory, holding the probe shader next to the shipped utility stages.
class ShaderTest : public morvel::test::GlTest {
protected:
    void SetUp() override
    {
        // Set before anything asks the core for the home.
        const fs::path home = fs::current_path() / "home";
        // The 1 replaces any value inherited from the environment, so the tests never read another
        // home.
        setenv("MORVEL_HOME", home.c_str(), 1);
        GlTest::SetUp();
        TgDisplayLevel = 32;
        const fs::path level = home / "shaders" / "GL32";
        fs::create_directories(level / "general");
        // The copy creates only the last folder, so its parent has to be there already. It also
        // throws if the files exist, so each test needs a working directory without a home left
        // from an earlier run.
        fs::copy(fs::path(MORVEL_TEST_DATA_DIR) / "shaders" / "GL32" / "utilities", level / "utilities");
        std::ofstream(level / "general" / "Probe.vert") << kProbeVertex;
        std::ofstream(level / "general" / "Probe.frag") << kProbeFragment;
        general_ = level / "general";
    }

    void TearDown() override
    {
        // The GL objects go before the module and the base fixture are shut down. The noise
        // texture has its own delete call because Use creates one as a side effect.
        diShdrDelAllShaders();
        diShdrNoise3DDel();
        diModExit();
        GlTest::TearDown();
    }

    // Asks the program that is active now, so a shader must have been used first. A name it does
    // not declare leaves the -1.
    GLint uniformInt(const char* name)
    {
        GLint value = -1;
        glGetUniformiv(DspShdrActive->id(), glGetUniformLocation(DspShdrActive->id(), name), &value);
        return value;
    }
    std::vector<GLfloat> uniformFloats(const char* name)
    {
        // Sixteen floats hold the largest uniform read here, a mat4. GL writes only as many as the
        // uniform has, and the rest stay at -1.
        std::vector<GLfloat> values(16, -1.0f);
        glGetUniformfv(DspShdrActive->id(), glGetUniformLocation(DspShdrActive->id(), name), values.data());
        return values;
    }

    fs::path general_;
};

TEST_F(ShaderTest, SourcePathFollowsLevelAndCategory)
{
    TgDisplayLevel = 21;
    const std::string path = HbDi::shaderSourcePath("general", "Face");
    const std::string tail = "/GL21/general/Face";
    ASSERT_GE(path.size(), tail.size());
    EXPECT_EQ(path.substr(path.size() - tail.size()), tail);
    // The tail begins at the slash, so the match has to start seven characters earlier, the length
    // of "shaders". This proves that the level folder sits directly below it.
    EXPECT_EQ(path.find("shaders/GL21"), path.size() - tail.size() - std::string("shaders").size());
    // Found once: a later level does not move it.
    TgDisplayLevel = 32;
    EXPECT_EQ(HbDi::shaderSourcePath("general", "Face"), path);
}

TEST_F(ShaderTest, UseBuildsCachesAndUploadsQueuedValues)
{
    ProbeShader probe("general", "Probe");
    float matrix[16];
    double matrixD[16];
    // Each element has a value of its own, so a transposed or shifted upload would show: element
    // 13 must read 13, and element 9 of the double matrix 109.
    for (int i = 0; i < 16; ++i) {
        matrix[i] = float(i);
        matrixD[i] = 100.0 + i;
    }
    probe.queue = [&](ProbeShader& s) {
        s.AddUniValue("ykuScale", 0.5f);
        s.AddUniValue("ykuWidth", 640.0);
        // Byte colours are scaled to 0..1 on the way: 51 / 255 is the 0.2 expected below.
        s.AddUniValue("ykuColor", _Dcolor{255, 51, 0});
        s.AddUniValue("ykuPoint", _Dpt3d{1.5, 2.5, 3.5});
        s.AddUniValue("ykuPlane", _Dplanef{1, 2, 3, 4});
        s.AddUniValue("ykuMat", matrix);
        s.AddUniValue("ykuMatD", matrixD);
        s.AddUniValue("ykuMode", 3);
        s.AddUniValue("ykuScale", 2.0f);  // replaces the first
    };
    probe.Use();

    ASSERT_TRUE(probe.IsValid());
    // The key is the bare name, without category or level.
    ASSERT_EQ(TgShdrPrograms.count("Probe"), 1u);
    HbDi::GLSLProgram* program = TgShdrPrograms["Probe"];
    EXPECT_EQ(probe.GetProgram(), program);
    EXPECT_EQ(DspShdrActive, program);
    EXPECT_EQ(TgDspShdrActiveId, program->id());
    GLint linked = GL_FALSE;
    glGetProgramiv(program->id(), GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE);  // the utility stage supplied YkHSL2RGB
    EXPECT_NE(TgNoiseId, 0u);

    EXPECT_FLOAT_EQ(uniformFloats("ykuScale")[0], 2.0f);
    EXPECT_FLOAT_EQ(uniformFloats("ykuWidth")[0], 640.0f);
    EXPECT_FLOAT_EQ(uniformFloats("ykuColor")[1], 0.2f);
    EXPECT_FLOAT_EQ(uniformFloats("ykuPoint")[2], 3.5f);
    EXPECT_FLOAT_EQ(uniformFloats("ykuPlane")[3], 4.0f);
    EXPECT_FLOAT_EQ(uniformFloats("ykuMat")[13], 13.0f);
    EXPECT_FLOAT_EQ(uniformFloats("ykuMatD")[9], 109.0f);
    EXPECT_EQ(uniformInt("ykuMode"), 3);
    EXPECT_GL_CLEAN();
}

TEST_F(ShaderTest, IntsGoToIntsAndSamplersOthersAreDropped)
{
    GLuint textures[3];
    // This only reserves names. A texture gets its target at its first bind, so the third can
    // still become a 3D texture when the sampler's type asks for it.
    glGenTextures(3, textures);
    ProbeShader probe("general", "Probe");
    probe.queue = [&](ProbeShader& s) {
        s.AddUniValue("ykuFlag", 1);     // bool: dropped
        s.AddUniValue("ykuMissing", 1);  // not in the program: dropped
        s.AddUniValue("ykuMode", 5);
        s.AddUniValue("ykuMapA", int(textures[0]));
        s.AddUniValue("ykuMapB", int(textures[1]));
        s.AddUniValue("ykuNoiseMap", int(textures[2]));
    };
    probe.AddUniValue("ykuMode", 9);  // before Create there is no program to ask
    EXPECT_EQ(probe.queuedInts(), 0u);
    probe.Use();
    // Of the three plain ints only ykuMode is kept; the texture ids went to a list of their own
    // because their uniforms are samplers.
    EXPECT_EQ(probe.queuedInts(), 1u);
    ASSERT_EQ(probe.queuedTextures(), 3u);
    // A uniform that was never set reads 0 after linking, so the dropped 1 did not get through.
    EXPECT_EQ(uniformInt("ykuFlag"), 0);

    struct Bound {
        const char* sampler;
        GLenum binding;
        GLuint texture;
    };
    std::set<GLint> units;
    for (Bound b : {Bound{"ykuMapA", GL_TEXTURE_BINDING_2D, textures[0]},
                    Bound{"ykuMapB", GL_TEXTURE_BINDING_2D, textures[1]},
                    Bound{"ykuNoiseMap", GL_TEXTURE_BINDING_3D, textures[2]}}) {
        SCOPED_TRACE(b.sampler);
        const GLint unit = uniformInt(b.sampler);
        // Three samplers take the three units from 12 to 14. Their order is left open, and the set
        // below makes sure that no unit is used twice.
        EXPECT_GE(unit, 12);
        EXPECT_LE(unit, 14);
        units.insert(unit);
        glActiveTexture(GL_TEXTURE0 + unit);
        GLint bound = 0;
        glGetIntegerv(b.binding, &bound);
        EXPECT_EQ(GLuint(bound), b.texture);
    }
    EXPECT_EQ(units.size(), 3u);
    glActiveTexture(GL_TEXTURE0);
    glDeleteTextures(3, textures);
}

TEST_F(ShaderTest, ApplyLeavesUnitZeroActive)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    ProbeShader probe("general", "Probe");
    probe.queue = [&](ProbeShader& s) { s.AddUniValue("ykuMapA", int(texture)); };
    probe.Use();
    GLint active = 0;
    // Code that binds a texture without choosing a unit counts on unit 0; with another one left
    // active it would replace a sampler's texture.
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE0);
    glDeleteTextures(1, &texture);
}

TEST_F(ShaderTest, ProgramsAreSharedByNameAndResetReadsNoFile)
{
    ProbeShader first("general", "Probe");
    first.Use();
    HbDi::GLSLProgram* program = first.GetProgram();
    ASSERT_NE(program, nullptr);

    // The sources go away: nothing may need them again.
    fs::remove(general_ / "Probe.vert");
    fs::remove(general_ / "Probe.frag");

    // Another category with the same name gets the cached program, and its own folder is never
    // read. Shader names must therefore be unique across categories.
    ProbeShader elsewhere("materials", "Probe");
    elsewhere.Use();
    EXPECT_EQ(elsewhere.GetProgram(), program);

    // Reset makes only this object forget its program. The cached one survives, so the next Use
    // finds it again although the sources are gone.
    first.Reset();
    EXPECT_FALSE(first.IsValid());
    first.Use();
    EXPECT_EQ(first.GetProgram(), program);
    EXPECT_EQ(TgShdrPrograms.size(), 1u);
    GLint linked = GL_FALSE;
    glGetProgramiv(program->id(), GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE);
}

TEST_F(ShaderTest, AFailedBuildIsNeitherCachedNorKept)
{
    ProbeShader broken("general", "Probe");
    // The value 7 is no stage type. It comes second, so the build fails when the valid vertex
    // stage has already had its turn.
    broken.types = {kShaderVertex, static_cast<TeGLGLShaderType>(7)};
    EXPECT_THROW(broken.Use(), TQ::TqException);
    EXPECT_FALSE(broken.IsValid());
    EXPECT_EQ(TgShdrPrograms.count("Probe"), 0u);
    EXPECT_GL_CLEAN();

    // Deleted through the base class, as the registries do.
    HbDi::Shader* owned = new ProbeShader("general", "Probe");
    // The same name builds normally after the failure, which a half-built program left in the
    // cache would prevent.
    owned->Use();
    EXPECT_TRUE(owned->IsValid());
    delete owned;
}

TEST_F(ShaderTest, UtilityStagesAreMadeOnceAndShared)
{
    HbDi::GLSLProgram a, b;
    // Nothing is linked here; the test only compares which stage ids the two programs have
    // attached.
    HbDi::utilityShaderAdd(a, 6);
    const HbDi::GLSLShader* stage = HbDi::utilityShader(6);
    ASSERT_NE(stage, nullptr);
    HbDi::utilityShaderAdd(b, 6);
    EXPECT_EQ(HbDi::utilityShader(6), stage);
    ASSERT_EQ(a.attached().size(), 1u);
    ASSERT_EQ(b.attached().size(), 1u);
    EXPECT_EQ(a.attached()[0], stage->id());
    EXPECT_EQ(b.attached()[0], stage->id());
    GLint type = 0;
    glGetShaderiv(stage->id(), GL_SHADER_TYPE, &type);
    EXPECT_EQ(type, GL_GEOMETRY_SHADER);

    // Valid ids run from 0 to 14. One on either side of that range is ignored and attaches
    // nothing.
    HbDi::utilityShaderAdd(a, 15);
    HbDi::utilityShaderAdd(a, -1);
    EXPECT_EQ(a.attached().size(), 1u);

    diShdrDelAllUtil();
    EXPECT_EQ(HbDi::utilityShader(6), nullptr);
    // Repeating the delete on an empty table must be harmless.
    diShdrDelAllUtil();
    for (int id = 0; id < HbDi::kUtilityStageCount; ++id)
        EXPECT_EQ(HbDi::utilityShader(id), nullptr);
    EXPECT_GL_CLEAN();
}

TEST_F(ShaderTest, ClipStageWithShaderClippingOff)
{
    EXPECT_STREQ(HbDi::utilityShaderName(10), "YkClip");  // Mesa's vendor
    // The same id stands for a different source file once shader clipping is off. The name is
    // chosen at each call, so the switch takes effect at once; it is set back to 1 for the checks
    // that follow.
    TgShdrClipEnable = 0;
    EXPECT_STREQ(HbDi::utilityShaderName(10), "YkClipAti");
    TgShdrClipEnable = 1;
    EXPECT_STREQ(HbDi::utilityShaderName(0), "YkHSL2RGB");
    EXPECT_STREQ(HbDi::utilityShaderName(14), "YkCmVerNormals");
    EXPECT_EQ(HbDi::utilityShaderName(15), nullptr);
}

TEST_F(ShaderTest, TeardownDeletesEveryProgramFromLevelTwenty)
{
    ProbeShader probe("general", "Probe");
    probe.Use();
    const GLuint id = probe.GetProgram()->id();
    ASSERT_NE(HbDi::utilityShader(0), nullptr);

    // Below level 20 the call must leave everything alone: the map keeps its entry and GL still
    // knows the program.
    TgDisplayLevel = 15;
    diShdrDelAllShaders();
    EXPECT_EQ(TgShdrPrograms.size(), 1u);
    EXPECT_TRUE(glIsProgram(id));

    TgDisplayLevel = 32;
    diShdrDelAllShaders();
    EXPECT_TRUE(TgShdrPrograms.empty());
    // GL puts off deleting a program that is still current, so this holds only if teardown also
    // switches to program 0, as the checks below confirm.
    EXPECT_FALSE(glIsProgram(id));
    EXPECT_EQ(TgDspShdrActiveId, 0u);
    EXPECT_EQ(HbDi::utilityShader(0), nullptr);
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);

    // Everything is built again from the files.
    probe.Reset();
    // The Reset has to come first, since the probe still held a pointer to the program that
    // teardown deleted.
    probe.Use();
    EXPECT_TRUE(probe.IsValid());
    EXPECT_GL_CLEAN();
}

}  // namespace
