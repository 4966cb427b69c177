// Pictures that the program's own controls take from the skin: a path is
// relative to the skin folder unless it is absolute.
#pragma once

#include <QPixmap>
#include <QString>

void SetSkinImageFolder(const QString& folder);
QString SkinImagePath(const QString& image);
// The picture, or a null pixmap when the text is empty or the file unreadable.
QPixmap LoadSkinImage(const QString& image);
