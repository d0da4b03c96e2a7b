#pragma once
#pragma GCC visibility push(default)
// A record source: fields, records and a current record, with the cursor operations hosts and the
// list control use (Open, AddNew, Update, MoveFirst, MoveNext, EOF, BOF, CursorType, Sort).
//
// Kinds of record source, chosen by Open:
// - In memory, static (no source, no connection, cursor type -1, 1, 2 or 3; CursorType reads 3):
//   records kept in compact typed columns (ColumnStore.h); AddNew, Update, field writes, every
//   move and Sort. AddNew makes the new record current; Update keeps it current.
// - In memory, forward-only (cursor type 0): the same storage read as a queue. Writing goes to
//   the new record while it is pending; once it is stored (Update, the next AddNew or a move) the
//   current record is again the reader's record, which starts at the first record and only moves
//   forward. So a host can fill the source and then read it from its first record without a
//   MoveFirst. A MoveNext while a record is pending only stores it (the reader does not step).
//   EOF and BOF are the reader's questions: asking either stores a pending new record, so that
//   a loop over a freshly filled source reads every record once, in order.
//   MoveFirst, MoveLast, MovePrevious and Sort are refused (error 5).
// - A query (source = SQL text, connection = a SQLite database, see SqliteProvider.h): cursor
//   type 0 streams rows, MoveNext stepping the statement (memory does not grow with the result;
//   a provider may read a small block of rows ahead, and a failure met there is raised by the
//   MoveNext onto its row, as without the block); other cursor types read the whole result into memory and then behave as the static
//   in-memory kind, except that query results are read-only (AddNew and field writes error 5).
//
// Positions: BOF and EOF are both true when there is no record; EOF is true after the last one.
// MoveNext at EOF (and MovePrevious at BOF) is error 5. A pending new record is stored first by
// AddNew and by every move and by Sort.
//
// Sort: one or more keys "[name]", "[name] ASC" or "[name] DESC" (a bare name without spaces is
// taken too), separated by commas. Stable; numbers, booleans and dates by value, texts by the
// platform's one collation (automation/TextCollation.h); nulls first when ascending and last
// when descending. Setting Sort moves to the first record in the new order; "" restores the
// order in which records were added. An unknown field or a malformed expression is error 3001
// and leaves the order and position as they were.
// Records added after Sort was set follow the sorted ones until Sort is set again.
//
// Failures are automation errors whose source is "ADODB.Recordset"; a failing operation leaves
// the record source as it was, unless its comment says otherwise.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/automation/Object.h"
#include "platform/recordset/FieldType.h"
#include "platform/recordset/Fields.h"

namespace zt {

// The programmatic identifier under which the record source is a built-in class (ClassRegistry.h)
// of every process that loads this library: createObject(u"ADODB.Recordset") gives a new one.
inline constexpr char16_t kRecordsetProgId[] = u"ADODB.Recordset";

class Recordset : public Object {
  public:
    Recordset();
    ~Recordset() override;
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    static std::shared_ptr<Recordset> create() { return std::make_shared<Recordset>(); }

    // The fields, and each field, keep the record source alive while they are held (a host that
    // reaches rs.Fields(0).Value through a chain of temporaries reads the record source it
    // started from); a field dropped by Close of a query stays an object that raises error 91.
    std::shared_ptr<Fields> fields() const;

    // An open, empty, in-memory static record source over the appended fields.
    void open() { open(Variant(), Variant()); }
    // Empty source and connection: in memory (cursor type 0 forward-only, -1/1/2/3 static).
    // Source text and connection text: a SQLite query; parameters are bound to its "?" marks in
    // order (the way to pass user input; never build SQL from it). lockType and options are kept
    // for hosts that pass them; the connection text decides whether the database is opened for
    // writing (see SqliteProvider.h), and the records of a query are read-only either way. Opening
    // an open record source, a source without a connection or a cursor type outside -1..3 is error
    // 5; a query over fields appended by hand is error 5. On failure the record source stays closed
    // and keeps its appended fields.
    void open(const Variant& source, const Variant& connection,
              int32_t cursorType = cursortype::kUnspecified,
              int32_t lockType = locktype::kUnspecified, int32_t options = -1,
              const std::vector<Variant>& parameters = {});
    // Discards the records (and the statement of a query). Fields appended by hand stay for a
    // later Open; the fields of a query are dropped and their handles detached. Closing a closed
    // record source is error 5.
    void close();
    bool isOpen() const;
    // 0 closed, 1 open.
    int32_t state() const { return isOpen() ? 1 : 0; }

    void addNew();
    void update();
    // Adds `count` records whose fields all hold null, as `count` rounds of AddNew and Update
    // would (a pending new record is stored first), leaving the last one current; for a copy that
    // fills its records in an order of its own (setAbsolutePosition). Refused as AddNew is.
    void appendRecords(size_t count);
    // Puts the records of a static record source in a new order, for a copy that fills its
    // records in the order it reads them best (appendRecords) and knows where each belongs:
    // record i becomes the record that was at from[i], which holds every record once. The
    // current record stays at its position. Error 5 on another kind of record source, while Sort
    // is set or a new record is pending, or when `from` is no such order (nothing changes then).
    void reorderRecords(std::span<const uint32_t> from);

    // Where the reader stands; a closed record source is error 5. Not a plain read: on a
    // forward-only record source in memory, asking either one first stores a new record still
    // pending from AddNew (as Update would), so that a read loop sees every record once and in
    // order. Static and query sources keep a pending record pending.
    bool eof() const;
    bool bof() const;
    void moveFirst();
    void moveNext();
    void movePrevious();
    void moveLast();
    // The 1-based position of the current record in the current order; -2 at BOF, -3 at EOF
    // (both when there is no record), -1 on a forward-only record source. Setting it makes the
    // record at that position current: a position outside 1..RecordCount is error 9, a
    // forward-only record source error 5 (as MoveFirst); a pending new record is stored first.
    int32_t absolutePosition() const;
    void setAbsolutePosition(int32_t position);

    // 0 forward-only, 3 static. While closed it reads and takes the cursor type Open will use
    // when it is given -1.
    int32_t cursorType() const;
    void setCursorType(int32_t cursorType);
    int32_t lockType() const;

    const Text& sort() const;
    void setSort(TextView expression);

    // Number of records; -1 for a streaming query, whose count is not known in advance.
    int32_t recordCount() const;

    // The current values of the fields at `count` 0-based positions (Field::position) read in
    // place into out[0..count), each as Field::read gives it: for a reader of many records,
    // which checks the record source once a record instead of once a field. Fails as
    // Field::read does, before anything is written to out.
    void readFields(const int32_t* positions, size_t count, FieldRead* out) const;

    // One value of a bulk field write: a text, as Field::setText takes it, a null, or a date.
    struct FieldText {
        TextView text;
        bool null = false;
        bool isDate = false;  // `date`, as Field::setValue of that date takes it
        Date date;

        static FieldText of(TextView t) { return {t, false, false, Date{}}; }
        static FieldText ofNull() { return {TextView(), true, false, Date{}}; }
        static FieldText of(Date d) { return {TextView(), false, true, d}; }
        // The same in place (a caller filling many items writes each member once).
        void setText(TextView t) {
            text = t;
            null = isDate = false;
        }
        void setNull() {
            text = TextView();
            null = true;
            isDate = false;
        }
        void setDate(Date d) {
            text = TextView();
            null = false;
            isDate = true;
            date = d;
        }
    };
    // Writes items[k] into field `position` (a 0-based Field::position) of record first + k,
    // for each k in turn, without moving the current record: for a copy that fills the records
    // it made (appendRecords) a field at a time. Each item stores what Field::setText (a null
    // or a date: Field::setValue) stores with that record current, and fails as it fails; the
    // records before a failing item keep what was written. Records are counted from 0 in the
    // order they were added: a sorted, forward-only or read-only record source is error 5 (a
    // closed one too), records outside the record source error 9, before anything is written.
    void setFieldTexts(int32_t position, size_t first, std::span<const FieldText> items);

    const DispatchTable& dispatchTable() const override;
    Text typeName() const override { return u"Recordset"; }
    Text progId() const override { return kRecordsetProgId; }

    struct Impl;

  private:
    friend class Field;
    friend class Fields;

    int32_t fieldCount() const;
    std::shared_ptr<Field> fieldAt(int32_t position) const;  // the caller checked the position
    std::shared_ptr<Field> fieldNamed(TextView name) const;  // null when absent
    std::shared_ptr<Field> appendField(TextView name, int32_t type, int32_t definedSize,
                                       int32_t attributes);
    Variant fieldValue(int32_t position) const;
    FieldRead fieldRead(int32_t position) const;  // see Field::read
    bool fieldIsNull(int32_t position) const;
    void setFieldValue(int32_t position, const Variant& v);
    void setFieldText(int32_t position, TextView s);  // see Field::setText
    [[gnu::noinline, gnu::cold]] void setTextAsValue(int32_t position, TextView s);
    void storeValueAt(size_t row, int32_t position, const Variant& v);  // row: physical

    std::unique_ptr<Impl> d_;
    std::shared_ptr<Fields> fields_;
    // `part` sharing the ownership of this record source (a plain copy when no counted
    // reference holds it).
    template <class T>
    std::shared_ptr<T> shareOwnership(const std::shared_ptr<T>& part) const;
};

}  // namespace zt

#pragma GCC visibility pop
