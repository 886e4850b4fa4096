// The display-level decision: which GL generation the library draws with,
// and the capability flags and table entries of that level.

#include <morvel/disp/callbacks.h>
#include <morvel/disp/config.h>
#include <morvel/disp/gldev.h>
#include <morvel/disp/glmodes.h>
#include <morvel/disp/attributes.h>
#include <morvel/disp/fbo.h>
#include <morvel/disp/level.h>

#include <epoxy/gl.h>

#include <cstring>
#include <strings.h>

// Stays null until diDispCardGLLevelInit meets a row with multiDraw set, which means level 21 or
// higher; levels 15 and 20 leave it as it was.
TfMultiDrawArrays multiDrawArraysFn = nullptr;

namespace {

// Compares only the length of the prefix and ignores case, so "ATI Technologies Inc." matches
// "ati". A null vendor matches nothing.
bool vendorIs(const char* vendor, const char* prefix)
{
    return vendor && strncasecmp(vendor, prefix, std::strlen(prefix)) == 0;
}

// ForceOff overwrites even an explicit setting of pixel lighting. The two Auto rules only fill in
// a setting that is still negative.
enum class Pixel { ForceOff, AutoOff, AutoOn };
enum class Cap { No, IfExtension, Yes };

// One level's capabilities and entries. Rows are ordered by level.
struct LevelRow {
    int32_t level;
    int32_t samples;
    bool bufferSetup;  // the level-30 vertex set-up entries, else the null ones
    void (*lighting)(int);
    void (*setAtFace)();
    Pixel pixelLighting;
    int32_t vbo;
    Cap geometryShaders;
    Cap instancedArrays;
    bool frameBuffers;  // as diFBOAvail answers
    bool multiDraw;
};

// Keep the rows in ascending level order: rowFor takes the last row that fits, so a misplaced row
// would win over a better one.
constexpr LevelRow kLevels[] = {
    {15, 0, false, diLighting_GL_15, ddSetAt_Face, Pixel::ForceOff, 0, Cap::No, Cap::No, false, false},
    {20, 2, false, diLighting_NULL, diShdrSetAt_Face, Pixel::AutoOff, 0, Cap::No, Cap::No, false, false},
    {21, 2, true, diLighting_NULL, diShdrSetAt_Face, Pixel::AutoOff, 1, Cap::IfExtension, Cap::IfExtension, false, true},
    {32, 4, true, diLighting_NULL, diShdrSetAt_Face, Pixel::AutoOn, 1, Cap::Yes, Cap::Yes, true, true},
};

// A capped level between the named ones draws as the named level below it;
// below 15 (level 11 among them) the tables keep what they hold.
const LevelRow* rowFor(int32_t level)
{
    // Level 31 passes the rows 15, 20 and 21 and fails 32, so the result is row 21. Level 11
    // passes none and the result stays null.
    const LevelRow* found = nullptr;
    for (const LevelRow& row : kLevels)
        if (row.level <= level)
            found = &row;
    return found;
}

constexpr TsDspSetup kNullSetup = {diVertexSetupFace_NULL, diVertexSetupFacets_NULL, diVertexSetupWire_NULL,
                                   diVertexAtVert_NULL,    diVertexAtNorm_NULL,      diVertexAtCurv_NULL,
                                   diVertexAtText_NULL,    diVertexAtOff_NULL};
constexpr TsDspSetup kBufferSetup = {diVertexSetupFace_GL_30, diVertexSetupFacets_GL_30, diVertexSetupWire_GL_30,
                                     diVertexAtVert_GL_30,    diVertexAtNorm_GL_30,      diVertexAtCurv_GL_30,
                                     diVertexAtText_GL_30,    diVertexAtOff_GL_30};

// The extension query needs a current GL context, so callers check for one before they ask.
uint8_t capability(Cap cap, const char* extension)
{
    switch (cap) {
    case Cap::Yes: return 1;
    case Cap::IfExtension: return epoxy_has_gl_extension(extension) ? 1 : 0;
    default: return 0;
    }
}

void setPixelLighting(Pixel rule)
{
    // The byte is signed: a negative value asks the level to decide.
    auto& byte = reinterpret_cast<int8_t&>(TgVisualEnv[2]);
    if (rule == Pixel::ForceOff)
        byte = 0;
    else if (byte < 0)
        byte = rule == Pixel::AutoOn ? 1 : 0;
}

}  // namespace

// Works from its arguments alone and touches no global. The vendor matters at version 2.1: Intel
// gets level 20 with oldIntel set, while other vendors get 21. Below 2.0 the starting level of 15
// stands.
GlCardDecision glDecideCardLevel(const char* vendor, double version, int32_t cap)
{
    GlCardDecision d{15, 3, 0, 0};
    if (vendorIs(vendor, "intel")) {
        d.cardType = 0;
        if (version >= 3.2)
            d.level = 32;
        else if (version >= 3.1)
            d.level = 21;
        else if (version >= 2.0) {
            d.level = 20;
            d.oldIntel = 1;
        }
    } else {
        d.cardType = vendorIs(vendor, "ati") ? 1 : vendorIs(vendor, "nvidia") ? 2 : 3;
        if (version >= 3.2)
            d.level = 32;
        else if (version >= 2.1)
            d.level = 21;
        else if (version >= 2.0)
            d.level = 20;
    }
    d.loopMultiDraw = vendorIs(vendor, "ati") ? 1 : 0;
    // The cap can only lower the level. With a decided level of 32, a cap of 21 gives 21, while
    // caps of 0 and 40 change nothing.
    if (cap >= 1 && cap < d.level)
        d.level = cap;
    return d;
}

// TgOldIntelCard is only ever raised here; a later decision for another card does not clear it.
void diDispCardGLLevel()
{
    const GlCardDecision d = glDecideCardLevel(TgGLVendor, TgGLVerNum, TgDisplayLevelConfig);
    TgDisplayLevel = d.level;
    TgGraphicCardType = d.cardType;
    if (d.oldIntel)
        TgOldIntelCard = 1;
}

// The level is decided first, because the texture target and the table row both follow from it.
// Without a context the level is still set, but the optional features end up as 0.
void diDispCardGLLevelInit()
{
    diDispCardGLLevel();
    // Extension answers need a context; without one every optional feature is absent.
    const bool haveContext = PlGlCurrentContext() != nullptr;

    // The card decision by itself starts at 15, so level 11 is reached only through the configured
    // cap.
    if (TgDisplayLevel == 11) {
        TgGLRectTexture = 0;
        TgGLTextureType = GL_TEXTURE_2D;
    } else if (TgDisplayLevel >= 20) {
        TgGLRectTexture = 1;
        TgGLTextureType = GL_TEXTURE_2D;
    } else if (haveContext && epoxy_has_gl_extension("GL_ARB_texture_rectangle")) {
        TgGLRectTexture = 1;
        TgGLTextureType = GL_TEXTURE_RECTANGLE_ARB;
    } else {
        TgGLRectTexture = 0;
        TgGLTextureType = GL_TEXTURE_2D;
    }

    const LevelRow* row = rowFor(TgDisplayLevel);
    // Below level 15 the texture target has already been chosen, but the tables, sample count and
    // feature flags keep their values.
    if (!row)
        return;
    TgAntiAliasSamples = row->samples;
    TgDspSetup = row->bufferSetup ? kBufferSetup : kNullSetup;
    TgDspUtil.lighting = row->lighting;
    TgDspUtil.setAtFace = row->setAtFace;
    setPixelLighting(row->pixelLighting);
    TgVBODisp = row->vbo;
    TgGeomShdrEnable = haveContext ? capability(row->geometryShaders, "GL_EXT_geometry_shader4") : 0;
    TgInstArraysEnable = haveContext ? capability(row->instancedArrays, "GL_ARB_instanced_arrays") : 0;
    // diFBOAvail is asked only when the row allows frame buffers and a context exists, so row 32
    // is the only one that reaches it.
    TgFrameBufferEnable = row->frameBuffers && haveContext ? static_cast<uint8_t>(diFBOAvail() ? 1 : 0) : 0;
    if (row->multiDraw)
        multiDrawArraysFn = vendorIs(TgGLVendor, "ati") ? multiDrawArraysLoop : multiDrawArraysGL;
}

void diLighting_GL_15(int on) { diLightingSet(on); }

void diLighting_NULL(int) {}

void multiDrawArraysGL(unsigned int mode, const int* firsts, const int* counts, int drawCount)
{
    // GL reports an error for a negative draw count, so empty and invalid requests end here.
    if (firsts && counts && drawCount > 0)
        glMultiDrawArrays(mode, firsts, counts, drawCount);
}

// Drivers whose multi-draw misbehaves get one draw per run.
void multiDrawArraysLoop(unsigned int mode, const int* firsts, const int* counts, int drawCount)
{
    // A draw count of zero or less needs no test of its own, since the loop below then runs no
    // draw.
    if (!firsts || !counts)
        return;
    for (int i = 0; i < drawCount; ++i)
        glDrawArrays(mode, firsts[i], counts[i]);
}
