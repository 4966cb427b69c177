/*
 * Hosts the macro editor in a device page. The constructor builds a scroll area in the page's
 * "MacroSetControlItem" slot, loads and translates the macro layout, wraps it in CMacroControlUI,
 * and wires the editor's signals to this object and the global key capture to the editor. Name
 * changes reach the key editor at once and ask the device's queue for a new snapshot. A delete
 * asks up to two questions on the UI thread, runs the supplied erase callback on the device queue,
 * then comes back through RunOnUi to refresh the editor, the key editor's macro names and the
 * messages. Recording switches the capture on and disables the device list and profile bar; hiding
 * the page asks the editor to stop, and the destructor gives back a running recording.
 */
#include "shell/macro_editor_host.h"

#include <QAbstractButton>
#include <QApplication>
#include <QScrollArea>
#include <QVBoxLayout>

#include "devices/device_kind.h"
#include "devices/zentrel_usb_device.h"
#include "editors/key_set_control.h"
#include "editors/macro_control.h"
#include "hook/key_capture.h"
#include "profiles/profile_list.h"
#include "shell/device_hub.h"
#include "shell/key_editor_host.h"
#include "shell/language.h"
#include "shell/message_window.h"
#include "shell/skin.h"
#include "shell/ui_handoff.h"

namespace {

// The device's profile documents as its profile list names them (device queue).
std::vector<std::string> ListedProfiles(CZentrelUSBDevice& device) {
    // A fresh list is built for each call, pointed at the device's profile folder and its ".Json"
    // list in the default data folder; its paths are returned in list order.
    ProfileList list;
    list.SetDeviceKind(KindOf(device).profileListKind);
    list.SetProfilePaths(device.ProfileFolder(),
                         device.DefaultDataFolder() + device.FolderName() + ".Json");
    list.LoadProfileList();
    std::vector<std::string> paths;
    for (int i = 0; i < list.ProfileCount(); ++i)
        paths.push_back(list.ProfilePath(i));
    return paths;
}

}  // namespace

MacroEditorHost::MacroEditorHost(DeviceHub& hub, CZentrelUSBDevice& device, QWidget* content,
                                 KeyEditorHost* keys, QWidget* profileBar, DeleteMacro erase,
                                 KeysUseMacro keysUse, QObject* parent)
    : QObject(parent),
      hub_(hub),
      device_(device),
      keys_(keys),
      profileBar_(profileBar),
      erase_(std::move(erase)),
      keysUse_(std::move(keysUse)) {
    auto* slot = FindControl<QWidget>(content, "MacroSetControlItem");
    // Without the slot, editor_ stays null: no signals are connected, and HandleNotify,
    // ShowLibraryNames and Retranslate do nothing.
    if (!slot)
        return;
    // The editor is made where it stays: a built widget tree moved under
    // another parent is styled again, all of it.
    auto* scroll = new QScrollArea(slot);
    scroll->setObjectName("macro_scroll");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QWidget* layout = LoadLayout("macro_control.ui", scroll->viewport());
    if (!layout) {
        // If the layout cannot be loaded, only the scroll area made so far is removed and the host
        // stays empty.
        delete scroll;
        return;
    }
    AppLanguage().Translate(layout);
    editor_ = new CMacroControlUI(
        layout, [](const QString& id) { return AppLanguage().Text(id); }, scroll->viewport());
    scroll->setWidget(editor_);
    // The slot gets a layout if it has none, with zero margins so the scroll area fills it.
    if (!slot->layout())
        new QVBoxLayout(slot);
    slot->layout()->setContentsMargins(0, 0, 0, 0);
    slot->layout()->addWidget(scroll);
    editor_->SetFolder(device.ProfileFolder());
    content_ = content;
    // The filter is installed only once the editor exists, because eventFilter relies on editor_
    // and content_.
    content->installEventFilter(this);

    connect(editor_, &CMacroControlUI::macroNamesChanged, this, &MacroEditorHost::NamesChanged);
    connect(editor_, &CMacroControlUI::deleteRequested, this, &MacroEditorHost::Delete);
    connect(editor_, &CMacroControlUI::writeToDeviceRequested, this, [this] {
        // "Write to device" goes through the key editor's save; without a key editor it does
        // nothing.
        if (keys_)
            keys_->SaveToDevice();
    });
    connect(editor_, &CMacroControlUI::recordingChanged, this, &MacroEditorHost::SetRecording);
    connect(editor_, &CMacroControlUI::messageRequested, this, &MacroEditorHost::ShowMessage);
    CMacroControlUI* editor = editor_;
    // The lambdas capture the editor pointer and use the editor as the connection's context, so
    // the connections end with the editor. Captured keys and buttons are forwarded only while it
    // records; a button carries the widget under its global position.
    connect(&AppKeyCapture(), &KeyCapture::keyCaptured, editor_,
            [editor](quint8 scanCode, quint32 flags, bool pressed) {
                if (editor->Recording())
                    editor->OnKey(scanCode, flags, pressed);
            });
    connect(&AppKeyCapture(), &KeyCapture::buttonCaptured, editor_,
            [editor](quint8 button, bool pressed, QPoint globalPos) {
                if (editor->Recording())
                    editor->OnMouseButton(button, pressed, QApplication::widgetAt(globalPos));
            });
}

MacroEditorHost::~MacroEditorHost() {
    // A page that goes while recording gives back the capture and the device list.
    if (recording_) {
        AppKeyCapture().Record(false);
        if (deviceList_)
            deviceList_->setEnabled(true);
    }
}

bool MacroEditorHost::event(QEvent* event) {
    // Events that HandleUiCall takes are not passed on to QObject::event.
    return HandleUiCall(event) || QObject::event(event);
}

// The page going out of sight (its device left, or another page came to the
// front) ends a recording: its stop button could not be reached any more.
bool MacroEditorHost::eventFilter(QObject* watched, QEvent* event) {
    // Only hides Qt makes itself count: spontaneous ones from the window system, such as
    // minimising, do not stop the recording.
    if (watched == content_ && event->type() == QEvent::Hide && !event->spontaneous() && editor_ &&
        editor_->Recording())
        editor_->StopRecording();
    return QObject::eventFilter(watched, event);
}

bool MacroEditorHost::HandleNotify(const QString& type, const QString& name) {
    // Without an editor no notification is handled.
    return editor_ && editor_->HandleNotify(type, name);
}

void MacroEditorHost::ShowLibraryNames(const std::vector<std::string>& names) {
    if (!editor_ || editor_->Recording())
        return;
    std::vector<std::string> shown;
    // Names are compared in order, and the editor reloads only when they differ; while recording
    // it is never refreshed.
    for (const MacroEntry& e : editor_->Model().Macros())
        shown.push_back(e.name);
    if (shown != names)
        editor_->Refresh();
}

void MacroEditorHost::Retranslate() {
    if (editor_)
        editor_->Retranslate();
}

// The key editor's list follows at once; the page's labels follow the
// snapshot, which reads the names again.
void MacroEditorHost::NamesChanged() {
    std::vector<std::string> names;
    for (const MacroEntry& e : editor_->Model().Macros())
        names.push_back(e.name);
    if (keys_)
        keys_->SetMacroNames(names);
    CZentrelUSBDevice* device = &device_;
    DeviceHub* hub = &hub_;
    // The snapshot is published on the device's queue, not on this thread.
    hub_.Post(device, [device, hub] { hub->PublishSnapshot(device); });
}

// "macro_btn_name_sub": both questions on this thread, then the delete with
// its key fix-up in every profile on the device's queue.
void MacroEditorHost::Delete(int index) {
    QWidget* owner = editor_->window();
    // An answer other than 1 (OK) cancels. The second question is asked only when a key of the
    // current profile uses the macro.
    if (ShowMessageWindow(owner, {}, "message_text_4", 96, true, kMessageOkCancel) != 1)
        return;
    if (keysUse_ && keysUse_(index) &&
        ShowMessageWindow(owner, {}, kMessageMacroInUse, 96, true, kMessageOkCancel) != 1)
        return;
    CZentrelUSBDevice* device = &device_;
    DeviceHub* hub = &hub_;
    MacroEditorHost* host = this;
    // The erase callback is copied into the task. The host is touched only inside RunOnUi, back on
    // the UI thread.
    const DeleteMacro erase = erase_;
    hub_.Post(
        device,
        [device, hub, host, erase, index] {
            KeyDataResult sent;
            // The erase callback fills `sent`; both `sent` and the outcome are copied into the UI
            // call by value.
            const MacroDeleteOutcome out = erase(*device, index, ListedProfiles(*device), &sent);
            hub->PublishSnapshot(device);
            RunOnUi(host, [host, out, sent] {
                const bool deleted = out.result == MacroDeleteResult::kDeleted;
                // After a delete the editor shows its after-delete state, otherwise it reloads.
                // Either way the key editor gets the editor's current names.
                if (deleted)
                    host->editor_->ShowAfterDelete();
                else
                    host->editor_->Refresh();
                std::vector<std::string> names;
                for (const MacroEntry& e : host->editor_->Model().Macros())
                    names.push_back(e.name);
                if (host->keys_)
                    host->keys_->SetMacroNames(names);
                // A cancelled delete shows no failure message.
                if (!deleted && out.result != MacroDeleteResult::kCancelled)
                    host->ShowMessage("macro_write_failed", 0, false);
                if (deleted && out.currentChanged) {
                    // A key data message appears only when the delete changed the current
                    // profile's keys; an empty id means none is shown.
                    const KeyDataMessage m = MessageForKeyData(sent.r, KeyDataPath::kEdit, 0);
                    if (!m.id.empty())
                        host->ShowMessage(QString::fromStdString(m.id), m.value, m.hasValue);
                }
                // The key data result is reported only when the current keys changed, otherwise 0.
                emit host->macroDeleted(static_cast<int>(out.result),
                                        out.currentChanged ? sent.r : 0);
            });
        },
        "macro delete");
}

void MacroEditorHost::ShowMessage(const QString& id, int value, bool hasValue) {
    // The text is a format with one %d, filled and shown as it is.
    QString text = AppLanguage().Text(id);
    // Every "%d" takes the value: "%d macros" with 3 becomes "3 macros".
    if (hasValue)
        text.replace("%d", QString::number(value));
    emit messageShown(text);
    ShowMessageWindow(editor_ ? editor_->window() : nullptr, {}, text, 96, false, kMessageOk);
}

void MacroEditorHost::SetRecording(bool on) {
    recording_ = on;
    AppKeyCapture().Record(on);
    // The device list is looked up once, by name, in the editor's window; the QPointer goes null
    // if that widget is deleted.
    if (editor_ && !deviceList_)
        deviceList_ = editor_->window()->findChild<QWidget*>("device_select_layout");
    if (deviceList_)
        deviceList_->setEnabled(!on);
    if (profileBar_)
        profileBar_->setEnabled(!on);
    if (keys_ && keys_->Editor())
        keys_->Editor()->SetButtonsEnabled(on);
}
