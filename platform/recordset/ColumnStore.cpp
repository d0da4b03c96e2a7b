/*
 * Keeps one field's values as a packed array of fixed-width records with one null bit each, while
 * the units of texts sit in an arena that the text records point into. storeValue converts a
 * variant first and writes last, so a conversion that raises leaves the record alone. A text
 * enters the arena before its slot reaches the record, and replaced units count as stale until
 * compactTexts repacks the live ones. Bytes in use past the last record must stay zero, since
 * appendNull hands them out unwritten.
 */
#include "platform/recordset/ColumnStore.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <new>

#include "platform/automation/AutomationError.h"
#include "platform/automation/ErrorCodes.h"

namespace zt::detail {

using fieldtype::Storage;

namespace {
// Bytes per record, the stride of load and store, so a column's C++ type must be exactly this
// wide. A text record is its TextSlot, two 32-bit numbers.
uint8_t widthOf(Storage s) {
    switch (s) {
        case Storage::Int8:
        case Storage::UInt8:
        case Storage::Bool:
            return 1;
        case Storage::Int16:
            return 2;
        case Storage::Int32:
        case Storage::Float:
            return 4;
        case Storage::Int64:
        case Storage::Double:
        case Storage::Currency:
        case Storage::Date:
        case Storage::Text:
            return 8;
    }
    return 8;
}
}  // namespace

Column::Column(Storage storage) : storage_(storage), width_(widthOf(storage)) {}

void Column::resize(size_t n) {
    // A shrink cuts the bytes in use, so that later growth zeroes them again instead of bringing
    // back old values.
    if (n < rows_)
        data_.resize(n * width_);
    else if (data_.size() < n * width_)
        data_.resize(n * width_);  // (room already there past the records is zero)
    const size_t words = (n + 63) / 64;
    if (n > rows_) {
        // New words come all null; the loop below covers the rest of the old last word, where
        // removed records may have left clear bits. From 70 to 200 records it sets bits 70 to 127,
        // and words 2 and 3 are new.
        nulls_.resize(words, ~uint64_t{0});
        // Bits of the new records in the last word that was already there.
        for (size_t r = rows_; r < n && (r & 63) != 0; ++r)
            nulls_[r >> 6] |= uint64_t{1} << (r & 63);
    } else {
        nulls_.resize(words);
        if (n == 0) {
            texts_.clear();
            staleUnits_ = 0;
        }
    }
    rows_ = n;
}

// With 4-byte records and nothing reserved, the size goes 4, 8, 16 bytes, so the fourth record
// needs no call.
void Column::growData(size_t end) {
    // Into the room reserved, else doubling.
    if (data_.capacity() < end) data_.reserve(std::max(end, data_.size() * 2));
    // Takes all the room into use at once, zeroed, so that appendNull needs only a size test.
    data_.resize(data_.capacity());
}

void Column::shrinkToFit() {
    // Cut first: growData leaves size equal to capacity, and then there would be nothing to give
    // back.
    data_.resize(rows_ * width_);
    data_.shrinkToFit();
    nulls_.shrink_to_fit();
}

// The added room is not zeroed here; resize does that as it takes bytes into use. On failure the
// old block is still held.
void RecordBytes::reserve(size_t n) {
    if (n <= capacity_) return;
    void* grown = std::realloc(bytes_, n);
    if (!grown) throw std::bad_alloc();
    bytes_ = static_cast<unsigned char*>(grown);
    capacity_ = n;
}

void RecordBytes::allocateZeroed(size_t n) {
    void* block = std::calloc(n, 1);
    if (!block) throw std::bad_alloc();
    bytes_ = static_cast<unsigned char*>(block);
    capacity_ = n;
}

void RecordBytes::shrinkToFit() {
    if (size_ == capacity_) return;
    // Freed directly, as realloc to 0 bytes has no dependable result. The null pointer sends the
    // next resize to calloc.
    if (size_ == 0) {
        std::free(bytes_);
        bytes_ = nullptr;
        capacity_ = 0;
        return;
    }
    // (A smaller block where realloc finds one; the old block, still whole, otherwise.)
    if (void* cut = std::realloc(bytes_, size_)) {
        bytes_ = static_cast<unsigned char*>(cut);
        capacity_ = size_;
    }
}

void Column::clear() {
    rows_ = 0;
    data_.clear();
    nulls_.clear();
    texts_.clear();
    staleUnits_ = 0;
}

void Column::reserve(size_t n) {
    data_.reserve(n * width_);
    nulls_.reserve((n + 63) / 64);
}

namespace {
// Record i's bytes and null bit from record from[i] of the old arrays (toNulls all zero; no null
// bit is read where `anyNull` says none is set).
template <size_t W>
void gatherRecords(unsigned char* to, uint64_t* toNulls, const unsigned char* from,
                   const uint64_t* fromNulls, std::span<const uint32_t> order, bool anyNull) {
    constexpr size_t kAhead = 32;  // (reads all over the old array: fetched ahead)
    const size_t n = order.size();
    const uint32_t* o = order.data();
    size_t i = 0;
    for (; i + kAhead < n; ++i) {
        __builtin_prefetch(from + size_t{o[i + kAhead]} * W);
        std::memcpy(to + i * W, from + size_t{o[i]} * W, W);
    }
    for (; i < n; ++i) std::memcpy(to + i * W, from + size_t{o[i]} * W, W);
    if (!anyNull) return;
    // The null bits a word at a time, gathered in a register.
    for (size_t w = 0; w * 64 < n; ++w) {
        uint64_t bits = 0;
        const size_t end = std::min(n, w * 64 + 64);
        for (size_t k = w * 64; k < end; ++k) {
            const size_t r = o[k];
            // If place 3 takes old record 70, bit 6 of old word 1 lands in bit 3 of new word 0.
            bits |= (fromNulls[r >> 6] >> (r & 63) & 1u) << (k & 63);
        }
        toNulls[w] = bits;
    }
}
}  // namespace

// Text records move as bare slots. A record repeated in `from` would leave two records on one
// text, whose units would then be counted stale twice.
void Column::permute(std::span<const uint32_t> from, std::vector<unsigned char>& scratch) {
    assert(from.size() == rows_ && "a new place for every record");
    // Gathered into the scratch room and copied back: the column keeps its own array (and the
    // zeroed room past the records that appendNull expects), and a caller permuting many
    // columns brings one array's worth of new memory into use, not one per column.
    const size_t bytes = rows_ * width_;
    if (scratch.size() < bytes) scratch.resize(bytes);
    std::vector<uint64_t> nulls(nulls_.size(), 0);
    bool anyNull = false;
    for (size_t w = 0; w < rows_ / 64 && !anyNull; ++w) anyNull = nulls_[w] != 0;
    // Bits past the records may be set, so the last word is masked: at 70 records only bits 0 to 5
    // of word 1 count.
    if (rows_ % 64 != 0)
        anyNull = anyNull || (nulls_[rows_ / 64] & ((uint64_t{1} << (rows_ % 64)) - 1)) != 0;
    switch (width_) {
        case 1:
            gatherRecords<1>(scratch.data(), nulls.data(), data_.data(), nulls_.data(), from,
                              anyNull);
            break;
        case 2:
            gatherRecords<2>(scratch.data(), nulls.data(), data_.data(), nulls_.data(), from,
                              anyNull);
            break;
        case 4:
            gatherRecords<4>(scratch.data(), nulls.data(), data_.data(), nulls_.data(), from,
                              anyNull);
            break;
        default:
            assert(width_ == 8 && "records of 1, 2, 4 or 8 bytes");
            gatherRecords<8>(scratch.data(), nulls.data(), data_.data(), nulls_.data(), from,
                              anyNull);
            break;
    }
    if (bytes > 0) std::memcpy(data_.data(), scratch.data(), bytes);
    nulls_.swap(nulls);
}

// The slot is read before it is wiped, and only if the record is not null: after recycleRecords a
// null record still has old slot bytes, which must not be counted. Compaction waits for the next
// text stored.
void Column::setNull(size_t row) {
    if (storage_ == Storage::Text && !isNull(row))
        staleUnits_ += TextArena::length(load<TextSlot>(row));
    std::memset(&data_[row * width_], 0, width_);
    nulls_[row >> 6] |= uint64_t{1} << (row & 63);
}

TextView Column::text(size_t row) const {
    assert(storage_ == Storage::Text && "text access to a column of another storage");
    if (isNull(row)) return {};
    return texts_.view(load<TextSlot>(row));
}

// Takes what tryAdd refused. The copy is made before keepText touches the record, so an error in
// add leaves the old text in place.
void Column::setTextInNewChunk(size_t row, TextView s) { keepText(row, texts_.add(s)); }

// Run by keepText once more than 65,536 units and over half of those stored are stale, say 70,000
// of 130,000. Both arenas exist until the loop ends, and earlier views become invalid.
void Column::compactTexts() {
    TextArena packed;
    for (size_t r = 0; r < rows_; ++r) {
        if (isNull(r)) continue;
        TextSlot moved = packed.add(texts_.view(load<TextSlot>(r)));
        std::memcpy(&data_[r * width_], &moved, sizeof moved);
    }
    texts_ = std::move(packed);
    staleUnits_ = 0;
}

Variant Column::get(size_t row) const { return read(row).toVariant(); }

size_t Column::bytesUsed() const {
    return data_.capacity() + nulls_.capacity() * sizeof(uint64_t) + texts_.bytesUsed();
}

// A text longer than a chunk gets its own string: the first one, of 40,000 units, gives offset 0
// and length 40,000 with the top bit set. Shorter texts are never split over two chunks.
TextSlot TextArena::add(TextView s) {
    if (s.size() > kChunkUnits) {
        if (s.size() > kLengthMask)
            raiseError(err::kOverflow, u"ADODB.Recordset", u"A text exceeds 2 G characters");
        ownTexts_.emplace_back(s);
        units_ += s.size();
        return {static_cast<uint32_t>(ownTexts_.size() - 1),
                static_cast<uint32_t>(s.size()) | kOwnText};
    }
    const auto n = static_cast<uint32_t>(s.size());
    // The rest of the old chunk stays unused and is not counted in units_. An empty text never
    // opens a chunk.
    if (kChunkUnits - usedInLast_ < n) {
        if (chunks_.size() >= (size_t{1} << 32) / kChunkUnits)
            raiseError(err::kOverflow, u"ADODB.Recordset",
                       u"The texts of one field exceed 4 G characters");
        chunks_.emplace_back(new char16_t[kChunkUnits]);
        usedInLast_ = 0;
    }
    // With 100 units used in the second chunk this is 32,868, which view splits back into chunk 1,
    // unit 100.
    const auto offset = static_cast<uint32_t>((chunks_.size() - 1) * kChunkUnits + usedInLast_);
    if (n > 0) std::memcpy(chunks_.back().get() + usedInLast_, s.data(), n * sizeof(char16_t));
    usedInLast_ += n;
    units_ += n;
    return {offset, n};
}

void TextArena::addChunk() {
    if (chunks_.size() >= (size_t{1} << 32) / kChunkUnits)
        raiseError(err::kOverflow, u"ADODB.Recordset",
                   u"The texts of one field exceed 4 G characters");
    chunks_.emplace_back(new char16_t[kChunkUnits]);
    usedInLast_ = 0;
}

void TextArena::clear() {
    chunks_.clear();
    ownTexts_.clear();
    // Having no chunk must look like a full one, so that tryAdd refuses and the next text that
    // needs room opens one.
    usedInLast_ = kChunkUnits;
    units_ = 0;
}

// The kept chunk is overwritten from its start, so earlier slots must not be read again;
// recycleRecords marks its records null for that.
void TextArena::rewind() {
    if (chunks_.size() > 1) chunks_.resize(1);
    ownTexts_.clear();
    usedInLast_ = chunks_.empty() ? kChunkUnits : 0;
    units_ = 0;
}

size_t TextArena::bytesUsed() const {
    size_t bytes = chunks_.size() * kChunkUnits * sizeof(char16_t);
    for (const auto& t : ownTexts_) bytes += t.capacity() * sizeof(char16_t);
    return bytes;
}

}  // namespace zt::detail

#include <cmath>

#include "platform/automation/Conversions.h"

namespace zt::detail {

namespace {
[[noreturn]] void outOfRange() { raiseError(err::kOverflow, u"Conversion", u"Overflow"); }

// T's own range is tested after toInt32: 200 fits UInt8 but raises for Int8, whose top is 127.
template <class T>
T wholeIn(const Variant& v) {
    int32_t n = toInt32(v);
    if (n < std::numeric_limits<T>::min() || n > std::numeric_limits<T>::max()) outOfRange();
    return static_cast<T>(n);
}

// Fixed point in ten-thousandths: 12.34 is kept as 123400, and readInto divides it back.
int64_t currencyOf(const Variant& v) {
    constexpr double kLimit = 922337203685477.5807;
    if (v.type() == VarType::Int16 || v.type() == VarType::Int32)
        return int64_t{toInt32(v)} * 10000;
    // Multiplied as integers, since a double cannot hold every value this large. 922337203685477
    // is the largest whole number whose product fits in 64 bits.
    if (v.type() == VarType::Int64) {
        if (v.int64() > 922337203685477LL || v.int64() < -922337203685477LL) outOfRange();
        return v.int64() * 10000;
    }
    double d = toDouble(v);
    if (!std::isfinite(d) || std::fabs(d) > kLimit) outOfRange();
    // In the default rounding mode halves go to even: 0.03125 gives 312.5, stored as 312.
    return static_cast<int64_t>(std::nearbyint(d * 10000.0));
}
}  // namespace

void storeValue(Column& c, size_t row, int32_t /*type*/, int32_t definedSize, const Variant& v) {
    if (v.isNull() || v.isEmpty()) {
        c.setNull(row);
        return;
    }
    if (v.isObject()) raiseError(err::kTypeMismatch, u"Conversion", u"An object is no field value");
    switch (c.storage()) {
        case Storage::Int8:
            c.store(row, wholeIn<int8_t>(v));
            return;
        case Storage::UInt8:
            c.store(row, wholeIn<uint8_t>(v));
            return;
        case Storage::Int16:
            c.store(row, toInt16(v));
            return;
        case Storage::Int32:
            c.store(row, toInt32(v));
            return;
        case Storage::Int64:
            c.store(row, toInt64(v));
            return;
        case Storage::Float: {
            double d = toDouble(v);
            // A finite number too big for float, such as 1e39, raises; infinities and NaN are
            // stored as they are.
            if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) outOfRange();
            c.store(row, static_cast<float>(d));
            return;
        }
        case Storage::Double:
            c.store(row, toDouble(v));
            return;
        case Storage::Currency:
            c.store(row, currencyOf(v));
            return;
        case Storage::Date: {
            c.store(row, toDate(v).serial);
            return;
        }
        case Storage::Bool:
            c.store(row, static_cast<uint8_t>(toBool(v) ? 1 : 0));
            return;
        case Storage::Text: {
            // Declared outside the branch because t may view it until setText has copied the
            // units.
            Text converted;
            TextView t;
            if (v.isText()) {
                t = v.text();
            } else {
                converted = plainText(v);
                t = converted;
            }
            // Counted in UTF-16 units, so a surrogate pair takes two; a definedSize of 0 or less
            // sets no limit.
            if (definedSize > 0 && t.size() > static_cast<size_t>(definedSize))
                raiseError(err::kInvalidCall, u"Conversion",
                           u"The text is longer than the field's defined size of " +
                               decimalText(definedSize));
            c.setText(row, t);
            return;
        }
    }
}

}  // namespace zt::detail
