// The account screens: the icon chooser with its sections and its A-Z
// hits, the group form, chooser and target dialog, the account groups page,
// and the account editor for a new, a credit and a shared account.
#include "gallery.h"
#include "gallery_bill_database.h"
#include "gallery_dialog_window.h"

#include "common/clock.h"
#include "core/managers/book_manager.h"
#include "core/controllers/cash_controller.h"
#include "core/managers/cash_manager.h"
#include "features/home/cash/cash_edit_page.h"
#include "features/home/cash/cash_group_dialogs.h"
#include "features/home/cash/cash_group_manager_page.h"
#include "platform/key_value_store.h"
#include "widgets/az_index_list.h"
#include "widgets/sheet/cash_icon_choose_sheet.h"

#include <QApplication>

#include <nlohmann/json.hpp>

namespace {

// Fills the key-value store and the shared managers with sample icons, groups, accounts and a
// book, then opens the account dialogs and pages on top of them for the gallery. Each registered
// lambda prepares its data first and builds its windows afterwards. The store and the managers are
// singletons, so what one sample writes is still there for the next, and each lambda sets up again
// what its own windows rely on. Single accounts are passed straight to the editor, while the
// groups page gets its accounts through CashManager.
void sampleCashCatalogue()
{
    // ordered_json keeps keys in the order of insertion, so each stored object starts with its id.
    // A braced list of pairs that begin with strings becomes a JSON object, and push_back adds it
    // as one array element.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    // This array and the names are read in parallel by index. Both hold ten entries, the same as
    // the loop's bound: index 5 pairs bank with 工商银行 and gets id 6. A new entry has to go into
    // both arrays and raise the bound.
    const char *const groups[] = {"hot", "hot", "net", "net", "net", "bank", "bank", "bank", "bank", "sys"};
    const char *const names[]
        = {"现金", "储蓄卡", "微信", "支付宝", "云闪付", "工商银行", "建设银行", "招商银行", "农业银行", "其他账户"};
    for (int index = 0; index < 10; ++index)
        list.push_back({{"id", index + 1},
                        {"name", names[index]},
                        {"icon", "assets/images/def_cash.png"},
                        {"pinyin", "p"},
                        {"letter", "a"},
                        {"color", 0xFF2196F3},
                        {"group", groups[index]},
                        {"common", false}});
    KeyValueStore::instance().write(QString::fromLatin1(CashIconChooseSheet::kStoreKey), list.dump());
    // The time stored beside the list is the current one in milliseconds since the epoch, so the
    // catalogue counts as written just now. Both entries have to be in the store before the sheet
    // is shown.
    KeyValueStore::instance().write(QString::fromLatin1(CashIconChooseSheet::kRefreshKey), Clock::nowMSecsSinceEpoch());
}

// The rows are already sorted by letter, two under b, two under g and one under z, which gives an
// A-Z list three sections.
QList<CashIconBean> sampleHits()
{
    QList<CashIconBean> hits;
    const struct
    {
        const char *name;
        const char *letter;
    } rows[] = {{"北京银行", "b"}, {"渤海银行", "b"}, {"广发银行", "g"}, {"工商银行", "g"}, {"中国银行", "z"}};
    for (const auto &row : rows) {
        CashIconBean hit;
        // The hits share one id, so only name and letter tell them apart.
        hit.id = 1;
        // The names hold Chinese text and must be decoded as UTF-8; the letters are plain ASCII,
        // for which Latin-1 is enough.
        hit.name = QString::fromUtf8(row.name);
        hit.letter = QString::fromLatin1(row.letter);
        hit.icon = QStringLiteral("assets/images/def_cash.png");
        hits.append(hit);
    }
    return hits;
}

// The ids 11 and 12 are repeated by the dialogs' sample groups, by the ctid of the sample accounts
// and by the key of the expand state. Changing one here means changing it there too.
void sampleGroups()
{
    CashGroupBean bank;
    bank.cgid = 11;
    bank.name = QStringLiteral("银行卡");
    bank.sort = 1;
    CashGroupBean web;
    web.cgid = 12;
    web.name = QStringLiteral("网络账户");
    web.sort = 2;
    CashManager::instance().setCashGroups({bank, web});
}

// Only the id and the name are set; the sort value keeps its default, unlike in the groups given
// to the manager.
CashGroupBean sampleGroup(qint64 cgid, const QString &name)
{
    CashGroupBean group;
    group.cgid = cgid;
    group.name = name;
    return group;
}

// This object is built during static initialisation, when no QApplication exists yet, so the
// catalogue and the windows belong inside the lambda.
const GalleryRegistration iconSheet(QStringLiteral("cash"), QStringLiteral("Account icon sheet"), [] {
    sampleCashCatalogue();
    return galleryRow({{QStringLiteral("sections"),
                        galleryPopupWindowWith([](QWidget *window) { leaveOpen(CashIconChooseSheet::show(window)); },
                                               QSize(460, 640))},
                       {QStringLiteral("hits, the pointer on G"),
                        galleryPopupWindowWith(
                            [](QWidget *window) {
                                leaveOpen(CashIconChooseSheet::show(window));
                                // The result of show goes to leaveOpen, so the sheet has to be
                                // fetched again from the window. When no such sheet is on top, the
                                // lambda returns early and the window stays as show left it.
                                auto *sheet = galleryTopDialogView<CashIconChooseSheet>(window);
                                if (!sheet)
                                    return;
                                // The hits go in before the search state is switched on, so the
                                // search view never starts out empty. The press on G comes last
                                // and needs hits under that letter, here 广发银行 and 工商银行.
                                sheet->searchResults().set(sampleHits());
                                sheet->searching().set(true);
                                sheet->hitList()->showPressedForPreview(QStringLiteral("G"));
                            },
                            QSize(460, 640))}});
});

const GalleryRegistration groupDialogs(QStringLiteral("cash"), QStringLiteral("Account group dialogs"), [] {
    // The database and the groups have to be in place before the first dialog opens.
    prepareGalleryBillDatabase();
    sampleGroups();
    return galleryRow(
        {{QStringLiteral("new group"),
          galleryPopupWindowWith(
              [](QWidget *window) { leaveOpen(showEditGroupDailog(window, std::nullopt, std::nullopt)); },
              QSize(460, 420))},
         {QStringLiteral("chooser, 银行卡 ticked"),
          galleryPopupWindowWith(
              [](QWidget *window) {
                  // The current choice is passed as a separate bean with id 11, the same id that
                  // sampleGroups gives 银行卡 in the manager.
                  leaveOpen(showChooseGroup(window, sampleGroup(11, QStringLiteral("银行卡")), std::nullopt));
              },
              QSize(460, 460))},
         {QStringLiteral("target for 银行卡"),
          galleryPopupWindowWith(
              [](QWidget *window) {
                  // Here the candidates come in as an argument: group 11, which is also the group
                  // being dissolved, and group 12.
                  leaveOpen(showMoveCashGroupForDelete(
                      window, sampleGroup(11, QStringLiteral("银行卡")),
                      {sampleGroup(11, QStringLiteral("银行卡")), sampleGroup(12, QStringLiteral("网络账户"))}));
              },
              QSize(460, 520))}});
});

CashBean sampleCreditCard()
{
    CashBean card;
    card.cid = 901;
    card.name = QStringLiteral("招行信用卡");
    card.isCredit = true;
    // The limit of 20000 less the amount of 18500 leaves the debt of 1500 named in the caption.
    // For a credit account the amount is therefore the credit still available, not the sum owed.
    card.creditLimit = 20000;
    card.amount = 18500;
    card.outDay = 105;
    card.repayDay = 120;
    card.cardNo = QStringLiteral("6225888812345678");
    card.customColor = 0xFFE53935;
    card.reckon = true;
    return card;
}

// A book shared with others, added to the books the gallery has.
BillBookBean sampleSharedBook()
{
    BillBookBean shared;
    shared.bid = 77;
    shared.name = QStringLiteral("家庭共享");
    shared.sBid = QStringLiteral("sb-77");
    shared.assetIcon = QStringLiteral("assets/images/daily.jpg");
    // The list is copied, extended and handed back as a whole. Book 77 is appended only when the
    // manager lacks it, so repeated calls don't add it twice.
    QList<BillBookBean> books = BookManager::instance().books();
    if (!BookManager::instance().contains(77))
        books.append(shared);
    BookManager::instance().setBookListForTest(books);
    return shared;
}

CashBean sampleSharedAccount()
{
    // The book is put into the manager before the account refers to it. Both bid and sBid are
    // taken from the returned bean, so the account can't point at two different books.
    const BillBookBean book = sampleSharedBook();
    CashBean shared;
    shared.cid = 902;
    shared.name = QStringLiteral("家庭备用金");
    shared.bid = book.bid;
    shared.sBid = book.sBid;
    shared.sCid = QStringLiteral("sc-902");
    shared.amount = 3200;
    shared.reckon = true;
    shared.customColor = 0xFF43A047;
    return shared;
}

// The three windows differ only in the account they pass: none for a new one, account 901 with a
// credit limit, and account 902 tied to the shared book. Neither 901 nor 902 is added to
// CashManager here.
const GalleryRegistration cashEditor(QStringLiteral("cash"), QStringLiteral("Account editor"), [] {
    prepareGalleryBillDatabase();
    sampleGroups();
    return galleryRow(
        {{QStringLiteral("new account"),
          galleryPopupWindowWith([](QWidget *window) { leaveOpen(CashEditPage::show(window, std::nullopt)); },
                                 QSize(480, 800))},
         {QStringLiteral("credit card, debt 1500"),
          galleryPopupWindowWith([](QWidget *window) { leaveOpen(CashEditPage::show(window, sampleCreditCard())); },
                                 QSize(480, 800))},
         {QStringLiteral("shared account"),
          galleryPopupWindowWith([](QWidget *window) { leaveOpen(CashEditPage::show(window, sampleSharedAccount())); },
                                 QSize(480, 800))}});
});

// Groups with accounts in memory: 银行卡 expanded with two accounts, one
// more group and the accounts without a group.
void sampleGroupAccounts()
{
    // The groups come first because the rows below refer to them by ctid: two accounts in 11, one
    // in 12, and 现金 with 0, which stands for no group.
    sampleGroups();
    QList<CashBean> cashes;
    const struct
    {
        qint64 cid;
        const char *name;
        qint64 ctid;
        double amount;
    } rows[] = {{1, "工商银行", 11, 5200}, {2, "招商银行", 11, 830.5}, {3, "微信", 12, 126}, {4, "现金", 0, 300}};
    for (const auto &row : rows) {
        CashBean cash;
        cash.cid = row.cid;
        cash.name = QString::fromUtf8(row.name);
        cash.ctid = row.ctid;
        cash.amount = row.amount;
        // The account's id doubles as its sort value, so sorting keeps the order of the table.
        cash.sort = row.cid;
        cash.reckon = true;
        cashes.append(cash);
    }
    CashManager::instance().setCashes(cashes);
}

QWidget *sampleGroupPage(bool expanded)
{
    // Each call makes its own state map, so the collapsed and the expanded page don't influence
    // each other. The entry for group 11 is written before the page is created, which lets the
    // page start in that state.
    auto states = std::make_shared<CashGroupExpandStates>();
    (*states)[11] = expanded;
    auto *page = new CashGroupManagerPage(states, std::make_shared<CashController>(), true);
    page->setFixedSize(400, 640);
    return page;
}

const GalleryRegistration groupPage(QStringLiteral("cash"), QStringLiteral("Account groups page"), [] {
    prepareGalleryBillDatabase();
    // Both pages are built from this one set of groups and accounts; only the flag for group 11
    // differs between them.
    sampleGroupAccounts();
    return galleryRow({{QStringLiteral("collapsed"), galleryOnPage(sampleGroupPage(false), 420, 10)},
                       {QStringLiteral("银行卡 expanded"), galleryOnPage(sampleGroupPage(true), 420, 10)}});
});

} // namespace
