#pragma once
#pragma GCC visibility push(default)
// The class registry and library loading: the host side of InprocServer.h.
//
// The registry maps a programmatic identifier to a class identifier, and a class identifier to
// the library that holds it. Both are matched without regard to case. It lives in one file:
//   - the path given to setClassRegistryPath, when one is given;
//   - else the environment variable ZT_CLASS_REGISTRY, when it is set and not empty;
//   - else the per-user default $XDG_DATA_HOME/ZtADOControls/classes.reg, or
//     ~/.local/share/ZtADOControls/classes.reg when XDG_DATA_HOME is unset or not absolute.
// The file is UTF-8 text, one record a line, fields separated by tabs:
//   progid <TAB> <programmatic identifier> <TAB> <class identifier>
//   class  <TAB> <class identifier> <TAB> <absolute library path>
// Lines starting with "#" are comments. Reading is tolerant: a line that is no record is skipped,
// a later record replaces an earlier one. Every change rewrites the whole file into a temporary
// file beside it and renames it over the old one, under an advisory lock ("<file>.lock"), so a
// reader sees the old or the new registry, never a half-written one.
//
// Creating an object (createObject): classes built into the process (registerBuiltInClass) come
// first; then the registry: the library is loaded (dlopen), its DllGetClassObject gives the class
// factory and the factory the object. A loaded library stays loaded while the process runs, unless
// freeUnusedLibraries finds that it can unload. Every failure to create is error 429 whose
// description names the identifier and the cause.
//
// Errors: 5 for a malformed identifier or a relative library path given to a registering call,
// 75 when the registry file cannot be written, or when it exists but cannot be read whole (no
// regular file, unreadable, over 16 MiB), since rewriting it would lose the entries not read;
// 429 when an object cannot be created.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/automation/InprocServer.h"

namespace zt {

struct ClassEntry {
    Text progId;
    std::string clsid;
    std::string library;  // absolute path; "" when the class identifier has no library record
    friend bool operator==(const ClassEntry&, const ClassEntry&) = default;
};

// The registry file in use, and the per-user default (the environment variable, else the
// per-user data folder) that applies while no path is set.
std::string classRegistryPath();
std::string defaultClassRegistryPath();
// Sets the registry file for this process; "" returns to the default.
void setClassRegistryPath(std::string path);

// Every programmatic identifier with its class and library, in file order. Class records that no
// programmatic identifier names are left out. A missing file is an empty registry.
std::vector<ClassEntry> registeredClasses();
std::optional<ClassEntry> findRegisteredClass(TextView progId);

// Adds or replaces the entries in one write: each progId is mapped to its clsid, and each clsid
// to its library. Every entry is checked before anything is written: an empty or multi-line
// identifier, or a library path that is not absolute, is error 5 and the registry is unchanged.
void registerClasses(const std::vector<ClassEntry>& entries);
void registerClass(const ClassEntry& entry);
// Removes the class records of these class identifiers and every programmatic identifier that
// maps to one of them, in one write. Absent identifiers are no error.
void unregisterClasses(const std::vector<std::string>& clsids);
// Removes one programmatic identifier; false when it was not registered.
bool unregisterProgId(TextView progId);

// Classes of the process itself (a record source, a list view), created by programmatic
// identifier without a library. A second registration replaces the first. The factory must stay
// callable while it is registered: libraries that are unloaded must not register here.
void registerBuiltInClass(Text progId, std::function<ObjectRef()> factory);
void unregisterBuiltInClass(TextView progId);
bool isBuiltInClass(TextView progId);

// A new object of the class. An identifier that is neither built in nor registered, a library that
// is not an absolute path to a regular file, does not load, lacks the export or does not hold the
// class, and a factory that gives no object, are error 429. Errors the object's own creation
// raises reach the caller as they are.
ObjectRef createObject(TextView progId);

// Loads a library and calls its DllRegisterServer / DllUnregisterServer (what a registration
// tool does). A path that is not absolute or no regular file is error 5, a library that does not
// load or lacks the export 429, a failure the export reports 429 with its code.
void registerServerLibrary(const std::string& path);
void unregisterServerLibrary(const std::string& path);

// Unloads every loaded library whose DllCanUnloadNow answers kOk; returns how many. A caller
// must hold no reference into such a library (objects, weak references, functions).
size_t freeUnusedLibraries();
// Whether the library at this path is loaded by the registry.
bool isLibraryLoaded(const std::string& path);

}  // namespace zt

#pragma GCC visibility pop
