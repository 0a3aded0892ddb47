// The item screens over the gallery's database: the editor of a new item of
// three kinds and of a stored one, the stock-log sheet with and without a
// transaction, the use-record sheet and the detail page on each of its tabs
// and archived.
#include "gallery.h"

#include "common/clock.h"
#include "core/db/app_database.h"
#include "core/db/beans/asset_extra.h"
#include "core/db/daos/asset_bean_dao.h"
#include "core/db/daos/asset_log_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "features/functions/item/asset_log_sheet.h"
#include "features/functions/item/item_detail_controller.h"
#include "features/functions/item/item_detail_page.h"
#include "features/functions/item/item_edit_controller.h"
#include "features/functions/item/item_edit_page.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QVBoxLayout>

namespace {

// A pair of headphones with a stock log, a use and custom fields, stored once
// per run; `archived` gives a second, archived copy.
AssetBean galleryStoredItem(bool archived)
{
    // One slot for the live item and one for the archived copy, filled independently when first
    // asked for.
    static std::optional<AssetBean> rows[2];
    std::optional<AssetBean> &row = rows[archived ? 1 : 0];
    if (row)
        return *row;
    openGalleryDatabase();
    // The dates are counted from the present, so the item is four months old on whatever day the
    // gallery runs.
    const QDateTime now = Clock::now();
    AssetBean item;
    item.type = 2;
    item.name = archived ? QStringLiteral("旧耳机") : QStringLiteral("降噪耳机");
    item.quantity = 1;
    item.totalCost = 1299;
    item.date = now.addMonths(-4);
    item.createTime = item.date;
    // Eight months ahead, which with the date four months back puts the two a year apart.
    item.updateTime = now.addMonths(8);
    item.channel = QStringLiteral("京东");
    item.location = QStringLiteral("书房/抽屉");
    item.remark = QStringLiteral("出差常用");
    if (archived)
        item.del = 1;
    AssetExtra values;
    values.setPeriod(QStringLiteral("3,1"));
    values.setAvgMode(2);
    values.setQuickUseMode(0);
    values.setCustomFields({{"品牌", "声悦"}, {"颜色", "黑"}});
    item.setExtraInfo(values);
    // The item goes in before its logs, as they refer to it by the id this insert returns.
    item.aid = dbInstance().dao<AssetBeanDao>().insertFn(item);
    AssetLog repair;
    repair.aid = *item.aid;
    repair.type = 1;
    repair.reason = QStringLiteral("维修");
    repair.amount = 120;
    repair.cost = true;
    repair.date = now.addMonths(-1);
    repair.remark = QStringLiteral("换了耳垫");
    dbInstance().dao<AssetLogDao>().insertFn(repair);
    // Three uses of one piece, 5, 10 and 15 days ago.
    for (int day = 1; day <= 3; ++day) {
        AssetLog use;
        use.aid = *item.aid;
        use.type = 2;
        use.quantity = 1.0;
        use.date = now.addDays(-day * 5);
        dbInstance().dao<AssetLogDao>().insertFn(use);
    }
    // Runs after the logs are stored. The row is then read back from the table, not taken from
    // `item`, so it carries whatever this update wrote.
    ItemDetailController::updateAsset(item);
    row = dbInstance().dao<AssetBeanDao>().assetOf(*item.aid);
    // If the read finds nothing, the caller still gets the local bean with its id, but the slot
    // stays empty and the next call inserts the item again.
    return row ? *row : item;
}

// Puts the content into a frame of the given size without margins, then runs the event loop for
// 400 ms so that pending queries and layouts finish. The size is set first, so that the content
// settles at it. The frame takes ownership of the content through its layout.
QWidget *settledItemView(QWidget *content, int width, int height)
{
    auto *frame = new QWidget;
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(content);
    frame->setFixedSize(width, height);
    QDeadlineTimer deadline(400);
    while (!deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return frame;
}

// The item is new and is not inserted here, so opening these editors adds no rows. The type
// decides the kind: the callers pass 7 for food, 2 for digital and 5 for a coupon.
QWidget *galleryNewItemEditor(qint64 type)
{
    openGalleryDatabase();
    return new ItemEditPage(ItemEditController::newItem(type, std::nullopt), {}, true, {});
}

const GalleryRegistration newEditors(QStringLiteral("item screens"), QStringLiteral("Item editor, new"), [] {
    return galleryOnPage(galleryRow({
        {QStringLiteral("food"), settledItemView(galleryNewItemEditor(7), 420, 900)},
        {QStringLiteral("digital"), settledItemView(galleryNewItemEditor(2), 420, 900)},
        {QStringLiteral("coupon"), settledItemView(galleryNewItemEditor(5), 420, 900)},
    }));
});

const GalleryRegistration storedEditor(QStringLiteral("item screens"), QStringLiteral("Item editor, stored"), [] {
    return settledItemView(new ItemEditPage(galleryStoredItem(false).copy(), {}, true, {}), 420, 1000);
});

const GalleryRegistration logSheets(QStringLiteral("item screens"), QStringLiteral("Stock log and use sheets"), [] {
    const AssetBean item = galleryStoredItem(false);
    // Neither this log nor the gift is stored; they just fill the sheets. The quantity of -1 marks
    // one piece leaving the stock.
    AssetLog sale;
    sale.aid = item.aid.value_or(0);
    sale.type = 1;
    sale.reason = QStringLiteral("卖出");
    sale.quantity = -1.0;
    sale.billIncome = 1;
    // Copied once the sale is filled in, so item, type and quantity carry over. Clearing
    // billIncome is what turns the sheet into the plain one without a transaction.
    AssetLog gift = sale;
    gift.billIncome.reset();
    gift.reason = QStringLiteral("赠送");
    return galleryOnPage(galleryRow({
        {QStringLiteral("with a transaction"), settledItemView(new AssetLogSheet(item, sale, {}), 420, 720)},
        {QStringLiteral("plain"), settledItemView(new AssetLogSheet(item, gift, {}), 420, 720)},
        {QStringLiteral("use record"), settledItemView(new AssetUseLogSheet(item, std::nullopt), 420, 420)},
    }));
});

QWidget *galleryDetailPage(bool archived, int tab)
{
    auto *page = new ItemDetailPage(galleryStoredItem(archived), true, {});
    // The tab is chosen before settling, so that its content has time to load before the picture
    // is taken.
    page->setTab(tab);
    return settledItemView(page, 420, 820);
}

// The first three pages share one stored item, which is inserted at most once. The archived page
// uses the second slot, with a row and logs of its own.
const GalleryRegistration detailPages(QStringLiteral("item screens"), QStringLiteral("Item detail page"), [] {
    return galleryOnPage(galleryRow({
        {QStringLiteral("logs"), galleryDetailPage(false, 0)},
        {QStringLiteral("uses"), galleryDetailPage(false, 1)},
        {QStringLiteral("other facts"), galleryDetailPage(false, 2)},
        {QStringLiteral("archived"), galleryDetailPage(true, 0)},
    }));
});

} // namespace
