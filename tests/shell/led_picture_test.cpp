// The lighting preview on a device picture repaints what changed and nothing else.
#include <gtest/gtest.h>

#include <QEvent>
#include <QLabel>
#include <QMap>
#include <QPaintEvent>
#include <QPushButton>
#include <QWindow>

#include <memory>

#include "shell/led_dot.h"
#include "shell/led_picture.h"
#include "tests/shell/shell_test_support.h"

namespace {

// Counts the paint events of the widgets it watches and keeps the area of
// the last one.
class PaintCounter : public QObject {
  public:
    void Watch(QWidget* w) { w->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints[watched];
            lastArea = static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }
    int Total() const {
        int n = 0;
        for (int p : paints)
            n += p;
        return n;
    }
    QMap<QObject*, int> paints;
    QRegion lastArea;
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
        for (QWidget* w :
             {static_cast<QWidget*>(&window_), picture_, static_cast<QWidget*>(image),
              static_cast<QWidget*>(key_), static_cast<QWidget*>(dots_[0]),
              static_cast<QWidget*>(dots_[1]), static_cast<QWidget*>(dots_[2]), led_->Layer()})
            counter_.Watch(w);
    }

    // The colour the window shows at a point of the picture.
    QColor Shown(const QPoint& inPicture) {
        return window_.grab().toImage().pixelColor(picture_->mapTo(&window_, inPicture));
    }
    QPoint Centre(int dot) const { return dots_[dot]->geometry().center(); }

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
    EXPECT_EQ(dots_[1]->Colour(), QColor(0, 254, 0));  // as the device is sent it: x * 255 / 256
    // The dots show their colours at their centres, the picture between them.
    EXPECT_GT(Shown(Centre(0)).red(), 200);
    EXPECT_LT(Shown(Centre(0)).green(), 80);
    EXPECT_GT(Shown(Centre(2)).blue(), 200);
    EXPECT_EQ(Shown(QPoint(70, 57)), QColor(0x50, 0x60, 0x70));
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

    // One LED changes: the layer paints that dot's rectangle once, and
    // nothing else is painted: not the picture, its image, the window or the
    // key area beside it.
    ASSERT_TRUE(led_->Show(Frame({{0, 0, 0, 0}, red, blue})));
    Pump(100);
    EXPECT_EQ(counter_.paints.value(led_->Layer()), 1);
    EXPECT_EQ(counter_.Total(), 1) << "more than the layer was repainted";
    const QRect dot1(led_->Layer()->mapFrom(picture_, dots_[1]->pos()), dots_[1]->size());
    EXPECT_EQ(counter_.lastArea, QRegion(dot1));
    EXPECT_GT(Shown(Centre(1)).red(), 200);
}

// The key area laid over a dot shows its hover look on the layer too: the
// picture beneath is taken again when it changes.
TEST_F(LedPictureTest, ABackdropFollowsTheLookOfTheKeyAreaOverIt) {
    ASSERT_TRUE(led_->Show(Frame({{255, 0, 0, 255}, {0, 0, 0, 0}, {0, 0, 0, 0}})));
    Pump(50);
    const QPoint corner = dots_[0]->pos();  // outside the dot's round glow
    EXPECT_EQ(Shown(corner), QColor(0x50, 0x60, 0x70));
    key_->setStyleSheet("background: #ffffff; border: none;");  // as a hot key area looks
    Pump(50);
    EXPECT_EQ(Shown(corner), QColor(Qt::white)) << "the layer still shows the key area as it was";
    EXPECT_EQ(led_->Layer()->grab().toImage().pixelColor(led_->Layer()->mapFrom(picture_, corner)),
              QColor(Qt::white));
}

}  // namespace
