// The user's own lighting effects under the lighting panel: create, rename
// and delete the effect chosen in the effect list, and edit an effect's steps
// (mode, brightness, speed, direction, colour, time) until saved or
// cancelled. A thin widget over CustomEffectEditor; its controls come from
// the layout "custom_effect_control.ui". The page runs what it asks for on
// the device's queue and shows the result.
#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "devices/custom_effect_editor.h"

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSlider;
class QSpinBox;

class CCustomEffectControlUI : public QWidget {
    Q_OBJECT
  public:
    using TextLookup = std::function<QString(const QString& id)>;
    using ColourPicker = std::function<std::optional<uint32_t>(uint32_t current)>;

    // content: the layout, taken into this widget.
    CCustomEffectControlUI(QWidget* content, TextLookup text, ColourPicker pickColour,
                           QWidget* parent = nullptr);
    bool Bound() const { return bound_; }
    const CustomEffectEditor& Model() const { return model_; }

    // The user's effects and the one the effect list has chosen (-1: none).
    void ShowEffects(const std::vector<std::string>& names, int chosen);
    // Edits the steps of effect `effect`.
    void BeginEdit(int effect, std::vector<EffectStep> steps);
    void EndEdit();
    // The steps asked to be saved were written.
    void Saved();
    // The name the name field gives a new effect: its text, or the first free
    // "Effect N".
    QString NewName() const;
    void ClearName();
    void Retranslate();

  signals:
    void createRequested(const QString& name);
    void renameRequested(int effect, const QString& name);
    void deleteRequested(int effect);
    void editRequested(int effect);
    void saveRequested(int effect, const std::vector<EffectStep>& steps);

  private:
    template <class T>
    T* Find(const char* name) const;
    void Connect();
    void ShowSteps();
    void ShowSelectedStep();
    void UpdateEnabled();
    QString StepText(size_t index, const EffectStep& step) const;
    void PickStepColour();
    // Runs an edit of the selected step and shows the result.
    template <class F>
    void Edit(F change);

    QWidget* content_ = nullptr;
    TextLookup text_;
    ColourPicker pickColour_;
    CustomEffectEditor model_;
    std::vector<std::string> names_;
    int chosen_ = -1;
    bool bound_ = false;
    QLineEdit* name_ = nullptr;
    QListWidget* steps_ = nullptr;
    QComboBox* mode_ = nullptr;
    QSlider* brightness_ = nullptr;
    QSlider* speed_ = nullptr;
    QAbstractButton* colour_ = nullptr;
    QAbstractButton* multiColour_ = nullptr;
    QAbstractButton* reverse_ = nullptr;
    QSpinBox* time_ = nullptr;
    QLabel* title_ = nullptr;
};
