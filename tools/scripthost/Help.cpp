// The program's --help: the language in brief (README.md beside this file has it in full).

#include "tools/scripthost/Interpreter.h"

namespace zt::script {

// The text is one string literal, so the pointer stays valid for the whole run and the caller must
// not free or change it. Nothing in it is derived from the parser or the interpreter: a statement,
// function or exit code changed there has to be changed here by hand. Stmt::Kind in Ast.h is a
// list to check against; its Input kind, for instance, covers click, dblclick, key, header,
// mousedown, check, type, choose, scroll and about, which all have an entry below. Mind the index
// bases when editing: list view rows and columns count from 1, combo box items from 0.
const char* languageSummary() {
    // In a raw string quotes and backslashes stand for themselves, and line breaks and leading
    // spaces are kept as typed, so the columns are aligned with spaces right here. Text starts
    // directly after the opening parenthesis to avoid a blank first line. The literal ends at the
    // first closing parenthesis followed by a double quote: CreateObject("progid") is fine, as the
    // quote comes first there, but an example such as print "f(1)" would cut the text short unless
    // the literal gets a delimiter of its own. A C++ comment placed inside would become part of
    // the help.
    return R"(Runs a script: one statement a line, against real objects, with no display.
Keywords and member names are matched without regard to case.

Comments     ' to the end of the line; # too, unless it opens a date
Values       "text" ("" inside is one quote)   12  70000  2.5  1E3   True False
             Null Nothing Empty   #2024-05-01#  #2024-05-01 10:30:00#
Operators    + - * /  &  = <> < > <= >=  Is  Not And Or   (parentheses group)
Functions    CreateObject("progid")  TypeName(v)  CStr CInt CLng CDbl CBool CDate
             IsNull IsEmpty IsObject Len  ScriptPath("file"): a file beside the script

x = expr                 a variable (no declaration)
set x = obj              the same, for an object
a.B = value              let a property; set a.B = obj  sets it by reference
a.B(1).C = value         chains; a property with arguments; rs("f") = 5 lets f's Value
a.M 1, "x"   a.M(1, "x") calls (also: call a.M(1)); f(1, , 3) leaves an argument out
create <progid> [name]   creates a control on the script's own form (run time) under name
                         (default: ListView1, ZtRowlane1, ...); other classes become a
                         variable of that name (Recordset1, ...)
load form "<file>" [design] [as name]
                         loads a form file at run time (or design time); each control
                         becomes a variable of its name, the form one of the form's name
                         (Name Caption Count UserMode Item(name or index); Save [file]
                         writes it back, changing only the lines of changed values)
print expr, ...          values with their kind:  5 (Integer)  "Canada"  Null  <ListView>
echo expr, ...           plain texts, separated by spaces
expect expr              ends the script with exit code 1 when expr does not hold;
                         expect a = b prints both sides when they differ
trace obj / untrace obj  prints every event obj raises, with its arguments
on obj.Event[(p, ...)] statement
                         runs the statement at each such event; its arguments are
                         variables (the declared names, else p, ..., else arg1, ...); what
                         the statement assigns to them goes back to the raiser:
                         on ZtRowlane1.SelectItem key = "7"
                         "on obj.Event" alone removes the handler
for each x in coll statement      for i = 1 to 8 statement
click lv <row> [ctrl|shift|ctrl+shift]   dblclick lv <row> [mods]
key lv <code> [shift|ctrl|alt]   code: a number, a letter, Enter Tab Escape Space PageUp
                         PageDown End Home Left Up Right Down Delete
header lv <column>       mousedown lv [left|right|middle] [mods]   check lv <row>
                         simulated input on a list view (rows and columns from 1)
type ctl "text"          typing into a text box or combo box (KeyPress, edit, Change)
key ctl <code> [mods]    a key on a form control    click ctl   a check box or button
choose combo <index>     an item chosen (from 0)    scroll bar <value>   the thumb dragged
about [ctl]              prints ctl's about box (or the control library's) and closes it
PropertySheet(ctl)       the control's property sheet, headless: sheet(i or "name") is a page
                         whose controls are members (type sheet(1).txtNullValue "x");
                         sheet.Count .Page .SelectPage .CanApply .Apply .OK .Cancel .IsOpen
dump lv                  the whole list view as text
rows lv                  the captions and one line per row: * selected, [picture] text
try statement            an error is printed and the script goes on; Err.Number,
                         Err.Source and Err.Description tell what it was (0 when none)

Errors print "line N: error <number> (<source>): <description>".
Exit codes: 0 done, 1 an expect failed, 2 an error ended the script, 3 syntax error
(nothing runs), 64 bad command line.
Classes: ZtADOControls.ZtRowlane (the control library beside the program, or --library;
registered into a registry of the run unless ZT_CLASS_REGISTRY is set), ADODB.Recordset,
MSComctlLib.ListView, MSComctlLib.ImageList, and on forms CommandButton, Label, TextBox,
ComboBox, CheckBox, HScrollBar, Frame, Image.
)";
}

}  // namespace zt::script
