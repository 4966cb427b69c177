/*
 * Loads the language table from a JSON file whose "Language" array lists the entries, reads a
 * chosen entry's XML file of text elements into an id-to-text hash, and installs Qt's own
 * translation under that entry's name. Translate walks a widget tree, sets texts and tooltips from
 * the "langId" and "langTipId" properties, then names controls for screen readers. The free
 * functions keep the language id and the tray notice flag in an INI file under the user's config
 * folder. AppLanguage holds the one shared instance, and Tr looks ids up in it. LoadTable must run
 * before IndexOfId and Apply, which index into the table.
 */
#include "shell/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSlider>
#include <QStandardPaths>
#include <QWidget>
#include <QXmlStreamReader>

#include "link/debug_trace.h"
#include "profiles/data_folders.h"

bool Language::LoadTable(const QString& configPath) {
    table_.clear();
    QFile file(configPath);
    // Files over 1 MiB are refused. A missing file also fails to open. Either way the table stays
    // cleared and false is returned.
    if (file.size() > 1 << 20 || !file.open(QIODevice::ReadOnly))
        return false;
    // Malformed JSON gives an empty document, so no rows are read and the result is false. Rows
    // lacking keys are kept with id 0 and empty strings.
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    const QJsonArray rows = doc.object().value("Language").toArray();
    for (const QJsonValue& row : rows) {
        const QJsonObject o = row.toObject();
        LanguageEntry e;
        e.id = o.value("Language_ID").toInt();
        e.name = o.value("Language_name").toString();
        e.file = o.value("Language_file").toString();
        e.text = o.value("Language_text").toString();
        table_.push_back(e);
    }
    return !table_.isEmpty();
}

int Language::IndexOfId(int languageId) const {
    for (int i = 0; i < table_.size(); ++i)
        if (table_[i].id == languageId)
            return i;
    // 0 is also returned for an empty table. Apply's range check then turns that index into false.
    return 0;
}

int Language::CurrentId() const {
    // current_ is -1 until an Apply succeeds, so the default id is reported until then.
    return current_ >= 0 && current_ < table_.size() ? table_[current_].id : kDefaultLanguageId;
}

bool Language::Apply(int index, const QString& skinFolder) {
    // Asking for the index already in use returns false without reading the file again.
    if (index == current_ || index < 0 || index >= table_.size())
        return false;
    QHash<QString, QString> texts;
    if (!ReadLanguageFile(skinFolder + table_[index].file, texts)) {
        DebugTrace("language file unreadable: " + (skinFolder + table_[index].file).toStdString());
        return false;
    }
    // texts_ and current_ change only after the file parsed, so a failed load leaves the previous
    // language fully in effect.
    texts_ = std::move(texts);
    current_ = index;
    InstallQtTranslation(table_[index].name);
    return true;
}

void Language::InstallQtTranslation(const QString& name) {
    if (!QCoreApplication::instance())
        return;
    // The old translator is unregistered before the reassignment below destroys it, so the
    // application is never left holding a deleted translator.
    if (qtTranslation_)
        QCoreApplication::removeTranslator(qtTranslation_.get());
    qtTranslation_ = std::make_unique<QTranslator>();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (qtTranslation_->load("qt_" + name, folder))
        QCoreApplication::installTranslator(qtTranslation_.get());
    else
        qtTranslation_.reset();  // English, or Qt has no texts for it
}

QString Language::Text(const QString& id) const {
    auto it = texts_.constFind(id);
    // With no entry for "ok", Text("ok") returns "ok".
    return it == texts_.constEnd() ? id : *it;
}

void Language::Translate(QWidget* root) const {
    if (!root)
        return;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    // Prepended so the root widget is translated along with its descendants.
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        const QString id = w->property("langId").toString();
        // Ids the language file lacks leave the widget's current text, instead of showing the raw
        // id.
        if (!id.isEmpty() && Has(id)) {
            const QString text = Text(id);
            if (auto* b = qobject_cast<QAbstractButton*>(w))
                b->setText(text);
            else if (auto* l = qobject_cast<QLabel*>(w))
                l->setText(text);
            else if (auto* e = qobject_cast<QLineEdit*>(w))
                e->setPlaceholderText(text);
            else if (auto* g = qobject_cast<QGroupBox*>(w))
                g->setTitle(text);
            else
                w->setWindowTitle(text);
        }
        const QString tip = w->property("langTipId").toString();
        if (!tip.isEmpty() && Has(tip))
            w->setToolTip(Text(tip));
        // Runs after the text and tooltip are set, so a derived name follows the new language.
        NameForAccessibility(w);
    }
}

// A control a screen reader can name: its text, else its tooltip (icon
// buttons), else the placeholder of a field. A name the program gave itself
// is kept; one made here follows the language.
void Language::NameForAccessibility(QWidget* w) {
    const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QSlider*>(w) ||
                         qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w);
    // A name set elsewhere, without the autoAccessibleName flag, is kept. A name this function set
    // earlier is replaced.
    if (!control || (!w->accessibleName().isEmpty() && !w->property("autoAccessibleName").toBool()))
        return;
    QString name;
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        name = b->text();
    if (name.isEmpty())
        name = w->toolTip();
    if (auto* e = qobject_cast<QLineEdit*>(w); e && name.isEmpty())
        name = e->placeholderText();
    // Mnemonic markers are dropped, e.g. "&Save" becomes "Save".
    name.remove('&');
    if (name.isEmpty())
        return;
    w->setAccessibleName(name);
    w->setProperty("autoAccessibleName", true);
}

bool Language::ReadLanguageFile(const QString& path, QHash<QString, QString>& texts) {
    QFile file(path);
    if (file.size() > 4 << 20 || !file.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("text")) {
            const QString id = xml.attributes().value("id").toString();
            const QString text = xml.readElementText();
            if (!id.isEmpty())
                texts.insert(id, text);
        }
    }
    // A parse error returns false even though some texts were already inserted. Apply discards
    // them, because it only takes the hash on success.
    return !xml.hasError();
}

QString SettingsFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/" +
           kApplicationTitle + "/settings.ini";
}

int StoredLanguageId() {
    QSettings settings(SettingsFilePath(), QSettings::IniFormat);
    bool ok = false;
    const int id = settings.value("LANGUAGE").toInt(&ok);
    // A missing or non-numeric LANGUAGE value falls back to the default id.
    return ok ? id : kDefaultLanguageId;
}

bool StoreLanguageId(int languageId) {
    QSettings settings(SettingsFilePath(), QSettings::IniFormat);
    settings.setValue("LANGUAGE", languageId);
    // The sync writes the file now, so the status checked below reflects the write.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        return false;
    DebugTrace("写成功！");
    return true;
}

bool TrayNoticeShown() {
    QSettings settings(SettingsFilePath(), QSettings::IniFormat);
    return settings.value("TRAY_NOTICE_SHOWN").toBool();
}

void SetTrayNoticeShown() {
    QSettings settings(SettingsFilePath(), QSettings::IniFormat);
    settings.setValue("TRAY_NOTICE_SHOWN", true);
    settings.sync();
    if (settings.status() != QSettings::NoError)
        DebugTrace("the settings file could not be written: " + SettingsFilePath().toStdString());
}

Language& AppLanguage() {
    // Constructed on first call and shared by every later caller.
    static Language language;
    return language;
}

QString Tr(const char* id) {
    return AppLanguage().Text(QString::fromUtf8(id));
}
