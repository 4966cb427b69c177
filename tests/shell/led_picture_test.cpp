// The lighting preview on a device picture repaints what changed and nothing else.
#include <gtest/gtest.h>

#include <QEvent>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QWindow>

#include <memory>

#include "shell/led_dot.h"
#include "shell/led_picture.h"
#include "tests/shell/shell_test_support.h"

namespace {

// Counts the paint events of the widgets it watches.
class PaintCounter : public QObject {
  public:
    void Watch(QWidget* w) { w->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints[watched];
        return false;
    }
    int Total() const {
        int n = 0;
        for (int p : paints)
            n += p;
        return n;
    }
    QMap<QObject*, int> paints;
};

std::shared_ptr<const LedFrame> Frame(std::initializer_list<LedColour> leds) {
    return std::make_shared<const LedFrame>(leds);
}

// A window with a page picture like the mouse page's: an image, three dots,
// and a clickable key area laid over one of them.
class LedPictureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window_.resize(200, 200);
        window_.setStyleSheet("QWidget { background: #203040; }");
        picture_ = new QWidget(&window_);
        picture_->setGeometry(20, 20, 120, 120);
        auto* image = new QLabel(picture_);
        image->setGeometry(0, 0, 120, 120);
        image->setStyleSheet("background: #506070;");
        for (int i = 0; i < 3; ++i) {
            auto* dot = new CLedDotUI(picture_);
            dot->setGeometry(10 + 40 * i, 50, 14, 14);
            dots_.push_back(dot);
        }
        key_ = new QPushButton(picture_);
        key_->setGeometry(0, 40, 40, 40);
        key_->setStyleSheet("background: transparent; border: none;");
        led_ = std::make_unique<LedPicture>(picture_, dots_);
        window_.show();
        ASSERT_TRUE(WaitFor([&] { return window_.windowHandle()->isExposed(); }));
        for (QWidget* w : {static_cast<QWidget*>(&window_), picture_, static_cast<QWidget*>(image),
                           static_cast<QWidget*>(key_), static_cast<QWidget*>(dots_[0]),
                           static_cast<QWidget*>(dots_[1]), static_cast<QWidget*>(dots_[2])})
            counter_.Watch(w);
    }

    QWidget window_;
    QWidget* picture_ = nullptr;
    QPushButton* key_ = nullptr;
    QVector<CLedDotUI*> dots_;
    std::unique_ptr<LedPicture> led_;
    PaintCounter counter_;
};

TEST_F(LedPictureTest, AFrameEqualToTheLastRepaintsNothingAndANewColourOnlyItsDot) {
    const LedColour red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};
    ASSERT_TRUE(led_->Show(Frame({red, green, blue})));
    Pump(100);
    EXPECT_TRUE(dots_[0]->HasBackdrop());
    EXPECT_EQ(dots_[1]->Colour(), QColor(0, 254, 0));  // as the device is sent it: x * 255 / 256
    counter_.paints.clear();

    // The same frame again (the same snapshot, then an equal new one): nothing is painted.
    const auto same = Frame({red, green, blue});
    EXPECT_FALSE(led_->Show(same));
    EXPECT_FALSE(led_->Show(same));
    Pump(100);
    EXPECT_EQ(counter_.Total(), 0);
    EXPECT_EQ(led_->FramesSkipped(), 2u);

    // A frame whose device colours come out the same (alpha 0 is black
    // whatever the colour) repaints nothing either.
    ASSERT_TRUE(led_->Show(Frame({{0, 0, 0, 0}, green, blue})));
    Pump(100);
    counter_.paints.clear();
    EXPECT_FALSE(led_->Show(Frame({{9, 9, 9, 0}, green, blue})));
    Pump(100);
    EXPECT_EQ(counter_.Total(), 0);

    // One LED changes: its dot alone is painted, not the picture, its image,
    // the window or the key area beside it; even the dot under the key area
    // is left alone.
    ASSERT_TRUE(led_->Show(Frame({{0, 0, 0, 0}, red, blue})));
    Pump(100);
    EXPECT_EQ(counter_.paints.value(dots_[1]), 1);
    EXPECT_EQ(counter_.Total(), 1) << "more than the changed dot was repainted";
}

// The key area laid over a dot shows its hover look on the dot's backdrop
// too: the backdrops are taken again when it changes.
TEST_F(LedPictureTest, ABackdropFollowsTheLookOfTheKeyAreaOverIt) {
    ASSERT_TRUE(led_->Show(Frame({{255, 0, 0, 255}, {0, 0, 0, 0}, {0, 0, 0, 0}})));
    Pump(50);
    const QImage before = dots_[0]->grab().toImage();
    key_->setStyleSheet("background: #ffffff; border: none;");  // as a hot key area looks
    Pump(50);
    const QImage after = dots_[0]->grab().toImage();
    EXPECT_NE(before, after) << "the dot still shows the key area as it was";
    // Its corner shows the key area's new look.
    EXPECT_EQ(after.pixelColor(0, 0), QColor(Qt::white));
}

}  // namespace
