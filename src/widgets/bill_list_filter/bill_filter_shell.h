#pragma once

#include "common/observable.h"

#include <QDate>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <utility>

class BillFilterUiController;
class FilterAnchorButton;
class FilterDisplayArea;
class FocusNode;
class HoverDeleteChip;
class QHBoxLayout;
class QScrollArea;
class SearchBarWidget;
class ZyArrowPopupTrigger;
class ZyIconButton;

// The page's answers to the shell: each is given the filter state after the
// shell changed it, and the shell waits for it (a popup closes only then).
struct BillFilterShellCallbacks
{
    using Callback = std::function<QCoro::Task<>(BillFilterUiController &filter)>;
    Callback onBillTypeConfirmed;
    Callback onTimeRangeConfirmed;
    Callback onBillBookConfirmed;
    Callback onCashConfirmed;
    Callback onTagConfirmed;
    Callback onMemberConfirmed;
    Callback onPayerConfirmed;
    Callback onContactConfirmed;
    Callback onMerchantConfirmed;
    Callback onExcludeBudgetConfirmed;
    Callback onBnplConfirmed;
    Callback onResetAll;
    Callback onClearBillTypeBar;
    Callback onClearTimeRangeBar;
    Callback onClearBillBookBar;
    Callback onClearCashBar;
    Callback onClearTagBar;
    Callback onClearMemberBar;
    Callback onClearPayerBar;
    Callback onClearContactBar;
    Callback onClearMerchantBar;
    Callback onClearExcludeBudgetBar;
    Callback onClearBnplBar;
    Callback onSearchDebounced;
    Callback onSearchSubmitted;
};

struct BillFilterShellOptions
{
    BillFilterShellCallbacks callbacks;
    // The page under the filter bar; the shell takes it.
    QWidget *content = nullptr;
    // The page's own buttons at the toolbar's end; the shell takes them.
    QWidget *trailingActions = nullptr;
    // Which buttons the toolbar shows, in order; unknown keys give none.
    QStringList filterKeys;
    // The payer button's label while no payer is chosen, translated.
    QString allPayerLabel;
    // Each change asks the shell to focus its search bar; must outlive it.
    Observable<int> *searchFocusRequest = nullptr;
    bool showFilterButtons = true;
    bool showFilterBar = true;
    bool showSearchBar = true;
    // Runs once the new filter state is registered (the page copies its
    // search text into it).
    std::function<void(BillFilterUiController &filter)> onFilterStateCreated;
};

// The filter frame over the statistics table: a toolbar of filter popup
// buttons with a search bar and the page's own actions, a bar listing each
// active filter as a row of chips with its clear button and one reset-all
// button, then the page. The shell owns one filter state, registered while
// it is shown; it changes that state and then awaits the page's callback,
// which re-queries. It never queries bills itself.
class BillFilterShell : public QWidget
{
    Q_OBJECT
public:
    using Options = BillFilterShellOptions;
    using Callback = BillFilterShellCallbacks::Callback;

    explicit BillFilterShell(Options options, QWidget *parent = nullptr);
    ~BillFilterShell() override;

    static const QStringList &statisticsFilterKeys();
    // 380 from 1500 wide, 260 from 1200, else 230.
    static int searchBarWidthFor(int availableWidth);
    // The first and the last day of a quick range ("上月", "当月", "下月",
    // "去年", "今年") on `today`.
    static std::pair<QDate, QDate> quickRangeDays(const QString &label, const QDate &today);
    // The time chip: both bounds as 2024年01月31日 (the end by its last day),
    // joined by " 至 "; an open bound reads "∞".
    static QString timeRangeChipText(const std::optional<QDateTime> &start, const std::optional<QDateTime> &end);

    BillFilterUiController *filterState() const;
    // Chips that can be deleted one by one, in the whole bar.
    int deletableChipCount() const;
    const QSet<QString> &openedPopups() const { return openedPopups_; }

    void setShowFilterButtons(bool shown);
    void setShowFilterBar(bool shown);
    void setShowSearchBar(bool shown);

    // Views the tests and the keyboard reach.
    FilterAnchorButton *filterButton(const QString &key) const { return anchors_.value(key); }
    ZyArrowPopupTrigger *trigger(const QString &key) const { return triggers_.value(key); }
    QStringList buttonKeys() const;
    SearchBarWidget *searchBar() const { return search_; }
    QWidget *filterBar() const { return filterBar_; }
    ZyIconButton *resetAllButton() const { return resetAll_; }
    // The rows shown now, by their labels (untranslated).
    QList<FilterDisplayArea *> rows() const;
    FilterDisplayArea *row(const QString &label) const;
    QList<HoverDeleteChip *> chips() const;
    // Builds the bar again now instead of after the current event.
    void rebuildNow();

    static constexpr int kToolbarHeight = 50;
    static constexpr int kSearchBarHeight = 30;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildToolbar();
    QWidget *buildFilterPopupByKey(const QString &key);
    ZyArrowPopupTrigger *makeTrigger(const QString &key, bool tracksOpen,
                                     std::function<QWidget *(std::function<void()> dismiss)> popup);
    QWidget *buildListPopup(const QString &key, std::function<void()> dismiss);
    QWidget *buildTimeRangePopup(std::function<void()> dismiss);
    QWidget *buildBillBookPopup(std::function<void()> dismiss);
    // One tile of the budget and pay-state popups.
    struct PopupOption
    {
        QString label;
        bool highlighted = false;
        std::function<void(BillFilterUiController &)> change;
    };
    QWidget *buildOptionPopup(const QString &name, const QList<PopupOption> &options, const Callback &callback,
                              std::function<void()> dismiss);
    QWidget *buildBudgetPopup(std::function<void()> dismiss);
    QWidget *buildBnplPopup(std::function<void()> dismiss);
    QString buttonLabel(const QString &key) const;
    void scheduleRebuild();
    void rebuildBar();
    void refreshLabels();
    void layoutSearchBar();
    void attachSearchFocusListener();
    // Starts `change` then the page's `callback`; `after` runs once it is
    // done and the shell still stands.
    void act(std::function<void(BillFilterUiController &)> change, const Callback &callback,
             std::function<void()> after = {});

    Options options_;
    QPointer<BillFilterUiController> ui_;
    std::unique_ptr<FocusNode> searchBarFocusNode_;
    QSet<QString> openedPopups_;
    QHash<QString, FilterAnchorButton *> anchors_;
    QHash<QString, ZyArrowPopupTrigger *> triggers_;
    QWidget *toolbar_ = nullptr;
    QHBoxLayout *toolbarRow_ = nullptr;
    QScrollArea *buttonsScroll_ = nullptr;
    QWidget *toolbarSpacer_ = nullptr;
    SearchBarWidget *search_ = nullptr;
    QWidget *filterBar_ = nullptr;
    QWidget *rowsHolder_ = nullptr;
    ZyIconButton *resetAll_ = nullptr;
    bool rebuildPending_ = false;
    QMetaObject::Connection searchFocusConnection_;
};

// One row of the filter bar: the dimension's label in a faint colour, its
// chips (wrapping) and a close button that clears the whole dimension, in a
// rounded box that lightens while the pointer is over it.
class FilterDisplayArea : public QWidget
{
    Q_OBJECT
public:
    FilterDisplayArea(const QString &label, QWidget *items, std::function<void()> onClear, QWidget *parent = nullptr);

    QString label() const { return label_; }
    QWidget *items() const { return items_; }
    ZyIconButton *clearButton() const { return clear_; }
    bool isHovered() const { return hovered_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString label_;
    QWidget *items_;
    ZyIconButton *clear_;
    bool hovered_ = false;
};
