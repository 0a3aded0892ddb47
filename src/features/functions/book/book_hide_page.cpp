#include "features/functions/book/book_hide_page.h"

#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/managers/book_manager.h"
#include "core/managers/sound_manager.h"
#include "features/functions/book/book_edit_page.h"
#include "features/functions/book/book_page_parts.h"
#include "features/functions/book/book_share_hooks.h"
#include "widgets/book_cover.h"
#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/pin_code_confirm.h"
#include "widgets/swipe_action_cell.h"
#include "widgets/tip_view.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_pop_route.h"

#include <QKeyEvent>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

BookHidePage::BookHidePage(std::function<void()> close, QWidget *parent)
    : QWidget(parent)
    , close_(std::move(close))
{
    setObjectName(QStringLiteral("BookHidePage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    const QPointer<BookHidePage> self(this);
    auto *back = new ZyBackButton([self] {
        if (self)
            BookPageParts::closePage(self, self->close_);
    });
    back->setObjectName(QStringLiteral("BookHideBack"));
    CustomCupertinoPageBarOptions bar;
    bar.title = translate(QStringLiteral("已归档账本"));
    bar.leading = back;
    outer->addWidget(new CustomCupertinoPageBar(bar));
    outer->addWidget(BookPageParts::scrolledColumn(column_, QMargins(8, 8, 8, 8), 10), 1);

    BookManager::instance().observableBooks().listen(this, [self](const auto &) {
        if (self)
            self->reloadBooks();
    });
    reloadBooks();
}

BookHidePage::~BookHidePage() = default;

void BookHidePage::reloadBooks()
{
    books_.clear();
    for (const BillBookBean &book : BookManager::instance().books()) {
        if (book.del == 1)
            books_.append(book);
    }
    rebuild();
}

void BookHidePage::rebuild()
{
    PageKit::clearLayout(column_);
    cells_.clear();
    empty_ = nullptr;
    if (books_.isEmpty()) {
        EmptyView::Options options;
        options.showTitle = false;
        empty_ = new EmptyView(options);
        empty_->setObjectName(QStringLiteral("BookHideEmpty"));
        column_->addStretch(1);
        column_->addWidget(empty_, 0, Qt::AlignHCenter);
        column_->addStretch(2);
        return;
    }
    TipViewOptions tip;
    tip.dismissKey = QString::fromLatin1(kTipKey);
    column_->addWidget(new TipView(translate(QStringLiteral("侧滑可取消归档")), tip));
    const QPointer<BookHidePage> self(this);
    for (const BillBookBean &book : std::as_const(books_)) {
        SwipeCellAction unarchive;
        unarchive.icon = AppIcon::restore;
        unarchive.color = QColor(0xFF2196F3);
        unarchive.label = translate(QStringLiteral("取消归档"));
        // After the press has been handled: the store rebuilds this row.
        unarchive.onPress = [self, book] {
            QTimer::singleShot(0, self, [self, book] {
                if (self)
                    self->onUnarchive(book);
            });
        };
        SwipeCellAction remove;
        remove.icon = AppIcon::deleteIcon;
        remove.color = QColor(0xFFF44336);
        remove.label = translate(QStringLiteral("删除"));
        remove.onPress = [self, book] {
            if (self)
                self->onDelete(book);
        };
        auto *cell = new SwipeActionCell(
            new BookCardInList(book), {unarchive, remove},
            [self, book] {
                if (self)
                    self->openBook(book);
            },
            SwipeActionCell::Keys {1, -1});
        cell->setObjectName(QStringLiteral("BookHideCard_%1").arg(book.bid.value_or(0)));
        cell->setAccessibleName(book.name);
        column_->addWidget(cell);
        cells_.append(cell);
    }
    column_->addStretch(1);
}

void BookHidePage::onUnarchive(BillBookBean book)
{
    book.del.reset();
    try {
        BookManager::instance().updateBillBook(book);
    } catch (const std::exception &error) {
        logError(QStringLiteral("book not unarchived"), error);
        showToast(translate(QStringLiteral("保存失败")));
    }
}

QCoro::Task<> BookHidePage::onDelete(BillBookBean book)
{
    if (book.bid == 1) {
        showToast(translate(QStringLiteral("系统账本不可删除")));
        co_return;
    }
    // A shared book goes through the server, as from its own page: deleted
    // here only, the next sync would bring it back.
    if (book.isShare()) {
        co_await BookShare::deleteBook(this, std::move(book));
        co_return;
    }
    const std::optional<bool> confirmed = co_await PinCodeConfirmDialog::show(
        translate(QStringLiteral("删除")),
        translate(QStringLiteral("确定删除【%s】账本吗？删除后与之相关账单记录也将清空，且不可恢复！"))
            .replace(QStringLiteral("%s"), book.name));
    if (confirmed == true)
        BookManager::instance().deleteBillBook(book);
}

QCoro::Task<> BookHidePage::openBook(BillBookBean book)
{
    if (book.isShare()) {
        co_await BookShare::openEditPage(this, std::move(book));
        co_return;
    }
    co_await BookEditPage::show(std::move(book), this);
}

void BookHidePage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        BookPageParts::closePage(this, close_);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
