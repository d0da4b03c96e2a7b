#pragma once
#pragma GCC visibility push(default)
// ZtRowlane: the data-bound list control. It sits on a host form beside a report-style list view
// named in DstListView and does all its work in that list view; the control itself only shows a
// fixed 500 x 500 twips picture.
//
// The road a record source takes:
//   RecordSource set ........ setRecordSource(): one error trap, everything ends in the diagnostic
//                             sink; needs a bound list view
//     BindColumns ........... clear rows, rebuild m_fieldMap and the key / tool-tip / check flags
//                             from the column headers (or, with RemoveUserField, from the fields)
//     FillList .............. clear rows and arrows, re-apply the remembered order, one row per
//                             record: text, cells, pictures, keys, tool tips, checks, bold, grey
//       end of fill ......... select the first row (SelectedItem let), report it as clicked,
//                             which raises SelectItem to the host
//   list view events ........ ColumnClick sorts (texts in place, integers and dates through a
//                             snapshot and a refill); ItemClick / Click / DblClick / KeyDown drive
//                             the click state, the current key and SelectItem / DblClickOnItem
//   RecordSource get ........ BuildSnapshot: the list's rows as a new in-memory record source
//
// Everything runs on the host's user-interface thread. Files: ZtRowlane.cpp (object, properties,
// binding of the list view, persistence), ZtRowlaneBinding.cpp (column binding),
// ZtRowlaneFill.cpp (list filling), ZtRowlaneSelection.cpp (selection tracking and events),
// ZtRowlaneSnapshot.cpp (snapshot), ZtRowlaneSort.cpp (sorting and order arrows).

#include <functional>
#include <memory>
#include "controls/LibraryObjects.h"

#include "controls/FieldNameMap.h"
#include "controls/colSelectedItems.h"
#include "platform/automation/Collection.h"
#include "platform/automation/EventSource.h"
#include "platform/container/HostedControl.h"

namespace zt {

class RowBuilder;
struct RowRef;
class ListView;
class ListItems;
class ListItem;
class ListSubItem;
class ListSubItems;
class ColumnHeader;
class ColumnHeaders;
class ImageList;
class Recordset;
class Field;
class Fields;
class ControlSite;
class PropertyBag;

using RecordsetRef = std::shared_ptr<Recordset>;

class ZtRowlane : public Object, public HostedControl, public LibraryObject {
  public:
    // Dispatch identifiers of the published interface _ZtRowlane and of its events __ZtRowlane.
    struct Dispid {
        static constexpr int32_t m_listL = 0x40030035;
        static constexpr int32_t ShowAbout = static_cast<int32_t>(0xFFFFFDD8);
        static constexpr int32_t SelectedItems = 0x68030038;
        static constexpr int32_t RecordSource = 0x68030037;
        static constexpr int32_t DstListView = 0x68030036;
        static constexpr int32_t SortOnColumn = 0x60030048;
        static constexpr int32_t KeyFieldName = 0x68030035;
        static constexpr int32_t ToolTipFieldName = 0x68030034;
        static constexpr int32_t CheckFieldName = 0x68030033;
        static constexpr int32_t setControlsList = 0x6003004D;
        static constexpr int32_t getColumnList = 0x6003004E;
        static constexpr int32_t RemoveUserField = 0x68030032;
        static constexpr int32_t IconFieldName = 0x68030031;
        static constexpr int32_t SelectedItem = 0x68030030;
        static constexpr int32_t NullValue = 0x6803002F;
        static constexpr int32_t MoveToFirst = 0x60030053;
        static constexpr int32_t UseGraphicOrderArrow = 0x6803002E;
        static constexpr int32_t FilterCondition = 0x6803002D;
        static constexpr int32_t BoldCondition = 0x6803002C;
        // Events.
        static constexpr int32_t DblClickOnItem = 1;
        static constexpr int32_t SelectItem = 2;
    };
    static constexpr int32_t kFixedSize = 500;  // twips, both ways

    ZtRowlane();
    ~ZtRowlane() override;
    static std::shared_ptr<ZtRowlane> create();

    // RecordSource set: binds the record source (by reference: a forward-only source with a
    // remembered order may be replaced by a sorted in-memory copy). Never raises; failures go to
    // the diagnostic sink. Null (nothing) empties the list's rows and the map.
    void setRecordSource(RecordsetRef& recordSource);
    void setRecordSource(RecordsetRef&& recordSource) { setRecordSource(recordSource); }
    // RecordSource get: a new, open, in-memory record source built from the list's rows
    // (BuildSnapshot), positioned on its last record; null without a bound list view or with an
    // empty field map. Not trapped: a stored value its field cannot take (a Tag a host changed
    // to a text that is no date, say) raises that conversion's error (13, 6 or 5) to the caller.
    // A role property given as a number (KeyFieldName "0") is rewritten to the position of the
    // role's field in the new source, with the property-changed notification; the rewrite comes
    // before the rows are read, so it stays when a row then fails.
    RecordsetRef recordSource();

    const Text& dstListView() const { return m_dstListView; }
    void setDstListView(TextView name);             // by name (let)
    void setDstListViewObject(const ObjectRef& o);  // by reference (set)

    // Sorts the rows by the field behind column nColumnID (1-based header position): a text
    // field by the list view's own sort, an integer or date field by value (the rows moved in
    // place, or a snapshot sorted and filled again), shows the order arrow on that header and
    // remembers the column and direction for the next fill. Nothing happens without a bound list
    // view, a field map or rows. A column behind which no field is mapped switches the own sort
    // off, shows no arrow and is remembered all the same. Failures are raised to the caller, not
    // trapped: a header position that does not exist is error 9, after the arrows were cleared; a
    // failing refill leaves the rows it made so far, resets the refill flag and keeps the
    // previously remembered column, with the new direction already taken (the next fill applies
    // that order).
    void SortOnColumn(int32_t nColumnID, bool bAscending);

    const Text& keyFieldName() const { return m_keyFieldName; }
    void setKeyFieldName(TextView v);
    const Text& toolTipFieldName() const { return m_toolTipFieldName; }
    void setToolTipFieldName(TextView v);
    const Text& checkFieldName() const { return m_checkFieldName; }
    void setCheckFieldName(TextView v);
    bool removeUserField() const { return m_removeUserField; }
    void setRemoveUserField(bool v);
    const Text& iconFieldName() const { return m_iconFieldName; }
    void setIconFieldName(TextView v);
    const Text& nullValue() const { return m_nullValue; }
    void setNullValue(TextView v);
    bool useGraphicOrderArrow() const { return m_useGraphicOrderArrow; }
    void setUseGraphicOrderArrow(bool v);
    const Text& filterCondition() const { return m_filterCondition; }
    void setFilterCondition(TextView v);
    const Text& boldCondition() const { return m_boldCondition; }
    void setBoldCondition(TextView v);

    // SelectedItem get / let: the reported key of the selected row.
    Text selectedItem();
    void setSelectedItem(TextView key);
    std::shared_ptr<colSelectedItems> selectedItems() const { return m_colSI; }
    void MoveToFirst();
    // Shows the library's about box (frmAbout) modally, with no owner window, and returns when it
    // is closed. Without a modal presenter (no window system) error 5, and nothing is shown.
    void ShowAbout();

    // Lists for the property pages.
    std::shared_ptr<Collection> setControlsList();
    std::shared_ptr<ColumnHeaders> getColumnList(TextView listViewName);

    // The published collection slot; the control never reads or writes it.
    std::shared_ptr<Collection> m_listL;

    // Type information for a property browser.
    struct PropertyInfo {
        Text name;
        Text category;  // "Controls", "Field behavior", "Misc"
        Text page;      // the property page that edits it, or ""
        Text description;
    };
    static const std::vector<Text>& propertyPages();  // "PageListView", "SelectListView"
    static const std::vector<PropertyInfo>& propertyInfo();
    static const std::vector<EventDecl>& eventTable();

    // The constituent parts: the face picture and the order-arrow pictures "DESK" and "ASK".
    std::shared_ptr<ImageList> imageList1() const { return ImageList1; }
    const std::vector<unsigned char>& image1() const { return Image1; }

    // Test-only: false makes every integer or date sort refill from a snapshot, the path that
    // sorting rows in place must match.
    void setSortInPlaceForTesting(bool on) { m_sortInPlace = on; }

    // Observes every diagnostic text of this control (Diagnostics.h: the same texts also go to the
    // process's diagnostic handler); an empty function stops observing. The control itself never
    // shows or logs them.
    void setDiagnosticObserver(std::function<void(TextView)> observer) {
        diagnosticObserver_ = std::move(observer);
    }

    // Object
    const DispatchTable& dispatchTable() const override;
    Text typeName() const override { return u"ZtRowlane"; }
    Text progId() const override { return u"ZtADOControls.ZtRowlane"; }
    EventSource* events() override { return &events_; }
    const std::vector<EventDecl>& eventDecls() const override { return eventTable(); }

    // HostedControl
    void siteChanged(ControlSite* site) override { site_ = site; }
    void initProperties() override;
    void readProperties(const PropertyBag& bag) override;
    void writeProperties(PropertyBag& bag) override;
    void resize() override;
    std::vector<uint8_t> facePicture() const override { return Image1; }
    std::vector<Text> propertyPageNames() const override { return propertyPages(); }

    // Read-only views of the state, for tests and tools.
    struct State {
        bool hasKeyField, hasToolTipField, hasCheckField;
        int32_t clickState;
        Text sortColumnKey;
        bool sortAscending, resorting;
        Text selectedKey;
        Text selectedItem;
    };
    State state() const;
    const std::shared_ptr<FieldNameMap>& fieldMap() const { return m_fieldMap; }
    const std::shared_ptr<ListView>& boundListView() const { return m_list; }

    // Whether a check field's value checks its row: a whole number other than 0, or the text of
    // a Boolean ("True" / "False", as a snapshot keeps a Boolean field shown in a column); a
    // null checks nothing. Other values are error 13.
    static bool IsCheckedValue(const Variant& value);

  private:
    friend class colSelectedItems;

    void DiagnosticSink(TextView text);
    void notify(TextView propertyName);
    void bindList(std::shared_ptr<ListView> list);  // m_list and its event connection
    void handOverToSelection();                     // m_list -> m_colSI
    void connectSelectionEvents();

    // Column binding: clears the rows (and, with RemoveUserField, the column headers), the field
    // map and the role flags, then builds them again from the headers' keys (or from every field,
    // with RemoveUserField). It raises only with RemoveUserField, when reading the fields fails
    // and no bold or filter condition is in force; the map then holds the fields before the
    // failing one. Otherwise a header whose key names no field is skipped with what it added
    // (its ordinal is not used), and a condition whose field cannot be bound is dropped.
    void BindColumns(const RecordsetRef& recordSource);
    bool MatchesFieldOrdinal(TextView roleValue, int32_t position) const;
    std::shared_ptr<Field> FindField(const RecordsetRef& recordSource, TextView name) const;
    std::shared_ptr<Collection> FieldsOfColumnKey(TextView key, const RecordsetRef& rs) const;

    // List filling: clears the rows and arrows, switches the own sort off, applies the remembered
    // order (a forward-only source may be replaced by a sorted copy: recordSource is then that
    // copy) and adds one row per record, then selects and reports the first (or remembered) row.
    // A failure (a duplicate row key, a key that is no whole number, a picture the image list
    // lacks, a record the source cannot read) is raised with the rows added so far left in the
    // list and no selection made or reported; an order that no longer fits is forgotten instead.
    void FillList(RecordsetRef& recordSource);
    Variant RoleFieldRef(TextView roleValue) const;
    // The cell at e.LVIndex of a row, padding the missing cells before it with the NullValue
    // text; sets its text unless e is iconic.
    void EnsureSubItem(const FieldNameMapItem& e, RowBuilder& row, TextView text);
    // The forward-only copy: a new in-memory record source with the mapped fields and the role
    // fields (AddRoleFields), filled by reading recordSource to its end; null without a source or
    // a field map. A value a field of the copy cannot take ends the copy before that record: the
    // copy holds the records before it and the source stands on the refused record. A role
    // field the source lacks or a failing read is raised (the caller forgets the order).
    RecordsetRef CopyRecordSource(const RecordsetRef& recordSource);

    // Role fields of a derived record source (the snapshot of the list, the forward-only copy of
    // the bound source): one routine for both, so the two can never drift apart.
    enum class RoleKind : uint8_t { Key, ToolTip, Check };
    struct DerivedRole {
        RoleKind kind = RoleKind::Key;
        Text value;                    // the role property as it was before any rewrite
        bool numeric = false;          // the property gives the role's field by position
        std::shared_ptr<Field> field;  // the derived field of the role
        bool carried = false;          // `field` already holds the role's values: none are written
        // Set by the check for a role given as a number: the field of its name cannot take its
        // values, so it gets a field of its own, "KEY1", "KEY2", ...
        bool separate = false;
        Variant sourceRef;  // for the caller's use (the copy: the field it reads)
    };
    // Called once for each role before its field is found or made, with the field of the role's
    // name that the derived source already has (or null); answers whether that field already
    // holds the role's values. It may fill role.sourceRef, and may raise to leave the role out.
    using RoleFieldCheck = std::function<bool(DerivedRole& role, const Field* existing)>;
    // For each role the control has, in the order key, tool tip, check: the role's field is
    // "KEY", "TOOLTIP" or "CHECKBOX" (types 3, 8, 3) for a role given as a number, else the
    // field the property names. A field of that name that `fields` already has is the role's
    // field; otherwise one is appended. A role given as a number is rewritten to its field's
    // position (the property-changed notification follows), so that a binding to the derived
    // source finds the role where it was put. A role whose step raises is left out (no field, no
    // rewrite) and the others go on. `fields` must belong to a record source not yet opened.
    // A role given as a number never takes as its own a name that another role property gives
    // by name, nor one for which `avoid` is true (one that a binding to the derived source would
    // look for).
    std::vector<DerivedRole> AddRoleFields(
        Fields& fields, const RoleFieldCheck& check,
        const std::function<bool(TextView name)>& avoid = nullptr);

    // The end of every fill: the row to select, made visible, and its report.
    void FinishFill();
    // What the list was filled from, so that a sort can tell whether the rows are still
    // exactly what a fill made of them.
    Text FillInputs() const;
    void StampFill();
    bool ListAsFilled() const;

    // Sorting and order arrows.
    void onColumnClick(const std::shared_ptr<ColumnHeader>& header);
    void ClearOrderArrows();
    void ShowOrderArrow(TextView orderKey, ColumnHeader& header);
    static Text SortFieldOfColumnKey(TextView key);
    void ApplyRememberedOrder(RecordsetRef& recordSource);

    // An integer or date column sorted by moving the rows, where a refill from the snapshot
    // would make the same rows in the same order (see ZtRowlaneSort.cpp); false, having changed
    // nothing, where it might not.
    bool SortRowsInPlace(const FieldNameMapItem& item, TextView field, bool ascending);

    // Snapshot: see recordSource(). On failure the role properties may already be rewritten and
    // the partly built record source is dropped; the list is not touched.
    RecordsetRef BuildSnapshot();
    // With columns made from the fields, IconFieldName given as a number picks the picture
    // field by its position; the snapshot's fields (columns first, role fields after them) hold
    // it elsewhere. Rewrites the property to a text that picks the same fields among the first
    // `fieldCount` of the snapshot, or leaves it when no text does better.
    void PlaceIconField(int32_t fieldCount);

    // Selection tracking and events.
    bool IsSelectionUsable(bool checkSelection);
    void ReportCurrentKey(TextView newKey);
    void onItemClick(const std::shared_ptr<ListItem>& item);
    void onClick();
    void onDblClick();
    void onKeyDown(int32_t keyCode, int32_t shift);
    void onMouseDown();
    void onSelectedChanged();
    void raiseSelectItem();
    void raiseDblClickOnItem(TextView key);

    // Members, in their published order.
    bool m_hasCheckField = false;
    bool m_hasToolTipField = false;
    bool m_hasKeyField = false;
    int32_t m_clickState = 0;
    std::shared_ptr<FieldNameMap> m_fieldMap;
    Text m_sortColumnKey;
    bool m_sortAscending = false;
    bool m_resorting = false;
    Text m_dstListView;
    Text m_selectedKey;
    Text m_boldCondition;
    Text m_filterCondition;
    bool m_useGraphicOrderArrow = false;
    Text m_nullValue;
    Text m_selectedItem;
    Text m_iconFieldName;
    bool m_removeUserField = false;
    Text m_keyFieldName;
    Text m_toolTipFieldName;
    Text m_checkFieldName;
    std::shared_ptr<colSelectedItems> m_colSI;
    std::shared_ptr<ListView> m_list;

    struct FillStamp {
        std::weak_ptr<ListView> list;
        uint64_t contentVersion = 0;
        Text inputs;
        // A value sort in place found every shown cell of these rows to give its field a
        // value (the pictures aside, whose image list may change under the same stamp).
        bool shownCellsConvert = false;
    };
    FillStamp m_fillStamp;  // the last fill that completed; empty when there is none
    bool m_sortInPlace = true;

    EventConnection listEvents_;       // m_list -> this control's handlers
    EventConnection selectionEvents_;  // m_colSI's SelectedChanged -> onSelectedChanged
    EventSource events_;
    ControlSite* site_ = nullptr;
    std::vector<unsigned char> Image1;  // PNG of the control's face
    std::shared_ptr<ImageList> ImageList1;
    std::function<void(TextView)> diagnosticObserver_;
};

}  // namespace zt

#pragma GCC visibility pop
