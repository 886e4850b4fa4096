// Display environments and their manager.
#include <morvel/disp/env.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "gl/gl_internal.h"
#include "kernel.h"

namespace {

// The part of a name that identifies its environment: everything before the
// last ".__".
std::string envKey(const char* name)
{
    std::string s(name);
    // The last mark counts: "part.__3" gives "part", and "a.__b.__c" gives "a.__b". A name without
    // the mark is its own key.
    size_t cut = s.rfind(".__");
    if (cut != std::string::npos) s.erase(cut);
    return s;
}

// Orders names without regard to the case of A to Z, so "Doc" and "doc" are one environment. When
// one name begins the other, the shorter comes first.
struct EnvNameLess {
    bool operator()(const std::string& a, const std::string& b) const
    {
        size_t n = std::min(a.size(), b.size());
        for (size_t i = 0; i < n; ++i) {
            int ca = lower(a[i]), cb = lower(b[i]);
            if (ca != cb) return ca < cb;
        }
        return a.size() < b.size();
    }
    static int lower(char c)
    {
        // Where char is signed, letters beyond ASCII would be negative; unsigned they keep a
        // consistent order after the ASCII ones.
        unsigned char u = static_cast<unsigned char>(c);
        return (u >= 'A' && u <= 'Z') ? u + ('a' - 'A') : u;
    }
};

// The address points into the analysisVars of the environment that holds this entry, and is valid
// only as long as that environment lives.
struct Variable {
    kernel::VarType type;
    void* address;
};

struct DispEnv {
    std::unique_ptr<YkDispPubVars> pub = std::make_unique<YkDispPubVars>();
    std::unique_ptr<YkDispPriVars> pri = std::make_unique<YkDispPriVars>();
    std::map<std::string, Variable> variables;  // case-sensitive names
};

// Owns the default environment and the named ones. current_ and saved_ own nothing: they point at
// the default or into the map, so remove has to redirect them before it frees an environment.
class DispEnvManager {
public:
    DispEnvManager()
    {
        // The default environment gets no variable table, so the variable lookups give null while
        // it is current.
        defaultEnv_.pub->appInit();
        defaultEnv_.pri->appInit();
        current_ = &defaultEnv_;
    }

    // Environments still in the map belong to the host, which ends them with
    // diEnvDelete; at process exit only the default one is released.
    ~DispEnvManager()
    {
        defaultEnv_.pub->appExit();
        for (auto& entry : envs_) entry.second.release();
    }

    DispEnv* find(const char* name)
    {
        if (!name) return nullptr;
        auto it = envs_.find(envKey(name));
        return it == envs_.end() ? nullptr : it->second.get();
    }

    DispEnv& defaultEnv() { return defaultEnv_; }
    DispEnv& current() { return *current_; }

    void create(const char* name);
    void remove(const char* name);
    bool rename(const char* oldName, const char* newName);
    // An unknown or null name selects the default environment rather than leaving the current one
    // in place.
    DispEnv* makeCurrent(const char* name)
    {
        DispEnv* env = find(name);
        current_ = env ? env : &defaultEnv_;
        return current_;
    }
    // There is one saved place: a second save overwrites the first, and doneCurrent does not clear
    // it.
    DispEnv* saveCurrent()
    {
        saved_ = current_;
        return saved_;
    }
    DispEnv* doneCurrent()
    {
        current_ = saved_ ? saved_ : &defaultEnv_;
        return current_;
    }

private:
    DispEnv defaultEnv_;
    std::map<std::string, std::unique_ptr<DispEnv>, EnvNameLess> envs_;
    DispEnv* current_ = nullptr;
    DispEnv* saved_ = nullptr;
};

DispEnvManager& manager()
{
    static DispEnvManager instance;
    return instance;
}

void DispEnvManager::create(const char* name)
{
    // A name already in use, up to case or suffix, leaves the existing environment untouched.
    if (!name || find(name)) return;
    auto env = std::make_unique<DispEnv>();
    YkDispPubVars& pub = *env->pub;
    YkDispPriVars& pri = *env->pri;
    // A new environment starts with the settings the default one has at this moment; later changes
    // there do not reach it.
    pub = *defaultEnv_.pub;
    pri = *defaultEnv_.pri;

    // What the default environment owns stays its own.
    pub.dspWin = nullptr;
    pub.curView = nullptr;
    pub.tessBuffer = pub.tessBuffer2 = nullptr;
    pub.decalEntry = nullptr;
    std::memset(pri.viewStacks, 0, sizeof pri.viewStacks);
    for (auto*& t : pri.rteBase) t = nullptr;
    for (auto*& t : pri.rteTool) t = nullptr;
    pri.shadowTarget = nullptr;
    pri.layerManager.layerSet = nullptr;
    pri.depthTargets[0] = pri.depthTargets[1] = nullptr;
    pub.imageBufferFbo = 0;
    pub.imageBufferWidth = pub.imageBufferHeight = 0;
    pub.imageBufferColor = pub.imageBufferDepth = 0;

    pub.docInit();

    size_t count = 0;
    // The table gives byte offsets within analysisVars. Added to this environment's own base, they
    // let the same name lead to different storage in each environment.
    const kernel::AnalysisVar* vars = kernel::analysisVarTable(&count);
    auto* base = reinterpret_cast<unsigned char*>(&pub.analysisVars);
    for (size_t i = 0; i < count; ++i)
        env->variables[vars[i].name] = Variable{vars[i].type, base + vars[i].offset};

    envs_.emplace(envKey(name), std::move(env));
}

void DispEnvManager::remove(const char* name)
{
    if (!name) return;
    auto it = envs_.find(envKey(name));
    if (it == envs_.end()) return;
    DispEnv* env = it->second.get();
    // The pointers are redirected while env is still alive; erasing the entry at the end is what
    // frees it.
    if (current_ == env) current_ = &defaultEnv_;
    // A saved environment that is deleted must not come back through
    // diEnvDoneCurrent.
    if (saved_ == env) saved_ = nullptr;
    gldev::imageBufferRelease(*env->pub);
    env->pub->docExit();
    env->pri->docExit();
    envs_.erase(it);
}

bool DispEnvManager::rename(const char* oldName, const char* newName)
{
    if (!oldName || !newName) return false;
    auto it = envs_.find(envKey(oldName));
    if (it == envs_.end()) return false;
    std::string newKey = envKey(newName);
    auto taken = envs_.find(newKey);
    // A new name that is the old one up to case or suffix names the same
    // environment: it is taken.
    if (taken != envs_.end()) return false;
    // Ownership is moved out before the erase, which would otherwise destroy the environment. The
    // object keeps its address, so current_, saved_ and the variable addresses stay valid.
    std::unique_ptr<DispEnv> env = std::move(it->second);
    envs_.erase(it);
    envs_.emplace(std::move(newKey), std::move(env));
    return true;
}

// Looks in the current environment only. A variable of another type than the one wanted gives
// null, so a double is never read through an int pointer.
template <typename T>
T* variable(const char* name, kernel::VarType wanted)
{
    if (!name) return nullptr;
    auto& vars = manager().current().variables;
    auto it = vars.find(name);
    if (it == vars.end()) return nullptr;
    // A colour variable is read as its packed int.
    kernel::VarType type = it->second.type == kernel::VarType::Color ? kernel::VarType::Int
                                                                       : it->second.type;
    if (type != wanted) return nullptr;
    return static_cast<T*>(it->second.address);
}

}  // namespace

// Null or an unknown name means the current environment here, whereas makeCurrent falls back to
// the default one.
YkDispPubVars& YkDispPubVars::get(const char* name)
{
    DispEnv* env = manager().find(name);
    return env ? *env->pub : *manager().current().pub;
}

YkDispPubVars& YkDispPubVars::gbl() { return *manager().defaultEnv().pub; }

YkDispPriVars& YkDispPriVars::get(const char* name)
{
    DispEnv* env = manager().find(name);
    return env ? *env->pri : *manager().current().pri;
}

void diEnvCreate(const char* name) { manager().create(name); }

void diEnvDelete(const char* name) { manager().remove(name); }

bool diEnvRename(const char* oldName, const char* newName)
{
    return manager().rename(oldName, newName);
}

// The caller gets the environment's address as an opaque handle. It goes stale when that
// environment is deleted.
void* diEnvMakeCurrent(const char* name) { return manager().makeCurrent(name); }

void* diEnvSaveCurrent() { return manager().saveCurrent(); }

void* diEnvDoneCurrent() { return manager().doneCurrent(); }

int* diEnvGetVariableI(const char* name) { return variable<int>(name, kernel::VarType::Int); }

double* diEnvGetVariableD(const char* name)
{
    return variable<double>(name, kernel::VarType::Double);
}
