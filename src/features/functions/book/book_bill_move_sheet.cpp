/*
 * Lets the user pick a source and a target book and moves the bills of the first into the second.
 * The two choices live in source_ and target_, and a change to either runs refresh, which redraws
 * names, bill count, arrow and covers from them. The confirm button goes through onConfirm, which
 * checks the choices, to onMove, which asks for confirmation and does the move. The steps that
 * wait for a dialog or a service check a QPointer before touching the sheet again, since it may be
 * closed meanwhile.
 */
#include "features/functions/book/book_bill_move_sheet.h"
#include "widgets/theme_follow.h"

#include "app/zy_context_extensions.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/managers/book_manager.h"
#include "features/functions/book/book_page_parts.h"
#include "features/functions/book/book_settle_controller.h"
#include "widgets/app_icons.h"
#include "widgets/book_cover.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/pin_code_confirm.h"
#include "widgets/sheet/book_choose_sheet.h"
#include "widgets/styled_font.h"
#include "widgets/zy_cupertino_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <limits>

namespace {

// The 80 × 100 slot of one side: the book's cover, or an empty frame with a
// question mark while no book is chosen.
class BookMoveSlot : public QWidget
{
public:
    // The slot holds a getter instead of a book, so each paint reads the current choice and a
    // plain update() is enough to show a new one.
    explicit BookMoveSlot(std::function<const std::optional<BillBookBean> &()> book)
        : book_(std::move(book))
    {
        setFixedSize(80, 100);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The box is inset by 1 on each side, 78 × 98 inside the 80 × 100 widget, because a 2 wide
        // pen reaches 1 beyond its path and would otherwise be clipped at the edge.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        if (const std::optional<BillBookBean> &book = book_()) {
            BookCover::paintCover(painter, box, *book, 8, this);
            return;
        }
        painter.setPen(QPen(ZyContextExtensions::color54(this), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(BookCover::coverPath(box, 8));
        AppIcons::paint(painter, box, AppIcon::helpOutline, ZyContextExtensions::color54(this), 28);
    }

private:
    std::function<const std::optional<BillBookBean> &()> book_;
};

} // namespace

// With `lock` the source tile is disabled, so `from` should then hold a book: without one,
// onConfirm ends at its first message until source() is set from outside. The target stays free to
// choose.
BookBillMoveSheet::BookBillMoveSheet(std::optional<BillBookBean> from, bool lock, QWidget *parent)
    : QWidget(parent)
    , lock_(lock)
    , source_(std::move(from))
{
    setObjectName(QStringLiteral("BookBillMoveSheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(16);
    auto *row = new QHBoxLayout;
    const QPointer<BookBillMoveSheet> self(this);

    auto side = [&](bool isSource) {
        auto *box = new QVBoxLayout;
        box->setSpacing(0);
        // The explicit reference return type is needed. Without it the lambda would return a copy,
        // and the std::function would hand paintEvent a reference to a temporary that is already
        // gone.
        auto *slot = new BookMoveSlot([this, isSource]() -> const std::optional<BillBookBean> & {
            return isSource ? source_.get() : target_.get();
        });
        auto *tile = new ZyCupertinoButton(slot, [self, isSource] {
            if (!self)
                return;
            if (isSource)
                self->chooseSource();
            else
                self->chooseTarget();
        });
        tile->setObjectName(isSource ? QStringLiteral("BookMoveSource") : QStringLiteral("BookMoveTarget"));
        box->addWidget(tile, 0, Qt::AlignHCenter);
        box->addSpacing(8);
        QLabel *name = PageKit::text(QString(),
                                     PageKit::TextLook {.size = 14,
                                                        .weight = QFont::Medium,
                                                        .color = ZyContextExtensions::color87,
                                                        .alignment = Qt::AlignHCenter});
        box->addWidget(name);
        QLabel *count = PageKit::text(QString(),
                                      PageKit::TextLook {.size = 12,
                                                         .weight = QFont::DemiBold,
                                                         .color = ZyContextExtensions::color54,
                                                         .alignment = Qt::AlignHCenter});
        // The count label is empty while no source is chosen; the fixed height keeps the row from
        // shifting when the text appears.
        count->setFixedHeight(16);
        box->addWidget(count);
        row->addLayout(box, 1);
        if (isSource) {
            sourceTile_ = tile;
            sourceName_ = name;
            sourceCount_ = count;
        } else {
            targetTile_ = tile;
            targetName_ = name;
        }
    };
    side(true);
    arrow_ = new QLabel;
    arrow_->setObjectName(QStringLiteral("BookMoveArrow"));
    auto *middle = new QVBoxLayout;
    middle->addStretch(1);
    middle->addWidget(arrow_, 0, Qt::AlignHCenter);
    middle->addSpacing(40);
    row->addLayout(middle);
    side(false);
    column->addLayout(row);
    auto *confirm = new ZyConfirmButton(translate(QStringLiteral("迁 移")), [self] {
        if (self)
            self->onConfirm();
    });
    confirm->setObjectName(QStringLiteral("BookMoveConfirm"));
    confirm_ = confirm;
    column->addWidget(confirm);
    if (lock_)
        sourceTile_->setEnabled(false);
    // source_ already has its value from the initialiser list, before these connections exist, so
    // the first state has to be drawn by the direct call to refresh below.
    connect(&source_, &ObservableBase::changed, this, &BookBillMoveSheet::refresh);
    connect(&target_, &ObservableBase::changed, this, &BookBillMoveSheet::refresh);
    refresh();
}

bool BookBillMoveSheet::isArrowActive() const
{
    return source_.get() && target_.get();
}

void BookBillMoveSheet::refresh()
{
    const std::optional<BillBookBean> &from = source_.get();
    const std::optional<BillBookBean> &to = target_.get();
    sourceName_->setText(from ? from->name : translate(QStringLiteral("选择迁出账本")));
    targetName_->setText(to ? to->name : translate(QStringLiteral("选择迁入账本")));
    // The count is read anew on each refresh, so it follows a change of either choice, not bills
    // added or removed while the sheet stays open.
    const qint64 fromCount = from ? BookManager::instance().countOfBook(from->bid.value_or(0)) : 0;
    sourceCount_->setText(
        from ? translateCount(QStringLiteral("共 %s 笔账单"), fromCount, {QString::number(fromCount)}) : QString());
    const QColor colour = isArrowActive() ? ZyContextExtensions::tintColor(this) : ZyContextExtensions::color54(this);
    arrow_->setPixmap(AppIcons::pixmap(AppIcon::arrowForward, 24, colour, devicePixelRatioF()));
    arrow_->setProperty("active", isArrowActive());
    // The covers are painted on demand from source_ and target_ and hold no copy, so they have to
    // be told to repaint.
    sourceTile_->update();
    targetTile_->update();
}

QCoro::Task<> BookBillMoveSheet::chooseSource()
{
    // The tile is disabled when locked, but this method is public, so the lock is enforced here as
    // well.
    if (lock_)
        co_return;
    const QPointer<BookBillMoveSheet> self(this);
    const std::optional<BillBookBean> chosen = co_await BookChooseSheet::show(this, ChooseType::all, source_.get());
    // Closing the chooser without a pick gives none, which keeps the earlier choice instead of
    // clearing it.
    if (self && chosen)
        source_.replace(chosen);
}

QCoro::Task<> BookBillMoveSheet::chooseTarget()
{
    const QPointer<BookBillMoveSheet> self(this);
    // The target is offered from the local books only, while the source chooser lists all kinds;
    // onMove still refuses a shared target, since one can be set through target().
    const std::optional<BillBookBean> chosen = co_await BookChooseSheet::show(this, ChooseType::local, target_.get());
    if (self && chosen)
        target_.replace(chosen);
}

QCoro::Task<> BookBillMoveSheet::onConfirm()
{
    // Both books are copied before anything waits and passed on by value, so a later change of
    // choice cannot alter a move that is already being confirmed.
    const std::optional<BillBookBean> from = source_.get();
    const std::optional<BillBookBean> to = target_.get();
    if (!from || !to) {
        showToast(translate(QStringLiteral("请选择迁入/迁出账本")));
        co_return;
    }
    // The ids are compared, not the whole records: two copies of book 3 with different names still
    // count as the same book. Two books without an id compare equal too and are refused.
    if (from->bid == to->bid) {
        showToast(translate(QStringLiteral("迁入迁出不能为同一个账本")));
        co_return;
    }
    co_await onMove(*from, *to);
}

QCoro::Task<> BookBillMoveSheet::onMove(BillBookBean from, BillBookBean to)
{
    // moving_ is set while the confirmation is open and again while the shared move runs, so a
    // second tap in either wait does nothing.
    if (moving_)
        co_return;
    if (to.isShare()) {
        showToast(translate(QStringLiteral("不能迁移账单至共享账本")));
        co_return;
    }
    BookManager &books = BookManager::instance();
    // A source without bills closes the sheet with no result, which show reports as none, before
    // any confirmation is asked.
    if (books.countOfBook(from.bid.value_or(0)) == 0) {
        showToast(translate(QStringLiteral("没有可迁出的账单")));
        closeZyDialog(this);
        co_return;
    }
    moving_ = true;
    const QPointer<BookBillMoveSheet> self(this);
    const QString text
        = from.isShare()
        ? translate(QStringLiteral("确定要迁移共享账本「%s」中的账单至个人账本「%s」吗？迁移后原账本的账单将会删除"))
        : translate(QStringLiteral("确定要将 [%s] 中的账单转移到 [%s]"));
    QString filled = text;
    filled.replace(filled.indexOf(QStringLiteral("%s")), 2, from.name);
    filled.replace(filled.indexOf(QStringLiteral("%s")), 2, to.name);
    const std::optional<bool> confirmed = co_await PinCodeConfirmDialog::show(
        translate(QStringLiteral("温馨提示")), filled, translate(QStringLiteral("此操作不可逆!")));
    // This check has to come before moving_ is reset, because the sheet may have been destroyed
    // while the dialog was open.
    if (!self)
        co_return;
    moving_ = false;
    // Both a refusal and a dialog closed without an answer end here. The sheet stays open with its
    // choices, and a new try is possible as moving_ is already cleared.
    if (confirmed != true) {
        showToast(translate(QStringLiteral("操作已取消")));
        co_return;
    }
    if (from.isShare()) {
        // The shared-book service shows its own message when it fails.
        const auto &move = bookShareOperations().moveBookBills;
        moving_ = true;
        // When no operation is installed this counts as a failed move: the sheet stays open and no
        // success message follows.
        const bool moved = move ? co_await move(from, to) : false;
        if (!self)
            co_return;
        moving_ = false;
        if (!moved)
            co_return;
    } else {
        // The local move runs without waiting, so it needs neither moving_ nor another check of
        // self.
        books.moveBookBills(from.bid.value_or(0), to.bid.value_or(0));
    }
    showToast(translate(QStringLiteral("账单迁移成功")));
    // The true given here is the answer that show waits for; the other close in this method passes
    // none.
    closeZyDialog(this, true);
}

QCoro::Task<std::optional<bool>> BookBillMoveSheet::show(QWidget *context, std::optional<BillBookBean> from,
                                                         bool lock)
{
    auto *sheet = new BookBillMoveSheet(std::move(from), lock);
    ZyDialogOptions options;
    options.title = translate(QStringLiteral("迁移账本账单"));
    // Equal minimum and maximum pin the width to 400, while the height may grow with the content.
    options.constraints = SizeLimits {400, 400, 0, std::numeric_limits<double>::infinity()};
    const std::optional<QVariant> answer = co_await showZyDialog(context, sheet, options);
    // No answer and an answer that is not true are both folded into none, so callers see either
    // true or nothing.
    if (!answer || !answer->toBool())
        co_return std::nullopt;
    co_return true;
}
