// Plot settings and primitive records through the PostScript, HP-GL and
// metafile devices: the first byte picks the device, the settings take
// hostile doubles from the input over a sound A4 start, then records
// (points, lines, polylines, polygons, text, facets) of input floats are
// drawn between the open and the close. No device writes a number that is
// not finite, and an open that answers 1 leaves nothing open.
#include <morvel/core.h>
#include <morvel/disp.h>

#include "fuzz_support.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Device {
    int number;
    int (*open)(const char*, const TsPlotParam*);
    int (*close)();
    bool text;  // its file is text to check for numbers
};
const Device kDevices[] = {{DISP_DEV_EPS, d_eps_open, d_eps_close, true},
                           {DISP_DEV_HPGL, d_hpgl_open, d_hpgl_close, true},
                           {DISP_DEV_EMF, d_emf_open, d_emf_close, false}};

TsPlotParam a4()
{
    TsPlotParam s{};
    s.paperWidth = 210, s.paperHeight = 297;
    s.dashFactor = s.unitScale = s.penWidthFactor = 1;
    s.plotterUnit = 0.025;
    s.outputKind = 2;
    for (double& w : s.penWidths)
        w = 0.35;
    s.arcStep = 5;
    for (int i = 0; i < 33; ++i)
        s.penMap[i] = s.altPenMap[i] = i <= 3 ? i : 1;
    for (int i = 1; i < 16; ++i)
        std::strcpy(s.lineTypes[i], "4,2,1");
    return s;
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
    const Device& d = kDevices[in.byte() % 3];
    TsPlotParam s = a4();
    // Which settings the input replaces, and with what.
    const uint16_t spoil = in.take<uint16_t>();
    double* fields[] = {&s.paperWidth, &s.paperHeight, &s.userWidth, &s.userHeight, &s.plotterUnit,
                        &s.unitScale,  &s.penWidthFactor, &s.dashFactor, &s.penWidths[0], &s.arcStep,
                        &s.penChangeLength};
    for (size_t i = 0; i < std::size(fields); ++i)
        if (spoil & (1u << i))
            *fields[i] = in.take<double>();
    s.userSizeOn = (spoil >> 11) & 1;
    s.marginSwitch2 = (spoil >> 12) & 1;
    s.textAlign = (spoil >> 13) & 3;
    TgPlotParam = s;
    TgPlotArea = {0, 210, 0, 297};
    const std::string path = morvel::fuzz::scratchFolder() + "/plot.out";
    if (d.open(path.c_str(), &TgPlotParam) != 0) {
        FUZZ_CHECK(d.close() == 1);
        return 0;
    }
    if (diSetDspDev(d.number) == 0) {
        DispDevTable& t = YkDispPubVars::get(nullptr).devTable;
        while (in.left() > 0) {
            const uint8_t kind = in.byte();
            const uint8_t n = uint8_t(in.byte() % 8);
            const std::vector<float> xy = in.array<float>(2 * size_t(n));
            const int count = int(xy.size() / 2);
            const float* p = xy.empty() ? nullptr : xy.data();
            switch (kind % 7) {
            case 0: t.points(count, p); break;
            case 1: if (count >= 2) t.line(p, p + 2); break;
            case 2: t.polyline(count, p); break;
            case 3: {
                const int loops[] = {count / 2, count - count / 2};
                t.polygon(2, loops, count, p);
                break;
            }
            case 4: if (count >= 1) t.text(p, "A\x03" "B"); break;
            case 5: {
                const DwireAt at{uint8_t(n), {uint8_t(kind), 0, 0}, uint8_t(n), uint8_t(kind % 8)};
                t.setAttributes(&at);
                break;
            }
            default: {
                std::vector<float> facet(18, 0);
                for (int i = 0; i < 18 && i < int(xy.size()); ++i)
                    facet[size_t(i)] = xy[size_t(i)];
                t.facets(1, facet.data());
                break;
            }
            }
        }
        diSetDspDev(DISP_DEV_SCREEN);
    }
    d.close();
    if (d.text) {
        std::ifstream f(path, std::ios::binary);
        const std::string file((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        for (const char* word : {"nan", "inf", "NAN", "INF"})
            FUZZ_CHECK(file.find(word) == std::string::npos);
    }
    return 0;
}
