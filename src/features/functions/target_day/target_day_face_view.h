#pragma once

#include "core/beans/home/cards/target_day_cards.h"
#include "features/home/cards/target_day_card_views.h"

#include <optional>

// The dashboard card's face of one given day, on the day's picture dimmed
// and blurred by the values given (the day's own when none), as the list's
// header and the detail page's pages show it. While sharing the corners are
// square and the signature shows at the bottom right.
class TargetDayFaceView : public TargetDayFigureView
{
    Q_OBJECT
public:
    explicit TargetDayFaceView(TargetDayBean day, QWidget *parent = nullptr);

    std::optional<TargetDayBean> day() const override { return day_; }
    void setDay(TargetDayBean day);
    // None: the day's own value.
    void setEdited(std::optional<double> opacity, std::optional<double> blur);
    void setSharing(bool sharing);
    bool isSharing() const { return sharing_; }
    void setCornerRadius(double radius);
    // The face fills the page or header it is placed in.
    bool hasHeightForWidth() const override { return false; }

protected:
    double aspectRatio() const override { return 4.0 / 3.0; }
    FigureCardBackground background() const override;
    double frameRadius() const override;
    QColor textColor() const override;
    QColor markColor() const override;
    void paintContent(QPainter &painter, const QRectF &box) override;

private:
    TargetDayBean day_;
    std::optional<double> editedOpacity_;
    std::optional<double> editedBlur_;
    bool sharing_ = false;
    double radius_ = 8;
};
