/*
 * Builds the modal colour dialog and keeps its palette, fields and swatches in step with one
 * current colour. SetColor shows a colour without touching the collection. A palette pick, a
 * preset or edited fields go through ColourChanged, which also writes the colour into the chosen
 * collection slot and saves the collection. Options are loaded once in the constructor and each
 * change is written back at once, with the result of the write kept in lastSave_. ChooseColour
 * runs the dialog modally and returns the colour when it is accepted.
 */
#include "editors/color_select_wnd.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <utility>

#include "devices/light_layout.h"
#include "editors/color_palette.h"
#include "editors/color_presets.h"

namespace {

// Builds a swatch's style: the colour without alpha as six hex digits (0xFF00FF80 gives
// "#00ff80"), with a thicker highlight border when chosen.
QString Css(uint32_t argb, bool chosen) {
    return QString("background-color: #%1; border: %2;")
        .arg(argb & 0xFFFFFF, 6, 16, QChar('0'))
        .arg(chosen ? "2px solid palette(highlight)" : "1px solid palette(mid)");
}

QPushButton* Swatch(const QString& name, QWidget* parent) {
    auto* b = new QPushButton(parent);
    b->setObjectName(name);
    b->setFixedSize(26, 26);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

}  // namespace

CColorSelectWnd::CColorSelectWnd(QWidget* owner, TextLookup text, std::string settingsPath,
                                 std::string defaultPath)
    : QDialog(owner), text_(std::move(text)), settingsPath_(std::move(settingsPath)) {
    setObjectName("ColorSelectWnd");
    setWindowTitle(text_ ? text_("colour_dialog_title") : QString());
    options_ = LoadColourOptions(settingsPath_, defaultPath, kPresetColours, &lastSave_);
    options_.presets = kPresetColours;  // the presets are the program's own

    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    palette_ = new CColorPaletteUI(this);
    palette_->setObjectName("Pallet");
    palette_->setMinimumSize(360, 200);
    top->addWidget(palette_, 1);
    auto* side = new QVBoxLayout;
    auto* shown = new QPushButton(this);
    shown->setObjectName("color_show_btn");
    shown->setFixedSize(96, 64);
    shown->setEnabled(false);
    shown_ = shown;
    side->addWidget(shown_);
    const char* names[] = {"color_edit_r", "color_edit_g", "color_edit_b"};
    const char* labels[] = {"lighting_red_text", "lighting_green_text", "lighting_blue_text"};
    for (size_t i = 0; i < 3; ++i) {
        auto* row = new QHBoxLayout;
        auto* label = new QLabel(text_ ? text_(labels[i]) : QString(), this);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(names[i]);
        edit->setMaxLength(3);
        // Only up to three digits get through; ReadColourField later turns the text into the value
        // and into the text shown back.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression("\\d{0,3}"), edit));
        connect(edit, &QLineEdit::editingFinished, this, &CColorSelectWnd::CommitFields);
        fields_[i] = edit;
        row->addWidget(label);
        row->addWidget(edit);
        side->addLayout(row);
    }
    side->addStretch();
    top->addLayout(side);
    root->addLayout(top);

    // Lays out one block of kColourSlots swatches, ten to a row, and each click passes the swatch
    // index to onClick.
    auto grid = [this, root](const QString& titleId, const char* prefix,
                             std::array<QAbstractButton*, kColourSlots>& buttons, auto onClick) {
        root->addWidget(new QLabel(text_ ? text_(titleId) : QString(), this));
        auto* g = new QGridLayout;
        g->setSpacing(6);
        for (size_t i = 0; i < kColourSlots; ++i) {
            auto* b = Swatch(prefix + QString::number(i), this);
            buttons[i] = b;
            const int n = static_cast<int>(i);
            connect(b, &QPushButton::clicked, this, [onClick, n] { onClick(n); });
            g->addWidget(b, n / 10, n % 10);
        }
        // The stretch after the tenth column keeps the swatches packed to the left.
        g->setColumnStretch(10, 1);
        root->addLayout(g);
    };
    grid("colour_dialog_presets_text", "color_option_", presets_,
         [this](int n) { ChoosePreset(n); });
    grid("colour_dialog_collection_text", "collect_color_option_", slots_,
         [this](int n) { ChooseSlot(n); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(text_ ? text_("colour_dialog_ok") : QString("OK"), this);
    ok->setObjectName("okbtn");
    ok->setDefault(true);
    auto* cancel = new QPushButton(text_ ? text_("colour_dialog_cancel") : QString(), this);
    cancel->setObjectName("closebtn");
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    root->addLayout(buttons);
    connect(palette_, &CColorPaletteUI::colorChanged, this, &CColorSelectWnd::PickColour);
    // Preset swatches are styled once because the presets never change; ShowSlots redraws the
    // slots whenever the collection or its chosen index changes.
    for (size_t i = 0; i < kColourSlots; ++i)
        presets_[i]->setStyleSheet(Css(options_.presets[i], false));
    ShowSlots();
    SetColor(current_);
}

void CColorSelectWnd::SetColor(uint32_t argb) {
    // Alpha is forced opaque. Unlike PickColour, this does not call ColourChanged, so the chosen
    // slot is not overwritten and nothing is saved.
    current_ = 0xFF000000u | argb;
    palette_->SetSelectColor(current_);
    shown_->setStyleSheet(Css(current_, false));
    ShowComponents();
}

void CColorSelectWnd::ShowComponents() {
    for (size_t i = 0; i < 3; ++i) {
        QSignalBlocker block(fields_[i]);
        // Shifts of 16, 8 and 0 give red, green and blue: 0xFF336699 shows 51, 102 and 153.
        fields_[i]->setText(QString::number(current_ >> (16 - 8 * i) & 0xFF));
    }
}

void CColorSelectWnd::ShowSlots() {
    for (size_t i = 0; i < kColourSlots; ++i) {
        const ColourSlot& s = options_.collection[i];
        // An empty slot is drawn white, and the slot at collectionIndex gets the highlight border.
        slots_[i]->setStyleSheet(Css(s.Filled() ? s.colour : 0xFFFFFFFFu,
                                     static_cast<int>(i) == options_.collectionIndex));
        slots_[i]->setToolTip(
            text_ ? text_(s.Filled() ? "colour_dialog_slot_tip" : "colour_dialog_empty_slot_tip")
                  : QString());
    }
}

void CColorSelectWnd::ChoosePreset(int n) {
    if (n < 0 || n >= static_cast<int>(kColourSlots))
        return;
    options_.presetIndex = n;
    lastSave_ = SaveColourPresets(settingsPath_, options_);
    current_ = options_.presets[static_cast<size_t>(n)];
    palette_->SetSelectColor(current_);
    // Because this goes through ColourChanged, a preset picked while a collection slot is chosen
    // also fills that slot.
    ColourChanged();
    ShowComponents();
}

void CColorSelectWnd::ChooseSlot(int n) {
    if (n < 0 || n >= static_cast<int>(kColourSlots))
        return;
    // The index is kept even for an empty slot, so the next colour picked fills it; choosing an
    // empty slot leaves the current colour as it is.
    options_.collectionIndex = n;
    const ColourSlot& slot = options_.collection[static_cast<size_t>(n)];
    if (slot.Filled()) {
        lastSave_ = SaveColourCollection(settingsPath_, options_);
        // SetColor leaves the slot's stored colour in place rather than rewriting it.
        SetColor(slot.colour);
    }
    ShowSlots();
}

void CColorSelectWnd::PickColour(uint32_t argb) {
    current_ = 0xFF000000u | argb;
    // The palette's SetSelectColor raises no signal, so this does not loop back into PickColour.
    palette_->SetSelectColor(current_);
    ColourChanged();
    ShowComponents();
}

void CColorSelectWnd::CommitFields() {
    uint32_t argb = 0xFF000000u;
    for (size_t i = 0; i < 3; ++i) {
        const ColourField f = ReadColourField(fields_[i]->text().toStdString());
        QSignalBlocker block(fields_[i]);
        fields_[i]->setText(QString::fromStdString(f.shown));
        // For example, fields of 255, 128 and 0 give 0xFFFF8000.
        argb |= static_cast<uint32_t>(f.value) << (16 - 8 * i);
    }
    // Leaving the fields without a change saves nothing.
    if (argb == current_)
        return;
    current_ = argb;
    palette_->SetSelectColor(current_);
    ColourChanged();
}

// The chosen slot, if any, takes the colour and the collection is kept.
void CColorSelectWnd::ColourChanged() {
    const int n = options_.collectionIndex;
    if (n >= 0 && n < static_cast<int>(kColourSlots)) {
        ColourSlot& slot = options_.collection[static_cast<size_t>(n)];
        slot.colour = current_;
        slot.userData.assign(1, '1');  // filled
        // lastSave_ holds only the result of the latest write.
        lastSave_ = SaveColourCollection(settingsPath_, options_);
        ShowSlots();
    }
    shown_->setStyleSheet(Css(current_, false));
}

std::optional<uint32_t> ChooseColour(QWidget* owner, uint32_t current,
                                     const CColorSelectWnd::TextLookup& text,
                                     const std::string& defaultDataFolder) {
    // The shipped copy's path is built by appending the file name, so defaultDataFolder must end
    // with a path separator.
    CColorSelectWnd dialog(owner, text, ColourOptionsPath(),
                           defaultDataFolder + "color_option_info.config");
    dialog.SetColor(current);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.GetColor();
}
