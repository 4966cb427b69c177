// The shoot-data editor of the mouse page: the four guns' firing patterns
// edited shot by shot, each gun's recoil curve drawn on its picture page, the
// pattern files imported, exported and restored, and all four written to the
// mouse. A thin widget over ShootEditor; its controls come from the layout
// "shoot_control.ui" (loaded by the page) and reach it as the page's
// notifications.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "devices/shoot_editor.h"

class CRecoilPlotUI;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QStackedWidget;

class CShootControlUI : public QWidget {
    Q_OBJECT
  public:
    // The text of a language id.
    using TextLookup = std::function<QString(const QString& id)>;
    // The file of an import (save false) or export (save true); empty: cancelled.
    using FileChooser = std::function<QString(bool save)>;

    // content: the editor's layout, taken into this widget.
    CShootControlUI(QWidget* content, TextLookup text, QWidget* parent = nullptr);
    ~CShootControlUI() override;

    // Sets the folders, binds the controls, replaces unreadable pattern files
    // by their defaults, selects gun 0 and shot 0. False when a control is
    // missing from the layout (the editor then does nothing).
    bool Bind(const std::string& dataFolder, const std::string& defaultFolder);
    bool Bound() const { return bound_; }
    ShootEditor& Model() { return *model_; }
    CRecoilPlotUI* Plot(int gun) const;
    QWidget* Content() const { return content_; }
    void SetFileChooser(FileChooser chooser) { chooser_ = std::move(chooser); }

    // A notification of one of the editor's controls (type and name as the
    // page's pump raises them); false when it is not the editor's.
    bool HandleNotify(const QString& type, const QString& name);

  signals:
    // The user asked for the four patterns to be written to the mouse.
    void sendRequested();
    // Something to tell the user: a language id, the detail for its %1, and
    // whether it is good news.
    void notice(const QString& id, const QString& detail, bool ok);

  private:
    void SelectGun(int gun);
    void SelectShot(int shot);
    void ShowShot();
    void ShowDirection(QAbstractButton* check, const char* selectedId, const char* clearedId);
    void WriteShot();
    void Redraw(int gun);
    void Import();
    void Export();
    void Reset();
    QString Choose(bool save);

    QWidget* content_ = nullptr;
    TextLookup text_;
    FileChooser chooser_;
    std::unique_ptr<ShootEditor> model_;
    bool bound_ = false;
    std::array<QAbstractButton*, kShootGuns> guns_{};
    std::array<QAbstractButton*, kShotsPerPattern> shots_{};
    std::array<CRecoilPlotUI*, kShootGuns> plots_{};
    QStackedWidget* pages_ = nullptr;
    QLabel* index_ = nullptr;
    QAbstractButton* xCheck_ = nullptr;
    QAbstractButton* yCheck_ = nullptr;
    QLineEdit* xEdit_ = nullptr;
    QLineEdit* yEdit_ = nullptr;
    QLineEdit* delayEdit_ = nullptr;
};
