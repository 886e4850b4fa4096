// The plot parameters the plot-device tests start from: A4 portrait, unit
// factors of 1, every pen 0.35 mm wide, arcs in 5 degree steps, and palette
// entries 0 to 3 on pens of their own (the rest on pen 1).
#pragma once

#include <morvel/disp/plot_settings.h>

namespace morvel::test {

inline TsPlotParam a4PlotParams()
{
    TsPlotParam s{};
    s.paperWidth = 210;
    s.paperHeight = 297;
    s.dashFactor = 1;
    s.unitScale = 1;
    s.penWidthFactor = 1;
    for (double& w : s.penWidths)
        w = 0.35;
    s.arcStep = 5;
    for (int i = 0; i < 33; ++i)
        s.penMap[i] = i <= 3 ? i : 1;
    return s;
}

}  // namespace morvel::test
