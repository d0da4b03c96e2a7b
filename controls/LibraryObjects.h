#pragma once
#pragma GCC visibility push(default)
// Counts the live objects of this library, so that DllCanUnloadNow answers yes only when no
// object whose code lives here (the control, its collections, its map items) is still held by
// anyone. Every published class of the library derives from LibraryObject.

#include <atomic>

namespace zt {

class LibraryObject {
  public:
    LibraryObject() noexcept { ++count(); }
    LibraryObject(const LibraryObject&) noexcept { ++count(); }
    LibraryObject& operator=(const LibraryObject&) noexcept = default;
    ~LibraryObject() { --count(); }

    static long live() noexcept { return count().load(); }

  private:
    static std::atomic<long>& count() noexcept;
};

}  // namespace zt

#pragma GCC visibility pop
