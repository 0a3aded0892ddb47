#pragma once

#include <QPushButton>

// A month's header: the month on the left and its figures on the right in
// the figures' font. Its text is both, for assistive tools and the pinned
// copy; a header that answers taps takes the keyboard too.
class ReimburseMonthHeader : public QPushButton
{
public:
    static constexpr int kHeight = 28;

    ReimburseMonthHeader();

    void setParts(const QString &month, const QString &figures);
    void copyParts(const ReimburseMonthHeader &other) { setParts(other.month_, other.figures_); }
    // Drawn on the page's background, so that rows under it do not show.
    void setOpaque(bool opaque);

    QSize sizeHint() const override { return {0, kHeight}; }
    QSize minimumSizeHint() const override { return {0, kHeight}; }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // On a solid background it covers what lies under it: Qt paints none of
    // that (the rows under the pinned month).
    void followBackground();

    QString month_;
    QString figures_;
    bool opaque_ = false;
};
