/*
 * Edits one personal book, stored or new, and runs the actions on a stored one. Changes are
 * collected in edited_ and compared with opening_, the book as last stored; rebuild draws the rows
 * from edited_. Saving goes through store, which asks, uploads the cover, writes the book and then
 * makes opening_ and edited_ equal again. Archiving, deleting bills and deleting the book skip
 * that path and take effect at once. Steps that wait for a dialog hold a QPointer, because the
 * page can be gone when the answer comes.
 */
#include "features/functions/book/book_edit_page.h"
#include "widgets/theme_follow.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "common/color_ext.h"
#include "common/file_logger.h"
#include "common/file_util.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/beans/book_type_records.h"
#include "core/http/image_apis.h"
#include "core/managers/book_manager.h"
#include "features/functions/book/book_bill_move_sheet.h"
#include "features/functions/book/book_page_parts.h"
#include "features/functions/book/book_settle_page.h"
#include "features/functions/book/book_type_choose_sheet.h"
#include "platform/key_value_store.h"
#include "widgets/app_icons.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/material_colors.h"
#include "widgets/my_list_tile.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/picker_image.h"
#include "widgets/pin_code_confirm.h"
#include "widgets/record_presence_watch.h"
#include "widgets/sheet/book_choose_sheet.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_cupertino_switch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Set to true once the user has accepted the explanation of archiving, after which onChangeBookDel
// no longer shows it.
const QString kBookArchiveTipKey = QStringLiteral("kStorageBookArchiveTip");
// Comma-separated lists in the form BillBookBean::types holds; the first two choices of onTypesTap
// put them there as a starting selection.
const QString kTravelTypes = QStringLiteral("2,3,13,14,17,20,1010,1022");
const QString kRenovationTypes = QStringLiteral("40,41,42,43,44,45,46,47,39");

std::optional<RotatedCornerDecoration> archivedRibbon(const QWidget *place)
{
    BadgeTextSpan label;
    label.text = translate(QStringLiteral("已归档"));
    label.style.size = 10;
    label.style.weight = 600;
    label.style.color = Qt::white;
    label.style.family = place->font().family();
    return RotatedCornerDecoration(BadgeGeometry {.width = 48, .height = 48, .cutX = 24, .cutY = 24,
                                                  .cornerRadius = 8, .alignment = BadgeAlignment::topRight},
                                   ColorExt::withSafeOpacity(MaterialColors::grey(), 0.9), label, LabelInsets {},
                                   BadgeShadow {QColor(Qt::black), 4});
}

// The home layout choices: the editor (1) of a stored book, the default
// (2), and another book's layout (3) unless this is the only book.
QVariantList bookLayoutSheetEntries(bool isModify, bool hasOtherBooks)
{
    QVariantList entries;
    auto add = [&entries](const QString &title, int value, std::optional<QColor> colour = std::nullopt) {
        QVariantMap entry;
        entry.insert(QStringLiteral("title"), translate(title));
        entry.insert(QStringLiteral("value"), value);
        if (colour)
            entry.insert(QStringLiteral("color"), *colour);
        entries.append(entry);
    };
    // A stored book that is the only one gets entries 1 and 2, a stored book among others gets 1,
    // 2 and 3, and a new book gets 2 and 3. onLayoutTap switches on these values, so they must
    // stay in step with it.
    if (isModify)
        add(QStringLiteral("自定义布局"), 1);
    add(isModify ? QStringLiteral("重置为默认") : QStringLiteral("默认"), 2);
    if (!isModify || hasOtherBooks)
        add(QStringLiteral("从其他账本复制布局"), 3, QColor(0xFF2196F3));
    return entries;
}

} // namespace

BookEditHooks &bookEditHooks()
{
    // One shared instance, created on first use. A hook left empty is a valid state: onLayoutTap
    // tests openHomeEditor before calling it.
    static BookEditHooks hooks;
    return hooks;
}

BookEditPage::BookEditPage(std::optional<BillBookBean> book, std::function<void()> close, QWidget *parent)
    : BookEditPageBase(std::move(book), std::move(close), parent)
{
    // The frame has to exist first, because rebuild fills content_ and ends by updating the save
    // controls.
    buildFrame(QStringLiteral("BookEdit"));
    rebuild();
}

BookEditPage::~BookEditPage() = default;

// The name is read from its input field and the rest from edited_. del is left out on purpose:
// onChangeBookDel stores it at once and writes it to both copies, so it is never an unsaved
// change. A new book reports false here; leaving one is decided by its name instead.
bool BookEditPage::changed() const
{
    if (!isModify() || !opening_)
        return false;
    const BillBookBean &book = edited_.get();
    const BillBookBean &start = *opening_;
    return name_->text() != start.name || book.bookType != start.bookType || book.customIcon != start.customIcon
        || book.foreColor != start.foreColor || book.extend1 != start.extend1 || book.extend2 != start.extend2
        || book.types != start.types;
}

QString BookEditPage::title() const
{
    if (isModify())
        return translate(QStringLiteral("%s · 设置")).replace(QStringLiteral("%s"), edited_.get().name);
    return translate(QStringLiteral("添加个人账本"));
}

// Only the edit changes here, to 1 for on and 0 for off; the question about turning AA on comes
// when the book is stored.
void BookEditPage::setAA(bool on)
{
    editBook([on](BillBookBean &book) { book.bookType = on ? 1 : 0; });
}

void BookEditPage::rebuild()
{
    // The name row outlives a rebuild, as changed() and the leave check read name_ at other times.
    // It is therefore set aside before the layout is cleared, and showNameRow puts it into the new
    // card.
    keepNameRow();
    PageKit::clearLayout(content_);
    rows_.clear();
    // These two buttons are made for a stored book only, so they must not keep pointing at widgets
    // of the previous build.
    archive_ = nullptr;
    delete_ = nullptr;
    // This reference is good for building only. The callbacks below outlive the call, so they
    // capture single values or read edited_ again through self.
    const BillBookBean &book = edited_.get();
    const QPointer<BookEditPage> self(this);
    // The translated source title is used unless the options bring a title or a title widget, as
    // the AA row does. The untranslated title is kept as a property, so a row can be identified in
    // any language.
    auto addRow = [this](QVBoxLayout *into, const QString &source, MyListTileOptions options) {
        if (options.title.isEmpty() && !options.titleWidget)
            options.title = translate(source);
        auto *tile = new MyListTile(options);
        tile->setProperty("sourceTitle", source);
        tile->setObjectName(QStringLiteral("BookEditRow"));
        rows_.append(tile);
        into->addWidget(tile);
        return tile;
    };
    const QColor valueColor = ZyContextExtensions::color70(this);

    // Cover, name and AA.
    {
        BookPageParts::CoverLook look;
        look.pencilSize = 16;
        look.pencilAt = QPoint(62, 80);
        if (book.del == 1)
            look.decoration = archivedRibbon(this);
        cover_ = BookPageParts::coverButton(this, book, QStringLiteral("BookEditCover"), look,
                                            BookPageParts::onPage(this, &BookEditPageBase::onImageTap));
        QVBoxLayout *fields = nullptr;
        content_->addWidget(BookPageParts::coverCard(this, cover_, fields));
        showNameRow(fields);

        MyListTileOptions aaRow;
        aaRow.titleWidget = BookPageParts::aaTitle(this, QStringLiteral("BookEditAAHelp"), [] {
            TipDialogOptions options;
            options.maxDialogHeight = 380;
            BookPageParts::showAATip(options);
        });
        aa_ = BookPageParts::aaSwitch(this, QStringLiteral("BookEditAASwitch"), book.bookType == 1, [self](bool on) {
            if (self)
                self->setAA(on);
        });
        aaRow.trailing = aa_;
        // Tapping the row flips the value that edited_ holds at that moment, not the one from when
        // the row was built, and ends in the same setter as the switch.
        aaRow.onTap = [self] {
            if (self)
                self->setAA(self->edited_.get().bookType != 1);
        };
        addRow(fields, QStringLiteral("AA账本"), aaRow);
    }

    // Settings.
    {
        QVBoxLayout *rows = nullptr;
        content_->addWidget(BookPageParts::card(rows));
        addRow(rows, QStringLiteral("每月开始日"),
               BookPageParts::startDayRow(book.startDay(), valueColor,
                                          BookPageParts::onPage(this, &BookEditPage::onStartDayTap)));
        // A missing and an empty extend1 are treated alike: neither counts as a custom layout.
        addRow(rows, QStringLiteral("首页布局"),
               BookPageParts::layoutRow(book.extend1 && !book.extend1->isEmpty(), valueColor,
                                        BookPageParts::onPage(this, &BookEditPage::onLayoutTap)));
        addRow(rows, QStringLiteral("账本主题色"),
               BookPageParts::colorRow(book.foreColor, valueColor,
                                       BookPageParts::onPage(this, &BookEditPage::onColorTap)));
        MyListTileOptions types = BookPageParts::actionRow(BookPageParts::onPage(this, &BookEditPage::onTypesTap));
        types.subtitle = translate(QStringLiteral("记账时只显示已关联的分类"));
        // No linked type means no restriction, so 0 is shown as all types, while 3 linked types
        // read "已关联 (3)".
        const int linked = BookPageParts::typeCount(book.types);
        types.trailing = PageKit::text(
            linked == 0
                ? translate(QStringLiteral("全部"))
                : translate(QStringLiteral("已关联 (%s)")).replace(QStringLiteral("%s"), QString::number(linked)),
            PageKit::TextLook {.size = 14, .color = valueColor});
        addRow(rows, QStringLiteral("账本分类"), types);
    }

    // These rows act on bills and on the stored record by id, which a new book does not have yet.
    if (isModify()) {
        QVBoxLayout *rows = nullptr;
        content_->addWidget(BookPageParts::card(rows));
        if (book.bookType == 1) {
            // The id is copied, since the callback runs long after the reference to the edited
            // book has ended.
            const qint64 bid = book.bid.value_or(0);
            addRow(rows, QStringLiteral("AA账单结算"),
                   BookPageParts::actionRow(
                       [self, bid] {
                           if (self)
                               BookSettlePage::push(self, bid, std::nullopt);
                       },
                       QColor(0xFF2196F3)));
        }
        addRow(rows, QStringLiteral("查看账单"),
               BookPageParts::actionRow(BookPageParts::onPage(this, &BookEditPage::onViewBills)));
        addRow(rows, QStringLiteral("迁移账单"),
               BookPageParts::actionRow(BookPageParts::onPage(this, &BookEditPage::onMoveBills)));
        addRow(rows, QStringLiteral("删除账单"),
               BookPageParts::actionRow(BookPageParts::onPage(this, &BookEditPage::onDeleteBills), QColor(0xFFF44336)));
        auto *pair = new QWidget;
        auto *line = new QHBoxLayout(pair);
        line->addStretch(1);
        // A book is active while del is none. The button passes none to bring an archived book
        // back and 1 to archive an active one.
        const bool archived = book.del.has_value();
        auto *archive = new ZyCupertinoButton(
            PageKit::text(translate(archived ? QStringLiteral("取消归档") : QStringLiteral("归档账本")),
                          PageKit::TextLook {.size = 13, .color = ZyContextExtensions::color70}),
            [self, archived] {
                if (self)
                    self->onChangeBookDel(archived ? std::nullopt : std::optional<qint64>(1));
            });
        archive->setObjectName(QStringLiteral("BookEditArchive"));
        archive_ = archive;
        line->addWidget(archive);
        line->addSpacing(24);
        auto *remove = new ZyCupertinoButton(PageKit::text(translate(QStringLiteral("删除账本")),
                                                           PageKit::TextLook {.size = 13, .color = QColor(0xFFF44336)}),
                                             BookPageParts::onPage(this, &BookEditPage::onDelete));
        remove->setObjectName(QStringLiteral("BookEditDelete"));
        delete_ = remove;
        line->addWidget(remove);
        line->addStretch(1);
        content_->addWidget(pair);
    }
    content_->addStretch(1);
    updateSaveControls();
}

// The order matters: what can be refused or fail comes first, the write next, and deleting files
// or images last, so a save that stops early has not removed the old cover. The book is taken by
// value because the steps in between wait.
QCoro::Task<bool> BookEditPage::store(BillBookBean book)
{
    const QPointer<BookEditPage> self(this);
    // Asked only when AA is newly turned on: for a new book with type 1 or a stored one going from
    // 0 to 1. A book that was already AA is saved without the question.
    if ((!opening_ || opening_->bookType != 1) && book.bookType == 1) {
        AlertDialogOptions options;
        options.tipText = translate(QStringLiteral("AA账本在记账需要同时设置成员和付款人"));
        const std::optional<bool> answer = co_await showAlertDialog(
            translate(QStringLiteral("提示")),
            translate(QStringLiteral("发现您打开了AA账本开关，确定要将账本设置为AA账本吗？AA账本主要用于与朋友或者家人结算使用。")),
            options);
        // Closing the question without an answer stops the save just like a refusal; nothing has
        // been written by then.
        if (!self || answer != true)
            co_return false;
    }
    // Only a picture picked in this edit is a file of ours to read, upload
    // and delete; a stored reference (a "file:" of a restored backup or a
    // theme) is kept as it is and only shown.
    const bool pickedNow = book.customIcon && !book.customIcon->isEmpty()
        && !book.customIcon->startsWith(QStringLiteral("http")) && pickedCover_ == book.customIcon;
    std::optional<QString> uploadedFrom;
    if (pickedNow) {
        const std::optional<QString> own = FileUtil::ownTemporaryFile(*book.customIcon);
        const std::optional<QString> address = co_await BookPageParts::uploadCover(own);
        // Without an address the save ends here, so a book is never stored with the path of a
        // local picked file as the result of a failed upload.
        if (!self || !address)
            co_return false;
        uploadedFrom = own;
        book.customIcon = *address;
    }
    // The book may have gone while the question or the upload waited.
    if (!ensureRecordPresent(this))
        co_return false;
    // Only a new book gets its creation time here; an edited one keeps the time it has.
    if (!isModify())
        book.createTime = Clock::now();
    BillBookBean stored;
    try {
        // Serves both new and edited books. The returned record is used from here on instead of
        // the one passed in, and a failure arrives as an exception.
        stored = BookManager::instance().updateBillBook(book);
    } catch (const std::exception &error) {
        logError(QStringLiteral("book not saved"), error);
        showToast(translate(QStringLiteral("保存失败")));
        if (uploadedFrom) {
            // The upload went through: keep its address, so a second try
            // does not upload again.
            pickedCover_.reset();
            editBook([&book](BillBookBean &edited) { edited.customIcon = book.customIcon; });
        }
        co_return false;
    }
    // The book is stored: only now the picked file, the replaced cover and
    // the theme colour follow.
    if (uploadedFrom)
        FileUtil::deleteFile(*uploadedFrom);
    pickedCover_.reset();
    // The old cover must be read before opening_ is overwritten below, or the comparison would see
    // the new one twice.
    const std::optional<QString> oldIcon = opening_ ? opening_->customIcon : std::nullopt;
    // Only a replaced web image is removed. With the cover unchanged, or when the old one was not
    // a web address, there is nothing to delete.
    if (oldIcon && oldIcon != stored.customIcon && oldIcon->startsWith(QStringLiteral("http"))) {
        // The removal is started but not awaited: a QCoro task begins at once and goes on when its
        // handle is dropped, so the save does not depend on its outcome.
        QCoro::Task<> removal = Apis::deleteImage(oldIcon);
        Q_UNUSED(removal);
    }
    if (opening_)
        BookPageParts::showColorOfCurrent(stored.bid.value_or(0), stored.foreColor);
    // From here on the stored book is the new base for changed(), so leaving the page no longer
    // asks about these edits.
    opening_ = stored;
    {
        // The signal of edited_ is held back because the stored values are the ones just saved;
        // the save controls are brought up to date by the direct call that follows.
        QSignalBlocker quiet(&edited_);
        edited_.replace(stored);
    }
    updateSaveControls();
    co_return true;
}

QCoro::Task<> BookEditPage::maybeConfirmDismissBeforePop()
{
    // A request to leave is dropped while the page is busy, so it cannot close in the middle of
    // that work.
    if (busy_)
        co_return;
    const QPointer<BookEditPage> self(this);
    const auto save = [this] { return onSave(); };
    // A stored book asks when something changed, a new one as soon as it has a name. An untouched
    // stored book or a new one without a name closes directly.
    if (isModify() && changed()) {
        if (!co_await BookPageParts::mayLeaveAfterAsking(this, translate(QStringLiteral("是否保存当前的修改内容？")),
                                                         translate(QStringLiteral("保存")), save))
            co_return;
    } else if (!isModify() && !name_->text().isEmpty()) {
        if (!co_await BookPageParts::mayLeaveAfterAsking(this, translate(QStringLiteral("是否创建账本？")),
                                                         translate(QStringLiteral("创建")), save))
            co_return;
    }
    // The question and the save it may start both wait, so the page is checked once more before it
    // is closed.
    if (self)
        closeAfterDone();
}

QCoro::Task<> BookEditPage::onLayoutTap()
{
    const QPointer<BookEditPage> self(this);
    // Two or more books mean that at least one other exists to copy from. For a new book the flag
    // makes no difference, as the entry is offered anyway.
    const QVariantList items = bookLayoutSheetEntries(isModify(), BookManager::instance().books().size() >= 2);
    const std::optional<QVariant> choice
        = co_await showActionSheetDialog(this, translate(QStringLiteral("首页布局设置")), items);
    if (!self || !choice)
        co_return;
    const qint64 bid = edited_.get().bid.value_or(0);
    switch (choice->toInt()) {
    case 1: {
        if (const auto &open = bookEditHooks().openHomeEditor) {
            co_await open(this, bid);
        } else {
            logInfo(QStringLiteral("the home layout editor is not installed"), QStringLiteral("BookEdit"));
            showToast(translate(QStringLiteral("该功能暂未开放")));
            co_return;
        }
        if (!self)
            co_return;
        // The editor is given only the book's id and returns nothing, so the layout is read back
        // from BookManager. Without this, a later save would write the layout held before the
        // editor opened.
        const std::optional<QString> layout = BookManager::instance().bookOf(bid).extend1;
        editBook([&layout](BillBookBean &book) { book.extend1 = layout; });
        break;
    }
    case 2:
        // Clearing the layout changes the edit only; it reaches the stored book with the next
        // save.
        editBook([](BillBookBean &book) { book.extend1.reset(); });
        break;
    case 3: {
        // A stored book is kept out of the list, as copying its own layout would change nothing. A
        // new book has no id to exclude.
        QList<qint64> exclude;
        if (isModify())
            exclude.append(bid);
        const std::optional<BillBookBean> source
            = co_await BookChooseSheet::show(this, ChooseType::local, std::nullopt, exclude);
        // A source without a layout of its own passes on none, which gives this book the default
        // layout.
        if (self && source)
            editBook([&source](BillBookBean &book) { book.extend1 = source->extend1; });
        break;
    }
    default:
        break;
    }
}

QCoro::Task<> BookEditPage::onTypesTap()
{
    const QPointer<BookEditPage> self(this);
    const QVariantList items = BookPageParts::sheetEntries({QStringLiteral("旅游模板"), QStringLiteral("装修模板"),
                                                            QStringLiteral("自定义选取"), QStringLiteral("全部分类")});
    const std::optional<QVariant> choice
        = co_await showActionSheetDialog(this, translate(QStringLiteral("账本分类")), items);
    if (!self || !choice)
        co_return;
    const int value = choice->toInt();
    // A template goes into edited_ before the chooser opens, so closing the chooser without a
    // result still keeps it. Value 3 matches no branch and opens the chooser on the current
    // selection.
    BillBookBean book = edited_.get();
    if (value == 1)
        book.types = kTravelTypes;
    else if (value == 2)
        book.types = kRenovationTypes;
    else if (value == 4)
        book.types.reset();
    BookRecords::checkTypes(book);
    edited_.replace(book);
    // All types needs no selection, so the chooser is skipped.
    if (value == 4)
        co_return;
    const std::optional<QString> chosen = co_await BookTypeChooseSheet::show(this, book.types);
    if (!self)
        co_return;
    // The edit is read again after the wait instead of reusing the earlier copy, so changes made
    // to it meanwhile are not overwritten.
    BillBookBean after = edited_.get();
    if (chosen)
        after.types = *chosen;
    BookRecords::checkTypes(after);
    edited_.replace(after);
}

void BookEditPage::onViewBills()
{
    BookPageParts::viewBills(this, edited_.get().bid.value_or(0));
}

QCoro::Task<> BookEditPage::onMoveBills()
{
    // The edited book is only a preset: the sheet is not locked, so another source can still be
    // picked there.
    if (BookPageParts::hasBills(edited_.get().bid.value_or(0)))
        co_await BookBillMoveSheet::show(this, edited_.get(), false);
}

QCoro::Task<> BookEditPage::onDeleteBills()
{
    // Name and id are copied first, and after the confirmation only these copies and the manager
    // are used. That is why this method needs no QPointer, unlike its neighbours; a later use of
    // the page below the wait would need one.
    const BillBookBean book = edited_.get();
    const qint64 bid = book.bid.value_or(0);
    if (!BookPageParts::hasBills(bid) || !co_await BookPageParts::confirmDeleteBills(book.name))
        co_return;
    BookManager::instance().clearBookBills(bid);
    showToast(translate(QStringLiteral("账本账单已全部删除")));
}

QCoro::Task<> BookEditPage::onChangeBookDel(std::optional<qint64> del)
{
    if (!isModify() || !opening_)
        co_return;
    const QPointer<BookEditPage> self(this);
    // Book 1 can be neither archived nor deleted, which lets the code below fall back to it.
    if (opening_->bid == 1) {
        showToast(translate(QStringLiteral("系统账本不能归档")));
        co_return;
    }
    if (del) {
        KeyValueStore &store = KeyValueStore::instance();
        // The explanation is shown until it has been accepted once. A refusal stops the archiving
        // and writes no key, so the next try asks again.
        if (!store.hasData(kBookArchiveTipKey)) {
            const std::optional<bool> answer
                = co_await showAlertDialog(translate(QStringLiteral("账本归档")),
                                           translate(QStringLiteral("归档后不能在首页切换到该账本，也不能在记账时选择。")));
            if (!self || answer != true)
                co_return;
            store.write(kBookArchiveTipKey, true);
        }
        // An archived book must not stay the current one, so the app switches to book 1 before the
        // change is stored.
        if (DataCenter::instance().currentBookId().get() == opening_->bid.value_or(0))
            DataCenter::instance().currentBookId().set(1);
    }
    // The record starts from opening_, not edited_, so unsaved edits are not written along: with a
    // new theme colour picked but not saved, archiving stores the old colour.
    BillBookBean stored = *opening_;
    stored.del = del;
    BookManager::instance().updateBillBook(stored);
    // Both copies take the new value. If edited_ kept the old one, the next save would undo the
    // archiving.
    opening_->del = del;
    editBook([del](BillBookBean &book) { book.del = del; });
}

QCoro::Task<> BookEditPage::onDelete()
{
    if (!isModify() || !opening_)
        co_return;
    const QPointer<BookEditPage> self(this);
    if (opening_->bid == 1) {
        showToast(translate(QStringLiteral("系统账本不可删除")));
        co_return;
    }
    // The name shown is that of the stored book, not an unsaved text in the name field, since the
    // stored record is what gets deleted.
    const std::optional<bool> confirmed = co_await PinCodeConfirmDialog::show(
        translate(QStringLiteral("删除")),
        translate(QStringLiteral("确定删除【%s】账本吗？删除后与之相关账单记录也将清空，且不可恢复！"))
            .replace(QStringLiteral("%s"), opening_->name));
    if (!self || confirmed != true)
        co_return;
    const bool deleted = BookManager::instance().deleteBillBook(*opening_);
    // When nothing was deleted the page stays open. self is tested again because deleting the book
    // can reach other parts of the app before it returns.
    if (self && deleted)
        closeAfterDone();
}

QCoro::Task<std::optional<BillBookBean>> BookEditPage::show(std::optional<BillBookBean> book, QWidget *context)
{
    // The wait lasts until the dialog is done, yet the result is none in every case, even after a
    // save; a caller has to read the stored book from BookManager.
    co_await BookPageParts::showInDialog(context, new BookEditPage(std::move(book)));
    co_return std::nullopt;
}
