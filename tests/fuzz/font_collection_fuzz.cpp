// A face cut from hostile TrueType collection bytes (a collection in the
// font folders is outside data): a cut face is a font file whose offset
// table and every table it names lie inside it; a refusal hands out nothing.
#include <morvel/core.h>
#include <morvel/platform.h>

#include "fuzz_support.h"

#include <cstdint>
#include <vector>

namespace {

uint32_t be32(const unsigned char* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    morvel::fuzz::quietLog();
    morvel::fuzz::Input in(data, size);
    const int index = in.byte() % 4;
    const std::vector<uint8_t> collection = in.rest();
    void* bytes = nullptr;
    int count = -1;
    const int result = PlFontCollectionFace(collection.data(), int(collection.size()), index, &bytes, &count);
    if (result != 0) {
        FUZZ_CHECK(bytes == nullptr && count == 0);
        return 0;
    }
    FUZZ_CHECK(bytes != nullptr && count >= 12);
    const auto* face = static_cast<const unsigned char*>(bytes);
    const size_t tables = size_t(face[4]) << 8 | face[5];
    FUZZ_CHECK(12 + 16 * tables <= size_t(count));
    for (size_t t = 0; t < tables; ++t) {
        const unsigned char* record = face + 12 + 16 * t;
        const size_t offset = be32(record + 8), length = be32(record + 12);
        FUZZ_CHECK(offset <= size_t(count) && length <= size_t(count) - offset);
        FUZZ_CHECK(offset % 4 == 0);
    }
    TqMemFree(&bytes);
    return 0;
}
