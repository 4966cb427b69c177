// The power panel of a device page: the battery charge as a number and a bar,
// a picture of the charging state, the wireless logo while a mouse or
// keyboard is reached through its receiver, and for the mouse pad the kind of
// phone lying on it. It keeps nothing of its own: every status record redraws
// it (devices/power_status.h reads the record).
#pragma once

#include <QString>
#include <QWidget>

#include <functional>

#include "devices/power_status.h"

class QLabel;
class QProgressBar;

class CMpDevicePowerUI : public QWidget {
    Q_OBJECT
  public:
    // `pictures`: the folder the "power/…" pictures are in; `text`: the text
    // of a language id.
    CMpDevicePowerUI(DeviceKind kind, const QString& pictures,
                     std::function<QString(const QString&)> text, QWidget* parent = nullptr);

    DeviceKind Kind() const { return kind_; }
    // Shows or hides the whole panel.
    void ShowPowerLayout(bool on);
    // Redraws the panel from a status record (6 bytes; fewer count as zeros).
    void ShowStatus(const uint8_t* record, size_t length);
    // The picture each label shows ("power/powering.svg"; "" none yet).
    QString StatusPicture() const { return statusPicture_; }
    QString PhonePicture() const { return phonePicture_; }

  private:
    void SetPicture(QLabel* label, const QString& name, QString& shown);

    DeviceKind kind_;
    QString pictures_;
    std::function<QString(const QString&)> text_;
    QWidget* layout_ = nullptr;
    QLabel* value_ = nullptr;
    QLabel* wireless_ = nullptr;
    QLabel* status_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* phoneText_ = nullptr;
    QLabel* phoneIcon_ = nullptr;
    QString statusPicture_;
    QString phonePicture_;
    QString phoneId_;
};
