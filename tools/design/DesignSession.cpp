/*
 * Keeps one form open for design and shares it between the script interpreter, the property sheet
 * and the file writer. The interpreter holds the form object, while form_ and selected_ are plain
 * pointers into it. Clicks and names set selected_, which openPropertySheet and showAbout then act
 * on and refuse to do without.
 */
#include "tools/design/DesignSession.h"

#include "platform/automation/AutomationError.h"
#include "platform/automation/ErrorCodes.h"
#include "platform/container/FormFile.h"
#include "tools/scripthost/HostObjects.h"

namespace zt::design {

namespace {
constexpr char16_t kSource[] = u"ztdesign";
}

DesignSession::DesignSession(std::filesystem::path file, std::ostream& out, std::ostream& err,
                             script::HostOptions host)
    : file_(std::move(file)) {
    script::prepareClasses(host.controlLibrary);
    interpreter_ = std::make_unique<script::Interpreter>(out, err, host);
    auto object = std::make_shared<script::FormObject>(loadForm(file_, UserMode::Design));
    object->setFile(file_);
    // Taken before the move below empties object; it points into the form that the interpreter
    // goes on holding.
    form_ = &object->form();
    interpreter_->adoptForm(std::move(object));
}

DesignSession::~DesignSession() {
    // The pages let go of the control before the form does.
    try {
        sheet_.close();
    } catch (const AutomationError&) {
    }
}

void DesignSession::select(ControlSite* site) {
    if (site && &site->form() != form_)
        raiseError(err::kInvalidCall, kSource, u"The control is not on the form being designed");
    selected_ = site;
}

void DesignSession::select(TextView name) {
    ControlSite* site = form_->find(name);
    if (!site)
        raiseError(err::kInvalidCall, kSource, u"The form has no control named " + Text(name));
    selected_ = site;
}

ControlSite* DesignSession::controlAt(int32_t x, int32_t y) const {
    // Counts down, so the last in form order wins where controls overlap. With three controls i is
    // 2, 1, 0; testing before the decrement ends the loop at zero.
    for (size_t i = form_->controlCount(); i-- > 0;) {
        ControlSite& site = form_->control(i);
        if (!site.shown()) continue;
        const Extent e = site.formExtent();
        if (e.width <= 0 || e.height <= 0) continue;
        // Right and bottom edges are outside: left 100 and width 50 take x from 100 to 149, so a
        // neighbour starting at 150 shares no point.
        if (x >= e.left && x < e.left + e.width && y >= e.top && y < e.top + e.height) return &site;
    }
    return nullptr;
}

ControlSite* DesignSession::clickAt(int32_t x, int32_t y) {
    selected_ = controlAt(x, y);
    return selected_;
}

void DesignSession::save() { saveForm(*form_, file_); }

void DesignSession::saveAs(const std::filesystem::path& file) {
    // file_ changes only once the write has succeeded; an error leaves the session on its old
    // file.
    saveForm(*form_, file);
    file_ = file;
}

PropertySheet& DesignSession::openPropertySheet() {
    if (!selected_) raiseError(err::kInvalidCall, kSource, u"No control is selected");
    if (sheet_.isOpen()) sheet_.cancel();
    sheet_.open(selected_->object());
    return sheet_;
}

void DesignSession::showAbout() {
    if (!selected_) raiseError(err::kInvalidCall, kSource, u"No control is selected");
    selected_->object()->invoke(u"ShowAbout", InvokeKind::Method);
}

int DesignSession::apply(std::string_view script, const std::filesystem::path& folder) {
    script::RunOptions options;
    options.folder = folder;
    return interpreter_->run(script, options);
}

}  // namespace zt::design
