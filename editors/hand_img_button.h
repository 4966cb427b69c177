// The image buttons of the skin.
//
// CHandImgButtonUI: a button that draws its hand image over its own look and
// says "msenter" and "msleave" when the mouse comes in and goes. Its two
// delete images are kept for the skin but never shown.
//
// CHandImgSelectButtonUI: a button showing a picture larger than itself that
// the user pans by dragging: the part shown (the source rectangle) moves
// against the mouse and never past the picture's edges.
//
// Both report what they say through controlNotify(type), which the
// notification pump turns into the program's notifications.
#pragma once

#include <QPixmap>
#include <QPoint>
#include <QPushButton>
#include <QRect>

class CHandImgButtonUI : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(QString handimage READ HandImage WRITE SetHandImage)
    Q_PROPERTY(QString deletenormalimage READ DeleteNormalImage WRITE SetDeleteNormalImage)
    Q_PROPERTY(QString deletehotimage READ DeleteHotImage WRITE SetDeleteHotImage)
  public:
    explicit CHandImgButtonUI(QWidget* parent = nullptr);

    QString HandImage() const { return handImage_; }
    void SetHandImage(const QString& image);
    QString DeleteNormalImage() const { return deleteNormal_; }
    void SetDeleteNormalImage(const QString& image) { deleteNormal_ = image; }
    QString DeleteHotImage() const { return deleteHot_; }
    void SetDeleteHotImage(const QString& image) { deleteHot_ = image; }
    bool Hot() const { return hot_; }

  signals:
    void controlNotify(const QString& type);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    QString handImage_, deleteNormal_, deleteHot_;
    QPixmap hand_;
    bool hot_ = false;
};

class CHandImgSelectButtonUI : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(QString handimage READ HandImage WRITE SetHandImage)
  public:
    explicit CHandImgSelectButtonUI(QWidget* parent = nullptr);

    QString HandImage() const { return handImage_; }
    // Loads the picture and shows its top-left part when it is larger than
    // the control, the whole picture otherwise.
    void SetHandImage(const QString& image);
    // The same with a picture already loaded (tests, generated pictures).
    void SetPicture(const QPixmap& picture);
    // The part of the picture shown.
    QRect Source() const { return source_; }
    // The image text of the part shown: "file='%s' source='%d,%d,%d,%d'".
    QString CurrentImageText() const { return current_; }
    bool Hot() const { return hot_; }

  signals:
    void controlNotify(const QString& type);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void Fit();
    void RebuildText();

    QString handImage_;
    QPixmap picture_;
    QRect source_;
    QString current_;
    bool dragging_ = false;
    bool larger_ = false;
    QPoint last_;
    bool hot_ = false;
};
