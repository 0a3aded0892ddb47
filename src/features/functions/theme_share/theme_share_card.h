#pragma once

#include "core/beans/theme_share_bean.h"

#include <QWidget>

#include <functional>
#include <optional>

class LikeButton;
class QPainter;
class QRectF;
class ZyGestureDetector;

// The parameters of a ThemeShareCard.
struct ThemeShareCardOptions
{
    ThemeShareBean theme;
    std::function<void()> onLike;
    std::function<void()> onTap;
    // Draw the bill-type grid even for a theme that is not a bill-type set.
    bool showBillTypes = false;
    // None: worked out from the window's width.
    std::optional<int> iconColumns;
    // None: 30.
    std::optional<double> iconSize;
    // A theme saved on this device: its saving time and a delete mark that
    // runs this take the place of the author and the heart.
    std::function<void()> onDelete;
};

// One theme of a market grid: its preview (the first n × n bill types of a
// bill-type set, else its main or first preview picture at its own height,
// else the packaged empty picture), the author and the heart with the like
// count (or, for a theme of the device's own list, its saving time and a
// delete mark). A tap on the heart likes and does not open the card.
class ThemeShareCard : public QWidget
{
    Q_OBJECT
public:
    using Options = ThemeShareCardOptions;

    static constexpr double kDefaultIconSize = 30;
    static constexpr int kMinColumns = 3;
    static constexpr int kMaxColumns = 5;
    static constexpr int kAvatarSize = 18;
    static constexpr int kPictureRetries = 3;
    static constexpr int kFooterPadding = 8;
    static constexpr int kAuthorGap = 4;
    static constexpr int kHeartSize = 16;
    static constexpr int kGridPadding = 8;
    // A bill-type set without types: a low box for the empty picture.
    static constexpr double kEmptyTypesShare = 0.6;
    static QString emptyPicture();

    explicit ThemeShareCard(Options options, QWidget *parent = nullptr);
    ~ThemeShareCard() override;

    const Options &options() const { return options_; }
    const ThemeShareBean &theme() const { return options_.theme; }
    // The same card for a new state of its theme (a like), without a rebuild.
    void setTheme(const ThemeShareBean &theme);

    // The icon columns: the given count, else half the window's width less
    // 24, by 50, within 3…5.
    static int iconColumnsFor(std::optional<int> given, double windowWidth);
    // Whether the preview is the bill-type grid.
    static bool showsTypeGrid(const ThemeShareBean &theme, bool showBillTypes);
    // The types of the grid: the first n × n.
    static QList<ThemeShareBillType> gridTypes(const ThemeShareBean &theme, int columns);
    // The picture of the preview: the main picture, else the first preview;
    // empty when the packaged empty picture stands in.
    static QString pictureAddress(const ThemeShareBean &theme);

    // The preview's height at `width`: the types' rows, the low box of a set
    // without types, else the picture at `ratio` (width over height; none:
    // a square).
    static double previewHeightFor(const Options &options, int columns, std::optional<double> ratio, double width);
    // What the card paints, shared with the grid that paints cards without
    // widgets; `place` gives the colours and the font.
    static void paintTypes(QPainter &painter, const QRectF &preview, const Options &options, int columns,
                           const QWidget *place);
    static void paintAuthor(QPainter &painter, const QRectF &row, const std::optional<ThemeShareUser> &author,
                            const QWidget *place);
    static void paintSavedTime(QPainter &painter, const QRectF &row, const ThemeShareBean &theme, const QWidget *place);

    int iconColumns() const;
    ZyGestureDetector *tapArea() const { return tap_; }
    // None on a saved theme's card.
    LikeButton *likeButton() const;
    // None on a market card.
    QWidget *deleteMark() const;
    // The saving time as the saved theme's card shows it, "yyyy-MM-dd HH:mm".
    static QString savedTimeText(const ThemeShareBean &theme);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class Body;

    Options options_;
    Body *body_;
    ZyGestureDetector *tap_;
};
