#pragma once
#pragma GCC visibility push(default)
// Pictures of image lists as Qt pixmaps. A picture keeps its encoded bytes (ImageList.h); this
// cache decodes each key once, scales it to the image list's ImageWidth x ImageHeight, and drops
// everything when the image list changes (a different list, or a new revision of the same one).
// Ghosted rows show their picture faded, the way a list view shows rows that are cut.
//
// A picture that does not decode gives a null pixmap (nothing is drawn); nothing here fails.
// Needs a QGuiApplication (pixmaps are a GUI resource).

#include <QHash>
#include <QPixmap>
#include <QString>
#include <memory>

#include "platform/automation/Text.h"

namespace zt {

class ImageList;
struct Picture;

// Decodes one picture at its own size; null when the bytes are not a picture Qt can read.
QImage decodePicture(const Picture& picture);

class PictureCache {
  public:
    // The picture with this key, scaled to the list's image size; null for "", for a key the list
    // does not hold, for a null list and for a picture that does not decode.
    QPixmap pixmap(const std::shared_ptr<ImageList>& images, TextView key, bool ghosted = false);

  private:
    void syncWith(const std::shared_ptr<ImageList>& images);

    std::weak_ptr<ImageList> list_;
    const ImageList* listAddress_ = nullptr;
    uint64_t revision_ = 0;
    QHash<QString, QPixmap> plain_;
    QHash<QString, QPixmap> ghosted_;
};

}  // namespace zt

#pragma GCC visibility pop
