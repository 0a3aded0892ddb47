#pragma once

#include "common/image_source.h"
#include "features/home/cards/card_views.h"

#include <QWidget>

class BackgroundCard;

// The picture card: square shapes cover their square with the picture;
// rectangles show it at full width in its own proportions. Without a
// picture the placeholder takes its place (a 3:1 box in configuration mode).
class BackgroundCardView : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *kPlaceholder = "assets/images/empty.png";

    BackgroundCardView(const BackgroundCard &card, const CardBuildArgs &args, QWidget *parent = nullptr);

    // The picture shown, or the placeholder.
    const ImageSource &source() const { return source_; }
    bool showsPlaceholder() const { return placeholder_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Width over height of what is drawn; none while a web picture loads.
    std::optional<double> aspectRatio() const;

    ImageSource source_;
    CardShape shape_;
    bool config_;
    bool placeholder_ = false;
    int maxWidth_;
};
