/*
 * Exposes a picture reference to automation as two read-only properties, the relative name being
 * the default one.
 */
#include "platform/container/PictureFile.h"

#include "platform/automation/DispatchBuilders.h"

namespace zt {

const DispatchTable& PictureFile::dispatchTable() const {
    static const DispatchTable table(
        u"_PictureFile",
        {getter<PictureFile>(u"Name", kDispidValue,
                             [](PictureFile& f) -> Variant { return f.relativeName(); }),
         getter<PictureFile>(u"Path", 1, [](PictureFile& f) -> Variant {
             // The path's UTF-8 units are copied into a std::string, the form passed to
             // fromUtf8().
             auto u8 = f.path().u8string();
             return fromUtf8(std::string(u8.begin(), u8.end()));
         })});
    return table;
}

}  // namespace zt
