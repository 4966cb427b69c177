/*
 * Builds the program's frameless modal message dialog and runs it. The content comes from the
 * skin's msg.ui layout, or from a plain box with a label and two buttons when that layout cannot
 * be loaded. The constructor wires the buttons it finds by name to done(): confirm gives 1, cancel
 * and close give 0. Prepare fills in the title and text and shows the buttons for the mode, and
 * ShowMessageWindow builds, prepares, sizes, centres and runs the dialog in that order.
 */
#include "shell/message_window.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

#include "link/debug_trace.h"
#include "shell/language.h"
#include "shell/skin.h"

CMsgWnd::CMsgWnd(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName("MsgWnd");
    setWindowTitle("msgwnd");
    setAttribute(Qt::WA_TranslucentBackground, false);
    auto* layout = new QVBoxLayout(this);
    // Zero margins let the loaded or fallback content fill the whole frameless dialog.
    layout->setContentsMargins(0, 0, 0, 0);
    content_ = LoadLayout("msg.ui", this);
    // The fallback widgets carry the same object names the code below looks up, so the button
    // wiring and Prepare work the same on either content.
    if (!content_) {  // no skin: a plain box that still answers
        content_ = new QWidget(this);
        auto* inner = new QVBoxLayout(content_);
        auto* text = new QLabel(content_);
        text->setObjectName("MessageText");
        text->setWordWrap(true);
        inner->addWidget(text);
        const std::pair<const char*, const char*> buttons[] = {{"confirm_btn", "OK"},
                                                               {"cancel_btn", "Cancel"}};
        for (const auto& [name, label] : buttons) {
            auto* b = new QPushButton(QString::fromLatin1(label), content_);
            b->setObjectName(QString::fromLatin1(name));
            inner->addWidget(b);
        }
    }
    layout->addWidget(content_);
    // Translation runs on whichever content was chosen, so the fallback box goes through it as
    // well.
    AppLanguage().Translate(content_);
    if (auto* b = FindControl<QPushButton>(content_, "confirm_btn")) {
        connect(b, &QPushButton::clicked, this, [this] { done(1); });
        // As the dialog's default button, confirm is the one that Enter presses.
        b->setDefault(true);
    }
    if (auto* b = FindControl<QPushButton>(content_, "cancel_btn"))
        connect(b, &QPushButton::clicked, this, [this] { done(0); });
    // Only a skin layout can supply closebtn; the fallback box has none, so this lookup simply
    // finds nothing there.
    if (auto* b = FindControl<QPushButton>(content_, "closebtn"))
        connect(b, &QPushButton::clicked, this, [this] { done(0); });
}

void CMsgWnd::Prepare(const QString& title, const QString& text, bool textIsId, int mode) {
    // An empty title or text keeps whatever the layout already shows.
    if (!title.isEmpty())
        if (auto* l = FindControl<QLabel>(content_, "MessageTitle"))
            l->setText(title);
    if (!text.isEmpty())
        if (auto* l = FindControl<QLabel>(content_, "MessageText"))
            l->setText(textIsId ? AppLanguage().Text(text) : text);
    auto* confirm = FindControl<QPushButton>(content_, "confirm_btn");
    auto* cancel = FindControl<QPushButton>(content_, "cancel_btn");
    // Modes other than 0 and 1 leave both buttons as the layout set them.
    if (mode == kMessageOk) {
        if (cancel)
            cancel->hide();
        if (confirm)
            confirm->show();
    } else if (mode == kMessageOkCancel) {
        if (cancel)
            cancel->show();
        if (confirm)
            confirm->show();
    }
}

// The accepted values are the multiples of 24 from 48 to 192; anything else, such as 100, is
// traced with errorText and becomes 96.
int AcceptedScale(int scale, const char* errorText) {
    switch (scale) {
        case 48:
        case 72:
        case 96:
        case 120:
        case 144:
        case 168:
        case 192:
            return scale;
        default:
            DebugTrace(errorText);
            return 96;
    }
}

int ShowMessageWindow(QWidget* owner, const QString& title, const QString& text, int scale,
                      bool textIsId, int mode) {
    AcceptedScale(scale, "MSG_WND DPI SET ERROR");  // Qt scales the window itself
    CMsgWnd window(owner);
    window.Prepare(title, text, textIsId, mode);
    window.adjustSize();
    // The dialog is centred on the owner's top-level frame: a frame centred at (500,400) with a
    // 300×200 dialog moves it to (350,300). Without an owner, Qt places it.
    if (owner) {
        const QRect o = owner->window()->frameGeometry();
        window.move(o.center() - QPoint(window.width() / 2, window.height() / 2));
    }
    // exec returns the code given to done(), so only confirm yields 1; cancel, close or a reject
    // by Esc all yield 0.
    return window.exec() == 1 ? 1 : 0;
}
