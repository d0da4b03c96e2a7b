#pragma once
// Shared pieces of the desktop tests: one QApplication for the test program (off-screen unless a
// platform is chosen), a sink that records every list view event as text, and pictures made on
// the spot.

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <string>
#include <vector>

#include "platform/automation/Conversions.h"
#include "platform/automation/EventSource.h"
#include "platform/listview/ColumnHeaders.h"
#include "platform/listview/ImageList.h"
#include "platform/listview/ListItems.h"
#include "platform/listview/ListSubItems.h"
#include "platform/listview/ListView.h"

namespace zt::testing {

// Made on first use and never destroyed: destroying it among the exit handlers would run after
// Qt's own static objects are gone.
inline QApplication& qtApp() {
    static int argc = 1;
    static char name[] = "desktop_tests";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// A picture of one colour, encoded as PNG.
inline Picture solidPicture(QColor colour, int size = 16) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return Picture::fromData(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

// Records each event of a list view as one line: the name, then the arguments (rows and headers
// by their 1-based index).
class EventLog {
  public:
    explicit EventLog(ListView& list)
        : connection_(list.eventSource().connect([this](const Event& e) { record(e); })) {}

    std::vector<std::string> lines;

  private:
    void record(const Event& e) {
        std::string line = toUtf8(Text(e.name));
        for (const Variant& a : e.args) {
            line += " ";
            if (auto item = a.objectAs<ListItem>())
                line += "row" + std::to_string(item->index());
            else if (auto header = a.objectAs<ColumnHeader>())
                line += "header" + std::to_string(header->index());
            else
                line += toUtf8(plainText(a));
        }
        lines.push_back(line);
    }
    EventConnection connection_;
};

// A list view with two columns and `rows` rows "row 1", "row 2", ... with one cell each.
inline std::shared_ptr<ListView> sampleList(int rows) {
    auto list = ListView::create();
    list->setView(kViewReport);
    list->columnHeaders()->add(u"Name", u"name");
    list->columnHeaders()->add(u"Value", u"value");
    for (int r = 1; r <= rows; ++r) {
        auto item = list->listItems()->add(u"row " + fromUtf8(std::to_string(r)));
        item->listSubItems()->add(u"value " + fromUtf8(std::to_string(r)));
    }
    return list;
}

// The Selected flags of every row, as "1" and "0", and the current row.
inline std::string selectionOf(const ListView& list) {
    std::string s;
    for (int r = 0; r < list.rowCount(); ++r) s += list.rowFlags(r).selected ? '1' : '0';
    return s + " current " + std::to_string(list.currentRow());
}

}  // namespace zt::testing
