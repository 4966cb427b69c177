// CChartViewUI: a chart of named values, as a pie ("view" "pie", the
// default) or as columns ("view" "histogram"), each with its text under it
// when "showtext" is "true". Without items nothing of its own is drawn.
#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <vector>

struct ChartItem {
    QString text;
    double value = 0;
};

class CChartViewUI : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString view READ View WRITE SetView)
    Q_PROPERTY(QString shadowimage READ ShadowImage WRITE SetShadowImage)
    Q_PROPERTY(int shadowimageheight MEMBER shadowHeight_)
    Q_PROPERTY(QString pillarimage READ PillarImage WRITE SetPillarImage)
    Q_PROPERTY(int pillarimagewidth MEMBER pillarWidth_)
    Q_PROPERTY(bool showtext MEMBER showText_)
    Q_PROPERTY(bool showhtml MEMBER showHtml_)
  public:
    enum class Kind { Pie, Histogram };
    explicit CChartViewUI(QWidget* parent = nullptr);

    void Add(const QString& text, double value);
    void Clear();
    const std::vector<ChartItem>& Items() const { return items_; }
    Kind ViewKind() const { return kind_; }
    QString View() const { return kind_ == Kind::Pie ? "pie" : "histogram"; }
    void SetView(const QString& view);
    QString ShadowImage() const { return shadowImage_; }
    void SetShadowImage(const QString& image);
    QString PillarImage() const { return pillarImage_; }
    void SetPillarImage(const QString& image);
    // The colour of item n (pie slices and columns).
    static QColor ItemColour(size_t n);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void PaintPie(QPainter& p, const QRect& area);
    void PaintColumns(QPainter& p, const QRect& area);

    std::vector<ChartItem> items_;
    Kind kind_ = Kind::Pie;
    QString shadowImage_, pillarImage_;
    QPixmap shadow_, pillar_;
    int shadowHeight_ = 0;
    int pillarWidth_ = 24;
    bool showText_ = true;
    bool showHtml_ = false;
};
