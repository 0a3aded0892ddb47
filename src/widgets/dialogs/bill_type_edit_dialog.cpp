/*
 * Edits or creates a bill type and hands back the saved bean. `type_` holds the working copy: the
 * name fields, the flag switch and the icon chooser all change it, and `onSaveBtn()` takes a
 * snapshot of it to check, upload and store. Saving runs in a fixed order, with name clashes
 * first, then the icon upload, then the database write, then the book's type list and the old
 * picture. For a shared book the local checks and writes are skipped and the dialog just closes
 * with the edited type. Work that resumes after a wait checks a `QPointer` before it touches the
 * dialog again, since the dialog may be gone by then.
 */
#include "widgets/dialogs/bill_type_edit_dialog.h"

#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/file_util.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/beans/bill_book_bean.h"
#include "core/db/beans/book_type_records.h"
#include "core/http/image_apis.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "widgets/asset_picture.h"
#include "widgets/bill_type_icon.h"
#include "widgets/dialogs/bill_type_name_fields.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/divider_line.h"
#include "widgets/editor_leave.h"
#include "widgets/my_list_tile.h"
#include "widgets/see_through_scroll.h"
#include "widgets/sheet/bill_type_choose_sheet.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_cupertino_switch.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Both ends belong to the range. Types in it get no budget switch and are exempt from the name
// clash check when edited.
constexpr qint64 kFirstSystemTid = 495;
constexpr qint64 kLastSystemTid = 512;

bool isSystemTid(std::optional<qint64> tid)
{
    // A type without an id is not a system type, so a type being created never counts as one.
    return tid && *tid >= kFirstSystemTid && *tid <= kLastSystemTid;
}

} // namespace

// `type_` has to be filled before `buildLayout()` runs, because the rows and their starting values
// are read from it.
BillTypeEditDialog::BillTypeEditDialog(Args args, QWidget *parent)
    : QWidget(parent)
    , args_(std::move(args))
{
    // A missing book id is looked up as 0.
    sharedBook_ = BookManager::instance().bookOf(args_.bid.value_or(0)).isShare();
    BillTypeBean type;
    const std::optional<qint64> fatherTid = args_.father ? args_.father->tid : std::nullopt;
    if (args_.type) {
        // Edits go to a copy, so `args_.type` keeps the values the dialog was opened with and can
        // still tell on saving whether this is a new type.
        type = args_.type->copy();
        // The parent passed to the dialog overrides the one stored in the type; with no parent
        // given, the type becomes a top-level one.
        type.fatherTid = fatherTid;
        if (TypeRecords::isHttpIcon(type))
            firstIcon_ = type.icon;
    } else {
        type.name = QString();
        type.fatherTid = fatherTid;
        type.createTime = QDateTime::currentDateTime();
        type.count = 0;
    }
    // The parent's income value wins, so a sub-type cannot differ from its parent; next comes the
    // edited type's own, and the value in the arguments is the last resort.
    if (args_.father && args_.father->income)
        type.income = args_.father->income;
    else if (args_.type && args_.type->income)
        type.income = args_.type->income;
    else
        type.income = args_.income;
    type_.replace(type);
    buildLayout();
}

BillTypeEditDialog::~BillTypeEditDialog()
{
    // Icon files the chooser made here and that no saved type took are this
    // dialog's leftovers.
    for (const QString &reference : std::as_const(madeIcons_))
        BillTypeDialogRules::removeMadeIcon(reference, QStringLiteral("BillTypeEditDialog icon file"));
}

QString BillTypeEditDialog::dialogTitle(const std::optional<BillTypeBean> &father,
                                        const std::optional<BillTypeBean> &type)
{
    // Checked before the parent, so editing a sub-type gets the edit title and not an add title.
    if (type)
        return QStringLiteral("编辑分类");
    return father ? QStringLiteral("添加二级分类") : QStringLiteral("添加一级分类");
}

QCoro::Task<std::optional<BillTypeBean>> BillTypeEditDialog::show(QWidget *context, Args args)
{
    ZyDialogOptions options;
    // The title must be worked out before `args` is moved into the dialog on the next step.
    options.title = translate(dialogTitle(args.father, args.type));
    auto *dialog = new BillTypeEditDialog(std::move(args));
    const std::optional<QVariant> result = co_await showZyDialog(context, dialog, options);
    // A dismissed dialog has no result, and a result of another type is treated the same way. The
    // id matches what `closeWith()` wraps with `QVariant::fromValue`.
    if (!result || result->userType() != qMetaTypeId<BillTypeBean>())
        co_return std::nullopt;
    co_return result->value<BillTypeBean>();
}

bool BillTypeEditDialog::showsNoBudgetRow() const
{
    const BillTypeBean &type = type_.get();
    // An unset income compares unequal to 2, so the row is hidden then too.
    return type.income == 2 && !sharedBook_ && !isSystemTid(type.tid);
}

void BillTypeEditDialog::buildLayout()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 8, 12, 12);
    column->setSpacing(0);

    auto *cardBody = new QWidget;
    auto *cardColumn = new QVBoxLayout(cardBody);
    cardColumn->setContentsMargins(10, 10, 10, 10);
    // The callbacks below hold this guarded pointer and do nothing if they fire after the dialog
    // was destroyed.
    QPointer<BillTypeEditDialog> self = this;
    BillTypeNameFields::Options fieldOptions;
    fieldOptions.nameTitle = translate(args_.father ? QStringLiteral("二级分类名称") : QStringLiteral("分类名称"));
    nameFields_ = new BillTypeNameFields(
        type_,
        [self] {
            if (self)
                self->onImageTap();
        },
        fieldOptions, cardBody);
    // Shortcuts to widgets that live inside `nameFields_`; this dialog reads them but does not own
    // them separately.
    iconBox_ = nameFields_->iconBox();
    nameField_ = nameFields_->nameField();
    useWordSwitch_ = nameFields_->useWordSwitch();
    cardColumn->addWidget(nameFields_);
    column->addWidget(new ZyCard(cardBody));

    // Decided once, while the layout is built; later changes to `type_` neither add nor remove the
    // row.
    if (showsNoBudgetRow()) {
        column->addSpacing(10);
        column->addWidget(new DividerLine(Qt::Horizontal, content));
        noBudgetSwitch_ = flagSwitch(&TypeRecords::setNoBudget, type_.get().noBudget());
        MyListTile::Options budgetRow;
        budgetRow.title = translate(QStringLiteral("不计入预算"));
        budgetRow.icon = AppIcon::helpOutline;
        // Tapping the row just explains the option; the value changes through the switch at its
        // end.
        budgetRow.onTap = [] { showToast(translate(QStringLiteral("选择该分类后账单将默认设为不计入预算"))); };
        budgetRow.trailing = noBudgetSwitch_;
        column->addWidget(new MyListTile(budgetRow, content));
    }
    column->addSpacing(20);
    column->addWidget(new ZyConfirmButton(translate(QStringLiteral("确 定")), [self] {
        if (self)
            self->onSaveBtn();
    }));
    column->addStretch(1);
    setSeeThroughWidget(scroll, content);
    outer->addWidget(scroll);
}

// Each toggle reads `type_` afresh, changes one flag and puts the whole bean back, so a name or
// icon set in the meantime survives. `setFlag` picks the flag, which keeps this free of any
// particular one.
ZyCupertinoSwitch *BillTypeEditDialog::flagSwitch(void (*setFlag)(BillTypeBean &, bool), bool value)
{
    return new ZyCupertinoSwitch(
        ZyContextExtensions::tintColor(this),
        [this, setFlag](bool on) {
            BillTypeBean type = type_.get();
            setFlag(type, on);
            type_.replace(type);
        },
        std::nullopt, value);
}

void BillTypeEditDialog::mousePressEvent(QMouseEvent *event)
{
    // A tap beside the name field lets go of it.
    if (nameField_ && nameField_->hasFocus())
        nameField_->clearFocus();
    QWidget::mousePressEvent(event);
}

// The chooser reports through a callback that writes into this coroutine's locals, which stay
// alive while it is suspended. Closing the chooser without an answer leaves `answered` false and
// the type unchanged.
QCoro::Task<> BillTypeEditDialog::onImageTap()
{
    QPointer<BillTypeEditDialog> self = this;
    std::optional<QVariantMap> chosen;
    bool answered = false;
    co_await BillTypeIconChooseSheet::show(this, [&chosen, &answered](std::optional<QVariantMap> icon) {
        chosen = std::move(icon);
        answered = true;
    });
    if (!self || !answered)
        co_return;
    self->applyChosenIcon(chosen);
}

void BillTypeEditDialog::applyChosenIcon(const std::optional<QVariantMap> &icon)
{
    if (!icon)
        return;
    BillTypeBean type = type_.get();
    // `madeIcons_` is passed along so that icon files made by the chooser are tracked for the
    // upload on saving and for the cleanup in the destructor.
    const bool useWord = BillTypeDialogRules::takeChosenIcon(type, *icon, madeIcons_);
    // Editing keeps a typed name unless it is empty or the icon is a letter;
    // a new type also takes the chooser's name while none was typed.
    const QString name = icon->value(QStringLiteral("name")).toString();
    // For a new type with nothing typed, a chosen icon named \"Food\" sets that name. When editing
    // a type called \"Lunch\", a picture icon leaves the name alone, while a letter icon replaces
    // it. An empty field takes the chooser's name even if that is empty as well.
    const bool takesName
        = (!isModify() && !nameFields_->isNameEdited() && !name.isEmpty()) || nameField_->text().isEmpty() || useWord;
    if (takesName) {
        type.name = name;
        nameField_->setText(name);
    }
    // Comes after the field was set, so the copy with both the new icon and the name is what
    // `type_` ends up holding.
    type_.replace(type);
}

// True means the type is ready to store: either its icon needed no upload or the upload succeeded
// and `type.icon` is now the new address. On false the type is unchanged. `type` is a reference
// used after the wait, so the caller must keep it alive until this finishes; both callers pass a
// local of their own coroutine.
QCoro::Task<bool> BillTypeEditDialog::uploadMadeIcon(BillTypeBean &type)
{
    if (!TypeRecords::isFileIcon(type) || !madeIcons_.contains(*type.icon))
        co_return true;
    // Copied because `type.icon` is overwritten below, while the old reference is still needed to
    // take it out of `madeIcons_`.
    const QString reference = *type.icon;
    QPointer<BillTypeEditDialog> self(this);
    const std::optional<QString> address = co_await uploadChosenTypeIcon(
        reference, [](QByteArray bytes) { return Apis::uploadImage(std::move(bytes), QStringLiteral("type")); });
    if (!address)
        co_return false;
    type.icon = *address;
    // The type belongs to the caller and is updated regardless; just the bookkeeping needs the
    // dialog. Once removed from the set, the file is no longer touched by the destructor.
    if (self)
        self->madeIcons_.remove(reference);
    co_return true;
}

QCoro::Task<> BillTypeEditDialog::onSaveBtn()
{
    // A second press while a save is waiting on a prompt or an upload is dropped, so one type is
    // not stored twice.
    if (saving_)
        co_return;
    // Lives until the coroutine ends, through every wait and early return below.
    const SaveRunning running(this, saving_);
    QPointer<BillTypeEditDialog> self = this;
    // A snapshot: changes made to `type_` during the waits below are not part of this save.
    BillTypeBean t = type_.get();
    if (const std::optional<QString> missing = BillTypeDialogRules::missingField(t)) {
        showToast(translate(*missing));
        co_return;
    }
    BillTypeManager &manager = BillTypeManager::instance();
    const qint64 income = t.income.value_or(0);
    if (!sharedBook_) {
        const std::optional<BillTypeBean> clash
            = manager.findInDB(TypeRecords::typeName(t), TypeRecords::subname(t), income);
        // A type passed in without an id has never been stored, so it counts as new just like no
        // type at all.
        const bool isNew = !args_.type || !args_.type->tid;
        if (isNew && clash) {
            // A clash with an active type ends the save; one with a disabled type offers to bring
            // that row back with the new settings instead of adding a second row.
            if (!clash->del) {
                showToast(translate(QStringLiteral("该分类已存在")));
                co_return;
            }
            AlertDialogOptions ask;
            ask.okText = translate(QStringLiteral("恢复"));
            const QString message = translateArgs(
                QStringLiteral("发现在您已停用分类中已经存在 「%s」 ，是否恢复并修改为当前设置？"), {t.shortname()});
            const std::optional<bool> confirmed
                = co_await showAlertDialog(translate(QStringLiteral("恢复")), message, ask);
            if (!self)
                co_return;
            // Covers both a refusal and a prompt closed without an answer, which comes back as no
            // value.
            if (confirmed != true) {
                showToast(translate(QStringLiteral("操作已取消")));
                co_return;
            }
            // The revived row takes the picture only once it is uploaded.
            const bool uploaded = co_await self->uploadMadeIcon(t);
            if (!self)
                co_return;
            if (!uploaded)
                co_return;
            // Stores the uploaded address before the database write, so a retry after a failed
            // write starts from that address and not from the local file.
            self->type_.replace(t);
            BillTypeBean revived = BillTypeDialogRules::revived(*clash, t);
            if (manager.updateType(revived) <= 0) {
                showToast(translate(QStringLiteral("添加分类失败")));
                co_return;
            }
            self->closeWith(revived);
            co_return;
        }
        // Finding the type itself is no clash, hence the id comparison. Unlike for a new type, a
        // disabled namesake blocks the change too, with no offer to restore it.
        if (!isNew && clash && clash->tid != t.tid && !isSystemTid(t.tid)) {
            showToast(translate(QStringLiteral("修改失败，分类已存在")));
            co_return;
        }
    }
    t.name = nameField_->text();
    // A parent here is a top-level type that has sub-types now.
    if (!t.tid && t.count.value_or(0) == 0)
        t.count = BillTypeDialogRules::newTypeCount(t, [&manager](const BillTypeBean &cached) {
            // A parent id that is missing or below 1 both mean top level. The id itself is
            // dereferenced unchecked, so cached types are expected to have one.
            return (!cached.fatherTid || *cached.fatherTid < 1) && manager.hasChild(*cached.tid);
        });
    const bool uploaded = co_await uploadMadeIcon(t);
    if (!self)
        co_return;
    if (!uploaded)
        co_return;
    self->type_.replace(t);
    if (!sharedBook_) {
        const qint64 tid = manager.updateType(t);
        if (tid <= 0) {
            // Nothing was written: the dialog stays open with the uploaded
            // picture, and the old picture stays where it is.
            showToast(translate(QStringLiteral("添加分类失败")));
            co_return;
        }
        // A new type has its id from here on, which the book's list and the caller's result both
        // need.
        t.tid = tid;
        const qint64 bid = args_.bid.value_or(0);
        if (bid > 0) {
            BillBookBean book = BookManager::instance().bookOf(bid);
            // A book without a type list is left without one; writing the new id into it would
            // turn it into a list of a single type.
            if (book.types && !book.types->isEmpty()) {
                QStringList ids;
                bool listed = false;
                for (const QString &part : book.types->split(QLatin1Char(','))) {
                    bool ok = false;
                    // Parts that are not numbers are dropped and the rest are rewritten without
                    // spaces. With a new id of 9, \"3, x,7\" becomes \"3,7,9\"; an id already in
                    // the list is not added again.
                    const qint64 id = part.trimmed().toLongLong(&ok);
                    if (!ok)
                        continue;
                    ids.append(QString::number(id));
                    listed = listed || id == tid;
                }
                if (!listed)
                    ids.append(QString::number(tid));
                book.types = ids.join(QLatin1Char(','));
                BookManager::instance().updateBillBook(book);
            }
        }
        // The old picture goes only now that the type no longer names it.
        if (firstIcon_ && firstIcon_ != t.icon) {
            // Not awaited, so the dialog closes without waiting for the server and a failed
            // deletion does not undo the save.
            QCoro::Task<> removal = Apis::deleteImage(firstIcon_);
            Q_UNUSED(removal);
        }
    }
    closeWith(t);
}

// Listeners of `closedWith` run while the dialog is still open and before `show()` resumes with
// the same bean.
void BillTypeEditDialog::closeWith(const BillTypeBean &type)
{
    result_ = type;
    Q_EMIT closedWith(type);
    closeZyDialog(this, QVariant::fromValue(type));
}
