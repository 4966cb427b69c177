// What a bare Qt window costs that shows the same preview as a device page:
// the floor under the "app idle" figures, measured on the same machine in the
// same run. No program code is involved, only Qt and the X server:
//   qt_floor dots SECONDS      15 dots of 12 × 12 repainted 20 times a second
//                              (the mouse, pad and headset pictures)
//   qt_floor picture SECONDS   a 570 × 144 picture repainted whole 20 times a
//                              second (the keyboard's 100 keys in breathing)
// The window is shown as r730cfg shows its own (the X11 image goes over the
// socket), warmed up for 3 s, then the CPU time of all the process's threads
// over SECONDS is printed as "result KEY PERCENT".
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// CPU time of every thread of this process, in nanoseconds.
long long ProcessCpuNs() {
    long long total = 0;
    const QStringList tasks = QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& task : tasks) {
        QFile stat("/proc/self/task/" + task + "/schedstat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        total += QString::fromLatin1(stat.readAll()).section(' ', 0, 0).toLongLong();
    }
    return total;
}

// Paints what it is asked to, every pixel of it (like the pictures' layers).
class Preview : public QWidget {
  public:
    Preview(bool wholePicture, QWidget* parent) : QWidget(parent), whole_(wholePicture) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        if (whole_) {
            resize(570, 144);
        } else {
            resize(120, 300);
            for (int i = 0; i < 15; ++i)  // down both sides and across the bottom
                dots_.push_back(i < 6    ? QRect(4, 10 + i * 45, 12, 12)
                                : i < 12 ? QRect(104, 10 + (i - 6) * 45, 12, 12)
                                         : QRect(30 + (i - 12) * 25, 284, 12, 12));
        }
    }
    void Step() {
        ++step_;
        if (whole_) {
            repaint();
            return;
        }
        QRegion changed;
        for (const QRect& dot : dots_)
            changed += dot;
        repaint(changed);
    }

  protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        const QColor colour = QColor::fromHsv((step_ * 3) % 360, 255, 255);
        if (whole_) {
            p.fillRect(event->rect(), QColor(20, 22, 26));
            for (int y = 1; y < height(); y += 24)  // 100 keys lit in the colour
                for (int x = 1; x < width(); x += 24)
                    p.fillRect(QRect(x, y, 22, 22), colour);
            return;
        }
        for (const QRect& dot : dots_)
            if (event->region().intersects(dot))
                p.fillRect(dot, colour);
    }

  private:
    bool whole_;
    int step_ = 0;
    std::vector<QRect> dots_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "dots") != 0 && std::strcmp(argv[1], "picture") != 0)) {
        std::fprintf(stderr, "usage: qt_floor dots|picture SECONDS\n");
        return 2;
    }
    const bool whole = std::strcmp(argv[1], "picture") == 0;
    const int seconds = std::atoi(argv[2]);
    if (seconds <= 0) {
        std::fprintf(stderr, "qt_floor: SECONDS must be a positive number\n");
        return 2;
    }
    setenv("QT_XCB_NO_MITSHM", "1", 0);  // as r730cfg shows its window
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("qt floor");
    window.resize(800, 572);
    auto* preview = new Preview(whole, &window);
    preview->move(200, 120);
    window.show();

    QTimer frames;
    frames.setTimerType(Qt::PreciseTimer);
    QObject::connect(&frames, &QTimer::timeout, preview, &Preview::Step);
    frames.start(50);

    long long startNs = 0;
    QTimer::singleShot(3000, [&] { startNs = ProcessCpuNs(); });
    QTimer::singleShot(3000 + seconds * 1000, [&] {
        const double pct = double(ProcessCpuNs() - startNs) / 1e9 / seconds * 100;
        std::printf("bare Qt window, %s at 20 frames a second, %d s: %.3f %% of one core\n",
                    whole ? "a 570 x 144 picture" : "15 dots", seconds, pct);
        std::printf("result %s %.3f\n", whole ? "floor_picture_pct" : "floor_dots_pct", pct);
        std::fflush(stdout);
        app.quit();
    });
    return app.exec();
}
