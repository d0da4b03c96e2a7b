/*
 * Decides which library file will serve the control's programmatic identifier and writes the class
 * registry only if the entry there is missing, names no existing file or names a different one.
 * ensureControlRegistered weighs the registered file against the one in the given folder,
 * registers the latter when needed, and falls back to a registry in a new temporary folder.
 * replacementNotice then turns the returned result into a message.
 */
#include "harness/ControlLibrary.h"

#include <unistd.h>
#include <cstdlib>
#include <system_error>

#include "platform/automation/AutomationError.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/automation/ErrorCodes.h"

namespace zt {

namespace fs = std::filesystem;

namespace {

bool isFile(const std::string& path) {
    // With an error_code, a lookup that fails counts as false instead of throwing.
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

std::string temporaryRegistry() {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "trialbed-registry-XXXXXX").string();
    // mkdtemp fills in the X's in place, so pattern holds the real folder name from here on.
    if (!mkdtemp(pattern.data()))
        raiseError(err::kFileError, u"Trialbed", u"No temporary class registry can be made");
    return (fs::path(pattern) / "classes.reg").string();
}

bool sameFile(const std::string& a, const fs::path& b) {
    std::error_code ec;
    // Compares the files and not the spellings, so a path through a symbolic link still matches.
    return fs::equivalent(a, b, ec) && !ec;
}

}  // namespace

RegistrationResult ensureControlRegistered(const fs::path& folder) {
    RegistrationResult result;
    std::error_code ec;
    fs::path library = fs::absolute(folder / kControlLibraryFile, ec);
    const bool besideUs = !ec && isFile(library.string());
    auto entry = findRegisteredClass(kControlProgId);
    const bool registeredExists = entry && isFile(entry->library);
    if (registeredExists && (!besideUs || sameFile(entry->library, library))) {
        result.registry = classRegistryPath();
        result.library = entry->library;
        return result;
    }
    if (registeredExists) result.replaced = entry->library;
    if (!besideUs)
        raiseError(err::kCannotCreateObject, u"Trialbed",
                   u"ZtADOControls.ZtRowlane is not registered and " +
                       fromUtf8((folder / kControlLibraryFile).string()) + u" does not exist");
    // One automation error leads to the private registry; a second one, from the retry, reaches
    // the caller.
    try {
        registerServerLibrary(library.string());
    } catch (const AutomationError&) {
        // The registry in use cannot take the entry: use a private one for this process.
        setClassRegistryPath(temporaryRegistry());
        result.temporary = true;
        registerServerLibrary(library.string());
    }
    result.registered = true;
    result.registry = classRegistryPath();
    auto now = findRegisteredClass(kControlProgId);
    result.library = now ? now->library : library.string();
    return result;
}

std::string replacementNotice(const RegistrationResult& result) {
    if (result.replaced.empty()) return {};
    return "Trialbed: the class registry named " + result.replaced +
           " for ZtADOControls.ZtRowlane; registered " + result.library + " beside this program";
}

}  // namespace zt
