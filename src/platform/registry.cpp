// Live handles and the last-error text of the layer.
#include "platform_internal.h"

#include <algorithm>

namespace morvel::platform {
namespace {

// Never destroyed: the records of a host's context and surfaces, adopted
// on first sight, live until PlShutdown, which a host need not call; no
// destructor at exit makes an EGL call either.
std::vector<PlDc*>& liveDcs()
{
    static auto* dcs = new std::vector<PlDc*>;
    return *dcs;
}

std::vector<PlGlContext*>& liveContexts()
{
    static auto* rcs = new std::vector<PlGlContext*>;
    return *rcs;
}

std::string& lastError()
{
    static std::string text;
    return text;
}

template <typename T> void erase(std::vector<T*>& v, T* p)
{
    v.erase(std::remove(v.begin(), v.end(), p), v.end());
}

} // namespace

bool isLiveDc(const PlDc* dc)
{
    const auto& v = liveDcs();
    return dc && std::find(v.begin(), v.end(), dc) != v.end();
}

bool isLiveContext(const PlGlContext* rc)
{
    const auto& v = liveContexts();
    return rc && std::find(v.begin(), v.end(), rc) != v.end();
}

void registerDc(PlDc* dc) { liveDcs().push_back(dc); }
void unregisterDc(PlDc* dc) { erase(liveDcs(), dc); }
void registerContext(PlGlContext* rc) { liveContexts().push_back(rc); }
void unregisterContext(PlGlContext* rc) { erase(liveContexts(), rc); }

void takeLiveHandles(std::vector<PlDc*>& dcs, std::vector<PlGlContext*>& rcs)
{
    dcs.swap(liveDcs());
    rcs.swap(liveContexts());
    liveDcs().clear();
    liveContexts().clear();
}

const std::vector<PlDc*>& liveDcList() { return liveDcs(); }
const std::vector<PlGlContext*>& liveContextList() { return liveContexts(); }

unsigned long newShareGroup()
{
    static unsigned long last = 0;
    return ++last;
}

void setError(const std::string& why) { lastError() = why; }

} // namespace morvel::platform

const char* PlLastError() { return morvel::platform::lastError().c_str(); }
