// The lighting panel of the pages with settings: built on the lighting tab,
// filled from the device's queue, its edits posted there.
#include <QBoxLayout>
#include <QLabel>
#include <QScrollArea>

#include "devices/device_kind.h"
#include "devices/light_apply.h"
#include "editors/color_select_wnd.h"
#include "editors/custom_effect_control.h"
#include "editors/led_overlay_control.h"
#include "editors/light_control.h"
#include "shell/device_hub.h"
#include "shell/language.h"
#include "shell/led_select_overlay.h"
#include "shell/settings_page.h"
#include "shell/skin.h"
#include "shell/ui_handoff.h"

void SettingsPage::BuildLightPanel() {
    auto* slot = FindControl<QWidget>(Content(), "function_page_0");
    if (!slot || light_)
        return;
    // Below a tall picture (the keyboard's) the panel scrolls instead of
    // squeezing. Everything is made where it stays: a built widget tree moved
    // under another parent is styled again, all of it.
    auto* scroll = new QScrollArea(slot);
    scroll->setObjectName("light_control_scroll");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // Below the effect: the overlay of the LEDs picked on the picture.
    auto* column = new QWidget(scroll->viewport());
    column->setObjectName("light_control_column");
    column->setAutoFillBackground(false);
    light_ = new CLightControlUI(
        [](QWidget* panel) { return LoadTranslatedLayout("light_control.ui", panel); },
        [](const QString& id) { return AppLanguage().Text(id); }, column);
    if (!light_->Content()) {
        delete scroll;
        light_ = nullptr;
        return;
    }
    if (auto* hint = FindControl<QWidget>(slot, "feature_hint_0"))
        hint->hide();
    light_->setAutoFillBackground(false);
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(light_);
    BuildCustomEffectPanel(column);
    overlay_ =
        new CLedOverlayControlUI([](const QString& id) { return AppLanguage().Text(id); },
                                 [this](uint32_t current) { return PickColour(current); }, column);
    overlay_->hide();  // until the page has a picture to pick on
    stack->addWidget(overlay_);
    stack->addStretch(1);
    connect(overlay_, &CLedOverlayControlUI::applyRequested, this,
            [this](const LightListItem& item) { ApplyLedOverlay(item); });
    scroll->setWidget(column);
    auto* box = qobject_cast<QBoxLayout*>(slot->layout());
    if (!box)
        box = new QVBoxLayout(slot);
    box->insertWidget(0, scroll, 1);
    CLightControlUI::Binding binding;
    binding.panelType = LightPanelType(KindOf(Device()).kind);
    binding.settingsFile = SettingsFilePath();
    binding.post = [this](const std::string& field,
                          std::function<DeviceCommit(CZentrelUSBDevice&)> work) {
        CZentrelUSBDevice* device = &Device();
        ++lightEdits_;
        PostEdit(field, [device, work = std::move(work)] { return work(*device); });
    };
    binding.pickColour = [this](uint32_t current) { return PickColour(current); };
    light_->Bind(std::move(binding));
}

void SettingsPage::RefreshLightPanel() {
    if (!light_)
        return;
    CZentrelUSBDevice* device = &Device();
    // The page outlives the device work: the queues stop before the window goes.
    SettingsPage* page = this;
    const uint64_t editsBefore = lightEdits_;
    Hub().Post(
        device,
        [device, page, editsBefore] {
            LightEditorData read = ReadLightEditorData(*device);
            RunOnUi(page, [page, editsBefore, read = std::move(read)] {
                // An edit made since this read was asked for is newer than what
                // it read: the snapshot after that edit shows the panel again.
                if (page->lightEdits_ != editsBefore)
                    return;
                page->light_->ShowData(read);
                page->ShowCustomEffects();
                page->overlays_ = read.overlays;
                page->ShowSelectedLedItem();
                emit page->lightPanelShown();
            });
        },
        "light panel");
}

bool SettingsPage::HandleLightNotify(const Notification& n) {
    return light_ && light_->HandleNotify(n.type, n.name);
}

std::optional<uint32_t> SettingsPage::PickColour(uint32_t current) {
    return ChooseColour(
        window(), current, [](const QString& id) { return AppLanguage().Text(id); },
        Device().DefaultDataFolder());
}

void SettingsPage::BuildLedSelection() {
    QWidget* picture = LedSelectPicture();
    if (ledSelect_ || !overlay_ || !picture || !picture->parentWidget())
        return;
    ledSelect_ = new LedSelectOverlay(picture, [this] { return LedRects(); });
    overlay_->show();
    connect(ledSelect_, &LedSelectOverlay::selectionChanged, this, [this] {
        overlay_->ShowSelectionCount(ledSelect_->Selection().size());
        ShowSelectedLedItem();
    });
    connect(overlay_, &CLedOverlayControlUI::selectAllRequested, ledSelect_,
            &LedSelectOverlay::SelectAll);
}

// The controls show the overlay of the first LED selected.
void SettingsPage::ShowSelectedLedItem() {
    if (!ledSelect_ || ledSelect_->Selection().empty())
        return;
    const size_t led = ledSelect_->Selection().front();
    overlay_->ShowItem(led < overlays_.size() ? overlays_[led] : LightListItem{});
}

void SettingsPage::ApplyLedOverlay(const LightListItem& item) {
    if (!ledSelect_ || ledSelect_->Selection().empty())
        return;
    CZentrelUSBDevice* device = &Device();
    const std::vector<size_t> leds = ledSelect_->Selection();
    const auto ledCount = static_cast<size_t>(KindOf(*device).LedCount());
    ++lightEdits_;
    // Read, changed and written on the device's queue, so that an edit made
    // meanwhile elsewhere (r730ctl, another LED) is kept.
    PostEdit("led overlay", [device, leds, item, ledCount] {
        std::vector<LightListItem> list = ReadLightEditorData(*device).overlays;
        SetOverlayItems(list, leds, item, ledCount);
        return ApplyOverlayList(*device, list);
    });
}

void SettingsPage::DoRetranslate() {
    if (light_)
        light_->Retranslate();
    if (overlay_)
        overlay_->Retranslate();
    if (custom_)
        custom_->Retranslate();
}
