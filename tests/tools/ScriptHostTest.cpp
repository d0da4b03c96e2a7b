// The script host: small scripts for each statement kind, run in-process with their printed
// output checked, the example scripts, and the program itself on the command line.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/TempFolder.h"
#include "tools/scripthost/Interpreter.h"

namespace zt::script {
namespace {

namespace fs = std::filesystem;

// What one script run left behind. The code starts at -1 so that an Outcome that was not filled in
// cannot pass for a successful run.
struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
};

// Runs a script in this process and collects its exit code and both streams. Output and errors are
// kept apart, so a test sees the order within each stream but not between them. The folder is the
// script's own folder, from which relative names such as a form file are taken.
Outcome run(const std::string& script, fs::path folder = {}) {
    std::ostringstream out, err;
    HostOptions host;
    host.controlLibrary = ZT_CONTROLS_LIBRARY;
    RunOptions options;
    options.folder = std::move(folder);
    Outcome o;
    o.code = runScript(script, out, err, options, host);
    o.out = out.str();
    o.err = err.str();
    return o;
}

// Reads the bytes unchanged; a file that cannot be opened gives an empty string.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A list view of three rows "Row 1" .. "Row 3" keyed r1 .. r3 under one column.
const char* const kThreeRows =
    "create MSComctlLib.ListView\n"
    "ListView1.ColumnHeaders.Add , \"k\", \"Name\"\n"
    "for i = 1 to 3 ListView1.ListItems.Add , \"r\" & i, \"Row \" & i\n";

// The test program's four records, appended and filled as the program does (the fourth left
// pending); the script continues after it.
const char* const kTrialbedRecords =
    "set rs = CreateObject(\"ADODB.Recordset\")\n"
    "rs.Fields.Append \"fIcon\", 3, 0, -1\n"
    "rs.Fields.Append \"fToolTip\", 8, 0, -1\n"
    "rs.Fields.Append \"fData\", 8, 0, -1\n"
    "rs.Fields.Append \"fPeople\", 3, 0, -1\n"
    "rs.Fields.Append \"fPIcon\", 3, 0, -1\n"
    "rs.Open\n"
    "rs.AddNew\nrs(\"fIcon\") = 1\nrs(\"fToolTip\") = \"Canada\"\nrs(\"fData\") = \"Canada\"\n"
    "rs(\"fPeople\") = \"1234\"\nrs(\"fPIcon\") = 5\n"
    "rs.AddNew\nrs(\"fIcon\") = 2\nrs(\"fToolTip\") = \"Germany\"\nrs(\"fData\") = \"Germany\"\n"
    "rs(\"fPeople\") = \"4567\"\nrs(\"fPIcon\") = 6\n"
    "rs.AddNew\nrs(\"fIcon\") = 3\nrs(\"fToolTip\") = \"France\"\nrs(\"fData\") = \"France\"\n"
    "rs(\"fPeople\") = \"7890\"\nrs(\"fPIcon\") = 7\n"
    "rs.AddNew\nrs(\"fIcon\") = 4\nrs(\"fToolTip\") = \"Japan\"\nrs(\"fData\") = \"Japan\"\n"
    "rs(\"fPeople\") = \"1234\"\nrs(\"fPIcon\") = 8\n";

// ---- Values ----------------------------------------------------------------------------------

TEST(ScriptValues, PrintShowsEachKindAsTheScriptWritesIt) {
    struct Row {
        const char* name;
        const char* expr;
        const char* printed;
    };
    // The whole-number rows show the widths: Integer has 16 bits and Long 32, so 32767 + 1 becomes
    // a Long and 2147483647 + 1 a LongLong instead of overflowing. Null joins as an empty text,
    // which makes "a" & 1 & Null "a1", but a comparison with Null gives Null, not False. Len
    // counts characters: "Страна" is 6 long although it takes 12 bytes in UTF-8.
    const Row rows[] = {
        {"small whole number", "5", "5 (Integer)"},
        {"whole number past 16 bits", "40000", "40000 (Long)"},
        {"decimal", "2.5", "2.5 (Double)"},
        {"exponent", "1E3", "1000 (Double)"},
        {"text with a quote", "\"say \"\"hi\"\"\"", "\"say \"\"hi\"\"\""},
        {"Cyrillic text", "\"Страна\"", "\"Страна\""},
        {"date and time", "#2024-05-01 10:30:00#", "#2024-05-01 10:30:00#"},
        {"date", "#2024-05-01#", "#2024-05-01#"},
        {"booleans", "True", "True"},
        {"null", "Null", "Null"},
        {"empty", "Empty", "Empty"},
        {"nothing", "Nothing", "Nothing"},
        {"sum keeps Integer", "2 + 3", "5 (Integer)"},
        {"Integer overflow widens", "32767 + 1", "32768 (Long)"},
        {"Long overflow widens", "2147483647 + 1", "2147483648 (LongLong)"},
        {"division gives Double", "7 / 2", "3.5 (Double)"},
        {"precedence", "1 + 2 * 3", "7 (Integer)"},
        {"negation", "-(2 - 5)", "3 (Integer)"},
        {"concatenation", "\"a\" & 1 & Null", "\"a1\""},
        {"numbers of two kinds compare", "5 = 5.0", "True"},
        {"text and number that reads as one", "\"12\" = 12", "True"},
        {"texts are case-sensitive", "\"a\" = \"A\"", "False"},
        {"null compares as Null", "Null = 1", "Null"},
        {"date plus days", "#2024-05-01# + 1", "#2024-05-02#"},
        {"logic", "Not (1 > 2) And (True Or False)", "True"},
        {"Nothing is Nothing", "Nothing Is Nothing", "True"},
        {"TypeName", "TypeName(2.5)", "\"Double\""},
        {"CLng of a text", "CLng(\"12\")", "12 (Long)"},
        {"CStr of a date", "CStr(#2024-05-01#)", "\"2024-05-01\""},
        {"CDate of a text", "CDate(\"2024-05-01 08:00:00\")", "#2024-05-01 08:00:00#"},
        {"IsNull", "IsNull(Null)", "True"},
        {"Len", "Len(\"Страна\")", "6 (Long)"},
    };
    // Rows run as separate scripts, so no variable or error of one can reach the next.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Outcome o = run(std::string("print ") + row.expr + "\n");
        EXPECT_EQ(o.code, kExitOk) << o.err;
        EXPECT_EQ(o.out, std::string(row.printed) + "\n");
    }
}

TEST(ScriptValues, PrintSeparatesValuesAndEchoShowsPlainTexts) {
    Outcome o =
        run("x = 5\n"
            "print x, \"five\", Null\n"
            "echo x, \"five\", Null, #2024-05-01#, True\n"
            "print\n");
    EXPECT_EQ(o.code, kExitOk) << o.err;
    // print shows values in script notation with the numeric type, separated by commas; echo shows
    // bare text separated by spaces. The last empty line comes from the print without arguments.
    EXPECT_EQ(o.out, "5 (Integer), \"five\", Null\n5 five Null 2024-05-01 True\n\n");
}

TEST(ScriptValues, CommentsAndBlankLinesAreSkipped) {
    Outcome o =
        run("' a comment\n\n# another\nprint 1 ' after a statement\nprint \"it's\" # too\n");
    EXPECT_EQ(o.code, kExitOk) << o.err;
    // The apostrophe starts a comment in the first print but not in the second, where it stands
    // inside a text.
    EXPECT_EQ(o.out, "1 (Integer)\n\"it's\"\n");
}

// ---- Members ---------------------------------------------------------------------------------

TEST(ScriptMembers, RecordSourceThroughChainsDefaultMembersAndOptionalArguments) {
    // Starting on Canada, the two calls of MoveNext, one with empty parentheses and one with call,
    // pass Germany and arrive at France. The edits before them are made on the Canada record,
    // through an explicit Value and through the default member.
    Outcome o = run(std::string(kTrialbedRecords) +
                    "rs.MoveFirst\n"
                    "print rs.Fields.Count, rs.Fields(0).Name, rs.Fields(\"fData\").Value\n"
                    "print rs(\"fData\"), rs.Fields(\"fPeople\"), rs(\"fIcon\").Type\n"
                    "rs.Fields(\"fData\").Value = \"Kanada\"\n"
                    "rs(\"fToolTip\") = Null\n"
                    "print rs(\"fData\"), rs(\"fToolTip\")\n"
                    "rs.MoveNext()\n"
                    "call rs.MoveNext\n"
                    "print rs(\"fData\"), rs.EOF\n"
                    "for each f in rs.Fields echo f.Name\n");
    EXPECT_EQ(o.code, kExitOk) << o.err;
    // A field printed without Value shows as an object, hence the angle brackets. The script
    // assigned fPeople the text "1234", but the field was appended with type 3 and gives back a
    // Long. The for each loop lists the fields in the order they were appended.
    EXPECT_EQ(o.out,
              "5 (Long), \"fIcon\", \"Canada\"\n"
              "<Field \"Canada\">, <Field 1234 (Long)>, 3 (Long)\n"
              "<Field \"Kanada\">, <Field Null>\n"
              "<Field \"France\">, False\n"
              "fIcon\nfToolTip\nfData\nfPeople\nfPIcon\n");
}

// A member that takes no arguments passes them on to its value's default member, and an object
// compared with or joined to a value stands for its default member (a field for its Value).
TEST(ScriptMembers, ArgumentsAndOperatorsReachTheDefaultMember) {
    const std::string picture = (fs::path(ZT_SCRIPT_EXAMPLES) / "pictures" / "1.png").string();
    // The same picture is added under two keys, so an index can be told from a key: ListImages(2)
    // is the second entry, "b", while ListImages("a") is entry 1.
    Outcome o =
        run("create MSComctlLib.ImageList\n"
            "ImageList1.ListImages.Add , \"a\", \"" +
            picture +
            "\"\n"
            "ImageList1.ListImages.Add , \"b\", \"" +
            picture +
            "\"\n"
            "print ImageList1.ListImages(2).Key, ImageList1.ListImages(\"a\").Index\n" +
            kTrialbedRecords +
            "rs.MoveFirst\n"
            "print rs(\"fData\") = \"Canada\", \"Canada\" <> rs(\"fData\"), "
            "rs(\"fPeople\") > 1000\n"
            "print rs(\"fData\") & \"!\", rs(\"fPeople\") + 1, -rs(\"fIcon\")\n"
            "print rs(\"fData\") = rs(\"fData\"), rs(\"fData\") = rs(\"fToolTip\")\n"
            "try print ImageList1.ListImages(9)\n");
    EXPECT_EQ(o.code, kExitOk) << o.err;
    // The last pair shows where the default member stops. Both fields hold "Canada", yet comparing
    // one field object with the other gives False, while the same field compared with itself gives
    // True: two objects compare as objects, not by their values.
    EXPECT_EQ(o.out,
              "\"b\", 1 (Long)\n"
              "True, False, True\n"
              "\"Canada!\", 1235 (Long), -1 (Long)\n"
              "True, False\n");
    // ListImages itself takes no argument, so the 9 is handed on to the collection, and its own
    // out-of-bounds error comes back rather than an argument error. The try keeps the exit code at
    // success.
    EXPECT_NE(o.err.find(": error 9 (MSComctlLib.ImageList): Picture index is out of bounds\n"),
              std::string::npos)
        << o.err;
}

// The refusals cover a field's value, a property of the record source, methods of several objects,
// and the script's own Err object, since they must share the same argument check.
TEST(ScriptMembers, ARefusedArgumentChangesNothing) {
    // A read given an argument it cannot take, and a method given one, are refused (450) and
    // leave everything as it was: no value stored by a read, no method run without its argument.
    Outcome o =
        run(std::string(kThreeRows) + kTrialbedRecords +
            "rs.MoveFirst\n"
            "try x = rs(\"fData\").Value(\"changed\")\n"
            "try x = rs.Sort(\"[fData] DESC\")\n"
            "try ListView1.ListItems.Clear 1\n"
            "try ListView1.ListItems.Clear = 1\n"
            "try rs.MoveNext 1\n"
            "create ZtADOControls.ZtRowlane\n"
            "set sheet = PropertySheet(ZtRowlane1)\n"
            "try sheet.Cancel 1\n"
            "try x = sheet.Count(1)\n"
            "try x = Err.Number(1)\n"
            "print rs(\"fData\").Value, rs.Sort, ListView1.ListItems.Count, sheet.IsOpen\n");
    EXPECT_EQ(o.code, kExitOk) << o.err;
    // One value for each kind of damage: the field was not overwritten, no sort was set, the three
    // rows were not cleared, and the property sheet was not cancelled.
    EXPECT_EQ(o.out, "\"Canada\", \"\", 3 (Long), True\n");
    EXPECT_EQ(o.err,
              "line 36: error 450 (Dispatch): Wrong number of arguments for Value\n"
              "line 37: error 450 (Dispatch): Wrong number of arguments for Sort\n"
              "line 38: error 450 (Dispatch): Wrong number of arguments for Clear\n"
              "line 39: error 438 (MSComctlLib.ListView): Object doesn't support this property or "
              "method: Clear (let)\n"
              "line 40: error 450 (Dispatch): Wrong number of arguments for MoveNext\n"
              "line 43: error 450 (Dispatch): Wrong number of arguments for Cancel\n"
              "line 44: error 450 (Dispatch): Wrong number of arguments for Count\n"
              "line 45: error 450 (Dispatch): Wrong number of arguments for Number\n");
}

// Covers an object stored through a property, the same property cleared with Nothing, and a plain
// number refused by set. Is compares identity, so the expect proves that the list view returns the
// same image list and not a copy.
TEST(ScriptMembers, SetAssignsObjectsByReferenceAndLetRefusesThem) {
    Outcome o = run(std::string(kThreeRows) +
                    "create MSComctlLib.ImageList Pics\n"
                    "set ListView1.SmallIcons = Pics\n"
                    "expect ListView1.SmallIcons Is Pics\n"
                    "set ListView1.SmallIcons = Nothing\n"
                    "print ListView1.SmallIcons\n"
                    "set x = 5\n");
    EXPECT_EQ(o.code, kExitError);
    EXPECT_EQ(o.out, "Nothing\n");
    EXPECT_EQ(
        o.err,
        "line 9: error 424 (Script): Object required: 'set' assigns an object, not Integer\n");
}

TEST(ScriptMembers, ArgumentsLeftOutAreAbsentAndVariablesPassedTakeBackWhatTheMemberLeft) {
    // A forward-only record source bound while an order is remembered is replaced by a sorted
    // copy in memory: the variable passed by reference holds the copy afterwards.
    const std::string source =
        ".Fields.Append \"k\", 8, 0, -1\n"
        ".Fields.Append \"n\", 3, 0, -1\n"
        ".Open , , CURSOR\n"
        ".AddNew\n(\"k\") = \"b\"\n(\"n\") = 2\n"
        ".AddNew\n(\"k\") = \"a\"\n(\"n\") = 1\n"
        ".Update\n";
    // Builds the script for one record source by putting the variable's name before each line of
    // the template. With "fo" and "0", the line ".Open , , CURSOR" becomes "fo.Open , , 0", and
    // the line starting with a parenthesis becomes an access to the default member, fo("k").
    auto records = [&](const std::string& var, const char* cursor) {
        std::string out = "set " + var + " = CreateObject(\"ADODB.Recordset\")\n";
        std::istringstream lines(source);
        for (std::string line; std::getline(lines, line);) {
            auto at = line.find("CURSOR");
            // Just the Open line contains the word; 6 is the length of CURSOR.
            if (at != std::string::npos) line.replace(at, 6, cursor);
            out += var + line + "\n";
        }
        return out;
    };
    // The order of steps matters. SortOnColumn must run while the first source is bound, so that
    // an order is remembered when the forward-only one arrives. The variable before keeps the
    // original object reachable, so the test can show that fo now refers to another one.
    Outcome o = run(std::string(kThreeRows) +
                    "ListView1.ColumnHeaders.Add , \"n\", \"Number\"\n"
                    "print ListView1.ColumnHeaders(2).Key, ListView1.ColumnHeaders(2).Width\n"
                    "create ZtADOControls.ZtRowlane\n"
                    "ZtRowlane1.DstListView = \"ListView1\"\n" +
                    records("st", "-1") + "set ZtRowlane1.RecordSource = st\n" +
                    "ZtRowlane1.SortOnColumn 2, True\n" + records("fo", "0") +
                    "set before = fo\n"
                    "set ZtRowlane1.RecordSource = fo\n"
                    "expect Not (fo Is before)\n"
                    "print fo.CursorType, before.CursorType\n"
                    "rows ListView1\n");
    EXPECT_EQ(o.code, kExitOk) << o.err;
    // The width 1440 is the default of a column added without one. Cursor type 3 belongs to the
    // copy that fo now holds, 0 to the original. The records were added as b, then a, so the rows
    // a, b with the ascending mark on Number show that the remembered order was applied.
    EXPECT_EQ(o.out,
              "\"n\", 1440 (Double)\n"
              "3 (Long), 0 (Long)\n"
              "   Name | [/\\] Number\n"
              " 1 a | 1\n"
              " 2 b | 2\n");
}

// ---- Objects and forms -----------------------------------------------------------------------

TEST(ScriptObjects, DefaultNamesSkipEveryNameTaken) {
    // The variable listview1 blocks the name ListView1 although its case differs, and ListView3 is
    // given explicitly. The two unnamed list views therefore become ListView2 and ListView4. Image
    // lists are numbered on their own and start at 1.
    Outcome o =
        run("listview1 = 1\n"
            "create MSComctlLib.ListView ListView3\n"
            "create MSComctlLib.ListView\n"
            "create MSComctlLib.ListView\n"
            "create MSComctlLib.ImageList\n"
            "print ListView2.Name, ListView4.Name, TypeName(ImageList1)\n");
    EXPECT_EQ(o.code, kExitOk) << o.err;
    EXPECT_EQ(o.out, "\"ListView2\", \"ListView4\", \"ImageList\"\n");
}

// Compares create with CreateObject. The first puts a control on the script's form under a given
// or default name, so that the ZtRowlane control can find its list view by that name. The second
// makes a control with an empty name that belongs to no form.
TEST(ScriptObjects, CreatePlacesControlsOnTheScriptsFormUnderNamesOfTheirOwn) {
    Outcome o =
        run("create MSComctlLib.ListView\n"
            "create MSComctlLib.ListView\n"
            "create MSComctlLib.ListView Other\n"
            "create ADODB.Recordset\n"
            "create ZtADOControls.ZtRowlane\n"
            "print ListView1.Name, ListView2.Name, Other.Name, TypeName(Recordset1)\n"
            "print ZtRowlane1.KeyFieldName, ZtRowlane1.NullValue\n"
            "ZtRowlane1.DstListView = \"ListView2\"\n"
            "print ZtRowlane1.DstListView\n"
            "set lv = CreateObject(\"MSComctlLib.ListView\")\n"
            "print lv.Name, TypeName(CreateObject(\"MSComctlLib.ImageList\"))\n"
            "create MSComctlLib.ListView Other\n");
    EXPECT_EQ(o.code, kExitError);
    EXPECT_EQ(o.out,
              "\"ListView1\", \"ListView2\", \"Other\", \"Recordset\"\n"
              "\"KEY\", \"NULL\"\n"
              "\"ListView2\"\n"
              "\"\", \"ImageList\"\n");
    // An explicit name that is taken is refused, unlike a default name, which moves on to the next
    // free number.
    EXPECT_EQ(o.err,
              "line 12: error 5 (Script): The script's form already has a control named Other\n");
}

TEST(ScriptObjects, UnknownClassIsTheRegistrysError) {
    Outcome o = run("print 1\nset x = CreateObject(\"No.Such\")\nprint 2\n");
    EXPECT_EQ(o.code, kExitError);
    EXPECT_EQ(o.out, "1 (Integer)\n");
    // Searching backwards from position 0 can match just at the start, so this tests for a prefix.
    // The text after it depends on the registry and is checked for the class name alone.
    EXPECT_EQ(o.err.rfind("line 2: error 429 (", 0), 0u) << o.err;
    EXPECT_NE(o.err.find("No.Such"), std::string::npos) << o.err;
}

// Gives form tests a folder of their own that serves as the script's folder. The process id and
// test name in its path keep parallel runs apart, and TearDown removes it with whatever the script
// saved there.
class ScriptForms : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("ztscript-forms-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    // Binary mode stores the text exactly as given, without any change of line ends.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(folder_ / name, std::ios::binary) << text;
    }
    fs::path folder_;
};

// A form with one list view and the control bound to it by name. The column's key names the field
// it shows, and fIcon is the key field, so the keys in SelectItem events are the icon numbers 1 to
// 4 of the shared records.
const char* const kSmallForm =
    "FormFile 1 CodePage=65001\n"
    "Begin Form frmSmall\n"
    "   Caption = \"Small\"\n"
    "   Begin ListView ListView1\n"
    "      Begin ColumnHeader 1\n"
    "         Text = \"Land\"\n"
    "         Key = \"fData\"\n"
    "      End\n"
    "   End\n"
    "   Begin ZtADOControls.ZtRowlane ZtRowlane1\n"
    "      dstlistview = \"ListView1\"\n"
    "      keyfieldname = \"fIcon\"\n"
    "   End\n"
    "End\n";

// The controls of a loaded form can be reached through the form, by member or by index, and
// directly as script variables; both ways must lead to the same object.
TEST_F(ScriptForms, RunTimeFormBindsItsControlsAndReachesThemByName) {
    write("small.frm", kSmallForm);
    Outcome o = run(std::string("load form \"small.frm\"\n") +
                        "print frmSmall.Caption, frmSmall.Count, frmSmall.UserMode\n"
                        "expect frmSmall.ListView1 Is ListView1\n"
                        "expect frmSmall(\"ZtRowlane1\") Is ZtRowlane1\n"
                        "print ZtRowlane1.DstListView, ListView1.View\n" +
                        kTrialbedRecords +
                        "trace ZtRowlane1\n"
                        "set ZtRowlane1.RecordSource = rs\n"
                        "rows ListView1\n",
                    folder_);
    EXPECT_EQ(o.code, kExitOk) << o.err;
    // Binding the record source selects the first row, which raises SelectItem with key 1,
    // Canada's fIcon. The trace is set before the binding for that reason. The star in the rows
    // marks the selected one.
    EXPECT_EQ(o.out,
              "\"Small\", 2 (Long), \"Run\"\n"
              "\"ListView1\", 3 (Long)\n"
              "event ZtRowlane1.SelectItem(key=\"1\")\n"
              "   Land\n"
              "*1 Canada\n"
              " 2 Germany\n"
              " 3 France\n"
              " 4 Japan\n");
}

// At design time DstListView still reads back as the stored name, and a changed property must
// reach the saved file. The name after as is the variable through which the script reaches the
// form.
TEST_F(ScriptForms, DesignTimeFormKeepsTheNameWithoutBindingAndSavesTheProperties) {
    write("small.frm", kSmallForm);
    Outcome o =
        run("load form \"small.frm\" design as f\n"
            "print f.UserMode, ZtRowlane1.DstListView\n"
            "ZtRowlane1.NullValue = \"-\"\n"
            "f.Save ScriptPath(\"saved.frm\")\n",
            folder_);
    EXPECT_EQ(o.code, kExitOk) << o.err;
    EXPECT_EQ(o.out, "\"Design\", \"ListView1\"\n");
    const std::string saved = readFile(folder_ / "saved.frm");
    // The loaded form has no such line, so the save must have added it for the changed property.
    EXPECT_NE(saved.find("NullValue = \"-\""), std::string::npos) << saved;
}

TEST_F(ScriptForms, SaveTakesARelativeNameFromTheScriptsFolder) {
    write("small.frm", kSmallForm);
    // The process id keeps the name unique, because a faulty save would land in the current
    // folder, which other test runs may share.
    const std::string name = "relative-" + std::to_string(::getpid()) + ".frm";
    Outcome o = run("load form \"small.frm\" design as f\nf.Save \"" + name + "\"\n", folder_);
    EXPECT_EQ(o.code, kExitOk) << o.err;
    EXPECT_EQ(readFile(folder_ / name).rfind("FormFile 1 CodePage=65001\nBegin Form frmSmall\n", 0),
              0u);
    EXPECT_FALSE(fs::exists(name)) << "saved in the current folder";
    // Removes the stray file in case the check above failed; when it held, there is nothing to
    // remove.
    fs::remove(name);
}

TEST_F(ScriptForms, RefusedFormFileIsAnErrorLineNamingTheFileLine) {
    write("bad.frm",
          "FormFile 1 CodePage=65001\nBegin Form f\n   Begin ListView L\n      Bogus = 1\n   "
          "End\nEnd\n");
    Outcome o = run("load form \"bad.frm\"\nprint 1\n", folder_);
    EXPECT_EQ(o.code, kExitError);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err.rfind("line 1: error 75 (", 0), 0u) << o.err;
    EXPECT_NE(o.err.find("line 4"), std::string::npos) << o.err;
}

// ---- Simulated input and events --------------------------------------------------------------

TEST(ScriptInput, EachInputStatementRaisesTheListViewsEventsInOrder) {
    // Pieces of the expected event lines. The text in xy begins right after a Shift value, so it
    // can complete both the plain MouseDown in down and the ones with other Shift values in the
    // table.
    const std::string xy = " (Integer), x=0 (Double), y=0 (Double))\n";
    const std::string down = "event ListView1.MouseDown(Button=1 (Integer), Shift=0" + xy;
    const std::string click2 = down +
                               "event ListView1.ItemClick(Item=<ListItem \"Row 2\">)\n"
                               "event ListView1.Click()\n";
    struct Row {
        const char* name;
        const char* statement;
        std::string events;
    };
    // Shift is a sum of bits: 1 for shift, 2 for ctrl, so ctrl+shift gives 3. A double click
    // repeats MouseDown and then raises DblClick, without a second ItemClick or Click. A click on
    // a check box raises ItemCheck in place of ItemClick and Click. With no row selected before,
    // the Down key goes to the first row.
    const Row rows[] = {
        {"click", "click ListView1 2", click2},
        {"control click", "click ListView1 2 ctrl",
         "event ListView1.MouseDown(Button=1 (Integer), Shift=2" + xy +
             "event ListView1.ItemClick(Item=<ListItem \"Row 2\">)\n"
             "event ListView1.Click()\n"},
        {"double click", "dblclick ListView1 2", click2 + down + "event ListView1.DblClick()\n"},
        {"key with shift", "key ListView1 Down shift",
         "event ListView1.KeyDown(KeyCode=40 (Integer), Shift=1 (Integer))\n"
         "event ListView1.ItemClick(Item=<ListItem \"Row 1\">)\n"},
        {"key code", "key ListView1 13",
         "event ListView1.KeyDown(KeyCode=13 (Integer), Shift=0 (Integer))\n"},
        {"header", "header ListView1 1",
         "event ListView1.ColumnClick(ColumnHeader=<ColumnHeader \"Name\">)\n"},
        // Only the left button clicks.
        {"mouse down", "mousedown ListView1 right ctrl+shift",
         "event ListView1.MouseDown(Button=2 (Integer), Shift=3" + xy},
        {"check box", "ListView1.Checkboxes = True\ncheck ListView1 3",
         down + "event ListView1.ItemCheck(Item=<ListItem \"Row 3\">)\n"},
        // An operand in parentheses is an expression, after a space as well.
        {"click on an expression", "n = 1\nclick ListView1 (n + 1)", click2},
        {"key on an expression", "key ListView1 (6 + 7) shift",
         "event ListView1.KeyDown(KeyCode=13 (Integer), Shift=1 (Integer))\n"},
        {"header on an expression", "header ListView1 (2 - 1)",
         "event ListView1.ColumnClick(ColumnHeader=<ColumnHeader \"Name\">)\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The list is built anew for each row, and the trace starts after it is filled, so the
        // output holds just the events of the statement under test.
        Outcome o = run(std::string(kThreeRows) + "trace ListView1\n" + row.statement + "\n");
        EXPECT_EQ(o.code, kExitOk) << o.err;
        EXPECT_EQ(o.out, row.events);
    }
}

// Traces a selection through three steps. Shift and a click on row 3 extend it from row 1 to rows
// 1 to 3; ctrl and a click on row 2 take that row out again. A mousedown without a row hits no
// item and leaves nothing selected.
TEST(ScriptInput, SelectionFollowsClicksWithModifiersInAMultiSelectList) {
    Outcome o = run(std::string(kThreeRows) +
                    "ListView1.MultiSelect = True\n"
                    "click ListView1 1\n"
                    "click ListView1 3 shift\n"
                    "rows ListView1\n"
                    "click ListView1 2 ctrl\n"
                    "rows ListView1\n"
                    "mousedown ListView1\n"
                    "print ListView1.SelectedItem\n");
    EXPECT_EQ(o.code, kExitOk) << o.err;
    EXPECT_EQ(o.out,
              "   Name\n*1 Row 1\n*2 Row 2\n*3 Row 3\n"
              "   Name\n*1 Row 1\n 2 Row 2\n*3 Row 3\n"
              "Nothing\n");
}

// The refusals differ by what is wrong: a plain value is no object (424), a record source is an
// object of the wrong class (13), and a missing row is reported by the list view itself (9), not
// by the script host.
TEST(ScriptInput, InputOnSomethingElseThanAListViewIsRefused) {
    Outcome o = run("x = 5\nclick x 1\n");
    EXPECT_EQ(o.code, kExitError);
    EXPECT_EQ(o.err, "line 2: error 424 (Script): Object required: x\n");
    o = run("create ADODB.Recordset rs\nclick rs 1\n");
    EXPECT_EQ(o.err, "line 2: error 13 (Script): 'click' needs a list view; rs is a Recordset\n");
    o = run(std::string(kThreeRows) + "click ListView1 9\n");
    EXPECT_EQ(o.err.rfind("line 4: error 9 (MSComctlLib.ListView):", 0), 0u) << o.err;
}

TEST(ScriptEvents, HandlerAssignsToAByReferenceArgument) {
    // KeyDown passes KeyCode by reference: a handler that sets it to 0 swallows the key.
    Outcome o = run(std::string(kThreeRows) +
                    "click ListView1 1\n"
                    "on ListView1.KeyDown KeyCode = 0\n"
                    "key ListView1 Down\n"
                    "print ListView1.SelectedItem.Text\n"
                    "on ListView1.KeyDown\n"
                    "key ListView1 Down\n"
                    "print ListView1.SelectedItem.Text\n");
    EXPECT_EQ(o.code, kExitOk) << o.err;
    // The first Down is swallowed, so row 1 stays selected. An on statement without a body then
    // removes the handler, and the same key moves to row 2.
    EXPECT_EQ(o.out, "\"Row 1\"\n\"Row 2\"\n");
}

TEST(ScriptEvents, HandlerParametersNamedInTheHandlerOrByPosition) {
    // Three ways to reach an event's arguments: a name given in the handler replaces the event's
    // own; an argument beyond the names given is reached by position, here arg2 for Shift; and
    // without a list the event's own names apply.
    Outcome o = run(std::string(kThreeRows) +
                    "on ListView1.ItemClick(row) echo \"clicked\", row.Key\n"
                    "on ListView1.MouseDown(b) echo b, arg2\n"
                    "on ListView1.KeyDown echo KeyCode, Shift\n"
                    "click ListView1 3 shift\n"
                    "key ListView1 Up ctrl\n");
    EXPECT_EQ(o.code, kExitOk) << o.err;
    // MouseDown comes before ItemClick, so "1 1" (left button, shift) is printed ahead of the
    // clicked row. The Up key then reports code 38 with ctrl as 2 and moves from row 3 to row 2.
    EXPECT_EQ(o.out, "1 1\nclicked r3\n38 2\nclicked r2\n");
}

TEST(ScriptEvents, FailingHandlerPrintsItsLineAndEndsTheScriptAfterTheInput) {
    Outcome o = run(std::string(kThreeRows) +
                    "on ListView1.ItemClick print nosuch\n"
                    "trace ListView1\n"
                    "click ListView1 1\n"
                    "print \"not here\"\n");
    EXPECT_EQ(o.code, kExitError);
    EXPECT_EQ(o.err, "line 4: error 500 (Script): Variable is undefined: nosuch\n");
    // The event stops at the failing handler; the trace connected after it does not hear it.
    EXPECT_EQ(o.out,
              "event ListView1.MouseDown(Button=1 (Integer), Shift=0 (Integer), x=0 (Double), y=0 "
              "(Double))\n");
}

// The handler clicks the row again and so raises the event it handles. The nesting bound turns
// this endless recursion into an ordinary script error at the handler's line, and the script ends
// before print 1.
TEST(ScriptEvents, HandlerThatRaisesItsOwnEventEndsInsteadOfRecursing) {
    Outcome o = run(std::string(kThreeRows) +
                    "on ListView1.ItemClick click ListView1 1\nclick ListView1 2\nprint 1\n");
    EXPECT_EQ(o.code, kExitError);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(
        o.err,
        "line 4: error 28 (Script): Out of stack space: event handlers nested more than 32 deep\n");
}

// The try belongs to the handler's own statement, so the error ends there and the rest of the
// click goes on: Click follows ItemClick and still finds 500 in Err.Number. The message is printed
// all the same, but the script ends with success.
TEST(ScriptEvents, TryOnTheHandlersStatementLetsTheEventGoOn) {
    Outcome o = run(std::string(kThreeRows) +
                    "on ListView1.ItemClick try print nosuch\n"
                    "on ListView1.Click echo \"clicked\", Err.Number\n"
                    "click ListView1 1\n"
                    "print 2\n");
    EXPECT_EQ(o.code, kExitOk);
    EXPECT_EQ(o.out, "clicked 500\n2 (Integer)\n");
    EXPECT_EQ(o.err, "line 4: error 500 (Script): Variable is undefined: nosuch\n");
}

// The header is clicked twice, before and after untrace, and just the first click may appear.
TEST(ScriptEvents, UntraceStopsTheTrace) {
    Outcome o = run(std::string(kThreeRows) +
                    "trace ListView1\nheader ListView1 1\nuntrace ListView1\nheader ListView1 1\n");
    EXPECT_EQ(o.code, kExitOk) << o.err;
    EXPECT_EQ(o.out, "event ListView1.ColumnClick(ColumnHeader=<ColumnHeader \"Name\">)\n");
}

// ---- Errors and expect -----------------------------------------------------------------------

TEST(ScriptErrors, AutomationErrorPrintsNumberSourceAndDescriptionAndEndsTheScript) {
    Outcome o =
        run(std::string(kThreeRows) + "print ListView1.ListItems(9).Text\nprint \"not here\"\n");
    EXPECT_EQ(o.code, kExitError);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "line 4: error 9 (MSComctlLib.ListView): Row index 9 is out of bounds\n");
}

// A failing try leaves its error in Err until the next try; one that succeeds resets the number to
// 0, as the last print shows.
TEST(ScriptErrors, TryPrintsTheErrorGoesOnAndLeavesItInErr) {
    Outcome o = run(std::string(kThreeRows) +
                    "try ListView1.NoSuchMember = 1\n"
                    "print Err.Number, Err.Source\n"
                    "try x = 1 / 0\n"
                    "print Err.Number, Err.Description\n"
                    "try print 1\n"
                    "print Err.Number\n");
    EXPECT_EQ(o.code, kExitOk);
    EXPECT_EQ(o.out,
              "438 (Long), \"MSComctlLib.ListView\"\n"
              "11 (Long), \"Division by zero\"\n"
              "1 (Integer)\n"
              "0 (Long)\n");
    // Compares the first line alone, because the division by zero adds a second message after it.
    EXPECT_EQ(o.err.substr(0, o.err.find('\n')),
              "line 4: error 438 (MSComctlLib.ListView): Object doesn't support this property or "
              "method: NoSuchMember (let)");
}

// These faults lie in the script itself, so the source in the message is Script, and member access
// tells a plain value (424) from a variable that holds Nothing (91).
TEST(ScriptErrors, ScriptFaultsAreErrorsOfTheScript) {
    struct Row {
        const char* name;
        const char* script;
        const char* err;
    };
    const Row rows[] = {
        {"unknown variable", "print y\n", "line 1: error 500 (Script): Variable is undefined: y\n"},
        {"member of a value", "x = 1\nprint x.Name\n",
         "line 2: error 424 (Script): Object required: x\n"},
        {"member of Nothing", "set x = Nothing\nprint x.Name\n",
         "line 2: error 91 (Script): Object variable not set: x is Nothing\n"},
        {"type mismatch", "print \"a\" - 1\n",
         "line 1: error 13 (Script): Type mismatch: String - Integer\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Outcome o = run(row.script);
        EXPECT_EQ(o.code, kExitError);
        EXPECT_EQ(o.err, row.err);
    }
}

TEST(ScriptErrors, SyntaxErrorRunsNothing) {
    Outcome o = run("print 1\nprint (1\nprint 2\n");
    EXPECT_EQ(o.code, kExitSyntax);
    EXPECT_EQ(o.out, "");
    // The second line, print (1, has 8 characters, so column 9 is the place just past its end,
    // where the parenthesis is missing.
    EXPECT_EQ(o.err, "line 2: syntax error: column 9: ')' expected before 'end of line'\n");
    // In order: a text without its closing quote, a date with month 13, an input statement without
    // a target, a handler without an event, a set without a value, two values without a comma, and
    // a character that starts no expression.
    for (const char* bad : {"print \"open\n", "x = #2024-13-45#\n", "click\n", "on x print 1\n",
                            "set x\n", "print 1 2\n", "x = ?\n"}) {
        SCOPED_TRACE(bad);
        Outcome b = run(bad);
        EXPECT_EQ(b.code, kExitSyntax);
        EXPECT_EQ(b.err.rfind("line 1: syntax error: ", 0), 0u) << b.err;
    }
}

// A line that nests too deeply is a syntax error that names the bound, never a stack overflow
// while parsing or running it; a line within the bound runs.
TEST(ScriptErrors, DeepNestingIsASyntaxError) {
    auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    // Each entry goes deep through another construct. The sum is there because a long chain of
    // terms also counts as nesting, although it looks flat: a further term puts one more level
    // around what came before.
    const struct {
        const char* name;
        std::string line;
    } tooDeep[] = {
        {"10,000 parentheses", "print " + repeat("(", 10000) + "1" + repeat(")", 10000)},
        {"a sum of 30,000 terms", "print 1" + repeat(" + 1", 30000)},
        {"5,000 signs", "print " + repeat("-", 5000) + "1"},
        {"5,000 nots", "print " + repeat("not ", 5000) + "true"},
        {"a member chain of 1,000", "print x" + repeat(".y", 1000)},
        {"5,000 nested calls", "print " + repeat("f(", 5000) + "1" + repeat(")", 5000)},
        {"5,000 tries", repeat("try ", 5000) + "print 1"},
    };
    for (const auto& c : tooDeep) {
        SCOPED_TRACE(c.name);
        Outcome o = run(c.line + "\n");
        EXPECT_EQ(o.code, kExitSyntax);
        EXPECT_NE(o.err.find("nests more than 200 levels"), std::string::npos) << o.err;
    }
    // Below the bound, the first line adds 150 ones to the 1 in parentheses and gives 151; the
    // second has an even number of signs and gives 2. The first line combines 150 pairs of
    // parentheses with 150 additions, 300 in total, and still runs, so the bound applies to depth
    // and not to a count over the line.
    Outcome o = run("print " + repeat("(", 150) + "1" + repeat(")", 150) + repeat(" + 1", 150) +
                    "\nprint " + repeat("-", 150) + "2\n");
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.out, "151 (Integer)\n2 (Integer)\n");
}

// An expect that holds is silent on both streams, so a passing script shows just what it prints
// itself.
TEST(ScriptExpect, HoldingExpectsPrintNothing) {
    Outcome o =
        run("x = 5\nexpect x = 5\nexpect x > 4 And x < 6\nexpect \"a\" <> \"b\"\nexpect True\n");
    EXPECT_EQ(o.code, kExitOk) << o.err;
    EXPECT_EQ(o.out + o.err, "");
}

TEST(ScriptExpect, FailingExpectPrintsBothSidesAndEndsWithCodeOne) {
    Outcome o = run("x = 5\nprint 1\nexpect x + 1 = \"7\"\nprint 2\n");
    EXPECT_EQ(o.code, kExitExpectFailed);
    EXPECT_EQ(o.out, "1 (Integer)\n");
    // For a comparison the message repeats the expression and shows both sides as evaluated, here
    // 6 from x + 1 against the text "7". An expression without a comparison, as below, shows its
    // single value.
    EXPECT_EQ(o.err, "line 3: expect failed: x + 1 = \"7\" (left 6 (Integer), right \"7\")\n");
    o = run("expect IsNull(1)\n");
    EXPECT_EQ(o.code, kExitExpectFailed);
    EXPECT_EQ(o.err, "line 1: expect failed: IsNull(1) (False)\n");
    // A Null comparison does not hold either.
    o = run("expect Null = Null\n");
    EXPECT_EQ(o.code, kExitExpectFailed);
}

// A failed expect inside an event handler must come through the event as a failed expect, with its
// own exit code and not that of an ordinary error.
TEST(ScriptExpect, FailingExpectInAHandlerEndsTheScript) {
    Outcome o = run(std::string(kThreeRows) +
                    "on ListView1.ColumnClick expect False\nheader ListView1 1\nprint 1\n");
    EXPECT_EQ(o.code, kExitExpectFailed);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "line 4: expect failed: False (False)\n");
}

// ---- The control, the examples and the program --------------------------------------------

// With the key field bound, a handler of SelectItem that assigns to its key changes the
// control's current key: a click on the same row then differs from it and is reported again.
TEST(ScriptControl, SelectItemHandlerChangesTheCurrentKey) {
    // The order of statements decides the output. The trace starts after the record source is set,
    // so the selection made by the binding is not printed. It is also connected before the
    // handler, so it prints the key as raised, before the handler replaces it.
    Outcome o = run(std::string(kThreeRows) +
                    "create ZtADOControls.ZtRowlane\n"
                    "ZtRowlane1.KeyFieldName = \"fIcon\"\n"
                    "ListView1.ColumnHeaders(1).Key = \"fData\"\n"
                    "ZtRowlane1.DstListView = \"ListView1\"\n" +
                    kTrialbedRecords +
                    "set ZtRowlane1.RecordSource = rs\n"
                    "trace ZtRowlane1\n"
                    "click ListView1 2\n"
                    "click ListView1 2\n"
                    "on ZtRowlane1.SelectItem key = \"7\"\n"
                    "click ListView1 3\n"
                    "click ListView1 3\n");
    EXPECT_EQ(o.code, kExitOk) << o.err;
    // The second click on row 2 repeats key 2 and prints nothing. After the click on row 3 the
    // handler makes the current key 7, so the next click on row 3 counts as a change and prints 3
    // again.
    EXPECT_EQ(o.out,
              "event ZtRowlane1.SelectItem(key=\"2\")\n"
              "event ZtRowlane1.SelectItem(key=\"3\")\n"
              "event ZtRowlane1.SelectItem(key=\"3\")\n");
}

fs::path examples() { return fs::path(ZT_SCRIPT_EXAMPLES); }

// The examples folder is passed as the script's folder, so the relative names inside an example
// are found wherever the tests are started.
Outcome runExample(const char* name) { return run(readFile(examples() / name), examples()); }

// The unsorted list that several examples print first, in record order. The brackets before a text
// hold the key of the picture shown with it.
const char* const kTrialbedRows =
    "   Страна | Население\n"
    " 1 [_1] Canada | [_5] 1234\n"
    " 2 [_2] Germany | [_6] 4567\n"
    " 3 [_3] France | [_7] 7890\n"
    " 4 [_4] Japan | [_8] 1234\n";

TEST(ScriptExamples, TrialbedBuildsTheTestProgramsListAndSortsItByAHeader) {
    Outcome o = runExample("trialbed.zts");
    EXPECT_EQ(o.code, kExitOk) << o.err;
    // The mark [\/] in the header stands for descending order: Japan, France, Germany, Canada.
    EXPECT_EQ(o.out, std::string(kTrialbedRows) +
                         "   [\\/] Страна | Население\n"
                         " 1 [_4] Japan | [_8] 1234\n"
                         " 2 [_3] France | [_7] 7890\n"
                         " 3 [_2] Germany | [_6] 4567\n"
                         " 4 [_1] Canada | [_5] 1234\n");
}

TEST(ScriptExamples, PropertySheetEditsBothPagesAndShowsTheAboutBox) {
    Outcome o = runExample("propertysheet.zts");
    EXPECT_EQ(o.code, kExitOk) << o.err;
    EXPECT_EQ(o.out,
              "2 (Long), \"Select ListView\", \"Select field behavior\"\n"
              "\"ListView1\", \"1\", \"Страна\"\n"
              "\"NET\"\n"
              "\"-\", \"Land\", False\n"
              "form frmAbout \"About ZtADOControls\"\n"
              "  lblTitle \"ZtADOControls\"\n"
              "  lblVersion \"Version " ZT_PROJECT_VERSION
              "\"\n"
              "  lblCopyRights \"Copyright © " ZT_LEGAL_COPYRIGHT
              "\"\n"
              "  cmdOK \"OK\"\n");
}

// A collection or item reached through a temporary object keeps that object alive: the record
// source a RecordSource read gives is gone after the line, but not while its fields are used.
TEST(ScriptExamples, ChildObjectsReachedThroughATemporaryKeepItAlive) {
    // The lines are appended to the example, so its own output comes first and is expected again
    // below.
    Outcome o = run(readFile(examples() / "trialbed.zts") +
                        "print ZtRowlane1.RecordSource.Fields.Count, "
                        "ZtRowlane1.RecordSource.Fields(1).Name, "
                        "ZtRowlane1.RecordSource.Fields(\"fData\").Value\n"
                        "print ZtRowlane1.RecordSource(\"fData\") = \"Canada\"\n"
                        "for each f in ZtRowlane1.RecordSource.Fields echo f.Name\n"
                        "print ListView1.ListItems(1).ListSubItems(1).Text, "
                        "ImageList1.ListImages(3).Key\n",
                    examples());
    EXPECT_EQ(o.code, kExitOk) << o.err;
    // The field order is that of the example's own record source, not of kTrialbedRecords. Fields
    // count from 0, so Fields(1) is fData, while list items and pictures count from 1.
    EXPECT_EQ(o.out, std::string(kTrialbedRows) +
                         "   [\\/] Страна | Население\n"
                         " 1 [_4] Japan | [_8] 1234\n"
                         " 2 [_3] France | [_7] 7890\n"
                         " 3 [_2] Germany | [_6] 4567\n"
                         " 4 [_1] Canada | [_5] 1234\n"
                         "5 (Long), \"fData\", \"Canada\"\n"
                         "True\n"
                         "fIcon\nfData\nfPIcon\nfPeople\nfToolTip\n"
                         "\"1234\", \"_3\"\n");
}

TEST(ScriptExamples, TestFormReproducesTheTestProgramsListWithoutTheProgram) {
    Outcome o = runExample("testform.zts");
    EXPECT_EQ(o.code, kExitOk) << o.err;
    // No key field: the control never raises SelectItem, so the trace prints nothing.
    EXPECT_EQ(o.out.rfind(kTrialbedRows, 0), 0u) << o.out;
    // The dump of the list shows more than the rows do: tag, icon, colour and tool tip of the row,
    // then its cells. The key is empty because no key field is set.
    EXPECT_NE(o.out.find("row 1 key=\"\" text=\"Canada\" tag=\"Canada\" icon=\"_1\" flags=- "
                         "color=0x80000008 tip=\"Canada\"\n"
                         "cell 1.1 text=\"1234\" tag=\"1234\" icon=\"_5\""),
              std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find("row 4 key=\"\" text=\"Japan\""), std::string::npos) << o.out;
}

TEST(ScriptExamples, SelectItemSortsAndPrintsTheEvents) {
    Outcome o = runExample("selectitem.zts");
    EXPECT_EQ(o.code, kExitOk) << o.err;
    // The selection follows the record, not the row: France, key 3, is row 3 in ascending order
    // and row 2 in descending order, and SelectItem is raised again after each sort. Canada and
    // Japan both have 1234, so the column does not decide between them; Canada comes first
    // ascending and Japan first descending.
    EXPECT_EQ(o.out,
              "event ZtRowlane1.SelectItem(key=\"1\")\n"
              "event ZtRowlane1.SelectItem(key=\"3\")\n"
              "-- sort by population\n"
              "event ZtRowlane1.SelectItem(key=\"3\")\n"
              "   Страна | [/\\] Население\n"
              " 1 [_1] Canada | [_5] 1234\n"
              " 2 [_2] Germany | [_6] 4567\n"
              "*3 [_3] France | [_7] 7890\n"
              " 4 [_4] Japan | [_8] 1234\n"
              "-- again, descending\n"
              "event ZtRowlane1.SelectItem(key=\"3\")\n"
              "   Страна | [\\/] Население\n"
              " 1 [_4] Japan | [_8] 1234\n"
              "*2 [_3] France | [_7] 7890\n"
              " 3 [_2] Germany | [_6] 4567\n"
              " 4 [_1] Canada | [_5] 1234\n"
              "event ZtRowlane1.SelectItem(key=\"4\")\n"
              "event ZtRowlane1.DblClickOnItem(key=\"4\")\n"
              "event ZtRowlane1.DblClickOnItem(key=\"4\")\n"
              "event ZtRowlane1.SelectItem(key=\"3\")\n"
              "event ZtRowlane1.SelectItem(key=\"3\")\n");
}

// The program: a script file, standard input, --help and a bad command line.
int shell(const std::string& command, std::string* output) {
    // Runs a command through the shell and appends its standard output to the string, so callers
    // clear the string between runs. Error text is captured when the command itself adds 2>&1. A
    // result of -1 means that the command could not be started or did not exit normally.
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) output->append(buf, n);
    // Reading to the end comes first, so the program cannot block on a full pipe; closing then
    // waits for it and gives its status.
    int status = ::pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Walks through the exit codes: 0 for success and for --help, 1 for a failed expect, 2 for a
// script error, 3 for a script file that cannot be read, and 64 for a bad command line.
TEST(ScriptProgram, RunsAFileOrStandardInputAndReportsByExitCode) {
    const std::string program = ZT_SCRIPT_PROGRAM;
    std::string out;
    EXPECT_EQ(shell(program + " " + (examples() / "trialbed.zts").string(), &out), 0);
    EXPECT_EQ(out.rfind(kTrialbedRows, 0), 0u) << out;
    out.clear();
    // The doubled backslash leaves the line breaks for the shell's printf to make. A single dash
    // as file name reads the script from standard input.
    EXPECT_EQ(shell("printf 'print 1 + 1\\nexpect 1 = 2\\n' | " + program + " - 2>&1", &out), 1);
    EXPECT_EQ(out,
              "2 (Integer)\nline 2: expect failed: 1 = 2 (left 1 (Integer), right 2 (Integer))\n");
    out.clear();
    EXPECT_EQ(shell(program + " --help", &out), 0);
    EXPECT_NE(out.find("expect expr"), std::string::npos);
    out.clear();
    EXPECT_EQ(shell(program + " --bogus 2>&1", &out), 64);
    EXPECT_EQ(out.rfind("ztscript: unknown option --bogus\nusage: ztscript ", 0), 0u) << out;
    out.clear();
    EXPECT_EQ(shell(program + " /no/such/script.zts 2>&1", &out), 3);
    // Without the control library the control cannot be created, and the error says why.
    out.clear();
    // The folder in this path is not created, so the registry file is absent and a control
    // registered on the machine cannot make the command succeed.
    const fs::path empty = fs::temp_directory_path() /
                           ("ztscript-empty-" + std::to_string(::getpid())) / "classes.reg";
    EXPECT_EQ(
        shell("printf 'create ZtADOControls.ZtRowlane\\n' | ZT_CLASS_REGISTRY=" + empty.string() +
                  " " + program + " --library /no/such/libZtADOControls.so 2>&1",
              &out),
        2);
    EXPECT_EQ(out.rfind("line 1: error 429 (", 0), 0u) << out;
    EXPECT_NE(out.find("(the control library /no/such/libZtADOControls.so was not found)"),
              std::string::npos)
        << out;
}

// --diagnostics shows what the control noted: here that its misspelt DstListView bound nothing.
TEST(ScriptProgram, DiagnosticsShowTheControlsTexts) {
    const std::string program = ZT_SCRIPT_PROGRAM;
    // The text is quoted for the shell with single quotes, so the double quotes of the script pass
    // through unchanged. The misspelt ListVeiw1 is deliberate: it names no control on the form.
    const std::string script =
        "printf 'create MSComctlLib.ListView ListView1\\ncreate ZtADOControls.ZtRowlane "
        "ZtRowlane1\\nZtRowlane1.DstListView = \"ListVeiw1\"\\nset rs = "
        "CreateObject(\"ADODB.Recordset\")\\nrs.Open\\nset ZtRowlane1.RecordSource = rs\\n' | ";
    std::string out;
    EXPECT_EQ(shell(script + program + " --diagnostics - 2>&1", &out), 0);
    EXPECT_NE(out.find("diagnostic ZtRowlane1: ZtADOControls.ZtRowlane DstListView not set\n"),
              std::string::npos)
        << out;
    std::string quiet;
    // The same script without the option ends with the same code and prints nothing, so a name
    // that matches no list view is not an error.
    EXPECT_EQ(shell(script + program + " - 2>&1", &quiet), 0);
    EXPECT_EQ(quiet, "");
}

// The program does not link the control library: copied to a folder that has every library but
// that one, it starts, runs what needs no control, and says plainly which library is missing.
TEST(ScriptProgram, StartsWithoutTheControlLibraryAndSaysItIsMissing) {
    const fs::path program = ZT_SCRIPT_PROGRAM;
    // The folder removes itself with the copied program and the links when the test ends, also
    // after a failed check.
    const zt::test::TempFolder dir("ztscript-alone");
    // The program is copied rather than linked, because a program started through a link can be
    // traced back to its real folder and the libraries there.
    fs::copy_file(program, dir / "ztscript");
    for (const auto& entry : fs::directory_iterator(program.parent_path())) {
        const std::string name = entry.path().filename().string();
        // Matches names with a version after .so as well, such as libx.so.1, and leaves out the
        // control library in any such form.
        if (name.rfind("lib", 0) == 0 && name.find(".so") != std::string::npos &&
            name.rfind("libZtADOControls.so", 0) != 0)
            fs::create_symlink(entry.path(), dir / name);
    }
    std::string out;
    EXPECT_EQ(
        shell("printf 'print 1\\ncreate ZtADOControls.ZtRowlane\\n' | ZT_CLASS_REGISTRY=" +
                  (dir / "classes.reg").string() + " " + (dir / "ztscript").string() + " 2>&1",
              &out),
        2)
        << out;
    // With no --library given, the message names a path beside the copied program, so that is
    // where the control library is looked for. The 1 printed first shows that the missing library
    // matters just when the control is asked for.
    EXPECT_EQ(out,
              "1 (Integer)\nline 2: error 429 (ClassRegistry): ActiveX component can't "
              "create object 'ZtADOControls.ZtRowlane': the class is not registered (class "
              "registry " +
                  (dir / "classes.reg").string() + ") (the control library " +
                  (dir / "libZtADOControls.so").string() + " was not found)\n");
}

// ---- Form controls, the property sheet and the about box -------------------------------------

const char* const kControlsForm =
    "FormFile 1 CodePage=65001\n"
    "Begin Form frmFields\n"
    "   Begin Frame grColumns\n"
    "      Caption = \"Столбцы\"\n"
    "      Begin TextBox txtWidth\n"
    "         Text = \"14\"\n"
    "      End\n"
    "      Begin CheckBox chkIsKey\n"
    "      End\n"
    "   End\n"
    "   Begin ComboBox cmbAlign\n"
    "      Style = 2\n"
    "      List0 = \"0 - left\"\n"
    "      List1 = \"1 - right\"\n"
    "   End\n"
    "   Begin HScrollBar scrColumns\n"
    "      Max = 3\n"
    "   End\n"
    "End\n";

TEST_F(ScriptForms, InputStatementsDriveTheFormControls) {
    write("fields.frm", kControlsForm);
    // The KeyPress handler filters by arithmetic: True converts to -1, so a code below 58 is
    // multiplied by -1 twice and kept, while a higher one becomes 0 and is dropped. For x the
    // result is 0, for the comma 44.
    Outcome o =
        run("load form \"fields.frm\"\n"
            "on txtWidth.KeyPress KeyAscii = KeyAscii * CInt(KeyAscii < 58) * -1\n"  // digits, ","
            "trace txtWidth\n"
            "type txtWidth \"x,5\"\n"
            "untrace txtWidth\n"
            "key txtWidth Left\n"
            "key txtWidth 8\n"
            "print txtWidth.Text\n"
            "trace chkIsKey\n"
            "click chkIsKey\n"
            "key chkIsKey Space\n"
            "choose cmbAlign 1\n"
            "key cmbAlign Up\n"
            "scroll scrColumns 9\n"
            "print cmbAlign.Text, scrColumns.Value\n"
            "grColumns.Visible = False\n"
            "try type txtWidth \"1\"\n"
            "try choose scrColumns 1\n",
            folder_);
    EXPECT_EQ(o.code, kExitOk) << o.err;
    // The trace was connected after the filter and shows the filtered codes; the dropped x raises
    // no Change. Typing continues after "14" and gives "14,5"; Left moves before the 5, and key 8,
    // backspace, removes the comma, leaving "145". Up takes the combo box from entry 1 back to 0,
    // and scrolling to 9 stops at the form's Max of 3.
    EXPECT_EQ(o.out,
              "event txtWidth.KeyPress(KeyAscii=0 (Integer))\n"
              "event txtWidth.KeyPress(KeyAscii=44 (Integer))\n"
              "event txtWidth.Change()\n"
              "event txtWidth.KeyPress(KeyAscii=53 (Integer))\n"
              "event txtWidth.Change()\n"
              "\"145\"\n"
              "event chkIsKey.Click()\n"
              "event chkIsKey.Click()\n"
              "\"0 - left\", 3 (Long)\n");
    // Hiding the frame also puts the text box inside it out of reach, though its own properties
    // were not touched. The second refusal concerns the kind of control, not its state.
    EXPECT_EQ(o.err,
              "line 17: error 5 (Script): txtWidth cannot be reached: it is hidden or disabled\n"
              "line 18: error 13 (Script): 'choose' does not apply to scrColumns, a HScrollBar\n");
}

// Plays two sheets in turn. The first is cancelled, so the typed NET is lost and the control keeps
// "NULL". In the second, typing without clearing the box adds to the old text, and OK stores
// "NULL!" together with the ticked check box. Pages are found by index, by name or by caption.
TEST(ScriptPropertySheet, PagesAreTypedIntoAndAppliedThroughTheSheet) {
    Outcome o =
        run("create MSComctlLib.ListView\n"
            "create ZtADOControls.ZtRowlane\n"
            "set sheet = PropertySheet(ZtRowlane1)\n"
            "print sheet.Count, sheet(0).Name, sheet(1).Caption\n"
            "set page = sheet(\"SelectListView\")\n"
            "sheet.SelectPage \"Select field behavior\"\n"
            "page.txtNullValue.Text = \"\"\n"
            "type page.txtNullValue \"NET\"\n"
            "print page.Changed, sheet.CanApply\n"
            "sheet.Cancel\n"
            "print ZtRowlane1.NullValue, sheet.IsOpen\n"
            "set sheet = PropertySheet(ZtRowlane1)\n"
            "type sheet(1).txtNullValue \"!\"\n"
            "click sheet(1).chkUseGraphicOrderArrow\n"
            "sheet.OK\n"
            "print ZtRowlane1.NullValue, ZtRowlane1.UseGraphicOrderArrow\n"
            "try print page.Changed\n");
    EXPECT_EQ(o.code, kExitOk) << o.err;
    EXPECT_EQ(o.out,
              "2 (Long), \"PageListView\", \"Select field behavior\"\n"
              "True, True\n"
              "\"NULL\", False\n"
              "\"NULL!\", True\n");
    // The variable page still refers to a page of the first sheet, which Cancel closed; opening a
    // second sheet does not bring it back.
    EXPECT_EQ(o.err, "line 17: error 91 (PropertyPage): The page's property sheet is closed\n");
}

// The about statement and the control's ShowAbout must print the same box, hence the text twice.
// That print 1 follows shows that nothing waits for the OK button.
TEST(ScriptAboutBox, TheHostsPresenterPrintsTheBoxAndClosesIt) {
    const std::string box =
        "form frmAbout \"About ZtADOControls\"\n"
        "  lblTitle \"ZtADOControls\"\n"
        "  lblVersion \"Version " ZT_PROJECT_VERSION
        "\"\n"
        "  lblCopyRights \"Copyright © " ZT_LEGAL_COPYRIGHT
        "\"\n"
        "  cmdOK \"OK\"\n";
    Outcome o = run("about\ncreate ZtADOControls.ZtRowlane\nZtRowlane1.ShowAbout\nprint 1\n");
    EXPECT_EQ(o.code, kExitOk) << o.err;
    EXPECT_EQ(o.out, box + box + "1 (Integer)\n");
}

}  // namespace
}  // namespace zt::script
