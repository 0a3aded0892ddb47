// The subscription screens over the gallery's database: the list cards
// (renewing, due soon, expired, permanent), the detail sheet of a renewing
// subscription and the editor of a new one.
#include "gallery.h"

#include "common/clock.h"
#include "core/db/app_database.h"
#include "core/db/daos/asset_bean_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "features/functions/subscription/subscription_detail_sheet.h"
#include "features/functions/subscription/subscription_edit_page.h"
#include "features/functions/subscription/subscription_manager_controller.h"
#include "features/functions/subscription/subscription_manager_page.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QVBoxLayout>

namespace {

// The subscriptions, stored once per run.
const QList<AssetBean> &gallerySubscriptions()
{
    // A filled list is the sign that the rows are stored. The three samples all go through this
    // function, so whichever is built first fills it and their order does not matter.
    static QList<AssetBean> rows;
    if (!rows.isEmpty())
        return rows;
    openGalleryDatabase();
    // Removes the rows of type 3 that the table already holds, so the four added below are the
    // only ones a screen can read from it.
    DB::instance().sql().execute(QStringLiteral("DELETE FROM assets WHERE type = 3"));
    // Taken once, so that all dates are counted from the same moment. As they are relative, the
    // cards keep their states on whatever day the gallery runs.
    const QDateTime now = Clock::now();
    const auto add = [&](const QString &name, double price, const QDateTime &start, const QString &extra,
                         const QString &remark = QString()) {
        AssetBean bean;
        bean.type = 3;
        bean.name = name;
        bean.unitPrice = price;
        bean.date = start;
        bean.extra = extra;
        if (!remark.isEmpty())
            bean.remark = remark;
        // The id from the insert is put on the bean before it joins the list, so callers get rows
        // that match the stored ones.
        bean.aid = dbInstance().dao<AssetBeanDao>().insertFn(bean);
        rows.append(bean);
    };
    // Has to stay the first row: the detail sample takes first() and expects the renewing
    // subscription, the only one with "auto" set.
    add(QStringLiteral("Video+"), 25, now.addMonths(-5),
        QStringLiteral(R"({"type":0,"recycle":3,"auto":true,"category":"游戏&娱乐"})"), QStringLiteral("家庭共享"));
    // Due soon: the end date lies three days ahead. It is written into the JSON as a bare number
    // of milliseconds since the epoch, as is that of the next row, which ended nine days ago.
    add(QStringLiteral("Notes"), 98, now.addMonths(-2),
        QStringLiteral(R"({"type":0,"recycle":0,"endDate":%1,"category":"生产力"})")
            .arg(now.addDays(3).toMSecsSinceEpoch()));
    add(QStringLiteral("Cloud"), 6, now.addYears(-1),
        QStringLiteral(R"({"type":0,"recycle":0,"endDate":%1,"category":"工具"})")
            .arg(now.addDays(-9).toMSecsSinceEpoch()));
    // The permanent one has type 1 and no end date at all.
    add(QStringLiteral("Editor"), 399, now.addYears(-1), QStringLiteral(R"({"type":1,"category":"生产力"})"));
    return rows;
}

// Adding the content to the layout makes it a child of the frame, so the caller holds only the
// frame. The content is stretched to the frame's fixed size.
QWidget *settledSubscriptionView(QWidget *content, int width, int height)
{
    auto *frame = new QWidget;
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(content);
    frame->setFixedSize(width, height);
    // The full 400 ms are spent even if the view is ready sooner, as there is no condition to
    // test. The limit of 20 ms on each pass keeps a steady flow of events from running far past
    // the deadline.
    QDeadlineTimer deadline(400);
    while (!deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return frame;
}

const GalleryRegistration cardSample(QStringLiteral("subscriptions"),
                                     QStringLiteral("Cards: renewing, due soon, expired, permanent"), [] {
                                         auto *box = new QWidget;
                                         auto *column = new QVBoxLayout(box);
                                         column->setContentsMargins(0, 0, 0, 0);
                                         column->setSpacing(8);
                                         for (const AssetBean &row : gallerySubscriptions())
                                             column->addWidget(SubscriptionCards::card(row, Clock::now()));
                                         return settledSubscriptionView(galleryOnPage(box, 380, 8), 380, 340);
                                     });
const GalleryRegistration detailSample(QStringLiteral("subscriptions"), QStringLiteral("Detail sheet, renewing"), [] {
    return settledSubscriptionView(new SubscriptionDetailSheet(gallerySubscriptions().first(), true, {}), 420, 560);
});
const GalleryRegistration editorSample(QStringLiteral("subscriptions"), QStringLiteral("Editor, new"), [] {
    // Called for its effect only: the list is not used, but the database has to be open and filled
    // before the editor is made.
    gallerySubscriptions();
    return settledSubscriptionView(new SubscriptionEditPage(std::nullopt, true, {}), 420, 820);
});

} // namespace
