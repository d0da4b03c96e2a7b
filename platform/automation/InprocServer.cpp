/*
 * Implements the library side of class serving: it finds the library's own file, adds its classes
 * to the registry or removes them, hands out factories and tells whether the library may be
 * unloaded. The factories are built once, one per class at the same index, and refer back to the
 * server. Locks taken through them and the count of live objects decide the answer of
 * canUnloadNow. Failures while registering become a result code, with their text kept under a
 * mutex for lastError.
 */
#include "platform/automation/InprocServer.h"

#include <dlfcn.h>
#include <link.h>

#include <filesystem>
#include <mutex>

#include "platform/automation/ClassRegistry.h"

namespace zt {

namespace {
// Folds ASCII letters only, which covers the hexadecimal digits of an identifier and does not
// depend on the locale.
bool sameClsid(const std::string& a, const char* b) {
    if (a.size() != std::char_traits<char>::length(b)) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}
}  // namespace

class InprocServer::Factory final : public ClassFactory {
  public:
    Factory(InprocServer& server, const Class& cls) : server_(server), class_(cls) {}
    ObjectRef createInstance() override { return class_.create(server_); }
    void lockServer(bool lock) override { server_.lock(lock); }

  private:
    // Both references rely on the server being neither copied nor moved and on classes_ staying
    // unchanged after construction.
    InprocServer& server_;
    const Class& class_;
};

struct InprocServer::Error {
    std::mutex mutex;
    Text text;
};

InprocServer::InprocServer(const void* anchor, std::vector<Class> classes)
    : anchor_(anchor),
      classes_(std::move(classes)),
      counters_(std::make_shared<Counters>()),
      error_(std::make_unique<Error>()) {
    factories_.reserve(classes_.size());
    for (const auto& c : classes_) factories_.push_back(std::make_unique<Factory>(*this, c));
}

InprocServer::~InprocServer() = default;

std::string InprocServer::libraryPath() const {
    Dl_info info{};
    link_map* map = nullptr;
    // dladdr1 returns 0 on failure. With RTLD_DL_LINKMAP it also yields the loader's entry, whose
    // name tells the program itself from a library.
    if (!anchor_ || ::dladdr1(anchor_, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0)
        return {};
    std::error_code ec;
    std::filesystem::path file;
    if (map && map->l_name && !*map->l_name) {
        // The anchor lies in the program itself, whose loader entry has no name.
        file = std::filesystem::read_symlink("/proc/self/exe", ec);
    } else if (info.dli_fname && *info.dli_fname) {
        // The loader may report a relative name, which would mean nothing to a host started in
        // another directory.
        file = std::filesystem::absolute(info.dli_fname, ec);
    }
    if (ec || file.empty()) return {};
    auto p = std::filesystem::weakly_canonical(file, ec);
    return ec ? std::string() : p.string();
}

int32_t InprocServer::registerServer() noexcept {
    try {
        const std::string path = libraryPath();
        if (path.empty()) {
            std::lock_guard lock(error_->mutex);
            error_->text = u"The library cannot find its own file";
            return inproc::kRegistrationFailed;
        }
        // The entries are gathered first and passed on in a single call, so the registry is not
        // updated class by class.
        std::vector<ClassEntry> entries;
        for (const auto& c : classes_) entries.push_back({c.progId, c.clsid, path});
        registerClasses(entries);
        return inproc::kOk;
    } catch (const AutomationError& e) {
        std::lock_guard lock(error_->mutex);
        error_->text = e.description();
    } catch (const std::exception& e) {
        std::lock_guard lock(error_->mutex);
        error_->text = fromUtf8(e.what());
    }
    return inproc::kRegistrationFailed;
}

int32_t InprocServer::unregisterServer() noexcept {
    try {
        std::vector<std::string> clsids;
        for (const auto& c : classes_) clsids.push_back(c.clsid);
        unregisterClasses(clsids);
        return inproc::kOk;
    } catch (const AutomationError& e) {
        std::lock_guard lock(error_->mutex);
        error_->text = e.description();
    } catch (const std::exception& e) {
        std::lock_guard lock(error_->mutex);
        error_->text = fromUtf8(e.what());
    }
    return inproc::kRegistrationFailed;
}

int32_t InprocServer::getClassObject(const char* clsid, ClassFactory** factory) noexcept {
    if (!factory) return inproc::kInvalidArgument;
    *factory = nullptr;
    // The result is already cleared here, so a caller that ignores the code finds null rather than
    // a stale pointer.
    if (!clsid) return inproc::kInvalidArgument;
    for (size_t i = 0; i < classes_.size(); ++i) {
        if (sameClsid(classes_[i].clsid, clsid)) {
            *factory = factories_[i].get();
            return inproc::kOk;
        }
    }
    return inproc::kClassNotAvailable;
}

int32_t InprocServer::canUnloadNow() const noexcept {
    return counters_->live.load() == 0 && counters_->locks.load() == 0 ? inproc::kOk
                                                                       : inproc::kFalse;
}

void InprocServer::lock(bool on) noexcept {
    if (on) {
        ++counters_->locks;
    } else {
        // An unbalanced release is ignored rather than let the count go below zero.
        long n = counters_->locks.load();
        // A failed exchange reloads n, so the loop tests the fresh count. With a count of 1 and
        // two releases at once, one takes it to 0 and the other then sees 0 and stops.
        while (n > 0 && !counters_->locks.compare_exchange_weak(n, n - 1)) {
        }
    }
}

Text InprocServer::lastError() const {
    std::lock_guard lock(error_->mutex);
    return error_->text;
}

}  // namespace zt
