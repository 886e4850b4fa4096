// Cache control, the call counter and the limits of the current context.
#include "cache.h"

#include <morvel/gl.h>

namespace morvel::glstate {

unsigned long g_callCount = 0;

namespace {

bool g_issueRedundant = false;

struct Limits {
    Slot<int> fragTextures;
    Slot<int> textureSize;
    Slot<int> fixedTextureUnits;
    Slot<int> combinedTextureUnits;
};
Limits g_limits;

int queryLimit(Slot<int>& slot, GLenum name)
{
    if (slot.known)
        return slot.value;
    // Without a current context glGetIntegerv writes nothing: answer 0 and
    // keep asking until a context answers.
    GLint value = 0;
    issue(glGetIntegerv, name, &value);
    if (value > 0) {
        slot.value = value;
        slot.known = true;
    }
    return value > 0 ? value : 0;
}

}  // namespace

bool issueRedundant() { return g_issueRedundant; }

int maxFixedTextureUnits() { return queryLimit(g_limits.fixedTextureUnits, GL_MAX_TEXTURE_UNITS); }

int maxCombinedTextureUnits()
{
    return queryLimit(g_limits.combinedTextureUnits, GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS);
}

}  // namespace morvel::glstate

using namespace morvel::glstate;

void YkGLResetStates()
{
    forgetSwitches();
    forgetSettings();
    g_limits = Limits{};
}

void YkGLRedundant(int issueRedundantCalls) { g_issueRedundant = issueRedundantCalls != 0; }

unsigned long YkGLCallCount() { return g_callCount; }

int YkGLMaxFragTextures() { return queryLimit(g_limits.fragTextures, GL_MAX_TEXTURE_IMAGE_UNITS); }

int YkGLMaxTextureSize() { return queryLimit(g_limits.textureSize, GL_MAX_TEXTURE_SIZE); }
