// Morvel_Base: the application object and its table of numbered functions.
// The host installs the entries it offers; the display library fetches
// entry 230 after every draw and calls it with a reason code.
#pragma once

#include <morvel/export.h>

namespace KELDARA { namespace Morvel { namespace Ap {

class MORVEL_BASE_API Base {
public:
    // One entry of the application's function table; the argument is a
    // reason code chosen by the caller (0 after a draw, 2 from a highlight gate).
    using Function = int (*)(int);

    static constexpr int kTableSize = 512;

    // The process-wide application object, created on first use.
    static Base* instance();

    // The function installed at `index`, or null for an empty entry or an
    // index outside the table.
    Function function(int index) const;

    // Installs (or with null removes) the function at `index`; answers 0, or
    // 1 for an index outside the table.
    int setFunction(int index, Function fn);

    // Empties every entry.
    void clear();

private:
    Base() = default;
    Function table_[kTableSize] = {};
};

}}} // namespace KELDARA::Morvel::Ap
