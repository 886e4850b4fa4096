// Setting and reading the callbacks of an environment's event table.
#include <morvel/disp/callbacks.h>
#include <morvel/disp/vars.h>

namespace {

// Each field keeps its own function type; the host hands them in as one.
// The detour through void (*)() is the cast between function types that the
// compiler accepts as deliberate.
template <typename To, typename From>
To castFunc(From f)
{
    return reinterpret_cast<To>(reinterpret_cast<void (*)()>(f));
}

template <typename F>
void store(F& field, DispAppFunc function)
{
    field = castFunc<F>(function);
}

int setAppFunc(DispEventTable& table, int index, DispAppFunc function, int third, void* fourth)
{
    switch (index) {
    case 0: store(table.draw, function); break;
    case 1:
        store(table.pick, function);
        table.pickArg = third;
        table.pickData = fourth;
        break;
    case 2: store(table.func2, function); break;
    case 3: store(table.resize, function); break;
    case 4: store(table.viewChanged, function); break;
    case 5: store(table.postDraw1, function); break;
    case 6: store(table.postDraw2, function); break;
    case 7: store(table.postDraw3, function); break;
    default: return 1;
    }
    return 0;
}

} // namespace

int diSetAppFuncPtr(int index, DispAppFunc function, int third, void* fourth)
{
    return setAppFunc(YkDispPubVars::get(nullptr).eventTable, index, function, third, fourth);
}

int diSetAppFuncPtrDoc(const char* envName, int index, DispAppFunc function, int third, void* fourth)
{
    return setAppFunc(YkDispPubVars::get(envName).eventTable, index, function, third, fourth);
}

// The draw and pick callbacks are not handed out.
int diGetAppFuncPtr(int index, DispAppFunc* function)
{
    if (!function)
        return 1;
    const DispEventTable& t = YkDispPubVars::get(nullptr).eventTable;
    switch (index) {
    case 2: *function = t.func2; break;
    case 3: *function = castFunc<DispAppFunc>(t.resize); break;
    case 4: *function = t.viewChanged; break;
    case 5: *function = t.postDraw1; break;
    case 6: *function = t.postDraw2; break;
    case 7: *function = t.postDraw3; break;
    default: return 1;
    }
    return 0;
}

int diDummyFunc() { return 0; }
int diDummyStrFunc(void*, void*, void*) { return 0; }
