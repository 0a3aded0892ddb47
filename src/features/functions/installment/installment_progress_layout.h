#pragma once

struct InstallmentBean;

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
