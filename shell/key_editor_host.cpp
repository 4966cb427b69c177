#include "shell/key_editor_host.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include "devices/key_data.h"
#include "editors/key_set_control.h"
#include "hook/key_capture.h"
#include "link/debug_trace.h"
#include "shell/device_hub.h"
#include "shell/language.h"
#include "shell/message_window.h"
#include "shell/skin.h"
#include "shell/ui_handoff.h"

KeyEditorHost::KeyEditorHost(DeviceHub& hub, CZentrelUSBDevice& device, QWidget* content,
                             int deviceKind, StoreKey store, QObject* parent)
    : QObject(parent), hub_(hub), device_(device), store_(std::move(store)) {
    auto* slot = FindControl<QWidget>(content, "KeySetControlItem");
    if (!slot)
        return;
    // Below the keyboard's picture the room is short: the editor scrolls there.
    // It is made where it stays: a built widget tree moved under another
    // parent is styled again, all of it.
    auto* scroll = new QScrollArea(slot);
    scroll->setObjectName("keyset_scroll");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor_ = new CKeySetControlUI(
        [](QWidget* editor) { return LoadTranslatedLayout("key_set_control.ui", editor); },
        [](const QString& id) { return AppLanguage().Text(id); }, scroll->viewport());
    scroll->setWidget(editor_);
    if (!slot->layout())
        new QVBoxLayout(slot);
    slot->layout()->setContentsMargins(0, 0, 0, 0);
    slot->layout()->addWidget(scroll);
    editor_->Bind(deviceKind);
    connect(editor_, &CKeySetControlUI::applyRequested, this, &KeyEditorHost::Store);
    connect(editor_, &CKeySetControlUI::saveToDeviceRequested, this, &KeyEditorHost::SaveToDevice);
    connect(editor_, &CKeySetControlUI::captureRequested, this, &KeyEditorHost::Capture);
    connect(&AppKeyCapture(), &KeyCapture::keyCaptured, this, &KeyEditorHost::OnKey);
    connect(&AppKeyCapture(), &KeyCapture::sourceChanged, this, &KeyEditorHost::ShowCaptureSource);
    ShowCaptureSource();
}

KeyEditorHost::~KeyEditorHost() {
    if (capturing_)
        AppKeyCapture().Claim(false);
}

// The device queue's results arrive as calls for the UI thread.
bool KeyEditorHost::event(QEvent* event) {
    return HandleUiCall(event) || QObject::event(event);
}

void KeyEditorHost::OpenKey(int key, const KeyEntry& entry, const QString& title) {
    if (!editor_)
        return;
    editor_->SetOpenedKey(key);
    editor_->OpenKey(entry, title);
}

void KeyEditorHost::SetMacroNames(const std::vector<std::string>& names) {
    if (editor_ && names != editor_->Model().MacroNames())
        editor_->SetMacroNames(names);
}

bool KeyEditorHost::HandleNotify(const QString& type, const QString& name) {
    return editor_ && editor_->HandleNotify(type, name);
}

void KeyEditorHost::Retranslate() {
    if (editor_)
        editor_->Retranslate();
    ShowCaptureSource();
}

// ApplyKeyEdit: the entry stored at the key and the key list saved, on the
// device's queue; the snapshot that follows relabels the page's keys.
void KeyEditorHost::Store(int key, const KeyEntry& entry) {
    editedKey_ = key;
    editedDefault_ = entry.defaultAssignment;
    CZentrelUSBDevice* device = &device_;
    DeviceHub* hub = &hub_;
    KeyEditorHost* host = this;  // the pages outlive the device work
    const StoreKey store = store_;
    const KeyAssignment current = entry.current;
    hub_.Post(
        device,
        [device, hub, host, store, key, current] {
            const int saved = store(*device, static_cast<size_t>(key), current);
            hub->PublishSnapshot(device);
            RunOnUi(host, [host, key, saved] { emit host->keyStored(key, saved); });
        },
        "key " + std::to_string(key));
}

// "Save to device": the macros the keys use and the key table. Macros that do
// not fit give the edited key its default function back, and that is written.
void KeyEditorHost::SaveToDevice() {
    CZentrelUSBDevice* device = &device_;
    DeviceHub* hub = &hub_;
    KeyEditorHost* host = this;
    const StoreKey store = store_;
    const int key = editedKey_;
    const KeyAssignment fallback = editedDefault_;
    hub_.Post(
        device,
        [device, hub, host, store, key, fallback] {
            const KeyDataResult data = device->SendKeyData();
            bool restored = false;
            if (data.r > 0 && key >= 0) {
                restored = store(*device, static_cast<size_t>(key), fallback) == 0;
                device->SendKeyAssignments();
            }
            hub->PublishSnapshot(device);
            const KeyDataMessage m = MessageForKeyData(data.r, KeyDataPath::kEdit, 0);
            RunOnUi(host, [host, data, m, key, fallback, restored] {
                QString text;
                if (!m.id.empty()) {
                    // The text is a format with one %d, filled and shown as it is.
                    text = AppLanguage().Text(QString::fromStdString(m.id));
                    if (m.hasValue)
                        text.replace("%d", QString::number(m.value));
                }
                if (restored && host->editor_ && host->editor_->OpenedKey() == key) {
                    KeyEntry entry{fallback, fallback};
                    host->editor_->Model().SetCurrent(fallback);
                    host->editor_->OpenKey(entry, QString());
                }
                emit host->keyDataSent(data.r, text);
                if (!text.isEmpty())
                    ShowMessageWindow(host->editor_ ? host->editor_->window() : nullptr, {}, text,
                                      96, false, kMessageOk);
            });
        },
        "key data");
}

void KeyEditorHost::Capture(bool on) {
    if (capturing_ == on)
        return;
    capturing_ = on;
    AppKeyCapture().Claim(on);
}

void KeyEditorHost::OnKey(quint8 scanCode, quint32 flags, bool pressed) {
    // Press and release give the same record: the press is enough.
    if (!capturing_ || !pressed || !editor_)
        return;
    editor_->OnKeyCaptured(scanCode, flags);
}

void KeyEditorHost::ShowCaptureSource() {
    if (!editor_)
        return;
    const char* id = "key_capture_howto";
    if (AppKeyCapture().ActiveSource() == KeyCaptureSource::kSystem)
        id = "key_capture_system";
    else if (AppKeyCapture().SystemAccess())
        id = "key_capture_system_ready";
    editor_->ShowCaptureSource(AppLanguage().Text(id));
}
