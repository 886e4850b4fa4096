/*
 * Serves function pointers by index from a fixed-size table in a shared instance built on first
 * use; an index outside it reads as null and cannot be set.
 */
#include <morvel/base.h>

namespace KELDARA { namespace Morvel { namespace Ap {

Base* Base::instance()
{
    static Base app;
    return &app;
}

Base::Function Base::function(int index) const
{
    if (index < 0 || index >= kTableSize)
        return nullptr;
    return table_[index];
}

int Base::setFunction(int index, Function fn)
{
    if (index < 0 || index >= kTableSize)
        return 1;
    table_[index] = fn;
    return 0;
}

void Base::clear()
{
    for (Function& f : table_)
        f = nullptr;
}

}}} // namespace KELDARA::Morvel::Ap
