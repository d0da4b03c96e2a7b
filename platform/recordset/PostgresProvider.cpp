/*
 * Runs one query on a PostgreSQL server through libpq and delivers its rows one at a time into
 * typed columns. The connection text becomes checked keyword pairs and the "?" marks become
 * numbered parameters; the PostgresQuery constructor then connects, sends the query and waits for
 * its first result, so the columns are known before a row is asked for. After that the caller
 * alternates step(), which moves to the next row, with read(), which converts one value of that
 * row. The connection and the results are raw libpq objects owned by the query, and fail() frees
 * them before it raises.
 */
#include "platform/recordset/PostgresProvider.h"

#include <libpq-fe.h>

#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/automation/AutomationError.h"
#include "platform/automation/Conversions.h"
#include "platform/automation/ErrorCodes.h"
#include "platform/recordset/FieldType.h"

namespace zt::detail {

namespace {

// The source name carried by the errors raised here, so callers see them as errors of the record
// source.
const Text kSource = u"ADODB.Recordset";

// Server type identifiers (pg_type.oid), fixed by the server's catalogue.
enum : Oid {
    kBoolOid = 16,
    kByteaOid = 17,
    kInt8Oid = 20,
    kInt2Oid = 21,
    kInt4Oid = 23,
    kFloat4Oid = 700,
    kFloat8Oid = 701,
    kDateOid = 1082,
    kTimestampOid = 1114,
    kNumericOid = 1700,
};

[[noreturn]] void providerError(Text description) {
    raiseError(err::kProviderError, kSource, std::move(description));
}

// libpq's messages end with a line break and may run over several lines.
Text messageText(const char* message) {
    std::string m = message && *message ? message : "unknown error";
    while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
    for (char& c : m)
        if (c == '\n') c = ' ';
    return fromUtf8(m);
}

// Bytes from 0x80 up count as identifier characters, so names with letters outside ASCII stay
// whole in UTF-8. The cast matters: std::isalnum is undefined for a negative char.
bool identChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || c == '$' || u >= 0x80;
}

// Writes a parameter in the text form sent to the server; position counts from 1 and serves the
// error messages only. Empty and null give an empty string here, which is not an SQL null, so the
// constructor skips them before calling.
std::string parameterText(const Variant& p, int position) {
    switch (p.type()) {
        case VarType::Int16:
        case VarType::Int32:
        case VarType::Int64:
            return std::to_string(toInt64(p));
        case VarType::Bool:
            return p.boolean() ? "1" : "0";
        case VarType::Double: {
            const double d = p.dbl();
            if (!std::isfinite(d))
                providerError(u"Parameter " + decimalText(position) + u" is not a finite number");
            char buf[32];
            // to_chars writes the shortest text that reads back as the same double, whatever the
            // locale: 0.1 goes out as "0.1". That takes at most 24 characters, so the buffer
            // suffices and the result needs no check.
            auto r = std::to_chars(buf, buf + sizeof buf, d);
            return std::string(buf, r.ptr);
        }
        case VarType::Date:
        case VarType::Text:
            return toUtf8(plainText(p));
        case VarType::Object:
            raiseError(err::kTypeMismatch, kSource,
                       u"Parameter " + decimalText(position) +
                           u" is an object; parameters are plain values");
        case VarType::Empty:
        case VarType::Null:
            break;
    }
    return {};
}

// Significant digits of a decimal text ("-0012.3400" has 4), or -1 for a text that is no number.
int significantDigits(std::string_view t) {
    size_t i = !t.empty() && (t[0] == '-' || t[0] == '+') ? 1 : 0;
    std::string whole, fraction;
    bool point = false;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c >= '0' && c <= '9')
            (point ? fraction : whole) += c;
        else if (c == '.' && !point)
            point = true;
        else if (c == 'e' || c == 'E')
            break;
        else
            return -1;
    }
    if (whole.empty() && fraction.empty()) return -1;
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    const std::string all = whole + fraction;
    const size_t first = all.find_first_not_of('0');
    // A text of zeros only, such as "0.00", has no first nonzero digit and counts as one digit.
    return first == std::string::npos ? 1 : static_cast<int>(all.size() - first);
}

}  // namespace

// The first Provider key decides and later ones are not looked at. A text without "=" cannot hold
// a key, so it is turned away before any splitting.
bool namesPostgres(TextView connection) {
    if (connection.find(u'=') == TextView::npos) return false;
    for (auto& [key, value] : splitConnectionPairs(connection))
        if (isConnectionKey(key, {u"Provider"}))
            return toUpper(value).find(u"POSTGRE") != Text::npos;
    return false;
}

// Builds the list of libpq keywords from the connection text, refusing unknown keys so that a
// misspelt one is not silently dropped. Several spellings lead to one keyword: Host, Server and
// Data Source all become "host". The provider must be named and each Provider key must match,
// which is stricter than namesPostgres().
PostgresConnection parsePostgresConnection(TextView connection) {
    PostgresConnection conn;
    bool provider = false;
    for (auto& [key, value] : splitConnectionPairs(connection)) {
        if (isConnectionKey(key, {u"Provider"})) {
            if (toUpper(value).find(u"POSTGRE") == Text::npos)
                providerError(u"The provider \"" + value + u"\" is not PostgreSQL");
            provider = true;
            continue;
        }
        if (isConnectionKey(key, {u"Password", u"PWD"}))
            providerError(
                u"A connection text holds no password: the PostgreSQL provider takes it "
                u"from PGPASSWORD or libpq's password file");
        std::string name;
        if (isConnectionKey(key, {u"Host", u"Server", u"Data Source"})) {
            name = "host";
        } else if (isConnectionKey(key, {u"Port"})) {
            auto n = parseNumber(value);
            if (!n || *n < 1 || *n > 65535 || *n != std::trunc(*n))
                providerError(u"The port \"" + value + u"\" is not a whole number from 1 to 65535");
            name = "port";
        } else if (isConnectionKey(key, {u"Database", u"Initial Catalog"})) {
            name = "dbname";
        } else if (isConnectionKey(key, {u"User", u"User ID", u"UID"})) {
            name = "user";
        } else {
            providerError(u"Unknown connection key \"" + key + u"\"");
        }
        std::string v = toUtf8(value);
        // The value reaches libpq as a C string, which would end at the NUL and silently lose the
        // rest.
        if (v.find('\0') != std::string::npos)
            providerError(u"The connection value of \"" + key + u"\" holds a NUL character");
        // A repeated key is kept twice; libpq uses the last value given for a keyword.
        conn.params.emplace_back(std::move(name), std::move(v));
    }
    if (!provider) providerError(u"The connection text names no PostgreSQL provider");
    return conn;
}

// Rewrites "?" marks as $1, $2 and so on, and returns the new statement with the number of marks.
// "a = ? AND b = '?'" becomes "a = $1 AND b = '?'" with 1 mark, since quoted texts, quoted names,
// comments and dollar quotes are copied unchanged. Scanning bytes works because no byte of a
// multibyte UTF-8 character equals an ASCII one.
std::pair<std::string, int> numberParameterMarks(TextView sql) {
    const std::string in = toUtf8(sql);
    std::string out;
    out.reserve(in.size() + 16);
    int marks = 0;
    size_t i = 0;
    const size_t n = in.size();
    auto unclosed = [](const char16_t* what) -> void {
        providerError(Text(u"The query has an unclosed ") + what);
    };
    while (i < n) {
        const char c = in[i];
        const char next = i + 1 < n ? in[i + 1] : '\0';
        if (c == '\'' || c == '"') {
            // 'text' (E'text' takes backslash escapes) and "name"; a doubled quote stays inside.
            const bool escapes = c == '\'' && i > 0 && (in[i - 1] == 'E' || in[i - 1] == 'e') &&
                                 (i < 2 || !identChar(in[i - 2]));
            out += in[i++];
            for (;;) {
                if (i >= n) unclosed(c == '\'' ? u"quoted text" : u"quoted name");
                const char ch = in[i++];
                out += ch;
                // The byte after a backslash is copied without being examined, so the quote in
                // E'it\'s ?' does not end the text and the mark after it stays untouched.
                if (escapes && ch == '\\') {
                    if (i < n) out += in[i++];
                } else if (ch == c) {
                    if (i < n && in[i] == c) {
                        out += in[i++];
                    } else {
                        break;
                    }
                }
            }
        } else if (c == '-' && next == '-') {
            const size_t end = in.find('\n', i);
            // The line break itself is left for the next round; a comment on the last line runs to
            // the end of the text.
            const size_t stop = end == std::string::npos ? n : end;
            out.append(in, i, stop - i);
            i = stop;
        } else if (c == '/' && next == '*') {
            int depth = 0;
            do {
                if (i >= n) unclosed(u"comment");
                if (in[i] == '/' && i + 1 < n && in[i + 1] == '*') {
                    ++depth;
                    out += "/*";
                    i += 2;
                } else if (in[i] == '*' && i + 1 < n && in[i + 1] == '/') {
                    --depth;
                    out += "*/";
                    i += 2;
                } else {
                    out += in[i++];
                }
            } while (depth > 0);
        } else if (c == '$' && (i == 0 || !identChar(in[i - 1]))) {
            // A "$1" written by hand would collide with the numbers given out below.
            if (next >= '0' && next <= '9')
                providerError(u"The query writes a \"$" + Text(1, char16_t(next)) +
                              u"\" parameter; its parameter marks are \"?\"");
            size_t j = i + 1;
            while (j < n && identChar(in[j]) && in[j] != '$') ++j;
            if (j < n && in[j] == '$') {
                // A dollar quote: $tag$ ... $tag$, taken as it is.
                const std::string delimiter = in.substr(i, j - i + 1);
                // The search starts behind the opening delimiter, so "$$$$" is an empty text and
                // the opening is not taken for its own end.
                const size_t end = in.find(delimiter, j + 1);
                if (end == std::string::npos) unclosed(u"dollar quote");
                out.append(in, i, end + delimiter.size() - i);
                i = end + delimiter.size();
            } else {
                out += in[i++];
            }
        } else if (c == '?') {
            out += '$';
            out += std::to_string(++marks);
            ++i;
        } else {
            out += in[i++];
        }
    }
    return {std::move(out), marks};
}

PostgresQuery::PostgresQuery(const PostgresConnection& connection, TextView sql,
                             const std::vector<Variant>& parameters) {
    // The marks are counted before connecting, so a wrong number of parameters costs no
    // connection.
    auto [statement, marks] = numberParameterMarks(sql);
    if (static_cast<size_t>(marks) != parameters.size())
        providerError(u"The query has " + decimalText(marks) + u" parameter marks but " +
                      decimalText(static_cast<long long>(parameters.size())) +
                      u" parameters were given");
    // Sized once and never grown: values points into these strings, and a reallocation would leave
    // those pointers dangling.
    std::vector<std::string> texts(parameters.size());
    std::vector<const char*> values(parameters.size(), nullptr);
    for (size_t i = 0; i < parameters.size(); ++i) {
        const VarType t = parameters[i].type();
        // The pointer stays null, which is how libpq is told of an SQL null.
        if (t == VarType::Empty || t == VarType::Null) continue;
        texts[i] = parameterText(parameters[i], static_cast<int>(i) + 1);
        values[i] = texts[i].c_str();
    }

    // Keywords go to libpq one by one, never through a connection string a value could extend.
    std::vector<const char*> keys;
    std::vector<const char*> vals;
    for (const auto& [k, v] : connection.params) {
        keys.push_back(k.c_str());
        vals.push_back(v.c_str());
    }
    // Settings the rest relies on: fromUtf8() needs UTF-8 from the server, and dates are asked for
    // year first. parsePostgresConnection() produces none of these keywords, so a connection text
    // cannot override them.
    const std::pair<const char*, const char*> fixed[] = {
        {"client_encoding", "UTF8"},
        {"options", "-c DateStyle=ISO,YMD -c extra_float_digits=1"},
        {"application_name", "ZtADOControls"},
        {"connect_timeout", "10"},
    };
    for (const auto& [k, v] : fixed) {
        keys.push_back(k);
        vals.push_back(v);
    }
    // libpq finds the end of the list by its null keyword.
    keys.push_back(nullptr);
    vals.push_back(nullptr);
    // The final 0 turns off the expansion of dbname; otherwise a database name containing "="
    // would be read as a connection string of its own.
    conn_ = PQconnectdbParams(keys.data(), vals.data(), 0);
    if (!conn_) providerError(u"Cannot connect to the PostgreSQL server: out of memory");
    if (PQstatus(conn_) != CONNECTION_OK) fail(u"Cannot connect to the PostgreSQL server");

    // No parameter types are given, so the server infers them from the statement. The last 0 asks
    // for results as text, the form read() parses.
    if (!PQsendQueryParams(conn_, statement.c_str(), static_cast<int>(values.size()), nullptr,
                           values.data(), nullptr, nullptr, 0))
        fail(u"Cannot send the query");
    // libpq accepts this only after the query is sent and before its first result is fetched;
    // without it the whole result would be gathered in memory.
    if (!PQsetSingleRowMode(conn_)) fail(u"Cannot read the query row by row");

    pending_ = PQgetResult(conn_);
    const ExecStatusType status = pending_ ? PQresultStatus(pending_) : PGRES_FATAL_ERROR;
    if (status == PGRES_SINGLE_TUPLE) {
        // The first row has already arrived and waits in pending_ for the first step(). The column
        // descriptions are copied because that row is cleared later, while the columns must stay
        // readable throughout.
        meta_ = PQcopyResult(pending_, PG_COPYRES_ATTRS);
        if (!meta_) fail(u"Cannot read the query's columns");
    } else if (status == PGRES_TUPLES_OK) {
        // No rows at all: this result still describes the columns, so it moves to meta_, and
        // pending_ is emptied so that it is neither delivered as a row nor cleared twice.
        meta_ = pending_;
        pending_ = nullptr;
        finish();
    } else if (status == PGRES_COMMAND_OK) {
        fail(u"The source is a statement that returns no rows; a query returns rows");
    } else {
        fail(u"The query failed");
    }
    for (int i = 0; i < PQnfields(meta_); ++i)
        if (PQftype(meta_, i) == kByteaOid)
            fail(u"The field \"" + columnName(i) +
                 u"\" holds binary data (bytea), which record sources do not read");
}

PostgresQuery::~PostgresQuery() { release(); }

// May run more than once, as after fail() and again in the destructor: the pointers are nulled,
// and PQclear accepts null.
void PostgresQuery::release() {
    PQclear(row_);
    PQclear(pending_);
    PQclear(meta_);
    row_ = pending_ = meta_ = nullptr;
    if (conn_) {
        // A stream let go before its end: ask the server to stop sending the rest.
        if (!done_ && PQstatus(conn_) == CONNECTION_OK) {
            // The cancel request is a courtesy whose outcome is ignored, since the connection is
            // closed right after it.
            if (PGcancel* cancel = PQgetCancel(conn_)) {
                char ignored[256];
                PQcancel(cancel, ignored, sizeof ignored);
                PQfreeCancel(cancel);
            }
        }
        PQfinish(conn_);
        conn_ = nullptr;
    }
    done_ = true;
}

// Never returns to its caller. The message is composed first because its text lives in the result
// or connection that release() frees. Releasing here also covers the constructor, for which no
// destructor runs when it throws.
void PostgresQuery::fail(const Text& context) {
    const char* message = nullptr;
    if (pending_ && PQresultStatus(pending_) == PGRES_FATAL_ERROR)
        message = PQresultErrorMessage(pending_);
    else if (row_ && PQresultStatus(row_) == PGRES_FATAL_ERROR)
        message = PQresultErrorMessage(row_);
    Text text =
        context + u": " + messageText(message && *message ? message : PQerrorMessage(conn_));
    done_ = true;
    release();
    providerError(std::move(text));
}

void PostgresQuery::finish() {
    // The rest of the query's results, up to libpq's null; an error among them fails the query.
    while (PGresult* r = PQgetResult(conn_)) {
        const ExecStatusType status = PQresultStatus(r);
        if (status == PGRES_FATAL_ERROR) {
            PQclear(row_);
            // Handed to row_ so that fail() finds the server's message there and release() frees
            // it.
            row_ = r;
            fail(u"The query failed");
        }
        PQclear(r);
    }
    done_ = true;
}

// Frees the previous row before moving on, so pointers into it end here. The row fetched by the
// constructor comes first, then one result per call; false means the end, and further calls keep
// giving false.
bool PostgresQuery::step() {
    PQclear(row_);
    row_ = nullptr;
    if (pending_) {
        row_ = pending_;
        pending_ = nullptr;
        ++rowNumber_;
        return true;
    }
    if (done_) return false;
    row_ = PQgetResult(conn_);
    const ExecStatusType status = row_ ? PQresultStatus(row_) : PGRES_TUPLES_OK;
    if (status == PGRES_SINGLE_TUPLE) {
        ++rowNumber_;
        return true;
    }
    // In single-row mode a result without rows follows the last row; finish() then collects what
    // remains, so an error reported late still fails the query.
    if (status == PGRES_TUPLES_OK) {
        PQclear(row_);
        row_ = nullptr;
        finish();
        return false;
    }
    fail(u"The query failed");
}

int PostgresQuery::columnCount() const { return meta_ ? PQnfields(meta_) : 0; }

Text PostgresQuery::columnName(int column) const {
    const char* name = meta_ ? PQfname(meta_, column) : nullptr;
    return name ? fromUtf8(name) : u"Column" + decimalText(column);
}

// Two-byte integers widen to Integer and both float sizes to Double. Booleans arrive as the
// server's "t" or "f" text, and types not listed, such as a timestamp with time zone, also stay
// text.
int32_t PostgresQuery::fieldType(int column, bool) const {
    switch (PQftype(meta_, column)) {
        case kInt2Oid:
        case kInt4Oid:
            return fieldtype::kInteger;
        case kInt8Oid:
            return fieldtype::kBigInt;
        case kFloat4Oid:
        case kFloat8Oid:
        case kNumericOid:
            return fieldtype::kDouble;
        case kDateOid:
            return fieldtype::kDate;
        case kTimestampOid:
            return fieldtype::kDBTimeStamp;
        case kBoolOid:
        default:
            return fieldtype::kVarWChar;
    }
}

// Needs a row from a step() that returned true; row_ then holds exactly one row, hence the row
// index 0. A value that cannot be converted completely raises an error naming row and field
// instead of being stored rounded or cut.
void PostgresQuery::read(int column, int32_t type, Column& dest, size_t destRow) const {
    if (PQgetisnull(row_, 0, column)) {
        dest.setNull(destRow);
        return;
    }
    const char* value = PQgetvalue(row_, 0, column);
    const std::string_view text(value, static_cast<size_t>(PQgetlength(row_, 0, column)));
    auto refuse = [&]() {
        providerError(u"The value \"" + fromUtf8(text) + u"\" in row " + decimalText(rowNumber_) +
                      u" of field \"" + columnName(column) + u"\" does not fit its type " +
                      fieldtype::typeName(type));
    };
    switch (fieldtype::storageOf(type)) {
        case fieldtype::Storage::Int32:
        case fieldtype::Storage::Int64: {
            int64_t v = 0;
            auto r = std::from_chars(text.data(), text.data() + text.size(), v);
            // The whole text must be used up, so "12x" is refused and not read as 12.
            if (r.ec != std::errc() || r.ptr != text.data() + text.size() || text.empty()) refuse();
            if (fieldtype::storageOf(type) == fieldtype::Storage::Int32) {
                // Parsed as 64 bits first, so 3000000000 is seen as a number too large for an
                // Integer field.
                if (v < INT32_MIN || v > INT32_MAX) refuse();
                dest.store(destRow, static_cast<int32_t>(v));
            } else {
                dest.store(destRow, v);
            }
            return;
        }
        case fieldtype::Storage::Double: {
            if (PQftype(meta_, column) == kNumericOid) {
                const int digits = significantDigits(text);
                // A double keeps any decimal of up to 15 significant digits, so a longer numeric
                // is refused rather than rounded. "NaN" gives -1 and is refused as well.
                if (digits < 0 || digits > 15) refuse();
            }
            double d = 0;
            auto r = std::from_chars(text.data(), text.data() + text.size(), d);
            // from_chars also accepts "inf" and "nan", which a float column can hold; the last
            // test turns them away.
            if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(d))
                refuse();
            dest.store(destRow, d);
            return;
        }
        case fieldtype::Storage::Date: {
            auto d = parseDate(fromUtf8(text));
            if (!d) refuse();
            dest.store(destRow, d->serial);
            return;
        }
        case fieldtype::Storage::Text:
            dest.setText(destRow, fromUtf8(text));
            return;
        default:
            refuse();
    }
}

}  // namespace zt::detail
