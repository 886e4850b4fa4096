// Timeout of the dynamic view motions.
#include <morvel/disp/config.h>

int32_t TgDmotionTimeout = 200;

int diSetMotionTimeout(int milliseconds)
{
    TgDmotionTimeout = milliseconds < 1 ? 0 : milliseconds;
    return 0;
}
