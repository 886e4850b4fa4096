// Capture of the core error log for tests: the history is cleared when the
// capture is made, so it sees exactly the entries logged during its life.
#pragma once

#include <string>
#include <vector>

namespace morvel::test {

class ErrLogCapture {
public:
    struct Entry {
        std::string catalogue; // "Disp.ALERT" etc., "" for an unknown handle
        int handle;
        int number;
    };

    ErrLogCapture();
    ErrLogCapture(const ErrLogCapture&) = delete;
    ErrLogCapture& operator=(const ErrLogCapture&) = delete;

    // Whether an entry of that catalogue (by name or handle) and number was logged.
    bool has(const char* catalogue, int number) const;
    bool has(int handle, int number) const;
    // How many entries were logged, of any catalogue.
    int count() const;
    // The entries in the order they were logged.
    std::vector<Entry> entries() const;
    // Forgets what was logged so far.
    void clear();
};

} // namespace morvel::test
