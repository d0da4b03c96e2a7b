#pragma once
#pragma GCC visibility push(default)
// The container's picture control: Picture (PNG or BMP), drawn at its own size from the
// control's top-left corner, or stretched over the whole control when Stretch is set; Visible.
//
// A picture read from a form file keeps its file reference (PictureFile.h), and the form writer
// writes the same File("name") again. A picture given as bytes alone cannot be written to a form
// file: writing such a control is error 5. Data that is no picture is error 481.
//
// Persisted under "Picture" (a File reference; none by default), "Stretch" (False), "Visible"
// (True).

#include <filesystem>

#include "platform/container/FormControl.h"
#include "platform/container/PictureFile.h"
#include "platform/listview/ImageList.h"

namespace zt {

class Image : public FormControl {
  public:
    static std::shared_ptr<Image> create() { return std::make_shared<Image>(); }

    bool hasPicture() const { return !picture_.bytes.empty(); }
    const Picture& picture() const { return picture_; }
    // The file the picture came from, or null.
    const std::shared_ptr<PictureFile>& pictureFile() const { return file_; }
    void setPicture(Picture picture, std::shared_ptr<PictureFile> file = nullptr);
    // Loads the picture of a form file's reference (error 481 when it is no picture).
    void setPictureFile(std::shared_ptr<PictureFile> file);
    // Loads a picture file from anywhere; such a picture is not written to form files.
    void loadPicture(const std::filesystem::path& file);
    void clearPicture();

    bool stretch() const { return stretch_; }
    void setStretch(bool value);

    const DispatchTable& dispatchTable() const override;
    Text typeName() const override { return u"Image"; }
    std::vector<uint8_t> facePicture() const override { return picture_.bytes; }

    void initProperties() override;
    void readProperties(const PropertyBag& bag) override;
    void writeProperties(PropertyBag& bag) override;

  private:
    Picture picture_;
    std::shared_ptr<PictureFile> file_;
    bool stretch_ = false;
};

}  // namespace zt

#pragma GCC visibility pop
