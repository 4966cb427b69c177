// The panel for the LEDs selected on the device picture: their own overlay
// mode (breathing, static, spectrum, flash, off, or none: the effect shows
// through), brightness, speed and colour, kept in the profile's per-LED list.
// Thin: the page selects the LEDs and posts the list to the device.
#pragma once

#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "profiles/profile_records.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSlider;

class CLedOverlayControlUI : public QWidget {
    Q_OBJECT
  public:
    using TextLookup = std::function<QString(const QString& id)>;
    using ColourPicker = std::function<std::optional<uint32_t>(uint32_t current)>;

    CLedOverlayControlUI(TextLookup text, ColourPicker pickColour, QWidget* parent = nullptr);

    // How many LEDs are selected (the apply button needs one).
    void ShowSelectionCount(size_t count);
    // The item the controls describe (mode kOverlayNone: remove the overlay).
    LightListItem Item() const;
    // Shows an item (the first selected LED's), without notifying.
    void ShowItem(const LightListItem& item);
    void Retranslate();

  signals:
    void applyRequested(const LightListItem& item);
    void selectAllRequested();

  private:
    void UpdateEnabled();
    void ShowColour();

    TextLookup text_;
    ColourPicker pickColour_;
    QLabel* title_ = nullptr;
    QLabel* count_ = nullptr;
    QComboBox* mode_ = nullptr;
    QLabel* brightnessCaption_ = nullptr;
    QSlider* brightness_ = nullptr;
    QLabel* speedCaption_ = nullptr;
    QSlider* speed_ = nullptr;
    QPushButton* colour_ = nullptr;
    QPushButton* all_ = nullptr;
    QPushButton* apply_ = nullptr;
    size_t selected_ = 0;
    uint32_t argb_ = 0xFFFF0000;
};
