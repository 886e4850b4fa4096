/*
 * Builds GLSL programs from shader files written to the working directory and checks them against
 * what GL itself reports. Most tests call build(), which loads two stages, attaches them, prepares
 * the program and makes it current; they then set uniforms through the program and read them back
 * with glGetUniform. The fixture owns that program and drops it before the rest of the teardown.
 * The last two tests make their own program, because they need missing or broken stages.
 */
#include <gl/gl_test.h>

#include <fstream>
#include <memory>
#include <string>
#include <morvel/gl.h>
#include <morvel/disp/exception.h>
#include <morvel/disp/glsl.h>
#include <morvel/disp/level.h>
#include <morvel/disp/module.h>

namespace {

using HbDi::GLSLProgram;
using HbDi::GLSLShader;

// The stream is a temporary, closed at the end of the statement, so the text is in the file before
// a shader opens it.
void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path) << text;
}

// Both inputs feed normalOut, which the fragment stage reads. That keeps them active, so the
// attribute test can ask for their locations.
const char* kVertex = R"(#version 150 compatibility
in vec3 ykaNormal;
in float ykaThickness;
out vec3 normalOut;
void main()
{
    normalOut = ykaNormal * ykaThickness;
    gl_Position = gl_Vertex;
}
)";

// Covers the uniform types the tests set: scalars, vectors, matrices, an array and a sampler. Each
// uniform but ykuUnused contributes to gl_FragColor; one that did not could be dropped by the
// linker, and its location would be -1.
const char* kFragment = R"(#version 150 compatibility
uniform float ykuScale;
uniform vec3 ykuColor;
uniform vec4 ykuPlane;
uniform float ykuWeights[3];
uniform ivec2 ykuRange;
uniform int ykuMode;
uniform bool ykuFlag;
uniform mat4 ykuMat;
uniform mat3 ykuRot;
uniform sampler2D ykuMap;
uniform float ykuUnused;
in vec3 normalOut;
void main()
{
    float w = ykuWeights[0] + ykuWeights[1] + ykuWeights[2];
    vec4 t = texture2D(ykuMap, vec2(0.5));
    float m = float(ykuMode + ykuRange.x + ykuRange.y) + (ykuFlag ? 1.0 : 0.0);
    gl_FragColor = vec4(ykuColor * ykuScale + normalOut, w + m) + ykuPlane + ykuMat[0] + t
                 + vec4(ykuRot[1], 0.0);
}
)";

// A program linked from one ".vert" file and one ".glsl" file, at a display
// level the test chooses.
class GlslProgramTest : public morvel::test::GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        writeFile("plain.vert", kVertex);
        writeFile("colour.glsl", kFragment);
    }
    void TearDown() override
    {
        // The program's destructor deletes GL objects, so it has to run before the module exit and
        // the base teardown.
        program_.reset();
        diModExit();
        GlTest::TearDown();
    }

    // The reference is good until the next build() or TearDown. A second call makes the new
    // program before the old one is destroyed, and the old reference then dangles.
    GLSLProgram& build(int level)
    {
        // The level decides whether attribute locations are bound, and GL applies such bindings
        // only at the next link, so it is set before prepare().
        TgDisplayLevel = level;
        program_ = std::make_unique<GLSLProgram>();
        // "plain" gets its ".vert" from the stage, while "colour.glsl" is opened as named. Both
        // shader objects end with this function; the program works on with the stages attached to
        // it.
        GLSLShader vertex("plain", kShaderVertex);
        GLSLShader fragment("colour.glsl", kShaderFragment);
        program_->addShader(vertex);
        program_->addShader(fragment);
        program_->prepare();
        program_->use();
        return *program_;
    }

    // Asks GL rather than the program's own list, so a wrong location in that list cannot confirm
    // itself.
    GLint location(const char* name) { return glGetUniformLocation(program_->id(), name); }

    std::unique_ptr<GLSLProgram> program_;
};

TEST_F(GlslProgramTest, LinksTwoFilesAndListsActiveUniforms)
{
    GLSLProgram& program = build(32);
    GLint linked = GL_FALSE;
    glGetProgramiv(program.id(), GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE);
    EXPECT_EQ(program.attached().size(), 2u);
    EXPECT_EQ(TgDspShdrActiveId, program.id());

    const auto& uniforms = program.uniforms();
    // GL reports an active array once, under the name of its first element. The three floats are
    // therefore one entry, "ykuWeights[0]" with size 3, and the bare name is not a key.
    ASSERT_EQ(uniforms.count("ykuWeights[0]"), 1u);
    EXPECT_EQ(uniforms.count("ykuWeights"), 0u);
    EXPECT_EQ(program.uniform("ykuWeights[0]").size, 3u);
    EXPECT_EQ(program.uniform("ykuWeights[0]").type, unsigned(GL_FLOAT));
    EXPECT_EQ(program.uniform("ykuFlag").type, unsigned(GL_BOOL));
    EXPECT_EQ(program.uniform("ykuMap").type, unsigned(GL_SAMPLER_2D));
    EXPECT_EQ(program.uniform("ykuColor").location, location("ykuColor"));
    // Optimised away, so not listed.
    EXPECT_EQ(uniforms.count("ykuUnused"), 0u);
    // An unknown name yields an all-zero record. Location 0 can belong to a real uniform, so type
    // or size has to tell the two apart.
    const HbDi::TsProgramUniform none = program.uniform("ykuNothing");
    EXPECT_EQ(none.type, 0u);
    EXPECT_EQ(none.location, 0);
    EXPECT_EQ(none.size, 0u);
}

TEST_F(GlslProgramTest, AttributeLocationsAreBoundAboveLevelTwenty)
{
    struct Case {
        int level;
        bool bound;
    };
    // 20 and 21 are the two sides of the limit. Each pass builds a new program, since a changed
    // level has no effect on one already linked.
    for (Case c : {Case{20, false}, Case{21, true}, Case{32, true}}) {
        SCOPED_TRACE(c.level);
        GLSLProgram& program = build(c.level);
        const GLint normal = glGetAttribLocation(program.id(), "ykaNormal");
        const GLint thickness = glGetAttribLocation(program.id(), "ykaThickness");
        if (c.bound) {
            EXPECT_EQ(normal, 1);
            EXPECT_EQ(thickness, 4);
        } else {
            // Left to the linker, which packs the two inputs low.
            EXPECT_NE(thickness, 4);
        }
    }
}

// A value the program holds is not sent again; whatever road set it last
// (interned name, plain name, queued vector, a link back to the defaults), the next set of a different value reaches GL.
TEST_F(GlslProgramTest, InternedNamesSkipOnlyTheValueTheProgramHolds)
{
    static const HbDi::UniformName kScale("ykuScale"), kColor("ykuColor"), kMode("ykuMode"),
        kMissing("ykuNothing");
    GLSLProgram& program = build(32);
    // Reads the value from GL, so a set that was skipped shows up as an unchanged number.
    const auto scale = [&] {
        GLfloat v = 0;
        glGetUniformfv(program.id(), location("ykuScale"), &v);
        return v;
    };
    const auto red = [&] {
        GLfloat v[3] = {};
        glGetUniformfv(program.id(), location("ykuColor"), v);
        return v[0];
    };
    program.setUniform(kScale, 2.0f);
    EXPECT_EQ(scale(), 2.0f);
    // The plain name must update the held value too. If the record still said 2 after this set of
    // 3, the next set of 2 would be skipped and GL would keep 3.
    program.setUniform("ykuScale", 3.0f);
    program.setUniform(kScale, 2.0f);
    EXPECT_EQ(scale(), 2.0f);

    program.setUniform(kColor, _Dcolorf{0.5f, 0, 0});
    // The same check for the vector road: red goes 0.5, 0.25, 0.5, and the last step is lost if
    // the vector leaves the record at 0.5.
    program.setUniform("ykuColor", std::vector<float>{0.25f, 0, 0});
    EXPECT_EQ(red(), 0.25f);
    program.setUniform(kColor, _Dcolorf{0.5f, 0, 0});
    EXPECT_EQ(red(), 0.5f);

    // Behind the record's back the value changes; a set of the held value
    // is then skipped, a set of another one is not.
    glUniform1f(location("ykuScale"), 7.0f);
    program.setUniform(kScale, 2.0f);
    EXPECT_EQ(scale(), 7.0f);
    program.setUniform(kScale, 4.0f);
    EXPECT_EQ(scale(), 4.0f);

    // Linking puts uniforms back to their defaults, so the held values have to be forgotten with
    // it. Scale was 4 and mode becomes 3 before the link; setting the same numbers again must
    // reach GL, or both would read 0.
    program.setUniform(kMode, 3);
    program.link();
    program.use();
    program.setUniform(kScale, 4.0f);
    EXPECT_EQ(scale(), 4.0f);
    program.setUniform(kMode, 3);
    GLint mode = 0;
    glGetUniformiv(program.id(), location("ykuMode"), &mode);
    EXPECT_EQ(mode, 3);

    // An interned name the program lacks is told each time, as a plain one.
    static int missed = 0;
    missed = 0;
    GLSLProgram::undeclared = [](const GLSLProgram&, const std::string& name) { missed += name == "ykuNothing"; };
    program.setUniform(kMissing, 1.0f);
    program.setUniform(kMissing, 1.0f);
    // The hook belongs to the class, not to this program, and would otherwise stay in place for
    // later tests.
    GLSLProgram::undeclared = nullptr;
    EXPECT_EQ(missed, 2);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GlslProgramTest, ScalarAndRecordUniformsReadBack)
{
    GLSLProgram& program = build(32);
    program.setUniform("ykuScale", 2.5);
    // Colour bytes are scaled by 255: 255 becomes 1.0 and 51 becomes 0.2.
    program.setUniform("ykuColor", _Dcolor{255, 0, 51});
    program.setUniform("ykuPlane", _Dplanef{1, 2, 3, 4});
    program.setUniform("ykuMode", 7);
    // Each element holds its own index, so a transposed upload would show 4 instead of 1 at f[1].
    float matrix[16];
    for (int i = 0; i < 16; ++i)
        matrix[i] = float(i);
    program.setUniform("ykuMat", matrix);

    GLfloat f[16] = {};
    glGetUniformfv(program.id(), location("ykuScale"), f);
    EXPECT_FLOAT_EQ(f[0], 2.5f);
    glGetUniformfv(program.id(), location("ykuColor"), f);
    EXPECT_FLOAT_EQ(f[0], 1.0f);
    EXPECT_FLOAT_EQ(f[1], 0.0f);
    EXPECT_FLOAT_EQ(f[2], 0.2f);
    glGetUniformfv(program.id(), location("ykuPlane"), f);
    EXPECT_FLOAT_EQ(f[3], 4.0f);
    glGetUniformfv(program.id(), location("ykuMat"), f);
    EXPECT_FLOAT_EQ(f[1], 1.0f);  // column-major, not transposed
    EXPECT_FLOAT_EQ(f[15], 15.0f);
    GLint i = 0;
    glGetUniformiv(program.id(), location("ykuMode"), &i);
    EXPECT_EQ(i, 7);

    // The doubles are narrowed to float. These fractions are exact in both types, and the uniform
    // accepts a point as well as a colour.
    program.setUniform("ykuColor", _Dpt3d{0.5, 0.25, 0.125});
    glGetUniformfv(program.id(), location("ykuColor"), f);
    EXPECT_FLOAT_EQ(f[2], 0.125f);

    // Names the program lacks are ignored without a GL call.
    program.setUniform("ykuUnused", 1.0f);
    program.setUniform("ykuNothing", 3);
    EXPECT_GL_CLEAN();
}

TEST_F(GlslProgramTest, VectorUniformsSendNoMoreThanTheVectorHolds)
{
    GLSLProgram& program = build(32);
    // All three elements are filled first, so that the 3 left in the last one proves the shorter
    // vector did not touch it.
    program.setUniform("ykuWeights[0]", std::vector<float>{1, 2, 3});
    // Shorter than the array: only what it holds is sent.
    program.setUniform("ykuWeights[0]", std::vector<float>{7, 8});
    // glGetUniformfv returns a single array element, so each weight is read through its own
    // location.
    GLfloat w[3] = {};
    glGetUniformfv(program.id(), location("ykuWeights[0]"), &w[0]);
    glGetUniformfv(program.id(), location("ykuWeights[1]"), &w[1]);
    glGetUniformfv(program.id(), location("ykuWeights[2]"), &w[2]);
    EXPECT_FLOAT_EQ(w[0], 7.0f);
    EXPECT_FLOAT_EQ(w[1], 8.0f);
    EXPECT_FLOAT_EQ(w[2], 3.0f);

    program.setUniform("ykuRange", std::vector<int>{4, 5});
    GLint r[2] = {};
    glGetUniformiv(program.id(), location("ykuRange"), r);
    EXPECT_EQ(r[0], 4);
    EXPECT_EQ(r[1], 5);
    program.setUniform("ykuRange", std::vector<int>{9});  // less than one element: nothing
    glGetUniformiv(program.id(), location("ykuRange"), r);
    EXPECT_EQ(r[0], 4);

    // A mat3 takes nine floats; four do not make one matrix, so nothing is sent and no 100 may
    // appear. Elements 4 and 8 lie on the diagonal, so these checks say nothing about row or
    // column order.
    std::vector<float> rotation(9);
    for (int k = 0; k < 9; ++k)
        rotation[k] = float(k);
    program.setUniform("ykuRot", rotation);
    program.setUniform("ykuRot", std::vector<float>(4, 100.0f));  // too short for a mat3
    GLfloat m[9] = {};
    glGetUniformfv(program.id(), location("ykuRot"), m);
    EXPECT_FLOAT_EQ(m[4], 4.0f);
    EXPECT_FLOAT_EQ(m[8], 8.0f);
    EXPECT_GL_CLEAN();
}

TEST_F(GlslProgramTest, VectorOfTheWrongKindThrows)
{
    GLSLProgram& program = build(32);
    // Integers go to a float and a sampler, floats to an int and a bool. Four values are enough
    // for one element of each, so a short vector cannot be the reason nothing is sent.
    const struct {
        const char* uniform;
        bool ints;
    } cases[] = {{"ykuScale", true}, {"ykuMap", true}, {"ykuMode", false}, {"ykuFlag", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uniform);
        // Caught by hand rather than with EXPECT_THROW, because the message is checked too. The
        // failure line is reached only when the call returns normally.
        try {
            if (c.ints)
                program.setUniform(c.uniform, std::vector<int>{1, 2, 3, 4});
            else
                program.setUniform(c.uniform, std::vector<float>{1, 2, 3, 4});
            ADD_FAILURE() << "nothing thrown";
        } catch (const TQ::TqException& e) {
            EXPECT_STREQ(e.what(), "Unknown uniform type");
        }
    }
}

TEST_F(GlslProgramTest, TextureUnitsBelowTheCountOnly)
{
    GLSLProgram& program = build(32);
    const int units = YkGLMaxFragTextures();
    ASSERT_GT(units, 12);
    GLuint texture = 0;
    glGenTextures(1, &texture);

    // Units count from 0, so units - 1 is the last one. The call both binds the texture there and
    // stores the unit number in the sampler uniform.
    EXPECT_TRUE(program.setTexture2D("ykuMap", int(texture), units - 1));
    GLint sampler = -1;
    glGetUniformiv(program.id(), location("ykuMap"), &sampler);
    EXPECT_EQ(sampler, units - 1);
    GLint bound = 0;
    // The binding query answers for the active unit only, so that unit is selected before asking.
    glActiveTexture(GL_TEXTURE0 + units - 1);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), texture);

    // The first unit past the end and a negative one are refused, and the sampler keeps the unit
    // set before.
    EXPECT_FALSE(program.setTexture2D("ykuMap", int(texture), units));
    EXPECT_FALSE(program.setTexture3D("ykuMap", int(texture), -1));
    glGetUniformiv(program.id(), location("ykuMap"), &sampler);
    EXPECT_EQ(sampler, units - 1);
    // A name the program lacks still binds.
    EXPECT_TRUE(program.setTexture2D("ykuNothing", int(texture), 3));
    glDeleteTextures(1, &texture);
    EXPECT_GL_CLEAN();
}

TEST_F(GlslProgramTest, DestructorDeletesTheStagesAndTheProgram)
{
    GLSLProgram& program = build(32);
    const GLuint id = program.id();
    // A copy, since the ids are still needed after the program that lists them is gone.
    const std::vector<uint32_t> stages = program.attached();
    // GL only marks a program for deletion while it is in use, and glIsProgram would still say
    // true.
    glUseProgram(0);
    program_.reset();
    EXPECT_FALSE(glIsProgram(id));
    for (uint32_t stage : stages)
        EXPECT_FALSE(glIsShader(stage));
    EXPECT_GL_CLEAN();
}

TEST_F(GlslProgramTest, StageNamesAndUnknownStages)
{
    writeFile("five.glsl", kFragment);
    auto stageFive = static_cast<TeGLGLShaderType>(5);
    // Without an extension in the name the stage has to supply one, and an unknown stage cannot.
    EXPECT_THROW(GLSLShader("plain", stageFive), TQ::TqException);
    // A ".glsl" name opens the file; only then does the stage value matter.
    EXPECT_THROW(GLSLShader("five.glsl", stageFive), TQ::TqException);
    // The file is not found, so the stage value is never looked at and nothing is thrown.
    EXPECT_NO_THROW(GLSLShader("missing.glsl", stageFive));
    EXPECT_THROW(GLSLShader().compile("void main() {}", stageFive), TQ::TqException);

    // A missing stage is left out without GL errors; the program links
    // without it. The stage objects go first, as Create lets them.
    TgDisplayLevel = 32;
    // Declared outside the block, so the program outlives the stage objects added to it.
    GLSLProgram program;
    {
        GLSLShader missing("missing", kShaderVertex);
        EXPECT_EQ(missing.id(), GLSLShader::kNoShader);
        GLSLShader vertex("plain", kShaderVertex);  // opens plain.vert
        GLint type = 0;
        glGetShaderiv(vertex.id(), GL_SHADER_TYPE, &type);
        EXPECT_EQ(type, GL_VERTEX_SHADER);
        // Only the type is read here; this shader is not added to the program.
        GLSLShader asVertex("colour.glsl", kShaderVertex);  // compiled as the named stage
        glGetShaderiv(asVertex.id(), GL_SHADER_TYPE, &type);
        EXPECT_EQ(type, GL_VERTEX_SHADER);

        program.addShader(missing);
        program.addShader(vertex);
    }
    EXPECT_EQ(program.attached().size(), 1u);
    program.prepare();
    GLint linked = GL_FALSE;
    glGetProgramiv(program.id(), GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE);
    EXPECT_GL_CLEAN();
}

TEST_F(GlslProgramTest, FailedCompileAndLinkAreLoggedAndKept)
{
    expectGlErrors(true);  // Mesa reports the compile errors as GL debug errors
    // PlDebugOut writes to stderr only while this variable is non-empty, so it is set before the
    // compile.
    setenv("MORVEL_DEBUG", "1", 1);
    testing::internal::CaptureStderr();
    GLSLProgram program;
    // Starts as GL_TRUE, so the check for GL_FALSE fails if the query writes nothing.
    GLint status = GL_TRUE;
    {
        GLSLShader broken;
        broken.compile("#version 150 compatibility\nvoid main() { undeclared = 1.0; }\n", kShaderFragment);
        // A failed compile keeps its shader object. It can still be attached, which then makes the
        // link fail as well and brings out the second message.
        EXPECT_NE(broken.id(), GLSLShader::kNoShader);
        glGetShaderiv(broken.id(), GL_COMPILE_STATUS, &status);
        program.addShader(broken);
    }
    program.prepare();
    const std::string out = testing::internal::GetCapturedStderr();
    unsetenv("MORVEL_DEBUG");

    EXPECT_EQ(status, GL_FALSE);
    EXPECT_NE(out.find("GLSL compile failed"), std::string::npos) << out;
    // The identifier comes from the driver's own log, so finding it shows that the log is passed
    // on and not just the heading.
    EXPECT_NE(out.find("undeclared"), std::string::npos) << out;
    EXPECT_NE(out.find("GLSL link failed"), std::string::npos) << out;
    EXPECT_EQ(program.attached().size(), 1u);
}

}  // namespace
