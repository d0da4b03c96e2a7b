// The library's in-process server exports: registration of ZtADOControls.ZtRowlane in the class
// registry, its class factory, and whether the library may be unloaded.

#include "controls/BuildInfo.h"
#include "controls/LibraryObjects.h"
#include "controls/ZtRowlane.h"
#include "platform/automation/AppInfo.h"
#include "platform/automation/InprocServer.h"

namespace zt {

std::atomic<long>& LibraryObject::count() noexcept {
    static std::atomic<long> live{0};
    return live;
}

namespace {

// The library's version information, as the about box shows it; the values come from the build.
const AppInfoPublication kAppInfo(u"ZtADOControls",
                                  {build::kTitle, build::kProductName, build::kVersionMajor,
                                   build::kVersionMinor, build::kVersionRevision,
                                   build::kLegalCopyright});

InprocServer& server() {
    static InprocServer s(reinterpret_cast<const void*>(&server),
                          {{u"ZtADOControls.ZtRowlane", "{5B2E7C1A-94D3-4F6B-A8E2-3C7D1F0B9A64}",
                            [](InprocServer&) -> ObjectRef { return ZtRowlane::create(); }}});
    return s;
}

}  // namespace

}  // namespace zt

ZT_INPROC_EXPORT int32_t DllRegisterServer() { return zt::server().registerServer(); }
ZT_INPROC_EXPORT int32_t DllUnregisterServer() { return zt::server().unregisterServer(); }
ZT_INPROC_EXPORT int32_t DllGetClassObject(const char* clsid, zt::ClassFactory** factory) {
    return zt::server().getClassObject(clsid, factory);
}
ZT_INPROC_EXPORT int32_t DllCanUnloadNow() {
    // Locks are the server's; live objects are counted over every class of the library, since a
    // host may keep a collection or map item after it let the control go.
    if (zt::LibraryObject::live() != 0) return zt::inproc::kFalse;
    return zt::server().canUnloadNow();
}
