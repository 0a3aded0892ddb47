/*
 * Keeps a stack of opened pages and spreads them over columns beside the root pages, with the
 * overflow in one modal dialog. Each push, pop, resize or show ends in a layout pass, which
 * computes a plan from width and stack size, builds missing pages and moves existing frames
 * between the scope and the dialog's content widget. Opening and closing the dialog is put off to
 * the event loop, where the need for it is checked again. A push suspends its caller on a result
 * slot, and removals collect these slots and complete them only after the stack and layout are
 * settled.
 */
#include "widgets/response_layouts/responsive_layout_scope.h"

#include "widgets/dialogs/zy_dialog_route.h"

#include "app/zy_context_extensions.h"
#include "widgets/response_layouts/responsive_dialog_opener.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPainter>
#include <QScopedValueRollback>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <coroutine>

// The one answer of a stacked page. Its caller waits on it; completing it a
// second time does nothing. The caller resumes from the event loop, after
// the operation that answered it has left the stack whole.
class ResponsiveResultSlot
{
public:
    bool isCompleted() const { return completed_; }
    const std::optional<QVariant> &result() const { return result_; }

    // Sets the flag and the result before the waiter is scheduled, so the resumed caller finds
    // both. Without a waiter the result is simply kept, and a later wait() returns it without
    // suspending.
    void complete(std::optional<QVariant> result)
    {
        if (completed_)
            return;
        completed_ = true;
        result_ = std::move(result);
        if (const std::coroutine_handle<> waiter = std::exchange(waiter_, {}))
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    }

    // The slot holds a single waiter, so it serves one co_await; a second one suspended at the
    // same time would replace the first, which would then not resume.
    auto wait()
    {
        struct Awaiter
        {
            ResponsiveResultSlot *slot;
            bool await_ready() { return slot->completed_; }
            void await_suspend(std::coroutine_handle<> waiter) { slot->waiter_ = waiter; }
            std::optional<QVariant> await_resume() { return slot->result_; }
        };
        return Awaiter {this};
    }

private:
    bool completed_ = false;
    std::optional<QVariant> result_;
    std::coroutine_handle<> waiter_;
};

// What the scope's dialog shows: the stacked pages from the dialog's start
// on, one over the other, the top one alone visible. The pages below keep
// their state while hidden.
class ResponsiveDialogContent : public QWidget
{
public:
    explicit ResponsiveDialogContent(ResponsiveLayoutScopeState *state)
        : state_(state)
    {
        // Every change of the stack bumps dialogVersion, so the visible page and the size hint
        // follow a push or pop.
        connect(&state->dialogVersion(), &ObservableBase::changed, this, &ResponsiveDialogContent::arrange);
    }

    ~ResponsiveDialogContent() override
    {
        // The dialog drops what it shows when it closes; the pages that are
        // still stacked must outlive it.
        if (state_)
            state_->takeBackFramesFrom(this);
    }

    // A frame belongs to the dialog when this widget is its parent; no separate list is kept. The
    // result is in stack order, so the last frame is the topmost page here.
    QList<ResponsiveNavigatorScope *> frames() const
    {
        QList<ResponsiveNavigatorScope *> shown;
        if (!state_)
            return shown;
        for (const auto &entry : state_->entries_) {
            if (entry.frame && entry.frame->parentWidget() == this)
                shown.append(entry.frame);
        }
        return shown;
    }

    // Hidden pages get the geometry too, so a page that comes to the top after a pop already has
    // its size.
    void arrange()
    {
        const QList<ResponsiveNavigatorScope *> shown = frames();
        for (ResponsiveNavigatorScope *frame : shown) {
            frame->setGeometry(rect());
            frame->setVisible(frame == shown.last());
        }
        // The size hint is that of the top page, which may have just changed, so the surrounding
        // layout has to ask again.
        updateGeometry();
    }

    QSize sizeHint() const override
    {
        const QList<ResponsiveNavigatorScope *> shown = frames();
        return shown.isEmpty() ? QSize(0, 0) : shown.last()->sizeHint();
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        for (ResponsiveNavigatorScope *frame : frames())
            frame->setGeometry(rect());
    }

    // This widget has no layout of its own, so a page whose size hint changes is only announced
    // here as a LayoutRequest; passing it on lets the dialog around it follow.
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QWidget::event(event);
    }

private:
    QPointer<ResponsiveLayoutScopeState> state_;
};

// The state ----------------------------------------------------------------

ResponsiveLayoutScopeState::ResponsiveLayoutScopeState(ResponsiveLayoutScope *scope)
    : QObject(scope)
    , scope_(scope)
    , dialogConstraints_(std::make_shared<Observable<std::optional<SizeLimits>>>())
{
}

ResponsiveLayoutScopeState::~ResponsiveLayoutScopeState()
{
    // Does nothing when the scope's destructor has already disposed the state.
    dispose();
}

int ResponsiveLayoutScopeState::rootCount() const
{
    return scope_ ? scope_->rootCount() : 0;
}

QWidget *ResponsiveLayoutScopeState::pageAt(int index) const
{
    // A stacked page has no frame until a layout pass builds it; one that waits for the dialog to
    // open is such a case.
    if (index < 0 || index >= entries_.size() || !entries_[index].frame)
        return nullptr;
    return entries_[index].frame->page();
}

int ResponsiveLayoutScopeState::indexOfFrame(const QWidget *frame) const
{
    // An entry whose page is not built yet holds a null frame, so a null argument would otherwise
    // match that entry.
    if (!frame)
        return -1;
    for (int index = 0; index < entries_.size(); ++index) {
        if (entries_[index].frame.data() == frame)
            return index;
    }
    return -1;
}

bool ResponsiveLayoutScopeState::isMounted() const
{
    return scope_ && !disposed_;
}

void ResponsiveLayoutScopeState::rebuild()
{
    if (isMounted())
        scope_->relayout();
}

QCoro::Task<std::optional<QVariant>> ResponsiveLayoutScopeState::pushResult(bool barrierDismissible,
                                                                            ResponsivePageBuilder builder,
                                                                            std::optional<SizeLimits> constraints)
{
    if (disposed_)
        co_return std::nullopt;
    const auto slot = std::make_shared<ResponsiveResultSlot>();
    // The focus widget is read here, before the layout and focusTopPage() can move the keyboard.
    // The frame stays empty until frameOf() builds the page.
    entries_.append(Entry {std::move(builder), barrierDismissible, std::move(constraints), slot, {},
                           QApplication::focusWidget()});
    notifyDialogChanged();
    rebuild();
    focusTopPage();
    // Only the slot is touched from here on: the scope may be gone by then.
    co_return co_await slot->wait();
}

QCoro::Task<std::optional<QVariant>> ResponsiveLayoutScopeState::pushPageResult(QWidget *context,
                                                                                PageAtLevelBuilder builder,
                                                                                bool barrierDismissible,
                                                                                std::optional<SizeLimits> constraints)
{
    const std::optional<int> level = ResponsiveNavigator::maybeCurrentNominalLevel(context);
    // The caller and what lies below it stay.
    const int keep = level ? *level - rootCount() + 1 : 0;
    // With 1 root, a caller at level 1 is stack entry 0, so keep = 1 - 1 + 1 = 1 and entries 1 and
    // up leave. With 2 roots, a caller at level 0 gives -1, which is raised to 0, so the whole
    // stack leaves.
    if (keep < entries_.size())
        popUntilDepth(std::max(keep, 0));
    // Read after the pops and before the push, so it matches the index the new entry gets: with 1
    // root and 1 page left, the new page is entry 1 at level 2.
    const int newLevel = nextLevel();
    QPointer<ResponsiveLayoutScopeState> self(this);
    // The builder may run much later, when the dialog opens, so it carries the level by value and
    // checks that the state still exists.
    ResponsivePageBuilder pageBuilder = [self, builder = std::move(builder), newLevel](QWidget *frame) -> QWidget * {
        if (!self || !builder)
            return nullptr;
        return builder(ResponsiveNavigator::of(frame), newLevel, frame);
    };
    co_return co_await pushResult(barrierDismissible, std::move(pageBuilder), std::move(constraints));
}

void ResponsiveLayoutScopeState::pop(std::optional<QVariant> result)
{
    // On an empty stack the depth is -1, which popDownTo() raises to 0 and then finds nothing to
    // remove.
    popDownTo(int(entries_.size()) - 1, std::move(result), false);
}

void ResponsiveLayoutScopeState::popUntilDepth(int depth)
{
    popDownTo(depth, std::nullopt, false);
}

void ResponsiveLayoutScopeState::popUntilDepthWithResult(int depth, std::optional<QVariant> result)
{
    popDownTo(depth, std::move(result), false);
}

void ResponsiveLayoutScopeState::popToRoots()
{
    popDownTo(0, std::nullopt, false);
}

void ResponsiveLayoutScopeState::popForNominalLevel(int level)
{
    // With 1 root, level 2 is stack index 1, so one page stays. The level of a root gives 0 at the
    // least: all stacked pages leave, the roots never do.
    popDownTo(std::max(level - rootCount(), 0), std::nullopt, false);
}

void ResponsiveLayoutScopeState::popEntry(int index, std::optional<QVariant> result)
{
    if (index < 0 || index >= entries_.size())
        return;
    // The page at `index` is the last one removed on the way down to that depth, hence the result
    // goes to the last.
    popDownTo(index, std::move(result), true);
}

void ResponsiveLayoutScopeState::popDownTo(int depth, std::optional<QVariant> result, bool resultToLast)
{
    depth = std::max(depth, 0);
    if (disposed_ || entries_.size() <= depth)
        return;
    Answers answers;
    // Moving the focus and hiding a frame deliver events at once, and code reacting to them may
    // dispose the scope, so both conditions are read again each round.
    while (!disposed_ && entries_.size() > depth) {
        // With 4 pages and depth 1, indexes 3, 2 and 1 leave in turn. Normally index 3 takes the
        // result, as no answer is collected yet; with resultToLast index 1 does, when the size is
        // 2 = depth + 1.
        const bool takesResult = resultToLast ? entries_.size() == depth + 1 : answers.isEmpty();
        removeTop(takesResult ? result : std::nullopt, answers);
    }
    notifyDialogChanged();
    // dialogStart_ still comes from the last layout pass: with a start of 2 and 2 pages left,
    // nothing remains for the dialog to show.
    if (dialogOpen_ && dialogStart_ >= entries_.size())
        scheduleDialogClose();
    rebuild();
    answer(answers);
}

// Must run after rebuild(), which builds the frame. A page waiting for the dialog has no frame yet
// and is skipped.
void ResponsiveLayoutScopeState::focusTopPage()
{
    // A page in the scope's dialog takes the keyboard with the dialog.
    const QPointer<ResponsiveNavigatorScope> frame = entries_.isEmpty() ? nullptr : entries_.last().frame;
    if (!frame || frame->routeIsDialog() || !frame->isVisible())
        return;
    // The page's first control; a page without one takes the keyboard
    // itself, so that its own keys (Escape) reach it.
    const QList<QWidget *> chain = tabChainInside(frame);
    QWidget *page = frame->findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    if (!chain.isEmpty())
        chain.first()->setFocus(Qt::OtherFocusReason);
    else if (page)
        page->setFocus(Qt::OtherFocusReason);
}

// Needs a non-empty stack. Only collects the answer; the caller of this method completes it once
// the layout is done.
void ResponsiveLayoutScopeState::removeTop(std::optional<QVariant> result, Answers &answers)
{
    Entry entry = entries_.takeLast();
    // The keyboard goes back only if it is nowhere or inside the leaving page; a focus the user
    // has moved to another column stays. This comes before hide(), since Qt moves the focus by
    // itself when the focused widget is hidden.
    QWidget *focus = QApplication::focusWidget();
    if (entry.frame && (!focus || entry.frame->isAncestorOf(focus)) && entry.focusBefore
        && entry.focusBefore->isVisible() && entry.focusBefore->isEnabled() && !entry.frame->isAncestorOf(entry.focusBefore))
        entry.focusBefore->setFocus(Qt::OtherFocusReason);
    if (entry.frame) {
        // Later, not now: the page may be leaving from inside its own button.
        entry.frame->hide();
        entry.frame->deleteLater();
    }
    answers.append({entry.completer, std::move(result)});
}

void ResponsiveLayoutScopeState::answer(const Answers &answers)
{
    for (const auto &[slot, result] : answers)
        slot->complete(result);
}

void ResponsiveLayoutScopeState::notifyDialogChanged()
{
    if (disposed_)
        return;
    // Limits first, so that whoever reacts to the new version already reads the matching ones.
    syncDialogConstraints();
    dialogVersion_.set(dialogVersion_.get() + 1);
}

void ResponsiveLayoutScopeState::syncDialogConstraints()
{
    if (!disposed_)
        dialogConstraints_->set(currentDialogConstraints());
}

std::optional<SizeLimits> ResponsiveLayoutScopeState::currentDialogConstraints() const
{
    // This covers the empty stack too, since dialogStart_ is never below 0; last() therefore
    // always has an entry.
    if (dialogStart_ >= entries_.size())
        return std::nullopt;
    // The top page decides the dialog's size.
    return entries_.last().constraints;
}

// Called from within a layout pass, where opening at once would lay out again in the middle of it.
// The flag folds several passes into one opening, and the timer is dropped with this object.
void ResponsiveLayoutScopeState::scheduleDialogOpen()
{
    if (dialogOpen_ || openScheduled_)
        return;
    openScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        openScheduled_ = false;
        if (!isMounted() || dialogOpen_ || entries_.isEmpty())
            return;
        // The width may have grown again in the meantime.
        if (!routeIsDialog_ || dialogStart_ >= entries_.size())
            return;
        runDialog();
    });
}

QCoro::Task<> ResponsiveLayoutScopeState::runDialog()
{
    // Numbers this opening, so that its end can be told from one that has been given up in the
    // meantime.
    const int generation = ++dialogGeneration_;
    dialogOpen_ = true;
    syncDialogConstraints();
    ZyDialogOptions options;
    options.showHeader = false;
    options.title = QString();
    // Pages pushed while it is open do not change it.
    options.barrierDismissible = entries_.last().barrierDismissible;
    options.barrierColor = ZyContextExtensions::barrierColor(scope_);
    options.backgroundColor = ZyContextExtensions::backgroundColor();
    options.constraintsListenable = dialogConstraints_.get();
    // Kept alive with this step, as the dialog may read it until it is gone.
    const std::shared_ptr<Observable<std::optional<SizeLimits>>> limits = dialogConstraints_;
    auto *content = new ResponsiveDialogContent(this);
    dialogContent_ = content;
    // With dialogContent_ set, this pass builds or moves the dialog's pages into it, so the
    // content has a real size hint before the dialog opens.
    rebuild();
    // The scope may be destroyed while the dialog is open, so members are reached only through
    // this guarded pointer after the wait.
    QPointer<ResponsiveLayoutScopeState> self(this);
    co_await openResponsiveDialog(scope_, content, std::move(options));
    if (self)
        self->dialogClosed(generation);
}

void ResponsiveLayoutScopeState::dialogClosed(int generation)
{
    // Ignores the end of a dialog that dispose() or scheduleDialogClose() has already taken as
    // closed; both raise the generation.
    if (generation != dialogGeneration_ || !dialogOpen_)
        return;
    dialogOpen_ = false;
    // Before the content widget is destroyed, the frames return to the scope; those that stay
    // stacked are placed by the rebuild below.
    if (dialogContent_)
        takeBackFramesFrom(dialogContent_);
    dialogContent_ = nullptr;
    Answers answers;
    // Closed by the user: the pages it showed leave with it. When the scope
    // closed it, its pages have found columns or left already.
    if (!closeRequested_ && !disposed_ && routeIsDialog_) {
        // With 3 pages and a start of 1, entries 2 and 1 leave without a result and entry 0 keeps
        // its column.
        while (entries_.size() > dialogStart_)
            removeTop(std::nullopt, answers);
    }
    closeRequested_ = false;
    if (!answers.isEmpty())
        notifyDialogChanged();
    // dialogOpen_ is false by now, so blank columns may return, and a new dialog is scheduled if
    // the width has shrunk again and pages need one.
    rebuild();
    answer(answers);
}

void ResponsiveLayoutScopeState::scheduleDialogClose()
{
    if (!dialogOpen_ || closeScheduled_)
        return;
    closeScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        closeScheduled_ = false;
        if (!isMounted() || !dialogOpen_)
            return;
        // Narrowed again in the meantime: the dialog is still wanted.
        if (routeIsDialog_ && dialogStart_ < entries_.size())
            return;
        // Set before the request, since the dialog may end at once and dialogClosed() reads this
        // flag to keep the pages.
        closeRequested_ = true;
        if (dialogContent_ && closeResponsiveDialog(dialogContent_))
            return;
        // No dialog answers for it: it is taken as closed.
        closeRequested_ = false;
        // Makes a late end of runDialog() for this dialog count for nothing.
        ++dialogGeneration_;
        dialogOpen_ = false;
        if (dialogContent_)
            takeBackFramesFrom(dialogContent_);
        dialogContent_ = nullptr;
        rebuild();
    });
}

void ResponsiveLayoutScopeState::takeBackFramesFrom(const QWidget *content)
{
    for (const Entry &entry : std::as_const(entries_)) {
        if (entry.frame && entry.frame->parentWidget() == content)
            park(entry.frame);
    }
}

// Without a live scope there is no parent to hold the frame, so it is detached and deleted from
// the event loop.
void ResponsiveLayoutScopeState::park(ResponsiveNavigatorScope *frame)
{
    if (scope_ && !disposed_) {
        if (frame->parentWidget() != scope_)
            frame->setParent(scope_);
        frame->hide();
    } else {
        frame->setParent(nullptr);
        frame->deleteLater();
    }
}

// A frame that changes parent is hidden by Qt, so the caller has to show it: layoutPass() for a
// column, arrange() for the dialog. An existing frame is reused with its page, which keeps the
// page's state.
ResponsiveNavigatorScope *ResponsiveLayoutScopeState::frameOf(int index, const ResponsivePlace &place, QWidget *parent)
{
    if (ResponsiveNavigatorScope *frame = entries_[index].frame) {
        if (frame->parentWidget() != parent)
            frame->setParent(parent);
        frame->setPlace(place);
        return frame;
    }
    auto *frame = new ResponsiveNavigatorScope(this, place, parent);
    // Stored before the builder runs, so that indexOfFrame() already finds the new page. If the
    // builder pops this very page, its frame is only deleted later, so the local pointer still
    // holds below.
    entries_[index].frame = frame;
    const ResponsivePageBuilder builder = entries_[index].builder;
    // The builder may stack pages of its own: nothing of the entry is held
    // across the call.
    if (builder)
        frame->setPage(builder(frame));
    return frame;
}

void ResponsiveLayoutScopeState::dispose()
{
    if (disposed_)
        return;
    Answers answers;
    // Works from the top down like a pop, but without moving the focus or running a layout, and
    // every page answers none.
    while (!entries_.isEmpty()) {
        Entry entry = entries_.takeLast();
        if (entry.frame) {
            entry.frame->hide();
            // Out of the dialog now, which may outlive the scope.
            if (!scope_ || entry.frame->parentWidget() != scope_)
                entry.frame->setParent(nullptr);
            entry.frame->deleteLater();
        }
        answers.append({entry.completer, std::nullopt});
    }
    disposed_ = true;
    // Taken as closed before asking: the dialog may answer at once.
    const QPointer<ResponsiveDialogContent> content = dialogOpen_ ? dialogContent_ : nullptr;
    dialogOpen_ = false;
    dialogContent_ = nullptr;
    ++dialogGeneration_;
    if (content)
        closeResponsiveDialog(content);
    // Their callers would otherwise wait for ever.
    answer(answers);
}

// The scope ----------------------------------------------------------------

ResponsiveLayoutScope::ResponsiveLayoutScope(Options options, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
    , state_(new ResponsiveLayoutScopeState(this))
{
    // Only empty places for now; the first layout pass builds the root pages.
    rootFrames_.resize(options_.roots.size());
}

ResponsiveLayoutScope::~ResponsiveLayoutScope()
{
    // Done here, while this object is still a complete scope. The state is a child object and
    // would otherwise be deleted only in the base class destructor.
    state_->dispose();
}

void ResponsiveLayoutScope::setMinColumns(int minColumns)
{
    if (options_.minColumns == minColumns)
        return;
    options_.minColumns = minColumns;
    relayout();
}

void ResponsiveLayoutScope::setMaxColumns(int maxColumns)
{
    if (options_.maxColumns == maxColumns)
        return;
    options_.maxColumns = maxColumns;
    relayout();
}

ResponsiveLayoutPlan ResponsiveLayoutScope::plan(const Options &options, double width, int entryCount, bool dialogOpen)
{
    const int roots = int(options.roots.size());
    const int maxColumns = std::max(options.maxColumns, 1);
    const double inner = width - 2 * options.spacing;
    const double step = options.columnWidth + options.spacing;
    // With columns of 350 and a spacing of 8, a second column fits from a width of 740: (724 - 8)
    // / 358 = 2. A third fits from 1098.
    const double fitting = step > 0 ? std::trunc((inner - options.spacing) / step) : double(maxColumns);
    ResponsiveLayoutPlan plan;
    // NaN passes through std::clamp and cannot be converted to int, so it is caught first. Even a
    // width too small for one column counts as 1.
    plan.fit = std::isnan(fitting) ? 1 : int(std::clamp(fitting, 1.0, double(maxColumns)));
    // At a width of 800 with 1 root and 3 stacked pages, fit is 2, so one page is inline and the
    // dialog starts at index 1, with 2 columns in all. Roots do not go to the dialog: if they
    // alone exceed fit, no page is inline and the roots still get a column each.
    const int visible = std::clamp(roots + entryCount, 1, plan.fit);
    plan.inlineEntries = std::clamp(visible - roots, 0, entryCount);
    plan.needsDialog = plan.inlineEntries < entryCount;
    plan.dialogStart = plan.needsDialog ? plan.inlineEntries : 0;
    if (plan.needsDialog)
        plan.columns = roots + plan.inlineEntries;
    else if (dialogOpen)
        plan.columns = roots + entryCount;
    else
        plan.columns = std::max(roots + entryCount, options.minColumns);
    return plan;
}

QRect ResponsiveLayoutScope::columnRect(int index) const
{
    const int count = plan_.columns;
    if (index < 0 || index >= count)
        return {};
    const double gap = options_.spacing;
    const QRectF inner = QRectF(rect()).adjusted(gap, gap, -gap, -gap);
    // For 2 columns in a width of 800 with a gap of 8, each is (784 - 8) / 2 = 388 wide: the first
    // spans 8 to 396, the second 404 to 792.
    const double width = std::max(0.0, (inner.width() - (count - 1) * gap) / count);
    // Both edges are rounded from the exact position rather than adding up rounded widths, so the
    // error does not grow from column to column.
    const int left = int(std::round(inner.left() + index * (width + gap)));
    const int right = int(std::round(inner.left() + index * (width + gap) + width));
    return QRect(left, int(std::round(inner.top())), std::max(0, right - left),
                 std::max(0, int(std::round(inner.height()))));
}

QWidget *ResponsiveLayoutScope::rootPage(int index) const
{
    if (index < 0 || index >= rootFrames_.size() || !rootFrames_[index])
        return nullptr;
    return rootFrames_[index]->page();
}

void ResponsiveLayoutScope::relayout()
{
    if (inLayout_) {
        // Stacked from inside a page's builder: once more after this pass.
        layoutAgain_ = true;
        return;
    }
    // While set, a nested call only asks for another pass. The loop repeats until a pass ends
    // without such a request, or the scope is disposed.
    QScopedValueRollback<bool> guard(inLayout_, true);
    do {
        layoutAgain_ = false;
        layoutPass();
    } while (layoutAgain_ && !state_->disposed_);
}

void ResponsiveLayoutScope::layoutPass()
{
    ResponsiveLayoutScopeState &state = *state_;
    if (state.disposed_)
        return;
    const int count = int(state.entries_.size());
    plan_ = plan(options_, width(), count, state.dialogOpen_);
    // Written before any page is built, so builders that ask for routeIsDialog() or dialogStart()
    // get the values of this pass.
    state.dialogStart_ = plan_.dialogStart;
    state.routeIsDialog_ = plan_.needsDialog;
    if (plan_.needsDialog)
        state.scheduleDialogOpen();
    else if (state.dialogOpen_)
        state.scheduleDialogClose();

    for (int index = 0; index < rootFrames_.size(); ++index) {
        const ResponsivePlace place {count, false, std::nullopt};
        ResponsiveNavigatorScope *frame = rootFrames_[index];
        if (!frame) {
            frame = new ResponsiveNavigatorScope(&state, place, this);
            rootFrames_[index] = frame;
            if (options_.roots[index])
                frame->setPage(options_.roots[index](frame));
        }
        frame->setPlace(place);
        frame->setGeometry(columnRect(index));
        frame->show();
    }
    // The size is read anew each round because a builder may push or pop pages. The plan and
    // `count` are then out of date, but the change has requested another pass.
    for (int index = 0; index < state.entries_.size(); ++index) {
        const bool inColumn = index < plan_.inlineEntries;
        const ResponsivePlace place {count, !inColumn, rootCount() + index};
        if (inColumn) {
            ResponsiveNavigatorScope *frame = state.frameOf(index, place, this);
            frame->setGeometry(columnRect(rootCount() + index));
            frame->show();
        } else if (state.dialogContent_) {
            // No geometry here: arrange() sizes these frames and shows the top one after the loop.
            state.frameOf(index, place, state.dialogContent_);
        } else if (ResponsiveNavigatorScope *frame = state.entries_[index].frame) {
            // Waits, hidden, for the dialog to open.
            state.park(frame);
            frame->setPlace(place);
        }
    }
    if (state.dialogContent_)
        state.dialogContent_->arrange();
    state.syncDialogConstraints();
    // Gaps and blank columns have no widget of their own; they are painted by the scope and must
    // follow the new plan.
    update();
}

void ResponsiveLayoutScope::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ZyContextExtensions::pageBackgroundColor());
}

void ResponsiveLayoutScope::resizeEvent(QResizeEvent *)
{
    // A scope out of sight is laid out when it shows. Its resize can also
    // come in the middle of a paint: a graphics effect above it renders its
    // source after sending every pending resize of the widgets under it, and
    // pages built then would take widgets out of the window being painted.
    if (isVisible())
        relayout();
}

void ResponsiveLayoutScope::showEvent(QShowEvent *)
{
    // Catches up on the resizes that were skipped while the scope was hidden.
    relayout();
}
