/*
 * Shows the saving plans and lets the user archive, restore, delete, reorder and add them. A
 * watched query hands the plan list to the manager page, which splits it into active plans and an
 * archived count and rebuilds the summary and cards from that; the archive page listens to its own
 * query. User actions write through SavingBankManager and leave the visible list to those
 * listeners. Display choices (amounts shown, text colour, background picture) live in the
 * key-value store or the synced profile, and each change is followed by a rebuild. The last part
 * builds the add dialog from templates and installs the openers that other screens call.
 */
#include "features/functions/saving_plan/saving_bank_manager_page.h"
#include "widgets/theme_follow.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/profile_sync.h"
#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/beans/side_ledger_computations.h"
#include "core/db/watched_query.h"
#include "core/managers/saving_bank_manager.h"
#include "core/managers/sound_manager.h"
#include "features/functions/home_card_params/home_card_one_param_page.h"
#include "features/functions/saving_plan/saving_bank_detail_page.h"
#include "features/functions/saving_plan/saving_bank_edit_page.h"
#include "features/functions/saving_plan/saving_plan_pictures.h"
#include "features/home/cards/card_hooks.h"
#include "features/home/more/overview_more.h"
#include "platform/key_value_store.h"
#include "widgets/app_icons.h"
#include "widgets/asset_picture.h"
#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/reorder_dialog.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/image_loader.h"
#include "widgets/number_animation.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/picker_image.h"
#include "widgets/popup_widget.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/sheet/color_picker_sheet.h"
#include "widgets/sheet/setting_sheet_rows.h"
#include "widgets/swipe_action_cell.h"
#include "widgets/zy_card.h"
#include "widgets/zy_gesture_detector.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_pop_route.h"
#include "widgets/zy_text_button.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QParallelAnimationGroup>
#include <QPointer>
#include <QScrollArea>
#include <QSequentialAnimationGroup>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace {

// Replaces amounts in both the cards and the summary while amounts are switched off, so the two
// look alike.
const QString kHiddenAmount = QStringLiteral("＊＊＊＊");

// Takes the colour by value, so the caller's colour keeps its own alpha.
QColor faint(QColor color, double opacity)
{
    color.setAlphaF(opacity);
    return color;
}

QFont pixelFont(QFont font, int pixels, int weight)
{
    font.setPixelSize(pixels);
    font.setWeight(QFont::Weight(weight));
    return font;
}

// Starts the sound without waiting for it. A QCoro task runs as soon as it is called, and dropping
// the task object does not cancel it.
void playSound()
{
    QCoro::Task<> playing = SoundManager::instance().play();
    Q_UNUSED(playing);
}

// A card the keyboard reaches: Enter opens it, the menu key its actions.
class PlanCell : public SwipeActionCell
{
public:
    // The base is initialised before open_, so it receives a copy of onTap and the member may then
    // take the argument by move. Swapping copy and move would leave the base or the keyboard path
    // with an empty function.
    PlanCell(QWidget *content, QList<SwipeCellAction> actions, std::function<void()> onTap)
        : SwipeActionCell(content, std::move(actions), onTap, Keys {0, -1})
        , open_(std::move(onTap))
    {
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    // Handles both Enter keys itself when there is a handler. The rest goes to the base class,
    // which must still see keys for the swipe actions to stay reachable.
    void keyPressEvent(QKeyEvent *event) override
    {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && open_) {
            open_();
            return;
        }
        SwipeActionCell::keyPressEvent(event);
    }

private:
    std::function<void()> open_;
};

// Evaluated at each paint instead of being cached, so a new picture appears after a plain
// update(). A web picture whose address is not https matches neither test and ends at the bundled
// asset.
ImageSource summarySource()
{
    const BackgroundPicture picture = DataCenter::instance().savingBankBg();
    // The server's profile names the web picture; only an https address is
    // fetched.
    if (picture.source == BackgroundPicture::Source::web && picture.location.startsWith(QLatin1String("https://")))
        return ImageSource {ImageSource::Kind::network, picture.location};
    if (picture.source == BackgroundPicture::Source::file)
        return ImageSource {ImageSource::Kind::file, picture.location};
    return ImageSource {ImageSource::Kind::asset, QStringLiteral("assets/images/saving_bank_bg.jpg")};
}

// The summary card's background: the chosen picture covering a 3:1 box.
class SummaryCard : public QWidget
{
public:
    SummaryCard()
    {
        setObjectName(QStringLiteral("savingSummaryCard"));
        SavingPlanPictures::repaintOnImages(this);
    }
    // Height follows width at 3:1, so a width of 600 gives 200, the same pair sizeHint returns.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width / 3; }
    QSize sizeHint() const override { return QSize(600, 200); }

protected:
    // The clip comes first so that both the fill and the picture get rounded corners. The flat
    // blue lies underneath and shows wherever the picture paints nothing.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        PageKit::clipToRounded(painter, QRectF(rect()), 8);
        painter.fillRect(rect(), QColor(0x5F, 0x88, 0xB8));
        ImageLoader::instance().paint(painter, rect(), summarySource(), ImageFit::cover);
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // Turns the ratio into a hard minimum, so a layout short of height cannot squash the card.
        // Only the height is changed, which leaves the width this is computed from alone.
        setMinimumHeight(width() / 3);
    }
};

} // namespace

// ---- SavingPlanCard ----

SavingPlanCard::SavingPlanCard(SavingBankBean plan, bool showAmount, bool archived, QWidget *parent)
    : QWidget(parent)
    , plan_(std::move(plan))
    , showAmount_(showAmount)
    , archived_(archived)
{
    // The constructor argument has been moved from by now, so the body reads plan_. A plan without
    // an id gets the suffix 0.
    setObjectName(QStringLiteral("savingPlanCard_") + QString::number(plan_.savingId.value_or(0)));
    setAccessibleName(plan_.name);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setCursor(Qt::PointingHandCursor);
    SavingPlanPictures::repaintOnImages(this);
}

// Tells whether the plan has a target worth showing: type 2 needs a positive intervalMoney, type 1
// at least one time, and absent values count as 0. The 12-month template (type 1, 12 times)
// qualifies; the free one (type 2, no money) does not. The end date, the target and the percentage
// on a card depend on it.
bool SavingPlanCard::isGoalPlan(const SavingBankBean &plan)
{
    return (plan.type == 2 && plan.intervalMoney.value_or(0) > 0) || (plan.type == 1 && plan.times.value_or(0) >= 1);
}

// precent() is a fraction, so 0.25 is passed on as 25. There is no cap here, unlike the progress
// bar: a plan at 1.2 reads 120% beside a full bar.
QString SavingPlanCard::percentText(const SavingBankBean &plan)
{
    return NumExtension::toStringAsFixedWithoutZero(plan.precent() * 100) + QStringLiteral("%");
}

// The card's money texts go through here, which is what makes hiding complete. The percentage does
// not pass through it and stays visible.
QString SavingPlanCard::amount(double value) const
{
    return showAmount_ ? NumExtension::numCurrencyWithCode(value) : kHiddenAmount;
}

// The end date is added for goal plans, and for archived plans whatever their type. Without a
// start date the first part is empty.
QString SavingPlanCard::dateLine() const
{
    QString line = plan_.startDate ? plan_.startDate->toString(QStringLiteral("yyyy.MM.dd")) : QString();
    if (archived_ || isGoalPlan(plan_))
        line += QStringLiteral(" ~ ") + plan_.endDateString();
    return line;
}

// Goal and archived plans name their target, and active ones add what remains or that the plan is
// full; other plans list money put in and taken out. paintEvent draws the full case itself in two
// colours, so a change of wording here has to be repeated there.
QString SavingPlanCard::bottomLine() const
{
    if (archived_ || isGoalPlan(plan_)) {
        QString line = translateArgs(QStringLiteral("目标 %s"), {amount(plan_.targetMoney())});
        if (!archived_)
            line += QStringLiteral("  ")
                + (plan_.remainMoney() > 0 ? translateArgs(QStringLiteral("剩余 %s"), {amount(plan_.remainMoney())})
                                           : translate(QStringLiteral("已存满")));
        return line;
    }
    return translateArgs(QStringLiteral("总存入 %s"), {amount(SavingPlans::recordMoney(plan_))}) + QStringLiteral("  ")
        + translateArgs(QStringLiteral("已取出 %s"), {amount(SavingPlans::withdrawMoney(plan_))});
}

// The height does not depend on the width. The 88 here, in sizeHint and in the picture's upper
// limit in paintEvent belong together.
int SavingPlanCard::heightForWidth(int) const
{
    return 88;
}

QSize SavingPlanCard::sizeHint() const
{
    return QSize(400, 88);
}

// Paints the whole card by hand, without child widgets: the picture at the left, then a column
// with name and amount, dates, progress bar and bottom line. Text widths are measured before
// anything on the first line is placed, because the name gets what the amount and the chip leave
// over.
void SavingPlanCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    // The picture is a square between 80 and 88, centred vertically. A card 120 high gives a side
    // of 88 starting at 16; one only 70 high keeps 80 and overhangs by 5 at the top and bottom.
    const double side = std::max(80.0, std::min(box.height(), 88.0));
    const QRectF pictureBox(0, (box.height() - side) / 2, side, side);
    // Icons and plans without a picture are drawn at 60 by 60 around the centre, 14 to 74 in an 88
    // square. Other pictures fill the square.
    if (SavingPlans::isAssetIcon(plan_) || !plan_.image)
        SavingPlanPictures::paintPlanImage(painter, QRectF(pictureBox.center() - QPointF(30, 30), QSizeF(60, 60)), plan_);
    else
        SavingPlanPictures::paintPlanImage(painter, pictureBox, plan_, 8);
    // Leaves 8 beside the picture and 12 at the card's right edge. A card 400 by 88 with an 88
    // picture gives a column from 96 to 388, 292 wide, running from 10 to 78 vertically.
    const QRectF right(pictureBox.right() + 8, 10, box.width() - pictureBox.right() - 20, box.height() - 20);

    const QString money = amount(plan_.savedMoney());
    QFont moneyFont = pixelFont(AppTheme::instance().numberStyle(), showAmount_ ? 16 : 12, QFont::Bold);
    // Measured in the font it is drawn with, plus 2 pixels of slack. The hidden text uses a
    // smaller size, so the font must be chosen before measuring.
    const int moneyWidth = QFontMetrics(moneyFont).horizontalAdvance(money) + 2;
    painter.setFont(moneyFont);
    painter.setPen(ZyContextExtensions::color87(this));
    painter.drawText(QRectF(right.right() - moneyWidth, right.top(), moneyWidth, 22), Qt::AlignRight | Qt::AlignVCenter,
                     money);

    const QString chip = translate(plan_.type == 1 ? QStringLiteral("定额存钱") : QStringLiteral("自由存钱"));
    const QFont chipFont = pixelFont(font(), 10, QFont::Normal);
    const int chipWidth = QFontMetrics(chipFont).horizontalAdvance(chip) + 8;
    const QFont nameFont = pixelFont(font(), 14, QFont::DemiBold);
    // The 12 is two gaps of 6, around the name. With a column of 292, an amount of 90 and a chip
    // of 48, the name gets 142.
    const double nameRoom = right.width() - moneyWidth - chipWidth - 12;
    // A long amount can make the room tiny or negative, so the name is elided to no less than 20
    // pixels.
    const QString name = QFontMetrics(nameFont).elidedText(plan_.name, Qt::ElideRight, int(std::max(20.0, nameRoom)));
    const int nameWidth = QFontMetrics(nameFont).horizontalAdvance(name);
    // An archived card puts the name first and the chip 6 pixels after it; an active card puts the
    // chip first. nameWidth is taken from the elided text, so the chip follows what is really
    // drawn.
    const double chipX = archived_ ? right.left() + nameWidth + 6 : right.left();
    const double nameX = archived_ ? right.left() : right.left() + chipWidth + 6;
    painter.setPen(Qt::NoPen);
    painter.setBrush(faint(ZyContextExtensions::tintColor(this), 0.4));
    painter.drawRoundedRect(QRectF(chipX, right.top() + 3, chipWidth, 16), 4, 4);
    painter.setPen(Qt::white);
    painter.setFont(chipFont);
    painter.drawText(QRectF(chipX, right.top() + 3, chipWidth, 16), Qt::AlignCenter, chip);
    painter.setPen(ZyContextExtensions::color87(this));
    painter.setFont(nameFont);
    painter.drawText(QRectF(nameX, right.top(), nameRoom + chipWidth, 22), Qt::AlignLeft | Qt::AlignVCenter, name);

    painter.setPen(ZyContextExtensions::color54(this));
    painter.setFont(pixelFont(font(), 10, QFont::Normal));
    painter.drawText(QRectF(right.left(), right.top() + 24, right.width(), 16), Qt::AlignLeft | Qt::AlignVCenter,
                     dateLine());

    const QRectF track(right.left(), right.top() + 46, right.width(), 3);
    painter.setPen(Qt::NoPen);
    painter.setBrush(faint(QColor(0x9E, 0x9E, 0x9E), 0.25));
    painter.drawRoundedRect(track, 1.5, 1.5);
    painter.setBrush(ZyContextExtensions::tintColor(this));
    // The fraction is capped at 1, so a plan saved beyond its target fills the track and does not
    // run past it.
    painter.drawRoundedRect(QRectF(track.topLeft(), QSizeF(track.width() * std::min(plan_.precent(), 1.0), 3)), 1.5,
                            1.5);

    const QRectF bottom(right.left(), right.bottom() - 16, right.width(), 16);
    painter.setFont(pixelFont(font(), 10, QFont::Normal));
    const QString line = bottomLine();
    // The opposite of the "remains" test in bottomLine, limited to active goal plans, so both
    // places agree on which plans are full.
    const bool full = !archived_ && isGoalPlan(plan_) && plan_.remainMoney() <= 0;
    // One drawText call has one pen, so the two colours need two calls. The second starts where
    // the first text ends, measured with painter.font(), and therefore the font has to be set
    // before this branch.
    if (full) {
        const QString target = translateArgs(QStringLiteral("目标 %s"), {amount(plan_.targetMoney())}) + QStringLiteral("  ");
        painter.setPen(ZyContextExtensions::color54(this));
        painter.drawText(bottom, Qt::AlignLeft | Qt::AlignVCenter, target);
        painter.setPen(AppTheme::googleGreen());
        painter.drawText(bottom.adjusted(QFontMetrics(painter.font()).horizontalAdvance(target), 0, 0, 0),
                         Qt::AlignLeft | Qt::AlignVCenter, translate(QStringLiteral("已存满")));
    } else {
        painter.setPen(ZyContextExtensions::color54(this));
        painter.drawText(bottom, Qt::AlignLeft | Qt::AlignVCenter, line);
    }
    if (archived_ || isGoalPlan(plan_)) {
        painter.setPen(ZyContextExtensions::color54(this));
        painter.setFont(pixelFont(font(), 10, QFont::Bold));
        painter.drawText(bottom, Qt::AlignRight | Qt::AlignVCenter, percentText(plan_));
    }
}

// Opens the plan on a left release that is still inside the card; pressing and then dragging off
// cancels. Other releases go to the base class.
void SavingPlanCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        SavingBankDetailPage::open(this, plan_);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void SavingPlanCard::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        SavingBankDetailPage::open(this, plan_);
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- SavingBankManagerpage ----

SavingBankManagerpage::SavingBankManagerpage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SavingBankManagerpage"));
    const KeyValueStore &store = KeyValueStore::instance();
    const QString showKey = QString::fromLatin1(kShowAmountKey);
    // Amounts are visible unless a stored false says otherwise. The order of the tests matters:
    // the value is read only when the store is open and holds the key.
    showAmount_ = !store.isOpen() || !store.hasData(showKey) || store.readBool(showKey);
    // The callbacks below hold this guarded pointer and test it, since a tap or a delivery can
    // arrive after the page is gone.
    QPointer<SavingBankManagerpage> self(this);

    auto *column = bareColumn(this);
    CustomCupertinoPageBar::Options bar;
    bar.title = translate(QStringLiteral("存钱计划"));
    auto *add = new ZyIconButton(AppIcon::addCircle, [self] {
        if (self)
            showAddSavingBank(self);
    });
    add->setObjectName(QStringLiteral("savingAddButton"));
    add->setAccessibleName(translate(QStringLiteral("添加存钱计划")));
    bar.trailing = add;
    column->addWidget(new CustomCupertinoPageBar(bar));

    // Everything below the page bar sits in this one widget, which becomes the scroll area's
    // content; the bar itself stays in place while scrolling.
    auto *body = new QWidget;
    auto *rows = new QVBoxLayout(body);
    rows->setContentsMargins(8, 8, 8, 80);
    rows->setSpacing(0);

    summary_ = new SummaryCard;
    auto *summaryRows = new QVBoxLayout(summary_);
    summaryRows->setContentsMargins(16, 14, 12, 14);
    auto *topLine = new QHBoxLayout;
    auto *totalBlock = new QWidget;
    auto *totalRows = new QVBoxLayout(totalBlock);
    totalRows->setContentsMargins(0, 0, 0, 0);
    totalRows->setSpacing(4);
    auto *titleLine = new QHBoxLayout;
    totalTitle_ = new QLabel(translate(QStringLiteral("累计存入")));
    titleLine->addWidget(totalTitle_);
    eye_ = new QLabel;
    titleLine->addWidget(eye_);
    titleLine->addStretch(1);
    totalRows->addLayout(titleLine);
    TextStyleData totalStyle;
    totalStyle.size = 22;
    totalStyle.weight = 700;
    // Starts at 0 and takes its real value in rebuild. Later changes of the total run through the
    // same widget.
    total_ = new NumberAnimation(std::chrono::milliseconds(500), totalStyle, 0);
    ThemeFollow::useNumberFont(total_);
    total_->setObjectName(QStringLiteral("savingSummaryTotal"));
    totalRows->addWidget(total_);
    // Shares the column with total_. rebuild shows exactly one of the two.
    hidden_ = new QLabel(kHiddenAmount);
    hidden_->setObjectName(QStringLiteral("savingSummaryHidden"));
    totalRows->addWidget(hidden_);
    // Wraps the whole block, so the title, the eye and the amount all act as the switch. The state
    // is read at the time of the tap, not captured here.
    auto *toggle = new ZyGestureDetector(totalBlock, [self] {
        if (self)
            self->setShowAmount(!self->showAmount_);
    });
    toggle->setObjectName(QStringLiteral("savingSummaryToggle"));
    toggle->setFocusPolicy(Qt::StrongFocus);
    toggle->setAccessibleName(translate(QStringLiteral("累计存入")));
    topLine->addWidget(toggle, 0, Qt::AlignTop);
    topLine->addStretch(1);
    ZyIconButtonOptions moreLook;
    moreLook.color = Qt::white;
    moreLook.radius = 16;
    more_ = new ZyIconButton(
        AppIcon::moreHoriz,
        [self] {
            if (self)
                self->openMoreMenu();
        },
        moreLook);
    more_->setObjectName(QStringLiteral("savingSummaryMore"));
    more_->setAccessibleName(translate(QStringLiteral("更多")));
    // An alpha of 31 out of 255 is about 12 percent black, which sets the white icon apart from
    // the picture behind it. The radius matches moreLook.
    more_->setStyleSheet(QStringLiteral("background: rgba(0,0,0,31); border-radius: 16px;"));
    topLine->addWidget(more_, 0, Qt::AlignTop);
    summaryRows->addLayout(topLine);
    summaryRows->addStretch(1);
    targetLine_ = new QLabel;
    targetLine_->setObjectName(QStringLiteral("savingSummaryTarget"));
    summaryRows->addWidget(targetLine_);
    rows->addWidget(summary_);

    auto *header = new QWidget;
    header->setFixedHeight(40);
    auto *headerLine = new QHBoxLayout(header);
    headerLine->setContentsMargins(4, 0, 4, 0);
    section_ = new QLabel(translate(QStringLiteral("我的存钱计划")));
    section_->setFont(pixelFont(section_->font(), 12, QFont::DemiBold));
    headerLine->addWidget(section_);
    headerLine->addStretch(1);
    // The u tag makes the label parse its text as rich text, so the translation is escaped; an
    // ampersand or angle bracket in it would otherwise be read as markup.
    auto *archiveText = new QLabel(QStringLiteral("<u>") + translate(QStringLiteral("已归档计划")).toHtmlEscaped()
                                   + QStringLiteral("</u>"));
    archiveText->setFont(pixelFont(archiveText->font(), 12, QFont::Normal));
    auto *archive = new ZyGestureDetector(archiveText, [self] {
        if (!self)
            return;
        ResponsivePushPageBuilder builder = [](int, bool, std::function<void()>) -> QWidget * {
            return new SavingBankArchivePage;
        };
        // The returned task is dropped because nothing is done with the page's result; the opening
        // carries on without it.
        QCoro::Task<std::optional<QVariant>> opening
            = ResponsiveLayoutPush::pushOrShowResult(self, std::move(builder), false, std::nullopt, std::nullopt);
        Q_UNUSED(opening);
    });
    archive->setObjectName(QStringLiteral("savingArchiveButton"));
    archive->setFocusPolicy(Qt::StrongFocus);
    archive->setAccessibleName(translate(QStringLiteral("已归档计划")));
    // Kept so that rebuild can hide the link while nothing is archived.
    archiveButton_ = archive;
    headerLine->addWidget(archive);
    rows->addWidget(header);

    EmptyView::Options emptyOptions;
    emptyOptions.title = translate(QStringLiteral("没有存钱计划"));
    emptyOptions.height = 300;
    empty_ = new ZyCard(new EmptyView(emptyOptions));
    empty_->setObjectName(QStringLiteral("savingEmptyView"));
    rows->addWidget(empty_);
    // Holds nothing but plan cells, which lets rebuild delete its direct children without sorting
    // out what else lives there. Its width also decides between list and grid.
    cardsBox_ = new QWidget;
    cardsColumn_ = new QVBoxLayout(cardsBox_);
    cardsColumn_->setContentsMargins(0, 0, 0, 0);
    cardsColumn_->setSpacing(0);
    rows->addWidget(cardsBox_);
    rows->addStretch(1);

    scroll_ = SettingSheetRows::scrollArea();
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that is always there keeps the content width the same whether or not the cards
    // overflow. The summary height and the grid depend on that width.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll_->setWidget(body);
    // Has to come after setWidget, because QScrollArea switches autoFillBackground on for the
    // widget it receives.
    body->setAutoFillBackground(false);
    column->addWidget(scroll_, 1);

    // A failure to open the query is logged and the page still opens, with an empty list.
    try {
        all_ = SavingBankManager::instance().all();
        all_->listen(this, [self](const QList<SavingBankBean> &plans) {
            if (self)
                self->showPlans(plans);
        });
    } catch (const std::exception &error) {
        logError(QStringLiteral("saving plans"), error);
    }
    // The labels have no final text, colour or visibility until a rebuild has run, so one is done
    // now with no plans. That also leaves a complete page when the query failed.
    showPlans({});
}

SavingBankManagerpage::~SavingBankManagerpage() = default;

// With the store closed the choice lasts as long as this page. The rebuild is needed because each
// card was given its own copy of the flag when it was made.
void SavingBankManagerpage::setShowAmount(bool show)
{
    showAmount_ = show;
    KeyValueStore &store = KeyValueStore::instance();
    if (store.isOpen())
        store.write(QString::fromLatin1(kShowAmountKey), show);
    rebuild();
}

// Runs over active_, so archived plans do not count; the same holds for the target and the
// remainder.
double SavingBankManagerpage::totalSaved() const
{
    double sum = 0;
    for (const SavingBankBean &plan : active_)
        sum += plan.savedMoney();
    return sum;
}

double SavingBankManagerpage::totalTarget() const
{
    double sum = 0;
    for (const SavingBankBean &plan : active_)
        sum += plan.targetMoney();
    return sum;
}

// Plans filled beyond their target are left out instead of being subtracted: remainders of 300 and
// -50 give 300, not 250. The result can therefore differ from target minus saved.
double SavingBankManagerpage::totalRemain() const
{
    double sum = 0;
    for (const SavingBankBean &plan : active_)
        if (plan.remainMoney() > 0)
            sum += plan.remainMoney();
    return sum;
}

// Asked for on each rebuild and not stored in the page, so a change of the setting needs nothing
// more than a rebuild.
QColor SavingBankManagerpage::textColor() const
{
    return DataCenter::instance().savingBankColor();
}

// Replaces the page's whole state with the delivered list. A plan counts as archived as soon as
// del holds a value; such plans are only counted, for the archive link. The cards are then built
// anew.
void SavingBankManagerpage::showPlans(const QList<SavingBankBean> &plans)
{
    active_.clear();
    archived_ = 0;
    for (const SavingBankBean &plan : plans) {
        if (plan.del)
            ++archived_;
        else
            active_.append(plan);
    }
    // Plans never reordered have no place yet and lead the list.
    std::stable_sort(active_.begin(), active_.end(), [](const SavingBankBean &a, const SavingBankBean &b) {
        // Compares only whether a place exists, not the places themselves. Plans that have one
        // keep the order the query delivered, which the stable sort preserves: places 1, none, 2
        // become none, 1, 2.
        return a.sort.has_value() < b.sort.has_value();
    });
    rebuild();
}

// Measures the box that holds the cards, not the page, so margins and the scroll bar are already
// taken off.
bool SavingBankManagerpage::wraps() const
{
    return cardsBox_->width() >= kWrapWidth;
}

void SavingBankManagerpage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Deferred to the next turn of the event loop, when the nested layouts have given cardsBox_
    // its new width. The rebuild runs only when the mode flips, since it remakes all cells.
    // Passing this as context drops the call if the page is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (wraps() != wraps_)
            rebuild();
    });
}

// Gives the summary as it reads at rest: the total is computed afresh, because the animated number
// may still be on its way to its value.
QStringList SavingBankManagerpage::summaryTexts() const
{
    QStringList texts {totalTitle_->text()};
    texts.append(showAmount_ ? NumExtension::numCurrencyWithCode(totalSaved()) : kHiddenAmount);
    texts.append(targetLine_->text());
    return texts;
}

// Lists the untranslated action names without looking at the card, as all cards of a list have the
// same ones. Keep it in step with the actions rebuild creates, including the rule that sorting
// needs two plans.
QStringList SavingBankManagerpage::actionsOf(const SavingPlanCard *) const
{
    QStringList actions {QStringLiteral("删除"), QStringLiteral("归档")};
    if (active_.size() >= 2)
        actions.append(QStringLiteral("排序"));
    return actions;
}

// Searches at any depth, since each card sits inside a frame and a cell. Right after a rebuild,
// cards waiting for deleteLater can still be among the results.
QList<SavingPlanCard *> SavingBankManagerpage::cards() const
{
    return cardsBox_->findChildren<SavingPlanCard *>();
}

void SavingBankManagerpage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The rows were built before the page had its size; lay them out now,
    // parents first, so the first frame shown is not the unsized one.
    for (QWidget *child : findChildren<QWidget *>())
        if (QLayout *rows = child->layout())
            rows->activate();
}

void SavingBankManagerpage::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The colours set in rebuild and the eye's pixmap do not follow a theme change by themselves.
    // The work is deferred so that the widgets are not replaced while the change is still being
    // delivered.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        QTimer::singleShot(0, this, [this] { rebuild(); });
}

// Brings the summary and the cards in line with active_, archived_, showAmount_ and the current
// colours. It does not patch anything: all cells are thrown away and made again, so no pointer to
// a card may be kept across a call without a guard.
void SavingBankManagerpage::rebuild()
{
    ThemeFollow::setColor(section_, QPalette::WindowText, ZyContextExtensions::color54);
    const QColor ink = textColor();
    // Starts from the label's own font and palette and replaces just size, weight and text colour,
    // leaving the other roles as they were.
    const auto paint = [&](QLabel *label, int size, int weight) {
        label->setFont(pixelFont(label->font(), size, weight));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, ink);
        label->setPalette(palette);
    };
    paint(totalTitle_, 13, QFont::Normal);
    paint(hidden_, 16, QFont::Bold);
    paint(targetLine_, 12, QFont::DemiBold);
    // The device pixel ratio is passed so the 16-point icon can be rendered for the screen's real
    // resolution.
    eye_->setPixmap(AppIcons::pixmap(showAmount_ ? AppIcon::visibility : AppIcon::visibilityOff, 16, faint(ink, 0.7),
                                     devicePixelRatioF()));
    TextStyleData style;
    style.size = 22;
    style.weight = 700;
    style.color = ink;
    total_->setStyle(style);
    // The value is set even while the number is hidden, so showing amounts again finds the current
    // total there.
    total_->setValue(totalSaved());
    total_->setVisible(showAmount_);
    hidden_->setVisible(!showAmount_);
    const auto money = [&](double value) { return showAmount_ ? NumExtension::numCurrencyWithCode(value) : kHiddenAmount; };
    // The remainder joins the line only when something is left to save. When amounts are hidden,
    // both figures are masked but the line keeps its form.
    QString target = translateArgs(QStringLiteral("总目标 %s"), {money(totalTarget())});
    if (totalRemain() > 0)
        target += QStringLiteral("    ") + translateArgs(QStringLiteral("剩余 %s"), {money(totalRemain())});
    targetLine_->setText(target);
    summary_->update();
    archiveButton_->setVisible(archived_ > 0);
    empty_->setVisible(active_.isEmpty());

    // A grid of cards is an item of its own here: deleting it leaves its
    // cards, which go with the box's children below.
    PageKit::clearLayout(cardsColumn_);
    // Direct children suffice, as cards and frames go with their cell. deleteLater lets a handler
    // still running in one of these cells return before the cell is destroyed.
    for (QWidget *child : cardsBox_->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        child->deleteLater();
    // Remembers the mode these cells are laid out in; resizeEvent compares against it.
    wraps_ = wraps();
    QPointer<SavingBankManagerpage> self(this);
    QList<QWidget *> cells;
    // as_const keeps the loop from detaching the implicitly shared list, which would copy every
    // plan.
    for (const SavingBankBean &plan : std::as_const(active_)) {
        auto *card = new SavingPlanCard(plan, showAmount_, false);
        ZyCard::Options look;
        look.margin = QMargins(0, 0, 0, 8);
        look.padding = QMargins(0, 0, 8, 0);
        auto *frame = new ZyCard(card, look);
        QList<SwipeCellAction> actions;
        SwipeCellAction remove;
        remove.icon = AppIcon::deleteIcon;
        remove.color = AppTheme::googleRed();
        remove.label = translate(QStringLiteral("删除"));
        // Holds its own copy of the plan, because active_ may have been replaced by the time the
        // button is pressed.
        remove.onPress = [self, plan] {
            if (self) {
                QCoro::Task<> task = self->deletePlan(plan);
                Q_UNUSED(task);
            }
        };
        actions.append(remove);
        SwipeCellAction archive;
        archive.icon = AppIcon::lock;
        archive.color = QColor(0xFF2196F3);
        archive.label = translate(QStringLiteral("归档"));
        archive.onPress = [self, plan] {
            if (self)
                self->archivePlan(plan);
        };
        actions.append(archive);
        // Sorting makes no sense for a single plan, so the action appears from two on.
        if (active_.size() >= 2) {
            SwipeCellAction reorder;
            reorder.icon = AppIcon::sort;
            reorder.color = QColor(0xFF607D8B);
            reorder.label = translate(QStringLiteral("排序"));
            reorder.onPress = [self] {
                if (self) {
                    QCoro::Task<> task = self->reorderPlans();
                    Q_UNUSED(task);
                }
            };
            actions.append(reorder);
        }
        // Guards the card itself, not the page: the plan is read from the card when the cell is
        // tapped.
        QPointer<SavingPlanCard> opened(card);
        auto *cell = new PlanCell(frame, actions, [opened] {
            if (opened)
                SavingBankDetailPage::open(opened, opened->plan());
        });
        cell->setObjectName(QStringLiteral("savingPlanCell_") + QString::number(plan.savingId.value_or(0)));
        cell->setAccessibleName(plan.name);
        cells.append(cell);
    }
    if (!wraps_) {
        for (QWidget *cell : cells)
            cardsColumn_->addWidget(cell);
        return;
    }
    // A cell is at most 460 wide with a gap of 10, hence 470 per column; adding 10 makes up for
    // the last column having no gap. A width of 930 gives 940 / 470 = 2 columns, 929 gives 1. The
    // lower bound of 1 also keeps the divisions below from dividing by zero.
    const int perRow = std::max(1, (cardsBox_->width() + 10) / 470);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(2);
    for (int i = 0; i < cells.size(); ++i) {
        cells[i]->setMaximumWidth(460);
        // Fills row by row: with two columns, the cell at index 3 goes to row 1, column 1.
        grid->addWidget(cells[i], i / perRow, i % perRow, Qt::AlignLeft | Qt::AlignTop);
    }
    // Equal stretch shares spare width evenly between the columns, while the cells stay at the
    // left of theirs.
    for (int c = 0; c < perRow; ++c)
        grid->setColumnStretch(c, 1);
    // The grid was made without a parent. Adding it here also gives its cells cardsBox_ as their
    // parent, and by that the next rebuild finds and deletes them.
    cardsColumn_->addLayout(grid);
}

// The plan is taken by value, since a coroutine's reference argument could dangle once it
// suspends. After the dialog no member of the page is used, so the deletion works even if the page
// has closed; code added there that touches the page needs a guard.
QCoro::Task<> SavingBankManagerpage::deletePlan(SavingBankBean plan)
{
    playSound();
    const std::optional<bool> confirmed
        = co_await showAlertDialog(translate(QStringLiteral("删除")), translate(QStringLiteral("确定要删除该存钱计划吗？")));
    // A dialog closed without an answer counts as no.
    if (!confirmed.value_or(false))
        co_return;
    try {
        // The row goes; its check-ins' bills stay in the ledger.
        SavingBankManager::instance().remove(plan);
    } catch (const std::exception &error) {
        logError(QStringLiteral("saving plan delete"), error);
    }
}

// Archiving is an ordinary update that sets del on a copy. The page is not changed here; the plan
// leaves the list when the listener delivers the new state. The toast follows only a successful
// write, as the catch returns early.
void SavingBankManagerpage::archivePlan(SavingBankBean plan)
{
    playSound();
    plan.del = 1;
    try {
        SavingBankManager::instance().update(plan);
    } catch (const std::exception &error) {
        logError(QStringLiteral("saving plan archive"), error);
        return;
    }
    showToast(translate(QStringLiteral("已归档")));
}

// Stores the order chosen in the dialog. As the whole active list is numbered, every plan in it
// has a place afterwards; a plan added later without one leads the list until the next sorting.
QCoro::Task<> SavingBankManagerpage::reorderPlans()
{
    playSound();
    // Copied into the row builder, so that the builder does not depend on the page.
    const bool showAmount = showAmount_;
    const std::optional<QList<SavingBankBean>> ordered = co_await ReorderDialog<SavingBankBean>::show(
        this, active_, [showAmount](QWidget *, const SavingBankBean &plan, int) -> QWidget * {
            return new SavingPlanCard(plan, showAmount, false);
        });
    // No list means the dialog was left without a new order, and nothing is written.
    if (!ordered)
        co_return;
    QList<SavingBankBean> plans = *ordered;
    for (int i = 0; i < plans.size(); ++i)
        plans[i].sort = i;
    try {
        SavingBankManager::instance().updates(plans);
    } catch (const std::exception &error) {
        logError(QStringLiteral("saving plan reorder"), error);
    }
}

// Shows the two-entry menu at the "more" button. The entries close the popup themselves and then
// start the picture or the colour dialog.
void SavingBankManagerpage::openMoreMenu()
{
    QPointer<SavingBankManagerpage> self(this);
    // The closed callback captures this holder, so the popup stays alive after this method
    // returns. That is a reference cycle, which the reset in the callback breaks. The reset waits
    // one turn of the event loop, because resetting at once would destroy the popup while its own
    // callback is running.
    auto popup = std::make_shared<std::unique_ptr<PopupWidget>>();
    *popup = std::make_unique<PopupWidget>(this, QSizeF(120, 101), [self](QWidget *, std::function<void()> dismiss) -> QWidget * {
        auto *menu = new QWidget;
        auto *lines = new QVBoxLayout(menu);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(0);
        // Captures by reference, so it may be used only while the builder runs. The tap handler
        // inside it outlives the builder and therefore copies what it needs.
        const auto entry = [&](const QString &text, AppIcon icon, const QString &key, bool picture) {
            auto *row = new QWidget;
            // Two rows of 50 fit into the popup's height of 101.
            row->setFixedHeight(50);
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(14, 0, 14, 0);
            line->addWidget(new QLabel(translate(text)));
            line->addStretch(1);
            auto *glyph = new QLabel;
            glyph->setPixmap(AppIcons::pixmap(icon, 20, ZyContextExtensions::color87(row)));
            line->addWidget(glyph);
            auto *tap = new ZyGestureDetector(row, [self, dismiss, picture] {
                // The popup is closed first, so it is not left lying under the dialog that
                // follows, and also when the page is gone.
                dismiss();
                if (!self)
                    return;
                QCoro::Task<> task = picture ? self->onPictureTap() : self->onColorTap();
                Q_UNUSED(task);
            });
            tap->setObjectName(key);
            tap->setFocusPolicy(Qt::StrongFocus);
            tap->setAccessibleName(translate(text));
            lines->addWidget(tap);
        };
        entry(QStringLiteral("背景图"), AppIcon::image, QStringLiteral("savingMenuPicture"), true);
        entry(QStringLiteral("文字颜色"), AppIcon::palette, QStringLiteral("savingMenuColor"), false);
        return menu;
    });
    (*popup)->setOnClosed([popup] { QTimer::singleShot(0, [popup] { popup->reset(); }); });
    (*popup)->show(more_);
}

// Offers the summary's text colour. The reset callback deletes the stored colour even if the page
// has been closed meanwhile; a chosen colour is stored only while the page still exists.
QCoro::Task<> SavingBankManagerpage::onColorTap()
{
    QPointer<SavingBankManagerpage> self(this);
    const std::optional<QColor> color = co_await ColorPickerSheet::show(
        this, textColor(),
        [self] {
            KeyValueStore::instance().remove(QString::fromLatin1(kColorKey));
            if (self)
                self->rebuild();
        },
        false, true);
    // After the wait the page may be gone, so from here on it is reached through self.
    if (!self || !color)
        co_return;
    // Stored as 64 bits because an opaque ARGB value does not fit a signed 32-bit number: opaque
    // white is 4294967295.
    KeyValueStore::instance().write(QString::fromLatin1(kColorKey), qint64(color->rgba()));
    self->rebuild();
}

// Goes back to the default background. Both sources are cleared, the locally stored picture and
// the one in the profile, since either could otherwise still supply a picture.
void SavingBankManagerpage::resetPicture()
{
    DataCenter &center = DataCenter::instance();
    KeyValueStore::instance().remove(QString::fromLatin1(kPhotoKey));
    // This is a copy; changes take effect only with the set call below.
    ProfileBean profile = center.profile().get();
    // Has to precede the reset, which would lose the address that is to be released.
    SavingPlanPictures::release(profile.ext_setting.savingBg);
    profile.ext_setting.savingBg.reset();
    center.profile().set(profile);
    // Not awaited, so the page is redrawn at once and does not wait for the sync.
    QCoro::Task<bool> syncing = center.profileSync().syncProfile(false);
    Q_UNUSED(syncing);
    ImageLoader::instance().clear();
    rebuild();
}

// Picks a picture, has it stored and enters its address in the profile. The page can close during
// any wait, so self is tested after each one. The old picture is given up only after a usable new
// address exists; a cancel or failed upload leaves the background as it was.
QCoro::Task<> SavingBankManagerpage::onPictureTap()
{
    QPointer<SavingBankManagerpage> self(this);
    PickerImageOptions options;
    options.cropAspectRatio = 2.0;
    options.onResetCallback = [self] {
        if (self)
            self->resetPicture();
    };
    const std::optional<QString> picked = co_await pickerImage(this, std::move(options));
    if (!self || !picked || picked->isEmpty())
        co_return;
    const std::optional<QString> url
        = co_await SavingPlanPictures::storeable(*picked, QSizeF(900, 300), QStringLiteral("savingBg"));
    if (!self || !url)
        co_return;
    // summarySource fetches https addresses only, so any other result would never be displayed; it
    // is reported as a failed upload.
    if (!url->startsWith(QLatin1String("https://"))) {
        showToast(translate(QStringLiteral("图片上传失败")));
        co_return;
    }
    DataCenter &center = DataCenter::instance();
    KeyValueStore::instance().remove(QString::fromLatin1(kPhotoKey));
    ProfileBean profile = center.profile().get();
    // The old address must be handed over before the next line overwrites it.
    SavingPlanPictures::release(profile.ext_setting.savingBg);
    profile.ext_setting.savingBg = *url;
    center.profile().set(profile);
    co_await center.profileSync().syncProfile(false);
    if (self)
        self->rebuild();
}

// ---- SavingBankArchivePage ----

SavingBankArchivePage::SavingBankArchivePage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SavingBankArchivePage"));
    QPointer<SavingBankArchivePage> self(this);
    auto *column = bareColumn(this);
    CustomCupertinoPageBar::Options bar;
    bar.title = translate(QStringLiteral("已归档存钱计划"));
    bar.leading = new ZyBackButton([self] {
        if (self)
            zyPopRoute(self);
    });
    column->addWidget(new CustomCupertinoPageBar(bar));
    EmptyView::Options emptyOptions;
    emptyOptions.title = translate(QStringLiteral("没有归档的存钱计划了~"));
    empty_ = new EmptyView(emptyOptions);
    empty_->setObjectName(QStringLiteral("savingArchiveEmpty"));
    // The empty view and the scroll area both claim the free height. showPlans keeps one of them
    // hidden, so the visible one gets all of it.
    column->addWidget(empty_, 1);
    auto *body = new QWidget;
    rows_ = new QVBoxLayout(body);
    rows_->setContentsMargins(8, 0, 8, 20);
    rows_->setSpacing(0);
    QScrollArea *scroll = SettingSheetRows::scrollArea();
    scroll->setObjectName(QStringLiteral("savingArchiveScroll"));
    scroll->setWidget(body);
    // Must follow setWidget, which turns the background fill on.
    body->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
    try {
        archives_ = SavingBankManager::instance().archives();
        archives_->listen(this, [self](const QList<SavingBankBean> &plans) {
            if (self)
                self->showPlans(plans);
        });
    } catch (const std::exception &error) {
        logError(QStringLiteral("archived saving plans"), error);
    }
    // Shows the empty view to begin with, and keeps it if the query could not be opened.
    showPlans({});
}

SavingBankArchivePage::~SavingBankArchivePage() = default;

QList<SavingPlanCard *> SavingBankArchivePage::cards() const
{
    return findChildren<SavingPlanCard *>();
}

// Rebuilds the rows from nothing on each delivery. Visibility depends on the cards actually made,
// not on the length of the list, because some plans may be skipped.
void SavingBankArchivePage::showPlans(const QList<SavingBankBean> &plans)
{
    PageKit::clearLayout(rows_);
    QPointer<SavingBankArchivePage> self(this);
    int shown = 0;
    for (const SavingBankBean &plan : plans) {
        // Checks the mark again and skips anything whose del is not exactly 1.
        if (plan.del.value_or(0) != 1)
            continue;
        ++shown;
        // The first flag shows the amounts regardless of the manager page's switch; the second
        // selects the archived layout.
        auto *card = new SavingPlanCard(plan, true, true);
        ZyCard::Options look;
        look.margin = QMargins(0, 10, 0, 0);
        look.padding = QMargins(0, 0, 8, 0);
        SwipeCellAction restore;
        restore.icon = AppIcon::restore;
        restore.color = QColor(0xFF2196F3);
        restore.label = translate(QStringLiteral("取消归档"));
        restore.onPress = [self, plan] {
            if (self)
                self->restore(plan);
        };
        QPointer<SavingPlanCard> opened(card);
        auto *cell = new PlanCell(new ZyCard(card, look), {restore}, [opened] {
            if (opened)
                SavingBankDetailPage::open(opened, opened->plan());
        });
        cell->setObjectName(QStringLiteral("savingArchiveCell_") + QString::number(plan.savingId.value_or(0)));
        cell->setAccessibleName(plan.name);
        rows_->addWidget(cell);
    }
    // Added after the cards, it takes up the spare height so that a few cards stay at the top.
    rows_->addStretch(1);
    empty_->setVisible(shown == 0);
    // Climbs from the layout's widget to the scroll area's viewport and then to the scroll area
    // itself. Putting another widget between them would make this hide the wrong one.
    rows_->parentWidget()->parentWidget()->parentWidget()->setVisible(shown > 0);
}

// Takes the plan out of the archive with an ordinary update. The card disappears when the listener
// delivers the new list; after a failure it stays and the error is logged.
void SavingBankArchivePage::restore(SavingBankBean plan)
{
    playSound();
    // Cleared, not set to 0: the manager page tests only whether del holds a value, so a 0 would
    // still count as archived there.
    plan.del.reset();
    try {
        SavingBankManager::instance().update(plan);
    } catch (const std::exception &error) {
        logError(QStringLiteral("saving plan restore"), error);
    }
}

// ---- the add dialog ----

QList<std::pair<QString, SavingBankBean>> savingPlanTemplates()
{
    // Fills a new plan without a savingId. The start date is taken at each call, so a dialog
    // opened tomorrow offers tomorrow's date.
    const auto plan = [](const QString &name, qint64 type, std::optional<qint64> times, std::optional<double> money,
                         std::optional<bool> increase, std::optional<qint64> time) {
        SavingBankBean bean;
        bean.name = name;
        bean.type = type;
        bean.time = time;
        bean.times = times;
        bean.intervalMoney = money;
        bean.increase = increase;
        bean.startDate = Clock::now();
        return bean;
    };
    const QString month = translate(QStringLiteral("12月存钱"));
    const QString week = translate(QStringLiteral("52周存钱"));
    const QString day = translate(QStringLiteral("365天存钱"));
    // The order is relied on elsewhere: kTemplateLabels is read with the same index, and the index
    // also forms the buttons' object names. Adding or moving an entry means changing the labels
    // too.
    return {
        {QStringLiteral("assets/images/saving_month.png"), plan(month, 1, 12, 1000, false, 3)},
        {QStringLiteral("assets/images/saving_week.png"), plan(week, 1, 52, 10, true, 2)},
        {QStringLiteral("assets/images/saving_day.png"), plan(day, 1, 365, 1, true, 1)},
        {QStringLiteral("assets/images/saving_lock.png"), plan(QString(), 1, 1, std::nullopt, std::nullopt, 1)},
        {QStringLiteral("assets/images/saving_unlock.png"), plan(QString(), 2, std::nullopt, std::nullopt, std::nullopt, 1)},
    };
}

namespace {

// One label for each entry of savingPlanTemplates, in the same order. These are UTF-8 bytes,
// decoded and translated when a button is made.
const char *const kTemplateLabels[] = {"12月存钱", "52周存钱", "365天存钱", "定额存钱", "自由存钱"};

// A round button of the add dialog, painted entirely in paintEvent so that its slide and fade can
// be applied to the painter. It handles mouse and keyboard itself and reports a choice through
// onTap_.
class TemplateButton : public QWidget
{
public:
    TemplateButton(QString picture, QString label, double target, std::function<void()> onTap)
        : picture_(std::move(picture))
        , label_(std::move(label))
        , target_(target)
        , onTap_(std::move(onTap))
    {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(label_);
        setFixedSize(100, 100);
    }

    // How far below its place the button is drawn while it slides in, and
    // how opaque: painted here, since an opacity effect inside the dialog's
    // own fading layer leaves parts of the buttons unpainted on screen.
    void setArrival(double slide, double opacity)
    {
        slide_ = slide;
        opacity_ = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Opacity and offset are set before the first shape, so circle, picture and texts move and
        // fade together. The widget's own geometry does not change.
        painter.setOpacity(opacity_);
        painter.translate(0, slide_);
        // Leaves one pixel around the circle: at 100 by 100 the side is 98. That is just enough
        // for the focus ring, whose pen of 2 reaches 1 pixel beyond the outline.
        const double side = std::min(width(), height()) - 2;
        const QRectF circle(width() / 2.0 - side / 2, height() / 2.0 - side / 2, side, side);
        painter.setPen(hasFocus() ? QPen(ZyContextExtensions::tintColor(this), 2) : Qt::NoPen);
        painter.setBrush(ZyContextExtensions::secondaryBackgroundColor(this));
        painter.drawEllipse(circle);
        // For a circle of 98 this is 10.8; the picture ends at 58.8 and the label takes 60.8 to
        // 76.8.
        const double top = circle.top() + side * 0.1;
        AssetPicture::paint(painter, QRectF(circle.center().x() - 24, top, 48, 48), picture_);
        QFont labelFont = font();
        labelFont.setPixelSize(12);
        painter.setFont(labelFont);
        painter.setPen(ZyContextExtensions::color87(this));
        const QRectF text(circle.left() + 10, top + 50, side - 20, 16);
        painter.drawText(text, Qt::AlignCenter,
                         QFontMetrics(labelFont).elidedText(label_, Qt::ElideRight, int(text.width())));
        // A template without a positive target gets no third line.
        if (target_ > 0) {
            QFont small = font();
            // Starts at 9 and goes down to 6 at the lowest, even if the text is still too long
            // then. With a side of 98 a line is 70 wide, so up to 140 is accepted.
            small.setPixelSize(9);
            const QString line = translateArgs(QStringLiteral("可存 %s"), {NumExtension::numCurrencyWithCode(target_)});
            // Shrunk until it fits two lines.
            while (small.pixelSize() > 6
                   && QFontMetrics(small).horizontalAdvance(line) > 2 * (side - 28))
                small.setPixelSize(small.pixelSize() - 1);
            painter.setFont(small);
            painter.setPen(ZyContextExtensions::color54(this));
            painter.drawText(QRectF(circle.left() + 14, text.bottom(), side - 28, 24),
                             Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, line);
        }
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && onTap_)
            onTap_();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) && onTap_) {
            onTap_();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    QString picture_;
    QString label_;
    double target_;
    std::function<void()> onTap_;
    double slide_ = 0;
    double opacity_ = 1;
};

} // namespace

// Opens the dialog with one button per template. Choosing one closes the dialog and opens the edit
// page with that plan; nothing is stored until the user saves there.
void showAddSavingBank(QWidget *context)
{
    // The dialog can outlast the widget it was opened from, so the tap handler tests this before
    // it opens the edit page.
    QPointer<QWidget> place(context);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("savingAddDialog"));
    auto *grid = new QGridLayout(content);
    grid->setContentsMargins(12, 4, 12, 16);
    grid->setSpacing(8);
    const QList<std::pair<QString, SavingBankBean>> templates = savingPlanTemplates();
    // Owned by the dialog's content, so closing the dialog in the middle of the arrival ends the
    // animations too.
    auto *animations = new QParallelAnimationGroup(content);
    for (int i = 0; i < templates.size(); ++i) {
        // A copy, since the list of templates is gone by the time a button is tapped.
        const SavingBankBean plan = templates.at(i).second;
        auto *button = new TemplateButton(templates.at(i).first, translate(QString::fromUtf8(kTemplateLabels[i])),
                                          plan.targetMoney(), [content, place, plan] {
                                              closeZyDialog(content);
                                              if (!place)
                                                  return;
                                              // The result is ignored because the edit page writes
                                              // the plan itself when it is saved.
                                              QCoro::Task<std::optional<SavingBankBean>> editing
                                                  = SavingBankEditPage::open(place, plan);
                                              Q_UNUSED(editing);
                                          });
        button->setObjectName(QStringLiteral("savingTemplate_") + QString::number(i));
        // Three buttons in the first row and two in the second: index 4 lands in row 1, column 1.
        grid->addWidget(button, i / 3, i % 3);
        // One after the other: each slides up 64 points and fades in, 300 ms each.
        auto *sequence = new QSequentialAnimationGroup;
        // Each button waits for its predecessors: the fifth pauses 1200 ms and arrives at 1500 ms.
        sequence->addPause(300 * i);
        auto *arrive = new QVariantAnimation;
        arrive->setDuration(300);
        arrive->setStartValue(0.0);
        arrive->setEndValue(1.0);
        // The button is the connection's context, so no value reaches it after its destruction.
        QObject::connect(arrive, &QVariantAnimation::valueChanged, button, [button](const QVariant &value) {
            // The slide is eased while the opacity is linear. At a progress of 0.5 OutCubic gives
            // 0.875, so the button is 8 points below its place and half opaque.
            const double progress = value.toDouble();
            button->setArrival(64.0 * (1.0 - QEasingCurve(QEasingCurve::OutCubic).valueForProgress(progress)), progress);
        });
        // Without this a button would stand fully visible in its place during its pause and then
        // jump down.
        button->setArrival(64, 0);
        // The groups take ownership of what is added, so neither the animation nor the sequence
        // needs a parent of its own.
        sequence->addAnimation(arrive);
        animations->addAnimation(sequence);
    }
    for (int c = 0; c < 3; ++c)
        grid->setColumnStretch(c, 1);
    // Delayed until control returns to the event loop, after showZyDialog below has been called.
    // The context cancels the start if the content is destroyed first.
    QTimer::singleShot(0, animations, [animations] { animations->start(); });
    ZyDialogOptions options;
    options.barrierDismissible = true;
    SizeLimits limits;
    limits.maxWidth = 340;
    limits.maxHeight = 420;
    options.constraints = limits;
    auto *title = new QLabel(translate(QStringLiteral("添加存钱计划")));
    QFont titleFont = title->font();
    titleFont.setPixelSize(16);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    options.titleWidget = title;
    // The dialog's result is not used; the button handlers do all the work.
    QCoro::Task<std::optional<QVariant>> showing = showZyDialog(context, content, options);
    Q_UNUSED(showing);
}

// Connects these pages to the screens that open them through registered functions instead of
// naming the classes. It has to run before one of those entries is used; running it again just
// replaces the functions.
void installSavingPlanPages()
{
    MorePages::setPageBuilder(MoreEntry::savingBank,
                              [](QWidget *, const QVariant &) -> QWidget * { return new SavingBankManagerpage; });
    // A page is built anew at each opening, so no state is carried over apart from what is stored.
    cardHooks().openSavingPlans = [](QWidget *context) {
        ResponsivePushPageBuilder builder = [](int, bool, std::function<void()>) -> QWidget * {
            return new SavingBankManagerpage;
        };
        QCoro::Task<std::optional<QVariant>> opening
            = ResponsiveLayoutPush::pushOrShowResult(context, std::move(builder), false, std::nullopt, std::nullopt);
        Q_UNUSED(opening);
    };
    cardHooks().openSavingPlan
        = [](QWidget *context, const SavingBankBean &plan) { SavingBankDetailPage::open(context, plan); };
    HomeCardOneParamPage::addSavingPlanOpener() = [](QWidget *context) { showAddSavingBank(context); };
}
