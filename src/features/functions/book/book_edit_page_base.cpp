/*
 * Holds the working copy of one book while it is edited and runs the save around it. Picker
 * results and cover choices go through editBook into edited_, whose change signal queues a rebuild
 * by the derived page, while the name is read from its field at save time. A save runs from
 * saveAndClose through onSave to the derived page's store, and the page closes only when that
 * succeeds. buildFrame creates widgets that other methods use without a null check, so it has to
 * run before them.
 */
#include "features/functions/book/book_edit_page_base.h"

#include "common/toast.h"
#include "common/translation_service.h"
#include "features/functions/book/book_page_parts.h"
#include "widgets/my_list_tile.h"
#include "widgets/record_presence_watch.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

BookEditPageBase::BookEditPageBase(std::optional<BillBookBean> book, std::function<void()> close, QWidget *parent)
    : QWidget(parent)
    , opening_(std::move(book))
    , close_(std::move(close))
{
    setFocusPolicy(Qt::StrongFocus);
    // A new book has no stored record that could disappear during the edit, so only an opened one
    // is watched.
    if (opening_)
        RecordPresenceWatch::attach(this,
                                    {QStringLiteral("bill_book"), QStringLiteral("bid"), opening_->bid.value_or(0)});
    // Runs before buildFrame connects the change signal, so this first fill queues no rebuild.
    edited_.replace(opening_.value_or(BillBookBean {}));
}

BookEditPageBase::~BookEditPageBase() = default;

void BookEditPageBase::buildFrame(const QString &objectPrefix)
{
    setObjectName(objectPrefix + QStringLiteral("Page"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    const BookPageParts::EditTitleBar bar
        = BookPageParts::editTitleBar(this, objectPrefix, title(), isModify(),
                                      BookPageParts::onPage(this, &BookEditPageBase::maybeConfirmDismissBeforePop),
                                      BookPageParts::onPage(this, &BookEditPageBase::saveAndClose));
    saveAction_ = bar.saveAction;
    titleLabel_ = bar.title;
    outer->addWidget(bar.bar);
    // A name may come from a server or a restored backup: never read as
    // markup.
    if (titleLabel_)
        titleLabel_->setTextFormat(Qt::PlainText);

    outer->addWidget(BookPageParts::scrolledColumn(content_, QMargins(8, 8, 8, 16), 8), 1);

    const QPointer<BookEditPageBase> self(this);
    name_ = BookPageParts::nameField(
        this, objectPrefix + QStringLiteral("Name"), edited_, [this] { updateSaveControls(); },
        [self] {
            // For an existing book without changes the callback does nothing: it neither stores
            // nor closes the page.
            if (self && (!self->isModify() || self->changed()))
                self->saveAndClose();
        });
    nameTile_ = BookPageParts::nameRow(name_, this);

    bottom_ = BookPageParts::saveBar(objectPrefix + QStringLiteral("Bottom"), isModify(),
                                     BookPageParts::onPage(this, &BookEditPageBase::saveAndClose));
    outer->addWidget(bottom_);
    connect(&edited_, &ObservableBase::changed, this, &BookEditPageBase::scheduleRebuild);
}

bool BookEditPageBase::isModify() const
{
    // A missing bid and a bid of 0 both mean that the book is not stored yet.
    return edited_.get().bid.value_or(0) > 0;
}

MyListTile *BookEditPageBase::row(const QString &title) const
{
    for (MyListTile *tile : rows_) {
        if (tile && tile->property("sourceTitle").toString() == title)
            return tile;
    }
    return nullptr;
}

void BookEditPageBase::setPickedCover(const QString &path)
{
    // Set before the edit, so whoever reacts to the changed book already finds the picked path.
    pickedCover_ = path;
    editBook([&path](BillBookBean &book) { book.customIcon = path; });
}

void BookEditPageBase::editBook(const std::function<void(BillBookBean &)> &change)
{
    // Works on a copy and hands it back in one replace, so a callback that sets several fields
    // reaches the observable as a single new value.
    BillBookBean book = edited_.get();
    change(book);
    edited_.replace(book);
}

void BookEditPageBase::scheduleRebuild()
{
    rebuildLater_.request();
}

void BookEditPageBase::updateSaveControls()
{
    const bool show = !isModify() || changed();
    saveAction_->setVisible(show);
    bottom_->setVisible(show);
    if (titleLabel_)
        titleLabel_->setText(title());
}

void BookEditPageBase::keepNameRow()
{
    // With the page as its parent the row survives the clearing of the column, and with it the
    // typed name.
    nameTile_->setParent(this);
    nameTile_->hide();
}

void BookEditPageBase::showNameRow(QVBoxLayout *fields)
{
    nameTile_->show();
    rows_.append(nameTile_);
    fields->addWidget(nameTile_);
}

QCoro::Task<bool> BookEditPageBase::onSave()
{
    if (busy_ || !ensureRecordPresent(this))
        co_return false;
    busy_ = true;
    const QPointer<BookEditPageBase> self(this);
    // Runs on each way out, the empty name and an exception included. The page may be gone by
    // then, hence the guarded pointer.
    const auto release = qScopeGuard([self] {
        if (self)
            self->busy_ = false;
    });
    BillBookBean book = edited_.get();
    book.name = name_->text();
    if (book.name.isEmpty()) {
        showToast(translate(QStringLiteral("请设置账本名称")));
        co_return false;
    }
    co_return co_await store(std::move(book));
}

QCoro::Task<> BookEditPageBase::saveAndClose()
{
    const QPointer<BookEditPageBase> self(this);
    const bool ok = co_await onSave();
    if (self && ok)
        closeAfterDone();
}

void BookEditPageBase::closeAfterDone()
{
    BookPageParts::closePage(this, close_);
}

void BookEditPageBase::keyPressEvent(QKeyEvent *event)
{
    if (!BookPageParts::escapeAsks(event, [this] { maybeConfirmDismissBeforePop(); }))
        QWidget::keyPressEvent(event);
}

QCoro::Task<> BookEditPageBase::onColorTap()
{
    const QPointer<BookEditPageBase> self(this);
    // There are two ways back: the callback clears the colour, a returned colour replaces it. No
    // value leaves the book as it was.
    const std::optional<QColor> colour = co_await BookPageParts::pickColor(this, edited_.get().foreColor, [self] {
        if (self)
            self->editBook([](BillBookBean &book) { book.foreColor.reset(); });
    });
    if (self && colour)
        editBook([&colour](BillBookBean &book) { book.foreColor = *colour; });
}

QCoro::Task<> BookEditPageBase::onStartDayTap()
{
    const QPointer<BookEditPageBase> self(this);
    const std::optional<int> day = co_await BookPageParts::pickStartDay(this, edited_.get().startDay());
    if (self && day)
        editBook([day = *day](BillBookBean &book) { book.setStartDay(day); });
}

QCoro::Task<> BookEditPageBase::onImageTap()
{
    const QPointer<BookEditPageBase> self(this);
    const std::optional<QString> picked = co_await BookPageParts::pickCover(this, [self] {
        if (!self)
            return;
        // The picked file is forgotten together with the cover, so no local path stays behind for
        // the save.
        self->pickedCover_.reset();
        self->editBook([](BillBookBean &book) { book.customIcon.reset(); });
    });
    if (self && picked)
        setPickedCover(*picked);
}
