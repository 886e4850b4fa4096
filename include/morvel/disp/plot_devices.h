// Vector plots: the attribute mapping the plot devices share, the printer
// device context a plot is opened on, and the PostScript device (device 3
// of diSetDspDev). A plot runs: open, select the device, draw as for a
// repaint, close, select the screen again. The opens save printArcStep and
// set the plot arc step; the closes, and any failed write (which closes the
// output at once), put it back. After a failed write the device's entries
// write nothing more and answer 1 until the next open.
#pragma once

#include <morvel/disp/plot_settings.h>
#include <morvel/export.h>
#include <morvel/platform.h>

// Turns the palette index of a wire colour, its line style (0 to 16) and
// width (0 to 7) into the pen, line type and width of the plot, through the
// tables of TgPlotParam applied in the attribute mapping order (123, 132,
// 213, 231, 312, 321; any other order, or the plain-output switch, changes
// nothing). Always 0.
MORVEL_DISP_API int diPlotMapAttributes(int* colour, int* style, int* width);

// A printer device context set up for a plot on the plot paper of
// TgPlotParam: isotropic mapping of the paper in device pixels. frame := the
// paper in hundredths of a millimetre, page := the paper in device units
// from the printable area's corner (both left, top, right, bottom),
// pixelsPerMm := the smaller of the two resolutions. "DEFAULT" names the
// settings' default device; the pixel-size switch with no device name opens
// the display. Null on failure.
MORVEL_DISP_API HDC diPlotPrtDCOpen(const char* printer, int frame[4], int page[4], double* pixelsPerMm);
// Restores the state the open saved and deletes the context. 0.
MORVEL_DISP_API int diPlotPrtDCClose(HDC dc);

// Loads a BMP file as a device-independent bitmap (width and height of 0
// keep the file's size, others scale it) with a palette: the file's colour
// table in 256 entries (the rest black), or the halftone palette for more
// than 8 bits per pixel. transparent: the first pixel's colour becomes the
// window colour (white). Both handles are null first and the caller's
// after. 0, or 1 when the file cannot be loaded.
MORVEL_DISP_API int diPlotBmpLoad(const char* path, HBITMAP* bitmap, HPALETTE* palette, int width, int height,
                                  int transparent);

// PostScript: settings has the layout of TgPlotParam (the host normally
// passes TgPlotParam itself). Output kind 8 writes one-page PostScript,
// any other kind EPS. 0 open, 1 failure (the file, when it was made, is
// closed with what was written, and printArcStep is back).
MORVEL_DISP_API int d_eps_open(const char* path, const TsPlotParam* settings);
// Trailer and end string; the file is closed and printArcStep back either
// way. 1 when a write failed, or when no plot was open.
MORVEL_DISP_API int d_eps_close();

// HP-GL (device 2): settings has the layout of TgPlotParam. Output kind 1
// writes HP-GL, 2 HP-GL/2; any other kind keeps the dialect of the last
// open. 0 open, 1 failure (printArcStep is back, a file made keeps what was
// written).
MORVEL_DISP_API int d_hpgl_open(const char* path, const TsPlotParam* settings);
// "PUSP0;" and the end string; the file is closed and printArcStep back
// either way. 1 when a write failed, or when no plot was open.
MORVEL_DISP_API int d_hpgl_close();
// The three bytes of palette entry index of TgColorEnv (black beyond the
// palette's 32 entries). 0.
MORVEL_DISP_API int paletteColor(int index, uint8_t* r, uint8_t* g, uint8_t* b);

// Enhanced metafile (device 9): settings has the layout of TgPlotParam. The
// reference printer is the settings' metafile printer (before its first
// ';' unless the printer-name mode is 1; "DEFAULT" without one); the
// metafile's units are its pixels. With the background-picture switch the
// BMP file path + ".bmp" is placed under the drawing and then deleted (as
// it is on every failure). 0 recording, 1 failure.
MORVEL_DISP_API int d_emf_open(const char* path, const TsPlotParam* settings);
// Ends the metafile and puts printArcStep back. 0; 1 when no metafile was
// being recorded or its writing failed.
MORVEL_DISP_API int d_emf_close();
// Plays a metafile into a white bitmap of width x height and writes it as a
// 24-bit BMP. 0 written, 1 failure.
MORVEL_DISP_API int d_emf_to_bmp(const char* emfPath, const char* bmpPath, int width, int height);
// rgb := palette entry index of TgColorEnv for index 1 to the palette
// count, else black. 0.
MORVEL_DISP_API int get_emf_rgb_color(int index, uint8_t rgb[3]);
