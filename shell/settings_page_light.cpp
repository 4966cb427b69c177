// The lighting panel of the pages with settings: built on the lighting tab,
// filled from the device's queue, its edits posted there.
#include <QBoxLayout>
#include <QLabel>
#include <QScrollArea>

#include "devices/device_kind.h"
#include "devices/light_apply.h"
#include "editors/color_select_wnd.h"
#include "editors/light_control.h"
#include "shell/device_hub.h"
#include "shell/language.h"
#include "shell/settings_page.h"
#include "shell/skin.h"
#include "shell/ui_handoff.h"

void SettingsPage::BuildLightPanel() {
    auto* slot = FindControl<QWidget>(Content(), "function_page_0");
    if (!slot || light_)
        return;
    QWidget* layout = LoadLayout("light_control.ui", slot);
    if (!layout)
        return;
    if (auto* hint = FindControl<QWidget>(slot, "feature_hint_0"))
        hint->hide();
    AppLanguage().Translate(layout);
    light_ = new CLightControlUI(
        layout, [](const QString& id) { return AppLanguage().Text(id); }, slot);
    // Below a tall picture (the keyboard's) the panel scrolls instead of squeezing.
    auto* scroll = new QScrollArea(slot);
    scroll->setObjectName("light_control_scroll");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet("QScrollArea#light_control_scroll { background: transparent; }");
    scroll->viewport()->setAutoFillBackground(false);
    light_->setAutoFillBackground(false);
    scroll->setWidget(light_);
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
