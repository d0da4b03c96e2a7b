#include "platform/recordset/SortExpression.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <string>
#include <type_traits>

#include "platform/automation/AutomationError.h"
#include "platform/automation/ErrorCodes.h"
#include "platform/recordset/TextCollation.h"

namespace zt::detail {

using fieldtype::Storage;

namespace {

[[noreturn]] void malformed(TextView expression, const char16_t* what) {
    raiseError(err::kProviderError, u"ADODB.Recordset",
               u"The sort expression \"" + Text(expression) + u"\" is malformed: " + what);
}

bool isSpace(char16_t c) { return c == u' ' || c == u'\t'; }

}  // namespace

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
        if (trim(key.field).empty()) malformed(expression, u"a key without a field name");
        skipSpaces();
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
        if (expression[i] != u',') malformed(expression, u"expected a comma between keys");
        ++i;
    }
    return keys;
}

namespace {

// One key prepared for comparing: texts as collation sort keys, other storages read in place.
struct PreparedKey {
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
        if (nx || ny) return nx == ny ? 0 : nx ? 1 : -1;
    }
    return x < y ? -1 : y < x ? 1 : 0;
}

int compareValues(const PreparedKey& k, uint32_t a, uint32_t b) {
    const Column& c = *k.column;
    switch (c.storage()) {
        case Storage::Int8: return compareLoaded<int8_t>(c, a, b);
        case Storage::UInt8:
        case Storage::Bool: return compareLoaded<uint8_t>(c, a, b);
        case Storage::Int16: return compareLoaded<int16_t>(c, a, b);
        case Storage::Int32: return compareLoaded<int32_t>(c, a, b);
        case Storage::Int64:
        case Storage::Currency: return compareLoaded<int64_t>(c, a, b);
        case Storage::Float: return compareLoaded<float>(c, a, b);
        case Storage::Double:
        case Storage::Date: return compareLoaded<double>(c, a, b);
        case Storage::Text: {
            const size_t la = k.keyStart[a + 1] - k.keyStart[a];
            const size_t lb = k.keyStart[b + 1] - k.keyStart[b];
            int r = std::memcmp(k.keyBytes.data() + k.keyStart[a], k.keyBytes.data() + k.keyStart[b],
                                std::min(la, lb));
            if (r != 0) return r;
            return la < lb ? -1 : lb < la ? 1 : 0;
        }
    }
    return 0;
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
                if (!k.column->isNull(r)) appendSortKey(k.column->text(r), p.keyBytes);
                if (p.keyBytes.size() > UINT32_MAX)
                    raiseError(err::kOverflow, u"ADODB.Recordset", u"Too much text to sort");
            }
            p.keyStart[rows] = static_cast<uint32_t>(p.keyBytes.size());
        }
        prepared.push_back(std::move(p));
    }

    std::vector<uint32_t> order(rows);
    std::iota(order.begin(), order.end(), 0u);
    auto less = [&](uint32_t a, uint32_t b) {
        for (const PreparedKey& k : prepared) {
            const bool na = k.column->isNull(a), nb = k.column->isNull(b);
            int c;
            if (na || nb) {
                if (na && nb) continue;
                c = na ? -1 : 1;  // null first when ascending
            } else {
                c = compareValues(k, a, b);
            }
            if (c != 0) return k.descending ? c > 0 : c < 0;
        }
        return false;
    };
    std::stable_sort(order.begin(), order.end(), less);
    return order;
}

}  // namespace zt::detail
