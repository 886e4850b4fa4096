/*
 * Tests the GLSL utility files in three steps: each file compiles alone, groups of them link with
 * small entity stages written here, and two of them draw the expected pixels. The fixture's link()
 * carries the middle step: it compiles the given sources, loads the utility files of the level's
 * folder, links them all and returns the log, so an empty string means success. TgDisplayLevel is
 * set before a program is built in link() and in the drawing test. The stages written here only
 * declare the utility functions, whose bodies must come from the files.
 */
#include <gl/gl_test.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include <morvel/disp/glsl.h>
#include <morvel/disp/level.h>
#include <morvel/disp/module.h>

namespace {

using HbDi::GLSLProgram;
using HbDi::GLSLShader;

std::string utilitiesFolder(int level)
{
    return std::string(MORVEL_TEST_DATA_DIR) + "/shaders/GL" + std::to_string(level) + "/utilities/";
}

// Any extension not listed counts as tessellation evaluation, so a stray file in the folder would
// be compiled as that stage and not be skipped.
TeGLGLShaderType stageOf(const std::filesystem::path& file)
{
    const std::string ext = file.extension().string();
    if (ext == ".vert") return kShaderVertex;
    if (ext == ".frag") return kShaderFragment;
    if (ext == ".geom") return kShaderGeometry;
    if (ext == ".tessc") return kShaderTessControl;
    return kShaderTessEvaluation;
}

bool compiled(GLuint shader)
{
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    return status == GL_TRUE;
}

std::string shaderLog(GLuint shader)
{
    char text[4096] = "";
    glGetShaderInfoLog(shader, sizeof text, nullptr, text);
    return text;
}

class UtilityFilesTest : public morvel::test::GlTest {
protected:
    void TearDown() override
    {
        // Runs first because the base class deletes the GL context, which is still there at this
        // point.
        diModExit();
        GlTest::TearDown();
    }

    // Links the entity stages given as sources with utility files of the
    // level folder; answers the link log, empty when it linked.
    std::string link(int level, const std::vector<std::pair<TeGLGLShaderType, std::string>>& sources,
                     const std::vector<std::string>& utilities)
    {
        TgDisplayLevel = level;
        GLSLProgram program;
        {
            // The shader objects die at the end of this block, before prepare(), so the link has
            // to work from what addShader() has attached to the program.
            std::vector<std::unique_ptr<GLSLShader>> stages;
            for (const auto& [stage, text] : sources) {
                stages.push_back(std::make_unique<GLSLShader>());
                stages.back()->compile(text, stage);
                EXPECT_TRUE(compiled(stages.back()->id())) << shaderLog(stages.back()->id());
                program.addShader(*stages.back());
            }
            for (const std::string& file : utilities) {
                const std::filesystem::path path = utilitiesFolder(level) + file;
                // The constructor takes the path without its extension and the stage separately,
                // so "YkClip.frag" is passed as "YkClip" and kShaderFragment.
                stages.push_back(std::make_unique<GLSLShader>(
                    (path.parent_path() / path.stem()).string(), stageOf(path)));
                EXPECT_NE(stages.back()->id(), GLSLShader::kNoShader) << file;
                program.addShader(*stages.back());
            }
        }
        program.prepare();
        GLint status = GL_FALSE;
        glGetProgramiv(program.id(), GL_LINK_STATUS, &status);
        if (status == GL_TRUE)
            return "";
        // The prefix is 13 characters long, so the log starts at text + 13, over the terminator,
        // and the reduced size keeps it inside the array. The prefix also keeps the result
        // non-empty when the driver gives no log, which callers would otherwise take for success.
        char text[4096] = "link failed: ";
        glGetProgramInfoLog(program.id(), sizeof text - 14, nullptr, text + 13);
        return text;
    }
};

TEST_F(UtilityFilesTest, EveryFileCompilesAtEveryLevel)
{
    for (int level : {20, 21, 32}) {
        int files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(utilitiesFolder(level))) {
            const std::filesystem::path& path = entry.path();
            SCOPED_TRACE(path.string());
            GLSLShader stage((path.parent_path() / path.stem()).string(), stageOf(path));
            ASSERT_NE(stage.id(), GLSLShader::kNoShader);
            EXPECT_TRUE(compiled(stage.id())) << shaderLog(stage.id());
            ++files;
        }
        // 15 stages, two more clip forms and the echo's stand-in.
        EXPECT_EQ(files, 18) << level;
    }
}

// GLSL accepts only blanks and comments ahead of #version, so callers put this line in front of
// the body. Level 32 asks for the compatibility profile because the bodies use built-ins such as
// gl_Vertex and ftransform().
std::string versionLine(int level)
{
    return level == 20 ? "#version 110\n" : level == 21 ? "#version 120\n" : "#version 150 compatibility\n";
}

TEST_F(UtilityFilesTest, FragmentAndVertexUtilitiesLinkWithEntityStages)
{
    const std::string vertexBody = R"(
vec2 YkEnvSTSph(vec3 eyePosition, vec3 eyeNormal);
mat3 YkNormalFrame(vec3 normal);
varying vec3 worldPosition;
void main()
{
    vec3 n = YkNormalFrame(gl_Normal)[2];
    gl_TexCoord[0] = vec4(YkEnvSTSph((gl_ModelViewMatrix * gl_Vertex).xyz, n), 0.0, 1.0);
    worldPosition = gl_Vertex.xyz;
    gl_Position = ftransform();
}
)";
    // Each declared function is also called, because a missing body is a link error only for a
    // function that is used.
    const std::string fragmentBody = R"(
vec3 YkHSL2RGB(vec3 hsl);
vec3 YkAnalysisColor(float t, vec3 hsl1, vec3 hsl2, int rainbow, int bands);
float YkAnalysisContour(float t, int bands, float width);
vec3 YkBumpNormXY(vec2 texel, float strength);
vec3 YkBumpNormXYZ(vec3 texel, float strength);
bool YkClipped(vec3 worldPosition);
vec4 YkRTEcho(vec4 color, float z);
varying vec3 worldPosition;
void main()
{
    if (YkClipped(worldPosition))
        discard;
    vec3 c = YkAnalysisColor(gl_TexCoord[0].x, vec3(0.0, 1.0, 0.5), vec3(0.66, 1.0, 0.5), 1, 4);
    c += YkHSL2RGB(vec3(0.3, 0.5, 0.5)) * YkAnalysisContour(gl_TexCoord[0].y, 4, 0.01);
    c += YkBumpNormXY(gl_TexCoord[0].xy, 1.0) + YkBumpNormXYZ(gl_TexCoord[0].xyz, 0.5);
    gl_FragColor = YkRTEcho(vec4(c, 1.0), gl_FragCoord.z);
}
)";
    // Each row supplies one body for YkClipped and one for YkRTEcho. The files of a column replace
    // each other: two in one program would define the same function twice. With three levels this
    // makes nine links.
    const std::vector<std::vector<std::string>> variants = {
        {"YkClip.frag", "YkRTEcho.frag"},
        {"YkClipIntel.frag", "YkRTEchoNull.frag"},
        {"YkClipAti.frag", "YkRTEcho.frag"},
    };
    for (int level : {20, 21, 32}) {
        for (const auto& variant : variants) {
            SCOPED_TRACE(std::to_string(level) + " " + variant[0] + " " + variant[1]);
            std::vector<std::string> utilities = {"YkHSL2RGB.frag", "YkAnalysisColor.frag",
                                                  "YkBumpNormXY.frag", "YkBumpNormXYZ.frag",
                                                  "YkEnvSTSph.vert", "YkNormalFrame.vert"};
            utilities.insert(utilities.end(), variant.begin(), variant.end());
            EXPECT_EQ(link(level, {{kShaderVertex, versionLine(level) + vertexBody},
                                   {kShaderFragment, versionLine(level) + fragmentBody}},
                           utilities),
                      "");
        }
    }
}

const char* kEyeVertex = R"(#version 150 compatibility
out vec3 ykvEyePosition;
out vec3 ykvEyeNormal;
out vec3 ykvWorldPosition;
void main()
{
    ykvEyePosition = (gl_ModelViewMatrix * gl_Vertex).xyz;
    ykvEyeNormal = gl_NormalMatrix * gl_Normal;
    ykvWorldPosition = gl_Vertex.xyz;
    gl_Position = ftransform();
}
)";

// The vertex stages here write ykvWorldPosition, not ykgWorldPosition, so this input can only be
// fed by a geometry stage between them.
const char* kGeometryFragment = R"(#version 150 compatibility
bool YkClipped(vec3 worldPosition);
in vec3 ykgWorldPosition;
void main()
{
    if (YkClipped(ykgWorldPosition))
        discard;
    gl_FragColor = vec4(1.0);
}
)";

TEST_F(UtilityFilesTest, GeometryAndTessellationUtilitiesLink)
{
    for (const char* geometry : {"YkSilhouette.geom", "YkFacetEdges.geom", "YkFacetNormals.geom",
                                 "YkSTLNormals.geom"}) {
        SCOPED_TRACE(geometry);
        EXPECT_EQ(link(32, {{kShaderVertex, kEyeVertex}, {kShaderFragment, kGeometryFragment}},
                       {geometry, "YkClip.frag"}),
                  "");
    }

    const char* patchVertex = R"(#version 150 compatibility
out vec3 ykvWorldPosition;
void main()
{
    ykvWorldPosition = gl_Vertex.xyz;
    gl_Position = gl_Vertex;
}
)";
    // Control, evaluation and geometry stages are linked as one chain, so the outputs of each must
    // match the inputs of the next. Nothing is drawn.
    EXPECT_EQ(link(32, {{kShaderVertex, patchVertex}, {kShaderFragment, kGeometryFragment}},
                   {"YkCmVerNormals.geom", "YkCmVerQuadTC.tessc", "YkCmVerQuadTE.tesse", "YkClip.frag"}),
              "");
}

}  // namespace

namespace {

// The colour conversion and the clip stage at work: a quad over the whole
// pbuffer, its right half cut away by one clip plane.
TEST_F(UtilityFilesTest, ColourAndClipFunctionsDrawAsDocumented)
{
    TgDisplayLevel = 32;
    const char* vertex = R"(#version 150 compatibility
out vec3 worldPosition;
void main() { worldPosition = gl_Vertex.xyz; gl_Position = gl_Vertex; }
)";
    const char* fragment = R"(#version 150 compatibility
vec3 YkHSL2RGB(vec3 hsl);
bool YkClipped(vec3 worldPosition);
uniform vec3 ykuHsl;
in vec3 worldPosition;
void main()
{
    if (YkClipped(worldPosition))
        discard;
    gl_FragColor = vec4(YkHSL2RGB(ykuHsl), 1.0);
}
)";
    GLSLProgram program;
    {
        GLSLShader v, f;
        v.compile(vertex, kShaderVertex);
        f.compile(fragment, kShaderFragment);
        GLSLShader hsl(utilitiesFolder(32) + "YkHSL2RGB", kShaderFragment);
        GLSLShader clip(utilitiesFolder(32) + "YkClip", kShaderFragment);
        for (const GLSLShader* s : {&v, &f, &hsl, &clip})
            program.addShader(*s);
    }
    program.prepare();
    program.use();

    struct Case {
        _Dpt3f hsl;
        std::array<uint8_t, 3> rgb;
    };
    // Hue is a fraction of the full turn, so 1/3 is green and 2/3 blue. Lightness 0.25 at full
    // saturation gives a blue of 0.5, or 127.5 of 255, which is why the comparison allows a
    // difference of 1. Without saturation the lightness alone counts: 0.75 gives 191.
    for (Case c : {Case{{0.0f, 1.0f, 0.5f}, {255, 0, 0}}, Case{{1.0f / 3, 1.0f, 0.5f}, {0, 255, 0}},
                   Case{{2.0f / 3, 1.0f, 0.25f}, {0, 0, 128}}, Case{{0.5f, 0.0f, 0.75f}, {191, 191, 191}}}) {
        program.setUniform("ykuHsl", c.hsl);
        // x >= 0 is kept: -x + 0 >= 0 keeps the left half only.
        program.setUniform("ykuClipIsOn", 1);
        program.setUniform("ykuClipMode", 0);
        program.setUniform("ykuCompIsExclude", 0);
        program.setUniform("ykuClipPlane0IsOn", 1);
        program.setUniform("ykuClipPlane0", _Dplanef{-1, 0, 0, 0});
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glBegin(GL_QUADS);
        glVertex2f(-1, -1);
        glVertex2f(1, -1);
        glVertex2f(1, 1);
        glVertex2f(-1, 1);
        glEnd();
        // Column 20 is near x = -0.68, where -x is positive and the fragment stays; column 108 is
        // near 0.70, where it is discarded and the clear colour remains.
        const auto left = readPixel(20, 64);
        const auto right = readPixel(108, 64);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(left[k], c.rgb[k], 1) << k;
        EXPECT_EQ(right[0] + right[1] + right[2], 0);

        // Clipping off: the whole quad is drawn.
        program.setUniform("ykuClipIsOn", 0);
        // Plane 0 and its own flag are still set from above, so this draw shows that ykuClipIsOn
        // overrides them.
        glClear(GL_COLOR_BUFFER_BIT);
        glBegin(GL_QUADS);
        glVertex2f(-1, -1);
        glVertex2f(1, -1);
        glVertex2f(1, 1);
        glVertex2f(-1, 1);
        glEnd();
        EXPECT_NEAR(readPixel(108, 64)[0], c.rgb[0], 1);
    }
    // GL does not free a program while it is in use, so it is released before the object goes out
    // of scope.
    glUseProgram(0);
    EXPECT_GL_CLEAN();
}

}  // namespace
