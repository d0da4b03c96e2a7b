#pragma once
// What the script host provides besides the language: the classes scripts create (the control
// library registered for the run, the platform's built-in classes), the object a loaded form is
// reached through, the Err object of "try" lines, and the declared parameter names of events.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/automation/Object.h"
#include "platform/container/Form.h"

namespace zt::script {

// Makes the classes of a script creatable, once per process:
//   - "MSComctlLib.ListView" and "MSComctlLib.ImageList" as built-in classes (when nothing else
//     registered them), beside the record source the record source layer registers;
//   - the control library (libZtADOControls.so): `library`, or else the file of that name beside
//     the running program. With ZT_CLASS_REGISTRY set, that registry is used as it is, and the
//     library is registered into it only when ZtADOControls.ZtRowlane is missing there or its
//     library file is gone. Otherwise the library is registered into a registry of this run in a
//     temporary folder, removed when the process ends, so a run never touches the user's own.
//     When the library is not found, the registry in use (the per-user one) serves as it is.
// Nothing here fails: a library that cannot be found or registered is remembered, and
// libraryProblem() tells why, for the error of a create that then fails.
void prepareClasses(const std::string& library);
const Text& libraryProblem();

// The control library the host looks for beside the running program.
std::string defaultControlLibrary();

// A loaded form as a script sees it: Name, Caption, Count, Item(name or 0-based index) as the
// default member, UserMode ("Design" or "Run"), Save([file]) (without a file: the file the form
// was loaded from), and one read-only member per control name giving the control (the first
// control of that name). A relative file name given to Save is taken from `folder` (the
// script's folder), or from the current folder when that is empty.
class FormObject : public Object {
  public:
    explicit FormObject(std::unique_ptr<Form> form, std::filesystem::path folder = {});
    ~FormObject() override;
    Form& form() { return *form_; }
    // The file the form was loaded from; "" for none.
    const std::filesystem::path& file() const { return file_; }
    void setFile(std::filesystem::path file) { file_ = std::move(file); }

    const DispatchTable& dispatchTable() const override { return table_; }
    Text typeName() const override { return u"Form"; }
    Text progId() const override { return u"Form"; }

  private:
    std::unique_ptr<Form> form_;
    std::filesystem::path folder_;
    std::filesystem::path file_;
    DispatchTable table_;
};

// The error of the last "try" line that failed: Number (0 when it succeeded), Source,
// Description, Clear.
class ErrObject : public Object {
  public:
    int32_t number = 0;
    Text source;
    Text description;
    void clear() {
        number = 0;
        source.clear();
        description.clear();
    }
    const DispatchTable& dispatchTable() const override;
    Text typeName() const override { return u"ErrObject"; }
    Text progId() const override { return u"Script"; }
};

// The parameter names an event of this object declares (from the object's own declarations), or
// nothing when it declares no such event.
std::vector<Text> declaredEventParams(const Object& source, TextView eventName);

}  // namespace zt::script
