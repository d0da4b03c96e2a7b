#pragma once
#pragma GCC visibility push(default)
// Compact storage of one field's values across all records: a typed array in the field's natural
// C++ form (int32_t for Integer, double for Date, ...) and one null bit per record. Texts are kept
// in a text arena per column (fixed chunks of UTF-16 units, so that growing never copies them or
// leaves half a buffer unused), each record holding an offset and a length into it; a text that
// is overwritten leaves its old units behind until the column compacts itself (when more than
// half of a large arena is stale). No value takes a heap object of its own, except a single text
// longer than a chunk.
//
// Internal to the record source; Field and Recordset convert values before they store them, so a
// conversion failure never reaches a column.

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/automation/Variant.h"
#include "platform/recordset/FieldRead.h"
#include "platform/recordset/FieldType.h"

namespace zt::detail {

// Where a text lives: `offset` counts units across the arena's chunks; a length with its top bit
// set marks a text longer than a chunk, kept on its own, `offset` then being its index.
struct TextSlot {
    uint32_t offset;
    uint32_t length;
};

class TextArena {
  public:
    static constexpr uint32_t kChunkUnits = 1u << 15;

    // Stores a copy of s; error 6 once the arena's 4 G units are used up.
    TextSlot add(TextView s);
    // add where s is not empty and fits in the last chunk (the common case, inline); false, and
    // nothing stored, otherwise.
    bool tryAdd(TextView s, TextSlot& slot);
    // Room for a text of 1 to kChunkUnits units written in place at the arena's end, then kept
    // by commitTail with the units really written. Until then nothing else may be added; room
    // never committed is taken by the next text.
    char16_t* reserveTail(size_t maxUnits);
    TextSlot commitTail(size_t units);
    TextView view(TextSlot slot) const;
    static size_t length(TextSlot slot) { return slot.length & kLengthMask; }
    // Units stored so far, live or stale.
    size_t units() const { return units_; }
    void clear();
    // Forgets every text but keeps the first chunk for the next ones.
    void rewind();
    size_t bytesUsed() const;

  private:
    // A new last chunk; error 6 once the arena's 4 G units are used up.
    void addChunk();

    static constexpr uint32_t kOwnText = 1u << 31;
    static constexpr uint32_t kLengthMask = kOwnText - 1;
    std::vector<std::unique_ptr<char16_t[]>> chunks_;
    uint32_t usedInLast_ = kChunkUnits;  // units used in the last chunk (full: none yet)
    std::vector<std::u16string> ownTexts_;
    size_t units_ = 0;
};

// A column's record bytes: one block from malloc, grown by realloc (which moves a block the
// system maps for it by remapping its pages, and a block on the heap in place where it can).
// Move-only; bytes added by resize are zero.
class RecordBytes {
  public:
    RecordBytes() = default;
    RecordBytes(RecordBytes&& other) noexcept
        : bytes_(std::exchange(other.bytes_, nullptr)),
          size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0)) {}
    RecordBytes& operator=(RecordBytes&& other) noexcept {
        if (this != &other) {
            std::free(bytes_);
            bytes_ = std::exchange(other.bytes_, nullptr);
            size_ = std::exchange(other.size_, 0);
            capacity_ = std::exchange(other.capacity_, 0);
        }
        return *this;
    }
    ~RecordBytes() { std::free(bytes_); }

    unsigned char* data() { return bytes_; }
    const unsigned char* data() const { return bytes_; }
    unsigned char& operator[](size_t i) { return bytes_[i]; }
    const unsigned char& operator[](size_t i) const { return bytes_[i]; }
    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }

    // n bytes in use, the new ones zero; the block keeps its room when it shrinks.
    void resize(size_t n) {
        if (!bytes_ && n > 0) {
            // (A first block from calloc: a large one is fresh pages, already zero, and calloc
            // does not write them again.)
            allocateZeroed(n);
        } else {
            if (n > capacity_) reserve(n);
            if (n > size_) std::memset(bytes_ + size_, 0, n - size_);
        }
        size_ = n;
    }
    void clear() { size_ = 0; }
    // Room for at least n bytes; std::bad_alloc when there is none.
    void reserve(size_t n);
    // Gives back the room past size().
    void shrinkToFit();

  private:
    void allocateZeroed(size_t n);

    unsigned char* bytes_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

class Column {
  public:
    explicit Column(fieldtype::Storage storage);

    fieldtype::Storage storage() const { return storage_; }
    size_t size() const { return rows_; }

    // Grows or shrinks to n records; new records hold null.
    void resize(size_t n);
    // One more record, holding null: resize(size() + 1) without its general work, for a record
    // source filled one record at a time.
    void appendNull() {
        const size_t end = (rows_ + 1) * width_;
        if (data_.size() < end) growData(end);
        if ((rows_ >> 6) < nulls_.size())
            nulls_[rows_ >> 6] |= uint64_t{1} << (rows_ & 63);
        else
            nulls_.push_back(~uint64_t{0});
        ++rows_;
    }
    void clear();
    void reserve(size_t n);
    // Gives back the room reserved past the records.
    void shrinkToFit();
    // The records in a new order: record i becomes the old record from[i], for every i below
    // size(); `from` holds each old record once. Texts stay where they are in the arena.
    // `scratch` is room the caller may reuse for the next column.
    void permute(std::span<const uint32_t> from, std::vector<unsigned char>& scratch);

    bool isNull(size_t row) const { return (nulls_[row >> 6] >> (row & 63) & 1u) != 0; }
    void setNull(size_t row);

    // Typed access; T is the storage's C++ type (int8_t, uint8_t, int16_t, int32_t, int64_t,
    // float, double, int64_t for Currency, double for Date, uint8_t for Bool).
    template <class T>
    T load(size_t row) const {
        T v;
        std::memcpy(&v, &data_[row * width_], sizeof(T));
        return v;
    }
    template <class T>
    void store(size_t row, T v) {
        std::memcpy(&data_[row * width_], &v, sizeof(T));
        markSet(row);
    }

    // The text of a record; valid until the column is next written.
    TextView text(size_t row) const;
    void setText(size_t row, TextView s) {
        assert(storage_ == fieldtype::Storage::Text && "text access to a column of another storage");
        // Stored first, so that a text the arena cannot take leaves the record as it was.
        if (TextSlot slot; texts_.tryAdd(s, slot))
            keepText(row, slot);
        else
            setTextInNewChunk(row, s);
    }
    // Writes a text of at most maxUnits units in place, with no copy in between: write(room)
    // fills room and returns how many units it wrote, or nothing to leave the record as it was.
    template <class Write>
    bool writeText(size_t row, size_t maxUnits, Write&& write);

    // Readies a column (a streaming cursor's buffer of a block of records) for the next block's
    // values, which the caller then writes, each record a value or a null: the text storage is
    // reused, not freed. Views of the old texts are invalid from here.
    void recycleRecords() {
        if (storage_ != fieldtype::Storage::Text) return;
        texts_.rewind();
        staleUnits_ = 0;
        std::fill(nulls_.begin(), nulls_.end(), ~uint64_t{0});
    }

    // The stored value as a variant: null, or the storage's natural kind (8- and 16-bit whole
    // numbers as Int16, Single and Currency as Double, Date as Date, Bool as Bool).
    Variant get(size_t row) const;
    // The same value read in place (see Field::read); valid until the column is next written.
    FieldRead read(size_t row) const {
        FieldRead v;
        readInto(row, v);
        return v;
    }
    // The same, written over v (a reader of many fields writes each where it is kept).
    void readInto(size_t row, FieldRead& v) const;

    // Text units stored since the column was made or last recycled (0 for other storages).
    size_t textUnits() const { return texts_.units(); }

    // Bytes held, for the benchmarks.
    size_t bytesUsed() const;

  private:
    // writeText for an empty text and for one longer than a chunk.
    template <class Write>
    bool writeRareText(size_t row, size_t maxUnits, Write& write);
    void markSet(size_t row) { nulls_[row >> 6] &= ~(uint64_t{1} << (row & 63)); }
    // setText of an empty text, or of one that needs a chunk of the arena's own.
    void setTextInNewChunk(size_t row, TextView s);
    // Room in data_ up to at least `end` bytes, zeroed (the bytes past the records are zero).
    void growData(size_t end);
    void keepText(size_t row, TextSlot slot) {
        if (!isNull(row)) staleUnits_ += TextArena::length(load<TextSlot>(row));
        store(row, slot);
        if (staleUnits_ > (1u << 16) && staleUnits_ > texts_.units() / 2) compactTexts();
    }
    void compactTexts();

    fieldtype::Storage storage_;
    uint8_t width_;
    size_t rows_ = 0;
    RecordBytes data_;             // rows_ records, then zeroed room for more
    std::vector<uint64_t> nulls_;  // bit set = null
    TextArena texts_;              // Text storage only
    size_t staleUnits_ = 0;
};

// (Inline, with the rare new chunk out of line: a query's reader writes every text through them.)
inline char16_t* TextArena::reserveTail(size_t maxUnits) {
    assert(maxUnits > 0 && maxUnits <= kChunkUnits && "room for 1 to kChunkUnits units");
    if (kChunkUnits - usedInLast_ < maxUnits) addChunk();
    return chunks_.back().get() + usedInLast_;
}

inline bool TextArena::tryAdd(TextView s, TextSlot& slot) {
    const size_t n = s.size();
    // (An empty text, and every text while there is no chunk yet, take the general road.)
    if (n - 1 >= kChunkUnits - usedInLast_) return false;
    char16_t* to = chunks_.back().get() + usedInLast_;
    const char16_t* from = s.data();
    // Short texts (names, places: most of them) copied in two overlapping moves, with no call.
    if (n >= 8 && n <= 16) {
        unsigned char head[16], tail[16];
        std::memcpy(head, from, 16);
        std::memcpy(tail, from + n - 8, 16);
        std::memcpy(to, head, 16);
        std::memcpy(to + n - 8, tail, 16);
    } else if (n >= 4 && n < 8) {
        uint64_t head, tail;
        std::memcpy(&head, from, 8);
        std::memcpy(&tail, from + n - 4, 8);
        std::memcpy(to, &head, 8);
        std::memcpy(to + n - 4, &tail, 8);
    } else {
        std::memcpy(to, from, n * sizeof(char16_t));
    }
    slot = {static_cast<uint32_t>((chunks_.size() - 1) * kChunkUnits + usedInLast_),
            static_cast<uint32_t>(n)};
    usedInLast_ += static_cast<uint32_t>(n);
    units_ += n;
    return true;
}

inline TextSlot TextArena::commitTail(size_t units) {
    assert(!chunks_.empty() && units <= kChunkUnits - usedInLast_ && "commit beyond the room");
    const auto n = static_cast<uint32_t>(units);
    const auto offset = static_cast<uint32_t>((chunks_.size() - 1) * kChunkUnits + usedInLast_);
    usedInLast_ += n;
    units_ += n;
    return {offset, n};
}

inline TextView TextArena::view(TextSlot slot) const {
    if (slot.length & kOwnText) return ownTexts_[slot.offset];
    if (slot.length == 0) return {};
    return TextView(chunks_[slot.offset / kChunkUnits].get() + slot.offset % kChunkUnits,
                    slot.length);
}

// (Inline: a fill reads every field of every record through it.)
inline void Column::readInto(size_t row, FieldRead& v) const {
    using fieldtype::Storage;
    v = FieldRead{};
    if (isNull(row)) return;
    switch (storage_) {
        case Storage::Int8:
            v.type = VarType::Int16;
            v.whole = load<int8_t>(row);
            break;
        case Storage::UInt8:
            v.type = VarType::Int16;
            v.whole = load<uint8_t>(row);
            break;
        case Storage::Int16:
            v.type = VarType::Int16;
            v.whole = load<int16_t>(row);
            break;
        case Storage::Int32:
            v.type = VarType::Int32;
            v.whole = load<int32_t>(row);
            break;
        case Storage::Int64:
            v.type = VarType::Int64;
            v.whole = load<int64_t>(row);
            break;
        case Storage::Float:
            v.type = VarType::Double;
            v.number = static_cast<double>(load<float>(row));
            break;
        case Storage::Double:
            v.type = VarType::Double;
            v.number = load<double>(row);
            break;
        case Storage::Currency:
            v.type = VarType::Double;
            v.number = static_cast<double>(load<int64_t>(row)) / 10000.0;
            break;
        case Storage::Date:
            v.type = VarType::Date;
            v.number = load<double>(row);
            break;
        case Storage::Bool:
            v.type = VarType::Bool;
            v.whole = load<uint8_t>(row) != 0 ? 1 : 0;
            break;
        case Storage::Text:
            v.type = VarType::Text;
            v.text = texts_.view(load<TextSlot>(row));
            break;
    }
}

template <class Write>
inline bool Column::writeText(size_t row, size_t maxUnits, Write&& write) {
    // (An empty text, or one longer than a chunk, out of line: a reader writes most texts here.)
    if (maxUnits - 1 >= TextArena::kChunkUnits) [[unlikely]]
        return writeRareText(row, maxUnits, write);
    char16_t* room = texts_.reserveTail(maxUnits);
    const auto units = write(room);
    if (!units) return false;
    keepText(row, texts_.commitTail(*units));
    return true;
}

template <class Write>
[[gnu::noinline]] bool Column::writeRareText(size_t row, size_t maxUnits, Write& write) {
    if (maxUnits == 0) {
        setText(row, TextView());
        return true;
    }
    std::u16string own(maxUnits, u'\0');
    const auto units = write(own.data());
    if (!units) return false;
    own.resize(*units);
    setText(row, own);
    return true;
}

// Converts v to the field type's storage and writes it into the record: whole numbers by the
// platform's conversions (round half to even, out of range error 6), texts by plain text (a text
// longer than a definedSize above 0 is error 5), dates by toDate. Empty and null store a null.
// A value the type cannot take raises the conversion's error and leaves the record unchanged.
void storeValue(Column& column, size_t row, int32_t type, int32_t definedSize, const Variant& v);

}  // namespace zt::detail

#pragma GCC visibility pop
