#include "shell/skin_frame.h"

#include <QAbstractButton>
#include <QColor>
#include <QEvent>
#include <QFileDialog>
#include <QPointer>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "link/debug_trace.h"
#include "shell/language.h"
#include "shell/message_window.h"
#include "shell/skin.h"

namespace {

CSkinFrame::PictureChooser& Chooser() {
    static CSkinFrame::PictureChooser chooser = [](QWidget* parent) {
        return QFileDialog::getOpenFileName(parent, QString(), QString(),
                                            "(*.png) (*.png);;(*.*) (*)");
    };
    return chooser;
}

// A colour button's colour: its "bkcolor" ("#AARRGGBB" or "#RRGGBB").
uint32_t ButtonColour(const QWidget* button) {
    const QColor c(button->property("bkcolor").toString());
    return c.isValid() ? c.rgba() : 0xFF000000u;
}

}  // namespace

void CSkinFrame::SetPictureChooser(PictureChooser chooser) {
    Chooser() = std::move(chooser);
}

CSkinFrame::CSkinFrame(QWidget* parent, QWidget* anchor)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("UISkinFrame");
    setWindowTitle("skinframe");
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    content_ = LoadLayout("skin.ui", this);
    if (!content_)
        content_ = new QWidget(this);
    layout->addWidget(content_);
    AppLanguage().Translate(content_);
    for (QAbstractButton* b : content_->findChildren<QAbstractButton*>("skin_color_btn")) {
        const QColor c = QColor::fromRgba(ButtonColour(b));
        b->setStyleSheet(QString("background: %1; border: 1px solid #3a424f; border-radius: 4px;")
                             .arg(c.name(QColor::HexRgb)));
    }
    pump_.Attach(content_);
    connect(&pump_, &NotifyPump::notify, this, &CSkinFrame::Notify);
    adjustSize();
    if (anchor) {
        const QPoint corner =
            anchor->mapToGlobal(QPoint(anchor->width() - width(), anchor->height()));
        QRect place(corner, size());
        if (QScreen* screen = anchor->screen()) {
            const QRect area = screen->availableGeometry();
            place.moveLeft(std::clamp(place.left(), area.left(),
                                      std::max(area.left(), area.right() + 1 - place.width())));
            place.moveTop(std::clamp(place.top(), area.top(),
                                     std::max(area.top(), area.bottom() + 1 - place.height())));
        }
        move(place.topLeft());
    }
    show();
    raise();
    activateWindow();
}

void CSkinFrame::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && !choosing_ && isVisible())
        close();
}

void CSkinFrame::Choose(const SkinChangedParam& choice) {
    SkinChangeSubject().Broadcast(choice);
}

void CSkinFrame::Notify(const Notification& n) {
    if (n.type != "click" && n.type != "selectchanged")
        return;
    auto* tabs = FindControl<QStackedWidget>(content_, "skin_tab");
    if (n.name == "skin_image_btn" && n.sender) {
        SkinChangedParam choice;
        choice.bkImage = n.sender->property("userData").toString().toStdString();
        Choose(choice);
        StoreSkinChoice(choice);
    } else if (n.name == "skin_color_btn" && n.sender) {
        SkinChangedParam choice;
        choice.colour = true;
        choice.bkColor = ButtonColour(n.sender);
        Choose(choice);
        // Kept too, so that it survives a restart as a picture does.
        StoreSkinChoice(choice);
    } else if (n.name == "skin_color") {
        if (tabs)
            tabs->setCurrentIndex(1);
    } else if (n.name == "skin_image") {
        if (tabs)
            tabs->setCurrentIndex(0);
    } else if (n.name == "skin_reset") {
        SkinChangedParam choice;
        choice.bkImage = kDefaultSkinImage;
        Choose(choice);
        StoreSkinChoice(choice);
    } else if (n.name == "skin_Custom") {
        ChooseOwnPicture();
    }
}

void CSkinFrame::ChooseOwnPicture() {
    QPointer<CSkinFrame> self(this);
    choosing_ = true;
    QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    hide();  // the dialog takes the focus; the panel's work ends with it
    const QString file = Chooser()(owner);
    if (!self)
        return;
    choosing_ = false;
    if (!file.isEmpty()) {
        QString copied;
        const int result = CopyPictureToUserFolder(file, &copied);
        if (result == 0) {
            SkinChangedParam choice;
            choice.bkImage = copied.toStdString();
            Choose(choice);
            StoreSkinChoice(choice);
        } else {
            DebugTrace("picture not taken: " + file.toStdString() + " " + std::to_string(result));
            emit pictureRefused(result);
            ShowMessageWindow(owner, {}, "skin_picture_refused_text", 96, true, kMessageOk);
        }
    }
    if (self)
        close();
}
