// The item screens that rename and pick storage locations and values, the
// validity period dialog and the custom field sheet, as they open over a page.
#include "gallery.h"

#include "features/functions/item/asset_column_values_manage_dialog.h"
#include "features/functions/item/asset_location_manage_dialog.h"
#include "features/functions/item/asset_custom_field_sheet.h"
#include "features/functions/item/asset_location_sheet.h"
#include "features/functions/item/validity_period_dialog.h"

#include <QLineEdit>

namespace {

const QStringList kLocations {QStringLiteral("主卧/衣柜/上层"), QStringLiteral("主卧/衣柜/下层"),
                              QStringLiteral("主卧/床头柜"), QStringLiteral("厨房/吊柜"),
                              QStringLiteral("一个名字非常非常长的储物间/第二排架子上靠墙的那个纸箱"), QStringLiteral("阳台")};

const GalleryRegistration locationSheetSample(QStringLiteral("items"), QStringLiteral("Location chooser"), [] {
    return galleryOnPage(galleryRow({
        {QStringLiteral("opened on the item's level"),
         galleryFixedWidth(new AssetLocationSheet(kLocations, QStringLiteral("主卧/衣柜/上层"), false), 400)},
        {QStringLiteral("top level, pick only"),
         galleryFixedWidth(new AssetLocationSheet(kLocations, std::nullopt, true), 400)},
        {QStringLiteral("no locations"), galleryFixedWidth(new AssetLocationSheet({}, std::nullopt, true), 400)},
    }));
});

const GalleryRegistration customLocationSample(QStringLiteral("items"), QStringLiteral("Custom location"), [] {
    auto *based = new CustomLocationDialog(QStringLiteral("主卧/衣柜/"));
    based->field()->setText(QStringLiteral("抽屉/左"));
    return galleryOnPage(galleryRow({
        {QStringLiteral("typed below a base"), galleryFixedWidth(based, 400)},
        {QStringLiteral("no base"), galleryFixedWidth(new CustomLocationDialog(QString()), 400)},
    }));
});

const GalleryRegistration locationManageSample(QStringLiteral("items"), QStringLiteral("Location manager"), [] {
    auto *plain = new AssetLocationManageDialog(kLocations, 700);
    return galleryOnPage(galleryRow({
        {QStringLiteral("top level"), galleryFixedWidth(plain, 420)},
        {QStringLiteral("no locations"), galleryFixedWidth(new AssetLocationManageDialog({}, 700), 420)},
    }));
});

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

} // namespace

namespace {

const GalleryRegistration validitySample(QStringLiteral("items"), QStringLiteral("Validity period"), [] {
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

const GalleryRegistration customFieldSample(QStringLiteral("items"), QStringLiteral("Custom field"), [] {
    return galleryOnPage(galleryRow({
        {QStringLiteral("new attribute"), galleryFixedWidth(new AssetCustomFieldSheet(QString(), QString()), 400)},
        {QStringLiteral("editing one"),
         galleryFixedWidth(new AssetCustomFieldSheet(QStringLiteral("颜色"), QStringLiteral("深空灰")), 400)},
    }));
});

} // namespace
