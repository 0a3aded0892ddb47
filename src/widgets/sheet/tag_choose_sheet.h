#pragma once

#include "core/db/beans/tag_bean.h"
#include "widgets/painted_grid_view.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class EmptyView;
class TagChipsView;

// The parameters of a TagChoosePage.
struct TagChoosePageOptions
{
    // The shared book whose tags are listed; none or empty: the local tags.
    std::optional<QString> sBid;
    // The selection at open.
    QList<TagBean> tags;
    // Hears the whole selection after every tick and untick.
    std::function<void(const QList<TagBean> &)> onResult;
    // Inside a dialog that carries the title and the tag-manager button.
    bool isInDialog = false;
};

// The tag chooser: the book's live tags as chips, in one card per tag
// group under the group's name. A tap ticks or unticks one and hands the
// whole selection on at once, so closing needs no confirm. It follows the
// tag cache: edits in the tag manager show at once.
class TagChoosePage : public QWidget
{
    Q_OBJECT
public:
    using Options = TagChoosePageOptions;
    explicit TagChoosePage(Options options, QWidget *parent = nullptr);

    // One group and its live tags, in the cache's order.
    struct Section
    {
        TagBean group;
        QList<TagBean> tags;
    };
    // The sections of the book `sBid` (none or empty: the local tags) among
    // `tags`: every group that holds a live tag, by `sort`, with tags whose
    // group key is 0 or empty under a "默认分组" of its own; none when the
    // book has no live tag at all.
    static QList<Section> sectionsOf(const QList<TagBean> &tags, const std::optional<QString> &sBid);

    const QList<Section> &sections() const { return sections_; }
    const QList<TagBean> &selection() const { return selection_; }
    bool isSelected(const TagBean &tag) const;
    // Ticks a tag not in the selection, else unticks every entry of it.
    void toggle(const TagBean &tag);

    TagChipsView *chipsView() const { return chips_; }
    EmptyView *emptyView() const { return empty_; }
    QWidget *managerButton() const { return manager_; }

private:
    void reload();

    Options options_;
    QList<Section> sections_;
    QList<TagBean> selection_;
    QWidget *bodyHolder_ = nullptr;
    QWidget *body_ = nullptr;
    TagChipsView *chips_ = nullptr;
    EmptyView *empty_ = nullptr;
    QWidget *manager_ = nullptr;
};

// The painted sections of the tag chooser: each group's name in small bold
// grey letters over a card of its tags, chips 32 high that wrap 8 apart. The
// mouse or the keyboard (arrows, Home, End, Enter or Space) ticks them. The
// chips are rows of its model, named by their tags and checked when ticked.
class TagChipsView : public PaintedGridView
{
    Q_OBJECT
public:
    explicit TagChipsView(TagChoosePage *page, QWidget *parent = nullptr);

    static constexpr double kChipHeight = 32;
    static constexpr double kChipRadius = 5;
    static constexpr double kSpacing = 8;

    // Where the chip of a tag lies; none for a tag not shown.
    std::optional<QRectF> chipRect(qint64 tagId) const;
    // The tag the keyboard stands on; none before it reached the view.
    std::optional<qint64> focusedTag() const;
    // Draws the keyboard's mark on a chip without the focus (for pictures).
    void showFocusForPreview(qint64 tagId);
    // The page's sections changed: the chips are read again.
    void relayout();
    // The tick of `tagId` changed: its chip alone is painted again.
    void tickChanged(qint64 tagId);

    QSize sizeHint() const override;

protected:
    Placement place(double width) const override;
    void paintBackdrop(QPainter &painter, const QRect &exposed) override;
    int cellOverhang() const override { return 3; }
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Block
    {
        QString title;
        QRectF titleRect;
        QRectF card;
    };
    double layOut(double width, QList<QRectF> *chips, QList<Block> *blocks) const;
    void fitHeight();

    class Model;
    TagChoosePage *page_;
    Model *model_;
};

// Opens the tag chooser in a dialog titled "选择标签" with a tag-manager
// button; completes when it closes. The choice arrives through `onResult`.
QCoro::Task<> chooseTags(QWidget *context, std::optional<QString> sBid,
                         std::function<void(const QList<TagBean> &)> onResult, QList<TagBean> tags);

// The tag-manager button of the chooser: the local tag manager without a
// shared book; with one, that book's tag page in a dialog titled
// "<name> · 标签"; nothing when the book is not known.
QCoro::Task<> openTagManagerFromSheet(QWidget *context, std::optional<QString> sBid);
