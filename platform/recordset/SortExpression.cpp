/*
 * Turns a textual sort expression into field names with directions, and turns keys already bound
 * to columns into a permutation of record numbers. The two halves share no state; matching the
 * parsed names to columns is left to the caller. Ordering first builds collation keys for text
 * columns, then sorts compact entries on the first key alone, and afterwards revisits just the
 * runs that tie, reading further text bytes or the remaining keys. Columns are only read, and no
 * record is moved.
 */
#include "platform/recordset/SortExpression.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <string>
#include <type_traits>

#include "platform/automation/AutomationError.h"
#include "platform/automation/ErrorCodes.h"
#include "platform/automation/TextCollation.h"

namespace zt::detail {

using fieldtype::Storage;

namespace {

[[noreturn]] void malformed(TextView expression, const char16_t* what) {
    raiseError(err::kProviderError, u"ADODB.Recordset",
               u"The sort expression \"" + Text(expression) + u"\" is malformed: " + what);
}

bool isSpace(char16_t c) { return c == u' ' || c == u'\t'; }

}  // namespace

// A single cursor i moves through the text; each round reads a name, an optional direction word,
// then the end or a comma. "Price DESC, [Unit Name]" gives Price descending and Unit Name
// ascending. An error raises, so a partial list is never returned.
std::vector<SortKey> parseSortExpression(TextView expression) {
    std::vector<SortKey> keys;
    if (trim(expression).empty()) return keys;
    size_t i = 0;
    const size_t n = expression.size();
    auto skipSpaces = [&] {
        while (i < n && isSpace(expression[i])) ++i;
    };
    for (;;) {
        skipSpaces();
        SortKey key;
        if (i < n && expression[i] == u'[') {
            // The name runs to the first closing bracket, so it may hold spaces and commas but no
            // "]" of its own.
            size_t close = expression.find(u']', i + 1);
            if (close == TextView::npos) malformed(expression, u"a \"[\" without its \"]\"");
            key.field = Text(expression.substr(i + 1, close - i - 1));
            i = close + 1;
        } else {
            size_t start = i;
            while (i < n && !isSpace(expression[i]) && expression[i] != u',' &&
                   expression[i] != u'[' && expression[i] != u']')
                ++i;
            key.field = Text(expression.substr(start, i - start));
        }
        // Also catches a trailing or doubled comma: after "a," the next round finds no characters
        // and an empty name. The trimmed text serves for this test alone; a bracketed name keeps
        // its inner spaces.
        if (trim(key.field).empty()) malformed(expression, u"a key without a field name");
        skipSpaces();
        // Brackets do not end this word, so "a[b]" reads the name a, then the word "[b]", which is
        // refused below.
        size_t wordStart = i;
        while (i < n && !isSpace(expression[i]) && expression[i] != u',') ++i;
        Text word(expression.substr(wordStart, i - wordStart));
        if (equalsNoCase(word, u"DESC")) {
            key.descending = true;
        } else if (!word.empty() && !equalsNoCase(word, u"ASC")) {
            malformed(expression, u"expected ASC, DESC or a comma after a field name");
        }
        keys.push_back(std::move(key));
        skipSpaces();
        if (i == n) break;
        // Reached with something after a direction word, as in "a DESC b".
        if (expression[i] != u',') malformed(expression, u"expected a comma between keys");
        ++i;
    }
    return keys;
}

namespace {

// One key prepared for comparing: texts as collation sort keys, other storages read in place.
struct PreparedKey {
    // Not owned; the column has to outlive the sort.
    const Column* column;
    bool descending;
    std::vector<uint32_t> keyStart;  // texts: offsets into keyBytes, one more than rows
    std::string keyBytes;
};

template <class T>
int compareLoaded(const Column& c, uint32_t a, uint32_t b) {
    T x = c.load<T>(a), y = c.load<T>(b);
    if constexpr (std::is_floating_point_v<T>) {
        // Not-a-number sorts after every number, so that the order stays a strict weak one.
        const bool nx = std::isnan(x), ny = std::isnan(y);
        // Plain comparison would make not-a-number equal to everything, so 1 and 2 would both
        // equal it and yet differ from each other, which std::sort does not allow.
        if (nx || ny) return nx == ny ? 0 : nx ? 1 : -1;
    }
    return x < y ? -1 : y < x ? 1 : 0;
}

int compareValues(const PreparedKey& k, uint32_t a, uint32_t b) {
    const Column& c = *k.column;
    switch (c.storage()) {
        case Storage::Int8:
            return compareLoaded<int8_t>(c, a, b);
        case Storage::UInt8:
        case Storage::Bool:
            return compareLoaded<uint8_t>(c, a, b);
        case Storage::Int16:
            return compareLoaded<int16_t>(c, a, b);
        case Storage::Int32:
            return compareLoaded<int32_t>(c, a, b);
        case Storage::Int64:
        case Storage::Currency:
            return compareLoaded<int64_t>(c, a, b);
        case Storage::Float:
            return compareLoaded<float>(c, a, b);
        case Storage::Double:
        case Storage::Date:
            return compareLoaded<double>(c, a, b);
        case Storage::Text: {
            const size_t la = k.keyStart[a + 1] - k.keyStart[a];
            const size_t lb = k.keyStart[b + 1] - k.keyStart[b];
            // memcmp compares unsigned bytes, which agrees with the big-endian chunks of
            // textChunk; with a common prefix equal, the shorter key goes first.
            int r = std::memcmp(k.keyBytes.data() + k.keyStart[a],
                                k.keyBytes.data() + k.keyStart[b], std::min(la, lb));
            if (r != 0) return r;
            return la < lb ? -1 : lb < la ? 1 : 0;
        }
    }
    return 0;
}

}  // namespace

namespace {

// An order-preserving 64-bit image of a non-null value of the column.
uint64_t orderBits(const Column& c, uint32_t row) {
    constexpr uint64_t kSign = uint64_t{1} << 63;
    // Flipping the sign bit moves negatives below positives in unsigned order: -1 becomes
    // 0x7FFFFFFFFFFFFFFF and 0 becomes 0x8000000000000000.
    auto ofWhole = [](int64_t v) { return static_cast<uint64_t>(v) ^ kSign; };
    auto ofReal = [](double d) {
        uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        // IEEE doubles store sign and magnitude, so negatives are complemented to put larger
        // magnitudes lower, and positives get the top bit to stand above them: -2.0 gives
        // 0x3FFF..., -1.0 gives 0x400F..., 1.0 gives 0xBFF0....
        return (bits & kSign) ? ~bits : bits | kSign;
    };
    switch (c.storage()) {
        case Storage::Int8:
            return ofWhole(c.load<int8_t>(row));
        case Storage::UInt8:
        case Storage::Bool:
            return c.load<uint8_t>(row);
        case Storage::Int16:
            return ofWhole(c.load<int16_t>(row));
        case Storage::Int32:
            return ofWhole(c.load<int32_t>(row));
        case Storage::Int64:
        case Storage::Currency:
            return ofWhole(c.load<int64_t>(row));
        case Storage::Float:
            return ofReal(c.load<float>(row));
        case Storage::Double:
        case Storage::Date:
            return ofReal(c.load<double>(row));
        case Storage::Text:
            break;
    }
    return 0;
}

// The first key of every record in one flat entry, so that the sort touches little else: the
// null rank, 64 bits of the value (for a text, eight bytes of its collation sort key, the next
// eight being loaded only for records whose first ones tie) and the record number, which breaks
// the remaining ties and makes the order stable.
struct Entry {
    uint64_t key;
    uint32_t row;
    uint32_t nullRank;
};

bool entryLess(const Entry& a, const Entry& b) {
    if (a.nullRank != b.nullRank) return a.nullRank < b.nullRank;
    if (a.key != b.key) return a.key < b.key;
    return a.row < b.row;
}

// Bytes [8 * level, 8 * level + 8) of a record's text sort key as a big-endian number, zero
// bytes past its end (sort keys hold no zero byte, so a shorter key sorts first).
uint64_t textChunk(const PreparedKey& k, uint32_t row, size_t level) {
    // With a ten-byte key, level 0 holds bytes 0 to 7 and level 1 holds bytes 8 and 9 followed by
    // six zero bytes.
    const size_t len = k.keyStart[row + 1] - k.keyStart[row];
    const char* bytes = k.keyBytes.data() + k.keyStart[row];
    uint64_t chunk = 0;
    for (size_t i = level * 8; i < level * 8 + 8; ++i)
        chunk = chunk << 8 | (i < len ? static_cast<unsigned char>(bytes[i]) : 0u);
    return chunk;
}

}  // namespace

std::vector<uint32_t> sortedOrder(const std::vector<OrderKey>& keys, size_t rows) {
    std::vector<PreparedKey> prepared;
    prepared.reserve(keys.size());
    for (const OrderKey& k : keys) {
        PreparedKey p{k.column, k.descending, {}, {}};
        if (k.column->storage() == Storage::Text) {
            p.keyStart.resize(rows + 1);
            for (size_t r = 0; r < rows; ++r) {
                p.keyStart[r] = static_cast<uint32_t>(p.keyBytes.size());
                // A null adds no bytes, so its start equals the next record's; nulls are told
                // apart by isNull, not by an empty range.
                if (!k.column->isNull(r)) appendSortKey(k.column->text(r), p.keyBytes);
                // Checked after each append, so that the narrowing casts of the next offset and of
                // the final one lose nothing.
                if (p.keyBytes.size() > UINT32_MAX)
                    raiseError(err::kOverflow, u"ADODB.Recordset", u"Too much text to sort");
            }
            p.keyStart[rows] = static_cast<uint32_t>(p.keyBytes.size());
        }
        prepared.push_back(std::move(p));
    }
    std::vector<uint32_t> order(rows);
    std::iota(order.begin(), order.end(), 0u);
    if (prepared.empty() || rows < 2) return order;

    const PreparedKey& first = prepared.front();
    const bool firstIsText = first.column->storage() == Storage::Text;
    // Complementing reverses unsigned order, so one comparison serves both directions. The record
    // number is not flipped, which keeps ties in natural order when descending too.
    const uint64_t flip = first.descending ? ~uint64_t{0} : 0;
    std::vector<Entry> entries(rows);
    for (uint32_t r = 0; r < rows; ++r) {
        Entry& e = entries[r];
        e.row = r;
        const bool null = first.column->isNull(r);
        e.nullRank = null != first.descending ? 0 : 1;  // nulls first ascending, last descending
        e.key =
            null ? 0 : (firstIsText ? textChunk(first, r, 0) : orderBits(*first.column, r)) ^ flip;
    }
    std::sort(entries.begin(), entries.end(), entryLess);

    // Records whose first key ties on the bytes compared so far: texts go on with their next
    // eight bytes; full ties are ordered by the other keys, then by record number.
    auto restLess = [&](const Entry& a, const Entry& b) {
        for (size_t i = 1; i < prepared.size(); ++i) {
            const PreparedKey& k = prepared[i];
            const bool na = k.column->isNull(a.row), nb = k.column->isNull(b.row);
            int c;
            if (na || nb) {
                if (na && nb) continue;
                c = na ? -1 : 1;  // null first when ascending
            } else {
                c = compareValues(k, a.row, b.row);
            }
            // Only the sign of c counts. Reversing it here also moves nulls last for a descending
            // key.
            if (c != 0) return k.descending ? c > 0 : c < 0;
        }
        return a.row < b.row;
    };
    // Entries [begin, end) are sorted by chunk number level of the first key and agree on every
    // earlier chunk.
    struct Range {
        size_t begin, end, level;
    };
    std::vector<Range> pending{{0, rows, 0}};
    while (!pending.empty()) {
        Range range = pending.back();
        pending.pop_back();
        for (size_t i = range.begin; i < range.end;) {
            size_t j = i + 1;
            // The null rank is compared as well, because a null's key of 0 can equal a real
            // value's image, such as an unsigned 0 ascending.
            while (j < range.end && entries[j].nullRank == entries[i].nullRank &&
                   entries[j].key == entries[i].key)
                ++j;
            if (j - i > 1) {
                bool longer = false;
                const bool textRun = firstIsText && !first.column->isNull(entries[i].row);
                const size_t nextLevel = range.level + 1;
                // If no key in the run extends past the chunks already compared, the texts are
                // equal: eight-byte keys that tie at level 0 are settled, while a nine-byte one
                // calls for level 1.
                for (size_t m = i; textRun && m < j && !longer; ++m) {
                    const uint32_t row = entries[m].row;
                    longer = first.keyStart[row + 1] - first.keyStart[row] > nextLevel * 8;
                }
                if (longer) {
                    // Overwriting keys in place is fine for the scan, which goes on at j and does
                    // not read this run again at the current level.
                    for (size_t m = i; m < j; ++m)
                        entries[m].key = textChunk(first, entries[m].row, nextLevel) ^ flip;
                    std::sort(entries.begin() + static_cast<ptrdiff_t>(i),
                              entries.begin() + static_cast<ptrdiff_t>(j), entryLess);
                    pending.push_back({i, j, nextLevel});
                } else if (prepared.size() > 1) {
                    std::sort(entries.begin() + static_cast<ptrdiff_t>(i),
                              entries.begin() + static_cast<ptrdiff_t>(j), restLess);
                }
            }
            i = j;
        }
    }
    for (size_t i = 0; i < rows; ++i) order[i] = entries[i].row;
    return order;
}

}  // namespace zt::detail
