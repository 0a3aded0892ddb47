/*
 * Draws the bill filter in three stages: its choice sheets as dialogs, the whole shell with its
 * rows filled, and the single buttons and tiles. The sheets and the shell first call
 * galleryFilterData, which puts a small fixed set of types, books, accounts, tags, members and
 * contacts into the shared managers. The samples then choose entries by the ids of that set, so an
 * id changed in one place has to be changed in the other. The data is set in memory, and no
 * database is opened here. The buttons and tiles need none of it.
 */
#include "gallery.h"
#include "gallery_dialog_window.h"

#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/member_manager.h"
#include "core/managers/tag_manager.h"
#include "widgets/bill_list_filter/bill_filter_shell.h"
#include "widgets/bill_list_filter/bill_filter_ui_controller.h"
#include "widgets/bill_list_filter/filter_bill_type_choose_sheet.h"
#include "widgets/bill_list_filter/filter_chooses_sheet.h"
#include "widgets/bill_list_filter/filter_controls.h"

#include <QVBoxLayout>

namespace {

// Makes one bill type. Without a father it is a top-level type, and with one it is a child of the
// type with that id.
BillTypeBean galleryFilterType(qint64 tid, const QString &name, const QString &icon, qint64 income,
                               std::optional<qint64> father = std::nullopt)
{
    BillTypeBean type;
    type.tid = tid;
    type.name = name;
    type.icon = icon;
    type.income = income;
    type.fatherTid = father;
    // The id doubles as the use count, so every type has a different count and an order by count
    // is the same on each run.
    type.count = tid;
    return type;
}

// Replaces the lists in the managers, so it can be called before each sample without piling up
// entries.
void galleryFilterData()
{
    // Type 3 has the children 81, 82 and 83, and the rest have none. Apart from 60 and 61, which
    // are income, they are expenses, enough for the cards to fill more than one row.
    BillTypeManager::instance().setTypesForTest(
        {galleryFilterType(3, QStringLiteral("餐饮"), QStringLiteral("canyin"), 2),
         galleryFilterType(81, QStringLiteral("早餐"), QStringLiteral("zaocan"), 2, 3),
         galleryFilterType(82, QStringLiteral("午餐"), QStringLiteral("wucan"), 2, 3),
         galleryFilterType(83, QStringLiteral("晚餐"), QStringLiteral("wancan"), 2, 3),
         galleryFilterType(13, QStringLiteral("购物"), QStringLiteral("gouwu"), 2),
         galleryFilterType(20, QStringLiteral("交通"), QStringLiteral("jiaotong"), 2),
         galleryFilterType(32, QStringLiteral("娱乐"), QStringLiteral("yule"), 2),
         galleryFilterType(24, QStringLiteral("住房"), QStringLiteral("zhufang"), 2),
         galleryFilterType(53, QStringLiteral("医疗"), QStringLiteral("yiliao"), 2),
         galleryFilterType(54, QStringLiteral("教育"), QStringLiteral("jiaoyu"), 2),
         galleryFilterType(55, QStringLiteral("旅行"), QStringLiteral("lvxing"), 2),
         galleryFilterType(60, QStringLiteral("工资"), QStringLiteral("gongzi"), 1),
         galleryFilterType(61, QStringLiteral("奖金"), QStringLiteral("jiangjin"), 1)});
    BillBookBean daily;
    daily.bid = 1;
    daily.name = QStringLiteral("日常账本");
    BillBookBean trip;
    trip.bid = 2;
    trip.name = QStringLiteral("旅行账本");
    BookManager::instance().setBookListForTest({daily, trip});
    // There is just one account group. Accounts 5 and 6 belong to it, 7 has the group id 0, and 8
    // names group 42, which does not exist, so the sheet also has to place accounts without a
    // known group.
    CashGroupBean bank;
    bank.cgid = 1;
    bank.name = QStringLiteral("银行卡");
    CashManager::instance().setCashGroups({bank});
    const auto cash = [](qint64 cid, const QString &name, qint64 ctid) {
        CashBean made;
        made.cid = cid;
        made.name = name;
        made.ctid = ctid;
        return made;
    };
    CashManager::instance().setCashes({cash(5, QStringLiteral("招商银行"), 1), cash(6, QStringLiteral("工商银行"), 1),
                                       cash(7, QStringLiteral("现金"), 0), cash(8, QStringLiteral("旧钱包"), 42)});
    // A tag with no father is a group, here 40. One with father 40 lies inside it, and 70 with
    // father 0 stands outside any group.
    const auto tag = [](qint64 id, const QString &name, std::optional<qint64> father, std::optional<QRgb> color) {
        TagBean made(name);
        made.tagId = id;
        made.father = father;
        // Without a value the tag keeps its default colour. fromRgba reads the top byte as
        // opacity, so the 0xFF in the values below is needed for a solid colour.
        if (color)
            made.color = QColor::fromRgba(*color);
        return made;
    };
    TagManager::instance().setTags(
        {tag(40, QStringLiteral("出行"), std::nullopt, std::nullopt), tag(41, QStringLiteral("打车"), 40, 0xFF5470C6),
         tag(42, QStringLiteral("高铁出差"), 40, 0xFF3BA272), tag(70, QStringLiteral("必要"), 0, 0xFFEE6666)});
    const auto member = [](qint64 mid, const QString &name) {
        MemberBean made;
        made.mid = mid;
        made.name = name;
        return made;
    };
    MemberManager::instance().setMembers(
        {member(7, QStringLiteral("我")), member(8, QStringLiteral("爸爸")), member(9, QStringLiteral("妈妈"))});
    // The type tells the kinds of entry apart: 20 has type 2 and is used as a contact below, while
    // 21 and 22 have type 4 and are used as merchants.
    const auto group = [](qint64 id, qint64 type, const QString &name) {
        CommonGroupBean made;
        made.cmgid = id;
        made.type = type;
        made.name = name;
        return made;
    };
    CommonGroupManager::instance().setGroups({group(20, 2, QStringLiteral("Bob")),
                                              group(21, 4, QStringLiteral("星巴克")),
                                              group(22, 4, QStringLiteral("全家便利店"))});
}

const GalleryRegistration
    filterSheets(QStringLiteral("filter_sheets"), QStringLiteral("Filter choice sheets as dialogs"), [] {
        galleryFilterData();
        // All five sheets open over windows of the same size, so their heights can be compared.
        const QSize size(460, 620);
        return galleryRow(
            {{QStringLiteral("accounts, two ticked"),
              galleryPopupWindowWith(
                  [](QWidget *window) {
                      // Account 5 is in the list above and 0 is not. The 0 is passed as a choice
                      // of its own and makes the second tick.
                      leaveOpen(FilterCashChooseSheet::show(window, QList<qint64> {5, 0}));
                  },
                  size)},
             {QStringLiteral("tags"),
              galleryPopupWindowWith(
                  [](QWidget *window) { leaveOpen(FilterTagChooseSheet::show(window, QList<qint64> {41})); }, size)},
             {QStringLiteral("payers"),
              galleryPopupWindowWith(
                  [](QWidget *window) { leaveOpen(FilterMemberChooseSheet::show(window, QList<qint64> {8}, true)); },
                  size)},
             {QStringLiteral("merchants"),
              galleryPopupWindowWith(
                  [](QWidget *window) { leaveOpen(FilterMerchantChooseSheet::show(window, QList<qint64> {21})); },
                  size)},
             {QStringLiteral("types: 餐饮 open, two counted"),
              galleryPopupWindowWith(
                  [](QWidget *window) {
                      // 82 is a child of type 3 and 13 is a top-level type, so one choice shows up
                      // as a count on its parent and the other on its own card.
                      leaveOpen(FilterBillTypeChooseSheet::show(window, std::nullopt, QList<qint64> {82, 13}));
                      // The children are opened by a tap on the parent, as a user would do it,
                      // which needs the sheet to be there already. The expense cards,
                      // cardTypes(2), are passed along because type 3 is one of them.
                      if (auto *sheet = galleryTopDialogView<FilterBillTypeChooseSheet>(window))
                          sheet->tapParent(BillTypeManager::instance().typeOfTid(3), sheet->cardTypes(2));
                  },
                  size)}});
    });

const GalleryRegistration
    filterShell(QStringLiteral("filter_shell"), QStringLiteral("Filter shell with every row"), [] {
        galleryFilterData();
        BillFilterShellOptions options;
        options.filterKeys = BillFilterShell::statisticsFilterKeys();
        options.allPayerLabel = QStringLiteral("全部收付人");
        // An empty strip 40 pixels high takes the place of the bill list, so the picture is mostly
        // filter rows.
        auto *content = new QWidget;
        content->setFixedHeight(40);
        options.content = content;
        auto *shell = new BillFilterShell(options);
        // The filter state belongs to the shell, so it can be filled only after the shell is
        // constructed, and the reference is good for as long as the shell lives.
        BillFilterUiController &filter = *shell->filterState();
        // Lists type 3 together with its three children, so the whole family is chosen, plus the
        // single type 13.
        filter.updateBillTypesByTids({3, 81, 82, 83, 13});
        filter.applyIncomeBucketTypes({3});
        // Both ends are given as the start of a day, so the second value is midnight at the
        // beginning of 31 January.
        filter.updateFilterTimeRange(QDate(2024, 1, 1).startOfDay(), QDate(2024, 1, 31).startOfDay());
        filter.applyBillBooksFromBids(QList<qint64> {1});
        // Accounts and tags both get a real id and a 0, so their rows have to describe a mixed
        // choice.
        filter.updateCashFilters({5, 0});
        filter.updateTagFilters({41, 0});
        filter.updateMemberFilters({7});
        // Payers are taken from the same member list as the members above: 7 is chosen there and 8
        // here.
        filter.updatePayerFilters({8});
        filter.updateContactFilters({20});
        filter.updateMerchantFilters({21});
        // False is a choice too and differs from leaving this filter alone, so its row counts as
        // set.
        filter.updateExcludeBudget(false);
        filter.updateBnpl({2});
        // Rebuilds the rows at once instead of waiting for the event loop, so the shell has its
        // final content before its width is fixed and it goes on the page.
        shell->rebuildNow();
        shell->setFixedWidth(1240);
        return galleryOnPage(shell, 1240);
    });

const GalleryRegistration
    filterControls(QStringLiteral("filter_shell"), QStringLiteral("Filter buttons and tiles"), [] {
        // The callbacks are empty throughout, since these controls are shown and not used.
        auto *opened = new FilterAnchorButton(QStringLiteral("选择分类"), [] {});
        opened->setOpened(true);
        auto *focused = new FilterAnchorButton(QStringLiteral("全部账户"), [] {});
        // Keyboard focus belongs to one widget in an active window, which a picture with several
        // controls cannot count on, so the focused look is requested directly.
        focused->showFocusedForPreview();
        auto *highlighted = new FilterOptionTile(QStringLiteral("无限制"), FilterOptionTile::Kind::option, [] {});
        highlighted->setHighlighted(true);
        // Both option tiles get the same width, so the highlight is the one difference between
        // them. The quick range tile keeps its natural width.
        highlighted->setFixedWidth(200);
        auto *plain = new FilterOptionTile(QStringLiteral("是"), FilterOptionTile::Kind::option, [] {});
        plain->setFixedWidth(200);
        return galleryRow({{QStringLiteral("closed"), new FilterAnchorButton(QStringLiteral("全部时间"), [] {})},
                           {QStringLiteral("opened"), opened},
                           {QStringLiteral("keyboard focus"), focused},
                           {QStringLiteral("option, highlighted"), highlighted},
                           {QStringLiteral("option"), plain},
                           {QStringLiteral("quick range"),
                            new FilterOptionTile(QStringLiteral("上月"), FilterOptionTile::Kind::quickRange, [] {})}});
    });

} // namespace
