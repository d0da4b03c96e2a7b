// Form files: any bytes are read as a form file; a form that reads is written in each code page
// and read again, which must give the same form (compared by its UTF-8 form file) or a clear
// refusal of the writer. Anything but an automation error is a fault, and so is a written file
// that does not read back.
//
// Bytes after a line "#ops" drive random use of the form's controls (text boxes, combo boxes,
// check boxes, scroll bars, frames, images, labels, buttons) and, on a form with a ZtRowlane,
// of its two property pages over its list view: late-bound property writes and reads and method
// calls with values of every kind, simulated typing, keys and clicks, and the pages' Apply.
// After each step: only automation errors come out; a property value read back and written
// again reads back the same; a control's caret, list index, value and selection stay inside
// their range. At the end the form still writes and reads back the same, or is refused clearly.

#include <fuzzer/FuzzedDataProvider.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "controls/ZtRowlane.h"
#include "pages/PageListView.h"
#include "pages/SelectListView.h"
#include "platform/automation/Conversions.h"
#include "platform/container/CheckBox.h"
#include "platform/container/ComboBox.h"
#include "platform/container/CommandButton.h"
#include "platform/container/ControlFactory.h"
#include "platform/container/ControlSite.h"
#include "platform/container/FormFile.h"
#include "platform/container/HScrollBar.h"
#include "platform/container/PropertyPageSite.h"
#include "platform/container/TextBox.h"

using namespace zt;

namespace {

std::string trace;  // the steps of the current input's use of its controls, for the report
const bool kTraceLive = std::getenv("ZT_FUZZ_TRACE") != nullptr;

void note(const std::string& step) {
    trace += step + "\n";
    if (kTraceLive) std::fprintf(stderr, "%s\n", step.c_str());
}

[[noreturn]] void fault(const char* what, const std::string& detail) {
    std::fprintf(stderr, "form file fault: %s\nsteps:\n%s", what, trace.c_str());
    std::fwrite(detail.data(), 1, detail.size(), stderr);  // (it may hold NUL characters)
    std::fprintf(stderr, "\n");
    std::abort();
}

std::unique_ptr<Form> read(std::string_view bytes, UserMode mode = UserMode::Run) {
    FormReadOptions options;
    options.sourceName = u"fuzz";
    options.mode = mode;
    return readForm(bytes, options);
}

// The form written fresh in UTF-8: without the layout of the file it was read from, which a
// form keeps for writing in that file's code page.
std::string fresh(Form& form) {
    auto layout = form.fileLayout();
    form.setFileLayout(nullptr);
    std::string out;
    try {
        out = writeForm(form, {kCodePageUtf8});
    } catch (const AutomationError& e) {
        out = std::string("(refused: ") + e.what() + ")";
    }
    form.setFileLayout(layout);
    return out;
}

// ---- random use of the controls ----------------------------------------------------------

constexpr std::string_view kOpsMark = "\n#ops\n";

// A text of any kind; `huge` allows one beyond 16 bits of length (typing goes a character at a
// time, each with its events, so typed texts stay short).
Text randomText(FuzzedDataProvider& in, bool huge = true) {
    switch (in.ConsumeIntegralInRange<int>(huge ? 0 : 2, 7)) {
        case 0:
            return Text();
        case 1:
            return Text(in.ConsumeIntegralInRange<size_t>(1, 70000), u'x');  // beyond 16 bits
        case 2:
            return Text(1,
                        static_cast<char16_t>(0xD800 + in.ConsumeIntegralInRange<int>(0, 0x7FF)));
        case 3:
            return decimalText(in.ConsumeIntegralInRange<int32_t>(-3, 40));
        case 4:
            return u"True";
        default: {
            Text t;
            const size_t n = in.ConsumeIntegralInRange<size_t>(0, 8);
            for (size_t i = 0; i < n; ++i) t.push_back(in.ConsumeIntegral<char16_t>());
            return t;
        }
    }
}

Variant randomValue(FuzzedDataProvider& in, Form& form) {
    switch (in.ConsumeIntegralInRange<int>(0, 11)) {
        case 0:
            return Variant();
        case 1:
            return Variant::null();
        case 2:
            return Variant::nothing();
        case 3:
            return Variant(in.ConsumeIntegral<int16_t>());
        case 4: {
            const int32_t edges[] = {0,
                                     -1,
                                     1,
                                     2,
                                     255,
                                     32767,
                                     32768,
                                     -32769,
                                     std::numeric_limits<int32_t>::min(),
                                     std::numeric_limits<int32_t>::max()};
            return in.ConsumeBool() ? Variant(edges[in.ConsumeIntegralInRange<size_t>(0, 9)])
                                    : Variant(in.ConsumeIntegral<int32_t>());
        }
        case 5: {
            const double d[] = {0.5, -0.5, 2.5, 1e300, -1e300, 4294967296.0, 1e-300};
            return Variant(d[in.ConsumeIntegralInRange<size_t>(0, 6)]);
        }
        case 6:
            return Variant(in.ConsumeBool());
        case 7:
            return Variant(
                Date{static_cast<double>(in.ConsumeIntegralInRange<int32_t>(-700000, 3000000))});
        case 8:
            if (form.controlCount() > 0)
                return Variant(
                    form.control(in.ConsumeIntegralInRange<size_t>(0, form.controlCount() - 1))
                        .object());
            return Variant::nothing();
        default:
            return Variant(randomText(in));
    }
}

std::string shown(const Variant& v) {
    if (v.isObject()) return v.isNothing() ? "Nothing" : "object";
    if (v.isNull()) return "Null";
    if (v.isEmpty()) return "Empty";
    std::string t;
    try {
        t = toUtf8(plainText(v));
    } catch (const AutomationError&) {
        t = "?";
    }
    return (v.isText() ? "\"" : "#") +
           (t.size() > 30 ? t.substr(0, 30) + "...(" + std::to_string(t.size()) + ")" : t);
}

void check(bool ok, const char* what, const std::string& detail = {}) {
    if (!ok) fault(what, detail);
}

// A late-bound call of any member of the control's interface; a property written and read back
// must take that value back unchanged.
void lateBound(FuzzedDataProvider& in, Form& form, Object& object) {
    const auto& members = object.dispatchTable().members();
    if (members.empty()) return;
    const DispatchMember& m = members[in.ConsumeIntegralInRange<size_t>(0, members.size() - 1)];
    const std::string name = toUtf8(m.name);
    // A text for the picture is a file name to load: the file system is not fuzzed.
    if (equalsNoCase(m.name, u"Picture") && hasKind(m.kind, InvokeKind::Let)) return;
    const InvokeKind kinds[] = {InvokeKind::Method, InvokeKind::Get, InvokeKind::Let,
                                InvokeKind::Set};
    InvokeKind kind = kinds[in.ConsumeIntegralInRange<size_t>(0, 3)];
    if (!hasKind(m.kind, kind) && in.ConsumeBool()) kind = m.kind;
    Args args;
    const size_t n = in.ConsumeIntegralInRange<size_t>(0, 3);
    for (size_t i = 0; i < n; ++i) args.push_back(randomValue(in, form));
    std::string line = "  " + toUtf8(kindName(kind)) + " " + name;
    for (const Variant& a : args) line += " " + shown(a);
    note(line);
    try {
        object.invoke(m.name, kind, args);
    } catch (const AutomationError&) {
        return;
    }
    // A property written: its value read back, written again, reads back the same.
    if (kind != InvokeKind::Let || args.size() != 1 ||
        !object.dispatchTable().findByName(m.name, InvokeKind::Get))
        return;
    try {
        const Variant first = object.invoke(m.name, InvokeKind::Get);
        Args again{first};
        object.invoke(m.name, InvokeKind::Let, again);
        check(object.invoke(m.name, InvokeKind::Get) == first,
              "a property read back does not take its own value", name);
    } catch (const AutomationError& e) {
        fault("a property read back refuses its own value", name + ": " + e.what());
    }
}

// Simulated input on the controls that take it, then the ranges their state must stay in.
void simulated(FuzzedDataProvider& in, Object& object) {
    const int16_t keys[] = {ctl::kKeyBack,   ctl::kKeyReturn,   ctl::kKeyEscape, ctl::kKeySpace,
                            ctl::kKeyPageUp, ctl::kKeyPageDown, ctl::kKeyEnd,    ctl::kKeyHome,
                            ctl::kKeyLeft,   ctl::kKeyUp,       ctl::kKeyRight,  ctl::kKeyDown,
                            ctl::kKeyDelete, ctl::kKeyTab};
    const int16_t key = keys[in.ConsumeIntegralInRange<size_t>(0, std::size(keys) - 1)];
    const int16_t shift = static_cast<int16_t>(in.ConsumeIntegralInRange<int>(0, 7));
    const int what = in.ConsumeIntegralInRange<int>(0, 3);
    note("  input " + std::to_string(what) + " key " + std::to_string(key) + " shift " +
         std::to_string(shift));
    if (auto* t = dynamic_cast<TextBox*>(&object)) {
        if (what == 0) t->typeText(randomText(in, false));
        if (what == 1) t->pressKey(key, shift);
        if (what == 2)
            t->selectByUser(in.ConsumeIntegralInRange<size_t>(0, 80),
                            in.ConsumeIntegralInRange<size_t>(0, 80));
        if (what == 3) t->editByUser(randomText(in), in.ConsumeIntegralInRange<size_t>(0, 80));
        check(t->selStart() + t->selLength() <= t->text().size(),
              "a text box's selection is outside its text");
    } else if (auto* c = dynamic_cast<ComboBox*>(&object)) {
        if (what == 0) c->typeText(randomText(in, false));
        if (what == 1) c->pressKey(key, shift);
        if (what == 2) c->chooseItem(in.ConsumeIntegralInRange<int32_t>(-2, c->listCount() + 1));
        if (what == 3) c->editByUser(randomText(in), in.ConsumeIntegralInRange<size_t>(0, 80));
        check(c->listIndex() >= -1 && c->listIndex() < c->listCount(),
              "a combo box's list index is outside its list");
        check(c->selStart() + c->selLength() <= c->text().size(),
              "a combo box's selection is outside its text");
    } else if (auto* b = dynamic_cast<CheckBox*>(&object)) {
        if (what < 2)
            b->click();
        else
            b->pressKey(key, shift);
        check(b->value() >= 0 && b->value() <= 2, "a check box's value is no state");
    } else if (auto* s = dynamic_cast<HScrollBar*>(&object)) {
        const int direction = in.ConsumeBool() ? 1 : -1;
        if (what == 0) s->clickArrow(direction);
        if (what == 1) s->clickTrack(direction);
        if (what == 2) s->dragTo(in.ConsumeIntegral<int32_t>());
        if (what == 3) s->pressKey(key, shift);
        const int32_t low = std::min(s->min(), s->max()), high = std::max(s->min(), s->max());
        check(s->value() >= low && s->value() <= high, "a scroll bar's value is outside its range");
    } else if (auto* button = dynamic_cast<CommandButton*>(&object)) {
        button->click();
    }
}

// One step on a control of `form`.
void step(FuzzedDataProvider& in, Form& form) {
    if (form.controlCount() == 0) return;
    ObjectRef object =
        form.control(in.ConsumeIntegralInRange<size_t>(0, form.controlCount() - 1)).object();
    if (!object) return;
    note(toUtf8(form.name()) + "." + toUtf8(object->typeName()));
    try {
        if (in.ConsumeBool())
            lateBound(in, form, *object);
        else
            simulated(in, *object);
    } catch (const AutomationError&) {
        // a clear refusal, or a handler's error reaching the input's caller
    }
}

void useControls(std::string_view formBytes, std::string_view ops) {
    FuzzedDataProvider in(reinterpret_cast<const uint8_t*>(ops.data()), ops.size());
    trace.clear();
    FormReadOptions options;
    options.sourceName = u"fuzz";
    options.mode = in.ConsumeBool() ? UserMode::Design : UserMode::Run;
    std::unique_ptr<Form> form;
    try {
        form = readForm(formBytes, options);
    } catch (const AutomationError&) {
        return;
    }
    // The pages of the form's first ZtRowlane, on a sheet that edits it.
    std::shared_ptr<ZtRowlane> control;
    for (size_t i = 0; i < form->controlCount() && !control; ++i)
        control = std::dynamic_pointer_cast<ZtRowlane>(form->control(i).object());
    PropertyPageSite sheet;
    std::vector<std::shared_ptr<PropertyPage>> pages;
    if (control && in.ConsumeBool()) {
        try {
            pages = {PageListView::create(), SelectListView::create()};
            for (auto& p : pages) sheet.addPage(p);
            sheet.setSelectedControls({control});
        } catch (const AutomationError&) {
            pages.clear();
        }
    }
    for (int i = 0; i < 60 && in.remaining_bytes() > 0; ++i) {
        const size_t where =
            pages.empty() ? 0 : in.ConsumeIntegralInRange<size_t>(0, pages.size() + 1);
        if (where == 0) {
            step(in, *form);
        } else if (where <= pages.size()) {
            step(in, pages[where - 1]->form());
        } else {
            note("apply");
            // Applied, every page's changed flag is clear; a failing page keeps its own.
            try {
                sheet.apply();
                check(!sheet.canApply(), "an applied sheet still offers Apply");
            } catch (const AutomationError&) {
            }
        }
    }
    sheet.close();
    // Loading at run time binds each ZtRowlane's list view by name, which puts the list in report
    // view, unsorted, without order arrows: the form is compared as a load leaves it.
    for (size_t i = 0; i < form->controlCount(); ++i)
        if (auto c = std::dynamic_pointer_cast<ZtRowlane>(form->control(i).object())) try {
                c->setDstListView(Text(c->dstListView()));
            } catch (const AutomationError&) {
            }
    // What the steps left still makes a form file that reads back the same, or a clear refusal.
    std::string bytes;
    try {
        bytes = writeForm(*form, {kCodePageUtf8});
    } catch (const AutomationError&) {
        return;
    }
    std::unique_ptr<Form> again;
    try {
        again = read(bytes, options.mode);
    } catch (const AutomationError& e) {
        fault("a form written after use does not read back", std::string(e.what()) + "\n" + bytes);
    }
    const std::string first = fresh(*form);
    const std::string second = fresh(*again);
    if (first != second)
        fault("the form written after use reads back otherwise",
              first + "\n----\n" + second + "\n---- written:\n" + bytes);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    registerControlClass(u"ZtADOControls.ZtRowlane", [] { return ZtRowlane::create(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    if (const size_t mark = input.find(kOpsMark); mark != std::string_view::npos) {
        useControls(input.substr(0, mark + 1), input.substr(mark + kOpsMark.size()));
        input = input.substr(0, mark + 1);
    }
    std::unique_ptr<Form> form;
    try {
        form = read(input);
    } catch (const AutomationError&) {
        return 0;
    }
    try {
        (void)writeForm(*form, {kCodePageUtf8});
    } catch (const AutomationError& e) {
        // A value a form file cannot hold is refused; UTF-8 holds every character, so a refusal
        // there must not be about a character.
        if (std::string(e.what()).find("cannot be written in code page") != std::string::npos)
            fault("UTF-8 refused a character", e.what());
        return 0;
    }
    for (int codePage : {kCodePageUtf8, 1250, 1251, 1252}) {
        std::string bytes;
        try {
            bytes = writeForm(*form, {codePage});
        } catch (const AutomationError&) {
            continue;  // a character the code page lacks
        }
        std::unique_ptr<Form> again;
        try {
            again = read(bytes);
        } catch (const AutomationError& e) {
            fault("a written form does not read back", std::string(e.what()) + "\n" + bytes);
        }
        const std::string first = fresh(*form);
        const std::string second = fresh(*again);
        if (first != second) fault("the form read back differs", first + "\n----\n" + second);
    }
    return 0;
}
