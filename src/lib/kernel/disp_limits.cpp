// Display limits: the box that a draw grows around what it draws.

#include <morvel/disp/redraw.h>
#include <morvel/disp/types.h>

void diDispLimitsInit(_Dlimit3* limits)
{
    if (!limits)
        return;
    *limits = _Dlimit3{1e12f, -1e12f, 1e12f, -1e12f, 1e12f, -1e12f};
}
