/*
 * Finds the headset editor's controls by object name in the given layout and fills them from a
 * HeadsetSoundState or from single setters, blocking each control's signals while it is set. Every
 * control is optional: a missing name leaves its pointer null. Setters then do nothing, and
 * getters give -1, 0 or an empty string. Only the two level sliders are wired here, echoing their
 * value into their labels while dragged.
 */
#include "editors/voice6533_control.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "editors/eq_curve.h"

namespace {

// Row height in pixels given to each custom-name entry through its size-hint data.
constexpr int kComboItemHeight = 30;

template <typename T>
T* Child(QWidget* root, const QString& name) {
    // findChild searches recursively; unlike it alone, this takes a null root and gives null.
    return root ? root->findChild<T*>(name) : nullptr;
}

void SetSlider(QSlider* slider, int value) {
    if (!slider)
        return;
    // Blocking keeps valueChanged from being emitted for a value that is only being shown.
    const QSignalBlocker block(slider);
    slider->setValue(value);
}

void SetChecked(QAbstractButton* button, bool on) {
    if (!button)
        return;
    const QSignalBlocker block(button);
    button->setChecked(on);
}

}  // namespace

CVoice6533ControlUI::CVoice6533ControlUI(QWidget* content, TextLookup text, QWidget* parent)
    : QWidget(parent), content_(content), text_(std::move(text)) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    // The content is reparented into this widget and fills it without margins; a null content
    // leaves every control pointer null.
    if (content_) {
        content_->setParent(this);
        box->addWidget(content_);
    }
    // Band i is found under the name ending in _i; bands_ has 10 slots, so kEqBandCount must not
    // exceed 10.
    for (int i = 0; i < kEqBandCount; ++i)
        bands_[i] = Child<QSlider>(content_, QString("6533_eq_hz_slider_%1").arg(i));
    customPanel_ = Child<QWidget>(content_, "custom_eq_option_layout");
    names_ = Child<QComboBox>(content_, "custom_eq_name_combo");
    newName_ = Child<QLineEdit>(content_, "custom_eq_name_edit");
    // The placeholder is translated once, here.
    if (newName_ && text_)
        newName_->setPlaceholderText(text_("hs_eq_name_hint"));
    micOn_ = Child<QAbstractButton>(content_, "6533_MicIn_option");
    micLevel_ = Child<QSlider>(content_, "6533_MicIn_slider");
    micValue_ = Child<QLabel>(content_, "6533_MicIn_value");
    micDb_ = Child<QLabel>(content_, "6533_MicIn_db");
    monitorOn_ = Child<QAbstractButton>(content_, "6533_MicMoniter_option");
    monitorLevel_ = Child<QSlider>(content_, "6533_MicMoniter_slider");
    monitorValue_ = Child<QLabel>(content_, "6533_MicMoniter_value");
    monitorDb_ = Child<QLabel>(content_, "6533_MicMoniter_db");
    why_ = Child<QLabel>(content_, "hs_sound_unavailable");
    // The curve is made only when its slot exists, and is added to the slot's layout only if the
    // slot has one.
    if (auto* slot = Child<QWidget>(content_, "hs_eq_curve_slot")) {
        curve_ = new CEqCurveUI(slot);
        curve_->setObjectName("hs_eq_curve");
        if (slot->layout())
            slot->layout()->addWidget(curve_);
    }
    // sliderMoved fires only while the user drags, so values set by code reach the labels through
    // SetMicLevel and SetMonitorLevel.
    if (micLevel_ && micValue_)
        connect(micLevel_, &QSlider::sliderMoved, micValue_,
                [this](int v) { micValue_->setText(QString::number(v)); });
    if (monitorLevel_ && monitorValue_)
        connect(monitorLevel_, &QSlider::sliderMoved, monitorValue_,
                [this](int v) { monitorValue_->setText(QString::number(v)); });
}

QAbstractButton* CVoice6533ControlUI::Option(int type) const {
    // Looked up again on each call, for example "6533_eq_option_3" for type 3.
    return Child<QAbstractButton>(content_, QString("6533_eq_option_%1").arg(type));
}

void CVoice6533ControlUI::ShowEqType(int type) {
    // Types run from 1 to kEqTypeUser inclusive; 0 stands for none.
    for (int t = 1; t <= kEqTypeUser; ++t)
        if (QAbstractButton* b = Option(t)) {
            const QSignalBlocker block(b);
            // Exclusive radio buttons cannot all be cleared one by one.
            const bool exclusive = b->autoExclusive();
            b->setAutoExclusive(false);
            b->setChecked(false);
            b->setAutoExclusive(exclusive);
        }
    // For example, type 0 or any type above kEqTypeUser leaves every option cleared and EqType 0.
    if (type >= 1 && type <= kEqTypeUser) {
        SetChecked(Option(type), true);
        eqType_ = type;
    } else {
        eqType_ = 0;
    }
}

void CVoice6533ControlUI::ShowCustomPanel(bool visible) {
    if (customPanel_)
        customPanel_->setVisible(visible);
}

void CVoice6533ControlUI::SetBand(int band, int gain) {
    // Bands out of range are ignored without a report.
    if (band >= 0 && band < kEqBandCount)
        SetSlider(bands_[band], gain);
}

int CVoice6533ControlUI::GetBand(int band) const {
    if (band < 0 || band >= kEqBandCount || !bands_[band])
        return -1;
    return bands_[band]->value();
}

void CVoice6533ControlUI::ShowMicOn(bool on) {
    SetChecked(micOn_, on);
}

void CVoice6533ControlUI::SetMicLevel(int value) {
    SetSlider(micLevel_, value);
    // The label shows the requested value, even when the slider has clamped it to its range.
    if (micValue_)
        micValue_->setText(QString::number(value));
}

int CVoice6533ControlUI::GetMicLevel() const {
    return micLevel_ ? micLevel_->value() : -1;
}

void CVoice6533ControlUI::ShowMonitorOn(bool on) {
    SetChecked(monitorOn_, on);
}

void CVoice6533ControlUI::SetMonitorLevel(int value) {
    SetSlider(monitorLevel_, value);
    // As for the microphone, the label shows the value as requested, not as clamped.
    if (monitorValue_)
        monitorValue_->setText(QString::number(value));
}

int CVoice6533ControlUI::GetMonitorLevel() const {
    return monitorLevel_ ? monitorLevel_->value() : -1;
}

QString CVoice6533ControlUI::GetNewName() const {
    return newName_ ? newName_->text() : QString();
}

void CVoice6533ControlUI::SetNewName(const QString& text) {
    if (newName_)
        newName_->setText(text);
}

void CVoice6533ControlUI::AddCustomName(const QString& text) {
    if (!names_)
        return;
    const QSignalBlocker block(names_);
    names_->addItem(text);
    // The new entry is the last one, so its index is count() - 1.
    names_->setItemData(names_->count() - 1, QSize(0, kComboItemHeight), Qt::SizeHintRole);
}

void CVoice6533ControlUI::SelectCustom(int index) {
    if (names_) {
        const QSignalBlocker block(names_);
        names_->setCurrentIndex(index);
    }
    // The name edit is emptied even when the combo is missing.
    SetNewName({});
}

void CVoice6533ControlUI::RemoveCustom(int index) {
    if (!names_)
        return;
    const QSignalBlocker block(names_);
    names_->removeItem(index);
}

void CVoice6533ControlUI::ClearCustom() {
    if (!names_)
        return;
    const QSignalBlocker block(names_);
    names_->clear();
}

int CVoice6533ControlUI::CustomCount() const {
    return names_ ? names_->count() : 0;
}

int CVoice6533ControlUI::SelectedCustom() const {
    return names_ ? names_->currentIndex() : -1;
}

QString CVoice6533ControlUI::CustomName(int index) const {
    return names_ ? names_->itemText(index) : QString();
}

void CVoice6533ControlUI::ShowState(const HeadsetSoundState& s) {
    ShowEqType(s.system.eqType);
    ShowCustomPanel(s.customPanel);
    // Only as many bands are set as both the sliders and s.bands have; the curve gets the whole
    // vector.
    for (int i = 0; i < kEqBandCount && static_cast<size_t>(i) < s.bands.size(); ++i)
        SetBand(i, s.bands[static_cast<size_t>(i)]);
    if (curve_)
        curve_->SetGains(s.bands);
    // The list is cleared and refilled before the selection is set, so the index refers to the new
    // names.
    ClearCustom();
    for (const std::wstring& name : s.customNames)
        AddCustomName(QString::fromStdWString(name));
    if (names_) {
        const QSignalBlocker block(names_);
        names_->setCurrentIndex(s.customSelection);
    }
    // Any non-zero selector counts as on.
    ShowMicOn(s.system.micInSelect != 0);
    SetMicLevel(s.system.micInValue);
    ShowMonitorOn(s.system.micMonitorSelect != 0);
    SetMonitorLevel(s.system.micMonitorValue);
    // An empty dB text clears the label; otherwise " dB" is appended, so "-12" reads "-12 dB".
    if (micDb_)
        micDb_->setText(s.micDbText.empty() ? QString()
                                            : QString::fromStdString(s.micDbText) + " dB");
    if (monitorDb_)
        monitorDb_->setText(
            s.monitorDbText.empty() ? QString() : QString::fromStdString(s.monitorDbText) + " dB");
    ShowWhy(s);
}

void CVoice6533ControlUI::ShowWhy(const HeadsetSoundState& s) {
    if (!why_)
        return;
    QStringList lines;
    // Each non-empty reason adds a line "title: reason", both translated; with no lookup no line
    // is added and the label is hidden.
    auto add = [&](const char* part, const std::string& id) {
        if (!id.empty() && text_)
            lines << text_(part) + ": " + text_(QString::fromStdString(id));
    };
    add("hs_eq_title", s.whyEq);
    add("hs_mic_title", s.whyMic);
    add("hs_monitor_title", s.whyMonitor);
    why_->setText(lines.join("\n"));
    // The label is hidden when no reason applies, so an old message does not linger.
    why_->setVisible(!lines.isEmpty());
    // A level that cannot be set is shown but not offered (the equaliser's
    // choice is kept in the profile all the same).
    for (QWidget* w : {static_cast<QWidget*>(micOn_), static_cast<QWidget*>(micLevel_)})
        if (w)
            w->setEnabled(s.whyMic.empty());
    // The monitor controls follow whyMonitor the same way; the equaliser controls are never
    // disabled here.
    for (QWidget* w : {static_cast<QWidget*>(monitorOn_), static_cast<QWidget*>(monitorLevel_)})
        if (w)
            w->setEnabled(s.whyMonitor.empty());
}
