#include "shell/skin.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QSlider>
#include <QStackedWidget>
#include <QWidget>

#include "editors/audio_record.h"
#include "editors/chart_view.h"
#include "editors/circle_progress.h"
#include "editors/hand_img_button.h"
#include "editors/redio_macro_button.h"
#include "editors/skin_image.h"
#include "editors/wnd_host.h"
#include "link/debug_trace.h"
#include "profiles/data_folders.h"
#include "shell/language.h"
#include "shell/led_dot.h"

namespace {

// The program's own controls by class name.
using ControlMaker = QWidget* (*)(QWidget* parent);
template <class T>
QWidget* Make(QWidget* parent) {
    return new T(parent);
}
const QMap<QString, ControlMaker>& OwnControls() {
    static const QMap<QString, ControlMaker> controls = {
        {"CLedDotUI", &Make<CLedDotUI>},
        {"CCircleProgressUI", &Make<CCircleProgressUI>},
        {"CAudioRecordUI", &Make<CAudioRecordUI>},
        {"CHandImgButtonUI", &Make<CHandImgButtonUI>},
        {"CHandImgSelectButtonUI", &Make<CHandImgSelectButtonUI>},
        {"CRedioMacroButtonUI", &Make<CRedioMacroButtonUI>},
        {"CWndUI", &Make<CWndUI>},
        {"CChartViewUI", &Make<CChartViewUI>},
    };
    return controls;
}

// Containers standing for the control classes of the program that have no
// widget of their own yet; they keep their class name for the style sheet.
class NamedContainer : public QWidget {
  public:
    NamedContainer(const QString& className, QWidget* parent) : QWidget(parent) {
        setProperty("controlClass", className);
    }
};

const QStringList& ContainerClasses() {
    static const QStringList names = {"CSelectPanelUI",
                                      "CDeviceKeyButtonUI",
                                      "CCloudShareListItemUI",
                                      "CUpdateInfoListItemUI",
                                      "CDeviceOptionUI",
                                      "CMpDevicePowerUI",
                                      "CComboEditContainerElementUI",
                                      "CLightControlUI",
                                      "CMacroControlUI",
                                      "CKeySetControlUI",
                                      "CDeviceProfileUI",
                                      "CShootControlUI",
                                      "CMagicControlUI",
                                      "CVoice6533ControlUI",
                                      "CZentrelUSBDevice",
                                      "CZentrelMousePadDevice",
                                      "CZentrelHS6533Device"};
    return names;
}

// A combo box's "itemUserData" property ("1;2;5") becomes its items' data.
void ApplyItemUserData(QWidget* root) {
    for (QComboBox* combo : root->findChildren<QComboBox*>()) {
        const QString data = combo->property("itemUserData").toString();
        if (data.isEmpty())
            continue;
        const QStringList values = data.split(';');
        for (int i = 0; i < combo->count() && i < values.size(); ++i)
            combo->setItemData(i, values[i].trimmed());
    }
}

}  // namespace

QString SkinFolder() {
    return QString::fromStdString(ProgramDataFolder()) + "skin/";
}

namespace {

// QUiLoader's constructor loads every designer plugin in Qt's plugin folders
// (Qt Quick's among them: megabytes of libraries and a slower start), though
// the layouts use only Qt's own classes and ours. The folders are hidden from
// it while it runs and given back in the body (UI thread only).
QStringList& HiddenLibraryPaths() {
    static QStringList paths;
    return paths;
}

QObject* HidePluginFolders(QObject* parent) {
    HiddenLibraryPaths() = QCoreApplication::libraryPaths();
    QCoreApplication::setLibraryPaths({});
    return parent;
}

}  // namespace

ControlFactory::ControlFactory(QObject* parent) : QUiLoader(HidePluginFolders(parent)) {
    QCoreApplication::setLibraryPaths(HiddenLibraryPaths());
    setWorkingDirectory(QDir(SkinFolder()));
    SetSkinImageFolder(SkinFolder());
}

QStringList ControlFactory::ControlClassNames() {
    QStringList names = ContainerClasses();
    names << OwnControls().keys();
    return names;
}

QWidget* ControlFactory::createWidget(const QString& className, QWidget* parent,
                                      const QString& name) {
    QWidget* w = nullptr;
    if (const auto own = OwnControls().constFind(className); own != OwnControls().constEnd())
        w = (*own)(parent);
    else if (ContainerClasses().contains(className))
        w = new NamedContainer(className, parent);
    else if (className == QLatin1String("QWidget") && qobject_cast<QStackedWidget*>(parent))
        // Qt's form builder makes a page of a stacked widget without a parent
        // and then moves it in, which styles the whole page a second time
        // (a combo box builds its popup then): made in place, it is styled once.
        w = new QWidget(parent);
    if (!w)
        return QUiLoader::createWidget(className, parent, name);
    w->setObjectName(name);
    return w;
}

QWidget* LoadLayout(const QString& file, QWidget* parent) {
    QFile f(SkinFolder() + file);
    if (!f.open(QIODevice::ReadOnly)) {
        DebugTrace("layout missing: " + (SkinFolder() + file).toStdString());
        return nullptr;
    }
    ControlFactory factory;
    QWidget* w = factory.load(&f, parent);
    if (!w) {
        DebugTrace("layout unreadable: " + file.toStdString() + ": " +
                   factory.errorString().toStdString());
        return nullptr;
    }
    ApplyItemUserData(w);
    ReachableByKeyboard(w);
    return w;
}

QWidget* LoadTranslatedLayout(const QString& file, QWidget* parent) {
    QWidget* layout = LoadLayout(file, parent);
    if (layout)
        AppLanguage().Translate(layout);
    return layout;
}

// Every control of a layout takes the focus with Tab (the layouts keep the
// mouse from giving it to buttons by a click, which would leave a focus mark
// behind): what the mouse can do, the keyboard can.
void ReachableByKeyboard(QWidget* root) {
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QSlider*>(w) ||
                             qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w);
        if (control && w->focusPolicy() == Qt::NoFocus)
            w->setFocusPolicy(Qt::TabFocus);
    }
}

QString LoadStyleSheet() {
    QFile f(SkinFolder() + "style.qss");
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString sheet = QString::fromUtf8(f.readAll());
    QString folder = SkinFolder();
    if (folder.endsWith('/'))
        folder.chop(1);
    sheet.replace("@skin@", folder);
    return sheet;
}
