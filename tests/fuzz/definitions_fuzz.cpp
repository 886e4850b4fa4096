// The definition files of "supp" read from bytes: point markers, line styles
// and sheet sizes, the first byte choosing which. After each load, what the
// tables hand out is read back: scaled markers and their shapes, the
// stipple patterns and plot strings, the sheet queries.
#include <morvel/disp.h>
#include <morvel/disp/definitions.h>
#include <morvel/disp/glmodes.h>
#include <morvel/disp/vars.h>
#include <morvel/disp/views.h>

#include "fuzz_support.h"
#include "prim/prim.h"
#include "vbo/vbo_internal.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace morvel::fuzz;

namespace {

YkDispPubVars& pub() { return YkDispPubVars::get(nullptr); }

// Every marker of the table reads to its last command within its values.
bool markerFits(const TsDpMark& m)
{
    if (!m.values)
        return true;
    unsigned size = 0;
    const size_t floats = m.bytes / sizeof(float);
    return m.bytes % sizeof(float) == 0 && prim::copiousSize(m.values, floats, &size) == 0 && size <= floats;
}

void markers(const std::vector<uint8_t>& bytes)
{
    const int r = prim::loadPmarkBytes(bytes.data(), bytes.size());
    FUZZ_CHECK(r == 0 || r == 1);
    for (int t = 0; t < kDpMarkCount; ++t) {
        const TsDpMark& m = TgDpMark[t];
        FUZZ_CHECK(markerFits(m));
        if (!m.values)
            continue;
        const size_t floats = m.bytes / sizeof(float);
        // A few marker sizes, the last asked twice (the cached answer).
        for (int size : {0, 7, -3, -3}) {
            if (diGetPmark(t, size) != 0)
                continue;
            // The scaled copy is the marker's stream, its counts untouched.
            FUZZ_CHECK(TgDpMarkBuf.values && TgDpMarkBuf.bytes >= m.bytes);
            unsigned scaled = 0, own = 0;
            FUZZ_CHECK(prim::copiousSize(TgDpMarkBuf.values, floats, &scaled) == 0);
            FUZZ_CHECK(prim::copiousSize(m.values, floats, &own) == 0 && scaled == own);
        }
        const std::vector<float> shape = vbo::markerShape(m.values, floats);
        FUZZ_CHECK(shape.size() % 3 == 0);
    }
    FUZZ_CHECK(diGetPmark(-1, 0) == 1 && diGetPmark(kDpMarkCount, 0) == 1);
}

void styles(const std::vector<uint8_t>& bytes)
{
    const int r = prim::loadLstyleBytes(bytes.data(), bytes.size());
    FUZZ_CHECK(r == 0 || r == 1);
    const YkDispPubVars& v = pub();
    for (int i = 0; i < 16; ++i) {
        const auto& slot = v.lineStyles[i];
        const auto& plot = v.plotLineStyles[i];
        FUZZ_CHECK(std::memchr(slot, 0, sizeof slot) != nullptr);
        FUZZ_CHECK(std::memchr(plot, 0, sizeof plot) != nullptr);
        // A file read whole leaves the screen's factor as its slot says.
        if (r == 0 && slot[0] != 0)
            FUZZ_CHECK(LnStippleFactor[i] == slot[0]);
    }
}

void sheets(const std::vector<uint8_t>& bytes)
{
    const int r = prim::loadSheetBytes(bytes.data(), bytes.size());
    FUZZ_CHECK(r == 0 || r == 1);
    int count = -1;
    FUZZ_CHECK(diInqSheetCnt(&count) == 0 && count >= 0 && count <= kSheetCount);
    std::vector<std::string> names;
    for (int i = -1; i <= kSheetCount; ++i) {
        for (int size : {1, 3, 8, 64}) {
            std::string name(size_t(size) + 8, '\x7f');
            float w = 0, h = 0;
            const int got = diInqSheet(i, name.data(), size, &w, &h);
            FUZZ_CHECK(got == (i >= 0 && i < kSheetCount ? 0 : 1));
            FUZZ_CHECK(std::memchr(name.data(), 0, size_t(size)) != nullptr);
            for (size_t k = size_t(size); k < name.size(); ++k)
                FUZZ_CHECK(name[k] == '\x7f');
            // A name keeps at most seven characters.
            FUZZ_CHECK(std::strlen(name.c_str()) <= 7);
            if (size != 64)
                continue;
            if (got == 0)
                names.push_back(name.c_str());
            std::string paper(size_t(size) + 8, '\x7f');
            diInqSheetPaperName(w, h, paper.data(), size);
            FUZZ_CHECK(std::memchr(paper.data(), 0, size_t(size)) != nullptr);
            for (size_t k = size_t(size); k < paper.size(); ++k)
                FUZZ_CHECK(paper[k] == '\x7f');
            double values[4];
            diInqSheetBorderMargin(i, i & 1, values);
            diInqShtBrdMrgnByName(name.c_str(), 0, values);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    startLibraryInView(200, 200);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in(data, size);
    const uint8_t kind = in.byte();
    quietLog();
    const std::vector<uint8_t> bytes = in.rest();
    switch (kind % 3) {
    case 0: markers(bytes); break;
    case 1: styles(bytes); break;
    default: sheets(bytes); break;
    }
    quietLog();
    checkHostContext();
    return 0;
}
