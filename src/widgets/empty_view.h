#pragma once

#include "app/app_theme.h"

#include <QMargins>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>

// The parameters of an EmptyView.
struct EmptyViewOptions
{
    // An empty path hides the picture.
    QString icon = QStringLiteral("assets/images/empty.png");
    // None: a fifth of the window's width, within 70..340.
    std::optional<double> iconWidth;
    // Shown as given; an empty title shows the standard message.
    QString title;
    bool showTitle = true;
    // None: the theme's small body style.
    std::optional<TextStyleData> titleStyle;
    // An action under the message; the view takes it over.
    QWidget *bottom = nullptr;
    std::optional<double> width;
    std::optional<double> height;
    // None: 20 below.
    std::optional<QMargins> padding;
};

// The empty-state placeholder: a picture sized after the window, a message
// and an optional action under it. The whole shrinks (never grows) to fit the
// box it is given.
class EmptyView : public QWidget
{
    Q_OBJECT
public:
    using Options = EmptyViewOptions;

    // Where the parts of the column lie, before it is scaled to its box.
    struct Column
    {
        QRectF picture;
        QRectF title;
        QRectF bottom;
        QSizeF size;
    };

    explicit EmptyView(Options options = {}, QWidget *parent = nullptr);

    const Options &options() const { return options_; }

    static constexpr double kMinPictureWidth = 70;
    static constexpr double kMaxPictureWidth = 340;
    static constexpr double kGap = 15;
    static constexpr double kBottomSpace = 8;
    static constexpr double kDarkPictureOpacity = 0.38;
    // The standard message, as its translation key.
    static QString defaultTitleKey();

    // The picture's width: the given one, else a fifth of the window's width
    // within 70..340.
    static double pictureWidthFor(double windowWidth, std::optional<double> iconWidth);
    // The picture shows when there is one and the window is at least a third
    // of its width high.
    static bool showsPictureFor(const QString &icon, double windowHeight, double pictureWidth);
    // Lays the column out: the picture (empty size: none), the 15-point gap
    // when a title or an action follows, the title, and the action with 8
    // points on every side; each part centred.
    static Column layoutColumn(const QSizeF &picture, const std::optional<QSizeF> &title,
                               const std::optional<QSizeF> &bottom);

    // The values for the window the view sits in now.
    double pictureWidth() const;
    bool isPictureShown() const;
    QString titleText() const;
    QMargins padding() const;
    Column column() const;
    // How much the column is shrunk to fit inside the padding (1: not at all).
    double scale() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TextStyleData titleStyle() const;
    QFont titleFont() const;
    QSizeF pictureSize() const;
    // The column's placement inside the box: its top-left corner.
    QPointF columnOrigin() const;
    void watchWindow();
    void placeBottom();

    Options options_;
    QPointer<QWidget> watchedWindow_;
};

// The empty view that stands for a page another part of the application has
// not supplied yet, titled with the page's name.
EmptyView *pagePlaceholder(const QString &title);
