// What the GL device offers the library's other modules beside its exports.
#pragma once

namespace gldev {

// True while a GL context is current on this thread. GL objects are
// released only then: a GL call without a context has nothing to act on,
// and the dispatch layer aborts on it. Without a context a release forgets
// the names, which die with the context they belong to, and still frees the
// memory that held them.
bool contextCurrent();

}  // namespace gldev
