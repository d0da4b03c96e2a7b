/*
 * Runs a script by parsing it whole and then walking its statements over live automation objects.
 * runAll() hands each statement to runStatement(), whose helpers evaluate expressions with eval()
 * and reach objects through callMember() and callDefault(). Variables live in one global scope,
 * with a stack of handler scopes searched before it. Event handlers run inside the statement that
 * raised the event, so their failures travel back in two ways: as a HandlerFailed exception and as
 * pendingExit, which runAll() checks after the statement. Errors of the script and of the objects
 * are both AutomationError, while a failed expect has its own type.
 */
#include "tools/scripthost/Interpreter.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <ostream>
#include <sstream>
#include <unordered_map>

#include "platform/automation/AutomationError.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/automation/Conversions.h"
#include "platform/automation/ErrorCodes.h"
#include "platform/automation/EventSource.h"
#include "platform/container/CheckBox.h"
#include "platform/container/ComboBox.h"
#include "platform/container/CommandButton.h"
#include "platform/container/ControlFactory.h"
#include "platform/container/FormControl.h"
#include "platform/container/FormFile.h"
#include "platform/container/HScrollBar.h"
#include "platform/container/HostedControl.h"
#include "platform/container/TextBox.h"
#include "platform/listview/ColumnHeaders.h"
#include "platform/listview/ImageList.h"
#include "platform/listview/ListView.h"
#include "platform/listview/ListViewInput.h"
#include "tools/scripthost/HostObjects.h"
#include "tools/scripthost/Parser.h"
#include "tools/scripthost/SheetObjects.h"
#include "tools/scripthost/Values.h"

namespace zt::script {

namespace fs = std::filesystem;

namespace {

// Error numbers of the script itself (the customary ones of the platform's script languages).
constexpr int32_t kVariableUndefined = 500;
constexpr int32_t kObjectRequired = 424;
constexpr int32_t kOutOfStackSpace = 28;
// Counts the handler scopes on the stack at once: the 32nd nested handler still runs, the 33rd
// fails.
constexpr size_t kMaxHandlerDepth = 32;

[[noreturn]] void scriptError(int32_t number, Text description) {
    raiseError(number, u"Script", std::move(description));
}

// An expect that did not hold; its line is printed where it is found.
struct ExpectFailed {};

// A handler's statement failed; its line is printed where it is found. Derived from
// std::exception so that a control that traps its own failures (the record source assignment)
// traps this too and stays consistent; the interpreter ends the script once the statement that
// raised the event returns.
struct HandlerFailed : std::exception {
    const char* what() const noexcept override { return "an event handler of the script failed"; }
};

// Negative numbers are shown as the 32-bit hexadecimal code they usually stand for: 424 stays
// "424", while -2147467259 becomes "0x80004005".
std::string errorNumber(int32_t n) {
    if (n >= 0) return std::to_string(n);
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(n));
    return buf;
}

using Scope = std::map<Text, Variant>;  // upper-cased name -> value

}  // namespace

struct Interpreter::Impl {
    std::ostream& out;
    std::ostream& err;
    HostOptions host;
    RunOptions run;

    Scope globals;
    // Points at Scope objects on the C++ stack of the running handlers, so each push needs its pop
    // before that handler returns.
    std::vector<Scope*> locals;  // handler parameters, innermost last
    // The same object is stored as the global ERR, so what recordTry() writes here is what the
    // script reads through its variable.
    std::shared_ptr<ErrObject> errObject = std::make_shared<ErrObject>();
    std::unique_ptr<Form> scriptForm;  // the form of created controls
    // Upper-cased base of a default control name -> the first number not known to be taken.
    std::unordered_map<Text, int> nextDefaultNumber;
    // Keeps each adopted form alive for the interpreter's lifetime, even when the script gives the
    // form's variable another value.
    std::vector<std::shared_ptr<FormObject>> forms;

    struct Connection {
        ObjectRef object;
        Text event;  // upper-cased; "" for a trace
        EventConnection connection;
    };
    // Each entry holds its object, which keeps the raw pointer captured by the handler valid for
    // as long as the handler is connected.
    std::vector<Connection> connections;
    int pendingExit = 0;  // set by a failing handler; ends the script after its statement

    Impl(std::ostream& o, std::ostream& e, HostOptions h) : out(o), err(e), host(std::move(h)) {
        globals[u"ERR"] = Variant(errObject);
    }

    ~Impl() {
        // Handlers first: they refer to this interpreter; then the controls, last first.
        connections.clear();
        forms.clear();
        scriptForm.reset();
    }

    // ---- Variables -----------------------------------------------------------------------------

    Variant* findVariable(const Text& upper) {
        // Searches from the innermost handler outwards, so a nested handler also sees the
        // parameters of the handlers still running around it.
        for (auto it = locals.rbegin(); it != locals.rend(); ++it) {
            auto f = (*it)->find(upper);
            if (f != (*it)->end()) return &f->second;
        }
        auto g = globals.find(upper);
        return g == globals.end() ? nullptr : &g->second;
    }

    // An existing name is changed where it was found; a new name becomes global, even inside a
    // handler. Setting a handler parameter therefore changes that handler's scope, from which on()
    // copies it back into the event's argument.
    void assignVariable(const std::string& name, Variant value) {
        Text upper = toUpper(fromUtf8(name));
        if (Variant* v = findVariable(upper))
            *v = std::move(value);
        else
            globals[upper] = std::move(value);
    }

    Variant readVariable(const Expr& e) {
        Variant* v = findVariable(toUpper(fromUtf8(e.name)));
        if (!v) scriptError(kVariableUndefined, u"Variable is undefined: " + fromUtf8(e.name));
        return *v;
    }

    // ---- Calls
    // -----------------------------------------------------------------------------------

    static ObjectRef needObject(const Variant& v, std::string_view text) {
        // A value that is no object and an object variable holding Nothing give different error
        // numbers, so the script can tell them apart. The text is the expression as written and
        // serves the message only.
        if (!v.isObject()) scriptError(kObjectRequired, u"Object required: " + fromUtf8(text));
        if (v.isNothing())
            scriptError(err::kNoObject,
                        u"Object variable not set: " + fromUtf8(text) + u" is Nothing");
        return v.object();
    }

    // A left-out argument becomes an Empty value so that later ones keep their position: "1, , 3"
    // gives three arguments, not two.
    Args evalArgs(const std::vector<ExprPtr>& exprs) {
        Args args;
        args.reserve(exprs.size());
        for (const auto& a : exprs)
            args.push_back(a->kind == Expr::Kind::Missing ? Variant() : eval(*a));
        return args;
    }

    // Arguments that were plain variables take back what the member left in them (by reference).
    void writeBack(const std::vector<ExprPtr>& exprs, const Args& args,
                   const Expr* valueExpr = nullptr) {
        // Only a bare variable can take a value back; an argument such as "x + 1" or "a.B" has
        // nowhere to put it. The variable is looked up again after the call, as the call may have
        // run handlers that changed the scopes.
        for (size_t i = 0; i < exprs.size() && i < args.size(); ++i) {
            if (exprs[i]->kind != Expr::Kind::Variable) continue;
            Variant* v = findVariable(toUpper(fromUtf8(exprs[i]->name)));
            if (v && !(*v == args[i])) *v = args[i];
        }
        if (valueExpr && valueExpr->kind == Expr::Kind::Variable && !args.empty()) {
            Variant* v = findVariable(toUpper(fromUtf8(valueExpr->name)));
            if (v && !(*v == args.back())) *v = args.back();
        }
    }

    // The default member with arguments: when the default member takes none (a property that
    // gives a collection), its value's default member takes them ("rs.Fields(0)",
    // "lv.ListItems(1)"). Only a property is read again without the arguments: a method that
    // refused them is not run, so a refused call changes nothing. `kinds` is Get alone where
    // only a property may be read.
    Variant callDefault(const ObjectRef& o, Args& args,
                        InvokeKind kinds = InvokeKind::Method | InvokeKind::Get) {
        try {
            return o->invoke(kDispidValue, kinds, args);
        } catch (const AutomationError& e) {
            // Only a refused argument count is worth a second try. Any other error may come from a
            // member that did run, and repeating it could repeat its effects.
            if (e.number() != err::kWrongArgumentCount || args.empty() ||
                !o->dispatchTable().find(kDispidValue, InvokeKind::Get))
                throw;
            Args none;
            Variant inner = o->invoke(kDispidValue, InvokeKind::Get, none);
            // The property's value cannot take the arguments either, so the first refusal is
            // passed on unchanged.
            if (!inner.isObject() || inner.isNothing()) throw;
            // The value may again have a default member that takes no arguments, so the search
            // goes on from object to object until one accepts them or the error stands.
            return callDefault(inner.object(), args);
        }
    }

    Variant callMember(const ObjectRef& o, const std::string& name, Args& args,
                       InvokeKind kinds = InvokeKind::Method | InvokeKind::Get) {
        const Text member = fromUtf8(name);
        try {
            return o->invoke(member, kinds, args);
        } catch (const AutomationError& e) {
            // Same rule as in callDefault(), but by name. For "lv.ListItems(1)" a refused
            // ListItems is read without arguments, and the collection's default member then
            // receives the 1.
            if (e.number() != err::kWrongArgumentCount || args.empty() ||
                !o->dispatchTable().findByName(member, InvokeKind::Get))
                throw;
            Args none;
            Variant inner = o->invoke(member, InvokeKind::Get, none);
            if (!inner.isObject() || inner.isNothing()) throw;
            return callDefault(inner.object(), args);
        }
    }

    Variant eval(const Expr& e) {
        switch (e.kind) {
            case Expr::Kind::Literal:
                return e.value;
            case Expr::Kind::Missing:
                return Variant();
            case Expr::Kind::Variable:
                return readVariable(e);
            case Expr::Kind::Member: {
                ObjectRef o = needObject(eval(*e.target), e.target->text);
                Args none;
                // Methods are allowed as well as properties, so naming a method without
                // parentheses runs it.
                return callMember(o, e.name, none);
            }
            case Expr::Kind::Call: {
                const Expr& callee = *e.target;
                // A variable hides a built-in function of the same name: once a script sets "len",
                // "len(x)" asks that variable's value for its default member.
                if (callee.kind == Expr::Kind::Variable &&
                    !findVariable(toUpper(fromUtf8(callee.name))))
                    return builtin(callee.name, e);
                // Arguments are evaluated before the object they go to, so their side effects and
                // errors come first.
                Args args = evalArgs(e.args);
                Variant result;
                if (callee.kind == Expr::Kind::Member) {
                    ObjectRef o = needObject(eval(*callee.target), callee.target->text);
                    result = callMember(o, callee.name, args);
                } else {
                    result = callDefault(needObject(eval(callee), callee.text), args);
                }
                // Reached only when the call succeeded; after an error the script's variables keep
                // what they had.
                writeBack(e.args, args);
                return result;
            }
            case Expr::Kind::Unary:
                return unaryOp(e.name, eval(*e.target));
            case Expr::Kind::Binary: {
                Variant a = eval(*e.target);
                // "and" / "or" evaluate both sides, as the platform's languages do.
                Variant b = eval(*e.rhs);
                return binaryOp(e.name, a, b);
            }
        }
        return {};
    }

    // ---- Built-in functions ------------------------------------------------------------------

    Variant builtin(const std::string& name, const Expr& call) {
        const Text fn = toUpper(fromUtf8(name));
        // All arguments are evaluated before the name is recognized, so an error in an argument is
        // reported ahead of an unknown function.
        Args a = evalArgs(call.args);
        // Checks for exactly one argument and gives a reference into "a", which is valid until
        // this function returns.
        auto one = [&]() -> const Variant& {
            if (a.size() != 1)
                scriptError(err::kWrongArgumentCount,
                            u"Wrong number of arguments for " + fromUtf8(name));
            return a[0];
        };
        // The new object is only returned: unlike the create statement, this gives it no name and
        // does not put it on the script's form.
        if (fn == u"CREATEOBJECT") return createByRegistry(plainText(one()));
        if (fn == u"TYPENAME") {
            const Variant& v = one();
            // Nothing has no object to ask, so its type name comes from the value itself.
            if (v.isObject() && !v.isNothing()) return v.object()->typeName();
            return v.typeName();
        }
        if (fn == u"CSTR") return plainText(one());
        if (fn == u"CINT") return toInt16(one());
        if (fn == u"CLNG") return toInt32(one());
        if (fn == u"CDBL") return toDouble(one());
        if (fn == u"CBOOL") return toBool(one());
        if (fn == u"CDATE") return toDate(one());
        if (fn == u"ISNULL") return one().isNull();
        if (fn == u"ISEMPTY") return one().isEmpty();
        if (fn == u"ISOBJECT") return one().isObject();
        if (fn == u"LEN") {
            const Variant& v = one();
            // The length of Null is Null and not 0, so it stays distinct from the length of an
            // empty text.
            if (v.isNull()) return Variant::null();
            return static_cast<int32_t>(plainText(v).size());
        }
        if (fn == u"PROPERTYSHEET") {
            const Variant& v = one();
            // one() has already checked the count, so the first argument expression exists here.
            return std::make_shared<SheetObject>(needObject(v, call.args.at(0)->text));
        }
        if (fn == u"SCRIPTPATH") return fromUtf8(resolve(toUtf8(plainText(one()))).string());
        // A call on an unknown name ends here, because eval() sends each called name that is no
        // variable to this function; the error is the one an undefined variable gives.
        scriptError(kVariableUndefined, u"Variable is undefined: " + fromUtf8(name));
    }

    // Relative names are taken from the script's folder: with "/a/b", the name "../c.frm" becomes
    // "/a/c.frm". The path is worked out as text only, so the file need not exist and symbolic
    // links are not followed. Without a folder the name stays relative to the current directory.
    fs::path resolve(const std::string& file) const {
        fs::path p(file);
        if (p.is_absolute() || run.folder.empty()) return p;
        return (run.folder / p).lexically_normal();
    }

    ObjectRef createByRegistry(const Text& progId) {
        // Preparing here, on first need, spares a script that creates nothing from setting up a
        // class registry.
        prepareClasses(host.controlLibrary);
        try {
            return createObject(progId);
        } catch (const AutomationError& e) {
            // Only a class that could not be created gets the library's problem added to its text.
            // The number and source stay the same, so a script testing Err.Number sees no
            // difference.
            if (e.number() == err::kCannotCreateObject && !libraryProblem().empty())
                throw AutomationError(e.number(), e.source(),
                                      e.description() + u" (" + libraryProblem() + u")");
            throw;
        }
    }

    // ---- Assignment ----------------------------------------------------------------------------

    void assign(const Stmt& s) {
        const Expr& t = *s.target;
        // The right side is evaluated before the object on the left is looked up, so its errors
        // and side effects come first.
        Variant value = eval(*s.value);
        if (s.isSet && !value.isObject())
            scriptError(kObjectRequired,
                        u"Object required: 'set' assigns an object, not " + value.typeName());
        if (t.kind == Expr::Kind::Variable) {
            assignVariable(t.name, std::move(value));
            return;
        }
        const InvokeKind kind = s.isSet ? InvokeKind::Set : InvokeKind::Let;
        ObjectRef o;
        Text member;
        std::vector<ExprPtr> const* argExprs = nullptr;
        Args args;
        bool defaultMember = false;
        if (t.kind == Expr::Kind::Member) {
            o = needObject(eval(*t.target), t.target->text);
            member = fromUtf8(t.name);
        } else {  // Call: a member with arguments, or a default member with arguments
            const Expr& callee = *t.target;
            argExprs = &t.args;
            if (callee.kind == Expr::Kind::Member) {
                o = needObject(eval(*callee.target), callee.target->text);
                member = fromUtf8(callee.name);
            } else {
                o = needObject(eval(callee), callee.text);
                defaultMember = true;
            }
            args = evalArgs(t.args);
        }
        // The assigned value travels as the last argument, after any index: "a.B(1) = 5" sends 1
        // and then 5.
        args.push_back(value);
        auto put = [&](InvokeKind k) {
            if (defaultMember)
                o->invoke(kDispidValue, k, args);
            else
                o->invoke(member, k, args);
        };
        // Tries up to three ways in turn: the put as written, the same put by reference, and a put
        // on the default member of the value read. For "rs("f") = 5" the put of "f" and 5 is
        // refused, the read with "f" alone gives the field, and the field's default member then
        // receives 5.
        try {
            try {
                put(kind);
            } catch (const AutomationError& e) {
                // "a.B = obj" without set: a member that takes only objects by reference.
                if (e.number() != err::kMemberNotFound || s.isSet || !value.isObject()) throw;
                put(InvokeKind::Set);
            }
        } catch (const AutomationError& e) {
            // The member cannot be assigned: its value's default member is ("rs("f") = 5" lets
            // the field's Value). The value is a property's, read as one: a method of that name
            // is not run.
            if (e.number() != err::kMemberNotFound && e.number() != err::kWrongArgumentCount) throw;
            // Leaves off the last argument, which is the value being assigned, so that only the
            // index arguments are used for the read.
            Args getArgs(args.begin(), args.end() - 1);
            Variant inner;
            try {
                inner = defaultMember ? callDefault(o, getArgs, InvokeKind::Get)
                                      : callMember(o, toUtf8(member), getArgs, InvokeKind::Get);
            } catch (const AutomationError&) {
                // Names the outer error on purpose: a bare throw here would pass on the error of
                // the failed read.
                throw e;  // the member's own refusal tells more than the failed read
            }
            // The inner handler has ended by now, so a bare throw passes on the member's own
            // refusal again.
            if (!inner.isObject() || inner.isNothing()) throw;
            // Starts from the value as first evaluated, not from the argument list that the
            // refused put was given.
            Args v{value};
            inner.object()->invoke(kDispidValue, kind, v);
            return;
        }
        // args is one longer than the index expressions, and writeBack() stops at the shorter of
        // the two, so the assigned value is handled separately below.
        if (argExprs) writeBack(*argExprs, args);
        if (s.value->kind == Expr::Kind::Variable) {
            Variant* var = findVariable(toUpper(fromUtf8(s.value->name)));
            if (var && !(*var == args.back())) *var = args.back();
        }
    }

    void callStatement(const Stmt& s) {
        const Expr& t = *s.target;
        if (!s.hasParams) {
            (void)eval(t);
            return;
        }
        // "a.B 1, 2": the arguments of the member.
        Args args = evalArgs(s.args);
        if (t.kind == Expr::Kind::Member) {
            ObjectRef o = needObject(eval(*t.target), t.target->text);
            callMember(o, t.name, args);
        } else if (t.kind == Expr::Kind::Variable && !findVariable(toUpper(fromUtf8(t.name)))) {
            // Built-in functions are not looked for in this form: they work with parentheses only,
            // so an unknown name followed by bare arguments is an undefined variable.
            scriptError(kVariableUndefined, u"Variable is undefined: " + fromUtf8(t.name));
        } else {
            callDefault(needObject(eval(t), t.text), args);
        }
        writeBack(s.args, args);
    }

    // ---- Objects and forms ---------------------------------------------------------------------

    Form& ownForm() {
        // The form is made when the first control needs it, in run mode; until then the name
        // checks below must cope with a null scriptForm.
        if (!scriptForm) scriptForm = std::make_unique<Form>(u"Form1", UserMode::Run);
        return *scriptForm;
    }

    // Leaves handler parameters out, because create() remembers the number it finds and a
    // parameter's name becomes free again when its handler ends.
    bool globalOrControlTaken(const Text& name) {
        if (globals.count(toUpper(name))) return true;
        return scriptForm && scriptForm->find(name);
    }

    // Unlike globalOrControlTaken(), this counts handler parameters too: a new global with a
    // parameter's name would be hidden from the handler that created it.
    bool nameTaken(const Text& name) {
        if (findVariable(toUpper(name))) return true;
        return scriptForm && scriptForm->find(name);
    }

    void create(const Stmt& s) {
        const Text progId = fromUtf8(s.name);
        prepareClasses(host.controlLibrary);
        Text name = fromUtf8(s.name2);
        if (name.empty()) {
            Text base =
                progId.substr(progId.rfind(u'.') == Text::npos ? 0 : progId.rfind(u'.') + 1);
            // The first number whose name is free. Global variables and the script form's
            // controls are never dropped, so the numbers they took stay taken: the search
            // resumes where it stopped last time for this base, and only a handler's parameters
            // (which come and go) are looked at from there on.
            int& first = nextDefaultNumber[toUpper(base)];
            // A base seen for the first time starts at 0 in the map; numbering begins at 1.
            if (first < 1) first = 1;
            while (globalOrControlTaken(base + decimalText(first))) ++first;
            // Steps past handler parameters without storing the result. With globals ListView1 and
            // ListView2 and a parameter ListView3, the new name is ListView4 while the remembered
            // number stays 3.
            for (int n = first;; ++n) {
                name = base + decimalText(n);
                if (!nameTaken(name)) break;
            }
        }
        ObjectRef object;
        try {
            object = createControl(progId);
        } catch (const AutomationError& e) {
            if (e.number() == err::kCannotCreateObject && !libraryProblem().empty())
                throw AutomationError(e.number(), e.source(),
                                      e.description() + u" (" + libraryProblem() + u")");
            throw;
        }
        // Only these kinds are placed on the script's form; an object of another class, such as a
        // recordset, just becomes a variable.
        const bool control = dynamic_cast<HostedControl*>(object.get()) ||
                             dynamic_cast<ListView*>(object.get()) ||
                             dynamic_cast<ImageList*>(object.get());
        if (control) {
            // Matters for a name given in the script, since a default name has been checked
            // already. A plain global of that name is no obstacle and is replaced below.
            if (scriptForm && scriptForm->find(name))
                scriptError(err::kInvalidCall,
                            u"The script's form already has a control named " + name);
            ControlSite& site = ownForm().addControl(object, name);
            site.setProgId(progId);
        }
        // Written to the globals even inside a handler, so the object outlives the handler's own
        // scope.
        globals[toUpper(name)] = Variant(object);
    }

    void loadFormStatement(const Stmt& s) {
        prepareClasses(host.controlLibrary);
        const fs::path file = resolve(toUtf8(plainText(eval(*s.target))));
        auto form = loadForm(file, s.design ? UserMode::Design : UserMode::Run);
        // The script's folder goes along so that a later Save with a relative name lands beside
        // the script.
        auto object = std::make_shared<FormObject>(std::move(form), run.folder);
        object->setFile(file);
        adoptForm(std::move(object), fromUtf8(s.name));
    }

    void adoptForm(std::shared_ptr<FormObject> object, const Text& as) {
        Form& f = object->form();
        // The first control of a name is the one a name reaches.
        for (size_t i = f.controlCount(); i-- > 0;) {
            const ControlSite& site = f.control(i);
            if (!site.name().empty()) globals[toUpper(site.name())] = Variant(site.object());
        }
        const Text name = as.empty() ? f.name() : as;
        // Stored after the controls, so the form wins when a control has the same name.
        globals[toUpper(name)] = Variant(object);
        forms.push_back(std::move(object));
    }

    // ---- Events --------------------------------------------------------------------------------

    EventSource& eventsOf(const ObjectRef& o, std::string_view text) {
        EventSource* source = o->events();
        if (!source)
            scriptError(err::kInvalidCall,
                        fromUtf8(text) + u" (" + o->typeName() + u") raises no events");
        return *source;
    }

    void trace(const Stmt& s) {
        ObjectRef o = needObject(eval(*s.target), s.target->text);
        // Drops an earlier trace of this object first, so tracing twice prints each event once,
        // under the newer label. An empty event name marks a trace, which leaves the object's
        // handlers connected.
        for (auto it = connections.begin(); it != connections.end();) {
            if (it->object == o && it->event.empty())
                it = connections.erase(it);
            else
                ++it;
        }
        if (!s.isSet) return;  // untrace
        // Asked for only after the removal, so "untrace" on an object that raises no events is not
        // an error.
        EventSource& source = eventsOf(o, s.target->text);
        // Copied into a string because the handler goes on using the label after this statement
        // has ended.
        const std::string label(s.target->text);
        Object* raw = o.get();
        connections.push_back({o, Text(), source.connect([this, label, raw](const Event& ev) {
                                   std::vector<Text> names = declaredEventParams(*raw, ev.name);
                                   std::string line =
                                       "event " + label + "." + toUtf8(ev.name) + "(";
                                   for (size_t i = 0; i < ev.args.size(); ++i) {
                                       if (i) line += ", ";
                                       // Arguments beyond the declared names are printed by value
                                       // alone.
                                       if (i < names.size()) line += toUtf8(names[i]) + "=";
                                       line += formatValue(ev.args[i]);
                                   }
                                   out << line << ")\n";
                               })});
    }

    void on(const Stmt& s) {
        ObjectRef o = needObject(eval(*s.target), s.target->text);
        const Text event = toUpper(fromUtf8(s.name));
        // One handler per object and event: a new one replaces the old, whatever the letter case
        // of the event name.
        for (auto it = connections.begin(); it != connections.end();) {
            if (it->object == o && it->event == event)
                it = connections.erase(it);
            else
                ++it;
        }
        if (!s.body) return;  // "on obj.Event" alone removes the handler
        EventSource& source = eventsOf(o, s.target->text);
        std::vector<Text> params;
        for (const auto& p : s.params) params.push_back(fromUtf8(p));
        // A parameter list written in the script wins over the names the object declares, even
        // when the list is empty.
        const bool declared = s.hasParams;
        // The shared pointer keeps the handler's statement alive after runAll() has dropped the
        // parsed script, since connections last as long as the interpreter.
        StmtPtr body = s.body;
        Object* raw = o.get();
        connections.push_back(
            {o, event, source.connect([this, event, params, declared, body, raw](const Event& ev) {
                 // The connection delivers all events of the object, so those meant for other
                 // handlers are passed over here.
                 if (toUpper(ev.name) != event) return;
                 std::vector<Text> names = declared ? params : declaredEventParams(*raw, ev.name);
                 // Arguments without a name are called by their position: three arguments and the
                 // single name "a" give a, arg2 and arg3.
                 for (size_t i = names.size(); i < ev.args.size(); ++i)
                     names.push_back(u"arg" + decimalText(static_cast<long long>(i + 1)));
                 Scope scope;
                 // A parameter beyond the arguments the event brings starts out Empty, so reading
                 // it is no undefined-variable error.
                 for (size_t i = 0; i < names.size(); ++i)
                     scope[toUpper(names[i])] = i < ev.args.size() ? ev.args[i] : Variant();
                 locals.push_back(&scope);
                 bool failed = false;
                 try {
                     // A handler whose statement raises its own event again would recurse
                     // without end.
                     if (locals.size() > kMaxHandlerDepth)
                         scriptError(kOutOfStackSpace,
                                     u"Out of stack space: event handlers nested more than " +
                                         decimalText(kMaxHandlerDepth) + u" deep");
                     runStatement(*body);
                 } catch (const ExpectFailed&) {
                     // A failed expect outranks an ordinary error already noted.
                     if (pendingExit == 0 || pendingExit == kExitError)
                         pendingExit = kExitExpectFailed;
                     failed = true;
                 } catch (const HandlerFailed&) {
                     // A nested handler has printed its line and set pendingExit already; only the
                     // failure itself is passed outwards.
                     failed = true;
                 } catch (const AutomationError& e) {
                     // With "try" on the handler's own statement the error is recorded and the
                     // handler counts as finished, so its parameters are still copied back.
                     if (body->tryOn) {
                         recordTry(body->line, e);
                     } else {
                         report(body->line, e);
                         if (pendingExit == 0) pendingExit = kExitError;
                         failed = true;
                     }
                 }
                 // Comes before the throw, because scope is about to go away and locals must not
                 // keep a pointer to it.
                 locals.pop_back();
                 // Leaves before the copy below, so a failed handler changes none of the event's
                 // arguments.
                 if (failed) throw HandlerFailed();
                 // By-reference arguments take what the handler left in its parameters.
                 for (size_t i = 0; i < ev.args.size() && i < names.size(); ++i)
                     ev.args[i] = scope[toUpper(names[i])];
             })});
    }

    // ---- Simulated input and list output -------------------------------------------------------

    std::shared_ptr<ListView> listViewOf(const Expr& e, const std::string& statement) {
        ObjectRef o = needObject(eval(e), e.text);
        // The cast shares ownership, so the list view stays alive while the caller works on it,
        // even if a handler clears the script's variable.
        auto lv = std::dynamic_pointer_cast<ListView>(o);
        if (!lv)
            scriptError(err::kTypeMismatch, u"'" + fromUtf8(statement) + u"' needs a list view; " +
                                                fromUtf8(e.text) + u" is a " + o->typeName());
        return lv;
    }

    void input(const Stmt& s) {
        const std::string& k = s.name;
        // Handled before the target is evaluated, since "about" may come without one.
        if (k == "about") return about(s);
        ObjectRef o = needObject(eval(*s.target), s.target->text);
        if (std::dynamic_pointer_cast<FormControl>(o) ||
            std::dynamic_pointer_cast<CommandButton>(o))
            return controlInput(s, o);
        auto lv = listViewOf(*s.target, s.name);
        ListViewInput& in = lv->input();
        const int16_t shift = static_cast<int16_t>(s.modifiers);
        // Refuses actions that have no meaning for a list view, and a missing argument, before the
        // first argument is read below.
        if (s.args.empty() || k == "type" || k == "choose" || k == "scroll")
            scriptError(err::kTypeMismatch,
                        s.args.empty() ? u"'" + fromUtf8(k) + u"' on a list view needs a row"
                                       : u"'" + fromUtf8(k) + u"' does not apply to a list view");
        // What the number means depends on the action: a row for a click, a column for a header, a
        // code for a key.
        const int32_t n = toInt32(eval(*s.args.at(0)));
        if (k == "click")
            in.clickRow(n, shift);
        else if (k == "dblclick")
            in.doubleClickRow(n, shift);
        else if (k == "header")
            in.clickHeader(n);
        else if (k == "check")
            in.clickCheckBox(n);
        else if (k == "key")
            in.pressKey(static_cast<int16_t>(n), shift);
        else if (k == "mousedown")
            in.clickEmptySpace(static_cast<int16_t>(n), shift);
    }

    // Simulated input of the form controls: what the statement does on each kind of control. A
    // control the user cannot reach (hidden, in a hidden frame, disabled) is error 5.
    void controlInput(const Stmt& s, const ObjectRef& o) {
        const std::string& k = s.name;
        const int16_t shift = static_cast<int16_t>(s.modifiers);
        // Evaluated only when an action asks for it, so an action the control does not know is
        // refused without running the argument's side effects.
        auto arg = [&] { return eval(*s.args.at(0)); };
        bool reached = true;
        bool known = true;
        if (auto t = std::dynamic_pointer_cast<TextBox>(o)) {
            if (k == "type")
                reached = t->typeText(plainText(arg()));
            else if (k == "key")
                reached = t->pressKey(static_cast<int16_t>(toInt32(arg())), shift);
            else
                known = false;
        } else if (auto c = std::dynamic_pointer_cast<ComboBox>(o)) {
            if (k == "type")
                reached = c->typeText(plainText(arg()));
            else if (k == "key")
                reached = c->pressKey(static_cast<int16_t>(toInt32(arg())), shift);
            else if (k == "choose")
                reached = c->chooseItem(toInt32(arg()));
            else
                known = false;
        } else if (auto b = std::dynamic_pointer_cast<CheckBox>(o)) {
            // A click takes no argument here; one with an argument counts as an action the control
            // does not know.
            if (k == "click" && s.args.empty())
                reached = b->click();
            else if (k == "key")
                reached = b->pressKey(static_cast<int16_t>(toInt32(arg())), shift);
            else
                known = false;
        } else if (auto h = std::dynamic_pointer_cast<HScrollBar>(o)) {
            if (k == "scroll")
                reached = h->dragTo(toInt32(arg()));
            else if (k == "key")
                reached = h->pressKey(static_cast<int16_t>(toInt32(arg())), shift);
            else
                known = false;
        } else if (auto cb = std::dynamic_pointer_cast<CommandButton>(o)) {
            if (k == "click" && s.args.empty()) {
                reached = cb->click();
            } else {
                known = false;
            }
        } else {
            known = false;
        }
        // Tested before "reached", which keeps its starting value of true when no action was
        // tried.
        if (!known)
            scriptError(err::kTypeMismatch, u"'" + fromUtf8(k) + u"' does not apply to " +
                                                fromUtf8(s.target->text) + u", a " + o->typeName());
        if (!reached)
            throw AutomationError(
                err::kInvalidCall, u"Script",
                fromUtf8(s.target->text) + u" cannot be reached: it is hidden or disabled");
    }

    // The about box, printed by the host's presenter.
    void about(const Stmt& s) {
        if (s.target) {
            ObjectRef o = needObject(eval(*s.target), s.target->text);
            Args none;
            o->invoke(u"ShowAbout", InvokeKind::Method, none);
            return;
        }
        // The library's own box: its form class comes with the library, which a control loads.
        Args none;
        // The unnamed control lives until the end of this whole statement, and so throughout the
        // call that shows the box.
        createByRegistry(u"ZtADOControls.ZtRowlane")
            ->invoke(u"ShowAbout", InvokeKind::Method, none);
    }

    void rows(const Stmt& s) {
        auto lv = listViewOf(*s.target, "rows");
        auto headers = lv->columnHeaders();
        std::string line = " ";
        // Column headers count from 1, while the rows below count from 0 and are printed from 1.
        // Row 0, selected, with the text "Ann" and one cell "Paris", prints as "*1 Ann | Paris";
        // the three characters in front line up with the blanks before the first header.
        for (int32_t i = 1; i <= headers->count(); ++i) {
            line += i == 1 ? "  " : " | ";
            line += toUtf8(headers->item(i)->text());
        }
        out << line << "\n";
        for (int32_t r = 0; r < lv->rowCount(); ++r) {
            line = lv->rowFlags(r).selected ? "*" : " ";
            line += std::to_string(r + 1) + " ";
            auto cell = [](const Text& icon, const Text& text) {
                return (icon.empty() ? std::string() : "[" + toUtf8(icon) + "] ") + toUtf8(text);
            };
            line += cell(lv->rowSmallIcon(r), lv->rowText(r));
            // Cells start at 1 because the row's own text fills the first column.
            for (int32_t c = 1; c <= lv->cellCount(r); ++c)
                line += " | " + cell(lv->cellReportIcon(r, c), lv->cellText(r, c));
            out << line << "\n";
        }
    }

    void forEach(const Stmt& s) {
        ObjectRef o = needObject(eval(*s.target), s.target->text);
        Args none;
        // The enumerator is fetched once, through the reserved enumeration member that collections
        // offer for this purpose.
        Variant e = o->invoke(kDispidNewEnum, InvokeKind::Method | InvokeKind::Get, none);
        auto en = e.objectAs<Enumerator>();
        if (!en)
            scriptError(err::kInvalidCall, fromUtf8(s.target->text) + u" cannot be enumerated");
        while (auto v = en->next()) {
            // The loop variable is an ordinary variable: it keeps the last element after the loop
            // and stays untouched when there is none.
            assignVariable(s.name, *v);
            runStatement(*s.body);
        }
    }

    void forRange(const Stmt& s) {
        // Both bounds are read once, before the first round, and both are included: 1 to 3 runs
        // three times, 3 to 1 not at all.
        const int64_t first = toInt64(eval(*s.target));
        const int64_t last = toInt64(eval(*s.value));
        for (int64_t i = first; i <= last; ++i) {
            // Picks the narrowest integer type that holds the value, so 32767 is a 16-bit value
            // and 32768 a 32-bit one. The script's variable is a copy of the counter, so changing
            // it in the body does not alter the number of rounds.
            Variant v = i >= INT16_MIN && i <= INT16_MAX   ? Variant(static_cast<int16_t>(i))
                        : i >= INT32_MIN && i <= INT32_MAX ? Variant(static_cast<int32_t>(i))
                                                           : Variant(i);
            assignVariable(s.name, v);
            runStatement(*s.body);
        }
    }

    // ---- Statements ----------------------------------------------------------------------------

    void expect(const Stmt& s) {
        const Expr& e = *s.value;
        static const char* const kComparisons[] = {"=", "<>", "<", ">", "<=", ">=", "is"};
        bool comparison = false;
        if (e.kind == Expr::Kind::Binary)
            for (const char* c : kComparisons) comparison = comparison || e.name == c;
        // A comparison has its sides evaluated separately, so both values can be shown on failure
        // without evaluating them a second time.
        if (comparison) {
            Variant a = eval(*e.target);
            Variant b = eval(*e.rhs);
            if (holds(binaryOp(e.name, a, b))) return;
            err << "line " << s.line << ": expect failed: " << e.text << " (left " << formatValue(a)
                << ", right " << formatValue(b) << ")\n";
        } else {
            Variant v = eval(e);
            if (holds(v)) return;
            err << "line " << s.line << ": expect failed: " << e.text << " (" << formatValue(v)
                << ")\n";
        }
        // This is not an AutomationError, so "try" does not catch it and a failed expect ends the
        // script in any case.
        throw ExpectFailed{};
    }

    void runStatement(const Stmt& s) {
        switch (s.kind) {
            case Stmt::Kind::Empty:
                return;
            case Stmt::Kind::Assign:
                return assign(s);
            case Stmt::Kind::Call:
                return callStatement(s);
            case Stmt::Kind::Create:
                return create(s);
            case Stmt::Kind::LoadForm:
                return loadFormStatement(s);
            case Stmt::Kind::Print:
            case Stmt::Kind::Echo: {
                // The line is put together before it is written, so an error in a later argument
                // leaves no half-printed line.
                std::string line;
                for (size_t i = 0; i < s.args.size(); ++i) {
                    Variant v = eval(*s.args[i]);
                    if (i) line += s.kind == Stmt::Kind::Print ? ", " : " ";
                    line += s.kind == Stmt::Kind::Print ? formatValue(v) : echoValue(v);
                }
                out << line << "\n";
                return;
            }
            case Stmt::Kind::Expect:
                return expect(s);
            case Stmt::Kind::Trace:
                return trace(s);
            case Stmt::Kind::On:
                return on(s);
            case Stmt::Kind::Input:
                return input(s);
            case Stmt::Kind::Dump:
                out << toUtf8(listViewOf(*s.target, "dump")->dump());
                return;
            case Stmt::Kind::Rows:
                return rows(s);
            case Stmt::Kind::ForEach:
                return forEach(s);
            case Stmt::Kind::ForRange:
                return forRange(s);
        }
    }

    void report(int line, const AutomationError& e) {
        err << "line " << line << ": error " << errorNumber(e.number()) << " ("
            << toUtf8(e.source()) << "): " << toUtf8(e.description()) << "\n";
    }

    // A failure under "try" is still printed; the script goes on and finds the same details in
    // Err.
    void recordTry(int line, const AutomationError& e) {
        report(line, e);
        errObject->number = e.number();
        errObject->source = e.source();
        errObject->description = e.description();
    }

    int runAll(std::string_view source) {
        std::vector<StmtPtr> script;
        try {
            // The whole text is parsed before the first statement runs, so a syntax error near the
            // end means that nothing was executed.
            script = parseScript(source);
        } catch (const ParseError& e) {
            err << "line " << e.line() << ": syntax error: " << e.what() << "\n";
            return kExitSyntax;
        }
        for (const StmtPtr& s : script) {
            if (s->kind == Stmt::Kind::Empty) continue;
            // Cleared only by a statement with "try", so Err keeps the last failure while ordinary
            // statements look at it.
            if (s->tryOn) errObject->clear();
            try {
                runStatement(*s);
            } catch (const ExpectFailed&) {
                return kExitExpectFailed;
            } catch (const HandlerFailed&) {
                // Reported by the handler; pendingExit tells how to end.
            } catch (const AutomationError& e) {
                if (!s->tryOn) {
                    report(s->line, e);
                    return kExitError;
                }
                recordTry(s->line, e);
            }
            // Checked after a normal return too, because a control may have trapped the handler's
            // exception and let the statement finish.
            if (pendingExit != 0) {
                const int code = pendingExit;
                // Reset before leaving, so that a later run does not start with this failure.
                pendingExit = 0;
                // "try" on the statement that raised the event covers an error in the handler, but
                // not a failed expect.
                if (!(s->tryOn && code == kExitError)) return code;
            }
        }
        return kExitOk;
    }
};

Interpreter::Interpreter(std::ostream& out, std::ostream& err, HostOptions options)
    : d_(std::make_unique<Impl>(out, err, std::move(options))) {}

Interpreter::~Interpreter() = default;

int Interpreter::run(std::string_view source, const RunOptions& options) {
    // Only the options are replaced; variables, forms and handlers of an earlier run on the same
    // interpreter remain.
    d_->run = options;
    // Modal forms (the about box) are printed, unless the host shows them itself.
    Form::ModalPresenter previous = Form::setModalPresenter(nullptr);
    // Setting null above served to learn the current presenter. It is copied here and not moved,
    // because it is needed again after the run.
    Form::setModalPresenter(previous ? previous : printingPresenter(d_->out));
    int code = d_->runAll(source);
    Form::setModalPresenter(std::move(previous));
    d_->out.flush();
    d_->err.flush();
    return code;
}

void Interpreter::adoptForm(std::shared_ptr<FormObject> form) {
    // A null form is ignored. The empty name makes the form known under its own name, together
    // with its controls.
    if (form) d_->adoptForm(std::move(form), {});
}

Variant Interpreter::variable(std::string_view name) const {
    Variant* v = d_->findVariable(toUpper(fromUtf8(name)));
    // An undefined name and a variable holding Empty give the same answer.
    return v ? *v : Variant();
}

int runScript(std::string_view source, std::ostream& out, std::ostream& err,
              const RunOptions& options, const HostOptions& host) {
    // The interpreter lasts for this one call, so the script's handlers are disconnected and its
    // forms released before the exit code reaches the caller.
    Interpreter interpreter(out, err, host);
    return interpreter.run(source, options);
}

}  // namespace zt::script
