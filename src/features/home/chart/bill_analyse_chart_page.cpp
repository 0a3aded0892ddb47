/*
 * Builds the charts page from a header, a filter bar, a side menu and a content area, and replaces
 * such a part whole when the state behind it changes. That state lives in the shared controller: a
 * tap or a confirmed popup changes it there, and reloadTick or selectedBlock then calls the
 * rebuild functions. A key such as "cash" ties together a trigger, its anchor, its popup and the
 * filter field they edit. The charts are spared the rebuilding where possible: a root page for the
 * same block moves into the new content and is given new inputs.
 */
#include "features/home/chart/bill_analyse_chart_page.h"
#include "widgets/theme_follow.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "common/date_time_utils.h"
#include "common/translation_service.h"
#include "core/beans/calendar_selection_data.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/member_manager.h"
#include "core/managers/tag_manager.h"
#include "features/home/analysis/analyse_income.h"
#include "features/home/analysis/analyse_income_bar_chart.h"
#include "features/home/analysis/analyse_income_list.h"
#include "features/home/analysis/analyse_member_pie_chart.h"
#include "features/home/analysis/analyse_merchant_pie_chart.h"
#include "features/home/analysis/analyse_payer_pie_chart.h"
#include "features/home/analysis/analyse_tag_pie_chart.h"
#include "features/home/analysis/analyse_type_pie_chart.h"
#include "features/home/chart/analyse_filter_anchor.h"
#include "features/home/chart/bill_analyse_chart_controller.h"
#include "widgets/aside_scroll_area_item.h"
#include "widgets/bill_list_filter/bill_filter_shell.h"
#include "widgets/bill_list_filter/choose_popup_panel.h"
#include "widgets/bill_list_filter/filter_bill_type_choose_sheet.h"
#include "widgets/bill_list_filter/filter_chooses_sheet.h"
#include "widgets/bill_list_filter/filter_controls.h"
#include "widgets/book_cover.h"
#include "widgets/calendar_date_picker/zy_calendar_view.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/response_layouts/responsive_layout_scope.h"
#include "widgets/wrap_layout.h"
#include "widgets/zy_arrow_popup_trigger.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_sliding_control.h"
#include "widgets/zy_text_button.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// Indexed by the block number, in the order of blockTitles. rebuildContent appends the reload
// counter, so block 2 at tick 5 has the key "analyse_scope_tag_5". The length of this list also
// decides which block numbers are shown at all.
const QStringList kChartScopePrefixes
    = {QStringLiteral("analyse_scope_income_"), QStringLiteral("analyse_scope_type_"),
       QStringLiteral("analyse_scope_tag_"),    QStringLiteral("analyse_scope_member_"),
       QStringLiteral("analyse_scope_payer_"),  QStringLiteral("analyse_scope_merchant_")};

QString chartDayText(const std::optional<QDateTime> &day, const char *none)
{
    return day ? day->date().toString(QStringLiteral("yyyy-MM-dd")) : translate(QString::fromUtf8(none));
}

// The names of the ids of one plain-named trigger (category, member, payer,
// contact, merchant), "none" for 0, empty names dropped. Names are the user's text and are shown as such.
QString chartChosenNames(const QString &key, const QList<qint64> &ids)
{
    QStringList names;
    for (qint64 id : ids) {
        QString name;
        if (key == QStringLiteral("type"))
            name = BillTypeManager::instance().typeOfTid(id).name.value_or(QString());
        else if (key == QStringLiteral("member") || key == QStringLiteral("payer")) {
            const std::optional<MemberBean> member = MemberManager::instance().memberOf(id);
            name = id == 0
                ? translate(key == QStringLiteral("member") ? QStringLiteral("无成员") : QStringLiteral("无收/付人"))
                : (member ? member->name : QString());
        } else {
            const std::optional<CommonGroupBean> group = CommonGroupManager::instance().groupOf(id);
            name = id == 0
                ? translate(key == QStringLiteral("contact") ? QStringLiteral("无") : QStringLiteral("无商家"))
                : (group ? group->name : QString());
        }
        // An id whose member or group is not found has an empty name. Dropping it keeps stray
        // commas out of the joined text, and when no name is left the anchor shows its title
        // alone.
        if (!name.isEmpty())
            names.append(name);
    }
    return names.join(QStringLiteral(","));
}

// Gives the filter field a chooser key edits, as a pointer to member, so that one piece of code
// can read and write all seven lists. Whatever is not matched above the last return means
// merchants; "book", "budget" and "dateRange" would land there too and must not be passed in.
QList<qint64> BillQueryFilter::*chartFieldOf(const QString &key)
{
    if (key == QStringLiteral("cash"))
        return &BillQueryFilter::cids;
    if (key == QStringLiteral("tag"))
        return &BillQueryFilter::tagIds;
    if (key == QStringLiteral("type"))
        return &BillQueryFilter::tids;
    if (key == QStringLiteral("member"))
        return &BillQueryFilter::memberIds;
    if (key == QStringLiteral("payer"))
        return &BillQueryFilter::payerMids;
    if (key == QStringLiteral("contact"))
        return &BillQueryFilter::contactIds;
    return &BillQueryFilter::merchantIds;
}

struct ChartChooserSpec
{
    const char *key;
    const char *title;
    const char *popupTitle;
    int width;
};

const QList<ChartChooserSpec> &chartChoosers()
{
    static const QList<ChartChooserSpec> specs = {
        {"cash", "账户", "选择账户", 420},        {"tag", "标签", "选择标签", 460},
        {"type", "分类", "选择分类", 440},        {"member", "成员", "选择成员", 430},
        {"payer", "收/付人", "选择收/付人", 430}, {"contact", "联系人", "选择联系人", 420},
        {"merchant", "商家", "选择商家", 420},
    };
    return specs;
}

// An unknown key falls back to the last entry. "merchant" has to stay last in the list, so that
// this fallback names the same chooser as the one in chartFieldOf. The list is static, so the
// reference stays valid for callers that keep its address.
const ChartChooserSpec &chartChooserSpec(const QString &key)
{
    for (const ChartChooserSpec &spec : chartChoosers()) {
        if (key == QString::fromLatin1(spec.key))
            return spec;
    }
    return chartChoosers().constLast();
}

// Tells whether the book choice narrows anything and so deserves emphasis. An empty list does not,
// and neither does a list of all books. Sets are compared, so order and repeats do not matter:
// with books 1, 2 and 3, a choice of 3, 1, 2 is inactive and 1, 2 is active.
bool chartBookFilterActive(const QList<qint64> &bids)
{
    if (bids.isEmpty())
        return false;
    QSet<qint64> all;
    for (const BillBookBean &book : BookManager::instance().books())
        all.insert(book.bid.value_or(0));
    const QSet<qint64> chosen(bids.begin(), bids.end());
    return chosen != all;
}

} // namespace

BillAnalyseChartPage::BillAnalyseChartPage(QWidget *parent)
    : QWidget(parent)
    , layout_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("BillAnalyseChartPage"));
    controller_ = &PageControllerRegistry::instance().share<BillAnalyseChartController>(true);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    header_ = new QWidget;
    filterBar_ = new QWidget;
    layout_->addWidget(header_);
    layout_->addWidget(filterBar_);
    body_ = new QHBoxLayout;
    body_->setSpacing(0);
    layout_->addLayout(body_, 1);
    sideMenu_ = new QWidget;
    content_ = new QWidget;
    body_->addWidget(sideMenu_);
    body_->addWidget(content_, 1);
    rebuildHeader();
    rebuildFilterBar();
    rebuildSideMenu();
    rebuildContent();
    // A tick leaves the side menu alone, as its titles do not depend on period or filter, and a
    // change of block leaves the header and the bar alone. The content depends on both and is
    // rebuilt by both.
    controller_->reloadTick.listen(this, [this](int) {
        rebuildHeader();
        rebuildFilterBar();
        rebuildContent();
    });
    controller_->selectedBlock.listen(this, [this](int) {
        rebuildSideMenu();
        rebuildContent();
    });
}

// Gives back the share taken in the constructor; the two calls have to stay paired.
BillAnalyseChartPage::~BillAnalyseChartPage()
{
    PageControllerRegistry::instance().unshare(controller_);
}

// 16 percent of the window, kept within 96 and 170: a window of 800 gives 128, one of 500 gives 96
// instead of 80, and one of 1200 gives 170 instead of 192.
int BillAnalyseChartPage::sideMenuWidth(int windowWidth)
{
    return std::clamp(int(windowWidth * 0.16), 96, 170);
}

ZyArrowPopupTrigger *BillAnalyseChartPage::trigger(const QString &key) const
{
    return triggers_.value(key).data();
}

void BillAnalyseChartPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The unit may have been chosen on another page meanwhile.
    controller_->syncAnalyseUnitFromStorageIfNeeded();
}

void BillAnalyseChartPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    sideMenu_->setFixedWidth(shownSideMenuWidth());
}

// The longest title may widen the menu, but not past a quarter of the window, and the plain width
// is the least it gets. In a window of 1000 the plain width is 160: titles needing 220 get 220,
// titles needing 300 get 250. It rests on sideMenuTitlesWidth_, which rebuildSideMenu has to set
// before asking.
int BillAnalyseChartPage::shownSideMenuWidth() const
{
    const QWidget *window = this->window();
    const int windowWidth = window ? window->width() : width();
    return std::max(sideMenuWidth(windowWidth), std::min(sideMenuTitlesWidth_, windowWidth / 4));
}

// The popups hand their edited copy of the filter in here. The controller rounds the range, stores
// the filter and raises the tick, which replaces the bar and refreshes the content, so a popup has
// nothing to redraw in the page itself.
void BillAnalyseChartPage::applyCopy(const BillQueryFilter &filter)
{
    controller_->applyFilter(filter);
}

// ---- unit header ----

void BillAnalyseChartPage::rebuildHeader()
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("AnalyseUnitHeader"));
    if (controller_->customRange()) {
        // A custom range has no unit to switch or step, so the header shrinks to nothing. An empty
        // widget still takes its place, because the next rebuild needs one to replace.
        header->setFixedHeight(0);
    } else {
        header->setAutoFillBackground(true);
        ThemeFollow::setColor(header, QPalette::Window,
                              [](const QWidget *) { return AppTheme::instance().installed().card; });
        auto *row = new QHBoxLayout(header);
        row->setContentsMargins(8, 6, 8, 6);
        row->setSpacing(4);
        row->addStretch(1);
        // All has no neighbouring period, and stepAnalyseDate refuses it, so the arrows are left
        // out.
        const bool stepping = controller_->analyseUnit() != AnalyseDateUnit::All;
        ZyIconButtonOptions iconOptions;
        iconOptions.iconSize = 18;
        if (stepping) {
            auto *previous = new ZyIconButton(
                AppIcon::keyboardArrowLeft, [this] { controller_->stepAnalyseDate(false); }, iconOptions);
            previous->setObjectName(QStringLiteral("AnalysePrevious"));
            previous->setToolTip(translate(QStringLiteral("上一期")));
            row->addWidget(previous);
        }
        ZySlidingControlOptions options;
        options.height = 32;
        options.fixedWidth = 44;
        QList<std::pair<int, std::optional<QString>>> units;
        for (AnalyseDateUnit unit : {AnalyseDateUnit::All, AnalyseDateUnit::Year, AnalyseDateUnit::Quarter,
                                     AnalyseDateUnit::Month, AnalyseDateUnit::Week})
            units.append({int(unit), analyseDateUnitDesc(unit)});
        auto *control = ZySlidingControl::create<int>(
            int(controller_->analyseUnit()),
            [this](const int &unit) { controller_->setAnalyseUnit(AnalyseDateUnit(unit)); }, units, options);
        control->setObjectName(QStringLiteral("AnalyseUnitControl"));
        control->setFocusPolicy(Qt::TabFocus);
        row->addWidget(control);
        if (stepping) {
            auto *next = new ZyIconButton(
                AppIcon::keyboardArrowRight, [this] { controller_->stepAnalyseDate(true); }, iconOptions);
            next->setObjectName(QStringLiteral("AnalyseNext"));
            next->setToolTip(translate(QStringLiteral("下一期")));
            row->addWidget(next);
        }
        row->addStretch(1);
    }
    // replaceWidget hands back the old layout item, which is the caller's to delete, but leaves
    // the old widget alive. That one goes by deleteLater, since the rebuild can be started by a
    // tap on one of its own buttons, whose handler is still running.
    delete layout_->replaceWidget(header_, header);
    header_->deleteLater();
    header_ = header;
}

// ---- filter bar ----

QString BillAnalyseChartPage::dateAnchorText() const
{
    // The range ends at the first instant after the period, so one millisecond is taken off to
    // name its last day: 1 May to 1 June reads "2024-05-01 ~ 2024-05-31". An open end shows its
    // placeholder text.
    const BillDateRange range = controller_->dateRange();
    // A range is shown by its last day.
    const std::optional<QDateTime> last = range.end ? std::optional<QDateTime>(range.end->addMSecs(-1)) : std::nullopt;
    return chartDayText(range.start, "开始日期") + QStringLiteral(" ~ ") + chartDayText(last, "结束日期");
}

AnalyseFilterAnchor *BillAnalyseChartPage::buildAnchor(const QString &key, std::function<void()> toggle) const
{
    const BillQueryFilter &filter = controller_->analyseFilter.get();
    using Entry = AnalyseAnchorEntry;
    if (key == QStringLiteral("dateRange")) {
        // The days of the period however it was chosen; no emphasis.
        const BillDateRange range = controller_->dateRange();
        const std::optional<QDateTime> last
            = range.end ? std::optional<QDateTime>(range.end->addMSecs(-1)) : std::nullopt;
        Entry day;
        day.ink = Entry::Ink::primary;
        day.size = 13;
        day.minWidth = 86;
        Entry start = day;
        start.text = chartDayText(range.start, "开始日期");
        Entry tilde;
        tilde.text = QStringLiteral("~");
        tilde.ink = Entry::Ink::openTint;
        tilde.size = 13;
        tilde.gapAfter = 2;
        Entry end = day;
        end.text = chartDayText(last, "结束日期");
        return new AnalyseFilterAnchor(QString(), false, QList<Entry> {start, tilde, end}, std::move(toggle));
    }
    if (key == QStringLiteral("budget")) {
        // Three states: no value means no restriction, and only a set value, be it true or false,
        // marks the anchor active. The choice is written into the title, so there is no detail
        // row.
        const QString option = !filter.excludeBudget ? translate(QStringLiteral("无限制"))
            : *filter.excludeBudget                  ? translate(QStringLiteral("是"))
                                                     : translate(QStringLiteral("否"));
        return new AnalyseFilterAnchor(translate(QStringLiteral("不计入预算")) + QStringLiteral("：") + option,
                                       filter.excludeBudget.has_value(), std::nullopt, std::move(toggle));
    }
    if (key == QStringLiteral("book")) {
        QList<Entry> row;
        for (qint64 bid : filter.bids) {
            Entry entry;
            entry.leading = Entry::Leading::book;
            entry.book = BookManager::instance().bookOf(bid);
            entry.text = entry.book.name;
            entry.gapAfter = 6;
            row.append(entry);
        }
        return new AnalyseFilterAnchor(translate(QStringLiteral("账本")), chartBookFilterActive(filter.bids),
                                       std::move(row), std::move(toggle));
    }
    const ChartChooserSpec &spec = chartChooserSpec(key);
    const QList<qint64> &ids = filter.*chartFieldOf(key);
    QList<Entry> row;
    if (key == QStringLiteral("cash")) {
        for (qint64 id : ids) {
            Entry entry;
            entry.gapAfter = 6;
            if (id == 0) {
                // Shown as it stands in every language.
                entry.text = QStringLiteral("无账户");
            } else {
                entry.leading = Entry::Leading::cash;
                entry.cash = CashManager::instance().cashOf(id);
                entry.text = entry.cash.name;
            }
            row.append(entry);
        }
    } else if (key == QStringLiteral("tag")) {
        // The row is filled only if at least one id can be shown, either 0 for "no tag" or a tag
        // that is still known. Otherwise it stays empty and the anchor shows its title alone. The
        // anchor is marked active all the same, since that follows from the ids and not from the
        // row.
        const bool anyShown = ids.contains(0) || std::any_of(ids.begin(), ids.end(), [](qint64 id) {
                                  return TagManager::instance().tagOf(id).has_value();
                              });
        for (qint64 id : anyShown ? ids : QList<qint64>()) {
            Entry entry;
            entry.weight = 600;
            entry.gapAfter = 4;
            if (id == 0) {
                entry.text = translate(QStringLiteral("无标签"));
            } else if (const std::optional<TagBean> tag = TagManager::instance().tagOf(id)) {
                entry.text = tag->name;
                entry.ink = Entry::Ink::fixed;
                entry.color = ColorExt::darkenColor(tag->color.value_or(ZyContextExtensions::tintColor(this)));
            }
            row.append(entry);
        }
    } else {
        const QString names = chartChosenNames(key, ids);
        if (!names.isEmpty()) {
            Entry entry;
            entry.text = names;
            row.append(entry);
        }
    }
    return new AnalyseFilterAnchor(translate(QString::fromUtf8(spec.title)), !ids.isEmpty(), std::move(row),
                                   std::move(toggle));
}

ZyArrowPopupTrigger *BillAnalyseChartPage::makeTrigger(const QString &key,
                                                       std::function<QWidget *(std::function<void()> dismiss)> popup)
{
    ZyArrowPopupTriggerOptions options;
    options.popupPadding = QMargins();
    options.gap = 6;
    options.showArrow = true;
    QPointer<BillAnalyseChartPage> self(this);
    // Records the open state and passes it to the anchor, which draws its chevron by it. The
    // trigger is looked up by key at the time of the call, because rebuildFilterBar replaces the
    // triggers and a captured pointer could be out of date. The guarded page pointer covers a
    // popup that closes after the page is gone.
    const auto markOpened = [self, key](bool opened) {
        if (!self)
            return;
        if (opened)
            self->openPopups_.insert(key);
        else
            self->openPopups_.remove(key);
        if (ZyArrowPopupTrigger *trigger = self->trigger(key)) {
            if (auto *anchor = qobject_cast<AnalyseFilterAnchor *>(trigger->control()))
                anchor->setOpened(opened);
        }
    };
    options.onOpened = [markOpened] { markOpened(true); };
    options.onClosed = [markOpened] { markOpened(false); };
    auto *trigger = new ZyArrowPopupTrigger(
        [self, key](QWidget *, std::function<void()> toggle) -> QWidget * {
            AnalyseFilterAnchor *anchor = self->buildAnchor(key, std::move(toggle));
            anchor->setObjectName(QStringLiteral("AnalyseFilterAnchor_") + key);
            return anchor;
        },
        [popup = std::move(popup)](QWidget *, std::function<void()> dismiss) { return popup(std::move(dismiss)); },
        options);
    trigger->setObjectName(QStringLiteral("AnalyseFilterTrigger_") + key);
    // Keeps the row from stretching or squeezing a trigger; what does not fit is reached by
    // scrolling the strip.
    trigger->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    triggers_.insert(key, trigger);
    return trigger;
}

void BillAnalyseChartPage::rebuildFilterBar()
{
    // Both are emptied before the loop, as makeTrigger enters the new triggers under the same
    // keys. Clearing them later would lose the new entries, and trigger() would find nothing.
    triggers_.clear();
    openPopups_.clear();
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("AnalyseFilterBar"));
    bar->setFixedHeight(44);
    bar->setAutoFillBackground(true);
    ThemeFollow::setColor(bar, QPalette::Window, [](const QWidget *) { return AppTheme::instance().installed().card; });
    auto *outer = new QHBoxLayout(bar);
    outer->setContentsMargins(8, 0, 4, 0);
    auto *strip = new QWidget;
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(6);
    const QStringList keys
        = {QStringLiteral("dateRange"), QStringLiteral("book"),   QStringLiteral("cash"),  QStringLiteral("tag"),
           QStringLiteral("type"),      QStringLiteral("member"), QStringLiteral("payer"), QStringLiteral("contact"),
           QStringLiteral("merchant"),  QStringLiteral("budget")};
    for (const QString &key : keys) {
        // The popups are given as functions, not built here, so that each one reads the filter as
        // it stands when its trigger asks for it. The chooser function copies its key, because the
        // loop's reference does not outlive this call.
        std::function<QWidget *(std::function<void()>)> popup;
        if (key == QStringLiteral("dateRange"))
            popup = [this](std::function<void()> dismiss) { return buildDatePopup(std::move(dismiss)); };
        else if (key == QStringLiteral("book"))
            popup = [this](std::function<void()> dismiss) { return buildBookPopup(std::move(dismiss)); };
        else if (key == QStringLiteral("budget"))
            popup = [this](std::function<void()> dismiss) { return buildBudgetPopup(std::move(dismiss)); };
        else
            popup = [this, key](std::function<void()> dismiss) { return buildChooserPopup(key, std::move(dismiss)); };
        row->addWidget(makeTrigger(key, std::move(popup)));
    }
    row->addStretch(1);
    // Scrolled by the wheel and by the focus moving along the triggers.
    QScrollArea *scroll = PageKit::scrollingStrip(strip);
    // The scroll area itself takes no focus, so that the keyboard goes from trigger to trigger
    // without an extra stop.
    scroll->setFocusPolicy(Qt::NoFocus);
    outer->addWidget(scroll, 1);
    ZyIconButtonOptions resetOptions;
    resetOptions.iconSize = 18;
    auto *reset = new ZyIconButton(
        AppIcon::refresh, [this] { controller_->resetAllFilters(); }, resetOptions);
    reset->setObjectName(QStringLiteral("AnalyseFilterReset"));
    reset->setToolTip(translate(QStringLiteral("重置")));
    reset->setFixedSize(36, 36);
    outer->addWidget(reset);
    delete layout_->replaceWidget(filterBar_, bar);
    filterBar_->deleteLater();
    filterBar_ = bar;
}

QWidget *BillAnalyseChartPage::buildChooserPopup(const QString &key, std::function<void()> dismiss)
{
    const BillQueryFilter &filter = controller_->analyseFilter.get();
    // The list is copied, so the sheet starts from the choice as it is now and later ticks touch
    // the sheet alone. The category sheet is also given the first book of the filter, or none when
    // the filter names no book.
    const QList<qint64> ids = filter.*chartFieldOf(key);
    FilterChooseSheet *sheet = nullptr;
    if (key == QStringLiteral("cash"))
        sheet = new FilterCashChooseSheet(ids);
    else if (key == QStringLiteral("tag"))
        sheet = new FilterTagChooseSheet(ids);
    else if (key == QStringLiteral("type"))
        sheet = new FilterBillTypeChooseSheet(
            ids, filter.bids.isEmpty() ? std::nullopt : std::optional<qint64>(filter.bids.first()));
    else if (key == QStringLiteral("member") || key == QStringLiteral("payer"))
        sheet = new FilterMemberChooseSheet(ids, key == QStringLiteral("payer"));
    else if (key == QStringLiteral("contact"))
        sheet = new FilterContactChooseSheet(ids);
    else
        sheet = new FilterMerchantChooseSheet(ids);
    const ChartChooserSpec *spec = &chartChooserSpec(key);
    QPointer<FilterChooseSheet> guard(sheet);
    auto *panel = new ChoosePopupPanel(
        translate(QString::fromUtf8(spec->popupTitle)), sheet,
        [guard] {
            // Only the ticks: nothing is applied before "确定".
            if (guard)
                guard->clearSelected();
        },
        [this, guard, key, dismiss] {
            const QList<qint64> chosen = guard ? guard->selectedValues() : QList<qint64>();
            // The filter is read again at confirmation, not taken from the opening of the popup,
            // so only this key's list is overwritten and the other fields keep their present
            // values. The popup is dismissed before the copy is applied, because applying replaces
            // the bar along with the trigger the popup belongs to.
            BillQueryFilter copy = controller_->analyseFilter.get().copyWith({});
            copy.*chartFieldOf(key) = chosen;
            dismiss();
            applyCopy(copy);
        },
        spec->width);
    panel->setObjectName(QStringLiteral("AnalyseChooser_") + key);
    return panel;
}

void BillAnalyseChartPage::applyQuickRange(const QString &label, const QDate &today)
{
    const auto [first, last] = BillFilterShell::quickRangeDays(label, today);
    BillQueryFilter copy = controller_->analyseFilter.get().copyWith({});
    // The last day is inclusive, so the range ends at the midnight after it: days 1 May and 31 May
    // give 1 May 00:00 to 1 June 00:00. applyFilter leaves such a midnight end unchanged.
    copy.range = {roundDate(first), roundDate(last.addDays(1))};
    applyCopy(copy);
}

QWidget *BillAnalyseChartPage::buildDatePopup(std::function<void()> dismiss)
{
    auto *popup = new QWidget;
    popup->setObjectName(QStringLiteral("AnalyseDatePopup"));
    popup->setMaximumWidth(300);
    auto *column = new QVBoxLayout(popup);
    column->setContentsMargins(8, 8, 8, 8);
    const BillQueryFilter &filter = controller_->analyseFilter.get();
    ZyCalendarViewConfig config;
    config.selectionMode = CalendarViewSelectionMode::range;
    config.initialStart = filter.range.start;
    // The calendar wants the last day itself, not the exclusive end: 1 June 00:00 less a
    // millisecond, rounded down, is 31 May. The filter's own range is used here rather than
    // dateRange, so a period that comes from the unit is not preselected.
    if (filter.range.end)
        config.initialEnd = roundDate(filter.range.end->addMSecs(-1));
    config.selectionColor = ZyContextExtensions::tintColor(this);
    config.fillsFrame = false;
    QPointer<BillAnalyseChartPage> self(this);
    config.onClear = [self, dismiss] {
        if (!self)
            return;
        BillQueryFilter copy = self->controller_->analyseFilter.get().copyWith({});
        // With both ends gone the controller drops the custom range, and the page returns to the
        // unit and date it had before, with the unit header visible again.
        copy.range = {};
        dismiss();
        self->applyCopy(copy);
    };
    auto *calendar = new ZyCalendarView(config, popup);
    calendar->setObjectName(QStringLiteral("AnalyseRangeCalendar"));
    column->addWidget(calendar);
    connect(calendar, &ZyCalendarView::selectionChanged, popup,
            [self, dismiss](const CalendarSelectionData &selection) {
                // A range takes two picks. After the first one an end is still missing, and the
                // popup has to stay open until both are there.
                if (!self || !selection.start() || !selection.end())
                    return;
                BillQueryFilter copy = self->controller_->analyseFilter.get().copyWith({});
                // The last picked day is kept whole: the range ends where the next day starts.
                copy.range = {roundDate(*selection.start()), roundDate(selection.end()->date().addDays(1))};
                dismiss();
                self->applyCopy(copy);
            });
    auto *quick = new QHBoxLayout;
    quick->setSpacing(4);
    const QDate today = DateTimeUtils::now().date();
    for (const QString &label : {QStringLiteral("上月"), QStringLiteral("当月"), QStringLiteral("下月"),
                                 QStringLiteral("去年"), QStringLiteral("今年")}) {
        // The untranslated label does double duty: quickRangeDays picks the days by it and the
        // object name is built from it, so both stay the same in every language. Only the tile's
        // text is translated.
        auto *button
            = new FilterOptionTile(translate(label), FilterOptionTile::Kind::quickRange, [self, label, today, dismiss] {
                  if (!self)
                      return;
                  dismiss();
                  self->applyQuickRange(label, today);
              });
        button->setObjectName(QStringLiteral("AnalyseQuickRange_") + label);
        quick->addWidget(button);
    }
    column->addLayout(quick);
    column->addSpacing(8);
    return popup;
}

// The dismiss function is left unnamed because no tap here closes the popup. Several books can be
// chosen one after the other, each tap being applied on its own.
QWidget *BillAnalyseChartPage::buildBookPopup(std::function<void()>)
{
    auto *popup = new QWidget;
    popup->setObjectName(QStringLiteral("AnalyseBookPopup"));
    popup->setFixedWidth(360);
    auto *column = new QVBoxLayout(popup);
    column->setContentsMargins(12, 8, 12, 10);
    auto *header = new QHBoxLayout;
    header->addWidget(
        PageKit::text(translate(QStringLiteral("账本")), PageKit::TextLook {.size = 13, .weight = QFont::DemiBold}));
    header->addStretch(1);
    // The popup stays open: each tap applies at once and the bar follows.
    auto *all = new ZyTextButton(new QLabel(translate(QStringLiteral("全选"))), [this] {
        BillQueryFilter copy = controller_->analyseFilter.get().copyWith({});
        // All books are written out by id rather than left as an empty list, which lets every tile
        // and the anchor show them as chosen. chartBookFilterActive still reports no emphasis for
        // it, as the set equals that of all books.
        copy.bids.clear();
        for (const BillBookBean &book : BookManager::instance().books()) {
            const qint64 bid = book.bid.value_or(0);
            if (!copy.bids.contains(bid))
                copy.bids.append(bid);
        }
        applyCopy(copy);
    });
    all->setObjectName(QStringLiteral("AnalyseBookSelectAll"));
    header->addWidget(all);
    column->addLayout(header);
    auto *tiles = new QWidget;
    auto *wrap = new WrapLayout(tiles, 8, 8);
    wrap->setContentsMargins(0, 0, 0, 0);
    const QList<qint64> &bids = controller_->analyseFilter.get().bids;
    for (const BillBookBean &book : BookManager::instance().books()) {
        const qint64 bid = book.bid.value_or(0);
        auto *tile = new FilterOptionTile(book.name, FilterOptionTile::Kind::book, [this, bid] {
            // Each tap starts from the filter of that moment, so that taps add up. Starting from
            // the list read when the popup was built would undo the tap before: with {1}, tapping
            // 2 and then 3 has to end in {1, 2, 3}.
            BillQueryFilter copy = controller_->analyseFilter.get().copyWith({});
            if (copy.bids.contains(bid))
                copy.bids.removeAll(bid);
            else
                copy.bids.append(bid);
            applyCopy(copy);
        });
        tile->setObjectName(QStringLiteral("AnalyseBookTile_") + QString::number(bid));
        tile->setHighlighted(bids.contains(bid));
        // The painter runs long after this loop, so it holds its own copy of the book instead of
        // the loop's reference.
        tile->setLeading(QSizeF(18, 20), [book, tile](QPainter &painter, const QRectF &box) {
            BookCover::paintCover(painter, box, book, 3, tile);
        });
        wrap->addWidget(tile);
    }
    column->addWidget(tiles);
    return popup;
}

QWidget *BillAnalyseChartPage::buildBudgetPopup(std::function<void()> dismiss)
{
    auto *popup = new QWidget;
    popup->setObjectName(QStringLiteral("AnalyseBudgetPopup"));
    popup->setFixedWidth(220);
    auto *column = new QVBoxLayout(popup);
    column->setContentsMargins(10, 10, 10, 10);
    const std::optional<bool> current = controller_->analyseFilter.get().excludeBudget;
    const QList<std::pair<std::optional<bool>, QString>> options
        = {{std::nullopt, QStringLiteral("无限制")}, {true, QStringLiteral("是")}, {false, QStringLiteral("否")}};
    for (const auto &[optionValue, label] : options) {
        const std::optional<bool> value = optionValue;
        auto *tile = new FilterOptionTile(translate(label), FilterOptionTile::Kind::option, [this, value, dismiss] {
            BillQueryFilter copy = controller_->analyseFilter.get().copyWith({});
            copy.excludeBudget = value;
            dismiss();
            applyCopy(copy);
        });
        tile->setObjectName(QStringLiteral("AnalyseBudget_") + label);
        // Optionals are compared as a whole: no value equals only no value and differs from false,
        // so exactly one of the three tiles is highlighted.
        tile->setHighlighted(value == current);
        column->addWidget(tile);
    }
    return popup;
}

// ---- side menu and content ----

void BillAnalyseChartPage::rebuildSideMenu()
{
    auto *menu = new QWidget;
    menu->setObjectName(QStringLiteral("AnalyseSideMenu"));
    const QWidget *window = this->window();
    menu->setFixedWidth(sideMenuWidth(window ? window->width() : width()));
    auto *column = new QVBoxLayout(menu);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const QStringList titles = BillAnalyseChartController::blockTitles();
    // The menu widens, within a quarter of the window, to its longest title in
    // the selected entry's face, so that no title is cut where there is room.
    int widest = 0;
    for (int i = 0; i < titles.size(); ++i) {
        const bool selected = controller_->selectedBlock.get() == i;
        QLabel *text = PageKit::text(
            translate(titles.at(i)),
            PageKit::TextLook {.size = double(selected ? 15 : 14), .weight = selected ? QFont::Bold : QFont::Medium});
        ThemeFollow::setColor(text, QPalette::WindowText,
                              selected ? ThemeColor(ZyContextExtensions::foregroundColor)
                                       : ThemeColor(ZyContextExtensions::color54));
        AsideScrollAreaItemOptions options;
        options.selected = selected;
        auto *entry = new AsideScrollAreaItem(
            text, [this, i] { controller_->selectedBlock.set(i); }, options);
        entry->setObjectName(QStringLiteral("AnalyseBlock_%1").arg(i));
        column->addWidget(entry);
        QFont selectedFont = text->font();
        selectedFont.setPixelSize(15);
        selectedFont.setWeight(QFont::Bold);
        // What the entry adds around its text is its hint less the text's hint; to that comes the
        // title measured at 15 pixels bold, plus one. An entry of 100 with a text of 60 that is 66
        // wide in bold needs 100 - 60 + 66 + 1 = 107. Measuring every title as if selected keeps
        // the menu's width steady when the selection moves.
        widest = std::max(widest, entry->sizeHint().width() - text->sizeHint().width()
                                      + QFontMetrics(selectedFont).horizontalAdvance(text->text()) + 1);
    }
    column->addStretch(1);
    sideMenuTitlesWidth_ = widest;
    menu->setFixedWidth(shownSideMenuWidth());
    // The entry the keyboard was on goes with the old menu: its new self
    // takes the keyboard, so that a switch keeps it in the page.
    int focusedEntry = -1;
    // The focus has to be looked up while the old menu is still in place. It is remembered as an
    // entry number, since the old and new entries share nothing but their object names.
    if (QWidget *focused = QApplication::focusWidget(); focused && sideMenu_ && sideMenu_->isAncestorOf(focused)) {
        for (int i = 0; i < titles.size() && focusedEntry < 0; ++i) {
            QWidget *entry = sideMenu_->findChild<QWidget *>(QStringLiteral("AnalyseBlock_%1").arg(i));
            if (entry && (entry == focused || entry->isAncestorOf(focused)))
                focusedEntry = i;
        }
    }
    delete body_->replaceWidget(sideMenu_, menu);
    // The old menu is out of the layout but lives until the event loop deletes it, because the
    // tapped entry's handler may still be running. Hiding it keeps it from showing beside the new
    // one meanwhile.
    sideMenu_->hide();
    sideMenu_->deleteLater();
    sideMenu_ = menu;
    if (focusedEntry >= 0) {
        if (QWidget *entry = menu->findChild<QWidget *>(QStringLiteral("AnalyseBlock_%1").arg(focusedEntry)))
            entry->setFocus(Qt::TabFocusReason);
    }
}

// The blocks get the filter with the period written into its range. In the controller's filter the
// range is set only for a custom range, so passing that filter on directly would lose the period
// chosen by unit.
BillQueryFilter BillAnalyseChartPage::blockFilter() const
{
    return controller_->analyseFilter.get().copyWith({.range = controller_->dateRange()});
}

// A custom range need not match any unit, so the blocks are told All. For the first block this
// also means that no trend chart is built.
AnalyseDateUnit BillAnalyseChartPage::blockUnit() const
{
    return controller_->customRange() ? AnalyseDateUnit::All : controller_->analyseUnit();
}

// Builds the scrolled page for one block number, counted as in blockTitles. The charts take their
// inputs here once; later changes reach them through takeOverRootPage, so a chart added here needs
// a matching setInputs call there, or it would keep showing the old period.
QWidget *BillAnalyseChartPage::buildRootPage(int block)
{
    const BillQueryFilter filter = blockFilter();
    const AnalyseDateUnit unit = blockUnit();
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(8, 0, 8, 0);
    column->setSpacing(0);
    if (block == 0) {
        column->addWidget(new AnalyseIncome(filter));
        // Stays null for All, and the list below is then built without a trend to work with.
        AnalyseIncomeBarChart *trend = nullptr;
        if (unit != AnalyseDateUnit::All) {
            trend = new AnalyseIncomeBarChart(filter, unit);
            column->addWidget(trend);
        }
        column->addWidget(new AnalyseIncomeList(filter, unit, trend));
    } else if (block == 1) {
        column->addWidget(new AnalyseTypePieChart(unit, filter));
    } else if (block == 2) {
        column->addWidget(new AnalyseTagPieChart(filter, unit));
    } else if (block == 3) {
        column->addWidget(new AnalyseMemberPieChart(filter, unit));
    } else if (block == 4) {
        column->addWidget(new AnalysePayerPieChart(filter, unit));
    } else if (block == 5) {
        column->addWidget(new AnalyseMerchantPieChart(filter, unit));
    }
    column->addSpacing(10);
    column->addStretch(1);
    auto *scroll = PageKit::plainScroll(list);
    scroll->setObjectName(QStringLiteral("AnalyseRootPage_%1").arg(block));
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return scroll;
}

// Tries to keep the present root page for the next content. On false nothing was touched and a new
// page has to be built. On true the page has its new inputs but no parent, so the caller has to
// house it in the new content; otherwise nothing would own it. It must run before the old content
// is deleted, which would take the page along.
bool BillAnalyseChartPage::takeOverRootPage(int block)
{
    // The overview shows its trend for every unit but All: a change between
    // the two builds the page anew.
    const bool hasTrend = block == 0 && blockUnit() != AnalyseDateUnit::All;
    if (!rootPage_ || rootBlock_ != block || rootHasTrend_ != hasTrend)
        return false;
    // Out of the old stack before it goes, so that it outlives it.
    rootPage_->setParent(nullptr);
    const BillQueryFilter filter = blockFilter();
    const AnalyseDateUnit unit = blockUnit();
    // Each chart is searched by type, and a type this block does not contain is simply not found,
    // so one list of calls serves all blocks.
    if (auto *income = rootPage_->findChild<AnalyseIncome *>())
        income->setInputs(filter);
    if (auto *trend = rootPage_->findChild<AnalyseIncomeBarChart *>())
        trend->setInputs(filter, unit);
    if (auto *periods = rootPage_->findChild<AnalyseIncomeList *>())
        periods->setInputs(filter, unit);
    if (auto *types = rootPage_->findChild<AnalyseTypePieChart *>())
        types->setInputs(unit, filter);
    if (auto *attributes = rootPage_->findChild<AnalyseAttributePieChart *>())
        attributes->setInputs(unit, filter);
    return true;
}

// The order matters: the root page is first taken out of the old content, then the new scope is
// made around it, and the old content is deleted last.
void BillAnalyseChartPage::rebuildContent()
{
    const int block = controller_->selectedBlock.get();
    QWidget *content = nullptr;
    if (block >= 0 && block < kChartScopePrefixes.size()) {
        contentKey_ = kChartScopePrefixes.at(block) + QString::number(controller_->reloadTick.get());
        // The stack is new with every key, which closes the pages opened
        // inside it; the blocks stay and take the new inputs, so only the
        // queries whose keys changed run again.
        const bool reused = takeOverRootPage(block);
        if (!reused) {
            // Noted before the scope is made: the block and the trend flag describe the page its
            // root function is about to build, and takeOverRootPage compares against them next
            // time. A reused page already matches both.
            rootPage_ = nullptr;
            rootBlock_ = block;
            rootHasTrend_ = block == 0 && blockUnit() != AnalyseDateUnit::All;
        }
        ResponsiveLayoutScopeOptions options;
        options.columnWidth = 320;
        options.spacing = 8;
        options.minColumns = 1;
        options.maxColumns = 2;
        // Guarded, so that the root function builds a fresh page if the kept one has been
        // destroyed by the time it is called. Whichever page it returns is stored in rootPage_,
        // where the next takeover looks for it.
        QPointer<QWidget> kept = reused ? rootPage_ : nullptr;
        options.roots = {[this, block, kept](QWidget *) -> QWidget * {
            QWidget *root = kept ? kept.data() : buildRootPage(block);
            rootPage_ = root;
            return root;
        }};
        content = new ResponsiveLayoutScope(std::move(options));
        content->setObjectName(contentKey_);
    } else {
        // A block number without a prefix gets an empty area. With no root page and block -1, the
        // next valid block cannot mistake an earlier page for its own.
        contentKey_.clear();
        rootPage_ = nullptr;
        rootBlock_ = -1;
        content = new QWidget;
    }
    delete body_->replaceWidget(content_, content);
    // Gone at once: the old stack and the pages opened inside it close now.
    delete content_;
    content_ = content;
}
