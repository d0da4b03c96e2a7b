// Operations of a record source, driven by small scripts: each row runs its commands against a
// new record source and compares what they report.

#include <gtest/gtest.h>

#include <sstream>

#include "RecordsetTestSupport.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/automation/ErrorCodes.h"
#include "platform/recordset/Recordset.h"

namespace zt {
namespace {

using testing::errorOf;

// Commands, separated by ";" (arguments by spaces); a field is a 0-based position when it is all
// digits, a name otherwise:
//   append NAME TYPE   open   open0 (forward-only)   close   addnew   update
//   first   next   prev   last   sort [EXPR...]   set FIELD VALUE   appendn N (AppendRecords)
//   goto N (AbsolutePosition)   reorder I,J,... (ReorderRecords: record i becomes old record I...)
//   texts FIELD FIRST T,U,... (SetFieldTexts from record FIRST; "#null" a null, "_" a space,
//                              "@N" the date of serial N)
//   reports: get FIELD   eof   bof   cursor   count (RecordCount)   nfields   name FIELD
//            pos (AbsolutePosition)
//            type FIELD   read FIELD (every value from the current record to EOF, by MoveNext)
// A report adds its value to the output; a command that raises adds "!" and the error number.
std::string run(const std::string& script) {
    auto rs = Recordset::create();
    std::ostringstream out;
    std::istringstream commands(script);
    std::string command;
    // A reference made only of digits becomes a 32-bit integer Variant, so Item looks it up by
    // position; any other goes as text and is looked up by name. The minus sign in "name -1" makes
    // it a name, so that row asks for a field called "-1" and gets 3265.
    auto field = [](const std::string& ref) {
        bool digits = !ref.empty() && ref.find_first_not_of("0123456789") == std::string::npos;
        return digits ? Variant(static_cast<int32_t>(std::stoi(ref))) : Variant(fromUtf8(ref));
    };
    // Null is spelled out because run drops empty reports: shown as an empty text, a null value
    // could not be told from a command that reports nothing.
    auto shown = [](const Variant& v) {
        return v.isNull() ? std::string("<null>") : toUtf8(plainText(v));
    };
    auto yes = [](bool b) { return std::string(b ? "T" : "F"); };
    // The cut is made at each semicolon with no way to escape one, so a value in a script cannot
    // contain ";". The space usually left before a command does no harm, since reading op skips
    // it.
    while (std::getline(commands, command, ';')) {
        std::istringstream words(command);
        std::string op, a, b;
        words >> op >> a;
        // The rest of the command goes to b with its inner spaces, so that it can hold several
        // words: "texts a 0 7,_42" gives op "texts", a "a" and b "0 7,_42". When nothing is left
        // the read fails and b stays empty.
        std::getline(words >> std::ws, b);
        if (op.empty()) continue;
        std::string report;
        // Each command has its own try, so a script goes on after a refusal and its later commands
        // can show what state the refusal left. Only AutomationError is caught; a malformed number
        // in a script makes std::stoi or std::stoul throw a standard exception, which leaves run.
        try {
            if (op == "append")
                rs->fields()->append(fromUtf8(a), std::stoi(b));
            else if (op == "open")
                rs->open();
            else if (op == "open0")
                rs->open(Variant(), Variant(), cursortype::kForwardOnly);
            else if (op == "close")
                rs->close();
            else if (op == "addnew")
                rs->addNew();
            else if (op == "update")
                rs->update();
            else if (op == "first")
                rs->moveFirst();
            else if (op == "next")
                rs->moveNext();
            else if (op == "prev")
                rs->movePrevious();
            else if (op == "last")
                rs->moveLast();
            else if (op == "appendn")
                rs->appendRecords(static_cast<size_t>(std::stoul(a)));
            else if (op == "reorder") {
                // These record numbers count from 0, while goto counts from 1. With no argument
                // the list stays empty and is still passed on, which is how the last command of
                // the closed-source row calls it.
                std::vector<uint32_t> from;
                std::istringstream list(a);
                for (std::string n; std::getline(list, n, ',');)
                    from.push_back(static_cast<uint32_t>(std::stoul(n)));
                rs->reorderRecords(from);
            } else if (op == "texts") {
                // Two arguments are still packed in b: the starting record and the comma list. The
                // list is read with >>, which stops at white space, and this is why a script has
                // to write "_" for a space.
                std::istringstream rest(b);
                // Stays 0-based, as setFieldTexts takes it.
                size_t first = 0;
                std::string list;
                rest >> first >> list;
                // All texts are finished before the first item is made from them, so no later
                // push_back can move a string an item was built on. That holds whether or not
                // FieldText keeps its own copy; merging the two loops would lose it.
                std::vector<std::u16string> texts;
                std::vector<Recordset::FieldText> items;
                std::istringstream parts(list);
                for (std::string t; std::getline(parts, t, ',');) {
                    // Turns "_42" into " 42", with which a row checks that an integer field still
                    // reads 42 from a text with a leading space.
                    for (char& c : t)
                        if (c == '_') c = ' ';
                    texts.push_back(fromUtf8(t));
                }
                // Iterates by reference, so items are built from the strings held in texts and not
                // from a copy that ends with each turn of the loop.
                for (const auto& t : texts) {
                    // The whole text must equal "#null" to mean a null, while "@" counts as a
                    // first character only. "@45356.5" therefore becomes the Date 45356.5, read
                    // back as 2024-03-05 12:00:00, and "x" stays a text.
                    if (t == u"#null")
                        items.push_back(Recordset::FieldText::ofNull());
                    else if (!t.empty() && t[0] == u'@')
                        items.push_back(Recordset::FieldText::of(Date{std::stod(toUtf8(t.substr(1)))}));
                    else
                        items.push_back(Recordset::FieldText::of(t));
                }
                // The field is resolved to its position first, because setFieldTexts takes a
                // position and not a name. With three records, "texts a 2 1,2" would fill the
                // third and a fourth and raises 9; "texts a 4" passes no texts at all, yet raises
                // 9 for its start alone.
                rs->setFieldTexts(rs->fields()->item(field(a))->position(), first, items);
            } else if (op == "goto")
                rs->setAbsolutePosition(std::stoi(a));
            else if (op == "pos")
                report = std::to_string(rs->absolutePosition());
            else if (op == "sort")
                rs->setSort(fromUtf8(a + (b.empty() ? "" : " " + b)));
            else if (op == "set")
                rs->fields()->item(field(a))->setValue(Variant(fromUtf8(b)));
            else if (op == "get")
                report = shown(rs->fields()->item(field(a))->value());
            else if (op == "eof")
                report = yes(rs->eof());
            else if (op == "bof")
                report = yes(rs->bof());
            else if (op == "cursor")
                report = std::to_string(rs->cursorType());
            else if (op == "count")
                report = std::to_string(rs->recordCount());
            else if (op == "nfields")
                report = std::to_string(rs->fields()->count());
            else if (op == "name")
                report = toUtf8(rs->fields()->item(field(a))->name());
            else if (op == "type")
                report = std::to_string(rs->fields()->item(field(a))->type());
            else if (op == "read") {
                // Reading runs to EOF and leaves the source there, so a script that reads a second
                // column has to say "first" in between. At EOF already, the report is empty and
                // adds nothing to the output.
                for (const Text& t : testing::readColumn(*rs, field(a)))
                    report += (report.empty() ? "" : ",") + toUtf8(t);
            } else {
                // A mistyped command has to fail the test here, since it would otherwise leave no
                // trace in the output and the row might still match.
                ADD_FAILURE() << "unknown command " << op;
            }
        } catch (const AutomationError& e) {
            // Assigning, not appending, discards whatever a "read" had gathered before it raised,
            // so a refused command shows up as its error alone.
            report = "!" + std::to_string(e.number());
        }
        // The separating space depends on whether something has been written already, so the
        // output neither starts nor ends with one and can be compared as a whole.
        if (!report.empty()) out << (out.tellp() > 0 ? " " : "") << report;
    }
    return out.str();
}

// One row of the table: the name labels a failure, the script goes to run, and the output has to
// equal the expected text exactly.
struct ScriptRow {
    const char* name;
    const char* script;
    // Reports and errors in the order of their commands; a command that does neither leaves no
    // mark. In "!457 1" the second append was refused with 457, and nfields then counted the one
    // field that had been added.
    const char* expected;
};

// Three records 1, 2, 3 in field a, each stored by Update.
#define THREE \
    "append a 3; open; addnew; set a 1; update; addnew; set a 2; update; addnew; set a 3; update;"
// The same records in a forward-only source. Filling it leaves the first record to be read next,
// so rows can go straight to "read a", whereas after THREE the third record is current and they
// need "first" before reading all. Both macros end in ";" so that a row's own commands can follow
// directly.
#define THREE_FORWARD                                                                        \
    "append a 3; open0; addnew; set a 1; update; addnew; set a 2; update; addnew; set a 3; " \
    "update;"

// Many rows follow a refusal with a report, to show that the refused command changed nothing. For
// the ends of three records: "first; prev" goes before the first, where pos gives -2; "last; next"
// goes past the end, where it gives -3; goto 0 and goto 4 lie outside 1 to 3 and raise 9 each; the
// last pos is still -3. The output is thus "-2 -3 !9 !9 -3".
const ScriptRow kOperations[] = {
    // create and Fields.Append
    {"a new record source has no fields", "nfields", "0"},
    {"append adds fields in order",
     "append fIcon 3; append fData 8; nfields; name 0; name 1; type 0; type 1",
     "2 fIcon fData 3 8"},
    {"a duplicate name is refused without regard to case",
     "append fData 8; append FDATA 3; nfields", "!457 1"},
    {"append after Open is refused", "append a 3; open; append b 3; nfields", "!5 1"},
    {"an unsupported type is refused", "append a 999; nfields", "!5 0"},
    // Open
    {"Open with -1s gives an empty static source", "append a 3; open; cursor; bof; eof; count",
     "3 T T 0"},
    {"Open with cursor type 0 gives a forward-only source", "append a 3; open0; cursor; bof; eof",
     "0 T T"},
    {"Open twice is refused", "open; open", "!5"},
    {"a closed source refuses moves and values", "append a 3; eof; addnew; open; close; eof; first",
     "!5 !5 !5 !5"},
    {"Close discards the records and keeps the fields", THREE "close; open; count; nfields", "0 1"},
    // AddNew and Update
    {"AddNew makes the new record current",
     "append a 3; open; addnew; bof; eof; get a; set a 7; get a", "F F <null> 7"},
    {"Update keeps the stored record current",
     "append a 3; open; addnew; set a 5; update; get a; eof", "5 F"},
    {"Update without a current record is refused", "append a 3; open; update", "!5"},
    {"a pending record is stored by the next AddNew",
     "append a 3; open; addnew; set a 1; addnew; set a 2; first; read a", "1,2"},
    {"a fourth record never updated is stored when the reader moves to the first",
     THREE "addnew; set a 4; first; read a; count", "1,2,3,4 4"},
    {"a fourth record never updated is stored by MoveNext",
     THREE "addnew; set a 4; next; eof; first; read a", "T 1,2,3,4"},
    // AppendRecords and AbsolutePosition: records made at once, then filled in any order
    {"AppendRecords adds null records and leaves the last one current",
     THREE "appendn 2; get a; pos; count; first; read a", "<null> 5 5 1,2,3,<null>,<null>"},
    {"AppendRecords stores a pending record first",
     "append a 3; open; addnew; set a 1; appendn 2; count; first; read a", "3 1,<null>,<null>"},
    {"AppendRecords of none changes nothing", THREE "first; appendn 0; get a; count", "1 3"},
    {"AppendRecords on a forward-only source adds records to read",
     THREE_FORWARD "appendn 1; read a", "1,2,3,<null>"},
    {"AppendRecords is refused where AddNew is", "append a 3; appendn 1", "!5"},
    {"AbsolutePosition reads the position and moves to one",
     THREE "first; pos; goto 3; get a; pos; goto 2; set a 9; first; read a", "1 3 3 1,9,3"},
    {"AbsolutePosition at the ends and outside the records",
     THREE "first; prev; pos; last; next; pos; goto 0; goto 4; pos", "-2 -3 !9 !9 -3"},
    {"AbsolutePosition of an empty source", "append a 3; open; pos; goto 1", "-2 !9"},
    {"AbsolutePosition counts in the sorted order; added records follow",
     THREE "sort a DESC; goto 1; get a; appendn 1; pos; get a; first; read a",
     "3 4 <null> 3,2,1,<null>"},
    {"forward-only has no AbsolutePosition", THREE_FORWARD "pos; goto 1; read a", "-1 !5 1,2,3"},
    // SetFieldTexts: a field of consecutive records written at once
    {"SetFieldTexts writes texts, numbers read from texts and nulls, keeping the position",
     "append a 3; append b 8; open; appendn 3; goto 2; texts a 0 7,_42,#null; "
     "texts b 1 x,#null; pos; first; read a; first; read b",
     "2 7,42,<null> <null>,x,<null>"},
    {"SetFieldTexts writes dates as values, refusing those out of range",
     "append d 7; append t 8; open; appendn 3; texts d 0 @45356,@45356.5,@-700000; "
     "texts t 0 @45356; first; read d; first; read t",
     "!6 2024-03-05,2024-03-05 12:00:00,<null> 2024-03-05,<null>,<null>"},
    {"SetFieldTexts stops at a text the field cannot take, keeping what it wrote",
     THREE "texts a 0 5,six,7; first; read a", "!13 5,2,3"},
    {"SetFieldTexts is refused outside the records, while sorted and forward-only",
     THREE "texts a 2 1,2; texts a 4; sort a DESC; texts a 0 9; sort; first; read a",
     "!9 !9 !5 1,2,3"},
    {"SetFieldTexts of a forward-only source is refused", THREE_FORWARD "texts a 0 9; read a",
     "!5 1,2,3"},
    // ReorderRecords: records put in an order of the caller's
    {"ReorderRecords moves every field's values and nulls, keeping the position",
     "append a 3; append b 8; append c 7; open; appendn 3; goto 1; set a 1; set b one; "
     "goto 2; set b two; set c 2024-03-05; goto 3; set a 3; goto 2; "
     "reorder 2,0,1; pos; first; read a; first; read b; first; read c",
     "2 3,1,<null> <null>,one,two <null>,<null>,2024-03-05"},
    {"ReorderRecords refuses what is no order of every record, changing nothing",
     THREE "reorder 0,1; reorder 0,1,1; reorder 0,1,3; reorder 2,1,0,3; first; read a",
     "!5 !5 !5 !5 1,2,3"},
    {"ReorderRecords is refused while sorted, pending, forward-only or closed",
     THREE "sort a DESC; reorder 2,1,0; sort; addnew; reorder 0,1,2,3; update; reorder 3,2,1,0; "
     "first; read a; close; reorder",
     "!5 !5 <null>,3,2,1 !5"},
    {"ReorderRecords of a forward-only source is refused", THREE_FORWARD "reorder 2,1,0; read a",
     "!5 1,2,3"},
    // Fields.Item, Field.Name, Field.Value
    {"Item by 0-based position and by name without regard to case",
     "append fIcon 3; append fData 8; open; addnew; set 1 Canada; set FICON 5; get 0; get fdata",
     "5 Canada"},
    {"Item of a position or name not held fails", "append a 3; open; addnew; get 1; get b; name -1",
     "!3265 !3265 !3265"},
    {"a value without a current record fails", "append a 3; open; get a; set a 1", "!5 !5"},
    {"an unwritten value reads null", "append a 3; append b 8; open; addnew; set a 1; get b",
     "<null>"},
    // EOF, BOF, MoveFirst, MoveNext
    {"EOF is true after the last record", THREE "first; eof; next; next; eof; next; eof; next",
     "F F T !5"},
    {"MoveFirst on an empty source stays at both ends", "append a 3; open; first; bof; eof", "T T"},
    {"BOF after moving before the first record", THREE "first; prev; bof; eof; prev", "T F !5"},
    {"MoveLast goes to the last record", THREE "first; last; get a; next; eof", "3 T"},
    // forward-only in memory: a queue read from its first record
    {"forward-only reads from the first record after filling",
     THREE_FORWARD "bof; eof; read a; eof", "F F 1,2,3 T"},
    {"forward-only stores a pending fourth record when the reader moves",
     THREE_FORWARD "addnew; set a 4; next; read a", "1,2,3,4"},
    {"forward-only refuses MoveFirst, MoveLast, MovePrevious and Sort",
     THREE_FORWARD "first; last; prev; sort [a]; read a", "!5 !5 !5 !5 1,2,3"},
    {"forward-only records added after reading began are read next",
     "append a 3; open0; addnew; set a 1; update; next; eof; addnew; set a 2; update; eof; read a",
     "T F 2"},
};

// Uses EXPECT and not ASSERT, so a row that differs does not keep the following rows from running.
TEST(RecordsetOperations, ScriptsReportWhatTheOperationsPromise) {
    for (const auto& row : kOperations) {
        // Attaches the row's name to failures raised inside run as well, such as the one for an
        // unknown command.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(run(row.script), row.expected);
    }
}

// Walks the enumerator until next gives nothing. The source is not opened, so this also shows that
// fields can be listed before Open.
TEST(RecordsetOperations, FieldsEnumerateOnceInFieldOrder) {
    auto rs = Recordset::create();
    for (const char16_t* name : {u"fIcon", u"fData", u"fPeople"}) rs->fields()->append(name, 3);
    auto e = rs->fields()->newEnum();
    Text names;
    while (auto v = e->next()) names += v->objectAs<Field>()->name() + u",";
    // Each name is followed by a comma, so a repeated, missing or misplaced field would change the
    // text.
    EXPECT_EQ(names, u"fIcon,fData,fPeople,");
}

// A held field or Fields collection keeps its record source: nothing answers as if empty.
TEST(RecordsetOperations, FieldHandlesAreOneObjectThatKeepsItsSourceAlive) {
    // From here on the test counts owners: it holds the source, the collection and one field, then
    // lets go of them one by one and checks what still answers.
    auto rs = Recordset::create();
    rs->fields()->append(u"a", fieldtype::kInteger);
    rs->open();
    rs->addNew();
    auto byName = rs->fields()->item(u"A");
    // Compares pointers, not contents: lookup by "A" and by position 0 must return the very same
    // object.
    EXPECT_EQ(byName, rs->fields()->item(0));
    byName->setValue(int32_t{42});
    rs->update();
    auto fields = rs->fields();
    // A weak pointer watches the source without keeping it alive; a second shared pointer would
    // make the later checks meaningless.
    std::weak_ptr<Recordset> source = rs;
    // After this only byName and fields can keep the source in existence, so the calls below work
    // through their hold on it.
    rs.reset();
    EXPECT_EQ(byName->name(), u"a");
    EXPECT_EQ(byName->value(), Variant(int32_t{42}));
    EXPECT_EQ(fields->item(0), byName);
    EXPECT_EQ(fields->count(), 1);
    fields.reset();
    EXPECT_FALSE(source.expired());  // the field alone holds it too
    // With the last handle gone the source must be destroyed. If the source and its fields owned
    // each other in a cycle, the weak pointer would not expire here.
    byName.reset();
    EXPECT_TRUE(source.expired());
}

// Drives the source through invoke by member name, as a script would, and compares with the values
// the typed calls give. Objects come back inside a Variant and are called through object().
TEST(RecordsetOperations, LateBoundCallsReachTheTypedMembers) {
    auto rs = Recordset::create();
    Args none;
    Variant fields = rs->invoke(u"Fields", InvokeKind::Get, none);
    // Passes all four arguments; the last two, 0 and -1, are the values the next test finds when
    // they are left out.
    fields.object()->invoke(
        u"Append", InvokeKind::Method,
        {Variant(u"fIcon"), Variant(int32_t{3}), Variant(int32_t{0}), Variant(int32_t{-1})});
    // Both leading arguments are empty and the rest are -1, which opens the source in memory; the
    // cursor type then reads 3, not -1.
    rs->invoke(
        u"Open", InvokeKind::Method,
        {Variant(), Variant(), Variant(int32_t{-1}), Variant(int32_t{-1}), Variant(int32_t{-1})});
    EXPECT_EQ(rs->invoke(u"CursorType", InvokeKind::Get), Variant(int32_t{3}));
    EXPECT_EQ(rs->invoke(u"EOF", InvokeKind::Get), Variant(true));
    rs->invoke(u"AddNew", InvokeKind::Method);
    // rs("fIcon") = "12": the default members Fields -> Item -> Value.
    Args byName{Variant(u"fIcon")};
    // Get with a name stops at the Field object and does not go on to its value, so the Let below
    // has an object to assign through.
    Variant field = rs->invoke(kDispidValue, InvokeKind::Get, byName);
    Args let{Variant(u"12")};
    field.object()->invoke(kDispidValue, InvokeKind::Let, let);
    rs->invoke(u"Update", InvokeKind::Method);
    // The expression is read back below just as it was given, with its brackets. Sorting also
    // makes the first record current, here the only one, so the field object fetched before the
    // sort still has a value to read.
    rs->invoke(u"Sort", InvokeKind::Let, {Variant(u"[fIcon] DESC")});
    EXPECT_EQ(rs->invoke(u"Sort", InvokeKind::Get), Variant(u"[fIcon] DESC"));
    // The text "12" was assigned, but the field has type 3, so the value comes back as the integer
    // 12.
    EXPECT_EQ(field.object()->invoke(u"Value", InvokeKind::Get), Variant(int32_t{12}));
    EXPECT_EQ(field.object()->invoke(u"Type", InvokeKind::Get), Variant(int32_t{3}));
    EXPECT_EQ(fields.object()->invoke(u"Count", InvokeKind::Get), Variant(int32_t{1}));
    EXPECT_EQ(testing::errorOf([&] { rs->invoke(u"Requery", InvokeKind::Method); }).number(),
              err::kMemberNotFound);
}

// Leaves out what the previous test spelled out: Append gets two arguments and Open none. The size
// must then be 0, the attributes -1 and the cursor type 3.
TEST(RecordsetOperations, LateBoundCallsTakeTheirDefaultsForArgumentsLeftOut) {
    auto rs = Recordset::create();
    Variant fields = rs->invoke(u"Fields", InvokeKind::Get);
    fields.object()->invoke(u"Append", InvokeKind::Method,
                            {Variant(u"fData"), Variant(int32_t{8})});
    rs->invoke(u"Open", InvokeKind::Method);
    auto f = rs->fields()->item(u"fData");
    EXPECT_EQ(f->definedSize(), 0);
    EXPECT_EQ(f->attributes(), -1);
    EXPECT_EQ(rs->cursorType(), 3);
}

TEST(RecordsetOperations, OpenRefusesWhatItCannotOpen) {
    // Each row spoils one thing only. Where the cursor is -1, a value Open accepts, the refusal
    // has to come from the source or the connection; in the first row both of those are empty, so
    // it has to come from the 7.
    struct Row {
        const char* name;
        Variant source, connection;
        int32_t cursor;
        int32_t number;
    } rows[] = {
        {"a cursor type outside -1..3", Variant(), Variant(), 7, err::kInvalidCall},
        {"a query without a connection", Variant(u"SELECT 1"), Variant(), -1, err::kInvalidCall},
        {"a connection without a query", Variant(), Variant(u"/tmp/x.db"), -1, err::kInvalidCall},
        {"an object as the source", Variant(Recordset::create()), Variant(), -1,
         err::kTypeMismatch},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto rs = Recordset::create();
        EXPECT_EQ(errorOf([&] { rs->open(row.source, row.connection, row.cursor); }).number(),
                  row.number);
        // A refused Open must not leave the source half open, so the state is checked along with
        // the error number.
        EXPECT_FALSE(rs->isOpen());
    }
}

}  // namespace
}  // namespace zt

namespace zt {
namespace {

TEST(RecordsetOperations, IsABuiltInClassCreatedByItsProgrammaticIdentifier) {
    ObjectRef made = createObject(u"adodb.recordset");
    auto rs = std::dynamic_pointer_cast<Recordset>(made);
    // ASSERT ends the test when the cast gave null, because the lines below dereference rs.
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->fields()->count(), 0);
    EXPECT_FALSE(rs->isOpen());
    // The identifier is matched without regard to case, and a second call makes a second object.
    // The first is still held in made, so its address cannot have been reused for the new one.
    EXPECT_NE(createObject(u"ADODB.Recordset"), made);
}

}  // namespace
}  // namespace zt
