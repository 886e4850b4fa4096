// Off-screen rendering: the document's views drawn without a window into a
// capture target of any size (in tiles when one target cannot hold it) and
// handed back as one block of RGBA bytes; pixel dumps to files, pixel
// effects, and the depth renders of the machining and hidden-line code.
//
// Pixel buffers: width x height x 4 + 1 bytes from TqMemAlloc, 4 bytes R, G,
// B, A a pixel, rows of width x 4 bytes, the bottom row first. The caller
// frees the block with TqMemFree, also after a failed render. Depth grids
// are width x height floats, row by row from the first (bottom) row.
//
// Every render saves the window and its views first and puts them back
// afterwards, holds interruption off (TgEscapeDisable) while it draws and
// sets osrDrawing (depthDrawing for the depth renders) so that the host's
// draw callback can tell it from a repaint. One render at a time.
#pragma once

#include <cstdint>
#include <morvel/core.h>
#include <morvel/disp/types.h>
#include <morvel/export.h>

// ---- Save and restore ---------------------------------------------------------------

// Slot 1 and slot 2: the current view, the window's size, visible list and
// active view, every view record, TgEscapeDisable and osrDrawing. Then
// TgEscapeDisable, osrDrawing and osrActive := 1, imageFrameOn := 0.
MORVEL_DISP_API void diOSRInit();
MORVEL_DISP_API void diOSRInit2();
// Puts back what the slot saved, sets the pipe again, osrActive := 0.
MORVEL_DISP_API void diOSRReset();
MORVEL_DISP_API void diOSRReset2();
// The window size of slot 1 while a render is set up; otherwise the
// current window's.
MORVEL_DISP_API int diOSRSavedWidth();
MORVEL_DISP_API int diOSRSavedHeight();

// ---- View set-up and tiles ------------------------------------------------------------

// Sets the window to width x height and view `view` up for the tile at
// (tileColumn, tileRow) (column 0 left, row 0 bottom) of an image of
// fullWidth x fullHeight, so that the image shows what the window of slot 1
// showed. Needs slot 1 filled.
MORVEL_DISP_API void diOSRViewSetup(int view, int width, int height);
MORVEL_DISP_API void diOSRViewSetup(int view, int width, int height, int tileColumn, int tileRow,
                                    int fullWidth, int fullHeight);

// 0 when one target holds width x height (outputs the size, 1 and 1), 1 when
// tiles are needed (outputs the tile size and counts; the last column and
// row may reach past the image). The tile limit is decided once per process
// from YkGLMaxTextureSize and the smallest video memory reported, or from
// "Tq.OSRMaxTextureSize" and "Tq.OSRVideoMemory" (MiB) when configured.
MORVEL_DISP_API int diOSRTilingSize(int width, int height, int* tileWidth, int* tileHeight, int* columns,
                                    int* rows);
MORVEL_DISP_API int diOSRTilingIsNeed(int width, int height);
// Copies one tile of 4-byte elements into its place in a whole image,
// clipped at the image's right and top edges.
MORVEL_DISP_API void diOSRTilingBuffer2View(int width, int height, int tileWidth, int tileHeight, int column,
                                            int row, const void* tile, void* image);

// ---- Renders ------------------------------------------------------------------------

// The window's views at width x height. zoomFirst fits the active view to
// the model before the reference state is saved (undone afterwards);
// zoomAll fits it again at the new size (one-target road only);
// withBackground 0 leaves the background out. 0, 1, or the allocator's
// code when a per-view buffer cannot be had.
MORVEL_DISP_API int diOSRScreen2Pixels(int width, int height, int zoomFirst, int zoomAll, int withBackground,
                                       uint8_t** pixels);
// Host objects drawn one by one (TgDspPtrs.drawWireObject) in standard view
// standardView fitted to area (xmin, xmax, ymin, ymax of the view plane).
// objectList: 24-byte records beginning with the object's int id. 0, or the
// first failing list step's code, or 1.
MORVEL_DISP_API int diOSRWireObj2Pixels(int width, int height, const float area[4], int withBackground,
                                        int standardView, int zoomAll, const TsTqList* objectList,
                                        uint8_t** pixels);

// ---- Dumps ----------------------------------------------------------------------------

// diOSRScreen2Pixels (zoomAll 0) then diOSRPixels2File; the buffer is freed.
MORVEL_DISP_API int diOSRScreen2File(int width, int height, int zoomFirst, int withBackground,
                                     const char* fileName);
// The same, grey-scaled before writing.
MORVEL_DISP_API int diOSRScreenGrayScale2File(int width, int height, int zoomFirst, int withBackground,
                                              const char* fileName);
MORVEL_DISP_API int diOSRWireObj2File(int width, int height, const float area[4], int withBackground,
                                      int standardView, int zoomAll, const TsTqList* objectList,
                                      const char* fileName);
// ".bmp" (case-sensitive, after the last '.') goes to diOSRPixels2Bmp; any
// other extension (".BMP" among them) to diImageSave, which names the format
// and leaves the buffer's rows reversed.
MORVEL_DISP_API int diOSRPixels2File(int width, int height, uint8_t* pixels, const char* fileName);
// The grid as grey pixels (diPixelEffect_Depth2Color) in a BMP file.
MORVEL_DISP_API void diOSRDepth2Bmp(int width, int height, const _Dlimit3* box, const float* depth,
                                    const char* fileName);
// One line "x y depth" a grid point, rows from the first.
MORVEL_DISP_API void diOSRDepth2file(int width, int height, double step, const _Dlimit3* box,
                                     const float* depth, const char* path);

// ---- Pixel effects --------------------------------------------------------------------

// 5 x 5 box and Gaussian means of every byte over the neighbours inside the
// image; source and target are different buffers of the same size.
MORVEL_DISP_API void diPixelEffect_BoxBlur(int width, int height, const uint8_t* source, uint8_t* target);
MORVEL_DISP_API void diPixelEffect_GaussianBlur(int width, int height, const uint8_t* source, uint8_t* target);
// R, G, B := 0.3 R + 0.6 G + 0.1 B in place.
MORVEL_DISP_API void diPixelEffect_GreyScale(int width, int height, uint8_t* pixels);
// Grey over zmin .. zmax of box; 1.0 (nothing drawn) is black. A box
// without depth range maps every drawn point to 0.
MORVEL_DISP_API void diPixelEffect_Depth2Color(int width, int height, const _Dlimit3* box, const float* depth,
                                               uint8_t* pixels);

// ---- Depth renders --------------------------------------------------------------------

// Top-view height grid of machining meshes (negative ids): the box of their
// limits snapped to multiples of step, one float a cell, -1e10 where no mesh
// lies. grid: rows x columns floats + 4 bytes from TqMemAlloc, row by row
// from ymin; origin: xmin, ymin, zmin. 0, or 1.
MORVEL_DISP_API int diOSRVBO2TopDepth(double step, int count, const int* ids, int* columns, int* rows,
                                      double origin[3], _Dlimit3* box, float** grid);
// The set-up and end of a top-grid render.
MORVEL_DISP_API void diOSRTopGridSetup(int columns, int rows, const _Dlimit3* box, int* tileWidth,
                                       int* tileHeight, int* tileColumns, int* tileRows);
MORVEL_DISP_API void diOSRTopGridCleanup();
// Hidden-line passes into cached capture targets whose depth textures the
// shaders sample: the active view with frame as its frame (its depth in
// hlViewDepthBuffer and hlFaceDepthMap); then, at the same size, the
// model-face pass (a screen quad under HbDi::Quad2HLMod laying that depth
// into its own target) and the object-test pass (HbDi::Depth over the
// model-face depth, lent through depthTextureId). 0, or 1.
MORVEL_DISP_API int diOSRHLViewFaceDepth(int width, int height, const _Dmatrix3* frame);
MORVEL_DISP_API int diOSRHLModFaceDepth();
MORVEL_DISP_API int diOSRHLTestObj();
// The view-depth target of 1024 x 1024 and the view data the shaders read.
// The first argument is not read. 0, or 1.
MORVEL_DISP_API int diOSRViewDepth(int first, const _Dmatrix3* frame);
// Not done by this library: 0.
MORVEL_DISP_API int diOSRSurfOffset();
MORVEL_DISP_API int diOSRToolPathRest(double step, const _Dlimit3* box, const TsTqList* pointLists, int* count1,
                                      int* count2, float** grid);
// Shut-down: the cached targets of the depth renders, while the context is
// current.
MORVEL_DISP_API void diOSRTargetsDel();
