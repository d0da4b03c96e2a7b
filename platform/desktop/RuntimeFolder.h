#pragma once
#pragma GCC visibility push(default)
// Without a login session there is no XDG_RUNTIME_DIR, and Qt warns on standard error before
// using a folder of its own. A program that prints results calls this before it makes its
// QApplication, so that its output stays its own.

namespace zt {

// Makes the folder Qt would use (in the temporary folder, private to the user, as a session's
// would be) and names it in XDG_RUNTIME_DIR. Does nothing when the variable is set, or when the
// folder exists but is not a private folder of the user's (then Qt's own warning stays).
void provideRuntimeFolder();

}  // namespace zt
#pragma GCC visibility pop
