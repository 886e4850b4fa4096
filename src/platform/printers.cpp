// Printers: the configured list, else the destinations of a running CUPS
// server; their papers, bins and device modes, and printer device contexts
// with the page geometry a plot device asks of them.
#include "platform_internal.h"

#include <morvel/core.h>

#include <cups/cups.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <locale.h>
#include <memory>
#include <string>
#include <vector>

using namespace morvel::platform;

namespace {

constexpr double kMmPerInch = 25.4;
// Stands in when a printer names no usable resolution. It must stay above zero, since
// printerPage() divides by the resolution it ends up with.
constexpr int kDefaultResolution = 600;
// Codes of papers that match no standard size, as drivers number their own.
constexpr int kFirstDriverPaper = PL_PAPER_USER + 1;

// A row of the built-in table. Sizes are in the same tenths of a millimetre as Paper and the
// device mode, so they pass between the three without conversion.
struct PaperKind {
    int code;
    const char* name;
    int width, length; // tenths of a millimetre, portrait
};

// The standard set: what a configured printer offers unless it says.
constexpr PaperKind kPapers[] = {
    {PL_PAPER_A4, "A4", 2100, 2970},         {PL_PAPER_LETTER, "Letter", 2159, 2794},
    {PL_PAPER_A3, "A3", 2970, 4200},         {PL_PAPER_A5, "A5", 1480, 2100},
    {PL_PAPER_A2, "A2", 4200, 5940},         {PL_PAPER_LEGAL, "Legal", 2159, 3556},
    {PL_PAPER_TABLOID, "Tabloid", 2794, 4318}, {PL_PAPER_LEDGER, "Ledger", 4318, 2794},
    {PL_PAPER_EXECUTIVE, "Executive", 1841, 2667}, {PL_PAPER_B4, "B4 (JIS)", 2570, 3640},
    {PL_PAPER_B5, "B5 (JIS)", 1820, 2570},
};

struct BinKind {
    int code;
    const char* name;
};

// Used only to name bin codes. A configured printer without a bin list gets the automatic bin
// alone, not this whole set.
constexpr BinKind kBins[] = {
    {PL_BIN_UPPER, "Upper"},       {PL_BIN_LOWER, "Lower"},       {PL_BIN_MIDDLE, "Middle"},
    {PL_BIN_MANUAL, "Manual"},     {PL_BIN_ENVELOPE, "Envelope"}, {PL_BIN_AUTO, "Automatic"},
    {PL_BIN_CASSETTE, "Cassette"},
};

// A paper one printer offers, in tenths of a millimetre. The name is an owned string because a
// CUPS media name lives in a local record that is gone after each turn of the loop in cupsMedia().
struct Paper {
    int code;
    std::string name;
    int width, length;
};

struct Bin {
    int code;
    std::string name;
};

// One printer with everything the queries below need. The order of papers and bins matters:
// defaultMode() takes the first of each as the printer's default.
struct Printer {
    PlPrinterInfo info{};
    std::vector<Paper> papers;
    std::vector<Bin> bins;
};

// A bounded copy that leaves the field empty rather than cut: a cut name
// would name another printer.
void copyWhole(char (&field)[kPlPrinterNameSize], const std::string& text)
{
    field[0] = '\0';
    // Strictly less, so that the terminating null always fits. Text as long as the field already
    // counts as too long and leaves it empty.
    if (text.size() < sizeof field)
        std::memcpy(field, text.c_str(), text.size() + 1);
}

// A missing key and a key set to nothing both answer an empty string; `present` tells them apart.
// Callers need that where an empty list means "none" and a missing one means "the standard set".
std::string configText(const std::string& key, bool* present = nullptr)
{
    char buffer[4096];
    const bool found = TqConfigString(key.c_str(), sizeof buffer, buffer) == 0;
    if (present)
        *present = found;
    return found ? buffer : "";
}

// Whole numbers of a comma- or blank-separated text; anything else is left out.
std::vector<double> numbersOf(const std::string& text)
{
    std::vector<double> out;
    const char* p = text.c_str();
    while (*p) {
        if (*p == ',' || std::isspace(static_cast<unsigned char>(*p))) {
            ++p;
            continue;
        }
        char* end = nullptr;
        const double v = std::strtod(p, &end);
        // No number starts here, so step over one character; without the step the loop would never
        // end. "12, abc 5" gives 12 and 5.
        if (end == p) {
            ++p;
            continue;
        }
        // strtod() also accepts the words for infinity and not-a-number. They are dropped here,
        // but the text is still consumed below.
        if (std::isfinite(v))
            out.push_back(v);
        p = end;
    }
    return out;
}

// Null for a code outside the table, which includes the codes cupsMedia() hands out from
// kFirstDriverPaper on; those can be resolved only through the printer's own list.
const PaperKind* standardPaper(int code)
{
    for (const PaperKind& k : kPapers)
        if (k.code == code)
            return &k;
    return nullptr;
}

// Gives a name for any code, so a configured bin outside the table is still offered: a code of 300
// that the table lacks becomes "Bin 300".
std::string binName(int code)
{
    for (const BinKind& k : kBins)
        if (k.code == code)
            return k.name;
    return "Bin " + std::to_string(code);
}

// Builds printer `n` from its own group of keys, so printer 2 reads "Tq.Printer2.Port",
// "Tq.Printer2.Papers" and so on. Each missing or unusable key leaves a default, so a printer
// given by name alone is complete.
Printer configuredPrinter(int n, const std::string& name)
{
    const std::string key = "Tq.Printer" + std::to_string(n);
    Printer p;
    copyWhole(p.info.name, name);
    copyWhole(p.info.port, configText(key + ".Port"));
    copyWhole(p.info.driver, configText(key + ".Driver"));
    copyWhole(p.info.server, configText(key + ".Server"));
    copyWhole(p.info.share, configText(key + ".Share"));
    int v = 0;
    if (TqConfigInt((key + ".Status").c_str(), &v) == 0)
        p.info.status = static_cast<unsigned>(v);
    p.info.resolution = kDefaultResolution;
    // An out-of-range value is ignored, not clamped, and leaves the default. The upper bound also
    // keeps the value within the 16-bit fields defaultMode() copies it to.
    if (TqConfigInt((key + ".Resolution").c_str(), &v) == 0 && v > 0 && v <= 9600)
        p.info.resolution = v;
    // Millimetres, in the order left, top, right, bottom as printerPage() reads them. Fewer than
    // four numbers leave the rest at zero, extra ones are ignored, and negative ones become zero.
    const std::vector<double> margins = numbersOf(configText(key + ".Margins"));
    for (size_t i = 0; i < 4 && i < margins.size(); ++i)
        p.info.margins[i] = std::max(0.0, margins[i]);

    bool present = false;
    const std::string papers = configText(key + ".Papers", &present);
    // A list that is present replaces the standard set even when it is empty or names no known
    // paper. The printer then has no papers, and defaultMode() falls back to A4. Papers keep the
    // order of the key, so the first one written is the default.
    if (present) {
        for (double c : numbersOf(papers))
            if (const PaperKind* k = standardPaper(int(c)))
                p.papers.push_back({k->code, k->name, k->width, k->length});
    } else {
        for (const PaperKind& k : kPapers)
            p.papers.push_back({k.code, k.name, k.width, k.length});
    }
    const std::string bins = configText(key + ".Bins", &present);
    if (present) {
        // Bin codes end up in a signed 16-bit field of the device mode, hence the upper bound.
        for (double c : numbersOf(bins))
            if (c >= 1 && c <= 0x7fff)
                p.bins.push_back({int(c), binName(int(c))});
    } else {
        p.bins.push_back({PL_BIN_AUTO, binName(PL_BIN_AUTO)});
    }
    return p;
}

// ---- CUPS ---------------------------------------------------------------------

unsigned cupsStatus(const char* state)
{
    // The status bits of a paused printer and a busy one.
    constexpr unsigned kPaused = 0x1, kBusy = 0x200;
    if (!state)
        return 0;
    // IPP numbers the printer states 3 for idle, 4 for processing and 5 for stopped, and CUPS
    // passes them as option text. An idle or unknown state sets no bits.
    if (std::strcmp(state, "5") == 0)
        return kPaused;
    if (std::strcmp(state, "4") == 0)
        return kBusy;
    return 0;
}

// Fills in the papers and the default resolution by asking the queue itself. When the queue gives
// no details, the printer keeps an empty paper list and the resolution the caller set beforehand.
void cupsMedia(cups_dest_t* dest, Printer& p)
{
    cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
    if (!info)
        return;
    const int count = cupsGetDestMediaCount(CUPS_HTTP_DEFAULT, dest, info, 0);
    // Counts up only for papers that match no standard size, so the codes are unique within one
    // printer. They follow the order in which CUPS lists the media, and the same code can mean
    // another paper on another printer.
    int driverCode = kFirstDriverPaper;
    for (int i = 0; i < count; ++i) {
        cups_size_t size{};
        if (!cupsGetDestMediaByIndex(CUPS_HTTP_DEFAULT, dest, info, i, 0, &size))
            continue;
        // CUPS gives hundredths of a millimetre.
        const int w = (size.width + 5) / 10, l = (size.length + 5) / 10;
        const PaperKind* match = nullptr;
        // A match allows 1 mm on either side, and both sides must agree. A width of 20990
        // hundredths rounds to 2099 tenths, one away from A4's 2100. Orientation counts too, which
        // keeps Tabloid and Ledger apart.
        for (const PaperKind& k : kPapers)
            if (std::abs(k.width - w) <= 10 && std::abs(k.length - l) <= 10)
                match = &k;
        // A standard paper has its standard size: PostScript points round
        // A4 to 209.9 mm, and the same code would give two pages.
        if (match)
            p.papers.push_back({match->code, match->name, match->width, match->length});
        else
            p.papers.push_back({driverCode++, size.media, w, l});
    }
    ipp_attribute_t* res = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution");
    if (res) {
        ipp_res_t units = IPP_RES_PER_INCH;
        int y = 0;
        int x = ippGetResolution(res, 0, &y, &units);
        // Brought to dots per inch, the unit used everywhere else here: 236 per centimetre gives
        // 599.
        if (units == IPP_RES_PER_CM)
            x = int(std::lround(x * 2.54));
        if (x > 0)
            p.info.resolution = x;
    }
    cupsFreeDestInfo(info);
}

// The destinations of the CUPS server; none, quietly, when no server runs.
std::vector<Printer> cupsPrinters()
{
    std::vector<Printer> out;
    cups_dest_t* dests = nullptr;
    const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    for (int i = 0; i < n; ++i) {
        cups_dest_t* d = &dests[i];
        // An instance is a saved set of options for a queue that is also listed under its plain
        // name, so taking both would list the printer twice.
        if (d->instance)
            continue;
        Printer p;
        copyWhole(p.info.name, d->name ? d->name : "");
        const char* uri = cupsGetOption("device-uri", d->num_options, d->options);
        copyWhole(p.info.port, uri ? uri : "cups");
        // A queue of another server: ipp://server[:port]/printers/queue.
        if (uri && (std::strncmp(uri, "ipp://", 6) == 0 || std::strncmp(uri, "ipps://", 7) == 0)) {
            const std::string u = uri;
            const size_t host = u.find("//") + 2, path = u.find('/', host), queue = u.rfind('/');
            // The path needs a second slash for the queue name to stand apart from the host. With
            // host "srv", port 631 and path "/printers/q1", the server is "srv" and the share
            // "q1". A path with a single slash leaves both fields empty.
            if (path != std::string::npos && queue > path) {
                copyWhole(p.info.server, u.substr(host, u.find_first_of(":/", host) - host));
                copyWhole(p.info.share, u.substr(queue + 1));
            }
        }
        const char* model = cupsGetOption("printer-make-and-model", d->num_options, d->options);
        copyWhole(p.info.driver, model ? model : "");
        p.info.status = cupsStatus(cupsGetOption("printer-state", d->num_options, d->options));
        // Set before cupsMedia(), which overwrites it only when the queue reports a resolution.
        p.info.resolution = kDefaultResolution;
        cupsMedia(d, p);
        p.bins.push_back({PL_BIN_AUTO, binName(PL_BIN_AUTO)});
        out.push_back(std::move(p));
    }
    // Everything taken from the destinations has been copied into the printers by now; `uri`,
    // `model` and `d` point into this array and must not be used after it is freed.
    cupsFreeDests(n, dests);
    return out;
}

using PrinterList = std::shared_ptr<const std::vector<Printer>>;

// The configured list, kept while the configuration stays as it was: it is
// worked out from many keys a printer, and a host may configure thousands.
// The server's queues change without the configuration, so they are asked
// for each time.
struct ConfiguredPrinters {
    uint64_t generation = 0;
    PrinterList list;  // null until made
};

// Allocated once and never deleted, so the list stays usable while other static objects are being
// destroyed at exit.
ConfiguredPrinters& configuredPrinters()
{
    static ConfiguredPrinters* kept = new ConfiguredPrinters;  // lives with the process
    return *kept;
}

// The one source of printers for the queries below. Callers hold the returned pointer while they
// read: a later call may replace the kept list, but the old one lives until its last holder lets
// go. An empty configured list is kept as well, and each call then asks CUPS anew.
PrinterList printers()
{
    ConfiguredPrinters& kept = configuredPrinters();
    // Read before the keys, so that a change made while the list is being built leaves an older
    // number behind and the next call builds it again.
    const uint64_t generation = TqConfigGeneration();
    if (!kept.list || kept.generation != generation) {
        auto made = std::make_shared<std::vector<Printer>>();
        // Numbering starts at 1 and stops at the first missing key: with 1, 2 and 4 configured,
        // printer 4 is not seen. A key that is present but empty does not stop the count.
        for (int n = 1;; ++n) {
            bool present = false;
            const std::string name = configText("Tq.Printer" + std::to_string(n), &present);
            if (!present)
                break;
            made->push_back(configuredPrinter(n, name));
        }
        kept.list = std::move(made);
        kept.generation = generation;
    }
    const PrinterList list = kept.list;
    if (list->empty())
        return std::make_shared<const std::vector<Printer>>(cupsPrinters());
    return list;
}

// Matches the exact name, case included, and the first of two equal names wins. The printer is
// copied out, so the result does not depend on the list staying alive. An empty name is refused
// because copyWhole() leaves an over-long name empty, and such a printer must not be found by it.
bool findPrinter(const char* name, Printer& out)
{
    if (!name || !*name)
        return false;
    const PrinterList list = printers();
    for (const Printer& p : *list)
        if (std::strcmp(p.info.name, name) == 0) {
            out = p;
            return true;
        }
    return false;
}

// The page of a device mode on a printer, in tenths of a millimetre as the
// sheet lies (landscape turns it).
void pageOf(const Printer& p, const PlDevMode& m, int& width, int& length)
{
    // A4, the answer when neither the mode nor any table gives a size.
    width = 2100;
    length = 2970;
    // The mode's own width and length count only for a user-defined paper or when no paper code is
    // marked as set. Both must be positive; one alone is not combined with a default for the
    // other.
    if (m.dmPaperSize == PL_PAPER_USER || !(m.dmFields & PL_DM_PAPERSIZE)) {
        if (m.dmPaperWidth > 0 && m.dmPaperLength > 0) {
            width = m.dmPaperWidth;
            length = m.dmPaperLength;
        }
    } else {
        bool found = false;
        // The printer's list comes first because driver codes exist only there. The standard table
        // then covers a standard paper the printer does not list.
        for (const Paper& paper : p.papers)
            if (paper.code == m.dmPaperSize) {
                width = paper.width;
                length = paper.length;
                found = true;
                break;
            }
        if (!found)
            if (const PaperKind* k = standardPaper(m.dmPaperSize)) {
                width = k->width;
                length = k->length;
            }
    }
    // Turned last, so every source of the size above can give it upright: A4 becomes 2970 by 2100.
    if (m.dmOrientation == 2)
        std::swap(width, length);
}

// The complete mode of a printer before a caller has a say: upright, one copy, first paper, first
// bin. Every field mergeMode() may leave alone has a usable value from here.
PlDevMode defaultMode(const Printer& p)
{
    PlDevMode m{};
    TqStrCpy(m.dmDeviceName, p.info.name, sizeof m.dmDeviceName);
    m.dmSize = sizeof(PlDevMode);
    m.dmFields = PL_DM_ORIENTATION | PL_DM_PAPERSIZE | PL_DM_COPIES | PL_DM_DEFAULTSOURCE |
                 PL_DM_PRINTQUALITY | PL_DM_COLOR | PL_DM_YRESOLUTION;
    m.dmOrientation = 1;
    m.dmPaperSize = int16_t(p.papers.empty() ? int(PL_PAPER_A4) : p.papers.front().code);
    const PaperKind* k = standardPaper(m.dmPaperSize);
    m.dmPaperWidth = int16_t(k ? k->width : 2100);
    m.dmPaperLength = int16_t(k ? k->length : 2970);
    m.dmCopies = 1;
    m.dmDefaultSource = int16_t(p.bins.empty() ? int(PL_BIN_AUTO) : p.bins.front().code);
    m.dmPrintQuality = int16_t(p.info.resolution);
    m.dmYResolution = int16_t(p.info.resolution);
    m.dmColor = 2;
    return m;
}

// The fields a caller's record names replace the printer's.
void mergeMode(PlDevMode& m, const PlDevMode& in)
{
    const uint32_t f = in.dmFields;
    // Orientation and colour are brought to one of their two values, so later code need not deal
    // with others.
    if (f & PL_DM_ORIENTATION)
        m.dmOrientation = in.dmOrientation == 2 ? 2 : 1;
    if (f & PL_DM_PAPERSIZE)
        m.dmPaperSize = in.dmPaperSize;
    if (f & PL_DM_PAPERLENGTH)
        m.dmPaperLength = in.dmPaperLength;
    if (f & PL_DM_PAPERWIDTH)
        m.dmPaperWidth = in.dmPaperWidth;
    if (f & PL_DM_COPIES)
        m.dmCopies = in.dmCopies;
    if (f & PL_DM_DEFAULTSOURCE)
        m.dmDefaultSource = in.dmDefaultSource;
    // Zero and negative qualities are passed over, and the printer's own resolution stays in
    // force.
    if ((f & PL_DM_PRINTQUALITY) && in.dmPrintQuality > 0)
        m.dmPrintQuality = in.dmPrintQuality;
    if ((f & PL_DM_YRESOLUTION) && in.dmYResolution > 0)
        m.dmYResolution = in.dmYResolution;
    if (f & PL_DM_COLOR)
        m.dmColor = in.dmColor == 1 ? 1 : 2;
    // Adds to the marks defaultMode() set and clears none. The paper code therefore stays marked,
    // and a caller who wants a size of its own must also name PL_PAPER_USER for pageOf() to use
    // it.
    m.dmFields |= f;
}

// Works out the sheet in pixels, takes the margins off, and turns what is left back into
// millimetres. A4 at 600 dpi is 4961 by 7016 pixels; margins of 5 mm take 118 pixels a side,
// leaving 4725 across, which is 200 mm.
PlDcPage printerPage(const Printer& p, const PlDevMode& m)
{
    int width = 0, length = 0;
    pageOf(p, m, width, length);
    const int dpiX = m.dmPrintQuality > 0 ? m.dmPrintQuality : p.info.resolution;
    const int dpiY = m.dmYResolution > 0 ? m.dmYResolution : dpiX;
    // Takes tenths of a millimetre, which is why the margins, kept in whole millimetres, are
    // multiplied by ten on the way in.
    auto px = [](double tenthsMm, int dpi) { return int(std::lround(tenthsMm / 10.0 / kMmPerInch * dpi)); };
    PlDcPage page;
    page.logPixelsX = dpiX;
    page.logPixelsY = dpiY;
    page.physicalWidth = px(width, dpiX);
    page.physicalHeight = px(length, dpiY);
    const double* mg = p.info.margins;
    page.offsetX = px(mg[0] * 10, dpiX);
    page.offsetY = px(mg[1] * 10, dpiY);
    // Margins wider than the sheet would give a zero or negative area; at least one pixel is kept,
    // so callers can divide by it.
    page.horzRes = std::max(1, page.physicalWidth - page.offsetX - px(mg[2] * 10, dpiX));
    page.vertRes = std::max(1, page.physicalHeight - page.offsetY - px(mg[3] * 10, dpiY));
    page.horzSize = std::max(1, int(std::lround(page.horzRes * kMmPerInch / dpiX)));
    page.vertSize = std::max(1, int(std::lround(page.vertRes * kMmPerInch / dpiY)));
    return page;
}

// Makes the context and registers it, which every later call needs before it accepts the handle.
PlDc* printerDc(const PlDcPage& page)
{
    auto* dc = new PlDc;
    dc->kind = PL_DC_PRINTER;
    dc->page = page;
    // A display information context fills in no physical size, so its printable area, the whole
    // screen, stands in.
    dc->width = page.physicalWidth > 0 ? page.physicalWidth : page.horzRes;
    dc->height = page.physicalHeight > 0 ? page.physicalHeight : page.vertRes;
    registerDc(dc);
    return dc;
}

// The gate for the mapping and text calls below. The registry is asked before `kind` is read,
// because a stale handle must not be followed. On refusal the reason is left as the last error.
PlDc* printerContext(PlDc* dc)
{
    if (!isLiveDc(dc))
        return fail<PlDc*>(nullptr, "not a live device context");
    if (dc->kind != PL_DC_PRINTER && dc->kind != PL_DC_METAFILE)
        return fail<PlDc*>(nullptr, "not a printer or metafile context");
    return dc;
}

} // namespace

int PlPrinterCount()
{
    return int(printers()->size());
}

// Answers the full number of printers whatever the capacity, so a caller can pass null first to
// learn the size. At most `capacity` records are written.
int PlPrinterList(PlPrinterInfo* out, int capacity)
{
    const PrinterList kept = printers();
    const std::vector<Printer>& list = *kept;
    for (int i = 0; out && i < capacity && i < int(list.size()); ++i)
        out[i] = list[size_t(i)].info;
    return int(list.size());
}

// With CUPS queues each call asks the server again, so an index is good only as long as the queues
// stay the same; the name is the steadier key.
int PlPrinterGet(int index, PlPrinterInfo* out)
{
    if (!out || index < 0)
        return 1;
    const PrinterList list = printers();
    if (index >= int(list->size()))
        return 1;
    *out = (*list)[size_t(index)].info;
    return 0;
}

int PlPrinterFind(const char* name, PlPrinterInfo* out)
{
    Printer p;
    if (!out || !findPrinter(name, p))
        return fail(1, "no printer of that name");
    *out = p.info;
    return 0;
}

// Having no default is not a failure: the call answers 0 with a length of 0 and leaves `name`
// untouched. The length is set before the buffer is checked, so a caller whose buffer was too
// small learns what it needs.
int PlPrinterDefault(char* name, int size, int* length)
{
    if (!length)
        return 1;
    std::string found;
    const PrinterList kept = printers();
    const std::vector<Printer>& list = *kept;
    if (!configText("Tq.Printer1").empty() || !list.empty()) {
        // Of a configured list, only a listed name is the default.
        const std::string configured = configText("Tq.PrinterDefault");
        for (const Printer& p : list)
            if (!configured.empty() && configured == p.info.name)
                found = configured;
    }
    // The server's default is asked for only when the first configured name is empty or missing.
    // With a configured list and no matching default, the answer stays empty.
    if (found.empty() && configText("Tq.Printer1").empty()) {
        cups_dest_t* dests = nullptr;
        const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
        if (cups_dest_t* d = cupsGetDest(nullptr, nullptr, n, dests); d && d->name)
            found = d->name;
        cupsFreeDests(n, dests);
    }
    *length = int(found.size());
    if (found.empty())
        return 0;
    // The length leaves out the terminating null: a name of 6 characters needs a size of 7. On a
    // short buffer the name is emptied, not cut.
    if (!name || size < 1 || int(found.size()) > size - 1) {
        if (name && size > 0)
            name[0] = '\0';
        return 1;
    }
    std::memcpy(name, found.c_str(), found.size() + 1);
    return 0;
}

// Answers the number of entries the printer has, even with a null `out` or a smaller capacity, and
// -1 for an unknown printer or question. `capacity` counts entries, not bytes, and the caller's
// buffer must suit the element type of each case.
int PlPrinterCapabilities(const char* printer, int cap, void* out, int capacity)
{
    Printer p;
    if (!findPrinter(printer, p))
        return -1;
    const int papers = int(p.papers.size()), bins = int(p.bins.size());
    const int n = std::max(0, capacity);
    switch (cap) {
    case PL_DC_PAPERS:
        for (int i = 0; out && i < papers && i < n; ++i)
            static_cast<uint16_t*>(out)[i] = uint16_t(p.papers[size_t(i)].code);
        return papers;
    case PL_DC_PAPERSIZE:
        // Two 32-bit numbers a paper, width then length, so the buffer holds twice `capacity`
        // values.
        for (int i = 0; out && i < papers && i < n; ++i) {
            static_cast<int32_t*>(out)[2 * i] = p.papers[size_t(i)].width;
            static_cast<int32_t*>(out)[2 * i + 1] = p.papers[size_t(i)].length;
        }
        return papers;
    case PL_DC_PAPERNAMES:
        // Names lie in slots of fixed width, so entry i starts at i times kPlPaperNameSize however
        // short the names before it are.
        for (int i = 0; out && i < papers && i < n; ++i)
            TqStrCpy(static_cast<char*>(out) + i * kPlPaperNameSize, p.papers[size_t(i)].name.c_str(),
                     kPlPaperNameSize);
        return papers;
    case PL_DC_BINS:
        for (int i = 0; out && i < bins && i < n; ++i)
            static_cast<uint16_t*>(out)[i] = uint16_t(p.bins[size_t(i)].code);
        return bins;
    case PL_DC_BINNAMES:
        for (int i = 0; out && i < bins && i < n; ++i)
            TqStrCpy(static_cast<char*>(out) + i * kPlBinNameSize, p.bins[size_t(i)].name.c_str(),
                     kPlBinNameSize);
        return bins;
    default:
        return -1;
    }
}

// Knows the standard table only; papers a driver numbers itself are answered by
// PlPrinterCapabilities().
int PlPaperSize(int code, int* width, int* length)
{
    const PaperKind* k = standardPaper(code);
    if (!k || !width || !length)
        return 1;
    *width = k->width;
    *length = k->length;
    return 0;
}

int PlPrinterDocumentProperties(void*, const char* printer, PlDevMode* out, const PlDevMode* in, int mode)
{
    Printer p;
    if (!findPrinter(printer, p))
        return fail(-1, "no printer of that name");
    // Mode 0 asks for the record's size. The printer is looked up first, so an unknown name fails
    // here too.
    if (mode == 0)
        return int(sizeof(PlDevMode));
    if (!(mode & PL_DM_OUT_BUFFER))
        return PL_IDOK;
    if (!out || ((mode & PL_DM_IN_BUFFER) && !in))
        return fail(-1, "no device mode record");
    // Built in a local record and copied out at the end, so `in` and `out` may be the same record.
    PlDevMode m = defaultMode(p);
    if (mode & PL_DM_IN_BUFFER)
        mergeMode(m, *in);
    // Headless: the driver's dialog is confirmed as it stands.
    *out = m;
    return PL_IDOK;
}

HDC PlDcCreatePrinter(const char* driver, const char* device, const PlDevMode* mode)
{
    // Asks for the facts of the screen, not a printer: `device` and `mode` are not looked at, and
    // the physical size and offsets stay zero.
    if (driver && std::strcmp(driver, "DISPLAY") == 0) {
        PlDcPage page;
        PlScreenSize(&page.horzRes, &page.vertRes);
        PlScreenSizeMM(&page.horzSize, &page.vertSize);
        page.logPixelsX = page.logPixelsY = PlScreenDpi();
        return printerDc(page);
    }
    Printer p;
    if (!findPrinter(device, p))
        return fail<HDC>(nullptr, "no printer of that name");
    PlDevMode m = defaultMode(p);
    if (mode)
        mergeMode(m, *mode);
    return printerDc(printerPage(p, m));
}

// Any live context may be asked, not just a printer's. One whose page was never filled in answers
// zeros, as do a dead handle and an unknown index.
int PlDcCaps(HDC dc, int index)
{
    if (!isLiveDc(dc))
        return 0;
    const PlDcPage& g = dc->page;
    switch (index) {
    case PL_HORZSIZE: return g.horzSize;
    case PL_VERTSIZE: return g.vertSize;
    case PL_HORZRES: return g.horzRes;
    case PL_VERTRES: return g.vertRes;
    case PL_LOGPIXELSX: return g.logPixelsX;
    case PL_LOGPIXELSY: return g.logPixelsY;
    case PL_PHYSICALWIDTH: return g.physicalWidth;
    case PL_PHYSICALHEIGHT: return g.physicalHeight;
    case PL_PHYSICALOFFSETX: return g.offsetX;
    case PL_PHYSICALOFFSETY: return g.offsetY;
    default: return 0;
    }
}

// The returned depth names the level just saved, starting at 1, and can be handed to PlDcRestore()
// later. 0 means failure.
int PlDcSave(HDC dc)
{
    PlDc* d = printerContext(dc);
    if (!d)
        return 0;
    d->savedMappings.push_back(d->mapping);
    return int(d->savedMappings.size());
}

int PlDcRestore(HDC dc, int level)
{
    PlDc* d = printerContext(dc);
    if (!d)
        return 1;
    const int depth = int(d->savedMappings.size());
    // A negative level counts back from the newest. With three saved, -1 gives 3 and -3 gives 1,
    // while -4 gives 0 and is refused.
    const int target = level < 0 ? depth + level + 1 : level;
    if (level == 0 || target < 1 || target > depth)
        return fail(1, "no saved state at that level");
    d->mapping = d->savedMappings[size_t(target - 1)];
    // Drops the restored level and all saved after it, so each can be restored once. Restoring
    // level 1 of three leaves none.
    d->savedMappings.resize(size_t(target - 1));
    return 0;
}

int PlDcSetMapMode(HDC dc, int mode)
{
    PlDc* d = printerContext(dc);
    if (!d || (mode != PL_MM_TEXT && mode != PL_MM_ISOTROPIC && mode != PL_MM_ANISOTROPIC))
        return 1;
    d->mapping.mode = mode;
    return 0;
}

// A zero in either direction refuses the call and changes neither extent. Negative values are
// stored as given.
int PlDcSetWindowExt(HDC dc, int x, int y)
{
    PlDc* d = printerContext(dc);
    if (!d || x == 0 || y == 0)
        return 1;
    d->mapping.windowExtX = x;
    d->mapping.windowExtY = y;
    return 0;
}

int PlDcSetViewportExt(HDC dc, int x, int y)
{
    PlDc* d = printerContext(dc);
    if (!d || x == 0 || y == 0)
        return 1;
    d->mapping.viewportExtX = x;
    d->mapping.viewportExtY = y;
    return 0;
}

// Unlike the extents, an origin may be zero.
int PlDcSetViewportOrg(HDC dc, int x, int y)
{
    PlDc* d = printerContext(dc);
    if (!d)
        return 1;
    d->mapping.viewportOrgX = x;
    d->mapping.viewportOrgY = y;
    return 0;
}

int PlDcGetMapping(HDC dc, PlDcMapping* out)
{
    PlDc* d = printerContext(dc);
    if (!d || !out)
        return 1;
    *out = d->mapping;
    return 0;
}

// Keeps the text as a record instead of drawing it. The position is stored as passed, without the
// mapping applied, and PlDcRestore() does not take records back.
int PlDcTextOut(HDC dc, int x, int y, const char* text, int escapement, int align)
{
    PlDc* d = printerContext(dc);
    if (!d || !text)
        return 1;
    PlDcText t{x, y, escapement, align, {}};
    TqStrCpy(t.text, text, sizeof t.text);
    d->texts.push_back(t);
    return 0;
}

// Gives the records in the order they were written and answers their full number, so a null `out`
// serves to size the buffer.
int PlDcTextRecords(HDC dc, PlDcText* out, int capacity)
{
    PlDc* d = printerContext(dc);
    if (!d)
        return 0;
    for (int i = 0; out && i < capacity && i < int(d->texts.size()); ++i)
        out[i] = d->texts[size_t(i)];
    return int(d->texts.size());
}

int PlLocaleMeasuresInches()
{
    // The user's locale as the environment names it, whether or not the
    // process has set its own.
    if (locale_t loc = newlocale(LC_MEASUREMENT_MASK, "", nullptr)) {
        const char* m = nl_langinfo_l(_NL_MEASUREMENT_MEASUREMENT, loc);
        // The C library answers this item as a single byte, not as text: 1 for metric, 2 for US
        // measures.
        const int inches = m && m[0] == 2 ? 1 : 0;
        freelocale(loc);
        return inches;
    }
    // A locale that is not installed still names its territory.
    const char* name = nullptr;
    // The order in which the C library itself consults them; a variable set to nothing counts as
    // unset.
    for (const char* var : {"LC_ALL", "LC_MEASUREMENT", "LANG"})
        if (const char* v = std::getenv(var); v && *v) {
            name = v;
            break;
        }
    if (!name)
        return 0;
    const char* territory = std::strchr(name, '_');
    if (!territory)
        return 0;
    // Only the two letters after the underscore are compared, so "en_US.UTF-8" and "es_US" both
    // answer inches. A name without a territory, such as "C", has already answered 0.
    for (const char* inch : {"US", "LR", "MM"})
        if (std::strncmp(territory + 1, inch, 2) == 0)
            return 1;
    return 0;
}
