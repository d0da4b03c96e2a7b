// The large-list benchmark: the control's whole road (fill from memory and from SQLite, sorts,
// RecordSource get, selection changes, the widget's paints) beside the Qt peers a desktop
// developer would use instead, and beside the limits (the cheapest way to make the same result),
// all in one run on the same deterministic data, with the ratio each target names.
//
//   build/bin/zt_perf_bench                 10,000 and 100,000 records, 3 rounds
//   build/bin/zt_perf_bench --full          also 1,000,000 records, 5 rounds
//   build/bin/zt_perf_bench --rows 1000000 --rounds 5
//   build/bin/zt_perf_bench --only <scenario> --rows N   one scenario, prints its peak memory
//                                            (bench/perf/peak-memory.sh runs each in turn)
//   build/bin/zt_perf_bench --only widget.times --rows N  the widget's figures alone
//   build/bin/zt_perf_bench --only fill.times --rows N    the fill from memory and the text
//                                                        limit alone, 5 rounds, with the ratio
//   build/bin/zt_perf_bench --only rs.times --rows N      the fill and RecordSource get after
//                                                        the four header clicks, 5 rounds
//
// Each round runs every scenario once; the ratios are taken inside a round and the table shows
// the median over the rounds. Times are wall-clock on one thread.

#include <QApplication>
#include <QDate>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QSortFilterProxyModel>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QStandardItemModel>
#include <QTreeWidget>
#include <malloc.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <time.h>
#include <unicode/coll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "controls/ZtRowlane.h"
#include "platform/automation/Conversions.h"
#include "platform/container/Form.h"
#include "platform/container/PropertyBag.h"
#include "platform/desktop/ListViewWidget.h"
#include "platform/desktop/RuntimeFolder.h"
#include "platform/desktop/QtText.h"
#include "platform/listview/ColumnHeaders.h"
#include "platform/listview/ListItems.h"
#include "platform/listview/ListView.h"
#include "platform/listview/ListViewEvents.h"
#include "platform/listview/ListViewInput.h"
#include "platform/recordset/Recordset.h"

using namespace zt;
using Clock = std::chrono::steady_clock;

namespace {

double msSince(Clock::time_point t0) {
    // The steady clock does not follow changes to the system time, so a duration cannot come out
    // negative.
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The process's processor time (user and system) in milliseconds: on a shared machine it leaves
// out the time spent waiting for a core.
double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    // For example, 2 s and 500,000,000 ns give 2500 ms.
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Page faults served without a disk read so far (fresh memory touched for the first time).
long minorFaults() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // The count runs from the start of the process, so a caller takes the difference of two
    // readings.
    return u.ru_minflt;
}

// ---- the data -------------------------------------------------------------------------------

const char16_t* const kCities[50] = {
    u"Amsterdam", u"Berlin",   u"Cairo",     u"Dublin",    u"Edinburgh", u"Florence", u"Geneva",
    u"Helsinki",  u"Istanbul", u"Jakarta",   u"Kyoto",     u"Lisbon",    u"Madrid",   u"Nairobi",
    u"Oslo",      u"Prague",   u"Quito",     u"Riga",      u"Seville",   u"Tallinn",  u"Utrecht",
    u"Valencia",  u"Warsaw",   u"Xiamen",    u"York",      u"Zagreb",    u"Athens",   u"Bergen",
    u"Chicago",   u"Denver",   u"Москва",    u"Киев",      u"Минск",     u"Казань",   u"Самара",
    u"Омск",      u"Пермь",    u"Уфа",       u"Томск",     u"Тверь",     u"Ярославль", u"Рязань",
    u"Örebro",    u"Zürich",   u"Kraków",    u"São Paulo", u"Málaga",    u"Besançon", u"Tromsø",
    u"Łódź"};

// Record i is spread over the vectors at index i, so they must all have the same length; size()
// looks at the keys only. A city is stored as its index in kCities, whose 50 entries fit a byte.
struct Data {
    std::vector<int32_t> key, count;
    std::vector<std::u16string> name;
    std::vector<uint8_t> city;
    std::vector<double> when;  // day serials
    size_t size() const { return key.size(); }
};

// Fixed seed: every run and every process sees the same records.
Data makeData(int32_t n) {
    // The size is part of the seed, so the 10,000 records are not the first 10,000 of the larger
    // set.
    std::mt19937_64 rng(20261218u + static_cast<uint64_t>(n));
    Data d;
    d.key.resize(static_cast<size_t>(n));
    // The keys are 1 to n, each used once, and are then shuffled so that the records do not arrive
    // in key order.
    std::iota(d.key.begin(), d.key.end(), 1);
    std::shuffle(d.key.begin(), d.key.end(), rng);
    // The dates are whole days from serial 2 to serial 44196, both ends included. The first of
    // them, 1900-01-01, is the date shown as an empty cell, so a large set can hold a few of
    // those.
    const double first = makeDate(1900, 1, 1).serial, last = makeDate(2020, 12, 31).serial;
    std::uniform_int_distribution<int> len(6, 12), letter(0, 25), city(0, 49);
    std::uniform_int_distribution<int32_t> count(0, 10000000);
    std::uniform_int_distribution<int64_t> day(static_cast<int64_t>(first),
                                               static_cast<int64_t>(last));
    for (int32_t i = 0; i < n; ++i) {
        // The generator is drawn from in a fixed order: length, letters, city, count, day. Moving
        // or adding a draw changes every record after it, and figures from before and after are
        // then no longer taken on the same data.
        std::u16string s(static_cast<size_t>(len(rng)), u'a');
        for (auto& c : s) c = static_cast<char16_t>(u'a' + letter(rng));
        s[0] = static_cast<char16_t>(s[0] - u'a' + u'A');
        d.name.push_back(std::move(s));
        d.city.push_back(static_cast<uint8_t>(city(rng)));
        d.count.push_back(count(rng));
        d.when.push_back(static_cast<double>(day(rng)));
    }
    return d;
}

std::shared_ptr<Recordset> toRecordset(const Data& d) {
    auto rs = Recordset::create();
    auto f = rs->fields();
    f->append(u"KEY", 3);
    f->append(u"fName", 8);
    f->append(u"fCity", 8);
    f->append(u"fCount", 3);
    f->append(u"fWhen", 7);
    rs->open();
    // The field handles are fetched once and used for all records, which saves five lookups a
    // record. The values set between addNew and update make up one record.
    auto key = f->item(0), name = f->item(1), city = f->item(2), count = f->item(3),
         when = f->item(4);
    for (size_t i = 0; i < d.size(); ++i) {
        rs->addNew();
        key->setValue(Variant(d.key[i]));
        name->setValue(Variant(Text(d.name[i])));
        city->setValue(Variant(Text(kCities[d.city[i]])));
        count->setValue(Variant(d.count[i]));
        when->setValue(Variant(Date{d.when[i]}));
        rs->update();
    }
    return rs;
}

// The civil date of a day serial (day 0 is 1899-12-30).
void civil(double serial, int& y, int& m, int& dd) {
    // Years are counted from 1 March, which puts the leap day at the very end of a year. Serial
    // 45356 gives z = 739255, and from there era 5, day 8770 of the era, year 24 of the era and
    // day 4 of that year: 2024-03-05.
    int64_t z = static_cast<int64_t>(serial) - 25569 + 719468;  // days from 0000-03-01
    // An era is 400 years, or 146097 days. Division in C++ rounds toward zero, so a negative z is
    // first moved down by 146096 to get the era below.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Taking out the leap days before dividing by 365 keeps the last days of a leap year from
    // being counted into the next year.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Five months from March on have 153 days, and the pattern repeats, so one linear formula
    // finds the month: 0 is March, 11 is February.
    const int64_t mp = (5 * doy + 2) / 153;
    dd = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February close the year that began in March, so they belong to the next civil
    // year. Serial 2 ends with year 299 of era 4 and month 1: 299 + 1600 + 1 = 1900.
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

std::string isoDate(double serial) {
    int y, m, dd;
    civil(serial, y, m, dd);
    char buf[16];
    // The zero padding gives fixed positions, as in 2024-03-05, and stepLimit reads year, month
    // and day from those positions.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, dd);
    return buf;
}

// Writes the records to a database file in the temporary folder and returns its path. The process
// id and the record count are in the name, so two runs at once or two sizes do not share a file.
// The caller deletes it.
std::string databaseOf(const Data& d) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("zt-perf-bench-" + std::to_string(::getpid()) + "-" +
                               std::to_string(d.size()) + ".db"))
                                 .string();
    // A file left by an earlier process with the same id would already hold table r, and CREATE
    // TABLE would then fail.
    std::filesystem::remove(path);
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    // The BEGIN at the end puts all the inserts into one transaction, closed by the COMMIT below;
    // otherwise each insert would be a transaction of its own. Journal and syncing are off because
    // the file is thrown away after the run.
    sqlite3_exec(db,
                 "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; CREATE TABLE r (KEY INTEGER,"
                 " fName TEXT, fCity TEXT, fCount INTEGER, fWhen DATE); BEGIN;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO r VALUES (?, ?, ?, ?, ?)", -1, &st, nullptr);
    for (size_t i = 0; i < d.size(); ++i) {
        const std::string name = toUtf8(Text(d.name[i])), city = toUtf8(Text(kCities[d.city[i]]));
        const std::string when = isoDate(d.when[i]);
        sqlite3_bind_int(st, 1, d.key[i]);
        // SQLITE_TRANSIENT has SQLite copy the text at once, so the binding does not depend on how
        // long the local string lives. The -1 means that the text runs up to its zero byte.
        sqlite3_bind_text(st, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, city.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 4, d.count[i]);
        sqlite3_bind_text(st, 5, when.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        // A statement that has been stepped must be reset before new values can be bound to it.
        sqlite3_reset(st);
    }
    // The statement goes before the connection, because sqlite3_close refuses to close while a
    // statement is still open.
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return path;
}

// The column order matters: stepLimit reads columns 1 to 4 by number. The same query serves the
// step loop, the Qt query model and the control's own record source, so all three read the same
// rows.
const char* const kQuery = "SELECT KEY, fName, fCity, fCount, fWhen FROM r";

// ---- the limits ------------------------------------------------------------------------------

using TextRows = std::vector<std::array<std::u16string, 4>>;

const char16_t* const kMonths[12] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                     u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};

// "d mmm yyyy", and "" for the empty date 1900-01-01, as the column shows it.
void dateText(int y, int m, int dd, std::u16string& out) {
    // Clearing first makes the early return leave an empty text, whatever the string held before.
    out.clear();
    if (y == 1900 && m == 1 && dd == 1) return;
    // The longest text, such as 31 Dec 2020, takes 11 units.
    char16_t buf[16];
    size_t n = 0;
    // The day has no leading zero: 5 is written as 5 and 15 as 15.
    if (dd >= 10) buf[n++] = static_cast<char16_t>(u'0' + dd / 10);
    buf[n++] = static_cast<char16_t>(u'0' + dd % 10);
    buf[n++] = u' ';
    for (int i = 0; i < 3; ++i) buf[n++] = kMonths[m - 1][i];
    buf[n++] = u' ';
    // Writes four digits from the left: 2024 gives 2, 0, 2 and 4 for the divisors 1000, 100, 10
    // and 1.
    for (int div = 1000; div > 0; div /= 10) buf[n++] = static_cast<char16_t>(u'0' + y / div % 10);
    out.assign(buf, n);
}

void decimal(int64_t v, std::u16string& out) {
    char buf[24];
    // The longest 64-bit number takes 20 characters with its sign, so the conversion cannot run
    // out of room and its error code is not looked at.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    // Digits and the minus sign have the same codes in UTF-16, so each char can simply be widened.
    out.assign(buf, r.ptr);
}

// Each shown cell's text made once, into rows of std::u16string.
size_t textLimit(const Data& d) {
    // All rows are allocated at once because the number is known. They are freed before the
    // function returns, so a caller's timing counts making the texts and also giving them back.
    TextRows rows(d.size());
    for (size_t i = 0; i < d.size(); ++i) {
        auto& row = rows[i];
        // The names and cities are copied, not pointed to, so that each row owns its four texts.
        row[0] = d.name[i];
        row[1] = kCities[d.city[i]];
        decimal(d.count[i], row[2]);
        int y, m, dd;
        civil(d.when[i], y, m, dd);
        dateText(y, m, dd, row[3]);
    }
    return rows.size();
}

// Trusts its input (SQLite holds well-formed UTF-8 here); UTF-16 never takes more units than
// UTF-8 takes bytes, so the text is decoded in place and cut to length.
void fromUtf8Bytes(const unsigned char* p, int bytes, std::u16string& out) {
    out.resize(static_cast<size_t>(bytes));
    char16_t* o = out.data();
    for (int i = 0; i < bytes;) {
        uint32_t c = p[i];
        // The first byte tells how many more belong to the character: none below 0x80, one below
        // 0xE0, two below 0xF0, otherwise three.
        int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        // Strips the length marker from the first byte. For the bytes C3 A9, C3 leaves 3, and the
        // loop then adds the low six bits of A9 to give E9, the letter é.
        if (extra) c &= (0x3Fu >> extra);
        // The second condition keeps a character cut off at the end of the text from reading past
        // the last byte.
        for (int k = 1; k <= extra && i + k < bytes; ++k) c = (c << 6) | (p[i + k] & 0x3Fu);
        i += extra + 1;
        if (c >= 0x10000) {
            // Characters above 0xFFFF take two units: 0x1F600 less 0x10000 is 0xF600, which splits
            // into D83D and DE00.
            c -= 0x10000;
            *o++ = static_cast<char16_t>(0xD800 + (c >> 10));
            *o++ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            *o++ = static_cast<char16_t>(c);
        }
    }
    out.resize(static_cast<size_t>(o - out.data()));
}

// A sqlite3_step loop making the same texts.
size_t stepLimit(const std::string& path) {
    sqlite3* db = nullptr;
    // One thread: no mutexes (as the record source opens its databases).
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, kQuery, -1, &st, nullptr);
    TextRows rows;
    // Each column's value is looked up once and its parts read from it (the column routines
    // would look it up again for each part).
    auto text = [&](int column, std::u16string& out) {
        sqlite3_value* v = sqlite3_column_value(st, column);
        // The text is asked for before the length: the call may convert the value, and the length
        // must be that of the converted text. The pointer holds only until the statement moves on,
        // so the text is decoded right away.
        const unsigned char* p = sqlite3_value_text(v);
        fromUtf8Bytes(p, sqlite3_value_bytes(v), out);
    };
    while (sqlite3_step(st) == SQLITE_ROW) {
        // The number of rows is not known before the last step, so the vector grows as it goes.
        // Growing moves the rows, so this reference is good only until the next row is added.
        auto& row = rows.emplace_back();
        text(1, row[0]);
        text(2, row[1]);
        decimal(sqlite3_column_int(st, 3), row[2]);
        const char* w = reinterpret_cast<const char*>(sqlite3_column_text(st, 4));
        int y = 0, m = 0, dd = 0;
        // The three calls read characters 0 to 3, 5 to 6 and 8 to 9 of a date such as 2024-03-05;
        // the end pointers stop each number before the dash.
        std::from_chars(w, w + 4, y);
        std::from_chars(w + 5, w + 7, m);
        std::from_chars(w + 8, w + 10, dd);
        dateText(y, m, dd, row[3]);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows.size();
}

// Sorts row numbers by the counts they point to and leaves the data itself in place. Filling the
// index is outside the timing. Rows with equal counts may end in any order.
double intSortLimit(const Data& d) {
    std::vector<uint32_t> idx(d.size());
    std::iota(idx.begin(), idx.end(), 0u);
    auto t0 = Clock::now();
    std::sort(idx.begin(), idx.end(),
              [&](uint32_t a, uint32_t b) { return d.count[a] < d.count[b]; });
    return msSince(t0);
}

// ICU sort keys of the names (root collation, secondary strength, as the list view's text sort),
// made and then sorted by.
double textSortLimit(const Data& d) {
    // The clock covers opening the collator, making the keys and sorting, where intSortLimit times
    // its sort alone.
    auto t0 = Clock::now();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> coll(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    coll->setStrength(icu::Collator::SECONDARY);
    // All keys lie one after another in a single string, which saves an allocation per name. Only
    // offsets are kept while it grows, since a pointer would be lost when the string moves. The
    // offsets are 32 bits wide, so the keys together must stay below 4 GiB.
    std::string keys;
    std::vector<uint32_t> start(d.size() + 1);
    // Enough for the names of makeData, which are 6 to 12 plain letters; longer texts would need
    // the length that getSortKey returns to be checked.
    uint8_t buf[256];
    for (size_t i = 0; i < d.size(); ++i) {
        start[i] = static_cast<uint32_t>(keys.size());
        const int32_t len = coll->getSortKey(reinterpret_cast<const UChar*>(d.name[i].data()),
                                             static_cast<int32_t>(d.name[i].size()), buf, sizeof buf);
        // The length includes the closing zero byte. It must be kept, because strcmp finds the end
        // of each key by it.
        keys.append(reinterpret_cast<const char*>(buf), static_cast<size_t>(len));
    }
    start[d.size()] = static_cast<uint32_t>(keys.size());
    std::vector<uint32_t> idx(d.size());
    std::iota(idx.begin(), idx.end(), 0u);
    std::sort(idx.begin(), idx.end(), [&](uint32_t a, uint32_t b) {
        // A sort key has no zero byte before its end, so comparing the bytes gives the collation
        // order.
        return std::strcmp(keys.data() + start[a], keys.data() + start[b]) < 0;
    });
    return msSince(t0);
}

// ---- the Qt peers ------------------------------------------------------------------------------

QString qDateText(double serial) {
    int y, m, dd;
    civil(serial, y, m, dd);
    // The same rule as in dateText, so the Qt peers show the same empty cells as the control and
    // the text limit.
    if (y == 1900 && m == 1 && dd == 1) return {};
    // The C locale gives English month names whatever the machine's language. In Qt's pattern the
    // month is MMM; small m stands for minutes.
    return QLocale::c().toString(QDate(y, m, dd), QStringLiteral("d MMM yyyy"));
}

std::unique_ptr<QStandardItemModel> standardModel(const Data& d) {
    auto model = std::make_unique<QStandardItemModel>(0, 4);
    for (size_t i = 0; i < d.size(); ++i) {
        QList<QStandardItem*> row;
        auto* name = new QStandardItem(toQString(d.name[i]));
        // The name cell carries the record's key as its user value, not the name, so a sort of
        // this column by value would order by key.
        name->setData(d.key[i], Qt::UserRole);
        auto* city = new QStandardItem(toQString(kCities[d.city[i]]));
        city->setData(toQString(kCities[d.city[i]]), Qt::UserRole);
        auto* count = new QStandardItem(QString::number(d.count[i]));
        // The number is kept beside its text so that the proxy can compare numbers: as text, 10
        // would come before 9.
        count->setData(d.count[i], Qt::UserRole);
        auto* when = new QStandardItem(qDateText(d.when[i]));
        when->setData(d.when[i], Qt::UserRole);
        row << name << city << count << when;
        // The model takes ownership of the four items, which is why nothing here deletes them.
        model->appendRow(row);
    }
    return model;
}

std::unique_ptr<QTreeWidget> treeWidget(const Data& d) {
    auto tree = std::make_unique<QTreeWidget>();
    tree->setColumnCount(4);
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(d.size()));
    for (size_t i = 0; i < d.size(); ++i)
        items.append(new QTreeWidgetItem(
            QStringList{toQString(d.name[i]), toQString(kCities[d.city[i]]),
                        QString::number(d.count[i]), qDateText(d.when[i])}));
    // One call adds all the items and hands them to the tree, which deletes them with itself.
    tree->addTopLevelItems(items);
    return tree;
}

double proxySort(QStandardItemModel& model, int column, bool byValue) {
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    // By value, the proxy compares the numbers stored under the user role. By text, it compares
    // the shown strings by the rules of the current locale.
    if (byValue)
        proxy.setSortRole(Qt::UserRole);
    else
        proxy.setSortLocaleAware(true);
    // The clock starts once the proxy is connected and set up, so only the sort itself is counted.
    auto t0 = Clock::now();
    proxy.sort(column);
    return msSince(t0);
}

double queryModel(const std::string& path) {
    auto t0 = Clock::now();
    // Declared outside the block so that the figure outlives the connection, the query and the
    // model.
    double ms = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peer"));
        db.setDatabaseName(QString::fromStdString(path));
        db.open();
        QSqlQueryModel model;
        model.setQuery(QSqlQuery(QString::fromLatin1(kQuery), db));
        while (model.canFetchMore()) model.fetchMore();
        // The row count covers only what has been fetched, which is why the loop above goes on
        // until the model has no more to fetch.
        if (model.rowCount() <= 0) std::fprintf(stderr, "QSqlQueryModel read no rows\n");
        ms = msSince(t0);
        db.close();
    }
    // Qt wants every database and query object of a connection gone before it is removed, hence
    // the block above. Removing it frees the name peer for the next round.
    QSqlDatabase::removeDatabase(QStringLiteral("peer"));
    return ms;
}

// ---- the control ---------------------------------------------------------------------------------

// A run-time form with a list view of four columns (the date column formatted "d mmm yyyy") and
// a ZtRowlane bound to it, key field KEY.
struct Host {
    Host() : form(u"frmBench", UserMode::Run) {
        list = ListView::create();
        list->setView(kViewReport);
        auto h = list->columnHeaders();
        h->add(u"Name", u"fName");
        h->add(u"City", u"fCity");
        h->add(u"Count", u"fCount");
        h->add(u"When", u"fWhen")->setTag(Variant(u"d mmm yyyy"));
        // The list goes on the form before the control, whose property bag refers to it by the
        // name ListView1.
        form.addControl(list, u"ListView1");
        ctl = ZtRowlane::create();
        PropertyBag bag;
        bag.set(u"DstListView", Variant(u"ListView1"));
        form.addControl(ctl, u"ZtRowlane1", &bag);
    }
    ~Host() { form.destroy(); }
    // The handle comes in by value, so whatever setRecordSource does to its argument, the caller's
    // handle stays as it was and can be used for the next fill.
    double fill(RecordsetRef rs) {
        auto t0 = Clock::now();
        ctl->setRecordSource(rs);
        return msSince(t0);
    }
    Form form;
    std::shared_ptr<ListView> list;
    std::shared_ptr<ZtRowlane> ctl;
};

// The callers pass cursor 0 for forward-only and 3 for static.
RecordsetRef openSql(const std::string& path, int32_t cursor) {
    auto rs = Recordset::create();
    rs->open(Variant(fromUtf8(kQuery)), Variant(fromUtf8(path)), cursor);
    return rs;
}

double timeClickHeader(ListView& list, int32_t column) {
    auto t0 = Clock::now();
    // Columns count from 1 here: 1 is the name, 3 the count and 4 the date.
    list.input().clickHeader(column);
    return msSince(t0);
}

// The widget off-screen, shown at a desktop size.
std::unique_ptr<ListViewWidget> makeWidget(const std::shared_ptr<ListView>& list) {
    auto w = std::make_unique<ListViewWidget>(list);
    // The size decides how many rows are in view, and so how much each paint draws and how far
    // PageDown goes. Another size gives figures that cannot be compared with earlier ones.
    w->resize(800, 600);
    return w;
}

double paint(ListViewWidget& w) {
    auto t0 = Clock::now();
    // grab draws into a pixmap before it returns, so the time covers a complete paint and no event
    // loop has to run.
    QPixmap p = w.grab();
    if (p.isNull()) std::fprintf(stderr, "the widget painted nothing\n");
    return msSince(t0);
}

// Takes its own copy because sorting reorders it. An even count gives the mean of the middle two:
// 1, 2, 4, 9 give 3. No values give 0.
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double sendKey(ListViewWidget& w, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    auto t0 = Clock::now();
    // sendEvent returns when the handler is done. A repaint that the handler only asks for waits
    // in the event queue and is not in this time.
    QApplication::sendEvent(&w, &press);
    return msSince(t0);
}

double sendClick(ListViewWidget& w, QPoint at) {
    // The event goes to the viewport, so the point is in viewport coordinates, as rowRect gives
    // it.
    QMouseEvent press(QEvent::MouseButtonPress, at, w.viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w.viewport()->mapToGlobal(at),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    auto t0 = Clock::now();
    QApplication::sendEvent(w.viewport(), &press);
    const double ms = msSince(t0);
    // The release is sent after the time is taken: it is not part of the figure, but the next
    // press must find the button up.
    QApplication::sendEvent(w.viewport(), &release);
    return ms;
}

// ---- one round -----------------------------------------------------------------------------------

struct Inputs {
    // Made once for each size and used by all its rounds. The file behind db is deleted by whoever
    // made this, not by a destructor.
    Data data;
    RecordsetRef records;
    std::string db;
};

using Figures = std::map<std::string, double>;

// A widget made over a list that is already filled: its first paint, selection changes at the
// end of the list, PageDown, and a header click round trip.
void widgetFigures(const Inputs& in, Figures& f) {
    {
        // A widget made over a list that is already filled: to its first paint.
        Host host;
        host.fill(in.records);
        // The counter keeps rising, so each figure below is the difference between two readings of
        // it.
        const uint64_t reads0 = host.list->rowReadCount();
        // Started before the widget exists: the figure covers making it, showing it and painting
        // it, but not the fill.
        auto t0 = Clock::now();
        auto w = makeWidget(host.list);
        w->show();
        paint(*w);
        f["widget.first_paint"] = msSince(t0);
        f["reads.first_paint"] = static_cast<double>(host.list->rowReadCount() - reads0);

        // Selection changes at the end of the list, in the handler (the paint is not counted).
        sendKey(*w, Qt::Key_End);
        // Painting here settles the view at the end of the list, so the first measured key does
        // not carry the scrolling there.
        paint(*w);
        std::vector<double> keys, clicks, pages;
        uint64_t r0 = host.list->rowReadCount();
        for (int i = 0; i < 9; ++i) {
            // From the last row the selection goes up one, down one and so on, ending on the row
            // before the last. Each key changes the selection, but the view stays at the end.
            keys.push_back(sendKey(*w, i % 2 ? Qt::Key_Down : Qt::Key_Up));
            paint(*w);
        }
        f["reads.key"] = static_cast<double>(host.list->rowReadCount() - r0) / 9;
        // Rows count from 0 here. The two rectangles are taken while the view stands at the end,
        // and they need a list of three rows or more.
        const int last = host.list->rowCount() - 1;
        const QRect r1 = w->rowRect(last - 1), r2 = w->rowRect(last - 2);
        r0 = host.list->rowReadCount();
        for (int i = 0; i < 9; ++i) {
            // The keys left the selection on row last - 1, so the first click goes to last - 2.
            // From there the rows alternate, and no click lands on a row already selected.
            clicks.push_back(sendClick(*w, (i % 2 ? r1 : r2).center()));
            paint(*w);
        }
        f["reads.click"] = static_cast<double>(host.list->rowReadCount() - r0) / 9;
        f["select.key"] = median(keys);
        f["select.click"] = median(clicks);
        // Back to the top, so that the nine pages down have rows to move through.
        sendKey(*w, Qt::Key_Home);
        paint(*w);
        r0 = host.list->rowReadCount();
        for (int i = 0; i < 9; ++i) {
            pages.push_back(sendKey(*w, Qt::Key_PageDown));
            paint(*w);
        }
        f["reads.pagedown"] = static_cast<double>(host.list->rowReadCount() - r0) / 9;
        f["widget.pagedown"] = median(pages);

        // A header click round trip: the press on the header to the paint of the sorted list.
        const QPoint at(w->header()->sectionViewportPosition(2) + 10, w->header()->height() / 2);
        // Qt counts header sections from 0, so section 2 is the count column, the one clickHeader
        // calls 3. The point lies 10 pixels inside it.
        t0 = Clock::now();
        QMouseEvent press(QEvent::MouseButtonPress, at, w->header()->viewport()->mapToGlobal(at),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at,
                            w->header()->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        // Press and release are both inside the timing, since a click is complete only with its
        // release.
        QApplication::sendEvent(w->header()->viewport(), &press);
        QApplication::sendEvent(w->header()->viewport(), &release);
        paint(*w);
        f["widget.header_click"] = msSince(t0);
        // Checks the first two rows only, and by number, because as text 10000 would come before
        // 9. A failure is reported on the error stream and the round goes on.
        if (host.list->rowCount() > 1 &&
            toInt32(Variant(host.list->cellText(0, 2))) > toInt32(Variant(host.list->cellText(1, 2))))
            std::fprintf(stderr, "the header click did not sort\n");
    }
}

// Runs every scenario once and writes its figure under the key that the table looks up. Each block
// ends before the next begins, so a list or model is gone before the next is timed.
void runRound(Inputs& in, Figures& f) {
    const Data& d = in.data;
    {
        auto t0 = Clock::now();
        textLimit(d);
        f["limit.text"] = msSince(t0);
        t0 = Clock::now();
        stepLimit(in.db);
        f["limit.step"] = msSince(t0);
        f["limit.sort_int"] = intSortLimit(d);
        f["limit.sort_keys"] = textSortLimit(d);
    }
    {
        Host host;
        f["fill.memory"] = host.fill(in.records);
        // The order of the clicks gives the figures their meaning: the first sorts by name, and
        // the second, on the same column, only reverses. A click on another column in between
        // would turn sort.reverse into a full sort.
        f["sort.text"] = timeClickHeader(*host.list, 1);
        f["sort.reverse"] = timeClickHeader(*host.list, 1);
        f["sort.int"] = timeClickHeader(*host.list, 3);
        f["sort.date"] = timeClickHeader(*host.list, 4);
        auto t0 = Clock::now();
        // Read after four header clicks, so the list is in date order by then. The result is still
        // held when the time is taken, so freeing it is not counted.
        RecordsetRef got = host.ctl->recordSource();
        f["rs.get"] = msSince(t0);
    }
    // From SQLite the open is counted with the fill: a static cursor reads every row in Open,
    // and the step-loop limit and QSqlQueryModel both start from the query text too.
    auto fillFromSql = [&](int32_t cursor) {
        Host host;
        auto t0 = Clock::now();
        RecordsetRef rs = openSql(in.db, cursor);
        host.ctl->setRecordSource(rs);
        // The time is taken before the record source and the host are torn down, so only the open
        // and the fill count.
        return msSince(t0);
    };
    f["fill.sqlite_fo"] = fillFromSql(0);
    f["fill.sqlite_static"] = fillFromSql(3);
    f["peer.sqlquerymodel"] = queryModel(in.db);
    {
        auto t0 = Clock::now();
        auto model = standardModel(d);
        f["peer.standarditem"] = msSince(t0);
        // The models count columns from 0, so 2 and 0 here are the columns that the header clicks
        // call 3 and 1.
        f["peer.proxy_int"] = proxySort(*model, 2, true);
        f["peer.proxy_text"] = proxySort(*model, 0, false);
    }
    {
        auto t0 = Clock::now();
        auto tree = treeWidget(d);
        f["peer.treewidget"] = msSince(t0);
    }
    widgetFigures(in, f);
    {
        // Assigning the records to a list a widget already shows: to the first paint after it.
        Host host;
        auto w = makeWidget(host.list);
        w->show();
        // The empty list is painted first, so the figure below is that of a widget already on show
        // and not of making one.
        paint(*w);
        const uint64_t reads0 = host.list->rowReadCount();
        auto t0 = Clock::now();
        // The time fill returns is not used; the clock started above runs on through the paint.
        host.fill(in.records);
        paint(*w);
        f["widget.assign_paint"] = msSince(t0);
        f["reads.assign"] = static_cast<double>(host.list->rowReadCount() - reads0);
    }
}

// One row of the printed table. The keys must be among the figures that every round fills in,
// since the table reads them with at(), which throws on an unknown key.
struct Line {
    const char* what;
    const char* key;
    const char* over;    // ratio key (nullptr: no ratio)
    bool inverse;        // ratio is over / key
    const char* target;  // text of the target
    // Empty when the line has no limit to meet; the table then prints no verdict.
    std::function<bool(double ms, double ratio)> met;
};

const std::vector<Line>& lines() {
    // The lines are printed in this order, and two leading spaces set a comparison under the line
    // it belongs to. The target's text and its test are separate, so a new limit must be changed
    // in both.
    static const std::vector<Line> all = {
        {"limit: texts into rows of u16string", "limit.text", nullptr, false, "", {}},
        {"limit: sqlite3_step loop making texts", "limit.step", nullptr, false, "", {}},
        {"limit: std::sort of indices by int", "limit.sort_int", nullptr, false, "", {}},
        {"limit: ICU sort keys + std::sort", "limit.sort_keys", nullptr, false, "", {}},
        {"fill from memory", "fill.memory", "limit.text", false, "<= 2x text limit",
         [](double, double r) { return r <= 2; }},
        {"  vs QStandardItemModel row by row", "peer.standarditem", "fill.memory", true,
         "(peer / fill)", {}},
        {"  vs QTreeWidget in bulk", "peer.treewidget", "fill.memory", true, "(peer / fill)", {}},
        {"fill from SQLite, forward-only", "fill.sqlite_fo", "limit.step", false,
         "<= 1.5x step limit", [](double, double r) { return r <= 1.5; }},
        {"fill from SQLite, static", "fill.sqlite_static", "limit.step", false,
         "<= 1.5x step limit", [](double, double r) { return r <= 1.5; }},
        {"  QSqlQueryModel fetching all rows", "peer.sqlquerymodel", "fill.sqlite_fo", true,
         "> 1 (peer / fill)", [](double, double r) { return r > 1; }},
        {"text sort (header click)", "sort.text", "limit.sort_keys", false, "(x sort-key limit)",
         {}},
        {"  QSortFilterProxyModel locale text", "peer.proxy_text", "sort.text", true,
         "(peer / sort)", {}},
        {"reversal (second click)", "sort.reverse", "fill.memory", false, "(x fill)", {}},
        {"int sort (header click)", "sort.int", "fill.memory", false, "<= 1x fill",
         [](double, double r) { return r <= 1; }},
        {"  QSortFilterProxyModel int", "peer.proxy_int", "sort.int", true, ">= 10 (peer / sort)",
         [](double, double r) { return r >= 10; }},
        {"  vs std::sort limit", "sort.int", "limit.sort_int", false, "(x limit)", {}},
        {"date sort (header click)", "sort.date", "fill.memory", false, "<= 1x fill",
         [](double, double r) { return r <= 1; }},
        {"RecordSource get", "rs.get", "fill.memory", false, "<= 0.5x fill",
         [](double, double r) { return r <= 0.5; }},
        {"widget: first paint over a filled list", "widget.first_paint", nullptr, false, "<= 50 ms",
         [](double ms, double) { return ms <= 50; }},
        {"widget: assignment to its first paint", "widget.assign_paint", "fill.memory", false,
         "(x fill)", {}},
        {"widget: selection by key, end of list", "select.key", nullptr, false, "<= 1 ms",
         [](double ms, double) { return ms <= 1; }},
        {"widget: selection by click, end of list", "select.click", nullptr, false, "<= 1 ms",
         [](double ms, double) { return ms <= 1; }},
        {"widget: PageDown in the handler", "widget.pagedown", nullptr, false, "<= 1 ms",
         [](double ms, double) { return ms <= 1; }},
        {"widget: header click to its paint", "widget.header_click", "fill.memory", false,
         "(x fill)", {}},
    };
    return all;
}

void printTable(int32_t n, const std::vector<Figures>& rounds) {
    // Takes one number from each round and returns the median of them. For ratios this differs
    // from dividing two medians: fills of 100, 200 and 150 over limits of 50, 200 and 50 give
    // ratios 2, 1 and 3, median 2, while the medians 150 and 50 would give 3.
    auto med = [&](const std::function<double(const Figures&)>& of) {
        std::vector<double> v;
        for (const auto& r : rounds) v.push_back(of(r));
        return median(v);
    };
    std::printf("\n== %d records, median of %zu rounds ==\n", n, rounds.size());
    std::printf("%-42s %11s %9s  %-22s %s\n", "scenario", "ms", "ratio", "target", "");
    for (const Line& l : lines()) {
        const double ms = med([&](const Figures& f) { return f.at(l.key); });
        double ratio = 0;
        if (l.over)
            ratio = med([&](const Figures& f) {
                return l.inverse ? f.at(l.key) / f.at(l.over) : f.at(l.key) / f.at(l.over);
            });
        char ratioText[32] = "";
        if (l.over) std::snprintf(ratioText, sizeof ratioText, "%.2f", ratio);
        // The test sees the unrounded values, so a ratio of 2.004 prints as 2.00 and still misses
        // a limit of 2.
        const char* verdict = l.met ? (l.met(ms, ratio) ? "met" : "MISSED") : "";
        std::printf("%-42s %11.2f %9s  %-22s %s\n", l.what, ms, ratioText, l.target, verdict);
    }
    std::printf("list view reader calls: first paint %.0f, after assignment %.0f, per key %.1f, "
                "per click %.1f, per PageDown %.1f (each with its paint)\n",
                med([](const Figures& f) { return f.at("reads.first_paint"); }),
                med([](const Figures& f) { return f.at("reads.assign"); }),
                med([](const Figures& f) { return f.at("reads.key"); }),
                med([](const Figures& f) { return f.at("reads.click"); }),
                med([](const Figures& f) { return f.at("reads.pagedown"); }));
}

// ---- peak memory of one scenario -------------------------------------------------------------------

long statusKb(const char* field) {
    // Linux lists one value a line, the name with its colon first, then blanks, the number and kB.
    // The callers pass the colon too; stol skips the blanks and stops at the unit. The result is
    // -1 when no line starts with the name.
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t len = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, len, field) == 0) return std::stol(line.substr(len + 1));
    return -1;
}

// Runs one scenario in a process of its own, so that its peak memory is not hidden under that of
// another. The three .times scenarios print times only and return early.
int runOnly(const std::string& scenario, int32_t n) {
    Inputs in;
    in.data = makeData(n);
    // rfind with position 0 tests whether the name starts with the prefix.
    const bool sql = scenario.rfind("sqlite", 0) == 0 || scenario == "peer.sqlquerymodel" ||
                     scenario == "limit.step";
    // These work from the plain data, so it is kept for them; fill.times needs it for the text
    // limit.
    const bool qt = (scenario.rfind("peer.", 0) == 0 && !sql) || scenario == "fill.times";
    if (sql) in.db = databaseOf(in.data);
    if (!sql && !qt && scenario != "none") in.records = toRecordset(in.data);
    // The plain data is dropped once the records or the database are made, so it does not sit in
    // the memory figures of a scenario that never reads it.
    if (!qt) in.data = Data();
    // Gives freed heap memory back to the system. Otherwise the scenario could reuse what the
    // preparation left behind, and its growth would look smaller than it is.
    malloc_trim(0);
    const long before = statusKb("VmRSS:");
    {
        std::ofstream("/proc/self/clear_refs") << "5";  // the peak from here on
    }
    if (scenario == "fill.times") {
        // The fill's figure and its limit alone, in turns, median of 5 rounds; the ratio as the
        // table takes it, inside each round.
        in.records = toRecordset(in.data);
        std::vector<double> limit, fill, ratio;
        for (int round = 0; round < 5; ++round) {
            auto t0 = Clock::now();
            textLimit(in.data);
            limit.push_back(msSince(t0));
            // A new host each round, so every fill starts with an empty list.
            Host host;
            fill.push_back(host.fill(in.records));
            ratio.push_back(fill.back() / limit.back());
        }
        // (The first round's fill is the one that takes its memory fresh from the system.)
        std::printf("limit.text=%.2f fill.memory=%.2f ratio=%.2f first_ratio=%.2f rows=%d\n",
                    median(limit), median(fill), median(ratio), ratio.front(), n);
        return 0;
    }
    if (scenario == "widget.times") {
        // The widget's figures alone, median of 5 runs, without the peak memory.
        std::vector<Figures> runs(5);
        // widgetFigures needs only the records, so it does not matter that the plain data is
        // already gone.
        for (Figures& f : runs) widgetFigures(in, f);
        for (const char* key : {"widget.first_paint", "select.key", "select.click",
                                "widget.pagedown", "widget.header_click", "reads.first_paint",
                                "reads.key", "reads.click", "reads.pagedown"}) {
            std::vector<double> v;
            for (const Figures& f : runs) v.push_back(f.at(key));
            std::printf("%s=%.2f ", key, median(v));
        }
        std::printf("rows=%d\n", n);
        return 0;
    }
    if (scenario == "rs.times") {
        // The fill and RecordSource get after the four header clicks, each round in a fresh
        // list: the pair whose ratio is a target, without the rest of the round.
        std::vector<double> fills, gets, ratio;
        for (int round = 0; round < 5; ++round) {
            Host h;
            fills.push_back(h.fill(in.records));
            // The same clicks as in a full round: sort by name, reverse, then count and date.
            for (int32_t column : {1, 1, 3, 4}) h.list->input().clickHeader(column);
            auto t0 = Clock::now();
            RecordsetRef got = h.ctl->recordSource();
            gets.push_back(msSince(t0));
            ratio.push_back(gets.back() / fills.back());
        }
        std::printf("fill.memory=%.2f rs.get=%.2f ratio=%.2f rows=%d\n", median(fills),
                    median(gets), median(ratio), n);
        return 0;
    }
    // Held outside the branches, so that what a scenario built is still there when the time is
    // taken and its teardown is not counted.
    std::unique_ptr<Host> host;
    std::unique_ptr<ListViewWidget> widget;
    std::unique_ptr<QStandardItemModel> model;
    std::unique_ptr<QTreeWidget> tree;
    // The scenario's own time too (one run, so only a rough figure; for interleaved A/B runs).
    const auto t0 = Clock::now();
    const double cpu0 = cpuMs();
    const long faults0 = minorFaults();
    if (scenario == "fill.memory") {
        host = std::make_unique<Host>();
        host->fill(in.records);
    } else if (scenario == "sorts") {
        host = std::make_unique<Host>();
        host->fill(in.records);
        for (int32_t column : {1, 1, 3, 4}) host->list->input().clickHeader(column);
        RecordsetRef got = host->ctl->recordSource();
    } else if (scenario == "widget" || scenario == "widget.paint") {
        // widget.paint stops at the first paint: the fill plus what the widget itself holds.
        host = std::make_unique<Host>();
        host->fill(in.records);
        widget = makeWidget(host->list);
        widget->show();
        paint(*widget);
        if (scenario == "widget") {
            host->list->input().clickHeader(3);
            paint(*widget);
        }
    } else if (scenario == "sqlite.forward_only" || scenario == "sqlite.static") {
        host = std::make_unique<Host>();
        host->fill(openSql(in.db, scenario == "sqlite.static" ? 3 : 0));
    } else if (scenario == "peer.sqlquerymodel") {
        queryModel(in.db);
    } else if (scenario == "limit.step") {
        stepLimit(in.db);
    } else if (scenario == "peer.standarditem") {
        model = standardModel(in.data);
    } else if (scenario == "peer.treewidget") {
        tree = treeWidget(in.data);
    } else if (scenario != "none") {
        std::fprintf(stderr, "unknown scenario %s\n", scenario.c_str());
        return 2;
    }
    // ms is time on the clock and cpu is processor time; ms is the larger when the process had to
    // wait for a core.
    const double ms = msSince(t0), cpu = cpuMs() - cpu0;
    const long faults = minorFaults() - faults0;
    const long peak = statusKb("VmHWM:");
    std::printf(
        "scenario=%s rows=%d rss_before_kb=%ld peak_kb=%ld peak_bytes_per_row=%.0f ms=%.1f cpu_ms=%.1f "
        "page_faults=%ld\n",
        scenario.c_str(), n, before, peak,
        (static_cast<double>(peak) - static_cast<double>(before)) * 1024.0 / n, ms, cpu, faults);
    if (!in.db.empty()) std::filesystem::remove(in.db);
    return 0;
}

}  // namespace

// A whole number above 0 from a command-line text, or 0 when the text is not one.
static int32_t positiveNumber(const std::string& text) {
    int32_t n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // The whole text has to be used up: 12x stops at the x and gives 0. So do an empty text, a
    // negative number and one too large for 32 bits, such as 3000000000.
    if (ec != std::errc() || end != text.data() + text.size() || n <= 0) return 0;
    return n;
}

// Returns the exit code, so that main can report and leave in one statement.
static int usage(const char* why) {
    std::fprintf(stderr,
                 "zt_perf_bench: %s\nusage: zt_perf_bench [--full] [--rows N[,N...]] "
                 "[--rounds R] [--only SCENARIO]\n",
                 why);
    return 2;
}

int main(int argc, char** argv) {
    // Must be set before QApplication is made, which chooses its platform then. A value already in
    // the environment is kept, so the run can be shown on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    zt::provideRuntimeFolder();
    QApplication app(argc, argv);
    std::vector<int32_t> sizes{10000, 100000};
    int rounds = 3;
    std::string only;
    // Options apply from left to right and the later one wins: --full --rounds 3 runs three
    // rounds, while --rounds 3 --full runs five. An option whose value is missing ends up in the
    // last branch, as unknown.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--full") {
            sizes = {10000, 100000, 1000000};
            rounds = 5;
        } else if (a == "--rows" && i + 1 < argc) {
            sizes.clear();
            std::string list = argv[++i];
            // For 1000,2000 the first piece ends at the comma at 4, p moves to 5, and the second
            // piece runs to the end. An empty piece between two commas is refused; a single comma
            // at the end is accepted.
            for (size_t p = 0; p < list.size();) {
                size_t comma = list.find(',', p);
                if (comma == std::string::npos) comma = list.size();
                const int32_t n = positiveNumber(list.substr(p, comma - p));
                if (n <= 0) return usage("--rows takes whole numbers above 0, comma-separated");
                sizes.push_back(n);
                p = comma + 1;
            }
        } else if (a == "--rounds" && i + 1 < argc) {
            rounds = positiveNumber(argv[++i]);
            if (rounds <= 0) return usage("--rounds takes a whole number above 0");
        } else if (a == "--only" && i + 1 < argc) {
            only = argv[++i];
        } else {
            return usage(("unknown option " + a).c_str());
        }
    }
    // Only the last size counts here: 100,000 by default, 1,000,000 after --full.
    if (!only.empty()) return runOnly(only, sizes.back());

    std::printf("zt_perf_bench: %ld cores, one thread used\n", sysconf(_SC_NPROCESSORS_ONLN));
    for (int32_t n : sizes) {
        // Made anew for each size and freed at the end of the pass, so the records of two sizes
        // are never held together.
        Inputs in;
        in.data = makeData(n);
        in.records = toRecordset(in.data);
        in.db = databaseOf(in.data);
        std::vector<Figures> all;
        for (int r = 0; r < rounds; ++r) {
            Figures f;
            runRound(in, f);
            all.push_back(std::move(f));
        }
        printTable(n, all);
        // Shows each table as soon as it is ready, even when the output goes to a pipe or a file.
        std::fflush(stdout);
        std::filesystem::remove(in.db);
    }
    return 0;
}
