#include "platform/desktop/ListViewWidget.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <cmath>

#include "platform/container/ControlSite.h"
#include "platform/desktop/ErrorBoundary.h"
#include "platform/desktop/ListViewModel.h"
#include "platform/desktop/QtText.h"
#include "platform/listview/ColumnHeaders.h"
#include "platform/listview/ImageList.h"
#include "platform/listview/ListView.h"
#include "platform/listview/ListViewEvents.h"
#include "platform/listview/ListViewInput.h"
#include "platform/listview/OleColor.h"

namespace zt {

namespace {

QColor systemColor(OleColor c) {
    Rgb rgb = resolveOleColor(c);
    return QColor(rgb.r, rgb.g, rgb.b);
}

constexpr OleColor kColorButtonFace = 0x8000000Fu;

MousePoint twipsOf(const QPoint& pos) {
    return {static_cast<double>(pos.x()) * kTwipsPerPixel,
            static_cast<double>(pos.y()) * kTwipsPerPixel};
}

int16_t buttonOf(Qt::MouseButton b) {
    switch (b) {
        case Qt::LeftButton:
            return kLeftButton;
        case Qt::RightButton:
            return kRightButton;
        case Qt::MiddleButton:
            return kMiddleButton;
        default:
            return 0;
    }
}

// While the user presses the header, section resizes are the user's; every other resize (a reset,
// the widths applied from the list view) is not written back.
class HeaderPressWatcher : public QObject {
  public:
    explicit HeaderPressWatcher(QObject* parent) : QObject(parent) {}
    bool pressed = false;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress ||
            event->type() == QEvent::MouseButtonDblClick)
            pressed = true;
        else if (event->type() == QEvent::MouseButtonRelease)
            pressed = false;
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

int16_t shiftStateOf(Qt::KeyboardModifiers m) {
    int16_t s = 0;
    if (m & Qt::ShiftModifier) s |= kShiftMask;
    if (m & Qt::ControlModifier) s |= kCtrlMask;
    if (m & Qt::AltModifier) s |= kAltMask;
    return s;
}

int16_t virtualKeyOf(int key, Qt::KeyboardModifiers modifiers) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<int16_t>(65 + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        int digit = key - Qt::Key_0;
        return static_cast<int16_t>((modifiers & Qt::KeypadModifier) ? 96 + digit : 48 + digit);
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return static_cast<int16_t>(112 + (key - Qt::Key_F1));
    switch (key) {
        case Qt::Key_Backspace:
            return 8;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return 9;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return vk::kEnter;
        case Qt::Key_Shift:
            return 16;
        case Qt::Key_Control:
            return 17;
        case Qt::Key_Alt:
            return 18;
        case Qt::Key_Pause:
            return 19;
        case Qt::Key_CapsLock:
            return 20;
        case Qt::Key_Escape:
            return 27;
        case Qt::Key_Space:
            return vk::kSpace;
        case Qt::Key_PageUp:
            return vk::kPageUp;
        case Qt::Key_PageDown:
            return vk::kPageDown;
        case Qt::Key_End:
            return vk::kEnd;
        case Qt::Key_Home:
            return vk::kHome;
        case Qt::Key_Left:
            return vk::kLeft;
        case Qt::Key_Up:
            return vk::kUp;
        case Qt::Key_Right:
            return vk::kRight;
        case Qt::Key_Down:
            return vk::kDown;
        case Qt::Key_Insert:
            return 45;
        case Qt::Key_Delete:
            return 46;
        case Qt::Key_Menu:
            return 93;
        case Qt::Key_Asterisk:
            return 106;
        case Qt::Key_Plus:
            return (modifiers & Qt::KeypadModifier) ? 107 : 187;
        case Qt::Key_Minus:
            return (modifiers & Qt::KeypadModifier) ? 109 : 189;
        case Qt::Key_Slash:
            return (modifiers & Qt::KeypadModifier) ? 111 : 191;
        case Qt::Key_Period:
            return (modifiers & Qt::KeypadModifier) ? 110 : 190;
        case Qt::Key_Comma:
            return 188;
        case Qt::Key_Semicolon:
            return 186;
        case Qt::Key_NumLock:
            return 144;
        case Qt::Key_ScrollLock:
            return 145;
        default:
            return 0;
    }
}

// Draws the selection the list view holds, read from the rows it paints (the first cell of a
// selected row, every cell with FullRowSelect), and only where the list view shows it: not while
// HideSelection is on and the widget has no focus. Qt's selection model holds no selection, so
// a selection change costs no walk over the rows.
class ListViewWidget::Delegate : public QStyledItemDelegate {
  public:
    explicit Delegate(ListViewWidget* view) : QStyledItemDelegate(view), view_(view) {}

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const ListView& list = view_->listView();
        const bool shown = !(list.hideSelection() && !view_->hasFocus()) &&
                           (index.column() == 0 || list.fullRowSelect()) &&
                           list.rowFlags(index.row()).selected;
        if (shown)
            option->state |= QStyle::State_Selected;
        else
            option->state &= ~QStyle::State_Selected;
    }

    using QStyledItemDelegate::initStyleOption;

    // With small icons, a cell is as high as a picture whether or not it shows one: rows are as
    // high as the first row, and a first row without a picture must not cut the others'.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (!view_->listView().smallIcons()) return size;
        QStyleOptionViewItem withPicture(option);
        initStyleOption(&withPicture, index);
        if (withPicture.features & QStyleOptionViewItem::HasDecoration) return size;
        withPicture.features |= QStyleOptionViewItem::HasDecoration;
        withPicture.decorationSize = view_->iconSize();
        const QWidget* widget = withPicture.widget;
        const QStyle* style = widget ? widget->style() : QApplication::style();
        const QSize tall =
            style->sizeFromContents(QStyle::CT_ItemViewItem, &withPicture, QSize(), widget);
        size.setHeight(std::max(size.height(), tall.height()));
        return size;
    }

  private:
    ListViewWidget* view_;
};

// Counts the input being forwarded to the list view while it runs.
struct ListViewWidget::InputScope {
    explicit InputScope(int& depth) : depth_(depth) { ++depth_; }
    ~InputScope() { --depth_; }
    InputScope(const InputScope&) = delete;
    InputScope& operator=(const InputScope&) = delete;
    int& depth_;
};

ListViewWidget::ListViewWidget(std::shared_ptr<ListView> list, QWidget* parent)
    : ReportView(parent), model_(new ListViewModel(std::move(list), this)) {
    setModel(model_);
    setItemDelegate(new Delegate(this));
    setAllColumnsShowFocus(false);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setTextElideMode(Qt::ElideRight);
    setFocusPolicy(Qt::StrongFocus);

    // The classic desktop colours the list view's OLE colours resolve to, the same on every
    // machine.
    QPalette pal = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Base, systemColor(kColorWindow));
        pal.setColor(group, QPalette::Text, systemColor(kColorWindowText));
    }
    pal.setColor(QPalette::Active, QPalette::Highlight, systemColor(kColorHighlight));
    pal.setColor(QPalette::Active, QPalette::HighlightedText, systemColor(kColorHighlightText));
    pal.setColor(QPalette::Inactive, QPalette::Highlight, systemColor(kColorButtonFace));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, systemColor(kColorWindowText));
    setPalette(pal);

    QHeaderView* h = header();
    h->setStretchLastSection(false);
    h->setSectionsClickable(true);
    h->setSectionsMovable(false);
    h->setSortIndicatorShown(false);
    h->setHighlightSections(false);
    auto* watcher = new HeaderPressWatcher(h);
    h->viewport()->installEventFilter(watcher);

    connect(h, &QHeaderView::sectionClicked, this,
            [this](int section) {
                const InputScope scope(inputDepth_);
                guard([&] { listView().input().clickHeader(section + 1); });
            });
    connect(h, &QHeaderView::sectionResized, this, [this, watcher](int section, int, int size) {
        if (applyingWidths_ || !watcher->pressed) return;
        guard([&] {
            auto headers = listView().columnHeaders();
            if (section < headers->count())
                headers->item(section + 1)->setWidth(static_cast<double>(size) * kTwipsPerPixel);
        });
    });

    connect(model_, &ListViewModel::listSelectionChanged, this, &ListViewWidget::syncSelection);
    connect(model_, &ListViewModel::headerWidthsChanged, this, &ListViewWidget::applyHeaderWidths);
    connect(model_, &ListViewModel::listPropertiesChanged, this, &ListViewWidget::applyProperties);
    connect(model_, &ListViewModel::scrollToRowRequested, this, [this](int row) {
        QModelIndex index = model_->index(row, 0);
        if (index.isValid()) scrollTo(index);
    });
    connect(model_, &ListViewModel::repaintRequested, this, [this] { viewport()->update(); });
    // A fill, a clear or a sort is one reset of the model; a long one holds the event loop, so
    // the cursor says the application is busy until it ends.
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this,
            [] { QGuiApplication::setOverrideCursor(Qt::BusyCursor); });
    connect(model_, &QAbstractItemModel::modelReset, this,
            [] { QGuiApplication::restoreOverrideCursor(); });

    applyProperties();
    applyHeaderWidths(-1);
    syncSelection();
}

ListViewWidget::~ListViewWidget() = default;

ListView& ListViewWidget::listView() const { return model_->listView(); }

QRect ListViewWidget::rowRect(int row) const {
    QModelIndex first = model_->index(row, 0);
    if (!first.isValid()) return {};
    QRect r = visualRect(first);
    int columns = model_->columnCount();
    for (int c = 1; c < columns; ++c) r = r.united(visualRect(model_->index(row, c)));
    return r;
}

bool ListViewWidget::isRowSelected(int row) const {
    return row >= 0 && row < listView().rowCount() && listView().rowFlags(row).selected;
}

// Walks the rows only until every selected row is found; the current row is tried first, as in
// a single-select list it is the one.
QList<int> ListViewWidget::selectedRows() const {
    const ListView& list = listView();
    const int32_t wanted = list.selectedRowCount();
    QList<int> rows;
    if (wanted <= 0) return rows;
    const int32_t current = list.currentRow();
    if (wanted == 1 && current >= 0 && list.rowFlags(current).selected) return {current};
    for (int32_t r = 0; r < list.rowCount() && rows.size() < wanted; ++r)
        if (list.rowFlags(r).selected) rows.append(r);
    return rows;
}

// The delegate draws the selection from the rows it paints; Qt's selection model keeps only the
// current row, for the focus frame and keyboard scrolling.
void ListViewWidget::syncSelection() {
    QItemSelectionModel* sm = selectionModel();
    if (!sm) return;
    if (sm->hasSelection()) sm->clearSelection();
    const int current = listView().currentRow();
    const QModelIndex index = current >= 0 ? model_->index(current, 0) : QModelIndex();
    if (sm->currentIndex() != index) sm->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    viewport()->update();
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::SelectionWithin);
        QAccessible::updateAccessibility(&event);
    }
}

void ListViewWidget::applyHeaderWidths(int column) {
    applyingWidths_ = true;
    int columns = model_->columnCount();
    for (int c = column < 0 ? 0 : column; c < columns && (column < 0 || c == column); ++c) {
        double twips =
            model_->headerData(c, Qt::Horizontal, ListViewModel::kHeaderWidthRole).toDouble();
        header()->resizeSection(c, static_cast<int>(std::lround(twips / kTwipsPerPixel)));
    }
    applyingWidths_ = false;
    updatePageRows();
}

void ListViewWidget::applyProperties() {
    ListView& list = listView();
    auto images = list.smallIcons();
    setIconSize(images ? QSize(images->imageWidth(), images->imageHeight()) : QSize(16, 16));
    if (static_cast<bool>(images) != rowsHoldIcons_) {
        rowsHoldIcons_ = static_cast<bool>(images);
        doItemsLayout();  // the row height follows (one row measured, nothing per row)
    }
    const bool fullRow = list.fullRowSelect();
    if (fullRow != allColumnsShowFocus()) {
        setAllColumnsShowFocus(fullRow);
        setSelectionBehavior(fullRow ? QAbstractItemView::SelectRows
                                     : QAbstractItemView::SelectItems);
        syncSelection();
    }
    viewport()->update();
}

void ListViewWidget::drawRow(QPainter* painter, const QStyleOptionViewItem& option, int row) const {
    ReportView::drawRow(painter, option, row);
    // The current row shows a focus frame while the widget has the focus, as report views draw
    // it: a dotted rectangle in the row's text colour (the selected-text colour on a selected
    // row), around the whole row with FullRowSelect, around the first column's cell otherwise.
    if (hasFocus() && currentIndex().isValid() && currentIndex().row() == row) {
        const QRect frame =
            listView().fullRowSelect() ? rowRect(row) : visualRect(model()->index(row, 0));
        const bool selected = listView().rowFlags(row).selected;
        painter->save();
        QPen pen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
        pen.setStyle(Qt::DotLine);
        pen.setWidth(1);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(frame.adjusted(0, 0, -1, -1));
        painter->restore();
    }
    if (!listView().gridLines()) return;
    painter->save();
    painter->setPen(systemColor(kColorButtonFace));
    const QRect r = option.rect;
    painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    const QHeaderView* h = header();
    for (int c = 0; c < h->count(); ++c) {
        int x = h->sectionViewportPosition(c) + h->sectionSize(c) - 1;
        painter->drawLine(x, r.top(), x, r.bottom());
    }
    painter->restore();
}

bool ListViewWidget::onCheckBox(const QModelIndex& index, const QPoint& pos) {
    if (!listView().checkboxes() || index.column() != 0) return false;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    static_cast<Delegate*>(itemDelegate())->initStyleOption(&option, index);
    if (!(option.features & QStyleOptionViewItem::HasCheckIndicator)) return false;
    QRect box = style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
    return box.contains(pos);
}

// The current row is scrolled into view when the user moved it (a click, a key, a header click
// and what the host's event handlers do meanwhile); a row removed or a selection the host's code
// makes on its own leaves the view where the user was reading (EnsureVisible scrolls).
void ListViewWidget::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    const bool autoScroll = hasAutoScroll();
    if (inputDepth_ == 0) setAutoScroll(false);
    ReportView::currentChanged(current, previous);
    setAutoScroll(autoScroll);
}

void ListViewWidget::mousePressEvent(QMouseEvent* event) {
    const InputScope scope(inputDepth_);
    event->accept();
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    const int16_t shift = shiftStateOf(event->modifiers());
    const MousePoint at = twipsOf(pos);
    guard([&] {
        ListViewInput& input = listView().input();
        if (!index.isValid()) {
            int16_t button = buttonOf(event->button());
            if (button != 0) input.clickEmptySpace(button, shift, at);
        } else if (event->button() == Qt::LeftButton) {
            if (onCheckBox(index, pos))
                input.clickCheckBox(index.row() + 1, at);
            else
                input.clickRow(index.row() + 1, shift, at);
        } else if (event->button() == Qt::RightButton) {
            input.rightClickRow(index.row() + 1, shift, at);
        }
    });
}

// The second press of a double click: Qt delivers it as this event instead of a press. The first
// press already ran clickRow; the second is the list view's own second press of doubleClickRow.
void ListViewWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    const InputScope scope(inputDepth_);
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    if (!index.isValid() || event->button() != Qt::LeftButton || onCheckBox(index, pos)) {
        mousePressEvent(event);
        return;
    }
    event->accept();
    const int16_t shift = shiftStateOf(event->modifiers());
    const MousePoint at = twipsOf(pos);
    guard([&] { listView().input().secondPressOfDoubleClick(shift, at); });
}

void ListViewWidget::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

// No drag selection and no drag and drop: the list view selects on presses only.
void ListViewWidget::mouseMoveEvent(QMouseEvent* event) { event->accept(); }

void ListViewWidget::keyPressEvent(QKeyEvent* event) {
    const InputScope scope(inputDepth_);
    const int16_t key = virtualKeyOf(event->key(), event->modifiers());
    if (key == 0 || key == 9) {
        event->ignore();
        return;
    }
    event->accept();
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if ((key == vk::kEnter || key == 27) && plain && dialogKeyHandler) {
        bool consumed = false;
        guard([&] { consumed = dialogKeyHandler(key); });
        if (consumed) return;
    }
    const int16_t shift = shiftStateOf(event->modifiers());
    // A printable character without Control or Alt searches the rows by their text; the letters
    // typed since the last pause make the text looked for.
    const QString text = event->text();
    const bool typing = !text.isEmpty() && text.at(0).isPrint() &&
                        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
                        !(key == vk::kSpace && listView().checkboxes());
    if (typing) {
        if (!typedClock_.isValid() || typedClock_.elapsed() > QApplication::keyboardInputInterval())
            typed_.clear();
        typedClock_.start();
        typed_ += text;
        guard([&] { listView().input().typeToSearch(key, shift, fromQString(typed_)); });
        return;
    }
    typed_.clear();
    bool goesOn = false;
    guard([&] { goesOn = listView().input().pressKey(key, shift); });
    // Left and Right scroll a list wider than the view, as a report view does: towards the
    // columns on the key's side (from right to left, the last columns are at the left).
    if (goesOn && (key == vk::kLeft || key == vk::kRight)) {
        QScrollBar* bar = horizontalScrollBar();
        const bool towardsTheEnd = (key == vk::kRight) != isRightToLeft();
        bar->setValue(bar->value() + (towardsTheEnd ? 1 : -1) * bar->singleStep());
    }
}

void ListViewWidget::focusInEvent(QFocusEvent* event) {
    ReportView::focusInEvent(event);
    // Qt's view makes its first row current when it gains focus without one; the list view has
    // not moved, so the widget follows the list view again.
    syncSelection();
}

void ListViewWidget::focusOutEvent(QFocusEvent* event) {
    ReportView::focusOutEvent(event);
    viewport()->update();
}

void ListViewWidget::resizeEvent(QResizeEvent* event) {
    ReportView::resizeEvent(event);
    updatePageRows();
}

void ListViewWidget::updatePageRows() {
    const int rows = viewport()->height() / rowHeight();
    listView().input().setPageRows(rows > 1 ? rows - 1 : 1);
}

}  // namespace zt
