// One key of a device picture as a button: its label (the short text of the
// key's function), the colour of its LED and whether it is the key picked.
// The button itself is not shown: the picture it belongs to draws every key
// in one pass and hands clicks and key presses to the key's button, so the
// page hears "click" from "key_N" as from any button.
#pragma once

#include <QAbstractButton>
#include <QColor>

class CKeyboardPictureUI;

class CKeyCapUI : public QAbstractButton {
    Q_OBJECT
  public:
    explicit CKeyCapUI(CKeyboardPictureUI* picture);
    // The label on the key.
    void SetLabel(const QString& label);
    // The colour of the key's LED; the picture redraws the key only when it changed.
    void SetLedColour(const QColor& colour);
    QColor LedColour() const { return led_; }
    // The key is the one picked.
    void SetPicked(bool on);
    bool Picked() const { return picked_; }

  protected:
    void paintEvent(QPaintEvent* event) override { (void)event; }
    bool event(QEvent* event) override;

  private:
    void Changed();

    CKeyboardPictureUI* picture_;
    QColor led_{Qt::black};
    bool picked_ = false;
};
