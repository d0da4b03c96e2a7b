#pragma once
#pragma GCC visibility push(default)
// Modal forms on the desktop: installs the presenter behind Form::showModal. The presenter builds
// a FormWindow for the form, shows it application-modal and returns when the form unloads
// (Form::unload, which the form's own code or a closed window calls) or the window is closed.
// Without a QApplication it refuses with error 5, and the form is not shown.

#include "platform/container/Form.h"

namespace zt {

// Installs the desktop presenter; returns the one it replaces (restore it with
// Form::setModalPresenter).
Form::ModalPresenter installDesktopModalPresenter();

}  // namespace zt

#pragma GCC visibility pop
