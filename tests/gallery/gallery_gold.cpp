// The gold screens over the gallery's database: the list with a holding
// partly sold and a received gift, the detail sheet of the sold one, and
// the editor of a new holding.
#include "gallery.h"

#include "common/clock.h"
#include "core/db/app_database.h"
#include "core/db/beans/asset_extra.h"
#include "core/db/daos/asset_bean_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/cash_manager.h"
#include "core/managers/gold_holdings.h"
#include "features/functions/gold/gold_edit_page.h"
#include "features/functions/gold/gold_manager_page.h"
#include "features/functions/gold/gold_sheets.h"
#include "widgets/number_animation.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QVBoxLayout>

namespace {

AssetBean galleryGoldHolding(const QString &name, double grams, double cost)
{
    AssetBean gold;
    gold.type = 1;
    gold.name = name;
    gold.quantity = grams;
    gold.totalCost = cost;
    gold.unitPrice = grams > 0 ? cost / grams : 0;
    gold.date = Clock::now().addMonths(-7);
    gold.bid = 1;
    gold.remark = QStringLiteral("生日礼物");
    return gold;
}

// A bracelet with a sale and a gift from a grandmother, stored once per run.
const AssetBean &galleryGold()
{
    static std::optional<AssetBean> bracelet;
    if (bracelet)
        return *bracelet;
    openGalleryDatabase();
    DB::instance().sql().execute(QStringLiteral("DELETE FROM assets WHERE type = 1"));
    CashManager::instance().goldPrice().set(612.5);
    AssetBean sold = galleryGoldHolding(QStringLiteral("手镯"), 20, 9000);
    GoldTransaction sale;
    sale.id = QStringLiteral("gal001");
    sale.type = 1;
    sale.quantity = 4;
    sale.amount = 2300;
    sale.date = Clock::now().addMonths(-2);
    sold = GoldHoldings::withTransaction(sold, sale);
    sold.aid = dbInstance().dao<AssetBeanDao>().insertFn(sold);
    AssetBean gift = galleryGoldHolding(QStringLiteral("金条"), 5, 0);
    GoldExtra extra;
    extra.setMode(2);
    extra.setGiver(QStringLiteral("外婆"));
    gift.setExtraInfo(extra);
    dbInstance().dao<AssetBeanDao>().insertFn(gift);
    bracelet = sold;
    return *bracelet;
}

QWidget *settledGoldView(QWidget *content, int width, int height)
{
    auto *frame = new QWidget;
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(content);
    frame->setFixedSize(width, height);
    QDeadlineTimer deadline(700);
    while (!deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return frame;
}

const GalleryRegistration goldPages(QStringLiteral("gold"), QStringLiteral("Gold list and detail sheet"), [] {
    const AssetBean sold = galleryGold();
    // The list registers the controller the sheet works through.
    QWidget *list = settledGoldView(new GoldManagerPage(), 420, 640);
    // The total weight counts up once shown; the picture holds its end.
    for (NumberAnimation *count : list->findChildren<NumberAnimation *>())
        count->showFrameForPreview(1);
    return galleryOnPage(galleryRow({
        {QStringLiteral("list"), list},
        {QStringLiteral("detail sheet, part sold"), settledGoldView(new GoldDetailSheet(sold, 1, {}), 420, 760)},
    }));
});

const GalleryRegistration goldEditor(QStringLiteral("gold"), QStringLiteral("Gold editor, new"), [] {
    galleryGold();
    return settledGoldView(new GoldEditPage(std::nullopt, 1, true, {}), 420, 760);
});

} // namespace
