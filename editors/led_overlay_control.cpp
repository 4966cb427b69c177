/*
 * Builds the panel for one lighting overlay item: a mode list, brightness and speed sliders, a
 * colour button, and select-all and apply buttons in a grid. Item() reads the controls into a
 * LightListItem, and ShowItem writes one back. UpdateEnabled enables each control only where the
 * chosen mode uses it, and enables apply only while ShowSelectionCount reports a selection. The
 * colour lives in argb_ and is shown as a swatch icon.
 */
#include "editors/led_overlay_control.h"

#include <QComboBox>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include "devices/light_apply.h"
#include "devices/light_editor.h"

namespace {

// The modes in the order the list offers them, with their texts.
struct ModeRow {
    uint8_t mode;
    const char* textId;
};
constexpr ModeRow kModes[] = {
    {kOverlayNone, "led_overlay_mode_none"},           {kOverlayStatic, "led_overlay_mode_static"},
    {kOverlayBreathing, "led_overlay_mode_breathing"}, {kOverlayFlash, "led_overlay_mode_flash"},
    {kOverlaySpectrum, "led_overlay_mode_spectrum"},   {kOverlayOff, "led_overlay_mode_off"},
};

// Only static, breathing and flash use a colour; the colour button is disabled for the other
// modes.
bool TakesColour(uint8_t mode) {
    return mode == kOverlayStatic || mode == kOverlayBreathing || mode == kOverlayFlash;
}

QSlider* LevelSlider(const char* name, QWidget* parent) {
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(name);
    // Range 0..kLightLevelMax with a page step of 1; strong focus lets tab and click reach the
    // slider.
    s->setRange(0, kLightLevelMax);
    s->setPageStep(1);
    s->setFocusPolicy(Qt::StrongFocus);
    return s;
}

}  // namespace

CLedOverlayControlUI::CLedOverlayControlUI(TextLookup text, ColourPicker pickColour,
                                           QWidget* parent)
    : QWidget(parent), text_(std::move(text)), pickColour_(std::move(pickColour)) {
    setObjectName("led_overlay_control");
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 8, 0, 0);
    title_ = new QLabel(this);
    title_->setObjectName("led_overlay_title");
    title_->setProperty("skinRole", "caption");
    count_ = new QLabel(this);
    count_->setObjectName("led_overlay_count");
    count_->setWordWrap(true);
    mode_ = new QComboBox(this);
    mode_->setObjectName("led_overlay_mode");
    // Its longest mode text would otherwise set the panel's narrowest width
    // (wider than the lighting column at 150 %).
    mode_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    mode_->setMinimumContentsLength(12);
    brightnessCaption_ = new QLabel(this);
    brightness_ = LevelSlider("led_overlay_brightness", this);
    brightness_->setValue(kLightLevelMax);
    speedCaption_ = new QLabel(this);
    speed_ = LevelSlider("led_overlay_speed", this);
    speed_->setValue(2);
    brightnessCaption_->setBuddy(brightness_);
    speedCaption_->setBuddy(speed_);
    colour_ = new QPushButton(this);
    colour_->setObjectName("led_overlay_colour");
    all_ = new QPushButton(this);
    all_->setObjectName("led_overlay_all");
    apply_ = new QPushButton(this);
    apply_->setObjectName("led_overlay_apply");
    grid->addWidget(title_, 0, 0, 1, 3);
    grid->addWidget(count_, 1, 0, 1, 3);
    grid->addWidget(mode_, 2, 0, 1, 2);
    grid->addWidget(colour_, 2, 2);
    grid->addWidget(brightnessCaption_, 3, 0);
    grid->addWidget(brightness_, 3, 1, 1, 2);
    grid->addWidget(speedCaption_, 4, 0);
    grid->addWidget(speed_, 4, 1, 1, 2);
    grid->addWidget(all_, 5, 0);
    grid->addWidget(apply_, 5, 2);
    grid->setColumnStretch(1, 1);

    connect(mode_, &QComboBox::currentIndexChanged, this, [this] { UpdateEnabled(); });
    connect(colour_, &QPushButton::clicked, this, [this] {
        if (!pickColour_)
            return;
        if (const std::optional<uint32_t> picked = pickColour_(argb_)) {
            // A picked colour is stored opaque: 0x00123456 becomes 0xFF123456.
            argb_ = *picked | 0xFF000000u;
            ShowColour();
        }
    });
    connect(all_, &QPushButton::clicked, this, &CLedOverlayControlUI::selectAllRequested);
    // Sends the controls' values as they are at the moment of the click.
    connect(apply_, &QPushButton::clicked, this, [this] { emit applyRequested(Item()); });
    Retranslate();
    ShowColour();
    ShowSelectionCount(0);
}

void CLedOverlayControlUI::Retranslate() {
    title_->setText(text_("led_overlay_title"));
    brightnessCaption_->setText(text_("led_overlay_brightness_text"));
    speedCaption_->setText(text_("led_overlay_speed_text"));
    colour_->setText(text_("led_overlay_colour_text"));
    all_->setText(text_("led_overlay_all_text"));
    apply_->setText(text_("led_overlay_apply_text"));
    // The list is rebuilt with new texts and its old position restored, which relies on kModes
    // keeping its order. On the first call the index is -1, so the first mode is chosen. Signals
    // are blocked here, so ShowSelectionCount at the end runs UpdateEnabled.
    const int current = mode_->currentIndex();
    {
        QSignalBlocker block(mode_);
        mode_->clear();
        for (const ModeRow& row : kModes)
            mode_->addItem(text_(row.textId), row.mode);
        mode_->setCurrentIndex(current < 0 ? 0 : current);
    }
    mode_->setAccessibleName(text_("led_overlay_title"));
    ShowSelectionCount(selected_);
}

void CLedOverlayControlUI::ShowSelectionCount(size_t count) {
    selected_ = count;
    // Zero has its own text; otherwise the count fills %1.
    count_->setText(count == 0 ? text_("led_overlay_none_selected")
                               : text_("led_overlay_selected").arg(count));
    UpdateEnabled();
}

LightListItem CLedOverlayControlUI::Item() const {
    LightListItem item;
    item.mode = static_cast<uint8_t>(mode_->currentData().toInt());
    item.brightness = static_cast<uint8_t>(brightness_->value());
    item.speed = static_cast<uint8_t>(speed_->value());
    // The casts keep the low byte of each shift: 0xFF336699 gives red 0x33, green 0x66, blue 0x99.
    item.red = static_cast<uint8_t>(argb_ >> 16);
    item.green = static_cast<uint8_t>(argb_ >> 8);
    item.blue = static_cast<uint8_t>(argb_);
    item.valid = 1;
    return item;
}

void CLedOverlayControlUI::ShowItem(const LightListItem& item) {
    // Blocked so showing an item does not run UpdateEnabled partway through; it runs once at the
    // end.
    QSignalBlocker b1(mode_), b2(brightness_), b3(speed_);
    // An invalid item shows as the none mode; a mode missing from the list falls back to the first
    // row.
    const int index = mode_->findData(item.valid ? item.mode : kOverlayNone);
    mode_->setCurrentIndex(index < 0 ? 0 : index);
    brightness_->setValue(item.brightness);
    speed_->setValue(item.speed);
    // The colour is taken only from a valid item whose mode uses one; otherwise the last colour
    // stays for the next pick.
    if (item.valid && TakesColour(item.mode))
        argb_ = 0xFF000000u | static_cast<uint32_t>(item.red) << 16 |
                static_cast<uint32_t>(item.green) << 8 | item.blue;
    ShowColour();
    UpdateEnabled();
}

void CLedOverlayControlUI::UpdateEnabled() {
    const auto mode = static_cast<uint8_t>(mode_->currentData().toInt());
    // None and off draw nothing, so brightness is disabled; static does not move, so speed is
    // disabled as well.
    const bool draws = mode != kOverlayNone && mode != kOverlayOff;
    brightness_->setEnabled(draws);
    speed_->setEnabled(draws && mode != kOverlayStatic);
    colour_->setEnabled(TakesColour(mode));
    apply_->setEnabled(selected_ > 0);
}

void CLedOverlayControlUI::ShowColour() {
    const QColor c = QColor::fromRgb(argb_);
    colour_->setIcon([&] {
        QPixmap swatch(14, 14);
        swatch.fill(c);
        return QIcon(swatch);
    }());
    // The tooltip gives the colour's #rrggbb name next to the 14x14 swatch.
    colour_->setToolTip(c.name());
}
