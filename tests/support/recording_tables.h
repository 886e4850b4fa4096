// A recording stand-in for the output device and the host, for tests that
// check what the library tells them and in which order without GL.
//
// RecordingTables installs, in the current environment, a device table
// whose every entry appends its name to one call log and returns 0, and
// host callbacks (TgDspPtrs.viewChanged, eventTable.viewChanged) that append
// "host.viewChanged" and "event.viewChanged". It selects the screen device
// id (curDevice 0) so that the environment's callback is called, and puts
// back everything it replaced when it goes.
#pragma once

#include <morvel/disp/callbacks.h>
#include <morvel/disp/tables.h>
#include <morvel/disp/types.h>

#include <functional>
#include <string>
#include <vector>

namespace morvel::test {

class RecordingTables {
public:
    struct ClearRect {
        int wholeWindow, useImage, gradient;
        _Dcolor color;
        const _Dcolor* corners;
    };
    struct Clear {
        int gradient;
        _Dcolor color;
        const _Dcolor* corners;
        int useImage;
    };

    RecordingTables();
    ~RecordingTables();
    RecordingTables(const RecordingTables&) = delete;
    RecordingTables& operator=(const RecordingTables&) = delete;

    // Every call in order: device entries by their table names ("setPipe",
    // "clearRect"), host callbacks as above.
    const std::vector<std::string>& calls() const { return calls_; }
    int count(const std::string& name) const;
    void clear();

    // Arguments of the clear entries, in order.
    std::vector<ClearRect> clearRects;
    std::vector<Clear> clears;

    // Runs at every recorded call with its name, after it is logged: a test
    // can look at the display state as the device or host sees it.
    std::function<void(const std::string&)> onCall;

    // Leaves the environment's viewChanged callback unset.
    void unsetEventViewChanged();

    // Records one call; used by the installed entries.
    void record(const char* name);

private:
    DispDevTable savedDev_;
    DispEventTable savedEvents_;
    int savedDevice_;
    int (*savedHostViewChanged_)();
    std::vector<std::string> calls_;
};

// The fixture that is alive, or null.
RecordingTables* recordingTables();

}  // namespace morvel::test
