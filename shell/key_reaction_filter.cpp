#include "shell/key_reaction_filter.h"

#include "hook/key_capture.h"
#include "shell/ui_handoff.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include "devices/zentrel_keyboard_device.h"

namespace {

constexpr uint16_t kExtended = 0x100;
constexpr unsigned kX11KeycodeOffset = 8;  // an X11 keycode is the input key code + 8

}  // namespace

uint16_t Set1CodeOfEvdev(unsigned evdev) {
    switch (evdev) {
        case 96:
            return kExtended | 0x1C;  // keypad Enter
        case 97:
            return kExtended | 0x1D;  // right Ctrl
        case 98:
            return kExtended | 0x35;  // keypad /
        case 99:
            return kExtended | 0x37;  // Print
        case 100:
            return kExtended | 0x38;  // right Alt
        case 125:
            return kExtended | 0x5B;  // left Windows
        case 126:
            return kExtended | 0x5C;
        case 127:
            return kExtended | 0x5D;  // menu
        default:
            break;
    }
    static constexpr uint8_t kNavigation[] = {0x47, 0x48, 0x49, 0x4B, 0x4D,
                                              0x4F, 0x50, 0x51, 0x52, 0x53};
    if (evdev >= 102 && evdev <= 111)
        return kExtended | kNavigation[evdev - 102];
    if (evdev >= 0x01 && evdev <= 0x58 && evdev != 0x54 && evdev != 0x55)
        return static_cast<uint16_t>(evdev);
    return 0;
}

KeyReactionFilter::KeyReactionFilter(CZentrelKeyboardDevice& keyboard, QObject* parent)
    : QObject(parent), keyboard_(keyboard) {}

bool KeyReactionFilter::eventFilter(QObject* watched, QEvent* event) {
    // This filter sees every event of the program, calls posted from device
    // threads included: take their hand-off before reading them.
    TakeHandOff();
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const quint32 native = key->nativeScanCode();
    // The keyboards of /dev/input report every key, this window's included.
    if (AppKeyCapture().ActiveSource() == KeyCaptureSource::kSystem)
        return QObject::eventFilter(watched, event);
    if (key->isAutoRepeat() || native <= kX11KeycodeOffset ||
        QGuiApplication::platformName() != QLatin1String("xcb"))
        return QObject::eventFilter(watched, event);
    if (key->timestamp() == lastTimestamp_ && native == lastScanCode_ && type == lastType_)
        return QObject::eventFilter(watched, event);
    lastTimestamp_ = key->timestamp();
    lastScanCode_ = native;
    lastType_ = type;
    if (const uint16_t code = Set1CodeOfEvdev(native - kX11KeycodeOffset))
        keyboard_.KeyEventByCode(code, type == QEvent::KeyPress ? 1 : 2);
    return QObject::eventFilter(watched, event);
}
