/*
 * Draws the subscriptions page and the page of archived ones over a shared
 * SubscriptionManagerController, with the column arithmetic and expiry wording their cards need.
 * Presses go to the controller; its observables report the change, and queueRefresh() gathers such
 * reports into one pass on the event loop. That pass is either rebuild(), which makes header,
 * chips, cards and archive link anew, or refreshRows(), which updates them in place and turns to
 * rebuild() once the shape of the page has changed. The controller may be destroyed before a page
 * is, so controller_ is tested before a redraw, and delayed work holds the page through a
 * QPointer.
 */
#include "features/functions/subscription/subscription_manager_page.h"
#include "widgets/theme_follow.h"

#include "app/app_navigator.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "common/date_time_utils.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/beans/asset_extra.h"
#include "core/managers/sound_manager.h"
#include "features/functions/charts/zy_pie_chart.h"
#include "features/functions/ledger_frame/ledger_frame.h"
#include "features/functions/ledger_frame/manager_frame.h"
#include "features/functions/subscription/subscription_card_view.h"
#include "features/functions/subscription/subscription_chip_row.h"
#include "features/functions/subscription/subscription_figures.h"
#include "features/functions/subscription/subscription_manager_controller.h"
#include "widgets/app_icons.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/painted_text_part.h"
#include "widgets/pull_down_menu.h"
#include "widgets/pull_down_menu_custom_item.h"
#include "widgets/response_layouts/adaptive_scaffold.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/swipe_action_cell.h"
#include "widgets/tip_view.h"
#include "widgets/zy_card.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_image.h"

#include <nlohmann/json.hpp>

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QString kDefaultIcon = QStringLiteral("assets/images/def_subscription_icon.svg");

// Off the page at once, so lookups see only the new rows; gone later, as an
// action of an old row may still be running.
void playRecordSound()
{
    // A QCoro task starts when it is called and runs on after its Task object is gone, so the
    // sound plays without anyone awaiting it.
    QCoro::Task<> playing = SoundManager::instance().play();
    Q_UNUSED(playing);
}

QString baseCurrency()
{
    // An unset currency and an empty one both end as CNY.
    const QString code = DataCenter::instance().profile().get().ext_setting.currency.value_or(QString());
    return code.isEmpty() ? QStringLiteral("CNY") : code;
}

QString dayText(const QDateTime &date)
{
    return date.date().toString(QStringLiteral("yyyy-MM-dd"));
}

// One subscription as a list card widget, for the short lists; the page's
// own list paints the same face in one view.
class SubscriptionListCard : public QWidget
{
public:
    // The face is worked out once, for the given `now`; a card shown for longer keeps that state
    // until a new card is made.
    SubscriptionListCard(const AssetBean &subscription, const QDateTime &now)
        : face_(SubscriptionCardFace::of(subscription, now))
    {
        auto *icon = new ZyImage(face_.icon, this);
        icon->setFixedSize(SubscriptionCardFace::kIcon, SubscriptionCardFace::kIcon);
        // The icon widget sits at the face's own constants, so it lands in the place the painted
        // face leaves for it.
        icon->move(SubscriptionCardFace::kPadSide, SubscriptionCardFace::kPadTop);
        // The height is fixed to the hint's kHeight, while the width may stretch with the list.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        // Beyond the two side pads, the icon and the gap, 200 pixels are wished for the rest of
        // the face; the minimum below goes down to 60.
        return {SubscriptionCardFace::kPadSide * 2 + SubscriptionCardFace::kIcon + SubscriptionCardFace::kGap + 200,
                SubscriptionCardFace::kHeight};
    }
    QSize minimumSizeHint() const override
    {
        return {SubscriptionCardFace::kPadSide * 2 + SubscriptionCardFace::kIcon + SubscriptionCardFace::kGap + 60,
                SubscriptionCardFace::kHeight};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // The icon is a picture widget of its own, which redraws when a web
        // picture arrives.
        face_.paint(painter, rect(), this, false);
    }

private:
    SubscriptionCardFace face_;
};

// The card adds side padding only. With no margin and no padding above or below, spacing between
// cards is left to whoever lays them out, as reorderRows does with its 8 pixels.
QWidget *subscriptionCard(const AssetBean &subscription, const QDateTime &now)
{
    ZyCardOptions card;
    card.margin = QMargins(0, 0, 0, 0);
    card.padding = QMargins(SubscriptionCardFace::kCardSidePadding, 0, SubscriptionCardFace::kCardSidePadding, 0);
    return new ZyCard(new SubscriptionListCard(subscription, now), card);
}

// Coroutines take their inputs by value: a lambda's captures would be gone
// once the timer that starts them returns.
QCoro::Task<> deleteRow(QPointer<SubscriptionManagerController> controller, QPointer<QWidget> context, AssetBean row,
                        std::shared_ptr<bool> busy)
{
    // Both pointers are tested before the wait only. The page may be gone when the delete has
    // ended, so after the co_await nothing but the shared flag is touched.
    if (controller && context)
        co_await controller->onDeleteTap(context, std::move(row));
    // Cleared however the delete ended, so a row whose deletion was declined can be pressed again.
    // The archive page passes no flag.
    if (busy)
        *busy = false;
}

QCoro::Task<> reorderRows(QPointer<SubscriptionManagerController> controller, QPointer<QWidget> context);

// The detail page is reached only through a hook that is set from outside; while none is set, the
// tap is answered with a toast.
void openDetail(QWidget *context, const AssetBean &subscription)
{
    if (const auto &open = SubscriptionPageHooks::instance().openDetail)
        open(context, subscription);
    else
        showToast(translate(QStringLiteral("该功能即将推出")));
}

void openEditor(QWidget *context)
{
    if (const auto &open = SubscriptionPageHooks::instance().openEditor)
        open(context);
    else
        showToast(translate(QStringLiteral("该功能即将推出")));
}

} // namespace

namespace {

// Takes guarded pointers by value, because it is started from a timer whose lambda is gone before
// the sorting ends.
QCoro::Task<> reorderRows(QPointer<SubscriptionManagerController> controller, QPointer<QWidget> context)
{
    if (!controller || !context)
        co_return;
    // One moment serves all the cards, so two rows cannot be judged expired or not by different
    // clocks while the list is being built.
    const QDateTime shown = Clock::now();
    // Only `shown` is captured, by value, so the builder can be called at any time during the
    // sorting without needing the page.
    co_await controller->onSortTap(context, [shown](QWidget *, const AssetBean &row, int) {
        auto *wrap = new QWidget;
        auto *column = new QVBoxLayout(wrap);
        column->setContentsMargins(0, 0, 0, 8);
        column->addWidget(subscriptionCard(row, shown));
        return wrap;
    });
}

} // namespace

QWidget *SubscriptionCards::card(const AssetBean &subscription, const QDateTime &now)
{
    return subscriptionCard(subscription, now);
}

// Created on the first call and kept for the rest of the run. A hook set through this reference
// holds for each later openDetail() and openEditor().
SubscriptionPageHooks &SubscriptionPageHooks::instance()
{
    static SubscriptionPageHooks hooks;
    return hooks;
}

namespace SubscriptionLayout {

// Picks the number of columns and the width of each, with gaps of 8 between them. Below 600 there
// is one column of the full width.
ListColumns listColumns(double width)
{
    if (width < 600)
        return {1, width};
    // Counts how many columns of 320 fit. n columns have n - 1 gaps, so one gap is added to the
    // width and each column counts as 328: a width of 1000 gives 1008 / 328 = 3.07, so 3 columns
    // of (1000 - 16) / 3 = 328.
    int columns = std::max(1, int(std::floor((width + 8) / 328)));
    double each = (width - (columns - 1) * 8) / columns;
    // Cards wider than 420 are split further, even if they end up narrower than 320. At a width of
    // 640 the count above is 1 and the card 640 wide, so a second column is added and each becomes
    // 316.
    while (each > 420) {
        ++columns;
        each = (width - (columns - 1) * 8) / columns;
    }
    return {columns, each};
}

// Tiles touch without gaps and share the width evenly, at least 120 each unless the whole width is
// less. A width of 500 gives 4 tiles of 125, each 125 * 128 / 92 = 173.9 high.
GridTiles gridTiles(double width)
{
    const int perRow = std::max(1, int(width / 120));
    const double each = width / perRow;
    // The floor of 106 takes effect only for tiles narrower than about 76, which means a list
    // narrower than one normal tile, down to a width of 0.
    return {perRow, each, std::max(106.0, each * 128 / 92)};
}

} // namespace SubscriptionLayout

namespace SubscriptionStatus {

// The date on which a subscription of type 0 runs out, and the base of isExpired, daysLeft and
// text below. Other types have none.
std::optional<QDateTime> referenceDate(const AssetBean &subscription, const QDateTime &now)
{
    const SubscriptionExtra &extra = SubscriptionFigures::extraOf(subscription);
    if (extra.type() != 0)
        return std::nullopt;
    // Without automatic renewal the stored end date counts as it stands, and may be absent.
    if (extra.autoRenew() != true)
        return extra.endDate();
    if (!subscription.date)
        return std::nullopt;
    // A renewing subscription has its end worked out from its start date and `now`, so the answer
    // moves on with the clock and must not be kept for later.
    return extra.getEndDate(*subscription.date, now);
}

// No reference date means not expired. The comparison is strict: a date equal to `now` is still
// running.
bool isExpired(const AssetBean &subscription, const QDateTime &now)
{
    const std::optional<QDateTime> reference = referenceDate(subscription, now);
    return reference && *reference < now;
}

// None covers two cases, no reference date and one already past, so callers needing to tell them
// apart must ask isExpired().
std::optional<int> daysLeft(const AssetBean &subscription, const QDateTime &now)
{
    const std::optional<QDateTime> reference = referenceDate(subscription, now);
    if (!reference || *reference < now)
        return std::nullopt;
    return DateTimeUtils::getDaysDifference(*reference, now);
}

// The status wording with its colour, or none when there is nothing to say about an end.
std::optional<Text> text(const AssetBean &subscription, const QDateTime &now)
{
    const SubscriptionExtra &extra = SubscriptionFigures::extraOf(subscription);
    // Tested first, because referenceDate() gives none for type 1 and the text would otherwise be
    // lost.
    if (extra.type() == 1)
        return Text {translate(QStringLiteral("永久有效")), QColor(0xFF4CAF50)};
    const std::optional<QDateTime> reference = referenceDate(subscription, now);
    if (extra.type() != 0 || !reference)
        return std::nullopt;
    if (*reference < now)
        return Text {translate(QStringLiteral("已过期")), QColor(0xFF9E9E9E)};
    const int days = DateTimeUtils::getDaysDifference(*reference, now);
    // The translated text carries a literal %s, which is replaced by hand since QString::arg()
    // would not see it. The colour turns red at 7 days left; 8 days are still green.
    return Text {translate(QStringLiteral("%s 到期")).replace(QStringLiteral("%s"), dayText(*reference)),
                 days <= 7 ? QColor(0xFFF44336) : QColor(0xFF4CAF50)};
}

// Returns a grey copy with the transparency kept. A null image has height 0, so the loops do not
// run and a null image comes back.
QImage greyed(const QImage &image)
{
    // ARGB32 has 32 bits a pixel, which the QRgb cast below relies on, and colours not yet
    // multiplied by alpha, so the weights give the same grey for faint and solid pixels.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        // The non-const scanLine() detaches, so the caller's image stays as it was even when the
        // conversion had nothing to do and shared its data.
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb pixel = line[x];
            // The weights add up to 1, so white stays 255 and black 0. Pure red gives 0.2126 * 255
            // = 54.2, so 54, while pure green gives 182.
            const int grey = std::clamp(
                int(std::lround(0.2126 * qRed(pixel) + 0.7152 * qGreen(pixel) + 0.0722 * qBlue(pixel))), 0, 255);
            line[x] = qRgba(grey, grey, grey, qAlpha(pixel));
        }
    }
    return out;
}

} // namespace SubscriptionStatus

SubscriptionManagerPage::SubscriptionManagerPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SubscriptionManagerPage"));
    // The registry owns the controller from here on; the page keeps a pointer to it and asks for
    // its removal in the destructor.
    controller_ = &PageControllerRegistry::instance().put(std::make_unique<SubscriptionManagerController>());
    // If the controller goes first, rebuild() takes its branch for a missing one and empties the
    // frame.
    connect(controller_, &QObject::destroyed, this, [this] { rebuild(); });

    QPointer<SubscriptionManagerPage> self(this);
    menuButton_ = LedgerFrame::menuButton(this, QStringLiteral("SubscriptionMenu"), translate(QStringLiteral("排序")),
                                          [this] { openMenu(); });

    auto *fab = new ZyFloatingActionButton(AppIcon::add, [self] {
        if (self)
            openEditor(self);
    });
    fab->setObjectName(QStringLiteral("SubscriptionAdd"));
    fab->setAccessibleName(translate(QStringLiteral("添加订阅")));

    LedgerFrame::ManagerFrameOptions frame;
    frame.title = PageKit::text(translate(QStringLiteral("订阅管理")), PageKit::TextRole::BarTitle);
    frame.actions = {menuButton_};
    frame.floatingButton = fab;
    frame.showBack = DataCenter::instance().profile().get().app_setting.userDrawer();
    // The left and right 8 are the 16 that listWidth() takes off the viewport; change them
    // together, or the cards are laid out for a wrong width.
    frame.margins = QMargins(8, 0, 8, 80);
    frame_ = new LedgerFrame::ManagerFrame(this, std::move(frame));
    frame_->body()->setObjectName(QStringLiteral("SubscriptionContent"));

    // Rows change often and mostly keep their shape, so this asks for the light refresh;
    // refreshRows() decides itself when a rebuild is needed.
    controller_->availables.listen(this, [this](const QList<AssetBean> &) { queueRefresh(false); });
    // Of the archive this page shows only the way to it, while there is one:
    // every write of a subscription reads the archive again, and only a
    // change of that builds the page again.
    controller_->archiveds.listen(this, [this](const QList<AssetBean> &rows) {
        // True when page and archive disagree: no rows but a link shown, or rows and no link.
        // Going from 3 archived rows to 4 compares false with true, and nothing is built.
        if (rows.isEmpty() == (frame_->archiveLink() != nullptr))
            queueRefresh(true);
    });
    // The tab, the sort, the view and the category each change which widgets stand where, so they
    // ask for a full rebuild.
    controller_->tabIndex.listen(this, [this](int) { queueRefresh(true); });
    controller_->sortType.listen(this, [this](int) { queueRefresh(true); });
    controller_->viewType.listen(this, [this](int) { queueRefresh(true); });
    controller_->currentCategory.listen(this, [this](const QString &) { queueRefresh(true); });
    // The first build is direct, so the page has content as soon as it is constructed.
    // resizeEvent() queues another once the width is known.
    rebuild();
}

// Needs a live controller: the pointer is dereferenced without a test.
SubscriptionManagerController &SubscriptionManagerPage::controller() const
{
    return *controller_;
}

QWidget *SubscriptionManagerPage::emptyView() const
{
    return frame_->emptyState();
}

// Null while no link is shown, which the archive listener in the constructor relies on.
QWidget *SubscriptionManagerPage::archivedLink() const
{
    return frame_->archiveLink();
}

// The order matters: the connection is cut before the controller is removed, as its destroyed
// signal would otherwise call rebuild() on a page already being destroyed.
SubscriptionManagerPage::~SubscriptionManagerPage()
{
    if (controller_)
        disconnect(controller_, nullptr, this, nullptr);
    // Removes only the controller this page registered. If another page has put a new one in its
    // place, that one stays.
    if (PageControllerRegistry::instance().find<SubscriptionManagerController>() == controller_)
        PageControllerRegistry::instance().remove<SubscriptionManagerController>();
}

// Gathers several changes into one redraw on the next turn of the event loop, so an operation that
// sets two or three observables draws once.
void SubscriptionManagerPage::queueRefresh(bool whole)
{
    // One request for a rebuild wins over light ones: false, true, false before the timer fires
    // ends in a single rebuild().
    wholeQueued_ = wholeQueued_ || whole;
    if (refreshQueued_)
        return;
    refreshQueued_ = true;
    QPointer<SubscriptionManagerPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        const bool whole = self->wholeQueued_;
        // Both flags are cleared before the work, so a change arriving while the page is being
        // built queues a new pass and isn't swallowed.
        self->refreshQueued_ = self->wholeQueued_ = false;
        if (whole)
            self->rebuild();
        else
            self->refreshRows();
    });
}

// Tells whether the card view still has the layout that the present width calls for.
bool SubscriptionManagerPage::cardsFitWidth() const
{
    if (!cardView_)
        return false;
    const double width = listWidth();
    // In list mode only the number of columns is compared.
    if (cardView_->mode() == SubscriptionCardView::Mode::list)
        return SubscriptionLayout::listColumns(width).columns == cardView_->columns();
    // Tiles also change height with the width. Widths of 500 and 560 both give 4 per row, but
    // heights of 174 and 195, so the count alone would miss the change. The height is rounded
    // before it is compared with the first card's.
    return SubscriptionLayout::gridTiles(width).perRow == cardView_->columns()
        && std::lround(SubscriptionLayout::gridTiles(width).height) == cardView_->cardRect(0).height();
}

// The light refresh: keeps the widgets and gives them new values. Each early return goes through
// rebuild(), so the caller never has to check whether it worked.
void SubscriptionManagerPage::refreshRows()
{
    if (!controller_ || !cardView_ || controller_->availables.get().isEmpty() || !header_) {
        rebuild();
        return;
    }
    const QDateTime now = Clock::now();
    const QList<AssetBean> rows = controller_->filteredAvailables(now);
    const bool hasChips = !controller_->categories().isEmpty();
    // In place works only while the same rows are shown, the chips' presence is unchanged, the
    // width fits, and the reorder action is still rightly offered or left out.
    if (!cardView_->showsSameRows(rows) || hasChips != (chips_ != nullptr) || !cardsFitWidth()
        || (controller_->availables.get().size() >= 2) != shownOrderAction_) {
        rebuild();
        return;
    }
    // Only the header is replaced when its figures can't be set in place. With the statistics tab
    // open that is so on each refresh, since the pie is always built anew.
    if (!refreshHeaderFigures(now)) {
        header_ = buildHeader(now);
        frame_->setHeader(header_);
    }
    // The chips stay while their names and the chosen one do.
    auto *shownChips = qobject_cast<SubscriptionChipRow *>(chips_);
    // The cast gives null for a widget that isn't a SubscriptionChipRow, and such a widget is
    // replaced as well.
    if (chips_
        && (!shownChips || shownChips->names() != controller_->categories()
            || shownChips->current() != controller_->currentCategory.get())) {
        chips_ = buildChips();
        frame_->setTabs(chips_);
    }
    cardView_->updateRows(rows, now);
    // Counted here only on the in-place path; the fallbacks leave the count to rebuild(), so one
    // refresh adds one.
    ++shownRevision_;
}

// The viewport is already without the scroll bar. Before the first layout it can be narrower than
// the margins, hence the floor of 0.
double SubscriptionManagerPage::listWidth() const
{
    const int viewport = frame_->scroll()->viewport()->width();
    return std::max(0, viewport - 16);
}

void SubscriptionManagerPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Columns and tile sizes follow the width, so a change of height alone builds nothing.
    if (std::abs(width() - lastWidth_) > 0) {
        lastWidth_ = width();
        QPointer<SubscriptionManagerPage> self(this);
        // Put off to the event loop, so widgets are not replaced in the middle of the resize and
        // listWidth() is read after it.
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->rebuild();
        });
    }
}

// Builds all parts of the page anew for one `now`, so the header's figures and the cards agree on
// what has expired.
void SubscriptionManagerPage::rebuild()
{
    const QDateTime now = Clock::now();
    // Noted before the old view is let go, so keyboard focus can pass to its successor further
    // down.
    const bool hadFocus = cardView_ && cardView_->hasFocus();
    cardView_ = nullptr;
    // Without a controller there is nothing to show, so each part of the frame is cleared, and the
    // members are set to null so that no later refresh uses the old widgets.
    if (!controller_) {
        header_ = chips_ = nullptr;
        frame_->setHeader(nullptr);
        frame_->setTabs(nullptr);
        frame_->setRows(nullptr);
        frame_->showEmptyState(false, {});
        frame_->showArchiveLink(false, {});
        return;
    }
    header_ = buildHeader(now);
    frame_->setHeader(header_);
    // No categories means no subscriptions, and then there is no chip row either.
    chips_ = controller_->categories().isEmpty() ? nullptr : buildChips();
    frame_->setTabs(chips_);
    QPointer<SubscriptionManagerPage> self(this);
    const bool empty = controller_->availables.get().isEmpty();
    // With no subscriptions cardView_ stays null, so the frame gets no rows and the empty state
    // takes their place. The test is on all available rows, not on the chosen category's.
    if (!empty)
        cardView_ = buildCards(controller_->filteredAvailables(now), now, listWidth());
    frame_->setRows(cardView_);
    frame_->showEmptyState(empty, [self] {
        auto *add = new QPushButton(translate(QStringLiteral("添加订阅")));
        add->setObjectName(QStringLiteral("SubscriptionEmptyAdd"));
        add->setCursor(Qt::PointingHandCursor);
        ThemeFollow::setStyleSheet(add, [=](const QWidget *place) {
            return QStringLiteral("QPushButton { border-radius: 16px; padding: 6px 18px; color: white;"
                                  " background: %1; }")
                .arg(ZyContextExtensions::tintColor(place).name());
        });
        connect(add, &QPushButton::clicked, self, [self] {
            if (self)
                openEditor(self);
        });
        EmptyViewOptions options;
        options.title = translate(QStringLiteral("还没订阅，试试添加一个吧~"));
        options.bottom = add;
        auto *card = new ZyCard(new EmptyView(options), ZyCardOptions {});
        card->setObjectName(QStringLiteral("SubscriptionEmpty"));
        return card;
    });
    if (cardView_ && hadFocus)
        cardView_->setFocus();
    // The link depends on the archive alone, so it is there even when no available subscription is
    // left.
    frame_->showArchiveLink(!controller_->archiveds.get().isEmpty(), [self] {
        auto *link = new QPushButton(translate(QStringLiteral("查看已归档的订阅 >")));
        link->setObjectName(QStringLiteral("SubscriptionArchivedLink"));
        link->setFlat(true);
        link->setCursor(Qt::PointingHandCursor);
        link->setStyleSheet(QStringLiteral(
            "QPushButton { color: #9E9E9E; text-decoration: underline; border: none; font-size: 12px; }"));
        connect(link, &QPushButton::clicked, self, [self] {
            if (self) {
                // The task runs on without being awaited; the page stays usable meanwhile.
                QCoro::Task<> opening = self->openArchived();
                Q_UNUSED(opening);
            }
        });
        return link;
    });
    ++shownRevision_;
}

QString SubscriptionManagerPage::headerCurrency() const
{
    // The base currency once several are used, else the one of them all.
    const QList<AssetBean> &rows = controller_->availables.get();
    // `||` binds tighter than `?:`, so both conditions choose the base currency. The test for no
    // rows also keeps first() from being called on an empty list.
    return controller_->hasMultiCurrency() || rows.isEmpty() ? baseCurrency()
                                                             : SubscriptionFigures::currencyOf(rows.first());
}

// Writes new figures into the labels of the present header. False means they don't fit it and the
// caller must build a new one.
bool SubscriptionManagerPage::refreshHeaderFigures(const QDateTime &now)
{
    // The figures' tiles take their new values in place; the pie, or the
    // expiring line appearing or going (it recolours the tile), is built anew.
    SubscriptionManagerController &c = *controller_;
    if (!header_ || c.tabIndex.get() == 1)
        return false;
    const QList<AssetBean> soon = c.expiringSoon(now);
    auto *soonLine = header_->findChild<QLabel *>(QStringLiteral("SubscriptionExpiringSoon"));
    // Soon-expiring rows without the line, or the line without such rows, need a new header. Going
    // from 2 such rows to 3 passes, and only the text changes.
    if (soon.isEmpty() != (soonLine == nullptr))
        return false;
    const auto valueLabel = [this](const char *name) {
        // Finds labels by the names buildHeader() gives them, the tile's name plus "Value", as in
        // SubscriptionMonthlyValue. Renaming one side alone makes each refresh build a new header.
        return header_->findChild<QLabel *>(QLatin1String(name) + QStringLiteral("Value"));
    };
    QLabel *monthly = valueLabel("SubscriptionMonthly");
    QLabel *total = valueLabel("SubscriptionTotal");
    QLabel *daily = valueLabel("SubscriptionDaily");
    QLabel *renewing = valueLabel("SubscriptionAuto");
    // All four labels are found before the first text is set, so a false return leaves the header
    // unchanged, not half updated.
    if (!monthly || !total || !daily || !renewing)
        return false;
    const QString currency = headerCurrency();
    const auto money = [&](double value) { return NumExtension::numCurrencyWithCode(value, currency, true); };
    monthly->setText(money(c.monthlyActualExpense(now)));
    total->setText(money(c.totalExpense(now)));
    daily->setText(money(c.dailyAverageExpense(now)));
    renewing->setText(QString::number(c.autoRenewSubscriptions()));
    if (soonLine)
        soonLine->setText(expiringText(soon.size()));
    return true;
}

QString SubscriptionManagerPage::expiringText(qsizetype count)
{
    return QStringLiteral("● ")
        + translate(QStringLiteral("即将到期%s个")).replace(QStringLiteral("%s"), QString::number(count));
}

// Makes the header card for the chosen tab: four tiles of figures, or the pie with its legend.
// Amounts are written in the one currency headerCurrency() picks.
QWidget *SubscriptionManagerPage::buildHeader(const QDateTime &now)
{
    SubscriptionManagerController &c = *controller_;
    const QString currency = headerCurrency();
    const auto money = [&](double value) { return NumExtension::numCurrencyWithCode(value, currency, true); };

    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(14, 10, 14, 14);
    column->setSpacing(10);
    auto *top = new QHBoxLayout;
    // A tab index other than 1 counts as the overview, so an unexpected stored value still shows a
    // header.
    const int mode = c.tabIndex.get() == 1 ? 1 : 0;
    auto *icon = new QLabel;
    icon->setPixmap(AppIcons::pixmap(mode == 0 ? AppIcon::barChart : AppIcon::pieChart, 16,
                                     ZyContextExtensions::tintColor(this), devicePixelRatioF()));
    top->addWidget(icon);
    auto *modeName = PageKit::text(translate(mode == 0 ? QStringLiteral("概览") : QStringLiteral("统计")),
                                   PageKit::TextLook {.size = 15, .weight = QFont::Bold});
    modeName->setObjectName(QStringLiteral("SubscriptionHeaderMode"));
    top->addWidget(modeName);
    top->addStretch();
    QPointer<SubscriptionManagerPage> self(this);
    ZyIconButtonOptions modeOptions;
    modeOptions.key = QStringLiteral("SubscriptionModeSwitch");
    modeButton_ = new ZyIconButton(
        mode == 1 ? AppIcon::arrowBack : AppIcon::pieChart,
        [self] {
            // Only the observable is set here. Its listener queues the rebuild, so this button
            // isn't replaced while its own press is still running.
            if (self)
                self->controller_->tabIndex.set(self->controller_->tabIndex.get() == 1 ? 0 : 1);
        },
        modeOptions);
    // Names the mode the button leads to, which is the opposite of the title beside it.
    modeButton_->setAccessibleName(translate(mode == 0 ? QStringLiteral("统计") : QStringLiteral("概览")));
    top->addWidget(modeButton_);
    column->addLayout(top);

    if (mode == 0) {
        auto *grid = new QGridLayout;
        grid->setSpacing(10);
        // One tile: a small caption, the large value, and an optional extra line. The object name
        // serves both the style rule below and refreshHeaderFigures().
        const auto tile = [&](AppIcon glyph, const QString &name, const QString &value, const QColor &color,
                              QWidget *extra, const QString &objectName) {
            auto *cell = new QWidget;
            cell->setObjectName(objectName);
            auto *lines = new QVBoxLayout(cell);
            lines->setContentsMargins(10, 8, 10, 8);
            lines->setSpacing(4);
            auto *caption = new QHBoxLayout;
            auto *mark = new QLabel;
            mark->setPixmap(AppIcons::pixmap(glyph, 14, QColor(0xFF9E9E9E), devicePixelRatioF()));
            caption->addWidget(mark);
            caption->addWidget(PageKit::text(name, PageKit::TextLook {.size = 12, .color = QColor(0xFF9E9E9E)}));
            caption->addStretch();
            lines->addLayout(caption);
            auto *figure = PageKit::text(value, PageKit::TextLook {.size = 20, .weight = QFont::Bold, .color = color});
            figure->setObjectName(objectName + QStringLiteral("Value"));
            lines->addWidget(figure);
            if (extra)
                lines->addWidget(extra);
            // The #name selector keeps the background on the tile itself and off its labels. It is
            // the figure's colour at alpha 24 of 255: 2196F3 becomes #182196f3.
            cell->setStyleSheet(
                QStringLiteral("#%1 { background: %2; border-radius: 10px; }")
                    .arg(objectName, QColor(color.red(), color.green(), color.blue(), 24).name(QColor::HexArgb)));
            return cell;
        };
        // Read once for both the line and the colour of its tile, so the red tile and the red text
        // appear together.
        const QList<AssetBean> soon = c.expiringSoon(now);
        QWidget *soonLine = nullptr;
        if (!soon.isEmpty()) {
            soonLine
                = PageKit::text(expiringText(soon.size()), PageKit::TextLook {.size = 12, .color = QColor(0xFFF44336)});
            soonLine->setObjectName(QStringLiteral("SubscriptionExpiringSoon"));
        }
        grid->addWidget(tile(AppIcon::calendarToday, translate(QStringLiteral("本月支出")),
                             money(c.monthlyActualExpense(now)), QColor(0xFF2196F3), nullptr,
                             QStringLiteral("SubscriptionMonthly")),
                        0, 0);
        grid->addWidget(tile(AppIcon::accountBalanceWallet, translate(QStringLiteral("总支出")),
                             money(c.totalExpense(now)), QColor(0xFF4CAF50), nullptr,
                             QStringLiteral("SubscriptionTotal")),
                        0, 1);
        grid->addWidget(tile(AppIcon::showChart, translate(QStringLiteral("日均支出")),
                             money(c.dailyAverageExpense(now)), QColor(0xFFFF9800), nullptr,
                             QStringLiteral("SubscriptionDaily")),
                        1, 0);
        grid->addWidget(tile(AppIcon::sync, translate(QStringLiteral("自动续费")),
                             QString::number(c.autoRenewSubscriptions()),
                             soon.isEmpty() ? QColor(0xFF9C27B0) : QColor(0xFFF44336), soonLine,
                             QStringLiteral("SubscriptionAuto")),
                        1, 1);
        column->addLayout(grid);
    } else {
        const QList<PieChartItem> items = c.pieChartItems(now);
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("SubscriptionPieRow"));
        row->setFixedHeight(200);
        auto *split = new QHBoxLayout(row);
        split->setContentsMargins(0, 0, 0, 0);
        auto *chart = new ZyPieChart(items, false);
        chart->setObjectName(QStringLiteral("SubscriptionPie"));
        split->addWidget(chart, 3);
        // Without items the legend is left out and the chart takes the whole row; otherwise they
        // share it 3 to 2.
        if (!items.isEmpty()) {
            auto *legend = new QWidget;
            legend->setObjectName(QStringLiteral("SubscriptionLegend"));
            auto *lines = new QVBoxLayout(legend);
            lines->setSpacing(6);
            lines->addStretch();
            for (const PieChartItem &item : items) {
                auto *nameLine = new QHBoxLayout;
                auto *swatch = new QLabel;
                swatch->setFixedSize(10, 10);
                swatch->setStyleSheet(QStringLiteral("background: %1;").arg(item.color.name()));
                nameLine->addWidget(swatch);
                nameLine->addWidget(PageKit::text(item.name, PageKit::TextLook {.size = 13}));
                nameLine->addStretch();
                lines->addLayout(nameLine);
                auto *valueLine = new QHBoxLayout;
                valueLine->addWidget(PageKit::text(money(item.value), PageKit::TextLook {.size = 12}));
                valueLine->addSpacing(6);
                valueLine->addWidget(
                    PageKit::text(item.percentageDesc(), PageKit::TextLook {.size = 12, .color = QColor(0xFF9E9E9E)}));
                valueLine->addStretch();
                lines->addLayout(valueLine);
            }
            lines->addStretch();
            split->addWidget(legend, 2);
        }
        column->addWidget(row);
    }
    ZyCardOptions card;
    card.margin = QMargins(0, 8, 0, 0);
    auto *header = new ZyCard(box, card);
    header->setObjectName(QStringLiteral("SubscriptionHeader"));
    return header;
}

// A press on a chip only sets the category. The listener then queues the rebuild, so the row is
// not replaced during its own callback.
QWidget *SubscriptionManagerPage::buildChips()
{
    QPointer<SubscriptionManagerPage> self(this);
    return new SubscriptionChipRow(controller_->categories(), controller_->currentCategory.get(),
                                   [self](const QString &name) {
                                       if (self)
                                           self->controller_->currentCategory.set(name);
                                   });
}

// The swipe actions of one row, each holding its own copy of the subscription as it was when they
// were made.
QList<SwipeCellAction> SubscriptionManagerPage::cardActions(const AssetBean &subscription)
{
    QPointer<SubscriptionManagerPage> self(this);
    // Shared by the delete and archive handlers and by the running coroutine, and it must outlive
    // the page's widgets, hence the shared pointer.
    auto busy = std::make_shared<bool>(false);
    QList<SwipeCellAction> actions;
    SwipeCellAction remove = LedgerFrame::rowAction(LedgerFrame::RowAction::remove);
    remove.onPress = [self, subscription, busy] {
        // While a delete is under way, a second press does nothing, so the question isn't asked
        // twice for one row.
        if (*busy)
            return;
        playRecordSound();
        *busy = true;
        // Started from the event loop after the press handler has returned. With the page as the
        // timer's context, nothing runs if the page is gone by then.
        QTimer::singleShot(0, self, [self, subscription, busy] {
            if (!self)
                return;
            QCoro::Task<> deleting = deleteRow(self->controller_, self.data(), subscription, busy);
            Q_UNUSED(deleting);
        });
    };
    actions.append(remove);
    SwipeCellAction archive = LedgerFrame::rowAction(LedgerFrame::RowAction::archive);
    archive.onPress = [self, subscription, busy] {
        // Archiving is also held back while the delete of the same row is still waiting for its
        // answer.
        if (*busy || !self)
            return;
        playRecordSound();
        self->controller_->onArchiveTap(subscription);
        showToast(translate(QStringLiteral("已归档")));
    };
    actions.append(archive);
    // Ordering needs at least two available subscriptions, counted over all categories.
    // buildCards() notes the same condition in shownOrderAction_.
    if (controller_->availables.get().size() >= 2) {
        SwipeCellAction order = LedgerFrame::rowAction(LedgerFrame::RowAction::reorder);
        order.onPress = [self] {
            playRecordSound();
            QTimer::singleShot(0, self, [self] {
                if (!self)
                    return;
                QCoro::Task<> ordering = reorderRows(self->controller_, self.data());
                Q_UNUSED(ordering);
            });
        };
        actions.append(order);
    }
    return actions;
}

SubscriptionCardView *SubscriptionManagerPage::buildCards(const QList<AssetBean> &rows, const QDateTime &now,
                                                          double width)
{
    QPointer<SubscriptionManagerPage> self(this);
    SubscriptionCardView::Callbacks callbacks;
    callbacks.onTap = [self](const AssetBean &subscription) {
        if (self)
            openDetail(self, subscription);
    };
    // View type 1 is the list and each other value the grid. Only the list gets swipe actions and
    // moving; the grid has the tap alone.
    const bool list = controller_->viewType.get() == 1;
    if (list) {
        callbacks.actionsOf = [self](const AssetBean &subscription) {
            return self ? self->cardActions(subscription) : QList<SwipeCellAction>();
        };
        callbacks.onMove = [self](const AssetBean &subscription, int delta) {
            // A row without an id can't be found in the custom order, so it isn't moved.
            if (!self || !subscription.aid)
                return;
            const qint64 aid = *subscription.aid;
            // At either end nothing moved, so there is nothing to draw again.
            if (self->controller_->moveInCustomOrder(aid, delta))
                // The moved card keeps the focus once the list is drawn again.
                QTimer::singleShot(0, self, [self, aid] {
                    if (!self)
                        return;
                    // Called directly and not through queueRefresh(), so that cardView_ on the
                    // next line is already the new view.
                    self->rebuild();
                    if (SubscriptionCardView *view = self->cardView_) {
                        view->setFocus();
                        // The index is looked up by id, since the card's position has just
                        // changed.
                        view->setCurrentIndex(view->indexOf(aid));
                    }
                });
        };
    }
    // Kept for refreshRows(): a second subscription in another category leaves the shown rows as
    // they are, yet the reorder action must now appear.
    shownOrderAction_ = controller_->availables.get().size() >= 2;
    auto *view = new SubscriptionCardView(list ? SubscriptionCardView::Mode::list : SubscriptionCardView::Mode::grid,
                                          std::move(callbacks));
    view->setRows(rows, now, width);
    return view;
}

void SubscriptionManagerPage::openMenu()
{
    if (!controller_)
        return;
    QPointer<SubscriptionManagerPage> self(this);
    // The entries are made when the menu is built, so the check marks show the view and sort of
    // that moment.
    PullDownMenu::open(menuButton_, [self](PullDownMenu *menu) -> QList<QWidget *> {
        QList<QWidget *> entries;
        if (!self)
            return entries;
        const QColor accent = ZyContextExtensions::tintColor(self);
        const auto entry = [&](const QString &title, bool checked, const QString &name, std::function<void()> tap) {
            entries.append(LedgerFrame::menuChoice(title, checked, accent, menu, name, std::move(tap)));
        };
        const auto heading = [&](const QString &text) {
            PullDownMenuCustomItemOptions item;
            item.title = text;
            item.tappable = false;
            entries.append(new PullDownMenuCustomItem(item));
        };
        SubscriptionManagerController *c = self->controller_;
        heading(translate(QStringLiteral("视图")));
        entry(translate(QStringLiteral("列表")), c->viewType.get() == 1, QStringLiteral("SubscriptionViewList"),
              [c] { c->viewType.set(1); });
        // Checked for each value but 1, matching how buildCards() chooses the grid.
        entry(translate(QStringLiteral("网格")), c->viewType.get() != 1, QStringLiteral("SubscriptionViewGrid"),
              [c] { c->viewType.set(2); });
        heading(translate(QStringLiteral("排序")));
        const QStringList texts = SubscriptionManagerController::sortTexts();
        // The menu's own order, with the custom one last. Each number is both the index into the
        // texts and the sort value stored: the first entry shows texts.at(1) and sets endAsc.
        for (int sort : {1, 0, 3, 4, 5, 6, 2})
            entry(texts.at(sort), c->sortType.get() == sort, QStringLiteral("SubscriptionSort_%1").arg(sort),
                  [c, sort] { c->sortType.set(sort); });
        return entries;
    });
}

QCoro::Task<> SubscriptionManagerPage::openArchived()
{
    ResponsivePushOptions<QVariant> options;
    QPointer<SubscriptionManagerPage> self(this);
    options.fallback = [self]() -> QCoro::Task<std::optional<QVariant>> {
        // The dialog goes over the whole app where there is a navigator, and over this page
        // otherwise.
        QWidget *over = AppNavigator::global() ? static_cast<QWidget *>(AppNavigator::global()) : self.data();
        ZyDialogOptions dialog;
        dialog.showHeader = false;
        co_return co_await showZyDialog(over, new ArchivedSubscriptionPage(true), dialog);
    };
    // The builder passes on whether the page ends up in a dialog, which sets its margins.
    co_await ResponsiveLayoutPush::pushOrShow<QVariant>(
        this,
        [](int, bool isDialog, std::function<void()>) -> QWidget * { return new ArchivedSubscriptionPage(isDialog); },
        options);
}

namespace {

// Gathers what the base page needs before it is constructed, as the derived page's members don't
// exist at that point.
LedgerFrame::ArchivePageOptions archivedSubscriptionOptions(bool isDialog)
{
    LedgerFrame::ArchivePageOptions options;
    options.title = translate(QStringLiteral("已归档订阅"));
    options.inScaffold = true;
    options.isDialog = isDialog;
    options.barTitle = PageKit::text(options.title, PageKit::TextRole::BarTitle);
    options.tip = translate(QStringLiteral("列表项侧滑可取消归档、删除"));
    options.tipKey = QStringLiteral("_archived_subscription_page");
    options.tipPinned = true;
    const int inset = isDialog ? 16 : 8;
    options.margins = QMargins(inset, 8, inset, 8);
    // A builder and not a widget, so a new empty card can be made whenever the archive runs out of
    // rows again.
    options.makeEmpty = [] {
        ZyCardOptions card;
        auto *empty = new ZyCard(new EmptyView(), card);
        empty->setObjectName(QStringLiteral("ArchivedSubscriptionEmpty"));
        return empty;
    };
    return options;
}

} // namespace

ArchivedSubscriptionPage::ArchivedSubscriptionPage(bool isDialog, QWidget *parent)
    : LedgerFrame::ArchivePage(archivedSubscriptionOptions(isDialog), parent)
{
    setObjectName(QStringLiteral("ArchivedSubscriptionPage"));
    PageControllerRegistry &registry = PageControllerRegistry::instance();
    // Uses the subscriptions page's controller when there is one, so both pages follow the same
    // rows. Otherwise it registers its own and remembers to remove it.
    controller_ = registry.find<SubscriptionManagerController>();
    if (!controller_) {
        controller_ = &registry.put(std::make_unique<SubscriptionManagerController>());
        ownsController_ = true;
    }
    connect(controller_, &QObject::destroyed, this, [this] { rebuild(); });
    QPointer<ArchivedSubscriptionPage> self(this);
    controller_->archiveds.listen(this, [self](const QList<AssetBean> &) {
        // Put off to the event loop, so a row's action can finish before showRows() replaces that
        // row.
        if (self)
            QTimer::singleShot(0, self, [self] {
                if (self)
                    self->rebuild();
            });
    });
    rebuild();
}

ArchivedSubscriptionPage::~ArchivedSubscriptionPage()
{
    // Cut first, so that removing the controller below doesn't call rebuild() on this page during
    // its destruction.
    if (controller_)
        disconnect(controller_, nullptr, this, nullptr);
    // A borrowed controller is left to the page that registered it. An own one is removed only
    // while it is still the registered one.
    if (ownsController_ && PageControllerRegistry::instance().find<SubscriptionManagerController>() == controller_)
        PageControllerRegistry::instance().remove<SubscriptionManagerController>();
}

// Replaces all rows at once from the current archive; an empty archive hands over an empty list.
void ArchivedSubscriptionPage::rebuild()
{
    // The controller goes with the pages that share it, this one among them:
    // nothing is built for a page on its way out.
    if (!controller_)
        return;
    const QDateTime now = Clock::now();
    QPointer<ArchivedSubscriptionPage> self(this);
    QList<LedgerFrame::ArchiveRow> rows;
    for (const AssetBean &row : controller_->archiveds.get()) {
        SwipeCellAction remove = LedgerFrame::rowAction(LedgerFrame::RowAction::remove);
        remove.onPress = [self, row] {
            playRecordSound();
            // The delete starts after the press handler has returned, and not at all if the page
            // has gone by then.
            QTimer::singleShot(0, self, [self, row] {
                if (!self)
                    return;
                QCoro::Task<> deleting = deleteRow(self->controller_, self.data(), row, nullptr);
                Q_UNUSED(deleting);
            });
        };
        SwipeCellAction restore = LedgerFrame::rowAction(LedgerFrame::RowAction::restore);
        restore.onPress = [self, row] {
            if (!self)
                return;
            playRecordSound();
            // Only the controller is told. The row leaves this page when the archive's listener
            // reports the new rows.
            self->controller_->onUnarchiveTap(row);
            showToast(translate(QStringLiteral("已取消归档")));
        };
        LedgerFrame::ArchiveRow archived;
        archived.content = subscriptionCard(row, now);
        archived.actions = {remove, restore};
        archived.open = [self, row] {
            if (self)
                openDetail(self, row);
        };
        archived.keys = SwipeActionCell::Keys {.deleteAction = 0, .editAction = -1, .enterTaps = true};
        // The id makes the name distinct for each stored row; a row without one is named with 0.
        archived.name = QStringLiteral("ArchivedSubscriptionCell_%1").arg(row.aid.value_or(0));
        archived.spoken = row.name;
        rows.append(std::move(archived));
    }
    showRows(std::move(rows));
}
