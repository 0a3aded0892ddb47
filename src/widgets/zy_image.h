#pragma once

#include "widgets/corner_radii.h"
#include "widgets/image_load_state.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

// What an image view shows, and from what.
struct ZyImageOptions
{
    // The picture: "http://…" or "https:/…" (a web picture), an inline
    // "data:image/png;base64,…", "random://…" (an avatar generated from the
    // whole text), "assets/…" (a packaged picture) or a "file:" reference
    // into the local picture store. Anything else names no picture: a bare
    // path comes from data and is never opened.
    std::optional<QString> image;
    // The box; a missing side takes what the parent gives.
    std::optional<double> width;
    std::optional<double> height;
    // A packaged picture shown while a web or inline picture loads, when it
    // fails, and when there is no picture.
    std::optional<QString> defaultImage;
    // Its first character is drawn on a disc when there is neither a
    // picture nor a default picture.
    std::optional<QString> text;
    // The disc's colour; the first colour of the chart palette when absent.
    std::optional<QColor> textBackgroundColor;
    // The clip; 100 on every corner (fully round) when absent.
    std::optional<CornerRadii> borderRadius;
};

// The image view: a picture, else a letter avatar, else the default picture,
// clipped round. Web pictures load in the background and the view redraws
// when they arrive.
class ZyImage : public QWidget
{
    Q_OBJECT
public:
    enum class Shown { picture, letter, defaultImage, empty };

    static constexpr double kDefaultRadius = 100;

    explicit ZyImage(const ZyImageOptions &options, QWidget *parent = nullptr);

    const ZyImageOptions &options() const { return options_; }
    void setOptions(const ZyImageOptions &options);
    // What the view shows now.
    Shown shown() const { return resolve(options_); }

    // The default-picture view: `defaultImage` covering the box, or an empty
    // box when there is none; not clipped.
    ZyImage *defW(QWidget *parent = nullptr) const;
    // What a web or inline picture in `state` makes the view show: the
    // picture once loaded, the default picture before and after a failure.
    Shown onLoadStateChanged(ImageLoadState state) const { return onLoadStateChanged(options_, state); }

    QSize sizeHint() const override;

    static Shown resolve(const ZyImageOptions &options);
    static Shown onLoadStateChanged(const ZyImageOptions &options, ImageLoadState state);
    // Paints the options into `rect`; shared with views that paint avatars
    // and icons without a widget per row.
    static void paint(QPainter &painter, const QRectF &rect, const ZyImageOptions &options);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyOptions();

    ZyImageOptions options_;
    // The loader's key of the web picture shown, to redraw when it arrives.
    QString webKey_;
};
