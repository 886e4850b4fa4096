// The walk of a copious stream: where each command ends, and the size query
// built on it. Every reader of streams steps through them here, so a copy
// sized by the query is read by the interpreter exactly as far.
#include <morvel/core.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/prim.h>

#include <cstdint>

#include "prim/prim.h"

namespace {

constexpr int kAlertNoStream = 128;
constexpr int kAlertMalformed = 124;
constexpr int kAlertCommandCount = 136;

// Operands after the opcode of the commands of fixed size, by opcode 0 to 28;
// -1 for the commands whose size their own counts give.
constexpr int8_t kFixedOperands[29] = {
    0,           // not a command
    2, 4, -1, -1, 3, 5,  // point, segment, polyline, polygon set, circle, arc
    0,           // nothing
    3, 1, 2, 1, 3, 5,  // colour, palette colour, 10, 11, palette and pen, text box
    1, 2, 4, 0,  // pen, grip, flip, end of flip
    -1,          // stencil area, as a polygon set
    0, 3, -1, 3, // 19, filled circle, triangles, filled circle
    0, 0, 0, 0, 0,  // 23 to 27
    -1,          // image
};

// A count operand: no integer is a broken stream, a negative one counts 0.
bool countOf(float f, size_t* out)
{
    int32_t n = 0;
    if (!prim::streamInt(f, &n))
        return false;
    *out = n > 0 ? size_t(n) : 0;
    return true;
}

}  // namespace

namespace prim {

bool streamInt(float f, int32_t* out)
{
    // Both limits are exact floats; NaN fails both comparisons.
    if (!(f >= -2147483648.0f && f < 2147483648.0f))
        return false;
    *out = int32_t(f);
    return true;
}

uint8_t streamByte(float f)
{
    int32_t v = 0;
    return streamInt(f, &v) ? uint8_t(v & 0xFF) : 0;
}

bool CopiousReader::begin(int32_t* count)
{
    pos_ = 0;
    if (!s_ || n_ < 1)
        return false;
    int32_t c = 0;
    if (!streamInt(s_[0], &c) || c < 0 || c > kMaxCommands)
        return false;
    pos_ = 1;
    *count = c;
    return true;
}

bool CopiousReader::next(CopiousCommand& c)
{
    if (pos_ >= n_)
        return false;
    int32_t op = 0;
    if (!streamInt(s_[pos_], &op) || op < 1 || op > 28)
        op = 0;
    const size_t start = pos_ + 1;
    const size_t left = n_ - start;  // floats after the opcode
    size_t need = 0;
    if (kFixedOperands[op] >= 0) {
        need = size_t(kFixedOperands[op]);
    } else {
        size_t n = 0;
        switch (op) {
        case 3:   // n, then n pairs
        case 28:  // n, then n characters and the rectangle
        case 21:  // mode, n, then n pairs
        {
            const size_t at = op == 21 ? 1 : 0;
            if (left <= at || !countOf(s_[start + at], &n) || n > left)
                return false;
            need = op == 3 ? 1 + 2 * n : op == 21 ? 2 + 2 * n : 1 + n + 4;
            break;
        }
        default: {  // 4 and 18: k, the k point counts, the points
            size_t k = 0;
            if (left < 1 || !countOf(s_[start], &k) || k > left - 1)
                return false;
            size_t sum = 0;
            for (size_t i = 0; i < k; ++i) {
                int32_t m = 0;
                if (!streamInt(s_[start + 1 + i], &m) || m < 0)
                    return false;
                sum += size_t(m);
                if (sum > left)
                    return false;
            }
            need = 1 + k + 2 * sum;
            break;
        }
        }
    }
    if (need > left)
        return false;
    c.opcode = op;
    c.args = s_ + start;
    c.argCount = need;
    pos_ = start + need;
    return true;
}

int copiousSize(const float* stream, size_t length, unsigned* size)
{
    auto fail = [&](int alert) {
        if (size)
            *size = 0;
        TqErrLogNum(TqDispErrID(), alert, "", 0);
        return 1;
    };
    if (!stream)
        return fail(kAlertNoStream);
    CopiousReader r(stream, length);
    int32_t count = 0;
    if (!r.begin(&count))
        return fail(kAlertCommandCount);
    CopiousCommand c{};
    for (int32_t i = 0; i < count; ++i)
        if (!r.next(c))
            return fail(kAlertMalformed);
    if (r.position() > UINT32_MAX)
        return fail(kAlertMalformed);
    if (size)
        *size = unsigned(r.position());
    return 0;
}

}  // namespace prim

int diInqCopSize(const float* stream, unsigned* size)
{
    // The host's array has no length here: its own counts are trusted as
    // far as they reach.
    return prim::copiousSize(stream, SIZE_MAX / sizeof(float), size);
}
