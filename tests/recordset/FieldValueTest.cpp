// Field values: every type stores a written value converted to its own kind, and refuses a value
// it cannot take without touching the record.

#include <gtest/gtest.h>

#include <optional>

#include "RecordsetTestSupport.h"
#include "platform/automation/ErrorCodes.h"
#include "platform/recordset/Recordset.h"

namespace zt {
namespace {

using testing::errorOf;
using testing::utf8;

// Writes values into fields of recordsets opened without a source, then checks what comes back or
// which error is raised. The tests share no recordset: each builds its own in a fixed order,
// fields first, then open, then new records, then writes. Rows of this struct drive the conversion
// test, one fresh recordset per row. Other tests set two routes side by side, setText against
// setValue or read and readFields against value, with the Variant route as the reference. The last
// two put enough text into a column that its storage has to move or spread.
struct ValueRow {
    const char* name;
    int32_t type;
    Variant written;
    Variant expected;  // empty: the write must fail with `error`
    // Zero sends the row down the success path, whatever `expected` holds. A refused row must
    // therefore give its number here, or the test would compare the field with an empty Variant.
    int32_t error = 0;
    // Handed to append as it stands. With 3, "abc" is stored and "abcd" refused; with 0 a
    // kVarWChar field still takes the 19 units of a date and time, so 0 is no limit of zero units.
    int32_t definedSize = 0;
};

// Both dates must stand above kValues: globals of one source file are initialized from top to
// bottom, and the table copies them. They share a leap day, and only kMoment has a time, so a lost
// time of day would show.
const Date kDay = makeDate(2024, 2, 29);
const Date kMoment = makeDate(2024, 2, 29, 13, 45, 10);

// The numbers sit just past what each type holds: 40000 is above 32767, 200 is above 127 but fits
// an unsigned byte, and 1 << 40 needs more than 32 bits. 2.5 tells half to even (2) from half up
// (3), and 12.34567 rounds up in its fourth decimal. 0.5 is exact in a float, so the Single row
// can compare for equality.
const ValueRow kValues[] = {
    {"text 1234 into Integer", fieldtype::kInteger, Variant(u"1234"), Variant(int32_t{1234})},
    {"double into Integer rounds half to even", fieldtype::kInteger, Variant(2.5),
     Variant(int32_t{2})},
    {"abc into Integer", fieldtype::kInteger, Variant(u"abc"), Variant(), err::kTypeMismatch},
    {"too large for Integer", fieldtype::kInteger, Variant(int64_t{1} << 40), Variant(),
     err::kOverflow},
    {"text into SmallInt", fieldtype::kSmallInt, Variant(u"-7"), Variant(int16_t{-7})},
    {"too large for SmallInt", fieldtype::kSmallInt, Variant(int32_t{40000}), Variant(),
     err::kOverflow},
    {"too large for TinyInt", fieldtype::kTinyInt, Variant(int32_t{200}), Variant(),
     err::kOverflow},
    {"UnsignedTinyInt", fieldtype::kUnsignedTinyInt, Variant(int32_t{200}), Variant(int16_t{200})},
    {"text into BigInt", fieldtype::kBigInt, Variant(u"5000000000"), Variant(int64_t{5000000000})},
    {"text into Double", fieldtype::kDouble, Variant(u"2.5"), Variant(2.5)},
    {"Single keeps a float", fieldtype::kSingle, Variant(0.5), Variant(0.5)},
    {"too large for Single", fieldtype::kSingle, Variant(1e300), Variant(), err::kOverflow},
    {"Currency keeps four decimals", fieldtype::kCurrency, Variant(u"12.34567"), Variant(12.3457)},
    {"text into Date", fieldtype::kDate, Variant(u"2024-02-29"), Variant(kDay)},
    {"text with a time into DBTimeStamp", fieldtype::kDBTimeStamp, Variant(u"2024-02-29 13:45:10"),
     Variant(kMoment)},
    {"no date into Date", fieldtype::kDate, Variant(u"next Tuesday"), Variant(),
     err::kTypeMismatch},
    {"True into Boolean", fieldtype::kBoolean, Variant(u"True"), Variant(true)},
    {"number into Boolean", fieldtype::kBoolean, Variant(int32_t{0}), Variant(false)},
    {"number into text", fieldtype::kBSTR, Variant(int32_t{1234}), Variant(u"1234")},
    {"date into text", fieldtype::kVarWChar, Variant(kMoment), Variant(u"2024-02-29 13:45:10")},
    {"text within its defined size", fieldtype::kVarWChar, Variant(u"abc"), Variant(u"abc"), 0, 3},
    {"text beyond its defined size", fieldtype::kVarWChar, Variant(u"abcd"), Variant(),
     err::kInvalidCall, 3},
    {"null into Integer", fieldtype::kInteger, Variant::null(), Variant::null()},
    {"empty into text stores null", fieldtype::kBSTR, Variant(), Variant::null()},
    {"an object into Integer", fieldtype::kInteger, Variant(Recordset::create()), Variant(),
     err::kTypeMismatch},
};

TEST(FieldValues, WritesConvertToTheFieldTypeOrFailLeavingTheRecordUnchanged) {
    for (const auto& row : kValues) {
        SCOPED_TRACE(row.name);
        auto rs = Recordset::create();
        // The field is appended before open, and the same handle then serves the writes and reads
        // on the new record. No update follows, so the values are read from the record still being
        // added.
        auto f = rs->fields()->append(u"f", row.type, row.definedSize);
        rs->open();
        rs->addNew();
        if (row.error == 0) {
            f->setValue(row.written);
            EXPECT_EQ(f->value(), row.expected) << utf8(f->value().typeName());
            // Read in place, the value is the same, of the same kind; a text is a view of the
            // stored one.
            const FieldRead read = f->read();
            EXPECT_EQ(read.toVariant(), row.expected) << utf8(read.toVariant().typeName());
            FieldRead batch;
            // readFields takes an array of field positions and fills one FieldRead for each; here
            // both arrays have a single element.
            const int32_t position = f->position();
            rs->readFields(&position, 1, &batch);
            EXPECT_EQ(batch.toVariant(), row.expected);
            const auto view = f->textView();
            // A view exists exactly when a text is stored. Null in a text field gives none, as in
            // the row that writes an empty Variant into kBSTR.
            EXPECT_EQ(view.has_value(), row.expected.isText());
            // EXPECT_EQ lets the test run on after a mismatch, so the view is tested again before
            // it is dereferenced.
            if (view && row.expected.isText()) {
                EXPECT_EQ(Text(*view), row.expected.text());
            }
            continue;
        }
        // A value stored before the refused write must still be there afterwards.
        Variant before = row.type == fieldtype::kDate ? Variant(kDay) : Variant(int32_t{1});
        // The integer 1 suits the other refused rows too: in the kVarWChar row of size 3 it
        // becomes a text short enough to fit.
        f->setValue(before);
        // The value is read back instead of comparing with `before`, because the field may hold it
        // in another kind, such as a text for the integer 1.
        Variant kept = f->value();
        AutomationError e = errorOf([&] { f->setValue(row.written); });
        EXPECT_EQ(e.number(), row.error);
        EXPECT_EQ(e.source(), u"ADODB.Field");
        // The message must name the field in quotes, so that a caller with many fields can tell
        // which one refused.
        EXPECT_NE(e.description().find(u"\"f\""), Text::npos) << utf8(e.description());
        EXPECT_EQ(f->value(), kept);
    }
}

TEST(FieldValues, TextWritesStoreWhatTheTextAsAValueStores) {
    // setText reads the texts plainText writes straight and hands every other text to setValue:
    // the stored value, or the error, must be the same either way.
    const int32_t types[] = {fieldtype::kInteger,  fieldtype::kDate,   fieldtype::kBSTR,
                             fieldtype::kSmallInt, fieldtype::kDouble, fieldtype::kBoolean};
    // Many of these sit on an edge: 2147483647 is the largest 32-bit integer and 2147483648 one
    // more, -2147483649 is one below the smallest, 2023 has no 29 February, and "-" is a sign
    // without digits. The list doesn't say which are accepted; the test asks only that both routes
    // agree.
    const char16_t* texts[] = {u"1234",
                               u"-0",
                               u"-000000012",
                               u"999999999",
                               u"2147483647",
                               u"2147483648",
                               u"-2147483649",
                               u" 12",
                               u"2.5",
                               u"1e3",
                               u"",
                               u"-",
                               u"12a",
                               u"2024-02-29",
                               u"2023-02-29",
                               u"2024-02-29 13:45:10",
                               u"2024-02-29 24:00:00",
                               u"0099-12-31",
                               u"2024-13-01",
                               u"2024-02-29T13:45:10",
                               u"True",
                               u"next Tuesday"};
    for (int32_t type : types) {
        for (const char16_t* text : texts) {
            SCOPED_TRACE(utf8(fieldtype::typeName(type)) + " <- \"" + utf8(text) + "\"");
            // Runs one write on a recordset of its own, so neither route sees what the other left.
            // `error` stays empty on success, and the field's value is returned in both cases,
            // which lets the caller compare what a refused write left behind.
            auto write = [&](bool asText, std::optional<AutomationError>& error) {
                auto rs = Recordset::create();
                auto f = rs->fields()->append(u"f", type, 0);
                rs->open();
                rs->addNew();
                // Stands outside the try: a refusal of this first value would fail the test
                // instead of passing for the result of the write under test.
                f->setValue(int32_t{1});
                try {
                    asText ? f->setText(text) : f->setValue(Variant(Text(text)));
                } catch (const AutomationError& e) {
                    error = e;
                }
                return f->value();
            };
            std::optional<AutomationError> byText, byValue;
            const Variant a = write(true, byText), b = write(false, byValue);
            EXPECT_EQ(a, b) << utf8(a.typeName()) << " / " << utf8(b.typeName());
            // An ASSERT, because the block below dereferences byValue after testing only byText.
            ASSERT_EQ(byText.has_value(), byValue.has_value());
            if (byText) {
                EXPECT_EQ(byText->number(), byValue->number());
                EXPECT_EQ(byText->source(), byValue->source());
                EXPECT_EQ(byText->description(), byValue->description());
            }
        }
    }
    // A defined size applies as it does to a value.
    auto rs = Recordset::create();
    // The size 3 takes "abc" and refuses "abcd"; the last check shows that the refused text didn't
    // replace or shorten the stored one.
    auto f = rs->fields()->append(u"f", fieldtype::kVarWChar, 3);
    rs->open();
    rs->addNew();
    f->setText(u"abc");
    EXPECT_EQ(f->value(), Variant(u"abc"));
    EXPECT_EQ(errorOf([&] { f->setText(u"abcd"); }).number(), err::kInvalidCall);
    EXPECT_EQ(f->value(), Variant(u"abc"));
}

// Reading in place fails where value() fails, with the same error: no current record, a
// closed record source.
TEST(FieldValues, ReadingInPlaceFailsAsValueDoes) {
    auto rs = Recordset::create();
    auto f = rs->fields()->append(u"f", fieldtype::kInteger);
    rs->open();
    rs->addNew();
    f->setValue(int32_t{1});
    // The record is finished first, so that moveNext steps off the only record and leaves no
    // current one.
    rs->update();
    rs->moveNext();  // EOF
    // Taken while the recordset is open, since the second pass uses it after close.
    const int32_t position = f->position();
    FieldRead out;
    // The first pass runs at EOF and closes the recordset at its end, so the second meets the
    // closed state with the same field handle.
    for (int step = 0; step < 2; ++step) {
        SCOPED_TRACE(step == 0 ? "at EOF" : "closed");
        const AutomationError byValue = errorOf([&] { f->value(); });
        const AutomationError byRead = errorOf([&] { f->read(); });
        const AutomationError byBatch = errorOf([&] { rs->readFields(&position, 1, &out); });
        // Shows that value() itself failed; otherwise the comparisons below could agree on no
        // error at all.
        EXPECT_NE(byValue.number(), 0);
        for (const AutomationError* e : {&byRead, &byBatch}) {
            EXPECT_EQ(e->number(), byValue.number());
            EXPECT_EQ(e->description(), byValue.description());
        }
        if (step == 0) rs->close();
    }
}

TEST(FieldValues, RefusedWriteKeepsEveryOtherFieldOfTheRecord) {
    auto rs = Recordset::create();
    auto icon = rs->fields()->append(u"fIcon", fieldtype::kInteger);
    auto data = rs->fields()->append(u"fData", fieldtype::kBSTR);
    rs->open();
    rs->addNew();
    icon->setValue(int32_t{3});
    data->setValue(u"France");
    rs->update();
    // The record has already been through update, so this write goes to a stored record, not to
    // one being added. The text it refuses must appear in the message.
    AutomationError e = errorOf([&] { icon->setValue(u"abc"); });
    EXPECT_EQ(e.number(), err::kTypeMismatch);
    EXPECT_NE(e.description().find(u"abc"), Text::npos);
    rs->moveFirst();
    EXPECT_EQ(icon->value(), Variant(int32_t{3}));
    EXPECT_EQ(data->value(), Variant(u"France"));
}

TEST(FieldValues, TextsStayCorrectThroughRewritesAndCompaction) {
    // Rewrites of one record's text leave enough stale units to make the column compact its text
    // arena, which moves the texts of the other records; empty texts and texts longer than one
    // arena chunk are among the ones that must survive.
    auto rs = Recordset::create();
    auto a = rs->fields()->append(u"a", fieldtype::kVarWChar);
    auto b = rs->fields()->append(u"b", fieldtype::kVarWChar);
    rs->open();
    const Text big(1000, u'x');
    const Text huge(40000, u'h');
    // Leaves the new record current, so the loops that follow each call rewrite b in that record.
    // The next addNew moves on without an explicit update, and the earlier record must still be
    // kept.
    auto add = [&](const Text& ta, const Text& tb) {
        rs->addNew();
        a->setValue(ta);
        b->setValue(tb);
    };
    add(u"keep 0", u"first");
    // Writes 300,790 units in all (300 times 1000, plus 790 digits), of which only the last text,
    // 1003 units long, is still in use.
    for (int i = 0; i < 300; ++i) b->setValue(big + decimalText(i));
    add(u"", u"second");
    add(huge + u"!", huge);
    // Now the third record is rewritten, while b's texts in the first two must survive any move of
    // the arena.
    for (int i = 0; i < 300; ++i) b->setValue(big + decimalText(i));
    b->setValue(Variant::null());
    rs->moveFirst();
    std::vector<Text> seen;
    while (!rs->eof()) {
        // isNull is asked first so that a null shows as "null" and can't be mistaken for an empty
        // text, which leaves nothing beside the slash.
        seen.push_back(plainText(a->value()) + u"/" +
                       (b->isNull() ? Text(u"null") : plainText(b->value())));
        rs->moveNext();
    }
    EXPECT_EQ(seen, (std::vector<Text>{u"keep 0/" + big + u"299", u"/second", huge + u"!/null"}));
}

TEST(FieldValues, TextsOfEveryShortLengthReadBackAcrossArenaChunks) {
    // Texts of 0 to 40 units, no two neighbouring units alike, written by value, by Field::setText
    // and by setFieldTexts over enough records that the arena's texts run into further chunks.
    auto rs = Recordset::create();
    auto byValue = rs->fields()->append(u"v", fieldtype::kVarWChar);
    auto byText = rs->fields()->append(u"t", fieldtype::kVarWChar);
    auto bulk = rs->fields()->append(u"b", fieldtype::kVarWChar);
    rs->open();
    constexpr size_t kRecords = 3000;
    std::vector<Text> texts;
    for (size_t r = 0; r < kRecords; ++r) {
        Text t;
        // Neighbours lie 7 letters apart modulo 26, so a text shifted by one unit can't pass for
        // the right one. Record 3 gets "dkr": offsets 3, 10 and 17.
        for (size_t k = 0; k < r % 41; ++k) t.push_back(static_cast<char16_t>(u'a' + (r + k * 7) % 26));
        // Records such as 0 and 205 have length 0; the check keeps the write off the string's
        // terminator.
        if (r % 5 == 0 && !t.empty()) t[0] = u'\u0416';  // (a unit beyond Latin-1)
        texts.push_back(t);
    }
    rs->appendRecords(kRecords);
    std::vector<Recordset::FieldText> items;
    for (size_t r = 0; r < kRecords; ++r) {
        // Absolute positions count from 1, while setFieldTexts below is given 0 for the first
        // record.
        rs->setAbsolutePosition(static_cast<int32_t>(r) + 1);
        byValue->setValue(Variant(texts[r]));
        byText->setText(texts[r]);
        // `texts` is complete by now and stays unchanged until setFieldTexts has run, so an item
        // can refer to its string without the vector moving it.
        items.push_back(Recordset::FieldText::of(texts[r]));
    }
    rs->setFieldTexts(bulk->position(), 0, items);
    rs->moveFirst();
    for (size_t r = 0; r < kRecords; ++r, rs->moveNext()) {
        SCOPED_TRACE(r);
        EXPECT_EQ(byValue->value(), Variant(texts[r]));
        EXPECT_EQ(byText->value(), Variant(texts[r]));
        EXPECT_EQ(bulk->value(), Variant(texts[r]));
    }
}

}  // namespace
}  // namespace zt
