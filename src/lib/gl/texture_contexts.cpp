// Texture contexts: GL contexts of the host share no textures, so every GL
// context has its own decal cache and contour texture, found by the context's
// handle. The list is newest first; the current entry receives the textures
// made next. GL textures are made and deleted in whatever GL context is
// current at the time: the host keeps the matching one current.
#include <morvel/disp/textures.h>

#include <morvel/core.h>
#include <morvel/disp/gldev.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/level.h>
#include <morvel/gl.h>

#include <epoxy/gl.h>
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gl/gl_internal.h"
#include "kernel/kernel.h"

// When nonzero, diTxtrDisable reads and drops one pending GL error, so that a later glGetError
// does not report it as its own.
int32_t TgIgnoreTxtrError = 0;

namespace {

constexpr int kAlertTextureGlError = 200;
constexpr int kAlertDecalNotLoaded = 201;
constexpr int kFixedFunctionBelow = 20;  // display levels below use glEnable texturing
// Entries added each time a decal cache is full: capacity goes 0, 10, 20 and so on.
constexpr int kDecalCacheStep = 10;
// Side of the contour image in texels. Band widths arrive measured on this side and are scaled
// down when GL allows only a smaller texture.
constexpr int kContourSide = 1024;
// The kind is part of the cache key, so one file used as a 1D and as a 2D decal has two entries.
constexpr uint8_t kKindOneDim = 2;
constexpr uint8_t kKindTwoDim = 3;
constexpr double kOpacityTolerance = 1e-6;

// Texture-environment modes by a decal's index; 5 is the textured quads'
// highlight, the image added to the colour.
constexpr GLint kEnvModes[] = {GL_DECAL, GL_BLEND, GL_DECAL, GL_MODULATE, GL_REPLACE, GL_ADD};

// The sign keeps the repeat flag, so that diTxtrDisable switches off the target that was switched
// on: kDecalType stands for TgGLTextureType, its negative for GL_TEXTURE_2D. For 1D decals both
// signs mean the same target.
enum DecalState : int { kNoDecal = 0, kDecal1D = 1, kDecalType = 2 };  // negated: on GL_TEXTURE_2D

// Raw memory from TqMemAlloc, cleared by memset: no constructor runs, so addContext must set every
// field whose start value is not zero.
struct TextureContext {
    HGLRC key;
    TextureContext* next;
    DecalEntry* decals;   // null until the first decal
    DecalEntry* current;  // the decal bound last
    // Lives in the record, not in the decals array, so growing the cache does not move it. A
    // texture of -1 or 0 means it holds none, which is why the tests ask for > 0.
    DecalEntry echoDecal;
    int32_t padPow2;
    int32_t contourTex;   // -1 none
    // Entries 0 to count - 1 are in use; the slots up to capacity are spare.
    int32_t count;
    int32_t capacity;
    unsigned long group;  // share group its textures were made in; 0 before the first
};

// The parameters gContourImage was last filled with. The bands start at -1, which no computed band
// width can equal, so the first request always fills the image.
struct ContourCache {
    int bandA = -1, bandB = -1, mode = -1;
    uint8_t colourA[3] = {}, colourB[3] = {};
};

TextureContext* gHead = nullptr;
// Points into the list or is null. Whoever frees a record must clear it when it names that record.
TextureContext* gCurrent = nullptr;
// One image in main memory serves every context; only the GL texture made from it is kept per
// context.
uint8_t* gContourImage = nullptr;  // kContourSide^2 RGB
void* gDecalPixels = nullptr;      // lent to the loader for every decal
// Size that goes with gDecalPixels. Both go to the loader together and are read back together,
// since it may replace the buffer.
int32_t gDecalBytes = 0;
ContourCache gContourCache;
bool gContourEnabled = false;
int gDecalState = kNoDecal;

// At level 19 the texture targets must be enabled and disabled; from 20 on those calls are
// skipped, because shaders sample a bound texture without them.
bool fixedFunction() { return TgDisplayLevel < kFixedFunctionBelow; }

GLint envMode(int index)
{
    // Outside the table the decal modulates, the mode the shaders assume.
    return index >= 0 && index < static_cast<int>(std::size(kEnvModes)) ? kEnvModes[index] : GL_MODULATE;
}

// A repeating 2D decal goes on GL_TEXTURE_2D whatever TgGLTextureType says, because rectangle
// textures do not accept GL_REPEAT.
GLenum decalTarget(int dims, int repeat)
{
    if (dims == 1)
        return GL_TEXTURE_1D;
    return repeat ? GL_TEXTURE_2D : static_cast<GLenum>(TgGLTextureType);
}

// The search runs from the head, so if a handle was added twice the newest record is the one
// found.
TextureContext* find(HGLRC key)
{
    for (TextureContext* c = gHead; c; c = c->next)
        if (c->key == key)
            return c;
    return nullptr;
}

// Does not look for an existing record with this key and does not select the new one; both are
// left to the caller. Returns null when memory runs out, with the list unchanged.
TextureContext* addContext(HGLRC key)
{
    void* block = nullptr;
    if (TqMemAlloc(sizeof(TextureContext), &block) != 0 || !block)
        return nullptr;
    auto* c = static_cast<TextureContext*>(block);
    std::memset(c, 0, sizeof *c);
    c->key = key;
    c->echoDecal.image.texture = -1;
    c->padPow2 = TgGLRectTexture == 0 ? 1 : 0;
    c->contourTex = -1;
    c->next = gHead;
    gHead = c;
    return c;
}

// The textures are deleted only while a context of their group is current.
bool releasable(const TextureContext& c)
{
    return gldev::Made(c.group).releasable("textures of a texture context");
}

// The group of the context current now, which is about to make a texture.
void noteGroup(TextureContext& c)
{
    // Only the first texture sets the group; it then stands until emptyContext resets it to 0.
    if (c.group == 0)
        c.group = gldev::currentGroup();
}

// The record forgets the texture even when live is false and no GL delete is made, so that the
// next contour request makes a new one instead of binding a stale name.
void deleteContour(TextureContext& c, bool live)
{
    if (c.contourTex == -1)
        return;
    const GLuint name = static_cast<GLuint>(c.contourTex);
    if (live)
        glDeleteTextures(1, &name);
    c.contourTex = -1;
    kernel::pub().contourTexture = 0;
}

// Deletes the context's textures and empties its cache; the record stays.
void emptyContext(TextureContext& c)
{
    // Asks whether the textures can be released only if the context holds any: a contour texture,
    // cached decals or an echo texture.
    const bool made = c.contourTex != -1 || (c.decals && c.count > 0) || c.echoDecal.image.texture > 0;
    const bool live = made && releasable(c);
    // The GL names are stored in the entries, so they must be deleted before the array is freed.
    if (c.decals) {
        for (int i = 0; i < c.count; ++i) {
            if (live && c.decals[i].image.texture > 0) {
                const GLuint name = static_cast<GLuint>(c.decals[i].image.texture);
                glDeleteTextures(1, &name);
            }
        }
        TqMemFree(reinterpret_cast<void**>(&c.decals));
    }
    // Deleted even when no decal was ever cached, so that no contour texture
    // outlives its texture context.
    deleteContour(c, live);
    // A texture the echo still holds has no cache entry to be deleted with.
    if (c.echoDecal.image.texture > 0) {
        const GLuint name = static_cast<GLuint>(c.echoDecal.image.texture);
        if (live)
            glDeleteTextures(1, &name);
        // Zero marks the echo as holding nothing, so a second pass over this record does not
        // delete the name again.
        c.echoDecal.image.texture = 0;
    }
    TqMemFree(&c.echoDecal.image.pixels);
    // Everything goes back to the empty state, because diTxtrCtxDelAll(0) keeps the record in use:
    // the next decal grows the cache from nothing and notes its group anew.
    c.count = 0;
    c.capacity = 0;
    c.current = nullptr;
    c.group = 0;
}

// Call emptyContext first: the texture names are lost with the record.
void unlinkAndFree(TextureContext* c)
{
    // Walks the links rather than the records, so removing the head needs no case of its own.
    for (TextureContext** link = &gHead; *link; link = &(*link)->next) {
        if (*link == c) {
            *link = c->next;
            break;
        }
    }
    // Without this gCurrent would point to freed memory. Decal and contour calls return 1 until
    // diTxtrCtxSet selects a context again.
    if (gCurrent == c)
        gCurrent = nullptr;
    TqMemFree(reinterpret_cast<void**>(&c));
}

// The cache key: file name without regard to case, kind, colour key, opacity and repeat. Filter
// and environment index are not compared, so a hit keeps the filter it was uploaded with, while
// the caller sets the environment mode again.
bool matches(const DecalEntry& e, const char* name, uint8_t kind, float opacity, const uint8_t* key, int repeat)
{
    if (strcasecmp(e.image.fileName, name) != 0 || e.image.kind != kind)
        return false;
    // With a key given, the entry must have keying on and the same three bytes; with none given,
    // it must have keying off.
    if (key ? !(e.image.colorKeyOn && std::memcmp(e.image.colorKey, key, 3) == 0) : e.image.colorKeyOn != 0)
        return false;
    return std::fabs(static_cast<double>(e.image.opacity) - opacity) < kOpacityTolerance && e.repeat == repeat;
}

// Searches the array only. diTxtrDecalEchoEnd depends on that: through lookup the echo could match
// itself as the current decal and would never be kept.
DecalEntry* cacheLookup(TextureContext& c, const char* name, uint8_t kind, float opacity, const uint8_t* key,
                        int repeat)
{
    for (int i = 0; i < c.count; ++i)
        if (matches(c.decals[i], name, kind, opacity, key, repeat))
            return &c.decals[i];
    return nullptr;
}

// Tries the decal bound last first. This saves the search when one decal is used repeatedly, and
// it is the only way the echo entry, which is outside the array, can be found.
DecalEntry* lookup(TextureContext& c, const char* name, uint8_t kind, float opacity, const uint8_t* key, int repeat)
{
    if (c.current && matches(*c.current, name, kind, opacity, key, repeat))
        return c.current;
    return cacheLookup(c, name, kind, opacity, key, repeat);
}

// A decal on the rectangle target, whose coordinates run in pixels.
bool onRectangle(const DecalEntry& e)
{
    return e.image.kind == kKindTwoDim && !e.repeat && TgGLTextureType == GL_TEXTURE_RECTANGLE;
}

// Room for one more entry; growing moves the array, so the public decal
// pointer and `current` follow their entries.
bool reserveEntry(TextureContext& c)
{
    // May move the array, so a DecalEntry pointer or reference taken before this call must not be
    // used after it.
    if (c.count < c.capacity)
        return true;
    YkDispPubVars& pub = kernel::pub();
    const DecalEntry* held = static_cast<const DecalEntry*>(pub.decalEntry);
    // Read before the resize, while the old block that held may point into still exists.
    const int32_t heldTexture = held ? held->image.texture : 0;
    // The echo entry lies outside the array and stays where it is.
    const std::ptrdiff_t currentIndex = c.current && c.current != &c.echoDecal ? c.current - c.decals : -1;
    const int newCapacity = c.capacity + kDecalCacheStep;
    // A copy of the pointer, so a failed resize leaves c.decals and the capacity as they were.
    void* block = c.decals;
    if (TqMemResize(sizeof(DecalEntry) * newCapacity, &block) != 0)
        return false;
    c.decals = static_cast<DecalEntry*>(block);
    std::memset(c.decals + c.capacity, 0, sizeof(DecalEntry) * kDecalCacheStep);
    c.capacity = newCapacity;
    if (currentIndex >= 0)
        c.current = c.decals + currentIndex;
    // The public entry is found again by its texture name, not by index; it becomes null when no
    // entry of this context has that texture.
    if (held) {
        pub.decalEntry = nullptr;
        for (int i = 0; i < c.count; ++i)
            if (c.decals[i].image.texture == heldTexture)
                pub.decalEntry = &c.decals[i];
    }
    return true;
}

void enableTarget(GLenum target)
{
    if (!fixedFunction())
        return;
    if (target == GL_TEXTURE_1D)
        YkGLTexture1D(1);
    else
        YkGLTextureType(static_cast<int>(target), 1);
}

// Expects gCurrent to be set and the image already loaded. Returns 0 or the GL error code, and
// leaves the decal bound. An entry with texture 0 gets a new name; one with a name has its image
// replaced.
int uploadDecal(int filter, int dims, DecalEntry& e)
{
    const bool fresh = e.image.texture == 0;
    if (fresh) {
        GLuint name = 0;
        noteGroup(*gCurrent);
        glGenTextures(1, &name);
        e.image.texture = static_cast<int32_t>(name);
    }
    const GLenum target = decalTarget(dims, e.repeat);
    glBindTexture(target, static_cast<GLuint>(e.image.texture));
    // Only level 0 is uploaded, so the minifying filter must be one without mipmaps; GL's default
    // would leave the texture incomplete.
    const GLint f = filter ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, f);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, f);
    if (fresh) {
        // Wrapping and border belong to the texture object and are set once, when it is made.
        const GLint wrap = e.repeat ? GL_REPEAT : TgGLClampMethod;
        glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap);
        if (dims >= 2)
            glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap);
        // Where the clamp method reaches the border, the surface outside the decal gets
        // transparent black.
        const GLfloat transparent[4] = {0, 0, 0, 0};
        glTexParameterfv(target, GL_TEXTURE_BORDER_COLOR, transparent);
    }
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, envMode(e.image.envIndex));
    if (dims == 1)
        glTexImage1D(GL_TEXTURE_1D, 0, 3, static_cast<GLsizei>(e.image.paddedWidth), 0, e.image.glFormat,
                     e.image.glType, e.image.pixels);
    else
        glTexImage2D(target, 0, GL_RGBA8, static_cast<GLsizei>(e.image.paddedWidth),
                     static_cast<GLsizei>(e.image.paddedHeight), 0, e.image.glFormat, e.image.glType, e.image.pixels);
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        TqErrLogNum(TqDispErrID(), kAlertTextureGlError, "", 0);
        return static_cast<int>(error);
    }
    enableTarget(target);
    return 0;
}

// Loads and uploads a new cache entry; false leaves no entry behind.
bool makeDecal(TextureContext& c, int dims, int envIndex, int filter, int repeat, float opacity,
               const uint8_t* colourKey, const char* fileName, uint8_t kind, DecalEntry*& out)
{
    // Room is made before the reference below is taken, since growing moves the entries.
    if (!reserveEntry(c))
        return false;
    DecalEntry& e = c.decals[c.count++];
    // The slot may still hold remains of a decal that failed earlier; the texture must be 0 for
    // uploadDecal to make a new name.
    std::memset(&e, 0, sizeof e);
    std::snprintf(e.image.fileName, sizeof e.image.fileName, "%s", fileName);
    e.image.kind = kind;
    e.image.envIndex = envIndex;
    e.image.opacity = opacity;
    if (colourKey) {
        e.image.colorKeyOn = 1;
        std::memcpy(e.image.colorKey, colourKey, 3);
    }
    e.repeat = repeat;
    e.image.powerOfTwo = TgGLRectTexture == 0 ? 1 : 0;

    // The loader works in the shared buffer, so one allocation can serve decal after decal.
    e.image.pixels = gDecalPixels;
    e.image.capacity = gDecalBytes;
    const int loaded = diImageLoad(1, &e.image);
    int result = loaded;
    if (loaded == 0)
        result = uploadDecal(filter, dims, e);
    // Taken back after a failure too, as the loader may have changed it. The entry must not keep
    // the pointer, because the next decal reuses the buffer.
    gDecalPixels = e.image.pixels;
    gDecalBytes = e.image.capacity;
    e.image.pixels = nullptr;
    e.image.capacity = 0;
    // Load result 2 fails like the others but raises no alert here.
    if (loaded != 0 && loaded != 2)
        TqErrLogNum(TqDispErrID(), kAlertDecalNotLoaded, "", 0);
    // Covers both a failed load, where no texture exists yet, and a failed upload, where the new
    // name must be deleted. Lowering the count gives the slot back.
    if (result != 0) {
        if (e.image.texture > 0) {
            const GLuint name = static_cast<GLuint>(e.image.texture);
            glDeleteTextures(1, &name);
        }
        --c.count;
        e.image.fileName[0] = '\0';
        e.image.texture = 0;
        return false;
    }
    out = &e;
    return true;
}

// Acts on the texture bound to GL_TEXTURE_2D. Coordinate generation and environment mode belong to
// the GL context, not to the texture, so they must be set again after a decal has been in use.
void contourParameters()
{
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

// Mode 1 gives horizontal bands, 2 vertical ones, any other value a grid in which colour A wins at
// the crossings. With bandA 2 and bandB 3 the period is 5: rows 0 and 1 are A, 2 to 4 are B, 5 is
// A again. The band sum must not be 0, as it is the divisor.
void fillContour(int n, int mode, int bandA, int bandB, const uint8_t* colourA, const uint8_t* colourB)
{
    const int period = bandA + bandB;
    for (int y = 0; y < n; ++y) {
        const bool rowOfA = y % period < bandA;
        uint8_t* row = gContourImage + static_cast<size_t>(y) * n * 3;
        for (int x = 0; x < n; ++x) {
            const bool columnOfA = x % period < bandA;
            bool a;
            if (mode == 1)
                a = rowOfA;
            else if (mode == 2)
                a = columnOfA;
            else
                a = rowOfA || columnOfA;
            std::memcpy(row + static_cast<size_t>(x) * 3, a ? colourA : colourB, 3);
        }
    }
}

}  // namespace

// Returns 0, or 1 when memory runs out. The new context is not made current; that takes
// diTxtrCtxSet.
int diTxtrCtxNew(HGLRC key)
{
    return addContext(key) ? 0 : 1;
}

// With create 0 an unknown handle returns 1. On failure the current context stays the one it was.
int diTxtrCtxSet(HGLRC key, int create)
{
    TextureContext* c = find(key);
    if (!c) {
        if (!create)
            return 1;
        c = addContext(key);
        if (!c)
            return 1;
    }
    gCurrent = c;
    return 0;
}

int diTxtrCtxDel(HGLRC key)
{
    TextureContext* c = find(key);
    if (!c)
        return 0;
    emptyContext(*c);
    unlinkAndFree(c);
    return 0;
}

// With freeAll 0 the textures go but the records, the current context and the shared buffers stay,
// ready for new textures. Otherwise everything is released.
int diTxtrCtxDelAll(int freeAll)
{
    for (TextureContext* c = gHead; c;) {
        // Read now, because the record may be freed before the loop steps on.
        TextureContext* next = c->next;
        emptyContext(*c);
        if (freeAll)
            TqMemFree(reinterpret_cast<void**>(&c));
        c = next;
    }
    if (!freeAll)
        return 0;
    gHead = nullptr;
    gCurrent = nullptr;
    TqMemFree(&gDecalPixels);
    gDecalBytes = 0;
    TqMemFree(reinterpret_cast<void**>(&gContourImage));
    // The kept contour image went with its buffer.
    gContourCache = ContourCache{};
    return 0;
}

// Binds the decal, loading it on first use. Returns 1 without writing entry when there is no
// current context, no usable name or the load fails. The entry handed out may lie in the cache
// array, so it holds only until the cache next grows.
int diTxtrDecalEnable(int dims, int envIndex, int filter, int repeat, float opacity, const uint8_t* colourKey,
                      const char* fileName, DecalEntry** entry)
{
    if (!gCurrent || !fileName)
        return 1;
    // A longer name would be cut to the record's and name another file.
    if (std::strlen(fileName) >= sizeof(_Dimage::fileName))
        return 1;
    TextureContext& c = *gCurrent;
    const uint8_t kind = dims == 1 ? kKindOneDim : kKindTwoDim;
    DecalEntry* e = lookup(c, fileName, kind, opacity, colourKey, repeat);
    if (e) {
        const GLenum target = decalTarget(dims, e->repeat);
        glBindTexture(target, static_cast<GLuint>(e->image.texture));
        enableTarget(target);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, envMode(envIndex));
    } else if (!makeDecal(c, dims, envIndex, filter, repeat, opacity, colourKey, fileName, kind, e)) {
        return 1;
    }
    const int state = dims == 1 ? kDecal1D : kDecalType;
    gDecalState = repeat ? -state : state;
    YkDispPriVars& pri = YkDispPriVars::get(nullptr);
    // Tells the contour functions that a decal came in between and their parameters must be set
    // again.
    pri.textureLast = e->image.texture;
    // The shaders combine the texel as this index says.
    pri.textureEnvMode = envIndex;
    c.current = e;
    if (entry)
        *entry = e;
    return 0;
}

// Undoes both contour and decal texturing, using the recorded state, and leaves the modelview
// matrix selected.
void diTxtrDisable()
{
    const bool ff = fixedFunction();
    if (gContourEnabled) {
        if (ff) {
            YkGLTextureGenS(0);
            YkGLTextureGenT(0);
            YkGLTexture2D(0);
        }
        gContourEnabled = false;
    }
    if (ff) {
        switch (gDecalState) {
        case kDecal1D:
        case -kDecal1D: YkGLTexture1D(0); break;
        case kDecalType: YkGLTextureType(TgGLTextureType, 0); break;
        case -kDecalType: YkGLTexture2D(0); break;
        default: break;
        }
    }
    gDecalState = kNoDecal;
    if (TgIgnoreTxtrError)
        glGetError();
    glMatrixMode(GL_MODELVIEW);
}

// Fills the image if its parameters changed, then uploads it to the current context's contour
// texture and leaves that bound. Returns 0, 1 for missing input or memory, or the GL error code.
int diTxtrContourCreate(int mode, int bandA, int bandB, const uint8_t* colourA, const uint8_t* colourB)
{
    if (!gCurrent || !colourA || !colourB)
        return 1;
    if (!gContourImage && TqMemAlloc(static_cast<size_t>(kContourSide) * kContourSide * 3,
                                     reinterpret_cast<void**>(&gContourImage)) != 0)
        return 1;
    int n = kContourSide;
    const int maxSide = YkGLMaxTextureSize();
    if (maxSide > 0 && maxSide < kContourSide) {
        // With a GL limit of 512, a band of 64 becomes 32, so the number of bands over the image
        // stays the same.
        n = maxSide;
        bandA = bandA * n / kContourSide;
        bandB = bandB * n / kContourSide;
    }
    bandA = std::clamp(bandA, 1, n);
    bandB = std::clamp(bandB, 1, n);
    // Bands of 1000 and 500 on a side of 1024 are scaled by 1024/1500 to 682 and 341. Bands of 1
    // and 1024 give 0 and 1023: one may vanish, but the sum never reaches 0.
    if (bandA + bandB > n) {
        const double scale = static_cast<double>(n) / (bandA + bandB);
        // Cut to integers, but never to an empty band pair.
        bandA = static_cast<int>(bandA * scale);
        bandB = std::max(static_cast<int>(bandB * scale), bandA == 0 ? 1 : 0);
    }
    ContourCache& k = gContourCache;
    if (k.bandA != bandA || k.bandB != bandB || k.mode != mode || std::memcmp(k.colourA, colourA, 3) != 0 ||
        std::memcmp(k.colourB, colourB, 3) != 0) {
        k.bandA = bandA;
        k.bandB = bandB;
        k.mode = mode;
        std::memcpy(k.colourA, colourA, 3);
        std::memcpy(k.colourB, colourB, 3);
        fillContour(n, mode, bandA, bandB, colourA, colourB);
    }

    YkDispPriVars& pri = YkDispPriVars::get(nullptr);
    // Rows are n * 3 bytes without padding. GL's default alignment of 4 would misread them
    // whenever that length is not a multiple of four.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const bool fresh = gCurrent->contourTex == -1;
    if (fresh) {
        GLuint name = 0;
        noteGroup(*gCurrent);
        glGenTextures(1, &name);
        gCurrent->contourTex = static_cast<int32_t>(name);
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(gCurrent->contourTex));
    // If the contour texture was also the last one used, its parameters still stand and only the
    // texels are replaced.
    if (!fresh && gCurrent->contourTex == pri.textureLast) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, n, n, GL_RGB, GL_UNSIGNED_BYTE, gContourImage);
    } else {
        contourParameters();
        // Storage is allocated once, for a new texture; later images are written into it.
        if (fresh)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, n, n, 0, GL_RGB, GL_UNSIGNED_BYTE, gContourImage);
        else
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, n, n, GL_RGB, GL_UNSIGNED_BYTE, gContourImage);
    }
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        TqErrLogNum(TqDispErrID(), kAlertTextureGlError, "", 0);
        return static_cast<int>(error);
    }
    kernel::pub().contourTexture = gCurrent->contourTex;
    pri.textureLast = gCurrent->contourTex;
    return 0;
}

int diTxtrContourEnable()
{
    if (!gCurrent)
        return 1;
    // Clears a decal's scale or placement left by diTxtrMatSet, which would distort the generated
    // coordinates. Done even when the contour is already on.
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    YkDispPriVars& pri = YkDispPriVars::get(nullptr);
    if (gCurrent->contourTex != -1) {
        if (gContourEnabled)
            return 0;
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(gCurrent->contourTex));
        if (gCurrent->contourTex != pri.textureLast) {
            contourParameters();
            pri.textureLast = gCurrent->contourTex;
            kernel::pub().contourTexture = gCurrent->contourTex;
        }
    } else {
        const YkAnalysisVars& v = kernel::pub().analysisVars;
        // No band count is one band over the whole image.
        const int unit = kContourSide / std::max(v.TgAnalZNum, 1);
        const int bandA = static_cast<int>(v.TgAnalZWidth / 100.0 * unit);
        const int bandB = unit - bandA;
        const _Dcolor& zebra = v.TgAnalzZClr.rgb;
        const uint8_t colourA[3] = {zebra.r, zebra.g, zebra.b};
        const uint8_t white[3] = {255, 255, 255};
        if (diTxtrContourCreate(v.TgAnalZDir, bandA, bandB, colourA, white) != 0)
            return 1;
    }
    if (fixedFunction()) {
        YkGLTextureGenS(1);
        YkGLTextureGenT(1);
        YkGLTexture2D(1);
    }
    gContourEnabled = true;
    return 0;
}

// Loads the texture matrix for the current decal: the placement, if given, followed by the scale
// to the image's part of the texture.
void diTxtrMatSet(int mode, const _Dmatrix3* placement)
{
    const DecalEntry* d = gCurrent ? gCurrent->current : nullptr;
    // The part of the texture the image fills: a share of a padded
    // texture, or pixels on the rectangle target.
    double sx = 1, sy = 1;
    // The entry's own flag says whether its image was padded: the
    // context's may predate the display-level decision.
    const bool padded = d && d->image.powerOfTwo != 0;
    // An image 300 wide in a texture padded to 512 gives sx = 300/512, about 0.586, so coordinate
    // 1 falls on the image's edge and not in the padding.
    if (padded && d->image.paddedWidth && d->image.paddedHeight) {
        sx = double(d->image.width) / d->image.paddedWidth;
        sy = double(d->image.height) / d->image.paddedHeight;
    } else if (d && !padded && (!placement || mode == 0) && onRectangle(*d)) {
        sx = d->image.width;
        sy = d->image.height;
    }
    // Column after column, as GL loads it.
    GLdouble m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const double scale[3] = {sx, sy, 1};
    // Scaling whole rows applies the scale after the placement, offsets in column 3 included: with
    // sx 0.5 an offset of 0.5 becomes 0.25. The fourth row stays 0, 0, 0, 1.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            m[4 * c + r] = placement ? scale[r] * placement->m[r][c] : (r == c ? scale[r] : 0);
    glMatrixMode(GL_TEXTURE);
    glLoadMatrixd(m);
    glMatrixMode(GL_MODELVIEW);
}

// Moves the echo's texture into the cache. If an equal decal is cached already or there is no
// room, the echo keeps its texture and emptyContext deletes it later.
void diTxtrDecalEchoEnd(int keep)
{
    if (!keep || !gCurrent)
        return;
    TextureContext& c = *gCurrent;
    DecalEntry& echo = c.echoDecal;
    // An echo that holds no texture has nothing to keep.
    if (echo.image.texture <= 0)
        return;
    const uint8_t* key = echo.image.colorKeyOn ? echo.image.colorKey : nullptr;
    if (cacheLookup(c, echo.image.fileName, echo.image.kind, echo.image.opacity, key, echo.repeat))
        return;
    if (!reserveEntry(c))
        return;
    // The cache takes the texture over in the group it was made in, the
    // current one.
    noteGroup(c);
    DecalEntry& e = c.decals[c.count++];
    e = echo;
    // The pixel buffer stays with the echo, which alone frees it; a shared pointer would give it
    // two owners.
    e.image.pixels = nullptr;
    e.image.capacity = 0;
    if (c.current == &echo)
        c.current = &e;
    // The cache entry owns the texture now; leaving the name here would have it deleted twice.
    echo.image.texture = 0;
}

// Null without a current context. The pointer survives cache growth and ends with the context's
// record.
DecalEntry* gldev::echoDecal()
{
    return gCurrent ? &gCurrent->echoDecal : nullptr;
}
