#pragma once
#pragma GCC visibility push(default)
// Rendering windows off-screen: what a window shows, as an image or a PNG file, with no display
// needed (the offscreen platform) and without flashing the window on a real one. A window that
// has not been shown yet is shown off-screen first (Qt::WA_DontShowOnScreen), so its layout and
// its views are complete; a shown window is rendered as it stands.

#include <QImage>
#include <filesystem>

class QWidget;

namespace zt {

QImage renderWidget(QWidget& widget);
// Writes renderWidget(widget) as PNG; a file that cannot be written is error 75 naming it.
void renderWidgetToPng(QWidget& widget, const std::filesystem::path& file);

}  // namespace zt

#pragma GCC visibility pop
