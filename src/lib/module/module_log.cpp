#include <morvel/disp/module.h>

#include <cstdio>
#include <morvel/platform.h>

namespace HbDi {

namespace {

constexpr const char* kLogPath = "./log.txt";


}  // namespace

ModuleLog::ModuleLog()
{
    buffer_[0] = '\0';
    if (std::FILE* f = std::fopen(kLogPath, "w")) {
        std::fputs("Log start:\n", f);
        std::fclose(f);
    }
}

void ModuleLog::vprint(int level, const char* format, va_list args)
{
    // vsnprintf keeps at most size - 1 characters and always terminates.
    std::vsnprintf(buffer_, sizeof buffer_, format ? format : "", args);
    PlDebugOut(buffer_);
    PlDebugOut("\r\n");
    if (level > 1) {
        // Opened per message so that the file follows the working directory
        // and no handle outlives a message.
        if (std::FILE* f = std::fopen(kLogPath, "a")) {
            std::fputs(buffer_, f);
            std::fputc('\n', f);
            std::fclose(f);
        }
    }
}

void ModuleLog::print(int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vprint(level, format, args);
    va_end(args);
}

void ModuleLog::error(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vprint(3, format, args);
    va_end(args);
}

void ModuleLog::warn(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vprint(2, format, args);
    va_end(args);
}

void ModuleLog::debug(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vprint(0, format, args);
    va_end(args);
}

}  // namespace HbDi
