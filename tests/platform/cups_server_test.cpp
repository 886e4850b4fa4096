// Printers from a real print server: a cupsd of the test's own, in a
// temporary folder with its own configuration and a Unix socket of its own,
// two queues added with lpadmin (one from a PPD with A4 and Letter at
// 600 dpi, one raw), one of them the default. No configured list, so the
// printer queries ask that server.
#include <morvel/core.h>
#include <morvel/platform.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr const char* kCupsd = "/usr/sbin/cupsd";
constexpr auto kStartLimit = std::chrono::seconds(20);

// A PostScript laser printer with two papers and one resolution. No
// packaged PPD small enough says exactly that, so the test has its own.
constexpr const char* kLaserPpd = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "MRVTEST.PPD"
*Manufacturer: "Morvel"
*Product: "(Morvel Test Laser)"
*ModelName: "Morvel Test Laser"
*ShortNickName: "Morvel Test Laser"
*NickName: "Morvel Test Laser 600"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*PageSize Letter/US Letter: "<</PageSize[612 792]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*PageRegion Letter/US Letter: "<</PageSize[612 792]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "18 36 577 806"
*ImageableArea Letter/US Letter: "18 36 594 756"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*PaperDimension Letter/US Letter: "612 792"
*OpenUI *Resolution/Resolution: PickOne
*OrderDependency: 10 AnySetup *Resolution
*DefaultResolution: 600dpi
*Resolution 600dpi/600 DPI: "<</HWResolution[600 600]>>setpagedevice"
*CloseUI: *Resolution
*DefaultFont: Courier
*Font Courier: Standard "(002.004S)" Standard ROM
)ppd";

void writeText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

std::string readText(const std::string& path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool accepts(const std::string& socketPath)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, socketPath.c_str(), sizeof addr.sun_path - 1);
    const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

// The server: started in the constructor, stopped in the destructor. When
// it cannot start, `why` says what went wrong.
class CupsServer {
public:
    CupsServer()
    {
        char folder[] = "/tmp/morvel-cups-XXXXXX";
        if (!mkdtemp(folder)) {
            why_ = std::string("mkdtemp: ") + std::strerror(errno);
            return;
        }
        root_ = folder;
        socket_ = root_ + "/cups.sock";
        if (access(kCupsd, X_OK) != 0) {
            why_ = std::string(kCupsd) + " is not installed (package cups-daemon, scripts/deps installs it)";
            return;
        }
        for (const char* sub : {"/cache", "/spool", "/state", "/log", "/ssl"})
            mkdir((root_ + sub).c_str(), 0755);
        // Every request allowed: the socket is the test's own.
        writeText(root_ + "/cupsd.conf", "LogLevel warn\n"
                                         "Listen " + socket_ + "\n"
                                         "Browsing No\n"
                                         "WebInterface No\n"
                                         "DefaultAuthType None\n"
                                         "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                         "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                         "    Allow all\n  </Limit>\n</Policy>\n");
        // Everything the server keeps stays in the folder; the queues print
        // to a file device.
        writeText(root_ + "/cups-files.conf", "ServerRoot " + root_ + "\n"
                                              "RequestRoot " + root_ + "/spool\n"
                                              "CacheDir " + root_ + "/cache\n"
                                              "StateDir " + root_ + "/state\n"
                                              "ErrorLog " + root_ + "/log/error_log\n"
                                              "AccessLog " + root_ + "/log/access_log\n"
                                              "PageLog " + root_ + "/log/page_log\n"
                                              "ServerKeychain " + root_ + "/ssl\n"
                                              "FileDevice Yes\n");
        pid_ = fork();
        if (pid_ == 0) {
            const std::string conf = root_ + "/cupsd.conf", files = root_ + "/cups-files.conf";
            const std::string out = root_ + "/log/stdout";
            if (std::freopen(out.c_str(), "w", stdout) && std::freopen(out.c_str(), "a", stderr))
                execl(kCupsd, kCupsd, "-f", "-c", conf.c_str(), "-s", files.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        if (pid_ < 0) {
            why_ = std::string("fork: ") + std::strerror(errno);
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                why_ = "cupsd ended at start-up: " + readText(root_ + "/log/stdout") +
                       readText(root_ + "/log/error_log");
                return;
            }
            if (accepts(socket_)) {
                running_ = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        why_ = "cupsd did not listen on its socket within the limit: " + readText(root_ + "/log/error_log");
    }

    ~CupsServer()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            int status = 0;
            while (waitpid(pid_, &status, WNOHANG) == 0) {
                if (std::chrono::steady_clock::now() > deadline) {
                    kill(pid_, SIGKILL);
                    waitpid(pid_, &status, 0);
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        if (!root_.empty())
            std::system(("rm -rf '" + root_ + "'").c_str());
    }
    CupsServer(const CupsServer&) = delete;
    CupsServer& operator=(const CupsServer&) = delete;

    bool running() const { return running_; }
    const std::string& why() const { return why_; }
    const std::string& socket() const { return socket_; }
    const std::string& root() const { return root_; }
    std::string errorLog() const { return readText(root_ + "/log/error_log"); }

    // A CUPS command line tool run against this server; its output and
    // whether it answered 0.
    bool run(const std::string& command, std::string* output = nullptr) const
    {
        const std::string out = root_ + "/log/command";
        const std::string line = "CUPS_SERVER='" + socket_ + "' " + command + " >'" + out + "' 2>&1";
        const bool ok = std::system(line.c_str()) == 0;
        if (output)
            *output = readText(out);
        return ok;
    }

private:
    std::string root_, socket_, why_;
    pid_t pid_ = -1;
    bool running_ = false;
};

TEST(CupsServerPrinters, QueuesOfARunningServerAreThePrinters)
{
    TqConfigClearAll();
    const CupsServer server;
    ASSERT_TRUE(server.running()) << server.why();
    // The library's CUPS client reads these at its first request.
    setenv("CUPS_SERVER", server.socket().c_str(), 1);
    unsetenv("LPDEST");
    unsetenv("PRINTER");
    setenv("HOME", server.root().c_str(), 1);  // no lpoptions of the user's

    const std::string ppd = server.root() + "/laser.ppd";
    writeText(ppd, kLaserPpd);
    std::string out;
    ASSERT_TRUE(server.run("lpadmin -p Laser -E -v file:///dev/null -P '" + ppd + "'", &out)) << out;
    ASSERT_TRUE(server.run("lpadmin -p Raw -E -v file:///dev/null", &out)) << out;
    ASSERT_TRUE(server.run("lpadmin -d Laser", &out)) << out;
    ASSERT_TRUE(server.run("cupsdisable Raw", &out)) << out;

    // The list: both queues, by name, with their device and model.
    ASSERT_EQ(PlPrinterCount(), 2) << server.errorLog();
    PlPrinterInfo list[4] = {};
    ASSERT_EQ(PlPrinterList(list, 4), 2);
    std::set<std::string> names{list[0].name, list[1].name};
    EXPECT_EQ(names, (std::set<std::string>{"Laser", "Raw"}));
    PlPrinterInfo laser{}, raw{};
    ASSERT_EQ(PlPrinterFind("Laser", &laser), 0);
    ASSERT_EQ(PlPrinterFind("Raw", &raw), 0);
    EXPECT_STREQ(laser.port, "file:///dev/null");
    EXPECT_STREQ(laser.driver, "Morvel Test Laser 600");
    EXPECT_STREQ(laser.server, "") << "a queue of this server";

    // The default.
    char name[64] = {};
    int length = -1;
    ASSERT_EQ(PlPrinterDefault(name, sizeof name, &length), 0);
    EXPECT_STREQ(name, "Laser");
    EXPECT_EQ(length, 5);

    // The papers of the PPD, as standard codes with their sizes.
    uint16_t codes[8] = {};
    ASSERT_EQ(PlPrinterCapabilities("Laser", PL_DC_PAPERS, codes, 8), 2);
    EXPECT_EQ(std::set<int>({codes[0], codes[1]}), (std::set<int>{PL_PAPER_A4, PL_PAPER_LETTER}));
    int32_t sizes[4] = {};
    ASSERT_EQ(PlPrinterCapabilities("Laser", PL_DC_PAPERSIZE, sizes, 2), 2);
    for (int i = 0; i < 2; ++i) {
        const bool a4 = codes[i] == PL_PAPER_A4;
        EXPECT_EQ(sizes[2 * i], a4 ? 2100 : 2159) << i;
        EXPECT_EQ(sizes[2 * i + 1], a4 ? 2970 : 2794) << i;
    }

    // The resolution, and a printer context of that page at it.
    EXPECT_EQ(laser.resolution, 600);
    PlDevMode mode{};
    mode.dmFields = PL_DM_PAPERSIZE;
    mode.dmPaperSize = PL_PAPER_A4;
    HDC dc = PlDcCreatePrinter("WINSPOOL", "Laser", &mode);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(PlDcCaps(dc, PL_LOGPIXELSX), 600);
    EXPECT_EQ(PlDcCaps(dc, PL_PHYSICALWIDTH), 4961);  // 210 mm at 600 dpi
    EXPECT_EQ(PlDcCaps(dc, PL_PHYSICALHEIGHT), 7016);
    PlDcDelete(dc);

    // The status: the enabled queue is ready, the disabled one paused.
    EXPECT_EQ(laser.status, 0u);
    EXPECT_EQ(raw.status, 1u);
    ASSERT_TRUE(server.run("cupsenable Raw", &out)) << out;
    ASSERT_EQ(PlPrinterFind("Raw", &raw), 0);
    EXPECT_EQ(raw.status, 0u) << "the server is asked again";

    // A queue removed from the server is gone from the list at once.
    ASSERT_TRUE(server.run("lpadmin -x Raw", &out)) << out;
    EXPECT_EQ(PlPrinterCount(), 1);
    EXPECT_NE(PlPrinterFind("Raw", &raw), 0);
}

}  // namespace
