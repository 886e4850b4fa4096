// Internals of the GL state cache: the cached slots, the counted GL call and
// the limits the setters check their indices against.
#pragma once

#include <epoxy/gl.h>

namespace morvel::glstate {

// One cached GL state. Unknown until a setter sent it (or read it back), and
// again after YkGLResetStates.
template <class T>
struct Slot {
    T value{};
    bool known = false;
};

// Every GL call of the library goes through here so that YkGLCallCount sees it.
extern unsigned long g_callCount;

template <class F, class... A>
inline auto issue(F function, A... arguments)
{
    ++g_callCount;
    return function(arguments...);
}

bool issueRedundant();

// True when the setter for `slot` must reach GL to make it `value`; records
// `value` as the cached state either way.
template <class T>
inline bool update(Slot<T>& slot, const T& value)
{
    bool send = !slot.known || !(slot.value == value) || issueRedundant();
    slot.value = value;
    slot.known = true;
    return send;
}

// Limits of the current context, read once per cache lifetime; 0 when no
// context answers.
int maxFixedTextureUnits();
int maxCombinedTextureUnits();

// Enable or disable `cap`, as a switch setter does; returns the state before
// the call when `wantPrevious` is set (asking GL when the cache does not know
// it), else -1.
int setEnable(Slot<bool>& slot, GLenum cap, bool on, bool wantPrevious);

// The active texture unit, from the cache or from GL.
int activeTextureUnit();

// Forget the state of the individual concerns (each file owns its slots).
void forgetSwitches();
void forgetSettings();

}  // namespace morvel::glstate
