/*
 * Binds the controls of a loaded layout to a CustomEffectEditor and mirrors the editor's state in
 * them. The constructor looks up the controls by object name and connects them only when all ten
 * bound ones exist. Control signals run through Edit, which applies a change to the model and
 * redraws the step list only when the model reports a change. ShowSteps and ShowSelectedStep then
 * write the model back to the controls with their signals blocked, so the refresh does not feed
 * back into the model. Effect-level actions are not carried out here: they are emitted as
 * requests, and the page answers with ShowEffects, BeginEdit, EndEdit or Saved.
 */
#include "editors/custom_effect_control.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "devices/light_editor.h"

namespace {

struct ModeRow {
    uint8_t mode;
    const char* textId;
};
// This is the row order of the mode combo: row i carries kModeRows[i].mode as its item data, and
// Retranslate sets the row texts by the same index.
constexpr ModeRow kModeRows[] = {{1, "light_custom_mode_static"},
                                 {0, "light_custom_mode_breathing"},
                                 {2, "light_custom_mode_flash"},
                                 {4, "light_custom_mode_wave"},
                                 {5, "light_custom_mode_cycle"}};

uint32_t ArgbOf(const EffectStep& s) {
    // Packs the step's colour as opaque ARGB: red 0x12, green 0x34 and blue 0x56 give 0xFF123456.
    return 0xFF000000u | uint32_t{s.red} << 16 | uint32_t{s.green} << 8 | s.blue;
}

// The swatch of a colourful step.
QPixmap RainbowSwatch() {
    QPixmap swatch(16, 16);
    QLinearGradient gradient(0, 0, 16, 0);
    const QColor stops[] = {Qt::red, Qt::yellow, Qt::green, Qt::cyan, Qt::blue, Qt::magenta};
    // The six stops sit at 0, 0.2, and so on up to 1.0, spread evenly across the 16 pixels.
    for (int i = 0; i < 6; ++i)
        gradient.setColorAt(i / 5.0, stops[i]);
    QPainter painter(&swatch);
    painter.fillRect(swatch.rect(), gradient);
    return swatch;
}

QString Hex(uint32_t argb) {
    // Uppercase hex without alpha: 0xFF00a0ff gives "#00A0FF".
    return QString("#%1").arg(argb & 0xFFFFFF, 6, 16, QChar('0')).toUpper();
}

}  // namespace

CCustomEffectControlUI::CCustomEffectControlUI(QWidget* content, TextLookup text,
                                               ColourPicker pickColour, QWidget* parent)
    : QWidget(parent),
      content_(content),
      text_(std::move(text)),
      pickColour_(std::move(pickColour)) {
    setObjectName("custom_effect_control");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    if (content_) {
        // The layout becomes a child of this widget, so it is deleted along with it.
        content_->setParent(this);
        layout->addWidget(content_);
    }
    name_ = Find<QLineEdit>("light_custom_name_edit");
    steps_ = Find<QListWidget>("light_custom_step_list");
    mode_ = Find<QComboBox>("light_custom_step_mode");
    brightness_ = Find<QSlider>("light_custom_step_brightness");
    speed_ = Find<QSlider>("light_custom_step_speed");
    colour_ = Find<QAbstractButton>("light_custom_step_colour");
    multiColour_ = Find<QAbstractButton>("light_custom_step_multicolour");
    reverse_ = Find<QAbstractButton>("light_custom_step_reverse");
    time_ = Find<QSpinBox>("light_custom_step_time");
    title_ = Find<QLabel>("light_custom_steps_title");
    // If any one of these is missing, the widget stays inert: nothing is connected, and the
    // methods that check bound_ return at once.
    bound_ = name_ && steps_ && mode_ && brightness_ && speed_ && colour_ && multiColour_ &&
             reverse_ && time_ && title_;
    if (!bound_)
        return;
    // The ranges are set before Connect, so the value changes they cause reach no slot.
    for (QSlider* s : {brightness_, speed_})
        s->setRange(0, kLightLevelMax);
    time_->setRange(kStepTimeMinMs, kStepTimeMaxMs);
    for (const ModeRow& row : kModeRows)
        mode_->addItem(QString(), row.mode);
    Retranslate();
    Connect();
    // Starts outside an edit, with the step panel hidden and the buttons enabled to match.
    EndEdit();
}

template <class T>
T* CCustomEffectControlUI::Find(const char* name) const {
    // Searches the layout's descendants; with no layout, every lookup yields null.
    return content_ ? content_->findChild<T*>(name) : nullptr;
}

void CCustomEffectControlUI::Connect() {
    // Buttons missing from the layout are skipped, since only the ten controls above are required.
    auto button = [this](const char* name, auto slot) {
        if (auto* b = Find<QAbstractButton>(name))
            connect(b, &QAbstractButton::clicked, this, slot);
    };
    button("light_custom_new_btn", [this] { emit createRequested(NewName()); });
    button("light_custom_rename_btn", [this] {
        if (chosen_ >= 0)
            emit renameRequested(chosen_, name_->text().trimmed());
    });
    button("light_custom_delete_btn", [this] {
        if (chosen_ >= 0)
            emit deleteRequested(chosen_);
    });
    button("light_custom_edit_btn", [this] {
        if (chosen_ >= 0)
            emit editRequested(chosen_);
    });
    // Save is requested only while an effect is being edited.
    button("light_custom_save_btn", [this] {
        if (model_.Effect() >= 0)
            emit saveRequested(model_.Effect(), model_.Steps());
    });
    button("light_custom_cancel_btn", [this] { EndEdit(); });
    button("light_custom_step_add", [this] { Edit([this] { return model_.AddStep(); }); });
    button("light_custom_step_remove", [this] { Edit([this] { return model_.RemoveStep(); }); });
    button("light_custom_step_up", [this] { Edit([this] { return model_.MoveUp(); }); });
    button("light_custom_step_down", [this] { Edit([this] { return model_.MoveDown(); }); });
    button("light_custom_step_colour", [this] { PickStepColour(); });
    connect(multiColour_, &QAbstractButton::toggled, this,
            [this](bool on) { Edit([this, on] { return model_.SetMultiColour(on); }); });
    connect(reverse_, &QAbstractButton::toggled, this,
            [this](bool on) { Edit([this, on] { return model_.SetDirection(on ? 1 : 0); }); });
    // activated fires only on a user choice, and the row's item data gives the mode number.
    connect(mode_, &QComboBox::activated, this, [this](int row) {
        const auto mode = static_cast<uint8_t>(mode_->itemData(row).toUInt());
        Edit([this, mode] { return model_.SetMode(mode); });
    });
    // A slider's or spin box's valueChanged also fires on programmatic changes, which is why
    // ShowSelectedStep blocks these signals.
    connect(brightness_, &QSlider::valueChanged, this,
            [this](int v) { Edit([this, v] { return model_.SetBrightness(v); }); });
    connect(speed_, &QSlider::valueChanged, this,
            [this](int v) { Edit([this, v] { return model_.SetSpeed(v); }); });
    connect(time_, &QSpinBox::valueChanged, this,
            [this](int v) { Edit([this, v] { return model_.SetTime(v); }); });
    connect(steps_, &QListWidget::currentRowChanged, this, [this](int row) {
        // The form is refreshed only when the model accepts the row.
        if (model_.SelectStep(row))
            ShowSelectedStep();
    });
    connect(name_, &QLineEdit::textChanged, this, [this] { UpdateEnabled(); });
}

template <class F>
void CCustomEffectControlUI::Edit(F change) {
    // When the model returns false, the display is left alone.
    if (change())
        ShowSteps();
}

void CCustomEffectControlUI::ShowEffects(const std::vector<std::string>& names, int chosen) {
    names_ = names;
    // An out-of-range choice is treated as none.
    chosen_ = chosen >= 0 && static_cast<size_t>(chosen) < names_.size() ? chosen : -1;
    // If the list shrank past the effect being edited, editing stops; otherwise the title is
    // refreshed in case its name changed.
    if (model_.Effect() >= 0 && static_cast<size_t>(model_.Effect()) >= names_.size())
        EndEdit();  // the effect went away
    else if (model_.Effect() >= 0)
        title_->setText(
            text_("light_custom_steps_title").arg(QString::fromStdString(names_[model_.Effect()])));
    UpdateEnabled();
}

void CCustomEffectControlUI::BeginEdit(int effect, std::vector<EffectStep> steps) {
    // A request for an effect not in names_ is ignored, so ShowEffects must come first.
    if (effect < 0 || static_cast<size_t>(effect) >= names_.size())
        return;
    model_.Begin(effect, std::move(steps));
    if (model_.Steps().empty())
        model_.AddStep();  // an effect without steps draws nothing: start with one
    title_->setText(text_("light_custom_steps_title").arg(QString::fromStdString(names_[effect])));
    if (auto* panel = Find<QWidget>("light_custom_steps_layout"))
        panel->show();
    ShowSteps();
}

void CCustomEffectControlUI::EndEdit() {
    model_.End();
    if (auto* panel = Find<QWidget>("light_custom_steps_layout"))
        panel->hide();
    if (steps_) {
        // The list is blocked so that clearing it does not report a row change back to the model.
        QSignalBlocker block(steps_);
        steps_->clear();
    }
    UpdateEnabled();
}

void CCustomEffectControlUI::Saved() {
    model_.Saved();
    UpdateEnabled();
}

QString CCustomEffectControlUI::NewName() const {
    const QString typed = name_ ? name_->text().trimmed() : QString();
    if (!typed.isEmpty())
        return typed;
    // Counting starts past the number of effects: with two effects and a text of "Effect %1", it
    // tries "Effect 3", then "Effect 4" if that is taken, and so on.
    for (int n = static_cast<int>(names_.size()) + 1;; ++n) {
        const QString name = text_("light_custom_default_name").arg(n);
        if (std::find(names_.begin(), names_.end(), name.toStdString()) == names_.end())
            return name;
    }
}

void CCustomEffectControlUI::ClearName() {
    if (name_)
        name_->clear();
}

QString CCustomEffectControlUI::StepText(size_t index, const EffectStep& s) const {
    QString mode = QString::number(s.mode);
    // A mode with no row shows its number. Step 0 with mode 4, colour 0xFFFF8000 and 500 ms reads
    // "1. " followed by the text for light_custom_mode_wave, then "  #FF8000  500 ms".
    for (const ModeRow& row : kModeRows)
        if (row.mode == s.mode)
            mode = text_(row.textId);
    const QString colour = s.multiColor ? text_("lighting_multicolour_text") : Hex(ArgbOf(s));
    return QString("%1. %2  %3  %4 ms").arg(index + 1).arg(mode, colour).arg(s.time);
}

void CCustomEffectControlUI::ShowSteps() {
    if (!bound_)
        return;
    {
        QSignalBlocker block(steps_);
        steps_->clear();
        // The list is rebuilt inside the blocker, so neither clear nor setCurrentRow runs
        // SelectStep again.
        for (size_t i = 0; i < model_.Steps().size(); ++i) {
            auto* item = new QListWidgetItem(StepText(i, model_.Steps()[i]), steps_);
            const EffectStep& s = model_.Steps()[i];
            // Multicolour steps get the rainbow swatch; other steps get a square of their own
            // colour.
            item->setData(Qt::DecorationRole, s.multiColor ? QVariant(RainbowSwatch())
                                                           : QVariant(QColor::fromRgb(ArgbOf(s))));
        }
        steps_->setCurrentRow(model_.SelectedStep());
    }
    ShowSelectedStep();
}

void CCustomEffectControlUI::ShowSelectedStep() {
    const EffectStep* s = model_.Selected();
    // With no selected step, the form shows a default-constructed step.
    const EffectStep shown = s ? *s : EffectStep{};
    {
        QSignalBlocker b0(mode_), b1(brightness_), b2(speed_), b3(multiColour_), b4(reverse_),
            b5(time_);
        // findData gives -1 for a mode without a row, which leaves the combo showing no row.
        mode_->setCurrentIndex(mode_->findData(shown.mode));
        brightness_->setValue(shown.brightness);
        speed_->setValue(shown.speed);
        multiColour_->setChecked(shown.multiColor != 0);
        reverse_->setChecked(shown.direction != 0);
        time_->setValue(shown.time);
    }
    colour_->setStyleSheet(QString("background-color: %1;").arg(Hex(ArgbOf(shown))));
    UpdateEnabled();
}

void CCustomEffectControlUI::UpdateEnabled() {
    if (!bound_)
        return;
    const bool chosen = chosen_ >= 0;
    // Remove needs more than one step, which keeps an effect from losing its last step; Up and
    // Down need a neighbour above or below the selected step.
    const std::pair<const char*, bool> buttons[] = {
        {"light_custom_rename_btn", chosen && !name_->text().trimmed().isEmpty()},
        {"light_custom_delete_btn", chosen},
        {"light_custom_edit_btn", chosen},
        {"light_custom_save_btn", model_.Effect() >= 0 && model_.Changed()},
        {"light_custom_step_remove", model_.Steps().size() > 1},
        {"light_custom_step_up", model_.SelectedStep() > 0},
        {"light_custom_step_down",
         model_.SelectedStep() >= 0 &&
             static_cast<size_t>(model_.SelectedStep()) + 1 < model_.Steps().size()},
    };
    for (const auto& [name, on] : buttons)
        if (auto* b = Find<QWidget>(name))
            b->setEnabled(on);
    const EffectStep* s = model_.Selected();
    // The colour button is off for multicolour steps and when no step is selected.
    colour_->setEnabled(s && !s->multiColor);
}

void CCustomEffectControlUI::PickStepColour() {
    const EffectStep* s = model_.Selected();
    if (!s || !pickColour_)
        return;
    // The picker starts from the step's colour; a cancelled pick (nullopt) changes nothing.
    if (const std::optional<uint32_t> picked = pickColour_(ArgbOf(*s)))
        Edit([this, argb = *picked] { return model_.SetColour(argb); });
}

void CCustomEffectControlUI::Retranslate() {
    if (!bound_)
        return;
    // Relies on the combo rows being in kModeRows order, as the constructor added them.
    for (int i = 0; i < mode_->count() && i < static_cast<int>(std::size(kModeRows)); ++i)
        mode_->setItemText(i, text_(kModeRows[i].textId));
    // The step texts contain translated mode names, so the list is rebuilt as well.
    if (model_.Effect() >= 0) {
        title_->setText(
            text_("light_custom_steps_title").arg(QString::fromStdString(names_[model_.Effect()])));
        ShowSteps();
    }
}
