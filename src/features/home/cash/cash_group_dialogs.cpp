/*
 * Builds the three dialogs for account groups and the coroutine openers that await them. A dialog
 * answers by handing closeZyDialog a CashGroupBean wrapped in a QVariant; the opener awaits
 * showZyDialog and lets groupOf turn that answer into an optional group. The form edits its own
 * copy of the bean, while the chooser and the move dialog keep their list or selection in
 * observables whose listeners redraw the rows through the shared addGroupRows. The form and the
 * move dialog only return a group, so acting on it is left to the caller.
 */
#include "features/home/cash/cash_group_dialogs.h"

#include "app/zy_context_extensions.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/controllers/cash_controller.h"
#include "core/db/beans/cash_display.h"
#include "widgets/app_icons.h"
#include "widgets/book_cover.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/image_source_view.h"
#include "widgets/my_list_tile.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/sheet/cash_icon_choose_sheet.h"
#include "widgets/tip_view.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_icon_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The barrier of the group chooser and of the target dialog.
QColor groupDialogBarrier(const QWidget *place)
{
    // The alpha is the fraction of 255 cut to an integer: 61 for the white barrier of the dark
    // theme, 66 for the black one.
    return ZyContextExtensions::isDarkAt(place) ? QColor(255, 255, 255, int(255 * 0.24))
                                                : QColor(0, 0, 0, int(255 * 0.26));
}

// Two empty ids are equal, which is how the default group, the one without a cgid, matches itself.
// A caller that also uses an empty id for "no group" has to tell the two cases apart on its own.
bool sameGroupId(const std::optional<qint64> &left, const std::optional<qint64> &right)
{
    return left == right;
}

// One row of the group lists: the icon when there is one, the name, a tick.
MyListTile *groupChoiceRow(const CashGroupBean &group, bool ticked, bool withIcon, std::function<void()> onTap)
{
    MyListTileOptions options;
    options.title = group.name;
    options.height = 56;
    options.onTap = std::move(onTap);
    if (withIcon && group.icon && !group.icon->isEmpty())
        options.leading = new ImageSourceView(CashDisplay::iconProvider(group), 20);
    if (ticked)
        options.trailing = new ZyIconView(AppIcon::check, 20, ZyContextExtensions::tintColor);
    auto *row = new MyListTile(options);
    // groupRowsIn finds the rows by this name, so the two strings have to change together.
    row->setObjectName(QStringLiteral("CashGroupRow"));
    return row;
}

QWidget *emptyGroupCard(const QString &title)
{
    EmptyView::Options options;
    options.title = title;
    options.iconWidth = 90;
    auto *empty = new EmptyView(options);
    empty->setObjectName(QStringLiteral("CashGroupEmpty"));
    return empty;
}

// The group lists: `emptyTitle` without groups, else a row per group (the
// default group by its translated name) with dividers between, ticked where
// `ticked` says so; a tap runs `onTap` with the row's group.
void addGroupRows(QVBoxLayout *list, const QList<CashGroupBean> &groups, const QString &emptyTitle,
                  const std::function<bool(const CashGroupBean &)> &ticked, bool withIcon,
                  const std::function<void(const CashGroupBean &)> &onTap)
{
    if (groups.isEmpty()) {
        list->addWidget(emptyGroupCard(emptyTitle));
        return;
    }
    for (qsizetype index = 0; index < groups.size(); ++index) {
        // The divider goes before every row but the first, so three groups get two dividers and
        // none trails the list.
        if (index > 0)
            list->addWidget(new DialogDivider);
        const CashGroupBean group = groups.at(index);
        // Only this copy takes the translated name. `ticked` and `onTap` get the untouched group,
        // so the display text of the default group never ends up in a dialog's answer.
        CashGroupBean shown = group;
        if (!shown.cgid)
            shown.name = translate(shown.name);
        list->addWidget(groupChoiceRow(shown, ticked(group), withIcon, [onTap, group] { onTap(group); }));
    }
    // The stretch takes the spare height, which keeps a short list at the top instead of spreading
    // its rows.
    list->addStretch(1);
}

// The grey "取消" that closes `dialog`.
QWidget *cancelButton(QWidget *dialog, const QString &objectName)
{
    // The callback holds the dialog through a QPointer, so it does nothing once the dialog is
    // gone. It closes without a value, which is what separates cancelling from choosing.
    auto *cancel = greyCancelButton(
        translate(QStringLiteral("取消")),
        [self = QPointer<QWidget>(dialog)] {
            if (self)
                closeZyDialog(self);
        },
        15);
    cancel->setObjectName(objectName);
    return cancel;
}

// A dialog's title, centred over it.
const PageKit::TextLook kCashGroupDialogTitle {.size = 17,
                                               .weight = QFont::DemiBold,
                                               .color = ZyContextExtensions::color87,
                                               .alignment = Qt::AlignHCenter,
                                               .wrap = true};

// The scrolling column the group rows go into.
QScrollArea *groupRowList(QVBoxLayout *&list)
{
    // The column's layout comes back through the reference `list`. The dialogs pass their member
    // list_, so this has to run before their first rebuild().
    return PageKit::scrollingColumn(list, {}, 0, PageKit::Sideways::scrolled);
}

QList<QWidget *> groupRowsIn(const QVBoxLayout *list)
{
    QList<QWidget *> result;
    for (int index = 0; index < list->count(); ++index) {
        // The closing stretch is a layout item without a widget, so the pointer can be null here.
        // Dividers and the empty card are widgets too, and the name check leaves them out.
        QWidget *widget = list->itemAt(index)->widget();
        if (widget && widget->objectName() == QLatin1String("CashGroupRow"))
            result.append(widget);
    }
    return result;
}

} // namespace

// ---- the group form ----

CashGroupEditDialog::CashGroupEditDialog(std::optional<CashGroupBean> group, std::optional<BillBookBean> shareBook,
                                         QWidget *parent)
    : QWidget(parent)
    , group_(group.value_or(CashGroupBean {}))
    , isNew_(!group)
{
    setObjectName(QStringLiteral("CashGroupEditDialog"));
    // A new group opens with an empty name field, whatever name a default-constructed bean
    // carries.
    if (isNew_)
        group_.name = QString();
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);
    column->addWidget(PageKit::text(translate(isNew_ ? QStringLiteral("添加分组") : QStringLiteral("修改分组")),
                                    kCashGroupDialogTitle));

    auto *cardBody = new QWidget;
    auto *rows = new QVBoxLayout(cardBody);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // The book row is for display only: it has no tap handler, and the book is neither kept in the
    // dialog nor written to the group.
    if (shareBook) {
        MyListTileOptions bookRow;
        bookRow.title = translate(QStringLiteral("共享账本"));
        auto *trailing = new QWidget;
        auto *bookLine = new QHBoxLayout(trailing);
        bookLine->setContentsMargins(0, 0, 0, 0);
        BookCoverOptions cover;
        cover.book = *shareBook;
        cover.width = 20;
        cover.height = 25;
        bookLine->addWidget(new BookCover(cover));
        bookLine->addWidget(new QLabel(shareBook->name));
        bookRow.trailing = trailing;
        bookRow.playSound = false;
        rows->addWidget(new MyListTile(bookRow));
        rows->addWidget(new DialogDivider);
    }
    // The field starts from the working copy but does not write back while typing; group_.name
    // changes only in confirm().
    name_ = new QLineEdit(group_.name);
    name_->setObjectName(QStringLiteral("CashGroupName"));
    name_->setPlaceholderText(translate(QStringLiteral("点击输入...")));
    name_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    name_->setClearButtonEnabled(true);
    name_->setFrame(false);
    name_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    MyListTileOptions nameRow;
    nameRow.title = translate(QStringLiteral("分组名称"));
    nameRow.trailing = name_;
    nameRow.expandTrailing = true;
    nameRow.playSound = false;
    rows->addWidget(new MyListTile(nameRow));
    rows->addWidget(new DialogDivider);
    icon_ = new ImageSourceView(CashDisplay::iconProvider(group_), 20);
    QPointer<CashGroupEditDialog> self(this);
    MyListTileOptions iconOptions;
    iconOptions.title = translate(QStringLiteral("图标 (可选)"));
    iconOptions.trailing = icon_;
    iconOptions.showArrow = true;
    iconOptions.onTap = [self] {
        // The returned task is dropped on purpose of the call's form: a QCoro task starts at once
        // and runs on without its handle.
        if (self)
            self->chooseIcon();
    };
    iconRow_ = new MyListTile(iconOptions);
    iconRow_->setObjectName(QStringLiteral("CashGroupIconRow"));
    rows->addWidget(iconRow_);
    column->addWidget(dialogCard(cardBody, &StandardThemeData::canvas, 10, {}));

    QWidget *cancel = cancelButton(this, QStringLiteral("CashGroupCancel"));
    auto *confirmButton
        = new ZyConfirmButton(translate(isNew_ ? QStringLiteral("添加") : QStringLiteral("修改")), [self] {
              if (self)
                  self->confirm();
          });
    confirmButton->setObjectName(QStringLiteral("CashGroupConfirm"));
    confirm_ = confirmButton;
    setZyDialogDefaultButton(confirmButton->button());
    column->addLayout(buttonRow({cancel, confirmButton}, 12));
    // Return in the name field takes the same path as the button, including the check for an empty
    // name.
    connect(name_, &QLineEdit::returnPressed, this, [this] { confirm(); });
    setDialogCardBody(this, body, 16);
    // The constructor runs before the opener shows the dialog, so the focus request waits for the
    // next pass of the event loop.
    QTimer::singleShot(0, name_, [field = QPointer<QLineEdit>(name_)] {
        if (field)
            field->setFocus();
    });
}

QCoro::Task<> CashGroupEditDialog::chooseIcon()
{
    const QPointer<CashGroupEditDialog> self(this);
    const std::optional<CashIconBean> chosen = co_await CashIconChooseSheet::show(this);
    // The dialog can be destroyed while the icon sheet is open. The local `self` lives in the
    // coroutine frame and reveals that, so it has to be tested before any member is touched. A
    // dismissed sheet leaves the icon as it was.
    if (!self || !chosen)
        co_return;
    // The icon goes into the working copy first, because the provider for the preview is built
    // from group_.
    group_.icon = chosen->icon;
    icon_->setSource(CashDisplay::iconProvider(group_));
}

// An empty name shows a toast and leaves the dialog open with group_ unchanged. Otherwise the
// working copy is the answer; when editing it began as a copy of the given group, so fields the
// form does not offer, such as cgid, go back as they came.
void CashGroupEditDialog::confirm()
{
    if (name_->text().isEmpty()) {
        showToast(translate(QStringLiteral("分组名不能为空")));
        return;
    }
    group_.name = name_->text();
    closeZyDialog(this, QVariant::fromValue(group_));
}

// ---- the group chooser ----

CashGroupChooseDialog::CashGroupChooseDialog(std::optional<CashGroupBean> current, std::optional<BillBookBean> book,
                                             QWidget *parent)
    : QWidget(parent)
    , current_(std::move(current))
    , controller_(std::make_unique<CashController>(book ? book->bid : std::nullopt))
    , groups_(controller_->groups())
{
    // The initializers read groups_ from controller_, so the class has to declare controller_
    // first: members are initialised in declaration order. Without a book the controller is made
    // with an empty book id.
    setObjectName(QStringLiteral("CashGroupChooseDialog"));
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 12, 12, 16);
    column->setSpacing(10);
    auto *bar = new QHBoxLayout;
    bar->addSpacing(44);
    bar->addWidget(PageKit::text(translate(QStringLiteral("选择分组")), kCashGroupDialogTitle), 1);
    QPointer<CashGroupChooseDialog> self(this);
    auto *addButton = new ZyCupertinoButton(new ZyIconView(AppIcon::add, 22, ZyContextExtensions::color87), [self] {
        if (self)
            self->addGroup();
    });
    addButton->setObjectName(QStringLiteral("CashGroupAdd"));
    addButton->setToolTip(translate(QStringLiteral("添加分组")));
    add_ = addButton;
    bar->addWidget(addButton);
    column->addLayout(bar);

    QScrollArea *scroll = groupRowList(list_);
    column->addWidget(dialogCard(scroll, &StandardThemeData::canvas, 10, {}), 1);
    setDialogCardBody(this, body, 10);
    // The size is fixed, so a growing number of groups scrolls inside the card instead of
    // enlarging the dialog.
    setFixedSize(kSize, kSize);
    // The listener redraws when addGroup() sets a longer list; the direct call after it draws the
    // list the dialog opens with. Both need list_, which groupRowList has filled in above.
    groups_.listen(this, [this](const QList<CashGroupBean> &) { rebuild(); });
    rebuild();
}

// Defined here, where cash_controller.h is included, because the unique_ptr needs the complete
// controller type to delete it.
CashGroupChooseDialog::~CashGroupChooseDialog() = default;

QList<QWidget *> CashGroupChooseDialog::rows() const
{
    return groupRowsIn(list_);
}

void CashGroupChooseDialog::rebuild()
{
    PageKit::clearLayout(list_);
    // No current group and a current default group both give an empty id, so in either case the
    // row of the default group is ticked.
    const std::optional<qint64> currentId = current_ ? current_->cgid : std::nullopt;
    QPointer<CashGroupChooseDialog> self(this);
    addGroupRows(
        list_, groups_.get(), translate(QStringLiteral("没有找到资产分组~")),
        [currentId](const CashGroupBean &group) { return sameGroupId(group.cgid, currentId); }, true,
        [self](const CashGroupBean &group) {
            // A tap is already the choice: the dialog closes with that group, with no confirm step
            // in between.
            if (self)
                closeZyDialog(self, QVariant::fromValue(group));
        });
}

QCoro::Task<> CashGroupChooseDialog::addGroup()
{
    const QPointer<CashGroupChooseDialog> self(this);
    // The controller belongs to this dialog, so after the wait `self` is tested before groups_ is
    // used. An empty result means no group was added and the list stays as it is.
    const std::optional<CashGroupBean> added = co_await controller_->addGroup(this);
    if (!self || !added)
        co_return;
    // The change is made on a copy and handed to set(), which notifies the listener and so redraws
    // the rows. The new group lands at the end and is not selected, since current_ stays the same.
    QList<CashGroupBean> groups = groups_.get();
    groups.append(*added);
    groups_.set(groups);
}

// ---- the target of a group's accounts ----

CashGroupMoveDialog::CashGroupMoveDialog(CashGroupBean deleted, QList<CashGroupBean> candidates, QWidget *parent)
    : QWidget(parent)
    , deleted_(std::move(deleted))
    , candidates_(std::move(candidates))
{
    setObjectName(QStringLiteral("CashGroupMoveDialog"));
    // The group being deleted cannot take its own accounts. With candidates of ids none, 5 and 7
    // and group 7 deleted, the rows offered are none and 5; if nothing remains, the list shows its
    // empty card.
    candidates_.removeIf([this](const CashGroupBean &group) { return group.cgid == deleted_.cgid; });
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    // The name is put in after translating, so every translation of this text has to keep the %s.
    column->addWidget(
        PageKit::text(translate(QStringLiteral("删除分组 · %s")).replace(QStringLiteral("%s"), deleted_.name),
                      kCashGroupDialogTitle));
    TipViewOptions tip;
    tip.closable = false;
    column->addWidget(new TipView(translate(QStringLiteral("该分组下存在账户，请为账户选择新的分组")), tip));
    QScrollArea *scroll = groupRowList(list_);
    scroll->setMinimumHeight(200);
    column->addWidget(dialogCard(scroll, &StandardThemeData::canvas, 10, {}), 1);
    QPointer<CashGroupMoveDialog> self(this);
    QWidget *cancel = cancelButton(this, QStringLiteral("CashGroupMoveCancel"));
    auto *confirmLabel = new QLabel(translate(QStringLiteral("确定")));
    confirmLabel->setAlignment(Qt::AlignCenter);
    ZyCupertinoButtonOptions confirmOptions;
    confirmOptions.color = ZyContextExtensions::tintColor(this);
    confirm_ = new ZyCupertinoButton(
        confirmLabel,
        [self] {
            // The selection is tested before it is dereferenced, so the handler does not depend on
            // the button being disabled.
            if (self && self->selected_.get())
                closeZyDialog(self, QVariant::fromValue(*self->selected_.get()));
        },
        confirmOptions);
    confirm_->setObjectName(QStringLiteral("CashGroupMoveConfirm"));
    column->addLayout(buttonRow({cancel, confirm_}, 12));
    setDialogCardBody(this, body, 16);
    selected_.listen(this, [this](const std::optional<CashGroupBean> &) { rebuild(); });
    // This first call comes last because rebuild() uses both list_ and confirm_.
    rebuild();
}

QList<QWidget *> CashGroupMoveDialog::rows() const
{
    return groupRowsIn(list_);
}

void CashGroupMoveDialog::rebuild()
{
    PageKit::clearLayout(list_);
    // Confirming is possible only with a target, so the button follows the selection on each
    // redraw.
    confirm_->setEnabled(selected_.get().has_value());
    const std::optional<qint64> selectedId = selected_.get() ? selected_.get()->cgid : std::nullopt;
    // selectedId is empty both when nothing is selected and when the default group is. This flag
    // separates the two; without it the default group would show a tick as soon as the dialog
    // opens.
    const bool anySelected = selected_.get().has_value();
    QPointer<CashGroupMoveDialog> self(this);
    addGroupRows(
        list_, candidates_, translate(QStringLiteral("没找到可移入的目标分组")),
        [anySelected, selectedId](const CashGroupBean &group) {
            return anySelected && sameGroupId(group.cgid, selectedId);
        },
        false,
        [self](const CashGroupBean &group) {
            // A tap only marks the row. Setting the observable runs rebuild() again, which moves
            // the tick and enables the confirm button.
            if (self)
                self->selected_.set(group);
        });
}

// ---- openers ----

namespace {

std::optional<CashGroupBean> groupOf(const std::optional<QVariant> &answer)
{
    // A dismissed dialog and a close without a group both end up as none, so callers have a single
    // case to handle.
    if (!answer || !answer->canConvert<CashGroupBean>())
        return std::nullopt;
    return answer->value<CashGroupBean>();
}

} // namespace

QCoro::Task<std::optional<CashGroupBean>> showEditGroupDailog(QWidget *context, std::optional<CashGroupBean> group,
                                                              std::optional<BillBookBean> shareBook)
{
    auto *dialog = new CashGroupEditDialog(std::move(group), std::move(shareBook));
    ZyDialogOptions options = cardDialogOptions(CashGroupEditDialog::kWidth);
    // Equal lower and upper limits hold the form at exactly kWidth.
    options.constraints = SizeLimits {double(CashGroupEditDialog::kWidth), double(CashGroupEditDialog::kWidth)};
    const std::optional<QVariant> answer = co_await showZyDialog(context, dialog, options);
    co_return groupOf(answer);
}

QCoro::Task<std::optional<CashGroupBean>> showChooseGroup(QWidget *context, std::optional<CashGroupBean> current,
                                                          std::optional<BillBookBean> book)
{
    auto *dialog = new CashGroupChooseDialog(std::move(current), std::move(book));
    ZyDialogOptions options = cardDialogOptions(CashGroupChooseDialog::kSize);
    options.barrierColor = groupDialogBarrier(context);
    const std::optional<QVariant> answer = co_await showZyDialog(context, dialog, options);
    co_return groupOf(answer);
}

QCoro::Task<std::optional<CashGroupBean>> showMoveCashGroupForDelete(QWidget *context, CashGroupBean deleted,
                                                                     QList<CashGroupBean> candidates)
{
    auto *dialog = new CashGroupMoveDialog(std::move(deleted), std::move(candidates));
    ZyDialogOptions options = cardDialogOptions(CashGroupMoveDialog::kMaxWidth);
    options.barrierColor = groupDialogBarrier(context);
    // Without a context the height is taken as 800, which caps the dialog at 800 * 0.85 = 680; the
    // list scrolls beyond that.
    const double windowHeight = context && context->window() ? context->window()->height() : 800;
    options.constraints = SizeLimits {0, double(CashGroupMoveDialog::kMaxWidth), 0, windowHeight * 0.85};
    const std::optional<QVariant> answer = co_await showZyDialog(context, dialog, options);
    co_return groupOf(answer);
}
