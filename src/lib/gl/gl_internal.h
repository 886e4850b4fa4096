// What the GL device offers the library's other modules beside its exports.
#pragma once

#include <morvel/export.h>

class YkDispPubVars;
struct DecalEntry;

namespace gldev {

// True while a GL context is current on this thread, whoever made it. A GL
// call without a context has nothing to act on, and the dispatch layer
// aborts on it.
bool contextCurrent();

// What the context current now offers the library. It draws with the
// fixed-function pipeline, client arrays and immediate mode, which a core
// profile and a forward-compatible context do not have.
enum class ContextKind { None, Compatibility, Core, Other };
ContextKind contextKind();

// Start-up in a core-profile or forward-compatible context is refused: the
// alert that names the need for a compatibility profile is logged, nothing
// of the context is touched, and the answer is 1. 0 for any other context,
// or none.
int refuseCoreContext();

// True from the GL start-up to the shut-down: outside it the library makes
// no GL object, since nothing would release it.
bool running();

// Whether the window's own frame buffer (0) is bound for drawing, or for
// reading. A frame-buffer object bound in its place (a toolkit's window, or
// the library's own target) has no front or back buffer.
bool drawsToWindow();
bool readsFromWindow();
// Select the window's front, back or both buffers (GL_FRONT, GL_BACK,
// GL_FRONT_AND_BACK, GL_NONE) for drawing or reading. With a frame-buffer
// object bound instead nothing changes: drawing goes where its owner set it.
void windowDrawBuffer(unsigned buffer);
void windowReadBuffer(unsigned buffer);

// Share group of the context current now; 0 when none is.
unsigned long currentGroup();

// The share group that GL objects were made in, taken when they are made.
// Their names mean something only to a context of that group: with another
// context current (or none) a release forgets them and logs it, rather than
// deleting whatever the same names are there. They die with their group.
class Made {
public:
    Made() : group_(currentGroup()) {}
    // For holders that live longer than their objects (statics among them,
    // which must make no GL call when constructed): nothing made yet.
    constexpr explicit Made(unsigned long group) : group_(group) {}
    // For a frame buffer, which no other context shares, not even one of its
    // group: releasable only while `context` itself is current.
    constexpr Made(unsigned long group, const void* context) : group_(group), context_(context) {}

    // True when a context of the group is current; otherwise logs that
    // `what` is left to its group and answers false.
    bool releasable(const char* what) const;
    // Takes the group current now, for objects made after their owner.
    void retake() { group_ = currentGroup(); }

private:
    unsigned long group_;
    const void* context_ = nullptr;
};

// True for either of the names that stand for the system font rather than
// a face of that name.
bool systemFontToken(const char* name);

// Deletes the environment's image buffer (when it has one) and empties its
// fields.
void imageBufferRelease(YkDispPubVars& pub);

// The current texture context's echo decal, the entry a decal echo keeps
// outside the cache until diTxtrDecalEchoEnd; null without a current
// texture context. Exported for its tests.
MORVEL_DISP_API DecalEntry* echoDecal();

}  // namespace gldev
