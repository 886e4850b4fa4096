// Plot settings: what the host fills before it plots, read by the sheet
// outline, the printers, the vector plot devices and the raster plots.
// Start-up clears the two records; afterwards they belong to the host.
#pragma once

#include <cstdint>
#include <morvel/export.h>

// The settings record. Lengths are millimetres of the paper unless a field
// says otherwise. Each vector plot open takes a record of this layout (the
// host normally passes TgPlotParam itself); the device entries, the closes
// and everything else read TgPlotParam.
struct TsPlotParam {
    int32_t rotation;            // degrees; 90 and 270 turn the plot a quarter turn
    int32_t outputKind;          // PostScript: 8 full PostScript, else EPS; HP-GL: 1 HP-GL, 2 HP-GL/2
    int32_t sortSetting;
    int32_t marginSwitch1;
    int32_t monochrome;          // 0 colour; metafile: 1 grey, 2 black, others colour
    double paperWidth, paperHeight;
    int32_t userSizeOn;          // the user width and height replace the paper's
    double userWidth, userHeight;
    double marginTop, marginBottom, marginLeft, marginRight;
    double offsetX, offsetY;
    double plotterUnit;          // millimetres per plotter unit
    double unitScale;            // scales pen widths, dash lengths and the metafile's first pen
    double unitFactorX, unitFactorY;
    double penWidthFactor;
    double dashFactor;
    double penWidths[7];         // entry w - 1: width in millimetres of wire width w
    char lineTypes[17][128];     // line style i: "period,dash dash ..." in millimetres
    double penChangeLength;
    int32_t penMap[33];          // pen of palette index c; 15 and 16 replace white and black
    int32_t altPenMap[33];
    int32_t penVelocities[33];
    char emfPrinterName[1024];   // reference printer of the metafile device
    int32_t printerNameMode;     // 1: the name whole; else the part before the first ';'
    int32_t startStringOn;
    char startString[256];       // "ESC" stands for byte 27
    int32_t endStringOn;
    char endString[256];
    int32_t resolution;          // dots per inch
    double arcStep;              // degrees; printArcStep while a vector plot is open
    int32_t attrMapOrder;        // 123, 132, 213, 231, 312 or 321
    int32_t colorToStyle[18];    // by palette index
    int32_t colorToWidth[18];
    int32_t styleToColor[18];    // by line style + 1
    int32_t styleToWidth[18];
    int32_t widthToColor[8];     // by width
    int32_t widthToStyle[8];
    int32_t textAlign;           // 1 to 4
    int32_t pixelSizeOn;
    char defaultDevice[1024];    // what "DEFAULT" and the pixel-size switch select
    int32_t plainOutput;         // no attribute mapping, no embedded PostScript picture
    int32_t marginSwitch2;       // the vector plot devices clip to TgPlotArea
    int32_t marginSwitch3;
    int32_t lineTypeSign;
    int32_t printerDialog;       // 1: show the driver's dialog when the printer context opens
    float sheetLocation[3];
    int32_t copies;              // low 16 bits used
    int32_t bkgdFit;
    int32_t bkgdCenter;
    int32_t orientation;         // 1 portrait, 2 landscape
    char plotPrinterName[512];   // printer of the queries that take no name
    int32_t paperIndex;
    int32_t trayIndex;
    int32_t withBackground;
    int32_t areaMode;            // 1 sheet, 2 window, others the whole drawing
    float windowCorners[4];      // x0, x1, y0, y1
    float windowRect[4];         // x0, x1, y0, y1 in view-plane units
    int32_t bkgdPicture;         // 1: the metafile embeds the background picture
};

// Plot area in device units (millimetres of the paper for the vector plot
// devices): their clip rectangle and the frame of the embedded pictures.
struct TsPlotArea {
    float x0, x1, y0, y1;
};

extern MORVEL_DISP_API TsPlotParam TgPlotParam;
extern MORVEL_DISP_API TsPlotArea TgPlotArea;
// While set, arcs use printArcStep and annotations are left out.
extern MORVEL_DISP_API int32_t TgPrintActive;
// While set, the screen clear leaves the background out.
extern MORVEL_DISP_API int32_t TgPrintNoBackground;
