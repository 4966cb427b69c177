/*
 * Shows a MusicStyleEditor's set in the controls loaded from "music.ui" and feeds the user's edits
 * back into it. The constructor fills the sliders, name edits and tabs from the set before
 * attaching the NotifyPump. Notify routes clicks, tab selections, slider moves and finished name
 * edits to the editor and redraws from what the editor returns. Names pass through ShownName and
 * StoredName, so a row still holding its shipped default shows the translated default while the
 * set keeps the shipped text.
 */
#include "shell/music_wnd.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

#include "editors/audio_record.h"
#include "shell/language.h"
#include "shell/skin.h"

namespace {

constexpr const char* kSliders[3] = {"audio_r_slider", "audio_g_slider", "audio_b_slider"};
constexpr const char* kValues[3] = {"audio_r_value", "audio_g_value", "audio_b_value"};
// Each band takes this many bars of the display (25 bands over 150 bars).
constexpr std::size_t kBarsPerBand = 6;
// A band level of 2000, the loudest the keyboard tells apart, fills the height.
constexpr uint32_t kLevelScale = 4;

QString TabName(int k) {
    return QString("audio_select_tab%1").arg(k + 1);
}
QString EditName(int k) {
    return QString("audio_edit_name%1").arg(k + 1);
}
// The row of "audio_select_tabK" / "audio_edit_nameK" (0-3), -1 for another name.
int RowOf(const QString& name, const QString& prefix) {
    // "audio_select_tab3" has one character after the prefix and its digit 3 gives row 2;
    // "audio_select_tab12" fails the length check, and "audio_select_tab0" or a non-digit suffix
    // gives k below zero, so both return -1.
    if (!name.startsWith(prefix) || name.size() != prefix.size() + 1)
        return -1;
    const int k = name.back().digitValue() - 1;
    return k >= 0 && k < kAudioStyleCount ? k : -1;
}

}  // namespace

std::array<std::string, 4> MusicDefaultNames() {
    const char* ids[4] = {"music_style_default_1", "music_style_default_2", "music_style_default_3",
                          "music_style_default_4"};
    std::array<std::string, 4> names = MusicStyleEditor::ShippedDefaultNames();
    for (std::size_t k = 0; k < 4; ++k) {
        const QString text = Tr(ids[k]);
        // Empty text, or Tr returning the id itself, means no translation, so that row keeps the
        // shipped name.
        if (!text.isEmpty() && text != ids[k])
            names[k] = text.toStdString();
    }
    return names;
}

namespace {

// The shipped file names the four styles in Chinese; a name that is still
// the shipped default of its row is shown in the language of the window, and
// a field that shows it unchanged keeps the shipped name.
QString ShownName(int row, const std::string& stored) {
    const auto k = static_cast<std::size_t>(row);
    if (k < 4 && stored == MusicStyleEditor::ShippedDefaultNames()[k])
        return QString::fromStdString(MusicDefaultNames()[k]);
    return QString::fromStdString(stored);
}

std::string StoredName(int row, const QString& shown) {
    const auto k = static_cast<std::size_t>(row);
    // This reverses ShownName: a field showing the translated default is stored as the shipped
    // name, so an untouched default survives a round trip unchanged.
    if (k < 4 && shown.toStdString() == MusicDefaultNames()[k])
        return MusicStyleEditor::ShippedDefaultNames()[k];
    return shown.toStdString();
}

}  // namespace

MusicWnd::MusicWnd(QWidget* owner, const AudioStyleSet& set)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint),
      editor_(set, MusicStyleEditor::ShippedDefaultNames()) {
    setObjectName("MusicWnd");
    setWindowTitle("  ");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    content_ = LoadLayout("music.ui", this);
    if (!content_)
        content_ = new QWidget(this);
    layout->addWidget(content_);
    AppLanguage().Translate(content_);
    // Ranges are set first because setValue clamps to the slider's current range.
    for (const char* name : kSliders)
        if (auto* s = FindControl<QSlider>(content_, name))
            s->setRange(0, kAudioColourMax);
    for (int k = 0; k < kAudioStyleCount; ++k)
        if (auto* e = FindControl<QLineEdit>(content_, EditName(k)))
            e->setText(ShownName(k, set.names[static_cast<std::size_t>(k)]));
    ShowTabNames();
    // A style outside 0-3 selects no tab and leaves the sliders as they are.
    if (editor_.Tab() >= 0) {
        if (auto* tab = FindControl<QAbstractButton>(content_, TabName(editor_.Tab())))
            tab->setChecked(true);
        ShowStyle();
    }
    // Black bars need a light ground, whatever the skin's colours.
    if (CAudioRecordUI* display = LevelDisplay())
        display->setStyleSheet("background-color: #d8eef5;");
    // The pump is attached after the tab is checked and the sliders are set, so those changes
    // raise no notification into Notify.
    pump_.Attach(content_);
    connect(&pump_, &NotifyPump::notify, this, &MusicWnd::Notify);
    adjustSize();
}

CAudioRecordUI* MusicWnd::LevelDisplay() const {
    return FindControl<CAudioRecordUI>(content_, "audio_level_display");
}

void MusicWnd::ShowBandLevels(const std::array<uint32_t, 25>& levels) {
    CAudioRecordUI* display = LevelDisplay();
    if (!display)
        return;
    std::array<int32_t, CAudioRecordUI::kLevelCount> bars{};
    // Each band fills kBarsPerBand adjacent bars, so band 2 writes bars 12 to 17. A level is
    // clamped to kFullLevel / kLevelScale before it is multiplied, so no bar exceeds kFullLevel.
    for (std::size_t band = 0; band < levels.size(); ++band)
        for (std::size_t i = 0; i < kBarsPerBand; ++i)
            bars[band * kBarsPerBand + i] = static_cast<int32_t>(
                std::min<uint32_t>(levels[band], CAudioRecordUI::kFullLevel / kLevelScale) *
                kLevelScale);
    display->SetLevels(bars);
}

void MusicWnd::ShowStyle() {
    for (int c = 0; c < 3; ++c) {
        const int level = editor_.Level(static_cast<AudioChannel>(c));
        if (auto* s = FindControl<QSlider>(content_, kSliders[c])) {
            // The blocker stops setValue from raising valuechanged through the pump, which would
            // feed the level back into the editor.
            const QSignalBlocker block(s);
            s->setValue(level);
        }
        if (auto* l = FindControl<QLabel>(content_, kValues[c]))
            l->setText(QString::number(level));
    }
}

// The tabs are labelled with the styles' names.
void MusicWnd::ShowTabNames() {
    for (int k = 0; k < kAudioStyleCount; ++k) {
        const std::string& name = editor_.Set().names[static_cast<std::size_t>(k)];
        if (auto* tab = FindControl<QAbstractButton>(content_, TabName(k)))
            tab->setText(name.empty() ? QString::number(k + 1) : ShownName(k, name));
    }
}

void MusicWnd::Notify(const Notification& n) {
    if (n.type == "click" && (n.name == "okbtn" || n.name == "closebtn")) {
        // done ends the dialog with this result; MusicLighting takes the set only for 1.
        done(n.name == "okbtn" ? 1 : 0);
        return;
    }
    if (n.type == "selectchanged") {
        // The sliders are redrawn only when SelectTab returns true.
        if (const int k = RowOf(n.name, "audio_select_tab"); k >= 0 && editor_.SelectTab(k))
            ShowStyle();
        return;
    }
    if (n.type == "valuechanged" || n.type == "movevaluechanged") {
        for (int c = 0; c < 3; ++c) {
            if (n.name != kSliders[c])
                continue;
            auto* s = qobject_cast<QSlider*>(n.sender.data());
            if (!s)
                return;
            // The label shows the level SetLevel returns, which may differ from the slider's
            // position; the slider itself is left where it was moved.
            const int level = editor_.SetLevel(static_cast<AudioChannel>(c), s->value());
            if (auto* l = FindControl<QLabel>(content_, kValues[c]))
                l->setText(QString::number(level));
        }
        return;
    }
    if (n.type == "killfocus") {
        const int k = RowOf(n.name, "audio_edit_name");
        auto* e = qobject_cast<QLineEdit*>(n.sender.data());
        if (k < 0 || !e)
            return;
        // The typed text is converted to its stored form and handed to LeaveName. What the editor
        // keeps is converted back for display, the edit is rewritten only when that differs, and
        // then the tabs are relabelled.
        const QString shown = ShownName(k, editor_.LeaveName(k, StoredName(k, e->text())));
        if (e->text() != shown)
            e->setText(shown);
        ShowTabNames();
    }
}

void MusicWnd::LanguageChanged() {
    // After the layout is translated, the name edits and tabs are filled again from the editor's
    // set, so default names appear in the new language.
    AppLanguage().Translate(content_);
    for (int k = 0; k < kAudioStyleCount; ++k)
        if (auto* e = FindControl<QLineEdit>(content_, EditName(k)))
            e->setText(ShownName(k, editor_.Set().names[static_cast<std::size_t>(k)]));
    ShowTabNames();
    update();
}

void MusicWnd::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        LanguageChanged();
}
