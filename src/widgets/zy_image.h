#pragma once

#include "widgets/image_fit.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

// What an image view shows, and from what.
struct ZyImageOptions
{
    // A web address, an inline base64 picture ("data:image/…"), "random://…",
    // an asset path or a local picture reference.
    QString source;
    // Shown when there is no source or it fails.
    std::optional<QString> placeholder;
    ImageFit fit = ImageFit::cover;
    // Corner radius; none draws the picture fully round.
    std::optional<double> radius;
    // Its first character is drawn on a coloured disc when there is neither
    // picture nor placeholder.
    QString fallbackText;
};

// The image view. Web pictures load in the background and the view redraws
// when they arrive; until then (and when they fail) the placeholder shows.
class ZyImage : public QWidget
{
    Q_OBJECT
public:
    enum class Shown { picture, placeholder, letter, empty };

    ZyImage(const ZyImageOptions &options, int width, int height, QWidget *parent = nullptr);

    const ZyImageOptions &options() const { return options_; }
    void setOptions(const ZyImageOptions &options);
    Shown shown() const;

    QSize sizeHint() const override { return size_; }

    // Works out what the options show now; `picture` receives the image drawn
    // for `picture` and `placeholder`.
    static Shown resolve(const ZyImageOptions &options, QImage *picture);
    // Paints the options into `rect`; shared with views that paint avatars and
    // icons without a widget per row.
    static void paint(QPainter &painter, const QRectF &rect, const ZyImageOptions &options, const QWidget *context);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ZyImageOptions options_;
    QSize size_;
};
