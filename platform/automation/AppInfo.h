#pragma once
#pragma GCC visibility push(default)
// Application information of a library: its title, product name, version (major, minor,
// revision) and legal copyright text, as an about box shows them.
//
// A library publishes its own information under its library name ("ZtADOControls") in a small
// process-wide registry, normally with one static AppInfoPublication in the library, which
// publishes when the library is loaded and withdraws when it is unloaded:
//
//     static const zt::AppInfoPublication kAppInfo(u"ZtADOControls",
//         {u"ZtADOControls", u"ZtADOControls", 1, 1, 82, u"Copyright ..."});
//
// Readers look it up by that name (without regard to case) at the moment they need it, so a
// library that publishes again (a new version, a test) is seen at once. The registry copies the
// texts: nothing in it points into the publishing library.

#include <cstdint>
#include <optional>

#include "platform/automation/Text.h"

namespace zt {

struct AppInfo {
    Text title;  // the project title
    Text productName;
    int32_t major = 0;
    int32_t minor = 0;
    int32_t revision = 0;
    Text legalCopyright;

    // "major.minor.revision", each a plain decimal number ("1.1.82").
    Text versionText() const;
    friend bool operator==(const AppInfo&, const AppInfo&) = default;
};

// Publishes (or replaces) the information of a library. An empty library name is error 5.
void publishAppInfo(TextView library, AppInfo info);
// Removes a library's information; nothing happens when it has none.
void withdrawAppInfo(TextView library);
// The information a library published, or nothing.
std::optional<AppInfo> findAppInfo(TextView library);
// The information a library published; a library that published none is error 5 naming it.
AppInfo appInfo(TextView library);

// Publishes for the lifetime of the object (a static object in the library).
class AppInfoPublication {
  public:
    AppInfoPublication(Text library, AppInfo info);
    ~AppInfoPublication();
    AppInfoPublication(const AppInfoPublication&) = delete;
    AppInfoPublication& operator=(const AppInfoPublication&) = delete;

  private:
    Text library_;
};

}  // namespace zt

#pragma GCC visibility pop
