/*
 * Checks that switching a shader on hands the public display state to its program, and that the
 * shipped GLSL files compile and link. The first three tests fill fields of pub(), call
 * diShaderOn, and only then read uniforms, texture bindings or pixels back from the program that
 * TgDspShdrActiveId names. The last test goes round diShaderOn: it walks kPrograms for three level
 * folders and builds each entry with plain GL calls, so a failure reports the file path or program
 * name with its log.
 */
#include "RT/rt_fixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <morvel/disp/entity_shaders.h>
#include <morvel/disp/glsl.h>
#include <morvel/disp/shader.h>

using morvel::test::GlTest;
using morvel::test::RtTest;
using morvel::test::uniform;

namespace {

// The texture a sampler of the program in use reads, 0 when none.
GLuint samplerTexture(const char* name)
{
    // Stays -1 when the program has no such uniform, because GL then raises an error and leaves
    // the value untouched; the check below turns that into 0.
    GLint unit = -1;
    glGetUniformiv(TgDspShdrActiveId, glGetUniformLocation(TgDspShdrActiveId, name), &unit);
    if (unit < HbDi::Shader::kFirstTextureUnit)
        return 0;
    // The binding query answers for the active unit only, so the sampler's unit is selected first
    // and unit 0 put back for later texture calls.
    glActiveTexture(GL_TEXTURE0 + unit);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glActiveTexture(GL_TEXTURE0);
    return GLuint(bound);
}

// Makes a 1 x 1 single-channel float texture that the caller must delete. It stays bound on
// return. The nearest filter is needed because GL's default minifying filter expects mipmaps, and
// with level 0 alone the texture would be incomplete.
GLuint floatTexture(float value)
{
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, 1, 1, 0, GL_RED, GL_FLOAT, &value);
    return t;
}

}  // namespace

TEST_F(RtTest, StockGetsItsOriginAndLimitMaxima)
{
    YkDispPubVars& p = pub();
    p.cmVerStockMat.m[0][3] = 10;
    p.cmVerStockMat.m[1][3] = 20;
    p.cmVerStockMat.m[2][3] = 30;
    // The limits run as minimum, maximum per axis. The shader gets the second of each pair, here
    // 100, 50 and 25, and the negative minima would show up at once if the wrong half were sent.
    p.cmVerStockLimits = {-7, 100, -8, 50, -9, 25};
    diShaderOn(kShdrCmVerStock);
    ASSERT_NE(TgDspShdrActiveId, 0u);
    EXPECT_EQ(uniform("ykuOrigin", 3), (std::vector<float>{10, 20, 30}));
    EXPECT_EQ(uniform("ykuLimits", 3), (std::vector<float>{100, 50, 25}));
}

TEST_F(RtTest, VerificationShadersReadTheirHeightMaps)
{
    YkDispPubVars& p = pub();
    // Two different texture names, so a comparison can tell which of the two fields fed the
    // sampler.
    const GLuint zmap = floatTexture(0), top = floatTexture(1);
    p.cmVerZHeightMap = zmap;
    p.topDepthMap = top;
    for (TeShaderType type : {kShdrCmVerQuadPatch, kShdrCmVerStock}) {
        diShaderOn(type);
        ASSERT_NE(TgDspShdrActiveId, 0u) << type;
        EXPECT_EQ(samplerTexture("ykuZHeightMap"), zmap) << type;
    }
    // The same sampler name is fed from topDepthMap here, although cmVerZHeightMap is still set.
    diShaderOn(kShdrCmSurfOffset);
    EXPECT_EQ(samplerTexture("ykuZHeightMap"), top);
    // With no top depth map the sampler must read nothing, not fall back on the other map.
    p.topDepthMap = 0;
    diShaderOn(kShdrCmSurfOffset);
    EXPECT_EQ(samplerTexture("ykuZHeightMap"), 0u);
    GLuint both[2] = {zmap, top};
    glDeleteTextures(2, both);
}

TEST_F(RtTest, QuadPatchProgramTessellatesAndDraws)
{
    const GLuint zmap = floatTexture(0);
    pub().cmVerZHeightMap = zmap;
    diShaderOn(kShdrCmVerQuadPatch);
    ASSERT_NE(TgDspShdrActiveId, 0u);
    GLint linked = 0, stages = 0;
    glGetProgramiv(TgDspShdrActiveId, GL_LINK_STATUS, &linked);
    glGetProgramiv(TgDspShdrActiveId, GL_ATTACHED_SHADERS, &stages);
    EXPECT_EQ(linked, GL_TRUE);
    // Vertex, fragment, geometry, tessellation control and tessellation evaluation make five.
    EXPECT_GE(stages, 5);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The patch must reach the colour buffer whatever the depth buffer holds.
    glDisable(GL_DEPTH_TEST);
    // With identity matrices the corners span half of the window in each direction, so the pixel
    // at (64, 64) has to be lit and the one at (8, 8) has to keep the black clear colour.
    const float corners[] = {-0.5f, -0.5f, 0, 0.5f, -0.5f, 0, 0.5f, 0.5f, 0, -0.5f, 0.5f, 0};
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, corners);
    // All four corners form one patch. GL's default is three vertices per patch, which would leave
    // the fourth over.
    glPatchParameteri(GL_PATCH_VERTICES, 4);
    glDrawArrays(GL_PATCHES, 0, 4);
    // The vertex pointer refers to a local array, so it is switched off before that array goes out
    // of scope.
    glDisableClientState(GL_VERTEX_ARRAY);
    EXPECT_GT(readPixel(64, 64)[0], 100);
    EXPECT_EQ(readPixel(8, 8)[0], 0);
    glDeleteTextures(1, &zmap);
}

namespace {

// Each shipped program of these shaders, built by hand from the files of
// every level folder with the utility stages it links.
struct Program {
    // File stem in the "general" folder, used for both the .vert and the .frag file; the utilities
    // are full file names in "utilities", each with its stage.
    const char* name;
    std::vector<std::pair<const char*, GLenum>> utilities;
};

// Linked as a second fragment shader object beside the program's own .frag file.
const std::pair<const char*, GLenum> kClip = {"YkClip.frag", GL_FRAGMENT_SHADER};

// Each entry is built for all of the level folders, so a new one needs its files in every folder.
const Program kPrograms[] = {
    {"Quad2", {}},
    {"Quad2Texture", {}},
    {"Quad2Gradient", {}},
    {"Quad2HLMod", {}},
    {"Quad3", {kClip}},
    {"Quad3Texture", {kClip}},
    {"ShadowSave", {kClip}},
    {"ShadowDrop", {kClip}},
    {"Depth", {}},
    {"DepthPeel", {}},
    {"DepthPeelInit", {}},
    {"ZHeight", {}},
    {"Undercut", {}},
    {"UndercutDepth", {}},
    {"CmVerQuadPatch",
     {{"YkCmVerNormals.geom", GL_GEOMETRY_SHADER},
      {"YkCmVerQuadTC.tessc", GL_TESS_CONTROL_SHADER},
      {"YkCmVerQuadTE.tesse", GL_TESS_EVALUATION_SHADER}}},
    {"CmSurfOffset", {}},
    {"CmVerStock", {}},
    {"CmVerZHeight", {}},
};

// Yields an empty string for a file that can't be opened, which is why compileInto tests for
// existence first.
std::string readText(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// "" when it compiled, else the info log.
std::string compileInto(GLuint program, const std::filesystem::path& file, GLenum stage)
{
    if (!std::filesystem::exists(file))
        return "missing " + file.string();
    const std::string text = readText(file);
    const char* source = text.c_str();
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    char log[2048] = "";
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    // Attached even when compilation failed. The delete only marks the shader, which lives on
    // until its program is deleted.
    glAttachShader(program, shader);
    glDeleteShader(shader);
    return ok ? "" : file.string() + ": " + log;
}

class ShippedGlslTest : public GlTest {};

}  // namespace

TEST_F(ShippedGlslTest, EveryFileCompilesAndEveryProgramLinksAtEachLevel)
{
    const std::filesystem::path shaders = std::filesystem::path(MORVEL_TEST_DATA_DIR) / "shaders";
    for (const char* level : {"GL20", "GL21", "GL32"}) {
        for (const Program& p : kPrograms) {
            const GLuint program = glCreateProgram();
            const std::filesystem::path general = shaders / level / "general";
            // EXPECT and not ASSERT, so one bad file doesn't hide the rest and the program is
            // still deleted at the end of the round.
            EXPECT_EQ(compileInto(program, general / (std::string(p.name) + ".vert"), GL_VERTEX_SHADER), "");
            EXPECT_EQ(compileInto(program, general / (std::string(p.name) + ".frag"), GL_FRAGMENT_SHADER), "");
            for (const auto& [file, stage] : p.utilities)
                EXPECT_EQ(compileInto(program, shaders / level / "utilities" / file, stage), "");
            glLinkProgram(program);
            GLint linked = 0;
            glGetProgramiv(program, GL_LINK_STATUS, &linked);
            char log[2048] = "";
            glGetProgramInfoLog(program, sizeof log, nullptr, log);
            EXPECT_EQ(linked, GL_TRUE) << level << " " << p.name << ": " << log;
            glDeleteProgram(program);
        }
    }
}
