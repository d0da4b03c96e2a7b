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
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

std::string temporaryRegistry() {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "trialbed-registry-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        raiseError(err::kFileError, u"Trialbed", u"No temporary class registry can be made");
    return (fs::path(pattern) / "classes.reg").string();
}

}  // namespace

RegistrationResult ensureControlRegistered(const fs::path& folder) {
    RegistrationResult result;
    if (auto entry = findRegisteredClass(kControlProgId); entry && isFile(entry->library)) {
        result.registry = classRegistryPath();
        result.library = entry->library;
        return result;
    }
    std::error_code ec;
    fs::path library = fs::absolute(folder / kControlLibraryFile, ec);
    if (ec || !isFile(library.string()))
        raiseError(err::kCannotCreateObject, u"Trialbed",
                   u"ZtADOControls.ZtRowlane is not registered and " +
                       fromUtf8((folder / kControlLibraryFile).string()) + u" does not exist");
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
    auto entry = findRegisteredClass(kControlProgId);
    result.library = entry ? entry->library : library.string();
    return result;
}

}  // namespace zt
