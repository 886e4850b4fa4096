// GL text through FTGL pixmap fonts, cached per face name and size, with
// glyph fallback for characters the face lacks.
#include <morvel/core.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/screen.h>
#include <morvel/disp/text.h>
#include <morvel/gl.h>
#include <morvel/platform.h>

#include "gl/gl_internal.h"

#include <FTGL/ftgl.h>
#include <epoxy/gl.h>

#include <cstdint>
#include <map>
#include <string>

namespace TQ::GLFont {

// One face: its bytes, which FTGL's fonts keep pointing into, and one font a
// size. A size FTGL made no font for stays remembered as null.
struct Font {
    int kind = 0;  // 0 pixmap, else bitmap
    int count = 0;
    void* bytes = nullptr;
    std::map<int, FTFont*> sizes;
};

class FMap : public std::map<std::string, Font*> {
public:
    virtual ~FMap() { fontMapClear(); }

    virtual void fontMapClear()
    {
        for (auto& entry : *this) {
            Font* font = entry.second;
            for (auto& size : font->sizes)
                delete size.second;
            TqMemFree(&font->bytes);
            delete font;
        }
        clear();
    }
};

}  // namespace TQ::GLFont

namespace {

using TQ::GLFont::Font;

constexpr double kPointsPerInch = 72.0;
constexpr size_t kFaceNameBytes = 64;
// The largest face size in pixels: no image the library renders is larger
// (the export's target side), and each glyph's pixmap costs its square.
constexpr int64_t kMaxFacePixels = 4096;
constexpr int kAlertTextSize = 240;

TQ::GLFont::FMap gFonts;
int gFontDpi = 96;

bool gRemoteChecked = false;
int gRemoteAnswer = 1;

// Text is skipped only when every display device belongs to a remote session.
int remoteDisplayCheck()
{
    if (gRemoteChecked)
        return gRemoteAnswer;
    int remote = 1;
    for (int i = 0; PlDisplayDevice(i, &remote); ++i)
        if (!remote) {
            gRemoteAnswer = 0;
            break;
        }
    gRemoteChecked = true;
    return gRemoteAnswer;
}

// The face size of a text size at the current resolution, in 64 bits;
// 0 when no font can be made at that size (none below one pixel, none past
// kMaxFacePixels), which FTGL would otherwise be handed and then fail on.
unsigned faceSizeOf(int size)
{
    const int64_t product = int64_t(gFontDpi) * int64_t(size);
    const auto pixels = int64_t(double(product) / kPointsPerInch);
    return pixels >= 1 && pixels <= kMaxFacePixels ? unsigned(pixels) : 0u;
}

FTFont* ftFontCreate(int kind, int count, const void* bytes, unsigned faceSize)
{
    if (count < 1 || !bytes)
        return nullptr;
    const auto* data = static_cast<const unsigned char*>(bytes);
    FTFont* font = kind ? static_cast<FTFont*>(new FTBitmapFont(data, size_t(count)))
                        : static_cast<FTFont*>(new FTPixmapFont(data, size_t(count)));
    // A font without a size would fault at its first glyph.
    if (font->Error() || !font->FaceSize(faceSize, unsigned(kPointsPerInch))) {
        delete font;
        return nullptr;
    }
    return font;
}

FTFont* fontSizeGet(Font& record, int size)
{
    auto it = record.sizes.find(size);
    if (it != record.sizes.end())
        return it->second;
    FTFont* font = ftFontCreate(record.kind, record.count, record.bytes, faceSizeOf(size));
    record.sizes.emplace(size, font);
    return font;
}

void fontRecordInit(Font& record, const char* name)
{
    systemFontData(name, &record.kind, &record.count, &record.bytes);
}

FTFont* fontFind(const char* name, int size)
{
    if (!name)
        return nullptr;
    if (faceSizeOf(size) == 0) {
        TqErrLogNum(TqDispErrID(), kAlertTextSize, "", 0);
        return nullptr;
    }
    auto it = gFonts.find(name);
    if (it == gFonts.end()) {
        Font* record = new Font;
        fontRecordInit(*record, name);
        it = gFonts.emplace(name, record).first;
    }
    return fontSizeGet(*it->second, size);
}

// FTGL's wide characters are 32 bits here: a surrogate pair is one
// character, a lone surrogate the replacement character.
std::wstring toWide(const char16_t* units, size_t n)
{
    std::wstring out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        uint32_t cp = 0;
        const char16_t next = i + 1 < n ? units[i + 1] : 0;
        if (TqSurrogateToUTF32(units[i], next, &cp))
            ++i;
        else if (cp >= 0xD800 && cp <= 0xDFFF)
            cp = 0xFFFD;
        out.push_back(wchar_t(cp));
    }
    return out;
}

std::wstring toWide(const char16_t* text)
{
    size_t n = 0;
    while (text && text[n])
        ++n;
    return toWide(text, n);
}

FTPoint renderRun(FTFont* font, const char16_t* units, size_t n, FTPoint pen)
{
    if (!font || n == 0)
        return pen;
    const std::wstring run = toWide(units, n);
    return font->Render(run.c_str(), -1, pen, FTPoint(), FTGL::RENDER_ALL);
}

// The line's runs in the font, with each character the default face lacks
// drawn in its fallback face at the same pen.
void renderLine(FTFont* font, const char* defaultFace, int size, const char16_t* line)
{
    if (!line)
        return;
    FTPoint pen;
    const char16_t* run = line;
    const char16_t* u = line;
    while (*u) {
        uint32_t cp = 0;
        const int units = TqSurrogateToUTF32(u[0], u[1], &cp) ? 2 : 1;
        char face[kFaceNameBytes];
        TqStrCpy(face, defaultFace, sizeof face);
        if (fontForGlyph(face, sizeof face, cp)) {
            pen = renderRun(font, run, size_t(u - run), pen);
            // A fallback face without a font leaves the glyph out, pen unmoved.
            pen = renderRun(fontFind(face, size), u, size_t(units), pen);
            run = u + units;
        }
        u += units;
    }
    renderRun(font, run, size_t(u - run), pen);
}

// Glyphs are pixel rectangles in the current colour: a program in use
// would colour them as it colours its own geometry, so none is while they
// draw.
class NoProgram {
public:
    NoProgram()
    {
        if (epoxy_gl_version() >= 20) {
            glGetIntegerv(GL_CURRENT_PROGRAM, &program_);
            if (program_)
                glUseProgram(0);
        }
    }
    ~NoProgram()
    {
        if (program_)
            glUseProgram(GLuint(program_));
    }
    NoProgram(const NoProgram&) = delete;
    NoProgram& operator=(const NoProgram&) = delete;

private:
    GLint program_ = 0;
};

}  // namespace

void drFreeUTF16Lines(int count, char16_t** lines)
{
    if (!lines)
        return;
    for (int i = 0; i < count; ++i) {
        void* line = lines[i];
        TqMemFree(&line);
    }
    void* array = lines;
    TqMemFree(&array);
}

void glFontRenderLines(const char* font, int size, int count, char16_t** lines, float x, float y)
{
    try {
        if (remoteDisplayCheck())
            return;
        FTFont* ft = fontFind(font, size);
        if (!ft)
            return;
        const float lineHeight = ft->LineHeight();
        const NoProgram noProgram;
        const int depthWrites = YkGLDepthMask(0);
        glRasterPos3f(0, 0, -1e-6f);
        char defaultFace[kFaceNameBytes];
        TqStrCpy(defaultFace, gldev::systemFontToken(font) ? defaultFontName() : font, sizeof defaultFace);
        for (int i = 0; i < count; ++i) {
            glBitmap(0, 0, 0, 0, x, y, nullptr);
            renderLine(ft, defaultFace, size, lines ? lines[i] : nullptr);
            glBitmap(0, 0, 0, 0, -x, -y, nullptr);
            y -= lineHeight;
        }
        YkGLDepthMask(depthWrites);
    } catch (...) {
    }
}

int glFontDispStr(const char* font, int size, const char* text, float x, float y, float depth)
{
    if (remoteDisplayCheck())
        return 1;
    textMappingPush(1, depth);
    int count = 0;
    char16_t** lines = nullptr;
    try {
        if (drStringToUTF16(text, &count, &lines) == 0)
            glFontRenderLines(font, size, count, lines, x, y);
    } catch (...) {
    }
    textMappingPop();
    drFreeUTF16Lines(count, lines);
    return 0;
}

float glFontLineHeight(const char* font, int size)
{
    try {
        FTFont* ft = fontFind(font, size);
        return ft ? ft->LineHeight() : 0.0f;
    } catch (...) {
        return -1.0f;
    }
}

void glFontBBox(const char* font, int size, const char16_t* text, float box[6])
{
    if (!box)
        return;
    constexpr float kEmpty[6] = {1e6f, 1e6f, 1e6f, -1e6f, -1e6f, -1e6f};
    for (int i = 0; i < 6; ++i)
        box[i] = kEmpty[i];
    try {
        FTFont* ft = fontFind(font, size);
        if (!ft)
            return;
        const std::wstring wide = toWide(text);
        const FTBBox b = ft->BBox(wide.c_str(), -1, FTPoint(), FTPoint());
        const FTPoint lower = b.Lower(), upper = b.Upper();
        box[0] = lower.Xf();
        box[1] = lower.Yf();
        box[2] = lower.Zf();
        box[3] = upper.Xf();
        box[4] = upper.Yf();
        box[5] = upper.Zf();
    } catch (...) {
    }
}

float glFontGetAdvance(const char* font, int size, const char* text)
{
    if (TqStrByteLen(text) <= 1)
        return 0.0f;
    float advance = 0.0f;
    int count = 0;
    char16_t** lines = nullptr;
    try {
        FTFont* ft = fontFind(font, size);
        if (ft && drStringToUTF16(text, &count, &lines) == 0 && count > 0) {
            const std::wstring wide = toWide(lines[0]);
            advance = ft->Advance(wide.c_str(), -1, FTPoint());
        }
    } catch (...) {
    }
    drFreeUTF16Lines(count, lines);
    return advance;
}

void glFontDPI(int dpi)
{
    if (dpi != gFontDpi)
        glFontClear();
    gFontDpi = dpi;
}

int glFontDPIGet() { return gFontDpi; }

void glFontClear()
{
    try {
        gFonts.fontMapClear();
    } catch (...) {
    }
}
