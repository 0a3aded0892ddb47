#pragma once

#include "common/observable.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/responsive_navigator.h"

#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class ResponsiveLayoutScope;
class ResponsiveResultSlot;
class ResponsiveDialogContent;

// Builds one page; `context` is the frame the page will stand in, so that
// the page can be made its child and find out where it stands.
using ResponsivePageBuilder = std::function<QWidget *(QWidget *context)>;

// Reads a page's result as the type its opener expects; none when the page
// gave none or something else.
template<class T> std::optional<T> responsiveResultAs(const std::optional<QVariant> &result)
{
    if constexpr (std::is_same_v<T, QVariant>) {
        return result;
    } else {
        if (!result || !result->canConvert<T>())
            return std::nullopt;
        return result->value<T>();
    }
}

// The state of one responsive layout scope: the stack of pages opened from
// its roots, and the dialog holding those that find no column. It belongs to
// its scope.
class ResponsiveLayoutScopeState : public QObject
{
    Q_OBJECT
public:
    explicit ResponsiveLayoutScopeState(ResponsiveLayoutScope *scope);
    ~ResponsiveLayoutScopeState() override;

    // Stacks a page and completes with the result it leaves with (none when
    // it leaves without one, or at once when the scope has ended).
    template<class T = QVariant>
    QCoro::Task<std::optional<T>> push(bool barrierDismissible, ResponsivePageBuilder builder,
                                       std::optional<SizeLimits> constraints = std::nullopt)
    {
        co_return responsiveResultAs<T>(
            co_await pushResult(barrierDismissible, std::move(builder), std::move(constraints)));
    }
    QCoro::Task<std::optional<QVariant>> pushResult(bool barrierDismissible, ResponsivePageBuilder builder,
                                                    std::optional<SizeLimits> constraints = std::nullopt);

    // Builds a page from the scope and its nominal level, and from the frame
    // it stands in.
    using PageAtLevelBuilder = std::function<QWidget *(ResponsiveLayoutScopeState &state, int level, QWidget *context)>;
    // Opens a page from the one holding `context`: every page to the right
    // of the caller leaves first (all of them when the caller is a root).
    template<class T = QVariant>
    QCoro::Task<std::optional<T>> pushPage(QWidget *context, PageAtLevelBuilder builder, bool barrierDismissible,
                                           std::optional<SizeLimits> constraints = std::nullopt)
    {
        co_return responsiveResultAs<T>(
            co_await pushPageResult(context, std::move(builder), barrierDismissible, std::move(constraints)));
    }
    QCoro::Task<std::optional<QVariant>> pushPageResult(QWidget *context, PageAtLevelBuilder builder,
                                                        bool barrierDismissible,
                                                        std::optional<SizeLimits> constraints = std::nullopt);

    // The top page leaves with `result`.
    void pop(std::optional<QVariant> result = std::nullopt);
    // Pages leave from the top until at most `depth` remain (below 0: none).
    void popUntilDepth(int depth);
    // The same; the first page to leave takes `result`, the others none.
    void popUntilDepthWithResult(int depth, std::optional<QVariant> result);
    void popToRoots();
    // The page at `level` and every page above it leave.
    void popForNominalLevel(int level);
    // The page at stack index `index` leaves with `result`, every page above
    // it first without one. Nothing when no page stands there.
    void popEntry(int index, std::optional<QVariant> result);

    bool canPop() const { return !entries_.isEmpty(); }
    int rootCount() const;
    int nextLevel() const { return rootCount() + int(entries_.size()); }
    int entryCount() const { return int(entries_.size()); }
    // The page of stack index `index` once it has been built.
    QWidget *pageAt(int index) const;
    // The stack index of the page standing in `frame`; -1 once it has left.
    int indexOfFrame(const QWidget *frame) const;

    // What the last layout pass found: some pages are in the dialog, from
    // this stack index on.
    bool routeIsDialog() const { return routeIsDialog_; }
    int dialogStart() const { return dialogStart_; }
    bool isDialogOpen() const { return dialogOpen_; }

    // Counts every change of the stack.
    Observable<int> &dialogVersion() { return dialogVersion_; }
    // The limits the dialog follows while it is open: the top page's, none
    // for the dialog's own rule.
    const Observable<std::optional<SizeLimits>> &dialogConstraints() const { return *dialogConstraints_; }

    // Ends the scope: pages still stacked answer none, the dialog closes,
    // and from now on nothing is stacked.
    void dispose();
    bool isDisposed() const { return disposed_; }

private:
    friend class ResponsiveLayoutScope;
    friend class ResponsiveDialogContent;

    struct Entry
    {
        ResponsivePageBuilder builder;
        bool barrierDismissible = false;
        std::optional<SizeLimits> constraints;
        std::shared_ptr<ResponsiveResultSlot> completer;
        QPointer<ResponsiveNavigatorScope> frame;
        // Where the keyboard was when the page opened; it goes back there
        // when the page leaves.
        QPointer<QWidget> focusBefore;
    };

    // Callers to answer once an operation has left the stack whole.
    using Answers = QList<std::pair<std::shared_ptr<ResponsiveResultSlot>, std::optional<QVariant>>>;

    bool isMounted() const;
    void rebuild();
    void notifyDialogChanged();
    void syncDialogConstraints();
    std::optional<SizeLimits> currentDialogConstraints() const;
    // Pages leave from the top down to `depth`; `result` goes to the first of
    // them, or with `resultToLast` to the last, the others take none.
    void popDownTo(int depth, std::optional<QVariant> result, bool resultToLast);
    // Gives the keyboard to the page just pushed where it shows in a column.
    void focusTopPage();
    void removeTop(std::optional<QVariant> result, Answers &answers);
    static void answer(const Answers &answers);
    void scheduleDialogOpen();
    void scheduleDialogClose();
    QCoro::Task<> runDialog();
    void dialogClosed(int generation);
    // Gives up the dialog's hold on the pages: they go back under the scope,
    // hidden, until the next layout pass places them.
    void takeBackFramesFrom(const QWidget *content);
    void park(ResponsiveNavigatorScope *frame);
    // The frame of stack index `index` under `parent` at `place`, its page
    // built on first use.
    ResponsiveNavigatorScope *frameOf(int index, const ResponsivePlace &place, QWidget *parent);

    QPointer<ResponsiveLayoutScope> scope_;
    QList<Entry> entries_;
    Observable<int> dialogVersion_ {0};
    // Shared with the dialog, which may look at it while it closes.
    std::shared_ptr<Observable<std::optional<SizeLimits>>> dialogConstraints_;
    bool disposed_ = false;
    bool dialogOpen_ = false;
    bool openScheduled_ = false;
    bool closeScheduled_ = false;
    // The scope asked the dialog to close, so the pages in it stay.
    bool closeRequested_ = false;
    bool routeIsDialog_ = false;
    int dialogStart_ = 0;
    int dialogGeneration_ = 0;
    QPointer<ResponsiveDialogContent> dialogContent_;
};

// How a responsive layout scope lays out its columns.
struct ResponsiveLayoutScopeOptions
{
    // The root pages: always the leftmost columns, in this order.
    QList<ResponsivePageBuilder> roots;
    // The least width of one column.
    double columnWidth = 350;
    // Between two columns, and around the whole area.
    double spacing = 8;
    // Without a dialog the columns are filled up with blank ones to this count.
    int minColumns = 1;
    int maxColumns = 3;
};

// What one layout pass of a scope works out for a width.
struct ResponsiveLayoutPlan
{
    // Columns that fit the width (at least 1, at most the maximum).
    int fit = 1;
    // Stacked pages shown as columns, from the bottom of the stack.
    int inlineEntries = 0;
    // Some stacked pages go to the dialog, from stack index `dialogStart`.
    bool needsDialog = false;
    int dialogStart = 0;
    // Columns shown in all, blank ones included.
    int columns = 1;

    bool operator==(const ResponsiveLayoutPlan &) const = default;
};

// The page area of the list-and-detail pages: the root pages and, to their
// right, the pages opened from them, side by side in columns of equal width
// as far as the width allows; the pages that find no column are shown, the
// top one only, in one modal dialog. A change of width moves the pages
// between columns and dialog as they are, without building them again.
class ResponsiveLayoutScope : public QWidget
{
    Q_OBJECT
public:
    using Options = ResponsiveLayoutScopeOptions;

    explicit ResponsiveLayoutScope(Options options, QWidget *parent = nullptr);
    ~ResponsiveLayoutScope() override;

    ResponsiveLayoutScopeState &state() { return *state_; }
    const Options &options() const { return options_; }
    int rootCount() const { return int(options_.roots.size()); }
    // The host pages change these with their own state.
    void setMinColumns(int minColumns);
    void setMaxColumns(int maxColumns);

    // The layout of `entryCount` stacked pages in a scope `width` wide;
    // `dialogOpen` keeps blank columns away while a dialog is closing.
    static ResponsiveLayoutPlan plan(const Options &options, double width, int entryCount, bool dialogOpen);
    const ResponsiveLayoutPlan &currentPlan() const { return plan_; }
    // Where column `index` lies, blank ones included.
    QRect columnRect(int index) const;
    // The root page of `index`.
    QWidget *rootPage(int index) const;

    // Runs one layout pass with the current width and stack.
    void relayout();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void layoutPass();

    Options options_;
    ResponsiveLayoutScopeState *state_;
    QList<QPointer<ResponsiveNavigatorScope>> rootFrames_;
    ResponsiveLayoutPlan plan_;
    bool inLayout_ = false;
    bool layoutAgain_ = false;
};
