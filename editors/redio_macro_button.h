// CRedioMacroButtonUI: the record button of the macro editor: a button that
// draws its record image over its own look and says "click" as any button.
#pragma once

#include <QPixmap>
#include <QPushButton>

class CRedioMacroButtonUI : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(QString redioimage READ RecordImage WRITE SetRecordImage)
  public:
    explicit CRedioMacroButtonUI(QWidget* parent = nullptr);
    QString RecordImage() const { return image_; }
    void SetRecordImage(const QString& image);
    bool HasRecordPicture() const { return !picture_.isNull(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString image_;
    QPixmap picture_;
};
