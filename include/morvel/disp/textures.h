// Textures kept per GL context: decal textures made from image files, cached
// by file and options, and the contour (zebra) stripe texture. Selecting and
// deleting all texture contexts: diTxtrCtxSet and diTxtrCtxDelAll in
// <morvel/disp/gldev.h>.
#pragma once

#include <cstddef>
#include <cstdint>
#include <morvel/disp/images.h>
#include <morvel/disp/types.h>
#include <morvel/export.h>
#include <morvel/platform.h>

// One cached decal: its image record (whose kind, envIndex and texture are
// the cache's) and how the texture wraps. The cache keeps no pixels.
struct DecalEntry {
    _Dimage image;
    int32_t repeat;  // 1 GL_TEXTURE_2D with GL_REPEAT, 0 TgGLTextureType with TgGLClampMethod
};
static_assert(offsetof(DecalEntry, repeat) == sizeof(_Dimage) && sizeof(DecalEntry) == 336);

// When set, diTxtrDisable drops one pending GL error that texturing left.
extern MORVEL_DISP_API int32_t TgIgnoreTxtrError;

// Adds a texture context for `key` without selecting it; 1 when it cannot
// be allocated.
MORVEL_DISP_API int diTxtrCtxNew(HGLRC key);
// Removes the texture context of `key` with its textures, deleted in the GL
// context current now; 0.
MORVEL_DISP_API int diTxtrCtxDel(HGLRC key);

// Binds a decal texture made from an image file, from the current texture
// context's cache when it holds one made with the same options. dims 1 is a
// one-dimensional texture; envIndex 0-5 picks GL_DECAL, GL_BLEND, GL_DECAL,
// GL_MODULATE, GL_REPLACE or GL_ADD (5); colourKey null for none. 0 with *entry the
// cache entry; 1 when there is no current texture context or the decal
// cannot be made.
MORVEL_DISP_API int diTxtrDecalEnable(int dims, int envIndex, int filter, int repeat, float opacity,
                                      const uint8_t* colourKey, const char* fileName, DecalEntry** entry);
// Contour and decal texturing off.
MORVEL_DISP_API void diTxtrDisable();
// Loads the GL texture matrix for the current decal; matrix mode returns to
// model-view. With a placement its rows s and t are scaled to the part of
// the texture the image fills, r is its third row and q (0, 0, 0, 1); mode
// 0 lets a decal on the rectangle target scale to pixels. Without one: that
// scale alone, or the identity when no decal was bound.
MORVEL_DISP_API void diTxtrMatSet(int mode, const _Dmatrix3* placement);
// keep non-zero: the texture the context's echo entry holds goes into the
// cache as a new entry (unless one matches it), current when the echo was,
// and the echo lets go of it.
MORVEL_DISP_API void diTxtrDecalEchoEnd(int keep);

// Makes or refreshes the contour texture of the current texture context:
// mode 1 horizontal bands, 2 vertical bands, any other a grid; colours as
// three bytes. 0, 1 without a texture context or image buffer, or the GL
// error code.
MORVEL_DISP_API int diTxtrContourCreate(int mode, int bandA, int bandB, const uint8_t* colourA,
                                        const uint8_t* colourB);
// Binds the contour texture with sphere-map coordinates, made from the
// current environment's analysis settings when there is none; 0 or 1.
MORVEL_DISP_API int diTxtrContourEnable();
