#pragma once

#include "common/image_source.h"
#include "widgets/image_fit.h"

#include <QWidget>

#include <optional>

// A picture of a fixed square size from any image source, repainted when a
// web picture arrives.
class ImageSourceView : public QWidget
{
    Q_OBJECT
public:
    ImageSourceView(ImageSource source, int size, QWidget *parent = nullptr);

    const ImageSource &source() const { return source_; }
    void setSource(ImageSource source);
    // Contained and square-cornered unless told otherwise; `fallback` is
    // painted in place of a picture that failed to load.
    void setLook(ImageFit fit, double cornerRadius, std::optional<ImageSource> fallback = std::nullopt);
    ImageFit fit() const { return fit_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ImageSource source_;
    ImageFit fit_ = ImageFit::contain;
    double cornerRadius_ = 0;
    std::optional<ImageSource> fallback_;
};
