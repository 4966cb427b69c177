#include "hook/key_capture.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

KeyCapture::KeyCapture(QObject* parent) : QObject(parent) {}

KeyCapture::~KeyCapture() {
    StopSystem();
    if (filterInstalled_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void KeyCapture::Claim(bool on) {
    if (claimed_ == on)
        return;
    claimed_ = on;
    Update();
}

void KeyCapture::Record(bool on) {
    if (recording_ == on)
        return;
    recording_ = on;
    Update();
}

void KeyCapture::SetSystemWide(bool on) {
    if (systemWide_ == on)
        return;
    systemWide_ = on;
    Update();
}

void KeyCapture::Observe(bool on) {
    if (observing_ == on)
        return;
    observing_ = on;
    Update();
}

bool KeyCapture::SystemAccess() const {
    return !EvdevKeyReader::ReadableKeyboards(inputFolder_).empty();
}

KeyCaptureSource KeyCapture::ActiveSource() const {
    if (reader_ && reader_->Running())
        return KeyCaptureSource::kSystem;
    if (claimed_ || observing_ || recording_)
        return KeyCaptureSource::kWindow;
    return KeyCaptureSource::kNone;
}

void KeyCapture::Update() {
    const bool window = claimed_ || observing_ || recording_;
    if (window != filterInstalled_ && QCoreApplication::instance()) {
        if (window)
            QCoreApplication::instance()->installEventFilter(this);
        else
            QCoreApplication::instance()->removeEventFilter(this);
        filterInstalled_ = window;
    }
    // The keyboards of /dev/input: while the editor captures (if readable),
    // and for observing when the user asked for it.
    const bool system = claimed_ || ((observing_ || recording_) && systemWide_);
    StopSystem();
    if (system)
        StartSystem((claimed_ || recording_) && grab_, recording_ && systemWide_);
    emit sourceChanged();
}

void KeyCapture::StartSystem(bool grab, bool mice) {
    const std::vector<std::string> keyboards = EvdevKeyReader::ReadableKeyboards(inputFolder_);
    const std::vector<std::string> pointers =
        mice ? EvdevKeyReader::ReadableMice(inputFolder_) : std::vector<std::string>{};
    if (keyboards.empty() && pointers.empty())
        return;
    reader_ = std::make_unique<EvdevKeyReader>();
    QPointer<KeyCapture> self(this);
    const int started = reader_->Start(
        keyboards, pointers,
        [self](const EvdevKey& k) {
            // From the reader's thread to the UI thread.
            QMetaObject::invokeMethod(
                self.data(),
                [self, k] {
                    if (!self)
                        return;
                    if (k.button == 0)
                        emit self->keyCaptured(k.key.scanCode, k.key.Flags(), k.pressed);
                    else if (self->recording_)
                        emit self->buttonCaptured(k.button, k.pressed, QCursor::pos());
                },
                Qt::QueuedConnection);
        },
        grab);
    if (started != 0)
        reader_.reset();
    systemKeys_ = reader_ && !keyboards.empty();
    systemMice_ = reader_ && !pointers.empty();
}

void KeyCapture::StopSystem() {
    if (reader_)
        reader_->Stop();
    reader_.reset();
    systemKeys_ = false;
    systemMice_ = false;
}

bool KeyCapture::OnWindowKey(const QKeyEvent& event) {
    if (!claimed_ && !observing_ && !recording_)
        return false;
    // The keyboards of /dev/input see the same key: they alone report then.
    const bool system = systemKeys_ && reader_ && reader_->Running();
    if (!system && !event.isAutoRepeat()) {
        if (const auto key = SetOneFromNativeScanCode(event.nativeScanCode());
            key &&
            !IsLockKey(static_cast<uint16_t>(event.nativeScanCode() - kNativeScanCodeOffset)))
            emit keyCaptured(key->scanCode, key->Flags(), event.type() == QEvent::KeyPress);
    }
    return claimed_ || recording_;
}

void KeyCapture::OnWindowButton(const QMouseEvent& event) {
    // The mice of /dev/input see the same click: they alone report then.
    if (!recording_ || systemMice_)
        return;
    uint8_t bit = 0;
    switch (event.button()) {
        case Qt::LeftButton:
            bit = 0x01;
            break;
        case Qt::RightButton:
            bit = 0x02;
            break;
        case Qt::MiddleButton:
            bit = 0x04;
            break;
        case Qt::BackButton:
            bit = 0x08;
            break;
        case Qt::ForwardButton:
            bit = 0x10;
            break;
        default:
            return;
    }
    emit buttonCaptured(bit, event.type() != QEvent::MouseButtonRelease,
                        event.globalPosition().toPoint());
}

bool KeyCapture::eventFilter(QObject* watched, QEvent* event) {
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
        watched->isWidgetType()) {
        // A key event goes to the focus widget (the window when none has the
        // focus) and then up the parents that ignore it: take it once, there.
        QWidget* focus = QApplication::focusWidget();
        auto* widget = static_cast<QWidget*>(watched);
        if ((focus ? widget == focus : widget->isWindow()) &&
            OnWindowKey(static_cast<const QKeyEvent&>(*event)))
            return true;
    }
    // A click goes to the widget under the pointer and then up the parents
    // that ignore it: seen once, at a window (QWidgetWindow) level.
    // (A second press comes as a press and then a double click: the press counts.)
    if ((event->type() == QEvent::MouseButtonPress ||
         event->type() == QEvent::MouseButtonRelease) &&
        watched->isWindowType())
        OnWindowButton(static_cast<const QMouseEvent&>(*event));
    return QObject::eventFilter(watched, event);
}

KeyCapture& AppKeyCapture() {
    static KeyCapture capture;
    return capture;
}
