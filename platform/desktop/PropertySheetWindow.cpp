/*
 * Puts the pages of an open sheet into tabs and passes the user's actions on to the sheet. Calls
 * from tabs and buttons run inside guard, while the sheet reports its state back through
 * onStateChanged, which sets the Apply button. On OK and Cancel the views are deleted before the
 * sheet is told to close or cancel.
 */
#include "platform/desktop/PropertySheetWindow.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/container/PropertySheet.h"
#include "platform/desktop/ErrorBoundary.h"
#include "platform/desktop/FormView.h"
#include "platform/desktop/QtText.h"

namespace zt {

PropertySheetWindow::PropertySheetWindow(PropertySheet& sheet, QWidget* parent)
    : QDialog(parent), sheet_(sheet) {
    setWindowTitle(tr("Property Pages"));
    tabs_ = new QTabWidget(this);
    QSize largest;
    for (size_t i = 0; i < sheet.pageCount(); ++i) {
        PropertyPage& page = sheet.page(i);
        auto* view = new FormView(page.form(), nullptr);
        view->setFixedSize(view->formSize());
        largest = largest.expandedTo(view->formSize());
        views_.push_back(view);
        tabs_->addTab(view, toQString(page.caption()));
    }
    tabs_->setCurrentIndex(static_cast<int>(sheet.currentPage()));
    // Connected after setCurrentIndex, so choosing the first tab here does not call selectPage.
    // The index is -1 when no tab is left.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        if (index >= 0 && static_cast<size_t>(index) != sheet_.currentPage())
            guard([&] { sheet_.selectPage(static_cast<size_t>(index)); });
    });

    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QDialogButtonBox::Ok);
    cancel_ = buttons->addButton(QDialogButtonBox::Cancel);
    apply_ = buttons->addButton(QDialogButtonBox::Apply);
    // OK is Apply and then Close (as PropertySheet::ok); the views go between the two.
    connect(ok_, &QPushButton::clicked, this, [this] {
        // If guard returns false, the window stays open with its views.
        if (!guard([&] { sheet_.apply(); })) return;
        releaseViews();
        guard([&] { sheet_.close(); });
        accept();
    });
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
    connect(apply_, &QPushButton::clicked, this, [this] { guard([&] { sheet_.apply(); }); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    sheet_.onStateChanged = [this] { refresh(); };
    refresh();
}

// The handler captures this window, and the sheet lives on after it.
PropertySheetWindow::~PropertySheetWindow() { sheet_.onStateChanged = nullptr; }

void PropertySheetWindow::refresh() { apply_->setEnabled(sheet_.canApply()); }

void PropertySheetWindow::releaseViews() {
    for (FormView* view : views_) {
        tabs_->removeTab(tabs_->indexOf(view));
        delete view;
    }
    views_.clear();
}

// Escape and the title bar's close button also end here, through QDialog.
void PropertySheetWindow::reject() {
    releaseViews();
    guard([&] { sheet_.cancel(); });
    QDialog::reject();
}

void showPropertySheet(const ObjectRef& control, QWidget* parent) {
    PropertySheet sheet;
    // Runs outside guard, so its errors reach the caller before a window exists.
    sheet.open(control);
    {
        PropertySheetWindow window(sheet, parent);
        window.setWindowModality(Qt::ApplicationModal);
        window.exec();
    }  // the window and its views go before the sheet's pages
    sheet.close();
}

}  // namespace zt
