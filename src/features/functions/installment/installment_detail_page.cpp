/*
 * Shows one installment plan or mortgage and rebuilds its whole content from a private copy,
 * plan_, whenever that copy or the adjust mode changes. New versions arrive from a live query on
 * the plan's insId, from setPlan, or as the stored plan returned by an action. Early repayment and
 * period adjustment each wait for a sheet, pass its answer to RecycleController and redraw with
 * what comes back. Ordinary plans get a period schedule, mortgages get loan figures and two
 * buttons to the repayment page. Callbacks and coroutines hold a QPointer to the page, since it
 * may close while they wait.
 */
#include "features/functions/installment/installment_pages.h"

#include "app/app_navigator.h"
#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/controllers/recycle_controller.h"
#include "core/db/beans/cash_dates.h"
#include "core/db/beans/installment_calculator.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/cash_manager.h"
#include "features/functions/installment/filtered_bill_list_page.h"
#include "features/functions/installment/installment_component_sheets.h"
#include "features/functions/installment/installment_parts.h"
#include "features/functions/installment/installment_progress.h"
#include "features/functions/installment/installment_repayment_page.h"
#include "features/functions/ledger_frame/detail_frame.h"
#include "features/home/cash/cash_page.h"
#include "widgets/bill_type_icon.h"
#include "widgets/cash_icon.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/image_loader.h"
#include "widgets/material_colors.h"
#include "widgets/my_list_tile.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/period_timeline.h"
#include "widgets/record_presence_watch.h"
#include "widgets/rotated_corner_decoration.h"
#include "widgets/sheet/bill_detail_sheet.h"
#include "widgets/sheet/bill_photo_viewer.h"
#include "widgets/zy_bottom_actions.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_icon_button.h"

#include <QCryptographicHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace {

// One overview block: a small title, the amount, a small subtitle.
QWidget *installmentOverviewBlock(const QString &title, const QString &amount, const QString &subtitle,
                                  Qt::Alignment align, const QWidget *, const QString &name)
{
    // The title comes in as an untranslated key and is translated here, while amount and subtitle
    // arrive ready to show.
    auto *block = new QWidget;
    block->setObjectName(name);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    const ThemeColor secondary = ZyContextExtensions::color54;
    // An empty subtitle still gets its label, so blocks standing side by side have the same three
    // lines.
    for (QLabel *label :
         {PageKit::text(translate(title), PageKit::TextLook {.size = 12, .color = secondary}),
          PageKit::text(
              amount, PageKit::TextLook {.size = 16, .weight = QFont::DemiBold, .color = ZyContextExtensions::color87}),
          PageKit::text(subtitle, PageKit::TextLook {.size = 11, .color = secondary})}) {
        label->setAlignment(align | Qt::AlignVCenter);
        column->addWidget(label);
    }
    // Joins the three texts so that a screen reader can announce the block as one phrase.
    block->setAccessibleName(translate(title) + QLatin1Char(' ') + amount + QLatin1Char(' ') + subtitle);
    return block;
}

// Equal stretch gives two blocks half the width each and three blocks a third.
QWidget *installmentBlockRow(const QList<QWidget *> &blocks)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 6, 0, 6);
    line->setSpacing(8);
    for (QWidget *block : blocks)
        line->addWidget(block, 1);
    return row;
}

// Up to `digits` decimals, no trailing zeros.
QString mortgageRateText(double rate, int digits)
{
    // Rounds first and then trims: 3.1 with 2 digits becomes "3.10" and then "3.1", and 4 goes
    // from "4.00" through "4." to "4". The test for a point protects whole numbers, since with 0
    // digits "10" would otherwise lose its zero.
    QString text = QString::number(NumExtension::roundHalfAway(rate, digits), 'f', digits);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

QList<QWidget *> installmentOverview(const InstallmentBean &plan, const QWidget *place)
{
    const auto money = [&plan](double value) { return NumExtension::numCurrencyWithCode(value, plan.currency); };
    const auto withInterest = [&money](double value) {
        return translateArgs(QStringLiteral("(含利息%s)"), {money(value)});
    };
    // A plan without interest counts as 0, and the blocks still show the interest note.
    const double interest = plan.interest.value_or(0.0);
    // A finished plan has nothing left to book, so the third block is dropped and the first is
    // centred instead of left-aligned.
    const bool finished = plan.state == 1;
    QList<QWidget *> blocks {
        installmentOverviewBlock(QStringLiteral("分期总额"), money(plan.amount + interest), withInterest(interest),
                      finished ? Qt::AlignHCenter : Qt::AlignLeft, place, QStringLiteral("installmentTotalBlock")),
        installmentOverviewBlock(QStringLiteral("已入账总额"), money(plan.paidAmount + plan.paidInterest),
                      withInterest(plan.paidInterest), Qt::AlignHCenter, place, QStringLiteral("installmentPaidBlock")),
    };
    // With amount 1200, interest 60 and 300 + 15 booked, the total is 1260, the booked sum 315 and
    // the rest 945, of which 45 is interest.
    if (!finished)
        blocks << installmentOverviewBlock(QStringLiteral("未入账总额"),
                                money((plan.amount + interest) - (plan.paidAmount + plan.paidInterest)),
                                withInterest(interest - plan.paidInterest), Qt::AlignRight, place,
                                QStringLiteral("installmentUnpaidBlock"));
    return {installmentBlockRow(blocks)};
}

QList<QWidget *> mortgageOverview(const InstallmentBean &plan, const QWidget *place)
{
    const auto money = [&plan](double value) { return NumExtension::numCurrencyWithCode(value, plan.currency); };
    const MortgageInfo info = plan.mortgage();
    // On a mortgage the plan's `interest` holds the housing-fund principal and `paidInterest` the
    // part of it repaid. Code that handles both kinds of plan must not read these as interest
    // here.
    const double fund = plan.interest.value_or(0.0);
    const int paid = plan.paidPeriod();
    // The remaining periods are worth showing per loan just when the fund loan has a term of its
    // own; with equal or unset terms the subtitles stay empty.
    const bool ownFundTerm = info.gjjPeriods && *info.gjjPeriods != plan.periods;
    const auto left = [](int count) {
        return translateArgs(QStringLiteral("剩余期数 %s"), {QString::number(count)});
    };
    QList<QWidget *> rows;
    // Type 2 gets a row on top that adds both loans together; the other types go straight to their
    // own rows.
    if (info.type == 2) {
        rows << installmentBlockRow({installmentOverviewBlock(QStringLiteral("贷款总额"), money(plan.amount + fund), QString(),
                                        Qt::AlignLeft, place, QStringLiteral("mortgageTotalBlock")),
                          installmentOverviewBlock(QStringLiteral("贷款余额"), money(plan.remainTotal()), QString(),
                                        Qt::AlignRight, place, QStringLiteral("mortgageRemainBlock"))});
        rows << new DialogDivider;
    }
    // Each loan's row depends on its amount, so a loan of 0 leaves no row of zeros.
    if (plan.amount > 0) {
        const int commercialLeft = plan.periods - paid;
        rows << installmentBlockRow(
            {installmentOverviewBlock(QStringLiteral("商业贷款"), money(plan.amount),
                           translateArgs(QStringLiteral("利率 %s%"), {mortgageRateText(info.rate, 6)}), Qt::AlignLeft, place,
                           QStringLiteral("mortgageCommercialBlock")),
             installmentOverviewBlock(QStringLiteral("已还本金"), money(plan.paidAmount), QString(), Qt::AlignHCenter, place,
                           QStringLiteral("mortgageCommercialPaidBlock")),
             installmentOverviewBlock(QStringLiteral("剩余本金"), money(plan.amount - plan.paidAmount),
                           ownFundTerm && commercialLeft >= 1 ? left(commercialLeft) : QString(), Qt::AlignRight,
                           place, QStringLiteral("mortgageCommercialLeftBlock"))});
    }
    if (fund > 0) {
        // With 360 commercial and 240 fund periods and 12 paid, the rows show 348 and 228 left.
        // After 250 paid periods the fund count would be -10, so it is left out.
        const int fundLeft = info.gjjPeriods.value_or(0) - paid;
        rows << installmentBlockRow({installmentOverviewBlock(QStringLiteral("公积金贷款"), money(fund),
                                        translateArgs(QStringLiteral("利率 %s%"), {mortgageRateText(info.gjjRate, 2)}),
                                        Qt::AlignLeft, place, QStringLiteral("mortgageFundBlock")),
                          installmentOverviewBlock(QStringLiteral("已还本金"), money(plan.paidInterest), QString(),
                                        Qt::AlignHCenter, place, QStringLiteral("mortgageFundPaidBlock")),
                          installmentOverviewBlock(QStringLiteral("剩余本金"), money(fund - plan.paidInterest),
                                        ownFundTerm && fundLeft > 0 ? left(fundLeft) : QString(), Qt::AlignRight,
                                        place, QStringLiteral("mortgageFundLeftBlock"))});
    }
    return rows;
}

QWidget *installmentTitleRow(const InstallmentBean &plan, const QWidget *place)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 8);
    line->setSpacing(10);
    // The type is needed in both branches: for the icon when there is no photo, and for the name
    // when the plan has none.
    const BillTypeBean type = BillTypeManager::instance().typeOfTid(plan.templateBill.tid.value_or(0));
    const QString photo = plan.photo.value_or(QString());
    // A photo is shown if its text starts with "http", which covers https too; any other value
    // falls back to the type icon.
    if (photo.startsWith(QLatin1String("http"))) {
        // The viewer opens over this row, which a rebuild replaces, so the tap checks that it
        // still exists.
        QPointer<QWidget> where(row);
        auto *view = new InstallmentPhotoView(ImageSource {ImageSource::Kind::network, photo, 5}, 40, 6,
                                              [where, photo] {
                                                  if (where)
                                                      BillPhotoViewer::open(where, 0, {photo},
                                                                            QStringLiteral("installment"));
                                              });
        view->setObjectName(QStringLiteral("installmentDetailPhoto"));
        view->setAccessibleName(translate(QStringLiteral("分期图片")));
        line->addWidget(view);
    } else {
        BillTypeIconOptions icon;
        icon.type = type;
        icon.size = 40;
        line->addWidget(new BillTypeIcon(icon));
    }
    // *plan.name is reached only after the test has shown it to be non-empty, so the optional is
    // known to hold a value.
    const QString name = plan.name.value_or(QString()).isEmpty() ? type.fullname() : *plan.name;
    QLabel *title = PageKit::text(
        name, PageKit::TextLook {.size = 18, .weight = QFont::DemiBold, .color = ZyContextExtensions::color87});
    title->setObjectName(QStringLiteral("installmentDetailName"));
    line->addWidget(title);
    if (plan.isMortgage()) {
        // The style sheet needs plain numbers, so the tint is resolved to a colour now and stays
        // fixed until the next rebuild. The background uses it at alpha 36 of 255.
        const QColor tint = ZyContextExtensions::tintColor(place);
        // A repay value of 1 selects equal principal; any other value is shown as equal
        // instalments.
        QLabel *tag = PageKit::text(
            translate(plan.mortgage().repay == 1 ? QStringLiteral("等额本金") : QStringLiteral("等额本息")),
            PageKit::TextLook {.size = 11, .color = tint});
        tag->setObjectName(QStringLiteral("mortgageRepayTag"));
        tag->setContentsMargins(6, 2, 6, 2);
        tag->setStyleSheet(QStringLiteral("QLabel { background: rgba(%1,%2,%3,36); border-radius: 4px; }")
                               .arg(tint.red())
                               .arg(tint.green())
                               .arg(tint.blue()));
        line->addWidget(tag);
    }
    line->addStretch(1);
    return row;
}

QWidget *installmentDetailAccountRow(const InstallmentBean &plan, QWidget *place)
{
    // A missing account id is looked up as 0. When no account is found, the row says so and gets
    // neither arrow nor tap.
    const std::optional<CashBean> cash = CashManager::instance().cashOfOrNull(plan.cid.value_or(0));
    MyListTileOptions options;
    options.title = translate(QStringLiteral("账户"));
    options.color = QColor(Qt::transparent);
    options.margin = QMargins();
    options.padding = QMargins();
    auto *value = new QWidget;
    auto *line = new QHBoxLayout(value);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    // The stretch pushes icon and name to the right edge; it works together with expandTrailing,
    // which gives this widget the free width.
    line->addStretch(1);
    if (cash) {
        CashIconOptions icon;
        icon.cash = *cash;
        icon.size = 20;
        line->addWidget(new CashIcon(icon));
        QLabel *name = PageKit::text(CashDates::nameDesc(*cash),
                                     PageKit::TextLook {.size = 14, .color = ZyContextExtensions::color87});
        name->setObjectName(QStringLiteral("installmentAccountName"));
        line->addWidget(name);
        options.showArrow = true;
        // The account is copied into the tap as it was at this rebuild, while the page is held
        // weakly.
        QPointer<QWidget> over(place);
        options.onTap = [over, account = *cash] {
            if (over)
                CashPage::pushOrShow(over, account);
        };
    } else {
        QLabel *none = PageKit::text(translate(QStringLiteral("无账户")),
                                     PageKit::TextLook {.size = 14, .color = ZyContextExtensions::color54});
        none->setObjectName(QStringLiteral("installmentAccountName"));
        line->addWidget(none);
    }
    options.trailing = value;
    options.expandTrailing = true;
    auto *tile = new MyListTile(options);
    tile->setObjectName(QStringLiteral("installmentAccountRow"));
    return tile;
}

RotatedCornerDecoration installmentStateRibbon(const InstallmentBean &plan, const QWidget *place)
{
    // State 1 alone counts as paid off; every other state gets the orange label for a running
    // plan.
    const bool finished = plan.state == 1;
    BadgeTextSpan label;
    label.text = translate(finished ? QStringLiteral("已还清") : QStringLiteral("生效中"));
    label.style.size = 10;
    label.style.weight = 600;
    label.style.color = Qt::white;
    label.style.family = place->font().family();
    // The radius is the card's own, so the ribbon follows the rounded corner it lies on.
    return RotatedCornerDecoration(BadgeGeometry {.width = 56, .height = 56, .cutX = 28, .cutY = 28,
                                                  .cornerRadius = ZyCard::kDefaultRadius,
                                                  .alignment = BadgeAlignment::topRight},
                                   finished ? AppTheme::googleGreen() : MaterialColors::orange(), label);
}

} // namespace

BillQueryFilter InstallmentDetailPage::bookedBillsFilter(const InstallmentBean &plan)
{
    // The plan's expense bills are its booked repayments; its opening bill
    // is of the other kind.
    BillQueryFilter filter;
    filter.income = 2;
    filter.range = {};
    filter.insId = plan.insId;
    filter.includeSubType = true;
    filter.chartIncomeList = false;
    return filter;
}

InstallmentDetailPage::InstallmentDetailPage(InstallmentBean plan, bool drawsTitleBar, QWidget *parent)
    : QWidget(parent)
    , plan_(InstallmentCalculator::copy(plan))
    , drawsTitleBar_(drawsTitleBar)
{
    // The steps depend on each other: rebuild fills content_, so the body has to exist first, and
    // it runs before subscribe so that the given plan is on screen without waiting for the query.
    setObjectName(QStringLiteral("installmentDetailPage"));
    QPointer<InstallmentDetailPage> self(this);
    // Opened from the recycle bin it carries its own title and edit button;
    // as a dialog its opener's frame does.
    DetailFrame::OwnBar bar;
    bar.height = 48;
    bar.margins = QMargins(48, 0, 8, 0);
    bar.title = translate(InstallmentDetailPage::title(plan_));
    bar.titleName = QStringLiteral("installmentDetailTitle");
    bar.iconSize = 22;
    bar.actions = {{AppIcon::edit, QStringLiteral("installmentDetailEdit"), QStringLiteral("编辑"), [self] {
                        // Reads plan_ at the moment of the tap, so editing starts from the latest
                        // version and not from the one the page was opened with.
                        if (self)
                            InstallmentEditPage::show(self, self->plan_);
                    }}};
    // A null bar means the surrounding frame draws the title and the edit button, as show arranges
    // for the dialog.
    QVBoxLayout *column = DetailFrame::mountBare(this, drawsTitleBar_ ? &bar : nullptr);
    content_ = DetailFrame::addFittedBody(column, QMargins(8, 0, 8, 10));
    rebuild();
    subscribe();
    // Watches the row by its insId; setPlan has to attach it again when the page moves to another
    // plan.
    RecordPresenceWatch::attach(this,
                                {QStringLiteral("installment"), QStringLiteral("insId"), plan_.insId.value_or(0)});
}

InstallmentDetailPage::~InstallmentDetailPage() = default;

// Keeps the query in query_ and listens with the page as context. Without a query the page still
// works, but changes made elsewhere do not reach it.
void InstallmentDetailPage::subscribe()
{
    query_ = RecycleController::instance().installmentOf(plan_.insId.value_or(0));
    if (!query_)
        return;
    QPointer<InstallmentDetailPage> self(this);
    query_->listen(this, [self](const std::optional<InstallmentBean> &row) {
        // A deleted row leaves the last version on screen.
        if (!self || !row)
            return;
        // A row brings its own copy of the plan and a full rebuild, the same path the actions
        // take, so receiving a version twice just redraws it.
        self->plan_ = InstallmentCalculator::copy(*row);
        self->rebuild();
    });
}

void InstallmentDetailPage::setPlan(const InstallmentBean &plan)
{
    // For the plan already shown this does nothing, even if the given copy differs; newer content
    // comes through the query.
    if (plan.insId == plan_.insId)
        return;
    // The old query is dropped before plan_ changes, so that a row of the former plan cannot
    // replace the new one. subscribe comes last because it takes the id from plan_.
    query_.reset();
    plan_ = InstallmentCalculator::copy(plan);
    rebuild();
    subscribe();
    RecordPresenceWatch::attach(this,
                                {QStringLiteral("installment"), QStringLiteral("insId"), plan_.insId.value_or(0)});
}

void InstallmentDetailPage::rebuild()
{
    PageKit::clearLayout(content_);
    // Clearing the layout takes these widgets away, and not every plan gets them again, so the
    // pointers must not keep their old targets.
    progress_ = nullptr;
    schedule_ = nullptr;

    auto *inner = new QWidget;
    auto *rows = new QVBoxLayout(inner);
    rows->setContentsMargins(14, 12, 14, 6);
    rows->setSpacing(0);
    rows->addWidget(installmentTitleRow(plan_, this));
    // The two kinds of plan differ in their figures but share the title, account and booked-bills
    // rows around them.
    for (QWidget *row : plan_.isMortgage() ? mortgageOverview(plan_, this) : installmentOverview(plan_, this))
        rows->addWidget(row);
    // A single period has no progress to show, and neither has a plan that is paid off.
    if (plan_.periods > 1 && plan_.state != 1) {
        rows->addWidget(new DialogDivider);
        progress_ = new InstallmentProgressBar(plan_);
        rows->addSpacing(6);
        rows->addWidget(progress_);
    }
    rows->addWidget(new DialogDivider);
    rows->addWidget(installmentDetailAccountRow(plan_, this));
    // Before the first period is booked the list would have no repayments, so the row is left out.
    if (plan_.paidPeriod() > 0) {
        rows->addWidget(new DialogDivider);
        MyListTileOptions booked;
        booked.title = translate(QStringLiteral("已入账账单"));
        booked.color = QColor(Qt::transparent);
        booked.margin = QMargins();
        booked.padding = QMargins();
        booked.showArrow = true;
        QPointer<InstallmentDetailPage> self(this);
        // The filter is made at the tap from the current plan, not stored with the row.
        booked.onTap = [self] {
            if (self)
                FilteredBillListPage::show(self, bookedBillsFilter(self->plan_), translate(QStringLiteral("已入账账单")));
        };
        auto *tile = new MyListTile(booked);
        tile->setObjectName(QStringLiteral("installmentBookedBillsRow"));
        rows->addWidget(tile);
    }
    ZyCardOptions card;
    auto *header = new ZyCard(inner, card);
    header->setObjectName(QStringLiteral("installmentDetailHeader"));
    // Attached as a foreground, so the ribbon is painted over the card's content and takes no room
    // in the layout.
    installmentStateRibbon(plan_, this).attachAsForeground(header);
    header_ = header;
    content_->addWidget(header);
    if (!plan_.isMortgage()) {
        // The schedule: every period, or up to the prepaid one.
        const int last = InstallmentCalculator::isPrepayment(plan_) ? plan_.paidPeriod() : plan_.realPeriods();
        auto *title = new QWidget;
        auto *line = new QHBoxLayout(title);
        line->setContentsMargins(6, 14, 6, 6);
        line->addWidget(PageKit::text(
            translate(QStringLiteral("还款详情")),
            PageKit::TextLook {.size = 15, .weight = QFont::DemiBold, .color = ZyContextExtensions::color87}));
        line->addStretch(1);
        QPointer<InstallmentDetailPage> self(this);
        // One button enters and leaves adjust mode; its label is chosen at the rebuild that
        // setAdjustMode triggers.
        auto *adjust = new ZyCupertinoButton(
            PageKit::text(translate(adjustMode_ ? QStringLiteral("取消") : QStringLiteral("调整")),
                          PageKit::TextLook {.size = 14, .color = ZyContextExtensions::tintColor}),
            [self] {
                if (self)
                    self->setAdjustMode(!self->adjustMode_);
            });
        adjust->setObjectName(QStringLiteral("installmentAdjustToggle"));
        line->addWidget(adjust);
        // Offered outside adjust mode, and not for a plan that already has an early repayment,
        // since a second one would be refused by the sheet anyway.
        if (!adjustMode_ && !InstallmentCalculator::isPrepayment(plan_)) {
            auto *prepay
                = new ZyCupertinoButton(PageKit::text(translate(QStringLiteral("提前还款")),
                                                      PageKit::TextLook {.size = 14, .color = AppTheme::googleGreen()}),
                                        [self] {
                                            if (self)
                                                self->onPrepayment();
                                        });
            prepay->setObjectName(QStringLiteral("installmentPrepayButton"));
            line->addWidget(prepay);
        }
        content_->addWidget(title);
        schedule_ = new PeriodTimelineView;
        schedule_->setObjectName(QStringLiteral("installmentScheduleList"));
        // The rows draw from a copy taken at this rebuild, so a row painted later still fits the
        // row count set here. Rows count from 0 and periods from 1: index 0 is period 1.
        schedule_->setRows(last, [shown = plan_](int index) {
            return installmentTimelineRow(shown, installmentPeriodComponent(shown, index + 1));
        });
        schedule_->setEditMode(adjustMode_);
        // Unlike the row builder, the taps read the live plan_, so the sheet starts from current
        // amounts. Outside adjust mode a tap on the total does nothing.
        connect(schedule_, &PeriodTimelineView::totalActivated, this, [self](int index) {
            if (self && self->adjustMode_)
                self->onAdjustRepayment(installmentPeriodComponent(self->plan_, index + 1));
        });
        connect(schedule_, &PeriodTimelineView::breakdownActivated, this, [self](int index) {
            if (!self)
                return;
            // A period without a bill gives no positive id, and its tap is ignored.
            if (const qint64 rid = installmentPeriodBillId(self->plan_, index + 1); rid > 0)
                BillDetailSheet::show(self, rid, false);
        });
        auto *periods = new QWidget;
        auto *column = new QVBoxLayout(periods);
        column->setContentsMargins(0, 6, 0, 6);
        column->addWidget(schedule_);
        auto *card = new ZyCard(periods);
        card->setObjectName(QStringLiteral("installmentSchedule"));
        content_->addWidget(card);
    }
    // The stretch fills a short page and so pushes the mortgage buttons added after it to the
    // foot.
    content_->addStretch(1);
    if (plan_.isMortgage()) {
        QPointer<InstallmentDetailPage> self(this);
        ZyBottomActionsOptions bar;
        bar.cancelText = translate(QStringLiteral("还款记录"));
        bar.expandCancel = true;
        // The cancel side of the bar serves as a second action: it opens the repayment page with
        // false for the records, the main button opens it with true for the plan.
        bar.onCancel = [self] {
            if (self)
                InstallmentRepaymentPage::show(self, self->plan_, false);
        };
        auto *actions = new ZyBottomActions(translate(QStringLiteral("还款计划")), [self] {
            if (self)
                InstallmentRepaymentPage::show(self, self->plan_, true);
        }, bar);
        actions->setObjectName(QStringLiteral("mortgageBottomBar"));
        content_->addWidget(actions);
    }
}

// Needs a full rebuild, not a switch on the schedule alone, because the toggle's label and the
// early-repayment button depend on the mode too.
void InstallmentDetailPage::setAdjustMode(bool on)
{
    adjustMode_ = on;
    rebuild();
}

// Asks for the early repayment, stores it and redraws with the stored plan. Ends quietly when the
// sheet gives none.
QCoro::Task<> InstallmentDetailPage::onPrepayment()
{
    QPointer<InstallmentDetailPage> self(this);
    const std::optional<InstallmentComponent> prepayment = co_await InstallmentPrepaymentSheet::show(this, plan_);
    // Time has passed while the sheet was open, so page and record are both checked again before
    // anything is written.
    if (!self || !prepayment || !ensureRecordPresent(this))
        co_return;
    LoadingGuard loading;
    try {
        const InstallmentBean stored = co_await RecycleController::instance().prepayInstallment(plan_, *prepayment);
        // If the page closed during the write, the stored result stands and just the redraw is
        // skipped.
        if (self) {
            plan_ = InstallmentCalculator::copy(stored);
            rebuild();
        }
    } catch (const std::exception &error) {
        // plan_ is assigned after a successful write, so a failure leaves the page showing the
        // plan as it was.
        logError(QStringLiteral("installment prepayment"), error);
        showToast(translate(QStringLiteral("保存失败")));
    }
    loading.hide();
}

QCoro::Task<> InstallmentDetailPage::onAdjustRepayment(InstallmentComponent component)
{
    // With 3 paid periods, period 5 can be reset, while period 2 can be reset only if it is an
    // early repayment.
    QPointer<InstallmentDetailPage> self(this);
    // A booked ordinary period has nothing to go back to.
    const bool resetEnable = component.peroid > plan_.paidPeriod() || component.prepayment;
    // No mortgage info is passed, since the schedule is built for ordinary plans alone; the sheet
    // therefore shows the principal under its plain title.
    const std::optional<InstallmentSheetAnswer> answer
        = co_await InstallmentComponentSheet::show(this, component, resetEnable);
    if (!self || !answer || !ensureRecordPresent(this))
        co_return;
    co_await applyAdjustment(component, answer->component, answer->reset);
}

// Takes one of three ways: new amounts, cancelling an early repayment, or removing the custom
// amounts of a period. Each one stores first, hides the loading mark, redraws if the page is still
// there and then reports by toast.
QCoro::Task<> InstallmentDetailPage::applyAdjustment(InstallmentComponent was, InstallmentComponent now, bool reset)
{
    QPointer<InstallmentDetailPage> self(this);
    RecycleController &engine = RecycleController::instance();
    // Taken from `was`, because after a reset `now` is an empty component without a usable period.
    const int k = was.peroid;
    LoadingGuard loading;
    try {
        if (!reset) {
            // No value means the new amounts do not add up to the plan's total; the toast says so
            // and the page keeps its plan.
            const std::optional<InstallmentBean> stored = engine.adjustInstallmentPeriod(plan_, was, now);
            loading.hide();
            if (!stored) {
                showToast(translate(QStringLiteral("还款总计与分期总金额不一致，请重新调整。")));
                co_return;
            }
            if (self) {
                plan_ = InstallmentCalculator::copy(*stored);
                rebuild();
            }
            showToast(translateArgs(QStringLiteral("已调整第%s期的还款金额"), {QString::number(k)}));
            co_return;
        }
        // Tested before the plain removal: an early repayment has to be undone by the controller,
        // not just dropped from the component list.
        if (was.prepayment) {
            const InstallmentBean stored = co_await engine.cancelPrepayment(plan_, k);
            loading.hide();
            if (self) {
                plan_ = InstallmentCalculator::copy(stored);
                rebuild();
            }
            showToast(translate(QStringLiteral("已取消提前还款")));
            co_return;
        }
        // Edits a copy, so plan_ keeps its components if the update throws. The removal takes out
        // every component with this period number and skips a plan that has no list.
        InstallmentBean plan = plan_;
        if (plan.components)
            plan.components->removeIf([k](const InstallmentComponent &c) { return c.peroid == k; });
        const InstallmentBean stored = engine.updateInstallment(plan);
        loading.hide();
        if (self) {
            plan_ = InstallmentCalculator::copy(stored);
            rebuild();
        }
        showToast(translate(QStringLiteral("自定义还款金额已删除")));
    } catch (const std::exception &error) {
        // Catches a failure from any of the three ways; the loading mark is hidden here as well,
        // before the message appears.
        logError(QStringLiteral("installment adjustment"), error);
        loading.hide();
        showToast(translate(QStringLiteral("保存失败")));
    }
}

QString InstallmentDetailPage::title(const InstallmentBean &plan)
{
    // Returns the untranslated key; the constructor and show both pass it through translate.
    return plan.isMortgage() ? QStringLiteral("房贷详情") : QStringLiteral("分期详情");
}

// A stored plan is known by its insId. Without one the key is a hash of name and amount, for
// example of "A|1200", so two unsaved plans that agree in both share a key. The hash serves as a
// short identifier, not as protection.
QString InstallmentDetailPage::key(const InstallmentBean &plan)
{
    if (plan.insId)
        return QString::number(*plan.insId);
    const QByteArray source = (plan.name.value_or(QString()) + QLatin1Char('|') + QString::number(plan.amount)).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(source, QCryptographicHash::Md5).toHex());
}

// Opens the page as a dialog and finishes when that closes. The title and edit button go to the
// dialog's header, so the page is built without a bar of its own.
QCoro::Task<> InstallmentDetailPage::show(QWidget *context, InstallmentBean plan)
{
    QWidget *over = AppNavigator::global() ? AppNavigator::global() : context;
    if (!over)
        co_return;
    ZyDialogOptions options;
    options.title = translate(title(plan));
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    ZyIconButtonOptions look;
    look.iconSize = 22;
    look.key = QStringLiteral("installmentDetailEdit");
    // The button holds its own copy of the plan, as it was when the dialog opened.
    auto *edit = new ZyIconButton(
        AppIcon::edit, [plan, over] { InstallmentEditPage::show(over, plan); }, look);
    edit->setAccessibleName(translate(QStringLiteral("编辑")));
    options.actions.append(edit);
    // The plan is moved here, as the last step, because the title and the edit button above still
    // read it.
    co_await showZyDialog(over, new InstallmentDetailPage(std::move(plan), false), options);
}
