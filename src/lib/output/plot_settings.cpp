/*
 * Defines the global plot settings, plot area and print flags.
 */
#include <morvel/disp/plot_settings.h>

TsPlotParam TgPlotParam = {};
TsPlotArea TgPlotArea = {};
int32_t TgPrintActive = 0;
int32_t TgPrintNoBackground = 0;
