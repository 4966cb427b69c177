/*
 * Fills the voice changer editor's controls, found by object name in a loaded layout, from a
 * headset sound state without emitting their change signals. The constructor takes the layout into
 * this widget and looks up the enable option, the voice panel, one button per voice and the
 * unavailable label; any control not found stays null and is skipped. ShowState drives ShowMagicOn
 * and ShowVoice, and voice_ follows the button ShowVoice checked.
 */
#include "editors/magic_control.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

CMagicControlUI::CMagicControlUI(QWidget* content, TextLookup text, QWidget* parent)
    : QWidget(parent), content_(content), text_(std::move(text)) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    if (!content_)
        return;
    content_->setParent(this);
    box->addWidget(content_);
    enable_ = content_->findChild<QAbstractButton*>("magic_enable_option");
    panel_ = content_->findChild<QWidget*>("magic_option_layout");
    // Button index v holds the control named magic_option_(v+1), so voice numbers start at 1.
    for (int v = 0; v < kVoiceCount; ++v)
        voices_[v] = content_->findChild<QAbstractButton*>(QString("magic_option_%1").arg(v + 1));
    why_ = content_->findChild<QLabel*>("magic_unavailable");
}

void CMagicControlUI::ShowMagicOn(bool on) {
    if (enable_) {
        const QSignalBlocker block(enable_);
        enable_->setChecked(on);
    }
    if (panel_)
        panel_->setVisible(on);
}

bool CMagicControlUI::IsMagicOn() const {
    return enable_ && enable_->isChecked();
}

void CMagicControlUI::ShowVoice(int voice) {
    for (QAbstractButton* b : voices_) {
        if (!b)
            continue;
        const QSignalBlocker block(b);
        // An auto-exclusive checked button cannot be unchecked directly, so exclusivity is dropped
        // while clearing and then restored.
        const bool exclusive = b->autoExclusive();
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(exclusive);
    }
    voice_ = 0;
    // For example, 2 checks voices_[1] and sets voice_ to 2, while 0 or a number past kVoiceCount
    // leaves every button cleared and voice_ at 0.
    if (voice >= 1 && voice <= kVoiceCount && voices_[voice - 1]) {
        const QSignalBlocker block(voices_[voice - 1]);
        voices_[voice - 1]->setChecked(true);
        voice_ = voice;
    }
}

void CMagicControlUI::ShowState(const HeadsetSoundState& s) {
    ShowMagicOn(s.system.magicEnable != 0);
    ShowVoice(s.system.magicType);
    if (why_) {
        // The label shows only when there is a reason id and a lookup to translate it; otherwise
        // it is emptied and hidden.
        const bool unavailable = !s.whyVoice.empty() && text_;
        why_->setText(unavailable ? text_(QString::fromStdString(s.whyVoice)) : QString());
        why_->setVisible(unavailable);
    }
}
