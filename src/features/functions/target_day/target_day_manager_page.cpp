/*
 * Lists the stored target days under a collapsing header and lets the user sort, reorder, delete,
 * open and add them. Data flows one way: actions write to TargetDayManager or to the sort key in
 * KeyValueStore, the page hears of the change through its two listeners, and a queued redraw
 * rebuilds header and rows from the sorted list. The list on screen is kept in shown_, which the
 * detail page and the reorder dialog receive. Header height and tint follow the scroll position
 * through a closure kept in placeHeader_, which a resize runs again.
 */
#include "features/functions/target_day/target_day_manager_page.h"
#include "widgets/theme_follow.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/beans/side_ledger_computations.h"
#include "core/managers/sound_manager.h"
#include "core/managers/target_day_manager.h"
#include "features/functions/ledger_frame/manager_frame.h"
#include "features/functions/target_day/target_day_detail_page.h"
#include "features/functions/target_day/target_day_edit_page.h"
#include "features/functions/target_day/target_day_face_view.h"
#include "platform/key_value_store.h"
#include "widgets/dialogs/reorder_dialog.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/empty_view.h"
#include "widgets/pull_down_menu.h"
#include "widgets/pull_down_menu_custom_item.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/swipe_action_cell.h"
#include "widgets/zy_card.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_icon_view.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Both the height of the plain bar on the empty page and the least height the header shrinks to.
constexpr int kTargetDayBarHeight = 56;
constexpr int kTargetDayRowGap = 10;

// The text scale of the profile's desktop settings, or 1.0 when the profile has none.
double targetDayFontScale()
{
    const auto &pc = DataCenter::instance().profile().get().ext_setting.pcSetting;
    return pc ? pc->fontScale : 1.0;
}

// Pixel sizes are whole numbers above zero, so the scaled size is rounded and kept at 1 or more:
// 10 at a scale of 1.25 is 12.5 and becomes 13.
QFont targetDayFont(const QWidget *place, double pixels, QFont::Weight weight = QFont::Normal)
{
    QFont face = place->font();
    face.setPixelSize(std::max(1, int(std::lround(pixels))));
    face.setWeight(weight);
    return face;
}

// The header: the first day's face under a tint that grows as the list
// scrolls, with the bar's title and sort button on top.
class TargetDayHeader : public QWidget
{
public:
    TargetDayHeader(const TargetDayBean &first, std::function<void(QWidget *)> onSort, QWidget *parent = nullptr)
        : QWidget(parent)
        , face_(new TargetDayFaceView(first, this))
        , tint_(new QWidget(this))
        , title_(new QLabel(this))
    {
        setObjectName(QStringLiteral("targetDayHeader"));
        face_->setCornerRadius(0);
        // Face and tint cover the whole header, so they let the mouse through instead of taking
        // its events.
        face_->setAttribute(Qt::WA_TransparentForMouseEvents);
        tint_->setAttribute(Qt::WA_TransparentForMouseEvents);
        tint_->setAutoFillBackground(true);
        title_->setAlignment(Qt::AlignCenter);
        title_->setObjectName(QStringLiteral("targetDayHeaderTitle"));
        QFont face = title_->font();
        face.setPixelSize(17);
        face.setWeight(QFont::DemiBold);
        title_->setFont(face);
        ZyIconButton::Options options;
        options.key = QStringLiteral("targetDaySort");
        // Over the picture the button takes the first day's own text colour, and the theme's
        // colour when that day has none.
        options.color = first.foregroundColor ? ThemeColor(*first.foregroundColor)
                                              : ThemeColor(ZyContextExtensions::blackOrWhiteOnTintColor);
        // The lambda reads sort_ when pressed, by which time the assignment is done; the button
        // itself is the menu's anchor.
        sort_ = new ZyIconButton(AppIcon::sort, [this, onSort] { onSort(sort_); }, options, this);
        sort_->setAccessibleName(translate(QStringLiteral("排序方式")));
        setProgress(0);
    }

    double progress() const { return progress_; }
    // Takes the collapsed share, 0 for fully open and 1 for bar height, and clamps it. The share
    // is used directly as the tint's alpha, so at 0.5 the face shows half through.
    void setProgress(double progress)
    {
        progress_ = std::clamp(progress, 0.0, 1.0);
        QPalette palette = tint_->palette();
        QColor tint = ZyContextExtensions::tintColor(this);
        tint.setAlphaF(progress_);
        palette.setColor(QPalette::Window, tint);
        tint_->setPalette(palette);
        ThemeFollow::setColor(title_, QPalette::WindowText, ZyContextExtensions::blackOrWhiteOnTintColor);
        // The title stays blank until the header is fully collapsed, because before that the face
        // is still showing.
        title_->setText(progress_ >= 1 ? translate(QStringLiteral("纪念日")) : QString());
        // At 1 the tint is opaque and would cover the face, so the face is hidden and no longer
        // painted.
        face_->setVisible(progress_ < 1);
        update();
    }
    ZyIconButton *sortButton() const { return sort_; }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        face_->setGeometry(rect());
        tint_->setGeometry(rect());
        const int barTop = height() - kTargetDayBarHeight;
        title_->setGeometry(0, progress_ >= 1 ? barTop : 0, width(), kTargetDayBarHeight);
        sort_->move(width() - sort_->sizeHint().width() - 8, 8);
    }

private:
    // Members are initialised in this order, and Qt stacks later siblings over earlier ones: the
    // tint lies over the face, the title over the tint, the button on top. Reordering these
    // declarations changes what covers what.
    TargetDayFaceView *face_;
    QWidget *tint_;
    QLabel *title_;
    ZyIconButton *sort_ = nullptr;
    double progress_ = 0;
};

} // namespace

// ---- a row ----

TargetDayItem::TargetDayItem(TargetDayBean day, QWidget *parent)
    : QWidget(parent)
    , day_(std::move(day))
{
    setObjectName(QStringLiteral("targetDayItem"));
    // The row is painted by hand and has no labels inside, so its text is given to assistive tools
    // here, once, for the day it was built with.
    setAccessibleName(day_.name + QLatin1Char(' ') + TargetDays::dateDesc(day_) + QLatin1Char(' ') + countLine());
}

// Joins the action word with either the word for today or the number of days and its unit. The
// spaces around the number separate it from both words; trimming drops the outer ones, for
// instance when the action is empty. paintEvent lays out the same parts itself because they differ
// in font.
QString TargetDayItem::countLine() const
{
    const QString action = translate(TargetDays::actionDesc(day_));
    const QString tail = TargetDays::isToday(day_) ? translate(QStringLiteral("今天"))
                                                   : QStringLiteral(" %1 ").arg(day_.days()) + translate(QStringLiteral("天"));
    return (action + tail).trimmed();
}

QSize TargetDayItem::sizeHint() const
{
    return QSize(300, 74);
}

void TargetDayItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(card, ZyCard::themeAt(this).card);
    // The leaf shows the month and day of nextDate(), while the line under the name shows
    // dateDesc().
    const QDateTime next = day_.nextDate();
    // The calendar leaf: the month's band over the day of the month.
    const QRectF leaf(12, (height() - 50) / 2.0, 50, 50);
    QPainterPath leafPath;
    leafPath.addRoundedRect(leaf, 6, 6);
    // The clip gives the square band the leaf's round corners. It has to be undone before the
    // texts to the right are drawn, or they would be cut away.
    painter.save();
    painter.setClipPath(leafPath);
    painter.fillRect(leaf, ZyCard::themeAt(this).pageBackground);
    const QColor tint = ZyContextExtensions::tintColor(this);
    painter.fillRect(QRectF(leaf.left(), leaf.top(), leaf.width(), 16), tint);
    painter.setPen(ZyContextExtensions::blackOrWhiteOnTintColor(this));
    painter.setFont(targetDayFont(this, 10, QFont::DemiBold));
    // Month names follow the language chosen in the app, not the system's.
    const QLocale locale(DataCenter::instance().languageCode());
    painter.drawText(QRectF(leaf.left(), leaf.top(), leaf.width(), 16), Qt::AlignCenter,
                     locale.monthName(next.date().month(), QLocale::ShortFormat));
    painter.setPen(ZyContextExtensions::color87(this));
    painter.setFont(targetDayFont(this, 20, QFont::Bold));
    painter.drawText(QRectF(leaf.left(), leaf.top() + 16, leaf.width(), 34), Qt::AlignCenter,
                     QString::number(next.date().day()));
    painter.restore();

    // The days line, scaled by the desktop text scale.
    const double scale = targetDayFontScale();
    // These two fonts are the ones that follow the text scale; leaf, name and date keep their
    // sizes.
    const QFont small = targetDayFont(this, 10 * scale, QFont::DemiBold);
    const QFont big = targetDayFont(this, 20 * scale, QFont::DemiBold);
    const QString action = translate(TargetDays::actionDesc(day_));
    const bool today = TargetDays::isToday(day_);
    const QString count = today ? translate(QStringLiteral("今天")) : QStringLiteral(" %1 ").arg(day_.days());
    const QString unit = today ? QString() : translate(QStringLiteral("天"));
    const double actionWidth = QFontMetricsF(small).horizontalAdvance(action);
    const double countWidth = QFontMetricsF(big).horizontalAdvance(count);
    const double unitWidth = QFontMetricsF(small).horizontalAdvance(unit);
    // All three parts share this baseline, set from the big font, so that the small words stand
    // level with the number.
    const double baseline = height() / 2.0 + QFontMetricsF(big).ascent() / 2 - 2;
    // The line is right-aligned by measuring first and drawing from the left. In a row 300 wide
    // with parts of 20, 40 and 10 it starts at 300 - 12 - 70 = 218.
    double x = width() - 12 - actionWidth - countWidth - unitWidth;
    const double lineLeft = x;
    QColor weak = ZyContextExtensions::color87(this);
    weak.setAlphaF(0.54);
    painter.setPen(weak);
    painter.setFont(small);
    painter.drawText(QPointF(x, baseline), action);
    x += actionWidth;
    painter.setPen(ZyContextExtensions::color87(this));
    painter.setFont(big);
    painter.drawText(QPointF(x, baseline), count);
    x += countWidth;
    painter.setFont(small);
    painter.drawText(QPointF(x, baseline), unit);

    // The name over its date, between the leaf and the line.
    const double textLeft = leaf.right() + 12;
    // The name gets what the days line leaves over. With a line starting at 218 and text starting
    // at 74 that is 218 - 74 - 8 = 136; a long line in a narrow row would make it negative, hence
    // the floor of 0. Longer texts are elided to this width.
    const double textWidth = std::max(0.0, lineLeft - textLeft - 8);
    const QFont nameFont = targetDayFont(this, 16, QFont::DemiBold);
    const QFont dateFont = targetDayFont(this, 12);
    const double nameHeight = QFontMetricsF(nameFont).height();
    const double dateHeight = QFontMetricsF(dateFont).height();
    const double top = (height() - nameHeight - dateHeight - 2) / 2;
    painter.setFont(nameFont);
    painter.setPen(ZyContextExtensions::color87(this));
    painter.drawText(QRectF(textLeft, top, textWidth, nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(nameFont).elidedText(day_.name, Qt::ElideRight, textWidth));
    painter.setFont(dateFont);
    painter.setPen(ZyContextExtensions::color54(this));
    painter.drawText(QRectF(textLeft, top + nameHeight + 2, textWidth, dateHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(dateFont).elidedText(TargetDays::dateDesc(day_), Qt::ElideRight, textWidth));
}

// ---- the page ----

int TargetDayManagerPage::sortMode()
{
    const KeyValueStore::Json value = KeyValueStore::instance().read(QString::fromLatin1(kSortKey));
    if (value.is_number_integer()) {
        const int mode = value.get<int>();
        if (mode == byTime || mode == byDefault || mode == byCustom)
            return mode;
    }
    return byDefault;
}

// Asks for no redraw itself: an open page listens for this key and rebuilds when it changes. Being
// static, it also works after the page that offered the choice is gone.
void TargetDayManagerPage::setSortMode(int mode)
{
    KeyValueStore::instance().write(QString::fromLatin1(kSortKey), mode);
}

// Works on its own copy of the list. The sorts are stable, so days with equal keys keep the order
// they came in.
QList<TargetDayBean> TargetDayManagerPage::sorted(QList<TargetDayBean> days, int mode)
{
    if (mode == byTime) {
        // Highest id first; a day without an id counts as 0.
        std::stable_sort(days.begin(), days.end(), [](const TargetDayBean &a, const TargetDayBean &b) {
            return a.targetId.value_or(0) > b.targetId.value_or(0);
        });
    } else if (mode == byCustom) {
        // Ascending by the index that reorder() stores; days without one count as 0 and so stand
        // with the first.
        std::stable_sort(days.begin(), days.end(), [](const TargetDayBean &a, const TargetDayBean &b) {
            return a.sort.value_or(0) < b.sort.value_or(0);
        });
    } else {
        // Passed days after the coming ones, each group nearest first; the
        // keys are computed once so the order stays total under the clock.
        QList<std::pair<std::pair<bool, int>, TargetDayBean>> keyed;
        // Pairs compare the flag first, and false sorts before true. A coming day at 10, a passed
        // one at 2 and a coming one at 3 end up as coming 3, coming 10, passed 2.
        keyed.reserve(days.size());
        for (TargetDayBean &day : days)
            keyed.append({{day.isPassed(), day.days()}, std::move(day)});
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        // The beans were moved into the keyed list, so the emptied shells are dropped before the
        // sorted ones are moved back.
        days.clear();
        for (auto &entry : keyed)
            days.append(std::move(entry.second));
    }
    return days;
}

TargetDayManagerPage::TargetDayManagerPage(bool isDialog, QWidget *parent)
    : QWidget(parent)
    , isDialog_(isDialog)
{
    setObjectName(QStringLiteral("TargetDayManagerPage"));
    // The page draws its own bar: the first day's header collapses into it,
    // and the empty page shows it plain.
    LedgerFrame::ManagerFrameOptions frame;
    frame.titleBar = false;
    // The pinned place holds the collapsing header or the plain bar; both branches of redraw()
    // fill it.
    frame.pinned = true;
    frame.spacing = 0;
    frame.emptyPlace = LedgerFrame::ManagerFrameOptions::EmptyPlace::fill;
    frame_ = new LedgerFrame::ManagerFrame(this, std::move(frame));
    TargetDayManager::instance().targetDays().listen(this, [this](const QList<TargetDayBean> &) { queueRedraw(); });
    connect(&KeyValueStore::instance(), &KeyValueStore::keyChanged, this, [this](const QString &key) {
        if (key == QLatin1String(kSortKey))
            queueRedraw();
    });
    // The first build runs directly, so the page has its content as soon as it is constructed.
    redraw();
}

// Puts the rebuild off to the next turn of the event loop and folds requests made until then into
// one. The delay matters because a change can start in a button or row that the rebuild replaces,
// and that widget's handler should return first.
void TargetDayManagerPage::queueRedraw()
{
    if (redrawQueued_)
        return;
    redrawQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the rebuild, so a change that arrives during it queues another one
        // instead of being lost.
        redrawQueued_ = false;
        redraw();
    });
}

// Gives the cells in the order they were added, which is that of shown_, so stepping through them
// matches the screen. Empty while there is no body.
QList<SwipeActionCell *> TargetDayManagerPage::rows() const
{
    return body_ ? body_->findChildren<SwipeActionCell *>() : QList<SwipeActionCell *>();
}

// Rebuilds header and rows from scratch; the add button is made on the first run and kept. Old
// widgets go first, then the pointers to them, then the new list is read.
void TargetDayManagerPage::redraw()
{
    // Asked before the rows are taken out, since the focused widget may be one of them.
    const bool hadFocus = isAncestorOf(QApplication::focusWidget());
    frame_->setRows(nullptr);
    header_ = nullptr;
    body_ = nullptr;
    // The old closure holds plain pointers to the old header and scroll area, so a resize must not
    // run it again. On the empty page it stays unset.
    placeHeader_ = nullptr;
    shown_ = sorted(TargetDayManager::instance().targetDays().get(), sortMode());
    // The handlers below hold the page weakly and do nothing once it is gone.
    QPointer<TargetDayManagerPage> self(this);
    const auto onSort = [self](QWidget *anchor) {
        if (self)
            self->openSortMenu(anchor);
    };

    if (shown_.isEmpty()) {
        auto *bar = new QWidget;
        bar->setFixedHeight(kTargetDayBarHeight);
        auto *barRow = new QHBoxLayout(bar);
        barRow->setContentsMargins(16, 0, 8, 0);
        auto *title = new QLabel(translate(QStringLiteral("纪念日")));
        QFont face = title->font();
        face.setPixelSize(17);
        face.setWeight(QFont::DemiBold);
        title->setFont(face);
        barRow->addStretch(1);
        barRow->addWidget(title);
        barRow->addStretch(1);
        ZyIconButton::Options options;
        options.key = QStringLiteral("targetDaySort");
        // The empty page asks with the action sheet instead of the menu.
        auto *sort = new ZyIconButton(AppIcon::sort, [self] {
            if (!self)
                return;
            // The page is passed as a parameter, not captured: a coroutine copies its parameters
            // into its own frame, while this temporary lambda and its captures end with the
            // statement, before the sheet is answered. Dropping the task does not stop the
            // coroutine.
            QCoro::Task<> asking = [](QPointer<TargetDayManagerPage> page) -> QCoro::Task<> {
                const QVariantList items {
                    QVariantMap {{QStringLiteral("title"), translate(QStringLiteral("默认"))}, {QStringLiteral("value"), 2}},
                    QVariantMap {{QStringLiteral("title"), translate(QStringLiteral("自定义"))}, {QStringLiteral("value"), 3}},
                    QVariantMap {{QStringLiteral("title"), translate(QStringLiteral("添加时间"))}, {QStringLiteral("value"), 1}},
                };
                const std::optional<QVariant> chosen
                    = co_await showActionSheetDialog(page, translate(QStringLiteral("排序方式")), items);
                // The picked value goes straight to setSortMode(), so the numbers above have to be
                // those of the modes; one that sortMode() does not know would read back as
                // byDefault. A dismissed sheet changes nothing.
                if (chosen && chosen->canConvert<int>())
                    setSortMode(chosen->toInt());
            }(self);
            Q_UNUSED(asking);
        }, options);
        sort->setAccessibleName(translate(QStringLiteral("排序方式")));
        barRow->addWidget(sort);
        frame_->setPinned(bar);
        frame_->showEmptyState(true, [] {
            auto *empty = new EmptyView;
            empty->setObjectName(QStringLiteral("targetDayEmpty"));
            return empty;
        });
    } else {
        // The header shows whichever day sorts first, so changing the sort mode can change its
        // picture too.
        auto *header = new TargetDayHeader(shown_.first(), onSort);
        header_ = header;
        body_ = new QWidget;
        auto *rowsColumn = new QVBoxLayout(body_);
        const int side = isDialog_ ? 8 : 0;
        // The bottom margin of 90 lets the last row scroll clear of the add button, which reaches
        // 76 up from the edge at its least size (56 high, 20 above the edge).
        rowsColumn->setContentsMargins(side, kTargetDayRowGap, side, 90);
        rowsColumn->setSpacing(kTargetDayRowGap);
        for (const TargetDayBean &day : shown_) {
            auto *item = new TargetDayItem(day);
            item->setMinimumHeight(74);
            QList<SwipeCellAction> actions;
            SwipeCellAction remove;
            remove.icon = AppIcon::deleteIcon;
            remove.color = QColor(0xF4, 0x43, 0x36);
            remove.label = translate(QStringLiteral("删除"));
            remove.confirmLabel = QStringLiteral("确认删除");
            // The day is captured by value, so the handler does not depend on shown_, which a
            // later redraw replaces.
            remove.onPress = [self, day] {
                if (self)
                    self->deleteDay(day);
            };
            // The sort action needs its row, made below.
            auto rowHolder = std::make_shared<QPointer<SwipeActionCell>>();
            SwipeCellAction reorderAction;
            reorderAction.icon = AppIcon::sort;
            reorderAction.color = QColor(0x60, 0x7D, 0x8B);
            reorderAction.label = translate(QStringLiteral("排序"));
            // The shared holder is filled after the cell is built, and this copy sees that. It
            // points to the cell weakly, so the cell's own action does not keep a reference cycle
            // alive.
            reorderAction.onPress = [self, rowHolder] {
                if (!self)
                    return;
                QCoro::Task<> running = self->reorder(rowHolder->data());
                Q_UNUSED(running);
            };
            actions << remove << reorderAction;
            SwipeActionCell::Keys keys;
            keys.deleteAction = 0;
            keys.editAction = -1;
            auto *cell = new SwipeActionCell(item, actions, [self, day] {
                if (self)
                    self->openDetail(day);
            }, keys);
            *rowHolder = cell;
            cell->setObjectName(QStringLiteral("targetDayRow_%1").arg(day.targetId.value_or(0)));
            rowsColumn->addWidget(cell);
        }
        rowsColumn->addStretch(1);
        frame_->setPinned(header);
        frame_->setRows(body_);
        frame_->showEmptyState(false, {});
        QScrollArea *scroll = frame_->scroll();
        // The header shrinks from 0.75 of the width to the bar as the list
        // scrolls; its tint follows the share it has collapsed.
        const auto place = [self, header, scroll] {
            if (!self)
                return;
            // In a page 800 wide the open header is 600 high. Scrolled by 200 it is 400 high, and
            // progress is 200 / 544, about 0.37; from 544 on it stays at 56 with progress 1.
            const int expanded = std::max(kTargetDayBarHeight, int(std::lround(self->width() * 0.75)));
            const int scrolled = scroll->verticalScrollBar()->value();
            const int height = std::max(kTargetDayBarHeight, expanded - scrolled);
            header->setFixedHeight(height);
            const double range = expanded - kTargetDayBarHeight;
            // A page so narrow that the open height is no more than the bar leaves no range to
            // divide by and counts as collapsed.
            header->setProgress(range <= 0 ? 1.0 : double(expanded - height) / range);
        };
        // The header is the connection's context, so the connection ends with the header it
        // serves.
        connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, header, place);
        header->show();
        body_->show();
        // Run once by hand, since the scroll bar reports only changes and the new header needs its
        // height now.
        place();
        placeHeader_ = place;
    }

    // The round add button at the bottom centre, over the list.
    if (!add_) {
        ZyFloatingActionButton::Options fab;
        add_ = new ZyFloatingActionButton(AppIcon::flag, [self] {
            if (self)
                self->openEditor();
        }, fab, this);
        add_->setObjectName(QStringLiteral("targetDayAdd"));
        add_->setAccessibleName(translate(QStringLiteral("添加纪念日")));
    }
    // The button is a direct child of the page, outside the frame, and has to be lifted over
    // whatever was just put in.
    add_->raise();
    placeAddButton();
    // If the focus was in the page, it goes to the first row, whichever row had it before, so that
    // the arrow keys go on working after a rebuild.
    if (hadFocus) {
        if (QList<SwipeActionCell *> cells = rows(); !cells.isEmpty())
            cells.first()->setFocus(Qt::OtherFocusReason);
    }
}

void TargetDayManagerPage::openSortMenu(QWidget *anchor)
{
    QPointer<TargetDayManagerPage> self(this);
    // Read before the menu opens, so the tick marks the mode in force at that moment.
    const int current = sortMode();
    PullDownMenu::open(anchor ? anchor : this, [current](PullDownMenu *menu) -> QList<QWidget *> {
        QList<QWidget *> items;
        QPointer<PullDownMenu> guard(menu);
        auto *title = new QLabel(translate(QStringLiteral("排序方式")));
        title->setContentsMargins(12, 8, 12, 4);
        items << title;
        const QList<std::pair<int, QString>> modes {
            {byDefault, QStringLiteral("默认")}, {byCustom, QStringLiteral("自定义")}, {byTime, QStringLiteral("添加时间")}};
        for (const auto &[mode, label] : modes) {
            PullDownMenuCustomItemOptions options;
            options.title = translate(label);
            if (mode == current) {
                options.trailing = new ZyIconView(AppIcon::check, 18);
                DialogTextStyle ticked;
                ticked.color = ZyContextExtensions::tintColor(menu);
                options.itemTheme = PullDownMenuItemTheme {ticked, std::nullopt};
            }
            // The menu is closed before the mode is written, because the write leads to a rebuild
            // that replaces the header and the button the menu hangs on.
            options.onTap = [guard, mode = mode] {
                if (guard)
                    guard->close();
                setSortMode(mode);
            };
            auto *item = new PullDownMenuCustomItem(options);
            item->setObjectName(QStringLiteral("targetDaySortMode_%1").arg(mode));
            items << item;
        }
        return items;
    });
}

void TargetDayManagerPage::openDetail(const TargetDayBean &day)
{
    // Inside a wide window's nested navigator the pages it holds leave first.
    ResponsiveLayoutPush::popReturnAtNominalLevel(this, 1);
    // The detail page gets the list as shown, so its order there is the one the user tapped in.
    QCoro::Task<> opening = TargetDayDetailPage::show(this, day, shown_);
    Q_UNUSED(opening);
}

void TargetDayManagerPage::openEditor()
{
    // The new day arrives through the manager's list.
    QCoro::Task<std::optional<TargetDayBean>> opening = TargetDayEditPage::show(this, std::nullopt);
    Q_UNUSED(opening);
}

// Starts the sound and the deletion without waiting for either. Rows and shown_ are left alone
// here; the list's listener brings the page up to date.
void TargetDayManagerPage::deleteDay(const TargetDayBean &day)
{
    QCoro::Task<> sound = SoundManager::instance().play();
    Q_UNUSED(sound);
    QCoro::Task<> deleting = TargetDayManager::instance().deleteTargetDay(day);
    Q_UNUSED(deleting);
}

// Lets the user drag the days into an order and stores it as each day's sort index. A cancelled
// dialog leaves both the days and the sort mode as they were.
QCoro::Task<> TargetDayManagerPage::reorder(SwipeActionCell *cell)
{
    // Page and row may both go while the dialog is open, so both are held weakly across the wait.
    QPointer<TargetDayManagerPage> self(this);
    QPointer<SwipeActionCell> row(cell);
    QCoro::Task<> sound = SoundManager::instance().play();
    Q_UNUSED(sound);
    // One day has no order to change, so a toast answers instead of the dialog.
    if (shown_.size() < 2) {
        showToast(translate(QStringLiteral("无需排序")));
        if (row)
            row->setActionsShown(true);
        co_return;
    }
    const std::optional<QList<TargetDayBean>> ordered = co_await ReorderDialog<TargetDayBean>::show(
        this, shown_, [](QWidget *, const TargetDayBean &day, int) -> QWidget * {
            auto *item = new TargetDayItem(day);
            item->setMinimumHeight(74);
            return item;
        });
    if (ordered) {
        QList<TargetDayBean> days = *ordered;
        // Numbers the days from 0 in their new order: A, B, C dragged to C, A, B gives C 0, A 1, B
        // 2, which the custom sort reads in ascending order.
        for (qsizetype index = 0; index < days.size(); ++index)
            days[index].sort = index;
        TargetDayManager::instance().updateTargetDays(days);
        // Without the switch to the custom mode the page would go on sorting by time or by
        // nearness and not show the new order. Neither write touches the page, so the order is
        // kept even if the page has closed.
        setSortMode(byCustom);
    }
    if (self && row)
        row->setActionsShown(false);
}

// The button is in no layout, so it is placed by hand after a rebuild and on a resize. On a page
// of 400 by 800 a button of 56 lands at 172, 724.
void TargetDayManagerPage::placeAddButton()
{
    if (!add_)
        return;
    const QSize size = add_->sizeHint().expandedTo(QSize(56, 56));
    add_->setGeometry((width() - size.width()) / 2, height() - size.height() - 20, size.width(), size.height());
    add_->raise();
}

void TargetDayManagerPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeAddButton();
    // The open height of the header derives from the page's width, so it is worked out again here.
    if (placeHeader_)
        placeHeader_();
}

void TargetDayManagerPage::keyPressEvent(QKeyEvent *event)
{
    const QList<SwipeActionCell *> cells = rows();
    if ((event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) && !cells.isEmpty()) {
        // -1 stands for no focused row. Down then goes to row 0, and Up gives -2, which is clamped
        // to 0 as well; at either end of the list the focus stays where it is.
        qsizetype at = -1;
        for (qsizetype index = 0; index < cells.size(); ++index)
            if (cells[index]->hasFocus())
                at = index;
        const qsizetype next = std::clamp<qsizetype>(at + (event->key() == Qt::Key_Down ? 1 : -1), 0, cells.size() - 1);
        cells[next]->setFocus(Qt::TabFocusReason);
        frame_->scroll()->ensureWidgetVisible(cells[next]);
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // Return opens the day of the focused row. With no row focused the key goes on to the base
        // class.
        for (SwipeActionCell *cell : cells) {
            if (cell->hasFocus()) {
                if (auto *item = qobject_cast<TargetDayItem *>(cell->content()))
                    openDetail(item->day());
                return;
            }
        }
    }
    QWidget::keyPressEvent(event);
}
