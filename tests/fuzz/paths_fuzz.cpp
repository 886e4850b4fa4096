// Path search and the path helpers with hostile names: a name found is a
// file below the home folder (or, for a plain name, on PATH), and every
// answer fits the buffer it was given.
#include <morvel/core.h>

#include "fuzz_support.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The tree is built once per process, on the first call, and later calls return the same string.
// Its files lie at depths zero to three below the home, so a search meets names at several levels.
const std::string& home()
{
    static const std::string folder = [] {
        const std::string h = morvel::fuzz::scratchFolder() + "/home";
        fs::create_directories(h + "/supp/deeper/deepest");
        for (const char* f : {"/a.txt", "/supp/b.txt", "/supp/deeper/c.txt", "/supp/deeper/deepest/d.txt"})
            morvel::fuzz::writeFile(h + f, "x", 1);
        // A name of the home that leads out of it.
        fs::create_directory_symlink("/etc", h + "/supp/out");
        // Set only once the folders and files exist; the finders' results are later compared with
        // this same path.
        setenv("MORVEL_HOME", h.c_str(), 1);
        return h;
    }();
    return folder;
}

// Compares the parent folder of the found name with each PATH entry as plain text, so symbolic
// links and differently spelled paths are not resolved.
bool onPath(const std::string& found)
{
    const char* path = std::getenv("PATH");
    const std::string dir = fs::path(found).parent_path().string();
    std::string all = path ? path : "";
    // With "/bin:/usr/bin" the entries start at 0 and 5, then at becomes 14, past the size of 13,
    // and the loop ends. The <= also lets an empty last entry be compared.
    for (size_t at = 0; at <= all.size();) {
        size_t end = all.find(':', at);
        if (end == std::string::npos)
            end = all.size();
        if (all.substr(at, end - at) == dir)
            return true;
        at = end + 1;
    }
    return false;
}

bool endsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The added slash keeps a sibling such as "/home2" from passing as "/home". The test is textual,
// so a path through the link supp/out still counts as inside.
bool insideHome(const std::string& found)
{
    return found == home() || found.compare(0, home().size() + 1, home() + "/") == 0;
}

// The finder's result: the same buffer, terminated inside size, naming an
// existing file of the home folder (or of PATH for a plain name).
using Finder = int (*)(char*, int);
// Needs size of at least 1, because the last byte is overwritten with the terminator.
void find(Finder finder, const std::string& name, int size)
{
    // The eight extra bytes are a guard: a write past size changes their 0x7f and fails the last
    // loop.
    std::vector<char> buffer(size_t(size) + 8, '\x7f');
    std::memcpy(buffer.data(), name.c_str(), std::min(name.size() + 1, size_t(size)));
    buffer[size - 1] = '\0';
    // The finder sees the name cut to size - 1 characters, so the checks use this copy: ten
    // characters in a buffer of 5 leave four.
    const std::string given(buffer.data());
    if (finder(buffer.data(), size) == 0) {
        // An answer of 0 means not found, and the name must then be unchanged.
        FUZZ_CHECK(given == buffer.data());
    } else {
        FUZZ_CHECK(std::memchr(buffer.data(), 0, size_t(size)) != nullptr);
        const std::string found(buffer.data());
        FUZZ_CHECK(insideHome(found) || (given.find('/') == std::string::npos && onPath(found)));
        FUZZ_CHECK(TqFileExists(found.c_str()));
        FUZZ_CHECK(found.find("/../") == std::string::npos);
    }
    for (size_t k = size_t(size); k < buffer.size(); ++k)
        FUZZ_CHECK(buffer[k] == '\x7f');
}

// Here 0 means success, the reverse of the finders. After a failure only the guard bytes are
// checked, not the contents.
void into(int (*helper)(const char*, char*, int), const std::string& name, int size)
{
    std::vector<char> out(size_t(size) + 8, '\x7f');
    if (helper(name.c_str(), out.data(), size) == 0)
        FUZZ_CHECK(std::memchr(out.data(), 0, size_t(size)) != nullptr);
    for (size_t k = size_t(size); k < out.size(); ++k)
        FUZZ_CHECK(out[k] == '\x7f');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Must come before the finders run, since it sets MORVEL_HOME.
    home();
    morvel::fuzz::Input in(data, size);
    // Gives odd sizes from 1 to 511, never 0, so size - 1 is a valid index.
    const int bufferSize = 1 + in.byte() * 2;
    const int depth = int(int8_t(in.byte()));
    const std::string folder = in.text(40);
    const std::string name = in.text(300);
    morvel::fuzz::quietLog();

    find(TqPathFind, name, bufferSize);
    find(DmPathFind, name, bufferSize);
    find(DmFileFind, name, bufferSize);
    // A lambda without captures converts to the plain function pointer find takes, which is why
    // folder and depth are constants here.
    find([](char* n, int s) { return TqPathFindIn(n, s, "supp", 3); }, name, bufferSize);

    std::vector<char> buffer(size_t(bufferSize) + 1, 0);
    std::memcpy(buffer.data(), name.c_str(), std::min(name.size(), size_t(bufferSize) - 1));
    // Folder and depth come from the input, and depth may be negative. Unlike in find, a result on
    // PATH is not accepted.
    if (TqPathFindIn(buffer.data(), bufferSize, folder.c_str(), depth) != 0) {
        FUZZ_CHECK(insideHome(buffer.data()));
        FUZZ_CHECK(TqFileExists(buffer.data()));
    }

    into([](const char* n, char* o, int s) { return TqPathReal(0, n, o, s); }, name, bufferSize);
    into([](const char* n, char* o, int s) { return TqPathReal(1, n, o, s); }, name, bufferSize);
    into(TqPathName, name, bufferSize);
    into(TqPathDir, name, bufferSize);

    // A real path is absolute and normal; folder and file part put the name
    // together again.
    for (int base : {0, 1}) {
        std::vector<char> real(4096);
        if (TqPathReal(base, name.c_str(), real.data(), int(real.size())) != 0)
            continue;
        const std::string r(real.data());
        FUZZ_CHECK(!r.empty() && r[0] == '/');
        FUZZ_CHECK(r.find("//") == std::string::npos && r.find("/./") == std::string::npos &&
                   r.find("/../") == std::string::npos);
        // The searches above miss a dot part at the very end, which has no slash after it, so
        // endings are tested separately.
        FUZZ_CHECK(r == "/" || (r.back() != '/' && !endsWith(r, "/.") && !endsWith(r, "/..")));
    }
    std::vector<char> file(4096), dir(4096);
    if (TqPathName(name.c_str(), file.data(), 4096) == 0 && TqPathDir(name.c_str(), dir.data(), 4096) == 0) {
        const std::string f(file.data()), d(dir.data());
        if (name.find('/') == std::string::npos)
            FUZZ_CHECK(d == "." && f == name);
        else
            FUZZ_CHECK(endsWith(name, "/" + f) && (d == "/" || d + "/" + f == name));
    }
    TqFileExists(name.c_str());
    struct tqstat status;
    tqstat(name.c_str(), &status);
    return 0;
}
