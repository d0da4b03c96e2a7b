// list_window: an ordinary Qt main window with the list view widget in its layout. The list view
// is bound to a SQLite query through the list control; a click on a header sorts by that column
// (the control does it), and the status bar shows the key of the selected row.
//
// Usage: list_window [DATABASE] [--smoke]
// --smoke shows the window, clicks the second header, selects the second row, prints the status
// bar's text and quits (for a run without a user, e.g. with QT_QPA_PLATFORM=offscreen).

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <iostream>
#include <string>

#include "controls/ZtRowlane.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/Conversions.h"
#include "platform/container/Form.h"
#include "platform/container/PropertyBag.h"
#include "platform/desktop/ListViewWidget.h"
#include "platform/desktop/QtText.h"
#include "platform/listview/ColumnHeaders.h"
#include "platform/listview/ListView.h"
#include "platform/listview/ListViewInput.h"
#include "platform/recordset/Recordset.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::string database = EXAMPLE_DATABASE;
    bool smoke = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--smoke")
            smoke = true;
        else
            database = argv[i];
    }

    // The control and its list view live on a form (zt::Form): the form binds DstListView by
    // name and carries the list view's events to the control. The widget only draws the list
    // view and forwards the user's input to it.
    zt::Form form(u"frmCountries", zt::UserMode::Run);
    auto list = zt::ListView::create();
    list->columnHeaders()->add(u"Country", u"name");
    list->columnHeaders()->add(u"Capital", u"capital");
    list->columnHeaders()->add(u"Population", u"population");
    list->columnHeaders()->add(u"Founded", u"founded");
    form.addControl(list, u"ListView1");

    auto control = zt::ZtRowlane::create();
    zt::PropertyBag stored;
    stored.set(u"DstListView", zt::Variant(u"ListView1"));
    stored.set(u"KeyFieldName", zt::Variant(u"id"));
    form.addControl(control, u"ZtRowlane1", &stored);

    QMainWindow window;
    window.setWindowTitle("Countries");
    auto* central = new QWidget(&window);
    auto* layout = new QVBoxLayout(central);
    auto* widget = new zt::ListViewWidget(list, central);
    layout->addWidget(widget);
    window.setCentralWidget(central);
    window.resize(560, 320);

    // SelectItem carries the selected row's key.
    auto selection = control->events()->connect([&window](const zt::Event& e) {
        if (e.name == u"SelectItem" && !e.args.empty())
            window.statusBar()->showMessage("Selected key: " +
                                            zt::toQString(zt::plainText(e.args[0])));
    });

    try {
        auto rs = zt::Recordset::create();
        rs->open(zt::Variant(u"SELECT id, name, capital, population, founded FROM countries"),
                 zt::Variant(zt::fromUtf8("Data Source=" + database)), 3);
        control->setRecordSource(rs);
    } catch (const zt::AutomationError& e) {
        std::cerr << "list_window: error " << e.number() << ": " << zt::toUtf8(e.description())
                  << '\n';
        return 1;
    }

    window.show();
    if (smoke) {
        QTimer::singleShot(0, [&] {
            list->input().clickHeader(2);  // what a click on the Capital header does
            list->input().clickRow(2);     // the second row
            std::cout << window.statusBar()->currentMessage().toStdString() << '\n';
            app.quit();
        });
    }
    return app.exec();
}
