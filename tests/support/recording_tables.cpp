/*
 * Swaps the device table, the event and host callbacks and the current device for logging ones
 * while a RecordingTables lives, and restores them in its destructor. The installed entries carry
 * no context argument, so they reach the object through gLive, which is why only one may exist.
 * Their calls end in record(), which logs the name and then runs onCall.
 */
#include "recording_tables.h"

#include <morvel/disp/vars.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>

namespace morvel::test {
namespace {

RecordingTables* gLive = nullptr;

template <typename F>
struct Recorder;
template <typename... A>
struct Recorder<int(A...)> {
    template <const char* Name>
    static int fn(A...)
    {
        if (gLive) gLive->record(Name);
        return 0;
    }
};

// A string literal cannot be a template argument, so each entry name gets a constant array whose
// address can be one.
#define MORVEL_ENTRY_NAME(name, type) constexpr char k_##name[] = #name;
MORVEL_DEV_TABLE_ENTRIES(MORVEL_ENTRY_NAME)
#undef MORVEL_ENTRY_NAME

int recordClearRect(int wholeWindow, int useImage, int gradient, _Dcolor color, const _Dcolor* corners)
{
    if (!gLive) return 0;
    // Stored before record() runs, so that onCall already finds the arguments. Only the corners
    // pointer is kept: the colours behind it stay the caller's.
    gLive->clearRects.push_back({wholeWindow, useImage, gradient, color, corners});
    gLive->record("clearRect");
    return 0;
}

int recordClear(int gradient, _Dcolor color, const _Dcolor* corners, int useImage)
{
    if (!gLive) return 0;
    gLive->clears.push_back({gradient, color, corners, useImage});
    gLive->record("clear");
    return 0;
}

int hostViewChanged()
{
    if (gLive) gLive->record("host.viewChanged");
    return 0;
}

int eventViewChanged()
{
    if (gLive) gLive->record("event.viewChanged");
    return 0;
}

}  // namespace

RecordingTables* recordingTables() { return gLive; }

RecordingTables::RecordingTables()
{
    if (gLive) {
        std::fprintf(stderr, "RecordingTables: only one may be alive\n");
        std::abort();
    }
    if (!TgDspPtrs.viewChanged) diDspPtrsInit();
    YkDispPubVars& v = YkDispPubVars::get(nullptr);
    savedDev_ = v.devTable;
    savedEvents_ = v.eventTable;
    savedDevice_ = v.curDevice;
    savedHostViewChanged_ = TgDspPtrs.viewChanged;
// Every entry first gets a recorder of its name alone; the two clear entries are replaced
// afterwards, since their arguments are kept too.
#define MORVEL_RECORD_ENTRY(name, type) v.devTable.name = Recorder<type>::template fn<k_##name>;
    MORVEL_DEV_TABLE_ENTRIES(MORVEL_RECORD_ENTRY)
#undef MORVEL_RECORD_ENTRY
    v.devTable.clearRect = recordClearRect;
    v.devTable.clear = recordClear;
    v.eventTable.viewChanged = eventViewChanged;
    v.curDevice = 0;
    TgDspPtrs.viewChanged = hostViewChanged;
    gLive = this;
}

RecordingTables::~RecordingTables()
{
    YkDispPubVars& v = YkDispPubVars::get(nullptr);
    v.devTable = savedDev_;
    v.eventTable = savedEvents_;
    v.curDevice = savedDevice_;
    TgDspPtrs.viewChanged = savedHostViewChanged_;
    gLive = nullptr;
}

int RecordingTables::count(const std::string& name) const
{
    return int(std::count(calls_.begin(), calls_.end(), name));
}

void RecordingTables::clear()
{
    calls_.clear();
    clearRects.clear();
    clears.clear();
}

void RecordingTables::unsetEventViewChanged()
{
    YkDispPubVars::get(nullptr).eventTable.viewChanged = nullptr;
}

void RecordingTables::record(const char* name)
{
    calls_.emplace_back(name);
    if (onCall) onCall(calls_.back());
}

}  // namespace morvel::test
