#pragma once
// Making sure the list control can be created by its programmatic identifier before the form that
// names it is read.
//
// The program uses the library beside it (libZtADOControls.so in folder). When the class registry
// in use (ClassRegistry.h: the per-user registry, or ZT_CLASS_REGISTRY) already maps
// "ZtADOControls.ZtRowlane" to that file, nothing is changed. When it names no file that exists,
// or another file (another build or clone of the library), the library beside the program
// registers itself there, as a registration tool would do it, and the result names the file it
// replaced. With no library beside the program, a registered file that exists is used as it is.
// When that registry cannot be written (error 75: a read-only home folder, say), the program switches this
// process to a registry of its own in a new temporary folder and registers the library there; the
// folder is left behind for the next run to ignore, and the user's registry is never touched.

#include <filesystem>
#include <string>

namespace zt {

inline constexpr char16_t kControlProgId[] = u"ZtADOControls.ZtRowlane";
inline constexpr char kControlLibraryFile[] = "libZtADOControls.so";

struct RegistrationResult {
    std::string registry;     // the registry file in use afterwards
    std::string library;      // the library the identifier maps to
    bool registered = false;  // true when this call wrote the registration
    bool temporary = false;   // true when the process now uses a temporary registry
    std::string replaced;     // the other existing library the registry named before, if any
};

// Fails (error 429) when the identifier is not registered and there is no library in folder.
RegistrationResult ensureControlRegistered(const std::filesystem::path& folder);

// The line the program writes to standard error when the registration replaced another library
// ("" when it did not).
std::string replacementNotice(const RegistrationResult& result);

}  // namespace zt
