// The numbered error log: one line per entry to stderr or the configured
// log file, and an in-memory history for hosts and tests.
#include "catalogues.h"

#include <morvel/core.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace {

// A process that logs for days must not grow by its log: the history keeps
// the newest entries only.
constexpr size_t kHistoryKept = TQ_ERR_HISTORY_KEPT;

struct LogState {
    std::deque<std::pair<int, int>> history;
    // Entries since the last TqErrDisplay. Unlike the history it has no bound, so it can exceed
    // the number of entries kept.
    int sinceDisplay = 0;
    // Null while entries go to stderr, which is never stored here and so never closed.
    FILE* file = nullptr;
    std::string filePath;
};

LogState& state()
{
    static LogState s;
    return s;
}

// The stream the next entry goes to: the file "Tq.ErrorLog" names, kept open
// while the key names it, else stderr.
FILE* logStream()
{
    LogState& s = state();
    char path[4096];
    // The key is looked up for each entry, so a changed setting takes effect with the next one.
    if (TqConfigString("Tq.ErrorLog", sizeof path, path) != 0 || TqStrIsBlank(path)) {
        if (s.file) {
            std::fclose(s.file);
            s.file = nullptr;
            s.filePath.clear();
        }
        return stderr;
    }
    if (s.file && s.filePath == path)
        return s.file;
    if (s.file)
        std::fclose(s.file);
    s.file = std::fopen(path, "a");
    // After a failed open both fields are empty: this entry goes to stderr and the next one tries
    // the file again.
    s.filePath = s.file ? path : "";
    return s.file ? s.file : stderr;
}

// The common end of all the logging calls. An unknown handle is still recorded and written, and
// only the return value of 1 tells the caller.
int logEntry(int handle, int number, const char* text)
{
    const char* name = TqErrCatalogName(handle);
    const bool known = *name != '\0';
    LogState& s = state();
    if (s.history.size() == kHistoryKept)
        s.history.pop_front();
    s.history.emplace_back(handle, number);
    ++s.sinceDisplay;

    // With the catalogue text "Disk full" for number 7 and the detail "a.txt", the line reads
    // "Tools.ALERT 7: Disk full: a.txt". For an unknown handle 5 it is "catalogue#5 7: a.txt".
    std::string line = known ? name : "catalogue#" + std::to_string(handle);
    line += ' ';
    line += std::to_string(number);
    line += ':';
    const char* entry = TqMsg(handle, number);
    if (*entry) {
        line += ' ';
        line += entry;
    }
    if (text && *text) {
        line += *entry ? ": " : " ";
        line += text;
    }
    line += '\n';
    FILE* out = logStream();
    std::fputs(line.c_str(), out);
    // Flushed per entry, so that the line is not left in the buffer if the process dies.
    std::fflush(out);
    return known ? 0 : 1;
}

} // namespace

int TqErrLogNum(int handle, int number, const char* text, int)
{
    return logEntry(handle, number, text);
}

int TqErrLogFmt(int handle, int number, const char* format, int flags, ...)
{
    std::string text;
    if (format) {
        va_list args, again;
        va_start(args, flags);
        // The measuring call uses up args, so the formatting call needs its own copy.
        va_copy(again, args);
        const int n = std::vsnprintf(nullptr, 0, format, args);
        if (n > 0) {
            // One extra byte for the terminator vsnprintf writes, dropped again afterwards. A
            // format that fails or yields nothing logs an empty text.
            text.resize(static_cast<size_t>(n) + 1);
            std::vsnprintf(text.data(), text.size(), format, again);
            text.resize(static_cast<size_t>(n));
        }
        va_end(again);
        va_end(args);
    }
    return logEntry(handle, number, text.c_str());
}

// Logs against the tools catalogue with a detail such as "warning: message - text"; a kind other
// than 1 counts as an error.
int TqErrLogMsg(int number, int kind, const char* text, int, const char* message)
{
    std::string full = kind == 1 ? "warning" : "error";
    if (message && *message) {
        full += ": ";
        full += message;
    }
    if (text && *text) {
        full += " - ";
        full += text;
    }
    return logEntry(TqToolsErrID(), number, full.c_str());
}

int TqErrLogSys(const char* name, const char* text, int)
{
    // errno first: everything after may change it.
    const int err = errno;
    std::string full = name ? name : "";
    full += ": ";
    full += err ? std::strerror(err) : "unknown error";
    if (text && *text) {
        full += " - ";
        full += text;
    }
    return logEntry(TqToolsErrID(), TQ_TOOLS_SYSTEM_ERROR, full.c_str());
}

// Returns how many entries were logged since the previous call and restarts that count. The
// history is left alone.
int TqErrDisplay()
{
    LogState& s = state();
    std::fflush(s.file ? s.file : stderr);
    const int n = s.sinceDisplay;
    s.sinceDisplay = 0;
    return n;
}

int TqErrHistoryCount()
{
    return static_cast<int>(state().history.size());
}

// Index 0 is the oldest entry kept, so once the history is full each new entry shifts the indices
// down by one. Either output may be null.
int TqErrHistoryGet(int index, int* handle, int* number)
{
    const auto& history = state().history;
    if (index < 0 || static_cast<size_t>(index) >= history.size())
        return 1;
    if (handle)
        *handle = history[index].first;
    if (number)
        *number = history[index].second;
    return 0;
}

// Forgets the entries in memory only; lines already written stay.
void TqErrHistoryClear()
{
    state().history.clear();
    state().sinceDisplay = 0;
}
