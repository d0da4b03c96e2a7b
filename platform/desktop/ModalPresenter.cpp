/*
 * Blocks the caller in a nested event loop while the form's window is open. The loop ends when the
 * form's unload handler finishes the dialog or when the window itself is closed.
 */
#include "platform/desktop/ModalPresenter.h"

#include <QApplication>
#include <QPointer>

#include "platform/automation/AutomationError.h"
#include "platform/automation/ErrorCodes.h"
#include "platform/desktop/FormWindow.h"

namespace zt {

namespace {

void presentModally(Form& form) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        raiseError(
            err::kInvalidCall, u"Desktop",
            u"Form " + form.name() + u" cannot be shown: there is no application window system");
    FormWindow window(form, QApplication::activeWindow());
    window.setWindowModality(Qt::ApplicationModal);
    // Turns null when the window is destroyed, so a late call of the handler does nothing.
    QPointer<FormWindow> guardPtr(&window);
    // The form's own unload closes the window; the previous handler comes back afterwards.
    std::function<void()> previous = std::move(form.onUnload);
    form.onUnload = [guardPtr] {
        if (guardPtr) guardPtr->done(QDialog::Accepted);
    };
    // Declared after the window, so it goes first and puts the handler back even if exec throws.
    struct Restore {
        Form& form;
        std::function<void()>& previous;
        ~Restore() { form.onUnload = std::move(previous); }
    } restore{form, previous};
    window.exec();
}

}  // namespace

Form::ModalPresenter installDesktopModalPresenter() {
    return Form::setModalPresenter(presentModally);
}

}  // namespace zt
