// Device threads hand data to the UI thread through Qt's queued signals and
// queued calls. Qt's event queue orders them (it locks around every post and
// every take), but Qt is not built with ThreadSanitizer, which then cannot
// see that order and would report what the UI thread reads of a device as a
// race with what the device's thread wrote before. These calls state the
// order the queue gives: the sender marks the hand-off before it posts, the
// UI thread takes it before it reads what was handed. Without the sanitizer
// they cost nothing.
#pragma once

#include <QMetaObject>
#include <QObject>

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

// Runs `fn` on the thread of `context` (the UI thread) from any thread.
template <class F>
void RunOnUi(QObject* context, F&& fn) {
    MarkHandOff();
    QMetaObject::invokeMethod(
        context,
        [fn = std::forward<F>(fn)]() mutable {
            TakeHandOff();
            fn();
        },
        Qt::QueuedConnection);
}
