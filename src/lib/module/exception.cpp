/*
 * Exceptions that remember whether a message was given: what() answers "Unknown exception" for a
 * null message, but returns an empty one as it is.
 */
#include <morvel/disp/exception.h>

namespace TQ {

TqExceptionBase::TqExceptionBase(const char* message, int32_t line, const char* file)
    : line(line), file(file ? file : ""), hasMessage_(message != nullptr),
      message_(message ? message : "")
{
}

TqExceptionBase::~TqExceptionBase() = default;

const char* TqExceptionBase::what() const noexcept
{
    return hasMessage_ ? message_.c_str() : "Unknown exception";
}

TqException::~TqException() = default;

}  // namespace TQ
