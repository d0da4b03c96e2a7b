/*
 * Holds a picture together with an optional reference to the file it came from, plus the stretch
 * and visibility settings. The reference is what gets persisted, so the two are replaced together
 * and a picture without a reference can be shown but not written to a form. Setters report through
 * changed(), while initialising and loading assign the fields directly.
 */
#include "platform/container/Image.h"

#include "platform/automation/Conversions.h"
#include "platform/automation/DispatchBuilders.h"
#include "platform/automation/ErrorCodes.h"
#include "platform/container/PropertyBag.h"

namespace zt {

void Image::setPicture(Picture picture, std::shared_ptr<PictureFile> file) {
    picture_ = std::move(picture);
    file_ = std::move(file);
    changed(u"Picture");
}

void Image::setPictureFile(std::shared_ptr<PictureFile> file) {
    if (!file) return clearPicture();
    // The picture is loaded before file is moved from, since path() is needed first. If loading
    // throws, the old picture and reference remain.
    Picture picture = Picture::fromFile(file->path());
    setPicture(std::move(picture), std::move(file));
}

void Image::loadPicture(const std::filesystem::path& file) { setPicture(Picture::fromFile(file)); }

void Image::clearPicture() { setPicture(Picture{}); }

void Image::setStretch(bool value) {
    stretch_ = value;
    changed(u"Stretch");
}

void Image::initProperties() {
    picture_ = Picture{};
    file_.reset();
    stretch_ = false;
    visible_ = true;
}

void Image::readProperties(const PropertyBag& bag) {
    Variant stored = bag.read(u"Picture");
    std::shared_ptr<PictureFile> file;
    Picture picture;
    // An absent Picture key leaves both locals empty, giving an image with no picture. Loading
    // happens before any field is assigned, so an error keeps the previous state.
    if (!stored.isEmpty()) {
        file = stored.objectAs<PictureFile>();
        if (!file) raise(err::kTypeMismatch, u"Picture must be a File(\"name\") reference");
        picture = Picture::fromFile(file->path());
    }
    bool stretch = bag.readBool(u"Stretch", false);
    bool visible = bag.readBool(u"Visible", true);
    picture_ = std::move(picture);
    file_ = std::move(file);
    stretch_ = stretch;
    visible_ = visible;
}

void Image::writeProperties(PropertyBag& bag) {
    // Checked before the first write, so this refusal adds nothing to the bag.
    if (hasPicture() && !file_)
        raise(err::kInvalidCall,
              u"The picture has no file beside the form to refer to, so it cannot be written");
    bag.write(u"Picture", file_ ? Variant(file_) : Variant(), Variant());
    bag.write(u"Stretch", stretch_, false);
    bag.write(u"Visible", visible_, true);
}

const DispatchTable& Image::dispatchTable() const {
    using T = Image;
    static const DispatchTable table(
        u"_Image",
        {getter<T>(u"Picture", kDispidValue,
                   [](T& t) -> Variant {
                       // A picture held without a file reference also reads as Nothing.
                       return t.pictureFile() ? Variant(t.pictureFile()) : Variant::nothing();
                   }),
         // Let with a file name loads that file; Set with a picture reference (or Nothing).
         putter<T>(
             u"Picture", kDispidValue,
             [](T& t, const Variant& v) {
                 if (v.isObject())
                     t.setPictureFile(objectArg<PictureFile>(v));
                 else if (v.isText() && v.text().empty())
                     t.clearPicture();
                 else {
                     // The path is built from UTF-8 typed characters because a plain narrow string
                     // would be read in the platform's native encoding, which could garble names
                     // outside ASCII.
                     std::string u8 = toUtf8(plainText(v));
                     t.loadPicture(std::filesystem::path(std::u8string(u8.begin(), u8.end())));
                 }
             },
             InvokeKind::Let | InvokeKind::Set),
         getter<T>(u"Stretch", 1, [](T& t) -> Variant { return t.stretch(); }),
         putter<T>(u"Stretch", 1, [](T& t, const Variant& v) { t.setStretch(toBool(v)); }),
         getter<T>(u"Visible", 2, [](T& t) -> Variant { return t.visible(); }),
         putter<T>(u"Visible", 2, [](T& t, const Variant& v) { t.setVisible(toBool(v)); })});
    return table;
}

}  // namespace zt
