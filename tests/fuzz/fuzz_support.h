// What the fuzz targets share: the fuzzer's bytes read as typed fields, a
// scratch folder of the process, a quiet error log and the library started
// in a headless GL context.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace morvel::fuzz {

// The input read front to back. Past its end every field reads as zero, so
// a target never needs to check how much is left before taking a field.
class Input {
public:
    Input(const uint8_t* data, size_t size) : p_(data), left_(size) {}

    template <typename T> T take()
    {
        static_assert(std::is_trivially_copyable_v<T>);
        T value{};
        const size_t n = std::min(sizeof value, left_);
        std::memcpy(&value, p_, n);
        skip(n);
        return value;
    }

    uint8_t byte() { return take<uint8_t>(); }

    // A text of at most max bytes, its length from one byte; it may hold
    // any byte but the terminating zero.
    std::string text(size_t max)
    {
        const size_t n = std::min<size_t>({byte(), max, left_});
        std::string s(reinterpret_cast<const char*>(p_), n);
        skip(n);
        s.erase(std::remove(s.begin(), s.end(), '\0'), s.end());
        return s;
    }

    // n values of T, fewer when the input ends first.
    template <typename T> std::vector<T> array(size_t n)
    {
        n = std::min(n, left_ / sizeof(T));
        std::vector<T> out(n);
        if (n)
            std::memcpy(out.data(), p_, n * sizeof(T));
        skip(n * sizeof(T));
        return out;
    }

    std::vector<uint8_t> rest() { return array<uint8_t>(left_); }
    size_t left() const { return left_; }

private:
    void skip(size_t n)
    {
        p_ += n;
        left_ -= n;
    }

    const uint8_t* p_;
    size_t left_;
};

// The text without the white space around it, as the file readers drop it.
inline std::string trimmed(const std::string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
        --b;
    return s.substr(a, b - a);
}

// A fresh folder of this process below TMPDIR, removed at exit.
const std::string& scratchFolder();
// Replaces the file's content; false when it cannot be written.
bool writeFile(const std::string& path, const void* data, size_t size);
// The error log goes nowhere, and its history is emptied: a target calls it
// once per input so that the log neither floods the output nor grows.
void quietLog();
// A headless pbuffer of width x height made current with a context of its
// own, the library started in it and a rendering context of the module
// current; the process exits when this fails.
void startLibrary(int width, int height);
// The same, with view 0 of the window made the active view.
void startLibraryInView(int width, int height);
// Whatever an input drew, the host's context and surface are still the
// current ones.
void checkHostContext();

}  // namespace morvel::fuzz

// A broken promise of the code under test: a crash the fuzzer reports.
#define FUZZ_CHECK(condition)                                                             \
    do {                                                                                  \
        if (!(condition)) {                                                               \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                 \
        }                                                                                 \
    } while (0)
