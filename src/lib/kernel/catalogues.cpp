// Handles of the display module's catalogues. The start-up stores them after
// loading "Disp.ALERT" and "Disp.MSG"; until then they are 0.
#include "kernel.h"

#include <morvel/core.h>

namespace kernel {
int gDispErrId = 0;
int gDispMsgId = 0;

void logAlert(int number) { TqErrLogNum(TqDispErrID(), number, "", 0); }

int refuse(int alert)
{
    logAlert(alert);
    return 1;
}
}  // namespace kernel

int TqDispErrID() { return kernel::gDispErrId; }
int TqDispMsgID() { return kernel::gDispMsgId; }
