/*
 * Lets the user turn a ready-made icon and name into a new bill type, in the personal books or in
 * a shared one. The draft lives in `type_` and the target book in `bookId_`; controls write to
 * these, and their listeners call refreshRows(), which brings the rows back into line. The typed
 * name is the exception: onSaveBtn() reads it from the field. Saving then splits: a personal type
 * is checked against the database and may revive a disabled one, a shared type is checked against
 * the freshly synced book. Icon files made along the way are tracked in `madeIcons_`, and what is
 * left there is removed with the dialog.
 */
#include "features/functions/theme_share/bill_type_create_dialog.h"

#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/file_util.h"
#include "common/random_id.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/beans/theme_bundle_checker.h"
#include "core/db/beans/book_type_records.h"
#include "core/http/image_apis.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/share_book_manager.h"
#include "widgets/asset_picture.h"
#include "widgets/bill_type_icon.h"
#include "widgets/book_cover.h"
#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/dialogs/bill_type_name_fields.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/divider_line.h"
#include "widgets/editor_leave.h"
#include "widgets/my_list_tile.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/sheet/bill_type_choose_sheet.h"
#include "widgets/sheet/book_choose_sheet.h"
#include "widgets/zy_bottom_sheet.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_switch.h"
#include "widgets/zy_sliding_control.h"
#include "widgets/zy_text_button.h"

#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// What the parent row shows: "无" dimmed, or the parent's icon (20) and
// short name.
class ParentBadge : public QWidget
{
public:
    // Keeps no copy of the type: it reads the dialog's current type and text whenever it measures
    // or paints. The dialog is not owned and must outlive the badge, which holds because the badge
    // sits inside it.
    explicit ParentBadge(const BillTypeCreateDialog *dialog, QWidget *parent)
        : QWidget(parent)
        , dialog_(dialog)
    {
        setMinimumHeight(24);
        // Mouse events go through to the row underneath, whose tap opens the parent chooser.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    QSize sizeHint() const override
    {
        QFont font = this->font();
        font.setPixelSize(14);
        // The 26 is room for the icon of 20 and the gap of 6 that paintEvent() leaves. A text 30
        // wide gives 26 + 30 + 2 = 58.
        return QSize(26 + QFontMetrics(font).horizontalAdvance(dialog_->parentText()) + 2, 24);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        QFont font = painter.font();
        font.setPixelSize(14);
        painter.setFont(font);
        const std::optional<BillTypeBean> father = TypeRecords::father(dialog_->type().get());
        if (!father) {
            painter.setPen(ZyContextExtensions::color38(this));
            painter.drawText(rect(), Qt::AlignRight | Qt::AlignVCenter, dialog_->parentText());
            return;
        }
        const QString name = dialog_->parentText();
        // The text gets its own width, but no more than leaves 26 for the icon. Example: a name
        // 150 wide in a badge 120 wide gets min(152, 94) = 94, so it is drawn from 26 to 120 with
        // an ellipsis and the icon ends at 20.
        const double textWidth = std::min<double>(QFontMetricsF(font).horizontalAdvance(name) + 2, width() - 26);
        BillTypeIcon::Options icon;
        icon.type = *father;
        icon.size = 20;
        const QSizeF outer = BillTypeIcon::outerSize(icon);
        const double iconLeft = width() - textWidth - 6 - outer.width();
        BillTypeIcon::paint(painter, QRectF(QPointF(iconLeft, (height() - outer.height()) / 2.0), outer), icon, this);
        painter.setPen(ZyContextExtensions::color87(this));
        painter.drawText(QRectF(width() - textWidth, 0, textWidth, height()), Qt::AlignRight | Qt::AlignVCenter,
                         QFontMetricsF(font).elidedText(name, Qt::ElideRight, textWidth));
    }

private:
    const BillTypeCreateDialog *dialog_;
};

} // namespace

// Without a book the type goes to book 1, the same value chooseBook() falls back to. The draft
// starts as an expense (`income` 2) with no parent.
BillTypeCreateDialog::BillTypeCreateDialog(std::optional<qint64> bid, ThemeBillTypeIconBean icon, QWidget *parent)
    : QWidget(parent)
    , bookId_(bid.value_or(1))
{
    setObjectName(QStringLiteral("BillTypeCreateDialog"));
    // The icon and name are checked before they enter `type_`, so no part of the dialog works with
    // the unchecked ones.
    const ThemeBillTypeIconBean hit = checkedHit(std::move(icon));
    BillTypeBean type;
    type.name = hit.name;
    type.icon = hit.icon;
    type.income = 2;
    type.createTime = QDateTime::currentDateTime();
    type.count = 0;
    if (hit.useWord)
        type.extend1 = QStringLiteral("1");
    type_.replace(type);

    // Dialogs and upload are reached through function members, so chooseBook(), chooseParent(),
    // onSaveBtn() and onImageTap() do not depend on a particular dialog. They are filled before
    // the layout that leads to them is built.
    bookChooser = [](QWidget *context, ChooseType chooseType, std::optional<BillBookBean> current) {
        return BookChooseSheet::show(context, chooseType, std::move(current));
    };
    parentChooser = [](QWidget *context, qint64 income, std::optional<qint64> book) {
        return BillTypeChooseSheet::show(context, income, book);
    };
    confirm = [](QString title, QString message, QString okText) {
        AlertDialogOptions options;
        options.okText = std::move(okText);
        return showAlertDialog(std::move(title), std::move(message), options);
    };
    uploader = [](QByteArray bytes, QString tag) { return Apis::uploadImage(std::move(bytes), std::move(tag)); };
    iconChooser = [](QWidget *context, std::function<void(std::optional<QVariantMap>)> answer) {
        // The task is dropped on purpose: the choice arrives through `answer`, and its end is of
        // no interest here.
        QCoro::Task<std::optional<QVariantMap>> shown = BillTypeIconChooseSheet::show(context, std::move(answer));
        Q_UNUSED(shown);
    };
    buildLayout();
}

// A reference leaves `madeIcons_` when its icon was uploaded or when a saved type names the file,
// so this loop does not touch those.
BillTypeCreateDialog::~BillTypeCreateDialog()
{
    // Icon files the chooser made here that no saved type kept.
    for (const QString &reference : std::as_const(madeIcons_))
        BillTypeDialogRules::removeMadeIcon(reference, QStringLiteral("BillTypeCreateDialog icon file"));
}

ThemeBillTypeIconBean BillTypeCreateDialog::checkedHit(ThemeBillTypeIconBean hit)
{
    // A refused icon is dropped while the rest of the hit is kept, so the dialog still opens with
    // the name and the user can pick another icon. A name that is too long is cut to the limit and
    // not refused.
    if (hit.icon && !ThemeBundleChecker::isAllowedTypeIcon(*hit.icon, ThemeOrigin::server))
        hit.icon = std::nullopt;
    hit.name = hit.name.left(ThemeBundleChecker::kMaxName);
    return hit;
}

QCoro::Task<> BillTypeCreateDialog::show(QWidget *context, std::optional<qint64> bid, ThemeBillTypeIconBean icon)
{
    co_await showZyBottomSheet([bid, icon](QWidget *) { return new BillTypeCreateDialog(bid, icon); }, context);
}

bool BillTypeCreateDialog::isNameEdited() const
{
    return nameFields_->isNameEdited();
}

bool BillTypeCreateDialog::isSharedBook() const
{
    return BookManager::instance().bookOf(bookId_.get()).isShare();
}

bool BillTypeCreateDialog::showsNoBudgetRow() const
{
    // The row is for expenses in books that are not shared; a type without `income` counts as an
    // expense, as elsewhere in this dialog.
    return type_.get().income.value_or(2) == 2 && !isSharedBook();
}

QString BillTypeCreateDialog::parentText() const
{
    const std::optional<BillTypeBean> father = TypeRecords::father(type_.get());
    return father ? father->shortname() : translate(QStringLiteral("无"));
}

QString BillTypeCreateDialog::bookText() const
{
    const BillBookBean book = BookManager::instance().bookOf(bookId_.get());
    // Personal books appear under one common label; a shared book appears under its own name.
    return book.isShare() ? book.name : translate(QStringLiteral("个人账本"));
}

void BillTypeCreateDialog::buildLayout()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The callbacks handed to widgets hold the dialog through a QPointer and do nothing once it is
    // gone.
    QPointer<BillTypeCreateDialog> self(this);

    ZyTextButton::Options addOptions;
    ZyButtonStyle addStyle = ZyTextButton::defaultStyle();
    addStyle.text = ZyContextExtensions::foregroundColor(this);
    addOptions.style = addStyle;
    auto *add = new ZyTextButton(
        new QLabel(translate(QStringLiteral("添加"))),
        [self] {
            if (self)
                self->onSaveBtn();
        },
        addOptions);
    add->setObjectName(QStringLiteral("CreateTypeAdd"));
    addButton_ = add;
    CustomCupertinoPageBarOptions bar;
    bar.title = translate(QStringLiteral("添加分类"));
    bar.trailing = add;
    bar.borderRadius = CornerRadii {20, 20, 0, 0};
    outer->addWidget(new CustomCupertinoPageBar(bar));

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 8, 12, 16);
    column->setSpacing(12);
    column->addWidget(buildFirstCard());
    column->addWidget(buildSection());
    column->addStretch(1);
    outer->addWidget(PageKit::scrollingBody(content), 1);

    // Listening starts after both cards exist, because refreshRows() works on widgets made there.
    // The direct call afterwards fills in what was built empty, such as the book badge.
    type_.listen(this, [this](const BillTypeBean &) { refreshRows(); });
    bookId_.listen(this, [this](const qint64 &) { refreshRows(); });
    refreshRows();
}

QWidget *BillTypeCreateDialog::buildFirstCard()
{
    QPointer<BillTypeCreateDialog> self(this);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    ZySlidingControlOptions segments;
    segments.fixedWidth = 60;
    segments.height = 30;
    kindControl_ = ZySlidingControl::create<qint64>(
        type_.get().income.value_or(2),
        [self](const qint64 &income) {
            if (self)
                self->setIncome(income);
        },
        {{2, translate(QStringLiteral("支出"))}, {1, translate(QStringLiteral("收入"))}}, segments);
    kindControl_->setObjectName(QStringLiteral("CreateTypeKind"));
    MyListTile::Options kind;
    kind.title = translate(QStringLiteral("收支类型"));
    kind.trailing = kindControl_;
    column->addWidget(new MyListTile(kind));

    // Without a shared book there is nothing to choose, so the row is not built and `bookBadge_`
    // is not assigned; refreshRows() tests for that.
    if (!BookManager::instance().shareBooks().isEmpty()) {
        column->addWidget(new DividerLine(Qt::Horizontal));
        auto *badgeHolder = new QWidget;
        auto *badgeRow = new QHBoxLayout(badgeHolder);
        badgeRow->setContentsMargins(0, 0, 0, 0);
        bookBadge_ = badgeHolder;
        MyListTile::Options book;
        book.title = translate(QStringLiteral("账本"));
        book.trailing = badgeHolder;
        book.showArrow = true;
        book.onTap = [self] {
            if (self)
                self->chooseBook();
        };
        auto *row = new MyListTile(book);
        row->setObjectName(QStringLiteral("CreateTypeBook"));
        bookRow_ = row;
        column->addWidget(row);
    }

    column->addWidget(new DividerLine(Qt::Horizontal));
    auto *badge = new ParentBadge(this, nullptr);
    parentBadge_ = badge;
    MyListTile::Options father;
    father.title = translate(QStringLiteral("所属一级分类"));
    father.trailing = badge;
    // Gives the badge the remaining width of the row, which its painting counts on when it aligns
    // to the right edge.
    father.expandTrailing = true;
    father.showArrow = true;
    father.onTap = [self] {
        if (self)
            self->chooseParent();
    };
    auto *row = new MyListTile(father);
    row->setObjectName(QStringLiteral("CreateTypeParent"));
    parentRow_ = row;
    column->addWidget(row);
    ZyCardOptions card;
    card.borderRadius = CornerRadii::all(10);
    return new ZyCard(body, card);
}

QWidget *BillTypeCreateDialog::buildSection()
{
    QPointer<BillTypeCreateDialog> self(this);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(10, 10, 0, 4);
    column->setSpacing(0);

    BillTypeNameFields::Options fieldOptions;
    fieldOptions.nameTitle = translate(QStringLiteral("分类名称"));
    fieldOptions.raisedBox = true;
    // The name fields get `type_` itself and not a copy, so their changes and those of the other
    // rows meet in one draft.
    nameFields_ = new BillTypeNameFields(
        type_,
        [self] {
            if (self)
                self->onImageTap();
        },
        fieldOptions);
    // Shortcuts to widgets inside `nameFields_`; they are valid as long as it is.
    iconBox_ = nameFields_->iconBox();
    nameField_ = nameFields_->nameField();
    useWordSwitch_ = nameFields_->useWordSwitch();
    column->addWidget(nameFields_);

    // The divider and the switch row share one holder, so hiding the row does not leave a stray
    // line behind.
    noBudgetRow_ = new QWidget;
    auto *budgetColumn = new QVBoxLayout(noBudgetRow_);
    budgetColumn->setContentsMargins(0, 4, 0, 0);
    budgetColumn->setSpacing(0);
    budgetColumn->addWidget(new DividerLine(Qt::Horizontal));
    noBudgetSwitch_ = new ZyCupertinoSwitch(
        ZyContextExtensions::tintColor(this),
        [this](bool on) {
            // Copy, change, replace: changing the draft through replace() is what lets the
            // listeners hear of it. The other setters here follow the same pattern.
            BillTypeBean type = type_.get();
            TypeRecords::setNoBudget(type, on);
            type_.replace(type);
        },
        std::nullopt, type_.get().noBudget());
    noBudgetSwitch_->setObjectName(QStringLiteral("CreateTypeNoBudget"));
    MyListTile::Options budget;
    budget.title = translate(QStringLiteral("不计入预算"));
    budget.icon = AppIcon::helpOutline;
    budget.onTap = [] { showToast(translate(QStringLiteral("选择该分类后账单将默认设为不计入预算"))); };
    budget.trailing = noBudgetSwitch_;
    budget.padding = QMargins(0, 0, 10, 0);
    budgetColumn->addWidget(new MyListTile(budget));
    column->addWidget(noBudgetRow_);
    ZyCardOptions card;
    card.borderRadius = CornerRadii::all(10);
    return new ZyCard(body, card);
}

// Derives the rows' state from `type_` and `bookId_` alone, so it can run at any time and as often
// as needed. It must not write to either of them, or it would call itself through the listeners.
void BillTypeCreateDialog::refreshRows()
{
    const BillTypeBean &type = type_.get();
    // Set just when the value differs, so a control that already shows the draft's value is left
    // alone.
    if (kindControl_ && kindControl_->value() != QVariant::fromValue(type.income.value_or(2)))
        kindControl_->setValue(QVariant::fromValue(type.income.value_or(2)));
    if (noBudgetSwitch_ && noBudgetSwitch_->value() != type.noBudget())
        noBudgetSwitch_->setValue(type.noBudget());
    if (noBudgetRow_)
        noBudgetRow_->setVisible(showsNoBudgetRow());
    if (parentBadge_) {
        // The parent's name decides the badge's size hint as well as its content, so a new layout
        // is needed in addition to a repaint.
        parentBadge_->updateGeometry();
        parentBadge_->update();
    }
    if (bookBadge_) {
        QLayout *slot = bookBadge_->layout();
        PageKit::clearLayout(slot);
        // A copy made for display: its name is replaced by the label from bookText(), and the book
        // itself stays unchanged.
        BillBookBean shown = BookManager::instance().bookOf(bookId_.get());
        shown.name = bookText();
        slot->addWidget(new BookForTile(shown));
    }
}

void BillTypeCreateDialog::mousePressEvent(QMouseEvent *event)
{
    // A tap beside the name field lets go of it.
    if (nameField_ && nameField_->hasFocus())
        nameField_->clearFocus();
    QWidget::mousePressEvent(event);
}

// No value makes the draft a top-level type.
void BillTypeCreateDialog::setFather(std::optional<qint64> fatherTid)
{
    BillTypeBean type = type_.get();
    type.fatherTid = fatherTid;
    type_.replace(type);
}

void BillTypeCreateDialog::setIncome(qint64 income)
{
    BillTypeBean type = type_.get();
    type.income = income;
    // Parents are chosen from the types of one kind, so a parent picked for the other kind would
    // no longer fit.
    type.fatherTid = std::nullopt;
    type_.replace(type);
}

QCoro::Task<> BillTypeCreateDialog::chooseBook()
{
    QPointer<BillTypeCreateDialog> self(this);
    const std::optional<BillBookBean> chosen
        = co_await bookChooser(this, ChooseType::special, BookManager::instance().bookOf(bookId_.get()));
    if (!self || !chosen)
        co_return;
    // A chosen book without an id falls back to book 1. The parent is cleared after the switch
    // because it was chosen from the previous book's types.
    self->bookId_.set(chosen->bid.value_or(1));
    self->setFather(std::nullopt);
}

QCoro::Task<> BillTypeCreateDialog::chooseParent()
{
    QPointer<BillTypeCreateDialog> self(this);
    const qint64 book = bookId_.get();
    // Book 1 is passed as no book, another id as it is: 1 gives nullopt, 7 gives 7.
    const std::optional<BillTypeBean> chosen = co_await parentChooser(
        this, type_.get().income.value_or(2), book == 1 ? std::nullopt : std::optional<qint64>(book));
    // Closing the chooser without a pick keeps the parent there was: the
    // user looked and changed their mind.
    if (!self || !chosen)
        co_return;
    self->setFather(chosen->tid);
}

QCoro::Task<> BillTypeCreateDialog::onImageTap()
{
    QPointer<BillTypeCreateDialog> self(this);
    // The coroutine ends right away; the pick arrives later through the callback, when the dialog
    // may already be closed.
    iconChooser(this, [self](std::optional<QVariantMap> icon) {
        if (self)
            self->applyChosenIcon(icon);
    });
    co_return;
}

void BillTypeCreateDialog::applyChosenIcon(const std::optional<QVariantMap> &icon)
{
    // No icon means nothing was picked, and the draft stays as it is.
    if (!icon)
        return;
    BillTypeBean type = type_.get();
    // `madeIcons_` is passed along so that a file made for this pick is on record for the
    // destructor.
    const bool useWord = BillTypeDialogRules::takeChosenIcon(type, *icon, madeIcons_);
    // The chooser's name replaces one the user has not typed, or an empty
    // one, or goes with a letter icon.
    const QVariant nameValue = icon->value(QStringLiteral("name"));
    const QString name = nameValue.toString();
    const bool takesName = !nameFields_->isNameEdited() && !name.isEmpty();
    // Keeps the present name in one case: nothing new to take, the field is not empty and the icon
    // is not a letter icon. Example: the user typed "午餐" and picks an icon named "餐饮". A picture
    // changes the icon alone; a letter icon also sets the name to "餐饮". With an empty field the
    // chooser's name is taken in both cases.
    if (!takesName && !nameField_->text().isEmpty() && !useWord) {
        type_.replace(type);
        return;
    }
    // A missing or null name becomes no name, whereas an empty text is kept as an empty text.
    type.name = nameValue.isValid() && !nameValue.isNull() ? std::optional<QString>(name) : std::nullopt;
    nameField_->setText(type.name.value_or(QString()));
    type_.replace(type);
}

// True means the draft's icon can be saved as it stands, which includes the case with no file to
// upload. False means the caller must stop; the dialog may be gone by then.
QCoro::Task<bool> BillTypeCreateDialog::uploadIconIfNeed()
{
    const BillTypeBean type = type_.get();
    if (!TypeRecords::isFileIcon(type))
        co_return true;
    const QString reference = *type.icon;
    // A "file:" icon that this dialog's chooser did not make names no file
    // of ours: it is neither read nor uploaded.
    if (!madeIcons_.contains(reference)) {
        showToast(translate(QStringLiteral("图片处理失败")));
        co_return false;
    }
    QPointer<BillTypeCreateDialog> self(this);
    // The uploader is copied into the callback, so it does not reach back into the dialog while
    // the upload runs.
    const std::optional<QString> address = co_await uploadChosenTypeIcon(
        reference, [upload = uploader](QByteArray bytes) { return upload(std::move(bytes), QStringLiteral("type")); });
    if (!self || !address)
        co_return false;
    // The draft is read again after the upload and just its icon is replaced; writing back the
    // copy taken at the start would undo edits made in the meantime.
    BillTypeBean uploaded = self->type_.get();
    uploaded.icon = *address;
    self->type_.replace(uploaded);
    // From here on the draft names the uploaded address, and the destructor has nothing left to do
    // for this reference.
    self->madeIcons_.remove(reference);
    co_return true;
}

// Takes the typed name into the draft, checks for missing fields, then follows the personal or the
// shared path. Where it stops with a message the dialog stays open, so the user can correct the
// entry and try again.
QCoro::Task<> BillTypeCreateDialog::onSaveBtn()
{
    // A second tap while a save is still waiting ends here. The object below lives in the
    // coroutine's frame and so spans the waits, until the save returns by whichever path.
    if (saving_)
        co_return;
    const SaveRunning running(this, saving_);
    QPointer<BillTypeCreateDialog> self(this);
    BillTypeBean t = type_.get();
    // The field holds what was typed last, so it is read before the check and not trusted to be in
    // `type_` already.
    t.name = nameField_->text();
    type_.replace(t);
    if (const std::optional<QString> missing = BillTypeDialogRules::missingField(t)) {
        showToast(translate(*missing));
        co_return;
    }
    BillTypeManager &manager = BillTypeManager::instance();
    const qint64 income = t.income.value_or(2);
    const bool shared = isSharedBook();
    if (!shared) {
        const std::optional<BillTypeBean> father = TypeRecords::father(t);
        // The search goes by top-level name and sub-name. "早餐" below "餐饮" is looked up as ("餐饮",
        // "早餐"), a top-level "餐饮" as ("餐饮", no sub-name), each within the same kind.
        const QString topName = father ? father->shortname() : t.shortname();
        const std::optional<QString> subName = father ? std::optional<QString>(t.shortname()) : std::nullopt;
        const std::optional<BillTypeBean> twin = manager.findInDB(topName, subName, income);
        // A twin in use blocks the save; one marked `del` is offered for revival below instead of
        // adding a second type of the same name.
        if (twin && !twin->del) {
            showToast(translate(QStringLiteral("该分类已存在")));
            co_return;
        }
        if (twin) {
            const std::optional<bool> agreed = co_await confirm(
                translate(QStringLiteral("恢复")),
                translateArgs(QStringLiteral("发现在您已停用分类中已经存在 「%s」 ，是否恢复并修改为当前设置？"),
                              {t.shortname()}),
                translate(QStringLiteral("恢复")));
            if (!self)
                co_return;
            // A plain no and a question closed without an answer both cancel.
            if (agreed != true) {
                showToast(translate(QStringLiteral("操作已取消")));
                co_return;
            }
            // The upload comes before the write, so a failed upload leaves the disabled type as it
            // was and the dialog open.
            const bool uploaded = co_await self->uploadIconIfNeed();
            if (!self)
                co_return;
            if (!uploaded)
                co_return;
            // Uses the current `type_` and not `t`: the upload has put the new address there,
            // while `t` still names the local file.
            BillTypeBean revived = BillTypeDialogRules::revived(*twin, self->type_.get());
            manager.updateType(revived);
            self->closeDialog();
            co_return;
        }
    }
    // A parent here is a type marked as having sub-types.
    if (t.count.value_or(0) == 0)
        t.count = BillTypeDialogRules::newTypeCount(
            t, [](const BillTypeBean &cached) { return TypeRecords::hasChild(cached); });
    type_.replace(t);
    if (shared) {
        // Awaited, so the guard against a second save holds until the shared save has finished as
        // well.
        co_await saveShared(t);
        co_return;
    }
    saveLocal(t);
}

QCoro::Task<> BillTypeCreateDialog::saveShared(BillTypeBean type)
{
    QPointer<BillTypeCreateDialog> self(this);
    // The sync comes first because the duplicate check and the list sent back both build on the
    // book's types; an outdated list would miss what other members have added.
    const bool synced = co_await ShareBookManager::instance().syncBooks();
    if (!self)
        co_return;
    if (!synced) {
        showToast(translate(QStringLiteral("共享账本同步失败，请重试")));
        co_return;
    }
    // Read after the sync, so `list` starts from the synced types. It is a local copy that gets
    // the new type appended.
    const BillBookBean book = BookManager::instance().bookOf(bookId_.get());
    QList<BillTypeBean> list = book.allTypes();
    const QString name = type.shortname();
    const qint64 income = type.income.value_or(2);
    // Two types clash when parent, short name and kind all agree. Example: "其他" below two
    // different parents is allowed, and so is "其他" once as expense and once as income. Top-level
    // types compare with an empty parent id.
    const auto clashes = [&list, &name, income](const QString &spTid) {
        for (const BillTypeBean &other : std::as_const(list)) {
            if (other.spTid.value_or(QString()) == spTid && other.shortname() == name
                && other.income.value_or(2) == income)
                return true;
        }
        return false;
    };
    // No parent, and a parent id below 1, both mean top level.
    if (!type.fatherTid || *type.fatherTid < 1) {
        type.spTid = std::nullopt;
        if (clashes(QString())) {
            showToast(translate(QStringLiteral("该分类已存在")));
            co_return;
        }
    } else {
        // In a shared book the parent is recorded by its `sTid`, so a parent that can no longer be
        // found stops the save instead of turning the type into a top-level one.
        const std::optional<BillTypeBean> father = TypeRecords::father(type);
        if (!father) {
            showToast(translate(QStringLiteral("添加失败，请重新")));
            co_return;
        }
        type.spTid = father->sTid;
        if (clashes(father->sTid.value_or(QString()))) {
            showToast(translate(QStringLiteral("该分类已存在")));
            co_return;
        }
    }
    // A shared type is identified by a random text id, made here just before the type joins the
    // list; `sBid` ties it to its book.
    type.sTid = randomId(kShareTidLength);
    type.sBid = book.sBid;
    list.append(type);
    // The book's whole list is sent, not just the new type, which is why it had to be complete
    // above.
    co_await ShareBookManager::instance().updateTypes(book.sBid.value_or(QString()), list);
    if (self)
        self->closeDialog();
}

void BillTypeCreateDialog::saveLocal(BillTypeBean type)
{
    // An id above 0 means the type was stored. On a failure the icon stays in `madeIcons_`, so its
    // file is removed when the dialog goes.
    const qint64 tid = BillTypeManager::instance().updateType(type);
    if (tid > 0) {
        // The saved type names its icon file now: it stays.
        if (type.icon)
            madeIcons_.remove(*type.icon);
        showToast(translate(QStringLiteral("添加分类成功")));
    } else {
        showToast(translate(QStringLiteral("添加分类失败")));
    }
    closeDialog();
}

void BillTypeCreateDialog::closeDialog()
{
    // Emitted before the closing starts, so receivers connected directly still find the dialog in
    // place.
    Q_EMIT closed();
    closeZyDialog(this);
}
