// What the benchmark programs share: command-line options, the clock,
// medians of alternating rounds and the process's resident memory.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// "--name value" or "--name=value" of the command line, else the default.
inline const char* text(int argc, char** argv, const char* name, const char* fallback)
{
    const size_t n = std::strlen(name);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--", 2) != 0 || std::strncmp(argv[i] + 2, name, n) != 0)
            continue;
        const char* rest = argv[i] + 2 + n;
        if (*rest == '=')
            return rest + 1;
        if (*rest == '\0' && i + 1 < argc)
            return argv[i + 1];
    }
    return fallback;
}

inline long option(int argc, char** argv, const char* name, long fallback)
{
    const char* value = text(argc, argv, name, nullptr);
    return value ? std::strtol(value, nullptr, 10) : fallback;
}

inline bool flag(int argc, char** argv, const char* name)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--", 2) == 0 && std::strcmp(argv[i] + 2, name) == 0)
            return true;
    return false;
}

inline double nowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}

// Runs every contender once a round, in turn, for the given rounds (one
// warm-up round first, not counted), and answers each one's median in ms.
inline std::vector<double> alternate(int rounds, const std::vector<std::function<double()>>& contenders)
{
    std::vector<std::vector<double>> times(contenders.size());
    for (int r = -1; r < rounds; ++r)
        for (size_t c = 0; c < contenders.size(); ++c) {
            const double t = contenders[c]();
            if (r >= 0)
                times[c].push_back(t);
        }
    std::vector<double> out;
    for (auto& t : times)
        out.push_back(median(t));
    return out;
}

inline long statusKb(const char* key)
{
    long kb = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        const size_t n = std::strlen(key);
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, key, n) == 0) {
                kb = std::strtol(line + n, nullptr, 10);
                break;
            }
        std::fclose(f);
    }
    return kb;
}

inline double residentMb() { return double(statusKb("VmRSS:")) / 1024.0; }
// The peak since the last resetPeak (or since the start).
inline double peakMb() { return double(statusKb("VmHWM:")) / 1024.0; }

// Starts a new peak from the current resident size (Linux 4.0 and later).
inline void resetPeak()
{
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

inline double ratio(double a, double b) { return b > 0 ? a / b : 0; }

}  // namespace bench
