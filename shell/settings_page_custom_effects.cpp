// The user's own lighting effects on the pages with a lighting panel: the
// panel below it, and what it asks for run on the device's queue.
#include <QBoxLayout>

#include <cerrno>
#include <cstring>

#include "devices/custom_effect_apply.h"
#include "devices/light_apply.h"
#include "editors/custom_effect_control.h"
#include "editors/light_control.h"
#include "shell/device_hub.h"
#include "shell/language.h"
#include "shell/message_window.h"
#include "shell/settings_page.h"
#include "shell/skin.h"
#include "shell/ui_handoff.h"

// The outcome of one request of the effects panel: filled by the work on the device's queue, then
// handed by value to CustomEffectDone on the UI thread.
struct SettingsPage::CustomEffectJob {
    CustomEffectChange change;
    bool named = false;  // a name was given (its refusals are said as such)
    bool edit = false;   // edit change.index with `steps`
    bool saved = false;  // the steps asked to be saved were written
    // -1 when nothing was deleted; CustomEffectDone only checks the current edit when this is 0 or
    // more.
    int deleted = -1;    // the place of a deleted effect
    std::vector<EffectStep> steps;
    LightEditorData read;  // the lists and light state after the change
};

// Builds nothing when the layout is missing, and leaves the panel hidden when it does not bind.
// Each request of the panel goes through PostCustomEffect. light_ must already exist, since its
// effectChosen is connected here.
void SettingsPage::BuildCustomEffectPanel(QWidget* column) {
    QWidget* layout = LoadLayout("custom_effect_control.ui", column);
    if (!layout)
        return;
    AppLanguage().Translate(layout);
    custom_ = new CCustomEffectControlUI(
        layout, [](const QString& id) { return AppLanguage().Text(id); },
        [this](uint32_t current) { return PickColour(current); }, column);
    if (!custom_->Bound()) {
        custom_->hide();
        return;
    }
    column->layout()->addWidget(custom_);
    connect(light_, &CLightControlUI::effectChosen, this, [this] { ShowCustomEffects(); });
    // The work lambdas take the device, not the page, because they run on the device's queue.
    CZentrelUSBDevice* device = &Device();
    connect(custom_, &CCustomEffectControlUI::createRequested, this,
            [this, device](const QString& name) {
                PostCustomEffect("create", [device, name = name.toStdString()] {
                    CustomEffectJob job;
                    job.named = true;
                    // After a successful create, the new effect is played and its steps are read,
                    // so that the editor opens on it.
                    job.change = CreateDeviceCustomEffect(*device, name);
                    if (job.change.result == 0) {
                        const int index = job.change.index;
                        job.change = PlayDeviceCustomEffect(*device, index);
                        // The play's change replaces the whole record, so the created index is put
                        // back for BeginEdit.
                        job.change.index = index;
                        job.steps = ReadDeviceCustomEffect(*device, index);
                        job.edit = true;
                    }
                    return job;
                });
            });
    connect(custom_, &CCustomEffectControlUI::renameRequested, this,
            [this, device](int effect, const QString& name) {
                PostCustomEffect("rename", [device, effect, name = name.toStdString()] {
                    CustomEffectJob job;
                    job.named = true;
                    job.change = RenameDeviceCustomEffect(*device, effect, name);
                    return job;
                });
            });
    connect(custom_, &CCustomEffectControlUI::deleteRequested, this, [this, device](int effect) {
        // The delete goes ahead only when the dialog returns 1 (OK); any other answer drops it.
        if (ShowMessageWindow(window(), {}, "light_custom_delete_question", 96, true,
                              kMessageOkCancel) != 1)
            return;
        PostCustomEffect("delete", [device, effect] {
            CustomEffectJob job;
            job.change = DeleteDeviceCustomEffect(*device, effect);
            if (job.change.result == 0)
                job.deleted = effect;
            return job;
        });
    });
    connect(custom_, &CCustomEffectControlUI::editRequested, this, [this, device](int effect) {
        PostCustomEffect("read", [device, effect] {
            CustomEffectJob job;
            job.change.index = effect;
            job.steps = ReadDeviceCustomEffect(*device, effect, &job.change.result);
            // Steps read as empty and the editor opens, instead of the read counting as a failure.
            if (job.change.result == EINVAL)
                job.change.result = 0;  // an entry without a file of its own: no steps yet
            job.edit = job.change.result == 0;
            return job;
        });
    });
    connect(custom_, &CCustomEffectControlUI::saveRequested, this,
            [this, device](int effect, const std::vector<EffectStep>& steps) {
                // steps is captured by value, so the queued work keeps its own copy after the
                // signal returns.
                PostCustomEffect("save", [device, effect, steps] {
                    CustomEffectJob job;
                    job.change = SaveDeviceCustomEffect(*device, effect, steps);
                    // Only a successful write tells the panel that the steps were saved.
                    job.saved = job.change.result == 0;
                    return job;
                });
            });
}

void SettingsPage::ShowCustomEffects() {
    // The names and the selected effect come from the lighting panel's model, which was filled by
    // the last read shown.
    if (custom_ && light_)
        custom_->ShowEffects(light_->Model().CustomNames(), light_->Model().SelectedCustomEffect());
}

void SettingsPage::PostCustomEffect(const std::string& what,
                                    std::function<CustomEffectJob()> work) {
    CZentrelUSBDevice* device = &Device();
    DeviceHub* hub = &Hub();
    // The page outlives the device work: the queues stop before the window goes.
    SettingsPage* page = this;
    // RefreshLightPanel compares this counter when its read comes back, so a read posted before
    // this request drops its result instead of showing older lists.
    ++lightEdits_;  // a panel read asked for before this is older than its result
    Hub().Post(
        device,
        [device, hub, page, work = std::move(work)] {
            // On the queue: the request, then a fresh read of the lists and light state, then the
            // hub's snapshot, then the job goes to the UI thread.
            CustomEffectJob job = work();
            job.read = ReadLightEditorData(*device);
            hub->PublishSnapshot(device);
            RunOnUi(page, [page, job = std::move(job)] { page->CustomEffectDone(job); });
        },
        "custom effect " + what);
}

void SettingsPage::CustomEffectDone(const CustomEffectJob& job) {
    // The places after a deleted effect moved: an edit there is over.
    if (job.deleted >= 0 && custom_->Model().Effect() >= job.deleted)
        custom_->EndEdit();
    // The read taken after the change is shown even when the change failed.
    if (light_) {
        light_->ShowData(job.read);
        ShowCustomEffects();
    }
    const int r = job.change.result;
    if (r != 0) {
        // Only named requests (create, rename) have their EEXIST and EINVAL shown as a taken or
        // invalid name. Any other failure shows the errno text.
        const QString text = job.named && r == EEXIST ? AppLanguage().Text("message_text_5")
                             : job.named && r == EINVAL
                                 ? AppLanguage().Text("light_custom_name_invalid")
                                 : AppLanguage()
                                       .Text("light_custom_write_failed")
                                       .arg(QString::fromLocal8Bit(std::strerror(r)));
        ShowMessageWindow(window(), {}, text, 96, false, kMessageOk);
    } else {
        // On success: the name field is cleared for create and rename, the save is acknowledged,
        // the editor opens, and a change that was applied shows its edit result.
        if (job.named)
            custom_->ClearName();
        if (job.saved)
            custom_->Saved();
        if (job.edit)
            custom_->BeginEdit(job.change.index, job.steps);
        if (job.change.applied)
            ShowEditResult(job.change.commit, true);
    }
    // Emitted on both paths, with 0 or the errno value.
    emit customEffectDone(r);
}
