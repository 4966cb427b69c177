// CColorSelectWnd: the modal colour dialog. A palette, the three component
// fields, twenty preset colours and the user's collection of twenty slots; the
// presets chosen and the collection are kept in "color_option_info.config"
// (profiles/color_option_file.h) as they change. A slot that is chosen takes
// every colour picked while it stays chosen.
#pragma once

#include <QDialog>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "profiles/color_option_file.h"

class CColorPaletteUI;
class QAbstractButton;
class QLineEdit;

class CColorSelectWnd : public QDialog {
    Q_OBJECT
  public:
    using TextLookup = std::function<QString(const QString& id)>;
    // settingsPath: the user's file; defaultPath: the shipped copy.
    CColorSelectWnd(QWidget* owner, TextLookup text, std::string settingsPath,
                    std::string defaultPath);

    void SetColor(uint32_t argb);
    uint32_t GetColor() const { return current_; }
    const ColourOptions& Options() const { return options_; }
    // What a click does (exposed for tests).
    void ChoosePreset(int n);
    void ChooseSlot(int n);
    void PickColour(uint32_t argb);
    // The result of the last write of the settings file (0 or an errno value).
    int LastSaveResult() const { return lastSave_; }

  private:
    void ColourChanged();
    void ShowComponents();
    void ShowSlots();
    void CommitFields();

    TextLookup text_;
    std::string settingsPath_;
    ColourOptions options_;
    uint32_t current_ = 0xFFFFFFFFu;
    int lastSave_ = 0;
    CColorPaletteUI* palette_ = nullptr;
    QWidget* shown_ = nullptr;
    std::array<QLineEdit*, 3> fields_{};
    std::array<QAbstractButton*, kColourSlots> presets_{};
    std::array<QAbstractButton*, kColourSlots> slots_{};
};

// Opens the dialog over `owner` at `current`; the colour chosen, or nothing
// when it was closed.
std::optional<uint32_t> ChooseColour(QWidget* owner, uint32_t current,
                                     const CColorSelectWnd::TextLookup& text,
                                     const std::string& defaultDataFolder);
