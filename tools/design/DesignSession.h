#pragma once
// A form opened for design: read from its file at design time (ambient user mode False), its
// controls reachable by name from scripts of the script host, one control selected at a time, and
// saved back through each control's property writing along the file it came from (FormFile.h:
// same code page, same order of controls, unchanged lines byte for byte).
//
// The session is toolkit-free: the design window (DesignWindow.h) draws it and turns mouse and
// menu input into these calls, and `ztdesign FORM --apply SCRIPT` drives the same calls from a
// script with no window.

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "platform/container/Form.h"
#include "platform/container/PropertySheet.h"
#include "tools/scripthost/Interpreter.h"

namespace zt::design {

class DesignSession {
  public:
    // Loads the form file at design time. Script output goes to out and err. A file that cannot
    // be read is the form reader's error (75 with its line); nothing is opened then.
    DesignSession(std::filesystem::path file, std::ostream& out, std::ostream& err,
                  script::HostOptions host = {});
    ~DesignSession();
    DesignSession(const DesignSession&) = delete;
    DesignSession& operator=(const DesignSession&) = delete;

    Form& form() const { return *form_; }
    const std::filesystem::path& file() const { return file_; }

    // The selected control, or null. Selecting a site of another form is error 5.
    ControlSite* selected() const { return selected_; }
    void select(ControlSite* site);
    // By Name (without regard to case); an unknown name is error 5 and keeps the selection.
    void select(TextView name);
    // The control a click at this point of the form (twips from the client area's top left) hits:
    // the last in form order whose place on the form holds the point (inside a frame: the frame's
    // place added), among shown controls that have a size; null on the bare form.
    ControlSite* controlAt(int32_t x, int32_t y) const;
    // Selects what controlAt gives (null clears the selection); returns it.
    ControlSite* clickAt(int32_t x, int32_t y);

    // Writes the form back to its file, or to another (which becomes the session's file). The
    // file is replaced whole or not at all (FormFile.h: saveForm).
    void save();
    void saveAs(const std::filesystem::path& file);

    // Opens the selected control's property sheet (its pages, in the order the control lists
    // them): error 5 when nothing is selected or the control lists no pages. An open sheet is
    // closed (cancelled) first. The sheet stays open until OK or Cancel; a window draws it.
    PropertySheet& openPropertySheet();
    PropertySheet& propertySheet() { return sheet_; }

    // The selected control's about box (its ShowAbout member, late-bound): error 5 when nothing is
    // selected, 438 when the control has no about box; the box's own error otherwise.
    void showAbout();

    // Runs a script of the script host with the form's controls and the form as variables (each
    // under its name). Returns the script's exit code (Interpreter.h).
    int apply(std::string_view script, const std::filesystem::path& folder = {});

  private:
    std::filesystem::path file_;
    std::unique_ptr<script::Interpreter> interpreter_;
    Form* form_ = nullptr;
    ControlSite* selected_ = nullptr;
    PropertySheet sheet_;
};

}  // namespace zt::design
