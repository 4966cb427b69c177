// A deliberate data race between a std::thread and a QTimer slot, run only in
// the ThreadSanitizer build with the Qt suppressions: the ctest test passes
// when ThreadSanitizer reports it, so a suppression that hides races reached
// from our slots (say, one naming a whole Qt library) fails it.
#include <QCoreApplication>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <thread>

namespace {

int shared = 0;  // written by both threads without a lock

class Ticker : public QObject {
  public:
    void OnTimeout() {
        ++shared;
        if (++ticks_ == 20)
            QCoreApplication::quit();
    }

  private:
    int ticks_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::thread worker([] {
        for (int i = 0; i < 200; ++i) {
            ++shared;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    Ticker ticker;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &ticker, &Ticker::OnTimeout);
    timer.start(5);
    const int rc = app.exec();
    worker.join();
    return rc;
}
