/*
 * Shows a session's form in a main window and turns mouse and menu input into session calls. A
 * press on the transparent sheet goes to clickAt, and selectionChanged then rewrites the status
 * line and repaints the frame. The selection lives only in the session, so painting and the menu
 * entries read it from there each time. Errors of the menu entries end in report, and
 * openProperties afterwards refreshes the form, whose controls the property sheet may have
 * changed.
 */
#include "tools/design/DesignWindow.h"

#include <QAction>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStatusBar>

#include "platform/automation/AutomationError.h"
#include "platform/container/Form.h"
#include "platform/container/PropertySheet.h"
#include "platform/desktop/FormView.h"
#include "platform/desktop/PropertySheetWindow.h"
#include "platform/desktop/QtText.h"
#include "tools/design/DesignSession.h"

namespace zt::design {

// The transparent sheet over the form: it takes the mouse so that the controls under it never
// see a click at design time, and draws the selected control's frame and handles.
class SelectionSheet : public QWidget {
  public:
    SelectionSheet(DesignWindow& window, QWidget* parent) : QWidget(parent), window_(window) {
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_TranslucentBackground);
        setMouseTracking(false);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        ControlSite* site = window_.session().selected();
        if (!site) return;
        const Extent e = site->formExtent();
        QRect r(twipsToPixels(e.left), twipsToPixels(e.top), twipsToPixels(e.width),
                twipsToPixels(e.height));
        QPainter p(this);
        p.setPen(QPen(QColor(0, 0, 160), 1, Qt::DashLine));
        // A one pixel pen draws a rectangle one pixel wider and higher than its size, so the frame
        // is shrunk by one to stay inside the control.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        // Side of a handle in pixels, centred on its point: a corner at (10, 10) fills 7 to 12
        // both ways.
        const int h = 6;
        const QPoint points[] = {r.topLeft(),
                                 {r.center().x(), r.top()},
                                 r.topRight(),
                                 {r.left(), r.center().y()},
                                 {r.right(), r.center().y()},
                                 r.bottomLeft(),
                                 {r.center().x(), r.bottom()},
                                 r.bottomRight()};
        for (const QPoint& c : points)
            p.fillRect(QRect(c.x() - h / 2, c.y() - h / 2, h, h), QColor(0, 0, 160));
    }

    void mousePressEvent(QMouseEvent* event) override {
        const QPoint at = event->position().toPoint();
        window_.session().clickAt(pixelsToTwips(at.x()), pixelsToTwips(at.y()));
        window_.selectionChanged();
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override {
        // Qt delivers the second press of a double click as this event instead, so the hit is
        // taken again here. On the bare form that clears the selection and no sheet opens.
        mousePressEvent(event);
        if (window_.session().selected()) window_.openProperties();
    }

  private:
    DesignWindow& window_;
};

DesignWindow::DesignWindow(DesignSession& session, QWidget* parent)
    : QMainWindow(parent), session_(session) {
    formView_ = new FormView(session.form(), nullptr);
    // The scroll area keeps the view at this size, so a form larger than the window gets scroll
    // bars instead of being squeezed.
    formView_->setFixedSize(formView_->formSize());
    formView_->setBackgroundRole(QPalette::Window);
    formView_->setAutoFillBackground(true);
    // At design time the keyboard does not reach the controls either.
    for (QWidget* w : formView_->findChildren<QWidget*>()) w->setFocusPolicy(Qt::NoFocus);
    // As a child of the view, the sheet shares the form's origin and scrolls with it, so mouse
    // positions convert straight to form twips. It must be raised above the controls' widgets, or
    // they would get the clicks themselves.
    sheet_ = new SelectionSheet(*this, formView_);
    sheet_->setGeometry(QRect(QPoint(0, 0), formView_->formSize()));
    sheet_->raise();

    auto* scroll = new QScrollArea(this);
    scroll->setWidget(formView_);
    scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scroll->setBackgroundRole(QPalette::Dark);
    setCentralWidget(scroll);

    QMenu* file = menuBar()->addMenu(tr("&File"));
    QAction* save = file->addAction(tr("&Save"), this, &DesignWindow::save);
    save->setShortcut(QKeySequence::Save);
    file->addSeparator();
    QAction* quit = file->addAction(tr("&Quit"), this, &QWidget::close);
    quit->setShortcut(QKeySequence::Quit);
    QMenu* control = menuBar()->addMenu(tr("&Control"));
    QAction* properties =
        control->addAction(tr("&Properties..."), this, &DesignWindow::openProperties);
    properties->setShortcut(Qt::Key_F4);
    control->addAction(tr("&About..."), this, &DesignWindow::showAbout);

    const QSize client = formView_->formSize();
    resize(client.width() + 40, client.height() + menuBar()->sizeHint().height() +
                                    statusBar()->sizeHint().height() + 40);
    propertySheetOpener = [](DesignWindow& w) {
        PropertySheet& sheet = w.session().openPropertySheet();
        PropertySheetWindow window(sheet, &w);
        window.exec();
        sheet.close();
    };
    updateTitle();
    selectionChanged();
}

DesignWindow::~DesignWindow() = default;

QWidget& DesignWindow::selectionSheet() const { return *sheet_; }

void DesignWindow::report(const char* what) {
    try {
        // Rethrows the exception being handled to sort it by type, so report may be called only
        // while a catch block is running; with no exception in hand the program would terminate.
        // An exception of neither type passes on to the caller.
        throw;
    } catch (const AutomationError& e) {
        QMessageBox::warning(this, tr(what), toQString(e.description()));
    } catch (const std::exception& e) {
        QMessageBox::warning(this, tr(what), QString::fromUtf8(e.what()));
    }
}

void DesignWindow::updateTitle() {
    const auto name = session_.file().filename().u8string();
    setWindowTitle(QString::fromUtf8(reinterpret_cast<const char*>(name.c_str())) + " - ztdesign");
}

void DesignWindow::save() {
    try {
        session_.save();
        statusBar()->showMessage(tr("Saved"), 3000);
    } catch (...) {
        report("Save");
    }
}

void DesignWindow::openProperties() {
    if (!session_.selected()) {
        statusBar()->showMessage(tr("Select a control first"), 3000);
        return;
    }
    // Calling an empty std::function would throw, so a cleared opener is answered with a message
    // instead.
    if (!propertySheetOpener) {
        QMessageBox::information(this, tr("Properties"), tr("No property sheet is available."));
        return;
    }
    try {
        propertySheetOpener(*this);
    } catch (...) {
        report("Properties");
    }
    // Runs after an error too, since changes may have been applied before it.
    refreshForm();
}

void DesignWindow::showAbout() {
    try {
        session_.showAbout();
    } catch (...) {
        report("About");
    }
}

void DesignWindow::selectionChanged() {
    ControlSite* site = session_.selected();
    // Given no timeout, unlike "Saved", so the name stays until another message replaces it.
    statusBar()->showMessage(site ? toQString(site->name() + u" (" + site->typeName() + u")")
                                  : tr("No control selected"));
    sheet_->update();
}

void DesignWindow::refreshForm() {
    formView_->refreshControls();
    // A property change can move or resize the selected control, so its frame is drawn again.
    sheet_->update();
}

}  // namespace zt::design
