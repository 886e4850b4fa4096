// The pick aperture: the size of the centred pick area as a fraction of the
// view extent, shared by all environments.
#include <morvel/core.h>
#include <morvel/disp/config.h>
#include <morvel/disp/globals.h>

#include "startup_internal.h"

float TgPickAperature = 0.075f;

int diSetPickAper(double aperture)
{
    // Both ends are accepted; the negated test also refuses NaN.
    if (!(aperture >= 0.001 && aperture <= 1000.0)) {
        TqErrLogNum(TqDispErrID(), kernel::kAlertPickAperture, "", 0);
        return 1;
    }
    TgPickAperature = static_cast<float>(aperture);
    return 0;
}
