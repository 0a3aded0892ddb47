#pragma once

#include "common/image_source.h"
#include "core/beans/theme_share_bean.h"
#include "features/functions/theme_share/theme_share_card.h"
#include "widgets/image_load_state.h"
#include "widgets/ink_ripple.h"
#include "widgets/like_button.h"
#include "widgets/painted_grid_view.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QTimer>

#include <optional>

class AnimationController;
class EmptyView;
class ThemeShareGridModel;

// A masonry grid of theme cards painted by one delegate: only the cards in
// view are painted, and no widget stands for a card. A card looks as a
// ThemeShareCard does, pixel for pixel: its preview, the author and the
// heart with the like count, the loading indicator while its cover is on
// its way and the broken mark when it failed. A tap on the heart likes
// (the heart answers at once, with its burst and the count rolling) and does
// not open the card; a tap elsewhere, Enter or Space opens it. From the
// keyboard, L likes the keyboard's card. The heart's
// animations and the indicator repaint their card alone.
class ThemeShareGridView : public PaintedGridView
{
    Q_OBJECT
public:
    static constexpr int kSpacing = 8;

    // What every card of the grid shows, as ThemeShareCardOptions gives it.
    struct Look
    {
        bool showBillTypes = false;
        std::optional<int> iconColumns;
        std::optional<double> iconSize;
        // Themes saved on this device: their saving time and a delete mark
        // in the place of the author and the heart.
        bool saved = false;
    };

    explicit ThemeShareGridView(QWidget *parent = nullptr);
    ~ThemeShareGridView() override;

    void setLook(const Look &look);
    void setColumns(int columns);
    int columns() const { return columns_; }

    // Shows `themes`: the cards of the same themes in the same order stay,
    // only those whose look changed repaint, and further themes are added.
    void setThemes(const QList<ThemeShareBean> &themes);
    // One theme's new state (a like), repainting its card alone.
    void setTheme(int row, const ThemeShareBean &theme);
    const QList<ThemeShareBean> &themes() const;
    int rowOf(qint64 id) const;

    // The card's options as a ThemeShareCard of the same theme takes them.
    ThemeShareCardOptions optionsOf(int row) const;
    // The heart as painted now, and where it lies (view coordinates).
    LikeButton::Look heartOf(int row) const;
    QRectF heartRect(int row) const;
    // Where a saved theme's delete mark lies; none on a market card.
    QRectF deleteRect(int row) const;
    bool isBursting(int row) const;
    // What the card's cover shows now: none while it has no cover or the
    // cover is there.
    std::optional<ImageLoadState> coverState(int row) const;
    // Where the card's preview lies (view coordinates).
    QRectF previewRect(int row) const;
    // The card's height in a cell `width` wide, as its cell is laid out.
    int cardHeightForWidth(int row, int width) const { return int(cardHeight(row, width)); }

Q_SIGNALS:
    // The heart of `row` was tapped; it already shows the new state.
    void likeTapped(int row);
    // The delete mark of `row` was tapped, or Delete pressed on the row.
    void deleteTapped(int row);

protected:
    Placement place(double width) const override;
    int startRow() const override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend class ThemeShareCardDelegate;

    // The like animations of one card, while they run.
    struct Heart
    {
        bool liked = false;
        int count = 0;
        int previousCount = 0;
        AnimationController *burst = nullptr;
        AnimationController *countChange = nullptr;
    };
    // Where a card's cover stands.
    struct Cover
    {
        ImageSource source;
        QString key;
        std::optional<double> ratio;
        std::optional<ImageLoadState> shown;
    };
    // The parts of a card in a cell.
    struct Parts
    {
        QRectF card;
        QRectF body;
        double previewHeight = 0;
        QRectF heart;
    };

    int iconColumnsNow() const;
    double cardHeight(int row, double width) const;
    Parts partsOf(int row, const QRectF &cell) const;
    QSize heartSize(int row) const;
    Cover coverOf(const ThemeShareBean &theme);
    void refreshCover(int row);
    bool takeRatio(Cover &cover, const std::optional<QSize> &size);
    void coverArrived(const QString &key);
    void requestCovers();
    void spin();
    Heart &heartFor(int row);
    void applyHeart(int row);
    void dropSettledHeart(qint64 id);
    void tapHeart(int row);
    void updateHeart(int row);
    int heartAt(const QPointF &point) const;
    QRectF trailingRect(int row) const;
    void setMarkHovered(int row);
    void updateMark();
    // The ink of the delete mark last pressed, in the mark's coordinates.
    struct MarkInk
    {
        int row = -1;
        QPointF origin;
        QElapsedTimer pressed;
        std::optional<qint64> releasedAt;
    };
    InkRipple::State markInk(int row) const;
    double spinAngle() const;
    EmptyView *emptyTypes();

    ThemeShareGridModel *model_;
    Look look_;
    int columns_ = 3;
    QList<Cover> covers_;
    QHash<qint64, Heart> hearts_;
    QTimer spinner_;
    QElapsedTimer spinClock_;
    int pressedHeart_ = -1;
    int hoveredMark_ = -1;
    MarkInk markInk_;
    QTimer inkFrames_;
    bool coversRequested_ = false;
    QPointer<EmptyView> emptyTypes_;
};
