/*
 * Keeps a wanted window rectangle within a screen's available area by shrinking it to fit and
 * clamping its position. It then applies the result to a widget.
 */
#include "shell/screen_fit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

QRect FitInto(const QRect& wanted, const QRect& area) {
    if (area.isEmpty())
        return wanted;
    QRect r(wanted.topLeft(), wanted.size().boundedTo(area.size()));
    // With area left 0 and right 1919 and width 800, left 1500 clamps to 1120. The shrink above
    // keeps the upper bound at or above the lower.
    r.moveLeft(std::clamp(r.left(), area.left(), area.right() + 1 - r.width()));
    r.moveTop(std::clamp(r.top(), area.top(), area.bottom() + 1 - r.height()));
    return r;
}

void PlaceOnScreen(QWidget* window, const QRect& wanted, QScreen* screen) {
    if (!window)
        return;
    // Without a given screen, it takes the one under the wanted centre, then the primary one.
    if (!screen)
        screen = QGuiApplication::screenAt(wanted.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect r = screen ? FitInto(wanted, screen->availableGeometry()) : wanted;
    if (r.size() != window->size()) {
        // The minimum size is lowered first; otherwise resize could not go below the old minimum.
        window->setMinimumSize(window->minimumSize().boundedTo(r.size()));
        window->resize(r.size());
    }
    window->move(r.topLeft());
}
