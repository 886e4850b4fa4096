// Life cycle of the module's buffers. No buffer exists until the buffer
// classes make them, so there is nothing to create or delete yet.
#include "vbo.h"

void diVBOInit() {}
void diVBOClearAll() {}
