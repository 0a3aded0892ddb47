#pragma once

#include "core/beans/sql_income_bean.h"
#include "core/managers/cash_statistics.h"

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QVariantAnimation;

struct ZySpot
{
    QDateTime date;
    double value = 0;

    bool operator==(const ZySpot &) const = default;
};

// One named line of a date chart.
struct ZyLine
{
    QList<ZySpot> spots;
    QString name;
    std::optional<QColor> color;
    QImage icon;

    double maxY() const;
    double minY() const;

    // The running balance from `startBalance` over per-period changes, a
    // level spot filling each period without a change.
    static ZyLine fromSQLNewAssets(const QString &name, const QList<SQLNewAssetsAnalyseBean> &rows, GroupUnit unit,
                                   std::optional<QColor> color, double startBalance);
};

// A zoomable date chart of named lines drawn as monotone splines over a
// gradient. A tap shows the values at that date in a box; the wheel,
// pinching and dragging zoom and pan the date axis, a double click resets it.
class SFLineChart : public QWidget
{
    Q_OBJECT
public:
    SFLineChart(QList<ZyLine> lines, GroupUnit groupUnit, QString currencySymbol, bool startFromZero,
                QWidget *parent = nullptr);

    // The value axis: from the lowest value (0 when starting from zero or
    // zero itself) to 1.05 times the highest (not below 0).
    static std::pair<double, double> valueRange(const QList<ZyLine> &lines, bool startFromZero);
    std::pair<double, double> valueRange() const { return {minValue_, maxValue_}; }
    bool hasLegend() const { return lines_.size() >= 2; }
    // The strip under the axis that holds the legend, and how far the
    // legend can scroll in it (0 when it fits, and is then centred).
    QRectF legendRect() const;
    double legendOverflow() const;
    double legendOffset() const { return legendOffset_; }
    void scrollLegendBy(double dx);
    // The series rise out of the axis over 1500 ms when first shown.
    QVariantAnimation *appearAnimation() const { return appearAnimation_; }
    // The dates shown now, narrowed by zooming and panning.
    std::pair<qint64, qint64> visibleSpan() const { return {visibleFrom_, visibleTo_}; }
    std::optional<qint64> trackballDate() const { return trackball_; }
    // The date under a view x, and the x of a date.
    qint64 dateAtX(double x) const;
    void zoomAt(double x, double factor);
    void panBy(double dx);
    void showTrackballAt(double x);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    QRectF plotRect() const;
    double xOfDate(qint64 ms) const;
    double yOfValue(double value) const;
    QString dateText(const QDateTime &date) const;
    QFont legendFont() const;
    double legendWidth() const;

    QList<ZyLine> lines_;
    GroupUnit groupUnit_;
    QString currencySymbol_;
    double minValue_ = 0;
    double maxValue_ = 0;
    qint64 fullFrom_ = 0;
    qint64 fullTo_ = 0;
    qint64 visibleFrom_ = 0;
    qint64 visibleTo_ = 0;
    std::optional<qint64> trackball_;
    std::optional<QPointF> dragFrom_;
    bool dragged_ = false;
    bool draggingLegend_ = false;
    double legendOffset_ = 0;
    bool appeared_ = false;
    QVariantAnimation *appearAnimation_ = nullptr;
};
