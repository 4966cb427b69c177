// The program's own controls: made by the control factory from a layout with
// their attributes, drawn as they should be, and saying what they notify.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QWindow>

#include "editors/audio_record.h"
#include "editors/chart_view.h"
#include "editors/circle_progress.h"
#include "editors/hand_img_button.h"
#include "editors/redio_macro_button.h"
#include "editors/wnd_host.h"
#include "shell/notify_pump.h"
#include "shell/skin.h"
#include "tests/shell/shell_test_support.h"

namespace {

// Draws the widget and its children into a transparent ARGB image of the widget's size, so pixels
// the widget leaves unpainted keep alpha 0; the chart test counts drawn pixels by that alpha.
QImage Render(QWidget& w) {
    QImage image(w.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Red is the column modulo 256, green the column divided by 256 and blue the row modulo 256, so
// column 50 reads red 50 and column 300 reads red 44, green 1. Each call writes wide.png in dir,
// so a second call in the same dir replaces the first picture.
QString WritePicture(const QTemporaryDir& dir, int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    // Each column has its own colour: the part shown can be told by its colour.
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            picture.setPixel(x, y, qRgb(x % 256, x / 256, y % 256));
    const QString path = dir.filePath("wide.png");
    EXPECT_TRUE(picture.save(path));
    return path;
}

TEST(CustomControls, FactoryMakesEachControlFromALayoutWithItsAttributes) {
    QTemporaryDir dir;
    const QString picture = WritePicture(dir, 60, 30);
    // The same picture path fills all three %1 places; the chart's view string selects the
    // histogram kind and its pillar width is set as a number.
    const QString ui = QString(R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0"><class>box</class><widget class="QWidget" name="box">
<layout class="QVBoxLayout" name="box_vl">
<item><widget class="CCircleProgressUI" name="ring"><property name="value"><number>25</number></property></widget></item>
<item><widget class="CAudioRecordUI" name="levels"/></item>
<item><widget class="CHandImgButtonUI" name="hand"><property name="handimage"><string>%1</string></property></widget></item>
<item><widget class="CHandImgSelectButtonUI" name="pan"><property name="handimage"><string>%1</string></property></widget></item>
<item><widget class="CRedioMacroButtonUI" name="record"><property name="redioimage"><string>%1</string></property></widget></item>
<item><widget class="CWndUI" name="host"/></item>
<item><widget class="CChartViewUI" name="chart"><property name="view"><string>histogram</string></property>
<property name="pillarimagewidth"><number>12</number></property></widget></item>
</layout></widget></ui>)")
                           .arg(picture);
    QByteArray bytes = ui.toUtf8();
    QBuffer buffer(&bytes);
    ControlFactory factory;
    // load returns null on a layout it cannot build, and errorString then says why; the root is
    // owned here and its child controls go with it.
    std::unique_ptr<QWidget> root(factory.load(&buffer));
    ASSERT_NE(root, nullptr) << factory.errorString().toStdString();
    auto* ring = root->findChild<CCircleProgressUI*>("ring");
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->value(), 25);
    EXPECT_NE(root->findChild<CAudioRecordUI*>("levels"), nullptr);
    auto* hand = root->findChild<CHandImgButtonUI*>("hand");
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->HandImage(), picture);
    EXPECT_NE(root->findChild<CHandImgSelectButtonUI*>("pan"), nullptr);
    auto* record = root->findChild<CRedioMacroButtonUI*>("record");
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->HasRecordPicture());
    EXPECT_NE(root->findChild<CWndUI*>("host"), nullptr);
    auto* chart = root->findChild<CChartViewUI*>("chart");
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->ViewKind(), CChartViewUI::Kind::Histogram);
    // Each custom class used in the layout must also be among the names the factory reports.
    for (const char* name :
         {"CCircleProgressUI", "CAudioRecordUI", "CHandImgButtonUI", "CHandImgSelectButtonUI",
          "CRedioMacroButtonUI", "CWndUI", "CChartViewUI"})
        EXPECT_TRUE(ControlFactory::ControlClassNames().contains(name)) << name;
}

TEST(CustomControls, CircleProgressDrawsAPieFromTheBottomClockwise) {
    CCircleProgressUI ring;
    ring.resize(100, 100);
    ring.setRange(0, 100);
    // Window is the colour of the empty ring and Highlight the colour of the pie, the back and
    // fore checked below.
    QPalette palette = ring.palette();
    palette.setColor(QPalette::Window, QColor(0, 0, 255));
    palette.setColor(QPalette::Highlight, QColor(255, 0, 0));
    ring.setPalette(palette);
    const QColor fore(255, 0, 0), back(0, 0, 255);
    // Sweep is value / range * 360: 25 of 0..100 gives 90. Starting at the bottom and turning
    // clockwise, the pie reaches the lower-left sample first, the upper-left at 180, and the
    // lower-right only at a full turn.
    struct Case {
        int value, sweep;
        bool lowerLeft, upperLeft, lowerRight;  // ring parts in the fore colour
    };
    for (const Case& c : {Case{0, 0, false, false, false}, Case{25, 90, true, false, false},
                          Case{50, 180, true, true, false}, Case{100, 360, true, true, true}}) {
        SCOPED_TRACE(c.value);
        ring.setValue(c.value);
        EXPECT_EQ(ring.SweepDegrees(), c.sweep);
        const QImage image = Render(ring);
        // Points in the ring (between 40 and 50 pixels from the middle).
        EXPECT_EQ(image.pixelColor(18, 82), c.lowerLeft ? fore : back);
        EXPECT_EQ(image.pixelColor(18, 18), c.upperLeft ? fore : back);
        EXPECT_EQ(image.pixelColor(82, 82), c.lowerRight ? fore : back);
        // The middle of the control is white at every value, so only the band between 40 and 50
        // pixels out shows the pie.
        EXPECT_EQ(image.pixelColor(50, 50), QColor(Qt::white));
    }
    ring.setRange(5, 5);  // an empty range draws no pie
    EXPECT_EQ(ring.SweepDegrees(), 0);
}

TEST(CustomControls, AudioLevelsAreBarsEverySecondPixel) {
    CAudioRecordUI levels;
    levels.resize(300, 100);
    QPalette palette = levels.palette();
    palette.setColor(QPalette::Window, Qt::white);
    levels.setPalette(palette);
    // Levels left unset stay 0 and draw no bar.
    std::array<int32_t, CAudioRecordUI::kLevelCount> values{};
    values[0] = 8192;   // full height
    values[1] = 4096;   // half
    values[2] = 0;      // nothing
    values[3] = 20000;  // held to full height
    levels.SetLevels(values);
    QImage image = Render(levels);
    const QColor black(0, 0, 0), white(255, 255, 255);
    // Bars are one pixel wide at even columns: bar 0 at x 0, bar 1 at x 2, bar 2 at x 4, bar 3 at
    // x 6. A full level fills rows 0 to 98, and 4096 starts at row 50, half of 100.
    EXPECT_EQ(image.pixelColor(0, 0), black);
    EXPECT_EQ(image.pixelColor(0, 98), black);
    EXPECT_EQ(image.pixelColor(0, 99), white);  // one pixel above the bottom
    EXPECT_EQ(image.pixelColor(1, 50), white);  // between the bars
    EXPECT_EQ(image.pixelColor(2, 49), white);
    EXPECT_EQ(image.pixelColor(2, 50), black);
    // A zero level leaves its whole column white.
    for (int y = 0; y < 100; ++y)
        EXPECT_EQ(image.pixelColor(4, y), white) << y;
    // 20000 is above the full level and is drawn like 8192, from row 0.
    EXPECT_EQ(image.pixelColor(6, 0), black);

    // 300 pixels wide: 150 bars.
    values.fill(8192);
    levels.SetLevels(values);
    image = Render(levels);
    // Each bar is one column wide, so black pixels along the middle row count the bars.
    int bars = 0;
    for (int x = 0; x < 300; ++x)
        bars += image.pixelColor(x, 50) == black ? 1 : 0;
    EXPECT_EQ(bars, 150);
}

// The control shows a 200x100 window of a 600x300 picture. Dragging moves that window opposite to
// the mouse, clamped so its left edge stays in 0..400 and its top in 0..200.
TEST(CustomControls, HandImageSelectButtonPansWithinThePicture) {
    QTemporaryDir dir;
    const QString picture = WritePicture(dir, 600, 300);
    CHandImgSelectButtonUI button;
    button.resize(200, 100);
    button.SetHandImage(picture);
    EXPECT_EQ(button.Source(), QRect(0, 0, 200, 100));
    // The image text gives the source as left,top,right,bottom, so a 200-wide source at x 400 is
    // written 400,0,600,100.
    EXPECT_EQ(button.CurrentImageText(), QString("file='%1' source='0,0,200,100'").arg(picture));

    // Sends a synthetic left-button event at a control position; a release reports no buttons
    // held.
    auto mouse = [&](QEvent::Type type, QPoint at) {
        QMouseEvent e(type, at, button.mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(&button, &e);
    };
    mouse(QEvent::MouseButtonPress, {150, 50});
    mouse(QEvent::MouseMove, {100, 50});  // 50 to the left: columns 50-250
    EXPECT_EQ(button.Source(), QRect(50, 0, 200, 100));
    // Picture column 50 has red 50, so the rendered left edge shows the drag offset.
    EXPECT_EQ(Render(button).pixelColor(0, 0).red(), 50);
    // The mouse also moves 30 down, which would push the source above the picture's top; it stays
    // at 0.
    mouse(QEvent::MouseMove, {-400, 80});  // 500 further: stops at 400-600
    EXPECT_EQ(button.Source(), QRect(400, 0, 200, 100));
    EXPECT_EQ(button.CurrentImageText(), QString("file='%1' source='400,0,600,100'").arg(picture));
    mouse(QEvent::MouseMove, {2000, 2000});  // back past the left and top edges
    EXPECT_EQ(button.Source(), QRect(0, 0, 200, 100));
    mouse(QEvent::MouseButtonRelease, {2000, 2000});
    mouse(QEvent::MouseMove, {0, 0});  // no drag after the release
    EXPECT_EQ(button.Source(), QRect(0, 0, 200, 100));

    // A picture no larger than the control is shown whole.
    CHandImgSelectButtonUI whole;
    // At 700x400 the 600x300 picture fits, so the image text is the bare path with no source part,
    // and the source covers the control.
    whole.resize(700, 400);
    whole.SetHandImage(picture);
    EXPECT_EQ(whole.CurrentImageText(), picture);
    EXPECT_EQ(whole.Source(), QRect(0, 0, 700, 400));
}

TEST(CustomControls, ImageButtonsSayMouseEnterAndLeaveAndClick) {
    QWidget box;
    // The buttons are children of one box, and the pump attached to that box reports their
    // notifications.
    auto* hand = new CHandImgButtonUI(&box);
    hand->setObjectName("hand_btn");
    auto* pan = new CHandImgSelectButtonUI(&box);
    pan->setObjectName("pan_btn");
    auto* record = new CRedioMacroButtonUI(&box);
    record->setObjectName("macro_record_btn");
    NotifyPump pump;
    pump.Attach(&box);
    QStringList said;
    // Each notification is recorded as its type and object name, in the order they arrive.
    QObject::connect(&pump, &NotifyPump::notify,
                     [&](const Notification& n) { said << n.type + " " + n.name; });
    // Only the two hand buttons get enter and leave; the record button is only clicked.
    for (QWidget* w : std::initializer_list<QWidget*>{hand, pan}) {
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(w, &enter);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(w, &leave);
    }
    hand->click();
    record->click();
    EXPECT_EQ(said, QStringList({"msenter hand_btn", "msleave hand_btn", "msenter pan_btn",
                                 "msleave pan_btn", "click hand_btn", "click macro_record_btn"}));
    // After the leave event the hand button is no longer hot.
    EXPECT_FALSE(hand->Hot());
}

TEST(CustomControls, WindowHostKeepsItsWindowOverTheControl) {
    QWidget top;
    top.resize(300, 200);
    top.move(100, 100);
    auto* host = new CWndUI(&top);
    host->setGeometry(10, 20, 120, 80);
    // The window follows the control: its geometry is the control's global top-left with the
    // control's size, and it is shown only while the control is visible on screen.
    QWindow hosted;
    top.show();
    host->Attach(&hosted);
    EXPECT_TRUE(hosted.isVisible());
    // mapToGlobal includes the top level's position of 100,100, so the expected geometry is in
    // screen coordinates.
    EXPECT_EQ(hosted.geometry(), QRect(host->mapToGlobal(QPoint(0, 0)), QSize(120, 80)));
    host->setGeometry(30, 40, 60, 50);
    EXPECT_EQ(hosted.geometry(), QRect(host->mapToGlobal(QPoint(0, 0)), QSize(60, 50)));
    host->hide();
    EXPECT_FALSE(hosted.isVisible());
    host->show();
    EXPECT_TRUE(hosted.isVisible());
    top.hide();  // the control is no longer visible: neither is its window
    EXPECT_FALSE(hosted.isVisible());
    host->Attach(nullptr);
}

TEST(CustomControls, ChartDrawsNothingWithoutItemsAndItsItemsWithThem) {
    CChartViewUI chart;
    chart.resize(200, 120);
    chart.setProperty("showtext", false);
    QImage image = Render(chart);
    bool any = false;
    // Every fifth pixel is sampled; any non-zero alpha counts as drawn.
    for (int x = 0; x < 200; x += 5)
        for (int y = 0; y < 120; y += 5)
            any = any || image.pixelColor(x, y).alpha() != 0;
    EXPECT_FALSE(any) << "no items, nothing drawn";

    chart.Add("a", 1);
    chart.Add("b", 1);
    // Two equal values split the pie in half. With the centre at 100,60, the point 30 to the right
    // is in item 0's half and the point 30 to the left in item 1's half.
    image = Render(chart);  // a pie from twelve o'clock, clockwise: a right, b left
    EXPECT_EQ(image.pixelColor(130, 60), CChartViewUI::ItemColour(0));
    EXPECT_EQ(image.pixelColor(70, 60), CChartViewUI::ItemColour(1));

    chart.Clear();
    chart.SetView("histogram");
    chart.Add("a", 1);
    chart.Add("b", 2);
    chart.Add("bad", -5);  // no column
    image = Render(chart);
    // The rest of the image is transparent, so counting drawn pixels down one column gives that
    // column's height.
    auto height = [&](int x) {
        int h = 0;
        for (int y = 0; y < 120; ++y)
            h += image.pixelColor(x, y).alpha() != 0 ? 1 : 0;
        return h;
    };
    // Three items share the 196 pixels left after 2 on each side, so each slot is 65 wide and the
    // columns are sampled at x 34, 99 and 164.
    const int slot = (200 - 4) / 3;
    const int first = height(2 + slot / 2), second = height(2 + slot + slot / 2);
    EXPECT_GT(first, 0);
    // b is twice a, so its column is about twice as tall; 2 pixels allow for rounding.
    EXPECT_NEAR(second, 2 * first, 2);
    // The negative item keeps its slot but draws nothing in it.
    EXPECT_EQ(height(2 + 2 * slot + slot / 2), 0);
}

}  // namespace
