/*
 * Lets the user pick one bill, or tick several, from a filtered list in a dialog. The repository
 * owns the filter and the loaded bills, and its listeners push new bills into the list. The filter
 * tabs and the keyword pill change the repository's filter and then reload it. Ticks live in
 * `selection` as a set of rids; each change of it redraws the header and the cards. A row tap ends
 * in pick() or toggle() depending on the mode, and the chosen bills travel through closeZyDialog()
 * to the coroutine awaiting in show() or showMultiSelect().
 */
#include "widgets/sheet/select_bill_sheet.h"
#include "widgets/theme_follow.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/managers/bill_repository.h"
#include "core/managers/book_manager.h"
#include "widgets/app_icons.h"
#include "widgets/bill_card/bill_list_model.h"
#include "widgets/bill_card/bill_list_view.h"
#include "widgets/bill_card/bill_page_list.h"
#include "widgets/bill_card/check_bill_card.h"
#include "widgets/bill_card/normal_bill_card.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/fliter_tab/fliter_tab.h"
#include "widgets/list_sheet_header.h"
#include "widgets/loadmore_widget.h"
#include "widgets/place_theme.h"
#include "widgets/zy_icon_button.h"

#include <QApplication>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// One hook shared by all sheets, empty until setStatisticsSearch() installs one. As a local static
// it is built on first use, whatever the order in which other statics are set up.
SelectBillSheet::StatisticsSearch &statisticsSearch()
{
    static SelectBillSheet::StatisticsSearch search;
    return search;
}

// A function rather than a fixed colour, so that the header can look it up for the widget it is
// given.
QColor cardColour(const QWidget *place)
{
    return standardThemeAt(place).card;
}

} // namespace

// inputFilter_ is set in the initialiser list, before the body moves `filter` into the repository;
// after that move the parameter must not be read.
SelectBillSheet::SelectBillSheet(BillQueryFilter filter, bool multiSelect, std::optional<int> level, QWidget *parent)
    : QWidget(parent)
    , inputFilter_(filter)
    , multiSelect_(multiSelect)
    , level_(level)
{
    setObjectName(QStringLiteral("selectBillSheet"));
    setFocusPolicy(Qt::StrongFocus);
    // These three kinds are left out in both modes, whatever the filter says.
    BillRepositoryOptions leaveOut;
    leaveOut.excludeRefund = true;
    leaveOut.excludeShouxufei = true;
    leaveOut.excludeSubCombine = true;
    // Split parts can only be ticked, never picked alone.
    leaveOut.excludeSubSplit = !multiSelect_;
    repository_ = std::make_unique<BillRepository>(std::move(filter), leaveOut);
    repository_->init();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());

    // Has no layout: placeBody() positions the list and the filter tabs by hand, driven by the
    // event filter.
    body_ = new QWidget(this);
    body_->installEventFilter(this);
    list_ = new BillListView(body_);
    setUpPageBillList(list_, QStringLiteral("selectBillRows"));
    LoadMore::Options more;
    more.loadWhenEmpty = true;
    loadMore_ = repositoryLoadMore(list_, repository_.get(), more, body_);
    filterTab_ = new FliterTab(
        repository_->filter(), inputFilter_,
        [this](const BillQueryFilter &reported) {
            // The callback is no coroutine, so the task is started and left to run by itself.
            // Errors of the reload are caught and logged in reloadForFilter(), as nobody awaits it
            // here.
            QCoro::Task<> applying = applyFilter(reported);
            Q_UNUSED(applying);
        },
        cardColour(this), body_);
    column->addWidget(body_, 1);

    // Connected only now that the list and loadMore_ exist, because the handlers use both.
    repository_->bills().listen(this, [this](const QList<BillBean> &) { refreshRows(); });
    repository_->noMore().listen(this, [this](bool noMore) { loadMore_->setFinished(noMore); });
    // The header shows the number of ticks and the card factory holds a copy of them, so both have
    // to be renewed.
    selection.listen(this, [this](const QSet<qint64> &) {
        refreshHeader();
        refreshRowOptions();
    });
    // First fill, as the listeners above answer to changes only. refreshRowOptions() also puts the
    // bills already loaded into the list.
    refreshHeader();
    refreshRowOptions();
}

SelectBillSheet::~SelectBillSheet()
{
    repository_->dispose();
}

QWidget *SelectBillSheet::buildHeader()
{
    auto *header = new ListSheetHeader([this] { scrollToTop(); }, cardColour, this);
    header->setObjectName(QStringLiteral("selectBillHeader"));
    header->setFixedHeight(kHeaderHeight);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 8, 0);
    row->setSpacing(2);
    ZyIconButton::Options backLook;
    backLook.constraints = QSize(kHeaderHeight, kHeaderHeight);
    // Closes without an answer, which the caller receives as nullopt.
    back_ = new ZyIconButton(
        AppIcon::arrowBackIos, [this] { closeZyDialog(this); }, backLook, header);
    back_->setObjectName(QStringLiteral("selectBillBack"));
    back_->setAccessibleName(translate(QStringLiteral("返回")));
    row->addWidget(back_);

    // Page 0 is the title and page 1 the keyword pill. refreshHeader() and keywordPill() use these
    // numbers, so the order of the two addWidget() calls below matters.
    titleArea_ = new QStackedWidget(header);
    titleArea_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    title_ = new QLabel(titleArea_);
    title_->setObjectName(QStringLiteral("selectBillTitle"));
    QFont titleFont = title_->font();
    titleFont.setPixelSize(14);
    titleFont.setWeight(QFont::DemiBold);
    title_->setFont(titleFont);
    title_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto *pillHolder = new QWidget(titleArea_);
    auto *pillRow = new QHBoxLayout(pillHolder);
    pillRow->setContentsMargins(0, 0, 8, 0);
    pill_ = new KeywordPill(
        [this] {
            // The sheet may be closed before the timer fires; the guarded pointer is then null and
            // the callback does nothing.
            QPointer<SelectBillSheet> self(this);
            // Deferred: the pill goes away with the keyword.
            QTimer::singleShot(0, this, [self] {
                if (!self)
                    return;
                QCoro::Task<> clearing = self->clearKeyword();
                Q_UNUSED(clearing);
                // The pill that was tapped gets hidden, so the sheet takes the focus to keep the
                // keyboard working.
                self->setFocus(Qt::OtherFocusReason);
            });
        },
        18, pillHolder);
    pill_->setObjectName(QStringLiteral("selectBillKeywordPill"));
    pill_->setInk(ZyContextExtensions::color87(this));
    pillRow->addWidget(pill_);
    pillRow->addStretch(1);
    titleArea_->addWidget(title_);
    titleArea_->addWidget(pillHolder);
    row->addWidget(titleArea_, 1);

    // clear_ and check_ are made in this mode only; code that touches them must test multiSelect_
    // first.
    if (multiSelect_) {
        clear_ = new ZyIconButton(
            AppIcon::clear, [this] { clearAll(); }, {}, header);
        clear_->setObjectName(QStringLiteral("selectBillClearAll"));
        clear_->setAccessibleName(translate(QStringLiteral("清空")));
        row->addWidget(clear_);
    }
    ZyIconButton::Options searchLook;
    searchLook.iconSize = 20;
    search_ = new ZyIconButton(
        AppIcon::search, [this] { search(); }, searchLook, header);
    search_->setObjectName(QStringLiteral("selectBillSearch"));
    search_->setAccessibleName(translate(QStringLiteral("搜索")));
    row->addWidget(search_);
    if (multiSelect_) {
        ZyIconButton::Options checkLook;
        checkLook.iconSize = 22;
        // Made without a tap handler, since nothing is ticked yet; refreshHeader() sets and
        // removes it.
        check_ = new ZyIconButton(AppIcon::check, {}, checkLook, header);
        check_->setObjectName(QStringLiteral("selectBillConfirm"));
        check_->setAccessibleName(translate(QStringLiteral("确定")));
        row->addWidget(check_);
    }
    return header;
}

// The sheet copies the filter while it is being constructed, before the coroutine first suspends,
// so the caller's reference need not last until the answer.
QCoro::Task<std::optional<BillBean>> SelectBillSheet::show(const BillQueryFilter &filter, std::optional<int> level)
{
    QWidget *root = zyRootContext();
    ZyDialogOptions options;
    options.showHeader = false;
    // A tap outside does not close the picker.
    options.barrierDismissible = false;
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    const std::optional<QVariant> answer
        = co_await showZyDialog(root, new SelectBillSheet(filter, false, level), options);
    // Back, or any answer that is not a bill, gives nullopt.
    if (!answer || !answer->canConvert<BillBean>())
        co_return std::nullopt;
    co_return answer->value<BillBean>();
}

// The multiple mode passes no level and expects a list, the type that confirm() answers with.
QCoro::Task<std::optional<QList<BillBean>>> SelectBillSheet::showMultiSelect(const BillQueryFilter &filter)
{
    QWidget *root = zyRootContext();
    ZyDialogOptions options;
    options.showHeader = false;
    options.barrierDismissible = false;
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    const std::optional<QVariant> answer = co_await showZyDialog(root, new SelectBillSheet(filter, true), options);
    if (!answer || !answer->canConvert<QList<BillBean>>())
        co_return std::nullopt;
    co_return answer->value<QList<BillBean>>();
}

void SelectBillSheet::setStatisticsSearch(StatisticsSearch search)
{
    statisticsSearch() = std::move(search);
}

// The count follows the ticks: three of them read 已选 (3).
QString SelectBillSheet::titleText() const
{
    if (multiSelect_)
        return translateArgs(QStringLiteral("已选 (%s)"), {QString::number(selection.get().size())});
    return translate(QStringLiteral("选择账单"));
}

// Walks the repository's bills and not the set of ticks, because the set holds only rids in no
// order. The result is therefore in list order, however the bills were ticked.
QList<BillBean> SelectBillSheet::selectedBills() const
{
    QList<BillBean> picked;
    const QSet<qint64> &ticked = selection.get();
    for (const BillBean &bill : repository_->billList()) {
        if (bill.rid && ticked.contains(*bill.rid))
            picked.append(bill);
    }
    return picked;
}

void SelectBillSheet::toggle(const BillBean &bill)
{
    // Ticks are kept by rid, so a bill without one cannot be ticked.
    if (!bill.rid)
        return;
    QSet<qint64> ticked = selection.get();
    // remove() tells whether the rid was there, so a single call both tests and unticks.
    if (!ticked.remove(*bill.rid))
        ticked.insert(*bill.rid);
    // The changed copy is set as a whole, which tells the listener once per toggle.
    selection.set(ticked);
}

void SelectBillSheet::clearAll()
{
    selection.set({});
}

void SelectBillSheet::confirm()
{
    // The button has no handler while nothing is ticked, but Ctrl+Enter gets here regardless,
    // hence the check.
    if (!multiSelect_ || selection.get().isEmpty())
        return;
    closeZyDialog(this, QVariant::fromValue(selectedBills()));
}

void SelectBillSheet::pick(const BillBean &bill)
{
    closeZyDialog(this, QVariant::fromValue(bill));
}

QCoro::Task<> SelectBillSheet::clearKeyword()
{
    repository_->filter().keyword.reset();
    // The tabs report whole filters and applyFilter() takes them over as they are. Without this
    // their next report would bring the keyword back.
    filterTab_->setFilter(repository_->filter());
    co_await reloadForFilter();
}

QCoro::Task<> SelectBillSheet::applyFilter(const BillQueryFilter &reported)
{
    // Replaces the whole filter, keyword included. The copy is made before the first suspension,
    // while the reported reference is still valid.
    repository_->filter() = reported;
    co_await reloadForFilter();
}

QCoro::Task<> SelectBillSheet::reloadForFilter()
{
    // Header and row options read the filter, so they are brought up to date before the wait and
    // not after it. The new bills arrive later through the listener on bills().
    refreshHeader();
    refreshRowOptions();
    try {
        co_await repository_->reload();
    } catch (const std::exception &error) {
        // A failed reload is logged and goes no further; the sheet stays open.
        logError(QStringLiteral("bill picker reload"), error);
    }
}

void SelectBillSheet::search()
{
    StatisticsSearch &open = statisticsSearch();
    // Until a hook is installed there is nowhere to search, so the user gets a toast and the sheet
    // stays as it is.
    if (!open) {
        logInfo(QStringLiteral("no main window to search the bills in"), QStringLiteral("SelectBillSheet"));
        showToast(translate(QStringLiteral("请先进入首页")));
        return;
    }
    // The sheet stays open over the bills page.
    open(repository_->filter());
}

void SelectBillSheet::scrollToTop()
{
    // Made at the first use and kept for later ones.
    if (!scroll_)
        scroll_ = std::make_unique<ListScrollToTop>(list_);
    scroll_->run();
}

KeywordPill *SelectBillSheet::keywordPill() const
{
    // The pill exists all the time, so which page is showing decides whether it counts as present.
    return titleArea_->currentIndex() == 1 ? pill_ : nullptr;
}

// The title's text is renewed only while it is showing. Ticks made under a keyword still come out
// right, because removing the keyword leads back here.
void SelectBillSheet::refreshHeader()
{
    const std::optional<QString> &keyword = repository_->filter().keyword;
    if (keyword && !keyword->isEmpty()) {
        pill_->setKeyword(*keyword);
        titleArea_->setCurrentIndex(1);
    } else {
        ThemeFollow::setColor(title_, QPalette::WindowText, ZyContextExtensions::color87);
        title_->setText(titleText());
        titleArea_->setCurrentIndex(0);
    }
    if (multiSelect_) {
        const bool any = !selection.get().isEmpty();
        clear_->setVisible(any);
        // An empty function takes the tap away, so the button works only while something is
        // ticked.
        check_->setOnTap(any ? std::function<void()>([this] { confirm(); }) : std::function<void()>());
    }
}

// Runs after each change of filter or ticks, since the options and the card factory hold copies of
// both. It ends in refreshRows(), which sets the bills again so that the rows are made with the
// new options.
void SelectBillSheet::refreshRowOptions()
{
    NormalBillCardOptions options = NormalBillCardOptions::fromProfile();
    options.decoration = BillRowDecoration {};
    // Needs both: at least two books, and a filter that spans several.
    options.bookEnable = BookManager::instance().allBooks().size() >= 2 && repository_->filter().multiBook();
    options.margin = QMargins(8, 0, 8, 0);
    options.group = GroupUnit::month;
    const OrderType order = repository_->orderType();
    // Sorted by amount or by modification, the bills of one month need not be neighbours, so
    // grouping by month is switched off.
    options.groupEnable
        = order != OrderType::AmountAsc && order != OrderType::AmountDesc && order != OrderType::ModifyDesc;
    options.dividerEnable = true;
    options.filter = repository_->filter();
    options.level = level_;
    // The callbacks stay in the model; the guarded pointer keeps a late one from reaching a sheet
    // that is gone.
    QPointer<SelectBillSheet> self(this);
    BillListModel *model = list_->billModel();
    if (!multiSelect_) {
        options.onTap = [self](const BillBean &bill) {
            if (self)
                self->pick(bill);
        };
        model->setRowOptions(options);
        model->setCardFactory({});
    } else {
        model->setRowOptions(options);
        // A snapshot captured by the factory. It does not follow later ticks, which is why every
        // tick builds a new factory.
        const QSet<qint64> ticked = selection.get();
        model->setCardFactory(
            [self, options, ticked](const BillBean &bill, const std::optional<BillBean> &previous,
                                    const std::optional<BillBean> &next) -> std::unique_ptr<NormalBillCard> {
                CheckBillCardOptions check = CheckBillCardOptions::fromRowOptions(options, previous, next);
                check.isChecked = bill.rid && ticked.contains(*bill.rid);
                // The reported state is ignored: toggle() flips what `selection` holds, so the set
                // stays the only record of what is ticked.
                check.onChanged = [self, bill](bool) {
                    if (self)
                        self->toggle(bill);
                };
                check.tapToDetail = false;
                return std::make_unique<CheckBillCard>(bill, std::move(check));
            });
    }
    refreshRows();
}

// Puts the bills in anew while keeping the user's place: scroll position and keyboard row are read
// before setBills() and restored after it.
void SelectBillSheet::refreshRows()
{
    QScrollBar *bar = list_->verticalScrollBar();
    const int at = bar->value();
    const int keyboardRow = list_->keyboardRow();
    list_->billModel()->setBills(repository_->billList());
    // A shorter list may no longer have the row: row 12 is not restored when only 5 are left.
    if (keyboardRow >= 0 && keyboardRow < list_->billModel()->rowCount())
        list_->setKeyboardRow(keyboardRow);
    if (at > 0) {
        // Laid out at once, because the scroll bar clamps a value to its range and the range has
        // to fit the new rows first. At the top there is nothing to restore.
        list_->doItemsLayout();
        bar->setValue(at);
    }
    loadMore_->setFinished(repository_->noMore().get());
}

void SelectBillSheet::placeBody()
{
    const int top = FliterTab::kTabHeight;
    // The list starts below the tabs. A body lower than the tab strip would give a negative
    // height, so it stops at 0.
    loadMore_->setGeometry(0, top, body_->width(), std::max(0, body_->height() - top));
    filterTab_->setGeometry(0, 0, body_->width(), FliterTab::kTabHeight);
    // The tabs stay above the list in the stacking order.
    filterTab_->raise();
}

bool SelectBillSheet::eventFilter(QObject *watched, QEvent *event)
{
    // Show is handled as well as Resize, so that the children are in place when the body first
    // appears. The event is only observed and goes on to the base class.
    if (watched == body_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        placeBody();
    return QWidget::eventFilter(watched, event);
}

void SelectBillSheet::keyPressEvent(QKeyEvent *event)
{
    // From the header or the sheet itself, the arrows go on into the rows.
    if (forwardArrowIntoRows(event, list_))
        return;
    // Ctrl+Enter confirms the ticks from anywhere in the sheet.
    if (multiSelect_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && event->modifiers().testFlag(Qt::ControlModifier)) {
        // Accepted even when nothing is ticked and confirm() does nothing, so the key does not
        // travel on to the parent widget.
        event->accept();
        confirm();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SelectBillSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The page background behind the rows, looked up at each paint so that it follows the theme.
    painter.fillRect(rect(), standardThemeAt(this).pageBackground);
}
