// The shopping entries: cards to do, with a price and done, and the four
// quadrants over a list of the gallery's database.
#include "gallery.h"

#include "core/db/app_database.h"
#include "core/db/daos/shopping_bean_dao.h"
#include "core/db/db.h"
#include "core/managers/common_group_manager.h"
#include "features/functions/shopping/shopping_entry_list.h"
#include "features/functions/shopping/shopping_viewer.h"

#include <QVBoxLayout>

namespace {

// Quantity and unit come only with a price: the entry priced 12.5 gets 2 个, while the unpriced
// ones leave both at their defaults. State is likewise touched only for a done entry.
ShoppingBean galleryShoppingEntry(const QString &name, std::optional<double> price, std::optional<qint64> high,
                                  bool done)
{
    ShoppingBean entry;
    entry.sid = 1;
    entry.name = name;
    entry.price = price;
    if (price) {
        entry.quantity = 2;
        entry.unit = QStringLiteral("个");
    }
    entry.high = high;
    if (done)
        entry.state = 1;
    return entry;
}

// The page is 20 wider than the card in both forms, 340 over 320 and 200 over 180, which is the 10
// passed to galleryOnPage on either side.
QWidget *galleryShoppingCard(const ShoppingBean &entry, bool compact)
{
    auto *card = new ShoppingEntryListView(compact);
    card->entryModel()->setEntries({entry});
    // The height is asked for with the same compact flag as the view was made with, so the list is
    // exactly one card tall for its single entry.
    card->setFixedSize(compact ? 180 : 320, ShoppingEntryDelegate::cardHeight(compact));
    return galleryOnPage(card, compact ? 200 : 340, 10);
}

const GalleryRegistration shoppingCards(QStringLiteral("shopping"), QStringLiteral("ShoppingEntryCard"), [] {
    openGalleryDatabase();
    return galleryRow({
        {QStringLiteral("to do"), galleryShoppingCard(galleryShoppingEntry(QStringLiteral("洗衣液"), std::nullopt, 3, false), false)},
        {QStringLiteral("priced"), galleryShoppingCard(galleryShoppingEntry(QStringLiteral("牛奶"), 12.5, 1, false), false)},
        {QStringLiteral("done"), galleryShoppingCard(galleryShoppingEntry(QStringLiteral("苹果"), std::nullopt, 2, true), false)},
        {QStringLiteral("quadrant row"), galleryShoppingCard(galleryShoppingEntry(QStringLiteral("面包"), std::nullopt, 0, false), true)},
    });
});

const GalleryRegistration shoppingQuadrants(QStringLiteral("shopping"), QStringLiteral("ShoppingViewer quadrants"), [] {
    openGalleryDatabase();
    // Kept between calls, so that building this sample again reuses the stored group and does not
    // add a second one with four more entries.
    static std::optional<qint64> list;
    if (!list) {
        CommonGroupBean group;
        group.type = 3;
        group.name = QStringLiteral("Gallery");
        // The id comes from the group that updateGroup returns, not from the local bean. The
        // entries below carry it, so the group is stored before them.
        list = CommonGroupManager::instance().updateGroup(group).cmgid;
        const char *names[] = {"洗衣液", "面包", "鸡蛋", "牛奶"};
        for (int index = 0; index < 4; ++index) {
            ShoppingBean entry;
            entry.name = QString::fromUtf8(names[index]);
            entry.cmgid = list;
            // Counts down from 3 to 0, so each of the four values gets one entry: 洗衣液 has 3 and 牛奶
            // has 0.
            entry.high = 3 - index;
            dbInstance().dao<ShoppingBeanDao>().insertFn(entry);
        }
    }
    // A fresh bean with just the type and the id, because the group made above exists only on the
    // call that stored it.
    CommonGroupBean shown;
    shown.type = 3;
    shown.cmgid = list;
    auto *viewer = new ShoppingViewer(ShoppingGroup(shown), nullptr, 1, 2);
    viewer->setFixedSize(420, 520);
    // Delivers the events queued while the viewer was made, after its size is fixed and before it
    // is placed on the page.
    QCoreApplication::processEvents();
    return galleryOnPage(viewer, 440, 10);
});

} // namespace
