#include "hook/key_capture.h"

#include <QApplication>
#include <QKeyEvent>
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
    if (claimed_ || observing_)
        return KeyCaptureSource::kWindow;
    return KeyCaptureSource::kNone;
}

void KeyCapture::Update() {
    const bool window = claimed_ || observing_;
    if (window != filterInstalled_ && QCoreApplication::instance()) {
        if (window)
            QCoreApplication::instance()->installEventFilter(this);
        else
            QCoreApplication::instance()->removeEventFilter(this);
        filterInstalled_ = window;
    }
    // The keyboards of /dev/input: while the editor captures (if readable),
    // and for observing when the user asked for it.
    const bool system = claimed_ || (observing_ && systemWide_);
    StopSystem();
    if (system)
        StartSystem(claimed_ && grab_);
    emit sourceChanged();
}

void KeyCapture::StartSystem(bool grab) {
    const std::vector<std::string> keyboards = EvdevKeyReader::ReadableKeyboards(inputFolder_);
    if (keyboards.empty())
        return;
    reader_ = std::make_unique<EvdevKeyReader>();
    QPointer<KeyCapture> self(this);
    const int started = reader_->Start(
        keyboards,
        [self](const EvdevKey& k) {
            // From the reader's thread to the UI thread.
            QMetaObject::invokeMethod(
                self.data(),
                [self, k] {
                    if (self)
                        emit self->keyCaptured(k.key.scanCode, k.key.Flags(), k.pressed);
                },
                Qt::QueuedConnection);
        },
        grab);
    if (started != 0)
        reader_.reset();
}

void KeyCapture::StopSystem() {
    if (reader_)
        reader_->Stop();
    reader_.reset();
}

bool KeyCapture::OnWindowKey(const QKeyEvent& event) {
    if (!claimed_ && !observing_)
        return false;
    const bool system = reader_ && reader_->Running();
    // The system source sees the same key: it alone reports then.
    if (!system && !event.isAutoRepeat()) {
        if (const auto key = SetOneFromNativeScanCode(event.nativeScanCode());
            key &&
            !IsLockKey(static_cast<uint16_t>(event.nativeScanCode() - kNativeScanCodeOffset)))
            emit keyCaptured(key->scanCode, key->Flags(), event.type() == QEvent::KeyPress);
    }
    return claimed_;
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
    return QObject::eventFilter(watched, event);
}

KeyCapture& AppKeyCapture() {
    static KeyCapture capture;
    return capture;
}
