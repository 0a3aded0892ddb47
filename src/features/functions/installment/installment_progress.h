#pragma once

#include "core/db/beans/installment_bean.h"

#include <QString>

#include <functional>
#include <QWidget>

// Where the parts of a plan's progress bar go on a bar `width` wide: the
// marker of the booked periods, the caption over it, the end points and the
// period labels under it.
struct InstallmentProgressLayout
{
    enum class CaptionAlign { start, marker, end };

    // The bar's period count (a mortgage: its longer loan) and the booked count.
    int periods = 0;
    int paid = 0;
    double width = 0;
    double markerX = 0;
    // One line across for fewer than three periods.
    bool single = false;
    CaptionAlign captionAlign = CaptionAlign::start;
    // The caption's left edge for a caption 100 wide.
    double captionLeft = 0;
    bool startHollow = false;
    bool endTinted = false;
    bool endHollow = false;
    bool markerPoint = false;
    // The dotted rest of the bar runs from markerX to the end.
    bool dottedRest = false;
    bool startLabelTinted = false;
    bool endLabelTinted = false;
    // The label of the next period near the marker, its left edge at
    // markerX − 36.
    bool middleLabel = false;

    static constexpr double kCaptionWidth = 100;
    static constexpr double kMarkerInset = 80;

    static InstallmentProgressLayout of(const InstallmentBean &plan, double width);
    static InstallmentProgressLayout of(int periods, int paid, double width);
};

// "%s 待还\n%s" with the next period's date and total, "已还清" when every
// period is booked, empty when the next period has no figures.
QString installmentProgressCaption(const InstallmentBean &plan, const QString &languageCode);

// The painted bar of a plan's progress with its caption, labels and dates.
class InstallmentProgressBar : public QWidget
{
    Q_OBJECT
public:
    explicit InstallmentProgressBar(InstallmentBean plan, QWidget *parent = nullptr);

    void setPlan(InstallmentBean plan);
    const InstallmentBean &plan() const { return plan_; }
    InstallmentProgressLayout layoutNow() const;
    QString caption() const { return caption_; }
    QString startText() const { return startText_; }
    QString endText() const { return endText_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    InstallmentBean plan_;
    QString caption_;
    QString startText_;
    QString endText_;
};

// One period of the payment schedule: "%s期" over its date, the timeline
// marker (filled when booked, a ring for the next and the later periods, a
// solid line up to the next period and a dashed one after it), the total and
// "本金 %s    利息 %s", underlined and opening the bill once booked.
class InstallmentScheduleRow : public QWidget
{
    Q_OBJECT
public:
    // With `onAdjust` (adjust mode) the total line opens the adjustment.
    InstallmentScheduleRow(const InstallmentBean &plan, int period, int lastPeriod,
                           std::function<void(const InstallmentComponent &)> onAdjust = {}, QWidget *parent = nullptr);

    // The component shown: the plan's, or zero amounts past it.
    const InstallmentComponent &component() const { return component_; }
    bool booked() const { return booked_; }
    // The booked bill's id, 0 before the period is booked.
    qint64 billId() const { return billId_; }
    QString amountsText() const;

    QSize sizeHint() const override { return QSize(360, 58); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void openBill();

    std::function<void(const InstallmentComponent &)> onAdjust_;
    InstallmentComponent component_;
    std::optional<QString> currency_;
    QString periodText_;
    QString dateText_;
    int period_ = 1;
    int paid_ = 0;
    int last_ = 1;
    bool booked_ = false;
    qint64 billId_ = 0;
};
