// The keyboard's picture: its keys in the 23 columns and 6 rows of the
// keyboard's LED layout, drawn in one pass, each lit in its LED's colour and
// labelled with its function. A new LED colour redraws only that key's cell
// (its face comes from a cache). The keys are buttons (CKeyCapUI) that the
// picture clicks for a mouse click, or for Space or Enter on the key the
// arrow keys moved to.
#pragma once

#include <QPixmap>
#include <QVector>
#include <QWidget>

#include "shell/widget_backdrop.h"

class CKeyCapUI;

class CKeyboardPictureUI : public QWidget {
    Q_OBJECT
  public:
    explicit CKeyboardPictureUI(QWidget* parent = nullptr);

    // A key in cell (column, row) of the columns × rows grid.
    CKeyCapUI* AddKey(int column, int row);
    void SetGrid(int columns, int rows);
    // The key under a point, or null.
    CKeyCapUI* KeyAt(const QPoint& point) const;
    CKeyCapUI* FocusKey() const;
    // The cell a key is drawn in (empty for a key not on the picture).
    QRect CellOf(const CKeyCapUI* key) const;
    // Times the picture painted (tests: a frame with unchanged colours paints nothing).
    int PaintCount() const { return paints_; }

    // Told by the keys.
    void LedChanged(CKeyCapUI* key);
    void FaceChanged(CKeyCapUI* key);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    struct Key {
        CKeyCapUI* button = nullptr;
        int column = 0, row = 0;
        QRect cell;
        QPixmap face;          // empty: to be drawn
        bool inLayer = false;  // the face is in the key layer as it is now
    };
    int IndexOf(const CKeyCapUI* button) const;
    int IndexAt(const QPoint& point) const;
    void Layout();
    const QPixmap& FaceOf(int index);
    // What a frame paints over the LED colours in one pass: the page beneath
    // between the keys and every key's face, clear where the LED shows.
    void UpdateLayer();
    void PutInLayer(QPainter& painter, int index);
    void PaintBeneath(QPainter& painter, const QRect& area);
    void PaintFrame(QPainter& painter, const QRect& dirty);
    void Redraw(int index);
    // The key nearest to the focus key in a direction (dx, dy), or -1.
    int Neighbour(int dx, int dy) const;
    void MoveFocus(int index);

    QVector<Key> keys_;
    int columns_ = 1, rows_ = 1;
    int hover_ = -1;
    int focus_ = -1;
    WidgetBackdrop backdrop_;  // the page beneath, painted between the keys
    bool backdropPosted_ = false;
    QPixmap layer_;
    QPixmap frame_;              // at a fractional scale: a frame put together before it is shown
    qint64 layerBackdrop_ = -1;  // the backdrop the layer was made over (0: none)
    int paints_ = 0;
    int dirtyCells_ = 0;       // LED cells marked since the last paint
    bool wholeDirty_ = false;  // the whole picture is marked
};
