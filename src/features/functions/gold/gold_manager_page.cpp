/*
 * Shows the gold holdings on a main list page and on a page for the archived ones, and registers
 * the first as the page behind MoreEntry::goldPrice. The state lives in one GoldManagerController,
 * which the main page shares in its constructor and unshares in its destructor; the archived page
 * only looks it up and copes with finding none. Data runs one way: a changed observable leads to a
 * rebuild, which hands totals to the header and holdings to the card list. Swipe actions run the
 * other way, through a zero timer into controller calls, and leave the redrawing to the
 * observables.
 */
#include "features/functions/gold/gold_manager_page.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/date_time_utils.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/managers/sound_manager.h"
#include "features/functions/gold/gold_card_list.h"
#include "features/functions/gold/gold_edit_page.h"
#include "features/functions/gold/gold_manager_controller.h"
#include "features/functions/gold/gold_sheets.h"
#include "features/functions/gold/gold_trand_page.h"
#include "features/functions/ledger_frame/ledger_frame.h"
#include "features/functions/ledger_frame/manager_frame.h"
#include "features/home/app_page.h"
#include "features/home/more/overview_more.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/number_animation.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/pull_down_menu.h"
#include "widgets/pull_down_menu_custom_item.h"
#include "widgets/response_layouts/adaptive_scaffold.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/swipe_action_cell.h"
#include "widgets/tip_view.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_switch.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_image.h"
#include "widgets/zy_text_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// This QColor constructor ignores the top byte, so these colours are opaque whatever it says.
// Where a translucent tint is wanted the code goes through QColor::fromRgba, which does read the
// alpha.
const QColor kGoldListAccent(0xFFB8860B);
const QColor kGoldDeleteRed(0xFFF44336);
const QColor kGoldArchiveBlue(0xFF2196F3);
const QColor kGoldSortGrey(0xFF9E9E9E);

// Zero counts as a gain and takes the up colour. A NaN fails the comparison and takes the down
// colour.
QColor goldGainColor(double value)
{
    return value >= 0 ? DataCenter::instance().upColor() : DataCenter::instance().downColor();
}

void playGoldEntrySound()
{
    // A QCoro task starts running when it is called, and dropping the Task object does not cancel
    // it, so the sound plays on without anyone waiting for it.
    QCoro::Task<> playing = SoundManager::instance().play();
    Q_UNUSED(playing);
}

SwipeCellAction goldSwipeAction(AppIcon icon, const QColor &color, const QString &label, std::function<void()> onPress)
{
    SwipeCellAction action;
    action.icon = icon;
    action.color = color;
    action.label = label;
    action.onPress = std::move(onPress);
    return action;
}

// What both gold lists share: the parsed extras of the controller (found
// anew each time, as the archived page may outlive it), the detail sheet
// on opening a card and Delete for the first action.
void setUpGoldCardList(GoldCardList *list, QWidget *owner, std::function<GoldManagerController *()> controllerOf)
{
    list->hide();
    // Both returns must deduce the same pair type, or the lambda does not compile. The pair holds
    // copies of the extra and its sales, so the result does not point into the controller's parsed
    // data.
    list->setExtraOf([controllerOf](const AssetBean &gold) {
        if (GoldManagerController *controller = controllerOf()) {
            const GoldManagerController::ParsedExtra &parsed = controller->parsedExtra(gold);
            return std::pair(parsed.extra, parsed.sales);
        }
        const GoldExtra extra = GoldHoldings::extraOf(gold);
        return std::pair(extra, GoldHoldings::salesOf(extra));
    });
    // The list keeps this callback, so the owner is held weakly and checked when a card is opened.
    QPointer<QWidget> context(owner);
    list->setOnOpen([context](const AssetBean &gold) {
        if (context) {
            QCoro::Task<> opening = GoldDetailSheet::show(context, gold);
            Q_UNUSED(opening);
        }
    });
    // Index 0 is the delete entry that both rowActions() methods put first. Changing the order
    // there means changing this index too.
    list->setDeleteAction(0);
}

QWidget *goldEmptyAddButton(QWidget *page, std::function<void()> onTap)
{
    auto *add = new QPushButton(translate(QStringLiteral("添加黄金")));
    add->setObjectName(QStringLiteral("goldEmptyAdd"));
    add->setCursor(Qt::PointingHandCursor);
    add->setStyleSheet(QStringLiteral("QPushButton { border-radius: 16px; padding: 6px 20px; color: white; "
                                      "background: %1; }")
                           .arg(kGoldListAccent.name()));
    // With the page as context object the connection ends when the page is destroyed, even if the
    // button is still around.
    QObject::connect(add, &QPushButton::clicked, page, std::move(onTap));
    return add;
}

} // namespace

namespace GoldTexts {

QString cny(double value)
{
    return NumExtension::numCurrencyWithCode(value, QStringLiteral("CNY"), true);
}

// The sign is written here and the amount passed without it, so that a loss does not get two:
// -12.5 becomes "-" followed by the text for 12.5. Zero reads as "+".
QString signedCny(double value)
{
    return (value >= 0 ? QStringLiteral("+") : QStringLiteral("-")) + cny(std::abs(value));
}

QString grams(double value, int decimals)
{
    return NumExtension::toStringAsFixedWithoutZero(value, decimals);
}

} // namespace GoldTexts

// The totals of the held holdings, drawn again whenever the list, the order
// or the price changes.
class GoldHeader : public ZyCard
{
public:
    // Builds the parts that stay for the header's whole life. The three figure columns are only
    // empty boxes at this point; the first update() fills them, so the page has to call it before
    // the header shows any figures.
    explicit GoldHeader(std::function<void()> openTrend)
        : ZyCard(new QWidget)
    {
        setObjectName(QStringLiteral("goldHeader"));
        auto *column = new QVBoxLayout(child());
        column->setContentsMargins(16, 12, 16, 14);
        column->setSpacing(4);
        auto *top = new QHBoxLayout;
        top->addWidget(PageKit::text(translate(QStringLiteral("总重量（克）")),
                                     PageKit::TextLook {.size = 13, .weight = QFont::Normal}));
        top->addStretch(1);
        price_ = new QPushButton;
        price_->setObjectName(QStringLiteral("goldPriceBadge"));
        price_->setCursor(Qt::PointingHandCursor);
        // The background is the accent colour with alpha 0x1F, 31 of 255 or about 12 percent.
        // HexArgb keeps that alpha in the style sheet text; the plain name() would drop it.
        price_->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; "
                                             "border-radius: 10px; padding: 2px 10px; font-size: 12px; }"
                                             "QPushButton:focus { border: 1px solid %1; }")
                                  .arg(kGoldListAccent.name(), QColor::fromRgba(0x1FB8860B).name(QColor::HexArgb)));
        connect(price_, &QPushButton::clicked, this, std::move(openTrend));
        top->addWidget(price_);
        column->addLayout(top);
        TextStyleData style;
        style.size = 30;
        style.weight = 700;
        style.color = kGoldListAccent;
        NumberAnimationOptions numbers;
        numbers.decimalPoint = 6;
        numbers.isCurrency = false;
        weight_ = new NumberAnimation(std::chrono::milliseconds(500), style, 0, numbers);
        weight_->setObjectName(QStringLiteral("goldTotalWeight"));
        column->addWidget(weight_);
        auto *figures = new QHBoxLayout;
        figures->setSpacing(8);
        // The loop variable is a reference to the pointer, so each new layout is stored in
        // columns_ for fill() to find. Equal stretch gives the three columns the same share of the
        // width.
        for (QVBoxLayout *&box : columns_) {
            box = new QVBoxLayout;
            box->setSpacing(2);
            figures->addLayout(box, 1);
        }
        column->addSpacing(6);
        column->addLayout(figures);
    }

    // Sets every text of the header from one set of totals. A price of zero, below zero, NaN or
    // infinity counts as unknown and shows as "--".
    void update(const GoldHoldings::Totals &totals, double price)
    {
        const bool priced = price > 0 && std::isfinite(price);
        price_->setText(
            translateArgs(QStringLiteral("当前金价 %s / 克"), {priced ? GoldTexts::cny(price) : QStringLiteral("--")})
            + QStringLiteral(" ›"));
        weight_->setValue(totals.totalQuantity);
        // fill() appends to this list, so it must be emptied before the first column or the texts
        // of earlier updates would pile up.
        texts_.clear();
        // The test is for a loss, so a rate of zero, and also a NaN, takes the up colour.
        const QColor rateColor
            = totals.profitRate < 0 ? DataCenter::instance().downColor() : DataCenter::instance().upColor();
        const QString rate = NumExtension::toStringAsFixedWithoutZero(totals.profitRate, 2) + QStringLiteral("%");
        fill(0, translate(QStringLiteral("购入总价")), GoldTexts::cny(totals.totalPurchaseCost), std::nullopt,
             translateArgs(QStringLiteral("均价 ¥%s/克"),
                           {NumExtension::toStringAsFixedWithoutZero(totals.averageUnitPrice, 2)}),
             kGoldListAccent);
        // This case is tested before the missing price on purpose: once nothing is held, the
        // result no longer waits for a price, so it is shown even when the badge reads "--".
        if (totals.outAll) {
            fill(1, translate(QStringLiteral("收益")), GoldTexts::signedCny(totals.estimatedValue),
                 goldGainColor(totals.estimatedValue), {}, {});
            fill(2, translate(QStringLiteral("收益率")), rate, rateColor, {}, {});
        } else if (!priced) {
            // Gold still held with no price known: what it is worth is not known either.
            fill(1, translate(QStringLiteral("预估价值")), QStringLiteral("--"), kGoldListAccent, {}, {});
            fill(2, translate(QStringLiteral("预估收益")), QStringLiteral("--"), kGoldListAccent,
                 translate(QStringLiteral("收益率 ")) + QStringLiteral("--"), kGoldListAccent);
        } else {
            fill(1, translate(QStringLiteral("预估价值")), GoldTexts::signedCny(totals.estimatedValue), kGoldListAccent,
                 {}, {});
            fill(2, translate(QStringLiteral("预估收益")), GoldTexts::signedCny(totals.estimatedProfit),
                 goldGainColor(totals.estimatedProfit), translate(QStringLiteral("收益率 ")) + rate, rateColor);
        }
    }

    // Caption and value of each column, then the price badge.
    QStringList texts() const { return QStringList(texts_) << price_->text(); }
    QString weightText() const { return weight_->text(); }
    NumberAnimation *weight() const { return weight_; }

private:
    // What a column shows besides its value and badge texts: a column of the
    // same look keeps its labels and takes the new texts (a sale changes the
    // figures, seldom their captions or colours).
    struct ColumnLook
    {
        // Everything that needs new labels when it changes. The caption colour is part of it, so
        // that a switch of theme fails the comparison and the column is laid out again in the new
        // colour.
        QString caption;
        std::optional<QColor> color;
        bool hasBadge = false;
        QColor badgeColor;
        QColor captionColor;
        bool operator==(const ColumnLook &) const = default;
    };
    struct Column
    {
        ColumnLook look;
        // Both labels belong to the column's layout. They are valid until fill() clears that
        // layout, and fill() overwrites them straight afterwards. The badge stays null for a
        // column without one.
        QLabel *value = nullptr;
        QLabel *badge = nullptr;
    };

    // Puts new texts into the existing labels when the look is the same, else lays the column out
    // anew. When a price first becomes known, column 1 keeps its caption and accent colour, so
    // only "--" is replaced; column 2 usually changes from the accent to a gain colour and is
    // rebuilt.
    void fill(int index, const QString &caption, const QString &value, const std::optional<QColor> &color,
              const std::optional<QString> &badgeText, const std::optional<QColor> &badgeColor)
    {
        texts_ << caption << value;
        if (badgeText)
            texts_ << *badgeText;
        const ColumnLook look {caption, color, bool(badgeText), badgeColor.value_or(kGoldListAccent),
                               ZyContextExtensions::color54(this)};
        Column &shown = shown_[index];
        // The null value label marks a column that was never filled. Without that test a first
        // look equal to the default one would be taken as already shown.
        if (shown.value && shown.look == look) {
            shown.value->setText(value);
            // Equal looks have equal hasBadge, and a badge label was made only for a look with
            // one, so badgeText surely holds a value here.
            if (shown.badge)
                shown.badge->setText(*badgeText);
            return;
        }
        QVBoxLayout *box = columns_[index];
        // This removes the labels that shown still points to. Nothing may use those pointers
        // between here and the assignment below.
        PageKit::clearLayout(box);
        box->addWidget(PageKit::text(
            caption, PageKit::TextLook {.size = 12, .weight = QFont::Normal, .color = look.captionColor}));
        shown = Column {look,
                        PageKit::text(value, PageKit::TextLook {.size = 15, .weight = QFont::DemiBold, .color = color}),
                        nullptr};
        box->addWidget(shown.value);
        if (badgeText) {
            shown.badge = PageKit::badge(*badgeText, look.badgeColor);
            box->addWidget(shown.badge, 0, Qt::AlignLeft);
        }
        box->addStretch(1);
    }

    QPushButton *price_ = nullptr;
    NumberAnimation *weight_ = nullptr;
    QVBoxLayout *columns_[3] {};
    Column shown_[3] {};
    QStringList texts_;
};

namespace {

// The rounded tinted box behind a holding's picture, painted rather than
// styled.
class GoldPictureFrame : public QWidget
{
public:
    explicit GoldPictureFrame(int box)
    {
        setFixedSize(box, box);
        setObjectName(QStringLiteral("goldPicture"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Alpha 0x14 is 20 of 255, about 8 percent. The radius of 6 matches the corner radius that
        // picture() gives the image, so a photo filling the box covers the same shape.
        PageKit::fillRounded(painter, rect(), QColor::fromRgba(0x14B8860B), 6);
    }
};

} // namespace

// A photo fills the whole box, while the stock picture is drawn at the inner size and centred.
// With box 32 and inner 24, as reorderRow() asks, a photo is 32 wide and the stock picture 24,
// with 4 free on each side.
QWidget *GoldManagerPage::picture(const AssetBean &gold, double box, double inner)
{
    const QStringList photos = gold.photoUrls();
    auto *frame = new GoldPictureFrame(int(box));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    ZyImageOptions options;
    options.borderRadius = CornerRadii::all(6);
    // The stock picture also serves as the default image behind a photo, not just for holdings
    // without photos.
    options.defaultImage = gold.goldAsset();
    if (!photos.isEmpty()) {
        options.image = photos.first();
        options.width = box;
        options.height = box;
    } else {
        options.image = gold.goldAsset();
        options.width = inner;
        options.height = inner;
    }
    auto *image = new ZyImage(options);
    // Both branches above set width and height, which makes reading the two optionals valid. A new
    // branch has to set them as well.
    image->setFixedSize(int(*options.width), int(*options.height));
    layout->addWidget(image, 0, Qt::AlignCenter);
    return frame;
}

QWidget *GoldManagerPage::reorderRow(const AssetBean &gold)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 6, 48, 6);
    layout->addWidget(picture(gold, 32, 24));
    layout->addWidget(PageKit::text(gold.name, PageKit::TextLook {.size = 14}), 1);
    layout->addWidget(PageKit::text(GoldTexts::grams(GoldHoldings::remaining(gold)) + translate(QStringLiteral("克")),
                                    PageKit::TextLook {.size = 13, .weight = QFont::Normal, .color = kGoldListAccent}));
    return row;
}

// The order matters in a few places: the controller comes first because the callbacks and the last
// rebuild use it, the menu button must exist before it goes into the frame's actions, and header
// and list must be in place before rebuildList() runs.
GoldManagerPage::GoldManagerPage(std::function<void()> onBack, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("GoldManagerPage"));
    controller_ = &PageControllerRegistry::instance().share<GoldManagerController>(true);
    QPointer<GoldManagerPage> self(this);

    menuButton_ = LedgerFrame::menuButton(this, QStringLiteral("goldMenu"), translate(QStringLiteral("排序")),
                                          [this] { openMenu(); });
    auto *fab = new ZyFloatingActionButton(MoreEntries::icon(MoreEntry::goldPrice), [self] {
        if (self)
            self->openEditor();
    });
    fab->setObjectName(QStringLiteral("goldAdd"));
    fab->setAccessibleName(translate(QStringLiteral("添加黄金")));
    LedgerFrame::ManagerFrameOptions options;
    options.isDialog = false;
    options.title = PageKit::text(translate(QStringLiteral("我的黄金")), PageKit::TextRole::BarTitle);
    options.actions = {menuButton_};
    options.floatingButton = fab;
    // Has to be read before the next line moves onBack away. A page opened without a callback
    // shows no back button.
    options.showBack = bool(onBack);
    options.onBack = std::move(onBack);
    options.margins = QMargins(8, 8, 8, 80);
    frame_ = new LedgerFrame::ManagerFrame(this, std::move(options));
    header_ = new GoldHeader([self] {
        if (self)
            self->openTrend();
    });
    frame_->setHeader(header_);
    list_ = new GoldCardList;
    setUpGoldCardList(list_, this, [this] { return controller_; });
    // The count is taken each time the list asks for the actions, not now while it is still empty.
    // Sorting is offered from two holdings on.
    list_->setActionsOf([this](const AssetBean &gold) { return rowActions(gold, list_->count() >= 2); });
    frame_->setRows(list_);

    // The casts give the four observables, whose own types differ, one pointer type for the loop.
    // Each of them affects the totals, the order or the archive link, so any change leads to the
    // same full rebuild.
    for (ObservableBase *field : {static_cast<ObservableBase *>(&controller_->golds),
                                  static_cast<ObservableBase *>(&controller_->archivedGolds),
                                  static_cast<ObservableBase *>(&controller_->sortType),
                                  static_cast<ObservableBase *>(&controller_->goldPrice)})
        connect(field, &ObservableBase::changed, this, [this] { scheduleRebuild(); });
    // The first build runs directly instead of through the timer, so the page is filled when the
    // constructor returns.
    rebuildList();
}

void GoldManagerPage::scheduleRebuild()
{
    if (rebuildPending_)
        return;
    rebuildPending_ = true;
    // With this as context the timer does not fire after the page is destroyed. If the held and
    // the archived list both change in one go, the second signal finds the flag set and one
    // rebuild covers both.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the rebuild, so that a change heard while rebuilding schedules another
        // pass instead of being lost.
        rebuildPending_ = false;
        rebuildList();
    });
}

GoldManagerPage::~GoldManagerPage()
{
    // A newer list page may have put its own in the meantime.
    PageControllerRegistry::instance().unshare(controller_);
}

// Delete and archive come for every holding, sort only when asked for. The holding is captured by
// value because the reference may not outlive the cards that a rebuild replaces.
QList<SwipeCellAction> GoldManagerPage::rowActions(const AssetBean &gold, bool sortable)
{
    QPointer<GoldManagerPage> self(this);
    // Run after the press was handled: the action sets the list again.
    const auto later = [self, gold](auto step) {
        return [self, gold, step] {
            QTimer::singleShot(0, self, [self, gold, step] {
                // The page can disappear between the press and the timer, so it is checked again
                // before the sound and the step.
                if (self) {
                    playGoldEntrySound();
                    step(self.data(), gold);
                }
            });
        };
    };
    // Delete must stay the first entry, since the list was told that action 0 deletes.
    QList<SwipeCellAction> actions {
        goldSwipeAction(AppIcon::deleteIcon, kGoldDeleteRed, translate(QStringLiteral("删除")),
                        later([](GoldManagerPage *page, const AssetBean &asset) { page->deleteGold(asset); })),
        goldSwipeAction(AppIcon::restore, kGoldArchiveBlue, translate(QStringLiteral("归档")),
                        later([](GoldManagerPage *page, const AssetBean &asset) { page->archiveGold(asset); })),
    };
    if (sortable)
        actions.append(goldSwipeAction(AppIcon::sort, kGoldSortGrey, translate(QStringLiteral("排序")),
                                       later([](GoldManagerPage *page, const AssetBean &) { page->sortGolds(); })));
    return actions;
}

QWidget *GoldManagerPage::emptyCard() const
{
    return frame_->emptyState();
}

QWidget *GoldManagerPage::archiveLink() const
{
    return frame_->archiveLink();
}

// Brings the whole page in line with the controller. The empty card depends on the held list and
// the archive link on the archived one, each by itself, so a user who has archived everything sees
// both.
void GoldManagerPage::rebuildList()
{
    header_->update(controller_->totals(), controller_->goldPrice.get());
    const QList<AssetBean> ordered = controller_->filteredGolds();
    // The list keeps the cards of holdings that did not change; a sale lays
    // out its own card again and nothing else.
    list_->setHoldings(ordered, controller_->goldPrice.get());
    QPointer<GoldManagerPage> self(this);
    frame_->showEmptyState(ordered.isEmpty(), [self] {
        EmptyViewOptions options;
        options.title = translate(QStringLiteral("还没黄金资产，试试添加一个吧~"));
        options.bottom = goldEmptyAddButton(self, [self] {
            if (self)
                self->openEditor();
        });
        options.height = 260;
        return new ZyCard(new EmptyView(options));
    });
    frame_->showArchiveLink(!controller_->archivedGolds.get().isEmpty(), [self] {
        QPushButton *link = archiveLinkButton(translate(QStringLiteral("查看已归档的黄金 >")), self);
        link->setObjectName(QStringLiteral("goldArchiveLink"));
        connect(link, &QPushButton::clicked, self, [self] {
            if (self)
                self->openArchived();
        });
        return link;
    });
}

void GoldManagerPage::openMenu()
{
    QPointer<GoldManagerPage> self(this);
    // The entries are built by a callback that may run later than this call, so it checks the page
    // first and returns no entries if it has gone.
    PullDownMenu::open(menuButton_, [self](PullDownMenu *menu) -> QList<QWidget *> {
        QList<QWidget *> entries;
        if (!self)
            return entries;
        GoldManagerController *controller = self->controller_;
        // Makes a row whose switch writes straight into the given observable and starts from its
        // current value. The row itself is not tappable; only the switch changes the setting.
        const auto switchEntry
            = [&](const char *title, const char *subtitle, Observable<bool> &value, const QString &name) {
                  PullDownMenuCustomItem::Options item;
                  item.title = translate(QString::fromUtf8(title));
                  item.subtitle = translate(QString::fromUtf8(subtitle));
                  auto *toggle = new ZyCupertinoSwitch(
                      ZyContextExtensions::tintColor(self), [&value](bool on) { value.set(on); },
                      ZyContextExtensions::switchTrackColor(self), value.get());
                  toggle->setObjectName(name);
                  toggle->setAccessibleName(item.title);
                  item.trailing = toggle;
                  item.tappable = false;
                  entries.append(new PullDownMenuCustomItem(item));
              };
        switchEntry("资产显示", "资产页面显示黄金版块", controller->showInAssets, QStringLiteral("goldShowSwitch"));
        switchEntry("计入总资产", "黄金预估价值计入总资产", controller->countInAssets,
                    QStringLiteral("goldStatSwitch"));
        auto *divider = new QFrame;
        divider->setFrameShape(QFrame::HLine);
        divider->setFixedHeight(1);
        entries.append(divider);
        PullDownMenuCustomItem::Options heading;
        heading.title = translate(QStringLiteral("排序"));
        heading.tappable = false;
        entries.append(new PullDownMenuCustomItem(heading));
        const struct
        {
            // The number is the value stored in sortType, and it also ends the entry's object
            // name. The titles tie 1 to descending and 0 to ascending purchase time, and 2 to the
            // custom order.
            const char *title;
            int type;
        } choices[] = {{"购买时间降序", 1}, {"购买时间升序", 0}, {"自定义", 2}};
        for (const auto &choice : choices) {
            PullDownMenuCustomItem::Options item;
            item.title = translate(QString::fromUtf8(choice.title));
            if (controller->sortType.get() == choice.type)
                item.trailing = new QLabel(QStringLiteral("✓"));
            const int type = choice.type;
            item.onTap = [self, menu, type] {
                // The menu is closed first, then the type is set. Setting it is enough: the page
                // listens to sortType and schedules its own rebuild.
                menu->close();
                playGoldEntrySound();
                if (self)
                    self->controller_->sortType.set(type);
            };
            auto *entry = new PullDownMenuCustomItem(item);
            entry->setObjectName(QStringLiteral("goldSort_%1").arg(type));
            entries.append(entry);
        }
        return entries;
    });
}

QCoro::Task<> GoldManagerPage::openEditor()
{
    co_await GoldEditPage::show(this, std::nullopt);
}

QCoro::Task<> GoldManagerPage::openTrend()
{
    co_await GoldTrandPage::show(this);
}

QCoro::Task<> GoldManagerPage::openArchived()
{
    // The page keeps the close function and uses it for its back button and when the controller is
    // destroyed.
    ResponsivePushPageBuilder builder = [](int, bool isDialog, std::function<void()> close) -> QWidget * {
        return new ArchivedGoldPage(isDialog, std::move(close));
    };
    co_await ResponsiveLayoutPush::pushOrShowResult(this, std::move(builder), true,
                                                    ResponsiveLayoutPush::fallbackConstraints(this), std::nullopt);
}

// The holding is taken by value because a coroutine goes on after its caller has returned. Errors
// are caught here since the swipe action drops the task, and an exception stored in a dropped task
// would never be seen.
QCoro::Task<> GoldManagerPage::deleteGold(AssetBean gold)
{
    QPointer<GoldManagerController> controller(controller_);
    try {
        co_await controller_->onDeleteTap(this, std::move(gold));
    } catch (const std::exception &error) {
        logError(QStringLiteral("gold delete"), error);
    }
}

void GoldManagerPage::archiveGold(AssetBean gold)
{
    // Runs from a timer callback, so an exception must not escape into the event loop. The toast
    // comes after the call and therefore appears only when archiving did not throw.
    try {
        controller_->onArchiveTap(std::move(gold));
        showToast(translate(QStringLiteral("已归档")));
    } catch (const std::exception &error) {
        logError(QStringLiteral("gold archive"), error);
    }
}

QCoro::Task<> GoldManagerPage::sortGolds()
{
    try {
        co_await controller_->onSortTap(this, [](QWidget *, const AssetBean &gold, int) { return reorderRow(gold); });
    } catch (const std::exception &error) {
        logError(QStringLiteral("gold reorder"), error);
    }
}

// The controller may be null when no list page has registered one. The page then still opens, with
// an empty list and no connections.
ArchivedGoldPage::ArchivedGoldPage(bool isDialog, std::function<void()> close, QWidget *parent)
    : QWidget(parent)
    , controller_(GoldManagerController::find())
    , close_(std::move(close))
{
    setObjectName(QStringLiteral("ArchivedGoldPage"));
    QPointer<ArchivedGoldPage> self(this);
    LedgerFrame::ManagerFrameOptions options;
    options.isDialog = isDialog;
    options.title = PageKit::text(translate(QStringLiteral("已归档黄金")), PageKit::TextRole::BarTitle);
    options.onBack = [self] {
        if (!self)
            return;
        // Without a close function the page falls back to closing the dialog it sits in.
        if (self->close_)
            self->close_();
        else
            closeZyDialog(self);
    };
    options.margins = QMargins(8, 0, 8, 8);
    frame_ = new LedgerFrame::ManagerFrame(this, std::move(options));
    TipViewOptions tip;
    tip.dismissKey = QStringLiteral("_archived_gold_page");
    frame_->setHeader(new TipView(translate(QStringLiteral("列表项侧滑可取消归档、删除")), tip));
    list_ = new GoldCardList;
    setUpGoldCardList(list_, this, [this] { return controller_.data(); });
    list_->setCardPadding(QMargins());
    list_->setActionsOf([this](const AssetBean &gold) { return rowActions(gold); });
    frame_->setRows(list_);
    if (controller_) {
        // These two are the only inputs of rebuild(). The sort type is left out because the
        // archived holdings are shown in the order the controller keeps them.
        connect(&controller_->archivedGolds, &ObservableBase::changed, this, [this] { rebuild(); });
        connect(&controller_->goldPrice, &ObservableBase::changed, this, [this] { rebuild(); });
        // Without the list page there is nothing to show: the page goes too.
        connect(controller_, &QObject::destroyed, this, [self] {
            if (self && self->close_)
                self->close_();
        });
    }
    rebuild();
}

QWidget *ArchivedGoldPage::emptyCard() const
{
    return frame_->emptyState();
}

QList<SwipeCellAction> ArchivedGoldPage::rowActions(const AssetBean &gold)
{
    QPointer<ArchivedGoldPage> self(this);
    // Run after the press was handled, while the list page still lives.
    const auto later = [self, gold](auto step) {
        return [self, gold, step] {
            QTimer::singleShot(0, self, [self, gold, step] {
                // The steps below use page->controller_ without a check of their own, so this test
                // has to cover it as well as the page.
                if (!self || !self->controller_)
                    return;
                playGoldEntrySound();
                step(self.data(), gold);
            });
        };
    };
    return {
        goldSwipeAction(AppIcon::deleteIcon, kGoldDeleteRed, translate(QStringLiteral("删除")),
                        later([](ArchivedGoldPage *page, const AssetBean &asset) {
                            // The answer is not needed: a deleted holding leaves archivedGolds,
                            // and that change rebuilds the list.
                            QCoro::Task<bool> deleting = page->controller_->onDeleteTap(page, asset);
                            Q_UNUSED(deleting);
                        })),
        goldSwipeAction(AppIcon::restore, kGoldArchiveBlue, translate(QStringLiteral("取消归档")),
                        later([](ArchivedGoldPage *page, const AssetBean &asset) {
                            try {
                                page->controller_->onUnarchiveTap(asset);
                                showToast(translate(QStringLiteral("已取消归档")));
                            } catch (const std::exception &error) {
                                logError(QStringLiteral("gold unarchive"), error);
                            }
                        })),
    };
}

// With no controller this shows an empty list at price 0, which the constructor relies on.
// Otherwise both inputs are read afresh each time.
void ArchivedGoldPage::rebuild()
{
    const QList<AssetBean> golds = controller_ ? controller_->archivedGolds.get() : QList<AssetBean> {};
    list_->setHoldings(golds, controller_ ? controller_->goldPrice.get() : 0.0);
    frame_->showEmptyState(golds.isEmpty(), [] { return new ZyCard(new EmptyView(EmptyViewOptions {})); });
}

void installGoldPages()
{
    // Has to run before the entry is opened, as it supplies the page. Made without a callback, the
    // page shows no back button.
    MorePages::setPageBuilder(MoreEntry::goldPrice,
                              [](QWidget *, const QVariant &) -> QWidget * { return new GoldManagerPage; });
}
