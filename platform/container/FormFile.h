#pragma once
#pragma GCC visibility push(default)
// Form files: a form and its controls as line-oriented text.
//
//   FormFile 1 CodePage=1251
//   Begin Form frmTest
//      Caption = "Test Rowlane"
//      ClientWidth = 6270
//      ClientHeight = 4710
//      Begin ImageList ImageList1
//         ImageWidth = 16
//         ImageHeight = 16
//         Begin ListImage 1
//            Key = "_1"
//            Picture = File("pictures/1.png")
//         End
//      End
//      Begin ListView ListView1
//         Width = 6255
//         SmallIcons = "ImageList1"
//         Begin ColumnHeader 1
//            Text = "Страна"
//            Key = "fIcon+fData"
//            Tag = "icon"
//            Width = 2440
//         End
//      End
//      Begin ZtADOControls.ZtRowlane ZtRowlane1
//         dstlistview = "ListView1"
//      End
//   End
//
// The first line declares the version (1) and the code page of everything after it (CodePage.h:
// 65001 UTF-8, 1251 Windows Cyrillic, ...); an optional UTF-8 byte-order mark before it is
// skipped. Then exactly one `Begin Form <name>` block. Inside a block, `key = value` lines and
// nested `Begin <type> <name>` ... `End` blocks (at most 8 deep). Blank lines and lines whose first
// non-blank character is ' are ignored; indentation is free; keys and type names are matched
// without regard to case.
//
// Values: "text" (a doubled "" inside is one quote), whole and decimal numbers (-12, 2440, 12.5,
// 1E3; whole numbers within 32 bits read as 32-bit integers, others as doubles), True and False,
// #2024-05-01# or #2024-05-01 10:30:00# dates, and File("pictures/1.png"), a picture file beside
// the form. Picture names are relative to the form's folder, use "/" (or "\"), and may not be
// absolute, contain "..", or lead outside the folder through a link.
//
// Blocks and keys:
// - Form: Caption, ClientLeft, ClientTop, ClientWidth, ClientHeight; other keys are kept in
//   Form::properties(). Nested blocks are the controls, created in file order.
// - Every control: Left, Top, Width, Height (twips) belong to its site.
// - CommandButton, Label, TextBox, ComboBox, CheckBox, HScrollBar, Frame, Image, and any other
//   type, which is taken as a programmatic identifier (ControlFactory.h): the remaining keys form
//   the control's property bag, read through its life cycle (readProperties) when it is placed.
//   Only a container's block (a Frame) holds nested blocks: the controls inside it, placed on the
//   form right after it with the frame as their container (ControlSite::container) and Left / Top
//   relative to it. The writer nests them the same way.
// - ListView: View, Sorted, SortKey, SortOrder, MultiSelect, HideSelection, Checkboxes, and
//   SmallIcons / ColumnHeaderIcons naming an image list of the form (anywhere in the file);
//   nested `Begin ColumnHeader <n>` blocks with Text, Key, Tag, Width, Alignment, Icon.
// - ImageList: ImageWidth, ImageHeight; nested `Begin ListImage <n>` blocks with Key, Picture,
//   Tag. The <n> of nested headers and pictures is only a reader's aid.
// Controls are placed in file order, so a control that looks up another while it reads its
// properties (a list view by name) must come after it.
//
// Failure: a file that cannot be read, decoded or parsed, a value of the wrong form, an unknown
// key or block of a list view or image list, a missing or refused picture file, an unknown class,
// or an error of a control while it is built refuses the whole file: an automation error whose
// description starts with "<file> line <n>: ", and no form (the controls built so far are
// destroyed, last first). Syntax and structure faults are error 75; an error raised by a control
// or list view while a value is applied keeps its number.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/container/CodePage.h"
#include "platform/container/Form.h"

namespace zt {

struct FormReadOptions {
    UserMode mode = UserMode::Run;
    // Where picture files are looked up; empty: pictures are refused.
    std::filesystem::path folder;
    // The name used in error messages.
    Text sourceName = u"form";
};

// Builds a form from the bytes of a form file.
std::unique_ptr<Form> readForm(std::string_view bytes, const FormReadOptions& options);
// Reads a form file; pictures are looked up in its folder. A file that cannot be opened is
// error 75.
std::unique_ptr<Form> loadForm(const std::filesystem::path& file, UserMode mode = UserMode::Run);

struct FormWriteOptions {
    // The code page of the file; 0: the one the form was read in (formCodePage).
    int codePage = 0;
    // A form read from a file is written back along that file (Form::fileLayout): every line
    // whose value did not change is written as it stood (indentation, the spelling of its key,
    // the comments and blank lines before it, its line ending), a changed value rewrites its own
    // line, a value or block the file did not hold is added in the fresh form at the end of its
    // block's values or blocks, and what the form no longer has leaves (with a value a control now
    // leaves out as its default kept where the file spelt that default out). Controls follow the
    // form's order. So a form saved with nothing changed gives the file back byte for byte.
    // False, or a form made in code: the fresh form, defaults left out, three blanks of indent.
    bool keepLayout = true;
};

// The code page of the file the form was read from; UTF-8 for a form made in code.
int formCodePage(const Form& form);

// Saves the form (Form::save: every hosted control writes its properties) and returns the form
// file in the chosen code page. Picture references are written under their relative names; the
// files themselves stay where they are. A value that a form file cannot hold (an empty or null
// value or an object that is no picture: 13; a text with a line break, or a name with blanks: 5;
// a character the code page lacks: 75 with its line) names the control and the key, and nothing
// is returned. The form has been saved (Form::save) all the same.
std::string writeForm(Form& form, const FormWriteOptions& options = {});
// writeForm into a file (replaced whole: written beside it first, then renamed over it).
void saveForm(Form& form, const std::filesystem::path& file, const FormWriteOptions& options = {});

}  // namespace zt

#pragma GCC visibility pop
