// Printers for the host's print and plot dialogs: the list and the default,
// each printer's port, driver, papers, trays, sizes and margins, its device
// mode with the plot settings applied, and the measurement the user works
// in; the active view fitted to a print size. The printers are those of the
// platform layer (the configured list, else CUPS). Lists handed out come
// from TqMemAlloc; the caller frees them with TqMemFree.
//
// Results: 0 success, 1 failure, the allocator's code when it fails.
#pragma once

#include <cstdint>
#include <morvel/export.h>
#include <morvel/platform.h>

// The caller's list buffer: 256 slots of 512 characters; at most 254 filled.
constexpr int kPrinterListSlots = 256;
constexpr int kPrinterListFilled = 254;
constexpr int kPrinterNameChars = 512;

// The default printer's name (a buffer of 512 characters), else the first
// listed printer's; colour and size are set to 1. With no printer at all 1
// and an empty name.
MORVEL_DISP_API int diPrinterDefaultGet(char* name, int* colour, int* size);
// Stores the three texts as "Name", "Size" and "Color" under
// "Software\<company>\Printer" of the registry store. 1 when a write fails
// (the other writes are still made).
MORVEL_DISP_API int diPrinterDefaultSet(const char* name, const char* colour, const char* size);
// count := the number of printers seen (at most 254); their names in the
// slots of names (kPrinterListSlots x kPrinterNameChars bytes, cleared
// first). A printer without a name keeps an empty slot and counts. 1 when
// there is no printer.
MORVEL_DISP_API int diPrinterListGet(int* count, char* names);
// Allocated copies of the printer's port and driver names (each written
// only when the printer has one) and its status word.
MORVEL_DISP_API int diPrinterInfoGet(const char* printer, char** port, char** driver, unsigned* status);
// The printer's device mode with the plot settings' paper, tray,
// orientation, copies and colour; with prompt the driver's dialog confirms
// it (headless: unchanged) and a confirmed mode is kept for the next call
// on the same printer. *devmode is the caller's. 1 as well when the printer
// has no tray list (the mode is still complete).
MORVEL_DISP_API int diPrinterDevGet(void* parent, int prompt, const char* printer, PlDevMode** devmode);
// Paper codes (16 bits each), paper names (64 characters each), tray codes
// and tray names (24 characters each) of the printer; count 0 and 1 when
// it has none.
MORVEL_DISP_API int diPrinterSizeGet(const char* printer, const char* port, int* count, uint16_t** list);
MORVEL_DISP_API int diPrinterSizeNamesGet(const char* printer, const char* port, int* count, char** list);
MORVEL_DISP_API int diPrinterTrayGet(const char* printer, const char* port, int* count, uint16_t** list);
MORVEL_DISP_API int diPrinterTrayNameGet(const char* printer, const char* port, int* count, char** list);
// Paper index of the printer's list in millimetres: the longer side is the
// height with the plot orientation 1, the width otherwise.
MORVEL_DISP_API int diPrinterPaperSizeGet(const char* printer, const char* port, int index, double* height,
                                          double* width);
// (0, 0, width, height) of the plot paper in whole millimetres: the
// user-defined size, else the plot printer's paper of the paper index.
MORVEL_DISP_API int diPrinterPreviewSizeGet(int rect[4]);
// The plot printer's physical page in millimetres and in device pixels.
MORVEL_DISP_API int diPrinterSizeGetMM(float* height, float* width);
MORVEL_DISP_API int diPrinterSizeGetPixel(unsigned* height, unsigned* width);
// The plot printer's unprintable margins in millimetres (first argument
// unused). 0 with the values untouched when no context can be made.
MORVEL_DISP_API int diPrinterPaperMarginGet(int unused, double* top, double* bottom, double* left,
                                            double* right);
// Server and share name of a shared printer (both cleared first; each cut
// to its size).
MORVEL_DISP_API int diPrinterServerInfoGet(const char* printer, char* server, int serverSize, char* share,
                                           int shareSize);
// "mm" or "inch", from the user locale's measurement, asked once per process.
MORVEL_DISP_API int diPrinterLocaleUnitsGet(char* text, int size);

// Fits the active view to a window of width x height pixels, keeping the
// world width or height that grew less. 0.
MORVEL_DISP_API int diPrintActiveViewSetup(int width, int height);
// The print scale of the active view on the plot printer's page.
MORVEL_DISP_API float diPrintScaleFromActView();
// Draws text twice, turned a quarter turn each way, centred at the left and
// right edges of rect (left, top, right, bottom) or of the whole printable
// area when rect is null. 1 when text is null or dc no printer context.
MORVEL_DISP_API int diDrawStamp(HDC dc, const char* text, const int* rect);
