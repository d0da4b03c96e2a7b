/*
 * Keeps published application information in one process-wide map, guarded by a single mutex that
 * every access holds. Each lookup or change folds the library name to upper case, so names
 * differing only in case share one entry. Lookups hand out copies, which outlast a later
 * withdrawal.
 */
#include "platform/automation/AppInfo.h"

#include <map>
#include <mutex>

#include "platform/automation/AutomationError.h"
#include "platform/automation/ErrorCodes.h"

namespace zt {

namespace {

struct Registry {
    std::mutex mutex;
    std::map<Text, AppInfo> byLibrary;  // upper-cased library name -> information
};

// Built on first use and never destroyed, so that publications withdrawn by static objects of
// other libraries at process exit still find it.
Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

}  // namespace

Text AppInfo::versionText() const {
    return decimalText(major) + u"." + decimalText(minor) + u"." + decimalText(revision);
}

void publishAppInfo(TextView library, AppInfo info) {
    if (library.empty()) raiseError(err::kInvalidCall, u"AppInfo", u"A library name is needed");
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.byLibrary[toUpper(library)] = std::move(info);
}

void withdrawAppInfo(TextView library) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.byLibrary.erase(toUpper(library));
}

std::optional<AppInfo> findAppInfo(TextView library) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.byLibrary.find(toUpper(library));
    if (it == r.byLibrary.end()) return std::nullopt;
    return it->second;
}

AppInfo appInfo(TextView library) {
    auto info = findAppInfo(library);
    // The lock is already released here and info is a private copy, so raising or returning
    // touches no shared data.
    if (!info)
        raiseError(err::kInvalidCall, u"AppInfo",
                   u"The library " + Text(library) + u" has published no application information");
    return *info;
}

AppInfoPublication::AppInfoPublication(Text library, AppInfo info) : library_(std::move(library)) {
    // Reads library_ because the initializer has moved from the parameter; an empty name makes
    // this throw, and then the destructor never runs.
    publishAppInfo(library_, std::move(info));
}

AppInfoPublication::~AppInfoPublication() { withdrawAppInfo(library_); }

}  // namespace zt
