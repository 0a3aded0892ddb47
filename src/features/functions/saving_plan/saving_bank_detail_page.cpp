/*
 * Shows one saving plan on a page: a painted head with the plan's figures, tabs over its records,
 * a floating button and a menu. The controller holds the state (the plan, the current tab and the
 * grid or list view), and the page listens to those values and redraws through showPlan and
 * showRecords. Taps on a cell, the empty card's button or the floating button go through tap to
 * the controller, and what they change comes back through the same listeners. SavingPlanHead
 * animates and paints itself, but its saved-money block exists only after the first setPlan. The
 * redraw methods compare with what was last shown, so their caches must be updated together with
 * the widgets.
 */
#include "features/functions/saving_plan/saving_bank_detail_page.h"
#include "widgets/record_presence_watch.h"
#include "widgets/theme_follow.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/db/beans/record_equality.h"
#include "core/db/beans/side_ledger_computations.h"
#include "core/managers/saving_plan_records.h"
#include "core/managers/sound_manager.h"
#include "features/functions/ledger_frame/detail_frame.h"
#include "features/functions/saving_plan/saving_bank_detail_controller.h"
#include "features/functions/saving_plan/saving_plan_pictures.h"
#include "features/functions/saving_plan/saving_records_view.h"
#include "widgets/app_icons.h"
#include "widgets/colorful_tab_bar.h"
#include "widgets/common_tip.h"
#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/pull_down_menu.h"
#include "widgets/pull_down_menu_custom_item.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/responsive_navigator.h"
#include "widgets/rotated_corner_decoration.h"
#include "widgets/sheet/setting_sheet_rows.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_pop_route.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Whether the plan has something to measure progress against. A type 2 plan needs a target above
// zero in intervalMoney, a type 1 plan at least one planned deposit in times; a missing value
// counts as 0, and any other type has no target. The end date and the progress bar both depend on
// this answer.
bool hasTarget(const SavingBankBean &plan)
{
    return (plan.type == 2 && plan.intervalMoney.value_or(0) > 0) || (plan.type == 1 && plan.times.value_or(0) >= 1);
}

// Takes the colour by value, so the caller's colour keeps its own alpha. The opacity replaces the
// old alpha and is not multiplied with it.
QColor alpha(QColor color, double opacity)
{
    color.setAlphaF(opacity);
    return color;
}

// Font and palette are read, changed and set back as copies, so family and other palette roles
// stay as they were. WindowText is the role a QLabel draws its text with; the size is in pixels,
// not points.
void styleLabel(QLabel *label, int pixels, int weight, const QColor &color)
{
    QFont font = label->font();
    font.setPixelSize(pixels);
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// The square picture at the left of the head. It keeps its own copy of the plan and reads it only
// while painting, so whoever assigns plan must also call update() for a change to show.
class PlanPicture : public QWidget
{
public:
    explicit PlanPicture(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        setFixedSize(50, 50);
        SavingPlanPictures::repaintOnImages(this);
    }
    SavingBankBean plan;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        SavingPlanPictures::paintPlanImage(painter, rect(), plan, 8);
    }
};

// One white layer of the head's wave: its alpha, the time it takes to move through a full cycle,
// and the share of the head's height that its middle line stands above the bottom.
struct WaveLayer
{
    double opacity;
    int periodMs;
    double height;
};

// The differing periods make the layers drift against each other. With the head 150 high, a height
// of 0.38 puts a layer's middle line at y = 150 * 0.62 = 93, and 0.56 puts it at y = 66, so the
// later layers reach higher.
constexpr WaveLayer kWaves[] = {{0.70, 32000, 0.38}, {0.54, 21000, 0.42}, {0.30, 18000, 0.48}, {0.24, 5000, 0.56}};

} // namespace

// ---- SavingPlanHead ----

SavingPlanHead::SavingPlanHead(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("savingPlanHead"));
    setFixedHeight(kHeight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 10);
    column->setSpacing(6);
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    picture_ = new PlanPicture;
    top->addWidget(picture_, 0, Qt::AlignTop);
    auto *facts = new QVBoxLayout;
    facts->setSpacing(4);
    kind_ = new QLabel;
    kind_->setObjectName(QStringLiteral("savingHeadKind"));
    kind_->setContentsMargins(6, 1, 6, 1);
    // Without the auto-filled background the chip colour that setPlan puts into the palette's
    // Window role would not be painted.
    kind_->setAutoFillBackground(true);
    facts->addWidget(kind_, 0, Qt::AlignLeft);
    dates_ = new QLabel;
    dates_->setObjectName(QStringLiteral("savingHeadDates"));
    facts->addWidget(dates_);
    facts->addStretch(1);
    top->addLayout(facts, 1);
    // An empty placeholder that holds the place at the right of the top row until the first
    // setPlan swaps in the real tip.
    tip_ = new QWidget;
    top->addWidget(tip_, 0, Qt::AlignTop);
    column->addLayout(top);
    column->addStretch(1);
    // This widget draws nothing itself: it only reserves a strip 3 pixels high in the layout.
    // paintEvent finds it by its object name and paints the progress bar over its geometry, so the
    // name must stay the same in both places.
    auto *progress = new QWidget;
    progress->setObjectName(QStringLiteral("savingHeadProgress"));
    progress->setFixedHeight(3);
    column->addWidget(progress);
    auto *bottom = new QHBoxLayout;
    inOut_ = new QLabel;
    inOut_->setObjectName(QStringLiteral("savingHeadInOut"));
    bottom->addWidget(inOut_, 1);
    count_ = new QLabel;
    count_->setObjectName(QStringLiteral("savingHeadCount"));
    bottom->addWidget(count_);
    column->addLayout(bottom);
    // The timer is only prepared here; showEvent starts it. Each tick moves the wave on by the 40
    // ms interval and not by measured time, so late ticks slow the wave down but never make it
    // jump.
    timer_ = new QTimer(this);
    timer_->setInterval(40);
    connect(timer_, &QTimer::timeout, this, [this] { setWaveTime(waveMs_ + timer_->interval()); });
}

bool SavingPlanHead::usesDarkText() const
{
    return ZyContextExtensions::tintColor(this).toHsl().lightnessF() > 0.8;
}

// Any growing time will do, because paintEvent reduces it by each layer's own period. Only a
// repaint is requested, no layout work.
void SavingPlanHead::setWaveTime(qint64 ms)
{
    waveMs_ = ms;
    update();
}

// The wave runs only while the head is shown, so a hidden page does not repaint 25 times a second.
// waveMs_ is kept over a hide, and the wave goes on from where it stopped.
void SavingPlanHead::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    timer_->start();
}

void SavingPlanHead::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    timer_->stop();
}

// Brings every label, the tip's rows and the ribbon in line with the plan. It may be called any
// number of times: widgets are reused and only their texts and colours change, apart from the
// ribbon, which is made or removed when the archived state changes.
void SavingPlanHead::setPlan(const SavingBankBean &plan)
{
    // A check-in leaves the picture and the archived ribbon as they were.
    const bool samePicture = plan_.image == plan.image && plan_.type == plan.type;
    const bool wasArchived = plan_.del.value_or(0) == 1;
    // The two comparisons above need the previous plan, so plan_ may be replaced only after them.
    plan_ = plan;
    // picture_ is declared as a plain QWidget because PlanPicture is local to this file; the cast
    // holds since the constructor puts nothing else there.
    static_cast<PlanPicture *>(picture_)->plan = plan;
    if (!samePicture)
        picture_->update();
    // One decision for the whole call: strong is for the saved amount and the help icon, soft for
    // the smaller lines beside it.
    const bool dark = usesDarkText();
    const QColor strong = dark ? alpha(Qt::black, 0.87) : QColor(Qt::white);
    const QColor soft = dark ? alpha(Qt::black, 0.54) : alpha(Qt::white, 0.7);
    kind_->setText(translate(plan.type == 1 ? QStringLiteral("定额存钱") : QStringLiteral("自由存钱")));
    // The chip turns the contrast round: on a light tint it is a dark patch with white text, on a
    // dark tint a light patch with dark text.
    styleLabel(kind_, 10, QFont::Normal, dark ? Qt::white : alpha(Qt::black, 0.54));
    QPalette chip = kind_->palette();
    chip.setColor(QPalette::Window, dark ? alpha(Qt::black, 0.26) : alpha(Qt::white, 0.7));
    kind_->setPalette(chip);
    // A plan without a start date begins with an empty text. The end is added only for a plan with
    // a target, since the others have no end to show.
    QString dates = plan.startDate ? plan.startDate->toString(QStringLiteral("yyyy.MM.dd")) : QString();
    if (hasTarget(plan))
        dates += QStringLiteral(" ~ ") + plan.endDateString();
    dates_->setText(dates);
    styleLabel(dates_, 10, QFont::Bold, soft);

    // The saved-money block is the anchor of the breakdown tip. It is made
    // once and its texts follow the plan: every check-in changes the plan.
    if (!saved_) {
        auto *block = new QWidget;
        auto *blockRows = new QVBoxLayout(block);
        blockRows->setContentsMargins(0, 0, 0, 0);
        blockRows->setSpacing(2);
        auto *amountLine = new QHBoxLayout;
        amountLine->setSpacing(2);
        saved_ = new QLabel;
        saved_->setObjectName(QStringLiteral("savingHeadSaved"));
        QFont amount = AppTheme::instance().numberStyle();
        amount.setPixelSize(16);
        amount.setBold(true);
        saved_->setFont(amount);
        ThemeFollow::useNumberFont(saved_);
        amountLine->addWidget(saved_);
        help_ = new QLabel;
        amountLine->addWidget(help_);
        blockRows->addLayout(amountLine);
        remain_ = new QLabel;
        remain_->setObjectName(QStringLiteral("savingHeadRemain"));
        remain_->setAlignment(Qt::AlignRight);
        blockRows->addWidget(remain_);
        // The tip wraps the block and starts without rows; setRows further down fills them on this
        // first call and on each later one.
        CommonTip *tip = CommonTipBuilder::simpleInfo(block, {});
        tip->setObjectName(QStringLiteral("savingHeadTip"));
        // Lets the keyboard reach the tip with Tab, and the accessible name tells a screen reader
        // what the focused amount is.
        tip->setFocusPolicy(Qt::TabFocus);
        tip->setAccessibleName(translate(QStringLiteral("存入")));
        // The top row is the first item of the column, hence itemAt(0). replaceWidget hands back
        // the layout item of the replaced widget, which the caller owns and must delete; the
        // placeholder widget itself is not deleted with it and goes in the next step.
        delete layout()->itemAt(0)->layout()->replaceWidget(tip_, tip);
        tip_->deleteLater();
        tip_ = tip;
    }
    saved_->setText(NumExtension::numCurrencyWithCode(plan.savedMoney()));
    QPalette strongPalette = saved_->palette();
    strongPalette.setColor(QPalette::WindowText, strong);
    saved_->setPalette(strongPalette);
    // helpColor_ starts as an invalid colour, which equals neither black nor white, so the first
    // call always draws the icon. Later calls draw it again only when the text colour has changed.
    if (strong != helpColor_) {
        helpColor_ = strong;
        help_->setPixmap(AppIcons::pixmap(AppIcon::helpOutline, 14, strong, devicePixelRatioF()));
    }
    remain_->setText(translateArgs(QStringLiteral("剩余 %s"), {NumExtension::numCurrencyWithCode(plan.remainMoney())}));
    styleLabel(remain_, 10, QFont::Bold, soft);
    // A plan that has reached or passed its goal has nothing remaining, and the line is hidden
    // instead of showing zero or a negative amount.
    remain_->setVisible(plan.remainMoney() > 0);
    // The breakdown behind the saved amount: starting money, free deposits for type 1 only,
    // deposits, and withdrawals written with a minus sign. The rows are built anew each time
    // because every record can change them.
    QList<TipRowData> rows {{translate(QStringLiteral("初始")), NumExtension::numCurrencyWithCode(plan.startMoney), {}}};
    if (plan.type == 1)
        rows.append({translate(QStringLiteral("自由存")),
                     NumExtension::numCurrencyWithCode(SavingPlans::freeRecordMoney(plan)), QColor(0x21, 0x96, 0xF3)});
    rows.append({translate(QStringLiteral("存入")), NumExtension::numCurrencyWithCode(SavingPlans::recordMoney(plan)),
                 AppTheme::googleGreen()});
    rows.append({translate(QStringLiteral("取出")),
                 QStringLiteral("-") + NumExtension::numCurrencyWithCode(SavingPlans::withdrawMoney(plan)),
                 AppTheme::googleRed()});
    static_cast<CommonTip *>(tip_)->setRows(rows);

    QString inOut = translateArgs(QStringLiteral("存入 %s"), {NumExtension::numCurrencyWithCode(SavingPlans::recordMoney(plan))});
    // The withdrawn part is added only when something was taken out, so a plan with deposits alone
    // shows a single figure.
    if (SavingPlans::withdrawMoney(plan) > 0)
        inOut += QStringLiteral("    ")
            + translateArgs(QStringLiteral("取出 %s"), {NumExtension::numCurrencyWithCode(SavingPlans::withdrawMoney(plan))});
    inOut_->setText(inOut);
    // The bottom row does not follow the light or dark decision. It lies where the four white
    // layers overlap, and there only 0.30 * 0.46 * 0.70 * 0.76, about 7%, of the tint shows
    // through, so dark text is readable on any tint.
    styleLabel(inOut_, 12, QFont::Bold, alpha(Qt::black, 0.54));
    const int count = SavingPlans::recordCount(plan);
    count_->setText(translateArgs(QStringLiteral("已打卡 %s 次"), {QString::number(count)}));
    count_->setVisible(count > 0);
    // The archived ribbon covers the corner; the count keeps clear of it.
    count_->setContentsMargins(0, 0, plan.del.value_or(0) == 1 ? 40 : 0, 0);
    styleLabel(count_, 12, QFont::Bold, alpha(Qt::black, 0.54));

    const bool archived = plan.del.value_or(0) == 1;
    // An existing ribbon is kept while the plan stays archived. Otherwise the code below starts
    // from none; for a plan that was not archived ribbon_ is null and the delete does nothing.
    if (ribbon_ && archived == wasArchived) {
        update();
        return;
    }
    delete ribbon_;
    ribbon_ = nullptr;
    if (archived) {
        BadgeTextSpan label;
        label.text = translate(QStringLiteral("已归档"));
        label.style.size = 12;
        label.style.weight = 600;
        label.style.color = Qt::white;
        label.style.family = font().family();
        const RotatedCornerDecoration ribbon(
            BadgeGeometry {.width = 64, .height = 64, .cutX = 32, .cutY = 32, .cornerRadius = 0,
                           .alignment = BadgeAlignment::bottomRight},
            alpha(QColor(0x9E, 0x9E, 0x9E), 0.8), label, LabelInsets {}, BadgeShadow {QColor(Qt::black), 4});
        ribbon_ = ribbon.attachAsForeground(this);
        ribbon_->setObjectName(QStringLiteral("savingHeadRibbon"));
    }
    update();
}

// The texts a user would see, in reading order. isVisibleTo(this) asks about the label within the
// head, so the answer does not depend on the head being on screen. saved_ and remain_ are null
// before the first setPlan and are skipped.
QStringList SavingPlanHead::shownTexts() const
{
    QStringList texts;
    for (const QLabel *label : {kind_, dates_, saved_, remain_, inOut_, count_})
        if (label && label->isVisibleTo(this))
            texts.append(label->text());
    return texts;
}

bool SavingPlanHead::showsRibbon() const
{
    return ribbon_ != nullptr;
}

// Paints from back to front: the tint, the wave layers, then the progress bar. The child labels
// are drawn by Qt after their parent, so they end up on top.
void SavingPlanHead::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    const QColor tint = ZyContextExtensions::tintColor(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawRect(box);
    for (const WaveLayer &layer : kWaves) {
        // The remainder turns the running time into a position within the layer's period: at 8000
        // ms a layer of 32000 ms has a phase of a quarter turn. At the end of a period the phase
        // falls from a full turn to 0, where the sine is the same, so no jump is seen.
        const double phase = 2 * M_PI * double(waveMs_ % layer.periodMs) / layer.periodMs;
        const double base = box.height() * (1 - layer.height);
        // The outline starts at the bottom left, follows the sine in steps of 4 pixels and closes
        // along the bottom. One full sine spans the width, swinging 6 pixels above and below the
        // base line.
        QPainterPath wave(QPointF(0, box.height()));
        for (int x = 0; x <= int(box.width()); x += 4)
            wave.lineTo(x, base + 6 * std::sin(2 * M_PI * x / box.width() + phase));
        wave.lineTo(box.width(), box.height());
        wave.closeSubpath();
        painter.setBrush(alpha(Qt::white, layer.opacity));
        painter.drawPath(wave);
    }
    if (hasTarget(plan_)) {
        const QWidget *bar = findChild<QWidget *>(QStringLiteral("savingHeadProgress"));
        const QRectF track = bar->geometry();
        painter.setBrush(alpha(tint, 0.2));
        painter.drawRoundedRect(track, 1.5, 1.5);
        painter.setBrush(tint);
        // The filled part is capped at the track's width, as more can be saved than planned: on a
        // track of 300 pixels a share of 0.4 fills 120, and a share of 1.3 fills 300. The radius
        // 1.5 is half the bar's height and gives round ends.
        painter.drawRoundedRect(QRectF(track.topLeft(), QSizeF(track.width() * std::min(plan_.precent(), 1.0), 3)), 1.5,
                                1.5);
    }
}

// ---- SavingBankDetailPage ----

SavingBankDetailPage::SavingBankDetailPage(SavingBankBean plan, bool isDialog, QWidget *parent)
    : QWidget(parent)
    , isDialog_(isDialog)
{
    setObjectName(QStringLiteral("SavingBankDetailPage"));
    // Archiving here keeps the page (it takes the new state as its own);
    // archived or deleted elsewhere, it closes.
    RecordPresenceWatch::attach(this,
                                {QStringLiteral("saving_bank"),
                                 QStringLiteral("savingId"),
                                 plan.savingId.value_or(0),
                                 {},
                                 {QStringLiteral("del")}});
    // Read before the plan is moved into the controller on the next line; after that the parameter
    // may no longer be used. Only type 1 has the extra tab of pending deposits.
    const int tabCount = plan.type == 1 ? 3 : 2;
    controller_ = new SavingBankDetailController(std::move(plan), this);
    tabController_ = new TabController(tabCount, 0, this);
    // The callbacks below can outlive the page, for instance while a dialog is open, so they hold
    // this guarded pointer, which becomes null when the page is destroyed.
    QPointer<SavingBankDetailPage> self(this);

    QVBoxLayout *column = DetailFrame::mountBare(this, nullptr);
    CustomCupertinoPageBar::Options bar;
    title_ = new QLabel;
    title_->setObjectName(QStringLiteral("savingDetailTitle"));
    title_->setAlignment(Qt::AlignCenter);
    QFont titleFont = title_->font();
    titleFont.setPixelSize(17);
    titleFont.setWeight(QFont::DemiBold);
    title_->setFont(titleFont);
    bar.middle = title_;
    bar.leading = new ZyBackButton([self] {
        if (self)
            zyPopRoute(self);
    });
    menuButton_ = new ZyIconButton(AppIcon::moreHoriz, [self] {
        if (self)
            self->openMenu();
    });
    menuButton_->setObjectName(QStringLiteral("savingDetailMenu"));
    menuButton_->setAccessibleName(translate(QStringLiteral("更多")));
    bar.trailing = menuButton_;
    CornerRadii top;
    top.topLeft = top.topRight = 8;
    bar.borderRadius = top;
    column->addWidget(new CustomCupertinoPageBar(bar));

    // As a dialog the head, the tabs and the records keep clear of the
    // dialog's rounded sides; as a page they run to the edges.
    const int side = isDialog_ ? 8 : 0;
    // The 80 pixels at the bottom let the last records scroll clear of the floating button, which
    // lies over the page 20 pixels from its lower edge.
    QVBoxLayout *rows = DetailFrame::addScrollingBody(column, QMargins(side, 0, side, 80));
    scroll_ = DetailFrame::scrollOf(rows);
    scroll_->setObjectName(QStringLiteral("savingDetailScroll"));
    head_ = new SavingPlanHead;
    rows->addWidget(head_);
    const QStringList texts = tabCount == 3
        ? QStringList {QStringLiteral("待存入"), QStringLiteral("已存入"), QStringLiteral("取出记录")}
        : QStringList {QStringLiteral("已存入"), QStringLiteral("取出记录")};
    // The tabs' colours are the theme's of the moment: built again on its change.
    const auto tabItems = [this, texts] {
        QList<TabItem> items;
        const QColor tint = ZyContextExtensions::tintColor(this);
        for (const QString &text : texts) {
            TabItem item;
            item.text = translate(text);
            item.selectedColor = tint;
            item.unselectedColor = ZyCard::themeAt(this).card;
            // The selected text lies on the tint itself, so it turns black once the tint is nearly
            // white. The floating button's icon uses the same limit of 0.9.
            item.selectedTextColor = tint.toHsl().lightnessF() > 0.9 ? QColor(Qt::black) : QColor(Qt::white);
            item.unselectedTextColor = ZyContextExtensions::color54(this);
            items.append(item);
        }
        return items;
    };
    tabs_ = new ColorfulTabBar(tabController_, tabItems());
    ThemeFollow::apply(
        tabs_, [this, tabItems] { tabs_->setTabs(tabItems()); }, QStringLiteral("tabs"));
    tabs_->setObjectName(QStringLiteral("savingDetailTabs"));
    // The tabs stay at the top while the records scroll under them.
    DetailFrame::addPinned(rows, tabs_);
    rows->addSpacing(8);
    records_ = new SavingRecordsView;
    records_->setOnTap([self](const SavingRecord &record) {
        if (self)
            self->tap(record);
    });
    rows->addWidget(records_);

    // One card serves all tabs when they have no records. It is built once here, and showRecords
    // sets its title and button text for the tab on show.
    auto *emptyBody = new QWidget;
    auto *emptyRows = new QVBoxLayout(emptyBody);
    emptyRows->setContentsMargins(0, 20, 0, 20);
    EmptyView::Options empty;
    empty.showTitle = false;
    empty.height = 160;
    emptyRows->addWidget(new EmptyView(empty));
    emptyTitle_ = new QLabel;
    emptyTitle_->setObjectName(QStringLiteral("savingDetailEmptyTitle"));
    emptyTitle_->setAlignment(Qt::AlignCenter);
    emptyRows->addWidget(emptyTitle_);
    emptyButtonText_ = new QLabel;
    ZyCupertinoButton::Options stadium;
    stadium.color = ZyContextExtensions::foregroundColor(this);
    stadium.borderRadius = CornerRadii::circular(22);
    stadium.padding = QMargins(50, 10, 50, 10);
    ThemeFollow::setColor(emptyButtonText_, QPalette::WindowText, ZyContextExtensions::blackOrWhiteOnForegroundColor);
    auto *emptyButton = new ZyCupertinoButton(
        emptyButtonText_,
        [self] {
            if (!self)
                return;
            // The kind is looked up at the click, because the same button stays while the tabs
            // change. On the withdrawals tab (kind 2) it starts a withdrawal, on the others a
            // deposit.
            const int kind = self->controller_->listKindOf(self->controller_->tabIndex.get());
            self->tap(SavingPlanRecords::addCell(kind == 2));
        },
        stadium);
    emptyButton->setObjectName(QStringLiteral("savingDetailEmptyButton"));
    emptyRows->addWidget(emptyButton, 0, Qt::AlignHCenter);
    ZyCard::Options emptyLook;
    // The card's own inset as a page, the column's as a dialog.
    emptyLook.margin = QMargins(8 - side, 0, 8 - side, 0);
    emptyCard_ = new ZyCard(emptyBody, emptyLook);
    rows->addWidget(emptyCard_);
    rows->addStretch(1);

    connect(records_, &SavingRecordsView::currentMoved, this, [self](QRect rect) {
        if (self)
            // The margin keeps the cell clear of the pinned tabs too.
            self->scroll_->ensureVisible(rect.center().x(), self->records_->y() + rect.center().y(), 0,
                                         rect.height() / 2 + 12 + self->tabs_->height());
    });

    // A first button, so that floating_ is not null when showRecords runs. As floatingLook_ is
    // still empty, showRecords replaces it the first time the button is to be seen.
    floating_ = new ZyFloatingActionButton(
        AppIcon::addCircleOutline,
        [self] {
            if (self)
                self->tap(SavingPlanRecords::addCell(!self->floatingAdds_));
        },
        {}, this);
    floating_->setObjectName(QStringLiteral("savingDetailFloating"));

    // The tab bar and the controller each keep an index. A switch in the bar goes to the
    // controller here; the listener below passes a change made in the controller back to the bar,
    // and its comparison stops the two from calling each other in turns.
    connect(tabController_, &TabController::indexChanged, this, [self] {
        if (self)
            self->controller_->tabIndex.set(self->tabController_->index());
    });
    controller_->bean.listen(this, [self](const SavingBankBean &) {
        if (self)
            self->showPlan();
    });
    controller_->tabIndex.listen(this, [self](int tab) {
        if (!self)
            return;
        if (self->tabController_->index() != tab)
            self->tabController_->setIndex(tab);
        self->showRecords();
    });
    controller_->viewType.listen(this, [self](int) {
        if (self)
            self->showRecords();
    });
    // Has to come last: it fills widgets that are all created above, and calls them without
    // checking for null.
    showPlan();
}

SavingBankDetailPage::~SavingBankDetailPage() = default;

// The id is unique to a stored plan. Without one, two plans with the same name and type get the
// same key, and renaming a plan changes it.
QString SavingBankDetailPage::pageKey(const SavingBankBean &plan)
{
    if (plan.savingId)
        return QStringLiteral("saving_bank_detail_") + QString::number(*plan.savingId);
    return QStringLiteral("saving_bank_detail_h")
        + QString::number(qHashMulti(0, plan.name, plan.type));
}

// The builder keeps its own copy of the plan, as it may run after the caller's reference has
// ended. The result is not awaited: a QCoro task starts at once and runs on after its Task object
// is gone.
void SavingBankDetailPage::open(QWidget *context, const SavingBankBean &plan)
{
    ResponsivePushPageBuilder builder = [plan](int, bool isDialog, std::function<void()>) -> QWidget * {
        return new SavingBankDetailPage(plan, isDialog);
    };
    QCoro::Task<std::optional<QVariant>> opening
        = ResponsiveLayoutPush::pushOrShowResult(context, std::move(builder), false, std::nullopt, std::nullopt);
    Q_UNUSED(opening);
}

// Runs for every change of the plan. The records are shown again too, because they are part of the
// plan.
void SavingBankDetailPage::showPlan()
{
    const SavingBankBean &plan = controller_->bean.get();
    title_->setText(plan.name);
    head_->setPlan(plan);
    showRecords();
}

// Shows the records of the current tab, or the empty card in their place, and settles which
// floating button fits. It runs after a change of plan, tab or view. The kind is 0 for pending
// deposits, 1 for deposits and 2 for withdrawals; it differs from the tab index because a plan
// with two tabs has no pending one.
void SavingBankDetailPage::showRecords()
{
    const int tab = controller_->tabIndex.get();
    const int kind = controller_->listKindOf(tab);
    const bool grid = controller_->viewType.get() == SavingBankDetailController::kGrid;
    const QList<SavingRecord> records = controller_->recordsOf(tab);
    // A check-in changes the plan's row, and with it every tab's lists: the
    // tab on show repaints only when what it shows changed.
    const std::optional<qint64> dateKind = controller_->bean.get().time;
    // The empty optional is tested first, so the members are read only once something has been
    // shown. The plan's time is compared as well, because the view is given the plan along with
    // the records and would otherwise miss a change of time alone.
    if (!shownRecords_ || shownRecords_->kind != kind || shownRecords_->grid != grid
        || shownRecords_->dateKind != dateKind || shownRecords_->records != records) {
        records_->setRecords(controller_->bean.get(), records, kind, grid);
        // Must be stored together with setRecords; if the two drift apart, a later change could be
        // taken for one already shown.
        shownRecords_ = ShownRecords {kind, grid, dateKind, records};
    }
    const bool empty = records.isEmpty();
    records_->setVisible(!empty);
    emptyCard_->setVisible(empty);
    // Both tables are indexed by kind, so their order is pending, deposits, withdrawals, and
    // listKindOf must stay within 0 to 2. The literals are UTF-8 bytes, which is why they pass
    // through fromUtf8.
    static const char *titles[] = {"没有待存入计划", "没有存入记录~", "没有取钱记录~"};
    static const char *buttons[] = {"自由存一笔", "存一笔", "取一笔"};
    emptyTitle_->setText(translate(QString::fromUtf8(titles[kind])));
    emptyButtonText_->setText(translate(QString::fromUtf8(buttons[kind])));
    // The grid's add cells stand in for the button, and so does the empty
    // card's own button.
    const bool show = !grid && !empty && kind != 0;
    floatingAdds_ = kind == 1;
    floating_->setVisible(show);
    const QColor iconColor
        = ZyContextExtensions::tintColor(this).toHsl().lightnessF() > 0.9 ? QColor(Qt::black) : QColor(Qt::white);
    // Made again only when its icon or colour changes, not for every check-in.
    const std::pair<bool, QRgb> look {floatingAdds_, iconColor.rgba()};
    // An empty floatingLook_ never equals a look, so the first visible button is always made anew.
    // While the button is hidden the look is kept, and coming back to the same kind of tab reuses
    // it.
    if (show && floatingLook_ == look) {
        floating_->show();
        placeFloating();
    } else if (show) {
        floatingLook_ = look;
        auto *fresh = new ZyFloatingActionButton(
            floatingAdds_ ? AppIcon::addCircleOutline : AppIcon::removeCircleOutline,
            [this] { tap(SavingPlanRecords::addCell(!floatingAdds_)); },
            ZyFloatingActionButton::Options {.iconColor = iconColor}, this);
        fresh->setObjectName(QStringLiteral("savingDetailFloating"));
        fresh->setAccessibleName(translate(floatingAdds_ ? QStringLiteral("存一笔") : QStringLiteral("取一笔")));
        // deleteLater keeps the old button alive until control returns to the event loop, so a
        // call that started in its own click handler does not destroy it halfway.
        floating_->deleteLater();
        floating_ = fresh;
        // A child added to a window that is already visible stays hidden until it is shown
        // explicitly.
        floating_->show();
        placeFloating();
    }
}

QString SavingBankDetailPage::emptyTitle() const
{
    return emptyCard_->isVisibleTo(this) ? emptyTitle_->text() + u'|' + emptyButtonText_->text() : QString();
}

// The button is in no layout, so it is placed by hand, 20 pixels from the right and bottom edges:
// a button of 56 by 56 on a page of 400 by 600 goes to x = 324, y = 524. raise() keeps it above
// the scrolling content.
void SavingBankDetailPage::placeFloating()
{
    if (!floating_)
        return;
    const QSize size = floating_->sizeHint();
    floating_->setGeometry(width() - size.width() - 20, height() - size.height() - 20, size.width(), size.height());
    floating_->raise();
}

// Needed because no layout moves the floating button when the page changes size.
void SavingBankDetailPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeFloating();
}

// The common way in for record cells and for the add buttons, which pass a made-up add cell in
// place of a stored record. The controller's task runs on without being awaited; its result
// arrives through the listeners.
void SavingBankDetailPage::tap(const SavingRecord &record)
{
    QCoro::Task<> task = controller_->onCardTap(this, record);
    Q_UNUSED(task);
}

// These texts are also the identifiers that runMenu and openMenu compare with, so they are
// returned untranslated, and a changed wording has to be changed in all three methods.
QStringList SavingBankDetailPage::menuTitles() const
{
    return {QStringLiteral("编辑"),
            controller_->bean.get().del.value_or(0) == 1 ? QStringLiteral("取消归档") : QStringLiteral("归档"),
            QStringLiteral("删除"), QStringLiteral("网格"), QStringLiteral("列表")};
}

// Runs the entry with the given untranslated title; an unknown title does nothing. Edit, archive
// and delete play the tap sound first, the two view entries do not.
void SavingBankDetailPage::runMenu(const QString &title)
{
    const auto sound = [] {
        QCoro::Task<> playing = SoundManager::instance().play();
        Q_UNUSED(playing);
    };
    if (title == QStringLiteral("编辑")) {
        sound();
        QCoro::Task<> task = controller_->onEditTap(this);
        Q_UNUSED(task);
    } else if (title == QStringLiteral("归档") || title == QStringLiteral("取消归档")) {
        sound();
        if (!ensureRecordPresent(this))
            return;
        controller_->onArchiveTap(!controller_->bean.get().del.has_value());
        // The del column is among those the watch looks at, so the watch takes the row's state
        // anew after the archive call. Without this the page would treat its own change as one
        // made elsewhere and close.
        if (RecordPresenceWatch *watch = RecordPresenceWatch::of(this))
            watch->retake();
    } else if (title == QStringLiteral("删除")) {
        sound();
        QCoro::Task<> task = controller_->onDeleteTap(this);
        Q_UNUSED(task);
    } else if (title == QStringLiteral("网格")) {
        controller_->viewType.set(SavingBankDetailController::kGrid);
    } else if (title == QStringLiteral("列表")) {
        controller_->viewType.set(SavingBankDetailController::kList);
    }
}

// Builds the menu from menuTitles and sends the chosen title to runMenu. The tick marks the
// current view, and the section label is placed before the grid entry because the two view entries
// start there.
void SavingBankDetailPage::openMenu()
{
    QPointer<SavingBankDetailPage> self(this);
    DetailFrame::Menu menu;
    menu.page = this;
    menu.anchor = menuButton_;
    menu.namePrefix = QStringLiteral("savingDetailMenu_");
    menu.entries = [self] {
        QList<DetailFrame::MenuEntry> entries;
        const int viewType = self->controller_->viewType.get();
        for (const QString &title : self->menuTitles()) {
            DetailFrame::MenuEntry entry {.title = title, .destructive = title == QStringLiteral("删除")};
            entry.ticked = (title == QStringLiteral("网格") && viewType == SavingBankDetailController::kGrid)
                || (title == QStringLiteral("列表") && viewType == SavingBankDetailController::kList);
            if (title == QStringLiteral("网格")) {
                auto *section = new QLabel(translate(QStringLiteral("视图")));
                section->setContentsMargins(16, 8, 16, 4);
                styleLabel(section, 12, QFont::Normal, ZyContextExtensions::color54(self));
                entry.before = section;
            }
            entries.append(entry);
        }
        return entries;
    };
    menu.run = [self](const QString &title) {
        if (self)
            self->runMenu(title);
    };
    DetailFrame::openMenu(menu);
}

// The keyboard's menu key opens the same menu as the title-bar button. Other keys go to QWidget,
// which passes on what it does not use to the parent.
void SavingBankDetailPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Menu) {
        openMenu();
        return;
    }
    QWidget::keyPressEvent(event);
}
