#include "shell/skin_change.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSettings>
#include <QWidget>

#include <cerrno>

#include "link/debug_trace.h"
#include "profiles/data_folders.h"
#include "profiles/file_io.h"
#include "shell/skin.h"

namespace {

constexpr qint64 kLargestPicture = 32LL << 20;
constexpr char kCopyPrefix[] = "background_";

}  // namespace

ObserverImpl<int, SkinChangedParam>& SkinChangeSubject() {
    static ObserverImpl<int, SkinChangedParam> subject;
    return subject;
}

QString SkinRecordPath() {
    return QString::fromStdString(UserDataFolder()) + "main.ini";
}

bool StoreSkinChoice(const SkinChangedParam& choice) {
    QSettings record(SkinRecordPath(), QSettings::IniFormat);
    record.beginGroup("SKINIMAGE");
    if (choice.colour) {
        record.setValue("FLAGS", "2");
        record.setValue("COLOR", QString("%1").arg(choice.bkColor, 8, 16, QChar('0')).toUpper());
    } else {
        const bool reset = choice.bkImage == kDefaultSkinImage;
        record.setValue("FLAGS", reset ? "0" : "1");
        record.setValue("IMAGE", QString::fromStdString(choice.bkImage));
        record.remove("COLOR");
    }
    record.endGroup();
    record.sync();
    if (record.status() != QSettings::NoError) {
        DebugTrace("main.ini not written");
        return false;
    }
    return true;
}

bool LoadSkinChoice(SkinChangedParam& choice) {
    QSettings record(SkinRecordPath(), QSettings::IniFormat);
    record.beginGroup("SKINIMAGE");
    const QString flags = record.value("FLAGS").toString();
    if (flags == "1") {
        choice = SkinChangedParam{};
        choice.bkImage = record.value("IMAGE").toString().toStdString();
        return !choice.bkImage.empty();
    }
    if (flags == "2") {
        bool ok = false;
        const uint32_t colour = record.value("COLOR").toString().toUInt(&ok, 16);
        if (!ok)
            return false;
        choice = SkinChangedParam{};
        choice.colour = true;
        choice.bkColor = colour;
        return true;
    }
    return false;
}

// Over a background of the user's choice the panels of the window are
// see-through, so that it shows.
constexpr char kSeeThroughPanels[] =
    "QWidget[skinRole=\"titleBar\"], QWidget[skinRole=\"sidebar\"] {"
    " background: rgba(11, 13, 16, 150); }"
    " QWidget[skinRole=\"mainArea\"] { background: rgba(11, 13, 16, 90); }";

void ApplySkinChoice(QWidget* root, const SkinChangedParam& choice) {
    if (!root)
        return;
    const QString self = "QWidget#" + root->objectName();
    if (choice.colour) {
        const uint32_t c = choice.bkColor;
        root->setStyleSheet(QString("%1 { background: rgba(%2, %3, %4, %5); } %6")
                                .arg(self)
                                .arg((c >> 16) & 0xFF)
                                .arg((c >> 8) & 0xFF)
                                .arg(c & 0xFF)
                                .arg((c >> 24) & 0xFF)
                                .arg(kSeeThroughPanels));
        return;
    }
    QString path = QString::fromStdString(choice.bkImage);
    if (QDir::isRelativePath(path))
        path = SkinFolder() + path;
    if (choice.bkImage.empty() || choice.bkImage == kDefaultSkinImage ||
        !QFileInfo(path).isFile()) {
        root->setStyleSheet(QString());  // the skin's own background
        return;
    }
    path.replace('\\', "\\\\").replace('"', "\\\"");
    root->setStyleSheet(QString("%1 { border-image: url(\"%2\") 0 0 0 0 stretch stretch; } %3")
                            .arg(self, path, kSeeThroughPanels));
}

int CopyPictureToUserFolder(const QString& source, QString* copied) {
    QFile file(source);
    if (file.size() > kLargestPicture)
        return EFBIG;
    if (!file.open(QIODevice::ReadOnly))
        return file.exists() ? EACCES : ENOENT;
    const QByteArray bytes = file.read(kLargestPicture + 1);
    if (bytes.size() > kLargestPicture)
        return EFBIG;
    QImageReader reader(source);
    const QByteArray format = reader.format();
    if (format.isEmpty() || !reader.canRead())
        return EINVAL;
    int result = 0;
    const std::string folder = DeviceFolder("skin", &result);
    if (result != 0)
        return result;
    const QString name = QString("%1%2.%3")
                             .arg(kCopyPrefix)
                             .arg(QDateTime::currentMSecsSinceEpoch())
                             .arg(QString::fromLatin1(format).toLower());
    const QString target = QString::fromStdString(folder) + name;
    result = WriteFileAtomically(target.toStdString(), bytes.toStdString());
    if (result != 0)
        return result;
    // The copies made before are of no use any more.
    const QDir dir(QString::fromStdString(folder));
    for (const QString& old : dir.entryList({QString(kCopyPrefix) + "*"}, QDir::Files))
        if (old != name)
            QFile::remove(dir.filePath(old));
    if (copied)
        *copied = target;
    return 0;
}
