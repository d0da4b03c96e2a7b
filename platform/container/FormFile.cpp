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
#include <unordered_map>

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

// Besides naming the origin of errors, this text is what Builder::located() compares to recognise
// an error that already carries its line.
constexpr char16_t kSource[] = u"FormFile";

// Builds "<source> line <n>: <what>". Builder::located() looks for the same beginning, so the two
// must change together. The number defaults to a file error; the builder passes the original
// number on instead.
[[noreturn]] void fail(const Text& sourceName, int line, const Text& what,
                       int32_t number = err::kFileError) {
    raiseError(number, kSource, sourceName + u" line " + decimalText(line) + u": " + what);
}

bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// Trims spaces and tabs at both ends and a carriage return at the end, so that files with CR LF
// line ends parse the same as those with LF alone.
Text strip(TextView s) {
    size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && (isBlank(s[e - 1]) || s[e - 1] == u'\r')) --e;
    return Text(s.substr(b, e - b));
}

bool isKeyStart(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}
// Digits and dots may follow the first character but not start a key: "A.b1" is a key, ".b" and
// "1a" are not.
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

// A line of the file as it was read: its bytes in the file's code page (a carriage return before
// the line feed included) and its decoded text.
struct RawLine {
    std::string bytes;
    Text text;
};

// Holds the file twice: lines feeds the parser and leaves out the header, while raw keeps every
// line for the writer. Both use the same numbering, so a line number found in parsing can be
// looked up in raw.
struct SplitFile {
    int codePage = kCodePageUtf8;
    std::vector<Line> lines;   // from line 2 on
    std::vector<RawLine> raw;  // every line, the header first (raw[number - 1])
    bool bom = false;
    // Whether the last line ended in a line feed; the writer adds one to every line and takes the
    // last one off again when this is false.
    bool finalNewline = true;
};

// The header "FormFile 1 CodePage=<n>" (blanks free around "=").
int parseHeader(std::string_view header, const Text& sourceName) {
    // The header is cut at the line feed, so a carriage return before it is still there and would
    // otherwise end up in the code page digits.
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
    // With the blanks gone, "CodePage = 1252" and "CodePage=1252" become the same text, and one
    // prefix test covers both.
    for (char c : rest)
        if (c != ' ' && c != '\t') r += c;
    const std::string prefix = "codepage=";
    if (lower(word) != "formfile" || lower(r).rfind(prefix, 0) != 0)
        fail(sourceName, 1, u"the file does not start with \"FormFile 1 CodePage=<number>\"");
    if (version != "1")
        fail(sourceName, 1, u"form file version " + fromUtf8(version) + u" is not known (1 is)");
    std::string digits = r.substr(prefix.size());
    int codePage = 0;
    // The whole rest must be digits of one number: "1252x" stops at the x, leaves ptr short of the
    // end and is refused, as is a number too large for an int.
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), codePage);
    if (digits.empty() || ec != std::errc() || ptr != digits.data() + digits.size())
        fail(sourceName, 1, u"the code page \"" + fromUtf8(digits) + u"\" is not a number");
    if (!isSupportedCodePage(codePage))
        fail(sourceName, 1, u"code page " + decimalText(codePage) + u" is not supported");
    return codePage;
}

// The header is parsed before any other line is decoded because it names the code page for them. A
// header that is refused ends the read before the rest is looked at.
SplitFile splitLines(std::string_view bytes, const Text& sourceName) {
    SplitFile file;
    // The UTF-8 byte order mark is no part of the header word, so it must go before the header is
    // parsed. The flag lets the writer put it back.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        bytes.remove_prefix(3);
        file.bom = true;
    }
    size_t eol = bytes.find('\n');
    std::string_view header = bytes.substr(0, eol);
    // A zero byte in the first line marks a binary file, which gets a plain message instead of a
    // complaint about its header.
    if (header.find('\0') != std::string_view::npos)
        fail(sourceName, 1, u"the file is not a form file");
    int codePage = parseHeader(header, sourceName);
    file.codePage = codePage;
    file.raw.push_back({std::string(header), fromUtf8(std::string(header))});
    file.finalNewline = eol != std::string_view::npos;
    int number = 1;
    size_t pos = eol == std::string_view::npos ? bytes.size() : eol + 1;
    // A line feed at the very end starts no further line: "a\nb\n" gives two lines, since pos then
    // equals the size. Empty lines in between do count, which keeps the numbers true to the file.
    while (pos < bytes.size()) {
        ++number;
        size_t end = bytes.find('\n', pos);
        file.finalNewline = end != std::string_view::npos;
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view raw = bytes.substr(pos, end - pos);
        Text text;
        // A decoding error knows nothing of the file, so it is raised again with the source name
        // and line number.
        try {
            text = decodeCodePage(raw, codePage);
        } catch (const AutomationError& e) {
            fail(sourceName, number, e.description());
        }
        // The text is copied here and moved into raw on the next line; the other way round, the
        // parser would get an emptied text.
        file.lines.push_back({number, text});
        file.raw.push_back({std::string(raw), std::move(text)});
        // Without a final line feed, end is the size of the input, so pos lands one past it and
        // the loop ends.
        pos = end + 1;
    }
    return file;
}

// ---- Step 2: the tree -------------------------------------------------------------------------

// Every element of the tree knows its line and where the blank and comment lines before it
// start (trivia), so that the writer can give them back around the element.
struct Prop {
    Text key;
    Variant value;
    int line;
    // First line of the gap before this element. The gap runs from trivia up to, but not
    // including, line; when the two are equal nothing stood in between.
    int trivia = 0;
};

// One node type serves the form, its controls and the parts of list views and image lists. The
// parser fills everything except object and loaded, which readForm() sets once the controls exist.
struct Block {
    Text type;
    Text name;
    int line = 0;
    int trivia = 0;
    int endLine = 0;
    int endTrivia = 0;
    std::vector<Prop> props;
    std::vector<Block> children;
    // What the builder made of a control block, and its place and size once it was placed: the
    // writer finds a control's block by its object and writes a position or size the file did not
    // give only when it changed since.
    std::weak_ptr<Object> object;
    Extent loaded;

    // Position of each property by its upper-cased key, so that reading a block of many
    // properties costs one hash for each, not a comparison with every property before it.
    std::unordered_map<Text, size_t> keyIndex;

    // Finds a property without regard to case, or gives null. The pointer leads into props, so a
    // later addProp() may invalidate it.
    const Prop* find(TextView key) const {
        auto it = keyIndex.find(toUpper(key));
        return it == keyIndex.end() ? nullptr : &props[it->second];
    }
    // The index is recorded before the push, while props.size() is still the new element's
    // position. With a repeated key the index would keep the first one, so the parser checks
    // find() before it adds.
    void addProp(Prop p) {
        keyIndex.emplace(toUpper(p.key), props.size());
        props.push_back(std::move(p));
    }
};

class Parser {
  public:
    // Counts open blocks, the form included: the eighth Begin finds seven open and passes, the
    // ninth finds eight and is refused.
    static constexpr size_t kMaxDepth = 8;

    // Keeps a reference to the options, which must outlive the parser.
    Parser(const FormReadOptions& options) : options_(options) {}

    // Keeps the open blocks on a stack of its own. An End moves the finished block into the
    // children of the one below it, so children stand in file order; the End of the outermost
    // block fills top instead, after which just blank and comment lines may follow.
    Block parse(const std::vector<Line>& lines) {
        std::vector<Block> stack;
        std::optional<Block> top;
        int lastLine = 1;
        int lastElement = 1;  // the header
        for (const Line& line : lines) {
            lastLine = line.number;
            Text s = strip(line.text);
            // Blank lines and comments are skipped without moving lastElement, which is how they
            // become part of the next element's gap.
            if (s.empty() || s[0] == u'\'') continue;
            if (top) fail(line.number, u"nothing may follow the form's End");
            const int trivia = lastElement + 1;
            lastElement = line.number;
            Text first = s.substr(0, s.find_first_of(u" \t="));
            if (equalsNoCase(first, u"Begin")) {
                // A form holds controls, and list views and image lists their parts: nothing
                // deeper is meaningful, and a bound keeps hostile files from exhausting the stack.
                if (stack.size() >= kMaxDepth) fail(line.number, u"blocks are nested too deeply");
                stack.push_back(parseBegin(s.substr(first.size()), line.number, stack.empty()));
                stack.back().trivia = trivia;
            } else if (equalsNoCase(s, u"End")) {
                if (stack.empty()) fail(line.number, u"End without a Begin");
                // The block is moved out before the pop, which destroys what is left on the stack.
                Block done = std::move(stack.back());
                stack.pop_back();
                done.endLine = line.number;
                done.endTrivia = trivia;
                if (stack.empty())
                    top = std::move(done);
                else
                    stack.back().children.push_back(std::move(done));
            } else {
                if (stack.empty()) fail(line.number, u"a property outside every block");
                // The first "=" separates key and value, so later ones belong to the value, as in
                // Caption = "a=b".
                size_t eq = s.find(u'=');
                if (eq == Text::npos) fail(line.number, u"expected \"key = value\", Begin or End");
                Text key = strip(TextView(s).substr(0, eq));
                if (!isKey(key)) fail(line.number, u"\"" + key + u"\" is not a property name");
                Block& block = stack.back();
                // The lookup ignores case, so Left and LEFT in one block count as the same
                // property. Refusing repeats also keeps the writer's matching by key unambiguous.
                if (block.find(key))
                    fail(line.number, u"property " + key + u" is given twice in " + block.name);
                Variant value = parseValue(strip(TextView(s).substr(eq + 1)), line.number);
                block.addProp({std::move(key), std::move(value), line.number, trivia});
            }
        }
        // Blocks still open at the end are reported at the Begin line of the innermost one, where
        // the search for the missing End starts; the last line is given in the message.
        if (!stack.empty()) {
            const Block& open = stack.back();
            fail(open.line, u"Begin " + open.type + u" " + open.name +
                                u" has no End (the file "
                                u"ends at line " +
                                decimalText(lastLine) + u")");
        }
        // Reached when the file has nothing but blank lines and comments after the header, or no
        // further line at all.
        if (!top) fail(lastLine, u"the file holds no form");
        // A value inside an optional is not moved on return by itself; without std::move the whole
        // tree would be copied.
        return std::move(*top);
    }

  private:
    [[noreturn]] void fail(int line, const Text& what) const {
        zt::fail(options_.sourceName, line, what);
    }

    // Gets what follows the word Begin. The type ends at the first blank and the rest is the name,
    // so "Begin TextBox a b" gives the name "a b", which isToken() then refuses.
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
        // Column headers and list images are told apart by their position in the owner, so they
        // may go without a name; every other block needs one.
        bool isPart = equalsNoCase(b.type, u"ColumnHeader") || equalsNoCase(b.type, u"ListImage");
        if (b.name.empty() && !isPart) fail(line, u"Begin " + b.type + u" needs a name");
        if (outermost && !equalsNoCase(b.type, u"Form"))
            fail(line, u"the outermost block must be a Form, not " + b.type);
        if (!outermost && equalsNoCase(b.type, u"Form"))
            fail(line, u"a Form cannot be nested in another block");
        return b;
    }

    // The first character or word decides the kind of value, and numbers are tried last. The text
    // arrives stripped, so each form is tested against the whole value.
    Variant parseValue(const Text& v, int line) {
        if (v.empty()) fail(line, u"the value is missing");
        if (v[0] == u'"') return Text(parseQuoted(v, 0, line, nullptr));
        if (equalsNoCase(v, u"True")) return true;
        if (equalsNoCase(v, u"False")) return false;
        if (v[0] == u'#') {
            // A lone "#" is both first and last character, so the length is tested as well.
            if (v.size() < 2 || v.back() != u'#') fail(line, u"a date must end with #");
            auto d = parseDate(strip(TextView(v).substr(1, v.size() - 2)));
            if (!d) fail(line, u"\"" + v + u"\" is not a date");
            return *d;
        }
        if (v.size() > 5 && equalsNoCase(TextView(v).substr(0, 5), u"File(")) {
            size_t after = 0;
            Text name = parseQuoted(v, 5, line, &after);
            // parseQuoted() leaves after just past the closing quote. All that may remain is the
            // bracket, with or without blanks around it.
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
                // Looks one character ahead: in "a""b" the second quote is followed by a third, so
                // one quote is added and both are skipped, giving a"b. A quote followed by
                // anything else closes the text.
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
        // Checks the spelling by hand first and converts afterwards, so that the accepted forms do
        // not depend on what the conversion would take. Any other text gives no value and the
        // caller reports it.
        std::string s;
        for (char16_t c : v) {
            // Narrowing to char would turn a non-ASCII character into some other one, so it is
            // refused before the cast.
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
        // Digits on one side of the point are enough: "5." and ".5" pass, "." and a lone sign do
        // not.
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
        // std::from_chars takes a minus but no plus, so a leading plus is skipped. At least one
        // digit was found by now, so s[0] exists.
        const char* b = s.data() + (s[0] == '+' ? 1 : 0);
        // 2147483647 fits and becomes a Long. 2147483648 is out of range here and falls through to
        // become a Double.
        if (whole) {
            int32_t n = 0;
            auto [p, ec] = std::from_chars(b, s.data() + s.size(), n);
            if (ec == std::errc() && p == s.data() + s.size()) return Variant(n);
        }
        double d = 0;
        auto [p, ec] = std::from_chars(b, s.data() + s.size(), d);
        // An exponent too large for a Double, as in 1e999, is an error of the conversion and makes
        // the literal no value.
        if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(d)) return std::nullopt;
        return Variant(d);
    }

    // Checks the name as text first and then the file it leads to on disk. The result keeps both:
    // the relative name with forward slashes, which is what gets written back, and the resolved
    // path, from which the picture is read.
    Variant resolvePicture(const Text& name, int line) {
        if (options_.folder.empty())
            fail(line, u"picture \"" + name + u"\": the form has no folder to hold pictures");
        // Works on a copy with forward slashes so that the checks below see the same parts
        // whichever slash the file uses. Messages still quote the name as it was written.
        Text normal = name;
        for (auto& c : normal)
            if (c == u'\\') c = u'/';
        if (normal.empty()) fail(line, u"a picture reference needs a file name");
        for (char16_t c : normal)
            if (c < 0x20 || c == 0x7F)
                fail(line, u"a picture name may not hold control characters");
        // Refuses a leading slash and a drive letter. The second test also catches "C:a.bmp",
        // which has no slash but is not relative to the form's folder either.
        if (normal[0] == u'/' || (normal.size() > 1 && normal[1] == u':'))
            fail(line,
                 u"picture \"" + name + u"\": the name must be relative to the form's folder");
        size_t pos = 0;
        // The loop runs while pos is at most the size, so that a trailing slash is seen: in "a/"
        // the second round starts at 2 and finds an empty part, which is refused. For "a" pos
        // becomes 2, past the size of 1, and the loop ends.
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
        // Building the path from char8_t text tells the library that the name is UTF-8,
        // independent of the platform's narrow encoding.
        fs::path path = options_.folder / fs::path(std::u8string(u8.begin(), u8.end()));
        std::error_code ec;
        // Both the folder and the file are resolved to their real absolute paths, because the
        // comparison below works on the text of the paths alone.
        fs::path folder = fs::canonical(options_.folder, ec);
        if (ec) fail(line, u"the form's folder cannot be found");
        fs::path resolved = fs::canonical(path, ec);
        // std::filesystem::canonical() fails for a path that does not exist; the second test turns
        // away folders and other things that are no plain files.
        if (ec || !fs::is_regular_file(resolved, ec))
            fail(line, u"picture file \"" + name + u"\" does not exist beside the form");
        // A link inside the folder may point anywhere; only files that really lie inside count.
        auto rel = resolved.lexically_relative(folder);
        // For the folder /f, /f/pics/a.bmp gives pics/a.bmp and passes, while /g/a.bmp gives
        // ../g/a.bmp and is refused. An empty result means that the two paths have no relation.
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

// Creates controls in file order, each holder before what it holds. A reference to something later
// in the file goes into deferred_ and is resolved after the last control. One builder serves one
// build.
class Builder {
  public:
    Builder(const FormReadOptions& options) : options_(options) {}

    // The form is owned here throughout, so an error on the way out destroys it with the controls
    // placed so far. form_ just borrows it for the other methods.
    std::unique_ptr<Form> build(const Block& top) {
        auto form = std::make_unique<Form>(top.name, options_.mode);
        form_ = form.get();
        Extent extent;
        // Caption and the client area go to members of the form; every other key is stored unread
        // in its properties, so a key unknown to this code is no error at this level.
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
        // Runs in the order of recording. A list view's link to its image list is recorded before
        // the icons of its headers, so the pictures are connected when an icon key is set.
        for (auto& [line, action] : deferred_) at(line, action);
        // Comes last because placing controls and setting their properties may notify changes, and
        // a form just read has none.
        form->setDirty(false);
        return form;
    }

  private:
    [[noreturn]] void fail(int line, const Text& what, int32_t number = err::kFileError) const {
        zt::fail(options_.sourceName, line, what, number);
    }

    // Runs one step of the build; an automation error it raises is reported at the line.
    void at(int line, const std::function<void()>& step) const {
        // The steps raise errors without a place, and this adds source name and line while keeping
        // the error number. Steps that call fail() themselves already name a line, possibly a more
        // exact one.
        try {
            step();
        } catch (const AutomationError& e) {
            // Adding the place again would repeat the beginning of the message, so such an error
            // passes unchanged.
            if (located(e)) throw;
            fail(line, e.description(), e.number());
        }
    }

    bool located(const AutomationError& e) const {
        return e.source() == kSource &&
               e.description().starts_with(options_.sourceName + u" line ");
    }

    // Accepts quoted texts alone: Caption = 5 is a type mismatch and is not converted. Returns the
    // value itself so that calls can be nested.
    static const Variant& textValue(const Prop& p) {
        if (!p.value.isText())
            raiseError(err::kTypeMismatch, kSource, p.key + u" must be a quoted text");
        return p.value;
    }

    // Raises without a line, so it has to be called inside at().
    static int32_t nonNegative(const Prop& p) {
        int32_t n = toInt32(p.value);
        if (n < 0) raiseError(err::kInvalidPropertyValue, kSource, p.key + u" cannot be negative");
        return n;
    }

    // The extender keys every control's site takes; returns false for other keys.
    static bool extenderKey(const Prop& p, Extent& extent) {
        // A recognised key changes just its own field of extent, so keys the file leaves out keep
        // the zero that the callers start with.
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

    // List views and image lists have builders of their own because their blocks hold parts. Any
    // other type goes to the control factory. A part found here stands outside its owner and is
    // refused with the name of the owner it needs.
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

    // Splits the block into position and size, which belong to the site, and all other values,
    // which the control reads from the bag.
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
            // The bag is passed even when it is empty: a non-null pointer makes addControl() read
            // stored properties instead of initialising a new control. An unknown type fails
            // inside at() and so names the Begin line.
            site = &form_->addControl(b.type, b.name, &bag, extent);
            site->setContainer(container);
        });
        if (b.children.empty()) return;
        // Nested blocks are accepted just from a control that reports itself a container; the
        // first nested block is the one blamed.
        if (!site->control() || !site->control()->isContainer())
            fail(b.children.front().line, u"a " + b.type + u" block holds no nested blocks");
        // The holder is already on the form when its children are added, so each child follows its
        // holder in form order. readForm() relies on this when it pairs blocks with controls.
        for (const Block& child : b.children) buildControl(child, site);
    }

    // Sets a picture list of a list view by the name of an image list on the form; one that
    // comes later in the file is set when every control has been built.
    void linkImageList(const Prop& p, const std::shared_ptr<ListView>& list, bool headers,
                       bool& pending) {
        Text target = plainText(textValue(p));
        // The action may run long after this call, so it holds the list by shared pointer and the
        // name by value. The image list is looked up when it runs, not when it is recorded.
        auto apply = [this, list, headers, target] {
            std::shared_ptr<ImageList> images;
            // An empty name leaves images null, which clears the picture list.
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
        // An image list earlier in the file is linked at once, and a wrong type is then reported
        // straight away. Otherwise pending tells buildListView() that header icons must wait too.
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
        // Goes through the properties twice: position and size are needed to place the control,
        // and the rest is set once it is on the form.
        for (const Prop& p : b.props) extenderOnly(p, extent);
        ControlSite* site = nullptr;
        at(b.line, [&] {
            // Placed as a new control without a bag, which runs initProperties(); the values from
            // the file are set afterwards and so have the last word.
            site = &form_->addControl(list, b.name, nullptr, extent);
            site->setContainer(container);
        });
        // Recorded under the short name whichever of the two spellings the file used.
        site->setProgId(u"ListView");
        for (const Prop& p : b.props) {
            at(p.line, [&] {
                Extent ignored;
                // Already taken in the first pass; without this the key would be refused as
                // unknown below.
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
        // Headers come after all properties, so by now headerIconsPending tells whether the header
        // image list is linked or still to come.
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

    // Gathers the values that a header is created with, adds it, and then sets tag and icon on the
    // result. Tag and icon are remembered as properties, not just values, so that an error in them
    // can name their own line.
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
                    // Called for its type check alone; the text is read once the header exists.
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
            // Starts as the block's own line and moves to the Key line when there is one, so a
            // duplicate key is reported where it was written and any other refusal at Begin.
            fail(e.number() == err::kDuplicateKey ? keyLine : h.line, e.description(), e.number());
        }
        if (tag) at(tag->line, [&] { header->setTag(tag->value); });
        if (icon) {
            Text key = icon->value.text();
            auto apply = [header, key] { header->setIcon(key); };
            // An icon waits for its image list. buildListView() recorded the link earlier, so it
            // runs first.
            if (iconsPending)
                deferred_.emplace_back(icon->line, apply);
            else
                at(icon->line, apply);
        }
    }

    void buildImageList(const Block& b, ControlSite* container) {
        auto images = ImageList::create();
        Extent extent;
        // Unlike in a list view, one pass is enough: the image size is set before the list is
        // placed on the form and before any picture is added.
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
                        // Gives null for a text or number and for an object of another kind, so a
                        // quoted file name without File( ) is refused here.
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
            // Loading and adding are separate steps so that a picture that cannot be loaded is
            // reported at its Picture line and a refused key at its Key line.
            at(pictureLine, [&] { picture = Picture::fromFile(file->path()); });
            at(keyLine, [&] { images->add(std::move(picture), key); });
            // Recorded after the picture was added, so that file i - 1 belongs to picture i.
            // Generator::fileOf() tries that position first when the form is written.
            site->pictureFiles().push_back(file);
        }
    }

    const FormReadOptions& options_;
    Form* form_ = nullptr;
    // The line of the property that caused each action is kept with it, so that a late error still
    // points to the right place.
    std::vector<std::pair<int, std::function<void()>>> deferred_;
};

// ---- Writing ----------------------------------------------------------------------------------

std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened gives no bytes, which then match no picture that has some.
    if (!in) return {};
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The form as a fresh file would give it: blocks of keys and values in a fixed order. An optional
// value is one a fresh file leaves out (a default); it is written only where the form's own file
// spelt it out.
struct OutProp {
    Text key;
    Variant value;
    bool optional = false;
    bool extent = false;  // Left, Top, Width, Height of a control
};

// The written counterpart of Block. site is set for controls and null for the form and for parts;
// the emitter matches a block with a site by its object and one without by its position.
struct OutBlock {
    Text type;
    Text name;
    const ControlSite* site = nullptr;
    Text owner;  // how messages name the block
    std::vector<OutProp> props;
    std::vector<OutBlock> children;

    void add(Text key, Variant value, bool optional = false) {
        props.push_back({std::move(key), std::move(value), optional, false});
    }
};

bool isExtenderKey(TextView key) {
    return equalsNoCase(key, u"Left") || equalsNoCase(key, u"Top") || equalsNoCase(key, u"Width") ||
           equalsNoCase(key, u"Height");
}

Text token(const Text& s, const Text& where) {
    // Applies the test the parser uses on Begin lines, so that a name with a blank, quote or "="
    // stops the writing instead of giving a file that cannot be read.
    if (!isToken(s))
        raiseError(err::kInvalidCall, kSource,
                   where + u": \"" + s + u"\" cannot be written as a name in a form file");
    return s;
}

// Turns the form into blocks; refuses names a form file cannot hold.
class Generator {
  public:
    explicit Generator(Form& form) : form_(form) {}

    // The order of the calls is the order of the lines in a fresh file. Client position is
    // optional at zero, where the window system chooses it, while the client size is written every
    // time.
    OutBlock form() {
        OutBlock b{u"Form", token(form_.name(), u"the form"), nullptr, u"the form", {}, {}};
        const Extent& e = form_.extent();
        b.add(u"Caption", form_.caption());
        b.add(u"ClientLeft", e.left, e.left == 0);
        b.add(u"ClientTop", e.top, e.top == 0);
        b.add(u"ClientWidth", e.width);
        b.add(u"ClientHeight", e.height);
        for (const auto& entry : form_.properties().entries()) b.add(entry.key, entry.value);
        // Takes just the controls placed directly on the form. Those inside a frame are added by
        // control() when it reaches their holder; otherwise they would be written twice.
        for (size_t i = 0; i < form_.controlCount(); ++i)
            if (!form_.control(i).container()) b.children.push_back(control(form_.control(i)));
        return b;
    }

  private:
    static void extent(OutBlock& b, const ControlSite& site) {
        const Extent& e = site.extent();
        // Zero is the value a control gets when the file names none, so it is optional. The last
        // flag marks these four for the special rule in Emitter::wanted().
        for (auto [key, value] : {std::pair{u"Left", e.left}, std::pair{u"Top", e.top},
                                  std::pair{u"Width", e.width}, std::pair{u"Height", e.height}})
            b.props.push_back({key, value, value == 0, true});
    }

    Text imageListName(const std::shared_ptr<ImageList>& images, const Text& owner) {
        if (!images) return {};
        // Searches by object, not by name, so the reference follows an image list that was renamed
        // since the form was read.
        for (size_t i = 0; i < form_.controlCount(); ++i)
            if (form_.control(i).object() == images) return form_.control(i).name();
        raiseError(err::kInvalidCall, kSource,
                   owner + u": its image list is not on the form, so it cannot be written");
    }

    // List views and image lists are described from their current state. Other controls are
    // described from the site's stored properties, which are current because writeForm() saves the
    // form first.
    OutBlock control(const ControlSite& site) {
        const Text& name = token(site.name(), u"a control");
        if (auto list = site.objectAs<ListView>()) return listView(site, *list);
        if (auto images = site.objectAs<ImageList>()) return imageList(site, *images);
        // The type recorded on the site comes first; the object's own identifier is used when the
        // site has none.
        Text type = !site.progId().empty() ? site.progId() : site.object()->progId();
        OutBlock b{token(type, name), name, &site, name, {}, {}};
        extent(b, site);
        for (const auto& entry : site.properties().entries()) {
            // Such a property would appear as a second Left or Width in the block, which the
            // parser refuses as given twice, so the writing stops here.
            if (isExtenderKey(entry.key))
                raiseError(err::kInvalidCall, kSource,
                           name + u" property " + entry.key +
                               u": the name is taken by the control's position and size");
            b.add(entry.key, entry.value);
        }
        // A frame's block holds the blocks of the controls inside it, in form order.
        for (size_t i = 0; i < form_.controlCount(); ++i)
            if (form_.control(i).container() == &site)
                b.children.push_back(control(form_.control(i)));
        return b;
    }

    OutBlock listView(const ControlSite& site, ListView& list) {
        const Text& name = site.name();
        OutBlock b{u"ListView", name, &site, name, {}, {}};
        extent(b, site);
        // The third argument marks a value equal to its default, which a fresh file leaves out.
        // For HideSelection the default is True, so there the value is its own flag; for
        // MultiSelect, Checkboxes and Sorted it is negated.
        b.add(u"View", list.view(), list.view() == kViewIcon);
        b.add(u"MultiSelect", list.multiSelect(), !list.multiSelect());
        b.add(u"HideSelection", list.hideSelection(), list.hideSelection());
        b.add(u"Checkboxes", list.checkboxes(), !list.checkboxes());
        b.add(u"SortKey", list.sortKey(), list.sortKey() == 0);
        b.add(u"SortOrder", list.sortOrder(), list.sortOrder() == 0);
        b.add(u"Sorted", list.sorted(), !list.sorted());
        Text small = imageListName(list.smallIcons(), name);
        b.add(u"SmallIcons", small, small.empty());
        Text headerIcons = imageListName(list.columnHeaderIcons(), name);
        b.add(u"ColumnHeaderIcons", headerIcons, headerIcons.empty());
        auto headers = list.columnHeaders();
        // Columns count from 1, and the number also serves as the block's name, since a header has
        // none of its own.
        for (int32_t i = 1; i <= headers->count(); ++i) {
            auto h = headers->item(i);
            OutBlock c{u"ColumnHeader",
                       decimalText(i),
                       nullptr,
                       name + u" column " + decimalText(i),
                       {},
                       {}};
            c.add(u"Text", h->text());
            c.add(u"Key", h->key(), h->key().empty());
            Variant tag = h->tag();
            // An empty text reads back as no tag does; neither is written unless the file had it.
            c.add(u"Tag", tag, tag.isEmpty() || (tag.isText() && tag.text().empty()));
            c.add(u"Width", h->width());
            c.add(u"Alignment", h->alignment(), h->alignment() == kAlignLeft);
            c.add(u"Icon", h->icon(), h->icon().empty());
            b.children.push_back(std::move(c));
        }
        return b;
    }

    OutBlock imageList(const ControlSite& site, ImageList& images) {
        const Text& name = site.name();
        OutBlock b{u"ImageList", name, &site, name, {}, {}};
        extent(b, site);
        b.add(u"ImageWidth", images.imageWidth());
        b.add(u"ImageHeight", images.imageHeight());
        for (int32_t i = 1; i <= images.count(); ++i) {
            Text owner = name + u" picture " + decimalText(i);
            std::shared_ptr<PictureFile> file = fileOf(site, images.picture(i), i);
            // The format holds references to picture files and never the picture data, so a
            // picture set by code that matches none of the recorded files cannot be expressed.
            if (!file)
                raiseError(err::kInvalidCall, kSource,
                           owner + u": the picture has no file beside the form to refer to");
            OutBlock c{u"ListImage", decimalText(i), nullptr, owner, {}, {}};
            c.add(u"Key", images.keyAt(i), images.keyAt(i).empty());
            c.add(u"Picture", Variant(file));
            b.children.push_back(std::move(c));
        }
        return b;
    }

    // The file the reader loaded this picture from, when the picture still holds its bytes.
    std::shared_ptr<PictureFile> fileOf(const ControlSite& site, const Picture& picture,
                                        int32_t index) {
        // The file read for this position first (pictures may share their bytes), then any.
        std::vector<std::shared_ptr<PictureFile>> candidates;
        // Finds a picture's file by comparing contents, since the image list itself may have been
        // changed after reading. The file at the same position is put in front, so of two files
        // with equal bytes each picture keeps its own.
        const auto& files = site.pictureFiles();
        if (index >= 1 && static_cast<size_t>(index) <= files.size())
            candidates.push_back(files[static_cast<size_t>(index) - 1]);
        candidates.insert(candidates.end(), files.begin(), files.end());
        for (const auto& file : candidates) {
            // Each file is read once for one write, however many pictures are compared with it.
            auto it = fileBytes_.find(file.get());
            if (it == fileBytes_.end())
                it = fileBytes_.emplace(file.get(), readBytes(file->path())).first;
            const std::string& bytes = it->second;
            // The sizes are compared first because std::equal reads as many picture bytes as the
            // file has. The cast is needed where char is signed: byte FF would be -1 and never
            // equal 255.
            if (bytes.size() == picture.bytes.size() &&
                std::equal(bytes.begin(), bytes.end(), picture.bytes.begin(),
                           [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; }))
                return file;
        }
        return nullptr;
    }

    Form& form_;
    std::map<const PictureFile*, std::string> fileBytes_;
};

Text numberText(double d) {
    // std::to_chars without a precision gives the shortest text that reads back as the same
    // number: 0.1 stays 0.1, and 5.0 becomes 5.
    char buf[64];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, d);
    (void)ec;
    return fromUtf8(std::string_view(buf, static_cast<size_t>(p - buf)));
}

Text valueText(const Variant& v, const Text& where) {
    // The reverse of Parser::parseValue(): whatever is written here must be readable there. where
    // names the block and property for the messages.
    switch (v.type()) {
        case VarType::Text: {
            const Text& t = v.text();
            // A property takes one line and the format has no escape for a line break, so such a
            // text would be torn in two.
            if (t.find_first_of(u"\r\n") != Text::npos)
                raiseError(err::kInvalidCall, kSource,
                           where + u": a text with a line break cannot be written");
            Text q = u"\"";
            for (char16_t c : t) {
                // Doubles each quote inside, as parseQuoted() expects: a"b is written as "a""b".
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
            return numberText(v.dbl());
        case VarType::Date:
            return u"#" + plainText(v) + u"#";
        case VarType::Object:
            // The name goes through the text case, so that its quotes and line breaks are treated
            // like those of any other text.
            if (auto pic = v.objectAs<PictureFile>())
                return u"File(" + valueText(pic->relativeName(), where) + u")";
            break;
        default:
            break;
    }
    raiseError(err::kTypeMismatch, kSource,
               where + u": a value of kind " + v.typeName() + u" cannot be written");
}

// A value as the file held it and as the form holds it now: the same when a reader would make
// the same value of either (numbers by value, pictures by their file's name).
bool sameStored(const Variant& was, const Variant& now) {
    auto a = was.objectAs<PictureFile>();
    auto b = now.objectAs<PictureFile>();
    // A picture equals another picture of the same relative name and nothing else. Changed
    // contents under the same name therefore leave the line alone, as the reference is still
    // right.
    if (a || b) return a && b && a->relativeName() == b->relativeName();
    return PropertyBag::sameValue(was, now);
}

}  // namespace

// The lines of the file a form was read from and its tree, each control block tied to the
// control it made.
struct FormFileLayout {
    int codePage = kCodePageUtf8;
    bool bom = false;
    bool finalNewline = true;
    // Taken from the header line alone and applied to every line the writer generates; lines that
    // are kept have their own ends.
    bool crlf = false;
    std::vector<RawLine> lines;
    Block root;
};

namespace {

// Writes the blocks as lines in a code page. With the layout of the form's own file, every
// element the form still has keeps its line as it stood (its indentation, the spelling of its
// key, its comments and blank lines before it) unless its value changed, which rewrites that
// line alone; what the file did not hold is added in the fresh file's form at the end of its
// block's values; values the form no longer has leave.
class Emitter {
  public:
    // Without a layout every line is generated. The layout is borrowed and must live until run()
    // is done.
    Emitter(int codePage, const FormFileLayout* layout) : codePage_(codePage), layout_(layout) {}

    std::string run(const OutBlock& root) {
        // The old header names its code page, so it can be kept just when that page is still used.
        // Otherwise a new header is written, and no byte order mark with it.
        if (layout_ && layout_->codePage == codePage_) {
            if (layout_->bom) bytes_ += "\xEF\xBB\xBF";
            raw(1);
        } else {
            line(u"FormFile 1 CodePage=" + decimalText(codePage_));
        }
        block(root, layout_ ? &layout_->root : nullptr, 0);
        if (layout_) {
            // Gives back the blank and comment lines after the form's End. The upper bound is
            // exclusive, hence the + 1.
            trivia(layout_->root.endLine + 1, static_cast<int>(layout_->lines.size()) + 1);
            // Each line was written with a line feed. If the last line out is also the last one of
            // a file that ended without it, that line feed is removed. After a generated line
            // lastRaw_ is 0 and the line feed stays.
            if (!layout_->finalNewline && lastRaw_ == static_cast<int>(layout_->lines.size()) &&
                !bytes_.empty())
                bytes_.pop_back();
        }
        return std::move(bytes_);
    }

  private:
    static Text indent(int depth) { return Text(static_cast<size_t>(depth) * 3, u' '); }

    Text indentOf(int number) const {
        // A rewritten line starts with the blanks of the line it replaces, so it stays aligned
        // with its neighbours even when the file does not indent by three.
        const Text& t = layout_->lines[static_cast<size_t>(number) - 1].text;
        size_t n = 0;
        while (n < t.size() && isBlank(t[n])) ++n;
        return t.substr(0, n);
    }

    void encoded(TextView text) {
        // Counts lines of the output. A character that the code page cannot hold is thus reported
        // at its line in the new text, which may differ from the line in the file read.
        ++count_;
        try {
            bytes_ += encodeCodePage(text, codePage_);
        } catch (const AutomationError& e) {
            raiseError(err::kFileError, kSource,
                       u"line " + decimalText(count_) + u" of the form: " + e.description());
        }
    }

    // A line as the form's file held it (1-based number).
    void raw(int number) {
        const RawLine& l = layout_->lines[static_cast<size_t>(number) - 1];
        // In the same code page the bytes are copied without decoding, so the line is exactly what
        // it was, a carriage return included. In another one the decoded text is encoded anew.
        if (layout_->codePage == codePage_) {
            ++count_;
            bytes_ += l.bytes;
        } else {
            encoded(l.text);
        }
        bytes_ += '\n';
        lastRaw_ = number;
    }

    void trivia(int from, int to) {
        // Writes the lines from the first up to, but not including, the second; equal bounds write
        // nothing.
        for (int n = from; n < to; ++n) raw(n);
    }

    void line(const Text& text) {
        encoded(text);
        if (layout_ && layout_->crlf) bytes_ += '\r';
        bytes_ += '\n';
        // No line has the number 0, so this marks the last line written as not coming from the
        // file.
        lastRaw_ = 0;
    }

    void value(const Text& lead, const Text& key, const Variant& v, const OutBlock& b) {
        line(lead + key + u" = " + valueText(v, b.owner + u" property " + key));
    }

    // Whether a value the file did not hold is written.
    static bool wanted(const OutProp& p, const Block* was) {
        // A control the file knew but gave no width may have chosen one when it was read. If it
        // was 1200 then and still is, nothing is written; at 1500 the line is added, and so is a
        // change to zero, although zero is optional.
        if (p.extent && was) {
            const Extent& e = was->loaded;
            int32_t loaded = equalsNoCase(p.key, u"Left")    ? e.left
                             : equalsNoCase(p.key, u"Top")   ? e.top
                             : equalsNoCase(p.key, u"Width") ? e.width
                                                             : e.height;
            return !PropertyBag::sameValue(p.value, Variant(loaded));
        }
        return !p.optional;
    }

    // Finds the file's block for a block to be written. Controls are matched by object, so
    // renaming or reordering them keeps their lines and comments. taken ensures that no block of
    // the file is used twice.
    const Block* matchChild(const OutBlock& c, size_t position, const Block* was,
                            std::vector<bool>& taken) const {
        if (!was) return nullptr;
        if (c.site) {
            for (size_t i = 0; i < was->children.size(); ++i) {
                if (taken[i]) continue;
                // The link is weak, so it gives null once a control taken off the form has been
                // released, and its block matches nothing.
                auto object = was->children[i].object.lock();
                if (object && object == c.site->object()) {
                    taken[i] = true;
                    return &was->children[i];
                }
            }
            // A control without a block is new to the file; falling back to its position would
            // give it the comments of some other control.
            return nullptr;
        }
        // Parts of a list view or image list follow their position.
        if (position < was->children.size() && !taken[position] &&
            equalsNoCase(was->children[position].type, c.type)) {
            taken[position] = true;
            return &was->children[position];
        }
        return nullptr;
    }

    // Writes the Begin line, the file's properties in their old order, properties new to the file,
    // the nested blocks and End. With was null all of it is generated.
    void block(const OutBlock& b, const Block* was, int depth) {
        if (was) {
            trivia(was->trivia, was->line);
            // Type and name are compared exactly, so even a change of case rewrites the Begin
            // line, which keeps its indentation.
            if (was->type == b.type && was->name == b.name)
                raw(was->line);
            else
                line(indentOf(was->line) + u"Begin " + b.type + u" " + b.name);
        } else {
            line(indent(depth) + u"Begin " + b.type + u" " + b.name);
        }

        std::vector<bool> used(b.props.size(), false);
        if (was) {
            // Looks properties up by upper-cased key, as the parser does, so a file that spells a
            // key in another case still matches. If a key occurs twice in the form's values, the
            // first one is paired with the file's line.
            std::unordered_map<Text, size_t> byKey;
            for (size_t i = 0; i < b.props.size(); ++i) byKey.emplace(toUpper(b.props[i].key), i);
            for (const Prop& p : was->props) {
                // Written before it is known whether the property stays, so the comments above a
                // property survive even when its own line goes.
                trivia(p.trivia, p.line);
                auto it = byKey.find(toUpper(p.key));
                if (it != byKey.end() && !used[it->second]) {
                    used[it->second] = true;
                    const OutProp& now = b.props[it->second];
                    // An equal value keeps the line with its spelling, so 1.50 is not turned into
                    // 1.5. A changed one is rewritten under the key as the file spells it.
                    if (sameStored(p.value, now.value))
                        raw(p.line);
                    else
                        value(indentOf(p.line), p.key, now.value, b);
                } else if (b.site) {
                    // A value the control left out as its default stays as the file spelt it.
                    const Variant* d = b.site->properties().omittedDefault(p.key);
                    // A property that is in the file but not among the values stays just when the
                    // control left it out as a default and the file gives that same default.
                    // Otherwise its line is dropped.
                    if (d && sameStored(p.value, *d)) raw(p.line);
                }
            }
        }
        // Goes through what no line of the file accounted for. These lines are indented by depth,
        // since there is no old line to follow.
        for (size_t i = 0; i < b.props.size(); ++i)
            if (!used[i] && wanted(b.props[i], was))
                value(indent(depth + 1), b.props[i].key, b.props[i].value, b);

        std::vector<bool> taken(was ? was->children.size() : 0, false);
        // Blocks come out in the form's order, which need not be the file's. A block of the file
        // that is not matched is never visited, so it leaves together with the comments before it.
        for (size_t i = 0; i < b.children.size(); ++i)
            block(b.children[i], matchChild(b.children[i], i, was, taken), depth + 1);

        if (was) {
            // Comments between the last element and End belong to End and are written even when
            // that last element is gone.
            trivia(was->endTrivia, was->endLine);
            raw(was->endLine);
        } else {
            line(indent(depth) + u"End");
        }
    }

    int codePage_;
    const FormFileLayout* layout_;
    std::string bytes_;
    long long count_ = 0;
    int lastRaw_ = 0;
};

}  // namespace

// Reads the form and then ties each control block of the tree to the control it became. The tree
// lives inside the shared layout from the start, so the pointers collected below stay valid when
// the layout is handed to the form.
std::unique_ptr<Form> readForm(std::string_view bytes, const FormReadOptions& options) {
    SplitFile file = splitLines(bytes, options.sourceName);
    auto layout = std::make_shared<FormFileLayout>();
    layout->root = Parser(options).parse(file.lines);
    auto form = Builder(options).build(layout->root);
    // Every control block made one control, in file order: the blocks of the form and, inside a
    // control that holds controls, its nested blocks, each right after its holder (the parts of
    // list views and image lists are no controls).
    std::vector<Block*> controls;
    std::function<void(Block&)> collect = [&](Block& b) {
        for (Block& c : b.children) {
            controls.push_back(&c);
            // Nested blocks of list views and image lists are parts without a site; counting them
            // would shift every later pair.
            if (!isType(c.type, u"ListView", u"MSComctlLib.ListView") &&
                !isType(c.type, u"ImageList", u"MSComctlLib.ImageList"))
                collect(c);
        }
    };
    collect(layout->root);
    // Pairing by index holds just when both sides have the same length. If they differ, the form
    // gets no layout and is later written like one made in code.
    if (form->controlCount() == controls.size()) {
        for (size_t i = 0; i < form->controlCount(); ++i) {
            // Stored as a weak reference, so that the layout does not keep a removed control
            // alive.
            controls[i]->object = form->control(i).object();
            // Taken after the build, so it includes a size that the control chose itself when it
            // was placed.
            controls[i]->loaded = form->control(i).extent();
        }
        layout->codePage = file.codePage;
        layout->bom = file.bom;
        layout->finalNewline = file.finalNewline;
        // Must be read before the raw lines are moved into the layout on the next line.
        layout->crlf = !file.raw.front().bytes.empty() && file.raw.front().bytes.back() == '\r';
        layout->lines = std::move(file.raw);
        form->setFileLayout(std::move(layout));
    }
    return form;
}

std::unique_ptr<Form> loadForm(const fs::path& file, UserMode mode) {
    auto u8 = file.filename().u8string();
    // Messages name the file without its folder.
    Text name = fromUtf8(std::string(u8.begin(), u8.end()));
    std::ifstream in(file, std::ios::binary);
    if (!in) raiseError(err::kFileError, kSource, u"Form file " + name + u" cannot be opened");
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) raiseError(err::kFileError, kSource, u"Form file " + name + u" cannot be read");
    FormReadOptions options;
    options.mode = mode;
    // A bare file name has no parent path. An empty folder would make resolvePicture() refuse
    // every picture, so the current folder is named explicitly.
    options.folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    options.sourceName = name;
    return readForm(s.str(), options);
}

int formCodePage(const Form& form) {
    return form.fileLayout() ? form.fileLayout()->codePage : kCodePageUtf8;
}

std::string writeForm(Form& form, const FormWriteOptions& options) {
    // Code page 0 stands for the one the form was read in, or UTF-8 for a form made in code. It is
    // settled even when the layout is not kept.
    const int codePage = options.codePage == 0 ? formCodePage(form) : options.codePage;
    if (!isSupportedCodePage(codePage))
        raiseError(err::kInvalidCall, kSource,
                   u"Code page " + decimalText(codePage) + u" is not supported");
    // Has to come before the generator, which reads the bags that save() fills. If a control fails
    // to save, nothing is generated.
    form.save();
    OutBlock root = Generator(form).form();
    // A borrowed pointer, valid because the form holds the layout throughout the call. The layout
    // is not updated, so each write compares with the file as it was read.
    const FormFileLayout* layout = options.keepLayout ? form.fileLayout().get() : nullptr;
    return Emitter(codePage, layout).run(root);
}

void saveForm(Form& form, const fs::path& file, const FormWriteOptions& options) {
    // The whole text is made before a file is opened, so a form that cannot be written leaves the
    // existing file untouched.
    std::string bytes = writeForm(form, options);
    fs::path temp = file;
    // Lies in the same folder as the target, so that the rename does not have to cross file
    // systems.
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing writes out what is still buffered. The state is tested afterwards, so that a
        // disk that fills up at this point is noticed as well.
        out.close();
        if (!out) {
            std::error_code ec;
            fs::remove(temp, ec);
            raiseError(err::kFileError, kSource, u"The form file cannot be written");
        }
    }
    std::error_code ec;
    // The target is replaced by a complete file. If the rename fails, the temporary file is
    // removed and the error is raised.
    fs::rename(temp, file, ec);
    if (ec) {
        fs::remove(temp, ec);
        raiseError(err::kFileError, kSource, u"The form file cannot be replaced");
    }
}

}  // namespace zt
