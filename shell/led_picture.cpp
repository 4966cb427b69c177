#include "shell/led_picture.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include "shell/led_dot.h"
#include "shell/led_layer.h"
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
    // The layer paints the dots; the dot controls keep their places and colours.
    for (CLedDotUI* dot : dots)
        if (dot)
            dot->hide();
    layer_ = new CLedLayerUI(picture_);
    layer_->setObjectName("led_layer");
    layer_->raise();
    layer_->show();
}

QWidget* LedPicture::Layer() const {
    return layer_;
}

bool LedPicture::Show(const std::shared_ptr<const LedFrame>& frame) {
    if (!frame || frame == lastFrame_) {
        ++skipped_;
        return false;
    }
    lastFrame_ = frame;
    if (picture_ && picture_->isVisible() && !BackdropsCurrent())
        TakeBackdrops();
    colours_.clear();
    for (const LedColour& led : *frame)
        colours_.push_back(DeviceColour(led));
    if (colours_ == lastColours_) {
        ++skipped_;
        return false;
    }
    lastColours_.swap(colours_);
    shownColours_.assign(size_t(dots_.size()), QColor(Qt::black));
    for (qsizetype i = 0; i < dots_.size() && size_t(i) < lastColours_.size(); ++i)
        if (CLedDotUI* dot = dots_[i]) {
            const Rgb& c = lastColours_[size_t(i)];
            shownColours_[size_t(i)] = QColor(c.r, c.g, c.b);
            dot->SetColour(shownColours_[size_t(i)]);  // not shown: nothing is painted
        }
    if (layer_)
        layer_->SetColours(shownColours_);  // repaints the dots that changed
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
        // Then the picture and its children but the dots and their layer.
        QPainter painter(&shot);
        picture_->render(&painter, QPoint(0, 0), QRegion(), {});
        for (QObject* child : picture_->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            if (w && !w->isHidden() && !qobject_cast<CLedDotUI*>(w) && w != layer_)
                w->render(&painter, w->pos(), QRegion(), QWidget::DrawChildren);
        }
    }
    // The layer covers the dots and what lies between them.
    std::vector<QRect> dots;
    QRect area;
    for (const QPointer<CLedDotUI>& dot : dots_) {
        QRect r;
        if (dot)
            r = QRect(dot->mapTo(picture_, QPoint(0, 0)), dot->size());
        dots.push_back(r);
        area |= r;
    }
    if (layer_) {
        for (QRect& r : dots)
            if (!r.isEmpty())
                r.translate(-area.topLeft());
        const QRect pixels((QPointF(area.topLeft()) * scale).toPoint(), area.size() * scale);
        QPixmap beneath = shot.copy(pixels);
        beneath.setDevicePixelRatio(scale);
        layer_->setGeometry(area);
        layer_->SetDots(std::move(dots), beneath);
        std::vector<QColor> colours;
        for (const QPointer<CLedDotUI>& dot : dots_)
            colours.push_back(dot ? dot->Colour() : QColor(Qt::black));
        layer_->SetColours(colours);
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
            // Taken again soon even for a still preview: the layer paints the
            // whole area between the dots from its copy.
            MarkStale(true);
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
