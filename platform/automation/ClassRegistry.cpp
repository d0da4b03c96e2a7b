/*
 * Keeps a table of creatable classes in a text file and makes objects of those classes, loading
 * the shared libraries that hold them. The file's contents are not cached: a query reads the file
 * afresh, and a change goes through changeRegistry, which locks, reads, edits in memory and writes
 * back. createObject joins the parts: it tries the built-in factories, then the file, then
 * loadLibrary and the library's class factory. The path override and the Runtime are shared
 * between threads, each behind its own mutex; libraries are loaded and factories run outside those
 * locks.
 */
#include "platform/automation/ClassRegistry.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/automation/ErrorCodes.h"

namespace zt {

namespace fs = std::filesystem;

namespace {

const Text kSource = u"ClassRegistry";

Text wide(const std::string& s) { return fromUtf8(s); }

// Changes the letters a to z alone, whatever the locale, so the bytes of UTF-8 sequences pass
// through as they are.
std::string upperAscii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

bool sameClsid(const std::string& a, const std::string& b) {
    return upperAscii(a) == upperAscii(b);
}

// ---- location ----------------------------------------------------------------------------

std::mutex& pathMutex() {
    // A function-local static is built at the first call, so the path can be set from static
    // initialisers of other source files whatever their order.
    static std::mutex m;
    return m;
}
// Guarded by pathMutex: the reference may be used only while that lock is held. An empty string
// means that no path is set.
std::string& pathOverride() {
    static std::string p;
    return p;
}

// ---- the file ----------------------------------------------------------------------------

struct ProgIdRecord {
    Text progId;
    std::string clsid;
};
struct ClassRecord {
    std::string clsid;
    std::string library;
};
// The records in memory, in file order. Both setters search before they append, so an identifier
// occurs once however it is cased; a replaced record keeps its place but takes the new spelling.
// Pointers from the find methods hold until the next append or erase.
struct RegistryFile {
    std::vector<ProgIdRecord> progIds;
    std::vector<ClassRecord> classes;

    ProgIdRecord* findProgId(TextView progId) {
        for (auto& r : progIds)
            if (equalsNoCase(r.progId, progId)) return &r;
        return nullptr;
    }
    ClassRecord* findClass(const std::string& clsid) {
        for (auto& r : classes)
            if (sameClsid(r.clsid, clsid)) return &r;
        return nullptr;
    }
    void setProgId(const Text& progId, const std::string& clsid) {
        if (auto* r = findProgId(progId))
            *r = {progId, clsid};
        else
            progIds.push_back({progId, clsid});
    }
    void setClass(const std::string& clsid, const std::string& library) {
        if (auto* r = findClass(clsid))
            *r = {clsid, library};
        else
            classes.push_back({clsid, library});
    }
};

// Keeps empty fields, since n tabs give n + 1 fields: two tabs in a row between a and b give "a",
// "" and "b". readRegistry relies on this to refuse a record with an empty field.
std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        fields.push_back(
            line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    return fields;
}

// Larger files are read only this far: the registry holds a few lines per library.
constexpr std::uintmax_t kMaxRegistryBytes = 16u << 20;

// A missing or unreadable file is an empty registry; lines that are no record are skipped.
// complete is false when the file exists but was not read whole (not a regular file, not
// readable, too large): a change must then not replace it, or the entries not read would be lost.
RegistryFile readRegistry(const std::string& path, bool* complete = nullptr) {
    RegistryFile reg;
    if (complete) *complete = true;
    std::error_code ec;
    const auto st = fs::status(path, ec);
    if (ec || !fs::exists(st)) return reg;
    // Type and size are checked before the file is opened, because opening a named pipe for
    // reading would wait for a writer.
    const bool regular = fs::is_regular_file(st);
    const std::uintmax_t size = regular ? fs::file_size(path, ec) : 0;
    std::ifstream in;
    if (regular && !ec && size <= kMaxRegistryBytes) in.open(path, std::ios::binary);
    if (!in.is_open()) {
        if (complete) *complete = false;
        return reg;
    }
    std::string line;
    while (std::getline(in, line)) {
        // getline leaves the carriage return of a CRLF line ending, which would otherwise become
        // part of the last field.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        auto f = splitTabs(line);
        // Skipped lines and comments are not kept in RegistryFile, so the next change writes the
        // file without them.
        if (f.size() != 3 || f[1].empty() || f[2].empty()) continue;
        if (f[0] == "progid")
            reg.setProgId(fromUtf8(f[1]), f[2]);
        else if (f[0] == "class" && fs::path(f[2]).is_absolute())
            reg.setClass(f[1], f[2]);
    }
    return reg;
}

// The error argument is an errno value, or 0 when there is no system reason to add to the message.
[[noreturn]] void fileError(const std::string& path, const std::string& what, int error) {
    raiseError(err::kFileError, kSource,
               u"The class registry " + wide(path) + u" cannot be written: " + wide(what) +
                   (error ? u" (" + wide(std::strerror(error)) + u")" : Text()));
}

// Replaces the file in one step: a temporary file beside it, flushed, then renamed over it.
void writeRegistry(const std::string& path, const RegistryFile& reg) {
    std::string text =
        "# Class registry: progid <TAB> identifier <TAB> class identifier; "
        "class <TAB> class identifier <TAB> library path\n";
    for (const auto& r : reg.progIds) text += "progid\t" + toUtf8(r.progId) + "\t" + r.clsid + "\n";
    for (const auto& r : reg.classes) text += "class\t" + r.clsid + "\t" + r.library + "\n";

    static std::atomic<unsigned> serial{0};
    // The temporary file must lie in the same folder, since rename cannot cross file systems. The
    // process id and the counter keep writers in different processes and threads apart, as in
    // "classes.reg.tmp.4711.0".
    const std::string tmp =
        path + ".tmp." + std::to_string(getpid()) + "." + std::to_string(serial++);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) fileError(path, "cannot create " + tmp, errno);
    size_t done = 0;
    // write may take only part of the text: done counts the bytes accepted and the next call goes
    // on from there. A call interrupted by a signal before it wrote anything is repeated.
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // close and unlink may change errno, so it is saved before the clean-up.
            int e = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            fileError(path, "cannot write " + tmp, e);
        }
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        int e = errno;
        ::unlink(tmp.c_str());
        fileError(path, "cannot flush " + tmp, e);
    }
    // registeredClasses and findRegisteredClass read without the lock. That works because rename
    // swaps the name in one step: a reader that has already opened the old file goes on reading
    // the old contents.
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        int e = errno;
        ::unlink(tmp.c_str());
        fileError(path, "cannot replace the file", e);
    }
}

// Holds the advisory lock of the registry for one read-modify-write.
class FileLock {
  public:
    // The lock is on a separate file because writeRegistry replaces the registry file itself: a
    // lock on that would stay with the old file while the next writer locked the new one. The lock
    // file is left in place afterwards. Missing parent folders are created here, before either
    // file is opened.
    explicit FileLock(const std::string& path) {
        std::error_code ec;
        fs::path parent = fs::path(path).parent_path();
        if (!parent.empty()) fs::create_directories(parent, ec);
        if (ec) fileError(path, "cannot create the folder " + parent.string(), ec.value());
        fd_ = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0) fileError(path, "cannot open the lock file", errno);
        // flock ties the lock to this particular open of the file, so two threads of one process
        // exclude each other too, and a change callback that started another change of the same
        // registry would wait for itself for ever.
        while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~FileLock() {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }
    // A copy would unlock and close the same descriptor a second time, when the number could
    // already belong to another file.
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

  private:
    int fd_ = -1;
};

template <class Change>
void changeRegistry(Change change) {
    // The path is fetched once, so that the lock, the read and the write concern the same file
    // even if setClassRegistryPath is called meanwhile.
    const std::string path = classRegistryPath();
    FileLock lock(path);
    bool complete = true;
    // The read has to follow the lock; contents read earlier could lack another process's change
    // and would then overwrite it.
    RegistryFile reg = readRegistry(path, &complete);
    if (!complete)
        fileError(path, "the existing file is not a readable regular file of at most 16 MiB", 0);
    // The callback edits reg and returns whether to save it; on false the file stays untouched.
    if (change(reg)) writeRegistry(path, reg);
}

// Refuses the characters that would break a record: a tab adds a field, a line break ends the
// record, and a zero byte would cut the text where it is passed on as a C string. The length 4 is
// given because that zero would otherwise end the literal early. An empty text passes.
bool oneLine(std::string_view s) {
    return s.find_first_of(std::string_view("\t\r\n\0", 4)) == std::string_view::npos;
}
bool oneLine(TextView s) {
    for (char16_t c : s)
        if (c == u'\t' || c == u'\r' || c == u'\n' || c == 0) return false;
    return true;
}

// The programmatic identifier is checked first because the later messages quote it. An empty
// library is refused too, since an empty path is not absolute.
void checkEntry(const ClassEntry& e) {
    if (e.progId.empty() || !oneLine(TextView(e.progId)))
        raiseError(err::kInvalidCall, kSource,
                   u"A programmatic identifier must be one line of text");
    if (e.clsid.empty() || !oneLine(std::string_view(e.clsid)))
        raiseError(err::kInvalidCall, kSource,
                   u"The class identifier of " + e.progId + u" must be one line of text");
    if (!oneLine(std::string_view(e.library)) || !fs::path(e.library).is_absolute())
        raiseError(
            err::kInvalidCall, kSource,
            u"The library of " + e.progId + u" must be an absolute path: " + wide(e.library));
}

// ---- libraries and built-in classes ----------------------------------------------------

struct LoadedLibrary {
    void* handle = nullptr;
    // Null when the library lacks the export; createObject reports that, while callServerExport
    // can still use the library.
    DllGetClassObjectFn getClassObject = nullptr;
    // Null when the library lacks the export, and then freeUnusedLibraries leaves it loaded.
    DllCanUnloadNowFn canUnloadNow = nullptr;
};

struct Runtime {
    std::mutex mutex;
    std::map<Text, std::function<ObjectRef()>> builtIns;  // upper-cased progId -> factory
    // The key is the path as written, so two spellings of one file make two entries, each with its
    // own dlopen reference.
    std::map<std::string, LoadedLibrary> libraries;       // path -> handle
};

// Never destroyed: libraries stay loaded to the end of the process, and objects released by
// static destructors of other libraries may still reach it.
Runtime& runtime() {
    static Runtime* r = new Runtime;
    return *r;
}

// An absolute path to an existing regular file (a symbolic link to one is fine), or the reason
// why not.
std::optional<Text> unusableLibrary(const std::string& path) {
    // This is the case of a programmatic identifier whose class has no class record, for which
    // findRegisteredClass gives an empty library.
    if (path.empty()) return Text(u"no library path is registered");
    // dlopen searches the system's library folders for a name without a slash; insisting on an
    // absolute path rules that out.
    if (!fs::path(path).is_absolute())
        return u"the library path " + wide(path) + u" is not absolute";
    std::error_code ec;
    auto st = fs::status(path, ec);
    if (ec || !fs::exists(st)) return u"the library " + wide(path) + u" does not exist";
    if (!fs::is_regular_file(st)) return u"the library " + wide(path) + u" is not a regular file";
    return std::nullopt;
}

[[noreturn]] void cannotCreate(TextView what, const Text& why) {
    raiseError(err::kCannotCreateObject, kSource,
               u"ActiveX component can't create object " + Text(what) + u": " + why);
}

// Loads the library (once) and returns its exports, or a handle of null and the reason in why.
// dlopen runs without the lock, because the library's static initialisers may call back here.
LoadedLibrary loadLibrary(const std::string& path, Text& why) {
    Runtime& rt = runtime();
    {
        std::lock_guard lock(rt.mutex);
        auto it = rt.libraries.find(path);
        if (it != rt.libraries.end()) return it->second;
    }
    // RTLD_NOW makes an unresolved symbol fail here, with a reason to report, and not later in the
    // middle of a call. RTLD_LOCAL keeps the library's symbols from resolving those of libraries
    // loaded later.
    void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* e = dlerror();
        why = u"the library " + wide(path) + u" cannot be loaded: " + wide(e ? e : "unknown error");
        // A failure is not recorded, so the next call for this path tries again.
        return {};
    }
    LoadedLibrary lib;
    lib.handle = h;
    lib.getClassObject = reinterpret_cast<DllGetClassObjectFn>(::dlsym(h, "DllGetClassObject"));
    lib.canUnloadNow = reinterpret_cast<DllCanUnloadNowFn>(::dlsym(h, "DllCanUnloadNow"));
    std::lock_guard lock(rt.mutex);
    auto [it, inserted] = rt.libraries.emplace(path, lib);
    if (!inserted) ::dlclose(h);  // another thread loaded it meanwhile; keep one reference
    return it->second;
}

Text hexCode(int32_t code) {
    char buf[16];
    // The cast shows a negative code by its bit pattern: -2147221231 gives 0x80040111. That is 10
    // characters and the terminating zero, within the 16 of buf.
    std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(code));
    return wide(buf);
}

}  // namespace

// ---- location ----------------------------------------------------------------------------

std::string defaultClassRegistryPath() {
    // Used as it stands, even when relative, unlike XDG_DATA_HOME below. The environment is read
    // at each call, so a change takes effect with the next one.
    if (const char* env = std::getenv("ZT_CLASS_REGISTRY"); env && *env) return env;
    fs::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME");
        xdg && *xdg && fs::path(xdg).is_absolute()) {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        // Without HOME the folder comes from the system's user database, and /tmp is the last
        // resort.
        if (!home || !*home) {
            const passwd* pw = ::getpwuid(::getuid());
            home = pw && pw->pw_dir ? pw->pw_dir : "/tmp";
        }
        base = fs::path(home) / ".local" / "share";
    }
    return (base / "ZtADOControls" / "classes.reg").string();
}

std::string classRegistryPath() {
    {
        std::lock_guard lock(pathMutex());
        // The result is a copy made while the lock is held, since another thread may replace the
        // string right afterwards.
        if (!pathOverride().empty()) return pathOverride();
    }
    return defaultClassRegistryPath();
}

// The path is only stored; no file is opened or checked until the next query or change.
void setClassRegistryPath(std::string path) {
    std::lock_guard lock(pathMutex());
    pathOverride() = std::move(path);
}

// ---- entries -----------------------------------------------------------------------------

std::vector<ClassEntry> registeredClasses() {
    RegistryFile reg = readRegistry(classRegistryPath());
    std::vector<ClassEntry> out;
    out.reserve(reg.progIds.size());
    for (const auto& p : reg.progIds) {
        const ClassRecord* c = reg.findClass(p.clsid);
        out.push_back({p.progId, p.clsid, c ? c->library : std::string()});
    }
    return out;
}

std::optional<ClassEntry> findRegisteredClass(TextView progId) {
    RegistryFile reg = readRegistry(classRegistryPath());
    const ProgIdRecord* p = reg.findProgId(progId);
    if (!p) return std::nullopt;
    const ClassRecord* c = reg.findClass(p->clsid);
    // The entry is built from copies, because p and c point into the local reg.
    return ClassEntry{p->progId, p->clsid, c ? c->library : std::string()};
}

void registerClasses(const std::vector<ClassEntry>& entries) {
    for (const auto& e : entries) checkEntry(e);
    if (entries.empty()) return;
    // Entries are applied in order, so where two share an identifier the later one wins. Mapping a
    // programmatic identifier to another class leaves the class record of the old one in the file.
    changeRegistry([&](RegistryFile& reg) {
        for (const auto& e : entries) {
            reg.setProgId(e.progId, e.clsid);
            reg.setClass(e.clsid, e.library);
        }
        return true;
    });
}

void registerClass(const ClassEntry& entry) { registerClasses({entry}); }

void unregisterClasses(const std::vector<std::string>& clsids) {
    if (clsids.empty()) return;
    changeRegistry([&](RegistryFile& reg) {
        auto listed = [&](const std::string& clsid) {
            for (const auto& c : clsids)
                if (sameClsid(c, clsid)) return true;
            return false;
        };
        // Nothing but removals follows, so a changed total means that a record went; with an equal
        // total the file is not rewritten.
        const size_t before = reg.progIds.size() + reg.classes.size();
        std::erase_if(reg.progIds, [&](const ProgIdRecord& r) { return listed(r.clsid); });
        std::erase_if(reg.classes, [&](const ClassRecord& r) { return listed(r.clsid); });
        return reg.progIds.size() + reg.classes.size() != before;
    });
}

// The class record stays, so other identifiers that map to the class go on working. The result is
// returned after the file is written; a failed write raises instead.
bool unregisterProgId(TextView progId) {
    bool removed = false;
    changeRegistry([&](RegistryFile& reg) {
        removed = std::erase_if(reg.progIds, [&](const ProgIdRecord& r) {
                      return equalsNoCase(r.progId, progId);
                  }) > 0;
        return removed;
    });
    return removed;
}

// ---- built-in classes --------------------------------------------------------------------

void registerBuiltInClass(Text progId, std::function<ObjectRef()> factory) {
    if (progId.empty() || !factory)
        raiseError(err::kInvalidCall, kSource,
                   u"A built-in class needs an identifier and a factory");
    Runtime& rt = runtime();
    std::lock_guard lock(rt.mutex);
    // The upper-cased key lets the look-ups ignore case. A creation already under way goes on with
    // the factory that createObject copied.
    rt.builtIns[toUpper(progId)] = std::move(factory);
}

void unregisterBuiltInClass(TextView progId) {
    Runtime& rt = runtime();
    std::lock_guard lock(rt.mutex);
    rt.builtIns.erase(toUpper(progId));
}

bool isBuiltInClass(TextView progId) {
    Runtime& rt = runtime();
    std::lock_guard lock(rt.mutex);
    return rt.builtIns.count(toUpper(progId)) != 0;
}

// ---- creation ----------------------------------------------------------------------------

ObjectRef createObject(TextView progId) {
    // Holds a copy of the factory, so that unregisterBuiltInClass may drop the registered one
    // while this one is at work.
    std::function<ObjectRef()> builtIn;
    {
        Runtime& rt = runtime();
        std::lock_guard lock(rt.mutex);
        auto it = rt.builtIns.find(toUpper(progId));
        if (it != rt.builtIns.end()) builtIn = it->second;
    }
    const Text what = u"'" + Text(progId) + u"'";
    if (builtIn) {
        // Called without the lock: a constructor may create further objects.
        ObjectRef obj = builtIn();
        if (!obj) cannotCreate(what, u"the built-in class created no object");
        return obj;
    }

    // Fetched for the error message alone; findRegisteredClass asks for the path itself.
    const std::string path = classRegistryPath();
    auto entry = findRegisteredClass(progId);
    if (!entry)
        cannotCreate(what, u"the class is not registered (class registry " + wide(path) + u")");
    if (auto why = unusableLibrary(entry->library))
        cannotCreate(what, u"class " + wide(entry->clsid) + u": " + *why);

    Text why;
    LoadedLibrary lib = loadLibrary(entry->library, why);
    if (!lib.handle) cannotCreate(what, why);
    if (!lib.getClassObject)
        cannotCreate(what,
                     u"the library " + wide(entry->library) + u" has no DllGetClassObject export");
    ClassFactory* factory = nullptr;
    const int32_t rc = lib.getClassObject(entry->clsid.c_str(), &factory);
    // A kOk without a factory is refused as well, since the pointer is used next.
    if (rc != inproc::kOk || !factory)
        cannotCreate(what, u"the library " + wide(entry->library) +
                               u" does not provide the class " + wide(entry->clsid) + u" (" +
                               hexCode(rc) + u")");
    ObjectRef obj;
    try {
        obj = factory->createInstance();
    } catch (const AutomationError&) {
        // Passes on with its own number and text. This handler has to come before the one for
        // std::exception, which turns what it catches into error 429.
        throw;
    } catch (const std::exception& e) {
        cannotCreate(what, u"the class factory failed: " + wide(e.what()));
    }
    if (!obj) cannotCreate(what, u"the class factory created no object");
    return obj;
}

// ---- registration tools ------------------------------------------------------------------

namespace {
// Looks the export up by name at each call, since LoadedLibrary keeps just the two others. No lock
// is held while the export runs, so it may itself register or unregister classes here. The library
// stays loaded afterwards.
void callServerExport(const std::string& path, const char* name) {
    if (auto why = unusableLibrary(path))
        raiseError(err::kInvalidCall, kSource, wide(name) + u" cannot be called: " + *why);
    Text why;
    LoadedLibrary lib = loadLibrary(path, why);
    if (!lib.handle)
        raiseError(err::kCannotCreateObject, kSource, wide(name) + u" cannot be called: " + why);
    auto fn = reinterpret_cast<DllRegisterServerFn>(::dlsym(lib.handle, name));
    if (!fn)
        raiseError(err::kCannotCreateObject, kSource,
                   u"The library " + wide(path) + u" has no " + wide(name) + u" export");
    const int32_t rc = fn();
    if (rc != inproc::kOk)
        raiseError(err::kCannotCreateObject, kSource,
                   wide(name) + u" of " + wide(path) + u" failed (" + hexCode(rc) + u")");
}
}  // namespace

void registerServerLibrary(const std::string& path) { callServerExport(path, "DllRegisterServer"); }

void unregisterServerLibrary(const std::string& path) {
    callServerExport(path, "DllUnregisterServer");
}

// The mutex is held while DllCanUnloadNow and dlclose run, so neither that export nor the
// library's static destructors may call a function here that takes it.
size_t freeUnusedLibraries() {
    Runtime& rt = runtime();
    std::lock_guard lock(rt.mutex);
    size_t freed = 0;
    for (auto it = rt.libraries.begin(); it != rt.libraries.end();) {
        if (it->second.canUnloadNow && it->second.canUnloadNow() == inproc::kOk) {
            ::dlclose(it->second.handle);
            // erase returns the next entry, so only the other branch advances the iterator. The
            // entry has to go with the handle, because its function pointers point into the closed
            // library.
            it = rt.libraries.erase(it);
            ++freed;
        } else {
            ++it;
        }
    }
    return freed;
}

bool isLibraryLoaded(const std::string& path) {
    Runtime& rt = runtime();
    std::lock_guard lock(rt.mutex);
    return rt.libraries.count(path) != 0;
}

}  // namespace zt
