// GL text through its exported entries: a resolution, a text size and a
// face, then a text measured (line height, box, advance) and drawn (as a
// multibyte string, as UTF-16 lines and inside a balloon). A size that
// gives no face of 1 to 4096 pixels makes no font, so it measures nothing;
// every measure is a number.
#include <morvel/core.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/pipeline.h>
#include <morvel/disp/prim.h>
#include <morvel/disp/text.h>
#include <morvel/disp/vars.h>
#include <morvel/disp/views.h>

#include "fuzz_support.h"

#include <cmath>
#include <string>

namespace {

constexpr int kResolutions[] = {96, 72, 144, 300};
constexpr const char* kFaces[] = {"DejaVu Sans", TQ_SYSTEM_FONT, "DejaVu Serif", "Droid Sans Fallback",
                                  "No Such Face"};
constexpr int64_t kMaxFacePixels = 4096;
// Glyphs of a large face cost the square of its size each: a long text is
// fuzzed at small sizes only, so that one input stays within the memory
// the fuzzer allows.
constexpr int64_t kLargeFace = 512;
constexpr size_t kLongText = 48, kShortText = 4;

bool finite(const float* v, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i]))
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    morvel::fuzz::startLibraryInView(64, 64);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    morvel::fuzz::Input in(data, size);
    morvel::fuzz::quietLog();
    const uint8_t dpiPick = in.byte();
    const int dpi = dpiPick < 4 ? kResolutions[dpiPick] : in.take<int32_t>();
    const int textSize = in.take<int32_t>();
    const uint8_t facePick = in.byte();
    const std::string faceText = facePick < 5 ? kFaces[facePick] : in.text(40);
    const char* face = faceText.c_str();
    const int64_t facePixels = int64_t(double(int64_t(dpi) * textSize) / 72.0);
    const bool renderable = facePixels >= 1 && facePixels <= kMaxFacePixels;
    const std::string text = in.text(renderable && facePixels > kLargeFace ? kShortText : kLongText);

    glFontDPI(dpi);
    const float lineHeight = glFontLineHeight(face, textSize);
    FUZZ_CHECK(std::isfinite(lineHeight) && (lineHeight >= 0 || lineHeight == -1.0f));
    const float advance = glFontGetAdvance(face, textSize, text.c_str());
    FUZZ_CHECK(std::isfinite(advance));

    int count = 0;
    char16_t** lines = nullptr;
    if (drStringToUTF16(text.c_str(), &count, &lines) == 0) {
        for (int i = 0; i < count; ++i) {
            float box[6];
            glFontBBox(face, textSize, lines[i], box);
            FUZZ_CHECK(finite(box, 6));
            if (!renderable)
                FUZZ_CHECK(box[0] == 1e6f && box[3] == -1e6f);
        }
        glFontRenderLines(face, textSize, count, lines, float(in.take<int8_t>()), float(in.take<int8_t>()));
    }
    drFreeUTF16Lines(count, lines);
    if (!renderable)
        FUZZ_CHECK(lineHeight == 0 && advance == 0);
    FUZZ_CHECK(glFontDispStr(face, textSize, text.c_str(), float(in.take<int8_t>()), float(in.take<int8_t>()), 0) == 0);

    _Dballoon balloon{};
    balloon.text = text.c_str();
    balloon.fontName = face;
    balloon.fontSize = textSize;
    balloon.windowPixels = 1;
    balloon.anchor[0] = float(in.byte() % 64);
    balloon.anchor[1] = float(in.byte() % 64);
    const uint8_t flags = in.byte();
    balloon.quadrant = uint8_t(1 + flags % 5);
    balloon.background = (flags >> 3) & 1;
    balloon.frame = (flags >> 4) & 1;
    balloon.leader = (flags >> 5) & 3;
    balloon.textColor = {255, 255, 255};
    YkDispPubVars::get(nullptr).primTable.balloon(&balloon);

    // Each input starts from an empty cache: what one font size kept does
    // not pile up over the run.
    glFontDPI(96);
    glFontClear();
    morvel::fuzz::quietLog();
    morvel::fuzz::checkHostContext();
    return 0;
}
