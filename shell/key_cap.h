// One key of a device picture: a key cap with the short label of the
// function the key has, lit from below in the colour the lighting preview
// gives its LED. A button: clicking it (or Space on it) picks the key. The
// cap's face is drawn once into a cache; a new LED colour only fills the rim
// around it.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>

class CKeyCapUI : public QAbstractButton {
    Q_OBJECT
  public:
    explicit CKeyCapUI(QWidget* parent = nullptr);
    // The colour of the key's LED; repaints only when it changed.
    void SetLedColour(const QColor& colour);
    QColor LedColour() const { return led_; }
    // The key is the one picked.
    void SetPicked(bool on);
    bool Picked() const { return picked_; }
    QSize sizeHint() const override { return {26, 26}; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

  private:
    // The face as it looks now (label, hover, pick, focus), drawn when stale.
    const QPixmap& Face();

    QColor led_{Qt::black};
    bool picked_ = false;
    QPixmap face_;
    QString faceKey_;  // what face_ was drawn for
};
