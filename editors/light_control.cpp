/*
 * Drives the lighting panel of a device page. Bind looks up the layout's controls by object name
 * and adds colour palette fields. ShowData and the Show methods copy the device's lists and light
 * state into the controls with their signals blocked. HandleNotify turns the page's notifications
 * for those controls into edits of the LightEditor model or of the kept audio state. An edit that
 * changes something is posted through the binding as a closure holding a copy of the state, so the
 * device work runs later on its queue. HandleNotify refuses everything until Bind has found the
 * controls it needs.
 */
#include "editors/light_control.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QRegularExpressionValidator>
#include <QSettings>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <utility>

#include "editors/color_palette.h"
#include "editors/color_presets.h"

namespace {

// Key in the binding's ini file under which the same-mode box is kept; SameMode reads it, and
// toggling the box writes it.
constexpr char kSameModeKey[] = "LIGHT_SAME_MODE";
// Audio mode index for which ShowAudioLight disables both audio colour panels.
constexpr int kAudioModeWithoutColours = 3;

// Keeps only the RGB part, padded to six lower-case hex digits: 0xFFFF0000 gives
// "background-color: #ff0000;".
QString Css(uint32_t argb) {
    return QString("background-color: #%1;").arg(argb & 0xFFFFFF, 6, 16, QChar('0'));
}

// Sets a field from a number with its signals blocked; a null field is skipped, since each caller
// passes a name lookup that may find nothing.
void SetText(QLineEdit* edit, int value) {
    if (!edit)
        return;
    QSignalBlocker block(edit);
    edit->setText(QString::number(value));
}

// Checks or clears a button with its signals blocked, so showing a state is not taken as the
// user's choice; a null button is skipped.
void SetCheck(QAbstractButton* b, bool on) {
    if (!b)
        return;
    QSignalBlocker block(b);
    b->setChecked(on);
}

// "prefix" + n → n, or -1.
int IndexAfter(const QString& name, const char* prefix) {
    // Example: IndexAfter("color_option_12", "color_option_") gives 12; another prefix, an empty
    // rest or a rest that is not a number gives -1.
    if (!name.startsWith(prefix))
        return -1;
    bool ok = false;
    const int n = name.mid(static_cast<int>(qstrlen(prefix))).toInt(&ok);
    return ok ? n : -1;
}

}  // namespace

// Reparents content into this panel and fills the panel with it, with no margins; a null content
// leaves the panel empty.
CLightControlUI::CLightControlUI(QWidget* content, TextLookup text, QWidget* parent)
    : QWidget(parent), content_(content), text_(std::move(text)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (content_) {
        content_->setParent(this);
        layout->addWidget(content_);
    }
}

// Delegates with no content so the vertical layout exists, then lets make build the content with
// this panel as parent; layout() is that layout. An empty maker or a null result leaves content_
// null, and every lookup then finds nothing.
CLightControlUI::CLightControlUI(const ContentMaker& make, TextLookup text, QWidget* parent)
    : CLightControlUI(static_cast<QWidget*>(nullptr), std::move(text), parent) {
    content_ = make ? make(this) : nullptr;
    if (content_)
        layout()->addWidget(content_);
}

// The content itself is checked first because findChild searches only its descendants; a control
// of another type gives null.
template <class T>
T* CLightControlUI::Find(const char* name) const {
    if (!content_)
        return nullptr;
    if (content_->objectName() == name)
        return qobject_cast<T*>(content_);
    return content_->findChild<T*>(name);
}

// Stores the binding, resets the model's panel type and same-mode permission, finds the controls
// and builds the palette fields. Each call creates new palette fields and connections. bound_
// needs the effect list, both sliders and the main palette; the audio palette and all other
// controls are optional and looked up again where used.
bool CLightControlUI::Bind(Binding binding) {
    binding_ = std::move(binding);
    model_.SetPanelType(binding_.panelType);
    model_.SetSameModeAllowed(true);
    effects_ = Find<QComboBox>("light_combo_modeSelect");
    brightness_ = Find<QSlider>("deng_light_slider");
    speed_ = Find<QSlider>("deng_speed_slider");
    const std::pair<const char*, CColorPaletteUI**> palettes[] = {
        {"deng_Color_Pallet", &palette_}, {"deng_audioColor_Pallet", &audioPalette_}};
    for (const auto& [name, slot] : palettes) {
        auto* holder = Find<QWidget>(name);
        if (!holder)
            continue;
        // The layout gives the palette's room; the field fills it.
        auto* field = new CColorPaletteUI(holder);
        // Reuses the holder's own layout when it has one, otherwise gives it a vertical layout;
        // margins are cleared so the field fills the holder.
        auto* l = holder->layout() ? holder->layout() : new QVBoxLayout(holder);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(field);
        *slot = field;
    }
    // A palette pick goes into the model, is shown back in every colour control and posted at
    // once.
    if (palette_)
        connect(palette_, &CColorPaletteUI::colorChanged, this, [this](uint32_t argb) {
            model_.PickColour(argb);
            ShowLightInfo(model_.Light());
            Apply();
        });
    if (audioPalette_)
        connect(audioPalette_, &CColorPaletteUI::colorChanged, this, [this](uint32_t argb) {
            SetAudioEditedColour(audio_, argb);
            audio_.sevenColorFlags = 0;
            ShowAudioLight(audio_);
            ApplyAudio();
        });
    // The colour fields accept at most three digits; the text becomes a value only when the field
    // loses focus, in CommitColourField or CommitAudioField.
    for (const char* name : {"deng_edit_R", "deng_edit_G", "deng_edit_B", "deng_audioedit_R",
                             "deng_audioedit_G", "deng_audioedit_B"})
        if (auto* edit = Find<QLineEdit>(name))
            edit->setValidator(
                new QRegularExpressionValidator(QRegularExpression("\\d{0,3}"), edit));
    // A preset button is named by a prefix and its index into kPresetColours; it is painted with
    // that colour and keeps it in presetColour, which the click handler reads back. Missing
    // buttons are skipped.
    for (size_t i = 0; i < kPresetColours.size(); ++i)
        for (const char* prefix : {"color_option_", "audiocolor_option_"}) {
            const QString name = prefix + QString::number(i);
            if (auto* b = content_ ? content_->findChild<QAbstractButton*>(name) : nullptr) {
                b->setStyleSheet(Css(kPresetColours[i]));
                b->setProperty("presetColour", static_cast<uint>(kPresetColours[i]));
            }
        }
    // The box starts from the stored setting.
    if (auto* same = Find<QAbstractButton>("deng_same_mode"))
        SetCheck(same, SameMode());
    // UpdateLayout runs even when binding fails, so the sub-panels that were found still match the
    // model.
    bound_ = effects_ && brightness_ && speed_ && palette_;
    UpdateLayout();
    return bound_;
}

bool CLightControlUI::SameMode() const {
    // False when no settings file was given; otherwise the stored value, false when the key is
    // absent.
    if (binding_.settingsFile.isEmpty())
        return false;
    QSettings settings(binding_.settingsFile, QSettings::IniFormat);
    return settings.value(kSameModeKey, false).toBool();
}

void CLightControlUI::ShowData(const LightEditorData& read) {
    // Compared before SetCustomEffects, which would make the model's list equal to the new one.
    const bool customChanged = read.customNames != model_.CustomNames();
    model_.SetCustomEffects(read.customNames, read.playsCustom);
    model_.ShowCustomItem(read.customItem);
    // Rebuilding clears the combo box, so it is done only when a name list or the visibility
    // changed; both sliders then range up to kLightLevelMax.
    if (customChanged || read.effectNames != model_.EffectNames() ||
        read.visible != model_.Visible())
        SetEffectList(read.effectNames, read.visible, kLightLevelMax, kLightLevelMax);
    ShowLightInfo(read.light);
    ShowAudioLight(read.audio);
}

// The effects the program ships are named in its lighting library in English;
// they are shown in the user's language when the language has the name
// ("light_effect_" and the name in lower case, other characters as "_").
// Any other name is shown as it is.
QString CLightControlUI::ShownEffectName(const std::string& name) const {
    // Example: "Color Wave" gives the id light_effect_color_wave. A run of other characters
    // becomes one underscore; leading ones add none because the id already ends in "_", and
    // trailing ones add none because a gap is written only before the next letter or digit.
    const QString shipped = QString::fromStdString(name);
    if (!text_)
        return shipped;
    QString id = QStringLiteral("light_effect_");
    bool gap = false;
    for (const QChar c : shipped.toLower()) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
        if (plain) {
            if (gap && !id.endsWith(u'_'))
                id += u'_';
            id += c;
        }
        gap = !plain;
    }
    const QString shown = text_(id);
    // A lookup that returns nothing or the id itself means the language has no text, so the
    // shipped name stays.
    return shown.isEmpty() || shown == id ? shipped : shown;
}

void CLightControlUI::Retranslate() {
    if (!effects_)
        return;
    const std::vector<std::string>& names = model_.EffectNames();
    // Renames only the built-in rows, as far as both the model's list and the combo box reach; the
    // tooltip is set to the same text.
    for (size_t i = 0; i < names.size() && static_cast<int>(i) < effects_->count(); ++i) {
        const QString name = ShownEffectName(names[i]);
        effects_->setItemText(static_cast<int>(i), name);
        effects_->setItemData(static_cast<int>(i), name, Qt::ToolTipRole);
    }
}

void CLightControlUI::SetEffectList(const std::vector<std::string>& names,
                                    const std::vector<bool>& visible, int maxBrightness,
                                    int maxSpeed) {
    // The model is updated first because the loop below reads Visible() and SeparatorRow() from
    // it.
    model_.SetEffectList(names, visible, maxBrightness, maxSpeed);
    if (effects_) {
        // Blocked so clearing and refilling does not report an effect choice.
        QSignalBlocker block(effects_);
        effects_->clear();
        auto* view = qobject_cast<QListView*>(effects_->view());
        for (size_t i = 0; i < names.size(); ++i) {
            const QString name = ShownEffectName(names[i]);
            effects_->addItem(name);
            effects_->setItemData(static_cast<int>(i), name, Qt::ToolTipRole);
            // A hidden effect keeps its row, so row i stays effect i; only the list view hides it.
            if (view)
                view->setRowHidden(static_cast<int>(i), !model_.Visible()[i]);
        }
        // The user's own effects after a separator.
        if (model_.SeparatorRow() >= 0)
            effects_->insertSeparator(model_.SeparatorRow());
        // Custom names are appended after the built-ins and the separator.
        for (const std::string& custom : model_.CustomNames()) {
            const QString name = QString::fromStdString(custom);
            effects_->addItem(name);
            effects_->setItemData(effects_->count() - 1, name, Qt::ToolTipRole);
        }
    }
    // Both sliders run from 0 to the given maximum; setRange may clamp the current value, so
    // signals are blocked.
    for (auto [slider, max] : {std::pair{brightness_, maxBrightness}, std::pair{speed_, maxSpeed}})
        if (slider) {
            QSignalBlocker block(slider);
            slider->setRange(0, max);
        }
}

void CLightControlUI::ShowLightInfo(const LightInfo& light) {
    // The model takes the state first; the selected row and the colour come back from it.
    model_.Show(light);
    if (effects_) {
        QSignalBlocker block(effects_);
        // A row past the end of the combo box shows no selection (-1).
        effects_->setCurrentIndex(model_.SelectedRow() < effects_->count() ? model_.SelectedRow()
                                                                           : -1);
    }
    for (auto [slider, value] :
         {std::pair{brightness_, light.light}, std::pair{speed_, light.speed}})
        if (slider) {
            QSignalBlocker block(slider);
            slider->setValue(value);
        }
    SetText(Find<QLineEdit>("deng_edit_R"), light.red);
    SetText(Find<QLineEdit>("deng_edit_G"), light.green);
    SetText(Find<QLineEdit>("deng_edit_B"), light.blue);
    // Palette and preview show the model's colour.
    ShowColour(model_.Argb());
    SetCheck(Find<QAbstractButton>("deng_7color_check"), light.multiColor != 0);
    // The mode and group boxes clamp like the effect list: an index past the end shows no
    // selection.
    if (auto* zzcc = Find<QComboBox>("light_combo_ZZCCmodeSelect")) {
        QSignalBlocker block(zzcc);
        zzcc->setCurrentIndex(light.zzccLedMode < zzcc->count() ? light.zzccLedMode : -1);
    }
    if (auto* custom = Find<QComboBox>("light_combo_custommodeSelect")) {
        QSignalBlocker block(custom);
        custom->setCurrentIndex(light.customGroup < custom->count() ? light.customGroup : -1);
    }
    // The two direction boxes are complementary: left when fx is non-zero, right when it is zero.
    SetCheck(Find<QAbstractButton>("deng_FXL_check"), light.fx != 0);
    SetCheck(Find<QAbstractButton>("deng_FXR_check"), light.fx == 0);
    // The sub-panels follow the effect just shown.
    UpdateLayout();
}

// Shows a colour in the main palette and the preview button, whichever exist.
void CLightControlUI::ShowColour(uint32_t argb) {
    if (palette_)
        palette_->SetSelectColor(argb);
    if (auto* shown = Find<QWidget>("deng_colordp_btn"))
        shown->setStyleSheet(Css(argb));
}

void CLightControlUI::ShowAudioLight(const AudioLightInfo& audio) {
    // Kept as the state that later audio edits change and post.
    audio_ = audio;
    if (auto* mode = Find<QComboBox>("light_combo_audiomodeSelect")) {
        QSignalBlocker block(mode);
        mode->setCurrentIndex(audio.audioMode < mode->count() ? audio.audioMode : -1);
    }
    // A non-zero colour type checks the foreground box; the seven-colour box shows checked only
    // together with foreground.
    SetCheck(Find<QAbstractButton>("audio_FgColor_check"), audio.colorTypeFlags != 0);
    SetCheck(Find<QAbstractButton>("audio_BkColor_check"), audio.colorTypeFlags == 0);
    SetCheck(Find<QAbstractButton>("deng_7audiocolor_check"),
             audio.colorTypeFlags != 0 && audio.sevenColorFlags != 0);
    ShowAudioColour();
    // Only kAudioModeWithoutColours disables the audio colour panels; each other mode enables
    // them.
    const bool colours = audio.audioMode != kAudioModeWithoutColours;
    SetEnabled("light_audiocolor_layout", colours);
    SetEnabled("audiocolorpallet_layout", colours);
}

void CLightControlUI::ShowAudioColour() {
    // The edited colour is split into channels: 0xFF102030 fills R, G and B with 16, 32 and 48.
    const uint32_t argb = AudioEditedArgb(audio_);
    SetText(Find<QLineEdit>("deng_audioedit_R"), static_cast<int>(argb >> 16 & 0xFF));
    SetText(Find<QLineEdit>("deng_audioedit_G"), static_cast<int>(argb >> 8 & 0xFF));
    SetText(Find<QLineEdit>("deng_audioedit_B"), static_cast<int>(argb & 0xFF));
    if (audioPalette_)
        audioPalette_->SetSelectColor(argb);
    if (auto* shown = Find<QWidget>("deng_audiocolordp_btn"))
        shown->setStyleSheet(Css(argb));
}

AudioLightInfo CLightControlUI::GetAudioLight(bool takeColour) {
    // Reads the boxes back into audio_; a missing box counts as unchecked, giving seven-colour 0
    // and colour type 1.
    auto* seven = Find<QAbstractButton>("deng_7audiocolor_check");
    auto* background = Find<QAbstractButton>("audio_BkColor_check");
    audio_.sevenColorFlags = seven && seven->isChecked() ? 1 : 0;
    audio_.colorTypeFlags = background && background->isChecked() ? 0 : 1;
    // takeColour only refreshes the colour controls; the returned state is audio_ either way.
    if (takeColour) {
        ShowAudioColour();
    }
    return audio_;
}

void CLightControlUI::SetEnabled(const char* name, bool on) {
    if (auto* w = Find<QWidget>(name))
        w->setEnabled(on);
}

void CLightControlUI::SetShown(const char* name, bool on) {
    if (auto* w = Find<QWidget>(name))
        w->setVisible(on);
}

void CLightControlUI::UpdateLayout() {
    // Each named sub-panel takes its enabled and shown state from the model's layout; names
    // missing from the content are skipped by SetEnabled and SetShown.
    const LightLayout l = model_.Layout();
    const std::pair<const char*, const PanelState*> panels[] = {
        {"lighteffect_layout", &l.effect},    {"deng_7color_check", &l.multiColour},
        {"deng_color_layout", &l.colour},     {"colorpallet_layout", &l.palette},
        {"deng_light_layout", &l.brightness}, {"deng_speed_layout", &l.speed},
        {"deng_fx_layout", &l.direction}};
    for (const auto& [name, state] : panels) {
        SetEnabled(name, state->enabled);
        SetShown(name, state->shown);
    }
    SetShown("deng_same_mode", l.sameMode);
    const bool keyboard = model_.PanelType() == kLightPanelKeyboard;
    SetShown("lightcustom_layout", l.customShown);
    SetShown("light_combo_ZZCCmodeSelectLayout", l.zzccShown);
    SetShown("light_combo_AudiomodeSelectLayout", l.audioModeShown);
    SetEnabled("light_color_layout", l.colourLayoutEnabled);
    if (auto* tabs = Find<QStackedWidget>("light_color_tablayout")) {
        // Only keyboard panels switch the colour stack to the model's page; other panels always
        // show page 0.
        tabs->setCurrentIndex(keyboard ? l.colourTabPage : 0);
        // Only the page shown sets the panel's width (a stack asks for the
        // widest of its pages): the music colours must not widen the colour
        // page past a narrow window.
        for (int i = 0; i < tabs->count(); ++i)
            tabs->widget(i)->setSizePolicy(
                i == tabs->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                i == tabs->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored);
        tabs->updateGeometry();
    }
    const std::pair<const char*, const std::string*> labels[] = {
        {"deng_FXL_check", &l.leftLabelId}, {"deng_FXR_check", &l.rightLabelId}};
    // A direction label is set only when the model gives an id; the id is kept as langId, and the
    // text is looked up when a lookup exists.
    for (const auto& [name, id] : labels) {
        auto* b = Find<QAbstractButton>(name);
        if (!b || id->empty())
            continue;
        b->setProperty("langId", QString::fromStdString(*id));
        if (text_)
            b->setText(text_(QString::fromStdString(*id)));
    }
}

void CLightControlUI::Apply() {
    // Without a poster the edit stays in the model only.
    if (!binding_.post)
        return;
    // Copied into the closure so the queued work sends this state even if the model changes before
    // it runs.
    const LightInfo light = model_.Light();
    const int customItem = model_.CustomItem();
    binding_.post("light", [light, customItem](CZentrelUSBDevice& d) {
        return ApplyLightInfo(d, light, customItem);
    });
}

void CLightControlUI::ApplyAudio() {
    if (!binding_.post)
        return;
    const AudioLightInfo audio = audio_;
    // Posted under its own field name, so light and audio posts do not replace each other.
    binding_.post("audio light",
                  [audio](CZentrelUSBDevice& d) { return ApplyAudioLight(d, audio); });
}

void CLightControlUI::PickFromDialog() {
    if (!binding_.pickColour)
        return;
    // Starts from the model's colour; a cancelled dialog changes nothing.
    const std::optional<uint32_t> picked = binding_.pickColour(model_.Argb());
    if (!picked)
        return;
    model_.PickColour(*picked);
    ShowLightInfo(model_.Light());
    Apply();
}

void CLightControlUI::CommitColourField(const QString& name) {
    auto* edit = content_->findChild<QLineEdit*>(name);
    if (!edit)
        return;
    // Only the last letter picks the channel; any name not ending in R or G counts as blue.
    const ColourChannel channel = name.endsWith('R')   ? ColourChannel::Red
                                  : name.endsWith('G') ? ColourChannel::Green
                                                       : ColourChannel::Blue;
    // Snapshot so a commit that leaves the light as it was posts nothing.
    const LightInfo before = model_.Light();
    const ColourField f = model_.CommitColourText(channel, edit->text().toStdString());
    {
        QSignalBlocker block(edit);
        // The field is rewritten with the text the model settled on.
        edit->setText(QString::fromStdString(f.shown));
    }
    // A typed colour clears the seven-colour box in the view.
    SetCheck(Find<QAbstractButton>("deng_7color_check"), false);
    ShowColour(model_.Argb());
    if (model_.Light() != before)
        Apply();
}

void CLightControlUI::CommitAudioField(const QString& name) {
    auto* edit = content_->findChild<QLineEdit*>(name);
    if (!edit)
        return;
    // The audio field is read directly, not through the model.
    const ColourField f = ReadColourField(edit->text().toStdString());
    {
        QSignalBlocker block(edit);
        edit->setText(QString::fromStdString(f.shown));
    }
    uint32_t argb = AudioEditedArgb(audio_);
    // Example: a name ending in G gives shift 8; 0xFF102030 with value 0x80 becomes 0xFF108030,
    // alpha and the other channels kept.
    const int shift = name.endsWith('R') ? 16 : name.endsWith('G') ? 8 : 0;
    argb = (argb & ~(0xFFu << shift)) | static_cast<uint32_t>(f.value) << shift;
    SetAudioEditedColour(audio_, argb);
    ShowAudioColour();
    ApplyAudio();
}

bool CLightControlUI::HandleNotify(const QString& type, const QString& name) {
    // Every notification is refused until Bind has found the required controls.
    if (!bound_)
        return false;
    // The control may be any descendant or the content itself.
    auto* control = content_->findChild<QWidget*>(name);
    if (!control && content_->objectName() != name)
        return false;
    auto checked = [control] {
        auto* b = qobject_cast<QAbstractButton*>(control);
        return b && b->isChecked();
    };
    if (type == "itemselect") {
        auto* combo = qobject_cast<QComboBox*>(control);
        if (!combo)
            return false;
        const int item = combo->currentIndex();
        // The effect list acts only when the model accepts the row; the layout is redrawn, the
        // state posted and effectChosen emitted.
        if (name == "light_combo_modeSelect") {
            if (model_.SelectRow(item)) {
                UpdateLayout();
                Apply();
                emit effectChosen();
            }
        } else if (name == "light_combo_ZZCCmodeSelect") {
            if (model_.SetZzccMode(item))
                Apply();
        } else if (name == "light_combo_custommodeSelect") {
            if (model_.SetCustomGroup(item))
                Apply();
        } else if (name == "light_combo_audiomodeSelect") {
            // An audio mode outside 0 to kAudioModes - 1 is claimed but changes nothing.
            if (item < 0 || item >= kAudioModes)
                return true;
            audio_.audioMode = static_cast<uint8_t>(item);
            ShowAudioLight(audio_);
            ApplyAudio();
        } else {
            return false;
        }
        return true;
    }
    if (type == "valuechanged") {
        // Only valuechanged posts, and only when the model reports a change; movevaluechanged for
        // the same sliders is claimed without posting.
        if (name == "deng_light_slider" && model_.SetBrightness(brightness_->value()))
            Apply();
        else if (name == "deng_speed_slider" && model_.SetSpeed(speed_->value()))
            Apply();
        return name == "deng_light_slider" || name == "deng_speed_slider";
    }
    if (type == "movevaluechanged")
        return name == "deng_light_slider" || name == "deng_speed_slider";
    if (type == "killfocus") {
        // The main colour fields commit through the model, the audio ones through audio_.
        if (name == "deng_edit_R" || name == "deng_edit_G" || name == "deng_edit_B")
            CommitColourField(name);
        else if (name.startsWith("deng_audioedit_"))
            CommitAudioField(name);
        else
            return false;
        return true;
    }
    if (type == "selectchanged") {
        if (name == "deng_7color_check") {
            model_.SetMultiColour(checked());
            Apply();
        } else if (name == "deng_FXL_check" || name == "deng_FXR_check") {
            if (!checked())
                return true;  // the other option's selection does the work
            model_.SetDirectionLeft(name == "deng_FXL_check");
            Apply();
        } else if (name == "deng_same_mode") {
            // The choice is stored when a settings file is set and announced through
            // sameModeChanged in either case.
            if (!binding_.settingsFile.isEmpty()) {
                QSettings settings(binding_.settingsFile, QSettings::IniFormat);
                settings.setValue(kSameModeKey, checked());
            }
            emit sameModeChanged(checked());
        } else if (name == "audio_BkColor_check" || name == "audio_FgColor_check") {
            // As with the direction pair, only the box that became checked acts.
            if (!checked())
                return true;
            audio_.colorTypeFlags = name == "audio_FgColor_check" ? 1 : 0;
            ShowAudioLight(audio_);
            ApplyAudio();
        } else if (name == "deng_7audiocolor_check") {
            // Seven-colour audio is posted without redrawing the audio controls.
            audio_.sevenColorFlags = checked() ? 1 : 0;
            ApplyAudio();
        } else {
            return false;
        }
        return true;
    }
    if (type == "click") {
        // The preview button opens the colour dialog; other clicks count only for preset buttons
        // that Bind tagged with a colour.
        if (name == "deng_colordp_btn") {
            PickFromDialog();
            return true;
        }
        const bool audioPreset = name.startsWith("audiocolor_option_");
        // The prefix decides whether the preset goes to the audio state or the main light.
        const int preset = IndexAfter(name, audioPreset ? "audiocolor_option_" : "color_option_");
        if (preset < 0 || !control->property("presetColour").isValid())
            return false;
        const uint32_t argb = control->property("presetColour").toUInt();
        if (audioPreset) {
            SetAudioEditedColour(audio_, argb);
            ShowAudioLight(audio_);
            ApplyAudio();
        } else {
            model_.PickColour(argb);
            ShowLightInfo(model_.Light());
            Apply();
        }
        return true;
    }
    return false;
}
