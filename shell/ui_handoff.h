// Device threads hand data to the UI thread through Qt's queued signals and
// queued calls. Qt's event queue orders them (it locks around every post and
// every take), but Qt is not built with ThreadSanitizer, which then cannot
// see that order and would report what the UI thread reads of a device as a
// race with what the device's thread wrote before. These calls state the
// order the queue gives: the sender marks the hand-off once what it hands over
// is made and before it posts, the UI thread takes it before it reads what was
// handed. Without the sanitizer
// they cost nothing.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <functional>
#include <utility>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace ui_handoff {
inline char channel;
}

inline void MarkHandOff() {
#if defined(__SANITIZE_THREAD__)
    __tsan_release(&ui_handoff::channel);
#endif
}

inline void TakeHandOff() {
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(&ui_handoff::channel);
#endif
}

// A call for the UI thread, carried by an event posted to a QObject there.
// Qt deletes the event after delivering it, or with its target when the target
// goes first: the call then never runs. The sender keeps nothing of it, so no
// data is shared between the threads after the post.
class UiCallEvent final : public QEvent {
  public:
    static QEvent::Type Type() {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    explicit UiCallEvent(std::function<void()> call) : QEvent(Type()), call_(std::move(call)) {}
    ~UiCallEvent() override { TakeHandOff(); }
    void Run() { call_(); }

  private:
    std::function<void()> call_;
};

// Runs `call` on the thread of `target` (the UI thread), from any thread; the
// target's event() passes the event to HandleUiCall.
template <class F>
void RunOnUi(QObject* target, F&& call) {
    auto* event = new UiCallEvent(std::forward<F>(call));
    MarkHandOff();  // after the event is made: the UI thread reads and deletes it
    QCoreApplication::postEvent(target, event);
}

// For event(): true when `event` was a call and it ran.
inline bool HandleUiCall(QEvent* event) {
    // Taken before anything of the event is read: a call event was made on
    // the thread that posted it.
    TakeHandOff();
    if (event->type() != UiCallEvent::Type())
        return false;
    static_cast<UiCallEvent*>(event)->Run();
    return true;
}
