// Morvel_Gl: a cache of OpenGL state with one setter per state.
//
// Each setter compares the requested state with the cached one and calls
// OpenGL only when they differ or the cache does not know the state yet.
// The cache belongs to the context that is current: after making another
// context current, or after code outside this library changed GL state,
// call YkGLResetStates() so that the next setters reach OpenGL again.
//
// Arguments:
// - Switches: 0 is off, any other value is on.
// - Enumerated arguments carry the OpenGL value itself (GL_LEQUAL 515,
//   GL_BACK 1029, GL_FILL 6914, GL_KEEP 7680, ...). A value that is not one
//   of the setter's accepted enums is refused: nothing reaches OpenGL.
// - Indexed states (clip planes 0..5, lights 0..7, texture units) are cached
//   per index; an index outside its range is refused without a GL call.
//
// Setters that return "the previous state" answer the state in force before
// the call (0 or 1 for switches, the GL enum for functions), so that the
// caller can hand it back later. When the cache does not know that state the
// setter asks OpenGL for it first. A refused call answers -1 and changes
// nothing; handing -1 back is refused in the same way.
//
// Vertex-attribute and client-array switches act on the vertex array object
// bound when they are called; texture enables act on the active texture unit
// as set through YkGLActiveTexture.
#pragma once

#include <morvel/export.h>

// Off and on for the switches. The switches take int so that both these
// names and the plain 0 and 1 of the callers are accepted.
enum YkGLStateEnum { YkGLOff = 0, YkGLOn = 1 };

// ---- Cache control ---------------------------------------------------------

// Forgets every cached state and every cached limit.
MORVEL_GL_API void YkGLResetStates();

// Whether redundant calls are issued. 0 (the start state, and what every draw
// body sets together with YkGLResetStates): a setter whose state equals the
// cached one makes no GL call. Non-zero: every setter reaches OpenGL even when
// the cache says nothing changes; the cache keeps being updated, so that
// switching back to 0 is exact.
MORVEL_GL_API void YkGLRedundant(int issueRedundant);

// Number of OpenGL calls (setters and queries) this library has issued since
// the library was loaded.
MORVEL_GL_API unsigned long YkGLCallCount();

// ---- Queries ---------------------------------------------------------------

// Texture image units a fragment shader can read (GL_MAX_TEXTURE_IMAGE_UNITS,
// not the fixed-function unit count); 0 without a current context.
MORVEL_GL_API int YkGLMaxFragTextures();
// GL_MAX_TEXTURE_SIZE; 0 without a current context.
MORVEL_GL_API int YkGLMaxTextureSize();

// ---- Switches that return the previous state --------------------------------

MORVEL_GL_API int YkGLDepthTest(int on);
MORVEL_GL_API int YkGLBlend(int on);
MORVEL_GL_API int YkGLCullFace(int on);
MORVEL_GL_API int YkGLScissorTest(int on);
MORVEL_GL_API int YkGLLighting(int on);
// Depth writes (glDepthMask).
MORVEL_GL_API int YkGLDepthMask(int on);
// GL_NEVER .. GL_ALWAYS; returns the previous depth function.
MORVEL_GL_API int YkGLDepthFunc(int function);
// GL_TEXTURE_2D on the active unit. Units beyond the fixed-function ones have
// no texture enables: refused there (-1).
MORVEL_GL_API int YkGLTexture2D(int on);

// ---- Switches without a result ---------------------------------------------

MORVEL_GL_API void YkGLPolygonOffsetFill(int on);
MORVEL_GL_API void YkGLPolygonOffsetLine(int on);
MORVEL_GL_API void YkGLPolygonOffsetPoint(int on);
MORVEL_GL_API void YkGLLineSmooth(int on);
MORVEL_GL_API void YkGLMutliSample(int on);
MORVEL_GL_API void YkGLDither(int on);
MORVEL_GL_API void YkGLColorLogicOp(int on);
MORVEL_GL_API void YkGLStencilTest(int on);
MORVEL_GL_API void YkGLLineStipple(int on);
MORVEL_GL_API void YkGLNormalize(int on);
MORVEL_GL_API void YkGLRescaleNormal(int on);
// GL_LIGHT_MODEL_TWO_SIDE.
MORVEL_GL_API void YkGLLightModel2Side(int on);
// GL_CLIP_PLANE0 + index, index 0..5.
MORVEL_GL_API void YkGLClipPlane(int index, int on);
// GL_LIGHT0 + index, index 0..7.
MORVEL_GL_API void YkGLLight(int index, int on);

// Texture enables of the active unit (fixed-function units only).
MORVEL_GL_API void YkGLTexture1D(int on);
MORVEL_GL_API void YkGLTextureGenS(int on);
MORVEL_GL_API void YkGLTextureGenT(int on);
// type: GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_RECTANGLE or
// GL_TEXTURE_CUBE_MAP; shares its cache with YkGLTexture1D and YkGLTexture2D.
MORVEL_GL_API void YkGLTextureType(int type, int on);

// Generic vertex attribute arrays of locations 0 ("ykaPosition"),
// 1 ("ykaNormal"), 2 ("ykaTexCoord"), 3 ("ykaCurvature"), 4 ("ykaThickness").
MORVEL_GL_API void YkGLAttribVertex(int on);
MORVEL_GL_API void YkGLAttribNormal(int on);
MORVEL_GL_API void YkGLAttribTexture(int on);
MORVEL_GL_API void YkGLAttribCurvature(int on);
MORVEL_GL_API void YkGLAttribThickness(int on);
// Fixed-function GL_VERTEX_ARRAY and GL_NORMAL_ARRAY.
MORVEL_GL_API void YkGLClientStateVertex(int on);
MORVEL_GL_API void YkGLClientStateNormal(int on);

// ---- Settings ---------------------------------------------------------------

// Four switches: the colour write mask.
MORVEL_GL_API void YkGLColorMask(int r, int g, int b, int a);
// GL_POINT, GL_LINE or GL_FILL, for front and back faces.
MORVEL_GL_API void YkGLPolygonMode(int mode);
MORVEL_GL_API void YkGLPolygonOffset(float factor, float units);
// The faces culled: GL_FRONT, GL_BACK or GL_FRONT_AND_BACK (glCullFace).
MORVEL_GL_API void YkGLCullFunc(int face);
// Blend factors of glBlendFunc.
MORVEL_GL_API void YkGLBlendFunc(int source, int destination);
// The transparency blend: (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA), through the
// same cache as YkGLBlendFunc.
MORVEL_GL_API void YkGLBlendFuncTrans();
// GL_CLEAR .. GL_SET.
MORVEL_GL_API void YkGLLogicOp(int op);
// function GL_NEVER .. GL_ALWAYS.
MORVEL_GL_API void YkGLStencilFunc(int function, int reference, unsigned mask);
// GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP,
// GL_DECR_WRAP for each of the three.
MORVEL_GL_API void YkGLStencilOp(int fail, int depthFail, int pass);
MORVEL_GL_API void YkGLStencilMask(unsigned mask);
// A negative width or height is refused.
MORVEL_GL_API void YkGLViewport(int x, int y, int width, int height);
MORVEL_GL_API void YkGLScissor(int x, int y, int width, int height);
// Byte form, 0..255. It takes unsigned char on purpose: int literals such as
// (1, 1, 1, 1) do not silently pick it, they are ambiguous and must say
// which form they mean (1.0f, ... or bytes).
MORVEL_GL_API void YkGLClearColor(unsigned char r, unsigned char g, unsigned char b, unsigned char a);
// Float form; not clamped (a clear colour of -1 is a valid start for GL_MAX).
MORVEL_GL_API void YkGLClearColor(float r, float g, float b, float a);
MORVEL_GL_API void YkGLClearDepth(double depth);
// GL_UNPACK_ALIGNMENT: 1, 2, 4 or 8.
MORVEL_GL_API void YkGLPixelStoreUnpack(int alignment);
// Makes GL_TEXTURE0 + unit active; unit below
// GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS.
MORVEL_GL_API void YkGLActiveTexture(int unit);

// The current colour. Byte form: 0..255 each (values outside are clamped),
// alpha 255. Float forms: 0..1, alpha 1 when not given. Safe between
// glBegin and glEnd: the colour setters never query OpenGL.
MORVEL_GL_API void YkGLColor(int r, int g, int b);
MORVEL_GL_API void YkGLColor(float r, float g, float b);
MORVEL_GL_API void YkGLColor(float r, float g, float b, float a);

// Material colours, four floats (r, g, b, a) each; a null array is refused.
MORVEL_GL_API void YkGLFrontColorDiffuse(const float* rgba);
MORVEL_GL_API void YkGLFrontColorSpecular(const float* rgba);
MORVEL_GL_API void YkGLFrontColorEmission(const float* rgba);
MORVEL_GL_API void YkGLBackColorDiffuse(const float* rgba);
MORVEL_GL_API void YkGLBackColorSpecular(const float* rgba);
// Shininess of front and back faces, 0..128; other values are refused.
MORVEL_GL_API void YkGLShiny(float shininess);
