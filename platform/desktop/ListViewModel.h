#pragma once
#pragma GCC visibility push(default)
// The Qt item model of a list view. The ListView is the source of truth; this adapter only reads
// it (rows in list order, column 0 the row, column n cell n, one column per column header) and
// turns its change notifications (ListViewObserver.h) into the model's bracketed signals: row
// insertions, removals and moves one by one, clears, sorts and bulk fills as one reset, header
// changes as a reset of the columns or a header data change. Selection, focus, EnsureVisible and
// Refresh are not item data; they are passed on as signals for the widget.
//
// Roles: DisplayRole the text; DecorationRole the row's SmallIcon (column 0) or the cell's
// ReportIcon from the SmallIcons image list (faded for a ghosted row); FontRole bold for a bold
// row (column 0) or cell; ForegroundRole the row's or cell's ForeColor; ToolTipRole the row's
// ToolTipText on every column (none when empty); CheckStateRole on column 0 while Checkboxes is
// on; TextAlignmentRole the column header's alignment for cells (the row text is always left).
// Header roles: DisplayRole the header text, TextAlignmentRole its alignment, DecorationRole its
// Icon from ColumnHeaderIcons, kHeaderWidthRole its Width in twips.
//
// The model never writes to the list view: setData is refused, and user input goes through
// ListViewInput (see ListViewWidget). It holds the list view alive while it exists.

#include <QAbstractItemModel>
#include <memory>

#include "platform/desktop/Pictures.h"
#include "platform/listview/ListViewObserver.h"

namespace zt {

class ListView;

class ListViewModel : public QAbstractItemModel, private ListViewObserver {
    Q_OBJECT
  public:
    // The width of a column header in twips (a double), from headerData.
    static constexpr int kHeaderWidthRole = Qt::UserRole + 1;

    explicit ListViewModel(std::shared_ptr<ListView> list, QObject* parent = nullptr);
    ~ListViewModel() override;

    ListView& listView() const { return *list_; }
    const std::shared_ptr<ListView>& listViewRef() const { return list_; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  signals:
    // The Selected flags or the current row changed (also sent after every reset).
    void listSelectionChanged();
    // Checkboxes, HideSelection, MultiSelect, View or an image list changed.
    void listPropertiesChanged();
    // A header's width may have changed (after a header change or a reset); column -1: all.
    void headerWidthsChanged(int column);
    void scrollToRowRequested(int row);
    void repaintRequested();

  private:
    // ListViewObserver
    void beginReset() override;
    void endReset() override;
    void rowsAboutToBeInserted(int32_t first, int32_t last) override;
    void rowsInserted(int32_t first, int32_t last) override;
    void rowsAboutToBeRemoved(int32_t first, int32_t last) override;
    void rowsRemoved(int32_t first, int32_t last) override;
    void rowAboutToBeMoved(int32_t from, int32_t to) override;
    void rowMoved(int32_t from, int32_t to) override;
    void rowChanged(int32_t row) override;
    void headersAboutToBeReset() override;
    void headersReset() override;
    void headerChanged(int32_t column) override;
    void selectionChanged() override;
    void propertiesChanged() override;
    void ensureVisibleRequested(int32_t row) override;
    void refreshRequested() override;

    void allDataChanged();

    std::shared_ptr<ListView> list_;
    mutable PictureCache rowPictures_;
    mutable PictureCache headerPictures_;
    int resetDepth_ = 0;
    bool moving_ = false;
};

}  // namespace zt

#pragma GCC visibility pop
