// Off-screen rendering: what the list view widget draws, checked on the PNG it writes where it
// matters (a greyed row's text colour, the picture at a row's start, the faded picture of a
// ghosted row).

#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>

#include "DesktopTestSupport.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/ErrorCodes.h"
#include "platform/desktop/ListViewWidget.h"
#include "platform/desktop/OffscreenRender.h"
#include "platform/listview/OleColor.h"

namespace zt {
namespace {

using testing::qtApp;

// The part of the rendered picture that shows one row, in the picture's coordinates.
QRect rowInImage(const ListViewWidget& w, int row) {
    return w.rowRect(row).translated(w.viewport()->mapTo(&w, QPoint(0, 0)));
}

int darkness(QColor c) { return 765 - (c.red() + c.green() + c.blue()); }

// The darkest pixel inside r.
QColor darkest(const QImage& image, QRect r) {
    QColor best(255, 255, 255);
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (darkness(image.pixelColor(x, y)) > darkness(best)) best = image.pixelColor(x, y);
    return best;
}

bool holds(const QImage& image, QRect r, const std::function<bool(QColor)>& match) {
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (match(image.pixelColor(x, y))) return true;
    return false;
}

TEST(Rendering, GreyedRowsAndPicturesShowInThePng) {
    qtApp();
    auto list = ListView::create();
    list->setView(kViewReport);
    HeaderInit header;
    header.text = u"Country";
    header.width = 3000.0;
    list->columnHeaders()->add(header);
    auto images = ImageList::create();
    images->add(testing::solidPicture(QColor(255, 0, 0)), u"_1");
    list->setSmallIcons(images);
    auto plain = list->listItems()->add(u"IIIIIIII Hill");
    plain->setSmallIcon(u"_1");
    auto greyed = list->listItems()->add(u"IIIIIIII Hill");
    greyed->setSmallIcon(u"_1");
    greyed->setGhosted(true);
    greyed->setForeColor(kColorGrayText);

    ListViewWidget widget(list);
    widget.resize(260, 120);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::filesystem::path file = dir.filePath("list.png").toStdString();
    renderWidgetToPng(widget, file);
    QImage image(QString::fromStdString(file.string()));
    ASSERT_FALSE(image.isNull());

    for (int row : {0, 1}) {
        SCOPED_TRACE(row == 0 ? "plain row" : "greyed row");
        QRect r = rowInImage(widget, row);
        ASSERT_TRUE(image.rect().contains(r));
        QRect start(r.left(), r.top(), 22, r.height());
        QRect text(r.left() + 24, r.top(), 120, r.height());
        if (row == 0) {
            // The picture at the row's start, in its own colour; the text in the window text
            // colour.
            EXPECT_TRUE(holds(image, start, [](QColor c) { return c == QColor(255, 0, 0); }));
            EXPECT_LT(darkest(image, text).red(), 60);
        } else {
            // A ghosted row's picture is faded, and its text is the grey text colour, nowhere
            // darker.
            EXPECT_FALSE(holds(image, start, [](QColor c) { return c == QColor(255, 0, 0); }));
            EXPECT_TRUE(holds(image, start, [](QColor c) {
                return c.red() > 240 && std::abs(c.green() - 128) < 12 &&
                       std::abs(c.blue() - 128) < 12;
            }));
            QColor grey = darkest(image, text);
            EXPECT_NEAR(grey.red(), 128, 10);
            EXPECT_NEAR(grey.green(), 128, 10);
            EXPECT_NEAR(grey.blue(), 128, 10);
        }
    }
}

TEST(Rendering, AFileThatCannotBeWrittenIsAnError) {
    qtApp();
    ListViewWidget widget(testing::sampleList(1));
    try {
        renderWidgetToPng(widget, "/nonexistent-folder/x.png");
        FAIL() << "no error";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number(), err::kFileError);
    }
}

}  // namespace
}  // namespace zt
