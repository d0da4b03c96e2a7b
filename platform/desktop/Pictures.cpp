/*
 * Turns encoded pictures into pixmaps that are ready to draw. Each lookup first checks that the
 * cached tables still belong to the given list and revision, then returns the stored pixmap or
 * decodes, scales and, if asked, fades a new one.
 */
#include "platform/desktop/Pictures.h"

#include <QImage>
#include <QPainter>

#include "platform/desktop/QtText.h"
#include "platform/listview/ImageList.h"

namespace zt {

QImage decodePicture(const Picture& picture) {
    QImage image;
    const char* format = picture.format == PictureFormat::Bmp ? "BMP" : "PNG";
    image.loadFromData(picture.bytes.data(), static_cast<int>(picture.bytes.size()), format);
    return image;
}

void PictureCache::syncWith(const std::shared_ptr<ImageList>& images) {
    // The weak pointer locks to null once the old list has died, so a new list that happens to
    // reuse its address does not match.
    bool same = images && list_.lock() == images && listAddress_ == images.get() &&
                revision_ == images->revision();
    if (same) return;
    plain_.clear();
    ghosted_.clear();
    list_ = images;
    listAddress_ = images.get();
    revision_ = images ? images->revision() : 0;
}

QPixmap PictureCache::pixmap(const std::shared_ptr<ImageList>& images, TextView key, bool ghosted) {
    if (!images || key.empty() || !images->containsKey(key)) return {};
    syncWith(images);
    QString k = toQString(key);
    auto& table = ghosted ? ghosted_ : plain_;
    auto found = table.constFind(k);
    if (found != table.constEnd()) return *found;

    QImage image = decodePicture(images->picture(key));
    QPixmap result;
    if (!image.isNull()) {
        QSize size(images->imageWidth(), images->imageHeight());
        if (image.size() != size)
            image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (ghosted) {
            // Half the opacity over the row's background, as a cut item shows.
            QImage faded(image.size(), QImage::Format_ARGB32_Premultiplied);
            faded.fill(Qt::transparent);
            QPainter p(&faded);
            p.setOpacity(0.5);
            p.drawImage(0, 0, image);
            p.end();
            image = faded;
        }
        result = QPixmap::fromImage(image);
    }
    // A null result is stored as well, so a picture that does not decode is tried once per
    // revision and not at each paint.
    table.insert(k, result);
    return result;
}

}  // namespace zt
