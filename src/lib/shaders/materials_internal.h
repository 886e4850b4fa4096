// The material instance registry, for the tests. Exported, though absent
// from the public headers.
#pragma once

#include <cstddef>
#include <morvel/disp/materials.h>
#include <morvel/export.h>

namespace HbDi {

MORVEL_DISP_API size_t materialInstanceCount();
// The object made for id; null when none.
MORVEL_DISP_API Material* materialInstance(int id);

}  // namespace HbDi
