#pragma once
#pragma GCC visibility push(default)
// The one failure channel of the platform: an automation error with a number, a source and a
// description, thrown as a C++ exception where the failure is found.

#include <cstdint>
#include <exception>
#include <string>

#include "platform/automation/Text.h"

namespace zt {

class AutomationError : public std::exception {
  public:
    // An empty description takes the customary text of the number.
    explicit AutomationError(int32_t number, Text source = {}, Text description = {});

    int32_t number() const noexcept { return number_; }
    const Text& source() const noexcept { return source_; }
    const Text& description() const noexcept { return description_; }
    // "source: description (number)" in UTF-8.
    const char* what() const noexcept override { return what_.c_str(); }

  private:
    int32_t number_;
    Text source_;
    Text description_;
    std::string what_;
};

// The customary description of an error number ("Type mismatch" for 13, ...).
Text defaultErrorDescription(int32_t number);

// Throws an automation error; the source is the raising class's programmatic identifier.
[[noreturn]] void raiseError(int32_t number, Text source, Text description = {});

}  // namespace zt

#pragma GCC visibility pop
