#include "platform/container/PictureFile.h"

namespace zt {

const DispatchTable& PictureFile::dispatchTable() const {
    static const DispatchTable table(
        u"_PictureFile",
        {{u"Name", kDispidValue, InvokeKind::Get, false,
          [](Object& o, Args&) -> Variant { return static_cast<PictureFile&>(o).relativeName(); }},
         {u"Path", 1, InvokeKind::Get, false, [](Object& o, Args&) -> Variant {
              auto u8 = static_cast<PictureFile&>(o).path().u8string();
              return fromUtf8(std::string(u8.begin(), u8.end()));
          }}});
    return table;
}

}  // namespace zt
