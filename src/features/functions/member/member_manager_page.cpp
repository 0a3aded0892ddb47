/*
 * Builds a page that lists the local members, either as rows in a custom order or grouped by index
 * letter, and lets the user add, reorder, archive, delete and analyse them. Two watched queries
 * feed locals_ and archived_, and their listeners call rebuild(), which clears the area and fills
 * it again from those lists and listMode_. Row actions and the add button write through
 * MemberManager or the editor and leave it to the listeners to bring the change back; a reorder
 * instead changes locals_ itself and redraws at once. Callbacks hold the page through QPointer,
 * and tasks whose results are dropped go on running by themselves.
 */
#include "features/functions/member/member_manager_page.h"
#include "widgets/theme_follow.h"

#include "app/data_center.h"
#include "app/profile_sync.h"
#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/index_letter.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/change_stream.h"
#include "core/db/db.h"
#include "core/db/watched_query.h"
#include "core/http/image_apis.h"
#include "core/managers/kv_manager.h"
#include "core/managers/member_manager.h"
#include "core/managers/sound_manager.h"
#include "features/functions/ledger_frame/ledger_frame.h"
#include "features/functions/member/member_archive_page.h"
#include "features/functions/member/member_edit_dialog.h"
#include "features/home/analysis/analyse_bill_list_page.h"
#include "features/home/home_shell_controller.h"
#include "widgets/az_index_list.h"
#include "widgets/color_palette.h"
#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/my_list_tile.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/pin_code_confirm.h"
#include "widgets/pull_down_menu.h"
#include "widgets/pull_down_menu_custom_item.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/sheet/setting_sheet_rows.h"
#include "widgets/swipe_action_cell.h"
#include "widgets/tip_view.h"
#include "widgets/type_list_parts.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_switch.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_image.h"
#include "widgets/zy_text_button.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QColor kArchiveBlue(0xFF2196F3);
const QColor kDeleteRed(0xFFF44336);

// Reads the current profile on each call, so the constructor can use it to decide on the card and
// the switch can use it again to see whether its change took effect.
bool billMenuHasMembers()
{
    return DataCenter::instance().profile().get().bill_setting.hasMenu(BillEditMenu::member);
}

// The profile is set before the first co_await, so the local setting has already changed while the
// sync is still running. A caller that doesn't wait for the task still gets the new setting.
QCoro::Task<> setBillMenuMembers(bool on)
{
    // Works on a copy of the profile; the change counts once the whole bean is set back below.
    ProfileBean profile = DataCenter::instance().profile().get();
    if (on)
        profile.bill_setting.addEditMenu(BillEditMenu::member);
    else
        profile.bill_setting.removeEditMenu(BillEditMenu::member);
    DataCenter::instance().profile().set(profile);
    co_await DataCenter::instance().profileSync().syncProfile();
}

// The row of a member in the own order: avatar and name; Ctrl with Up or
// Down moves it one place.
class MemberRowContent : public QWidget
{
public:
    explicit MemberRowContent(const MemberBean &member)
    {
        setMinimumHeight(56);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 8, 110, 8);
        row->setSpacing(12);
        // The helper puts the avatar into the row but not the label. It has to be styled and added
        // here, with stretch 1 so that it takes the remaining width.
        QLabel *name = MemberManagerPage::addAvatarAndName(row, member);
        PageKit::style(name, PageKit::TextLook {.size = 15, .weight = QFont::Medium});
        row->addWidget(name, 1);
    }
};

// The member analysis beside the list: a bar with the way back, the
// member's avatar and name, then the analysis of its expenses.
class MemberAnalyseBillPushShell : public QWidget
{
public:
    MemberAnalyseBillPushShell(const MemberBean &member, std::function<void()> close)
    {
        setObjectName(QStringLiteral("MemberAnalyseShell"));
        auto *column = bareColumn(this);
        auto *bar = new QWidget;
        bar->setFixedHeight(56);
        auto *row = new QHBoxLayout(bar);
        row->setContentsMargins(4, 0, 8, 0);
        row->addWidget(new ZyBackButton([close] {
            if (close)
                close();
        }));
        // The lambda is called on the spot, which lets the shared avatar options be adjusted
        // before ZyImage is constructed from them: size 28 here and a default picture that
        // avatarOptions doesn't set.
        auto *avatar = new ZyImage([&] {
            ZyImageOptions options = MemberManagerPage::avatarOptions(member, 28);
            options.defaultImage = QStringLiteral("assets/images/def_user.png");
            return options;
        }());
        avatar->setFixedSize(28, 28);
        row->addWidget(avatar);
        auto *name = new QLabel(member.name);
        name->setTextFormat(Qt::PlainText);
        row->addWidget(name, 1);
        column->addWidget(bar);
        column->addSpacing(10);
        // The id and the key both come from the mid: mid 7 gives id 7 and key "member-7", while a
        // member without a mid gives 0 and "member-0".
        AnalyseBillListArgs args;
        args.id = member.mid.value_or(0);
        args.sourceType = SourceType::Member;
        args.unit = AnalyseDateUnit::All;
        args.filter = MemberManagerPage::memberAnalyseFilter(member);
        args.singleColumn = true;
        args.key = QStringLiteral("member-%1").arg(args.id);
        auto *page = new AnalyseBillListPage(args);
        page->setObjectName(QStringLiteral("MemberAnalysePage"));
        column->addWidget(page, 1);
    }
};

} // namespace

// Creates the tips and the area before it attaches the query listeners, because rebuild() uses
// listTip_, azTip_ and areaColumn_ without checking them. Keep that order when adding widgets that
// rebuild() touches.
MemberManagerPage::MemberManagerPage(bool embedded, QWidget *parent)
    : QWidget(parent)
    , embedded_(embedded)
{
    setObjectName(QStringLiteral("MemberManagerPage"));
    // Only the text "1" selects the custom order. Any other value, including none stored yet,
    // gives the letter index. setListMode() writes under the same key.
    listMode_ = KVManager::instance().read<QString>(QString::fromLatin1(kViewModeKey)) == QStringLiteral("1");

    auto *column = bareColumn(this);
    // Becomes null when the page is destroyed, so the callbacks below that may run later can test
    // it before touching any member.
    QPointer<MemberManagerPage> self(this);
    const QList<ZyIconButton *> buttons = LedgerFrame::addListPageBar(
        column, this, translate(QStringLiteral("成员管理")), embedded_,
        {{AppIcon::search, QStringLiteral("memberSearch"), translate(QStringLiteral("搜索")),
          [self] {
              if (self)
                  self->openMemberSearch();
          }},
         {AppIcon::moreHoriz, QStringLiteral("memberViewMenu"), translate(QStringLiteral("视图")),
          [self] {
              if (self)
                  self->showMenu();
          }},
         {AppIcon::add, QStringLiteral("memberAdd"), translate(QStringLiteral("添加成员")), [self] {
              if (self)
                  self->onAddTap();
          }}});
    // Position 1 is the view button in the list passed above (search, view, add). Reordering that
    // list means changing this index too, or the menu opens from the wrong button.
    menuButton_ = buttons.at(1);

    auto *body = new QWidget;
    auto *rows = new QVBoxLayout(body);
    rows->setContentsMargins(8, 0, 8, 8);
    rows->setSpacing(8);
    // The card is built only when the bill menu lacks the member entry at construction time. Once
    // hidden by the switch, it isn't created again by rebuild().
    if (!billMenuHasMembers()) {
        MyListTileOptions option;
        option.title = translate(QStringLiteral("成员选项"));
        auto *toggle = new ZyCupertinoSwitch(
            ZyContextExtensions::tintColor(this),
            [self](bool on) {
                // The page and the flag are passed as parameters, not captured: a coroutine copies
                // its parameters into its frame, while captures stay in the lambda object, which
                // is gone at the end of this statement although the coroutine may still be waiting
                // for the sync.
                QCoro::Task<> saving = [](QPointer<MemberManagerPage> page, bool on) -> QCoro::Task<> {
                    co_await setBillMenuMembers(on);
                    // The page may have been closed during the wait, so it is tested first. The
                    // profile is read again too: switching on hides the card, switching off leaves
                    // it in place for another try.
                    if (page && page->menuCard_ && billMenuHasMembers())
                        page->menuCard_->hide();
                }(self, on);
                Q_UNUSED(saving);
            },
            ZyContextExtensions::switchTrackColor(this), false);
        toggle->setObjectName(QStringLiteral("memberMenuSwitch"));
        toggle->setAccessibleName(option.title);
        option.trailing = toggle;
        option.color = QColor(Qt::transparent);
        menuCard_ = new ZyCard(new MyListTile(option));
        rows->addWidget(menuCard_);
    }
    listTip_ = new TipView(translate(QStringLiteral("长按可拖动排序；侧滑列表项可归档、删除；点击可查看分析")));
    azTip_ = new TipView(translate(QStringLiteral("侧滑列表项可归档、删除；点击可查看分析")));
    rows->addWidget(listTip_);
    rows->addWidget(azTip_);
    area_ = new QWidget;
    areaColumn_ = new QVBoxLayout(area_);
    areaColumn_->setContentsMargins(0, 0, 0, 0);
    areaColumn_->setSpacing(8);
    rows->addWidget(area_, 1);
    column->addWidget(body, 1);

    // If creating or listening to a query throws, the page still opens with whatever lists it has.
    // A failure on the local query also skips the archive query, since both share this block.
    try {
        localQuery_ = MemberManager::instance().localMembers();
        localQuery_->listen(this, [self](const QList<MemberBean> &members) {
            if (!self)
                return;
            self->locals_ = members;
            // A missing sort counts as 0, and the stable sort keeps the query's order among
            // equals. Sort values 2, none, 0 come out as none, 0, 2.
            std::stable_sort(self->locals_.begin(), self->locals_.end(), [](const MemberBean &a, const MemberBean &b) {
                return a.sort.value_or(0) < b.sort.value_or(0);
            });
            self->rebuild();
        });
        archiveQuery_ = MemberManager::instance().archiveMembers();
        archiveQuery_->listen(this, [self](const QList<MemberBean> &members) {
            if (!self)
                return;
            self->archived_ = members;
            self->rebuild();
        });
    } catch (const std::exception &error) {
        logError(QStringLiteral("member manager"), error);
    }
    // Draws the first state, which is the empty view as long as no members have been delivered,
    // and also covers the case where the queries failed.
    rebuild();
}

MemberManagerPage::~MemberManagerPage() = default;

QCoro::Task<> MemberManagerPage::show(QWidget *context)
{
    ZyDialogOptions options;
    options.showHeader = false;
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    co_await showZyDialog(context, new MemberManagerPage(false), options);
}

// newIndex is a gap in the list before the removal, from 0 to count, where count means after the
// last member. With A, B, C, moving 0 to 2 gives B, A, C and moving 0 to 3 gives B, C, A. Moving
// to oldIndex or oldIndex + 1 keeps the order. Indexes out of range give none.
std::optional<QList<MemberBean>> MemberManagerPage::reorderedMembers(QList<MemberBean> members, int oldIndex,
                                                                     int newIndex)
{
    const int count = int(members.size());
    if (oldIndex < 0 || oldIndex >= count || newIndex < 0 || newIndex > count)
        return std::nullopt;
    MemberBean moved = members.takeAt(oldIndex);
    // Taking the member out shifts all later gaps down by one. For 0 to 2 the insert position
    // becomes 1; without this the member would land one place too far.
    if (oldIndex < newIndex)
        --newIndex;
    members.insert(newIndex, std::move(moved));
    // Renumbers the whole list from 0, so gaps, duplicates and missing sort values disappear and
    // the next sort of locals_ gives this same order.
    for (int index = 0; index < members.size(); ++index)
        members[index].sort = index;
    return members;
}

// Collects the ids of the members to search for. Members without a mid, archived ones (del set)
// and those with a non-empty sBid are left out.
BillQueryFilter MemberManagerPage::memberSearchFilter()
{
    BillQueryFilter filter;
    for (const MemberBean &member : MemberManager::instance().members()) {
        if (member.mid && !member.del && member.sBid.value_or(QString()).isEmpty())
            filter.memberIds.append(*member.mid);
    }
    filter.includeSubType = true;
    filter.chartIncomeList = false;
    return filter;
}

BillQueryFilter MemberManagerPage::memberAnalyseFilter(const MemberBean &member)
{
    BillQueryFilter filter;
    if (member.mid)
        filter.memberIds = {*member.mid};
    filter.income = 2;
    filter.includeSubType = true;
    filter.chartIncomeList = false;
    return filter;
}

// Takes image first and sImage when image is missing or empty; with neither, the picture stays
// unset. The name and a colour derived from the mid are filled in in either case, so the same
// member keeps the same colour wherever these options are used.
ZyImageOptions MemberManagerPage::avatarOptions(const MemberBean &member, double size)
{
    ZyImageOptions options;
    const QString image
        = member.image.value_or(QString()).isEmpty() ? member.sImage.value_or(QString()) : *member.image;
    if (!image.isEmpty())
        options.image = image;
    options.text = member.name;
    options.textBackgroundColor = ColorPalette::staticColorWithId(member.mid.value_or(0));
    options.width = size;
    options.height = size;
    return options;
}

// Adds the avatar to the row but returns the label without adding it, so the caller must put it
// into a layout or it stays without a parent.
QLabel *MemberManagerPage::addAvatarAndName(QHBoxLayout *row, const MemberBean &member)
{
    auto *avatar = new ZyImage(avatarOptions(member, 40));
    avatar->setFixedSize(40, 40);
    row->addWidget(avatar);
    auto *name = new QLabel(member.name);
    // A QLabel guesses the format by default; plain text makes a name that contains markup appear
    // exactly as typed.
    name->setTextFormat(Qt::PlainText);
    return name;
}

// Gives code outside this file's unnamed namespace a way to create the shell. The widget comes
// back without a parent, so the caller has to take ownership.
QWidget *MemberManagerPage::analyseShell(const MemberBean &member, std::function<void()> close)
{
    return new MemberAnalyseBillPushShell(member, std::move(close));
}

// Sets the field first because rebuild() reads it, and redraws before the write, so the view
// changes at once and doesn't wait for the store.
QCoro::Task<> MemberManagerPage::setListMode(bool listMode)
{
    listMode_ = listMode;
    rebuild();
    co_await KVManager::instance().write(QString::fromLatin1(kViewModeKey), listMode ? 1 : 0);
}

// Searches only under the current listBox_. In the letter index and in the empty view that pointer
// is null, and the result is an empty list.
QList<SwipeActionCell *> MemberManagerPage::rows() const
{
    return listBox_ ? listBox_->findChildren<SwipeActionCell *>() : QList<SwipeActionCell *> {};
}

void MemberManagerPage::showMenu()
{
    QPointer<MemberManagerPage> self(this);
    PullDownMenu::open(menuButton_, [self](PullDownMenu *menu) -> QList<QWidget *> {
        QList<QWidget *> entries;
        if (!self)
            return entries;
        PullDownMenuCustomItem::Options heading;
        heading.title = translate(QStringLiteral("视图"));
        heading.tappable = false;
        entries.append(new PullDownMenuCustomItem(heading));
        const struct
        {
            const char *title;
            bool listMode;
        } choices[] = {{"自定排序", true}, {"字母索引", false}};
        for (const auto &choice : choices) {
            PullDownMenuCustomItem::Options item;
            item.title = translate(QString::fromUtf8(choice.title));
            // The builder reads listMode_ when it runs, so the check mark stands beside the mode
            // in use at that moment.
            if (self->listMode_ == choice.listMode) {
                auto *check = new QLabel(QStringLiteral("✓"));
                item.trailing = check;
            }
            // Copied into a local for the tap handler, because the choices array is gone by the
            // time an entry is tapped.
            const bool listMode = choice.listMode;
            item.onTap = [self, menu, listMode] {
                menu->close();
                if (self)
                    self->setListMode(listMode);
            };
            auto *entry = new PullDownMenuCustomItem(item);
            entry->setObjectName(choice.listMode ? QStringLiteral("memberViewList") : QStringLiteral("memberViewAz"));
            entries.append(entry);
        }
        return entries;
    });
}

QWidget *MemberManagerPage::buildArchiveLink()
{
    QPointer<MemberManagerPage> self(this);
    QPushButton *link = archiveLinkButton(translate(QStringLiteral("查看已归档的成员 >")), this);
    link->setObjectName(QStringLiteral("__member_archive_btn__"));
    connect(link, &QPushButton::clicked, this, [self] {
        if (self) {
            QCoro::Task<> opening = ArchiveMembersPage::show(self);
            Q_UNUSED(opening);
        }
    });
    return link;
}

QList<SwipeCellAction> MemberManagerPage::rowActions(const MemberBean &member)
{
    QPointer<MemberManagerPage> self(this);
    // Run after the press was handled: the action rebuilds the rows.
    const auto later = [self, member](QCoro::Task<bool> (MemberManagerPage::*step)(MemberBean)) {
        return [self, member, step] {
            QTimer::singleShot(0, self, [self, member, step] {
                if (self)
                    (self->*step)(member);
            });
        };
    };
    SwipeCellAction archive;
    archive.icon = AppIcon::restore;
    archive.color = kArchiveBlue;
    archive.label = translate(QStringLiteral("归档"));
    archive.onPress = later(&MemberManagerPage::onArchiveMember);
    SwipeCellAction remove;
    remove.icon = AppIcon::deleteIcon;
    remove.color = kDeleteRed;
    remove.label = translate(QStringLiteral("删除"));
    remove.onPress = later(&MemberManagerPage::onDeleteMember);
    return {archive, remove};
}

// index is the row's position in locals_ when it is built. It stays right because both places that
// replace locals_ rebuild the rows afterwards; a new one has to do the same.
QWidget *MemberManagerPage::buildRow(const MemberBean &member, int index)
{
    QPointer<MemberManagerPage> self(this);
    const QList<SwipeCellAction> actions = rowActions(member);
    auto *content = new MemberRowContent(member);
    auto *cell = new SwipeActionCell(
        content, actions,
        [self, member] {
            if (self)
                self->pushMemberBillAnalyse(member);
        },
        SwipeActionCell::Keys {1, -1});
    cell->setObjectName(QStringLiteral("memberRow_%1").arg(member.mid.value_or(0)));
    cell->setAccessibleName(member.name);
    // Ctrl with Up or Down moves the row as a drag by one place would.
    struct MoveKeys : QObject
    {
        std::function<void(int)> move;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() != QEvent::KeyPress)
                return false;
            auto *key = static_cast<QKeyEvent *>(event);
            if (!(key->modifiers() & Qt::ControlModifier))
                return false;
            if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
                move(key->key() == Qt::Key_Up ? -1 : 1);
                return true;
            }
            return false;
        }
    };
    auto *keys = new MoveKeys;
    // Parenting the filter to the cell ties its lifetime to the row's.
    keys->setParent(cell);
    keys->move = [self, index](int step) {
        if (!self)
            return;
        // Turns a step into the gap that reorderedMembers() expects. From index 1, Up gives gap 0;
        // Down gives gap 3, which becomes position 2 once the row has been taken out. With four
        // members, Up on the first gives -1 and Down on the last gives 5, and both are ignored.
        const int target = step < 0 ? index - 1 : index + 2;
        if (target < 0 || target > self->locals_.size())
            return;
        self->onReorder(index, target);
        // The rebuilt row keeps the keyboard.
        const qint64 mid
            = self->locals_.value(std::clamp(index + step, 0, int(self->locals_.size()) - 1)).mid.value_or(0);
        for (SwipeActionCell *row : self->rows()) {
            if (row->objectName() == QStringLiteral("memberRow_%1").arg(mid))
                row->setFocus();
        }
    };
    cell->installEventFilter(keys);
    return cell;
}

// Draws one of three contents: the empty view, the draggable list or the letter index. It must run
// after any change to locals_, archived_ or listMode_, since none of the widgets below follow
// those fields themselves.
void MemberManagerPage::rebuild()
{
    // A tip appears only in its own mode, and only while it reports itself as shown, so a rebuild
    // doesn't bring back one that doesn't.
    listTip_->setVisible(listMode_ && listTip_->isShown());
    azTip_->setVisible(!listMode_ && azTip_->isShown());
    PageKit::clearLayout(areaColumn_);
    // These pointers refer to content that was just cleared. Resetting them here lets each branch
    // set only what it creates, and rows() relies on listBox_ being null outside the list mode.
    emptyCard_ = nullptr;
    archiveLink_ = nullptr;
    azList_ = nullptr;
    listBox_ = nullptr;
    QPointer<MemberManagerPage> self(this);
    if (locals_.isEmpty()) {
        EmptyView::Options empty;
        empty.title = translate(QStringLiteral("你还没有成员，点击下方按钮看看吧~"));
        auto *add = new QPushButton(translate(QStringLiteral("添加成员")));
        add->setObjectName(QStringLiteral("memberEmptyAdd"));
        ThemeFollow::setStyleSheet(add, [=](const QWidget *place) {
            return QStringLiteral("QPushButton { border-radius: 16px; padding: 6px 20px; color: white; "
                                  "background: %1; }")
                .arg(ZyContextExtensions::tintColor(place).name());
        });
        connect(add, &QPushButton::clicked, this, [self] {
            if (self)
                self->onAddTap();
        });
        empty.bottom = add;
        empty.height = 260;
        emptyCard_ = new ZyCard(new EmptyView(empty));
        areaColumn_->addWidget(emptyCard_);
        // The link is offered even with no local members left; after archiving the last one, this
        // page would otherwise have no way to reach the archive.
        if (!archived_.isEmpty()) {
            archiveLink_ = buildArchiveLink();
            areaColumn_->addWidget(archiveLink_, 0, Qt::AlignHCenter);
        }
        areaColumn_->addStretch(1);
        return;
    }
    if (listMode_) {
        auto *box = new QWidget;
        auto *list = new QVBoxLayout(box);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(0);
        // Indexes follow the order of the addItem calls, which matches locals_. Dragging item 0
        // onto item 2 passes gap 3 and ends at position 2; dragging item 2 onto item 0 passes gap
        // 0 unchanged.
        auto *drag = new ReorderDrag(box, [self](int from, int to) {
            if (!self)
                return;
            // The item under the release takes the dragged one's place:
            // moving down that is the place after it.
            self->onReorder(from, to > from ? to + 1 : to);
        });
        for (int index = 0; index < locals_.size(); ++index) {
            QWidget *row = buildRow(locals_.at(index), index);
            list->addWidget(row);
            drag->addItem(row);
        }
        if (!archived_.isEmpty()) {
            archiveLink_ = buildArchiveLink();
            list->addWidget(archiveLink_, 0, Qt::AlignHCenter);
            // Added after the members, so its index equals locals_.size(). With three members a
            // drag starting from it would be 3 and a drop on it gap 4, and reorderedMembers()
            // refuses both.
            drag->addItem(archiveLink_);
        }
        list->addStretch(1);
        listBox_ = box;
        areaColumn_->addWidget(new FittedScrollArea(box), 1);
        return;
    }
    auto *az = new AzIndexList([self](int index) {
        if (!self)
            return;
        // The index counts in the sorted list, not in locals_, so it goes through azMids_. The
        // member is looked up again by mid to open with current data; an unknown index gives mid
        // 0, and when no member is found the tap does nothing.
        if (const std::optional<MemberBean> member = MemberManager::instance().memberOf(self->azMids_.value(index, 0)))
            self->pushMemberBillAnalyse(*member);
    });
    az->setObjectName(QStringLiteral("member_az_list"));
    QList<AzIndexItem> items;
    for (const MemberBean &member : std::as_const(locals_)) {
        AzIndexItem item;
        item.letter = indexLetter(member.name);
        item.title = member.name;
        const ZyImageOptions avatar = avatarOptions(member, AzIndexList::kIconSize);
        // The options are captured by value because the painter runs long after this loop
        // iteration has ended.
        item.paintIcon = [avatar](QPainter &painter, const QRectF &rect) { ZyImage::paint(painter, rect, avatar); };
        item.actions = rowActions(member);
        items.append(item);
    }
    // "#" files first; within a letter the custom order stays.
    QList<qint64> mids;
    for (const MemberBean &member : std::as_const(locals_))
        mids.append(member.mid.value_or(0));
    // Sorts positions, not the items themselves, so that one order can be applied to both the
    // items and their mids. With the letters B, A, # the order 0, 1, 2 becomes 2, 1, 0, and
    // azMids_ takes the mids in that same sequence; otherwise a tap would open another member.
    QList<int> order;
    for (int index = 0; index < items.size(); ++index)
        order.append(index);
    sortByIndexLetter(order, [&items](int index) { return items.at(index).letter; });
    azMids_.clear();
    QList<AzIndexItem> sorted;
    for (const int index : std::as_const(order)) {
        azMids_.append(mids.at(index));
        sorted.append(items.at(index));
    }
    // Already in the list's own order, which it keeps.
    az->setItems(sorted);
    azList_ = az;
    areaColumn_->addWidget(az, 1);
    if (!archived_.isEmpty()) {
        archiveLink_ = buildArchiveLink();
        areaColumn_->addWidget(archiveLink_, 0, Qt::AlignHCenter);
    }
}

// Takes a gap index as described at reorderedMembers(). The sound starts before the indexes are
// checked, so it plays for a refused move as well.
void MemberManagerPage::onReorder(int oldIndex, int newIndex)
{
    QCoro::Task<> playing = SoundManager::instance().play();
    Q_UNUSED(playing);
    const std::optional<QList<MemberBean>> reordered = reorderedMembers(locals_, oldIndex, newIndex);
    if (!reordered)
        return;
    // The new order is taken over before it is stored. If storing throws, the error is logged and
    // the page still shows the new order until the query delivers again. The whole list is written
    // because all sort values were renumbered.
    locals_ = *reordered;
    try {
        MemberManager::instance().updateMembers(locals_);
    } catch (const std::exception &error) {
        logError(QStringLiteral("member reorder"), error);
    }
    rebuild();
}

// The swipe action: an unused member is deleted without a question, and a cancelled code entry
// ends without a message.
QCoro::Task<bool> MemberManagerPage::onDeleteMember(MemberBean member)
{
    co_return co_await deleteLocalMember(std::move(member), false);
}

// Deletes a local member and returns true only when it is gone. A member without a mid or with a
// non-empty sBid is refused silently. askWhenUnused adds the question for unused members, the
// message after cancelling, and a different success text. It uses no state of the page; the list
// changes through the query listeners.
QCoro::Task<bool> MemberManagerPage::deleteLocalMember(MemberBean member, bool askWhenUnused)
{
    if (!member.mid || !member.sBid.value_or(QString()).isEmpty())
        co_return false;
    // Bills lose the member for good: that takes the typed code.
    if (MemberManager::instance().isMemberUsing(member)) {
        // The name is put in after translating, so the lookup text stays the same for all members.
        const std::optional<bool> confirmed = co_await PinCodeConfirmDialog::show(
            translate(QStringLiteral("删除")),
            translate(
                QStringLiteral(
                    "成员 #%s 已在使用，删除后关联成员账单将取消设置，分摊账单将重新按现有成员均摊，是否继续删除？"))
                .replace(QStringLiteral("%s"), member.name));
        // The answer is optional: dismissing the dialog gives none, which differs from true and so
        // counts as a refusal, just like false.
        if (confirmed != true) {
            if (askWhenUnused)
                showToast(translate(QStringLiteral("操作已取消")));
            co_return false;
        }
    } else if (askWhenUnused) {
        const std::optional<bool> confirmed = co_await showAlertDialog(
            translate(QStringLiteral("提示")), translate(QStringLiteral("确定要删除该成员吗？")));
        if (confirmed != true) {
            showToast(translate(QStringLiteral("操作已取消")));
            co_return false;
        }
    }
    // The picture is removed only after the member has been deleted, so a failed delete leaves the
    // member with its avatar. The removal isn't waited for, and its outcome doesn't affect the
    // result.
    const std::optional<QString> image = member.image;
    if (!MemberManager::instance().deleteMember(*member.mid, false)) {
        showToast(translate(QStringLiteral("删除成员失败")));
        co_return false;
    }
    showToast(translate(askWhenUnused ? QStringLiteral("删除成功") : QStringLiteral("已删除")));
    QCoro::Task<> removing = Apis::deleteImage(image);
    Q_UNUSED(removing);
    DB::instance().streamController().announce(QStringLiteral("member"));
    co_return true;
}

// Sets del on its own copy of the member and stores it. Unlike deleting, it asks nothing and
// leaves the picture alone. If storing throws, the error is logged and the result is false,
// without a message.
QCoro::Task<bool> MemberManagerPage::onArchiveMember(MemberBean member)
{
    member.del = 1;
    try {
        MemberManager::instance().updateMember(member);
    } catch (const std::exception &error) {
        logError(QStringLiteral("member archive"), error);
        co_return false;
    }
    showToast(translate(QStringLiteral("已归档")));
    co_return true;
}

// The filter is built at the moment of the tap, so it covers the members that exist then.
void MemberManagerPage::openMemberSearch()
{
    HomeShellController::StatisticsRequest request;
    request.focusSearchBar = true;
    HomeShellController::openStatisticsWithBillQuery(memberSearchFilter(), request);
}

void MemberManagerPage::pushMemberBillAnalyse(const MemberBean &member)
{
    // The builder owns a copy of the member, since it may run after the caller's reference has
    // ended, for example when the rows are rebuilt. It ignores its first two arguments and passes
    // the close callback on to the shell's back button.
    ResponsivePushPageBuilder builder = [member](int, bool, std::function<void()> close) -> QWidget * {
        return analyseShell(member, std::move(close));
    };
    QCoro::Task<std::optional<QVariant>> opening = ResponsiveLayoutPush::pushOrShowResult(
        this, std::move(builder), true, ResponsiveLayoutPush::fallbackConstraints(this), std::nullopt);
    Q_UNUSED(opening);
}

// Opens the editor with its defaults: no member, so a new one, and not shared, so the editor
// stores it itself. The returned member isn't needed here, because the local query brings it into
// the list.
QCoro::Task<> MemberManagerPage::onAddTap()
{
    co_await MemberEditDialog::show(this);
}
