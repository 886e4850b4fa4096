// The one exception type of the display library. The shader, GLSL and
// render-target classes throw it; the exported C-style functions catch it and
// answer with a plain result.
#pragma once

#include <exception>
#include <cstdint>
#include <string>
#include <morvel/export.h>

namespace TQ {

class MORVEL_DISP_API TqExceptionBase : public std::exception {
public:
    // A null message is allowed: what() then answers "Unknown exception".
    TqExceptionBase(const char* message, int32_t line, const char* file);
    TqExceptionBase(const TqExceptionBase&) = default;
    TqExceptionBase& operator=(const TqExceptionBase&) = default;
    ~TqExceptionBase() override;

    const char* what() const noexcept override;

    int32_t line;
    std::string file;

private:
    bool hasMessage_;
    std::string message_;
};

class MORVEL_DISP_API TqException : public TqExceptionBase {
public:
    using TqExceptionBase::TqExceptionBase;
    ~TqException() override;
};

}  // namespace TQ

// Throws TQ::TqException carrying the place of the throw.
#define TQ_THROW(message) throw ::TQ::TqException((message), __LINE__, __FILE__)
