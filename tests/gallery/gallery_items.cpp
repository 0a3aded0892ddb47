// The item screens: the item lists' cards and viewer, the type dialog, the
// sheets that rename and pick storage locations and values, the validity
// period dialog and the custom field sheet, as they open over a page.
#include "gallery.h"

#include "features/functions/item/asset_column_values_manage_dialog.h"
#include "features/functions/item/asset_location_manage_dialog.h"
#include "features/functions/item/asset_custom_field_sheet.h"
#include "features/functions/item/asset_location_sheet.h"
#include "features/functions/item/item_manager_page.h"
#include "features/functions/item/items_viewer.h"
#include "features/functions/item/validity_period_dialog.h"

#include <QDateTime>
#include <QLineEdit>

namespace {

// Each registration object here hands a sheet name, a title and a builder to the gallery during
// startup, before main runs, while the builder itself runs only when its sheet is drawn. The
// builders fill real dialogs with fixed sample data, pin their widths with galleryFixedWidth,
// caption them side by side through galleryRow and lay the row on a page with galleryOnPage. A
// sheet is built anew for the light and the dark theme, so a builder has to make fresh widgets on
// each call. The item lists take one more path: beans dated relative to now, then a viewer that
// receives them.
const QStringList kLocations {QStringLiteral("主卧/衣柜/上层"), QStringLiteral("主卧/衣柜/下层"),
                              QStringLiteral("主卧/床头柜"), QStringLiteral("厨房/吊柜"),
                              QStringLiteral("一个名字非常非常长的储物间/第二排架子上靠墙的那个纸箱"), QStringLiteral("阳台")};

// Three starting points for one sheet: a level to open on, no level (nullopt) and an empty list.
// The last argument is true for the two that only pick.
const GalleryRegistration locationSheetSample(QStringLiteral("items"), QStringLiteral("Location chooser"), [] {
    return galleryOnPage(galleryRow({
        {QStringLiteral("opened on the item's level"),
         galleryFixedWidth(new AssetLocationSheet(kLocations, QStringLiteral("主卧/衣柜/上层"), false), 400)},
        {QStringLiteral("top level, pick only"),
         galleryFixedWidth(new AssetLocationSheet(kLocations, std::nullopt, true), 400)},
        {QStringLiteral("no locations"), galleryFixedWidth(new AssetLocationSheet({}, std::nullopt, true), 400)},
    }));
});

// The based dialog is made ahead of the row because its field must be filled before it goes into
// the list. The typed text holds only the part after the base, and the base already ends in its
// slash.
const GalleryRegistration customLocationSample(QStringLiteral("items"), QStringLiteral("Custom location"), [] {
    auto *based = new CustomLocationDialog(QStringLiteral("主卧/衣柜/"));
    based->field()->setText(QStringLiteral("抽屉/左"));
    return galleryOnPage(galleryRow({
        {QStringLiteral("typed below a base"), galleryFixedWidth(based, 400)},
        {QStringLiteral("no base"), galleryFixedWidth(new CustomLocationDialog(QString()), 400)},
    }));
});

// The filled and the empty list stand side by side at the same 420 pixels, so a change to one
// layout can be compared with the other.
const GalleryRegistration locationManageSample(QStringLiteral("items"), QStringLiteral("Location manager"), [] {
    auto *plain = new AssetLocationManageDialog(kLocations, 700);
    return galleryOnPage(galleryRow({
        {QStringLiteral("top level"), galleryFixedWidth(plain, 420)},
        {QStringLiteral("no locations"), galleryFixedWidth(new AssetLocationManageDialog({}, 700), 420)},
    }));
});

// The same dialog for two columns; the enum value names the column and the text beside it the
// heading. The last channel is overlong on purpose, to show how a row copes with a name wider than
// the dialog.
const GalleryRegistration valueRenameSample(QStringLiteral("items"), QStringLiteral("Value renamer"), [] {
    const QStringList values {QStringLiteral("京东"), QStringLiteral("超市"), QStringLiteral("淘宝"),
                              QStringLiteral("一家名字特别特别长的街角小店，门口有棵大树")};
    return galleryOnPage(galleryRow({
        {QStringLiteral("channels"),
         galleryFixedWidth(new AssetColumnValuesManageDialog(OptionRenameColumn::channel, QStringLiteral("购买渠道"),
                                                             values),
                           420)},
        {QStringLiteral("categories"),
         galleryFixedWidth(new AssetColumnValuesManageDialog(OptionRenameColumn::subcategory, QStringLiteral("分类"),
                                                             {QStringLiteral("清洁"), QStringLiteral("零食")}),
                           420)},
    }));
});

// Dates are counted from the present moment, so the remaining and elapsed days in the pictures
// stay the same whenever the gallery runs. With 3 and 2 the item was bought three days ago and
// expires in two days; a negative expiry such as -2 gives an item that ran out two days ago.
AssetBean gallerySampleItem(qint64 aid, qint64 type, const QString &name, double cost, int boughtDaysAgo,
                            std::optional<int> expiresInDays, const QString &extra, std::optional<qint64> del = {})
{
    const QDateTime now = QDateTime::currentDateTime();
    AssetBean item;
    item.aid = aid;
    item.type = type;
    item.name = name;
    item.totalCost = cost;
    item.quantity = 2;
    item.date = now.addDays(-boughtDaysAgo);
    // The expiry travels in updateTime, whatever the name suggests. Without a number of days the
    // field keeps the value a new bean starts with, which is how an item that does not expire is
    // made.
    if (expiresInDays)
        item.updateTime = now.addDays(*expiresInDays);
    // JSON text, passed on as it stands; the keys differ from item to item.
    item.extra = extra;
    item.del = del;
    return item;
}

// The order matters to the callers: mid(1, 1) picks the headphones for the archived list and
// mid(0, 3) the first three for the dialog. Add new items at the end, or those pictures change.
QList<AssetBean> gallerySampleItems()
{
    // The marker takes a time in milliseconds since the epoch, one day back. The coupon that gets
    // this text therefore has a usedEndDate in the past although its own expiry is 30 days ahead,
    // unlike the coupon that simply expired.
    const QString used = QStringLiteral(R"({"usedEndDate":%1,"custom_fields":{"使用条件":"新人专享"}})")
                             .arg(QDateTime::currentDateTime().addDays(-1).toMSecsSinceEpoch());
    // The headphones were bought 200 days ago against a target_days of 365, so they stand 165 days
    // short of it. Three items share type 5 to show a coupon that is valid, one with a usedEndDate
    // and one that expired. The novel has no expiry and a name that needs two lines.
    return {
        gallerySampleItem(1, 7, QStringLiteral("全脂牛奶"), 12.5, 3, 2, R"({"quick_use_mode":1,"quick_use_step":1})"),
        gallerySampleItem(2, 2, QStringLiteral("降噪耳机"), 1299, 200, 200, R"({"target_mode":2,"target_days":365})"),
        gallerySampleItem(3, 5, QStringLiteral("满减券"), 20, 5, 3,
                          R"({"custom_fields":{"使用条件":"99.50元","使用规则":"仅限线上商城使用"}})"),
        gallerySampleItem(4, 5, QStringLiteral("咖啡券"), 8, 5, 30, used),
        gallerySampleItem(5, 5, QStringLiteral("过期券"), 5, 40, -2, R"({})"),
        gallerySampleItem(6, 8, QStringLiteral("一本名字很长很长的小说，需要两行才能放得下的那种"), 59, 30, std::nullopt,
                          R"({"avg_mode":0})"),
    };
}

// View type 1 gives the list and 2 the grid, as the captions of the samples have it. The items are
// taken by value, so each viewer has its own and the caller may pass a temporary.
QWidget *gallerySampleViewer(int viewType, bool archived, QList<AssetBean> items, bool isDialog = false)
{
    ItemsViewerOptions options;
    options.isDialog = isDialog;
    options.assets = std::move(items);
    options.viewType = viewType;
    options.isArchived = archived;
    // The opposite of isArchived: an ordinary list is told that archived items exist, the archived
    // list is not.
    options.hasArchived = !archived;
    // A callback that does nothing, since a picture needs no page for adding items.
    options.onAddTap = [](QWidget *) {};
    // The options are moved from here on, so nothing below may read them.
    auto *viewer = new ItemsViewer(std::move(options));
    // galleryFixedWidth pins only the width, so the least height has to be set here. It also keeps
    // a viewer without items from shrinking below 640 pixels.
    viewer->setMinimumHeight(640);
    return viewer;
}

// The four cases vary view type, archived flag and dialog flag over the same data. The archived
// list gets just one item and the dialog three; both are cut from the full list by position.
const GalleryRegistration itemListSample(QStringLiteral("items"), QStringLiteral("Item lists"), [] {
    return galleryOnPage(galleryRow({
        {QStringLiteral("list: rows, a target bar and coupons"),
         galleryFixedWidth(gallerySampleViewer(1, false, gallerySampleItems()), 420)},
        {QStringLiteral("grid"), galleryFixedWidth(gallerySampleViewer(2, false, gallerySampleItems()), 420)},
        {QStringLiteral("archived, the grey header"),
         galleryFixedWidth(gallerySampleViewer(1, true, gallerySampleItems().mid(1, 1)), 420)},
        {QStringLiteral("grid in a dialog"),
         galleryFixedWidth(gallerySampleViewer(2, false, gallerySampleItems().mid(0, 3), true), 420)},
    }));
});

// Both viewers get an empty list and differ only in the archived flag, so the two empty messages
// can be compared.
const GalleryRegistration itemEmptySample(QStringLiteral("items"), QStringLiteral("Item lists, empty"), [] {
    return galleryOnPage(galleryRow({
        {QStringLiteral("a group without items"), galleryFixedWidth(gallerySampleViewer(1, false, {}), 420)},
        {QStringLiteral("no archived items"), galleryFixedWidth(gallerySampleViewer(1, true, {}), 420)},
    }));
});

const GalleryRegistration itemTypeDialogSample(QStringLiteral("items"), QStringLiteral("Item type dialog"), [] {
    // The first entry has an empty first text and only its second one is filled, while the other
    // entries repeat the same word in both. The numbers are fixed here and do not follow
    // gallerySampleItems.
    const QList<ManagedItemGroup> groups {{QString(), QStringLiteral("全部"), 0},
                                          {QStringLiteral("食品"), QStringLiteral("食品"), 7},
                                          {QStringLiteral("数码家电"), QStringLiteral("数码家电"), 2},
                                          {QStringLiteral("收藏"), QStringLiteral("收藏"), 4}};
    // A single dialog, so it goes on the page without galleryRow and has no caption of its own.
    return galleryOnPage(galleryFixedWidth(new ItemGroupManageDialog(groups, 800), 400));
});

} // namespace

namespace {

// The three cases differ in what the dialog is given at the start: a start date with a period, a
// period without a start date, and an empty value. The period is written as two numbers with a
// comma, and in the first two cases the same text is passed again as the second argument.
const GalleryRegistration validitySample(QStringLiteral("items"), QStringLiteral("Validity period"), [] {
    // A fixed date instead of today, so this picture does not change from day to day as dates
    // counted from now would make it.
    const QDateTime start(QDate(2026, 3, 1), QTime(0, 0));
    return galleryOnPage(galleryRow({
        {QStringLiteral("relative, 1 year"),
         galleryFixedWidth(new ValidityPeriodDialog({start, std::nullopt, QStringLiteral("3,1")}, QStringLiteral("3,1"),
                                                    QStringLiteral("保修日期"), QStringLiteral("保修期")),
                           350)},
        {QStringLiteral("relative, no start"),
         galleryFixedWidth(new ValidityPeriodDialog({std::nullopt, std::nullopt, QStringLiteral("2,3")},
                                                    QStringLiteral("2,3"), QStringLiteral("有效日期"),
                                                    QStringLiteral("有效期")),
                           350)},
        {QStringLiteral("specific date"),
         galleryFixedWidth(new ValidityPeriodDialog({}, QStringLiteral("2,1"), QStringLiteral("有效日期"),
                                                    QStringLiteral("有效期")),
                           350)},
    }));
});

// One sheet class serves both uses, and the two cases differ only in the name and value passed in:
// none for a new attribute, both for an existing one.
const GalleryRegistration customFieldSample(QStringLiteral("items"), QStringLiteral("Custom field"), [] {
    return galleryOnPage(galleryRow({
        {QStringLiteral("new attribute"), galleryFixedWidth(new AssetCustomFieldSheet(QString(), QString()), 400)},
        {QStringLiteral("editing one"),
         galleryFixedWidth(new AssetCustomFieldSheet(QStringLiteral("颜色"), QStringLiteral("深空灰")), 400)},
    }));
});

} // namespace
