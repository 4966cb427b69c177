// CLightControlUI: the lighting panel of a device page. A thin widget over
// LightEditor; its controls come from the layout "light_control.ui" (loaded by
// the page) and reach it as the page's notifications. A page hands it its
// panel type, what the device lists (LightEditorData) and a way to post an
// edit to the device's queue; every change goes there as one apply
// (light state → profile → save → reload → settings written).
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "devices/device_commit.h"
#include "devices/light_apply.h"
#include "devices/light_editor.h"

class CColorPaletteUI;
class CZentrelUSBDevice;
class QAbstractButton;
class QComboBox;
class QLineEdit;
class QSlider;

class CLightControlUI : public QWidget {
    Q_OBJECT
  public:
    using TextLookup = std::function<QString(const QString& id)>;
    // Runs `work` on the device's queue; a newer post of the same field
    // replaces one that has not started.
    using EditPoster = std::function<void(const std::string& field,
                                          std::function<DeviceCommit(CZentrelUSBDevice&)> work)>;
    // Asks the user for a colour starting at `current`; nothing when cancelled.
    using ColourPicker = std::function<std::optional<uint32_t>(uint32_t current)>;

    struct Binding {
        int panelType = kLightPanelOther;
        EditPoster post;
        ColourPicker pickColour;
        QString settingsFile;  // where the "deng_same_mode" choice is kept (ini)
    };

    // Makes the panel's layout as a child of the panel (null when it cannot).
    using ContentMaker = std::function<QWidget*(QWidget* panel)>;

    // content: the panel's layout, taken into this widget.
    CLightControlUI(QWidget* content, TextLookup text, QWidget* parent = nullptr);
    // The layout made in place: a built widget tree moved into the panel
    // would be styled a second time.
    CLightControlUI(const ContentMaker& make, TextLookup text, QWidget* parent = nullptr);

    // Finds the controls; false when one the panel needs is missing (the
    // panel then does nothing).
    bool Bind(Binding binding);
    bool Bound() const { return bound_; }
    LightEditor& Model() { return model_; }
    QWidget* Content() const { return content_; }

    // What the device lists and its light state, read on its queue.
    void ShowData(const LightEditorData& read);
    // The names of the built-in effects again, in the language now chosen.
    void Retranslate();
    void SetEffectList(const std::vector<std::string>& names, const std::vector<bool>& visible,
                       int maxBrightness, int maxSpeed);
    void ShowLightInfo(const LightInfo& light);
    void ShowAudioLight(const AudioLightInfo& audio);
    AudioLightInfo GetAudioLight(bool takeColour);
    // Enables and shows the sub-panels for the model's effect.
    void UpdateLayout();
    // "deng_same_mode" as stored.
    bool SameMode() const;

    // A notification of one of the panel's controls; false when not the panel's.
    bool HandleNotify(const QString& type, const QString& name);

  signals:
    void sameModeChanged(bool on);
    // Another effect was chosen in the effect list (built-in or the user's).
    void effectChosen();

  private:
    template <class T>
    T* Find(const char* name) const;
    void SetEnabled(const char* name, bool on);
    void SetShown(const char* name, bool on);
    void ShowColour(uint32_t argb);
    void ShowAudioColour();
    void Apply();
    void ApplyAudio();
    void PickFromDialog();
    void CommitColourField(const QString& name);
    void CommitAudioField(const QString& name);
    QString ShownEffectName(const std::string& name) const;

    QWidget* content_ = nullptr;
    TextLookup text_;
    Binding binding_;
    LightEditor model_;
    AudioLightInfo audio_;
    bool bound_ = false;
    QComboBox* effects_ = nullptr;
    QSlider* brightness_ = nullptr;
    QSlider* speed_ = nullptr;
    CColorPaletteUI* palette_ = nullptr;
    CColorPaletteUI* audioPalette_ = nullptr;
};
