#pragma once

#include "core/db/beans/installment_bean.h"
#include "features/functions/installment/installment_progress_layout.h"

#include <QString>

#include <QWidget>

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

struct PeriodTimelineRow;

// The figures of period `period` as the schedules show them: the plan's
// component, or zero amounts where it gives none.
InstallmentComponent installmentPeriodComponent(const InstallmentBean &plan, int period);
// The booked bill of period `period`, 0 before it is booked (or when its id
// is unreadable).
qint64 installmentPeriodBillId(const InstallmentBean &plan, int period);
// "本金 %s    利息 %s" (a combined mortgage: "商业%s 公积金%s 利息%s").
QString installmentPeriodBreakdown(const InstallmentBean &plan, const InstallmentComponent &component);
// One timeline row of a schedule: "%s期" over its date, the marker by the
// booked count, the total after the "提前还款" tag of a prepaid period, and
// the breakdown, a link once the period is booked.
PeriodTimelineRow installmentTimelineRow(const InstallmentBean &plan, const InstallmentComponent &component);
