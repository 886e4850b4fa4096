// The line-style file: the sixteen stipple patterns of the screen and the
// dash strings of the plot devices.
#include <morvel/core.h>
#include <morvel/disp/definitions.h>
#include <morvel/disp/glmodes.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/vars.h>

#include <cmath>
#include <cstring>

#include "kernel/kernel.h"
#include "prim/prim.h"

namespace {

constexpr int kAlertMalformed = 124;
constexpr int kAlertStyleFile = 140;
constexpr int kAlertStyleIndex = 142;
constexpr int kAlertStyleTooLong = 143;
constexpr int kAlertRunSum = 191;
constexpr int kAlertPlotTooLong = 192;
constexpr int kAlertDashSum = 193;

constexpr int kStyleCount = 16;
constexpr int kStyleRecordSize = 1024;
// The factor and fifteen runs fit a pattern with its zero; a seventeenth
// number is refused.
constexpr int kMaxPatternNumbers = 16;
constexpr int kMaxRun = 16;
constexpr size_t kPlotStringLimit = 128;  // characters; the slot holds 129 bytes
constexpr double kDashTolerance = 1e-12;
constexpr int kPatternSize = 18;  // bytes of a style slot, zero included

bool powerOfTwoRun(unsigned sum) { return sum == 1 || sum == 2 || sum == 4 || sum == 8 || sum == 16; }

// The fields after the second ',' as if a ',' ended them.
template <typename F>
void eachField(const char* from, F&& f)
{
    const char* end = from + std::strlen(from);
    for (;;) {
        const char* comma = static_cast<const char*>(std::memchr(from, ',', size_t(end - from)));
        const char* fieldEnd = comma ? comma : end;
        if (!f(from, fieldEnd))
            return;
        if (!comma)
            return;
        from = comma + 1;
    }
}

int stippleRecord(int index, const char* numbers)
{
    char pattern[kPatternSize] = {};
    int count = 0;
    unsigned sum = 0;
    int alert = 0;
    eachField(numbers, [&](const char* b, const char* e) {
        int32_t value = 0;
        if (count == kMaxPatternNumbers) {
            alert = kAlertStyleTooLong;
            return false;
        }
        // Every number is a byte; a run beyond the pattern's 16 bits could
        // only pass as a negative signed byte.
        if (!prim::fieldInt(b, e, 0, count == 0 ? 255 : kMaxRun, &value)) {
            alert = count == 0 ? kAlertMalformed : kAlertRunSum;
            return false;
        }
        pattern[count] = char(value);
        if (count > 0)
            sum += unsigned(value);
        ++count;
        return true;
    });
    if (alert)
        return kernel::refuse(alert);
    if (!powerOfTwoRun(sum))
        return kernel::refuse(kAlertRunSum);
    return diSetLstyleDef(index, pattern);
}

int plotRecord(YkDispPubVars& v, int index, const char* numbers)
{
    char text[kPlotStringLimit + 1] = {};
    size_t length = 0;
    double period = 0.0, dashes = 0.0;
    bool first = true, tooLong = false;
    eachField(numbers, [&](const char* b, const char* e) {
        const double value = prim::fieldReal(b, e);
        // A bounded write: a number printed past the limit is refused, never
        // written beyond the slot.
        char piece[kPlotStringLimit + 2];
        const int cut = TqSprintf(piece, sizeof piece, first ? "%.3lf" : ",%.3lf", value);
        const size_t n = std::strlen(piece);
        if (cut != 0 || length + n >= kPlotStringLimit) {
            tooLong = true;
            return false;
        }
        std::memcpy(text + length, piece, n + 1);
        length += n;
        if (first)
            period = value;
        else
            dashes += value;
        first = false;
        return true;
    });
    if (tooLong)
        return kernel::refuse(kAlertPlotTooLong);
    // A NaN differs from everything.
    if (!(std::fabs(dashes - period) <= kDashTolerance))
        return kernel::refuse(kAlertDashSum);
    std::memcpy(v.plotLineStyles[index], text, length + 1);
    return 0;
}

int readStyleFile(FILE* file)
{
    YkDispPubVars& v = kernel::pub();
    static const char kSolid[] = {1, 1, 0};
    for (int i = 0; i < kStyleCount; ++i) {
        diSetLstyleDef(i, kSolid);
        v.plotLineStyles[i][0] = '\0';
    }
    char record[kStyleRecordSize];
    for (;;) {
        const prim::RecordRead got = prim::nextRecord(file, record, sizeof record);
        if (got == prim::RecordRead::End)
            return 0;
        if (got == prim::RecordRead::Failed)
            return 1;
        char* first = std::strchr(record, ',');
        char* second = first ? std::strchr(first + 1, ',') : nullptr;
        if (!second)
            return kernel::refuse(kAlertMalformed);
        int32_t index = 0;
        if (!prim::fieldInt(first + 1, second, 0, kStyleCount - 1, &index))
            return kernel::refuse(kAlertStyleIndex);
        const bool plot = record[0] == 'P' && record[1] == '_';
        const int r = plot ? plotRecord(v, index, second + 1) : stippleRecord(index, second + 1);
        if (r != 0)
            return r;
    }
}

}  // namespace

int diSetLstyleDef(int index, const char* pattern)
{
    if (index < 0 || index >= kStyleCount)
        return kernel::refuse(kAlertStyleIndex);
    const char* p = pattern ? pattern : "";
    const size_t length = std::strlen(p);
    if (length >= kPatternSize)
        return kernel::refuse(kAlertStyleTooLong);
    YkDispPubVars& v = kernel::pub();
    std::memcpy(v.lineStyles[index], p, length + 1);
    return diRegLstyleDef(index, p) != 0 ? 1 : 0;
}

int prim::loadLstyleBytes(const void* data, size_t size)
{
    const int r = prim::readBytes(data, size, readStyleFile);
    return r < 0 ? 1 : r;
}

int diLoadLstyle(char* name)
{
    // Not found: the styles keep what they held.
    const int r = prim::readSupportFile(name, kStyleRecordSize, readStyleFile);
    return r < 0 ? kernel::refuse(kAlertStyleFile) : r;
}
