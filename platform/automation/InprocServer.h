#pragma once
#pragma GCC visibility push(default)
// The in-process server interface: what a library exports so that a host can register it and
// create its classes by programmatic identifier (see ClassRegistry.h for the host side).
//
// Every library exports four C functions (declared below):
//   DllRegisterServer()    writes the library's classes into the class registry
//   DllUnregisterServer()  removes them
//   DllGetClassObject(clsid, &factory)   the class factory of one class; kClassNotAvailable for a
//                          class the library does not hold
//   DllCanUnloadNow()      kOk when no object of the library lives and no lock is held, else kFalse
// Results are kOk (0), kFalse (1) or a failure code below; the exports never throw.
//
// A library implements them with one InprocServer, e.g.
//
//     zt::InprocServer& server() {
//         static zt::InprocServer s(reinterpret_cast<const void*>(&server),
//             {{u"ZtADOControls.ZtRowlane", "{...}",
//               [](zt::InprocServer& srv) -> zt::ObjectRef { return srv.make<ZtRowlane>(); }}});
//         return s;
//     }
//     ZT_INPROC_SERVER_EXPORTS(server())
//
// Objects the library hands to a host should be made with InprocServer::make, so that
// DllCanUnloadNow knows whether any of them still lives (their code is the library's code).

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/automation/Object.h"

namespace zt {

namespace inproc {
inline constexpr int32_t kOk = 0;
inline constexpr int32_t kFalse = 1;
// The library does not hold the class asked for.
inline constexpr int32_t kClassNotAvailable = static_cast<int32_t>(0x80040111);
// The library could not write or remove its registry entries.
inline constexpr int32_t kRegistrationFailed = static_cast<int32_t>(0x80040201);
// A null or empty argument.
inline constexpr int32_t kInvalidArgument = static_cast<int32_t>(0x80070057);
// A failure inside the library that has no code of its own.
inline constexpr int32_t kUnexpected = static_cast<int32_t>(0x8000FFFF);
}  // namespace inproc

// Creates the objects of one class. A factory belongs to its library and stays valid while the
// library is loaded; the host never deletes it.
class ClassFactory {
  public:
    // A new object; failures are automation errors.
    virtual ObjectRef createInstance() = 0;
    // Keeps the library loaded (true) or releases such a lock (false) without a live object.
    virtual void lockServer(bool lock) = 0;

  protected:
    virtual ~ClassFactory() = default;
};

// The library side of the interface.
class InprocServer {
  public:
    struct Class {
        Text progId;        // "ZtADOControls.ZtRowlane"
        std::string clsid;  // "{8E3867A3-...}"; compared without regard to case
        std::function<ObjectRef(InprocServer&)> create;
    };

    // anchor: the address of any function or object of the library, used to find the library's
    // file (dladdr).
    InprocServer(const void* anchor, std::vector<Class> classes);
    ~InprocServer();
    InprocServer(const InprocServer&) = delete;
    InprocServer& operator=(const InprocServer&) = delete;

    // The library's file as an absolute path, or "" when it cannot be found.
    std::string libraryPath() const;
    const std::vector<Class>& classes() const { return classes_; }

    // A new object counted as live until its last reference is gone.
    template <class T, class... A>
    std::shared_ptr<T> make(A&&... args) {
        auto counters = counters_;
        ++counters->live;
        T* p = nullptr;
        try {
            p = new T(std::forward<A>(args)...);
        } catch (...) {
            --counters->live;
            throw;
        }
        // Should the control block fail to be made, shared_ptr deletes p through the deleter.
        return std::shared_ptr<T>(p, [counters](T* q) {
            delete q;
            --counters->live;
        });
    }

    // The four exports. On a failure registerServer leaves no entry of this library's classes
    // half written (the registry file is replaced in one step), and lastError() tells why.
    int32_t registerServer() noexcept;
    int32_t unregisterServer() noexcept;
    int32_t getClassObject(const char* clsid, ClassFactory** factory) noexcept;
    int32_t canUnloadNow() const noexcept;

    long liveObjects() const noexcept { return counters_->live.load(); }
    long locks() const noexcept { return counters_->locks.load(); }
    void lock(bool on) noexcept;
    // The description of the last failure of registerServer or unregisterServer.
    Text lastError() const;

  private:
    struct Counters {
        std::atomic<long> live{0};
        std::atomic<long> locks{0};
    };
    class Factory;

    const void* anchor_;
    std::vector<Class> classes_;
    std::shared_ptr<Counters> counters_;  // shared with the deleters of live objects
    std::vector<std::unique_ptr<Factory>> factories_;
    struct Error;
    std::unique_ptr<Error> error_;
};

}  // namespace zt

#define ZT_INPROC_EXPORT extern "C" __attribute__((visibility("default")))

ZT_INPROC_EXPORT int32_t DllRegisterServer();
ZT_INPROC_EXPORT int32_t DllUnregisterServer();
ZT_INPROC_EXPORT int32_t DllGetClassObject(const char* clsid, zt::ClassFactory** factory);
ZT_INPROC_EXPORT int32_t DllCanUnloadNow();

// Defines the four exports over an InprocServer expression (evaluated at each call).
#define ZT_INPROC_SERVER_EXPORTS(server)                                                   \
    ZT_INPROC_EXPORT int32_t DllRegisterServer() { return (server).registerServer(); }     \
    ZT_INPROC_EXPORT int32_t DllUnregisterServer() { return (server).unregisterServer(); } \
    ZT_INPROC_EXPORT int32_t DllGetClassObject(const char* clsid, zt::ClassFactory** f) {  \
        return (server).getClassObject(clsid, f);                                          \
    }                                                                                      \
    ZT_INPROC_EXPORT int32_t DllCanUnloadNow() { return (server).canUnloadNow(); }

namespace zt {
// Signatures of the exports, for dlsym.
using DllRegisterServerFn = int32_t (*)();
using DllUnregisterServerFn = int32_t (*)();
using DllGetClassObjectFn = int32_t (*)(const char*, ClassFactory**);
using DllCanUnloadNowFn = int32_t (*)();
}  // namespace zt

#pragma GCC visibility pop
