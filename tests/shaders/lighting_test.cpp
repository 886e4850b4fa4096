/*
 * Checks lighting from the generated shader text down to the pixels it produces. The text tests
 * fill the shared light array and compare what addLightsSource writes for it, so lights must be
 * set before the text is asked for. The stage tests look at the shader objects kept per light
 * model and at their deletion. The last two draw quads and read pixels, first against the cosine
 * law and then against fixed-function lighting.
 */
#include "entity_fixture.h"

#include <locale>

namespace {

using morvel::test::EntityShaderTest;

// Everything not set here stays zero, including direction and position, so a test adds just the
// fields its light type needs. Constant attenuation 1 with zero linear and quadratic terms means
// no falloff.
DspLight light(uint8_t type, _Dcolor color, float intensity)
{
    DspLight l{};
    l.on = 1;
    l.type = type;
    l.color = color;
    l.intensity = intensity;
    l.attenuation[0] = 1;
    return l;
}

std::string generated()
{
    std::string text;
    HbDi::addLightsSource(text);
    return text;
}

// With no usable light the whole text is this header followed by the closing brace, which is how
// the empty cases below are built.
const std::string kHeader =
    "void YkAddLights(in vec3 ecVertex, in vec3 ecNormal, inout vec3 diffuse, inout vec3 specular)\n\t{\n";

TEST_F(EntityShaderTest, GeneratedTextOfADirectionalLight)
{
    // The reference binds to the array entry itself, so later changes to l reach the generator.
    // The direction is written negated, towards the light, which turns the zero components into
    // -0.000000. The colour is 255 / 255 * 0.94 = 0.94.
    DspLight& l = pub().lights[0] = light(2, {255, 255, 255}, 0.94f);
    l.direction[2] = -1;
    EXPECT_EQ(generated(),
              "void YkLtDirection(in vec3 ecVertex, in vec3 ecNormal, in vec3 ltDirection, in vec3 ltColor, "
              "inout vec3 diffuse, inout vec3 specular);\n" +
                  kHeader +
                  "YkLtDirection(ecVertex, ecNormal, vec3(-0.000000, -0.000000, 1.000000), "
                  "vec3(0.940000, 0.940000, 0.940000), diffuse, specular);\n\t}\n");

    // A second light of the type adds a call, not a prototype.
    pub().lights[3] = l;
    const std::string twice = generated();
    EXPECT_EQ(twice.find("void YkLtDirection"), twice.rfind("void YkLtDirection"));
    // Six line ends: one for the prototype, two in the header, one for each of the two calls and
    // one after the closing brace.
    EXPECT_EQ(std::count(twice.begin(), twice.end(), '\n'), 6);
}

// A light contributes nothing when it is off or when its type is one the generator has no call
// for, here 0 and 9. Neither case may leave a stray prototype behind.
TEST_F(EntityShaderTest, GeneratedTextOfNoLightAndOfLightsItCannotUse)
{
    pub().lights[0].on = 0;
    EXPECT_EQ(generated(), kHeader + "\t}\n");
    pub().lights[0] = light(0, {255, 0, 0}, 1);
    pub().lights[1] = light(9, {255, 0, 0}, 1);
    pub().lights[2] = light(2, {255, 0, 0}, 1);
    pub().lights[2].on = 0;
    EXPECT_EQ(generated(), kHeader + "\t}\n");
}

TEST_F(EntityShaderTest, GeneratedTextOfTheEyeLightAndASpot)
{
    // For type 5 the intensity of 0.5 does not reach the text: the colour stays 1 and 128 / 255 =
    // 0.501961. Its direction is the fixed unit vector along (-1, 1, 5), as 1 / sqrt(27) = 0.19245
    // and 5 / sqrt(27) = 0.96225.
    pub().lights[0] = light(5, {255, 128, 0}, 0.5f);
    DspLight& spot = pub().lights[1] = light(4, {255, 0, 0}, 1);
    // The angle is the full cone, so the cutoff written is the cosine of half of it: cos 30
    // degrees = 0.866025. Unlike the directional light, the spot's direction goes out without a
    // change of sign.
    spot.spotAngle = 60;
    spot.spotExponent = 2;
    spot.attenuation[1] = 0.5f;
    spot.position[0] = 1.5f;
    spot.direction[2] = -1;
    const std::string text = generated();
    EXPECT_NE(text.find("YkLtDirScrn(ecVertex, ecNormal, vec3(-0.19245, 0.19245, 0.96225), "
                        "vec3(1.000000, 0.501961, 0.000000), diffuse, specular);\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("YkLtSpot(ecVertex, ecNormal, vec3(1.500000, 0.000000, 0.000000), "
                        "vec3(1.000000, 0.000000, 0.000000), 1.000000, 0.500000, 0.000000, "
                        "vec3(0.000000, 0.000000, -1.000000), 0.866025, 2.000000, diffuse, specular);\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("void YkLtSpot(in vec3 ecVertex, in vec3 ecNormal, in vec3 ltDirection, in vec3 ltColor, "
                        "in float ltAttnConst, in float ltAttnLine, in float ltAttnQuad, in vec3 ltSpotDirection, "
                        "in float ltSpotCosCutoff, in float ltSpotExponent, inout vec3 diffuse, inout vec3 specular);\n"),
              std::string::npos);
}

// A decimal comma in the process's locale must not reach the shader text.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST_F(EntityShaderTest, GeneratedNumbersIgnoreTheLocale)
{
    // The locale owns the new facet and deletes it. The previous locale is put back before the
    // expectation, so neither the failure message nor a later test sees the comma.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    pub().lights[0] = light(1, {255, 0, 0}, 0.5f);
    const std::string text = generated();
    std::locale::global(previous);
    EXPECT_NE(text.find("YkLtAmbient(ecVertex, ecNormal, vec3(0.500000, 0.000000, 0.000000), diffuse, specular);"),
              std::string::npos)
        << text;
}

// Asks GL for the type of each stage in list order, so the comparisons below also fix the order in
// which the stages are kept.
std::vector<GLint> stageTypes(int model)
{
    std::vector<GLint> types;
    for (const HbDi::GLSLShader* stage : HbDi::lightModelStages(model)) {
        GLint type = 0;
        glGetShaderiv(stage->id(), GL_SHADER_TYPE, &type);
        types.push_back(type);
    }
    return types;
}

TEST_F(EntityShaderTest, PixelLightingMovesTheModelStagesToTheFragment)
{
    // This must be set before the stages are made, since it decides which stage types they get.
    // The fixture's SetUp resets it to 0 for the next test.
    TgVisualEnv[2] = 1;
    HbDi::GLSLProgram program;
    HbDi::lightShadersAdd(program, 2);
    HbDi::lightShadersAdd(program, 3);
    HbDi::lightShadersAdd(program, -1);
    EXPECT_EQ(stageTypes(2), (std::vector<GLint>{GL_VERTEX_SHADER, GL_FRAGMENT_SHADER, GL_FRAGMENT_SHADER,
                                                  GL_FRAGMENT_SHADER, GL_FRAGMENT_SHADER}));
    EXPECT_EQ(stageTypes(3), (std::vector<GLint>{GL_FRAGMENT_SHADER, GL_GEOMETRY_SHADER, GL_GEOMETRY_SHADER,
                                                  GL_GEOMETRY_SHADER}));
    // Five stages of model 2 and four of model 3. Model -1 attaches nothing.
    EXPECT_EQ(program.attached().size(), 9u);
    // Every stage compiled, the generated ones included.
    for (int model : {2, 3})
        for (const HbDi::GLSLShader* stage : HbDi::lightModelStages(model)) {
            GLint ok = 0;
            glGetShaderiv(stage->id(), GL_COMPILE_STATUS, &ok);
            EXPECT_EQ(ok, GL_TRUE) << model;
        }
}

TEST_F(EntityShaderTest, DeleteAllLightEmptiesTheLists)
{
    diShaderOn(kShdrFace);
    EXPECT_EQ(HbDi::lightModelStages(2).size(), 5u);
    diShdrDelAllLight();
    EXPECT_TRUE(HbDi::lightModelStages(2).empty());
    EXPECT_EQ(TgDspShdrActiveId, 0u);
}

// Two faces side by side under one light from the viewer: the one turned
// away is darker by the cosine of its turn.
TEST_F(EntityShaderTest, LitFaceIsBrighterWhereItFacesTheLight)
{
    DspLight& l = pub().lights[0] = light(2, {255, 255, 255}, 1);
    l.direction[2] = -1;
    pub().faceColor = {1, 1, 1};
    diShaderOn(kShdrFace);
    quad(-1, -0.5f, 0, 0.5f, 0, {0, 0, 1});
    // The normal has unit length, 0.64 + 0.36 = 1, and its z of 0.6 is the cosine to the light, so
    // about 153 of 255 is expected. The quads meet at x 0, and columns 32 and 96 lie in the middle
    // of each.
    quad(0, -0.5f, 1, 0.5f, 0, {0.8f, 0, 0.6f});
    const int facing = readPixel(32, 64)[0];
    const int turned = readPixel(96, 64)[0];
    EXPECT_EQ(facing, 255);
    EXPECT_NEAR(turned, 0.6 * 255, 2);
}

// The same light, material and face through fixed-function lighting and
// through the face shader at level 32.
TEST_F(EntityShaderTest, ShaderLightingMatchesFixedFunctionLighting)
{
    // A unit normal, so no normalising is needed on the fixed-function side; its cosine to the
    // light is 0.8.
    const float normal[3] = {0.6f, 0, 0.8f};
    const float diffuse[4] = {0.9f, 0.5f, 0.2f, 1};
    const float specular[4] = {0.5f, 0.5f, 0.5f, 1};
    const float lightColor[4] = {0.94f, 0.94f, 0.94f, 1};
    const float none[4] = {0, 0, 0, 1};

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // A w of 0 makes the light directional, and the vector points towards it, opposite to the
    // direction given to DspLight below. GL transforms it by the model-view current at the call,
    // so the identity must be loaded first.
    const float toViewer[4] = {0, 0, 1, 0};
    glLightfv(GL_LIGHT0, GL_POSITION, toViewer);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, lightColor);
    glLightfv(GL_LIGHT0, GL_SPECULAR, lightColor);
    // GL starts with a model ambient of 0.2, which would brighten the fixed-function result alone.
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, none);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 5);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    quad(-0.5f, -0.5f, 0.5f, 0.5f, 0, {normal[0], normal[1], normal[2]});
    glDisable(GL_LIGHTING);
    const auto fixed = readPixel(64, 64);

    // Clears colour and depth so that the first quad cannot affect the second reading; the first
    // pixel has already been read.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // These values mirror the GL state above: intensity 0.94 for the light colour, face colour
    // times the fixture's diffuse factor 1, and white specular times 0.5.
    DspLight& l = pub().lights[0] = light(2, {255, 255, 255}, 0.94f);
    l.direction[2] = -1;
    pub().faceColor = {0.9f, 0.5f, 0.2f};
    pub().faceSpecularColor = {1, 1, 1};
    pub().faceSpecular = 0.5f;
    pub().faceShininess = 5;
    diShaderOn(kShdrFace);
    quad(-0.5f, -0.5f, 0.5f, 0.5f, 0, {normal[0], normal[1], normal[2]});
    // In blue the diffuse part is 0.2 * 0.94 * 0.8 * 255, about 38, and the specular part 0.5 *
    // 0.94 * 0.8^5 * 255, about 39. The final check asks for more than 58, which diffuse light
    // alone cannot reach.
    const auto shaded = readPixel(64, 64);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(shaded[c], fixed[c], 3) << c;
    // The specular part is there: more than the diffuse alone.
    EXPECT_GT(shaded[2], 0.2 * 0.94 * 0.8 * 255 + 20);
}

}  // namespace
