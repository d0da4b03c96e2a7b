/*
 * Prepares the classes a script can create, and wraps a form and the last error as objects a
 * script can read. prepareClasses() runs prepareOnce() a single time: it registers the built-in
 * classes, chooses the class registry and registers the control library there. Failures it expects
 * are kept as text in problem(), which libraryProblem() hands out, so preparation has to come
 * before the first create. FormObject builds its dispatch table from the controls its form holds
 * at construction, while the ErrObject instances share one static table.
 */
#include "tools/scripthost/HostObjects.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <unordered_set>

#include "platform/automation/ClassRegistry.h"
#include "platform/automation/Conversions.h"
#include "platform/automation/DispatchBuilders.h"
#include "platform/automation/ErrorCodes.h"
#include "platform/automation/EventSource.h"
#include "platform/container/FormFile.h"
#include "platform/listview/ImageList.h"
#include "platform/listview/ListView.h"
#include "platform/recordset/Recordset.h"

namespace zt::script {

namespace fs = std::filesystem;

namespace {

constexpr char16_t kControlProgId[] = u"ZtADOControls.ZtRowlane";

Text& problem() {
    static Text text;
    return text;
}

// The registry folder of this run; removed when the process ends.
struct RunRegistry {
    fs::path folder;
    ~RunRegistry() {
        // An empty folder means this run made no registry of its own, so nothing is deleted; a
        // registry named by the environment is left alone.
        if (folder.empty()) return;
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

RunRegistry& runRegistry() {
    static RunRegistry r;
    return r;
}

// An entry counts only while its library file still exists, so a stale entry leads to a new
// registration.
bool usableEntry() {
    auto entry = findRegisteredClass(kControlProgId);
    if (!entry || entry->library.empty()) return false;
    std::error_code ec;
    return fs::is_regular_file(entry->library, ec);
}

void prepareOnce(const std::string& library) {
    if (!isBuiltInClass(u"MSComctlLib.ListView"))
        registerBuiltInClass(u"MSComctlLib.ListView", [] { return ObjectRef(ListView::create()); });
    if (!isBuiltInClass(u"MSComctlLib.ImageList"))
        registerBuiltInClass(u"MSComctlLib.ImageList",
                             [] { return ObjectRef(ImageList::create()); });
    if (!isBuiltInClass(kRecordsetProgId))
        registerBuiltInClass(Text(kRecordsetProgId), [] { return ObjectRef(Recordset::create()); });

    // The default path is itself empty when the program's own location cannot be read, hence the
    // separate test for an empty path below.
    const std::string path = library.empty() ? defaultControlLibrary() : library;
    std::error_code ec;
    const bool found = !path.empty() && fs::is_regular_file(path, ec);
    const char* env = std::getenv("ZT_CLASS_REGISTRY");
    try {
        // A variable that is set but empty is treated like one that is not set.
        if (env && *env) {
            // A working entry wins even over a library path the caller passed in.
            if (usableEntry()) return;
            if (!found) {
                problem() = u"the control library " + fromUtf8(path) + u" was not found";
                return;
            }
            registerServerLibrary(fs::absolute(path).string());
            return;
        }
        if (!found) {
            problem() = u"the control library " + fromUtf8(path) + u" was not found";
            return;
        }
        // mkdtemp() replaces the six X characters inside this string, so afterwards tmpl holds the
        // name of the folder really made.
        std::string tmpl = (fs::temp_directory_path() / "ztscript-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) {
            problem() = u"no temporary folder for the class registry of this run";
            return;
        }
        // The folder is recorded before anything is written to it, so it is removed at exit even
        // when the registration below fails.
        runRegistry().folder = tmpl;
        // The path has to be switched before registering, or the library would be entered in the
        // registry that was in use until then.
        setClassRegistryPath((fs::path(tmpl) / "classes.reg").string());
        registerServerLibrary(fs::absolute(path).string());
    } catch (const AutomationError& e) {
        problem() = u"the control library could not be registered: " + e.description();
    }
}

}  // namespace

std::string defaultControlLibrary() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return (self.parent_path() / "libZtADOControls.so").string();
}

void prepareClasses(const std::string& library) {
    static std::once_flag once;
    // Only the first call's library path takes effect; a later call with another path changes
    // nothing.
    std::call_once(once, [&] { prepareOnce(library); });
}

const Text& libraryProblem() { return problem(); }

// ---- FormObject --------------------------------------------------------------------------------

namespace {

Form& formOf(Object& o) { return static_cast<FormObject&>(o).form(); }

// Builds the fixed members first and then one getter per control. The table is not rebuilt, so a
// control added to the form later is reached through Item only.
std::vector<DispatchMember> formMembers(const Form& form, const fs::path& folder) {
    std::vector<DispatchMember> m{
        {u"Item", kDispidValue, InvokeKind::Method | InvokeKind::Get, false,
         [](Object& o, Args& a) -> Variant {
             requireArgs(a, 1, 1, u"Item");
             Form& f = formOf(o);
             // Text is taken as a control name even when it looks like a number: "0" looks for a
             // control called 0, while the number 0 gives the first control.
             if (a[0].isText()) {
                 ControlSite* site = f.find(a[0].text());
                 if (!site)
                     raiseError(err::kInvalidCall, u"Form",
                                u"The form has no control named " + a[0].text());
                 return site->object();
             }
             int32_t index = toInt32(a[0]);
             // The sign is tested before the cast, since -1 as size_t would become a huge
             // position.
             if (index < 0 || static_cast<size_t>(index) >= f.controlCount())
                 raiseError(err::kOutOfRange, u"Form",
                            u"No control at position " + decimalText(index));
             return f.control(static_cast<size_t>(index)).object();
         }},
        getter<FormObject>(u"Name", 1, [](FormObject& f) -> Variant { return f.form().name(); }),
        getter<FormObject>(u"Caption", 2,
                           [](FormObject& f) -> Variant { return f.form().caption(); }),
        getter<FormObject>(
            u"Count", 3,
            [](FormObject& f) -> Variant { return static_cast<int32_t>(f.form().controlCount()); }),
        getter<FormObject>(u"UserMode", 4,
                           [](FormObject& f) -> Variant {
                               return Text(f.form().isRunTime() ? u"Run" : u"Design");
                           }),
        {u"Save", 5, InvokeKind::Method, false,
         [folder](Object& o, Args& a) -> Variant {
             requireArgs(a, 0, 1, u"Save");
             auto& f = static_cast<FormObject&>(o);
             fs::path file =
                 a.size() == 0 || a[0].isEmpty() ? f.file() : fs::path(toUtf8(plainText(a[0])));
             if (file.empty())
                 raiseError(err::kInvalidCall, u"Form", u"The form was loaded from no file");
             if (file.is_relative() && !folder.empty()) file = (folder / file).lexically_normal();
             saveForm(f.form(), file);
             return {};
         }},
    };
    // Control getters are numbered from 100, clear of the fixed members' 1 to 5.
    int32_t id = 100;
    std::unordered_set<Text> taken;  // upper-cased member names
    for (const auto& member : m) taken.insert(toUpper(member.name));
    for (size_t i = 0; i < form.controlCount(); ++i) {
        const ControlSite& site = form.control(i);
        // The set starts with the fixed names, so a control called "Caption" gets no getter and
        // the form's own Caption stays. With controls "Caption", "Grid1" and "grid1", only Grid1
        // gets one, with id 100.
        if (site.name().empty() || !taken.insert(toUpper(site.name())).second) continue;
        Text name = site.name();
        m.push_back({name, id++, InvokeKind::Get, false, [name](Object& o, Args& a) -> Variant {
                         requireArgs(a, 0, 0, name);
                         // The control is looked up by name at each read instead of being kept as
                         // a pointer, so a removed control gives an error and not a dangling
                         // reference.
                         ControlSite* s = formOf(o).find(name);
                         if (!s)
                             raiseError(err::kNoObject, u"Form",
                                        u"The control " + name + u" is gone");
                         return s->object();
                     }});
    }
    return m;
}

}  // namespace

// table_ is declared after form_ and folder_ in the class and is therefore initialized last. It
// must read the members, because the parameters have been moved from by then; the form must not be
// null.
FormObject::FormObject(std::unique_ptr<Form> form, fs::path folder)
    : form_(std::move(form)),
      folder_(std::move(folder)),
      table_(u"Form", formMembers(*form_, folder_)) {}

FormObject::~FormObject() = default;

// ---- ErrObject ---------------------------------------------------------------------------------

const DispatchTable& ErrObject::dispatchTable() const {
    static const DispatchTable table(
        u"ErrObject",
        {getter<ErrObject>(u"Number", kDispidValue,
                           [](ErrObject& e) -> Variant { return e.number; }),
         getter<ErrObject>(u"Source", 1, [](ErrObject& e) -> Variant { return e.source; }),
         getter<ErrObject>(u"Description", 2,
                           [](ErrObject& e) -> Variant { return e.description; }),
         method<ErrObject>(u"Clear", 3, [](ErrObject& e) { e.clear(); })});
    return table;
}

// ---- Event declarations ------------------------------------------------------------------------

std::vector<Text> declaredEventParams(const Object& source, TextView eventName) {
    // The first declaration that matches wins. An event declared without parameters and an
    // undeclared event both give an empty list.
    for (const EventDecl& d : source.eventDecls())
        if (equalsNoCase(d.name, eventName)) return d.params;
    return {};
}

}  // namespace zt::script
