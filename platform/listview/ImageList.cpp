/*
 * Keeps an ordered list of PNG or BMP pictures with optional unique keys, and hands out handles on
 * them. Picture reads format and size from the first bytes of a file and keeps the bytes
 * undecoded. ImageList finds an entry by 1-based index or by key through positionOf(), while a
 * ListImage holds an id and finds its entry again at each call. Changes to the pictures or to the
 * image size raise revision_, which lets a reader notice them.
 */
#include "platform/listview/ImageList.h"

#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/automation/Conversions.h"
#include "platform/automation/DispatchBuilders.h"
#include "platform/listview/ListViewErrors.h"

namespace zt {

namespace {
constexpr const char16_t* kSource = u"MSComctlLib.ImageList";

// Reads four bytes, highest first, as PNG stores numbers. The caller must have checked that at + 3
// lies within the data.
uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) |
           uint32_t(b[at + 3]);
}
int32_t le32(const std::vector<uint8_t>& b, size_t at) {
    // The bytes are joined as unsigned values and converted last, so the sign survives: BMP
    // heights may be negative.
    return static_cast<int32_t>(uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) |
                                (uint32_t(b[at + 2]) << 16) | (uint32_t(b[at + 3]) << 24));
}
}  // namespace

Picture Picture::fromData(std::vector<uint8_t> bytes) {
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Picture p;
    // The 24 bytes are the 8 of the signature, 4 of chunk length, 4 of the name IHDR, and 4 each
    // for width and height. Bytes 00 00 01 00 at offset 16 mean a width of 256.
    if (bytes.size() >= 24 && std::equal(kPng, kPng + 8, bytes.begin()) && bytes[12] == 'I' &&
        bytes[13] == 'H' && bytes[14] == 'D' && bytes[15] == 'R') {
        uint32_t w = be32(bytes, 16), h = be32(bytes, 20);
        // The upper limit keeps both numbers positive when they are converted to int32_t below.
        if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF)
            raiseError(lverr::kInvalidPicture, kSource, u"Invalid picture: PNG of no size");
        p.format = PictureFormat::Png;
        p.width = static_cast<int32_t>(w);
        p.height = static_cast<int32_t>(h);
    } else if (bytes.size() >= 26 && bytes[0] == 'B' && bytes[1] == 'M') {
        int32_t w = le32(bytes, 18), h = le32(bytes, 22);
        // A height of -32 becomes 32. INT32_MIN has no positive counterpart in 32 bits, so it is
        // left negative and refused by the next check.
        if (h < 0 && h != INT32_MIN) h = -h;  // top-down bitmaps store a negative height
        if (w <= 0 || h <= 0)
            raiseError(lverr::kInvalidPicture, kSource, u"Invalid picture: BMP of no size");
        p.format = PictureFormat::Bmp;
        p.width = w;
        p.height = h;
    } else {
        raiseError(lverr::kInvalidPicture, kSource, u"Invalid picture: neither PNG nor BMP data");
    }
    p.bytes = std::move(bytes);
    return p;
}

Picture Picture::fromFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        raiseError(lverr::kInvalidPicture, kSource,
                   u"Invalid picture: cannot read " + fromUtf8(file.string()));
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    return fromData(std::move(bytes));
}

ImageList::ImageList() : listImages_(std::make_shared<ListImages>(*this)) {}

void ImageList::setImageWidth(int32_t pixels) {
    // Comes before the checks, so writing back the present width succeeds even while pictures are
    // held, and leaves revision_ alone.
    if (pixels == width_) return;
    if (pixels < 1) raise(lverr::kBadPropertyValue, u"ImageWidth must be at least 1");
    if (!entries_.empty())
        raise(lverr::kBadPropertyValue,
              u"ImageWidth cannot change while the image list holds pictures");
    width_ = pixels;
    ++revision_;
}

void ImageList::setImageHeight(int32_t pixels) {
    if (pixels == height_) return;
    if (pixels < 1) raise(lverr::kBadPropertyValue, u"ImageHeight must be at least 1");
    if (!entries_.empty())
        raise(lverr::kBadPropertyValue,
              u"ImageHeight cannot change while the image list holds pictures");
    height_ = pixels;
    ++revision_;
}

std::shared_ptr<ListImage> ImageList::add(Picture picture, TextView key,
                                          std::optional<int32_t> index) {
    // Both checks come before any change, so a refused picture leaves the list as it was. With 3
    // pictures, index 4 appends and 5 is refused.
    if (index && (*index < 1 || *index > count() + 1))
        raise(lverr::kIndexOutOfBounds,
              u"Picture index " + decimalText(*index) + u" is out of bounds");
    if (!key.empty() && containsKey(key))
        raise(lverr::kKeyNotUnique, u"The key \"" + Text(key) + u"\" is already used by a picture");
    size_t pos = index ? static_cast<size_t>(*index - 1) : entries_.size();
    // The id comes from a counter that removal does not turn back, so an old handle cannot come to
    // name a newer picture.
    uint64_t id = nextId_++;
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(pos),
                    Entry{Text(key), std::move(picture), id});
    ++revision_;
    return std::make_shared<ListImage>(self<ImageList>(), id);
}

std::shared_ptr<ListImage> ImageList::addFile(const std::filesystem::path& file, TextView key) {
    return add(Picture::fromFile(file), key);
}

bool ImageList::containsKey(TextView key) const { return indexOfKey(key).has_value(); }

std::optional<int32_t> ImageList::indexOfKey(TextView key) const {
    if (key.empty()) return std::nullopt;
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].key == key) return static_cast<int32_t>(i + 1);
    return std::nullopt;
}

size_t ImageList::positionOf(const Variant& indexOrKey) const {
    if (indexOrKey.isText()) {
        auto i = indexOfKey(indexOrKey.text());
        if (!i)
            raise(lverr::kKeyNotFound, u"No picture has the key \"" + indexOrKey.text() + u"\"");
        return static_cast<size_t>(*i - 1);
    }
    if (indexOrKey.isNull() || indexOrKey.isObject() || indexOrKey.isEmpty())
        raise(lverr::kBadIndex, u"A picture index must be a number or a key");
    double r = std::nearbyint(toDouble(indexOrKey));
    // The range is tested on the double, before the conversion to size_t, which is undefined for
    // values that do not fit. NaN fails the test as well.
    if (!(r >= 1 && r <= static_cast<double>(entries_.size())))
        raise(lverr::kIndexOutOfBounds, u"Picture index is out of bounds");
    return static_cast<size_t>(r) - 1;
}

std::optional<size_t> ImageList::positionOfId(uint64_t id) const {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].id == id) return i;
    return std::nullopt;
}

// The reference points into entries_, so it holds only until pictures are next added, removed or
// cleared.
const Picture& ImageList::picture(int32_t index) const {
    return entries_[positionOf(Variant(index))].picture;
}
const Picture& ImageList::picture(TextView key) const {
    return entries_[positionOf(Variant(key))].picture;
}
const Text& ImageList::keyAt(int32_t index) const {
    return entries_[positionOf(Variant(index))].key;
}

std::shared_ptr<ListImage> ImageList::item(const Variant& indexOrKey) {
    return std::make_shared<ListImage>(self<ImageList>(), entries_[positionOf(indexOrKey)].id);
}

void ImageList::remove(const Variant& indexOrKey) {
    size_t pos = positionOf(indexOrKey);
    // Later pictures move down one index. Handles on them still find them by id, while a handle on
    // the erased one fails in position().
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(pos));
    ++revision_;
}

void ImageList::clear() {
    entries_.clear();
    ++revision_;
}

std::shared_ptr<ListImages> ImageList::listImages() {
    // The returned pointer points to the collection but shares the image list's reference count,
    // so a caller holding only the collection keeps the whole list alive. Without an owner, the
    // plain member pointer is returned and the image list must outlive its use.
    std::shared_ptr<Object> owner = weak_from_this().lock();
    if (!owner) return listImages_;  // an image list no counted reference holds
    return std::shared_ptr<ListImages>(owner, listImages_.get());
}

const DispatchTable& ImageList::dispatchTable() const {
    static const DispatchTable table(
        u"IImageList",
        {getter<ImageList>(u"ImageHeight", 1,
                           [](ImageList& s) { return Variant(s.imageHeight()); }),
         putter<ImageList>(u"ImageHeight", 1,
                           [](ImageList& s, const Variant& v) { s.setImageHeight(toInt32(v)); }),
         getter<ImageList>(u"ImageWidth", 2, [](ImageList& s) { return Variant(s.imageWidth()); }),
         putter<ImageList>(u"ImageWidth", 2,
                           [](ImageList& s, const Variant& v) { s.setImageWidth(toInt32(v)); }),
         // Without arguments: "ImageList1.ListImages(1)" reaches the collection's Item.
         getter<ImageList>(
             u"ListImages", 3, [](ImageList& s) { return Variant(s.listImages()); },
             InvokeKind::Get | InvokeKind::Method)});
    return table;
}

std::shared_ptr<Enumerator> ListImages::newEnum() const {
    // Handles are gathered up front, so changing the list during a loop does not upset the
    // enumeration.
    std::vector<Variant> v;
    for (int32_t i = 1; i <= owner_->count(); ++i) v.emplace_back(owner_->item(Variant(i)));
    return std::make_shared<Enumerator>(std::move(v));
}

const DispatchTable& ListImages::dispatchTable() const {
    using T = ListImages;
    static const CollectionMembers c = collectionMembers<T>(
        [](T& s, const Variant& indexOrKey) { return s.imageList().item(indexOrKey); },
        [](T& s) { return s.imageList().count(); }, &T::newEnum);
    static const DispatchTable table(
        u"IImages",
        {c.item,
         c.count,
         // Add(Index, Key, Picture): the picture is the name of a PNG or BMP file.
         {u"Add", 2, InvokeKind::Method, false,
          [](Object& s, Args& a) -> Variant {
              // Three arguments are required, but Index and Key may be empty: the picture then
              // goes to the end, or has no key.
              requireArgs(a, 3, 3, u"Add");
              std::optional<int32_t> index;
              if (!a[0].isEmpty()) index = toInt32(a[0]);
              Text key = a[1].isEmpty() ? Text() : plainText(a[1]);
              auto& il = static_cast<ListImages&>(s).imageList();
              // The file is read before add() checks index and key, so an unreadable file is
              // reported first.
              Picture p = Picture::fromFile(std::filesystem::path(toUtf8(plainText(a[2]))));
              return il.add(std::move(p), key, index);
          }},
         method<ListImages>(u"Remove", 3,
                            [](ListImages& s, const Variant& v) { s.imageList().remove(v); }),
         method<ListImages>(u"Clear", 4, [](ListImages& s) { s.imageList().clear(); }),
         c.newEnum});
    return table;
}

// Searches by id at each call, because positions shift: once picture 1 is removed, a handle on
// picture 3 reports index() 2.
size_t ListImage::position() const {
    auto p = owner_->positionOfId(id_);
    if (!p) raise(lverr::kHandleGone, u"This picture was removed from its image list");
    return *p;
}

Text ListImage::key() const { return owner_->entries_[position()].key; }
int32_t ListImage::index() const { return static_cast<int32_t>(position() + 1); }
const Picture& ListImage::picture() const { return owner_->entries_[position()].picture; }

const DispatchTable& ListImage::dispatchTable() const {
    static const DispatchTable table(
        u"IImage",
        {getter<ListImage>(u"Key", 1, [](ListImage& s) { return Variant(s.key()); }),
         getter<ListImage>(u"Index", 2, [](ListImage& s) { return Variant(s.index()); }),
         getter<ListImage>(u"Width", 3, [](ListImage& s) { return Variant(s.picture().width); }),
         getter<ListImage>(u"Height", 4,
                           [](ListImage& s) { return Variant(s.picture().height); })});
    return table;
}

}  // namespace zt
