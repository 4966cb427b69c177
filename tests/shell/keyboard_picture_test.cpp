// The keyboard's picture paints the page beneath between its keys itself and
// repaints only the keys whose LED colour changed.
#include <gtest/gtest.h>

#include <QEvent>
#include <QPaintEvent>
#include <QRegion>
#include <QScreen>
#include <QWindow>

#include <cmath>
#include <vector>

#include "shell/key_cap.h"
#include "shell/keyboard_picture.h"
#include "tests/shell/shell_test_support.h"

namespace {

// Keeps the regions the picture was asked to paint.
class PaintRegions : public QObject {
  public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            regions.push_back(static_cast<QPaintEvent*>(event)->region());
        return false;
    }
    std::vector<QRegion> regions;
};

// A page with a background of its own, the picture away from its corner,
// a 4 × 2 grid with keys in all cells but the last one.
class KeyboardPictureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window_.resize(400, 300);
        window_.setObjectName("page");
        window_.setStyleSheet("QWidget#page { background: #203040; }");
        picture_ = new CKeyboardPictureUI(&window_);
        picture_->SetGrid(4, 2);
        for (int i = 0; i < 7; ++i)
            keys_.push_back(picture_->AddKey(i % 4, i / 4));
        picture_->setGeometry(30, 40, 200, 100);
        window_.show();
        ASSERT_TRUE(WaitFor([&] { return window_.windowHandle()->isExposed(); }));
        Pump(100);
        picture_->installEventFilter(&paints_);
    }
    QColor PageAt(const QPoint& inPicture) {
        return window_.grab().toImage().pixelColor(picture_->mapTo(&window_, inPicture));
    }

    QWidget window_;
    CKeyboardPictureUI* picture_ = nullptr;
    std::vector<CKeyCapUI*> keys_;
    PaintRegions paints_;
};

TEST_F(KeyboardPictureTest, TheEmptyCellShowsThePageAndFollowsANewSkin) {
    const QPoint emptyCell =
        picture_->CellOf(keys_[3]).center() + QPoint(0, 50);  // column 3, row 1
    EXPECT_EQ(PageAt(emptyCell), QColor("#203040"));
    window_.setStyleSheet("QWidget#page { background: #405060; }");
    Pump(100);
    EXPECT_EQ(PageAt(emptyCell), QColor("#405060"));
}

TEST_F(KeyboardPictureTest, OneNewColourRepaintsItsKeyAndManyRepaintTheWholePictureOnce) {
    keys_[5]->SetLedColour(QColor(255, 0, 0));
    Pump(50);
    ASSERT_EQ(paints_.regions.size(), 1u);
    EXPECT_EQ(paints_.regions[0], QRegion(picture_->CellOf(keys_[5])));
    EXPECT_EQ(window_.grab().toImage().pixelColor(
                  picture_->mapTo(&window_, picture_->CellOf(keys_[5]).topLeft() + QPoint(2, 2))),
              QColor(255, 0, 0));

    paints_.regions.clear();
    for (CKeyCapUI* key : keys_)
        key->SetLedColour(QColor(0, 0, 255));
    Pump(50);
    ASSERT_EQ(paints_.regions.size(), 1u);
    EXPECT_TRUE(paints_.regions[0].contains(picture_->rect()));
}

TEST_F(KeyboardPictureTest, APicturePartlyOutOfItsWindowShowsThePageWhereItIs) {
    // A page shaded from top to bottom: a backdrop out of place shows another shade.
    window_.setStyleSheet(
        "QWidget#page { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
        "stop:0 #000000, stop:1 #00ff00); }");
    picture_->move(30, -40);  // scrolled up, its first row above the window's top
    Pump(100);
    const QImage shot = window_.grab().toImage();
    const QPoint inEmptyCell = picture_->mapTo(&window_, QPoint(175, 90));  // column 3, row 1
    const QColor page = shot.pixelColor(300, inEmptyCell.y());
    EXPECT_GT(page.green(), 20);
    EXPECT_EQ(shot.pixelColor(inEmptyCell), page);
}

// Run also at a 1.5 scale, where a picture at an odd place sits half a screen
// pixel off: every screen pixel it covers is painted, none keeps what was
// shown there before it (here a white stain under it).
TEST_F(KeyboardPictureTest, ItPaintsEveryScreenPixelItCoversAtAnyScale) {
    auto* stain = new QWidget(&window_);
    stain->setObjectName("stain");
    stain->setStyleSheet("QWidget#stain { background: #ffffff; }");
    stain->setGeometry(20, 30, 230, 130);
    stain->show();
    picture_->move(31, 41);
    for (CKeyCapUI* key : keys_)
        key->SetLedColour(QColor(255, 0, 0));
    Pump(50);
    picture_->raise();
    Pump(100);
    // What the window shows (the offscreen platform reads its backing store).
    const QImage screen = window_.screen()->grabWindow(window_.winId()).toImage();
    ASSERT_FALSE(screen.isNull());
    const qreal scale = window_.devicePixelRatioF();
    const QRect area = picture_->geometry();
    const QRect pixels(QPoint(static_cast<int>(std::ceil(area.left() * scale)),
                              static_cast<int>(std::ceil(area.top() * scale))),
                       QPoint(static_cast<int>(std::floor((area.right() + 1) * scale)) - 1,
                              static_cast<int>(std::floor((area.bottom() + 1) * scale)) - 1));
    int white = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            if (screen.pixelColor(x, y) == Qt::white)
                ++white;
    EXPECT_EQ(white, 0) << "of " << pixels.width() << " x " << pixels.height() << " pixels";
}

}  // namespace
