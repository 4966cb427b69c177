// Key presses inside the application's window, handed to the keyboard's
// reactive lighting effects as set-1 scan codes (0x100 marks an extended key).
// System-wide capture feeds the same entry (KeyEventByCode) from hook/.
#pragma once

#include <QObject>

#include <cstdint>

class CZentrelKeyboardDevice;

// The set-1 scan code (0x100 | code for an E0 key) of a Linux input key
// code; 0 for a key without one.
uint16_t Set1CodeOfEvdev(unsigned evdev);

class KeyReactionFilter final : public QObject {
    Q_OBJECT
  public:
    KeyReactionFilter(CZentrelKeyboardDevice& keyboard, QObject* parent);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    CZentrelKeyboardDevice& keyboard_;
    // The last key event taken: a key event passed on to the parents of its
    // receiver reaches the filter again and is taken once.
    ulong lastTimestamp_ = 0;
    quint32 lastScanCode_ = 0;
    int lastType_ = 0;
};
