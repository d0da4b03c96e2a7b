/*
 * Tests how classes are registered in a file, found by name, created from a shared library and
 * released again, and how a library publishes its application information. Most tests use a
 * fixture that points the registry at a fresh file; they register entries, create objects through
 * them and check the error's number, source and wording when creation fails. The registry path,
 * the environment, the built-in classes and the loaded libraries are state of the whole process,
 * so tests that change the first three put them back. The last tests drive InprocServer and the
 * application information directly, without a registry file.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/automation/AppInfo.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/automation/ErrorCodes.h"

using namespace zt;
namespace fs = std::filesystem;

namespace {

// Made canonical because the tests compare it as text with the library path the registry gives
// back.
const std::string kServer = fs::weakly_canonical(ZT_TEST_SERVER_PATH).string();
const std::string kCounterClsid = "{6A1F0C2E-5B7D-4C11-9E0A-00000000C0DE}";

// Returns the whole error, not only its number, so that source and description can be checked too.
// Number 0 means that f raised nothing; an exception of another type passes through and fails the
// test.
template <class F>
AutomationError errorOf(F&& f) {
    try {
        f();
    } catch (const AutomationError& e) {
        return e;
    }
    return AutomationError(0, u"", u"no error");
}

// Searches the description as UTF-8, with regard to case.
bool mentions(const AutomationError& e, const std::string& part) {
    return toUtf8(e.description()).find(part) != std::string::npos;
}

// The test server's own DllCanUnloadNow, asked without loading it again.
int32_t serverCanUnloadNow() {
    // RTLD_NOLOAD yields a handle only if the library is already in the process, so asking does
    // not change the answer. A handle obtained this way still counts as a reference and has to be
    // closed, or the library could not be unloaded later. The result is -1 when the library is not
    // loaded or lacks the function.
    void* h = ::dlopen(kServer.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!h) return -1;
    auto fn = reinterpret_cast<DllCanUnloadNowFn>(::dlsym(h, "DllCanUnloadNow"));
    int32_t rc = fn ? fn() : -1;
    ::dlclose(h);
    return rc;
}

// Every test gets a registry file of its own, so that tests (and other test programs sharing the
// environment's registry) never see each other's entries.
class ClassRegistryFile : public ::testing::Test {
  protected:
    // The test name and process id keep runs side by side apart, and remove_all clears what an
    // aborted run with the same id left. The "sub" folder is deliberately not created: registering
    // a class has to create it.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::path(::testing::TempDir()) /
              ("zt-registry-" + std::string(info->name()) + "-" + std::to_string(getpid()));
        fs::remove_all(dir);
        path = (dir / "sub" / "classes.reg").string();
        setClassRegistryPath(path);
    }
    // The empty path drops the override, so later tests fall back to the environment's setting.
    void TearDown() override {
        setClassRegistryPath("");
        fs::remove_all(dir);
    }
    // Puts bytes into the registry file without going through the registry's own writer, which is
    // how malformed content gets there.
    void writeFile(const std::string& text) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    fs::path dir;
    std::string path;
};

// Sets an environment variable for the length of a scope, or removes it when value is null, and
// restores the earlier state at the end. Nested guards unwind in reverse order, so an inner one
// gives back what the outer one had set.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

  private:
    // Only the pointer is kept, so the name must outlive the guard; the callers pass literals.
    const char* name_;
    // Empty when the variable was not set, which differs from being set to "": the destructor then
    // removes it instead of setting it.
    std::optional<std::string> old_;
};

}  // namespace

// Checks the order of precedence from the top down: a path set by call, ZT_CLASS_REGISTRY,
// XDG_DATA_HOME, and last the folder under HOME.
TEST(ClassRegistryLocation, ApiOverEnvironmentOverPerUserDefault) {
    // Has to come before the guards below, which replace the variable.
    if (const char* env = std::getenv("ZT_CLASS_REGISTRY"); env && *env) {
        EXPECT_EQ(classRegistryPath(), env);  // the test environment's own setting
    }
    {
        ScopedEnv reg("ZT_CLASS_REGISTRY", "/srv/reg/classes.reg");
        EXPECT_EQ(classRegistryPath(), "/srv/reg/classes.reg");
        setClassRegistryPath("/tmp/override.reg");
        EXPECT_EQ(classRegistryPath(), "/tmp/override.reg");
        // An empty path cancels the override, and the environment variable counts again.
        setClassRegistryPath("");
        EXPECT_EQ(classRegistryPath(), "/srv/reg/classes.reg");
    }
    ScopedEnv reg("ZT_CLASS_REGISTRY", nullptr);
    ScopedEnv home("HOME", "/home/tester");
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/data/tester");
        EXPECT_EQ(classRegistryPath(), "/data/tester/ZtADOControls/classes.reg");
    }
    {
        // A relative XDG_DATA_HOME is passed over as if it were not set, so the path is built from
        // HOME.
        ScopedEnv xdg("XDG_DATA_HOME", "relative/is/ignored");
        EXPECT_EQ(classRegistryPath(), "/home/tester/.local/share/ZtADOControls/classes.reg");
    }
    ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(defaultClassRegistryPath(), "/home/tester/.local/share/ZtADOControls/classes.reg");
}

// Follows one class through its whole life: registered, found, created, called, released and
// unregistered.
TEST_F(ClassRegistryFile, RegisterCreateUnregisterThenCreationFailsClearly) {
    registerServerLibrary(kServer);
    // The name is spelled in another case than the registered one, since lookup ignores case.
    auto entry = findRegisteredClass(u"zttest.COUNTER");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->clsid, kCounterClsid);
    EXPECT_EQ(entry->library, kServer);
    EXPECT_EQ(registeredClasses().size(), 2u);  // the counter and the broken class

    ObjectRef counter = createObject(u"ZtTest.Counter");
    ASSERT_TRUE(counter);
    EXPECT_EQ(counter->typeName(), u"Counter");
    // A new counter starts at 0, so the first Increment returns 1; reading the default member by
    // its dispatch id then shows the same 1, which proves that the object kept its state.
    EXPECT_EQ(counter->invoke(u"Increment", InvokeKind::Method), Variant(1));
    Args none;
    EXPECT_EQ(counter->invoke(kDispidValue, InvokeKind::Get, none), Variant(1));
    EXPECT_EQ(serverCanUnloadNow(), inproc::kFalse);  // an object lives
    // The library published its application information when it was loaded.
    auto info = findAppInfo(u"zttestserver");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->versionText(), u"2.0.7");
    // This was the only reference, so the object is destroyed here and the server's answer changes
    // from kFalse to kOk.
    counter.reset();
    EXPECT_EQ(serverCanUnloadNow(), inproc::kOk);

    unregisterServerLibrary(kServer);
    EXPECT_TRUE(registeredClasses().empty());
    AutomationError e = errorOf([] { createObject(u"ZtTest.Counter"); });
    // The message has to name the class, the reason and the registry file that was searched, so
    // that a user can tell a missing registration from a wrong registry path.
    EXPECT_EQ(e.number(), err::kCannotCreateObject);
    EXPECT_TRUE(mentions(e, "ZtTest.Counter")) << e.what();
    EXPECT_TRUE(mentions(e, "not registered")) << e.what();
    EXPECT_TRUE(mentions(e, path)) << e.what();
}

// freeUnusedLibraries returns how many libraries it unloaded. With two objects from one library it
// must return 0 until the second is released, then 1; unloading earlier would leave the remaining
// object calling code that is no longer mapped.
TEST_F(ClassRegistryFile, LibraryStaysLoadedWhileObjectsLiveAndIsFreedAfter) {
    registerServerLibrary(kServer);
    ObjectRef a = createObject(u"ZtTest.Counter");
    ObjectRef b = createObject(u"ZtTest.Counter");
    EXPECT_EQ(freeUnusedLibraries(), 0u);
    EXPECT_TRUE(isLibraryLoaded(kServer));
    a.reset();
    EXPECT_EQ(freeUnusedLibraries(), 0u);
    EXPECT_EQ(b->invoke(u"Increment", InvokeKind::Method), Variant(1));  // still the library's code
    b.reset();
    EXPECT_EQ(freeUnusedLibraries(), 1u);
    EXPECT_FALSE(isLibraryLoaded(kServer));
    EXPECT_FALSE(findAppInfo(u"ZtTestServer"));  // withdrawn when it was unloaded
    // Loaded again on demand.
    ObjectRef c = createObject(u"ZtTest.Counter");
    EXPECT_EQ(c->invoke(u"Increment", InvokeKind::Method), Variant(1));
}

// The class is found and its library loads, but its own creation raises. That error must arrive
// with its number and source intact, not be turned into kCannotCreateObject.
TEST_F(ClassRegistryFile, ErrorsOfTheObjectsOwnCreationReachTheCaller) {
    registerServerLibrary(kServer);
    AutomationError e = errorOf([] { createObject(u"ZtTest.Broken"); });
    EXPECT_EQ(e.number(), err::kInvalidCall);
    EXPECT_EQ(e.source(), u"ZtTest.Broken");
}

TEST_F(ClassRegistryFile, LibrariesThatCannotServeAreRefusedWith429) {
    // A folder with a library's file name tells "exists" apart from "is a regular file".
    fs::create_directories(dir / "folder.so");
    const std::string textFile = (dir / "notes.so").string();
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // anything tries to load it.
    std::ofstream(textFile) << "not a library\n";
    struct Row {
        const char* name;
        std::string clsid;
        std::string library;
        std::vector<std::string> mentions;
    };
    const Row rows[] = {
        {"missing file", "{A1}", (dir / "absent.so").string(), {"does not exist", "absent.so"}},
        {"a folder", "{A2}", (dir / "folder.so").string(), {"not a regular file"}},
        {"not a shared library", "{A3}", textFile, {"cannot be loaded", "notes.so"}},
        {"class the library does not hold",
         "{A4}",
         kServer,
         {"does not provide", "{A4}", "0x80040111"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Text progId = u"ZtTest.Case" + fromUtf8(row.clsid);
        // Registration accepts an absolute path without looking at the file; the refusal comes
        // only from createObject. Each row has its own identifier, such as "ZtTest.Case{A1}", so
        // no row replaces another.
        registerClass({progId, row.clsid, row.library});
        AutomationError e = errorOf([&] { createObject(progId); });
        EXPECT_EQ(e.number(), err::kCannotCreateObject);
        for (const auto& m : row.mentions) EXPECT_TRUE(mentions(e, m)) << m << " in " << e.what();
    }
}

TEST_F(ClassRegistryFile, RegistrationRefusesBadEntriesAndChangesNothing) {
    registerClass({u"Keep.Me", "{K}", kServer});
    // Each entry breaks one rule: the library path is absolute, neither name nor class id is
    // empty, and neither holds a tab or line break, which separate fields and records in the file.
    const ClassEntry bad[] = {
        {u"Rel.Path", "{R}", "relative/lib.so"},
        {u"", "{E}", kServer},
        {u"Two\nLines", "{T}", kServer},
        {u"Tab.Clsid", "{T\t}", kServer},
        {u"No.Clsid", "", kServer},
    };
    for (const auto& entry : bad) {
        SCOPED_TRACE(toUtf8(entry.progId));
        // The bad entry follows a good one in the same call. Good.One must not be stored either,
        // so a batch is taken whole or not at all.
        EXPECT_EQ(errorOf([&] {
                      registerClasses({{u"Good.One", "{G}", kServer}, entry});
                  }).number(),
                  err::kInvalidCall);
    }
    EXPECT_EQ(registeredClasses(), (std::vector<ClassEntry>{{u"Keep.Me", "{K}", kServer}}));
    EXPECT_EQ(errorOf([] { registerServerLibrary("relative/lib.so"); }).number(),
              err::kInvalidCall);
}

// The text mixes usable records with broken ones: wrong field counts, an empty name, an unknown
// record type, raw bytes and a relative library path. Reading must neither fail nor stop at a bad
// line.
TEST_F(ClassRegistryFile, MalformedLinesAreSkipped) {
    writeFile(std::string("# comment\n") + "progid\tGood.One\t{G1}\r\n" + "class\t{G1}\t" +
              kServer + "\n" + "garbage without tabs\n" + "progid\tonly two\n" +
              "progid\t\t{EMPTY}\n" + "class\t{G2}\trelative/lib.so\n" +
              "progid\tGood.Two\t{G2}\n" + "mystery\ta\tb\n" + "progid\ttoo\tmany\tfields\n" +
              std::string("\0\xff\xfe\n", 4) + "progid\tGood.One\t{G1}\n" +
              "progid\tUnicode.\xc3\x9f\t{G1}\n" + "\n");
    auto all = registeredClasses();
    // Good.One stands twice but counts once, its first line ending in CR LF. With Good.Two and the
    // name holding C3 9F, which is U+00DF in UTF-8, that makes three.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], (ClassEntry{u"Good.One", "{G1}", kServer}));
    EXPECT_EQ(all[1], (ClassEntry{u"Good.Two", "{G2}", ""}));  // its class record was refused
    EXPECT_EQ(all[2].progId, u"Unicode.\u00df");
    AutomationError e = errorOf([] { createObject(u"Good.Two"); });
    EXPECT_EQ(e.number(), err::kCannotCreateObject);
    // Good.Two is still listed although its library is unknown, so creation can give this as the
    // reason instead of calling the class unregistered.
    EXPECT_TRUE(mentions(e, "no library path")) << e.what();
    // A change rewrites the file with the records that were understood.
    EXPECT_TRUE(unregisterProgId(u"good.two"));
    // The second call finds nothing to remove and says so by returning false; three entries less
    // one leave two.
    EXPECT_FALSE(unregisterProgId(u"good.two"));
    EXPECT_EQ(registeredClasses().size(), 2u);
}

TEST_F(ClassRegistryFile, WritesReplaceTheFileInOneStep) {
    registerClasses({{u"A.One", "{1}", kServer}, {u"A.Two", "{2}", kServer}});
    registerClass({u"A.One", "{3}", "/elsewhere/lib.so"});  // the identifier moves to a new class
    auto all = registeredClasses();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], (ClassEntry{u"A.One", "{3}", "/elsewhere/lib.so"}));
    // Removal goes by class id: {2} takes A.Two with it, and A.One stays because it now belongs to
    // {3}.
    unregisterClasses({"{2}"});
    EXPECT_EQ(registeredClasses().size(), 1u);
    // Only the registry and its lock file are left: no temporary file.
    std::vector<std::string> names;
    for (const auto& f : fs::directory_iterator(fs::path(path).parent_path()))
        names.push_back(f.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted before comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"classes.reg", "classes.reg.lock"}));
}

TEST_F(ClassRegistryFile, UnwritableLocationIsAFileError) {
    // Creates a regular file at the registry path. The next path uses that file as a folder, so
    // its parent folder cannot be created.
    writeFile("");
    setClassRegistryPath(path + "/under-a-file/classes.reg");  // the parent is a regular file
    AutomationError e = errorOf([&] { registerClass({u"X.Y", "{X}", kServer}); });
    EXPECT_EQ(e.number(), err::kFileError);
    EXPECT_TRUE(mentions(e, "under-a-file")) << e.what();
    EXPECT_TRUE(registeredClasses().empty());  // reading a location that cannot exist is no error
}

TEST_F(ClassRegistryFile, AFileThatCannotBeReadWholeIsNeverReplaced) {
    // Rewriting a registry that was not read would drop every entry in it.
    fs::create_directories(path);  // a folder where the file should be
    // Reading reports no entries, just as for a missing file, but a change must tell the two cases
    // apart and refuse.
    EXPECT_TRUE(registeredClasses().empty());
    EXPECT_EQ(errorOf([&] { registerClass({u"X.Y", "{X}", kServer}); }).number(), err::kFileError);
    EXPECT_TRUE(fs::is_directory(path));
}

TEST_F(ClassRegistryFile, BuiltInClassesComeFirstAndNeedNoLibrary) {
    // The smallest object that can be created: an empty dispatch table and a type name to
    // recognise it by.
    struct Plain : Object {
        const DispatchTable& dispatchTable() const override {
            static const DispatchTable t(u"_Plain", {});
            return t;
        }
        Text typeName() const override { return u"Plain"; }
    };
    registerBuiltInClass(u"ZtTest.BuiltIn", [] { return std::make_shared<Plain>(); });
    // The same identifier goes into the registry file with a library that does not exist, so
    // creation can succeed only if the built-in class is tried first.
    registerClass({u"ZtTest.BuiltIn", "{NOT-USED}", "/nowhere/lib.so"});
    EXPECT_TRUE(isBuiltInClass(u"zttest.builtin"));
    EXPECT_EQ(createObject(u"ZTTEST.BUILTIN")->typeName(), u"Plain");
    // A factory that returns null counts as a failed creation; the caller gets an error, not an
    // empty reference.
    registerBuiltInClass(u"ZtTest.Null", [] { return ObjectRef(); });
    EXPECT_EQ(errorOf([] { createObject(u"ZtTest.Null"); }).number(), err::kCannotCreateObject);
    // TearDown resets only the path and the folder, so built-in classes have to be taken out here
    // or later tests would still see them.
    unregisterBuiltInClass(u"ZtTest.BuiltIn");
    unregisterBuiltInClass(u"ZtTest.Null");
    // Now the registry entry is used, and its library does not exist.
    AutomationError e = errorOf([] { createObject(u"ZtTest.BuiltIn"); });
    EXPECT_EQ(e.number(), err::kCannotCreateObject);
    EXPECT_TRUE(mentions(e, "/nowhere/lib.so")) << e.what();
}

namespace {
// An object without members, used to watch the server count what it creates.
struct Probe : Object {
    const DispatchTable& dispatchTable() const override {
        static const DispatchTable t(u"_Probe", {});
        return t;
    }
    Text typeName() const override { return u"Probe"; }
};
// Its address tells InprocServer which binary it lives in, here the test program, so libraryPath()
// must match /proc/self/exe.
int anchorInThisProgram = 0;
}  // namespace

// Exercises the server side in this process, with no library loaded: finding a factory by class
// id, counting live objects and locks, and answering whether unloading is allowed.
TEST(InprocServerHelpers, FactoriesCountersAndOwnPath) {
    InprocServer server(&anchorInThisProgram,
                        {{u"ZtTest.Probe", "{ABCDEF}",
                          [](InprocServer& s) -> ObjectRef { return s.make<Probe>(); }}});
    EXPECT_EQ(fs::path(server.libraryPath()), fs::weakly_canonical("/proc/self/exe"));
    ClassFactory* f = nullptr;
    EXPECT_EQ(server.getClassObject("{abcdef}", &f), inproc::kOk);  // without regard to case
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(server.getClassObject("{OTHER}", &f), inproc::kClassNotAvailable);
    // A failed lookup clears the caller's pointer, so the factory from the earlier call cannot be
    // used by mistake.
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(server.getClassObject(nullptr, &f), inproc::kInvalidArgument);
    EXPECT_EQ(server.getClassObject("{ABCDEF}", nullptr), inproc::kInvalidArgument);

    // Fetched again because the failed lookup left f null.
    server.getClassObject("{ABCDEF}", &f);
    EXPECT_EQ(server.canUnloadNow(), inproc::kOk);
    ObjectRef a = f->createInstance();
    ObjectRef alias = a->shared_from_this();  // counted once, however it is shared
    EXPECT_EQ(server.liveObjects(), 1);
    EXPECT_EQ(server.canUnloadNow(), inproc::kFalse);
    // The alias still owns the object, so the count stays at 1; it drops to 0 only when the last
    // reference goes.
    a.reset();
    EXPECT_EQ(server.liveObjects(), 1);
    alias.reset();
    EXPECT_EQ(server.liveObjects(), 0);
    // A lock blocks unloading even with no object alive.
    f->lockServer(true);
    EXPECT_EQ(server.canUnloadNow(), inproc::kFalse);
    f->lockServer(false);
    f->lockServer(false);  // unbalanced: ignored
    EXPECT_EQ(server.locks(), 0);
    EXPECT_EQ(server.canUnloadNow(), inproc::kOk);
}

// An AppInfoPublication publishes when it is constructed and withdraws when it goes out of scope.
// Lookup by library name ignores case.
TEST(AppInformation, PublishedPerLibraryAndReadBack) {
    AppInfo info{u"ZtADOControls", u"ZtADOControls", 1, 1, 82, u""};
    EXPECT_EQ(info.versionText(), u"1.1.82");
    {
        AppInfoPublication pub(u"ZtTest.Lib", info);
        EXPECT_EQ(appInfo(u"zttest.lib"), info);
        // Publishing again under the same name replaces the entry, and the end of the scope still
        // removes it. The version parts are joined as plain numbers: 3, 10, 0 gives "3.10.0".
        publishAppInfo(u"ZtTest.Lib", AppInfo{u"T", u"P", 3, 10, 0, u"C"});
        EXPECT_EQ(appInfo(u"ZtTest.Lib").versionText(), u"3.10.0");
    }
    EXPECT_FALSE(findAppInfo(u"ZtTest.Lib"));
    // For an unknown library appInfo raises an error naming it, while findAppInfo above returns an
    // empty result.
    AutomationError e = errorOf([] { appInfo(u"ZtTest.Lib"); });
    EXPECT_EQ(e.number(), err::kInvalidCall);
    EXPECT_TRUE(mentions(e, "ZtTest.Lib"));
    EXPECT_EQ(errorOf([] { publishAppInfo(u"", {}); }).number(), err::kInvalidCall);
}
