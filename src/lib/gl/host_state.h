// The GL state a host relies on around the library's entries: taken when an
// entry starts, handed back when it ends, so that a host can draw before and
// after the library in the same frame.
#pragma once

namespace gldev {

// Held for the life of an entry that a host calls around its own drawing.
// The outermost guard of a nesting takes the host's state, gives the
// library its own start (no program, vertex array object 0 with every array
// off and no buffer bound, texture unit 0, the model-view matrix mode) and
// puts the host's state back when it ends; inner guards do nothing. The
// cached setters are forgotten at both ends: the GL state changed behind
// them. Nothing happens without a current context or in one the library
// cannot draw in.
class HostStateGuard {
public:
    HostStateGuard();
    ~HostStateGuard();
    HostStateGuard(const HostStateGuard&) = delete;
    HostStateGuard& operator=(const HostStateGuard&) = delete;

private:
    bool outermost_ = false;
};

}  // namespace gldev
