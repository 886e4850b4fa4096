// Raster plots: the document's views rendered off screen at the plot's
// pixel size and written as a 24-bit BMP, a PCL raster job or an
// uncompressed RGB TIFF, turned by the plot's rotation while the pixels are
// written. The host fills TgPlotParam and TgPlotArea first; the draw
// callback draws the model as for a repaint, with TgPrintActive telling it a
// plot is being drawn (0 for the BMP plots, 1 for PCL and TIFF).
//
// Each call puts back the current view record and TgPrintActive; the BMP
// plots leave TgPlotArea at the whole paper when the first margin switch is
// 0. Plot areas, papers or drawings of no size are refused before anything
// is rendered.
#pragma once

#include <morvel/export.h>

// 0 written; 1 the file could not be made or written; 2 the pixel size came
// out negative or empty, or the render failed.
MORVEL_DISP_API int PlotBmp(const char* path);
// A sheet of sheetWidth x sheetHeight view-plane units (area mode 1) or the
// plot window. 0 written, 1 any failure.
MORVEL_DISP_API int PlotSheetBmp(const char* path, double sheetWidth, double sheetHeight);
// 0 written; 1 the render failed, the file could not be made or a write
// failed (what was written stays).
MORVEL_DISP_API int PlotPcl(const char* path);
MORVEL_DISP_API int PlotTiff(const char* path);
// The views as they stand on screen, landscape on the paper, always with
// background.
MORVEL_DISP_API int PlotTiffForKwel(const char* path);
