#pragma once
#pragma GCC visibility push(default)
// Image lists: pictures by key and by 1-based index, for row and cell pictures (a list view's
// SmallIcons) and header pictures (ColumnHeaderIcons). A picture keeps its encoded bytes (PNG or
// BMP) and its size read from the file header; nothing is decoded here, the renderer does that.
// ImageWidth x ImageHeight (16 x 16 unless set) is the size the renderer draws every picture at;
// pictures of other sizes are kept as they are and scaled when drawn.
//
// Keys are compared exactly (case-sensitive); "" means "no key". A duplicate key is refused and
// nothing changes. ListImage objects are handles: they fail with error 91 once their picture is
// removed or the image list cleared. Image lists are created with ImageList::create() (the
// handles it gives out refer back to it).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "platform/automation/Object.h"

namespace zt {

enum class PictureFormat : uint8_t { Png, Bmp };

struct Picture {
    std::vector<uint8_t> bytes;  // the file as it was given
    PictureFormat format = PictureFormat::Png;
    int32_t width = 0;  // pixels, from the file header
    int32_t height = 0;

    // A picture from encoded data; data that is not PNG or BMP (or too short to hold a header) is
    // error 481.
    static Picture fromData(std::vector<uint8_t> bytes);
    // A picture from a file; a file that cannot be read is error 481 naming the file.
    static Picture fromFile(const std::filesystem::path& file);
};

class ListImages;
class ListImage;

class ImageList : public Object {
  public:
    ImageList();
    ImageList(const ImageList&) = delete;
    ImageList& operator=(const ImageList&) = delete;
    static std::shared_ptr<ImageList> create() { return std::make_shared<ImageList>(); }

    int32_t imageWidth() const { return width_; }
    int32_t imageHeight() const { return height_; }
    // Sizes are whole pixels from 1 up; they can change only while the list holds no picture
    // (error 380 otherwise, as for a size below 1).
    void setImageWidth(int32_t pixels);
    void setImageHeight(int32_t pixels);

    int32_t count() const { return static_cast<int32_t>(entries_.size()); }
    // Adds a picture at the 1-based position `index` (the end when absent; Count + 1 allowed).
    // A duplicate key is error 457, a position outside 1..Count+1 error 9; both change nothing.
    std::shared_ptr<ListImage> add(Picture picture, TextView key = {},
                                   std::optional<int32_t> index = std::nullopt);
    std::shared_ptr<ListImage> addFile(const std::filesystem::path& file, TextView key = {});

    bool containsKey(TextView key) const;
    // The 1-based position of the picture with that key, or nothing.
    std::optional<int32_t> indexOfKey(TextView key) const;
    // By position (error 9) or key (error 5).
    const Picture& picture(int32_t index) const;
    const Picture& picture(TextView key) const;
    const Text& keyAt(int32_t index) const;
    // By a number (position) or a text (key); other kinds are error 13.
    std::shared_ptr<ListImage> item(const Variant& indexOrKey);
    void remove(const Variant& indexOrKey);
    void clear();
    // The pictures as a collection: one object for the image list's whole life, and whoever
    // holds it holds the image list too.
    std::shared_ptr<ListImages> listImages();

    // Grows with every change of the pictures or the size, so a renderer can drop its cache.
    uint64_t revision() const { return revision_; }

    const DispatchTable& dispatchTable() const override;
    Text typeName() const override { return u"ImageList"; }
    Text progId() const override { return u"MSComctlLib.ImageList"; }

  private:
    friend class ListImage;
    struct Entry {
        Text key;
        Picture picture;
        uint64_t id;
    };
    size_t positionOf(const Variant& indexOrKey) const;  // 0-based; raises when absent
    std::optional<size_t> positionOfId(uint64_t id) const;

    std::vector<Entry> entries_;
    int32_t width_ = 16;
    int32_t height_ = 16;
    uint64_t nextId_ = 1;
    uint64_t revision_ = 0;
    std::shared_ptr<ListImages> listImages_;
};

// The pictures of an image list as a collection: Count, Item, Add (a PNG or BMP file name), Remove,
// Clear, enumeration.
class ListImages : public Object {
  public:
    explicit ListImages(ImageList& owner) : owner_(&owner) {}
    ImageList& imageList() const { return *owner_; }
    // The pictures in order, as ListImage handles.
    std::shared_ptr<Enumerator> newEnum() const;

    const DispatchTable& dispatchTable() const override;
    Text typeName() const override { return u"ListImages"; }
    Text progId() const override { return u"MSComctlLib.ImageList"; }

  private:
    ImageList* owner_;  // the image list owns this collection
};

// One picture of an image list, as a handle.
class ListImage : public Object {
  public:
    ListImage(std::shared_ptr<ImageList> owner, uint64_t id) : owner_(std::move(owner)), id_(id) {}

    // Error 91 once the picture is gone.
    Text key() const;
    int32_t index() const;  // 1-based
    const Picture& picture() const;

    const DispatchTable& dispatchTable() const override;
    Text typeName() const override { return u"ListImage"; }
    Text progId() const override { return u"MSComctlLib.ImageList"; }

  private:
    size_t position() const;
    std::shared_ptr<ImageList> owner_;
    uint64_t id_;
};

}  // namespace zt

#pragma GCC visibility pop
