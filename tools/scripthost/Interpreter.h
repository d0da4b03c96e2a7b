#pragma once
// The interpreter of the script language (the language is described in README.md beside this
// file and in the program's --help). It parses a whole script first, then runs it statement by
// statement against real objects: created by programmatic identifier, loaded from form files,
// called late-bound by name through their dispatch tables, and driven through the list view's
// simulated input, with no display.
//
// Output: print, echo, dump, rows and event traces go to `out`; error lines and failed expects go
// to `err` (a caller may pass the same stream for both to see them in order).
//
// Exit codes of run():
//   0  the script ran to its end
//   1  an expect did not hold: "line N: expect failed: ..." and nothing after it runs
//   2  an error ended the script: "line N: error <number> (<source>): <description>"
//   3  the script could not be parsed: "line N: syntax error: ..." and nothing runs

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "platform/automation/Variant.h"

namespace zt::script {

class FormObject;

struct HostOptions {
    // The control library to register for the run; "" looks beside the running program.
    std::string controlLibrary;
};

struct RunOptions {
    // Relative file names in the script (load form, ScriptPath) are taken from this folder; empty
    // means the current folder.
    std::filesystem::path folder;
};

enum ExitCode : int { kExitOk = 0, kExitExpectFailed = 1, kExitError = 2, kExitSyntax = 3 };

class Interpreter {
  public:
    Interpreter(std::ostream& out, std::ostream& err, HostOptions options = {});
    ~Interpreter();
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    // Runs a script (UTF-8). Variables, objects and event handlers stay for a further run() on
    // the same interpreter, so a host can run a script line by line.
    int run(std::string_view source, const RunOptions& options = {});

    // Takes a form loaded by the host, as `load form` takes one it reads: every control becomes a
    // variable of its name (the first control of a name), the form one of the form's name. The
    // interpreter keeps the form until it is destroyed.
    void adoptForm(std::shared_ptr<FormObject> form);

    // A variable's value; Empty when it is not set.
    Variant variable(std::string_view name) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// Runs one script in a fresh interpreter.
int runScript(std::string_view source, std::ostream& out, std::ostream& err,
              const RunOptions& options = {}, const HostOptions& host = {});

// The text of --help: the language in brief.
const char* languageSummary();

}  // namespace zt::script
