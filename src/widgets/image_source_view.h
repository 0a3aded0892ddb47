#pragma once

#include "common/image_source.h"
#include "widgets/image_fit.h"

#include <QWidget>

// A picture of a fixed square size from any image source, repainted when a
// web picture arrives.
class ImageSourceView : public QWidget
{
    Q_OBJECT
public:
    ImageSourceView(ImageSource source, int size, QWidget *parent = nullptr);

    const ImageSource &source() const { return source_; }
    void setSource(ImageSource source);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ImageSource source_;
};
