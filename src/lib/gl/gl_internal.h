// What the GL device offers the library's other modules beside its exports.
#pragma once

#include <morvel/export.h>

struct DecalEntry;

namespace gldev {

// True while a GL context is current on this thread. GL objects are
// released only then: a GL call without a context has nothing to act on,
// and the dispatch layer aborts on it. Without a context a release forgets
// the names, which die with the context they belong to, and still frees the
// memory that held them.
bool contextCurrent();

// The current texture context's echo decal, the entry a decal echo keeps
// outside the cache until diTxtrDecalEchoEnd; null without a current
// texture context. Exported for its tests.
MORVEL_DISP_API DecalEntry* echoDecal();

}  // namespace gldev
