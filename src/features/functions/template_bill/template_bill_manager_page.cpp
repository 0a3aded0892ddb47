/*
 * Shows the stored templates as a list that follows the database, with a normal mode and an edit
 * mode. Data runs one way: the query calls showTemplates(), which replaces `templates_` and has
 * rebuildList() draw the rows anew. Adding, editing and deleting write through the store or the
 * editor and leave `templates_` alone, so their result comes back through the query; a move is the
 * exception and takes over the new order directly. Rows know their template by its index, so a
 * change of `templates_` must be followed by rebuildList().
 */
#include "features/functions/template_bill/template_bill_manager_page.h"

#include "app/data_center.h"
#include "app/profile_sync.h"
#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/app_database.h"
#include "core/db/daos/template_bill_dao.h"
#include "core/db/db.h"
#include "core/managers/sound_manager.h"
#include "features/functions/ledger_frame/ledger_frame.h"
#include "features/functions/template_bill/template_bill_card.h"
#include "features/functions/template_bill/template_bill_edit_page.h"
#include "features/functions/template_bill/template_bill_store.h"
#include "widgets/bill_form/bill_template_mixin.h"
#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/reorder_dialog.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/empty_view.h"
#include "widgets/my_list_tile.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_cupertino_switch.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_ink_well.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// A card that opens the template's editor on a tap (or Enter and Space).
class TemplateManagerCardTap : public MyListTile
{
public:
    // The options are filled by a lambda called on the spot, because the base class needs them
    // before this constructor's body runs. With padding and margin at zero the card fills the
    // tile, and the tile adds just the tap and the keyboard handling.
    TemplateManagerCardTap(QWidget *card, std::function<void()> onTap)
        : MyListTile([&] {
            MyListTileOptions options;
            options.titleWidget = card;
            options.onTap = std::move(onTap);
            options.padding = QMargins();
            options.margin = QMargins();
            options.color = QColor(Qt::transparent);
            options.height = 44;
            return options;
        }())
    {
    }
};

} // namespace

TemplateBillManagerPage::TemplateBillManagerPage(bool embedded, QWidget *parent)
    : QWidget(parent)
    , embedded_(embedded)
{
    setObjectName(QStringLiteral("templateBillManagerPage"));
    auto *column = bareColumn(this);

    // The buttons come back in the order of this list, and `editToggle_` and `editDone_` are
    // picked by position below: putting another button in front shifts those indices.
    const QList<ZyIconButton *> buttons = LedgerFrame::addListPageBar(
        column, this, translate(QStringLiteral("记账模板管理")), embedded_,
        {{AppIcon::edit, QStringLiteral("templateEditMode"), translate(QStringLiteral("编辑")),
          [this] { setEditMode(true); }},
         {AppIcon::close, QStringLiteral("templateEditModeOff"), translate(QStringLiteral("完成")),
          [this] { setEditMode(false); }},
         {AppIcon::add, QStringLiteral("templateAdd"), translate(QStringLiteral("添加")), [this] { onAddBtn(); }}});
    editToggle_ = buttons.at(0);
    editDone_ = buttons.at(1);
    // The page starts outside edit mode, so "完成" is hidden; from then on setEditMode() shows
    // exactly one of the two.
    editDone_->hide();

    auto *body = new QWidget;
    auto *rows = new QVBoxLayout(body);
    rows->setContentsMargins(8, 0, 8, 10);
    rows->setSpacing(8);
    MyListTileOptions fav;
    fav.title = translate(QStringLiteral("记账模板"));
    favSwitch_ = new ZyCupertinoSwitch(
        ZyContextExtensions::tintColor(this), [this](bool on) { setFavEnabled(on); },
        ZyContextExtensions::switchTrackColor(this), favEnabled());
    favSwitch_->setObjectName(QStringLiteral("templateFavSwitch"));
    favSwitch_->setAccessibleName(fav.title);
    fav.trailing = favSwitch_;
    fav.color = QColor(Qt::transparent);
    fav.margin = QMargins();
    rows->addWidget(BillTemplateMixin::collection({new MyListTile(fav)}));
    // The rows sit in a holder of their own, so rebuildList() can clear them without touching the
    // switch above.
    listHolder_ = new QWidget;
    listColumn_ = new QVBoxLayout(listHolder_);
    listColumn_->setContentsMargins(0, 0, 0, 0);
    listColumn_->setSpacing(8);
    rows->addWidget(listHolder_);
    rows->addStretch(1);
    column->addWidget(new FittedScrollArea(body), 1);

    // A query that cannot be opened is logged and the page still comes up; adding and the switch
    // do not depend on it.
    try {
        query_ = dbInstance().dao<TemplateBillDao>().all();
        query_->listen(this, [this](const QList<TemplateBillBean> &templates) { showTemplates(templates); });
    } catch (const std::exception &error) {
        logError(QStringLiteral("template manager"), error);
    }
    // Draws what `templates_` holds at this point, so a failed query ends in the empty view
    // instead of a blank page.
    rebuildList();
}

TemplateBillManagerPage::~TemplateBillManagerPage() = default;

bool TemplateBillManagerPage::favEnabled()
{
    return DataCenter::instance().profile().get().bill_setting.editMenu.contains(BillEditMenu::fav);
}

QCoro::Task<> TemplateBillManagerPage::setFavEnabled(bool on)
{
    // Works on a copy of the profile and sets it back whole, so the change goes through the
    // profile's own set() and not past it. The local value is set before the sync starts.
    ProfileBean profile = DataCenter::instance().profile().get();
    if (on)
        profile.bill_setting.addEditMenu(BillEditMenu::fav);
    else
        profile.bill_setting.removeEditMenu(BillEditMenu::fav);
    DataCenter::instance().profile().set(profile);
    QPointer<TemplateBillManagerPage> self(this);
    co_await DataCenter::instance().profileSync().syncProfile();
    // Read again from the profile and not from `on`, since the profile may have changed during the
    // sync; the page may also be gone by then, hence the guard.
    if (self)
        favSwitch_->setValue(favEnabled());
}

void TemplateBillManagerPage::setEditMode(bool on)
{
    editMode_ = on;
    editToggle_->setVisible(!on);
    editDone_->setVisible(on);
    // Rows of the two modes are built differently, so they are made anew rather than adapted.
    rebuildList();
}

void TemplateBillManagerPage::showTemplates(const QList<TemplateBillBean> &templates)
{
    templates_ = templates;
    rebuildList();
}

QList<QWidget *> TemplateBillManagerPage::cards() const
{
    QList<QWidget *> found;
    // The search goes through nested children, which it must, since a card sits inside a tile or a
    // row and not directly in the holder.
    for (TemplateBillCard *card : listHolder_->findChildren<TemplateBillCard *>())
        found.append(card);
    return found;
}

// Outside edit mode the whole card opens the editor; in edit mode the card itself is passive
// between its two buttons. The callbacks keep `index`, not the template, so a row is good just for
// the list it was built from.
QWidget *TemplateBillManagerPage::buildRow(int index)
{
    auto *card = new TemplateBillCard(templates_.at(index));
    if (!editMode_)
        return new TemplateManagerCardTap(card, [this, index] { openEditor(index); });
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    ZyIconButtonOptions look;
    look.iconSize = 20;
    look.color = QColor(0xF4, 0x43, 0x36);
    look.key = QStringLiteral("templateRemove");
    auto *remove = new ZyIconButton(
        AppIcon::removeCircle, [this, index] { onDeleteTap(index); }, look);
    remove->setAccessibleName(translate(QStringLiteral("删除")));
    line->addWidget(remove);
    line->addWidget(card, 1);
    // `look` is used for both buttons; without this reset the edit button would take over the red
    // of the remove button.
    look.color = std::nullopt;
    look.key = QStringLiteral("templateEdit");
    auto *edit = new ZyIconButton(
        AppIcon::edit, [this, index] { openEditor(index); }, look);
    edit->setAccessibleName(translate(QStringLiteral("编辑")));
    line->addWidget(edit);
    return row;
}

void TemplateBillManagerPage::rebuildList()
{
    PageKit::clearLayout(listColumn_);
    // The reorder list goes with the cleared layout, so the pointer is reset at once;
    // reorderList() is therefore null outside edit mode and also in edit mode without templates.
    reorderList_ = nullptr;
    // Tested before the mode: deleting the last template in edit mode brings up the empty view as
    // well.
    if (templates_.isEmpty()) {
        EmptyViewOptions empty;
        empty.title = translate(QStringLiteral("没有记账模板，试试创建一个吧～"));
        auto *create = new ZyConfirmButton(translate(QStringLiteral("创建模板")), [this] { onAddBtn(); });
        create->setObjectName(QStringLiteral("templateManagerCreate"));
        create->setFixedWidth(140);
        empty.bottom = create;
        listColumn_->addWidget(BillTemplateMixin::collection({new EmptyView(empty)}));
        return;
    }
    if (editMode_) {
        // Rows are asked for by position through buildRow(); a finished drop comes back as a move
        // and ends in moveTemplate().
        reorderList_ = new ReorderListView(
            int(templates_.size()), [this](QWidget *, int position) { return buildRow(position); },
            [this](int from, int to) { moveTemplate(from, to); });
        reorderList_->setObjectName(QStringLiteral("templateReorderList"));
        listColumn_->addWidget(reorderList_);
        return;
    }
    for (int index = 0; index < templates_.size(); ++index)
        listColumn_->addWidget(buildRow(index));
}

void TemplateBillManagerPage::moveTemplate(int from, int to)
{
    // The sound is started and not awaited, so the move does not wait for it.
    QCoro::Task<> sound = SoundManager::instance().play();
    Q_UNUSED(sound);
    try {
        // If the write throws, the assignment does not take place and `templates_` keeps the old
        // order. The rebuild below then puts the rows back where they were. Example: with A, B, C,
        // moving 0 to 3 shows B, C, A on success and A, B, C again on failure.
        templates_ = TemplateBillStore::reorder(templates_, from, to);
    } catch (const std::exception &error) {
        logError(QStringLiteral("template reorder"), error);
        showToast(translate(QStringLiteral("保存失败")));
    }
    rebuildList();
}

QCoro::Task<> TemplateBillManagerPage::onAddBtn()
{
    co_await TemplateBillEditPage::show(this);
}

QCoro::Task<> TemplateBillManagerPage::openEditor(int index)
{
    // An index outside the list is ignored; the check also covers an empty list, where 0 is
    // already too large.
    if (index < 0 || index >= templates_.size())
        co_return;
    co_await TemplateBillEditPage::show(this, templates_.at(index));
}

QCoro::Task<bool> TemplateBillManagerPage::onDeleteTap(int index)
{
    if (index < 0 || index >= templates_.size())
        co_return false;
    // Copied before the question is asked: the query may replace `templates_` while the dialog is
    // open, and `index` could then mean another template.
    const TemplateBillBean doomed = templates_.at(index);
    QCoro::Task<> sound = SoundManager::instance().play();
    Q_UNUSED(sound);
    QPointer<TemplateBillManagerPage> self(this);
    const std::optional<bool> confirmed = co_await showAlertDialog(
        translate(QStringLiteral("删除")), translate(QStringLiteral("确定要删除此记账模板吗？")));
    if (!self || !confirmed.value_or(false))
        co_return false;
    try {
        TemplateBillStore::remove(doomed);
    } catch (const std::exception &error) {
        logError(QStringLiteral("template delete"), error);
        showToast(translate(QStringLiteral("删除失败")));
        co_return false;
    }
    // The row is still in `templates_` here; it goes when the query reports the new list.
    co_return true;
}
