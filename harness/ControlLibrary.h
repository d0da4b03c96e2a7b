#pragma once
// Making sure the list control can be created by its programmatic identifier before the form that
// names it is read.
//
// When the class registry in use (ClassRegistry.h: the per-user registry, or ZT_CLASS_REGISTRY)
// already maps "ZtADOControls.ZtRowlane" to a library file that exists, nothing is changed: a
// registered server is the platform's configuration. Otherwise the library beside the program
// (libZtADOControls.so) registers itself there, as a registration tool would do it. When that
// registry cannot be written (error 75: a read-only home folder, say), the program switches this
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
};

// Fails (error 429) when the identifier is not registered and there is no library in folder.
RegistrationResult ensureControlRegistered(const std::filesystem::path& folder);

}  // namespace zt
