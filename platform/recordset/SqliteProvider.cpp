#include "platform/recordset/SqliteProvider.h"

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/automation/AutomationError.h"
#include "platform/automation/Calendar.h"
#include "platform/automation/Conversions.h"
#include "platform/automation/ErrorCodes.h"
#include "platform/recordset/FieldType.h"

namespace zt::detail {

namespace {

const Text kSource = u"ADODB.Recordset";

[[noreturn]] void providerError(Text description) {
    raiseError(err::kProviderError, kSource, std::move(description));
}

Text fromSqlite(const char* message) { return fromUtf8(message ? message : "unknown error"); }

}  // namespace

std::vector<std::pair<Text, Text>> splitConnectionPairs(TextView text) {
    std::vector<std::pair<Text, Text>> pairs;
    size_t i = 0;
    while (i < text.size()) {
        size_t eq = text.find(u'=', i);
        size_t semi = text.find(u';', i);
        if (eq == TextView::npos || (semi != TextView::npos && semi < eq)) {
            Text stray = trim(text.substr(i, semi == TextView::npos ? TextView::npos : semi - i));
            if (!stray.empty())
                providerError(u"The connection part \"" + stray + u"\" has no \"=\"");
            if (semi == TextView::npos) break;
            i = semi + 1;
            continue;
        }
        Text key = trim(text.substr(i, eq - i));
        size_t v = eq + 1;
        while (v < text.size() && text[v] == u' ') ++v;
        Text value;
        if (v < text.size() && text[v] == u'"') {
            size_t close = text.find(u'"', v + 1);
            if (close == TextView::npos)
                providerError(u"A quoted connection value has no closing quote");
            value = Text(text.substr(v + 1, close - v - 1));
            i = close + 1;
            while (i < text.size() && text[i] == u' ') ++i;
            if (i < text.size() && text[i] != u';')
                providerError(u"Unexpected text after the quoted value of \"" + key + u"\"");
            if (i < text.size()) ++i;
        } else {
            size_t end = text.find(u';', v);
            value = trim(text.substr(v, end == TextView::npos ? TextView::npos : end - v));
            i = end == TextView::npos ? text.size() : end + 1;
        }
        pairs.emplace_back(std::move(key), std::move(value));
    }
    return pairs;
}

bool isConnectionKey(const Text& key, std::initializer_list<const char16_t*> names) {
    for (const char16_t* n : names)
        if (equalsNoCase(key, n)) return true;
    return false;
}

SqliteConnection parseSqliteConnection(TextView connection) {
    SqliteConnection conn;
    const Text text = trim(connection);
    if (text.find(u'=') == Text::npos) {
        conn.path = toUtf8(text);
    } else {
        for (auto& [key, value] : splitConnectionPairs(text)) {
            if (isConnectionKey(key, {u"Data Source", u"DataSource", u"Database", u"Filename"})) {
                conn.path = toUtf8(value);
            } else if (isConnectionKey(key, {u"Mode"})) {
                if (equalsNoCase(value, u"Read"))
                    conn.readWrite = false;
                else if (equalsNoCase(value, u"ReadWrite"))
                    conn.readWrite = true;
                else
                    providerError(u"The connection mode \"" + value +
                                  u"\" is neither Read nor ReadWrite");
            } else if (isConnectionKey(key, {u"Busy Timeout", u"BusyTimeout"})) {
                auto n = parseNumber(value);
                if (!n || *n < 0 || *n > 60000 || *n != std::trunc(*n))
                    providerError(u"The busy timeout \"" + value +
                                  u"\" is not a whole number of milliseconds from 0 to 60000");
                conn.busyTimeoutMs = static_cast<int>(*n);
            } else if (isConnectionKey(key, {u"Provider"})) {
                if (toUpper(value).find(u"SQLITE") == Text::npos)
                    providerError(u"The provider \"" + value +
                                  u"\" is not available; record sources open SQLite and PostgreSQL "
                                  u"databases");
            } else {
                providerError(u"Unknown connection key \"" + key + u"\"");
            }
        }
    }
    if (conn.path.empty())
        raiseError(err::kInvalidCall, kSource, u"The connection names no database file");
    // The file name goes to SQLite as a C string, which would end at a NUL: "a.db" NUL ".sqlite"
    // would open "a.db" after a caller checked the whole name.
    if (conn.path.find('\0') != std::string::npos)
        providerError(u"The database file name holds a NUL character");
    return conn;
}

SqliteQuery::SqliteQuery(const SqliteConnection& connection, TextView sql,
                         const std::vector<Variant>& parameters) {
    // Never SQLITE_OPEN_CREATE: a missing file is an error, not a new empty database. Without
    // SQLITE_OPEN_URI a path is always taken literally.
    const int flags =
        (connection.readWrite ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(connection.path.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        Text message = fromSqlite(db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
        sqlite3_close(db_);
        db_ = nullptr;
        raiseError(err::kFileError, kSource,
                   u"Cannot open the database \"" + fromUtf8(connection.path) + u"\": " + message);
    }
    sqlite3_busy_timeout(db_, connection.busyTimeoutMs);
    sqlite3_extended_result_codes(db_, 0);

    const void* tail = nullptr;
    rc = sqlite3_prepare16_v2(db_, sql.data(), static_cast<int>(sql.size() * sizeof(char16_t)),
                              &stmt_, &tail);
    if (rc != SQLITE_OK) fail(u"Cannot prepare the query");
    if (!stmt_) {
        sqlite3_close(db_);
        db_ = nullptr;
        providerError(u"The query holds no SQL statement");
    }
    // Anything but spaces and comments after the first statement is refused: one source, one
    // statement, so that a text cannot smuggle a second one in.
    const auto* rest = static_cast<const char16_t*>(tail);
    const char16_t* end = sql.data() + sql.size();
    while (rest && rest < end) {
        sqlite3_stmt* extra = nullptr;
        const void* nextTail = nullptr;
        int rc2 = sqlite3_prepare16_v2(db_, rest, static_cast<int>((end - rest) * sizeof(char16_t)),
                                       &extra, &nextTail);
        if (extra || rc2 != SQLITE_OK) {
            sqlite3_finalize(extra);
            sqlite3_finalize(stmt_);
            stmt_ = nullptr;
            sqlite3_close(db_);
            db_ = nullptr;
            providerError(
                u"The source holds more than one SQL statement; a query is one statement");
        }
        if (nextTail == rest) break;
        rest = static_cast<const char16_t*>(nextTail);
    }

    const int marks = sqlite3_bind_parameter_count(stmt_);
    if (static_cast<size_t>(marks) != parameters.size()) {
        Text message = u"The query has " + decimalText(marks) + u" parameter marks but " +
                       decimalText(static_cast<long long>(parameters.size())) +
                       u" parameters were given";
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        sqlite3_close(db_);
        db_ = nullptr;
        providerError(std::move(message));
    }
    for (int i = 0; i < marks; ++i) {
        const Variant& p = parameters[static_cast<size_t>(i)];
        switch (p.type()) {
            case VarType::Empty:
            case VarType::Null:
                rc = sqlite3_bind_null(stmt_, i + 1);
                break;
            case VarType::Int16:
            case VarType::Int32:
            case VarType::Int64:
                rc = sqlite3_bind_int64(stmt_, i + 1, toInt64(p));
                break;
            case VarType::Bool:
                rc = sqlite3_bind_int64(stmt_, i + 1, p.boolean() ? 1 : 0);
                break;
            case VarType::Double:
                rc = sqlite3_bind_double(stmt_, i + 1, p.dbl());
                break;
            case VarType::Date:
            case VarType::Text: {
                Text t = plainText(p);
                rc = sqlite3_bind_text16(stmt_, i + 1, t.data(),
                                         static_cast<int>(t.size() * sizeof(char16_t)),
                                         SQLITE_TRANSIENT);
                break;
            }
            case VarType::Object: {
                sqlite3_finalize(stmt_);
                stmt_ = nullptr;
                sqlite3_close(db_);
                db_ = nullptr;
                raiseError(err::kTypeMismatch, kSource,
                           u"Parameter " + decimalText(i + 1) +
                               u" is an object; parameters are plain values");
            }
        }
        if (rc != SQLITE_OK) fail(u"Cannot bind parameter " + decimalText(i + 1));
    }
}

SqliteQuery::~SqliteQuery() {
    sqlite3_finalize(stmt_);
    sqlite3_close(db_);
}

void SqliteQuery::fail(const Text& context) const {
    Text message = context + u": " + fromSqlite(sqlite3_errmsg(db_));
    auto* self = const_cast<SqliteQuery*>(this);
    sqlite3_finalize(self->stmt_);
    self->stmt_ = nullptr;
    sqlite3_close(self->db_);
    self->db_ = nullptr;
    providerError(std::move(message));
}

bool SqliteQuery::step() {
    if (!stmt_) return false;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        ++rowNumber_;
        return true;
    }
    if (rc == SQLITE_DONE) return false;
    fail(u"The query failed");
}

int SqliteQuery::columnCount() const { return stmt_ ? sqlite3_column_count(stmt_) : 0; }

Text SqliteQuery::columnName(int column) const {
    const void* name = sqlite3_column_name16(stmt_, column);
    return name ? Text(static_cast<const char16_t*>(name)) : u"Column" + decimalText(column);
}

int32_t SqliteQuery::fieldType(int column, bool hasRow) const {
    const char* declared = sqlite3_column_decltype(stmt_, column);
    if (!declared) {
        if (!hasRow) return fieldtype::kVarWChar;
        switch (sqlite3_column_type(stmt_, column)) {
            case SQLITE_INTEGER: {
                sqlite3_int64 v = sqlite3_column_int64(stmt_, column);
                return v >= INT32_MIN && v <= INT32_MAX ? fieldtype::kInteger : fieldtype::kBigInt;
            }
            case SQLITE_FLOAT:
                return fieldtype::kDouble;
            default:
                return fieldtype::kVarWChar;
        }
    }
    Text name = toUpper(fromUtf8(declared));
    if (size_t paren = name.find(u'('); paren != Text::npos) name.resize(paren);
    name = trim(name);
    static const struct {
        const char16_t* name;
        int32_t type;
    } kMap[] = {{u"INT", fieldtype::kInteger},          {u"INTEGER", fieldtype::kInteger},
                {u"SMALLINT", fieldtype::kInteger},     {u"TINYINT", fieldtype::kInteger},
                {u"MEDIUMINT", fieldtype::kInteger},    {u"BIGINT", fieldtype::kBigInt},
                {u"INT8", fieldtype::kBigInt},          {u"REAL", fieldtype::kDouble},
                {u"DOUBLE", fieldtype::kDouble},        {u"DOUBLE PRECISION", fieldtype::kDouble},
                {u"FLOAT", fieldtype::kDouble},         {u"DATE", fieldtype::kDate},
                {u"DATETIME", fieldtype::kDBTimeStamp}, {u"TIMESTAMP", fieldtype::kDBTimeStamp}};
    for (const auto& m : kMap)
        if (name == m.name) return m.type;
    return fieldtype::kVarWChar;
}

namespace {

std::optional<int64_t> wholeText(TextView t) {
    std::string a = toUtf8(trim(t));
    int64_t v = 0;
    auto r = std::from_chars(a.data(), a.data() + a.size(), v);
    if (r.ec == std::errc() && r.ptr == a.data() + a.size() && !a.empty()) return v;
    return std::nullopt;
}

}  // namespace

// Widens the 8 (or 4) bytes at p into as many units at out when every one is ASCII; false, with
// nothing written, otherwise.
static inline bool widenAscii8(const unsigned char* p, char16_t* out) {
    uint64_t bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    if ((bytes & 0x8080808080808080u) != 0) return false;
#if defined(__SSE2__)
    _mm_storeu_si128(
        reinterpret_cast<__m128i*>(out),
        _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(bytes)), _mm_setzero_si128()));
#else
    for (int k = 0; k < 8; ++k) out[k] = static_cast<char16_t>(bytes >> (8 * k) & 0xFFu);
#endif
    return true;
}
static inline bool widenAscii4(const unsigned char* p, char16_t* out) {
    uint32_t bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    if ((bytes & 0x80808080u) != 0) return false;
#if defined(__SSE2__)
    _mm_storel_epi64(
        reinterpret_cast<__m128i*>(out),
        _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(bytes)), _mm_setzero_si128()));
#else
    for (int k = 0; k < 4; ++k) out[k] = static_cast<char16_t>(bytes >> (8 * k) & 0xFFu);
#endif
    return true;
}

// decodeWellFormedUtf8 from byte i on, every byte before it having been ASCII.
[[gnu::noinline]] static std::optional<size_t> decodeUtf8From(const unsigned char* p, size_t n,
                                                              char16_t* const start, size_t i) {
    char16_t* out = start + i;
    while (i < n) {
        // Runs of ASCII first, eight bytes a step where the processor widens them at once (out
        // has room: it never holds more units than the bytes read, and eight more bytes are left).
#if defined(__SSE2__)
        while (n - i >= 8) {
            const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + i));
            if (_mm_movemask_epi8(bytes) != 0) break;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                             _mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
            out += 8;
            i += 8;
        }
#endif
        while (i < n && p[i] < 0x80) *out++ = static_cast<char16_t>(p[i++]);
        // Runs of two-byte characters (Latin with marks, Greek, Cyrillic, ...) in a loop of their
        // own; C0 and C1 (overlong) and anything not followed by a continuation byte go on below.
        while (n - i >= 2 && p[i] >= 0xC2 && p[i] <= 0xDF && (p[i + 1] & 0xC0) == 0x80) {
            *out++ = static_cast<char16_t>((p[i] & 0x1Fu) << 6 | (p[i + 1] & 0x3Fu));
            i += 2;
        }
        if (i == n) break;
        const unsigned char b = p[i];
        if (b < 0x80) continue;
        uint32_t cp;
        size_t need;
        uint32_t min;
        if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1Fu, need = 1, min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0Fu, need = 2, min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07u, need = 3, min = 0x10000;
        } else {
            return std::nullopt;
        }
        if (n - i <= need) return std::nullopt;
        for (size_t k = 1; k <= need; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return std::nullopt;
            cp = (cp << 6) | (p[i + k] & 0x3Fu);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            *out++ = static_cast<char16_t>(0xD800 + (cp >> 10));
            *out++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            *out++ = static_cast<char16_t>(cp);
        }
        i += need + 1;
    }
    return static_cast<size_t>(out - start);
}

// Strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF) into UTF-16 at out,
// which has room for n units (UTF-16 never takes more units than UTF-8 takes bytes): the units
// written, or nothing, with out unspecified, for anything else.
static inline std::optional<size_t> decodeWellFormedUtf8(const unsigned char* p, size_t n,
                                                         char16_t* out) {
    size_t i = 0;
    // Most texts are ASCII throughout: widened in blocks, the last one ending at the text's end
    // and overlapping the one before (in ASCII a byte is a unit, so the units overlap as the
    // bytes do). The first block with another byte hands over to decodeUtf8From; every byte
    // before it was ASCII, one unit each.
    if (n >= 8) {
        while (i + 8 <= n && widenAscii8(p + i, out + i)) i += 8;
        if (i == n || (i + 8 > n && widenAscii8(p + n - 8, out + n - 8))) return n;
    } else if (n >= 4) {
        if (widenAscii4(p, out)) {
            i = 4;
            if (widenAscii4(p + n - 4, out + n - 4)) return n;
        }
    }
    return decodeUtf8From(p, n, out, i);
}

// calendar::daysInMonth and daysFromCivil (less day 0) for a year from 100 to 9999, inline: a
// DATE column reads one date a record.
static int daysInMonthOf(int y, int m) {
    static constexpr int8_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m != 2) return kDays[m - 1];
    return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0) ? 29 : 28;
}
static long long dayNumber(int y, int m, int d) {
    const auto ys = static_cast<unsigned>(y - (m <= 2));
    const unsigned era = ys / 400, yoe = ys - era * 400;
    const unsigned doy =
        (153 * static_cast<unsigned>(m + (m > 2 ? -3 : 9)) + 2) / 5 + static_cast<unsigned>(d) - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return static_cast<long long>(era) * 146097 + doe - 719468 - calendar::kDateDay0;
}

// The date of a text in exactly the form "yyyy-mm-dd" or "yyyy-mm-dd hh:nn:ss" (also with "T"
// between; how SQLite's date functions write them), or nothing when the text has any other form;
// parseDate reads those. A valid date gives what parseDate gives for the same text; an invalid
// one (month 13, 30 February, hour 24, a year outside 100..9999) gives nothing too, so that
// parseDate refuses it in the same words.
static std::optional<double> isoDate(const unsigned char* p, size_t n) {
    if (n != 10 && n != 19) return std::nullopt;
    auto digit = [&](size_t i) { return static_cast<unsigned>(p[i]) - '0'; };
    auto twoDigits = [&](size_t i) -> int {
        const unsigned hi = digit(i), lo = digit(i + 1);
        return hi > 9 || lo > 9 ? -1 : static_cast<int>(hi * 10 + lo);
    };
    // "yyyy-mm-" read as one little-endian word: its dashes (bytes 4 and 7) checked and made
    // '0', then all eight bytes checked to be digits at once (a byte is one when its high half
    // is 3, and still is 3 after adding 6).
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    constexpr uint64_t kDashBytes = 0xFF0000FF00000000u, kDashes = 0x2D00002D00000000u;
    constexpr uint64_t kHighHalves = 0xF0F0F0F0F0F0F0F0u, kZeros = 0x3030303030303030u;
    if ((word & kDashBytes) != kDashes) return std::nullopt;
    word ^= kDashes ^ (kZeros & kDashBytes);
    if (((word & kHighHalves) | (((word + 0x0606060606060606u) & kHighHalves) >> 4)) !=
        0x3333333333333333u)
        return std::nullopt;
    // Each byte a digit 0..9; a byte times ten plus the next byte makes the pairs (no byte
    // exceeds 99, so nothing carries): the century at byte 0, the year at 2, the month at 5.
    const uint64_t digits = word - kZeros;
    const uint64_t pairs = digits * 10 + (digits >> 8);
    const int y = static_cast<int>(pairs & 0xFF) * 100 + static_cast<int>(pairs >> 16 & 0xFF);
    const int m = static_cast<int>(pairs >> 40 & 0xFF), d = twoDigits(8);
    if (m < 1 || m > 12 || d < 1 || y < 100 || d > daysInMonthOf(y, m)) return std::nullopt;
    if (n == 10) return static_cast<double>(dayNumber(y, m, d));
    if ((p[10] != ' ' && p[10] != 'T') || p[13] != ':' || p[16] != ':') return std::nullopt;
    const int h = twoDigits(11), mi = twoDigits(14), se = twoDigits(17);
    if (h < 0 || h > 23 || mi < 0 || mi > 59 || se < 0 || se > 59) return std::nullopt;
    return makeDate(y, m, d, h, mi, se).serial;
}

// (Inline in read and readRow: a static cursor's Open reads every value of every row here.)
inline bool SqliteQuery::readUsualValue(sqlite3_value* value, Column& dest, size_t destRow) const {
    switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER:
            if (dest.storage() == fieldtype::Storage::Int32) {
                const sqlite3_int64 v = sqlite3_value_int64(value);
                if (v < INT32_MIN || v > INT32_MAX) return false;
                dest.store(destRow, static_cast<int32_t>(v));
                return true;
            }
            if (dest.storage() == fieldtype::Storage::Int64) {
                dest.store(destRow, static_cast<int64_t>(sqlite3_value_int64(value)));
                return true;
            }
            return false;
        case SQLITE_FLOAT:
            if (dest.storage() != fieldtype::Storage::Double) return false;
            dest.store(destRow, sqlite3_value_double(value));
            return true;
        case SQLITE_TEXT: {
            if (dest.storage() == fieldtype::Storage::Text) {
                // Decoded straight into the column's text storage when it is well-formed UTF-8.
                const auto* u8 = sqlite3_value_text(value);
                if (!u8) return false;
                const auto n = static_cast<size_t>(sqlite3_value_bytes(value));
                return dest.writeText(
                    destRow, n, [&](char16_t* room) { return decodeWellFormedUtf8(u8, n, room); });
            }
            if (dest.storage() == fieldtype::Storage::Date) {
                const auto* u8 = sqlite3_value_text(value);
                if (!u8) return false;
                const auto date = isoDate(u8, static_cast<size_t>(sqlite3_value_bytes(value)));
                if (!date) return false;
                dest.store(destRow, *date);
                return true;
            }
            return false;
        }
        default:
            return false;
    }
}

void SqliteQuery::read(int column, int32_t type, Column& dest, size_t destRow) const {
    // One look-up of the column's value, then its parts straight from it: the column routines
    // would each look the column up again. The value is read on this connection's one thread.
    sqlite3_value* const value = sqlite3_column_value(stmt_, column);
    if (!readUsualValue(value, dest, destRow)) readAnyValue(value, column, type, dest, destRow);
}

void SqliteQuery::readRow(std::span<const int32_t> types, std::span<Column> columns,
                          size_t destRow) const {
    for (size_t i = 0; i < columns.size(); ++i) {
        const int column = static_cast<int>(i);
        sqlite3_value* const value = sqlite3_column_value(stmt_, column);
        if (!readUsualValue(value, columns[i], destRow))
            readAnyValue(value, column, types[i], columns[i], destRow);
    }
}

void SqliteQuery::readAnyValue(sqlite3_value* value, int column, int32_t type, Column& dest,
                               size_t destRow) const {
    const int kind = sqlite3_value_type(value);
    if (kind == SQLITE_NULL) {
        dest.setNull(destRow);
        return;
    }
    auto refuse = [&](const Text& shown) {
        providerError(u"The value " + shown + u" in row " + decimalText(rowNumber_) +
                      u" of field \"" + columnName(column) + u"\" does not fit its type " +
                      fieldtype::typeName(type));
    };
    // The UTF-8 SQLite holds is decoded here when it is well formed (half the cost of SQLite's
    // own conversion); anything else reads as SQLite converts it.
    auto sqliteUtf16 = [&] {
        const void* p = sqlite3_value_text16(value);
        const int bytes = sqlite3_value_bytes16(value);
        return Text(static_cast<const char16_t*>(p), static_cast<size_t>(bytes) / sizeof(char16_t));
    };
    auto textValue = [&] {
        const auto* u8 = sqlite3_value_text(value);
        if (u8) {
            const auto n = static_cast<size_t>(sqlite3_value_bytes(value));
            Text decoded(n, u'\0');
            if (auto units = decodeWellFormedUtf8(u8, n, decoded.data())) {
                decoded.resize(*units);
                return decoded;
            }
        }
        return sqliteUtf16();
    };
    if (kind == SQLITE_BLOB) refuse(u"(binary data)");

    // The value as a 64-bit whole number when it is one exactly, from whichever storage class.
    auto whole = [&]() -> std::optional<int64_t> {
        if (kind == SQLITE_INTEGER) return sqlite3_value_int64(value);
        if (kind == SQLITE_FLOAT) {
            double d = sqlite3_value_double(value);
            if (d == std::trunc(d) && d >= -9.2233720368547758e18 && d < 9.2233720368547758e18)
                return static_cast<int64_t>(d);
            return std::nullopt;
        }
        return wholeText(textValue());
    };
    auto shown = [&]() -> Text {
        if (kind == SQLITE_INTEGER) return decimalText(sqlite3_value_int64(value));
        if (kind == SQLITE_FLOAT) return plainText(sqlite3_value_double(value));
        Text quoted(1, u'"');
        quoted += textValue();
        quoted += u'"';
        return quoted;
    };

    switch (dest.storage()) {
        case fieldtype::Storage::Int32: {
            auto v = whole();
            if (!v || *v < INT32_MIN || *v > INT32_MAX) refuse(shown());
            dest.store(destRow, static_cast<int32_t>(*v));
            return;
        }
        case fieldtype::Storage::Int64: {
            auto v = whole();
            if (!v) refuse(shown());
            dest.store(destRow, *v);
            return;
        }
        case fieldtype::Storage::Double: {
            double d;
            if (kind == SQLITE_FLOAT) {
                d = sqlite3_value_double(value);
            } else if (kind == SQLITE_INTEGER) {
                sqlite3_int64 v = sqlite3_value_int64(value);
                d = static_cast<double>(v);
                if (v > (int64_t{1} << 53) || v < -(int64_t{1} << 53)) refuse(shown());
            } else {
                auto n = parseNumber(textValue());
                if (!n) refuse(shown());
                d = *n;
            }
            dest.store(destRow, d);
            return;
        }
        case fieldtype::Storage::Date: {
            if (kind != SQLITE_TEXT) refuse(shown());
            auto d = parseDate(textValue());
            if (!d) refuse(shown());
            dest.store(destRow, d->serial);
            return;
        }
        case fieldtype::Storage::Text:
            if (kind == SQLITE_TEXT) {
                dest.setText(destRow, sqliteUtf16());
            } else {
                dest.setText(destRow, shown());
            }
            return;
        default:
            // The provider maps columns to the storages above only.
            refuse(shown());
    }
}

}  // namespace zt::detail
