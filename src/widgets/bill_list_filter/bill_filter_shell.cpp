/*
 * Builds a filter shell for a bill page: a toolbar of popup buttons and a search field, a bar of
 * chips showing the active filters, and the page's own content below. The filter values live in a
 * BillFilterUiController that the shell creates and registers; popups, chips and clear buttons
 * change that state and then await a callback of the page. Changes to the watched values come back
 * as signals, which refresh the button labels at once and rebuild the bar one event-loop turn
 * later. The controller must exist before the toolbar is built, and the search field must go
 * before the focus node and text it borrows. FilterDisplayArea, at the end, is one row of the bar.
 */
#include "widgets/bill_list_filter/bill_filter_shell.h"
#include "widgets/theme_follow.h"

#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "common/date_time_utils.h"
#include "common/file_logger.h"
#include "common/translation_service.h"
#include "core/controllers/page_controller_registry.h"
#include "core/managers/book_manager.h"
#include "widgets/bill_list_filter/bill_filter_ui_controller.h"
#include "widgets/bill_list_filter/choose_popup_panel.h"
#include "widgets/bill_list_filter/filter_bill_type_choose_sheet.h"
#include "widgets/bill_list_filter/filter_chooses_sheet.h"
#include "widgets/bill_list_filter/filter_controls.h"
#include "widgets/bill_list_filter/hover_delete_chip.h"
#include "widgets/book_cover.h"
#include "widgets/calendar_date_picker/zy_calendar_view.h"
#include "widgets/cash_icon.h"
#include "widgets/focus_node.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/search_bar_widget.h"
#include "widgets/styled_font.h"
#include "widgets/text_controller.h"
#include "widgets/wrap_layout.h"
#include "widgets/zy_arrow_popup_trigger.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_image.h"
#include "widgets/zy_text_button.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using Callback = BillFilterShellCallbacks::Callback;

// Row labels are kept untranslated because they also serve as identity: row() compares against
// them and FilterDisplayArea puts them into its object name. Translation happens when the title is
// drawn up.
const QString kTypeRow = QStringLiteral("分类");
const QString kTimeRow = QStringLiteral("时间");
const QString kBookRow = QStringLiteral("账本");
const QString kCashRow = QStringLiteral("账户");
const QString kTagRow = QStringLiteral("标签");
const QString kMemberRow = QStringLiteral("成员");
const QString kPayerRow = QStringLiteral("收/付人");
const QString kContactRow = QStringLiteral("联系人");
const QString kMerchantRow = QStringLiteral("商家");
const QString kBudgetRow = QStringLiteral("不计入预算");
const QString kBnplRow = QStringLiteral("先用后付");

// Runs the page's callback for `filter` (when both are there); the caller
// awaits it before it closes its popup.
QCoro::Task<> runFilterCallback(Callback callback, QPointer<BillFilterUiController> filter)
{
    // The parameters are taken by value, so the coroutine frame keeps its own copies while the
    // page is busy. With no callback or no controller the task simply finishes, and whatever the
    // caller does after awaiting it still happens.
    if (!callback || !filter)
        co_return;
    try {
        co_await callback(*filter);
    } catch (const std::exception &error) {
        // The popup still closes; the table keeps what it showed.
        logError(QStringLiteral("filter callback failed"), error);
    }
}

// Starting from 1 January keeps addMonths from clamping a day, as every month has a first. For
// (2024, 3, 0) two months lead to 1 March and minus one day gives 29 February 2024, so leap years
// need no case of their own.
QDate normalizedFilterDate(int year, int month, int day)
{
    // Month 0 is December before, month 13 January after, day 0 the last day
    // of the month before.
    return QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1);
}

// Closes the popup once the page answered, unless it went meanwhile.
std::function<void()> dismissIfShown(QPointer<QWidget> popup, std::function<void()> dismiss)
{
    // Whether the popup is still there is asked when the returned function runs, not when it is
    // made; the page's callback may have taken any time in between. A popup that was null from the
    // start means `dismiss` never runs.
    return [popup, dismiss = std::move(dismiss)] {
        if (popup)
            dismiss();
    };
}

// A popup's body: `width` wide (at most, when not `fixed`), a column inside.
QVBoxLayout *filterPopupColumn(QWidget *popup, const QString &name, int width, bool fixed, const QMargins &margins)
{
    // The layout is installed on `popup` and so belongs to it; the caller gets the pointer just to
    // add its content.
    popup->setObjectName(name);
    if (fixed)
        popup->setFixedWidth(width);
    else
        popup->setMaximumWidth(width);
    auto *column = new QVBoxLayout(popup);
    column->setContentsMargins(margins);
    column->setSpacing(8);
    return column;
}

// The holder has no parent when it is returned. FilterDisplayArea's constructor takes it over, so
// a holder that never reaches a row would have no owner.
QWidget *filterChipWrap(const QList<QWidget *> &chips)
{
    auto *holder = new QWidget;
    auto *wrap = new WrapLayout(holder, 10, 6);
    wrap->setContentsMargins(0, 0, 0, 0);
    for (QWidget *chip : chips)
        wrap->addWidget(chip);
    holder->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    return holder;
}

// `hidePerChipDelete` drops the action altogether, so a caller can pass its delete in either case
// and let the flag decide.
HoverDeleteChip *filterChip(const QString &label, HoverDeleteChip::DeleteAction onDelete, bool hidePerChipDelete,
                            bool enableHoverOverlay = true)
{
    HoverDeleteChip::Options options;
    options.label = label;
    if (!hidePerChipDelete)
        options.onDelete = std::move(onDelete);
    // The overlay needs a delete action behind it: a chip without one gets no overlay even when
    // the caller asks for it. The test reads options.onDelete, since `onDelete` may have been
    // moved from by now.
    options.enableHoverOverlay = enableHoverOverlay && bool(options.onDelete);
    return new HoverDeleteChip(options);
}

// The painter runs whenever the chip paints, long after the bean it describes has left scope, so
// it holds copies of the picture and the name.
HoverDeleteChip::LeadingPainter filterAvatarPainter(std::optional<QString> image, const QString &name)
{
    return [image = std::move(image), name](QPainter &painter, const QRectF &box) {
        ZyImageOptions avatar;
        avatar.image = image;
        avatar.text = name;
        avatar.width = box.width();
        avatar.height = box.height();
        ZyImage::paint(painter, box, avatar);
    };
}

} // namespace

// ---- statics ----

const QStringList &BillFilterShell::statisticsFilterKeys()
{
    // These are exactly the keys buildFilterPopupByKey() answers with a button. Adding one here
    // also needs a popup there and a text in buttonLabel().
    static const QStringList keys {QStringLiteral("time"),   QStringLiteral("book"),    QStringLiteral("type"),
                                   QStringLiteral("cash"),   QStringLiteral("tag"),     QStringLiteral("member"),
                                   QStringLiteral("payer"),  QStringLiteral("contact"), QStringLiteral("merchant"),
                                   QStringLiteral("budget"), QStringLiteral("bnpl")};
    return keys;
}

// The steps are tested from the widest down and each bound belongs to the wider step: 1500 gives
// 380, 1499 and 1200 give 260, 1199 gives 230.
int BillFilterShell::searchBarWidthFor(int availableWidth)
{
    if (availableWidth >= 1500)
        return 380;
    if (availableWidth >= 1200)
        return 260;
    return 230;
}

// Both days returned belong to the range. `label` is the untranslated text; "当月" has no test of
// its own and, like any unknown label, ends at the last line.
std::pair<QDate, QDate> BillFilterShell::quickRangeDays(const QString &label, const QDate &today)
{
    const int y = today.year();
    const int m = today.month();
    // The month before may lie in the year before: for a day in January 2025 this asks for (2025,
    // 0, 1) and (2025, 1, 0), which are 1 and 31 December 2024.
    if (label == QStringLiteral("上月"))
        return {normalizedFilterDate(y, m - 1, 1), normalizedFilterDate(y, m, 0)};
    // Day 0 of the month after next is the last day of the next month. In December 2025 that is
    // (2025, 13, 1) and (2025, 14, 0), so 1 to 31 January 2026.
    if (label == QStringLiteral("下月"))
        return {normalizedFilterDate(y, m + 1, 1), normalizedFilterDate(y, m + 2, 0)};
    if (label == QStringLiteral("去年"))
        return {normalizedFilterDate(y - 1, 1, 1), normalizedFilterDate(y - 1, 12, 31)};
    if (label == QStringLiteral("今年"))
        return {normalizedFilterDate(y, 1, 1), normalizedFilterDate(y, 12, 31)};
    return {normalizedFilterDate(y, m, 1), normalizedFilterDate(y, m + 1, 0)};
}

// A side that is not set shows as "∞". The end passes through lastDayOf(), as it does for the
// calendar in the time popup, so chip and calendar name the same last day.
QString BillFilterShell::timeRangeChipText(const std::optional<QDateTime> &start, const std::optional<QDateTime> &end)
{
    const QString open = QStringLiteral("∞");
    const QString from = start ? DateExt::zh(start->toLocalTime()) : open;
    const QString to = end ? DateExt::zh(BillFilterUiController::lastDayOf(*end).startOfDay()) : open;
    return from + translate(QStringLiteral(" 至 ")) + to;
}

// ---- lifecycle ----

BillFilterShell::BillFilterShell(Options options, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
    , searchBarFocusNode_(std::make_unique<FocusNode>())
{
    setObjectName(QStringLiteral("BillFilterShell"));
    // The registry takes ownership and `ui_` just points to the controller. It has to be there
    // before buildToolbar(), which reads the button texts and the search field's text controller
    // from it.
    ui_ = &PageControllerRegistry::instance().put(std::make_unique<BillFilterUiController>());
    QPointer<BillFilterShell> self(this);
    // The controller is not a child of the shell, so the handler checks that both are still there.
    // The task is not awaited here; it runs on by itself and runFilterCallback() logs a failure.
    ui_->onSearchKeyDebounced = [self] {
        if (self && self->ui_)
            runFilterCallback(self->options_.callbacks.onSearchDebounced, self->ui_);
    };
    // The page gets the controller before the buttons, the bar and the change connections exist.
    // Filters it sets here are therefore part of the first build and schedule no rebuild.
    if (options_.onFilterStateCreated)
        options_.onFilterStateCreated(*ui_);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildToolbar();
    column->addWidget(toolbar_);

    filterBar_ = new QWidget(this);
    filterBar_->setObjectName(QStringLiteral("FilterBar"));
    auto *barRow = new QHBoxLayout(filterBar_);
    barRow->setContentsMargins(12, 4, 8, 6);
    barRow->setSpacing(8);
    rowsHolder_ = new QWidget(filterBar_);
    auto *rowsWrap = new WrapLayout(rowsHolder_, 8, 6);
    rowsWrap->setContentsMargins(0, 0, 0, 0);
    barRow->addWidget(rowsHolder_, 1);
    ZyIconButtonOptions resetLook;
    resetLook.iconSize = 20;
    // The reset changes the state first and then awaits the page. However many values it touches,
    // the bar is rebuilt once, because scheduleRebuild() gathers the signals of one turn.
    resetAll_ = new ZyIconButton(
        AppIcon::restore,
        [this] {
            act([](BillFilterUiController &filter) { filter.resetAllFiltersUiOnly(); }, options_.callbacks.onResetAll);
        },
        resetLook, filterBar_);
    resetAll_->setObjectName(QStringLiteral("FilterResetAll"));
    resetAll_->setAccessibleName(translate(QStringLiteral("重置")));
    barRow->addWidget(resetAll_, 0, Qt::AlignTop);
    column->addWidget(filterBar_);

    // The page's content takes all the height left over. Without content a stretch takes it, which
    // keeps the toolbar and the bar at the top.
    if (options_.content)
        column->addWidget(options_.content, 1);
    else
        column->addStretch(1);

    // Every value the bar or the buttons read rebuilds them.
    const QList<ObservableBase *> watched {&ui_->filterBillTypeCheckedItems,
                                           &ui_->filterStartTime,
                                           &ui_->filterEndTime,
                                           &ui_->filterBillBook,
                                           &ui_->filterCids,
                                           &ui_->filterTagIds,
                                           &ui_->filterMemberIds,
                                           &ui_->filterPayerMids,
                                           &ui_->filterContactIds,
                                           &ui_->filterMerchantIds,
                                           &ui_->filterExcludeBudget,
                                           &ui_->filterPayStates};
    for (ObservableBase *value : watched)
        connect(value, &ObservableBase::changed, this, &BillFilterShell::scheduleRebuild);
    attachSearchFocusListener();
    // The first build is done directly rather than scheduled, so the bar has its rows, or is
    // hidden, by the time the constructor returns.
    rebuildBar();
}

// Members are destroyed before QWidget deletes the child widgets. Left to that order, the search
// field would outlive `searchBarFocusNode_`, and also the text controller it got from `ui_`, which
// is removed below.
BillFilterShell::~BillFilterShell()
{
    // The field leaves its focus node and text before they go.
    delete search_;
    search_ = nullptr;
    // The controller is removed only while the registry still holds this shell's own. If another
    // one has been registered under the type since, it belongs to someone else and stays.
    PageControllerRegistry &registry = PageControllerRegistry::instance();
    if (ui_ && registry.find<BillFilterUiController>() == ui_.data())
        registry.remove<BillFilterUiController>();
}

// Null once the controller has gone, which is why the methods here test `ui_` before they use it
// outside the popups.
BillFilterUiController *BillFilterShell::filterState() const
{
    return ui_.data();
}

// An earlier connection is cut first, so attaching again does not make one request ask for the
// focus twice. Without a request object in the options nothing is listened to.
void BillFilterShell::attachSearchFocusListener()
{
    if (searchFocusConnection_)
        disconnect(searchFocusConnection_);
    if (!options_.searchFocusRequest)
        return;
    QPointer<BillFilterShell> self(this);
    searchFocusConnection_ = options_.searchFocusRequest->listen(this, [self](int) {
        // The request waits one turn of the event loop, so that a search bar shown in the same
        // turn is already visible when asked. If the field is still hidden then, the request is
        // dropped.
        QTimer::singleShot(0, self, [self] {
            if (self && self->search_ && self->search_->isVisible())
                self->searchBarFocusNode_->requestFocus();
        });
    });
}

// The common path of the buttons and popups that alter the filter: `change` runs at once, then the
// page's `callback` is awaited, then `after` runs, which is usually the closing of a popup.
// Without a controller none of the three happens.
void BillFilterShell::act(std::function<void(BillFilterUiController &)> change, const Callback &callback,
                          std::function<void()> after)
{
    if (!ui_)
        return;
    change(*ui_);
    // The lambda captures nothing and gets everything as parameters on purpose: parameters are
    // copied into the coroutine frame, while captures would die with this temporary closure at the
    // first suspension.
    [](Callback callback, QPointer<BillFilterUiController> filter, QPointer<BillFilterShell> shell,
       std::function<void()> after) -> QCoro::Task<> {
        co_await runFilterCallback(std::move(callback), filter);
        // `after` runs even when the callback threw a std::exception, since runFilterCallback()
        // catches it. It is skipped when the shell has gone, as the things it would act on may
        // have gone too.
        if (shell && after)
            after();
    }(callback, ui_, QPointer<BillFilterShell>(this), std::move(after));
}

// ---- toolbar ----

void BillFilterShell::buildToolbar()
{
    toolbar_ = new QWidget(this);
    toolbar_->setObjectName(QStringLiteral("FilterToolbar"));
    toolbar_->setFixedHeight(kToolbarHeight);
    toolbarRow_ = new QHBoxLayout(toolbar_);
    toolbarRow_->setContentsMargins(12, 0, 12, 0);
    toolbarRow_->setSpacing(8);

    // The buttons sit in a scroll area with both bars switched off, so a row wider than the
    // toolbar is cut at its edge and scrolls instead of forcing the window wider.
    buttonsScroll_ = new QScrollArea(toolbar_);
    buttonsScroll_->setObjectName(QStringLiteral("FilterButtons"));
    buttonsScroll_->setFrameShape(QFrame::NoFrame);
    buttonsScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    buttonsScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    buttonsScroll_->setWidgetResizable(true);
    buttonsScroll_->viewport()->setAutoFillBackground(false);
    buttonsScroll_->setFixedHeight(kToolbarHeight);
    auto *buttons = new QWidget;
    buttons->setAutoFillBackground(false);
    auto *buttonsRow = new QHBoxLayout(buttons);
    buttonsRow->setContentsMargins(0, 0, 0, 0);
    buttonsRow->setSpacing(8);
    // The buttons appear in the order of the page's keys. A key that is not known yields no
    // trigger and leaves no gap.
    for (const QString &key : std::as_const(options_.filterKeys)) {
        if (QWidget *trigger = buildFilterPopupByKey(key))
            buttonsRow->addWidget(trigger);
    }
    // The stretch packs the buttons to the left when the scroll area is wider than they need.
    buttonsRow->addStretch(1);
    buttonsScroll_->setWidget(buttons);
    toolbarRow_->addWidget(buttonsScroll_, 1);

    // Stands in for the button row while that is hidden and takes up its width, so the search
    // field stays at the right end.
    toolbarSpacer_ = new QWidget(toolbar_);
    toolbarSpacer_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbarRow_->addWidget(toolbarSpacer_, 1);

    SearchBarWidgetOptions searchOptions;
    searchOptions.placeholder
        = translate(QStringLiteral("搜索分类、备注、金额、标签、成员、付款人、联系人、项目或商家"));
    // The shell has not been laid out yet, so this width is provisional; resizeEvent() sets the
    // one that fits.
    searchOptions.size = QSize(searchBarWidthFor(width()), kSearchBarHeight);
    // The field borrows its text from the controller and its focus node from the shell. This is
    // the tie that the destructor has to undo first.
    searchOptions.controller = ui_->searchBarTextController();
    searchOptions.focusNode = searchBarFocusNode_.get();
    QPointer<BillFilterUiController> filter = ui_;
    searchOptions.onChanged = [filter](const QString &text) {
        if (filter)
            filter->updateSearchKey(text);
    };
    // Submitting changes no filter, hence the empty change: act() is used here just to run the
    // page's callback under its usual guards.
    searchOptions.onSubmitted
        = [this](const QString &) { act([](BillFilterUiController &) {}, options_.callbacks.onSearchSubmitted); };
    search_ = new SearchBarWidget(searchOptions, toolbar_);
    search_->setObjectName(QStringLiteral("FilterSearchBar"));
    toolbarRow_->addWidget(search_);
    if (options_.trailingActions)
        toolbarRow_->addWidget(options_.trailingActions);
    // The setters use the scroll area, the spacer and the search field without testing them, so
    // they can be called only now that all three exist.
    setShowFilterButtons(options_.showFilterButtons);
    setShowSearchBar(options_.showSearchBar);
}

// Goes through the page's keys rather than through `anchors_`, so the result has the order of the
// toolbar. Keys whose button was never made are left out.
QStringList BillFilterShell::buttonKeys() const
{
    QStringList keys;
    for (const QString &key : std::as_const(options_.filterKeys)) {
        if (anchors_.contains(key))
            keys.append(key);
    }
    return keys;
}

// The button row and the spacer share the same place and stretch, so exactly one of them is to be
// shown; with both, they would divide the width between them.
void BillFilterShell::setShowFilterButtons(bool shown)
{
    options_.showFilterButtons = shown;
    buttonsScroll_->setVisible(shown);
    toolbarSpacer_->setVisible(!shown);
}

// The visibility itself is decided at the end of rebuildBar(), together with whether there are
// rows. The switch therefore acts one turn later, and showing a bar that has no rows leaves it
// hidden.
void BillFilterShell::setShowFilterBar(bool shown)
{
    options_.showFilterBar = shown;
    scheduleRebuild();
}

void BillFilterShell::setShowSearchBar(bool shown)
{
    options_.showSearchBar = shown;
    search_->setVisible(shown);
}

// The search field has a fixed size in three steps, so no layout adjusts it and it must be set
// again whenever the shell's width changes.
void BillFilterShell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutSearchBar();
}

void BillFilterShell::layoutSearchBar()
{
    if (search_)
        search_->setFixedSize(searchBarWidthFor(width()), kSearchBarHeight);
}

// `key` names the button, is its place in `anchors_` and `triggers_`, and picks its text.
// `tracksOpen` decides whether the button is marked while its popup is open.
ZyArrowPopupTrigger *BillFilterShell::makeTrigger(const QString &key, bool tracksOpen,
                                                  std::function<QWidget *(std::function<void()> dismiss)> popup)
{
    ZyArrowPopupTriggerOptions options;
    options.popupPadding = QMargins();
    options.gap = 6;
    options.showArrow = true;
    // The time popup is recorded as "dateRange" in `openedPopups_`. refreshLabels() makes the same
    // exchange; if the two differed, the time button would never show as opened.
    const QString openKey = key == QStringLiteral("time") ? QStringLiteral("dateRange") : key;
    // Without tracking the key never enters `openedPopups_`, so refreshLabels() always passes
    // false to that button. Type, time and book are the ones that track.
    if (tracksOpen) {
        QPointer<BillFilterShell> self(this);
        // Both handlers check the shell first, so that a popup opening or closing after its end
        // touches nothing.
        options.onOpened = [self, openKey] {
            if (!self)
                return;
            self->openedPopups_.insert(openKey);
            self->refreshLabels();
        };
        options.onClosed = [self, openKey] {
            if (!self)
                return;
            self->openedPopups_.remove(openKey);
            self->refreshLabels();
        };
    }
    auto *trigger = new ZyArrowPopupTrigger(
        [this, key](QWidget *, std::function<void()> toggle) -> QWidget * {
            // The button is entered in `anchors_` as it is made. That is how refreshLabels()
            // reaches it later and how buttonKeys() knows that it exists.
            auto *anchor = new FilterAnchorButton(buttonLabel(key), std::move(toggle));
            anchor->setObjectName(QStringLiteral("FilterButton_") + key);
            anchors_.insert(key, anchor);
            return anchor;
        },
        [popup = std::move(popup)](QWidget *, std::function<void()> dismiss) { return popup(std::move(dismiss)); },
        options);
    trigger->setObjectName(QStringLiteral("FilterTrigger_") + key);
    // The row scrolls rather than squeezing a button below its label.
    trigger->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    triggers_.insert(key, trigger);
    return trigger;
}

// What is set up here is the button; the popup is built by the lambda when the trigger calls it,
// and so starts from the filter values of that moment. Null for an unknown key.
QWidget *BillFilterShell::buildFilterPopupByKey(const QString &key)
{
    static const QStringList lists {QStringLiteral("type"),    QStringLiteral("cash"),  QStringLiteral("tag"),
                                    QStringLiteral("member"),  QStringLiteral("payer"), QStringLiteral("contact"),
                                    QStringLiteral("merchant")};
    if (lists.contains(key))
        return makeTrigger(key, key == QStringLiteral("type"), [this, key](std::function<void()> dismiss) {
            return buildListPopup(key, std::move(dismiss));
        });
    if (key == QStringLiteral("time"))
        return makeTrigger(key, true, [this](std::function<void()> dismiss) { return buildTimeRangePopup(dismiss); });
    if (key == QStringLiteral("book"))
        return makeTrigger(key, true, [this](std::function<void()> dismiss) { return buildBillBookPopup(dismiss); });
    if (key == QStringLiteral("budget"))
        return makeTrigger(key, false, [this](std::function<void()> dismiss) { return buildBudgetPopup(dismiss); });
    if (key == QStringLiteral("bnpl"))
        return makeTrigger(key, false, [this](std::function<void()> dismiss) { return buildBnplPopup(dismiss); });
    return nullptr;
}

// The text is already translated. It is empty for an unknown key, and for every key once the
// controller has gone.
QString BillFilterShell::buttonLabel(const QString &key) const
{
    const BillFilterUiController *f = ui_.data();
    if (!f)
        return QString();
    const auto pick = [](bool set, const char *whenSet, const char *whenEmpty) {
        return translate(QString::fromUtf8(set ? whenSet : whenEmpty));
    };
    if (key == QStringLiteral("time"))
        return pick(f->enableTimeRange(), "时间范围", "全部时间");
    if (key == QStringLiteral("book"))
        return pick(f->enableBillBook(), "选择账本", "全部账本");
    if (key == QStringLiteral("type"))
        return pick(f->enableBillType(), "选择分类", "全部分类");
    if (key == QStringLiteral("cash"))
        return pick(f->enableCash(), "选择账户", "全部账户");
    if (key == QStringLiteral("tag"))
        return pick(f->enableTag(), "选择标签", "全部标签");
    if (key == QStringLiteral("member"))
        return pick(f->enableMember(), "选择成员", "全部成员");
    // The unset text comes from the page's options and is used as it stands, without translate(),
    // unlike the fixed texts of the other keys.
    if (key == QStringLiteral("payer"))
        return f->enablePayer() ? translate(QStringLiteral("选择收/付人")) : options_.allPayerLabel;
    if (key == QStringLiteral("contact"))
        return pick(f->enableContact(), "选择联系人", "全部联系人");
    if (key == QStringLiteral("merchant"))
        return pick(f->enableMerchant(), "选择商家", "全部商家");
    // The value has three states: not set shows the name alone, true adds ":是" and false adds
    // ":否". An explicit "no" is therefore a filter and not the same as none.
    if (key == QStringLiteral("budget")) {
        const QString base = translate(kBudgetRow);
        if (!f->filterExcludeBudget.get())
            return base;
        return base + QStringLiteral(":")
            + translate(*f->filterExcludeBudget.get() ? QStringLiteral("是") : QStringLiteral("否"));
    }
    if (key == QStringLiteral("bnpl")) {
        const QString base = translate(kBnplRow);
        const QList<qint64> &states = f->filterPayStates.get();
        // Both codes are tested first, otherwise a list of 2 and 1 would already match the test
        // for 2 and read as paid. A list holding just 1 gives "先用后付:待支付"; an empty one gives the
        // name alone.
        if (states.contains(2) && states.contains(1))
            return base + QStringLiteral(":") + translate(QStringLiteral("全部"));
        if (states.contains(2))
            return base + QStringLiteral(":") + translate(QStringLiteral("已支付"));
        if (states.contains(1))
            return base + QStringLiteral(":") + translate(QStringLiteral("待支付"));
        return base;
    }
    return QString();
}

// Sets text and open mark together from the current state, so it can be called at any time and any
// number of times. It creates no buttons.
void BillFilterShell::refreshLabels()
{
    for (auto it = anchors_.cbegin(); it != anchors_.cend(); ++it) {
        const QString openKey = it.key() == QStringLiteral("time") ? QStringLiteral("dateRange") : it.key();
        it.value()->setLabel(buttonLabel(it.key()));
        it.value()->setOpened(openedPopups_.contains(openKey));
    }
}

// ---- list popups ----

QWidget *BillFilterShell::buildListPopup(const QString &key, std::function<void()> dismiss)
{
    // The branches differ in the sheet, preloaded with the current choice, and in title, width,
    // callback and setter; the panel below is the same for all. The controller is used without a
    // test, so it must be alive when a popup opens.
    BillFilterUiController &f = *ui_;
    FilterChooseSheet *sheet = nullptr;
    QString title;
    int width = 420;
    Callback callback;
    std::function<void(BillFilterUiController &, const QList<qint64> &)> apply;
    const BillFilterShellCallbacks &c = options_.callbacks;
    if (key == QStringLiteral("type")) {
        QList<qint64> tids;
        // Types without an id cannot be ticked in the sheet by id and are left out.
        for (const BillTypeBean &item : f.filterBillTypeCheckedItems.get()) {
            if (item.tid)
                tids.append(*item.tid);
        }
        // With a book filter set, the sheet is given its first book; without one it gets none.
        std::optional<qint64> initialBid;
        if (!f.filterBillBook.get().isEmpty())
            initialBid = f.filterBillBook.get().first();
        sheet = new FilterBillTypeChooseSheet(tids, initialBid);
        title = QStringLiteral("选择分类");
        width = 440;
        callback = c.onBillTypeConfirmed;
        apply = [](BillFilterUiController &s, const QList<qint64> &ids) { s.updateBillTypesByTids(ids); };
    } else if (key == QStringLiteral("cash")) {
        sheet = new FilterCashChooseSheet(f.filterCids.get());
        title = QStringLiteral("选择账户");
        callback = c.onCashConfirmed;
        apply = [](BillFilterUiController &s, const QList<qint64> &ids) { s.updateCashFilters(ids); };
    } else if (key == QStringLiteral("tag")) {
        sheet = new FilterTagChooseSheet(f.filterTagIds.get());
        title = QStringLiteral("选择标签");
        width = 460;
        callback = c.onTagConfirmed;
        apply = [](BillFilterUiController &s, const QList<qint64> &ids) { s.updateTagFilters(ids); };
    } else if (key == QStringLiteral("member") || key == QStringLiteral("payer")) {
        // Payers are members too and share the sheet. The flag picks the right list, title,
        // callback and setter, and these have to agree, or a choice would land in the other
        // filter.
        const bool payer = key == QStringLiteral("payer");
        sheet = new FilterMemberChooseSheet(payer ? f.filterPayerMids.get() : f.filterMemberIds.get(), payer);
        title = payer ? QStringLiteral("选择收/付人") : QStringLiteral("选择成员");
        callback = payer ? c.onPayerConfirmed : c.onMemberConfirmed;
        apply = payer ? [](BillFilterUiController &s, const QList<qint64> &ids) { s.updatePayerFilters(ids); }
                      : [](BillFilterUiController &s, const QList<qint64> &ids) { s.updateMemberFilters(ids); };
    } else if (key == QStringLiteral("contact")) {
        sheet = new FilterContactChooseSheet(f.filterContactIds.get());
        title = QStringLiteral("选择联系人");
        callback = c.onContactConfirmed;
        apply = [](BillFilterUiController &s, const QList<qint64> &ids) { s.updateContactFilters(ids); };
    } else {
        // The last branch serves "merchant" without testing for it. This holds because
        // buildFilterPopupByKey() sends just its listed keys here; a new list key needs a branch
        // above this one.
        sheet = new FilterMerchantChooseSheet(f.filterMerchantIds.get());
        title = QStringLiteral("选择商家");
        callback = c.onMerchantConfirmed;
        apply = [](BillFilterUiController &s, const QList<qint64> &ids) { s.updateMerchantFilters(ids); };
    }
    QPointer<FilterChooseSheet> guard(sheet);
    // The flag is shared because the confirm lambda is copied around inside std::function, and
    // every copy must see the same value. It is never set back: a panel confirms once, and the
    // next panel has a flag of its own.
    auto confirming = std::make_shared<bool>(false);
    auto *panel = new ChoosePopupPanel(
        translate(title), sheet,
        [guard] {
            if (guard)
                guard->clearSelected();
        },
        [this, guard, apply, callback, dismiss, confirming] {
            // A second press while the page is still busy does nothing.
            if (*confirming)
                return;
            *confirming = true;
            // The ids are read out and passed on by value, so the change does not depend on the
            // sheet any more.
            const QList<qint64> ids = guard ? guard->selectedValues() : QList<qint64>();
            // The widget that holds the sheet at the moment of the press is the one
            // dismissIfShown() watches. It is looked up now, as the sheet had not been handed to
            // the panel when it was made.
            QPointer<QWidget> popup(guard ? guard->parentWidget() : nullptr);
            act([apply, ids](BillFilterUiController &s) { apply(s, ids); }, callback, dismissIfShown(popup, dismiss));
        },
        width);
    panel->setObjectName(QStringLiteral("ChoosePopupPanel_") + key);
    return panel;
}

// ---- time, book, budget and pay-state popups ----

QWidget *BillFilterShell::buildTimeRangePopup(std::function<void()> dismiss)
{
    // 300 is an upper bound for this popup, not a fixed width as with the book and option popups.
    auto *popup = new QWidget;
    QVBoxLayout *column = filterPopupColumn(popup, QStringLiteral("TimeRangePopup"), 300, false, {8, 8, 8, 10});
    const BillFilterUiController &f = *ui_;
    ZyCalendarViewConfig config;
    config.selectionMode = CalendarViewSelectionMode::range;
    config.initialStart = f.filterStartTime.get();
    // The calendar marks whole days, so the stored end is first turned into the last day of the
    // range and then into that day's start. An open end leaves initialEnd unset.
    if (f.filterEndTime.get())
        config.initialEnd = BillFilterUiController::lastDayOf(*f.filterEndTime.get()).startOfDay();
    config.selectionColor = ZyContextExtensions::foregroundColor(this);
    config.fillsFrame = false;
    auto *calendar = new ZyCalendarView(config, popup);
    calendar->setObjectName(QStringLiteral("TimeRangeCalendar"));
    column->addWidget(calendar);
    const QPointer<QWidget> guard(popup);
    // Shared by the calendar and the quick buttons: either way the range is applied at once and
    // the popup closes when the page has answered. There is no confirm button.
    const auto apply = [this, guard, dismiss](const QDateTime &start, const QDateTime &end) {
        act([start, end](BillFilterUiController &s) { s.updateFilterTimeRange(start, end); },
            options_.callbacks.onTimeRangeConfirmed, dismissIfShown(guard, dismiss));
    };
    connect(calendar, &ZyCalendarView::selectionChanged, popup, [apply](const CalendarSelectionData &selection) {
        // While a range is being picked just one end is known; acting then would apply half a
        // range and close the popup under the user's second click.
        if (selection.start() && selection.end())
            apply(*selection.start(), *selection.end());
    });
    auto *quick = new QHBoxLayout;
    quick->setSpacing(4);
    // Taken once for the popup, so that all quick buttons reckon from the same day.
    const QDate today = QDate::currentDate();
    for (const QString &label : {QStringLiteral("上月"), QStringLiteral("当月"), QStringLiteral("下月"),
                                 QStringLiteral("去年"), QStringLiteral("今年")}) {
        auto *button
            = new FilterOptionTile(translate(label), FilterOptionTile::Kind::quickRange, [apply, label, today] {
                  // The untranslated label goes to quickRangeDays(), which compares with the
                  // Chinese texts; the translated one is for show. On 15 March 2025 "上月" applies
                  // the starts of 1 and 28 February.
                  const auto [first, last] = quickRangeDays(label, today);
                  apply(first.startOfDay(), last.startOfDay());
              });
        button->setObjectName(QStringLiteral("QuickRange_") + label);
        quick->addWidget(button);
    }
    column->addLayout(quick);
    return popup;
}

QWidget *BillFilterShell::buildBillBookPopup(std::function<void()> dismiss)
{
    auto *popup = new QWidget;
    QVBoxLayout *column = filterPopupColumn(popup, QStringLiteral("BillBookPopup"), 360, true, {12, 8, 12, 10});
    // Ticks stay in the popup until "确定": closing it any other way leaves
    // the filter and the table as they were.
    auto pending = std::make_shared<QList<bool>>();
    // One tick per entry of billBookMenuData, in the same order. Tiles and confirm find their
    // entry by index alone, so this order must be kept throughout.
    for (const BillBookFilterMenu &entry : std::as_const(ui_->billBookMenuData))
        pending->append(entry.checked->get());

    auto *header = new QHBoxLayout;
    auto *title = new QLabel(translate(kBookRow));
    title->setFont(styledFont(font(), 13, QFont::DemiBold));
    header->addWidget(title);
    header->addStretch(1);
    auto *tilesHolder = new QWidget;
    auto *wrap = new WrapLayout(tilesHolder, 8, 8);
    wrap->setContentsMargins(0, 0, 0, 0);
    // The tiles are filled in further down, after `refresh` has been made, so the list is shared.
    // Its weak pointers let `refresh` pass over a tile that has gone.
    auto tilesRef = std::make_shared<QList<QPointer<FilterOptionTile>>>();
    const auto refresh = [pending, tilesRef] {
        for (int i = 0; i < tilesRef->size(); ++i) {
            if (tilesRef->at(i))
                tilesRef->at(i)->setHighlighted(pending->value(i));
        }
    };
    // Ticks everything in the pending list and nothing else: it does not untick on a second press
    // and does not touch the filter.
    auto *all = new ZyTextButton(new QLabel(translate(QStringLiteral("全选"))), [pending, refresh] {
        for (bool &tick : *pending)
            tick = true;
        refresh();
    });
    all->setObjectName(QStringLiteral("BookSelectAll"));
    header->addWidget(all);
    column->addLayout(header);
    for (int i = 0; i < ui_->billBookMenuData.size(); ++i) {
        // A copy, because the cover painter below keeps using the book after the menu data may
        // have been replaced.
        const BillBookBean book = ui_->billBookMenuData.at(i).bean;
        auto *tile = new FilterOptionTile(book.name, FilterOptionTile::Kind::book, [pending, refresh, i] {
            (*pending)[i] = !pending->value(i);
            refresh();
        });
        // A book without an id gets 0 in its name.
        tile->setObjectName(QStringLiteral("BookTile_") + QString::number(book.bid.value_or(0)));
        tile->setLeading(QSizeF(18, 20), [book, tile](QPainter &painter, const QRectF &box) {
            BookCover::paintCover(painter, box, book, 3, tile);
        });
        tilesRef->append(tile);
        wrap->addWidget(tile);
    }
    // The first highlight waits until all tiles are in the list; before that `refresh` would have
    // nothing to mark.
    refresh();
    column->addWidget(tilesHolder);
    auto *footer = new QHBoxLayout;
    footer->addStretch(1);
    const QPointer<QWidget> guard(popup);
    auto *confirm = new ZyTextButton(new QLabel(translate(QStringLiteral("确定"))), [this, pending, guard, dismiss] {
        act(
            [pending](BillFilterUiController &s) {
                // All ticks are written back before updateBillBooks() is called once, so it works
                // on the complete choice. Should the menu have grown since the popup was built,
                // value(i) gives false for the added entries and they count as unticked.
                for (int i = 0; i < s.billBookMenuData.size(); ++i)
                    s.billBookMenuData.at(i).checked->set(pending->value(i));
                s.updateBillBooks();
            },
            options_.callbacks.onBillBookConfirmed, dismissIfShown(guard, dismiss));
    });
    confirm->setObjectName(QStringLiteral("BookConfirm"));
    footer->addWidget(confirm);
    column->addLayout(footer);
    return popup;
}

// One tile per option, of which a press applies the choice at once and closes the popup after the
// page has answered. `name` prefixes the object names, as in "BudgetPopup" and "BudgetOption_是".
QWidget *BillFilterShell::buildOptionPopup(const QString &name, const QList<PopupOption> &options,
                                           const Callback &callback, std::function<void()> dismiss)
{
    auto *popup = new QWidget;
    QVBoxLayout *column = filterPopupColumn(popup, name + QStringLiteral("Popup"), 220, true, {10, 10, 10, 10});
    const QPointer<QWidget> guard(popup);
    for (const PopupOption &option : options) {
        // The change is copied into the tile's handler, since `options` is a local list of the
        // caller and gone by the time of a press.
        auto *tile = new FilterOptionTile(translate(option.label), FilterOptionTile::Kind::option,
                                          [this, change = option.change, callback, guard, dismiss] {
                                              act(change, callback, dismissIfShown(guard, dismiss));
                                          });
        tile->setObjectName(name + QStringLiteral("Option_") + option.label);
        tile->setHighlighted(option.highlighted);
        column->addWidget(tile);
    }
    return popup;
}

QWidget *BillFilterShell::buildBudgetPopup(std::function<void()> dismiss)
{
    // Two optionals are compared, so "not set" equals "not set" and lights "无限制", while false
    // lights "否" and nothing else.
    const std::optional<bool> current = ui_->filterExcludeBudget.get();
    QList<PopupOption> options;
    for (const auto &[label, value] : QList<std::pair<QString, std::optional<bool>>> {
             {QStringLiteral("无限制"), std::nullopt}, {QStringLiteral("是"), true}, {QStringLiteral("否"), false}})
        options.append(
            {label, current == value, [value = value](BillFilterUiController &s) { s.updateExcludeBudget(value); }});
    return buildOptionPopup(QStringLiteral("Budget"), options, options_.callbacks.onExcludeBudgetConfirmed,
                            std::move(dismiss));
}

// Code 2 stands for paid and 1 for pending, as in buttonLabel(). "无限制" hands over an empty list
// and thereby lifts the filter.
QWidget *BillFilterShell::buildBnplPopup(std::function<void()> dismiss)
{
    const QList<qint64> current = ui_->filterPayStates.get();
    QList<PopupOption> options;
    for (const auto &[label, codes] : QList<std::pair<QString, QList<qint64>>> {{QStringLiteral("无限制"), {}},
                                                                                {QStringLiteral("全部"), {2, 1}},
                                                                                {QStringLiteral("已支付"), {2}},
                                                                                {QStringLiteral("待支付"), {1}}}) {
        // Two codes are "全部" whichever they are; an empty filter lights
        // no tile.
        const bool same = (current.size() == 2 && codes.size() == 2)
            || (current.size() == 1 && codes.size() == 1 && current.first() == codes.first());
        // `codes` is copied by an explicit capture: it is a structured binding into a temporary
        // list that ends with the loop.
        options.append({label, same, [codes = codes](BillFilterUiController &s) { s.updateBnpl(codes); }});
    }
    return buildOptionPopup(QStringLiteral("Bnpl"), options, options_.callbacks.onBnplConfirmed, std::move(dismiss));
}

// ---- the filter bar ----

int BillFilterShell::deletableChipCount() const
{
    // Time, budget and pay-state chips are not counted, as they never have a delete of their own.
    // One account plus a time range gives 1; two tags give 2. Types count by chips shown and not
    // by types chosen.
    if (!ui_)
        return 0;
    const BillFilterUiController &f = *ui_;
    int count = f.enableBillType() ? f.filterBillTypeDisplayChipCount() : 0;
    for (const Observable<QList<qint64>> *list : {&f.filterBillBook, &f.filterCids, &f.filterTagIds, &f.filterMemberIds,
                                                  &f.filterPayerMids, &f.filterContactIds, &f.filterMerchantIds})
        count += int(list->get().size());
    return count;
}

// The labels follow at once; the bar waits for the next turn, so many changes in one go cost one
// rebuild. The delay also matters for a chip's delete: it changes the state from inside the chip's
// own handler, and an immediate rebuild would clear that chip away while it runs.
void BillFilterShell::scheduleRebuild()
{
    refreshLabels();
    if (rebuildPending_)
        return;
    rebuildPending_ = true;
    QTimer::singleShot(0, this, [this] {
        // A direct rebuild in the meantime has cleared the flag, and then there is nothing left to
        // do.
        if (rebuildPending_)
            rebuildBar();
    });
}

// For callers that need the rows in place straight away; a rebuild already scheduled is thereby
// settled.
void BillFilterShell::rebuildNow()
{
    rebuildBar();
}

// The rows are read from the widget tree, so there is no second list to keep in step with the bar.
QList<FilterDisplayArea *> BillFilterShell::rows() const
{
    return rowsHolder_->findChildren<FilterDisplayArea *>(Qt::FindDirectChildrenOnly);
}

// Takes the untranslated label. Null when that filter is not active, as it has no row then.
FilterDisplayArea *BillFilterShell::row(const QString &label) const
{
    for (FilterDisplayArea *area : rows()) {
        if (area->label() == label)
            return area;
    }
    return nullptr;
}

// Searches at every depth, unlike rows(): the chips sit in a holder inside their row.
QList<HoverDeleteChip *> BillFilterShell::chips() const
{
    return rowsHolder_->findChildren<HoverDeleteChip *>();
}

// Throws all rows away and builds them anew from the state, one for each active filter, in the
// fixed order of the blocks below.
void BillFilterShell::rebuildBar()
{
    // Cleared before the work starts, so that a change arriving during the rebuild can schedule
    // another one.
    rebuildPending_ = false;
    refreshLabels();
    QLayout *wrap = rowsHolder_->layout();
    PageKit::clearLayout(wrap);
    if (!ui_)
        return;
    BillFilterUiController &f = *ui_;
    // With a single deletable chip in the whole bar, deleting it would do what its row's clear
    // button does, so the chip goes without. One tag and one account make 2, and both keep theirs.
    const bool hide = deletableChipCount() == 1;
    const QPointer<BillFilterUiController> filter = ui_;
    const BillFilterShellCallbacks &c = options_.callbacks;
    // A chip's delete changes the state, then awaits the page.
    const auto deleteThen = [filter](std::function<void(BillFilterUiController &)> change, Callback callback) {
        // This coroutine does have captures, and they live in the closure the chip holds, not in
        // the frame. The rebuild may remove the chip while the page is awaited, so nothing
        // captured may be read after the co_await.
        return [filter, change, callback]() -> QCoro::Task<> {
            if (!filter)
                co_return;
            change(*filter);
            co_await runFilterCallback(callback, filter);
        };
    };
    // The row's clear button goes through act() with a callback separate from that of a chip's
    // delete, so the page can tell the two apart.
    const auto addRow = [&](const QString &label, QWidget *items, std::function<void(BillFilterUiController &)> clear,
                            Callback callback) {
        auto *area = new FilterDisplayArea(
            label, items, [this, clear, callback] { act(clear, callback); }, rowsHolder_);
        wrap->addWidget(area);
    };

    if (f.enableBillType()) {
        // Holds the parents to be shown as one chip for their whole family. If type 10 is in it,
        // its children 11 and 12 are skipped and 10 appears once, marked "[全部]".
        const QSet<qint64> collapsed = f.collapsedBillTypeParentTidsForDisplay();
        QList<QWidget *> chips;
        for (const BillTypeBean &item : f.filterBillTypeCheckedItems.get()) {
            // A missing parent counts as 0, and anything below 1 means a top-level type.
            const qint64 father = item.fatherTid.value_or(0);
            if (item.tid && father > 0 && collapsed.contains(father))
                continue;
            if (item.tid && father < 1 && collapsed.contains(*item.tid)) {
                // Deleting this chip must remove the children with the parent, as they have no
                // chips of their own to be deleted by.
                chips.append(
                    filterChip(translateArgs(QStringLiteral("%s [全部]"), {item.shortname()}),
                               deleteThen([item](BillFilterUiController &s) { s.removeFilterBillTypeFullFamily(item); },
                                          c.onBillTypeConfirmed),
                               hide));
                continue;
            }
            chips.append(filterChip(item.name.value_or(QString()),
                                    deleteThen([item](BillFilterUiController &s) { s.removeFilterBillTypeItem(item); },
                                               c.onBillTypeConfirmed),
                                    hide));
        }
        addRow(
            kTypeRow, filterChipWrap(chips), [](BillFilterUiController &s) { s.resetBillTypeFilter(); },
            c.onClearBillTypeBar);
    }
    if (f.enableTimeRange()) {
        // The range is one value and not a list, so its chip has no delete; the row's clear button
        // removes it.
        HoverDeleteChip *chip
            = filterChip(timeRangeChipText(f.filterStartTime.get(), f.filterEndTime.get()), {}, true, false);
        addRow(
            kTimeRow, filterChipWrap({chip}), [](BillFilterUiController &s) { s.updateFilterTimeRange(); },
            c.onClearTimeRangeBar);
    }
    if (f.enableBillBook()) {
        QList<QWidget *> chips;
        // The delete captures the id and not the position, which would shift once another book is
        // removed.
        for (const qint64 bid : f.filterBillBook.get())
            chips.append(filterChip(
                BookManager::instance().bookOf(bid).name,
                deleteThen([bid](BillFilterUiController &s) { s.removeFilterBillBook(bid); }, c.onBillBookConfirmed),
                hide));
        addRow(
            kBookRow, filterChipWrap(chips), [](BillFilterUiController &s) { s.clearBillBookFilter(); },
            c.onClearBillBookBar);
    }
    // One chip per id of `list`, `describe` giving its label and picture; a
    // chip removes its id's first occurrence, then awaits `callback`.
    using Describe = std::function<void(int index, qint64 id, HoverDeleteChip::Options &options)>;
    // The member pointer lets one function serve every id list, both for reading it here and for
    // removing from it later. `describe` is called before this returns, so it may refer to locals
    // of rebuildBar(); painters it stores may not.
    const auto idChips = [&](Observable<QList<qint64>> BillFilterUiController::*list, const Describe &describe,
                             const Callback &callback) {
        QList<QWidget *> chips;
        const QList<qint64> ids = (f.*list).get();
        for (int i = 0; i < ids.size(); ++i) {
            const qint64 id = ids.at(i);
            HoverDeleteChip::Options options;
            describe(i, id, options);
            if (!hide)
                options.onDelete = deleteThen(
                    [list, id](BillFilterUiController &s) { BillFilterUiController::removeFirst(s.*list, id); },
                    callback);
            // Set after the delete, as the overlay is there for chips that can be deleted.
            options.enableHoverOverlay = bool(options.onDelete);
            chips.append(new HoverDeleteChip(options));
        }
        return filterChipWrap(chips);
    };
    if (f.enableCash()) {
        // Matched to filterCids by position: entry i describes id i, and is empty when no account
        // is known for it.
        const QList<std::optional<CashBean>> cashes = f.selectedCashes();
        const Describe describe = [&cashes](int i, qint64, HoverDeleteChip::Options &options) {
            const std::optional<CashBean> cash = cashes.value(i);
            options.label = cash && !cash->name.isEmpty() ? cash->name : translate(QStringLiteral("无账户"));
            if (cash) {
                // Painting happens after `cashes` has gone, so the account is captured by value.
                options.leading = [cash](QPainter &painter, const QRectF &box) {
                    CashIconOptions icon;
                    icon.cash = cash;
                    icon.size = box.width();
                    CashIcon::paint(painter, box, icon);
                };
            }
        };
        addRow(
            kCashRow, idChips(&BillFilterUiController::filterCids, describe, c.onCashConfirmed),
            [](BillFilterUiController &s) { s.clearCashFilter(); }, c.onClearCashBar);
    }
    if (f.enableTag()) {
        const QList<std::optional<TagBean>> tags = f.selectedTags();
        const QColor tint = ZyContextExtensions::tintColor(this);
        const Describe describe = [&tags, tint](int i, qint64 id, HoverDeleteChip::Options &options) {
            const std::optional<TagBean> tag = tags.value(i);
            // Id 0 is the choice "without a tag" and a label of its own; any other id whose tag is
            // missing or nameless reads as unknown.
            if (id == 0)
                options.label = translate(QStringLiteral("无标签"));
            else
                options.label = tag && !tag->name.isEmpty() ? tag->name : translate(QStringLiteral("未知标签"));
            if (tag)
                options.textColor = ColorExt::darkenColor(tag->color.value_or(tint));
        };
        addRow(
            kTagRow, idChips(&BillFilterUiController::filterTagIds, describe, c.onTagConfirmed),
            [](BillFilterUiController &s) { s.clearTagFilter(); }, c.onClearTagBar);
    }
    // Returns a describer with its own copy of the list, because the argument is a temporary that
    // ends with the statement calling it. Members and payers share it.
    const auto memberDescribe = [](const QList<std::optional<MemberBean>> &members) -> Describe {
        return [members](int i, qint64, HoverDeleteChip::Options &options) {
            const std::optional<MemberBean> member = members.value(i);
            options.label = member ? member->name : translate(QStringLiteral("无成员"));
            if (member)
                options.leading = filterAvatarPainter(member->avator(), member->name);
        };
    };
    if (f.enableMember())
        addRow(
            kMemberRow,
            idChips(&BillFilterUiController::filterMemberIds, memberDescribe(f.selectedMembers()), c.onMemberConfirmed),
            [](BillFilterUiController &s) { s.clearMemberFilter(); }, c.onClearMemberBar);
    if (f.enablePayer())
        addRow(
            kPayerRow,
            idChips(&BillFilterUiController::filterPayerMids, memberDescribe(f.selectedPayers()), c.onPayerConfirmed),
            [](BillFilterUiController &s) { s.clearPayerFilter(); }, c.onClearPayerBar);
    // Serves contacts and merchants, which have the same kind of bean; `withIcon` is false for
    // merchants, so their chips show text alone.
    const auto groupDescribe
        = [](const QList<std::optional<CommonGroupBean>> &groups, const QString &noneName, bool withIcon) -> Describe {
        return [groups, noneName, withIcon](int i, qint64, HoverDeleteChip::Options &options) {
            const std::optional<CommonGroupBean> group = groups.value(i);
            options.label = group ? group->name : translate(noneName);
            if (group && withIcon)
                options.leading = filterAvatarPainter(group->icon, group->name);
        };
    };
    if (f.enableContact())
        addRow(
            kContactRow,
            idChips(&BillFilterUiController::filterContactIds,
                    groupDescribe(f.selectedContacts(), QStringLiteral("无联系人"), true), c.onContactConfirmed),
            [](BillFilterUiController &s) { s.clearContactFilter(); }, c.onClearContactBar);
    if (f.enableMerchant())
        addRow(
            kMerchantRow,
            idChips(&BillFilterUiController::filterMerchantIds,
                    groupDescribe(f.selectedMerchants(), QStringLiteral("无商家"), false), c.onMerchantConfirmed),
            [](BillFilterUiController &s) { s.clearMerchantFilter(); }, c.onClearMerchantBar);
    if (f.enableExcludeBudget()) {
        // The value is read without a test and relies on enableExcludeBudget() being true only
        // when it is set.
        const QString text = translate(*f.filterExcludeBudget.get() ? QStringLiteral("是") : QStringLiteral("否"));
        addRow(
            kBudgetRow, filterChipWrap({filterChip(text, {}, true, false)}),
            [](BillFilterUiController &s) { s.clearExcludeBudgetFilter(); }, c.onClearExcludeBudgetBar);
    }
    if (f.enableBnpl()) {
        const QList<qint64> &states = f.filterPayStates.get();
        QList<QWidget *> chips;
        // Two states make one chip, "全部", rather than two. A single code other than 1 or 2 adds no
        // chip, but the row still appears and can be cleared.
        if (states.size() == 2)
            chips.append(filterChip(translate(QStringLiteral("全部")), {}, true, false));
        else if (states.size() == 1 && (states.first() == 1 || states.first() == 2))
            chips.append(filterChip(
                translate(states.first() == 2 ? QStringLiteral("已支付") : QStringLiteral("待支付")), {}, true, false));
        addRow(
            kBnplRow, filterChipWrap(chips), [](BillFilterUiController &s) { s.clearPayStateFilter(); },
            c.onClearBnplBar);
    }
    // Decided last, when the number of rows is known: an empty bar takes no height even if the
    // page wants it shown.
    filterBar_->setVisible(wrap->count() > 0 && options_.showFilterBar);
}

// ---- one row ----

FilterDisplayArea::FilterDisplayArea(const QString &label, QWidget *items, std::function<void()> onClear,
                                     QWidget *parent)
    : QWidget(parent)
    , label_(label)
    , items_(items)
{
    // The object name uses the untranslated label, so it is the same in every language.
    setObjectName(QStringLiteral("FilterRow_") + label);
    setAttribute(Qt::WA_Hover);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 3, 4, 3);
    row->setSpacing(0);
    auto *title = new QLabel(translate(label), this);
    title->setFont(styledFont(font(), 13));
    ThemeFollow::setColor(title, QPalette::WindowText, ZyContextExtensions::color54);
    row->addWidget(title);
    row->addSpacing(4);
    // From here on the row owns the holder, which came without a parent, and its chips go with the
    // row.
    items->setParent(this);
    row->addWidget(items);
    row->addSpacing(8);
    ZyIconButtonOptions look;
    look.iconSize = 16;
    look.color = ZyContextExtensions::color38;
    look.constraints = QSize(24, 24);
    look.padding = QMargins(4, 4, 4, 4);
    clear_ = new ZyIconButton(AppIcon::close, std::move(onClear), look, this);
    clear_->setObjectName(QStringLiteral("FilterRowClear"));
    clear_->setAccessibleName(translate(label));
    row->addWidget(clear_);
    // Fixed in both directions, so the row keeps the size its content asks for and the wrapping
    // layout moves it to the next line instead of squeezing it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The colours are fetched at every paint, so nothing has to be stored when the theme or the hover
// state changes; a repaint is enough.
void FilterDisplayArea::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(
        box, hovered_ ? ZyContextExtensions::buttonBackground(this) : ZyContextExtensions::subBackgroundColor());
}

// The flag is all that paintEvent() looks at, so update() must follow each change of it, here and
// in leaveEvent().
void FilterDisplayArea::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    hovered_ = true;
    update();
}

void FilterDisplayArea::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    hovered_ = false;
    update();
}
