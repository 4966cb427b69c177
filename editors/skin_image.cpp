/*
 * Keeps one process-wide skin folder and resolves relative picture names against it. Empty names
 * and absolute paths pass through unchanged, as does any name while no folder is set.
 */
#include "editors/skin_image.h"

#include <QDir>

namespace {

QString& Folder() {
    static QString folder;
    return folder;
}

}  // namespace

void SetSkinImageFolder(const QString& folder) {
    Folder() = folder;
}

QString SkinImagePath(const QString& image) {
    if (image.isEmpty() || QDir::isAbsolutePath(image) || Folder().isEmpty())
        return image;
    return QDir(Folder()).filePath(image);
}

QPixmap LoadSkinImage(const QString& image) {
    if (image.isEmpty())
        return {};
    return QPixmap(SkinImagePath(image));
}
