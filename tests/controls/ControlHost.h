#pragma once
// The test fixture of the control: a run-time form holding a list view "ListView1" (with column
// headers and, when asked, an image list as its small icons) and a ZtRowlane "ZtRowlane1" placed
// with a property bag, so that DstListView binds by name as in the real program. It records the
// control's events (SelectItem, DblClickOnItem, in order, with their arguments) and every text
// that reaches the control's diagnostic sink, and builds the record sources the tests bind.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/ZtRowlane.h"
#include "platform/automation/EventSource.h"
#include "platform/container/Form.h"
#include "platform/listview/ImageList.h"
#include "platform/listview/ListView.h"
#include "platform/recordset/Recordset.h"

namespace zt::test {

// ---- Record sources ------------------------------------------------------------------------

struct FieldSpec {
    Text name;
    int32_t type;  // 3 integer, 7 date, 8 text, 135 time stamp, ...
};
using Record = std::vector<Variant>;  // one value per field, in field order

// An open in-memory record source with those fields and records (cursor type -1 static, 0
// forward-only). With lastPending the last record is begun but not stored (no Update), as the
// test program leaves it.
RecordsetRef makeSource(const std::vector<FieldSpec>& fields, const std::vector<Record>& records,
                        int32_t cursorType = -1, bool lastPending = false);

// The test program's record source: fIcon 1..4 (16-bit values), fToolTip and fData "Canada",
// "Germany", "France", "Japan", fPeople "1234", "4567", "7890", "1234" (texts into an integer
// field), fPIcon 5..8; the fourth record left pending.
RecordsetRef trialbedSource(int32_t cursorType = -1);

// The same four records with an integer key field "KEY" (10, 20, 30, 40) in front.
RecordsetRef keyedTrialbedSource(int32_t cursorType = -1);

// A minimal PNG header of 16 x 16 pixels (the list view reads only the header).
Picture smallPicture();

// ---- The form ------------------------------------------------------------------------------

struct Column {
    Text caption;
    Text key;
    Text tag;  // "" none; "icon" for a picture column; a date format pattern
};

struct HostSetup {
    std::vector<Column> columns;
    // Keys of the pictures in the list view's small-icon image list; no image list when empty.
    std::vector<Text> iconKeys;
    // The control's stored properties; DstListView is added as "ListView1" unless present.
    PropertyBag bag;
    UserMode mode = UserMode::Run;
    bool multiSelect = false;
    bool placeControl = true;  // false: the form holds only the list view
};

// The test program's form: two picture columns, pictures "_1" to "_8", and its stored properties.
HostSetup trialbedSetup();
// Columns only, with DstListView and the given properties.
HostSetup plainSetup(std::vector<Column> columns, std::vector<std::pair<Text, Variant>> props = {});

class ControlHost {
  public:
    explicit ControlHost(HostSetup setup);
    ~ControlHost();

    Form form;
    std::shared_ptr<ListView> list;
    std::shared_ptr<ImageList> icons;
    std::shared_ptr<ZtRowlane> ctl;
    ControlSite* site = nullptr;

    // "SelectItem(10)", "DblClickOnItem()" in the order raised.
    std::vector<std::string> events;
    // Every text the diagnostic sink received.
    std::vector<std::string> sink;
    // When set, the SelectItem handler assigns this to its argument.
    std::optional<Variant> assignInSelectItem;
    // When set, runs inside every event of the control, after it was recorded.
    std::function<void(const Event&)> onEvent;

    void bind(RecordsetRef rs) { ctl->setRecordSource(rs); }
    void clearRecords() {
        events.clear();
        sink.clear();
    }

  private:
    EventConnection connection_;
};

// What the control's placement on the form leaves in the diagnostic sink: the trace of reading
// its stored properties and of its first resize. A binding that went well adds nothing to them.
inline const std::vector<std::string> kPlacementTraces = {
    "UserControl_ReadProperties:DstListView:ListView1", "UserControl_Resize"};

// ---- Reading the list ----------------------------------------------------------------------

// Row texts in list order.
std::vector<std::string> rowTexts(const ListView& lv);
// The row and cell lines of the platform's dump (no list view or header lines).
std::string rowsDump(const ListView& lv);
// One line per row: "text tag=T icon=I key=K tip=P +sel +chk +bold +grey | cell | cell", where
// every part after the text is left out when empty or false, and each cell reads
// "text tag=T icon=I +bold +grey". A Tag that is no text is written as #<plain text>, a null Tag
// as #null; +grey stands for the grey-text colour.
std::string rows(const ListView& lv);
// Header captions in order.
std::vector<std::string> captions(const ListView& lv);

std::string u8(TextView t);

}  // namespace zt::test
