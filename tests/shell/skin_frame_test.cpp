// The skin window and the about window of the main window: a background
// chosen is shown at once, recorded, and shown again after a restart; the
// about window says what the build is and where the files are.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>

#include <memory>

#include "profiles/data_folders.h"
#include "shell/about_wnd.h"
#include "shell/device_hub.h"
#include "shell/language.h"
#include "shell/main_window.h"
#include "shell/screen_fit.h"
#include "shell/skin.h"
#include "shell/skin_change.h"
#include "shell/skin_frame.h"
#include "tests/shell/shell_test_support.h"

namespace {

// Logs its name with the colour number or the image, then changes its parameter. The parameter is
// taken by value, so the change stays in this copy and the next receiver still sees "a.png".
struct Recorder : ReceiverImpl<int, SkinChangedParam> {
    explicit Recorder(std::vector<std::string>& log, std::string name)
        : log_(log), name_(std::move(name)) {}
    int Receive(SkinChangedParam p) override {
        log_.push_back(name_ + ":" + (p.colour ? std::to_string(p.bkColor) : p.bkImage));
        p.bkImage = "changed by " + name_;  // each receiver has its own copy
        return 0;
    }
    std::vector<std::string>& log_;
    std::string name_;
};

TEST(SkinChange, ReceiversInSubscriptionOrderEachWithItsCopy) {
    ObserverImpl<int, SkinChangedParam> subject;
    std::vector<std::string> log;
    auto first = std::make_unique<Recorder>(log, "first");
    Recorder second(log, "second");
    subject.AddReceiver(first.get());
    subject.AddReceiver(&second);
    // Adding the same receiver again adds nothing, so the first broadcast logs two lines.
    subject.AddReceiver(&second);  // once only
    SkinChangedParam p;
    p.bkImage = "a.png";
    subject.Broadcast(p);
    EXPECT_EQ(log, (std::vector<std::string>{"first:a.png", "second:a.png"}));
    // Destroying a receiver removes it from the subject, leaving a count of 1 and one logged line.
    first.reset();  // a receiver that goes leaves the subject
    EXPECT_EQ(subject.Count(), 1u);
    log.clear();
    subject.Broadcast(p);
    EXPECT_EQ(log, (std::vector<std::string>{"second:a.png"}));
}

class SkinFrameTest : public testing::Test {
  protected:
    void SetUp() override {
        AppLanguage().LoadTable(SkinFolder() + "../DefaultData/Language.config");
        if (AppLanguage().CurrentIndex() < 0)
            AppLanguage().Apply(0, SkinFolder());
        // Removing the record first makes each test start from the skin's own background.
        QFile::remove(SkinRecordPath());
        Start();
    }
    void TearDown() override {
        CSkinFrame::SetPictureChooser(nullptr);
        window_.reset();
        QFile::remove(SkinRecordPath());
    }
    // Building a new main window makes it read the record again; the tests call this to act as a
    // restart.
    void Start() {
        window_.reset();
        MainWindowOptions options;
        options.allowTray = false;
        window_ = std::make_unique<CMainWnd>(hub_, options);
        window_->show();
    }
    CSkinFrame* OpenFrame() {
        window_->Root()->findChild<QAbstractButton*>("skinbtn")->click();
        auto frames = window_->findChildren<CSkinFrame*>();
        // The newest frame is the last child, in case earlier frames are still children.
        return frames.isEmpty() ? nullptr : frames.last();
    }
    static QAbstractButton* Button(CSkinFrame* frame, const char* name, int n = 0) {
        const auto all = frame->Content()->findChildren<QAbstractButton*>(name);
        // Returns the nth button with that name, or null when there are fewer.
        return n < all.size() ? all[n] : nullptr;
    }
    QString RootSheet() const { return window_->Root()->styleSheet(); }
    static QString Record(const char* key) {
        QSettings record(SkinRecordPath(), QSettings::IniFormat);
        // The skin record is an INI file whose keys sit in the SKINIMAGE group.
        return record.value(QString("SKINIMAGE/") + key).toString();
    }

    DeviceHub hub_;
    std::unique_ptr<CMainWnd> window_;
};

TEST_F(SkinFrameTest, APictureFromTheListIsShownRecordedAndKeptAfterARestart) {
    CSkinFrame* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    QAbstractButton* picture = Button(frame, "skin_image_btn", 1);
    ASSERT_NE(picture, nullptr);
    // Each picture button carries its image path relative to SkinFolder() in "userData".
    const QString image = picture->property("userData").toString();
    ASSERT_FALSE(image.isEmpty());
    picture->click();
    EXPECT_TRUE(RootSheet().contains(SkinFolder() + image)) << RootSheet().toStdString();
    // FLAGS reads 1 after a picture, 2 after a colour and 0 after a reset.
    EXPECT_EQ(Record("FLAGS"), "1");
    EXPECT_EQ(Record("IMAGE"), image);
    Start();
    EXPECT_TRUE(RootSheet().contains(SkinFolder() + image));
}

TEST_F(SkinFrameTest, AColourIsShownAndKeptAndResetGivesTheSkinsOwnBack) {
    CSkinFrame* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    // Switches to the colour choices; the third colour button is then picked.
    Button(frame, "skin_color")->click();
    QAbstractButton* colour = Button(frame, "skin_color_btn", 2);
    ASSERT_NE(colour, nullptr);
    const QColor c(colour->property("bkcolor").toString());
    colour->click();
    // The colour is expected in the style sheet as rgba with alpha 255, built from the button's
    // "bkcolor".
    const QString rgba = QString("rgba(%1, %2, %3, 255)").arg(c.red()).arg(c.green()).arg(c.blue());
    EXPECT_TRUE(RootSheet().contains(rgba)) << RootSheet().toStdString();
    EXPECT_EQ(Record("FLAGS"), "2");
    Start();
    EXPECT_TRUE(RootSheet().contains(rgba));

    frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    Button(frame, "skin_reset")->click();
    // Reset empties the root style sheet and records common/background.png as the image.
    EXPECT_TRUE(RootSheet().isEmpty());
    EXPECT_EQ(Record("FLAGS"), "0");
    EXPECT_EQ(Record("IMAGE"), "common/background.png");
    Start();
    EXPECT_TRUE(RootSheet().isEmpty());
}

TEST_F(SkinFrameTest, AnOwnPictureIsCopiedIntoTheDataFolder) {
    QTemporaryDir dir;
    const QString source = dir.filePath("mine.png");
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(source));
    // The chooser hook stands in for the file dialog and returns our picture.
    CSkinFrame::SetPictureChooser([&](QWidget*) { return source; });
    // A QPointer becomes null when the frame is deleted, so the frame's own deletion after a pick
    // can be seen.
    QPointer<CSkinFrame> frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    Button(frame, "skin_Custom")->click();
    // The recorded image is the copy inside the user data folder's skin folder, not the source
    // file.
    const QString copy = Record("IMAGE");
    EXPECT_EQ(Record("FLAGS"), "1");
    EXPECT_TRUE(copy.startsWith(QString::fromStdString(UserDataFolder()) + "skin/"))
        << copy.toStdString();
    EXPECT_TRUE(QImage(copy).size() == QSize(40, 30));
    EXPECT_TRUE(RootSheet().contains(copy));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frame.isNull()) << "the panel is done";
    // The original may go: the background stays.
    QFile::remove(source);
    Start();
    EXPECT_TRUE(RootSheet().contains(copy));

    // A file that is no picture is refused (with a message) and changes nothing.
    const QString text = dir.filePath("notes.png");
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("just text");
    f.close();
    CSkinFrame::SetPictureChooser([&](QWidget*) { return text; });
    frame = OpenFrame();
    int refused = 0;
    QObject::connect(frame, &CSkinFrame::pictureRefused, [&](int) { ++refused; });
    // The message box runs its own modal loop, so this zero timer fires inside it and closes the
    // box; otherwise click() would not return.
    QTimer::singleShot(0, [] {
        if (QWidget* message = QApplication::activeModalWidget())
            message->close();
    });
    Button(frame, "skin_Custom")->click();
    // The refused file is reported once, and the record and background stay as they were.
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(Record("IMAGE"), copy);
    EXPECT_TRUE(RootSheet().contains(copy));
    // A cancelled dialog changes nothing either.
    CSkinFrame::SetPictureChooser([](QWidget*) { return QString(); });
    Button(OpenFrame(), "skin_Custom")->click();
    EXPECT_EQ(Record("IMAGE"), copy);
}

TEST_F(SkinFrameTest, ThePanelClosesWhenItLosesTheFocus) {
    QPointer<CSkinFrame> frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    QApplication::setActiveWindow(frame);
    EXPECT_TRUE(frame->isActiveWindow());
    // Moving activation back to the main window makes the frame delete itself once deferred
    // deletes run.
    QApplication::setActiveWindow(window_.get());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frame.isNull());
}

TEST_F(SkinFrameTest, AboutWindowTellsTheBuildTheLibrariesAndTheFolders) {
    window_->OpenAboutWindow();
    CAboutWnd* about = window_->AboutWindow();
    ASSERT_NE(about, nullptr);
    // Opening again reuses the existing about window.
    window_->OpenAboutWindow();
    EXPECT_EQ(window_->findChildren<CAboutWnd*>().size(), 1);
    auto text = [&](const char* name) {
        auto* l = about->Content()->findChild<QLabel*>(name);
        return l ? l->text() : QString();
    };
    const QString version = text("software_ver_label");
    EXPECT_TRUE(version.startsWith(Tr("software_rev_text") + " ")) << version.toStdString();
    // "version (commit, date)": the commit and date come from the build.
    EXPECT_TRUE(version.contains(QRegularExpression(R"(\d+\.\d+\.\d+ \(\S+, \d{4}-\d{2}-\d{2}\))")))
        << version.toStdString();
    EXPECT_EQ(text("about_data_folder"), QString::fromStdString(UserDataFolder()));
    EXPECT_EQ(text("about_settings_file"), SettingsFilePath());
    auto* licences = about->Content()->findChild<QTextBrowser*>("about_licences");
    ASSERT_NE(licences, nullptr);
    for (const char* library : {"Qt", "JsonCpp", "libudev"})
        EXPECT_TRUE(licences->toPlainText().contains(library)) << library;
    about->Content()->findChild<QAbstractButton*>("closebtn")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window_->AboutWindow(), nullptr);
}

}  // namespace

// A window placed for one scale is moved, and made smaller only when it must
// be, to stay whole on the screen's area.
TEST(ScreenFit, WindowsStayWholeOnTheirScreen) {
    // The logical area of the screen: 1280 x 900 at 200 % scaling.
    const QRect area(0, 0, 640, 450);  // 1280 x 900 at 200 %
    struct Case {
        QRect wanted, fitted;
    };
    // A window is moved before it is shrunk. At x 500 with width 300, the right edge at 800 passes
    // 640, so x becomes 340; at y 400 with height 200, y becomes 250. A height of 500 is cut to
    // 450 with y at 0, and x 100 becomes 10 to fit width 630.
    const Case cases[] = {
        {{10, 10, 300, 200}, {10, 10, 300, 200}},      // inside: unchanged
        {{500, 400, 300, 200}, {340, 250, 300, 200}},  // moved back inside
        {{-50, -20, 300, 200}, {0, 0, 300, 200}},
        {{100, 60, 630, 500}, {10, 0, 630, 450}},  // the settings window: lower
        {{0, 0, 800, 572}, {0, 0, 640, 450}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitInto(c.wanted, area), c.fitted) << c.wanted.x() << "," << c.wanted.y();
}
