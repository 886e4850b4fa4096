// OpenGL device: the GL module's catalogues, the GL start-up in the host's
// context (or a temporary one), identification of the GL implementation,
// the display-level decision with its capability tables, and the video and
// OpenGL inquiries.
#pragma once

#include <cstdint>
#include <morvel/core.h>
#include <morvel/export.h>
#include <morvel/platform.h>

// ---- GL module ----------------------------------------------------------------

// TqGlInit, TqGlGlobal, TqGlMsgID and TqGlErrID: <morvel/disp/startup.h>.

// For a host with a device context but no GL context: `holder` points at the
// device context. Sets the library's pixel format on it, creates a GL context
// and makes it current; 1 on any failure.
MORVEL_DISP_API int diContextInit(HDC* holder);
// Deletes the context diContextInit made (glCurrentContext stays as it was).
MORVEL_DISP_API int diContextRelease();
MORVEL_DISP_API int diContextReset();

// 0 "software only", 1 "partial hardware", 2 "full hardware".
extern MORVEL_DISP_API int32_t TgOpenGLdriver;

// ---- GL device variables ----------------------------------------------------
// Process-wide, set by the start-up and read by the screen device, double
// buffering and the inquiries. Exported for those modules' tests.

extern MORVEL_DISP_API HDC glDeviceDc;        // null after a start-up in a temporary context
extern MORVEL_DISP_API HGLRC glCurrentContext;
extern MORVEL_DISP_API uint8_t* glSavedPixels; // RGBA, screen width x height, core allocator
extern MORVEL_DISP_API uint8_t glZState;
extern MORVEL_DISP_API uint8_t glDblBufferOn;
extern MORVEL_DISP_API uint8_t glDrawingFront;
extern MORVEL_DISP_API uint8_t glLogicOpSupport; // 0 none, 1 extension, 2 core
extern MORVEL_DISP_API uint8_t glBackFaces;
extern MORVEL_DISP_API uint8_t glBufferRegionOn;
// Compared with the last draw's microseconds: read-and-draw through
// glSavedPixels against glCopyPixels.
extern MORVEL_DISP_API int32_t glReadDrawCost;
extern MORVEL_DISP_API int32_t glCopyCost;
// The screen device's: set while GL's model-view holds the view matrix.
extern MORVEL_DISP_API uint8_t viewMatrixLoaded;

// ---- Start-up steps (called by diStartUp and diShutDown) ---------------------

// The temporary hidden surface and context; `status` is 0 when every step
// worked, else the number of the last step that failed (3 choosing the
// pixel format, 4 setting it, 5 creating the context).
struct DummyContext {
    HDC dc;
    HGLRC rc;
    HDC prevDc;
    HGLRC prevRc;
    unsigned long window;
    int32_t status;
};

// Makes the temporary context current; the holder of glDeviceDc, or null.
MORVEL_DISP_API HDC* dummyContextCreate();
// Deletes it and makes the earlier pair current again; glDeviceDc := null.
MORVEL_DISP_API void dummyContextDestroy();
// 1 only when the saved-pixel buffer cannot be allocated.
MORVEL_DISP_API int glStartupSetup(HDC* holder, int width, int height);
// Adopts the current context; 1 when identification or the texture context fails.
MORVEL_DISP_API int glContextBind();
MORVEL_DISP_API int glInitialState();
MORVEL_DISP_API int glShutdownFree();

// ---- Identification --------------------------------------------------------

extern MORVEL_DISP_API double TgGLVerNum;
// Copies from the core allocator; null until identified and after shut-down.
extern MORVEL_DISP_API char* TgGLVendor;
extern MORVEL_DISP_API char* TgGLRenderer;
extern MORVEL_DISP_API char* TgGLVersion;
extern MORVEL_DISP_API char* TgGLExtensions;
// GL_CLAMP_TO_BORDER with GL_ARB_texture_border_clamp, else GL_CLAMP.
extern MORVEL_DISP_API int32_t TgGLClampMethod;
typedef unsigned int (*TfNewBufferRegion)(unsigned int type);
typedef void (*TfDeleteBufferRegion)(unsigned int region);
// Set only when the implementation offers GL_KTX_buffer_region.
extern MORVEL_DISP_API TfNewBufferRegion glNewBufferRegion;
extern MORVEL_DISP_API TfDeleteBufferRegion glDeleteBufferRegion;

// 0, or 1 when a string cannot be copied.
MORVEL_DISP_API int glIdentify();
// The version number of the current context.
MORVEL_DISP_API void glVersionParse(double* version);
// The same from a version string: the first run of digits and points,
// read from at most 79 characters; 0 when there is no digit.
MORVEL_DISP_API double glVersionFromString(const char* version);

// ---- Display level ---------------------------------------------------------

// What the vendor and version decide, before and after the configured cap.
struct GlCardDecision {
    int32_t level;
    int32_t cardType;      // 0 Intel, 1 ATI, 2 NVIDIA, 3 other
    int32_t oldIntel;      // 1 for Intel GL 2.0 up to below 3.1
    int32_t loopMultiDraw; // the buffer draws loop instead of one multi-draw
};
// Pure: a null vendor counts as "other"; a cap of 1 or more lowers the level.
MORVEL_DISP_API GlCardDecision glDecideCardLevel(const char* vendor, double version, int32_t cap);

MORVEL_DISP_API void diDispCardGLLevel();
// Decides the level and installs its capability flags and table entries.
MORVEL_DISP_API void diDispCardGLLevelInit();
MORVEL_DISP_API void diLighting_GL_15(int on);
MORVEL_DISP_API void diLighting_NULL(int on);

typedef void (*TfMultiDrawArrays)(unsigned int mode, const int* firsts, const int* counts, int drawCount);
// Null until a buffer level is decided.
extern MORVEL_DISP_API TfMultiDrawArrays multiDrawArraysFn;
MORVEL_DISP_API void multiDrawArraysGL(unsigned int mode, const int* firsts, const int* counts, int drawCount);
MORVEL_DISP_API void multiDrawArraysLoop(unsigned int mode, const int* firsts, const int* counts, int drawCount);

// ---- Inquiries -------------------------------------------------------------

// The identification strings (null when not identified), the driver class
// as text, and 0 in `reserved`.
MORVEL_DISP_API void diInqGfxDevice(const char** vendor, const char** renderer, const char** version,
                                    const char** extensions, const char** driverClass, int* reserved);
// Free video memory in kilobytes where the driver tells it (ATI, NVIDIA), else 0.
MORVEL_DISP_API int diInqVideoCardRamUsage();
// Appends per controller and property: texts (char[256] elements) to the
// first three lists, int32_t elements to the others. A controller lacking a
// property adds nothing to that list. 0, or 1 when no controller is known.
MORVEL_DISP_API int diInqVideoCard(TsTqList* names, TsTqList* driverDates, TsTqList* driverVersions,
                                   TsTqList* memoryMB, TsTqList* colourBits, TsTqList* horizontalRes,
                                   TsTqList* verticalRes);
// The OpenGL report, line by line to TgDspPtrs.printLine.
MORVEL_DISP_API void diInqOpenGL();
// The report into "inqopengl_<adapter>_<driver version>.txt" in the
// temporary folder, the name made safe as a plain file name. 0, or 1 when
// the file cannot be written.
MORVEL_DISP_API int diInqOpenGL2File();

// ---- Entries of later modules that the level tables and the start-up use ----

// Selects the texture context of a GL context; with `create`, adds one when
// it has none. 1 when there is none and create is 0, or allocation fails.
MORVEL_DISP_API int diTxtrCtxSet(HGLRC key, int create);
// Removes every texture context; with `freeAll` 0 the contexts stay, emptied,
// otherwise they go too and none is current. 0.
MORVEL_DISP_API int diTxtrCtxDelAll(int freeAll);
// Face material of the shader road.
MORVEL_DISP_API void diShdrSetAt_Face();

// Vertex set-up of the buffer draws: the level-30 entries and the null ones.
MORVEL_DISP_API void diVertexSetupFace_GL_30();
MORVEL_DISP_API void diVertexSetupFacets_GL_30();
MORVEL_DISP_API void diVertexSetupWire_GL_30();
MORVEL_DISP_API void diVertexAtVert_GL_30(int stride);
MORVEL_DISP_API void diVertexAtNorm_GL_30(int stride);
MORVEL_DISP_API void diVertexAtCurv_GL_30(int stride);
MORVEL_DISP_API void diVertexAtText_GL_30(int stride, int size);
MORVEL_DISP_API void diVertexAtOff_GL_30();
MORVEL_DISP_API void diVertexSetupFace_NULL();
MORVEL_DISP_API void diVertexSetupFacets_NULL();
MORVEL_DISP_API void diVertexSetupWire_NULL();
MORVEL_DISP_API void diVertexAtVert_NULL(int stride);
MORVEL_DISP_API void diVertexAtNorm_NULL(int stride);
MORVEL_DISP_API void diVertexAtCurv_NULL(int stride);
MORVEL_DISP_API void diVertexAtText_NULL(int stride, int size);
MORVEL_DISP_API void diVertexAtOff_NULL();
