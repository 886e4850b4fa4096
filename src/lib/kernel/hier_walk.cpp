/*
 * Logs the walk's nesting fault outside its template header.
 */
#include "kernel/hier_walk.h"

#include <morvel/core.h>

namespace kernel {

// Only logs; fault() decides whether the walk ends.
void logHierNestedTooDeep() { TqErrLogNum(TqToolsErrID(), TQ_TOOLS_NESTED_TOO_DEEP, "", 0); }

}  // namespace kernel
