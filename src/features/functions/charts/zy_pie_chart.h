#pragma once

#include "features/home/analysis/analyse_base.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;

// The fixed geometry of the ring and the layout of its outside labels, kept
// apart from the view so that every rule can be checked on its own. Angles
// are screen angles: from the positive x axis, growing clockwise.
namespace ZyPieGeometry {

inline constexpr double kSide = 200;
inline constexpr double kCenterRadius = 40;
inline constexpr double kSliceRadius = 40;
inline constexpr double kTouchedGrowth = 4;
inline constexpr double kPullOut = 10;
inline constexpr double kLineExtension = 16;
inline constexpr double kStartDegrees = -30;
inline constexpr double kLabelGap = 14;
inline constexpr double kMinLabelSweepDegrees = 5;

double normalize(double radians);
// The slice under `point` of a square of `size`: from 40 to 90 off the
// centre; a slice whose share is not above 0 covers no angle.
std::optional<int> sectionIndexAt(const QPointF &point, const QList<PieChartItem> &items,
                                  const QSizeF &size = QSizeF(kSide, kSide));

struct LabelInfo
{
    int index = 0;
    QPointF anchor;
    bool isLeft = false;
    QString text;
    double share = 0;
    double labelY = 0;
};

// Spreads one side's label heights (top to bottom) at least 14 apart inside
// [4, height - 4]; a single label keeps its place.
QList<double> resolveCollisions(QList<double> ys, double height);
// The labels of both sides, left first, after trimming each side to
// floor(height / 14) labels and spreading them.
QList<LabelInfo> layoutLabels(const QList<PieChartItem> &items, std::optional<int> touchedIndex,
                              const QSizeF &size = QSizeF(kSide, kSide));
// Where the leader line bends for a label at height y.
QPointF elbowOf(const LabelInfo &label, const QSizeF &size = QSizeF(kSide, kSide));

} // namespace ZyPieGeometry

// A ring chart of the items with a total in its centre and, when asked,
// labels on leader lines outside. A tap on a slice highlights it for a
// moment and reports it; a tap on the centre opens the chart full-window.
class ZyPieChart : public QWidget
{
    Q_OBJECT
public:
    using SectionTap = std::function<void(int index, const PieChartItem &item)>;

    explicit ZyPieChart(QList<PieChartItem> items, bool showLabelLine = true, SectionTap onSectionTap = {},
                        std::optional<QColor> backgroundColor = std::nullopt, QWidget *parent = nullptr);

    const QList<PieChartItem> &items() const { return items_; }
    // New slices: the ring moves from the shares it shows now to the new
    // ones over 150 ms.
    void setItems(QList<PieChartItem> items);
    // The share each slice is drawn with at this moment of the change.
    QList<double> shownShares() const;
    QVariantAnimation *changeAnimation() const { return changeAnimation_; }
    std::optional<int> touchedIndex() const { return touchedIndex_; }
    bool isEmptyView() const { return items_.isEmpty(); }
    // The square's place inside the view.
    QRectF chartRect() const;
    // Handles a tap at a point of the view, as a release of the mouse does.
    void tapAt(const QPointF &point);

    QSize sizeHint() const override;

    // Opens the full-window chart of the items; installed by the app.
    static void setCenterOpener(std::function<void(QWidget *context, const QList<PieChartItem> &items)> opener);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void paintLabels(QPainter &painter, const QRectF &square) const;

    QList<PieChartItem> items_;
    bool showLabelLine_;
    SectionTap onSectionTap_;
    std::optional<QColor> backgroundColor_;
    std::optional<int> touchedIndex_;
    QList<double> fromShares_;
    QVariantAnimation *changeAnimation_ = nullptr;
};
