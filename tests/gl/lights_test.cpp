// Lights: the stored records, the eye-light rule, default sets, the
// temporary eye light, and the screen's light entry read back from GL.

#include <morvel/disp/globals.h>
#include <morvel/disp/lights.h>

#include <vector>

#include "errlog.h"
#include "gl/gl_device_test.h"

namespace {

using morvel::test::ErrLogCapture;
using morvel::test::GlDeviceTest;

// Checks the stored light records and the GL state made from them. In the Lights tests the device
// entry is recordLight, which appends what it gets to the shared list named sent, so the table and
// the sent copies can be compared. The ScreenLight tests call screenSetLight directly and read the
// lights back from GL, and one of them installs it as the device entry to run the path from
// diSetLite to GL. At level 32 the same calls must leave GL's lights at their start values.
struct Sent {
    int index;
    DspLight light;
};
std::vector<Sent> sent;

int recordLight(int index, const DspLight* light)
{
    // The light is copied, since the pointer may lead into the record table, where later calls
    // change the record.
    sent.push_back({index, *light});
    return 0;
}

// Builds a white light of full intensity shining down -z, with all other fields zero. The tests
// use type 1 as ambient, 2 directional, 3 point, 4 spot, 5 eye light and 7 eye spot.
DspLight lightOf(uint8_t type, uint8_t on = 1)
{
    DspLight l{};
    l.on = on;
    l.type = type;
    l.color = {255, 255, 255};
    l.intensity = 1.0f;
    l.attenuation[0] = 1.0f;
    l.direction[2] = -1.0f;
    return l;
}

// The stored records, with a device that records what it is sent.
class Lights : public GlDeviceTest {
protected:
    void SetUp() override
    {
        GlDeviceTest::SetUp();
        sent.clear();
        // The table is global; an eye light left by an earlier test would take part in the
        // eye-light rule and change the results.
        for (DspLight& l : pub().lights)
            l = DspLight{};
        pub().devTable.setLight = recordLight;
    }
    DspLight* lights() { return pub().lights; }
};

TEST_F(Lights, OnlyTheLowestEyeLightStaysOnAndTheDeviceGetsTheStoredCopy)
{
    const DspLight eye = lightOf(5);
    ASSERT_EQ(diSetLite(4, &eye), 0);
    // Slot 2 is lower than 4, so the new light wins and the stored light 4 goes off. Slot 6 then
    // loses to 2 and is itself stored as off.
    ASSERT_EQ(diSetLite(2, &eye), 0);
    EXPECT_EQ(lights()[2].on, 1);
    EXPECT_EQ(lights()[4].on, 0);
    ASSERT_EQ(diSetLite(6, &eye), 0);
    EXPECT_EQ(lights()[6].on, 0);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2].index, 6);
    EXPECT_EQ(sent[2].light.on, 0);  // what the rule left, not the caller's 1
}

TEST_F(Lights, IndexOutsideTheTableIsRefused)
{
    const DspLight eye = lightOf(5);
    // The table has eight slots, so 8 is the first index past the end. The log is created inside
    // the loop, so each index has to raise its own alert.
    for (int index : {8, -1, 1000}) {
        ErrLogCapture log;
        EXPECT_EQ(diSwLite(index, 1), 1);
        EXPECT_EQ(diSetLite(index, &eye), 1);
        EXPECT_TRUE(log.has(TqDispErrID(), 150));
    }
    EXPECT_EQ(diSetLite(0, nullptr), 1);
    EXPECT_TRUE(sent.empty());
}

TEST_F(Lights, SwitchAndResendStoredLights)
{
    // Stored directly and switched off, so nothing has been sent before diSwLite; the type in the
    // sent copy shows that the whole record goes out, not just the switch.
    lights()[3] = lightOf(2, 0);
    EXPECT_EQ(diSwLite(3, 1), 0);
    EXPECT_EQ(lights()[3].on, 1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].light.type, 2);
    sent.clear();
    diResetLites();
    // All eight slots are resent in index order, including those that are empty or off.
    ASSERT_EQ(sent.size(), 8u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(sent[i].index, i);
}

TEST_F(Lights, DefaultSetsReplaceOnlyTheirLights)
{
    // Types 3 and 4 serve as markers in slots 0 and 3. Set 1 writes slots 1 and 2, which also
    // explains the two sends.
    lights()[0] = lightOf(3);
    lights()[3] = lightOf(4);
    diLiteDefaultSet(1);
    EXPECT_EQ(lights()[0].type, 3);
    EXPECT_EQ(lights()[3].type, 4);
    EXPECT_EQ(lights()[1].type, 6);
    EXPECT_FLOAT_EQ(lights()[2].intensity, 0.88f);
    EXPECT_FLOAT_EQ(lights()[2].direction[2], -0.626f);
    EXPECT_EQ(lights()[1].color.r, TgColorEnv.palette[15].r);
    EXPECT_FLOAT_EQ(lights()[1].attenuation[0], 1.0f);
    ASSERT_EQ(sent.size(), 2u);

    diLiteDefaultSet(2);
    EXPECT_FLOAT_EQ(lights()[3].intensity, 0.32f);
    sent.clear();
    // Set 0 replaces slot 0 alone, so slot 1 still has type 6 from the earlier sets.
    diLiteDefaultSet(0);
    EXPECT_EQ(lights()[0].type, 5);
    EXPECT_EQ(lights()[1].type, 6);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].index, 0);
}

TEST_F(Lights, TemporaryEyeLightCanBeLentAgainAfterItWasTakenBack)
{
    // The result tells whether the call changed anything: 1 when the light was lent or taken back,
    // 0 when there was nothing to do.
    EXPECT_EQ(diEyeLiteTmp(1), 1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].index, 6);  // no eye light anywhere: slot 6
    EXPECT_EQ(sent[0].light.type, 5);
    EXPECT_EQ(sent[0].light.on, 1);
    EXPECT_EQ(diEyeLiteTmp(1), 0);  // already out

    EXPECT_EQ(diEyeLiteTmp(0), 1);
    EXPECT_EQ(sent.back().light.on, 0);
    EXPECT_EQ(diEyeLiteTmp(0), 0);  // nothing out any more
    EXPECT_EQ(diEyeLiteTmp(1), 1);
}

TEST_F(Lights, TemporaryEyeLightIsNotLentWhileOneShines)
{
    lights()[2] = lightOf(5);
    EXPECT_EQ(diEyeLiteTmp(1), 0);
    EXPECT_TRUE(sent.empty());

    // A switched-off eye light does not block lending, and its own slot is used instead of the
    // fallback 6.
    lights()[2].on = 0;
    EXPECT_EQ(diEyeLiteTmp(1), 1);
    EXPECT_EQ(sent[0].index, 2);  // the slot of the switched-off eye light
}

// ---- The screen's light entry ------------------------------------------------------

class ScreenLight : public GlDeviceTest {
protected:
    // GL numbers its light names consecutively, so the index can be added. The output needs room
    // for four floats when a colour or position is asked for.
    static void lightfv(int index, GLenum name, float* out) { glGetLightfv(GL_LIGHT0 + index, name, out); }
};

TEST_F(ScreenLight, SpotCutOffIsHalfTheAngleOtherTypesSend180)
{
    // GL measures the cut-off from the axis to the edge of the cone, so a full angle of 60 becomes
    // 30.
    DspLight spot = lightOf(4);
    spot.spotAngle = 60;
    spot.color = {255, 0, 0};
    spot.intensity = 0.5f;
    screenSetLight(1, &spot);
    float v[4] = {};
    lightfv(1, GL_SPOT_CUTOFF, v);
    EXPECT_FLOAT_EQ(v[0], 30.0f);
    lightfv(1, GL_DIFFUSE, v);
    EXPECT_NEAR(v[0], 0.5f, 1e-5);
    EXPECT_TRUE(glOn(GL_LIGHT1));

    DspLight eyeSpot = lightOf(7);
    eyeSpot.spotAngle = 60;
    screenSetLight(2, &eyeSpot);
    lightfv(2, GL_SPOT_CUTOFF, v);
    EXPECT_FLOAT_EQ(v[0], 30.0f);

    // A host angle wider than GL takes is held at 90 rather than refused.
    spot.spotAngle = 300;
    // Half of 300 is 150, which GL refuses as an invalid value; without the limit the earlier 30
    // would still stand.
    screenSetLight(1, &spot);
    lightfv(1, GL_SPOT_CUTOFF, v);
    EXPECT_FLOAT_EQ(v[0], 90.0f);

    // Slot 1 still holds the spot's cone, so 180 has to be sent explicitly for a point light to
    // shine all round.
    const DspLight point = lightOf(3);
    screenSetLight(1, &point);
    lightfv(1, GL_SPOT_CUTOFF, v);
    EXPECT_FLOAT_EQ(v[0], 180.0f);

    DspLight noSpec = lightOf(2);
    noSpec.noSpecular = 1;
    screenSetLight(3, &noSpec);
    lightfv(3, GL_SPECULAR, v);
    EXPECT_FLOAT_EQ(v[0], 0.0f);
    lightfv(3, GL_POSITION, v);
    EXPECT_FLOAT_EQ(v[2], 1.0f);  // toward the light: the direction reversed
    EXPECT_FLOAT_EQ(v[3], 0.0f);
}

TEST_F(ScreenLight, AmbientLightsSumIntoTheClampedGlobalAmbient)
{
    // 153/255 is 0.6 and 128/255 about 0.502, so the sum of 1.102 is clamped to 1.
    DspLight a = lightOf(1);
    a.color = {153, 153, 153};  // 0.6
    DspLight b = lightOf(1);
    b.color = {128, 128, 128};  // about 0.5
    screenSetLight(0, &a);
    screenSetLight(4, &b);
    EXPECT_FALSE(glOn(GL_LIGHT0));
    EXPECT_FALSE(glOn(GL_LIGHT4));
    float ambient[4] = {};
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, ambient);
    EXPECT_FLOAT_EQ(ambient[0], 1.0f);
    EXPECT_FLOAT_EQ(ambient[3], 1.0f);

    // The remaining light must give 0.502. Subtracting 0.6 from the clamped total would leave 0.4,
    // so the sum has to be formed again from the lights still on.
    a.on = 0;
    screenSetLight(0, &a);
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, ambient);
    EXPECT_NEAR(ambient[0], 128 / 255.0f, 1e-5);

    // A slot that was ambient and becomes directional leaves the sum too.
    const DspLight directional = lightOf(2);
    screenSetLight(4, &directional);
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, ambient);
    EXPECT_FLOAT_EQ(ambient[0], 0.0f);
    EXPECT_TRUE(glOn(GL_LIGHT4));
}

TEST_F(ScreenLight, EyeLightIsPlacedInEyeSpace)
{
    glMatrixMode(GL_MODELVIEW);
    // GL transforms a light position by the modelview matrix current at the call; the expected
    // values contain nothing of this shift by 5.
    glTranslatef(5, 0, 0);
    const DspLight eye = lightOf(5);
    screenSetLight(0, &eye);
    float v[4] = {};
    lightfv(0, GL_POSITION, v);
    EXPECT_NEAR(v[0], -0.19245f, 1e-5);
    EXPECT_NEAR(v[2], 0.96225f, 1e-5);
    EXPECT_TRUE(glOn(GL_LIGHT0));

    const DspLight off = lightOf(5, 0);
    screenSetLight(0, &off);
    EXPECT_FALSE(glOn(GL_LIGHT0));
    // Unlike diSetLite, the screen entry returns 0 for an index outside the table.
    EXPECT_EQ(screenSetLight(8, &eye), 0);
    EXPECT_EQ(screenSetLight(-1, &eye), 0);
}

TEST_F(ScreenLight, LightsReachGlThroughDiSetLite)
{
    pub().devTable.setLight = screenSetLight;
    DspLight spot = lightOf(4);
    spot.spotAngle = 60;
    diSetLite(5, &spot);
    float cutoff = 0;
    lightfv(5, GL_SPOT_CUTOFF, &cutoff);
    EXPECT_FLOAT_EQ(cutoff, 30.0f);
    diSwLite(5, 0);
    EXPECT_FALSE(glOn(GL_LIGHT5));
}

class ScreenLightShaderLevel : public ScreenLight {
protected:
    // At 20 or above, the base SetUp also keeps the TgDspUtil entries that diDspPtrsInit left,
    // instead of the fixed-function pair.
    int level() const override { return 32; }
};

TEST_F(ScreenLightShaderLevel, NoFixedFunctionLightIsSent)
{
    DspLight spot = lightOf(4);
    spot.spotAngle = 60;
    screenSetLight(1, &spot);
    DspLight ambient = lightOf(1);
    screenSetLight(2, &ambient);
    EXPECT_FALSE(glOn(GL_LIGHT1));
    float v[4] = {};
    lightfv(1, GL_SPOT_CUTOFF, v);
    EXPECT_FLOAT_EQ(v[0], 180.0f);  // GL's own start value
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, v);
    // 0.2 is GL's initial global ambient; the white ambient light would have raised it to 1.
    EXPECT_NEAR(v[0], 0.2f, 1e-5);
}

}  // namespace
