/*
 * Lists the active merchants, either in the user's own order or under index letters, with
 * archiving, deleting and dragging, and has a second page for archived ones. Both pages keep a
 * copy of the merchants they show, and a row's action is resolved against that copy before
 * CommonGroupManager is called. The main page does not patch its list after an action: a change of
 * the groups runs rebuild(), which refills the copy and the rows together. The chosen view is
 * remembered in the key-value store.
 */
#include "features/functions/merchant/merchant_manager_page.h"

#include "common/file_logger.h"
#include "common/translation_service.h"
#include "core/beans/contact.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/kv_manager.h"
#include "features/functions/merchant/merchant_detail_page.h"
#include "features/functions/merchant/merchant_edit_dialog.h"
#include "widgets/color_palette.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/press_feedback.h"
#include "widgets/response_layouts/adaptive_scaffold.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/sheet/group_az_list.h"
#include "widgets/sheet/merchant_choose_sheet.h"
#include "widgets/tip_view.h"
#include "widgets/zy_card.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_text_button.h"

#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

GroupAzRow merchantRow(const CommonGroupBean &merchant, const QString &letter)
{
    return GroupManagerParts::groupRow(merchant, letter);
}

// Empty when the extras hold no phone; the row then gets an empty subtitle.
QString phoneOf(const CommonGroupBean &merchant)
{
    return ContactExt::fromText(merchant.ext).phone.value_or(QString());
}

} // namespace

MerchantManagerPage::MerchantManagerPage(bool embedded, QWidget *parent)
    : QWidget(parent)
    , embedded_(embedded)
{
    setObjectName(QStringLiteral("MerchantManagerPage"));
    // Only 1 means the own order. A missing value falls back to 0, the letter index.
    listMode_ = KVManager::instance().readInRange(QString::fromLatin1(kViewModeKey), 0, 1).value_or(0) == 1;
    QPointer<MerchantManagerPage> self(this);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(8, 0, 8, 8);
    column->setSpacing(8);
    tipHolder_ = new QWidget;
    auto *tipLayout = new QVBoxLayout(tipHolder_);
    tipLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(tipHolder_);

    stack_ = new QStackedWidget;
    list_ = new GroupAzList;
    list_->setObjectName(QStringLiteral("MerchantManagerList"));
    list_->setActions(GroupManagerParts::archiveActions(false));
    // The list knows rows by index only, and the index is a place in shown_. The range check
    // covers a call that arrives when the two do not match, as in the middle of a rebuild.
    list_->subtitleOf = [self](int row) -> QString {
        return self && row >= 0 && row < self->shown_.size() ? phoneOf(self->shown_.at(row)) : QString();
    };
    list_->onTap = [self](int row) {
        if (self && row >= 0 && row < self->shown_.size())
            self->openMerchant(self->shown_.at(row));
    };
    list_->onReorder = [self](int from, int to) {
        if (self)
            self->reorder(from, to);
    };
    list_->onAction = [self](int row, int action) {
        if (!self || row < 0 || row >= self->shown_.size())
            return;
        // Copied now, because shown_ may have been refilled when the timer fires and the same
        // index could then be another merchant.
        const CommonGroupBean merchant = self->shown_.at(row);
        // Put off to the next turn of the event loop, so the list is done with its own action
        // handling before a rebuild can replace its rows. With the page as context, the timer does
        // not fire once the page is destroyed.
        QTimer::singleShot(0, self, [self, merchant, action] {
            if (!self)
                return;
            // Action 0 archives and any other deletes, so this depends on the order in
            // archiveActions().
            QCoro::Task<bool> running = action == 0 ? self->archive(merchant) : self->remove(merchant);
            Q_UNUSED(running);
        });
    };
    stack_->addWidget(list_);
    // The second stack page, index 1, which rebuild() and isEmptyShown() refer to by number. The
    // list before it is index 0.
    stack_->addWidget(GroupManagerParts::emptyBox(translate(QStringLiteral("没有找到商家")),
                                                  translate(QStringLiteral("添加商家")),
                                                  QStringLiteral("MerchantManagerAdd"), [self] {
                                                      if (self) {
                                                          QCoro::Task<> adding = self->addMerchant();
                                                          Q_UNUSED(adding);
                                                      }
                                                  }));
    column->addWidget(stack_, 1);
    // Shown or hidden by rebuild(), depending on whether there are archived merchants.
    archiveLink_ = GroupManagerParts::archiveLink(translate(QStringLiteral("查看已归档的商家 >")), [self] {
        if (self) {
            QCoro::Task<> opening = self->openArchived();
            Q_UNUSED(opening);
        }
    });
    archiveLink_->setObjectName(QStringLiteral("MerchantManagerArchived"));
    column->addWidget(archiveLink_, 0, Qt::AlignHCenter);

    ZyIconButton::Options menuOptions;
    menuOptions.key = QStringLiteral("MerchantManagerView");
    menuButton_ = new ZyIconButton(AppIcon::sort, [self] {
        if (self)
            self->openViewMenu();
    }, menuOptions);
    menuButton_->setAccessibleName(translate(QStringLiteral("视图")));
    ZyFloatingActionButtonOptions fabOptions;
    auto *fab = new ZyFloatingActionButton(AppIcon::add, [self] {
        if (self) {
            QCoro::Task<> adding = self->addMerchant();
            Q_UNUSED(adding);
        }
    }, fabOptions);
    fab->setObjectName(QStringLiteral("MerchantManagerFab"));
    fab->setAccessibleName(translate(QStringLiteral("添加商家")));
    AdaptiveScaffoldOptions scaffold;
    scaffold.title = PageKit::text(translate(QStringLiteral("商家管理")), PageKit::TextRole::BarTitle);
    scaffold.actions = {menuButton_};
    scaffold.floatingButton = fab;
    // Embedded in another page there is no dialog to close, so the back button is left out.
    scaffold.showBack = !embedded_;
    scaffold.onBack = [self] {
        if (self)
            closeZyDialog(self);
    };
    GroupManagerParts::scaffold(this, body, scaffold);

    // Comes after the list, the stack and the archive link exist, as rebuild() uses all three.
    GroupManagerParts::followGroups(this, [this] { rebuild(); });
    // Passing the current mode writes nothing to the store, but it creates the tip and fills the
    // list for the first time.
    setListMode(listMode_);
}

MerchantManagerPage::~MerchantManagerPage() = default;

// Dragging is mentioned only in the own order, the one mode in which rows can be moved.
QString MerchantManagerPage::tipText() const
{
    return translate(listMode_ ? QStringLiteral("长按可拖动排序；侧滑列表项可归档、删除；点击可查看详情")
                               : QStringLiteral("侧滑列表项可归档、删除；点击可查看详情"));
}

// Also serves as the first fill, so the tip and the rows are renewed even when the mode stays the
// same.
void MerchantManagerPage::setListMode(bool listMode)
{
    // Compared before the assignment; only a real change is written to the store. The write runs
    // on by itself and the list does not wait for it.
    const bool changed = listMode != listMode_;
    listMode_ = listMode;
    if (changed) {
        QCoro::Task<bool> writing = KVManager::instance().write(QString::fromLatin1(kViewModeKey), listMode ? 1 : 0);
        Q_UNUSED(writing);
    }
    // Not remembered once closed: it shows again with the page.
    QLayout *tipLayout = tipHolder_->layout();
    PageKit::clearLayout(tipLayout);
    tipLayout->addWidget(new TipView(tipText(), TipViewOptions {}));
    rebuild();
}

bool MerchantManagerPage::isEmptyShown() const
{
    return stack_->currentIndex() == 1;
}

// shown_ and the rows must stay parallel, entry for entry, because the list's callbacks look
// merchants up by row index. Each branch fills both in the same order.
void MerchantManagerPage::rebuild()
{
    CommonGroupManager &manager = CommonGroupManager::instance();
    const QList<CommonGroupBean> active = manager.activeMerchants();
    QList<GroupAzRow> rows;
    shown_.clear();
    if (listMode_) {
        shown_ = active;
        // A missing sort counts as 0, and the stable sort leaves equal values in the manager's
        // order. Sorts of 2, none and 0 come out as none, 0, 2.
        std::stable_sort(shown_.begin(), shown_.end(), [](const CommonGroupBean &a, const CommonGroupBean &b) {
            return a.sort.value_or(0) < b.sort.value_or(0);
        });
        for (const CommonGroupBean &merchant : std::as_const(shown_))
            rows.append(merchantRow(merchant, QString()));
    } else {
        // The empty text means no search filter. The picks decide both the order and the letter of
        // each row.
        for (const MerchantPick &pick : MerchantChooseSheet::picks(active, QString())) {
            shown_.append(pick.merchant);
            rows.append(merchantRow(pick.merchant, pick.letter));
        }
    }
    // Under letters the order follows from the index, so dragging is switched off there.
    list_->setReorderable(listMode_);
    list_->setRows(rows, !listMode_);
    // Judged by what is listed: with archived merchants alone, the empty state shows together with
    // the archive link.
    stack_->setCurrentIndex(shown_.isEmpty() ? 1 : 0);
    archiveLink_->setVisible(!manager.archivedMerchants().isEmpty());
}

// `to` is a gap between rows, so it may be one past the last row while `from` may not. With three
// rows, `from` runs from 0 to 2 and `to` from 0 to 3. Anything else is ignored, as is a drop
// outside the own order.
void MerchantManagerPage::reorder(int from, int to)
{
    if (!listMode_ || from < 0 || from >= shown_.size() || to < 0 || to > shown_.size())
        return;
    CommonGroupManager::instance().onReorder(shown_, from, to);
}

void MerchantManagerPage::openViewMenu()
{
    QMenu menu(this);
    menu.addSection(translate(QStringLiteral("视图")));
    QAction *custom = menu.addAction(translate(QStringLiteral("自定排序")));
    custom->setCheckable(true);
    custom->setChecked(listMode_);
    QAction *letters = menu.addAction(translate(QStringLiteral("字母索引")));
    letters->setCheckable(true);
    letters->setChecked(!listMode_);
    // Blocks until the menu closes and returns null when it is dismissed; neither comparison then
    // matches and the view stays as it is.
    QAction *chosen = menu.exec(menuButton_->mapToGlobal(QPoint(0, menuButton_->height())));
    if (chosen == custom)
        setListMode(true);
    else if (chosen == letters)
        setListMode(false);
}

// The argument may refer to an entry of shown_. pushOrShow() takes its merchant by value, so a
// rebuild while the page is open does not affect it.
void MerchantManagerPage::openMerchant(const CommonGroupBean &merchant)
{
    QCoro::Task<> opening = MerchantDetailPage::pushOrShow(this, merchant);
    Q_UNUSED(opening);
}

// Nothing is awaited, so the archiving is done by the time the call returns. It is a task all the
// same, so that the row action can choose between this and remove() in one expression.
QCoro::Task<bool> MerchantManagerPage::archive(CommonGroupBean merchant)
{
    co_return CommonGroupManager::instance().archiveGroup(merchant);
}

// Taken by value: the merchant must last until the deletion has finished, and the list may be
// rebuilt meanwhile.
QCoro::Task<bool> MerchantManagerPage::remove(CommonGroupBean merchant)
{
    co_return co_await CommonGroupManager::instance().deleteMerchant(merchant);
}

QCoro::Task<> MerchantManagerPage::addMerchant()
{
    // The returned row is not used; the list is refreshed through followGroups(), not from here.
    co_await MerchantEditDialog::show(this);
}

QCoro::Task<> MerchantManagerPage::openArchived()
{
    ResponsivePushOptions<bool> options;
    options.barrierDismissible = true;
    options.dialogTitle = translate(QStringLiteral("已归档商家"));
    co_await ResponsiveLayoutPush::pushOrShow<bool>(
        this,
        [](int, bool isDialog, std::function<void()> close) -> QWidget * {
            // The archive page learns whether it sits in a dialog and gets `close` as its way
            // back.
            return new ArchivedMerchantPage(isDialog, close);
        },
        options);
}

QCoro::Task<> MerchantManagerPage::show(QWidget *context)
{
    ZyDialogOptions options;
    options.showHeader = false;
    // A click outside does not close the manager; the scaffold's back button does, through
    // closeZyDialog().
    options.barrierDismissible = false;
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    co_await showZyDialog(context, new MerchantManagerPage(false), options);
}

ArchivedMerchantPage::ArchivedMerchantPage(bool isDialog, std::function<void()> onBack, QWidget *parent)
    : ArchivedGroupPage({QStringLiteral("merchant_archived_tip"), translate(QStringLiteral("列表项侧滑可取消归档、删除")),
                         translate(QStringLiteral("已归档商家")), QStringLiteral("ArchivedMerchantList"), isDialog,
                         std::move(onBack)},
                        parent)
{
    setObjectName(QStringLiteral("ArchivedMerchantPage"));
    // Called in the body and not earlier, because archivedRows() fills merchants_, and that member
    // exists only after the base constructor has finished.
    follow();
}

// Renews merchants_ along with the rows, so the ids of the rows returned here can be found again
// by merchantOf(). Rows carry no letter, as archived merchants are not indexed.
QList<GroupAzRow> ArchivedMerchantPage::archivedRows()
{
    merchants_ = CommonGroupManager::instance().archivedMerchants();
    QList<GroupAzRow> rows;
    for (const CommonGroupBean &merchant : std::as_const(merchants_))
        rows.append(merchantRow(merchant, QString()));
    return rows;
}

std::optional<CommonGroupBean> ArchivedMerchantPage::merchantOf(qint64 id) const
{
    for (const CommonGroupBean &merchant : merchants_) {
        // An unset id never equals a given one, so a row without an id is passed over, even for id
        // 0.
        if (merchant.cmgid == id)
            return merchant;
    }
    return std::nullopt;
}

// Does nothing when the id is not in the last list read, for example because the merchant has left
// the archive since.
void ArchivedMerchantPage::restore(qint64 id)
{
    if (const std::optional<CommonGroupBean> merchant = merchantOf(id))
        CommonGroupManager::instance().unarchiveGroup(*merchant);
}

// Looks the merchant up like restore(), then lets the deletion run on by itself. Its result is not
// reported here.
void ArchivedMerchantPage::remove(qint64 id)
{
    if (const std::optional<CommonGroupBean> merchant = merchantOf(id)) {
        QCoro::Task<bool> removing = CommonGroupManager::instance().deleteMerchant(*merchant);
        Q_UNUSED(removing);
    }
}
