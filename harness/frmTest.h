#pragma once
// frmTest, the test program's one form: read from frmTest.frm (ListView1 with ImageList1 as its
// small-icon list, the ZtRowlane1 control named by its programmatic identifier and bound to
// ListView1 by name while it reads its stored properties, and Command1 "Exit", the default
// button). Form_Load builds the four-record in-memory record source, keeps it in m_rs, and hands
// it to the control late-bound (RecordSource, dispatch identifier 0x68030037, by reference); the
// control fills ListView1. The "Exit" click calls onExit.
//
// The form can be used without a window (the list view is filled all the same); window() builds
// the desktop window once, which needs a QApplication.

#include <filesystem>
#include <functional>
#include <memory>

#include "platform/automation/EventSource.h"
#include "platform/automation/Object.h"

namespace zt {

class Form;
class FormWindow;
class ListView;
class Recordset;

class frmTest {
  public:
    static constexpr int32_t kDispidRecordSource = 0x68030037;

    // Reads the form file. Its failures (a missing file, a control that cannot be created) reach
    // the caller as automation errors and leave no form.
    explicit frmTest(const std::filesystem::path& formFile);
    ~frmTest();
    frmTest(const frmTest&) = delete;
    frmTest& operator=(const frmTest&) = delete;

    Form& form() const { return *form_; }
    FormWindow& window();
    ListView& ListView1() const;
    ObjectRef ZtRowlane1() const;

    // The form's load: record source built, kept and assigned to the control.
    void Form_Load();

    // Called on the "Exit" click; the program ends there.
    std::function<void()> onExit;

    // The record source the form built; it lives as long as the form.
    std::shared_ptr<Recordset> m_rs;

  private:
    std::unique_ptr<Form> form_;
    std::unique_ptr<FormWindow> window_;
    EventConnection exitClick_;
};

}  // namespace zt
