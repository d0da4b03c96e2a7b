/*
 * Shows a widget if needed, lets its pending layout run, then grabs its pixels. Saving to PNG
 * builds on the same image.
 */
#include "platform/desktop/OffscreenRender.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QWidget>

#include "platform/automation/AutomationError.h"
#include "platform/automation/ErrorCodes.h"
#include "platform/desktop/QtText.h"

namespace zt {

QImage renderWidget(QWidget& widget) {
    if (!widget.isVisible()) {
        // Must be set before show. It applies to top-level windows, so a child widget is simply
        // shown.
        if (widget.isWindow()) widget.setAttribute(Qt::WA_DontShowOnScreen, true);
        widget.show();
    }
    // Views lay out their items on posted events; let them finish before taking the picture.
    QCoreApplication::sendPostedEvents();
    // Runs queued handlers too, so the widget's state may change here.
    QCoreApplication::processEvents();
    return widget.grab().toImage();
}

void renderWidgetToPng(QWidget& widget, const std::filesystem::path& file) {
    QImage image = renderWidget(widget);
    QString name = QString::fromStdString(file.string());
    if (image.isNull() || !image.save(name, "PNG"))
        raiseError(err::kFileError, u"Desktop",
                   u"The picture cannot be written to " + fromQString(name));
}

}  // namespace zt
