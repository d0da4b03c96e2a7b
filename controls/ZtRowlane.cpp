/*
 * Ties a list view on the same container to a record source and holds the control's properties.
 * The list view arrives by name or as an object; either way bindList swaps the reference together
 * with its event connection, and the list is then handed to the selection collection. Assigning a
 * record source builds the columns and then the rows, so a list view must be bound first. Loading
 * from a property bag assigns the list view by name, while saving to one drops the binding.
 */
#include "controls/ZtRowlane.h"

#include "platform/automation/Conversions.h"
#include "platform/automation/Diagnostics.h"
#include "platform/automation/ErrorCodes.h"
#include "platform/container/ControlSite.h"
#include "platform/container/Form.h"
#include "platform/container/PropertyBag.h"
#include "platform/listview/ColumnHeaders.h"
#include "platform/listview/ImageList.h"
#include "platform/listview/ListItems.h"
#include "platform/listview/ListView.h"
#include "platform/listview/ListViewEvents.h"
#include "platform/recordset/Recordset.h"

// Each picture's bytes come with a separate size, since an array declared without bounds does not
// carry its length.
extern const unsigned char zt_pictures_ask[];
extern const unsigned int zt_pictures_ask_size;
extern const unsigned char zt_pictures_desk[];
extern const unsigned int zt_pictures_desk_size;
extern const unsigned char zt_pictures_face[];
extern const unsigned int zt_pictures_face_size;

namespace zt {

namespace {

std::vector<uint8_t> bytesOf(const unsigned char* data, unsigned int size) {
    return std::vector<uint8_t>(data, data + size);
}

// Defaults of the persisted properties, in the order they are stored.
const Text kDefaultKeyFieldName = u"KEY";
const Text kDefaultToolTipFieldName = u"TOOLTIP";
const Text kDefaultCheckFieldName = u"CHECKBOX";
const Text kDefaultIconFieldName = u"ICON";
const Text kDefaultNullValue = u"NULL";
// A single space, not an empty text, so a condition that a host empties differs from the default.
const Text kDefaultFilterCondition = u" ";

}  // namespace

ZtRowlane::ZtRowlane() {
    m_fieldMap = std::make_shared<FieldNameMap>();
    m_clickState = 0;
    m_colSI = std::make_shared<colSelectedItems>();
    // Must follow the creation of the collection: with none present the call returns without
    // connecting.
    connectSelectionEvents();

    Image1 = bytesOf(zt_pictures_face, zt_pictures_face_size);
    ImageList1 = ImageList::create();
    ImageList1->add(Picture::fromData(bytesOf(zt_pictures_desk, zt_pictures_desk_size)), u"DESK");
    ImageList1->add(Picture::fromData(bytesOf(zt_pictures_ask, zt_pictures_ask_size)), u"ASK");
}

ZtRowlane::~ZtRowlane() {
    // Released in this order: the selection collection, the list view, the field map.
    selectionEvents_.disconnect();
    m_colSI.reset();
    // The handler captures this control, so it is cut off before the reference goes: the list view
    // may live on with another holder and raise events after the control is destroyed.
    listEvents_.disconnect();
    m_list.reset();
    m_fieldMap.reset();
}

std::shared_ptr<ZtRowlane> ZtRowlane::create() { return std::make_shared<ZtRowlane>(); }

void ZtRowlane::DiagnosticSink(TextView text) {
    // Shown and logged nowhere: only a host that asked sees the text.
    if (diagnosticObserver_) diagnosticObserver_(text);
    // The site's name identifies the control when there is one, otherwise the program id. The view
    // of progId() refers to a temporary that lives only until the end of this statement, so it
    // must not be kept in a local variable.
    reportDiagnostic(site_ && !site_->name().empty() ? TextView(site_->name()) : TextView(progId()),
                     text);
}

void ZtRowlane::notify(TextView propertyName) {
    if (site_) site_->propertyChanged(propertyName);
}

ZtRowlane::State ZtRowlane::state() const {
    return State{m_hasKeyField, m_hasToolTipField, m_hasCheckField,
                 m_clickState,  m_sortColumnKey,   m_sortAscending,
                 m_resorting,   m_selectedKey,     m_selectedItem};
}

// ---- Binding the destination list view -------------------------------------------------------

void ZtRowlane::bindList(std::shared_ptr<ListView> list) {
    // Binding the same list view again keeps the existing connection. A null list unbinds: the old
    // connection is cut and none is made.
    if (list == m_list) return;
    listEvents_.disconnect();
    m_list = std::move(list);
    if (!m_list) return;
    // The handlers run only while this control holds the list view: the connection goes with
    // the reference.
    listEvents_ = m_list->eventSource().connect([this](const Event& e) {
        switch (e.dispid) {
            case lvevent::kColumnClick:
                // An event without arguments is passed on as null, so the column and item handlers
                // can receive a null object; missing key arguments become 0 in the same way.
                onColumnClick(e.args.empty() ? nullptr : e.args[0].objectAs<ColumnHeader>());
                break;
            case lvevent::kItemClick:
                onItemClick(e.args.empty() ? nullptr : e.args[0].objectAs<ListItem>());
                break;
            case lvevent::kKeyDown:
                onKeyDown(e.args.size() > 0 ? toInt32(e.args[0]) : 0,
                          e.args.size() > 1 ? toInt32(e.args[1]) : 0);
                break;
            case lvevent::kMouseDown:
                onMouseDown();
                break;
            case lvevent::kClick:
                onClick();
                break;
            case lvevent::kDblClick:
                onDblClick();
                break;
            default:
                break;
        }
    });
}

void ZtRowlane::connectSelectionEvents() {
    // Disconnecting first makes repeated calls harmless: one change of selection never reaches the
    // handler twice.
    selectionEvents_.disconnect();
    if (!m_colSI) return;
    selectionEvents_ = m_colSI->events()->connect([this](const Event& e) {
        if (e.dispid == colSelectedItems::Dispid::SelectedChanged) onSelectedChanged();
    });
}

void ZtRowlane::handOverToSelection() {
    // The collection may be gone, since assigning a null list object releases it. A new one needs
    // its events connected before it is given the list.
    if (!m_colSI) {
        m_colSI = std::make_shared<colSelectedItems>();
        connectSelectionEvents();
    }
    m_colSI->setLvContra(m_list);
}

void ZtRowlane::setDstListView(TextView name) {
    // Without a site the control counts as running but has no neighbours to search, so a name is
    // stored and nothing new is bound.
    const bool runTime = site_ ? site_->ambientUserMode() : true;
    const size_t count = site_ ? site_->parentControlCount() : 0;
    if (runTime) {
        // Every control is visited: among list views sharing the name the first wins, and a list
        // view already bound under that name stays bound.
        for (size_t i = 0; i < count; ++i) {
            ControlSite& c = site_->parentControl(i);
            // The name must match exactly, case included, unlike in getColumnList.
            if (c.typeName() != u"ListView" || c.name() != name) continue;
            auto lv = c.objectAs<ListView>();
            if (!lv) raise(err::kTypeMismatch, u"Type mismatch: " + c.name() + u" is no list view");
            if (!m_list || m_list->name() != c.name()) bindList(lv);
        }
        m_dstListView = Text(name);
        if (m_list) handOverToSelection();
    } else {
        // At design time a match is only recorded, not bound. A name that fits no list view is
        // stored as empty and releases any list view still held.
        bool found = false;
        for (size_t i = 0; i < count; ++i) {
            ControlSite& c = site_->parentControl(i);
            if (c.objectAs<ListView>() && c.name() == name) {
                m_dstListView = Text(name);
                found = true;
                break;
            }
        }
        if (!found) {
            m_dstListView.clear();
            bindList(nullptr);
        }
    }
    if (m_list) {
        // Column headers show only in report view, and with the list's own sorting off, rows stay
        // in the order they are put in.
        m_list->setView(kViewReport);
        m_list->setSorted(false);
        ClearOrderArrows();
    }
    notify(u"DstListView");
}

// Null and a wrong kind of object both unbind and clear the name, but only null also drops the
// selection collection. A later valid list view gets a new collection through handOverToSelection.
void ZtRowlane::setDstListViewObject(const ObjectRef& o) {
    if (!o) {
        bindList(nullptr);
        m_dstListView.clear();
        // Cut before the reference is released, because a host may still hold the collection and
        // change its selection.
        selectionEvents_.disconnect();
        m_colSI.reset();
    } else if (auto lv = std::dynamic_pointer_cast<ListView>(o)) {
        bindList(lv);
        ClearOrderArrows();
        m_dstListView = lv->name();
    } else {
        bindList(nullptr);
        m_dstListView.clear();
    }
    if (m_list) {
        m_list->setView(kViewReport);
        m_list->setSorted(false);
        ClearOrderArrows();
        handOverToSelection();
    }
    notify(u"DstListView");
}

// ---- Lists for the property pages ------------------------------------------------------------

std::shared_ptr<Collection> ZtRowlane::setControlsList() {
    auto names = Collection::create();
    const size_t count = site_ ? site_->parentControlCount() : 0;
    for (size_t i = 0; i < count; ++i) {
        ControlSite& c = site_->parentControl(i);
        if (c.objectAs<ListView>()) names->add(Variant(c.name()));
    }
    return names;
}

std::shared_ptr<ColumnHeaders> ZtRowlane::getColumnList(TextView listViewName) {
    const size_t count = site_ ? site_->parentControlCount() : 0;
    for (size_t i = 0; i < count; ++i) {
        ControlSite& c = site_->parentControl(i);
        auto lv = c.objectAs<ListView>();
        // The first match in container order wins, with case ignored; null means that no list view
        // has the name.
        if (lv && equalsNoCase(c.name(), listViewName)) return lv->columnHeaders();
    }
    return nullptr;
}

// ---- The record source -----------------------------------------------------------------------

void ZtRowlane::setRecordSource(RecordsetRef& recordSource) {
    // One trap for the whole assignment: every failure ends it in the diagnostic sink, and what
    // was done before the failure stays.
    try {
        // Raised inside the trap, so a host that assigns records too early sees no error, only a
        // diagnostic ending in "DstListView not set".
        if (!m_list) raise(err::kDstListViewNotSet, u"DstListView not set");
        m_clickState = 0;
        if (!recordSource) {
            // A null source empties the rows, the selection and the field map, but the list view
            // stays bound and ready for the next source.
            m_list->listItems()->clear();
            setSelectedItem(u"");
            m_fieldMap->removeAll();
            return;
        }
        // The columns come before the rows. The lines below run only if binding the columns
        // succeeded; if it throws, neither the clearing of the selected key nor the fill is
        // reached.
        BindColumns(recordSource);
        m_selectedKey.clear();
        FillList(recordSource);
    } catch (const AutomationError& e) {
        DiagnosticSink(e.source() + u" " + e.description());
    } catch (const std::exception& e) {
        // A standard exception carries no source of its own, so the program id takes its place in
        // the message.
        DiagnosticSink(progId() + u" " + fromUtf8(e.what()));
    }
}

// Reading the property does not hand back the recordset that was assigned; the result comes from
// BuildSnapshot on each call.
RecordsetRef ZtRowlane::recordSource() { return BuildSnapshot(); }

// ---- Properties ------------------------------------------------------------------------------

void ZtRowlane::setKeyFieldName(TextView v) {
    m_keyFieldName = Text(v);
    notify(u"KeyFieldName");
}
void ZtRowlane::setToolTipFieldName(TextView v) {
    m_toolTipFieldName = Text(v);
    notify(u"ToolTipFieldName");
}
void ZtRowlane::setCheckFieldName(TextView v) {
    m_checkFieldName = Text(v);
    notify(u"CheckFieldName");
}
void ZtRowlane::setRemoveUserField(bool v) {
    m_removeUserField = v;
    notify(u"RemoveUserField");
}
void ZtRowlane::setIconFieldName(TextView v) {
    m_iconFieldName = Text(v);
    notify(u"IconFieldName");
}
void ZtRowlane::setNullValue(TextView v) {
    m_nullValue = Text(v);
    notify(u"NullValue");
}
void ZtRowlane::setUseGraphicOrderArrow(bool v) {
    m_useGraphicOrderArrow = v;
    notify(u"UseGraphicOrderArrow");
}
void ZtRowlane::setFilterCondition(TextView v) {
    m_filterCondition = Text(v);
    notify(u"FilterCondition");
}
void ZtRowlane::setBoldCondition(TextView v) {
    m_boldCondition = Text(v);
    notify(u"BoldCondition");
}

void ZtRowlane::ShowAbout() {
    // The box belongs to this library (frmAbout); without a window system showModal refuses.
    std::unique_ptr<Form> box = createForm(u"frmAbout");
    box->showModal();
}

// ---- Persistence and size --------------------------------------------------------------------

void ZtRowlane::initProperties() {
    m_keyFieldName = kDefaultKeyFieldName;
    m_toolTipFieldName = kDefaultToolTipFieldName;
    m_checkFieldName = kDefaultCheckFieldName;
    m_removeUserField = false;
    m_iconFieldName = kDefaultIconFieldName;
    m_selectedItem.clear();
    m_nullValue = kDefaultNullValue;
    m_useGraphicOrderArrow = false;
    m_filterCondition = kDefaultFilterCondition;
    m_boldCondition.clear();
}

void ZtRowlane::readProperties(const PropertyBag& bag) {
    m_keyFieldName = bag.readText(u"KeyFieldName", kDefaultKeyFieldName);
    m_toolTipFieldName = bag.readText(u"ToolTipFieldName", kDefaultToolTipFieldName);
    m_checkFieldName = bag.readText(u"CheckFieldName", kDefaultCheckFieldName);
    m_removeUserField = bag.readBool(u"RemoveUserField", false);
    // Goes through the setter because the name has to be looked up and, at run time, bound. The
    // setter also notifies the container, and it can raise a type mismatch, in which case the
    // properties after this line are not read.
    setDstListView(bag.readText(u"DstListView", u""));
    m_iconFieldName = bag.readText(u"IconFieldName", kDefaultIconFieldName);
    // Stored straight into the member, bypassing setSelectedItem.
    m_selectedItem = bag.readText(u"SelectedItem", u"");
    m_nullValue = bag.readText(u"NullValue", kDefaultNullValue);
    m_useGraphicOrderArrow = bag.readBool(u"UseGraphicOrderArrow", false);
    m_filterCondition = bag.readText(u"FilterCondition", kDefaultFilterCondition);
    m_boldCondition = bag.readText(u"BoldCondition", u"");
    DiagnosticSink(u"UserControl_ReadProperties:DstListView:" + m_dstListView);
}

void ZtRowlane::writeProperties(PropertyBag& bag) {
    // Names and defaults must agree with those in readProperties: if a bag leaves out a value
    // equal to its default, reading supplies the default given there.
    bag.write(u"KeyFieldName", Variant(m_keyFieldName), Variant(kDefaultKeyFieldName));
    bag.write(u"ToolTipFieldName", Variant(m_toolTipFieldName), Variant(kDefaultToolTipFieldName));
    bag.write(u"CheckFieldName", Variant(m_checkFieldName), Variant(kDefaultCheckFieldName));
    bag.write(u"RemoveUserField", Variant(m_removeUserField), Variant(false));
    bag.write(u"DstListView", Variant(m_dstListView), Variant(u""));
    bag.write(u"IconFieldName", Variant(m_iconFieldName), Variant(kDefaultIconFieldName));
    bag.write(u"SelectedItem", Variant(m_selectedItem), Variant(u""));
    bag.write(u"NullValue", Variant(m_nullValue), Variant(kDefaultNullValue));
    // After its properties are written the control is unbound until DstListView is assigned
    // again; the selection collection keeps its own reference.
    bindList(nullptr);
    bag.write(u"UseGraphicOrderArrow", Variant(m_useGraphicOrderArrow), Variant(false));
    bag.write(u"FilterCondition", Variant(m_filterCondition), Variant(kDefaultFilterCondition));
    bag.write(u"BoldCondition", Variant(m_boldCondition), Variant(u""));
    // The stored name outlives the unbinding above, because bindList does not change
    // m_dstListView, so it still appears in the diagnostic.
    DiagnosticSink(u"UserControl_WriteProperties:DstListView" + m_dstListView);
}

void ZtRowlane::resize() {
    // A fixed 500 x 500 twips, whatever size the container asks for; the face picture fills it.
    if (site_) {
        site_->setWidth(kFixedSize);
        site_->setHeight(kFixedSize);
    }
    DiagnosticSink(u"UserControl_Resize");
}

}  // namespace zt
