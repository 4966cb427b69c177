// CWndUI: a place in a layout for a window of its own (a native or foreign
// window): the window follows the control's place on the screen and its
// visibility, without being activated.
#pragma once

#include <QPointer>
#include <QWidget>
#include <QWindow>

class CWndUI : public QWidget {
    Q_OBJECT
  public:
    explicit CWndUI(QWidget* parent = nullptr);
    // The hosted window (null: none); placed and shown or hidden at once.
    void Attach(QWindow* window);
    QWindow* Hosted() const { return hosted_; }
    // Places the hosted window over the control and shows or hides it.
    void Follow();

  protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPointer<QWindow> hosted_;
    QPointer<QWidget> top_;  // the window the control is in, watched for moves
};
