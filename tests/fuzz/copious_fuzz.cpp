// Copious command streams through the interpreter on the screen, pick and
// bounding-box devices, and the size query, which must agree with how far
// the interpreter reads: a copy of exactly the size it answers is drawn
// without a read past its end. The first bytes pick the device and the
// attribute head; the rest is the stream, one byte a float (see tag()).
#include <morvel/disp.h>
#include <morvel/disp/dispatch.h>
#include <morvel/disp/pick.h>
#include <morvel/disp/prim.h>
#include <morvel/disp/vars.h>
#include <morvel/disp/views.h>

#include "fuzz_support.h"
#include "prim/prim.h"

#include <vector>

using namespace morvel::fuzz;

namespace {

YkDispPubVars& pub() { return YkDispPubVars::get(nullptr); }

const int kDevices[] = {DISP_DEV_SCREEN, DISP_DEV_PICK, DISP_DEV_BBOX};

void selectDevice(Input& in)
{
    const uint8_t b = in.byte();
    const int device = kDevices[b % 3];
    diSetDspDev(device);
    if (device == DISP_DEV_PICK) {
        const float a[2] = {float(in.byte()) * 2, float(in.byte()) * 2};
        const float c[2] = {a[0] + in.byte(), a[1] + in.byte()};
        diSetPickArea(a, c);
        pub().pickMode = (b >> 2) % 5;
    }
    pub().curView->perspective = (b >> 6) & 1;
    DspSetVu();
}

// One float of the stream: a tag byte below 255 is the small integer
// tag - 64 (opcodes, counts, coordinates alike); 255 takes the next four
// bytes as the float itself (NaN, infinities, numbers beyond int).
float tag(Input& in)
{
    const uint8_t t = in.byte();
    return t == 255 ? in.take<float>() : float(int(t) - 64);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    startLibraryInView(400, 400);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in(data, size);
    selectDevice(in);
    quietLog();
    _Dcopious2 record{};
    record.head = in.take<DwireAt>();
    std::vector<float> stream;
    // A short stream still holds every command; a long one only repeats
    // them, each circle up to half a million points.
    while (in.left() > 0 && stream.size() < 128)
        stream.push_back(tag(in));

    // The size query over what the caller has.
    unsigned answer = 7;
    const int r = prim::copiousSize(stream.data(), stream.size(), &answer);
    FUZZ_CHECK(r == 0 || r == 1);
    if (r != 0)
        FUZZ_CHECK(answer == 0);

    // The whole stream, its length honest: the interpreter stops at it.
    record.length = int32_t(stream.size());
    record.stream = stream.data();
    drCopious2(&record);

    if (r == 0) {
        FUZZ_CHECK(answer >= 1 && answer <= stream.size());
        // A copy of exactly the answer: the query says the same of it, the
        // unbounded query reads no further, and the interpreter draws it
        // all without reading past it (the address sanitizer's word).
        std::vector<float> copy(stream.begin(), stream.begin() + answer);
        unsigned again = 0;
        FUZZ_CHECK(prim::copiousSize(copy.data(), copy.size(), &again) == 0 && again == answer);
        FUZZ_CHECK(diInqCopSize(copy.data(), &again) == 0 && again == answer);
        record.length = int32_t(copy.size());
        record.stream = copy.data();
        drCopious2(&record);
        // One float short, the last command no longer fits.
        if (answer > 1)
            FUZZ_CHECK(prim::copiousSize(copy.data(), copy.size() - 1, &again) == 1 && again == 0);
    }
    diSetDspDev(DISP_DEV_SCREEN);
    quietLog();
    checkHostContext();
    return 0;
}
