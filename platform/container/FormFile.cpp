#include "platform/container/FormFile.h"

// Reading runs in three steps, each finished before the next starts: the bytes are split into
// lines and decoded, the lines are parsed into a tree of blocks, and the tree is built into a
// form. Only the last step creates objects; any failure in it destroys the form being built, so
// the caller gets either a whole form or an error.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <system_error>

#include "platform/automation/Conversions.h"
#include "platform/automation/ErrorCodes.h"
#include "platform/container/ControlFactory.h"
#include "platform/container/HostedControl.h"
#include "platform/container/PictureFile.h"
#include "platform/listview/ColumnHeaders.h"
#include "platform/listview/ImageList.h"
#include "platform/listview/ListView.h"

namespace zt {

namespace fs = std::filesystem;

namespace {

constexpr char16_t kSource[] = u"FormFile";

[[noreturn]] void fail(const Text& sourceName, int line, const Text& what,
                       int32_t number = err::kFileError) {
    raiseError(number, kSource, sourceName + u" line " + decimalText(line) + u": " + what);
}

bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }

Text strip(TextView s) {
    size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && (isBlank(s[e - 1]) || s[e - 1] == u'\r')) --e;
    return Text(s.substr(b, e - b));
}

bool isKeyStart(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}
bool isKeyChar(char16_t c) { return isKeyStart(c) || (c >= u'0' && c <= u'9') || c == u'.'; }
bool isKey(TextView s) {
    if (s.empty() || !isKeyStart(s[0])) return false;
    for (char16_t c : s)
        if (!isKeyChar(c)) return false;
    return true;
}

// A name or type token of a Begin line: anything without blanks, quotes or "=".
bool isToken(TextView s) {
    if (s.empty()) return false;
    for (char16_t c : s)
        if (isBlank(c) || c == u'"' || c == u'=' || c == u'\r' || c == u'\n') return false;
    return true;
}

// ---- Step 1: lines ----------------------------------------------------------------------------

struct Line {
    int number;
    Text text;
};

// The header "FormFile 1 CodePage=<n>" (blanks free around "=").
int parseHeader(std::string_view header, const Text& sourceName) {
    std::string h(header);
    while (!h.empty() && (h.back() == '\r' || h.back() == ' ' || h.back() == '\t')) h.pop_back();
    std::istringstream in(h);
    std::string word, version, rest;
    in >> word >> version;
    std::getline(in, rest);
    auto lower = [](std::string s) {
        for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    std::string r;
    for (char c : rest)
        if (c != ' ' && c != '\t') r += c;
    const std::string prefix = "codepage=";
    if (lower(word) != "formfile" || lower(r).rfind(prefix, 0) != 0)
        fail(sourceName, 1, u"the file does not start with \"FormFile 1 CodePage=<number>\"");
    if (version != "1")
        fail(sourceName, 1, u"form file version " + fromUtf8(version) + u" is not known (1 is)");
    std::string digits = r.substr(prefix.size());
    int codePage = 0;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), codePage);
    if (digits.empty() || ec != std::errc() || ptr != digits.data() + digits.size())
        fail(sourceName, 1, u"the code page \"" + fromUtf8(digits) + u"\" is not a number");
    if (!isSupportedCodePage(codePage))
        fail(sourceName, 1, u"code page " + decimalText(codePage) + u" is not supported");
    return codePage;
}

std::vector<Line> splitLines(std::string_view bytes, const Text& sourceName) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    size_t eol = bytes.find('\n');
    std::string_view header = bytes.substr(0, eol);
    if (header.find('\0') != std::string_view::npos)
        fail(sourceName, 1, u"the file is not a form file");
    int codePage = parseHeader(header, sourceName);
    std::vector<Line> lines;
    int number = 1;
    size_t pos = eol == std::string_view::npos ? bytes.size() : eol + 1;
    while (pos < bytes.size()) {
        ++number;
        size_t end = bytes.find('\n', pos);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view raw = bytes.substr(pos, end - pos);
        Text text;
        try {
            text = decodeCodePage(raw, codePage);
        } catch (const AutomationError& e) {
            fail(sourceName, number, e.description());
        }
        lines.push_back({number, std::move(text)});
        pos = end + 1;
    }
    return lines;
}

// ---- Step 2: the tree -------------------------------------------------------------------------

struct Prop {
    Text key;
    Variant value;
    int line;
};

struct Block {
    Text type;
    Text name;
    int line = 0;
    std::vector<Prop> props;
    std::vector<Block> children;

    const Prop* find(TextView key) const {
        for (const auto& p : props)
            if (equalsNoCase(p.key, key)) return &p;
        return nullptr;
    }
};

class Parser {
  public:
    static constexpr size_t kMaxDepth = 8;

    Parser(const FormReadOptions& options) : options_(options) {}

    Block parse(const std::vector<Line>& lines) {
        std::vector<Block> stack;
        std::optional<Block> top;
        int lastLine = 1;
        for (const Line& line : lines) {
            lastLine = line.number;
            Text s = strip(line.text);
            if (s.empty() || s[0] == u'\'') continue;
            if (top) fail(line.number, u"nothing may follow the form's End");
            Text first = s.substr(0, s.find_first_of(u" \t="));
            if (equalsNoCase(first, u"Begin")) {
                // A form holds controls, and list views and image lists their parts: nothing
                // deeper is meaningful, and a bound keeps hostile files from exhausting the stack.
                if (stack.size() >= kMaxDepth) fail(line.number, u"blocks are nested too deeply");
                stack.push_back(parseBegin(s.substr(first.size()), line.number, stack.empty()));
            } else if (equalsNoCase(s, u"End")) {
                if (stack.empty()) fail(line.number, u"End without a Begin");
                Block done = std::move(stack.back());
                stack.pop_back();
                if (stack.empty())
                    top = std::move(done);
                else
                    stack.back().children.push_back(std::move(done));
            } else {
                if (stack.empty()) fail(line.number, u"a property outside every block");
                size_t eq = s.find(u'=');
                if (eq == Text::npos) fail(line.number, u"expected \"key = value\", Begin or End");
                Text key = strip(TextView(s).substr(0, eq));
                if (!isKey(key)) fail(line.number, u"\"" + key + u"\" is not a property name");
                Block& block = stack.back();
                if (block.find(key))
                    fail(line.number, u"property " + key + u" is given twice in " + block.name);
                Variant value = parseValue(strip(TextView(s).substr(eq + 1)), line.number);
                block.props.push_back({std::move(key), std::move(value), line.number});
            }
        }
        if (!stack.empty()) {
            const Block& open = stack.back();
            fail(open.line, u"Begin " + open.type + u" " + open.name +
                                u" has no End (the file "
                                u"ends at line " +
                                decimalText(lastLine) + u")");
        }
        if (!top) fail(lastLine, u"the file holds no form");
        return std::move(*top);
    }

  private:
    [[noreturn]] void fail(int line, const Text& what) const {
        zt::fail(options_.sourceName, line, what);
    }

    Block parseBegin(TextView rest, int line, bool outermost) {
        Text r = strip(rest);
        size_t gap = r.find_first_of(u" \t");
        Block b;
        b.line = line;
        b.type = r.substr(0, gap);
        b.name = gap == Text::npos ? Text() : strip(TextView(r).substr(gap));
        if (!isToken(b.type)) fail(line, u"Begin needs a type and a name");
        if (!b.name.empty() && !isToken(b.name))
            fail(line, u"\"" + b.name + u"\" is not a control name (no blanks or quotes)");
        bool isPart = equalsNoCase(b.type, u"ColumnHeader") || equalsNoCase(b.type, u"ListImage");
        if (b.name.empty() && !isPart) fail(line, u"Begin " + b.type + u" needs a name");
        if (outermost && !equalsNoCase(b.type, u"Form"))
            fail(line, u"the outermost block must be a Form, not " + b.type);
        if (!outermost && equalsNoCase(b.type, u"Form"))
            fail(line, u"a Form cannot be nested in another block");
        return b;
    }

    Variant parseValue(const Text& v, int line) {
        if (v.empty()) fail(line, u"the value is missing");
        if (v[0] == u'"') return Text(parseQuoted(v, 0, line, nullptr));
        if (equalsNoCase(v, u"True")) return true;
        if (equalsNoCase(v, u"False")) return false;
        if (v[0] == u'#') {
            if (v.size() < 2 || v.back() != u'#') fail(line, u"a date must end with #");
            auto d = parseDate(strip(TextView(v).substr(1, v.size() - 2)));
            if (!d) fail(line, u"\"" + v + u"\" is not a date");
            return *d;
        }
        if (v.size() > 5 && equalsNoCase(TextView(v).substr(0, 5), u"File(")) {
            size_t after = 0;
            Text name = parseQuoted(v, 5, line, &after);
            if (strip(TextView(v).substr(after)) != u")")
                fail(line, u"a picture reference is written File(\"name\")");
            return resolvePicture(name, line);
        }
        if (auto number = parseNumberLiteral(v)) return *number;
        fail(line, u"\"" + v +
                       u"\" is not a value (a quoted text, a number, True, False, a #date# or "
                       u"File(\"name\"))");
    }

    // The text of a quoted literal starting at v[start]; "" inside is one quote. Without `after`
    // nothing may follow the closing quote; with it, *after is the position past the quote.
    Text parseQuoted(const Text& v, size_t start, int line, size_t* after) {
        if (start >= v.size() || v[start] != u'"') fail(line, u"a quoted text was expected");
        Text out;
        size_t i = start + 1;
        for (;;) {
            if (i >= v.size()) fail(line, u"the quoted text has no closing quote");
            if (v[i] == u'"') {
                if (i + 1 < v.size() && v[i + 1] == u'"') {
                    out += u'"';
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            out += v[i++];
        }
        if (after) {
            *after = i;
        } else if (!strip(TextView(v).substr(i)).empty()) {
            fail(line, u"text follows the closing quote");
        }
        return out;
    }

    // Whole numbers within 32 bits are Long values; every other number a Double.
    static std::optional<Variant> parseNumberLiteral(const Text& v) {
        std::string s;
        for (char16_t c : v) {
            if (c > 0x7F) return std::nullopt;
            s += static_cast<char>(c);
        }
        size_t i = 0;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        size_t digits = 0, fraction = 0;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
        bool whole = true;
        if (i < s.size() && s[i] == '.') {
            whole = false;
            ++i;
            while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++fraction;
        }
        if (digits + fraction == 0) return std::nullopt;
        if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
            whole = false;
            ++i;
            if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
            size_t exp = 0;
            while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++exp;
            if (exp == 0) return std::nullopt;
        }
        if (i != s.size()) return std::nullopt;
        const char* b = s.data() + (s[0] == '+' ? 1 : 0);
        if (whole) {
            int32_t n = 0;
            auto [p, ec] = std::from_chars(b, s.data() + s.size(), n);
            if (ec == std::errc() && p == s.data() + s.size()) return Variant(n);
        }
        double d = 0;
        auto [p, ec] = std::from_chars(b, s.data() + s.size(), d);
        if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(d)) return std::nullopt;
        return Variant(d);
    }

    Variant resolvePicture(const Text& name, int line) {
        if (options_.folder.empty())
            fail(line, u"picture \"" + name + u"\": the form has no folder to hold pictures");
        Text normal = name;
        for (auto& c : normal)
            if (c == u'\\') c = u'/';
        if (normal.empty()) fail(line, u"a picture reference needs a file name");
        for (char16_t c : normal)
            if (c < 0x20 || c == 0x7F)
                fail(line, u"a picture name may not hold control characters");
        if (normal[0] == u'/' || (normal.size() > 1 && normal[1] == u':'))
            fail(line,
                 u"picture \"" + name + u"\": the name must be relative to the form's folder");
        size_t pos = 0;
        while (pos <= normal.size()) {
            size_t slash = normal.find(u'/', pos);
            if (slash == Text::npos) slash = normal.size();
            TextView part = TextView(normal).substr(pos, slash - pos);
            if (part == u"..")
                fail(line,
                     u"picture \"" + name + u"\": \"..\" may not lead out of the form's folder");
            if (part.empty() || part == u".")
                fail(line, u"picture \"" + name + u"\": empty or \".\" parts are not allowed");
            pos = slash + 1;
        }
        std::string u8 = toUtf8(normal);
        fs::path path = options_.folder / fs::path(std::u8string(u8.begin(), u8.end()));
        std::error_code ec;
        fs::path folder = fs::canonical(options_.folder, ec);
        if (ec) fail(line, u"the form's folder cannot be found");
        fs::path resolved = fs::canonical(path, ec);
        if (ec || !fs::is_regular_file(resolved, ec))
            fail(line, u"picture file \"" + name + u"\" does not exist beside the form");
        // A link inside the folder may point anywhere; only files that really lie inside count.
        auto rel = resolved.lexically_relative(folder);
        if (rel.empty() || *rel.begin() == "..")
            fail(line, u"picture \"" + name + u"\" lies outside the form's folder");
        return std::make_shared<PictureFile>(normal, resolved);
    }

    const FormReadOptions& options_;
};

// ---- Step 3: building -------------------------------------------------------------------------

bool isType(TextView type, TextView plain, TextView withLibrary) {
    return equalsNoCase(type, plain) || equalsNoCase(type, withLibrary);
}

class Builder {
  public:
    Builder(const FormReadOptions& options) : options_(options) {}

    std::unique_ptr<Form> build(const Block& top) {
        auto form = std::make_unique<Form>(top.name, options_.mode);
        form_ = form.get();
        Extent extent;
        for (const Prop& p : top.props) {
            at(p.line, [&] {
                if (equalsNoCase(p.key, u"Caption"))
                    form->setCaption(plainText(textValue(p)));
                else if (equalsNoCase(p.key, u"ClientLeft"))
                    extent.left = toInt32(p.value);
                else if (equalsNoCase(p.key, u"ClientTop"))
                    extent.top = toInt32(p.value);
                else if (equalsNoCase(p.key, u"ClientWidth"))
                    extent.width = nonNegative(p);
                else if (equalsNoCase(p.key, u"ClientHeight"))
                    extent.height = nonNegative(p);
                else
                    form->properties().set(p.key, p.value);
            });
        }
        form->setExtent(extent);
        for (const Block& child : top.children) buildControl(child);
        for (auto& [line, action] : deferred_) at(line, action);
        form->setDirty(false);
        return form;
    }

  private:
    [[noreturn]] void fail(int line, const Text& what, int32_t number = err::kFileError) const {
        zt::fail(options_.sourceName, line, what, number);
    }

    // Runs one step of the build; an automation error it raises is reported at the line.
    void at(int line, const std::function<void()>& step) const {
        try {
            step();
        } catch (const AutomationError& e) {
            if (located(e)) throw;
            fail(line, e.description(), e.number());
        }
    }

    bool located(const AutomationError& e) const {
        return e.source() == kSource &&
               e.description().starts_with(options_.sourceName + u" line ");
    }

    static const Variant& textValue(const Prop& p) {
        if (!p.value.isText())
            raiseError(err::kTypeMismatch, kSource, p.key + u" must be a quoted text");
        return p.value;
    }

    static int32_t nonNegative(const Prop& p) {
        int32_t n = toInt32(p.value);
        if (n < 0) raiseError(err::kInvalidPropertyValue, kSource, p.key + u" cannot be negative");
        return n;
    }

    // The extender keys every control's site takes; returns false for other keys.
    static bool extenderKey(const Prop& p, Extent& extent) {
        if (equalsNoCase(p.key, u"Left"))
            extent.left = toInt32(p.value);
        else if (equalsNoCase(p.key, u"Top"))
            extent.top = toInt32(p.value);
        else if (equalsNoCase(p.key, u"Width"))
            extent.width = nonNegative(p);
        else if (equalsNoCase(p.key, u"Height"))
            extent.height = nonNegative(p);
        else
            return false;
        return true;
    }

    void buildControl(const Block& b, ControlSite* container = nullptr) {
        if (isType(b.type, u"ListView", u"MSComctlLib.ListView"))
            buildListView(b, container);
        else if (isType(b.type, u"ImageList", u"MSComctlLib.ImageList"))
            buildImageList(b, container);
        else if (equalsNoCase(b.type, u"ColumnHeader") || equalsNoCase(b.type, u"ListImage"))
            fail(b.line, u"a " + b.type + u" belongs inside a " +
                             (equalsNoCase(b.type, u"ColumnHeader") ? Text(u"ListView")
                                                                    : Text(u"ImageList")));
        else
            buildHosted(b, container);
    }

    void buildHosted(const Block& b, ControlSite* container) {
        Extent extent;
        PropertyBag bag;
        for (const Prop& p : b.props) {
            bool ext = false;
            at(p.line, [&] { ext = extenderKey(p, extent); });
            if (!ext) bag.set(p.key, p.value);
        }
        ControlSite* site = nullptr;
        at(b.line, [&] {
            site = &form_->addControl(b.type, b.name, &bag, extent);
            site->setContainer(container);
        });
        if (b.children.empty()) return;
        if (!site->control() || !site->control()->isContainer())
            fail(b.children.front().line, u"a " + b.type + u" block holds no nested blocks");
        for (const Block& child : b.children) buildControl(child, site);
    }

    // Sets a picture list of a list view by the name of an image list on the form; one that
    // comes later in the file is set when every control has been built.
    void linkImageList(const Prop& p, const std::shared_ptr<ListView>& list, bool headers,
                       bool& pending) {
        Text target = plainText(textValue(p));
        auto apply = [this, list, headers, target] {
            std::shared_ptr<ImageList> images;
            if (!target.empty()) {
                ControlSite* site = form_->find(target);
                if (!site)
                    raiseError(err::kInvalidPropertyValue, kSource,
                               u"no image list " + target + u" on the form");
                images = site->objectAs<ImageList>();
                if (!images)
                    raiseError(err::kInvalidPropertyValue, kSource,
                               target + u" is not an image list");
            }
            if (headers)
                list->setColumnHeaderIcons(images);
            else
                list->setSmallIcons(images);
        };
        if (target.empty() || form_->find(target)) {
            apply();
        } else {
            pending = true;
            deferred_.emplace_back(p.line, apply);
        }
    }

    void buildListView(const Block& b, ControlSite* container) {
        auto list = ListView::create();
        Extent extent;
        bool headerIconsPending = false, smallIconsPending = false;
        for (const Prop& p : b.props) extenderOnly(p, extent);
        ControlSite* site = nullptr;
        at(b.line, [&] {
            site = &form_->addControl(list, b.name, nullptr, extent);
            site->setContainer(container);
        });
        site->setProgId(u"ListView");
        for (const Prop& p : b.props) {
            at(p.line, [&] {
                Extent ignored;
                if (extenderKey(p, ignored)) return;
                if (equalsNoCase(p.key, u"View"))
                    list->setView(toInt32(p.value));
                else if (equalsNoCase(p.key, u"Sorted"))
                    list->setSorted(toBool(p.value));
                else if (equalsNoCase(p.key, u"SortKey"))
                    list->setSortKey(toInt32(p.value));
                else if (equalsNoCase(p.key, u"SortOrder"))
                    list->setSortOrder(toInt32(p.value));
                else if (equalsNoCase(p.key, u"MultiSelect"))
                    list->setMultiSelect(toBool(p.value));
                else if (equalsNoCase(p.key, u"HideSelection"))
                    list->setHideSelection(toBool(p.value));
                else if (equalsNoCase(p.key, u"Checkboxes"))
                    list->setCheckboxes(toBool(p.value));
                else if (equalsNoCase(p.key, u"SmallIcons"))
                    linkImageList(p, list, false, smallIconsPending);
                else if (equalsNoCase(p.key, u"ColumnHeaderIcons"))
                    linkImageList(p, list, true, headerIconsPending);
                else
                    fail(p.line, u"a ListView has no property " + p.key);
            });
        }
        for (const Block& h : b.children) {
            if (!equalsNoCase(h.type, u"ColumnHeader"))
                fail(h.line, u"a ListView holds only ColumnHeader blocks, not " + h.type);
            if (!h.children.empty())
                fail(h.children.front().line, u"a ColumnHeader holds no nested blocks");
            buildHeader(h, list, headerIconsPending);
        }
    }

    void extenderOnly(const Prop& p, Extent& extent) {
        at(p.line, [&] { extenderKey(p, extent); });
    }

    void buildHeader(const Block& h, const std::shared_ptr<ListView>& list, bool iconsPending) {
        HeaderInit init;
        const Prop* tag = nullptr;
        const Prop* icon = nullptr;
        int keyLine = h.line;
        for (const Prop& p : h.props) {
            at(p.line, [&] {
                if (equalsNoCase(p.key, u"Text"))
                    init.text = plainText(textValue(p));
                else if (equalsNoCase(p.key, u"Key")) {
                    init.key = plainText(textValue(p));
                    keyLine = p.line;
                } else if (equalsNoCase(p.key, u"Width"))
                    init.width = toDouble(p.value);
                else if (equalsNoCase(p.key, u"Alignment"))
                    init.alignment = toInt32(p.value);
                else if (equalsNoCase(p.key, u"Tag")) {
                    if (p.value.isObject())
                        raiseError(err::kTypeMismatch, kSource, u"a Tag holds no picture");
                    tag = &p;
                } else if (equalsNoCase(p.key, u"Icon")) {
                    textValue(p);
                    icon = &p;
                } else
                    fail(p.line, u"a ColumnHeader has no property " + p.key);
            });
        }
        std::shared_ptr<ColumnHeader> header;
        // A refused header is reported at its Key line when the key is what is refused.
        try {
            header = list->columnHeaders()->add(init);
        } catch (const AutomationError& e) {
            fail(e.number() == err::kDuplicateKey ? keyLine : h.line, e.description(), e.number());
        }
        if (tag) at(tag->line, [&] { header->setTag(tag->value); });
        if (icon) {
            Text key = icon->value.text();
            auto apply = [header, key] { header->setIcon(key); };
            if (iconsPending)
                deferred_.emplace_back(icon->line, apply);
            else
                at(icon->line, apply);
        }
    }

    void buildImageList(const Block& b, ControlSite* container) {
        auto images = ImageList::create();
        Extent extent;
        for (const Prop& p : b.props) {
            at(p.line, [&] {
                if (extenderKey(p, extent)) return;
                if (equalsNoCase(p.key, u"ImageWidth"))
                    images->setImageWidth(toInt32(p.value));
                else if (equalsNoCase(p.key, u"ImageHeight"))
                    images->setImageHeight(toInt32(p.value));
                else
                    fail(p.line, u"an ImageList has no property " + p.key);
            });
        }
        ControlSite* site = nullptr;
        at(b.line, [&] {
            site = &form_->addControl(images, b.name, nullptr, extent);
            site->setContainer(container);
        });
        site->setProgId(u"ImageList");
        for (const Block& pic : b.children) {
            if (!equalsNoCase(pic.type, u"ListImage"))
                fail(pic.line, u"an ImageList holds only ListImage blocks, not " + pic.type);
            if (!pic.children.empty())
                fail(pic.children.front().line, u"a ListImage holds no nested blocks");
            Text key;
            int keyLine = pic.line, pictureLine = pic.line;
            std::shared_ptr<PictureFile> file;
            for (const Prop& p : pic.props) {
                at(p.line, [&] {
                    if (equalsNoCase(p.key, u"Key")) {
                        key = plainText(textValue(p));
                        keyLine = p.line;
                    } else if (equalsNoCase(p.key, u"Picture")) {
                        pictureLine = p.line;
                        file = p.value.objectAs<PictureFile>();
                        if (!file)
                            raiseError(err::kTypeMismatch, kSource,
                                       u"Picture must be a File(\"name\") reference");
                    } else {
                        fail(p.line, u"a ListImage has no property " + p.key);
                    }
                });
            }
            if (!file) fail(pic.line, u"the ListImage has no Picture");
            Picture picture;
            at(pictureLine, [&] { picture = Picture::fromFile(file->path()); });
            at(keyLine, [&] { images->add(std::move(picture), key); });
            site->pictureFiles().push_back(file);
        }
    }

    const FormReadOptions& options_;
    Form* form_ = nullptr;
    std::vector<std::pair<int, std::function<void()>>> deferred_;
};

// ---- Writing ----------------------------------------------------------------------------------

std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class Writer {
  public:
    explicit Writer(Form& form) : form_(form) {}

    Text write() {
        out_ += u"Begin Form " + token(form_.name(), u"the form") + u"\n";
        const Extent& e = form_.extent();
        prop(1, u"Caption", form_.caption(), u"the form");
        if (e.left) prop(1, u"ClientLeft", e.left, u"the form");
        if (e.top) prop(1, u"ClientTop", e.top, u"the form");
        prop(1, u"ClientWidth", e.width, u"the form");
        prop(1, u"ClientHeight", e.height, u"the form");
        for (const auto& entry : form_.properties().entries())
            prop(1, entry.key, entry.value, u"the form");
        for (size_t i = 0; i < form_.controlCount(); ++i)
            if (!form_.control(i).container()) control(form_.control(i), 1);
        out_ += u"End\n";
        return std::move(out_);
    }

  private:
    static Text indent(int depth) { return Text(static_cast<size_t>(depth) * 3, u' '); }

    static Text token(const Text& s, const Text& where) {
        if (!isToken(s))
            raiseError(err::kInvalidCall, kSource,
                       where + u": \"" + s + u"\" cannot be written as a name in a form file");
        return s;
    }

    static Text number(double d) {
        char buf[64];
        auto [p, ec] = std::to_chars(buf, buf + sizeof buf, d);
        (void)ec;
        return fromUtf8(std::string_view(buf, static_cast<size_t>(p - buf)));
    }

    static Text valueText(const Variant& v, const Text& where) {
        switch (v.type()) {
            case VarType::Text: {
                const Text& t = v.text();
                if (t.find_first_of(u"\r\n") != Text::npos)
                    raiseError(err::kInvalidCall, kSource,
                               where + u": a text with a line break cannot be written");
                Text q = u"\"";
                for (char16_t c : t) {
                    if (c == u'"') q += u'"';
                    q += c;
                }
                return q + u"\"";
            }
            case VarType::Bool:
                return v.boolean() ? u"True" : u"False";
            case VarType::Int16:
            case VarType::Int32:
            case VarType::Int64:
                return plainText(v);
            case VarType::Double:
                if (!std::isfinite(v.dbl()))
                    raiseError(err::kInvalidCall, kSource, where + u": the number is not finite");
                return number(v.dbl());
            case VarType::Date:
                return u"#" + plainText(v) + u"#";
            case VarType::Object:
                if (auto pic = v.objectAs<PictureFile>())
                    return u"File(" + valueText(pic->relativeName(), where) + u")";
                break;
            default:
                break;
        }
        raiseError(err::kTypeMismatch, kSource,
                   where + u": a value of kind " + v.typeName() + u" cannot be written");
    }

    void prop(int depth, const Text& key, const Variant& value, const Text& owner) {
        Text where = owner + u" property " + key;
        if (!isKey(key)) raiseError(err::kInvalidCall, kSource, where + u": not a property name");
        out_ += indent(depth) + key + u" = " + valueText(value, where) + u"\n";
    }

    void extent(int depth, const ControlSite& site) {
        const Extent& e = site.extent();
        if (e.left) prop(depth, u"Left", e.left, site.name());
        if (e.top) prop(depth, u"Top", e.top, site.name());
        if (e.width) prop(depth, u"Width", e.width, site.name());
        if (e.height) prop(depth, u"Height", e.height, site.name());
    }

    Text imageListName(const std::shared_ptr<ImageList>& images, const Text& owner) {
        if (!images) return {};
        for (size_t i = 0; i < form_.controlCount(); ++i)
            if (form_.control(i).object() == images) return form_.control(i).name();
        raiseError(err::kInvalidCall, kSource,
                   owner + u": its image list is not on the form, so it cannot be written");
    }

    // A control's block at depth d; a frame's block holds the blocks of the controls inside it,
    // in form order.
    void control(const ControlSite& site, int d) {
        const Text& name = token(site.name(), u"a control");
        if (auto list = site.objectAs<ListView>()) return listView(site, *list, d);
        if (auto images = site.objectAs<ImageList>()) return imageList(site, *images, d);
        Text type = !site.progId().empty() ? site.progId() : site.object()->progId();
        out_ += indent(d) + u"Begin " + token(type, name) + u" " + name + u"\n";
        extent(d + 1, site);
        for (const auto& entry : site.properties().entries()) {
            if (extenderKey(entry.key))
                raiseError(err::kInvalidCall, kSource,
                           name + u" property " + entry.key +
                               u": the name is taken by the control's position and size");
            prop(d + 1, entry.key, entry.value, name);
        }
        for (size_t i = 0; i < form_.controlCount(); ++i)
            if (form_.control(i).container() == &site) control(form_.control(i), d + 1);
        out_ += indent(d) + u"End\n";
    }

    static bool extenderKey(TextView key) {
        return equalsNoCase(key, u"Left") || equalsNoCase(key, u"Top") ||
               equalsNoCase(key, u"Width") || equalsNoCase(key, u"Height");
    }

    void listView(const ControlSite& site, ListView& list, int d) {
        const Text& name = site.name();
        out_ += indent(d) + u"Begin ListView " + name + u"\n";
        extent(d + 1, site);
        if (list.view() != kViewIcon) prop(d + 1, u"View", list.view(), name);
        if (list.multiSelect()) prop(d + 1, u"MultiSelect", true, name);
        if (!list.hideSelection()) prop(d + 1, u"HideSelection", false, name);
        if (list.checkboxes()) prop(d + 1, u"Checkboxes", true, name);
        if (list.sortKey() != 0) prop(d + 1, u"SortKey", list.sortKey(), name);
        if (list.sortOrder() != 0) prop(d + 1, u"SortOrder", list.sortOrder(), name);
        if (list.sorted()) prop(d + 1, u"Sorted", true, name);
        Text small = imageListName(list.smallIcons(), name);
        if (!small.empty()) prop(d + 1, u"SmallIcons", small, name);
        Text headerIcons = imageListName(list.columnHeaderIcons(), name);
        if (!headerIcons.empty()) prop(d + 1, u"ColumnHeaderIcons", headerIcons, name);
        auto headers = list.columnHeaders();
        for (int32_t i = 1; i <= headers->count(); ++i) {
            auto h = headers->item(i);
            Text owner = name + u" column " + decimalText(i);
            out_ += indent(d + 1) + u"Begin ColumnHeader " + decimalText(i) + u"\n";
            prop(d + 2, u"Text", h->text(), owner);
            if (!h->key().empty()) prop(d + 2, u"Key", h->key(), owner);
            Variant tag = h->tag();
            if (!tag.isEmpty()) prop(d + 2, u"Tag", tag, owner);
            prop(d + 2, u"Width", h->width(), owner);
            if (h->alignment() != kAlignLeft) prop(d + 2, u"Alignment", h->alignment(), owner);
            if (!h->icon().empty()) prop(d + 2, u"Icon", h->icon(), owner);
            out_ += indent(d + 1) + u"End\n";
        }
        out_ += indent(d) + u"End\n";
    }

    void imageList(const ControlSite& site, ImageList& images, int d) {
        const Text& name = site.name();
        out_ += indent(d) + u"Begin ImageList " + name + u"\n";
        extent(d + 1, site);
        prop(d + 1, u"ImageWidth", images.imageWidth(), name);
        prop(d + 1, u"ImageHeight", images.imageHeight(), name);
        for (int32_t i = 1; i <= images.count(); ++i) {
            Text owner = name + u" picture " + decimalText(i);
            std::shared_ptr<PictureFile> file = fileOf(site, images.picture(i), i);
            if (!file)
                raiseError(err::kInvalidCall, kSource,
                           owner + u": the picture has no file beside the form to refer to");
            out_ += indent(d + 1) + u"Begin ListImage " + decimalText(i) + u"\n";
            if (!images.keyAt(i).empty()) prop(d + 2, u"Key", images.keyAt(i), owner);
            prop(d + 2, u"Picture", Variant(file), owner);
            out_ += indent(d + 1) + u"End\n";
        }
        out_ += indent(d) + u"End\n";
    }

    // The file the reader loaded this picture from, when the picture still holds its bytes.
    std::shared_ptr<PictureFile> fileOf(const ControlSite& site, const Picture& picture,
                                        int32_t index) {
        // The file read for this position first (pictures may share their bytes), then any.
        std::vector<std::shared_ptr<PictureFile>> candidates;
        const auto& files = site.pictureFiles();
        if (index >= 1 && static_cast<size_t>(index) <= files.size())
            candidates.push_back(files[static_cast<size_t>(index) - 1]);
        candidates.insert(candidates.end(), files.begin(), files.end());
        for (const auto& file : candidates) {
            auto it = fileBytes_.find(file.get());
            if (it == fileBytes_.end())
                it = fileBytes_.emplace(file.get(), readBytes(file->path())).first;
            const std::string& bytes = it->second;
            if (bytes.size() == picture.bytes.size() &&
                std::equal(bytes.begin(), bytes.end(), picture.bytes.begin(),
                           [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; }))
                return file;
        }
        return nullptr;
    }

    Form& form_;
    Text out_;
    std::map<const PictureFile*, std::string> fileBytes_;
};

}  // namespace

std::unique_ptr<Form> readForm(std::string_view bytes, const FormReadOptions& options) {
    std::vector<Line> lines = splitLines(bytes, options.sourceName);
    Block top = Parser(options).parse(lines);
    return Builder(options).build(top);
}

std::unique_ptr<Form> loadForm(const fs::path& file, UserMode mode) {
    auto u8 = file.filename().u8string();
    Text name = fromUtf8(std::string(u8.begin(), u8.end()));
    std::ifstream in(file, std::ios::binary);
    if (!in) raiseError(err::kFileError, kSource, u"Form file " + name + u" cannot be opened");
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) raiseError(err::kFileError, kSource, u"Form file " + name + u" cannot be read");
    FormReadOptions options;
    options.mode = mode;
    options.folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    options.sourceName = name;
    return readForm(s.str(), options);
}

std::string writeForm(Form& form, const FormWriteOptions& options) {
    if (!isSupportedCodePage(options.codePage))
        raiseError(err::kInvalidCall, kSource,
                   u"Code page " + decimalText(options.codePage) + u" is not supported");
    form.save();
    Text body = Writer(form).write();
    std::string bytes = "FormFile 1 CodePage=" + std::to_string(options.codePage) + "\n";
    // Line by line, so that a character the code page lacks is reported at its line.
    long long line = 1;
    size_t pos = 0;
    while (pos < body.size()) {
        ++line;
        size_t end = body.find(u'\n', pos);
        if (end == Text::npos) end = body.size();
        try {
            bytes += encodeCodePage(TextView(body).substr(pos, end - pos), options.codePage);
        } catch (const AutomationError& e) {
            raiseError(err::kFileError, kSource,
                       u"line " + decimalText(line) + u" of the form: " + e.description());
        }
        bytes += '\n';
        pos = end + 1;
    }
    return bytes;
}

void saveForm(Form& form, const fs::path& file, const FormWriteOptions& options) {
    std::string bytes = writeForm(form, options);
    fs::path temp = file;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::error_code ec;
            fs::remove(temp, ec);
            raiseError(err::kFileError, kSource, u"The form file cannot be written");
        }
    }
    std::error_code ec;
    fs::rename(temp, file, ec);
    if (ec) {
        fs::remove(temp, ec);
        raiseError(err::kFileError, kSource, u"The form file cannot be replaced");
    }
}

}  // namespace zt
