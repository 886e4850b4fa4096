// The record reader of the definition files of "supp", and the point-marker
// file with the marker table it fills and the scaled copies it hands out.
#include <morvel/core.h>
#include <morvel/disp/definitions.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/vars.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "kernel/kernel.h"
#include "prim/prim.h"

TsDpMark TgDpMark[kDpMarkCount] = {};
TsDpMark TgDpMarkBuf = {};

namespace {

constexpr int kAlertMarkerFile = 122;
constexpr int kAlertRecordTooLong = 123;
constexpr int kAlertMalformed = 124;
constexpr int kAlertMarkerIndex = 125;
constexpr int kAlertMarkerUndefined = 129;
constexpr int kAlertCommandCount = 136;

constexpr int kMarkerRecordSize = 4096;
// A record of the reader's 4,095 characters cannot hold more values than
// this ("0," is the shortest value after the name and index), so a larger
// "MAX_REALS" allocates no more.
constexpr int32_t kMaxScratchValues = kMarkerRecordSize;
constexpr int32_t kMinMaxReals = 4;
constexpr double kExtentTolerance = 1e-6;

using kernel::logAlert;

bool isBlank(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The marker diGetPmark left in the scratch; index -1: none.
struct MarkerCache {
    int index = -1;
    int size = -1;
    float extent = 0.0f;
};
MarkerCache cache;

// Walks the values with the stream's operand counts: a marker the
// interpreter, the scaling and the shapes can read to its last command.
bool markerWellFormed(const float* values, size_t count)
{
    prim::CopiousReader r(values, count);
    int32_t commands = 0;
    if (!r.begin(&commands))
        return false;
    prim::CopiousCommand c{};
    for (int32_t i = 0; i < commands; ++i)
        if (!r.next(c))
            return false;
    return true;
}

void releaseMarkers()
{
    TqMemFree(reinterpret_cast<void**>(&TgDpMarkBuf.values));
    for (TsDpMark& m : TgDpMark)
        TqMemFree(reinterpret_cast<void**>(&m.values));
    cache = MarkerCache{};
}

// Everything emptied, byte counts included, so that every failure leaves no
// marker behind (the arrays of an earlier load are freed, not dropped).
void clearMarkers()
{
    releaseMarkers();
    for (TsDpMark& m : TgDpMark)
        m.bytes = 0;
    TgDpMarkBuf.bytes = 0;
}

int refuse(int alert)
{
    if (alert)
        logAlert(alert);
    diFreePmark();
    return 1;
}

// The marker records after the first, each parsed into the scratch.
int readMarkerRecords(FILE* file, std::string& record, int32_t maxReals)
{
    const size_t scratchValues = TgDpMarkBuf.bytes / sizeof(float);
    for (;;) {
        const prim::RecordRead got = prim::nextRecord(file, &record[0], kMarkerRecordSize);
        if (got == prim::RecordRead::End)
            return 0;
        if (got == prim::RecordRead::Failed)
            return 1;  // the markers before it stay
        char* const text = &record[0];
        char* first = std::strchr(text, ',');
        char* second = first ? std::strchr(first + 1, ',') : nullptr;
        if (!second)
            return refuse(kAlertMalformed);
        int32_t index = -1;
        if (!prim::fieldInt(first + 1, second, 0, kDpMarkCount - 1, &index))
            return refuse(kAlertMarkerIndex);

        // The fields of the value part as if a ',' ended it: k commas give
        // k + 1 values, an empty part the single value 0.0.
        size_t count = 0;
        const char* end = text + std::strlen(text);
        for (const char* field = second + 1;; ++count) {
            if (count >= scratchValues)
                return refuse(kAlertMalformed);
            const char* comma = static_cast<const char*>(std::memchr(field, ',', size_t(end - field)));
            const char* fieldEnd = comma ? comma : end;
            TgDpMarkBuf.values[count] = float(prim::fieldReal(field, fieldEnd));
            if (!comma) {
                ++count;
                break;
            }
            field = comma + 1;
        }
        if (count >= size_t(maxReals) || !markerWellFormed(TgDpMarkBuf.values, count))
            return refuse(kAlertMalformed);

        TsDpMark& m = TgDpMark[index];
        float* values = nullptr;
        if (TqMemAlloc(count * sizeof(float), reinterpret_cast<void**>(&values)) != 0)
            return refuse(0);
        std::memcpy(values, TgDpMarkBuf.values, count * sizeof(float));
        TqMemFree(reinterpret_cast<void**>(&m.values));
        m.values = values;
        m.bytes = uint32_t(count * sizeof(float));
    }
}

int readMarkerFile(FILE* file)
{
    std::string record(kMarkerRecordSize, '\0');
    if (prim::nextRecord(file, &record[0], kMarkerRecordSize) != prim::RecordRead::Record) {
        logAlert(kAlertMarkerFile);
        return 1;
    }
    const char* text = record.c_str();
    const char* comma = std::strchr(text, ',');
    int32_t maxReals = 0;
    if (!comma || std::string(text, comma) != "MAX_REALS" ||
        !prim::fieldInt(comma + 1, text + std::strlen(text), kMinMaxReals, INT32_MAX, &maxReals)) {
        logAlert(kAlertMalformed);
        return 1;
    }
    const int32_t scratch = maxReals < kMaxScratchValues ? maxReals : kMaxScratchValues;
    if (TqMemAlloc(size_t(scratch) * sizeof(float), reinterpret_cast<void**>(&TgDpMarkBuf.values)) != 0)
        return 1;
    TgDpMarkBuf.bytes = uint32_t(scratch) * sizeof(float);
    return readMarkerRecords(file, record, maxReals);
}

}  // namespace

namespace prim {

RecordRead nextRecord(FILE* stream, char* record, int size)
{
    if (!stream || !record || size < 1)
        return RecordRead::Failed;
    int length = 0;
    record[0] = '\0';
    int c = std::fgetc(stream);
    if (c == EOF)
        return std::ferror(stream) ? RecordRead::Failed : RecordRead::End;
    for (;;) {
        if (isBlank(c)) {
            if ((c == '\n' || c == '\r') && record[0] == '#')
                length = 0;  // a comment ends at its line
        } else if (c == ';') {
            if (record[0] != '#')
                return RecordRead::Record;
            length = 0;
        } else {
            // One place stays for the terminating zero.
            if (length + 1 >= size) {
                record[length] = '\0';
                logAlert(kAlertRecordTooLong);
                return RecordRead::Failed;
            }
            record[length++] = char(c);
        }
        record[length] = '\0';
        c = std::fgetc(stream);
        if (c == EOF) {
            if (std::ferror(stream))
                return RecordRead::Failed;
            // A last record without its ';' is reported, never dropped in
            // silence; a last comment simply ends.
            if (length > 0 && record[0] != '#') {
                logAlert(kAlertMalformed);
                return RecordRead::Failed;
            }
            record[0] = '\0';
            return RecordRead::End;
        }
    }
}

bool fieldInt(const char* begin, const char* end, long lo, long hi, int32_t* out)
{
    const char* p = begin;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    long long v = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + (*p - '0');
        if (v > (1LL << 40))
            return false;  // far beyond any range asked for
    }
    if (negative)
        v = -v;
    if (v < lo || v > hi)
        return false;
    *out = int32_t(v);
    return true;
}

double fieldReal(const char* begin, const char* end)
{
    const char* p = begin;
    if (p < end && *p == '+')
        ++p;
    double v = 0.0;
    // The C notation whatever the host's locale says.
    const std::from_chars_result r = std::from_chars(p, end, v);
    return r.ec == std::errc() ? v : 0.0;
}

const _Dcopious2* pointMarker(int type)
{
    static _Dcopious2 record{};
    if (type < 0 || type >= kDpMarkCount || !TgDpMark[type].values || TgDpMark[type].bytes < sizeof(float))
        return nullptr;
    record.head = DwireAt{};
    record.length = int32_t(TgDpMark[type].bytes / sizeof(float));
    record.stream = TgDpMark[type].values;
    return &record;
}

int readSupportFile(const char* name, int pathSize, int (*read)(FILE*))
{
    std::string path(size_t(pathSize > 0 ? pathSize : 1), '\0');
    FILE* file = nullptr;
    if (!name || TqStrCpy(&path[0], name, pathSize) != 0 || TqStrIsBlank(path.c_str()) ||
        !TqPathFindIn(&path[0], pathSize, "supp", 1) || TqFileOpen(&file, path.c_str(), "r") != 0 || !file)
        return -1;
    const int r = read(file);
    std::fclose(file);
    return r;
}

int readBytes(const void* data, size_t size, int (*read)(FILE*))
{
    FILE* file = fmemopen(const_cast<void*>(data), size, "r");
    if (!file)
        return -1;
    const int r = read(file);
    std::fclose(file);
    return r;
}

int loadPmarkBytes(const void* data, size_t size)
{
    clearMarkers();
    return readBytes(data, size, readMarkerFile) == 0 ? 0 : 1;
}

}  // namespace prim

int diNextLine(FILE* stream, char* record, int size)
{
    return prim::nextRecord(stream, record, size) == prim::RecordRead::Record ? 0 : 1;
}

int diLoadPmark(char* name)
{
    clearMarkers();
    const int r = prim::readSupportFile(name, kMarkerRecordSize, readMarkerFile);
    if (r < 0)
        logAlert(kAlertMarkerFile);
    return r == 0 ? 0 : 1;
}

int diFreePmark()
{
    releaseMarkers();
    return 0;
}

int diGetPmark(int index, int size)
{
    const YkDispPubVars& v = kernel::pub();
    const float extent = v.curView ? v.curView->extent : 0.0f;
    if (index == cache.index && size == cache.size && std::fabs(extent - cache.extent) < kExtentTolerance)
        return 0;
    if (index < 0 || index >= kDpMarkCount) {
        logAlert(kAlertMarkerIndex);
        return 1;
    }
    const TsDpMark& m = TgDpMark[index];
    if (!m.values || m.bytes < sizeof(float) || !TgDpMarkBuf.values) {
        logAlert(kAlertMarkerUndefined);
        return 1;
    }
    // From here the scratch changes: the entry describes it only once the
    // scaling is done.
    cache = MarkerCache{};
    if (TqMemCpy(TgDpMarkBuf.values, TgDpMarkBuf.bytes, m.values, m.bytes) != 0)
        return 1;
    float* const s = TgDpMarkBuf.values;
    prim::CopiousReader r(s, m.bytes / sizeof(float));
    int32_t commands = 0;
    if (!r.begin(&commands)) {
        logAlert(kAlertCommandCount);
        return 1;
    }
    const float scale = float(double(extent) * 0.005 * (double(float(size)) * 0.5 + 1.0));
    auto scaleRange = [&](const float* from, size_t n) {
        float* p = s + (from - s);
        for (size_t i = 0; i < n; ++i)
            p[i] *= scale;
    };
    prim::CopiousCommand c{};
    for (int32_t i = 0; i < commands && r.next(c); ++i) {
        switch (c.opcode) {
        case 1:
        case 2:
            scaleRange(c.args, c.argCount);
            break;
        case 3:  // the count stays
            scaleRange(c.args + 1, c.argCount - 1);
            break;
        case 4: {  // the loop count and the point counts stay
            int32_t k = 0;
            prim::streamInt(c.args[0], &k);
            const size_t counts = 1 + size_t(k > 0 ? k : 0);
            scaleRange(c.args + counts, c.argCount - counts);
            break;
        }
        case 5:
        case 6:  // centre and radius; the angles stay
            scaleRange(c.args, 3);
            break;
        default:
            break;
        }
    }
    cache = MarkerCache{index, size, extent};
    return 0;
}
