#pragma once

#include "common/observable.h"
#include "core/controllers/page_controller_registry.h"
#include "core/db/beans/asset_bean.h"
#include "core/db/beans/valid_period.h"
#include "features/functions/item/item_manager_controller.h"

#include <QStringList>

#include <nlohmann/json.hpp>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class AssetExtra;
class BillImageMixin;
struct BillBean;
class QWidget;

// One picture of the editor's photo list: a local file of ours or a stored
// reference ("http…", "webdav://…"); `isCutout` once the background was cut
// out, after which no second cut-out is offered.
struct ItemEditPhoto
{
    QString path;
    bool isCutout = false;
    ItemEditPhoto copyWith(const QString &newPath) const { return {newPath, true}; }
    bool operator==(const ItemEditPhoto &) const = default;
};

// What differs between the item types in the editor.
struct ItemTypeForm
{
    // Empty for a type without validity rows.
    QString validFromLabel;
    QString validToLabel;
    QString periodLabel;
    QString defaultPeriod;
    QStringList presetFields;
    bool hasLocation = true;
    bool hasValidity() const { return !validToLabel.isEmpty(); }
    static ItemTypeForm of(qint64 type);
};

// The item editor's state: one item being added, edited or copied, its photo
// list and custom types, and every operation beyond setting one field.
// Nothing reaches the database before `onSave`.
class ItemEditController : public PageController
{
    Q_OBJECT
public:
    static constexpr int kMaxPhotos = 8;

    ItemEditController(AssetBean item, QList<ItemGroup> specialItemGroups);
    ~ItemEditController() override;

    // The new item `ItemEditPage::show` opens: the manager's current type (4
    // and its name without a manager).
    static AssetBean newItem(qint64 type, const std::optional<QString> &typeName);

    Observable<AssetBean> item;
    Observable<QList<ItemGroup>> specialItemGroups;
    Observable<QList<ItemEditPhoto>> photos;
    std::optional<QStringList> initialPhotoUrls;
    QString reminderEventId;

    bool isModify() const { return item.get().aid.has_value(); }
    bool isSaving() const { return saving_; }
    // 2, 5, 6, 7, 8 with their names, then the custom types.
    QList<ItemGroup> groups() const;
    AssetExtra &extra() const;
    // Changes the item (its extra object included) and tells the page.
    void change(const std::function<void(AssetBean &)> &step);
    void changeExtra(const std::function<void(AssetExtra &)> &step);

    QCoro::Task<> onGroupChanged(ItemGroup group);
    QCoro::Task<> onPhotoAdd(QWidget *context);
    void onPhotoDelete(const ItemEditPhoto &photo);
    // Moves the photo at `from` to `to` (past the end: last); the add tile
    // (`from` past the photos) moves nothing and says what it is.
    void onPhotoReorder(int from, int to);
    QCoro::Task<> onPhotoAiCutout(QWidget *context, ItemEditPhoto photo);
    // The cut-out dialog's picture replaces the photo and its file.
    void applyCutout(const ItemEditPhoto &photo, const QString &cutPath);
    // A picture file made for this editor (picked, cut out, downloaded).
    void adoptOwnFile(const QString &path);
    bool isOwnFile(const QString &path) const;

    QCoro::Task<> onCustomFieldTap(QWidget *context, QString name, QString value, bool preset);
    void onCustomFieldDelete(const QString &name);
    // The custom field rows: presets (new items only) then the stored ones.
    QList<QPair<QString, QString>> customFieldRows() const;
    bool isPresetField(const QString &name) const;

    QCoro::Task<> onValidFromTap(QWidget *context);
    QCoro::Task<> onValidToTap(QWidget *context);
    void setValidFrom(const QDateTime &start);
    void applyValidPeriod(const ValidPeriod &period);
    void clearValidFrom();
    void clearValidTo();

    QCoro::Task<> onAttachBillTap(QWidget *context);
    // An existing bill picked: its time, id and book; its first photo when
    // the item has none; its amount while the price is 0.
    QCoro::Task<> applyPickedBill(BillBean bill);
    BillBean newBill() const;

    QCoro::Task<> onLocationTap(QWidget *context);
    QCoro::Task<> onSubcategoryTap();
    QCoro::Task<> onChannelTap();
    QCoro::Task<> onUnitTap(QWidget *context);
    QCoro::Task<> onPriceTap();
    QCoro::Task<> onDateTap(QWidget *context);
    QCoro::Task<> onAvgModeTap(QWidget *context);
    QCoro::Task<> onTargetModeTap(QWidget *context);
    QCoro::Task<> onQuickUseTap(QWidget *context);
    QCoro::Task<> onQuickUseStepTap();
    QCoro::Task<> onTargetAmountTap();
    QCoro::Task<> onTargetDaysTap();
    void setQuantity(double quantity);
    void setName(const QString &name);
    void setRemark(const QString &remark);

    // The reminder text of the save: purchase day, name, warranty word, end
    // day and event word.
    static QString reminderText(const AssetBean &item);
    // Validation and storage. True once the row is written; the page then
    // closes with `item`. A tap while a save runs is ignored.
    QCoro::Task<bool> onSave(QWidget *context);

    // For tests: the picture download of a linked bill's first photo.
    static std::function<QCoro::Task<std::optional<QString>>(QString url)> &billPhotoDownloader();

protected:
    void onInit() override;
    void onClose() override;

private:
    void setPhotos(QList<ItemEditPhoto> list);
    void removeOwn(const QString &path);
    QCoro::Task<> chooseColumnValue(bool channel);
    nlohmann::ordered_json storedFields() const;

    std::unique_ptr<BillImageMixin> images_;
    bool saving_ = false;
};
