#pragma once

#include "app/app_theme.h"

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class SearchTextInheritedWidget;

// How text that does not fit its lines ends.
enum class TextOverflow { clip, ellipsis };

// A text in which every occurrence of the search text of the nearest
// search scope above it is drawn in the scope's highlight colour; without a
// scope, or while its search text is empty, the plain text. The text breaks
// at word boundaries within the view's width, keeps to at most `maxLines`
// lines and ends in an ellipsis where it is cut. It draws at the given size
// whatever text scale the page around it uses.
class SearchHighlightText : public QWidget
{
    Q_OBJECT
public:
    explicit SearchHighlightText(const QString &text, const TextStyleData &style = {},
                                 std::optional<int> maxLines = std::nullopt,
                                 TextOverflow overflow = TextOverflow::ellipsis, QWidget *parent = nullptr);

    const QString &text() const { return text_; }
    void setText(const QString &text);
    // The parts of the text drawn in the highlight colour now, as (start,
    // length) pairs.
    QList<QPoint> highlightedSpans() const;

    // Paints `text` into `box` with `spans` in `highlight`, as the view does;
    // for painted rows of lists. Returns the height the text took.
    static double paint(QPainter &painter, const QRectF &box, const QString &text, const QFont &font,
                        const QColor &color, const QList<QPoint> &spans, const QColor &highlight,
                        std::optional<int> maxLines, TextOverflow overflow = TextOverflow::ellipsis,
                        Qt::LayoutDirection direction = Qt::LeftToRight);
    // The height `text` takes at `width`.
    static double heightFor(const QString &text, const QFont &font, double width, std::optional<int> maxLines);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QFont textFont() const;
    QColor textColor() const;
    // Follows the nearest scope above the view from now on.
    void findScope();

    QString text_;
    TextStyleData style_;
    std::optional<int> maxLines_;
    TextOverflow overflow_;
    QPointer<SearchTextInheritedWidget> scope_;
};
