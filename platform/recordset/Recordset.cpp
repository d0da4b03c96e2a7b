/*
 * Holds records in typed columns, filled by hand or read from a query through a QueryCursor, and
 * keeps one current position over them. Opening settles the mode: a static source moves freely and
 * can be sorted, a forward-only one in memory only advances, and a stream keeps one block of rows
 * at a time. Access to the current record goes through currentRow, which turns the position into a
 * physical record. Fields are appended before an in-memory open, whereas a query brings its own
 * and makes the records read-only.
 */
#include "platform/recordset/Recordset.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <exception>
#include <unordered_map>

#include "platform/automation/ClassRegistry.h"
#include "platform/automation/Conversions.h"
#include "platform/automation/DispatchBuilders.h"
#include "platform/automation/ErrorCodes.h"
#include "platform/recordset/ColumnStore.h"
#include "platform/recordset/QueryProvider.h"
#include "platform/recordset/SortExpression.h"

namespace zt {

using detail::Column;

namespace {

// Static serves both a source filled by hand and a query read to its end; readOnly tells the two
// apart. ForwardMemory is always filled by hand and Stream always comes from a query.
enum class Mode : uint8_t { Closed, Static, ForwardMemory, Stream };

struct FieldDef {
    Text upperName;
    std::shared_ptr<Field> handle;
};

// An empty text counts as absent too, so opening with "" for both source and connection gives an
// in-memory source just as leaving both out does.
bool isAbsent(const Variant& v) {
    return v.isEmpty() || v.isNull() || v.isNothing() || (v.isText() && v.text().empty());
}

// Only forward-only and static cursors exist here, so types 1 and 2 become 3 (static). Callers
// deal with -1 (unspecified) first, since it would turn into static as well.
int32_t normalisedCursor(int32_t cursorType) {
    return cursorType == cursortype::kForwardOnly ? cursortype::kForwardOnly : cursortype::kStatic;
}

}  // namespace

struct Recordset::Impl {
    std::vector<FieldDef> defs;
    std::unordered_map<Text, int32_t> byName;  // upper-cased name -> position (first of a name)
    bool queryFields = false;                  // the fields came from a query and go with Close
    // Handles of dropped fields, detached: a handle given out shares the record source's
    // ownership and points into it, so the object stays until the record source goes.
    std::vector<std::shared_ptr<Field>> retired;

    // Moves every handle to retired instead of releasing it. A handle given out through
    // shareOwnership does not count towards the Field's own lifetime, so destroying the Field here
    // would leave that handle dangling. Detaching comes first because the position it stands for
    // is about to mean nothing.
    void dropFieldDefs() {
        for (auto& def : defs) {
            def.handle->detach();
            retired.push_back(std::move(def.handle));
        }
        defs.clear();
        byName.clear();
    }

    Mode mode = Mode::Closed;
    // The CursorType property as set while closed. It decides the cursor when open is called with
    // -1, and close leaves it alone.
    int32_t cursorProperty = cursortype::kUnspecified;
    int32_t lock = locktype::kUnspecified;
    // What the writing methods test. The lock type is only stored and reported; it does not permit
    // or forbid a write.
    bool readOnly = false;

    // One column for each entry of defs, at the same index, while the source is open. In a stream
    // the columns are longer than the records in them: rows counts the filled ones.
    std::vector<Column> columns;
    size_t rows = 0;
    // Static: the position in the current order, -1 = BOF, rows = EOF. Forward-only in memory:
    // the reader's record.
    int64_t pos = 0;
    int64_t pending = -1;  // physical record of a new record not yet stored
    bool sorted = false;
    std::vector<uint32_t> order;  // physical record of each position while sorted
    Text sortText;

    std::unique_ptr<detail::QueryCursor> query;  // a streaming query while it has rows left
    std::vector<int32_t> streamTypes;            // its field types, column by column
    std::vector<size_t> streamTextColumns;       // its columns that store texts
    // streamEnd answers EOF and streamEmpty answers BOF. They are set together when the query
    // returns no row at all; a stream that runs out later sets only streamEnd, so BOF stays false.
    bool streamEnd = false;
    bool streamEmpty = false;
    // A stream's buffer: `rows` records read ahead in a block, the reader's at streamAt. What
    // ended the block early, the statement's end or a failure, is kept until the reader gets
    // there: the failure is raised by the MoveNext onto its row, as when reading row by row.
    size_t streamAt = 0;
    bool streamDone = false;
    std::exception_ptr streamError;

    // The stream ends: the record source stands at EOF and lets the statement go.
    void endStream() {
        streamEnd = true;
        query.reset();
        for (Column& c : columns) c.clear();
        rows = 0;
        streamAt = 0;
        streamError = nullptr;
    }
    // Steps and reads the next block of a stream into its buffer, from its first record, until
    // the block is full, the statement ends or a step or read fails. A block of long texts ends
    // early, once it holds kStreamTextUnits of them: the buffer stays small whatever the rows.
    static constexpr size_t kStreamTextUnits = size_t{1} << 18;
    void readStreamBlock() {
        // The block is refilled from record 0, so a record read from the previous block is gone
        // after this. It is called only once the reader has passed the last buffered record.
        rows = 0;
        streamAt = 0;
        for (Column& c : columns) c.recycleRecords();
        // The block size is the length open gave the columns. A statement without columns has no
        // length to ask for, so the provider's figure is used directly.
        const size_t room = columns.empty() ? query->readAhead() : columns[0].size();
        try {
            while (rows < room) {
                // The end of the statement can come with records already in the block. With room
                // for 4 and only 2 rows left, rows is 2 and streamDone is set; the reader gets
                // both records before moveNext ends the stream.
                if (!query->step()) {
                    streamDone = true;
                    return;
                }
                query->readRow(streamTypes, columns, rows);
                // Summed afresh after every row from what the text columns hold. The limit is
                // 262144 units over all of them, tested after the row is stored, so one very long
                // row still fits and then closes the block.
                size_t units = 0;
                for (const size_t c : streamTextColumns) units += columns[c].textUnits();
                // Counted only after the whole row was read. If readRow throws halfway, the
                // half-written record stays outside rows and the reader never stands on it.
                ++rows;
                if (units >= kStreamTextUnits) return;
            }
        } catch (...) {
            // Kept rather than thrown, because the records before the failing one are good and the
            // reader has not seen them yet.
            streamError = std::current_exception();
        }
    }

    // Valid only for a position within 0..rows-1. With order {2, 0, 1}, position 0 is physical
    // record 2; unsorted, both numbers are the same.
    size_t physical(int64_t position) const {
        return sorted ? order[static_cast<size_t>(position)] : static_cast<size_t>(position);
    }

    // Forward-only in memory: asking where the reader stands (EOF, BOF) is the reader's first
    // look, so a pending new record is stored first and the reader starts at the first record;
    // otherwise a loop reading a freshly filled source would see the pending record before the
    // first one and again at its place.
    void storePendingForReader() {
        // Clearing the mark is all that storing takes: addRecord has already put the record into
        // the columns, and field writes went straight there.
        if (mode == Mode::ForwardMemory) pending = -1;
    }

    // The physical record that field reads and writes address, or -1.
    int64_t currentRow() const {
        switch (mode) {
            case Mode::Closed:
                return -1;
            case Mode::Static:
                return pos >= 0 && pos < static_cast<int64_t>(rows)
                           ? static_cast<int64_t>(physical(pos))
                           : -1;
            case Mode::ForwardMemory:
                // A pending record wins over the reader's place, so writes after AddNew reach the
                // new record while the reader stays put. With 3 records, the reader at 0 and
                // record 2 pending, this gives 2; after Update it gives 0 again.
                if (pending >= 0) return pending;
                return pos < static_cast<int64_t>(rows) ? pos : -1;
            case Mode::Stream:
                return streamEnd ? -1 : static_cast<int64_t>(streamAt);
        }
        return -1;
    }

    void addRecord() {
        // Positions and counts are handed out as int32_t and the sort order stores uint32_t, so
        // this limit keeps the casts in both places exact.
        if (rows >= static_cast<size_t>(INT32_MAX))
            raiseError(err::kOverflow, u"ADODB.Recordset",
                       u"A record source holds at most 2147483647 records");
        // Every column grows by one, so all keep the same length, and a field that is not written
        // afterwards reads as null.
        for (Column& c : columns) c.appendNull();
        // The new record takes the last position whatever its values: the order is not worked out
        // again until Sort is set. With 3 sorted records, the order gains a 3 at its end.
        if (sorted) order.push_back(static_cast<uint32_t>(rows));
        ++rows;
    }

    // Resets data, position, sorting and stream, but not the fields, the mode or the lock; open
    // and close see to those. Dropping the query here lets a half-read statement go.
    void clearData() {
        columns.clear();
        rows = 0;
        pos = 0;
        pending = -1;
        sorted = false;
        order.clear();
        sortText.clear();
        query.reset();
        streamEnd = streamEmpty = false;
        streamAt = 0;
        streamDone = false;
        streamError = nullptr;
    }
};

// Fields and each Field hold a plain pointer back to this object, which is why the destructor has
// to detach them.
Recordset::Recordset() : d_(std::make_unique<Impl>()), fields_(std::make_shared<Fields>(this)) {}

Recordset::~Recordset() {
    // Matters for handles taken while no counted reference held the record source: they do not
    // keep it alive and may outlast it. Retired handles were detached when they were dropped.
    for (auto& def : d_->defs) def.handle->detach();
    fields_->detach();
}

// ---- fields -------------------------------------------------------------------------------

int32_t Recordset::fieldCount() const { return static_cast<int32_t>(d_->defs.size()); }

template <class T>
std::shared_ptr<T> Recordset::shareOwnership(const std::shared_ptr<T>& part) const {
    // The result points at the part but shares the count of the whole record source, so a script
    // holding just a Field keeps the source and its columns alive. It does not hold the part's own
    // count, hence the retired list.
    std::shared_ptr<const Object> self = weak_from_this().lock();
    if (!self || !part) return part;  // a record source no counted reference holds
    return std::shared_ptr<T>(self, part.get());
}

std::shared_ptr<Fields> Recordset::fields() const { return shareOwnership(fields_); }

std::shared_ptr<Field> Recordset::fieldAt(int32_t position) const {
    // The position is used as an index without a check; it must lie in 0..fieldCount()-1.
    return shareOwnership(d_->defs[static_cast<size_t>(position)].handle);
}

// Looks the name up without regard to case and returns null for an unknown one, leaving the error
// to the caller.
std::shared_ptr<Field> Recordset::fieldNamed(TextView name) const {
    auto it = d_->byName.find(toUpper(name));
    return it == d_->byName.end()
               ? nullptr
               : shareOwnership(d_->defs[static_cast<size_t>(it->second)].handle);
}

std::shared_ptr<Field> Recordset::appendField(TextView name, int32_t type, int32_t definedSize,
                                              int32_t attributes) {
    // The columns are built from the field list when the source opens, so a field added later
    // would have no column behind it.
    if (isOpen())
        raise(err::kInvalidCall, u"Fields can be appended only before the record source is opened");
    // Trimming serves this test only: the field keeps its name exactly as given, outer spaces
    // included.
    if (trim(name).empty()) raise(err::kInvalidCall, u"A field needs a name");
    if (!fieldtype::isSupported(type))
        raise(err::kInvalidCall, u"The field type " + decimalText(type) + u" of \"" + Text(name) +
                                     u"\" is not supported");
    if (definedSize < 0) raise(err::kInvalidCall, u"A defined size cannot be negative");
    Text upper = toUpper(name);
    // Names appended by hand must be unique without regard to case: after "Id", the name "ID" is
    // refused. Query columns may repeat, see open.
    if (d_->byName.count(upper))
        raise(err::kDuplicateKey,
              u"The record source already has a field named \"" + Text(name) + u"\"");
    const auto position = static_cast<int32_t>(d_->defs.size());
    auto handle =
        std::make_shared<Field>(this, position, Text(name), type, definedSize, attributes);
    // The upper-cased name is copied here and moved into the map on the next line, so these two
    // steps cannot change places.
    d_->defs.push_back({upper, handle});
    d_->byName.emplace(std::move(upper), position);
    return shareOwnership(handle);
}

// ---- open and close ------------------------------------------------------------------------

bool Recordset::isOpen() const { return d_->mode != Mode::Closed; }

void Recordset::open(const Variant& source, const Variant& connection, int32_t cursorType,
                     int32_t lockType, int32_t /*options*/,
                     const std::vector<Variant>& parameters) {
    if (isOpen()) raise(err::kInvalidCall, u"The record source is already open");
    if (cursorType < cursortype::kUnspecified || cursorType > cursortype::kStatic)
        raise(err::kInvalidCall,
              u"Cursor type " + decimalText(cursorType) +
                  u" is none of -1 (unspecified), 0 (forward-only), 1, 2, 3 (static)");
    if (source.isObject() || connection.isObject())
        raise(err::kTypeMismatch, u"The source and the connection are texts");
    // The argument wins over the CursorType property, and with both unspecified the cursor is
    // static.
    if (cursorType == cursortype::kUnspecified) cursorType = d_->cursorProperty;
    const int32_t cursor =
        cursorType == cursortype::kUnspecified ? cursortype::kStatic : normalisedCursor(cursorType);
    Impl& d = *d_;

    // Without source and connection the fields appended so far become an empty table that can be
    // written. A source with no fields opens too and has no columns.
    if (isAbsent(source) && isAbsent(connection)) {
        if (!parameters.empty()) raise(err::kInvalidCall, u"Parameters need a query");
        d.clearData();
        for (const auto& def : d.defs)
            d.columns.emplace_back(fieldtype::storageOf(def.handle->type()));
        d.mode = cursor == cursortype::kForwardOnly ? Mode::ForwardMemory : Mode::Static;
        d.lock = lockType == locktype::kUnspecified ? locktype::kOptimistic : lockType;
        d.readOnly = false;
        return;
    }
    if (isAbsent(connection))
        raise(err::kInvalidCall, u"A query needs a connection naming its database");
    if (isAbsent(source)) raise(err::kInvalidCall, u"A connection needs a query as the source");
    // Fields appended by hand survive close, so a source that has them can be opened again in
    // memory but not on a query.
    if (!d.defs.empty() && !d.queryFields)
        raise(err::kInvalidCall,
              u"A record source with fields appended by hand cannot open a query");

    // The query is opened and its first step taken before anything in this object changes, so a
    // bad connection or statement leaves the source closed and as it was. The step also has to
    // come before fieldType, which may look at the first row.
    auto query = detail::openQuery(plainText(connection), plainText(source), parameters);
    const bool hasRow = query->step();

    // Fields from the statement's columns; names may repeat in SQL, a name finds the first.
    d.clearData();
    d.dropFieldDefs();
    d.queryFields = true;
    std::vector<int32_t> types;
    const int n = query->columnCount();
    for (int i = 0; i < n; ++i) {
        const int32_t type = query->fieldType(i, hasRow);
        types.push_back(type);
        Text name = query->columnName(i);
        // A defined size of 0 means no length limit: the text checks in this file apply only to
        // sizes above 0.
        auto handle = std::make_shared<Field>(this, i, name, type, 0, -1);
        Text upper = toUpper(name);
        // emplace keeps an entry that is already there. For "SELECT a, b, a" the name "A" stays at
        // position 0, and the third column is reached by position only.
        d.byName.emplace(upper, i);
        d.defs.push_back({std::move(upper), std::move(handle)});
        d.columns.emplace_back(fieldtype::storageOf(type));
    }
    // Undoes the set-up after a failure while reading rows. The mode is assigned only after the
    // reading succeeded, so the source is still Closed and can be opened again.
    auto dropFields = [&] {
        d.dropFieldDefs();
        d.clearData();
        d.queryFields = false;
    };
    try {
        if (cursor == cursortype::kForwardOnly) {
            if (hasRow) {
                // The buffer holds a block of records; the first is read here, so that its
                // failure fails the Open as before.
                const size_t room = std::max<size_t>(1, query->readAhead());
                // All columns get the full block length now, and readStreamBlock later takes its
                // room from it. Only record 0 is filled at first, so the first MoveNext already
                // reads a new block.
                for (Column& c : d.columns) c.resize(room);
                query->readRow(types, d.columns, 0);
                d.rows = 1;
                // The cursor moves into the object only after the first row was read. With no row
                // it stays in the local variable and is closed when open returns, as an empty
                // stream needs no statement.
                d.query = std::move(query);
                d.streamTypes = std::move(types);
                d.streamTextColumns.clear();
                for (size_t i = 0; i < d.columns.size(); ++i)
                    if (d.columns[i].storage() == fieldtype::Storage::Text)
                        d.streamTextColumns.push_back(i);
            }
            d.streamEnd = d.streamEmpty = !hasRow;
            d.mode = Mode::Stream;
        } else {
            // The columns grow in doubling blocks of records rather than one record at a time,
            // and are cut to the records read at the end.
            size_t room = 0;
            // The first row has been stepped onto already, so each round reads the current row and
            // steps afterwards.
            for (bool more = hasRow; more; more = query->step()) {
                if (d.rows == room) {
                    if (room >= static_cast<size_t>(INT32_MAX))
                        raiseError(err::kOverflow, u"ADODB.Recordset",
                                   u"A record source holds at most 2147483647 records");
                    // The room goes 1024, 2048, 4096 and so on, capped at the record limit. A
                    // result of 3000 rows makes it grow to 4096, and the columns are cut back to
                    // 3000 after the loop.
                    room = std::min<size_t>(std::max<size_t>(1024, room * 2), INT32_MAX);
                    for (Column& c : d.columns) c.resize(room);
                }
                query->readRow(types, d.columns, d.rows);
                ++d.rows;
            }
            for (Column& c : d.columns) {
                c.resize(d.rows);
                c.shrinkToFit();
            }
            d.mode = Mode::Static;
        }
    } catch (...) {
        dropFields();
        throw;
    }
    // A query reports read-only unless the caller named a lock type. Naming one changes only what
    // LockType reports, as readOnly is set either way.
    d.lock = lockType == locktype::kUnspecified ? locktype::kReadOnly : lockType;
    d.readOnly = true;
}

void Recordset::close() {
    if (!isOpen()) raise(err::kInvalidCall, u"The record source is already closed");
    Impl& d = *d_;
    // Discards the records and the sort, along with any pending record. Fields appended by hand
    // stay for the next open, while those of a query go.
    d.clearData();
    if (d.queryFields) {
        d.dropFieldDefs();
        d.queryFields = false;
    }
    d.mode = Mode::Closed;
}

// ---- records and positions -----------------------------------------------------------------

namespace {
// Never returns, which is why the switches below can call it in a case without a break.
[[noreturn]] void closedError(const Recordset& rs) {
    rs.raise(err::kInvalidCall, u"Operation is not allowed when the record source is closed");
}
}  // namespace

void Recordset::addNew() {
    if (!isOpen()) closedError(*this);
    Impl& d = *d_;
    if (d.readOnly) raise(err::kInvalidCall, u"The records of a query are read-only");
    // A record still pending from an earlier AddNew counts as stored; no Update is needed in
    // between.
    d.pending = -1;
    d.addRecord();
    d.pending = static_cast<int64_t>(d.rows - 1);
    // A static source moves to the new record. A forward-only one leaves the reader where it is
    // and reaches the new record through pending alone.
    if (d.mode == Mode::Static) d.pos = static_cast<int64_t>(d.rows - 1);
}

void Recordset::appendRecords(size_t count) {
    if (!isOpen()) closedError(*this);
    Impl& d = *d_;
    if (d.readOnly) raise(err::kInvalidCall, u"The records of a query are read-only");
    // Queries were refused above, so what is left here is the forward-only source in memory.
    // Adding and storing one by one keeps its reader in place and leaves nothing pending.
    if (d.mode != Mode::Static) {
        for (size_t i = 0; i < count; ++i) {
            addNew();
            update();
        }
        return;
    }
    if (count == 0) return;
    // Written as a subtraction because rows + count could wrap around for a huge count, while rows
    // never exceeds the limit.
    if (count > static_cast<size_t>(INT32_MAX) - d.rows)
        raiseError(err::kOverflow, u"ADODB.Recordset",
                   u"A record source holds at most 2147483647 records");
    d.pending = -1;
    for (Column& c : d.columns) c.resize(d.rows + count);
    if (d.sorted)
        for (size_t i = 0; i < count; ++i) d.order.push_back(static_cast<uint32_t>(d.rows + i));
    // Raised after the order was extended, which needs the old count: 10 records and a count of 5
    // give the new positions the physical records 10 to 14, and the last one, 14, becomes current.
    // None of them is pending.
    d.rows += count;
    d.pos = static_cast<int64_t>(d.rows - 1);
}

// Rearranges the stored records themselves, unlike Sort, which only lays an order over them. The
// current position keeps its number, so another record may stand there afterwards.
void Recordset::reorderRecords(std::span<const uint32_t> from) {
    if (!isOpen()) closedError(*this);
    Impl& d = *d_;
    auto refuse = [this](const char16_t* why) {
        raise(err::kInvalidCall, Text(u"Cannot reorder the records: ") + why);
    };
    if (d.mode != Mode::Static) refuse(u"only a static record source can");
    if (d.readOnly) refuse(u"the records of a query are read-only");
    if (d.sorted) refuse(u"Sort is set");
    if (d.pending >= 0) refuse(u"a new record is pending");
    if (from.size() != d.rows) refuse(u"the order does not name every record");
    // One bit for each record. The size matches, each index is in range and none comes twice, so
    // the list must be a permutation. For 70 records there are 2 words, and record 66 is bit 2 of
    // word 1.
    std::vector<uint64_t> seen((d.rows + 63) / 64);
    for (uint32_t r : from) {
        const uint64_t bit = uint64_t{1} << (r & 63);
        // The range test has to come first, as it keeps the lookup in seen within its bounds. All
        // entries are checked before a column is touched, so a refusal leaves every record in
        // place.
        if (r >= d.rows || (seen[r >> 6] & bit)) refuse(u"the order does not name every record once");
        seen[r >> 6] |= bit;
    }
    std::vector<unsigned char> scratch;
    for (Column& c : d.columns) c.permute(from, scratch);
}

void Recordset::update() {
    if (!isOpen()) closedError(*this);
    Impl& d = *d_;
    if (d.readOnly) raise(err::kInvalidCall, u"The records of a query are read-only");
    // Fails at BOF, at EOF and on an empty source. Otherwise there is nothing to write: the values
    // already sit in the columns, and only the pending mark goes.
    if (d.currentRow() < 0) raise(err::kInvalidCall, u"There is no current record to update");
    d.pending = -1;
}

bool Recordset::eof() const {
    Impl& d = *d_;
    // Asking for EOF can therefore change what the next field access addresses: from the pending
    // record to the reader's own. It concerns only a forward-only source in memory.
    d.storePendingForReader();
    switch (d.mode) {
        case Mode::Closed:
            closedError(*this);
        case Mode::Static:
            // Standing before the first record is not EOF, but an empty source is at EOF and BOF
            // both.
            return d.rows == 0 || d.pos >= static_cast<int64_t>(d.rows);
        case Mode::ForwardMemory:
            return d.currentRow() < 0;
        case Mode::Stream:
            return d.streamEnd;
    }
    return true;
}

bool Recordset::bof() const {
    Impl& d = *d_;
    d.storePendingForReader();
    switch (d.mode) {
        case Mode::Closed:
            closedError(*this);
        case Mode::Static:
            return d.rows == 0 || d.pos < 0;
        case Mode::ForwardMemory:
            // This reader starts on the first record and cannot go back, so BOF is true only while
            // there are no records.
            return d.rows == 0;
        case Mode::Stream:
            return d.streamEmpty;
    }
    return true;
}

namespace {
[[noreturn]] void forwardOnlyError(const Recordset& rs, const char16_t* operation) {
    rs.raise(err::kInvalidCall,
             Text(operation) + u" is not allowed on a forward-only record source (cursor type 0)");
}
}  // namespace

// On an empty source this raises nothing: position 0 with no records is both BOF and EOF.
void Recordset::moveFirst() {
    Impl& d = *d_;
    if (d.mode == Mode::Closed) closedError(*this);
    if (d.mode != Mode::Static) forwardOnlyError(*this, u"MoveFirst");
    d.pending = -1;
    d.pos = 0;
}

void Recordset::moveLast() {
    Impl& d = *d_;
    if (d.mode == Mode::Closed) closedError(*this);
    if (d.mode != Mode::Static) forwardOnlyError(*this, u"MoveLast");
    d.pending = -1;
    d.pos = d.rows == 0 ? 0 : static_cast<int64_t>(d.rows - 1);
}

// Counts from 1 in the current order. Without a record it returns ADO's codes: -1 when the
// position is unknown, as for forward-only sources, -2 at BOF and -3 at EOF. An empty source gives
// -2, as that test comes first.
int32_t Recordset::absolutePosition() const {
    const Impl& d = *d_;
    if (d.mode == Mode::Closed) closedError(*this);
    if (d.mode != Mode::Static) return -1;
    if (d.rows == 0 || d.pos < 0) return -2;
    if (d.pos >= static_cast<int64_t>(d.rows)) return -3;
    return static_cast<int32_t>(d.pos + 1);
}

void Recordset::setAbsolutePosition(int32_t position) {
    Impl& d = *d_;
    if (d.mode == Mode::Closed) closedError(*this);
    if (d.mode != Mode::Static) forwardOnlyError(*this, u"AbsolutePosition");
    // Only real records can be set, so the codes for BOF and EOF that absolutePosition returns are
    // refused here. The number counts from 1 while pos counts from 0.
    if (position < 1 || static_cast<size_t>(position) > d.rows)
        raise(err::kOutOfRange, u"AbsolutePosition " + decimalText(position) +
                                    u" is outside the records 1.." + decimalText(d.rows));
    d.pending = -1;
    d.pos = position - 1;
}

void Recordset::movePrevious() {
    Impl& d = *d_;
    if (d.mode == Mode::Closed) closedError(*this);
    if (d.mode != Mode::Static) forwardOnlyError(*this, u"MovePrevious");
    if (bof())
        raise(err::kInvalidCall, u"MovePrevious at BOF: there is no record before the first");
    d.pending = -1;
    // From the first record this goes to -1, which is BOF and no error; only the next call raises.
    // From EOF it lands on the last record.
    --d.pos;
}

void Recordset::moveNext() {
    Impl& d = *d_;
    switch (d.mode) {
        case Mode::Closed:
            closedError(*this);
        case Mode::Static:
            // (eof() as it is for a static cursor.)
            if (d.rows == 0 || d.pos >= static_cast<int64_t>(d.rows))
                raise(err::kInvalidCall, u"MoveNext at EOF: there is no record after the last");
            d.pending = -1;
            // From BOF (-1) this reaches the first record, and from the last one it reaches EOF
            // without an error.
            ++d.pos;
            return;
        case Mode::ForwardMemory:
            if (d.pending >= 0) {
                d.pending = -1;  // stores the new record; the reader stays where it was
                return;
            }
            if (eof())
                raise(err::kInvalidCall, u"MoveNext at EOF: there is no record after the last");
            ++d.pos;
            return;
        case Mode::Stream: {
            if (d.streamEnd)
                raise(err::kInvalidCall, u"MoveNext at EOF: there is no record after the last");
            // While records are left in the block, a move costs one addition and does not touch
            // the database.
            if (++d.streamAt < d.rows) return;
            // The block is read: the next one, unless the statement ended or failed in this one.
            if (!d.streamDone && !d.streamError) {
                d.readStreamBlock();
                // The block may hold records and an error at once. The records come first, and the
                // error waits in streamError until a later MoveNext has used them up.
                if (d.rows > 0) return;
            }
            if (d.streamError) {
                // A failed step or read ends the stream: the record source stands at EOF.
                std::exception_ptr error = d.streamError;
                // The error was copied out beforehand because endStream clears it. Ending before
                // rethrowing means a caller that catches the error finds EOF and cannot read stale
                // values.
                d.endStream();
                std::rethrow_exception(error);
            }
            d.endStream();
            return;
        }
    }
}

// While open this reports the cursor in use, which can differ from the property if open was given
// a type of its own.
int32_t Recordset::cursorType() const {
    const Impl& d = *d_;
    switch (d.mode) {
        case Mode::Closed:
            return d.cursorProperty == cursortype::kUnspecified ? cursortype::kStatic
                                                                : d.cursorProperty;
        case Mode::Static:
            return cursortype::kStatic;
        default:
            return cursortype::kForwardOnly;
    }
}

void Recordset::setCursorType(int32_t cursorType) {
    if (isOpen())
        raise(err::kInvalidCall, u"The cursor type cannot change while the record source is open");
    if (cursorType < cursortype::kUnspecified || cursorType > cursortype::kStatic)
        raise(err::kInvalidCall,
              u"Cursor type " + decimalText(cursorType) +
                  u" is none of -1 (unspecified), 0 (forward-only), 1, 2, 3 (static)");
    // An unspecified type is stored as it is, so that open can still tell it apart. Any other
    // value ends up as 0 or 3, so setting 1 reads back as 3.
    d_->cursorProperty =
        cursorType == cursortype::kUnspecified ? cursorType : normalisedCursor(cursorType);
}

int32_t Recordset::lockType() const {
    if (!isOpen()) return d_->lock == locktype::kUnspecified ? locktype::kReadOnly : d_->lock;
    return d_->lock;
}

int32_t Recordset::recordCount() const {
    const Impl& d = *d_;
    if (d.mode == Mode::Closed) closedError(*this);
    // A stream does not know its length before its end. The other modes count every stored record,
    // a pending one included.
    if (d.mode == Mode::Stream) return -1;
    return static_cast<int32_t>(d.rows);
}

// ---- sort ---------------------------------------------------------------------------------

const Text& Recordset::sort() const { return d_->sortText; }

void Recordset::setSort(TextView expression) {
    Impl& d = *d_;
    if (d.mode == Mode::Closed) closedError(*this);
    if (d.mode != Mode::Static) forwardOnlyError(*this, u"Sort");
    std::vector<detail::SortKey> keys = detail::parseSortExpression(expression);
    std::vector<detail::OrderKey> orderKeys;
    for (const auto& key : keys) {
        // If a query repeats a column name, sorting by it uses the first such column, as lookup by
        // name does.
        auto it = d.byName.find(toUpper(key.field));
        if (it == d.byName.end())
            raise(err::kProviderError,
                  u"The sort field \"" + key.field + u"\" is not a field of the record source");
        orderKeys.push_back({&d.columns[static_cast<size_t>(it->second)], key.descending});
    }
    std::vector<uint32_t> order;
    // Parsing, lookup and sorting all finish before the object changes, so a bad expression leaves
    // the previous sort and position in force.
    if (!orderKeys.empty()) order = detail::sortedOrder(orderKeys, d.rows);
    d.pending = -1;
    // An expression without keys switches sorting off and brings back the physical order. The
    // order is a snapshot: later writes to a sort field do not move the record until Sort is set
    // again.
    d.sorted = !orderKeys.empty();
    d.order = std::move(order);
    d.sortText = Text(expression);
    d.pos = 0;
}

// ---- values -------------------------------------------------------------------------------

namespace {
[[noreturn]] void noCurrentRecord(const Recordset& rs) {
    rs.raise(err::kInvalidCall, u"Either BOF or EOF is True: there is no current record");
}
}  // namespace

// This and the readers below share their preconditions: the source is open, it stands on a record,
// and the field position is valid. Only the first two raise an error.
Variant Recordset::fieldValue(int32_t position) const {
    const Impl& d = *d_;
    if (d.mode == Mode::Closed) closedError(*this);
    const int64_t row = d.currentRow();
    if (row < 0) noCurrentRecord(*this);
    return d.columns[static_cast<size_t>(position)].get(static_cast<size_t>(row));
}

FieldRead Recordset::fieldRead(int32_t position) const {
    const Impl& d = *d_;
    if (d.mode == Mode::Closed) closedError(*this);
    const int64_t row = d.currentRow();
    if (row < 0) noCurrentRecord(*this);
    return d.columns[static_cast<size_t>(position)].read(static_cast<size_t>(row));
}

void Recordset::readFields(const int32_t* positions, size_t count, FieldRead* out) const {
    const Impl& d = *d_;
    if (d.mode == Mode::Closed) closedError(*this);
    // The record is looked up once for all fields, which is the gain over separate reads. It also
    // means that asking for zero fields without a current record still raises.
    const int64_t row = d.currentRow();
    if (row < 0) noCurrentRecord(*this);
    for (size_t i = 0; i < count; ++i) {
        assert(positions[i] >= 0 && static_cast<size_t>(positions[i]) < d.columns.size() &&
               "field position out of range");
        d.columns[static_cast<size_t>(positions[i])].readInto(static_cast<size_t>(row), out[i]);
    }
}

bool Recordset::fieldIsNull(int32_t position) const {
    const Impl& d = *d_;
    if (d.mode == Mode::Closed) closedError(*this);
    const int64_t row = d.currentRow();
    if (row < 0) noCurrentRecord(*this);
    return d.columns[static_cast<size_t>(position)].isNull(static_cast<size_t>(row));
}

namespace {
// The texts Field::setText stores without a Variant; false leaves the record as it was.
bool storeTextStraight(Column& column, size_t row, int32_t definedSize, TextView s) {
    switch (column.storage()) {
        case fieldtype::Storage::Text:
            // The length is counted in UTF-16 units. A text over the limit is declined rather than
            // cut, so that storeValue decides what happens with it.
            if (definedSize > 0 && s.size() > static_cast<size_t>(definedSize)) return false;
            try {
                column.setText(row, s);
                return true;
            } catch (const AutomationError&) {
                return false;  // (the arena is full: raised as setValue raises it)
            }
        case fieldtype::Storage::Int32:
            // Takes only texts that canonicalWhole accepts. Any other goes the longer way through
            // a Variant, where the general conversion applies.
            if (const auto v = canonicalWhole(s)) {
                column.store(row, *v);
                return true;
            }
            return false;
        case fieldtype::Storage::Date:
            if (const auto v = canonicalDate(s)) {
                column.store(row, v->serial);
                return true;
            }
            return false;
        default:
            return false;
    }
}
}  // namespace

void Recordset::setFieldText(int32_t position, TextView s) {
    Impl& d = *d_;
    // A read-only source is given -1 on purpose: it skips the direct store and reaches
    // setFieldValue, which raises the fitting error. That keeps the checks in one place.
    const int64_t row = d.readOnly ? -1 : d.currentRow();  // (-1 as well while closed)
    const auto p = static_cast<size_t>(position);
    if (row >= 0 &&
        storeTextStraight(d.columns[p], static_cast<size_t>(row), d.defs[p].handle->definedSize(), s))
        return;
    // Everything else, failures included, as a value.
    setTextAsValue(position, s);
}

void Recordset::setTextAsValue(int32_t position, TextView s) {
    setFieldValue(position, Variant(Text(s)));
}

void Recordset::setFieldValue(int32_t position, const Variant& v) {
    Impl& d = *d_;
    // The checks run from the general to the particular, so a closed source is reported as closed
    // and not as lacking a current record.
    if (d.mode == Mode::Closed) closedError(*this);
    if (d.readOnly) raise(err::kInvalidCall, u"The records of a query are read-only");
    const int64_t row = d.currentRow();
    if (row < 0) noCurrentRecord(*this);
    storeValueAt(static_cast<size_t>(row), position, v);
}

// Writes one field of consecutive records, starting at physical record first, which counts from 0.
// The current position and a pending record are left alone. If an item fails, the ones before it
// stay written.
void Recordset::setFieldTexts(int32_t position, size_t first, std::span<const FieldText> items) {
    Impl& d = *d_;
    if (d.mode == Mode::Closed) closedError(*this);
    if (d.readOnly) raise(err::kInvalidCall, u"The records of a query are read-only");
    if (d.mode != Mode::Static || d.sorted)
        raise(err::kInvalidCall,
              u"Field writes by record need a static record source in the order of its records");
    // Testing first beforehand keeps the subtraction from wrapping. With 10 records, first 8 and 3
    // items, 3 is more than the 2 left, and the message names records 9..11.
    if (first > d.rows || items.size() > d.rows - first)
        raise(err::kOutOfRange, u"Records " + decimalText(static_cast<int64_t>(first) + 1) +
                                    u".." + decimalText(static_cast<int64_t>(first + items.size())) +
                                    u" are outside the records 1.." + decimalText(d.rows));
    assert(position >= 0 && static_cast<size_t>(position) < d.columns.size() &&
           "field position out of range");
    const auto p = static_cast<size_t>(position);
    Column& column = d.columns[p];
    const int32_t definedSize = d.defs[p].handle->definedSize();
    // One loop for each storage (storeTextStraight's choice made once for the items): `straight`
    // stores a text as storeTextStraight does, or declines.
    auto writeAll = [&](auto&& straight) {
        for (size_t k = 0; k < items.size(); ++k) {
            const size_t row = first + k;
            const FieldText& item = items[k];
            if (item.isDate) [[unlikely]] {
                // (Well inside the dates toDate takes, 100-01-01 to 9999-12-31: stored as it is.)
                const double serial = item.date.serial;
                // Both bounds are inclusive, and NaN fails either comparison. A serial such as
                // 2958465.5, noon on the last day, is not stored here but goes through
                // storeValueAt, as does any date meant for a column of another storage.
                if (column.storage() == fieldtype::Storage::Date && serial >= -657434.0 &&
                    serial <= 2958465.0)
                    column.store(row, serial);
                else
                    storeValueAt(row, position, Variant(item.date));
            } else if (item.null) [[unlikely]] {
                storeValueAt(row, position, Variant::null());
            } else if (!straight(row, item.text)) [[unlikely]] {
                storeValueAt(row, position, Variant(Text(item.text)));
            }
        }
    };
    switch (column.storage()) {
        case fieldtype::Storage::Text:
            writeAll([&](size_t row, TextView t) {
                if (definedSize > 0 && t.size() > static_cast<size_t>(definedSize)) return false;
                try {
                    column.setText(row, t);
                    return true;
                } catch (const AutomationError&) {
                    return false;  // (the arena is full: raised as setValue raises it)
                }
            });
            break;
        case fieldtype::Storage::Int32:
            writeAll([&](size_t row, TextView t) {
                const auto v = canonicalWhole(t);
                if (v) column.store(row, *v);
                return v.has_value();
            });
            break;
        case fieldtype::Storage::Date:
            writeAll([&](size_t row, TextView t) {
                const auto v = canonicalDate(t);
                if (v) column.store(row, v->serial);
                return v.has_value();
            });
            break;
        default:
            // The other storages have no direct way for a text, so each item is declined and
            // converted by storeValueAt.
            writeAll([](size_t, TextView) { return false; });
            break;
    }
}

// The shared last step of every write that is not stored directly. It checks neither mode nor
// position; the callers have done so.
void Recordset::storeValueAt(size_t row, int32_t position, const Variant& v) {
    Impl& d = *d_;
    const Field& f = *d.defs[static_cast<size_t>(position)].handle;
    try {
        detail::storeValue(d.columns[static_cast<size_t>(position)], row, f.type(),
                           f.definedSize(), v);
    } catch (const AutomationError& e) {
        Text shown;
        // Showing the value can itself fail, since not every value has a text. The name of its
        // type then stands in, so the first error is not lost.
        try {
            shown = u"\"" + plainText(v) + u"\"";
        } catch (const AutomationError&) {
            shown = v.typeName();
        }
        // Keeps the original error number, so a handler testing for it still works, and adds the
        // field, its type and the value to the description.
        throw AutomationError(e.number(), u"ADODB.Field",
                              u"The field \"" + f.name() + u"\" (" + fieldtype::typeName(f.type()) +
                                  u") cannot take the value " + shown + u": " + e.description());
    }
}

// ---- late-bound interface ------------------------------------------------------------------

namespace {
Recordset& rs(Object& self) { return static_cast<Recordset&>(self); }
int32_t intArg(const Args& args, size_t i, int32_t fallback) {
    const Variant& v = optionalArg(args, i, Variant(fallback));
    return toInt32(v);
}
}  // namespace

const DispatchTable& Recordset::dispatchTable() const {
    // Built once, on the first call, and shared by all record sources; the handlers get the object
    // as an argument and hold no state. A property's getter and putter share one number, such as 7
    // for CursorType.
    static const DispatchTable table(
        u"Recordset",
        {{u"Fields", kDispidValue, InvokeKind::Method | InvokeKind::Get, false,
          [](Object& self, Args& args) -> Variant {
              // As the default member it also serves rs("Name"): with one argument it returns that
              // item, with none the whole collection.
              requireArgs(args, 0, 1, u"Fields");
              if (args.empty()) return rs(self).fields();
              return rs(self).fields()->item(args[0]);
          }},
         {u"Open", 1, InvokeKind::Method, false,
          [](Object& self, Args& args) -> Variant {
              // Source, ActiveConnection, CursorType, LockType, Options, then the parameters.
              std::vector<Variant> parameters;
              // Everything from the sixth argument on is bound to the query's "?" marks in order:
              // in Open(sql, conn, 0, 1, -1, 42) the 42 goes to the first mark.
              for (size_t i = 5; i < args.size(); ++i) parameters.push_back(args[i]);
              rs(self).open(optionalArg(args, 0, Variant()), optionalArg(args, 1, Variant()),
                            intArg(args, 2, -1), intArg(args, 3, -1), intArg(args, 4, -1),
                            parameters);
              return {};
          }},
         method<Recordset>(u"Close", 2, [](Recordset& r) { r.close(); }),
         method<Recordset>(u"AddNew", 3, [](Recordset& r) { r.addNew(); }),
         method<Recordset>(u"Update", 4, [](Recordset& r) { r.update(); }),
         getter<Recordset>(u"EOF", 5, [](Recordset& r) -> Variant { return r.eof(); }),
         getter<Recordset>(u"BOF", 6, [](Recordset& r) -> Variant { return r.bof(); }),
         getter<Recordset>(u"CursorType", 7,
                           [](Recordset& r) -> Variant { return r.cursorType(); }),
         putter<Recordset>(u"CursorType", 7,
                           [](Recordset& r, const Variant& v) { r.setCursorType(toInt32(v)); }),
         method<Recordset>(u"MoveFirst", 8, [](Recordset& r) { r.moveFirst(); }),
         method<Recordset>(u"MoveNext", 9, [](Recordset& r) { r.moveNext(); }),
         method<Recordset>(u"MovePrevious", 10, [](Recordset& r) { r.movePrevious(); }),
         method<Recordset>(u"MoveLast", 11, [](Recordset& r) { r.moveLast(); }),
         getter<Recordset>(u"Sort", 12, [](Recordset& r) -> Variant { return r.sort(); }),
         putter<Recordset>(u"Sort", 12,
                           [](Recordset& r, const Variant& v) { r.setSort(plainText(v)); }),
         getter<Recordset>(u"RecordCount", 13,
                           [](Recordset& r) -> Variant { return r.recordCount(); }),
         getter<Recordset>(u"State", 14, [](Recordset& r) -> Variant { return r.state(); }),
         getter<Recordset>(u"LockType", 15, [](Recordset& r) -> Variant { return r.lockType(); })});
    return table;
}

}  // namespace zt

// ---- built-in class ------------------------------------------------------------------------

namespace zt {
namespace {

// Every process that loads the record source library can create "ADODB.Recordset" by its
// programmatic identifier. The class is taken back when the library is unloaded, so the
// registry never keeps a factory whose code is gone.
struct BuiltInRecordset {
    BuiltInRecordset() {
        registerBuiltInClass(Text(kRecordsetProgId), [] { return ObjectRef(Recordset::create()); });
    }
    ~BuiltInRecordset() { unregisterBuiltInClass(kRecordsetProgId); }
};
// Constructing this object is what registers the class, so it has to exist although no code refers
// to it by name.
const BuiltInRecordset kBuiltIn;

}  // namespace
}  // namespace zt
