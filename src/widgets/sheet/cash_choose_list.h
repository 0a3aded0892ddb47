#pragma once

#include "core/db/beans/cash_bean.h"
#include "core/db/beans/cash_group_bean.h"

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

// The accounts to pick from, painted in one view: a card per group with a
// header that folds it, its accounts as rows or as a grid of icons, the
// optional "no account" row first and the layout switch last. A filter
// narrows the accounts by name (groups left without one are not shown);
// the current entry moves with the arrow keys and Enter picks it.
class CashChooseList;
class EmptyView;
class QScrollArea;
class SearchBarWidget;

class CashChooseList : public QWidget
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

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    // The current entry moved to `rect` (for the scroll area around).
    void currentRectChanged(const QRect &rect);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    enum class PartKind { noAccount, card, header, cash, layoutSwitch };
    struct Part
    {
        PartKind kind;
        QRectF rect;
        int section = -1;
        // Into pickable(), for the picking parts.
        int pickIndex = -1;
        CashBean cash;
        bool lastInCard = false;
    };
    QList<Part> layoutFor(double width) const;
    void relayout();
    bool matches(const CashBean &cash) const;
    QList<CashBean> shownCashes(const CashChooseSection &section) const;
    static QString groupKey(const CashGroupBean &group);
    void paintCash(QPainter &painter, const Part &part) const;
    void paintHeader(QPainter &painter, const Part &part) const;
    void paintNoAccount(QPainter &painter, const Part &part) const;
    void paintSwitch(QPainter &painter, const Part &part) const;
    void paintHighlight(QPainter &painter, const Part &part) const;
    int partAt(const QPointF &point) const;
    void announceCurrent();

    Options options_;
    QList<CashChooseSection> sections_;
    bool grid_ = false;
    QString filter_;
    QSet<QString> collapsed_;
    QList<Part> parts_;
    int current_ = 0;
    int hovered_ = -1;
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
