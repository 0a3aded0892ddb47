/*
 * Draws the settlement of a book from a BookSettleController, which holds the figures and the time
 * window while the page holds widgets. The constructor builds the fixed parts (bars and settle
 * buttons) and then runs rebuild(), which the controller's changed signal runs again later. Each
 * rebuild() empties the content column and lays out either an empty note or the summary, member
 * and plan cards. Settle and cancel go back to the controller, and the bill lists open with a
 * filter made from its window. show() puts the page in a dialog, push() leaves the form to the
 * responsive layout, and closePage() finds the matching way out.
 */
#include "features/functions/book/book_settle_page.h"
#include "widgets/theme_follow.h"

#include "widgets/page_kit/page_kit.h"
#include "widgets/text_elide.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "features/functions/bill/bill_list_page.h"
#include "features/functions/book/book_page_parts.h"
#include "features/functions/book/book_settle_controller.h"
#include "features/functions/book/settle_plan_card.h"
#include "widgets/app_icons.h"
#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/responsive_navigator.h"
#include "widgets/styled_font.h"
#include "widgets/zy_bottom_actions.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_image.h"
#include "widgets/zy_pop_route.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// A value that isZero() accepts becomes a dash, so a member with 0 income shows "-" while a cost
// of 12.5 shows as currency with its code.
QString settleValueText(double value)
{
    return NumExtension::isZero(value) ? QStringLiteral("-") : NumExtension::numCurrencyWithCode(value);
}

// A card with a title line (and an optional trailing view) over a body.
QWidget *settleCard(const QString &title, QWidget *trailing, QWidget *body, bool inDialog, QWidget *)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(8);
    // An empty title drops the whole head row and the trailing view with it, so a caller that
    // passes a trailing view must pass a title too.
    if (!title.isEmpty()) {
        auto *head = new QHBoxLayout;
        head->addWidget(PageKit::text(title, PageKit::look(PageKit::TextRole::Body, 15, QFont::DemiBold)));
        head->addStretch(1);
        if (trailing)
            head->addWidget(trailing);
        column->addLayout(head);
    }
    column->addWidget(body);
    ZyCardOptions options;
    // In a dialog the card stands 8 in from each side; as a page it fills the width. The 4 above
    // and below stay the same in both.
    options.margin = inDialog ? QMargins(8, 4, 8, 4) : QMargins(0, 4, 0, 4);
    return new ZyCard(box, options);
}

// A member row across the card: avatar and name, its net on the right, the
// four values under a dotted line; every second row is shaded faintly. A
// click, Enter or Space opens the member's bills.
class SettleMemberRow : public QWidget
{
public:
    // onTap may be empty: a click then does nothing, and Space or Enter is passed on like other
    // keys.
    SettleMemberRow(QWidget *child, bool shaded, std::function<void()> onTap)
        : shaded_(shaded)
        , onTap_(std::move(onTap))
    {
        setObjectName(QStringLiteral("SettleMemberRow"));
        // Strong focus takes both Tab and clicks. Without it the row would get no key events and
        // the focus ring below would not be drawn.
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(child);
    }

protected:
    // Qt paints a parent before its children, so the shade and the ring lie behind the avatar and
    // the labels.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        if (shaded_) {
            QColor shade = ZyContextExtensions::color87(this);
            shade.setAlphaF(0.035f);
            painter.fillRect(rect(), shade);
        }
        if (hasFocus()) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(ZyContextExtensions::tintColor(this), 1.5));
            // The ring is drawn 1 inside the edge: half of the 1.5 wide pen is 0.75, so the stroke
            // is not cut off by the widget's bounds.
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
        }
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The widget that took the press also gets the release, even outside its bounds. The test
        // lets a user drag off the row and let go without opening anything.
        if (rect().contains(event->position().toPoint()) && onTap_)
            onTap_();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        const int key = event->key();
        // Key_Return is the main key and Key_Enter the one on the number pad. Returning before the
        // base call keeps the event accepted, so an enclosing dialog does not act on the same key.
        if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) && onTap_) {
            onTap_();
            return;
        }
        // The base handler ignores the key, which sends it on to the parent, for instance for
        // scrolling with the arrows.
        QWidget::keyPressEvent(event);
    }

private:
    bool shaded_;
    std::function<void()> onTap_;
};

class DottedLine : public QWidget
{
public:
    DottedLine() { setFixedHeight(5); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QPen pen(ZyContextExtensions::color24(this), 1, Qt::DotLine);
        painter.setPen(pen);
        painter.drawLine(QPointF(0, 2.5), QPointF(width(), 2.5));
    }
};

// Limits a bill list to this book and to bills created, not dated, inside the controller's window.
// Both bill lists start from it, so they keep to the same window as the date line in the summary.
BillQueryFilter settleWindowFilter(const BookSettleController &controller)
{
    BillQueryFilter filter;
    filter.bids = {controller.bookId()};
    filter.createTimeRange = {controller.windowStart(), controller.windowEnd()};
    filter.includeSubType = true;
    return filter;
}

} // namespace

// An empty settlement means a new one. The controller is a child of the page and goes with it. The
// buttons and content_ must exist before rebuild() runs at the end, because it uses them without a
// null check, apart from titleSettle_.
BookSettlePage::BookSettlePage(qint64 bookId, std::optional<BillBean> settlement, bool inDialog,
                               std::function<void()> close, QWidget *parent)
    : QWidget(parent)
    , controller_(new BookSettleController(bookId, std::move(settlement), this))
    , inDialog_(inDialog)
    , close_(std::move(close))
{
    setObjectName(QStringLiteral("BookSettlePage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The callbacks hold a guarded pointer because a button can outlive the page or fire late: the
    // title button, for one, may sit in a dialog's bar. Each of them checks it before touching the
    // page.
    const QPointer<BookSettlePage> self(this);
    auto *settleLabel = new QLabel(translate(QStringLiteral("结算")));
    // Kept as a hidden child until a title bar (its own, or the dialog's)
    // takes it.
    titleSettle_ = new ZyCupertinoButton(
        settleLabel,
        [self] {
            if (self)
                self->onSettle();
        },
        {}, this);
    // A visible child outside any layout would be drawn over the page's top left corner.
    titleSettle_->hide();
    titleSettle_->setObjectName(QStringLiteral("BookSettleTitleAction"));
    // The page draws its own bar only when nothing around it does. Otherwise two title bars would
    // stand above each other, and titleSettle_ stays with the page until a dialog takes it.
    if (!inDialog_ && !ResponsiveFallbackDialogChrome::usesOuterDialogTitleBar(this)) {
        auto *back = new ZyBackButton([self] {
            if (self)
                self->closePage();
        });
        CustomCupertinoPageBarOptions bar;
        bar.title = translate(QStringLiteral("账单结算"));
        bar.leading = back;
        bar.trailing = titleSettle_;
        outer->addWidget(new CustomCupertinoPageBar(bar));
    }
    // Creates the scrolled column that content_ points to. With stretch 1 it takes the spare
    // height, so the bar above and the settle button below stay in place while the cards scroll.
    outer->addWidget(BookPageParts::scrolledColumn(content_, QMargins(0, 8, 0, 16), 4), 1);
    auto *bottom = new ZyBottomActions(translate(QStringLiteral("结 算")), [self] {
        if (self)
            self->onSettle();
    });
    bottom->setObjectName(QStringLiteral("BookSettleBottom"));
    // Both names point to the same widget: rebuild() shows and hides it as bottom_, and
    // settleButton() returns it as settle_.
    bottom_ = bottom;
    settle_ = bottom;
    outer->addWidget(bottom);
    connect(controller_, &BookSettleController::changed, this, &BookSettlePage::rebuild);
    // The first pass does not wait for a signal: it sets the settle button's visibility at once,
    // and fills the page if the controller already has its data.
    rebuild();
}

BookSettlePage::~BookSettlePage() = default;

QWidget *BookSettlePage::planCard() const
{
    return plan_.data();
}

// Starts from nothing each time instead of updating widgets, so pointers to member rows, cards or
// buttons taken from the getters are good until the next changed signal.
void BookSettlePage::rebuild()
{
    PageKit::clearLayout(content_);
    // These members name widgets that were just cleared from the column. They are reset before the
    // early returns below, so that a getter gives null or an empty list instead of a widget from
    // the last pass. The settle buttons lie outside content_ and survive.
    memberRows_.clear();
    plan_ = nullptr;
    share_ = nullptr;
    cancel_ = nullptr;
    empty_ = nullptr;
    summary_ = nullptr;
    const BookSettleController &state = *controller_;
    const bool canSettle = state.canSettle();
    bottom_->setVisible(canSettle);
    // While the page is still its parent, no bar has taken the button and showing it would put it
    // loose on the page. The null test covers a bar that took it and was destroyed.
    if (titleSettle_ && titleSettle_->parentWidget() != this)
        titleSettle_->setVisible(canSettle);
    const QPointer<BookSettlePage> self(this);
    const BookSettleTotals &totals = state.totals();
    // Before the data arrives the column stays blank. This comes after the button visibility,
    // which has to be right in that state as well.
    if (!state.hasArrived())
        return;

    if (totals.rows.isEmpty()) {
        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        auto *note = PageKit::text(
            translate(QStringLiteral("当前没有可结算的账单")),
            PageKit::TextLook {.size = 14, .weight = QFont::Normal, .color = ZyContextExtensions::color54});
        note->setObjectName(QStringLiteral("BookSettleEmpty"));
        note->setAlignment(Qt::AlignCenter);
        note->setMinimumHeight(160);
        column->addWidget(note);
        empty_ = note;
        // An earlier settlement without member rows can still be removed from here; a new one has
        // nothing to cancel and gets the note alone.
        if (state.isViewing()) {
            auto *remove = greyCancelButton(translate(QStringLiteral("删除无效结算账单")), [self] {
                if (self)
                    self->onCancel();
            }, 15);
            remove->setObjectName(QStringLiteral("BookSettleCancel"));
            cancel_ = remove;
            column->addWidget(remove);
        }
        content_->addWidget(settleCard(QString(), nullptr, body, inDialog_, this));
        content_->addStretch(1);
        return;
    }

    // Summary.
    {
        auto *body = new QWidget;
        auto *grid = new QGridLayout(body);
        grid->setContentsMargins(0, 0, 0, 0);
        const double cost = totals.cost();
        const double income = totals.income();
        const double n = std::max<qsizetype>(1, totals.rows.size());
        // Income less cost, split evenly over the member rows, with the sign dropped because the
        // title carries it. With cost 300, income 90 and 3 members it is |90 - 300| / 3 = 70,
        // titled as expense per member.
        const double perMember = std::abs((income - cost) / n);
        // The key becomes the label's object name, by which a value can be found with findChild().
        // The lambda captures by reference and is used only inside this block, while grid is
        // alive.
        auto cell = [&](int row, int columnIndex, const QString &title, const QString &value, const QString &key) {
            auto *box = new QWidget;
            auto *column = new QVBoxLayout(box);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(2);
            column->addWidget(PageKit::text(
                title, PageKit::TextLook {.size = 12, .weight = QFont::Normal, .color = ZyContextExtensions::color54}));
            auto *valueLabel = PageKit::text(value, PageKit::look(PageKit::TextRole::Body, 15, QFont::DemiBold));
            valueLabel->setObjectName(key);
            column->addWidget(valueLabel);
            grid->addWidget(box, row, columnIndex);
        };
        const QString refunds = translate(QStringLiteral(" (含退款)"));
        cell(0, 0, translate(QStringLiteral("支出")), NumExtension::numCurrencyWithCode(cost),
             QStringLiteral("SettleExpense"));
        cell(0, 1, translate(QStringLiteral("收入")) + refunds, NumExtension::numCurrencyWithCode(income),
             QStringLiteral("SettleIncome"));
        // When income equals cost the difference is 0 and the income title is used.
        cell(0, 2, translate(income - cost >= 0 ? QStringLiteral("人均收入") : QStringLiteral("人均支出")),
             NumExtension::numCurrencyWithCode(perMember), QStringLiteral("SettlePerMember"));
        // With 12 bills in all and 10 counted, this shows 2.
        cell(1, 0, translate(QStringLiteral("不计入笔数")), QString::number(totals.all - totals.counted),
             QStringLiteral("SettleNotCounted"));
        cell(1, 1, translate(QStringLiteral("总笔数")) + refunds, QString::number(totals.all),
             QStringLiteral("SettleAll"));
        // The window is put in after the lookup, so the key for the translation stays the same
        // whatever the dates are.
        auto *dates = PageKit::text(
            translate(QStringLiteral("账单时间：%s"))
                .replace(QStringLiteral("%s"), BookSettle::windowText(state.windowStart(), state.windowEnd())),
            PageKit::TextLook {.size = 12, .weight = QFont::Normal, .color = ZyContextExtensions::color54});
        dates->setObjectName(QStringLiteral("SettleDates"));
        grid->addWidget(dates, 2, 0, 1, 3);
        // This line appears only when some bills could not be read, to tell the user that the
        // totals above lack them.
        if (!totals.leftOutBills.isEmpty()) {
            auto *leftOut = PageKit::text(
                translateArgs(QStringLiteral("%s 笔账单的金额或成员分摊无法读取，未计入结算"),
                              {QString::number(totals.leftOutBills.size())}),
                PageKit::TextLook {.size = 12, .weight = QFont::Normal, .color = ZyContextExtensions::color54});
            leftOut->setObjectName(QStringLiteral("SettleLeftOut"));
            leftOut->setWordWrap(true);
            grid->addWidget(leftOut, 3, 0, 1, 3);
        }
        summary_ = settleCard(translate(QStringLiteral("收支总览")), nullptr, body, inDialog_, this);
        content_->addWidget(summary_);
    }

    // Members.
    {
        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto *header = new QHBoxLayout;
        // The blank stretch of 2 before four columns of 1 is repeated in each member row. Of 360
        // to share out, about 120 stay blank and 60 go to each column. Change both places
        // together, or the titles drift off their values.
        header->addStretch(2);
        // The order has to match the value list in the member loop below: cost, income, fukuan,
        // shoukuan. The titles are narrow literals read as UTF-8, so the source must be compiled
        // with that encoding.
        for (const char *title : {"消费", "收入", "付款", "收款"}) {
            auto *label = PageKit::text(
                translate(QString::fromUtf8(title)),
                PageKit::TextLook {.size = 11, .weight = QFont::Normal, .color = ZyContextExtensions::color54});
            label->setAlignment(Qt::AlignCenter);
            header->addWidget(label, 1);
        }
        column->addLayout(header);
        // These are plain colours read now, unlike the colour functions passed for the other
        // texts, so a changed setting shows at the next rebuild.
        const QColor incomeColor = DataCenter::instance().upColor();
        const QColor payoutColor = DataCenter::instance().downColor();
        for (qsizetype index = 0; index < totals.rows.size(); ++index) {
            const MemberSettle &row = totals.rows.at(index);
            auto *face = new QWidget;
            auto *lines = new QVBoxLayout(face);
            lines->setContentsMargins(8, 6, 8, 6);
            lines->setSpacing(2);
            auto *top = new QHBoxLayout;
            ZyImageOptions avatar;
            avatar.image = SettleMembers::imageOf(row.mid);
            avatar.defaultImage = QStringLiteral("assets/images/def_user.png");
            avatar.width = 28;
            avatar.height = 28;
            auto *image = new ZyImage(avatar);
            image->setFixedSize(28, 28);
            top->addWidget(image);
            // The label starts empty because elide() measures with the label's own font, which is
            // known only once the look has been applied.
            auto *name = PageKit::text(QString(), PageKit::look(PageKit::TextRole::Body, 14, QFont::Medium));
            // A member row is at most a dialog wide; the name never asks for more.
            name->setText(TextElide::elide(SettleMembers::nameOf(row.mid), name->font(), 200));
            name->setObjectName(QStringLiteral("SettleMemberName"));
            top->addWidget(name);
            top->addStretch(1);
            const double net = BookSettle::netOf(row);
            // A net that rounding leaves a hair below 0 still counts as receivable if isZero()
            // accepts it, so a settled member is not shown as owing. A net of -45.5 reads as
            // payable 45.5 in the payout colour.
            const bool receivable = net >= 0 || NumExtension::isZero(net);
            auto *netLabel = PageKit::text(translate(receivable ? QStringLiteral("应收") : QStringLiteral("应付"))
                                               + u' ' + NumExtension::numCurrencyWithCode(std::abs(net)),
                                           PageKit::TextLook {.size = 14,
                                                              .weight = QFont::DemiBold,
                                                              .color = receivable ? incomeColor : payoutColor});
            netLabel->setObjectName(QStringLiteral("SettleMemberNet"));
            top->addWidget(netLabel);
            lines->addLayout(top);
            lines->addWidget(new DottedLine);
            auto *values = new QHBoxLayout;
            values->addStretch(2);
            for (const double value : {row.cost, row.income, row.fukuan, row.shoukuan}) {
                auto *label = PageKit::text(
                    settleValueText(value),
                    PageKit::TextLook {.size = 12, .weight = QFont::Normal, .color = ZyContextExtensions::color70});
                label->setObjectName(QStringLiteral("SettleMemberValue"));
                label->setAlignment(Qt::AlignCenter);
                values->addWidget(label, 1);
            }
            lines->addLayout(values);
            // The id is copied for the callback, since row refers into the controller's totals,
            // which may have changed by the time of the click.
            const qint64 mid = row.mid;
            // Index 0 stays plain and 1, 3, 5 are shaded.
            auto *tap = new SettleMemberRow(face, index % 2 == 1, [self, mid] {
                if (self)
                    self->openMemberBills(mid);
            });
            // Lets a widget taken from memberRows() be matched to its member without reading the
            // name, which may be elided.
            tap->setProperty("mid", mid);
            memberRows_.append(tap);
            column->addWidget(tap);
        }
        auto *list = new ZyCupertinoButton(
            PageKit::text(
                translate(QStringLiteral("账单列表")),
                PageKit::TextLook {.size = 13, .weight = QFont::Normal, .color = ZyContextExtensions::tintColor}),
            [self] {
                if (self)
                    self->openWindowBills();
            });
        list->setObjectName(QStringLiteral("SettleBillList"));
        content_->addWidget(settleCard(translate(QStringLiteral("成员结算")), list, body, inDialog_, this));
    }

    // Plan.
    {
        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(PageKit::text(
            translate(QStringLiteral("(只是提供支付路径，仅供参考)")),
            PageKit::TextLook {.size = 11, .weight = QFont::Normal, .color = ZyContextExtensions::color54}));
        // The transfers are worked out from the same rows as the member card, so the two agree.
        // plan_ is a guarded pointer and turns null if the card is destroyed.
        plan_ = new SettlePlanCard(BookSettle::planOf(totals.rows), this);
        column->addWidget(plan_);
        QWidget *trailing = nullptr;
        // Sharing is offered only for a settlement that already exists; for a new one share_ stays
        // null.
        if (state.isViewing()) {
            share_ = settleShareButton([self] {
                if (self)
                    self->onShare();
            });
            trailing = share_;
        }
        content_->addWidget(settleCard(translate(QStringLiteral("结算方案")), trailing, body, inDialog_, this));
    }
    auto *end
        = PageKit::text(QStringLiteral("— ") + translate(QStringLiteral("没有更多了")) + QStringLiteral(" —"),
                        PageKit::TextLook {.size = 11, .weight = QFont::Normal, .color = ZyContextExtensions::color38});
    end->setAlignment(Qt::AlignCenter);
    content_->addWidget(end);
    // Has the same object name and callback as the removal button in the empty case. That branch
    // returns early, so one pass makes at most one of them.
    if (state.isViewing()) {
        auto *cancel = greyCancelButton(translate(QStringLiteral("取消结算")), [self] {
            if (self)
                self->onCancel();
        }, 15);
        cancel->setObjectName(QStringLiteral("BookSettleCancel"));
        cancel_ = cancel;
        content_->addWidget(cancel);
    }
    content_->addStretch(1);
}

QCoro::Task<> BookSettlePage::onSettle()
{
    // Nothing of the page is used after the wait, so no guard is needed here. The page stays open,
    // and new figures reach it through the changed signal.
    co_await controller_->settle();
}

QCoro::Task<> BookSettlePage::onCancel()
{
    const QPointer<BookSettlePage> self(this);
    const bool closed = co_await controller_->cancelSettlement();
    // The page may be destroyed while the controller is waiting, so self is tested first. A false
    // result leaves the page open.
    if (self && closed)
        closePage();
}

QCoro::Task<> BookSettlePage::onShare()
{
    const QString title = translate(QStringLiteral("结算方案"));
    // Both widgets come from the last rebuild(): plan_ is set when there are member rows, share_
    // only when an earlier settlement is viewed as well.
    co_await shareSettlePlanPicture(plan_.data(), share_, QStringList(title), title);
}

void BookSettlePage::openWindowBills()
{
    BillListPage::show(this, settleWindowFilter(*controller_), false, false);
}

void BookSettlePage::openMemberBills(qint64 mid)
{
    BillQueryFilter filter = settleWindowFilter(*controller_);
    // The one id is set both as member and as payer, on top of the book and window limits of the
    // shared filter.
    filter.memberIds = {mid};
    filter.payerMids = {mid};
    BillListPageOptions options;
    options.title = translate(QStringLiteral("%s · 结算单")).replace(QStringLiteral("%s"), SettleMembers::nameOf(mid));
    options.settle = true;
    options.showFilterTab = false;
    options.searchEnable = false;
    // The factory copies filter and options, as it may run after this method has returned. A QCoro
    // task starts at once and keeps running when its handle is dropped, so nothing waits for the
    // result.
    QCoro::Task<std::optional<QVariant>> opening = ResponsiveLayoutPush::pushOrShowResult(
        this,
        [filter, options](int, bool, std::function<void()>) -> QWidget * { return new BillListPage(filter, options); },
        true, std::nullopt, std::nullopt);
    Q_UNUSED(opening);
}

// Tries the ways out in order: the callback given by the host, then an enclosing dialog, then the
// route. A false from closeZyDialog() leads to the last, and stopping at the first that works
// avoids closing two levels.
void BookSettlePage::closePage()
{
    if (close_) {
        close_();
        return;
    }
    if (!closeZyDialog(this))
        zyPopRoute(this);
}

QCoro::Task<> BookSettlePage::show(qint64 bookId, QWidget *context)
{
    auto *page = new BookSettlePage(bookId, std::nullopt, true);
    // The column is blank until the data arrives; the minimum keeps the dialog from opening as a
    // thin strip and then jumping in size.
    page->setMinimumHeight(420);
    ZyDialogOptions options;
    options.title = translate(QStringLiteral("账单结算"));
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    // With inDialog true the constructor built no bar, so the button is still free to be handed to
    // the dialog's title bar.
    if (page->titleSettle_)
        options.actions.append(page->titleSettle_.data());
    co_await showZyDialog(context, page, options);
}

QCoro::Task<> BookSettlePage::push(QWidget *context, qint64 bookId, std::optional<BillBean> settlement)
{
    // The factory owns copies of the id and the settlement, so it does not depend on the caller's
    // objects. inDialog is false even if a dialog is chosen by width; the constructor then checks
    // for an outer title bar itself.
    co_await ResponsiveLayoutPush::pushOrShowResult(
        context,
        [bookId, settlement](int, bool, std::function<void()> close) -> QWidget * {
            return new BookSettlePage(bookId, settlement, false, std::move(close));
        },
        false, std::nullopt, std::nullopt);
}
