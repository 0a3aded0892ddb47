#pragma once

#include "core/db/beans/cash_bean.h"
#include "core/db/beans/cash_group_bean.h"
#include "widgets/painted_grid_view.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

// One account group as the account choosers list it.
struct CashChooseSection
{
    CashGroupBean group;
    QList<CashBean> cashes;
};

struct CashChooseListOptions
{
    // Leads with the "不选择账户" row, which picks a blank account.
    bool showNoAccount = false;
    // Balances on the list rows (hidden accounts never show one); false
    // masks them.
    bool showBalances = true;
    // The name of each account's book under its name.
    bool showBook = false;
    // Ends with the switch between the list and the grid.
    bool showLayoutSwitch = true;
    std::function<void(const CashBean &)> onPick;
    std::function<void()> onToggleLayout;
};

// The accounts to pick from, as rows of one view: a card per group with a
// header that folds it, its accounts as rows or as a grid of icons, the
// optional "no account" row first and the layout switch last. A filter
// narrows the accounts by name (groups left without one are not shown);
// the current entry moves with the arrow keys and Enter picks it. Every part
// is a row of the view's model, named to assistive tools; a changed account
// repaints its row alone.
class EmptyView;
class QScrollArea;
class SearchBarWidget;

class CashChooseList : public PaintedGridView
{
    Q_OBJECT
public:
    using Options = CashChooseListOptions;
    explicit CashChooseList(Options options, QWidget *parent = nullptr);

    static constexpr double kPadding = 12;
    static constexpr double kCardGap = 10;
    static constexpr double kHeaderHeight = 40;
    static constexpr double kRowHeight = 52;
    static constexpr double kBookRowHeight = 58;
    static constexpr double kMinCellWidth = 55;
    static constexpr double kNoAccountHeight = 50;
    static constexpr double kSwitchHeight = 36;

    // A new set of groups and accounts; when only the accounts' or groups'
    // contents changed (the same ones in the same order), their rows are
    // patched in place.
    void setSections(QList<CashChooseSection> sections);
    const QList<CashChooseSection> &sections() const { return sections_; }
    void setGridLayout(bool grid);
    bool isGridLayout() const { return grid_; }
    void setShowBalances(bool shown);
    void setShowBook(bool shown);
    // Case-insensitive part of the account's name; empty shows all.
    void setFilter(const QString &filter);
    QString filter() const { return filter_; }

    // A group without id stands for the accounts without a group.
    bool isExpanded(const CashGroupBean &group) const;
    void setExpanded(const CashGroupBean &group, bool expanded);

    // What can be picked now, in order: the blank account of the "no
    // account" row, then each account shown (in an expanded group).
    QList<CashBean> pickable() const;
    int currentIndex() const { return current_; }
    void setCurrentIndex(int index);
    std::optional<CashBean> currentCash() const;
    // Picks the current entry; false when there is none.
    bool pickCurrent();
    // Moves the current entry as the key would: Up and Down step by a row
    // (a line of cells in the grid), Left and Right by one, Home and End to
    // the ends. False for other keys.
    bool moveCurrent(int key);

    // Where the parts lie now (empty rectangles for parts not shown).
    QRect pickableRect(int index) const;
    QRect headerRect(int section) const;
    QRect layoutSwitchRect() const;
    // The switch's text: the layout it switches to.
    QString layoutSwitchText() const;
    // The text shown where a balance goes, empty for none.
    QString balanceText(const CashBean &cash) const;
    int gridColumns() const;

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    // The delegate of the row's kind.
    QAbstractItemDelegate *itemDelegateForIndex(const QModelIndex &index) const override;

Q_SIGNALS:
    // The current entry moved to `rect` (for the scroll area around).
    void currentRectChanged(const QRect &rect);

protected:
    Placement place(double width) const override;
    void paintBackdrop(QPainter &painter, const QRect &exposed) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    enum class RowKind { noAccount, header, cash, layoutSwitch };
    struct Row
    {
        RowKind kind = RowKind::cash;
        int section = -1;
        CashBean cash;
    };
    class Model;
    class RowDelegate;
    class NoAccountDelegate;
    class HeaderDelegate;
    class CashDelegate;
    class SwitchDelegate;
    struct Layout
    {
        QList<QRectF> cells;
        QList<QRectF> cards;
        double height = 0;
    };

    Layout layoutFor(double width) const;
    QList<Row> rowsFor(const QList<CashChooseSection> &sections) const;
    void relayout();
    bool isOpen(int section) const;
    bool matches(const CashBean &cash) const;
    QList<CashBean> shownCashes(const CashChooseSection &section) const;
    // The model rows of pickable(), in its order.
    QList<int> pickableRows() const;
    // Whether no account of the row's group is shown below it.
    bool isLastShownOfSection(int row) const;
    // The book's name shown under the account's, empty for none.
    QString bookOf(const CashBean &cash) const;
    // What assistive tools read after an account's name.
    QString cashDescription(const CashBean &cash) const;
    // Where the key moves the current entry; none for another key or no
    // entry.
    std::optional<int> steppedIndex(int key) const;
    // Puts the view's current row on the current entry, without scrolling.
    void syncCurrentRow();
    void activateRow(int row);
    static QString groupKey(const CashGroupBean &group);

    Options options_;
    QList<CashChooseSection> sections_;
    Model *model_ = nullptr;
    QList<RowDelegate *> delegates_;
    bool grid_ = false;
    QString filter_;
    QSet<QString> collapsed_;
    int current_ = 0;
    bool syncing_ = false;
};

struct CashChoosePanelOptions
{
    // The book whose accounts are offered (none or 0: every book's).
    std::optional<qint64> bookId;
    bool showNoAccount = false;
    // Which of the book's accounts (archived ones already left out) are
    // offered; none offers all.
    std::function<bool(const CashBean &)> offers;
    std::function<void(const CashBean &)> onPick;
    // Shown when no account is offered at all, with the action under it
    // (made anew each time; may be none).
    QString emptyTitle;
    std::function<QWidget *()> emptyAction;
    // Escape in the empty search field; none: dismisses the dialog around.
    std::function<void()> onEscape;
};

// The account chooser's body shared by the account sheets: a search field
// that takes typed text, the accounts of the book by group, and the empty
// state. It follows the account lists, the layout setting and the switch
// that masks balances while it is open. The search field keeps the keyboard:
// the arrow keys move the current account, Enter picks it, Escape clears
// the search and then dismisses.
class CashChoosePanel : public QWidget
{
    Q_OBJECT
public:
    using Options = CashChoosePanelOptions;
    explicit CashChoosePanel(Options options, QWidget *parent = nullptr);

    // The groups and offered accounts now, groups without any left out.
    QList<CashChooseSection> offeredSections() const;
    void refresh();

    CashChooseList *list() const { return list_; }
    SearchBarWidget *search() const { return search_; }
    EmptyView *emptyView() const { return empty_; }
    bool isEmptyShown() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    Options options_;
    SearchBarWidget *search_ = nullptr;
    QWidget *searchRow_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    QWidget *scrollFrame_ = nullptr;
    CashChooseList *list_ = nullptr;
    EmptyView *empty_ = nullptr;
};
