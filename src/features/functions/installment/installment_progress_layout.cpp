/*
 * Computes where a progress bar's marker, caption, points and labels go, without painting. The
 * plan overload reduces a plan to two counts for the other one, which tells apart nothing booked,
 * somewhere between, and the end.
 */
#include "features/functions/installment/installment_progress_layout.h"

#include "core/db/beans/installment_bean.h"

#include <algorithm>

namespace {

int progressBarPeriods(const InstallmentBean &plan)
{
    if (!plan.isMortgage())
        return plan.periods;
    return std::min(std::max(plan.periods, plan.mortgage().gjjPeriods.value_or(0)), InstallmentBean::kMaxPeriods);
}

} // namespace

InstallmentProgressLayout InstallmentProgressLayout::of(const InstallmentBean &plan, double width)
{
    return of(progressBarPeriods(plan), plan.paidPeriod(), width);
}

InstallmentProgressLayout InstallmentProgressLayout::of(int periods, int paid, double width)
{
    InstallmentProgressLayout layout;
    const int n = std::max(periods, 0);
    const int a = std::max(paid, 0);
    layout.periods = n;
    layout.paid = a;
    layout.width = width;
    // The end state starts one period early: with 12 periods, 11 booked already puts the marker at
    // the end.
    const bool atEnd = a >= n - 1;
    // The last branch is reached only with three or more periods, so n - 1 can't be zero. On a bar
    // 348 wide, 1 of 12 gives 31.6, raised to 80, and 5 gives 158.2.
    if (a == 0)
        layout.markerX = 0;
    else if (atEnd)
        layout.markerX = width;
    else
        // A marker close to an end would push its caption off the bar.
        layout.markerX = std::clamp(a * width / (n - 1), kMarkerInset, std::max(kMarkerInset, width - kMarkerInset));

    if (a == 0) {
        layout.captionAlign = CaptionAlign::start;
        layout.captionLeft = 0;
    } else if (!atEnd) {
        layout.captionAlign = CaptionAlign::marker;
        layout.captionLeft = layout.markerX - kCaptionWidth / 2;
    } else {
        layout.captionAlign = CaptionAlign::end;
        layout.captionLeft = width - kCaptionWidth;
    }

    layout.single = n < 3;
    layout.startHollow = a == 0;
    if (layout.single) {
        layout.dottedRest = a == 0;
        layout.endTinted = a >= 1;
        layout.endHollow = a == 1;
    } else {
        layout.dottedRest = !atEnd;
        layout.endTinted = atEnd;
        // 11 of 12 gives a tinted but hollow end; 12 fills it.
        layout.endHollow = a != n;
        layout.markerPoint = !atEnd;
    }
    layout.startLabelTinted = a != 0;
    layout.endLabelTinted = atEnd;
    layout.middleLabel = n > 2 && a >= 1 && !atEnd;
    return layout;
}
