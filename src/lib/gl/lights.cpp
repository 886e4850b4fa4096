// The eight lights of an environment, the eye-light rule, the default light
// sets, the temporary eye light, and the screen's light entry.
#include <morvel/disp/lights.h>

#include <algorithm>
#include <cstring>

#include <epoxy/gl.h>
#include <morvel/core.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/level.h>
#include <morvel/disp/vars.h>
#include <morvel/gl.h>

#include "kernel/kernel.h"

namespace {

constexpr int kAlertLightIndex = 150;
// Fixed-function GL guarantees at least eight lights, so GL_LIGHT0 plus an index below this count
// is a valid light name.
constexpr int kLightCount = 8;

enum LightType : uint8_t {
    kLightOff = 0,  // in lightTypes: the slot is off
    kLightAmbient = 1,
    kLightDirectional = 2,
    kLightPoint = 3,
    kLightSpot = 4,
    kLightEye = 5,
    kLightEyeDirectional = 6,
    kLightEyeSpot = 7,
};

constexpr int kWhiteEntry = 15;
constexpr int kTempEyeDefaultSlot = 6;

// What each GL light slot was last given; they follow the GL context, not
// an environment.
uint8_t lightTypes[kLightCount] = {};
// An entry counts only while the same slot in lightTypes is ambient. Colours left from an earlier
// ambient light are skipped by the sum.
float ambientColors[kLightCount][3] = {};

// Temporary eye light: its slot (-1 unset) and whether it is out.
int tempEyeSlot = -1;
int tempEyeOut = 0;

using kernel::pub;

// A bad index is logged as an alert before the caller gives up and returns 1.
bool validIndex(int index)
{
    if (index >= 0 && index < kLightCount)
        return true;
    TqErrLogNum(TqDispErrID(), kAlertLightIndex, "", 0);
    return false;
}

// Without a device entry the stored light still changes and the device simply hears nothing;
// diResetLites can send it later.
void sendLight(int index, const DspLight* light)
{
    if (DispTableEntry<int(int, const DspLight*)> entry = pub().devTable.setLight)
        entry(index, light);
}

// A white light of the given type, shining along `direction`.
DspLight whiteLight(uint8_t type, float intensity, const float direction[3])
{
    DspLight light{};
    light.on = 1;
    light.type = type;
    light.color = TgColorEnv.palette[kWhiteEntry];
    light.intensity = intensity;
    // The linear and quadratic terms stay zero from the initialiser, so the light does not weaken
    // with distance.
    light.attenuation[0] = 1.0f;
    std::memcpy(light.direction, direction, sizeof light.direction);
    return light;
}

struct DefaultLight {
    int set;
    int index;
    float intensity;
    float direction[3];
};

// Neither set uses slot 0, which is left to the fallback eye light of diLiteDefaultSet.
constexpr DefaultLight kDefaultLights[] = {
    {1, 1, 0.94f, {0.581f, 0.606f, -0.542f}},
    {1, 2, 0.88f, {-0.516f, -0.583f, -0.626f}},
    {2, 1, 0.94f, {-0.052f, -0.754f, -0.654f}},
    {2, 2, 0.899f, {0.633f, 0.755f, -0.169f}},
    {2, 3, 0.32f, {-0.747f, 0.572f, -0.338f}},
};

constexpr float kEyeDirection[3] = {0.0f, 0.0f, -1.0f};

void lightv(int index, GLenum name, const float* value) { glLightfv(GL_LIGHT0 + index, name, value); }

void attenuations(int index, const DspLight& light)
{
    glLightf(GL_LIGHT0 + index, GL_CONSTANT_ATTENUATION, light.attenuation[0]);
    glLightf(GL_LIGHT0 + index, GL_LINEAR_ATTENUATION, light.attenuation[1]);
    glLightf(GL_LIGHT0 + index, GL_QUADRATIC_ATTENUATION, light.attenuation[2]);
}

// GL takes a cut-off of 0 to 90 degrees or 180; a wider host angle would be
// refused and leave the slot's previous cut-off in force.
float spotCutoff(const DspLight& light) { return std::clamp(light.spotAngle / 2.0f, 0.0f, 90.0f); }

// Eye-space lights are positioned under the identity model-view.
template <typename F>
void underIdentity(F&& send)
{
    // GL transforms a light position or spot direction by the model-view matrix in force at the
    // call. With the identity loaded the values count as eye coordinates, and the light stays with
    // the viewer when the model turns. The matrix mode is left at GL_MODELVIEW.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    send();
    glPopMatrix();
}

// Ambient lights have no GL light of their own; their colours are added into the one global
// ambient term. Two of them with red 0.7 and 0.6 sum to 1.3, which is sent as 1.0.
void sendGlobalAmbient()
{
    float sum[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (int i = 0; i < kLightCount; ++i)
        if (lightTypes[i] == kLightAmbient)
            for (int c = 0; c < 3; ++c)
                sum[c] += ambientColors[i][c];
    for (int c = 0; c < 3; ++c)
        sum[c] = std::min(sum[c], 1.0f);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, sum);
}

}  // namespace

// At most one eye light may be on, and the lowest index wins: with eye lights on in slots 2 and 5,
// slot 5 is switched off. Only the stored lights change; nothing is sent to the device.
int diUpdEyeLite()
{
    bool found = false;
    for (DspLight& light : pub().lights) {
        if (!light.on || light.type != kLightEye)
            continue;
        if (found)
            light.on = 0;
        found = true;
    }
    return 0;
}

// A bad index or a null light returns 1 before anything is stored. The null case raises no alert.
int diSetLite(int index, const DspLight* light)
{
    if (!validIndex(index) || !light)
        return 1;
    DspLight& stored = pub().lights[index];
    stored = *light;
    diUpdEyeLite();
    // The stored copy, so that an eye light the rule switched off does not
    // shine in the device regardless.
    sendLight(index, &stored);
    return 0;
}

// Switching on an eye light has no effect when one in a lower slot is already on: the rule clears
// it again before it is sent.
int diSwLite(int index, int on)
{
    if (!validIndex(index))
        return 1;
    DspLight& stored = pub().lights[index];
    stored.on = static_cast<uint8_t>(on);
    diUpdEyeLite();
    sendLight(index, &stored);
    return 0;
}

// Lights that are off are sent too, so that a slot still lit in the device is put out.
int diResetLites()
{
    for (int i = 0; i < kLightCount; ++i)
        sendLight(i, &pub().lights[i]);
    return 0;
}

// Only the slots of the chosen set are written: set 1 fills slots 1 and 2, set 2 fills 1 to 3, and
// the other slots keep their lights. A number that matches no set, such as 0, puts a single eye
// light in slot 0.
int diLiteDefaultSet(int set)
{
    DspLight* lights = pub().lights;
    bool known = false;
    for (const DefaultLight& d : kDefaultLights) {
        if (d.set != set)
            continue;
        known = true;
        lights[d.index] = whiteLight(kLightEyeDirectional, d.intensity, d.direction);
        sendLight(d.index, &lights[d.index]);
    }
    if (!known) {
        lights[0] = whiteLight(kLightEye, 1.0f, kEyeDirection);
        sendLight(0, &lights[0]);
    }
    return 0;
}

// Returns 1 when a light was sent to the device and 0 when there was nothing to do. A second call
// with the same argument therefore does nothing.
int diEyeLiteTmp(int on)
{
    DspLight* lights = pub().lights;
    if (on) {
        if (tempEyeOut)
            return 0;
        for (int i = 0; i < kLightCount; ++i) {
            if (lights[i].type != kLightEye)
                continue;
            // The search goes on after an eye light that is off, so the last such slot is used
            // unless one that is on ends the call.
            tempEyeSlot = i;
            if (lights[i].on)
                return 0;  // an eye light already shines
        }
        // Slot 6 serves when no eye light has been found, and also in place of slot 7. Otherwise a
        // slot remembered from an earlier call is used again.
        if (tempEyeSlot < 0 || tempEyeSlot > kTempEyeDefaultSlot)
            tempEyeSlot = kTempEyeDefaultSlot;
        // The temporary light goes only to the device. In the environment the slot keeps its
        // settings apart from the on flag.
        const DspLight temporary = whiteLight(kLightEye, 1.0f, kEyeDirection);
        sendLight(tempEyeSlot, &temporary);
        tempEyeOut = 1;
        lights[tempEyeSlot].on = 0;
        return 1;
    }
    if (!tempEyeOut || tempEyeSlot < 0)
        return 0;
    lights[tempEyeSlot].on = 0;
    sendLight(tempEyeSlot, &lights[tempEyeSlot]);
    // Back to "not out", so that the light can be lent again.
    tempEyeOut = 0;
    return 1;
}

// Refused input and level 32 or above return 0 just as success does, so the result says nothing
// about whether GL was changed.
int screenSetLight(int index, const DspLight* light)
{
    if (TgDisplayLevel >= 32)
        return 0;
    if (index < 0 || index >= kLightCount || !light)
        return 0;

    // Read before the slot is overwritten: a slot that stops being ambient must also be taken out
    // of the global ambient sum.
    const uint8_t previous = lightTypes[index];
    if (!light->on) {
        YkGLLight(index, 0);
        lightTypes[index] = kLightOff;
    } else {
        // Brings colour components from 0 to 255 into GL's range and applies the intensity: 255 at
        // intensity 0.94 becomes 0.94.
        const float scale = light->intensity / 255.0f;
        const float c[3] = {light->color.r * scale, light->color.g * scale, light->color.b * scale};
        const float diffuse[4] = {c[0], c[1], c[2], 1.0f};
        const float noSpecular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        const float* specular = light->noSpecular ? noSpecular : diffuse;
        // In GL 180 means no cone. It is sent for every light that is not a spot, so a slot that
        // held a spot before does not keep its narrow cut-off.
        float cutoff = 180.0f;

        const float* d = light->direction;
        const float* p = light->position;
        // GL wants the vector towards the light, while the stored one points the way the light
        // shines, hence the signs. A direction of (0, 0, -1) becomes (0, 0, 1), and the zero w
        // makes it directional.
        const float towardDirection[4] = {-d[0], -d[1], -d[2], 0.0f};
        switch (light->type) {
        case kLightAmbient:
            // The colour is kept for the global sum and the GL light itself is switched off, or
            // the slot would go on shining as its former type.
            std::copy(c, c + 3, ambientColors[index]);
            YkGLLight(index, 0);
            lightTypes[index] = kLightAmbient;
            break;
        case kLightDirectional:
            lightv(index, GL_POSITION, towardDirection);
            break;
        case kLightPoint: {
            const float position[4] = {p[0], p[1], p[2], 1.0f};
            lightv(index, GL_POSITION, position);
            attenuations(index, *light);
            break;
        }
        case kLightSpot: {
            lightv(index, GL_SPOT_DIRECTION, d);
            cutoff = spotCutoff(*light);
            // GL refuses exponents outside 0 to 128 and would keep the slot's old one.
            glLightf(GL_LIGHT0 + index, GL_SPOT_EXPONENT, std::clamp(light->spotExponent, 0.0f, 128.0f));
            const float position[4] = {p[0], p[1], p[2], 1.0f};
            lightv(index, GL_POSITION, position);
            attenuations(index, *light);
            break;
        }
        case kLightEye:
            underIdentity([&] {
                // Over the viewer's left shoulder.
                const float position[4] = {-0.19245f, 0.19245f, 0.96225f, 0.0f};
                lightv(index, GL_POSITION, position);
            });
            break;
        case kLightEyeDirectional:
            underIdentity([&] { lightv(index, GL_POSITION, towardDirection); });
            break;
        case kLightEyeSpot:
            underIdentity([&] {
                const float position[4] = {p[0], p[1], p[2], 0.0f};
                lightv(index, GL_POSITION, position);
                // Written through the reference capture, so the value is still there when the
                // cut-off is sent after the switch.
                cutoff = spotCutoff(*light);
                lightv(index, GL_SPOT_DIRECTION, d);
                glLightf(GL_LIGHT0 + index, GL_SPOT_EXPONENT, std::clamp(light->spotExponent, 0.0f, 128.0f));
                attenuations(index, *light);
            });
            break;
        default:
            break;
        }
        if (light->type != kLightAmbient) {
            lightv(index, GL_DIFFUSE, diffuse);
            lightv(index, GL_SPECULAR, specular);
            glLightf(GL_LIGHT0 + index, GL_SPOT_CUTOFF, cutoff);
            YkGLLight(index, 1);
            lightTypes[index] = light->type;
        }
    }
    // The sum changes when a slot becomes ambient, gets a new ambient colour or stops being
    // ambient; other changes leave it alone.
    if (light->type == kLightAmbient || previous == kLightAmbient)
        sendGlobalAmbient();
    return 0;
}
