/*
 * Gives program code and late-bound callers access to the headers kept in a shared ListData. A
 * ColumnHeader stores no header data: it holds the ListData and an id, looks the header up at each
 * call, and after a write tells the ListData what changed. ColumnHeaders turns an index or key
 * into such a handle and passes additions and removals on to the ListData. The dispatch tables
 * reach the same methods by name, so the checks made there hold for both kinds of caller.
 */
#include "platform/listview/ColumnHeaders.h"

#include "platform/listview/ListViewErrors.h"
#include "platform/listview/detail/Dispatch.h"
#include "platform/listview/detail/ListData.h"

namespace zt {

using detail::getter;
using detail::putter;
using detail::textArg;

// ---- ColumnHeader ---------------------------------------------------------------------------

bool ColumnHeader::valid() const { return data_->findHeader(id_) != nullptr; }
int32_t ColumnHeader::index() const { return static_cast<int32_t>(data_->headerPos(id_) + 1); }
Text ColumnHeader::key() const { return data_->header(id_).key; }
void ColumnHeader::setKey(TextView key) { data_->setHeaderKey(id_, key); }
Text ColumnHeader::text() const { return data_->header(id_).text; }
void ColumnHeader::setText(TextView text) {
    data_->header(id_).text = Text(text);
    data_->headerChanged(id_);
}
Variant ColumnHeader::tag() const { return data_->header(id_).tag; }
void ColumnHeader::setTag(Variant tag) {
    data_->header(id_).tag = std::move(tag);
    data_->noteContentChange();
}
int32_t ColumnHeader::alignment() const { return data_->header(id_).alignment; }
void ColumnHeader::setAlignment(int32_t alignment) {
    // The header is looked up before the value is judged, so a handle whose header is gone fails
    // for that reason, whatever the value.
    auto& h = data_->header(id_);
    if (alignment < 0 || alignment > 2)
        detail::ListData::fail(lverr::kBadPropertyValue, u"Alignment must be 0, 1 or 2");
    h.alignment = alignment;
    data_->headerChanged(id_);
}
double ColumnHeader::width() const { return data_->header(id_).width; }
void ColumnHeader::setWidth(double twips) {
    auto& h = data_->header(id_);
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused too. A width of 0 passes, and the upper limit is 1e9 twips.
    if (!(twips >= 0) || twips > 1e9)
        detail::ListData::fail(lverr::kBadPropertyValue, u"Width must not be negative");
    h.width = twips;
    data_->headerChanged(id_);
}
Text ColumnHeader::icon() const { return data_->header(id_).icon; }
void ColumnHeader::setIcon(TextView key) {
    auto& h = data_->header(id_);
    // The key is checked before it is stored, so a refused key leaves the old icon in place.
    detail::ListData::checkPictureKey(key, data_->headerIcons(), u"ColumnHeaderIcons");
    h.icon = Text(key);
    data_->headerChanged(id_);
}

const DispatchTable& ColumnHeader::dispatchTable() const {
    using T = ColumnHeader;
    // Built at the first call and shared by later ones; the entries receive the object as an
    // argument, so the table is bound to no single handle. Text sits at kDispidValue, which makes
    // it the default member. Tag can be written by Let or by Set, as it may hold an object.
    // SubItemIndex counts from 0: the first header has Index 1 and SubItemIndex 0.
    static const DispatchTable table(
        u"IColumnHeader",
        {getter<T>(u"Text", kDispidValue, [](T& s) -> Variant { return s.text(); }),
         putter<T>(u"Text", kDispidValue, [](T& s, const Variant& v) { s.setText(textArg(v)); }),
         getter<T>(u"Key", 1, [](T& s) -> Variant { return s.key(); }),
         putter<T>(u"Key", 1, [](T& s, const Variant& v) { s.setKey(textArg(v)); }),
         getter<T>(u"Tag", 2, [](T& s) -> Variant { return s.tag(); }),
         putter<T>(
             u"Tag", 2, [](T& s, const Variant& v) { s.setTag(v); },
             InvokeKind::Let | InvokeKind::Set),
         getter<T>(u"Alignment", 3, [](T& s) -> Variant { return s.alignment(); }),
         putter<T>(u"Alignment", 3, [](T& s, const Variant& v) { s.setAlignment(toInt32(v)); }),
         getter<T>(u"Width", 4, [](T& s) -> Variant { return s.width(); }),
         putter<T>(u"Width", 4, [](T& s, const Variant& v) { s.setWidth(toDouble(v)); }),
         getter<T>(u"Icon", 5, [](T& s) -> Variant { return s.icon(); }),
         putter<T>(u"Icon", 5, [](T& s, const Variant& v) { s.setIcon(textArg(v)); }),
         getter<T>(u"Index", 6, [](T& s) -> Variant { return s.index(); }),
         getter<T>(u"SubItemIndex", 7, [](T& s) -> Variant { return s.index() - 1; })});
    return table;
}

// ---- ColumnHeaders --------------------------------------------------------------------------

int32_t ColumnHeaders::count() const { return static_cast<int32_t>(data_->headerCount()); }

std::shared_ptr<ColumnHeader> ColumnHeaders::add(const HeaderInit& init) {
    uint64_t id =
        data_->addHeader(init.index, init.key, init.text, init.width, init.alignment, init.icon);
    return std::make_shared<ColumnHeader>(data_, id);
}

std::shared_ptr<ColumnHeader> ColumnHeaders::add(TextView text, TextView key) {
    HeaderInit init;
    init.text = Text(text);
    init.key = Text(key);
    return add(init);
}

std::shared_ptr<ColumnHeader> ColumnHeaders::item(const Variant& indexOrKey) const {
    // The position is turned into an id at once, so the handle follows its header. After item(2),
    // a header inserted at 1 makes the same handle report index() 3.
    return std::make_shared<ColumnHeader>(data_, data_->headerList()[data_->headerPosOf(indexOrKey)].id);
}

std::shared_ptr<ColumnHeader> ColumnHeaders::item(int32_t index) const {
    return item(Variant(index));
}

std::shared_ptr<ColumnHeader> ColumnHeaders::find(TextView key) const {
    // Without this, an empty key would match the first header that has no key.
    if (key.empty()) return nullptr;
    for (const auto& h : data_->headerList())
        if (h.key == key) return std::make_shared<ColumnHeader>(data_, h.id);
    return nullptr;
}

void ColumnHeaders::remove(const Variant& indexOrKey) {
    data_->removeHeader(data_->headerPosOf(indexOrKey));
}

void ColumnHeaders::clear() { data_->clearHeaders(); }

std::shared_ptr<Enumerator> ColumnHeaders::newEnum() const {
    // The handles are collected now, so a loop that adds or removes headers does not disturb the
    // enumeration; a header added later is not visited.
    std::vector<Variant> v;
    for (const auto& h : data_->headerList())
        v.emplace_back(std::make_shared<ColumnHeader>(data_, h.id));
    return std::make_shared<Enumerator>(std::move(v));
}

const DispatchTable& ColumnHeaders::dispatchTable() const {
    using T = ColumnHeaders;
    static const CollectionMembers c = collectionMembers<T>(
        [](T& s, const Variant& indexOrKey) { return s.item(indexOrKey); }, &T::count, &T::newEnum);
    static const DispatchTable table(
        u"IColumnHeaders", {c.item,
                            c.count,
                            // Add([Index], [Key], [Text], [Width], [Alignment], [Icon])
                            {u"Add", 2, InvokeKind::Method, false,
                             [](Object& s, Args& a) -> Variant {
                                 requireArgs(a, 0, 6, u"Add");
                                 // Arguments missing at the end read as empty, like those skipped
                                 // in the middle. With four arguments, arg(4) is empty and the
                                 // alignment stays at its default of left; an empty Index or Width
                                 // stays unset and is left to addHeader.
                                 auto arg = [&](size_t i) -> Variant {
                                     return i < a.size() ? a[i] : Variant();
                                 };
                                 HeaderInit init;
                                 if (!arg(0).isEmpty()) init.index = toInt32(arg(0));
                                 init.key = textArg(arg(1));
                                 init.text = textArg(arg(2));
                                 if (!arg(3).isEmpty()) init.width = toDouble(arg(3));
                                 if (!arg(4).isEmpty()) init.alignment = toInt32(arg(4));
                                 init.icon = textArg(arg(5));
                                 return static_cast<T&>(s).add(init);
                             }},
                            method<T>(u"Remove", 3, [](T& s, const Variant& v) { s.remove(v); }),
                            method<T>(u"Clear", 4, [](T& s) { s.clear(); }),
                            c.newEnum});
    return table;
}

}  // namespace zt
