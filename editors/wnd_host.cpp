/*
 * Keeps a separate QWindow lined up with this widget. Attach stores the window and makes it refuse
 * focus. Follow runs on the widget's move, resize, show and hide, and on its top-level's move and
 * resize. It places the window over the widget at the widget's size and shows it only while the
 * widget is visible.
 */
#include "editors/wnd_host.h"

#include <QEvent>

CWndUI::CWndUI(QWidget* parent) : QWidget(parent) {}

void CWndUI::Attach(QWindow* window) {
    hosted_ = window;
    if (hosted_)
        hosted_->setFlag(Qt::WindowDoesNotAcceptFocus, true);
    Follow();
}

void CWndUI::Follow() {
    // The filter moves to the new top-level after a reparent; when this widget is its own
    // top-level it is not filtered, since its own events already call Follow.
    if (QWidget* top = window(); top != top_) {
        if (top_)
            top_->removeEventFilter(this);
        top_ = top;
        if (top_ && top_ != this)
            top_->installEventFilter(this);
    }
    if (!hosted_)
        return;
    const bool shown = isVisible();
    // A child of the control's own window is placed in that window; any
    // other window on the screen.
    const bool child = hosted_->parent() && top_ && hosted_->parent() == top_->windowHandle();
    // A child window takes coordinates in the top-level; any other takes screen coordinates.
    const QPoint origin = child ? mapTo(top_, QPoint(0, 0)) : mapToGlobal(QPoint(0, 0));
    hosted_->setGeometry(QRect(origin, size()));
    hosted_->setVisible(shown);
}

void CWndUI::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    Follow();
}

void CWndUI::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Follow();
}

void CWndUI::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Follow();
}

void CWndUI::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    Follow();
}

bool CWndUI::eventFilter(QObject* watched, QEvent* event) {
    if (watched == top_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        Follow();
    return QWidget::eventFilter(watched, event);
}
