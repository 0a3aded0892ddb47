/*
 * Draws the month list beside the bills table and turns clicks on it into calls on the controller.
 * Changes to the month list or the selection are gathered by scheduleRebuild() into one rebuild(),
 * which updates entries in place while their shapes are unchanged and otherwise builds the list
 * anew. items_ and keys_ run in parallel, one element per month with year headings left out, so
 * monthItem() can look a widget up by its key. Scrolling goes through the controller: it is given
 * the list's scroll bar, and the arrow strips ask it for steps and glides.
 */
#include "features/home/statistics/statistics_month_aside.h"
#include "widgets/theme_follow.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/timer_source.h"
#include "common/translation_service.h"
#include "features/home/statistics/statistics_controller.h"
#include "widgets/app_icons.h"
#include "widgets/aside_scroll_area_item.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/zy_scroll_configuration.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

const QColor kStatisticsAsideGreen(0xFF229D89);
const QColor kStatisticsAsideRed(0xFFFF5051);

// One month's entry: "本月" over the current month, the month number, and
// its income and expense on the right.
class StatisticsMonthAsideContent : public QWidget
{
public:
    StatisticsMonthAsideContent(const MonthSelection &entry, QWidget *parent)
        : QWidget(parent)
        , entry_(entry)
    {
        // Mouse events go straight to the AsideScrollAreaItem around this widget, which is given
        // the click handler in rebuild().
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedHeight(int(StatisticsController::monthHeight) - 2);
        // The entry centres its content at its size hint.
        setFixedWidth(StatisticsMonthAside::kWidth - 24);
    }

    void setEntry(const MonthSelection &entry)
    {
        if (entry == entry_)
            return;
        entry_ = entry;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        QFont font = this->font();
        const QRect area = rect().adjusted(8, 0, -8, 0);
        if (entry_.isCurrentMonth) {
            font.setPixelSize(9);
            painter.setFont(font);
            painter.setPen(ZyContextExtensions::color38(this));
            painter.drawText(QRect(11, 4, width() - 11, 12), Qt::AlignLeft | Qt::AlignVCenter,
                             translate(QStringLiteral("本月")));
        }
        font.setPixelSize(28);
        painter.setFont(font);
        painter.setPen(ZyContextExtensions::color70(this));
        const QString number = QString::number(entry_.month);
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, number);
        // Measured while the 28 pixel font is still set, because the suffix drawn next in 12
        // pixels starts where the number ends.
        const int numberWidth = painter.fontMetrics().horizontalAdvance(number);
        font.setPixelSize(12);
        painter.setFont(font);
        painter.drawText(area.adjusted(numberWidth, 8, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         translate(QStringLiteral(" 月")));
        font.setPixelSize(11);
        painter.setFont(font);
        const int lineHeight = painter.fontMetrics().height();
        // Places two text lines around the middle with a gap of 4 pixels: with a height of 60 and
        // a line height of 14, the income line runs from 14 to 28 and the expense line from 32 to
        // 46.
        const int top = height() / 2 - lineHeight - 2;
        painter.setPen(kStatisticsAsideGreen);
        painter.drawText(QRect(area.left(), top, area.width(), lineHeight), Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("+") + QString::number(entry_.income, 'f', 0));
        painter.setPen(kStatisticsAsideRed);
        // The income is rounded to whole units and given a plus, while the expense brings its own
        // sign and two decimals: 1234.56 gives "+1235" and -88.5 gives "-88.50". Zero is spelled
        // out, as it would otherwise read "0.00".
        const QString pay = entry_.pay == 0 ? QStringLiteral("-0") : QString::number(entry_.pay, 'f', 2);
        painter.drawText(QRect(area.left(), top + lineHeight + 4, area.width(), lineHeight),
                         Qt::AlignRight | Qt::AlignVCenter, pay);
    }

private:
    MonthSelection entry_;
};

// An arrow strip above or below the list: a click scrolls a step, holding
// it glides until it is let go.
class StatisticsAsideScrollButton : public QWidget
{
public:
    StatisticsAsideScrollButton(StatisticsController *controller, AppIcon icon, double tapStep, double holdStep,
                                QWidget *parent)
        : QWidget(parent)
        , controller_(controller)
        , icon_(icon)
        , tapStep_(tapStep)
        , holdStep_(holdStep)
    {
        setFixedSize(StatisticsMonthAside::kWidth, 20);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        holding_ = false;
        QPointer<StatisticsAsideScrollButton> self(this);
        // A press alone scrolls nothing. If the button is still down after 500 ms, holding_ is set
        // and the controller starts the glide with holdStep_; a release before that cancels the
        // timer and counts as a click.
        holdTimer_ = TimerSource::current().start(std::chrono::milliseconds(500), this, [self] {
            if (!self)
                return;
            self->holdTimer_ = 0;
            self->holding_ = true;
            if (self->controller_)
                self->controller_->updateAsideScrollViewScrollOffset(self->holdStep_, true);
        });
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton || !controller_)
            return;
        // holdTimer_ is 0 once the timer has fired, so only a pending one is cancelled. After a
        // hold the release ends the glide wherever the pointer is; a click counts only when let go
        // inside the strip.
        if (holdTimer_)
            TimerSource::current().cancel(holdTimer_);
        holdTimer_ = 0;
        if (holding_)
            controller_->cancelLongPressAsideScrollViewScroll();
        else if (rect().contains(event->position().toPoint()))
            controller_->updateAsideScrollViewScrollOffset(tapStep_);
        holding_ = false;
    }
    // paintEvent() picks the fill and the top line from underMouse(), so entering and leaving must
    // repaint.
    void enterEvent(QEnterEvent *) override { update(); }
    void leaveEvent(QEvent *) override { update(); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const bool hovered = underMouse();
        const bool dark = AppTheme::instance().isAppAppearanceDark();
        painter.fillRect(rect(),
                         hovered ? (dark ? ZyContextExtensions::color24(this) : QColor(0xFFF0F0F0))
                                 : ZyContextExtensions::buttonBackground(this));
        painter.setPen(ZyContextExtensions::color12(this));
        if (hovered)
            painter.drawLine(0, 0, width(), 0);
        painter.drawLine(0, height() - 1, width(), height() - 1);
        AppIcons::paint(painter, QRectF(rect()), icon_, ZyContextExtensions::color38(this), 20);
    }

private:
    QPointer<StatisticsController> controller_;
    AppIcon icon_;
    double tapStep_;
    double holdStep_;
    TimerSource::Id holdTimer_ = 0;
    bool holding_ = false;
};

// March 2024 gives "2024-03". monthItem() builds the same text for its lookup, so both formats
// must change together.
QString statisticsAsideKey(const MonthSelection &entry)
{
    return QStringLiteral("%1-%2").arg(entry.year, 4, 10, QLatin1Char('0')).arg(entry.month, 2, 10, QLatin1Char('0'));
}

// What the entries' widgets are built from: the months and their headings
// and dimming. Totals and the selection change in place.
QString statisticsAsideShape(const MonthSelection &entry)
{
    // December 2024 as a future month under its own heading gives "2024-12hf". The key comes
    // first, so equal shapes also mean equal keys.
    return statisticsAsideKey(entry) + (entry.isYearHead ? QStringLiteral("h") : QString())
        + (entry.isFuture ? QStringLiteral("f") : QString());
}

} // namespace

// The controller is used without a check and must not be null. The list is filled at the end by a
// direct rebuild(), after the scroll bar has been handed to the controller, and from then on
// through the listeners.
StatisticsMonthAside::StatisticsMonthAside(StatisticsController *controller, QWidget *parent)
    : QWidget(parent)
    , controller_(controller)
    , caption_(new QLabel(this))
    , scrollArea_(PageKit::plainScroll(nullptr, PageKit::Sideways::clipped))
    , list_(new QWidget)
    , listLayout_(new QVBoxLayout(list_))
{
    // A stop in the tab order before the scroll buttons.
    scrollArea_->setParent(this);
    setFixedWidth(kWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    caption_->setTextFormat(Qt::PlainText);
    caption_->setFixedSize(kWidth, int(StatisticsController::yearHeight));
    caption_->setContentsMargins(28, 0, 0, 0);
    // HexArgb keeps the alpha of the theme colours, which QColor::name() would drop by default.
    ThemeFollow::setStyleSheet(caption_, [=](const QWidget *place) {
        return QStringLiteral("QLabel { font-weight: bold; font-size: 14px; letter-spacing: 2px;"
                              " border: 1px solid %1; background: qlineargradient(x1:0, y1:0, x2:0,"
                              " y2:1, stop:0 %2, stop:1 %3); }")
            .arg(ZyContextExtensions::color12(place).name(QColor::HexArgb),
                 ZyContextExtensions::backgroundColor().name(QColor::HexArgb),
                 ZyContextExtensions::subBackgroundColor().name(QColor::HexArgb));
    });
    layout->addWidget(caption_);
    // The first number is the step of a click and the second that of a hold, negative for up: a
    // click here asks for -50, a hold for -100.
    up_ = new StatisticsAsideScrollButton(controller, AppIcon::keyboardArrowUp, -50, -100, this);
    layout->addWidget(up_);
    scrollArea_->setWidget(list_);
    scrollArea_->setFocusPolicy(Qt::StrongFocus);
    listLayout_->setContentsMargins(0, 0, 0, 0);
    listLayout_->setSpacing(0);
    // The stretch takes the spare height, so a short list stays at the top. It is also all the
    // layout holds when the first rebuild() finds no months and returns early.
    listLayout_->addStretch(1);
    layout->addWidget(new ZyScrollConfiguration(scrollArea_, nullptr, this), 1);
    down_ = new StatisticsAsideScrollButton(controller, AppIcon::keyboardArrowDown, 50, 100, this);
    layout->addWidget(down_);

    controller_->attachAsideScrollBar(scrollArea_->verticalScrollBar());
    // A month the keyboard reaches stays in sight: the glide to the selected
    // month, when it still runs, ends there.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && list_->isAncestorOf(now)) {
            controller_->stopAsideGlide();
            scrollArea_->ensureWidgetVisible(now, 0, 4);
        }
    });
    const auto caption
        = [this](const QString &year) { caption_->setText(translateArgs(QStringLiteral("%s年"), {year})); };
    caption(controller_->nowScrollYear.get());
    controller_->nowScrollYear.listen(this, caption);
    controller_->monthSelections.listen(this, [this](const auto &) { scheduleRebuild(); });
    controller_->selectYearMonth.listen(this, [this](int) { scheduleRebuild(); });
    rebuild();
}

QStringList StatisticsMonthAside::shownMonthKeys() const
{
    return keys_;
}

QWidget *StatisticsMonthAside::monthItem(int year, int month) const
{
    const qsizetype index
        = keys_.indexOf(QStringLiteral("%1-%2").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0')));
    return index < 0 ? nullptr : items_.at(index);
}

void StatisticsMonthAside::scheduleRebuild()
{
    // A refresh changes the list, its totals and the selection one after
    // the other; the entries are built once for all of them.
    if (rebuildPending_)
        return;
    rebuildPending_ = true;
    QPointer<StatisticsMonthAside> self(this);
    TimerSource::current().start(std::chrono::milliseconds(0), this, [self] {
        if (self)
            self->rebuild();
    });
}

void StatisticsMonthAside::rebuild()
{
    // Lowered before the list is read, so a change that arrives during the rebuild can schedule
    // another one.
    rebuildPending_ = false;
    const QList<MonthSelection> shown = controller_->displayMonthSelections();
    QStringList keys;
    QStringList shapes;
    keys.reserve(shown.size());
    shapes.reserve(shown.size());
    for (const MonthSelection &entry : shown) {
        keys.append(statisticsAsideKey(entry));
        shapes.append(statisticsAsideShape(entry));
    }
    // Same months, headings and dimming: only totals and the selection can differ, so the widgets
    // stay, and with them the scroll position and the keyboard focus. keys_ needs no update
    // because a shape contains its key.
    if (shapes == shapes_ && items_.size() == shown.size()) {
        for (int i = 0; i < shown.size(); ++i) {
            // The casts hold because the loop below is the one place that fills items_, each time
            // with an AsideScrollAreaItem around a StatisticsMonthAsideContent.
            auto *item = static_cast<AsideScrollAreaItem *>(items_.at(i));
            static_cast<StatisticsMonthAsideContent *>(item->child())->setEntry(shown.at(i));
            item->setSelected(controller_->isMonthSelected(shown.at(i)));
        }
        return;
    }
    shapes_ = shapes;
    // Emptied before the layout is cleared, so items_ does not keep pointers to the old entries.
    items_.clear();
    PageKit::clearLayout(listLayout_);
    for (const MonthSelection &entry : shown) {
        if (entry.isYearHead) {
            auto *heading = new QLabel(translateArgs(QStringLiteral("%s年"), {QString::number(entry.year)}), list_);
            heading->setTextFormat(Qt::PlainText);
            heading->setAlignment(Qt::AlignCenter);
            heading->setFixedSize(kWidth, int(StatisticsController::yearHeight));
            ThemeFollow::setStyleSheet(heading, [=](const QWidget *place) {
                return QStringLiteral("QLabel { font-size: 14px; letter-spacing: 2px; background: %1;"
                                      " border-right: 1px solid %2; }")
                    .arg(ZyContextExtensions::subBackgroundColor().name(QColor::HexArgb),
                         ZyContextExtensions::color12(place).name(QColor::HexArgb));
            });
            listLayout_->addWidget(heading);
        }
        AsideScrollAreaItemOptions options;
        options.selected = controller_->isMonthSelected(entry);
        options.dimmed = entry.isFuture;
        options.height = StatisticsController::monthHeight;
        // No border of its own: the item's divider is read from the theme when painted.
        QPointer<StatisticsController> controller(controller_);
        // The handler can run long after this loop, so it holds a copy of the entry and a guarded
        // pointer. The inner lambda captures nothing and takes both as parameters, because a
        // coroutine keeps its parameters in its own frame but not the captures of the lambda it
        // was started from.
        auto *item = new AsideScrollAreaItem(
            new StatisticsMonthAsideContent(entry, nullptr),
            [controller, entry] {
                if (controller)
                    [](QPointer<StatisticsController> c, MonthSelection chosen) -> QCoro::Task<> {
                        if (c)
                            co_await c->updateSelectYearMonthByMonth(chosen);
                    }(controller, entry);
            },
            options, list_);
        item->setFixedHeight(int(StatisticsController::monthHeight));
        items_.append(item);
        listLayout_->addWidget(item);
    }
    listLayout_->addStretch(1);
    keys_ = keys;
    // The scroll range is needed by the scroll to the selected month, which
    // may come before the next layout pass.
    listLayout_->activate();
    // A null receiver delivers the layout requests waiting for any widget, so the scroll area
    // learns the list's new height here too.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}
