#pragma once
#pragma GCC visibility push(default)
// A picture reference read from a form file: a file beside the form, named relative to the
// form's folder. Controls receive it as an object value in their property bag; the form writer
// writes it back under the same relative name.

#include <filesystem>

#include "platform/automation/Object.h"

namespace zt {

class PictureFile : public Object {
  public:
    PictureFile(Text relativeName, std::filesystem::path path)
        : relativeName_(std::move(relativeName)), path_(std::move(path)) {}

    // The name as the form file spells it ("pictures/one.png", always with "/").
    const Text& relativeName() const { return relativeName_; }
    // The resolved file inside the form's folder.
    const std::filesystem::path& path() const { return path_; }

    const DispatchTable& dispatchTable() const override;
    Text typeName() const override { return u"Picture"; }

  private:
    Text relativeName_;
    std::filesystem::path path_;
};

}  // namespace zt

#pragma GCC visibility pop
