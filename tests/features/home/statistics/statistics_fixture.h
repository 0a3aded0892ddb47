/*
 * Fills the manager singletons with a few named entries and builds five bills whose ids point at
 * them, so a table can turn ids into names without a database. The two halves are tied together
 * only by literal ids: type 2, account 5, member 7 or group 20 mean the same thing in
 * installCaches() and in bills(), and a change to one needs the other changed too. A test installs
 * the caches before anything looks up a name for these bills. The screenshot helper stands apart
 * and does nothing unless its environment variable is set.
 */
#pragma once

#include "core/db/beans/bill_bean.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/member_manager.h"
#include "core/managers/tag_manager.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QWidget>

// A small book of bills covering every column of the statistics table, with
// the caches of types, accounts, members and groups they refer to.
namespace StatisticsFixture {

// Id and colour are optional so that a tag without a colour can be built too, as tag 2 is.
inline TagBean tag(std::optional<qint64> tagId, const QString &name, std::optional<QColor> color = std::nullopt)
{
    TagBean made(name);
    made.tagId = tagId;
    made.color = color;
    return made;
}

// Replaces what the singletons hold, and the entries stay after the call until something sets them
// again.
inline void installCaches()
{
    BillTypeBean food;
    food.tid = 1;
    food.name = QStringLiteral("餐饮");
    BillTypeBean lunch;
    lunch.tid = 2;
    // Makes type 2 a child of type 1, so the bills that use it have a type with a parent.
    lunch.fatherTid = 1;
    lunch.name = QStringLiteral("午餐");
    BillTypeBean salary;
    salary.tid = 3;
    salary.name = QStringLiteral("工资");
    BillTypeManager::instance().setTypesForTest({food, lunch, salary});

    CashBean wallet;
    wallet.cid = 5;
    wallet.name = QStringLiteral("现金钱包");
    CashBean bank;
    bank.cid = 6;
    bank.name = QStringLiteral("招商银行储蓄卡尾号8899");
    CashManager::instance().setCashes({wallet, bank});

    MemberBean me;
    me.mid = 7;
    me.name = QStringLiteral("Alice");
    MemberBean dad;
    dad.mid = 8;
    dad.name = QStringLiteral("爸爸");
    MemberManager::instance().setMembers({me, dad});

    // bills() builds these three tags again by hand; ids, names and colours have to match there.
    TagManager::instance().setTags({tag(1, QStringLiteral("出差"), QColor(0xFF2196F3)), tag(2, QStringLiteral("团队")),
                                    tag(3, QStringLiteral("分期"), QColor(0xFFFF5051))});

    // The three groups share one list and one id space and differ by type. The lunch bill refers
    // to them from three separate fields: contact 20, reimburseGroup 21 and merchantId 22.
    CommonGroupBean contact;
    contact.cmgid = 20;
    contact.type = 2;
    contact.name = QStringLiteral("Bob");
    CommonGroupBean project;
    project.cmgid = 21;
    project.type = 1;
    project.name = QStringLiteral("出差报销");
    CommonGroupBean merchant;
    merchant.cmgid = 22;
    merchant.type = 4;
    merchant.name = QStringLiteral("Taxi Company");
    CommonGroupManager::instance().setGroups({contact, project, merchant});

    BillBookBean book;
    book.bid = 1;
    book.name = QStringLiteral("日常账本");
    BookManager::instance().setBookListForTest({book});
}

inline BillBean bill(qint64 rid, int income, double amount, const QDateTime &time)
{
    BillBean made;
    made.rid = rid;
    made.bid = 1;
    made.income = income;
    made.amount = amount;
    made.billTime = time;
    // Income gets type 3; every other kind, transfers and loans included, falls to type 2.
    made.tid = income == BillKind::income ? 3 : 2;
    return made;
}

// Rids 1 to 5, one day apart from 5 to 9 March 2024 at 14:07, so ordering by time and by rid
// agree. The list is built anew on each call, so a test may change its copy freely.
inline QList<BillBean> bills()
{
    const QDateTime base(QDate(2024, 3, 5), QTime(14, 7));
    BillBean lunch = bill(1, BillKind::expense, 12.5, base);
    lunch.cid = 5;
    lunch.remark = QStringLiteral("Taxi home after lunch with the team\nsecond line");
    // The same tags are held twice, as an id string and as beans; both forms must name the same
    // ids.
    lunch.tags = QStringLiteral("1,2");
    lunch.tagList = QList<TagBean> {tag(1, QStringLiteral("出差"), QColor(0xFF2196F3)), tag(2, QStringLiteral("团队"))};
    BillMembers members;
    BillMember alice;
    alice.mid = 7;
    alice.amount = 12.5;
    members.members = {alice};
    lunch.members = members;
    // The payer is an id kept as text, here member 8, while the member share above uses the number
    // 7.
    lunch.payer = QStringLiteral("8");
    lunch.contact = 20;
    lunch.reimburseGroup = 21;
    lunch.merchantId = 22;
    lunch.discount = 2;

    BillBean salary = bill(2, BillKind::income, 8800, base.addDays(1));
    salary.cid = 6;
    salary.remark = QStringLiteral("March salary");

    BillBean transfer = bill(3, BillKind::transfer, 300, base.addDays(2));
    transfer.cid = 5;
    transfer.toCid = 6;

    BillBean gone = bill(4, BillKind::expense, 46, base.addDays(3));
    // Account 99 is not among the installed ones, which gives the table a bill whose account
    // cannot be looked up.
    gone.cid = 99;
    gone.insPeriod = QList<int> {3, 12};
    gone.tags = QStringLiteral("3");
    gone.tagList = QList<TagBean> {tag(3, QStringLiteral("分期"), QColor(0xFFFF5051))};

    BillBean loan = bill(5, BillKind::loan, 1000, base.addDays(4));
    loan.remark = QStringLiteral("借给朋友 taxi 钱");

    return {lunch, salary, transfer, gone, loan};
}

// Writes the widget's picture where a person can look at it, when asked to
// through PIMO_SCREENSHOT_DIR.
inline void saveScreenshot(QWidget &widget, const QString &name)
{
    // An unset or empty variable means no pictures. The folder must already exist, since saving an
    // image does not create it.
    const QString folder = qEnvironmentVariable("PIMO_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    // Wide tables in pieces a viewer shows at full size.
    constexpr int piece = 1400;
    // A widget 3000 wide gives three files: 0 to 1400, 1400 to 2800, and a last one of the
    // remaining 200, with the suffixes _1, _2 and _3.
    for (int left = 0, part = 1; left < widget.width(); left += piece, ++part) {
        const QRect area(left, 0, std::min(piece, widget.width() - left), widget.height());
        widget.grab(area).save(folder + QLatin1Char('/') + name + QLatin1Char('_') + QString::number(part)
                               + QStringLiteral(".png"));
    }
}

} // namespace StatisticsFixture
