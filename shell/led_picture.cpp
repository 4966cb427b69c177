#include "shell/led_picture.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include "shell/led_dot.h"
#include "shell/widget_backdrop.h"

LedPicture::LedPicture(QWidget* picture, QVector<CLedDotUI*> dots, QObject* parent)
    : QObject(parent), picture_(picture) {
    for (CLedDotUI* dot : dots)
        dots_.push_back(dot);
    if (!picture_)
        return;
    picture_->installEventFilter(this);
    // The other children of the picture (its image, the clickable key areas)
    // are in the backdrops; a change of their look takes them again.
    for (QObject* child : picture_->children())
        if (auto* w = qobject_cast<QWidget*>(child))
            w->installEventFilter(this);
    for (CLedDotUI* dot : dots)
        if (dot)
            dot->raise();  // only opaque dots above: Qt repaints a dot alone
}

bool LedPicture::Show(const std::shared_ptr<const LedFrame>& frame) {
    if (!frame || frame == lastFrame_) {
        ++skipped_;
        return false;
    }
    lastFrame_ = frame;
    if (picture_ && picture_->isVisible() && !BackdropsCurrent())
        TakeBackdrops();
    std::vector<Rgb> colours;
    colours.reserve(frame->size());
    for (const LedColour& led : *frame)
        colours.push_back(DeviceColour(led));
    if (colours == lastColours_) {
        ++skipped_;
        return false;
    }
    lastColours_ = colours;
    for (qsizetype i = 0; i < dots_.size() && size_t(i) < colours.size(); ++i)
        if (CLedDotUI* dot = dots_[i]) {
            const Rgb& c = colours[size_t(i)];
            dot->SetColour(QColor(c.r, c.g, c.b));  // repaints that dot only when it changed
        }
    ++shown_;
    return true;
}

bool LedPicture::BackdropsCurrent() const {
    return !stale_ && picture_->mapTo(picture_->window(), QPoint(0, 0)) == takenAt_ &&
           picture_->devicePixelRatioF() == takenScale_;
}

void LedPicture::TakeBackdrops() {
    const qreal scale = picture_->devicePixelRatioF();
    QPixmap shot = RenderBeneath(picture_);
    {
        // Then the picture and its children but the dots.
        QPainter painter(&shot);
        picture_->render(&painter, QPoint(0, 0), QRegion(), {});
        for (QObject* child : picture_->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            if (w && !w->isHidden() && !qobject_cast<CLedDotUI*>(w))
                w->render(&painter, w->pos(), QRegion(), QWidget::DrawChildren);
        }
    }
    for (const QPointer<CLedDotUI>& dot : dots_) {
        if (!dot)
            continue;
        const QRect area(dot->mapTo(picture_, QPoint(0, 0)), dot->size());
        const QRect pixels((QPointF(area.topLeft()) * scale).toPoint(), area.size() * scale);
        QPixmap tile = shot.copy(pixels);
        tile.setDevicePixelRatio(scale);
        dot->SetBackdrop(tile);
    }
    takenAt_ = picture_->mapTo(picture_->window(), QPoint(0, 0));
    takenScale_ = scale;
    stale_ = false;
}

void LedPicture::MarkStale(bool soon) {
    stale_ = true;
    if (!soon || refreshPosted_)
        return;
    refreshPosted_ = true;
    QTimer::singleShot(0, this, [this] {
        refreshPosted_ = false;
        if (stale_ && picture_ && picture_->isVisible())
            TakeBackdrops();
    });
}

bool LedPicture::eventFilter(QObject* watched, QEvent* event) {
    const bool isDot = qobject_cast<CLedDotUI*>(watched) != nullptr;
    switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::Show:
        case QEvent::StyleChange:
        case QEvent::PaletteChange:
        case QEvent::ParentChange:
            MarkStale(watched != picture_ && !isDot);
            break;
        case QEvent::Enter:
        case QEvent::Leave:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::EnabledChange:
        case QEvent::DynamicPropertyChange:
        case QEvent::Hide:
            if (watched != picture_ && !isDot)
                MarkStale(true);  // a key area looks different now
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

// Each LED dot's area in the picture, by LED number.
std::vector<QRect> DotRects(const QWidget* picture, const QVector<CLedDotUI*>& dots) {
    std::vector<QRect> rects(static_cast<size_t>(dots.size()));
    for (int i = 0; i < dots.size(); ++i)
        if (dots[i] && picture && picture->isAncestorOf(dots[i]))
            rects[static_cast<size_t>(i)] =
                QRect(dots[i]->mapTo(picture, QPoint(0, 0)), dots[i]->size());
    return rects;
}
