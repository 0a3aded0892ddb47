#pragma once

#include "core/db/beans/cash_bean.h"
#include "widgets/painted_grid_view.h"
#include "widgets/zy_image.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class EmptyView;
class FilterChoiceView;
class QScrollArea;
class QVBoxLayout;

// The one search test of the filter choice sheets: the trimmed search text,
// lower-cased, must be inside the lower-cased name; a blank search matches
// every name.
bool filterNameMatchesSearch(const QString &name, const QString &search);

// What the filter choice sheets share: the ticked ids in the order they were
// ticked (ids no list shows, deleted or hidden by the search, stay ticked and
// are returned), the search text its owner gives, and the rebuild whenever a
// manager list it shows changes. A sheet is either the body of its own
// dialog (`show`) or embedded in a popup panel whose owner reads
// `selectedValues` on its confirm and calls `clearSelected` on its reset.
class FilterChooseSheet : public QWidget
{
    Q_OBJECT
public:
    QList<qint64> selectedValues() const { return selection_; }
    bool isTicked(qint64 id) const { return selection_.contains(id); }
    // Unticks a ticked id, else appends it at the end of the order.
    void toggle(qint64 id);
    void clearSelected();

    const QString &searchText() const { return searchText_; }
    // The owner's search field changed: the lists narrow, the ticks stay.
    void setSearchText(const QString &text);

Q_SIGNALS:
    void selectionChanged();

protected:
    FilterChooseSheet(const std::optional<QList<qint64>> &selectedIds, QString searchText, QWidget *parent);

    // Builds the body again from the managers' lists and the search.
    virtual void rebuild() = 0;
    // Repaints after a tick; the body's layout does not change.
    virtual void selectionUpdated() { }

    QList<qint64> selection_;
    QString searchText_;
};

// Opens `sheet` as a dialog 400 wide titled `title` (or `titleWidget`), the
// reset control (or `leading`) in the header's leading place and "确定" as its
// action. Completes with the ticked ids on "确定" (an empty list when none is
// ticked or the sheet is gone), none when dismissed by Escape or the barrier.
QCoro::Task<std::optional<QList<qint64>>>
showFilterChooseSheetDialog(QWidget *context, FilterChooseSheet *sheet, const QString &title,
                            QWidget *titleWidget = nullptr, QWidget *leading = nullptr, double leadingWidth = 100);
// The dialogs' reset control: the reset icon and "重置" (or `label`).
QWidget *makeFilterResetControl(std::function<void()> onTap, const QString &label = QString());

// One tickable entry of a choice list.
struct FilterChoiceItem
{
    enum class Look { tagChip, cashBox, avatar };
    qint64 id = 0;
    QString name;
    Look look = Look::avatar;
    // Tag chips: the tag's colour.
    std::optional<QColor> color;
    // Account boxes: the account whose icon shows.
    std::optional<CashBean> cash;
    // Avatars: the picture.
    ZyImageOptions avatar;
};

// A titled part of a choice list (an empty title shows none).
struct FilterChoiceSection
{
    QString title;
    QList<FilterChoiceItem> items;
};

// The painted lists of the sheets: each section's title over a card of its
// entries, chips and boxes wrapping 8 apart, avatars in a grid of 70-wide
// square cells. The mouse or the keyboard (arrows, Home, End, Space or
// Enter) ticks them. The entries are rows of its model, named as shown and
// checked while ticked.
class FilterChoiceView : public PaintedGridView
{
    Q_OBJECT
public:
    explicit FilterChoiceView(FilterChooseSheet *sheet, QWidget *parent = nullptr);

    void setSections(QList<FilterChoiceSection> sections);
    const QList<FilterChoiceSection> &sections() const { return sections_; }
    // Every id shown, in order.
    QList<qint64> shownIds() const;
    // Where the entry of `id` lies; none when it is not shown.
    std::optional<QRectF> itemRect(qint64 id) const;
    std::optional<qint64> focusedId() const;
    // The ticks changed: the entries are painted again, the rows stay.
    void ticksChanged();

    static constexpr double kGridExtent = 70;
    static constexpr double kSpacing = 8;

    QSize sizeHint() const override;

protected:
    Placement place(double width) const override;
    void paintBackdrop(QPainter &painter, const QRect &exposed) override;
    int cellOverhang() const override { return 3; }
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    struct Block
    {
        QString title;
        QRectF titleRect;
        QRectF card;
    };
    double layOut(double width, QList<QRectF> *cells, QList<Block> *blocks) const;

    class Model;
    FilterChooseSheet *sheet_;
    QList<FilterChoiceSection> sections_;
    Model *model_;
};

// The frame of the five list sheets: the choice view in a scroll area, or
// the empty view when nothing is listed.
class FilterListChooseSheet : public FilterChooseSheet
{
    Q_OBJECT
public:
    FilterChoiceView *choiceView() const { return view_; }
    EmptyView *emptyView() const { return empty_; }
    bool showsEmpty() const;

protected:
    enum class Heights { windowInsets, window, content };
    FilterListChooseSheet(const std::optional<QList<qint64>> &selectedIds, QString searchText, QString emptyTitle,
                          std::optional<double> emptyHeight, Heights heights, QWidget *parent);

    // The sections for the current lists and search; none shows the empty
    // view.
    virtual std::optional<QList<FilterChoiceSection>> buildSections() const = 0;
    void rebuild() override;
    void selectionUpdated() override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void applyHeights();

    QString emptyTitle_;
    std::optional<double> emptyHeight_;
    Heights heights_;
    QVBoxLayout *layout_;
    QScrollArea *scroll_;
    QWidget *scrollFrame_ = nullptr;
    FilterChoiceView *view_;
    EmptyView *empty_ = nullptr;
};

// Tags by tag group, "无标签" first under "默认分组".
class FilterTagChooseSheet : public FilterListChooseSheet
{
    Q_OBJECT
public:
    explicit FilterTagChooseSheet(const std::optional<QList<qint64>> &selectedIds = std::nullopt,
                                  QString searchText = QString(), QWidget *parent = nullptr);
    static QCoro::Task<std::optional<QList<qint64>>> show(QWidget *context,
                                                          std::optional<QList<qint64>> selectedIds = std::nullopt);

protected:
    std::optional<QList<FilterChoiceSection>> buildSections() const override;
};

// Accounts by account group, hidden and archived ones included; accounts
// whose group is unknown are listed under "默认分组" beside "无账户".
class FilterCashChooseSheet : public FilterListChooseSheet
{
    Q_OBJECT
public:
    explicit FilterCashChooseSheet(const std::optional<QList<qint64>> &selectedIds = std::nullopt,
                                   QString searchText = QString(), QWidget *parent = nullptr);
    static QCoro::Task<std::optional<QList<qint64>>> show(QWidget *context,
                                                          std::optional<QList<qint64>> selectedIds = std::nullopt);

protected:
    std::optional<QList<FilterChoiceSection>> buildSections() const override;
};

// Members (or payers) by book, archived ones included.
class FilterMemberChooseSheet : public FilterListChooseSheet
{
    Q_OBJECT
public:
    explicit FilterMemberChooseSheet(const std::optional<QList<qint64>> &selectedIds = std::nullopt,
                                     bool isPayer = false, QString searchText = QString(), QWidget *parent = nullptr);
    static QCoro::Task<std::optional<QList<qint64>>>
    show(QWidget *context, std::optional<QList<qint64>> selectedIds = std::nullopt, bool isPayer = false);

    bool isPayer() const { return isPayer_; }

protected:
    std::optional<QList<FilterChoiceSection>> buildSections() const override;

private:
    bool isPayer_;
};

// The merchants that are not archived.
class FilterMerchantChooseSheet : public FilterListChooseSheet
{
    Q_OBJECT
public:
    explicit FilterMerchantChooseSheet(const std::optional<QList<qint64>> &selectedIds = std::nullopt,
                                       QString searchText = QString(), QWidget *parent = nullptr);
    static QCoro::Task<std::optional<QList<qint64>>> show(QWidget *context,
                                                          std::optional<QList<qint64>> selectedIds = std::nullopt);

protected:
    std::optional<QList<FilterChoiceSection>> buildSections() const override;
};

// Every contact, archived ones included.
class FilterContactChooseSheet : public FilterListChooseSheet
{
    Q_OBJECT
public:
    explicit FilterContactChooseSheet(const std::optional<QList<qint64>> &selectedIds = std::nullopt,
                                      QString searchText = QString(), QWidget *parent = nullptr);
    static QCoro::Task<std::optional<QList<qint64>>> show(QWidget *context,
                                                          std::optional<QList<qint64>> selectedIds = std::nullopt);

protected:
    std::optional<QList<FilterChoiceSection>> buildSections() const override;
};
