#include "platform/desktop/ErrorBoundary.h"

#include <QString>
#include <QtGlobal>
#include <exception>

#include "platform/desktop/QtText.h"

namespace zt {

namespace {

BoundaryErrorHandler& handlerSlot() {
    static BoundaryErrorHandler handler;
    return handler;
}

void defaultHandler(const BoundaryError& e) {
    if (e.number != 0)
        qWarning("error %d (%s): %s", e.number, qUtf8Printable(toQString(e.source)),
                 qUtf8Printable(toQString(e.description)));
    else
        qWarning("failure: %s", qUtf8Printable(toQString(e.description)));
}

}  // namespace

BoundaryErrorHandler setBoundaryErrorHandler(BoundaryErrorHandler handler) {
    BoundaryErrorHandler previous = std::move(handlerSlot());
    handlerSlot() = std::move(handler);
    return previous;
}

void reportBoundaryError(const BoundaryError& error) noexcept {
    try {
        if (handlerSlot())
            handlerSlot()(error);
        else
            defaultHandler(error);
    } catch (...) {
        // A handler that throws has nowhere left to report to; the event loop must go on.
    }
}

void reportCurrentException() noexcept {
    BoundaryError error;
    try {
        try {
            throw;
        } catch (const AutomationError& e) {
            error = {e.number(), e.source(), e.description()};
        } catch (const std::exception& e) {
            error.description = fromQString(QString::fromUtf8(e.what()));
        } catch (...) {
            error.description = u"unknown failure";
        }
    } catch (...) {
        // Building the report itself failed (out of memory): report what is there.
    }
    reportBoundaryError(error);
}

}  // namespace zt
