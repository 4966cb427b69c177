/*
 * Connects controls found by object name in a loaded layout to a ShootEditor model. Bind looks
 * them up and puts a recoil plot on each gun's page. HandleNotify dispatches the page's selection,
 * click and focus-loss notifications. Each edit, import, export and reset goes to the model, and
 * the fields and plots are then read back from it, so the controls show what the model accepted.
 * Nothing responds until Bind has found every control. Failures come out as notice signals
 * carrying a strerror text or the model's reason.
 */
#include "editors/shoot_control.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cerrno>
#include <cstring>

#include "editors/recoil_plot.h"

namespace {

const char kShootFilter[] = "Shoot Files(*.shoot)";

template <class T>
T* Find(QWidget* root, const QString& name) {
    // Unlike findChild alone, this also matches the root itself; it gives null for a null root or
    // a widget of another type.
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return qobject_cast<T*>(root);
    return root->findChild<T*>(name);
}

// The index after the last underscore of a name with this prefix; -1 else.
int IndexOf(const QString& name, const QString& prefix) {
    // For example "bullet_op_12" with prefix "bullet_op_" gives 12, while "bullet_op_x" and
    // "bullet_op_-1" give -1.
    if (!name.startsWith(prefix))
        return -1;
    bool ok = false;
    const int n = name.mid(prefix.size()).toInt(&ok);
    return ok && n >= 0 ? n : -1;
}

// A field that holds no number reads as 0; a number too long for an int reads
// as one the range check refuses.
int FieldValue(const QLineEdit* edit) {
    bool ok = false;
    const qlonglong v = edit->text().trimmed().toLongLong(&ok);
    if (!ok)
        return edit->text().trimmed().isEmpty() ? 0 : -1;
    return v > 0x7FFFFFFF ? -1 : static_cast<int>(v);
}

void Check(QAbstractButton* b, bool on) {
    // Blocking signals sets the check state without the button emitting toggled for it.
    QSignalBlocker block(b);
    b->setChecked(on);
}

}  // namespace

CShootControlUI::CShootControlUI(QWidget* content, TextLookup text, QWidget* parent)
    : QWidget(parent), content_(content), text_(std::move(text)) {
    setObjectName("ShootControlItem_editor");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A null content gets an empty placeholder, so content_ is never null afterwards; Bind then
    // finds no controls in it and returns false.
    if (!content_)
        content_ = new QWidget(this);
    layout->addWidget(content_);
}

CShootControlUI::~CShootControlUI() = default;

CRecoilPlotUI* CShootControlUI::Plot(int gun) const {
    // Any gun outside 0 to kShootGuns-1 gives null, as does a gun whose picture page was not
    // found.
    return gun >= 0 && gun < kShootGuns ? plots_[static_cast<size_t>(gun)] : nullptr;
}

bool CShootControlUI::Bind(const std::string& dataFolder, const std::string& defaultFolder) {
    // Each call builds a fresh model; plots made by an earlier call are kept and reused.
    model_ = std::make_unique<ShootEditor>(dataFolder, defaultFolder);
    bool all = true;
    for (int g = 0; g < kShootGuns; ++g) {
        auto& gun = guns_[static_cast<size_t>(g)];
        gun = Find<QAbstractButton>(content_, QString("shoot_gun_op_%1").arg(g));
        QWidget* page = Find<QWidget>(content_, QString("shoot_image_%1").arg(g));
        all = all && gun && page;
        // The plot check keeps a repeated Bind from adding a second plot to the same page; a page
        // without a layout gets a vertical one.
        if (page && !plots_[static_cast<size_t>(g)]) {
            auto* plot = new CRecoilPlotUI(page);
            auto* pageLayout = page->layout() ? page->layout() : new QVBoxLayout(page);
            pageLayout->setContentsMargins(0, 0, 0, 0);
            pageLayout->addWidget(plot);
            plots_[static_cast<size_t>(g)] = plot;
        }
    }
    for (int s = 0; s < kShotsPerPattern; ++s) {
        auto& shot = shots_[static_cast<size_t>(s)];
        shot = Find<QAbstractButton>(content_, QString("bullet_op_%1").arg(s));
        all = all && shot;
    }
    pages_ = Find<QStackedWidget>(content_, "shoot_image_display_switch");
    index_ = Find<QLabel>(content_, "bullet_select_index");
    xCheck_ = Find<QAbstractButton>(content_, "bullet_x_check");
    yCheck_ = Find<QAbstractButton>(content_, "bullet_y_check");
    xEdit_ = Find<QLineEdit>(content_, "bullet_x_eidt");
    yEdit_ = Find<QLineEdit>(content_, "bullet_y_eidt");
    delayEdit_ = Find<QLineEdit>(content_, "bullet_delay_eidt");
    for (const char* name : {"shootdate_import_btn", "shootdate_export_btn", "shootdate_save_btn",
                             "shootdate_reset_btn", "bullet_edit_layout", "bullet_selected_prev",
                             "bullet_selected_next"})
        all = all && Find<QWidget>(content_, name);
    // True only when every gun button, page, shot button, named button and field was found;
    // otherwise HandleNotify ignores everything.
    bound_ = all && pages_ && index_ && xCheck_ && yCheck_ && xEdit_ && yEdit_ && delayEdit_;
    if (!bound_)
        return false;
    // Digits only; the ranges are checked when a field is written.
    const QRegularExpression digits("\\d{0,5}");
    for (QLineEdit* edit : {xEdit_, yEdit_, delayEdit_})
        edit->setValidator(new QRegularExpressionValidator(digits, edit));
    // The restore runs before the first Redraw, so the plots are drawn from the model's state
    // after it.
    model_->RestoreUnreadablePatterns();
    for (int g = 0; g < kShootGuns; ++g)
        Redraw(g);
    // Gun before shot: SelectShot ends in ShowShot, which reads the shot of the gun the model has
    // selected.
    SelectGun(0);
    SelectShot(0);
    return true;
}

bool CShootControlUI::HandleNotify(const QString& type, const QString& name) {
    if (!bound_)
        return false;
    if (type == "selectchanged") {
        if (const int g = IndexOf(name, "shoot_gun_op_"); g >= 0) {
            // After the gun changes, ShowShot refreshes the fields and the marker for the model's
            // current shot of that gun.
            SelectGun(g);
            ShowShot();
        } else if (const int s = IndexOf(name, "bullet_op_"); s >= 0) {
            SelectShot(s);
        } else if (name == "bullet_x_check") {
            // The file follows with the next field that is left.
            ShowDirection(xCheck_, "mouse_move_to_left_text", "mouse_move_to_right_text");
        } else if (name == "bullet_y_check") {
            ShowDirection(yCheck_, "mouse_move_to_up_text", "mouse_move_to_down_text");
        } else {
            return false;
        }
        return true;
    }
    if (type == "click") {
        // Prev and next pass the neighbour index unchecked; the model decides what it becomes, and
        // SelectShot checks the button for the model's answer.
        if (name == "bullet_selected_prev")
            SelectShot(model_->CurrentShot() - 1);
        else if (name == "bullet_selected_next")
            SelectShot(model_->CurrentShot() + 1);
        else if (name == "shootdate_reset_btn")
            Reset();
        else if (name == "shootdate_import_btn")
            Import();
        else if (name == "shootdate_export_btn")
            Export();
        else if (name == "shootdate_save_btn")
            emit sendRequested();
        else
            return false;
        return true;
    }
    if (type == "killfocus" &&
        (name == "bullet_x_eidt" || name == "bullet_y_eidt" || name == "bullet_delay_eidt")) {
        // Only leaving one of the three fields writes the shot, so typing alone changes nothing in
        // the model.
        WriteShot();
        return true;
    }
    return false;
}

void CShootControlUI::SelectGun(int gun) {
    // All buttons are cleared before the model's gun is checked, so one button ends up checked
    // whatever was asked, given that Gun() stays in range; page i of the stack must be gun i's
    // page.
    for (QAbstractButton* b : guns_)
        Check(b, false);
    model_->SelectGun(gun);
    Check(guns_[static_cast<size_t>(model_->Gun())], true);
    pages_->setCurrentIndex(model_->Gun());
}

void CShootControlUI::SelectShot(int shot) {
    for (QAbstractButton* b : shots_)
        Check(b, false);
    model_->SelectShot(shot);
    Check(shots_[static_cast<size_t>(model_->CurrentShot())], true);
    // The label counts from 1: shot 0 reads as 1.
    index_->setText(QString::number(model_->CurrentShot() + 1));
    ShowShot();
}

void CShootControlUI::ShowShot() {
    const Shot s = model_->ReadShot();
    Check(xCheck_, s.left);
    Check(yCheck_, s.up);
    ShowDirection(xCheck_, "mouse_move_to_left_text", "mouse_move_to_right_text");
    ShowDirection(yCheck_, "mouse_move_to_up_text", "mouse_move_to_down_text");
    for (auto [edit, value] : {std::pair{xEdit_, s.x}, {yEdit_, s.y}, {delayEdit_, s.delay}}) {
        // Signals are blocked while the fields are filled, and setModified(false) marks them as
        // unedited.
        QSignalBlocker block(edit);
        edit->setText(QString::number(value));
        edit->setModified(false);
    }
    if (CRecoilPlotUI* plot = Plot(model_->Gun()))
        plot->SetCurrentShot(model_->CurrentShot());
}

void CShootControlUI::ShowDirection(QAbstractButton* check, const char* selectedId,
                                    const char* clearedId) {
    // A checked X box shows the left-move text and an unchecked one the right-move text; Y uses up
    // and down the same way.
    const QString id = QString::fromLatin1(check->isChecked() ? selectedId : clearedId);
    check->setProperty("langId", id);  // re-translated with the language
    // Without a lookup the id itself is shown.
    check->setText(text_ ? text_(id) : id);
}

void CShootControlUI::WriteShot() {
    // All five values are taken together, so leaving any one field writes the whole shot.
    const Shot shot{FieldValue(xEdit_), xCheck_->isChecked(), FieldValue(yEdit_),
                    yCheck_->isChecked(), FieldValue(delayEdit_)};
    const int written = model_->WriteShot(shot);
    // EINVAL gives a range notice without detail; any other non-zero code carries its strerror
    // text.
    if (written == EINVAL)
        emit notice("shoot_value_range", {}, false);
    else if (written != 0)
        emit notice("shoot_write_failed", QString::fromLocal8Bit(std::strerror(written)), false);
    ShowShot();  // what the file holds now
    // Only the current gun's pattern changed, so only its plot is redrawn.
    Redraw(model_->Gun());
}

void CShootControlUI::Redraw(int gun) {
    if (CRecoilPlotUI* plot = Plot(gun)) {
        plot->SetPath(RecoilPath(model_->Events(gun)));
        // Only the selected gun's plot gets a marker; the others get -1.
        plot->SetCurrentShot(gun == model_->Gun() ? model_->CurrentShot() : -1);
    }
}

QString CShootControlUI::Choose(bool save) {
    // A chooser set by SetFileChooser replaces both dialogs, and its empty answer counts as a
    // cancel.
    if (chooser_)
        return chooser_(save);
    const QString filter = QString::fromLatin1(kShootFilter);
    return save ? QFileDialog::getSaveFileName(window(), {}, {}, filter)
                : QFileDialog::getOpenFileName(window(), {}, {}, filter);
}

void CShootControlUI::Import() {
    const QString path = Choose(false);
    // An empty path means the dialog was cancelled, so nothing is reported.
    if (path.isEmpty())
        return;
    std::string reason;
    if (model_->Import(path.toStdString(), reason) != 0)
        emit notice("shoot_import_refused", QString::fromStdString(reason), false);
    // The fields and plot are refreshed even after a refused import, so they always show what the
    // model holds.
    ShowShot();
    Redraw(model_->Gun());
}

void CShootControlUI::Export() {
    QString path = Choose(true);
    if (path.isEmpty())
        return;
    // For example "pattern" becomes "pattern.shoot", while "A.SHOOT" is kept as it is.
    if (!path.endsWith(".shoot", Qt::CaseInsensitive))
        path += ".shoot";
    if (const int r = model_->Export(path.toStdString()); r != 0)
        emit notice("shoot_export_failed", QString::fromLocal8Bit(std::strerror(r)), false);
}

void CShootControlUI::Reset() {
    if (const int r = model_->ResetGun(); r != 0)
        emit notice("shoot_reset_failed", QString::fromLocal8Bit(std::strerror(r)), false);
    // As with Import, the view is refreshed whether or not the reset succeeded.
    ShowShot();
    Redraw(model_->Gun());
}
