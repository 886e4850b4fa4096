// An EPS plot of a drawing of 100,000 segments (1,000 polylines of 100)
// through the PostScript device, against gl2ps writing the same drawing
// from GL feedback, and the plain OpenGL draw of the same lines, in one
// run. Reports the median time of each, the two file sizes and the peak
// resident memory.
#include <morvel/core.h>
#include <morvel/disp.h>
#include <morvel/platform.h>

#include <epoxy/gl.h>
// After epoxy: gl2ps's own GL header then adds nothing.
#include <gl2ps.h>

#include <sys/stat.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_display.h"
#include "bench_support.h"

namespace {

int kPolylines = 1000;
constexpr int kSegments = 100;
constexpr double kPaperW = 210, kPaperH = 297;
constexpr int kPageW = 595, kPageH = 842;  // A4 in points, the GL frame in pixels

struct Drawing {
    std::vector<std::vector<float>> polylines; // x, y, z per point
    std::vector<_Dcolor> colours;
};

// Rings of wavy polylines over the view: every segment a few millimetres.
Drawing makeDrawing()
{
    Drawing d;
    const _Dcolor palette[] = {{255, 0, 0}, {0, 0, 255}, {0, 128, 0}};
    for (int i = 0; i < kPolylines; ++i) {
        std::vector<float> p;
        const double r = 10 + 60.0 * i / kPolylines;
        for (int k = 0; k <= kSegments; ++k) {
            const double a = 2 * M_PI * k / kSegments + i * 0.01;
            const double wave = 1 + 0.05 * std::sin(7 * a + i);
            p.push_back(float(r * wave * std::cos(a)));
            p.push_back(float(r * wave * std::sin(a)));
            p.push_back(0);
        }
        d.polylines.push_back(std::move(p));
        d.colours.push_back(palette[i % 3]);
    }
    return d;
}

long fileSize(const char* path)
{
    struct stat st{};
    return stat(path, &st) == 0 ? long(st.st_size) : -1;
}

void setUpPlot()
{
    TsPlotParam& s = TgPlotParam;
    s = {};
    s.paperWidth = kPaperW;
    s.paperHeight = kPaperH;
    s.unitScale = s.penWidthFactor = s.dashFactor = 1;
    for (double& w : s.penWidths)
        w = 0.25;
    for (int i = 0; i < 33; ++i)
        s.penMap[i] = i;
    s.arcStep = 5;
    // The plot line types as the line-style file defines them.
    for (int i = 0; i < 16; ++i)
        TqStrCpy(s.lineTypes[i], YkDispPubVars::get(nullptr).plotLineStyles[i], sizeof s.lineTypes[i]);
    TsColorEnv& env = TgColorEnv;
    env.count = 3;
    env.palette[1] = {255, 0, 0};
    env.palette[2] = {0, 0, 255};
    env.palette[3] = {0, 128, 0};
    // The active view on the paper in millimetres, y up.
    diSetVu(0);
    DspSetVu();
    diPrintActiveViewSetup(int(kPaperW), int(kPaperH));
    DspView& v = *YkDispPubVars::get(nullptr).curView;
    v.centreY = float(kPaperH) - v.centreY;
    v.yScale = -v.yScale;
}

double plotLibrary(const Drawing& d)
{
    const double t0 = bench::nowMs();
    if (d_eps_open("library.eps", &TgPlotParam) != 0)
        return -1;
    diSetDspDev(DISP_DEV_EPS);
    for (size_t i = 0; i < d.polylines.size(); ++i) {
        const std::vector<float>& p = d.polylines[i];
        _Dpline3 r{{0, d.colours[i], 0, 1}, 1, kSegments + 1, {-100, -100, 0}, {100, 100, 0}, p.data()};
        drPline3(0, &r);
    }
    diSetDspDev(DISP_DEV_SCREEN);
    d_eps_close();
    return bench::nowMs() - t0;
}

// The GL projection that puts the model where the library's view does.
void glView()
{
    const DspView& v = *YkDispPubVars::get(nullptr).curView;
    glViewport(0, 0, kPageW, kPageH);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double left = -v.centreX / v.xScale, right = (kPaperW - v.centreX) / v.xScale;
    const double bottom = v.centreY / v.yScale, top = (v.centreY - kPaperH) / v.yScale;
    glOrtho(left, right, bottom < top ? bottom : top, bottom < top ? top : bottom, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// The drawing in fixed-function GL, which gl2ps's feedback needs: no
// program of the library's and none of its switches reach it.
void drawGl(const Drawing& d)
{
    bench::PlainGlState state;
    glUseProgram(0);
    glBindVertexArray(0);
    glDisable(GL_DEPTH_TEST);
    glLineWidth(1);
    for (size_t i = 0; i < d.polylines.size(); ++i) {
        glColor3ub(d.colours[i].r, d.colours[i].g, d.colours[i].b);
        glBegin(GL_LINE_STRIP);
        const std::vector<float>& p = d.polylines[i];
        for (size_t k = 0; k < p.size(); k += 3)
            glVertex3f(p[k], p[k + 1], p[k + 2]);
        glEnd();
    }
}

double plotGl2ps(const Drawing& d)
{
    const double t0 = bench::nowMs();
    FILE* f = std::fopen("gl2ps.eps", "wb");
    if (!f)
        return -1;
    glView();
    GLint viewport[4] = {0, 0, kPageW, kPageH};
    GLint state = GL2PS_OVERFLOW;
    for (GLint buffer = 1 << 22; state == GL2PS_OVERFLOW; buffer *= 2) {
        gl2psBeginPage("bench", "morvel bench", viewport, GL2PS_EPS, GL2PS_NO_SORT,
                       GL2PS_SIMPLE_LINE_OFFSET | GL2PS_NO_BLENDING, GL_RGBA, 0, nullptr, 0, 0, 0, buffer, f,
                       "gl2ps.eps");
        gl2psLineWidth(0.25f * 72 / 25.4f);
        drawGl(d);
        state = gl2psEndPage();
    }
    std::fclose(f);
    return bench::nowMs() - t0;
}

double drawPlain(const Drawing& d)
{
    const double t0 = bench::nowMs();
    glView();
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    drawGl(d);
    glFinish();
    return bench::nowMs() - t0;
}

// The share of an A4 page at 72 dpi that Ghostscript inks for an EPS file
// (an independent reader's picture of the plot), -1 when it cannot.
double inkedShare(const char* eps)
{
    const std::string ppm = std::string(eps) + ".ppm";
    const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r72 -g" + std::to_string(kPageW) +
                                "x" + std::to_string(kPageH) + " -sOutputFile=" + ppm + " " + eps;
    if (std::system(command.c_str()) != 0)
        return -1;
    FILE* f = std::fopen(ppm.c_str(), "rb");
    if (!f)
        return -1;
    // The header's numbers, stepping over Ghostscript's comment lines.
    const auto number = [f] {
        int c = std::fgetc(f);
        while (c == '#' || std::isspace(c)) {
            if (c == '#')
                while (c != '\n' && c != EOF)
                    c = std::fgetc(f);
            c = std::fgetc(f);
        }
        int n = 0;
        for (; std::isdigit(c); c = std::fgetc(f))
            n = 10 * n + (c - '0');
        return n;
    };
    std::vector<uint8_t> px;
    const bool p6 = std::fgetc(f) == 'P' && std::fgetc(f) == '6';
    const int w = p6 ? number() : 0, h = p6 ? number() : 0, max = p6 ? number() : 0;
    if (w == kPageW && h == kPageH && max == 255) {
        px.resize(size_t(w) * size_t(h) * 3);
        if (std::fread(px.data(), 1, px.size(), f) != px.size())
            px.clear();
    }
    std::fclose(f);
    const uint8_t white[3] = {255, 255, 255};
    return px.empty() ? -1 : bench::coverage(px.data(), px.size() / 3, 3, white);
}

}  // namespace

int main(int argc, char** argv)
{
    kPolylines = int(bench::option(argc, argv, "polylines", kPolylines));
    const int rounds = int(bench::option(argc, argv, "rounds", 5));
    const bench::Headless headless = bench::startHeadless("eps_plot_bench", kPageW, kPageH);
    const Drawing d = makeDrawing();
    setUpPlot();
    // The pictures first: Ghostscript's renders of both plots, and the GL
    // frame of the plain draw, cover the same share of the page.
    plotLibrary(d);
    plotGl2ps(d);
    drawPlain(d);
    const uint8_t white[3] = {255, 255, 255};
    const double glCover = bench::coverage(0, 0, kPageW, kPageH, white);
    const double libraryCover = inkedShare("library.eps"), gl2psCover = inkedShare("gl2ps.eps");
    bench::requireSameCoverage("PostScript device against gl2ps", libraryCover, gl2psCover);
    bench::requireSameCoverage("PostScript device against the plain GL frame", libraryCover, glCover);
    const std::vector<double> t =
        bench::alternate(rounds, {[&] { return plotLibrary(d); }, [&] { return plotGl2ps(d); },
                                  [&] { return drawPlain(d); }});
    std::printf("EPS plot of %d segments, median of %d rounds\n", kPolylines * kSegments, rounds);
    std::printf("  road               %9s     %9s        %s\n", "time", "file", "coverage of the page");
    std::printf("  PostScript device  %9.1f ms  %9ld bytes  %6.2f %% (Ghostscript)\n", t[0], fileSize("library.eps"),
                100 * libraryCover);
    std::printf("  gl2ps (feedback)   %9.1f ms  %9ld bytes  %6.2f %% (Ghostscript)\n", t[1], fileSize("gl2ps.eps"),
                100 * gl2psCover);
    std::printf("  plain GL draw      %9.1f ms  %15s  %6.2f %% (GL frame)\n", t[2], "", 100 * glCover);
    std::printf("  device / gl2ps: time %.2f, size %.2f\n", bench::ratio(t[0], t[1]),
                bench::ratio(double(fileSize("library.eps")), double(fileSize("gl2ps.eps"))));
    std::printf("Peak resident memory of the run: %.1f MB\n", bench::peakMb());
    bench::stopHeadless(headless);
    return 0;
}
