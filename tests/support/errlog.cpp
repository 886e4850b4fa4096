/*
 * Reads the core error history anew at each query and keeps no copy, so creating or clearing one
 * capture also empties what another would see.
 */
#include "support/errlog.h"

#include <morvel/core.h>

namespace morvel::test {

ErrLogCapture::ErrLogCapture() { TqErrHistoryClear(); }

bool ErrLogCapture::has(const char* catalogue, int number) const
{
    // A null catalogue matches nothing; it is tested first because std::string must not be
    // compared with null.
    for (const Entry& e : entries())
        if (e.number == number && catalogue && e.catalogue == catalogue)
            return true;
    return false;
}

bool ErrLogCapture::has(int handle, int number) const
{
    for (const Entry& e : entries())
        if (e.number == number && e.handle == handle)
            return true;
    return false;
}

int ErrLogCapture::count() const { return TqErrHistoryCount(); }

std::vector<ErrLogCapture::Entry> ErrLogCapture::entries() const
{
    std::vector<Entry> all;
    for (int i = 0; i < TqErrHistoryCount(); ++i) {
        int handle = 0, number = 0;
        // Indexes that cannot be read are skipped, so the list may be shorter than count().
        if (TqErrHistoryGet(i, &handle, &number) == 0)
            all.push_back(Entry{TqErrCatalogName(handle), handle, number});
    }
    return all;
}

void ErrLogCapture::clear() { TqErrHistoryClear(); }

} // namespace morvel::test
