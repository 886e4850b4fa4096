// Metafiles played into a small image through d_emf_to_bmp, as a host
// converts a plot: the header read, every record mapped and drawn. The last
// byte of the input picks the image's size, so that the seeds stay plain
// metafiles. A play costs at most what the image holds, whatever a record
// asks (libFuzzer's own timeout stands for that).
#include <morvel/disp/plot_devices.h>

#include "fuzz_support.h"

#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    morvel::fuzz::startLibrary(64, 64);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint8_t options = size ? data[size - 1] : 0;
    const std::string emf = morvel::fuzz::scratchFolder() + "/play.emf";
    const std::string bmp = morvel::fuzz::scratchFolder() + "/play.bmp";
    if (!morvel::fuzz::writeFile(emf, data, size))
        return 0;
    morvel::fuzz::quietLog();
    const int width = 1 + options % 64, height = 1 + (options / 4) % 64;
    const int r = d_emf_to_bmp(emf.c_str(), bmp.c_str(), width, height);
    FUZZ_CHECK(r == 0 || r == 1);
    return 0;
}
