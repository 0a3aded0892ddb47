// The domain views of the common widgets: the info grid card, the budget
// panel, the account row with its corner badge and the asset summary, and
// the card of a shared theme, each from records made here in memory.
#include "gallery.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "common/date_time_utils.h"
#include "core/managers/budget_manager.h"
#include "widgets/budget_widget.h"
#include "widgets/cash_card_in_list.h"
#include "widgets/cash_statistics_tip.h"
#include "widgets/info_grid_card.h"
#include "widgets/material_colors.h"
#include "widgets/progress_ring.h"
#include "widgets/rotated_corner_decoration.h"
#include "widgets/styled_font.h"
#include "widgets/theme_share_user_share_card.h"
#include "widgets/tip_bubble.h"
#include "widgets/zy_card.h"
#include "widgets/zy_gesture_detector.h"
#include "widgets/zy_tap_surface.h"
#include "widgets/zy_text_button.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// On a card of its own, as lists and pages show these views.
QWidget *onZyCard(QWidget *content, int width, QMargins padding = {})
{
    // Without a padding argument the margins are all zero and the content reaches the card's
    // edges. Account rows use it that way, while the budget panels pass 12 px on each side.
    ZyCardOptions options;
    options.padding = padding;
    return galleryOnPage(new ZyCard(content, options), width);
}

// A small value pill, standing in for the days-left chip of deposit pages.
class DaysChip : public QWidget
{
public:
    // The painting below uses fixed sizes, so the hint is fixed too: a date, a gap of 4 px and a
    // chip of 30 px.
    QSize sizeHint() const override { return {116, 20}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QFont font = styledFont(this->font(), 14, QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(ZyContextExtensions::color87(this));
        const QString date = QStringLiteral("2025.06.30");
        // The chip is placed after the measured text and not at a fixed x, so it follows the font
        // in use.
        const double width = QFontMetricsF(font).horizontalAdvance(date);
        // The extra pixel leaves room for the fraction in the measured width, so the last digit is
        // not cut.
        painter.drawText(QRectF(0, 0, width + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, date);
        // At the hinted height of 20 the chip is 16 high with 2 px above and below. In 116 px it
        // fits as long as the date is at most 82 px wide.
        const QRectF chip(width + 4, 2, 30, height() - 4);
        painter.setPen(Qt::NoPen);
        // The same green as the text, at alpha 36 of 255, about 14 %.
        painter.setBrush(
            QColor(AppTheme::googleGreen().red(), AppTheme::googleGreen().green(), AppTheme::googleGreen().blue(), 36));
        painter.drawRoundedRect(chip, 4, 4);
        // Starts again from the widget's font, not from the larger one used for the date.
        painter.setFont(styledFont(this->font(), 10, QFont::DemiBold));
        painter.setPen(AppTheme::googleGreen());
        painter.drawText(chip, Qt::AlignCenter, QStringLiteral("96天"));
    }
};

const GalleryRegistration infoGrid(QStringLiteral("domaina"), QStringLiteral("InfoGridCard"), [] {
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    // A function and not a list, because each call makes a new DaysChip. One shared list would
    // hand the same widget to several cards, and a widget can have only one parent.
    const auto deposit = [] {
        QList<InfoGridItem> items = {
            {.icon = AppIcon::calendarToday,
             .title = QStringLiteral("存入日期"),
             .value = QStringLiteral("2024.06.30")},
            {.icon = AppIcon::event, .title = QStringLiteral("到期日期"), .valueView = new DaysChip},
            {.icon = AppIcon::showChart, .title = QStringLiteral("年化利率"), .value = QStringLiteral("2.15%")},
            {.icon = AppIcon::attachMoney,
             .title = QStringLiteral("预计收益"),
             .value = QStringLiteral("+1,075.00"),
             .valueColor = AppTheme::googleGreen()},
            {.icon = AppIcon::accountBalance,
             .title = QStringLiteral("存入账户"),
             .value = QStringLiteral("招商银行储蓄卡"),
             .onTap = [] {}},
        };
        return items;
    };
    // No column count is given, so the card derives it from the width. At 420, less 32 px of
    // padding, there is room for three columns of 120 but not for four, which need 480.
    InfoGridCardOptions adaptive {
        .items = deposit(), .minItemWidth = 120, .margin = QMargins(0, 0, 0, 0), .padding = QMargins(16, 16, 16, 16)};
    // Two columns of at least 150 take 300 px and fit into the 328 that 360 leaves after padding.
    // The footer button is a widget, so these options can serve one card only.
    InfoGridCardOptions bordered {.items = deposit(),
                                  .columns = 2,
                                  .minItemWidth = 150,
                                  .margin = QMargins(0, 0, 0, 0),
                                  .padding = QMargins(16, 16, 16, 16),
                                  .showBorder = true,
                                  .footer = new ZyTextButton(new QLabel(QStringLiteral("查看还款计划")), [] {})};
    // The underscore is needed as long is a keyword. One item overruns in its title and the other
    // in its value, so both kinds of ellipsis show.
    QList<InfoGridItem> long_ = {
        {.title = QStringLiteral("一个很长很长很长的标题会被截断"), .value = QStringLiteral("短值")},
        {.title = QStringLiteral("备注"),
         .value = QStringLiteral("很长的备注内容会在第二行之后以省略号结束，不再继续往下显示更多的文字内容")},
    };
    auto *hovered = new InfoGridCard(
        {.items = deposit(), .columns = 3, .minItemWidth = 120, .padding = QMargins(16, 16, 16, 16)});
    // Index 4 is the fifth item, the account, which is the only one with an onTap. If the items in
    // deposit() are reordered, this index has to follow.
    hovered->cells()[4]->showFocusedForPreview();
    layout->addWidget(
        galleryRow({{QStringLiteral("adaptive, 3 columns at 420"), galleryOnPage(new InfoGridCard(adaptive), 420)},
                    {QStringLiteral("focus on the tappable cell"), galleryOnPage(hovered, 420)}}));
    // The narrow card takes just the first two items. The chip belongs to the second of them, so
    // the one made by this call still ends up in a card.
    layout->addWidget(galleryRow(
        {{QStringLiteral("2 columns, border, footer"), galleryOnPage(new InfoGridCard(bordered), 360)},
         {QStringLiteral("adaptive at 200: 1 column"),
          galleryOnPage(new InfoGridCard(
                            {.items = deposit().mid(0, 2), .minItemWidth = 120, .padding = QMargins(12, 12, 12, 12)}),
                        200)},
         {QStringLiteral("ellipses"),
          galleryOnPage(new InfoGridCard(
                            {.items = long_, .columns = 2, .minItemWidth = 120, .padding = QMargins(12, 12, 12, 12)}),
                        260)}}));
    return column;
});

// The panels show the figures given here; the budget's date is this
// month's, so the averages are those of a running month.
Budget *budgetPanel(BudgetOptions options, const BudgetStatistics &statistics)
{
    auto *budget = new Budget(std::move(options));
    // Must follow the construction: the figures are handed to the finished panel, so it shows them
    // and not sums of its own.
    budget->showStatisticsForPreview(statistics);
    return budget;
}

// Each panel is built twice over in effect: the budget record carries type, amount and date, and
// figures() supplies the amount and spending to draw. The two amounts are kept equal in every
// sample, and a change to one needs the same change in the other.
const GalleryRegistration budgets(QStringLiteral("domaina"), QStringLiteral("Budget, 360 wide on a card"), [] {
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    const QDateTime now = Clock::now();
    // The first argument is the same number as the type of the budget that uses the date: 2 for
    // the month, 1 for the year and 3 for the week. The total budget, type 0, gets no date.
    const QDateTime month = convertToBudgetDBDate(2, now, 1);
    const QDateTime year = convertToBudgetDBDate(1, now, 1);
    const QDateTime week = convertToBudgetDBDate(3, now, 1);
    const QMargins padding(12, 12, 12, 12);
    // Fills in amount and spending and leaves the other fields at their defaults.
    const auto figures = [](double amount, double payout) {
        BudgetStatistics statistics;
        statistics.amount = amount;
        statistics.payout = payout;
        return statistics;
    };

    // Hover and focus are states of the button inside a panel, so each state needs a panel of its
    // own, though the figures are the same.
    auto *hovered = budgetPanel({.budget = {.type = 2, .bid = 1, .amount = 3000, .date = month}}, figures(3000, 1200));
    hovered->amountButton()->showHoveredForPreview();
    auto *focused = budgetPanel({.budget = {.type = 2, .bid = 1, .amount = 3000, .date = month}}, figures(3000, 1200));
    focused->amountButton()->showFocusedForPreview();
    // The shares follow from the figures: 1200 of 3000 is 40 %, and 2500 of 2000 is 125 %, past
    // the end of the ring.
    layout->addWidget(galleryRow(
        {{QStringLiteral("month, 40 % used"),
          onZyCard(budgetPanel({.budget = {.type = 2, .bid = 1, .amount = 3000, .date = month}}, figures(3000, 1200)),
                   360, padding)},
         {QStringLiteral("overspent, 125 %"),
          onZyCard(budgetPanel({.budget = {.type = 2, .bid = 1, .amount = 2000, .date = month}}, figures(2000, 2500)),
                   360, padding)}}));
    layout->addWidget(galleryRow({{QStringLiteral("amount button hovered"), onZyCard(hovered, 360, padding)},
                                  {QStringLiteral("amount button focused"), onZyCard(focused, 360, padding)}}));
    // An amount of 0 with 35 spent is the case where no share can be worked out. The year's 8800
    // of 36000 comes to about 24 %.
    layout->addWidget(galleryRow(
        {{QStringLiteral("not set"),
          onZyCard(budgetPanel({.budget = {.type = 2, .bid = 1, .amount = 0, .date = month}}, figures(0, 35)), 360,
                   padding)},
         {QStringLiteral("year, dashboard card"),
          onZyCard(budgetPanel({.budget = {.type = 1, .bid = 1, .amount = 36000, .date = year}, .homeCard = true},
                               figures(36000, 8800)),
                   360, padding)}}));
    // The carry is set by hand, as figures() has no parameter for it; the week's panel is the only
    // one that has an amount carried over.
    BudgetStatistics carried = figures(700, 260);
    carried.carry = 150;
    layout->addWidget(galleryRow(
        {{QStringLiteral("week, member budget (no button)"),
          onZyCard(budgetPanel({.budget = {.type = 3, .bid = 1, .amount = 700, .date = week}, .memberId = 2}, carried),
                   360, padding)},
         {QStringLiteral("total budget: no averages"),
          onZyCard(budgetPanel({.budget = {.type = 0, .bid = 1, .amount = 50000}}, figures(50000, 12345.6)), 360,
                   padding)}}));

    // The dashboard card in the card's colour on the tint.
    auto *tinted = new ZyCard(budgetPanel({.budget = {.type = 2, .bid = 1, .amount = 3000, .date = month},
                                           .homeCard = true,
                                           .color = QColor(Qt::white)},
                                          figures(3000, 1650)),
                              ZyCardOptions {.padding = padding, .color = AppTheme::instance().tintColor()});
    // The card is built directly and not through onZyCard, which cannot pass a colour. Its panel
    // shows 1650 of 3000, or 55 %.
    layout->addWidget(galleryRow({{QStringLiteral("dashboard card, white on the tint"), galleryOnPage(tinted, 360)}}));
    return column;
});

// Makes an account in memory with the fixed id 1, which the samples share. customIcon is written
// only when an icon is given, so otherwise it keeps its default.
CashBean sampleAccount(const QString &name, double amount, const QString &icon = QString())
{
    CashBean cash;
    cash.cid = 1;
    cash.name = name;
    cash.amount = amount;
    if (!icon.isEmpty())
        cash.customIcon = icon;
    return cash;
}

// Builds on sampleAccount with the limit as the amount, and stores the spending as a negative
// total. For 20000 and 4300 that gives a billTotal of -4300; for 10000 and 10200 the spending is
// 200 over the limit.
CashBean credit(const QString &name, double limit, double spent, int repayInDays)
{
    CashBean cash = sampleAccount(name, limit);
    cash.isCredit = true;
    cash.creditLimit = limit;
    cash.billTotal = -spent;
    const QDate today = Clock::now().date();
    // Only the day of the month is stored. Repayment up to 8 days away puts outDay 10 days ahead,
    // later ones put it 10 days back. If today is the 15th, repayment in 2 days gives outDay 25
    // and repayDay 17; in 12 days it gives 5 and 27.
    cash.outDay = today.addDays(repayInDays + 20 > 28 ? -10 : 10).day();
    // Near the end of a month the day wraps: 2 days after 30 January is stored as 1.
    cash.repayDay = today.addDays(repayInDays).day();
    return cash;
}

// Stacks the cards without gaps, as in a list, in the order of the options.
QWidget *cashCardRows(const QList<CashCardInListOptions> &options)
{
    auto *list = new QWidget;
    auto *layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(0);
    for (const CashCardInListOptions &option : options) {
        // Not every row has a ring, hence the null check below.
        auto *row = new CashCardInList(option);
        // The ring at its share, without its opening sweep.
        if (row->ring())
            row->ring()->finishAnimation();
        layout->addWidget(row);
    }
    return list;
}

// Left come the accounts without credit, one special case each; right come the credit cards and
// the masked amounts. The records are copied into the options, so one account can appear several
// times under different settings.
const GalleryRegistration cashCardsInList(QStringLiteral("domaina"), QStringLiteral("CashCardInList, 360 wide"), [] {
    CashBean remark = sampleAccount(QStringLiteral("零钱"), 326.5);
    remark.remark = QStringLiteral("日常开销用的零钱，备注很长时在一行内以省略号结束");
    // Takes the account out of the count, the "not counted" of the caption.
    remark.reckon = false;
    CashBean usd = sampleAccount(QStringLiteral("美元储蓄"), 1200);
    usd.currency = QStringLiteral("USD");
    CashBean hidden = sampleAccount(QStringLiteral("备用金"), 5000);
    // The state comes from the card's own constants, so the sample stays in step with the values
    // the card compares against.
    hidden.state = CashCardInList::kHiddenState;
    CashBean archived = sampleAccount(QStringLiteral("旧工资卡"), 0);
    archived.state = CashCardInList::kArchivedState;
    CashBean longName = sampleAccount(QStringLiteral("一个名字非常非常长的银行储蓄账户会折成两行显示"), 88888.88);
    // Spending of 4300 leaves 15700 of the limit, and repayment is 2 days away. The record is
    // shown twice, once with its amounts and once masked.
    CashBean near = credit(QStringLiteral("招商信用卡"), 20000, 4300, 2);
    near.remark = QStringLiteral("尾号 6688");
    // Spending above the limit shows the ring when nothing is left.
    CashBean full = credit(QStringLiteral("白金卡"), 10000, 10200, 12);

    auto *left = cashCardRows({{.cash = sampleAccount(QStringLiteral("现金"), 1520)},
                               {.cash = remark},
                               {.cash = usd},
                               {.cash = longName},
                               {.cash = hidden, .showStateMark = true},
                               {.cash = archived, .showStateMark = true}});
    // The last row repeats the hidden account from the left column with its mark switched off, so
    // the two can be compared.
    auto *right = cashCardRows({{.cash = near},
                                {.cash = full},
                                {.cash = near, .hideAmount = true},
                                {.cash = sampleAccount(QStringLiteral("现金"), 1520), .hideAmount = true},
                                {.cash = hidden, .showStateMark = false}});
    return galleryRow({{QStringLiteral("accounts: plain, not counted with remark, USD, long name, hidden, "
                                       "archived"),
                        onZyCard(left, 360)},
                       {QStringLiteral("credit: repayment in 2 days, limit used up, masked; masked; no mark"),
                        onZyCard(right, 360)}});
});

// The net-asset figure with its summary open below it.
class NetAssetFigure : public QWidget
{
public:
    NetAssetFigure()
    {
        // Set on the widget and not in paintEvent: a QPainter opened on a widget starts with that
        // widget's font.
        QFont font = styledFont(AppTheme::instance().numberStyle(), 22, QFont::DemiBold);
        setFont(font);
    }
    QSize sizeHint() const override { return {140, 32}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(ZyContextExtensions::color87(this));
        // The figure is a fixed text and is not worked out from the totals given to the tip.
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("62,483.30"));
    }
};

const GalleryRegistration assetTip(QStringLiteral("domaina"), QStringLiteral("CashStatisticsTip, opened"), [] {
    // Every amount is non-zero, so any block that is missing from a picture was left out by its
    // show option and not for want of a figure.
    CashStatistics totals;
    totals.posAmount = 86520.5;
    totals.negAmount = 14300;
    totals.installmentAmount = 5200;
    totals.bnplAmount = 640;
    totals.loanIn = 3000;
    totals.loanOut = 1500;
    totals.unreimbursed = 268.8;
    totals.goldAmount = 5600;
    totals.fixedDeposit = 20000;
    // Captures by reference, which holds because it is called only while this function runs. The
    // timer's lambda further down runs after the return and so copies what it needs.
    const auto opened = [&](CashStatisticsTipOptions options) {
        auto *box = new QWidget;
        // The box is taller than the figure on purpose: with the figure at the top, 258 px stay
        // free below its 32 px.
        box->setFixedSize(300, 290);
        auto *layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *tip = new CashStatisticsTip(new NetAssetFigure, options);
        layout->addWidget(tip, 0, Qt::AlignTop | Qt::AlignHCenter);
        // Opens once the page is on screen, at the end of its fade.
        QPointer<CashStatisticsTip> guard(tip);
        // A zero timer fires on the next turn of the event loop, after the sample has been
        // returned. With tip as its context the call is dropped if the tip is deleted before then.
        QTimer::singleShot(0, tip, [guard] {
            if (!guard)
                return;
            guard->open();
            // The bubble is asked for only after open(), and may still be null.
            if (TipBubble *bubble = guard->bubble())
                bubble->finishFade();
        });
        return box;
    };
    // Only the positive amount is set; the rest keeps its defaults, which is the case of someone
    // without debts.
    CashStatistics assetsOnly;
    assetsOnly.posAmount = 3200;
    return galleryRow({{QStringLiteral("every block shown"),
                        opened({.statistics = totals,
                                .showLoan = true,
                                .showReimburse = true,
                                .showGold = true,
                                .showFixedDeposit = true})},
                       {QStringLiteral("blocks hidden"), opened({.statistics = totals})},
                       {QStringLiteral("assets only"), opened({.statistics = assetsOnly})}});
});

// The like count and the date are fixed, so the cards look the same on every run. The reason is
// optional and stays empty for states that need none.
ThemeShareBean share(qint64 status, const QString &title, std::optional<QString> reason = std::nullopt)
{
    ThemeShareBean bean;
    bean.status = status;
    bean.title = title;
    bean.reason = std::move(reason);
    bean.likeCount = 36;
    bean.updatedAt = QDateTime(QDate(2024, 11, 8), QTime(10, 0));
    return bean;
}

// The callbacks do nothing when used. state, if given, receives the finished card before it goes
// onto its page, so a caller can reach the parts inside and show them focused or hovered; an empty
// function is skipped.
QWidget *shareCard(const ThemeShareBean &bean, std::function<void(ThemeShareUserShareCard *)> state = {})
{
    auto *card = new ThemeShareUserShareCard({.bean = bean, .onTap = [] {}, .onLike = [] {}, .onDelete = [] {}});
    if (state)
        state(card);
    return galleryOnPage(card, 380);
}

// Goes through the status values that the captions name: 0 under review, 1 published, 2 refused, 3
// taken off, and 5 for the grey stamp.
const GalleryRegistration
    themeCards(QStringLiteral("domaina"), QStringLiteral("ThemeShareUserShareCard, 380 wide"), [] {
        auto *column = new QWidget;
        auto *layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        ThemeShareBean liked = share(1, QStringLiteral("清新薄荷绿"));
        liked.isLiked = true;
        liked.likeCount = 1280;
        ThemeShareBean categories = share(0, QStringLiteral("可爱手绘分类图标"));
        categories.onlyBillTypes = true;
        // Twelve names, three more than the nine the card shows according to the caption, so the
        // cut is visible.
        QList<ThemeShareBillType> types;
        for (const QString &name :
             {QStringLiteral("餐饮"), QStringLiteral("交通"), QStringLiteral("购物"), QStringLiteral("娱乐"),
              QStringLiteral("医疗"), QStringLiteral("教育"), QStringLiteral("住房"), QStringLiteral("通讯"),
              QStringLiteral("旅行"), QStringLiteral("宠物"), QStringLiteral("礼物"), QStringLiteral("其他")})
            types.append({.name = name});
        categories.billTypes = types;
        ThemeShareBean untitled = share(1, QString());
        // share() always fills in a date, so it has to be cleared again for the card without one.
        untitled.updatedAt.reset();
        layout->addWidget(
            galleryRow({{QStringLiteral("under review"), shareCard(share(0, QStringLiteral("深夜咖啡馆")))},
                        {QStringLiteral("published, liked"), shareCard(liked)}}));
        layout->addWidget(galleryRow(
            {{QStringLiteral("refused with a reason"),
              shareCard(share(2, QStringLiteral("我的主题"), QStringLiteral("封面图片含有二维码，请修改后重新提交")))},
             {QStringLiteral("taken off (status 3)"),
              shareCard(share(3, QStringLiteral("秋日暖阳"), QStringLiteral("主题已过期")))}}));
        // A reason is passed on purpose with status 5, to show that the card leaves it out.
        layout->addWidget(galleryRow({{QStringLiteral("status 5: grey stamp, no reason"),
                                       shareCard(share(5, QStringLiteral("旧版主题"), QStringLiteral("不显示")))},
                                      {QStringLiteral("category share, 12 types: first 9"), shareCard(categories)}}));
        layout->addWidget(galleryRow(
            {{QStringLiteral("untitled, no date; card focused"),
              shareCard(untitled, [](ThemeShareUserShareCard *card) { card->card()->showFocusedForPreview(); })},
             {QStringLiteral("likes focused, delete hovered"),
              shareCard(share(1, QStringLiteral("极简黑白")), [](auto *card) {
                  // Focus and hover sit on two different parts of one card, so both can be seen in
                  // a single picture.
                  card->likes()->showFocusedForPreview();
                  card->deleteButton()->showHoveredForPreview();
              })}}));
        return column;
    });

const GalleryRegistration rings(QStringLiteral("domaina"), QStringLiteral("ProgressRing"), [] {
    // Builds one ring at rest. The text is separate from the value, so the two can differ, and an
    // empty text leaves the centre alone.
    const auto ring = [](double radius, double width, double value, QColor color, std::optional<QColor> track,
                         QString text = {}) {
        auto *widget
            = new ProgressRing({.radius = radius, .lineWidth = width, .progressColor = color, .trackColor = track});
        widget->setValue(value);
        // Has to follow setValue: it takes the ring straight to the value just set, where a
        // picture would otherwise catch it on the way.
        widget->finishAnimation();
        if (!text.isEmpty())
            widget->setCentreText(text, styledFont(AppTheme::instance().numberStyle(), 12, QFont::Bold),
                                  ZyContextExtensions::color87(widget));
        return widget;
    };
    const QColor green = AppTheme::googleGreen();
    // A copy of the green at a tenth of its opacity, so the track is a faint shade of the arc;
    // green itself stays opaque.
    QColor track = green;
    track.setAlphaF(0.1f);
    // The used-up ring gets the value 1, a full circle, while its text says 125%. The 87.3% text
    // is the longest and shows the shrinking, and the last two rings pass no track and no text.
    return galleryRow(
        {{QStringLiteral("r 28, 6: 0 %"), ring(28, 6, 0, green, track, QStringLiteral("0%"))},
         {QStringLiteral("40 %"), ring(28, 6, 0.4, green, track, QStringLiteral("40%"))},
         {QStringLiteral("used up"), ring(28, 6, 1, MaterialColors::budgetAmber(), track, QStringLiteral("125%"))},
         {QStringLiteral("long text shrinks"), ring(28, 6, 0.873, green, track, QStringLiteral("87.3%"))},
         {QStringLiteral("r 20, 2, no track"), ring(20, 2, 0.3, green, std::nullopt)},
         {QStringLiteral("full, red"), ring(20, 2, 1, AppTheme::googleRed(), std::nullopt)}});
});

} // namespace
