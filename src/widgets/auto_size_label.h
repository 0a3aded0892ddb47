#pragma once

#include "widgets/theme_follow.h"

#include <QFont>
#include <QWidget>

// One line of text that shrinks its font, a pixel at a time, until it fits
// its width; below the smallest size it is cut with an ellipsis.
class AutoSizeLabel : public QWidget
{
    Q_OBJECT
public:
    AutoSizeLabel(const QString &text, const QFont &font, int maxPixelSize, int minPixelSize,
                  QWidget *parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString &text);
    // A theme role is read when painting, so the text follows a switch of
    // the theme while it is shown.
    void setColor(const ThemeColor &color);
    // The text takes the figures' font family, and keeps it across changes
    // of the theme and the number font.
    void useNumberFont();
    // The size the text is drawn at for the current width.
    int currentPixelSize() const;
    // The largest size from `maxPixelSize` down to `minPixelSize`, a pixel at
    // a time, at which `text` in `font` fits `width`; the smallest when none
    // does. Shared with views that paint shrinking labels themselves.
    static int fittingPixelSize(const QString &text, const QFont &font, int maxPixelSize, int minPixelSize,
                                double width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont fontAt(int pixelSize) const;

    QString text_;
    QFont font_;
    ThemeColor color_;
    int maxPixelSize_;
    int minPixelSize_;
};
