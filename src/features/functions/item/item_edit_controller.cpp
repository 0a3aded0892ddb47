/*
 * Drives the form that creates or edits one item: the record lives in item, its picture list in
 * photos, and each tap handler asks through a dialog or sheet and writes the answer back. Edits go
 * through change() or changeExtra(), which step a copy of the record and replace the held one.
 * Handlers are coroutines, so after each wait they check that the controller still exists before
 * touching a member. onInit() must run before onSave(), because it remembers the pictures and the
 * reminder id the item started with. onSave() sends the pictures, sets or drops the expiry
 * reminder, writes the row and only then replaces item. Files adopted during editing are removed
 * when their photo is dropped or the editor closes.
 */
#include "features/functions/item/item_edit_controller.h"

#include "app/data_center.h"
#include "common/clock.h"
#include "common/date_time_utils.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/file_util.h"
#include "common/num_extension.h"
#include "common/own_image_files.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/beans/bill_query_filter.h"
#include "core/controllers/notification_helper.h"
#include "core/db/app_database.h"
#include "core/db/beans/asset_extra.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/daos/asset_bean_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/http/apis.h"
#include "core/http/response_bean.h"
#include "core/managers/bill_image_mixin.h"
#include "features/functions/bill_edit/bill_edit_page.h"
#include "features/functions/item/asset_custom_field_sheet.h"
#include "features/functions/item/asset_location_sheet.h"
#include "features/functions/item/item_detail_controller.h"
#include "features/functions/item/item_form_rows.h"
#include "features/functions/item/validity_period_dialog.h"
#include "widgets/dialogs/ai_background_removal_dialog.h"
#include "widgets/dialogs/number_dialog.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/text_field_dialog.h"
#include "widgets/dialogs/unit_sheet.h"
#include "widgets/picker_image.h"
#include "widgets/record_presence_watch.h"
#include "widgets/sheet/bill_detail_sheet.h"
#include "widgets/sheet/date_picker_sheet.h"
#include "widgets/sheet/option_choose_sheet.h"
#include "widgets/sheet/select_bill_sheet.h"

#include <QPointer>

#include <cmath>

namespace {

// The handlers read the sheet's answer with toInt(), so value must be the very number that is
// stored as the mode, not a position in the list.
QVariantMap itemEditEntry(const char *title, int value)
{
    return QVariantMap {{QStringLiteral("title"), translate(QString::fromUtf8(title))},
                        {QStringLiteral("value"), value}};
}

// The "http" prefix covers https as well. Anything else counts as a local file, which the cutout
// dialog can work on.
bool isStoredReference(const QString &path)
{
    return path.startsWith(QLatin1String("http")) || path.startsWith(QLatin1String("webdav://"));
}

// Keeps the order of the keys, which becomes the order of the rows. The translated text is also
// the key under which the field's value is stored.
QStringList translatedAll(std::initializer_list<const char *> keys)
{
    QStringList names;
    for (const char *key : keys)
        names << translate(QString::fromUtf8(key));
    return names;
}

} // namespace

// Describes how the form differs by item type: the labels of the validity dates, the default
// period, the suggested custom fields and whether a place is asked for. What a case does not set
// keeps the struct's own default.
ItemTypeForm ItemTypeForm::of(qint64 type)
{
    ItemTypeForm form;
    // Sets the four validity strings together, so a type has either all of them or, when its case
    // skips this call, none.
    const auto validity = [&](const char *from, const char *to, const char *period, const char *defaultPeriod) {
        form.validFromLabel = translate(QString::fromUtf8(from));
        form.validToLabel = translate(QString::fromUtf8(to));
        form.periodLabel = translate(QString::fromUtf8(period));
        form.defaultPeriod = QString::fromLatin1(defaultPeriod);
    };
    switch (type) {
    case 2:
        validity("保修起始日", "保修日期", "保修期", "3,1");
        form.presetFields = translatedAll({"品牌", "型号"});
        break;
    case 5:
        validity("生效日期", "有效日期", "有效期", "2,1");
        form.presetFields = translatedAll({"使用条件", "使用说明", "使用限制"});
        // Type 5 is the one type here without a place.
        form.hasLocation = false;
        break;
    case 6:
        validity("生产日期", "有效日期", "有效期", "2,3");
        form.presetFields = translatedAll({"服用方法", "主要成分", "副作用", "禁忌症", "存储要求"});
        break;
    case 7:
        validity("生产日期", "有效日期", "有效期", "2,3");
        form.presetFields = translatedAll({"营养成分", "烹饪方法", "存储要求"});
        break;
    // No validity() call: type 8 gets preset fields but no date labels and no default period.
    case 8:
        form.presetFields = translatedAll({"作者", "出版社", "出版日期"});
        break;
    // Type 4, the custom groups, lands here: it has validity dates but no preset fields.
    default:
        validity("生产日期", "有效日期", "有效期", "2,3");
        break;
    }
    return form;
}

// Takes over the record and the custom groups; photos stays empty until onInit() reads it from the
// record.
ItemEditController::ItemEditController(AssetBean record, QList<ItemGroup> groups)
    : images_(std::make_unique<BillImageMixin>())
{
    item.replace(std::move(record));
    specialItemGroups.replace(std::move(groups));
}

ItemEditController::~ItemEditController() = default;

// Gives a blank record its starting values: quantity 1, which is also the least setQuantity()
// allows, and costs of 0, which let a picked bill fill in the price. typeName is kept for type 4
// alone, since the other types are named by their number.
AssetBean ItemEditController::newItem(qint64 type, const std::optional<QString> &typeName)
{
    AssetBean record;
    record.type = type;
    record.name = QString();
    record.quantity = 1;
    record.unitPrice = 0;
    record.totalCost = 0;
    AssetExtra values;
    if (type == 4 && typeName)
        values.setAssetType(*typeName);
    record.setExtraInfo(values);
    return record;
}

// Returns a reference to one function-local static, so assigning to it swaps the downloader for
// every editor in the process.
std::function<QCoro::Task<std::optional<QString>>(QString url)> &ItemEditController::billPhotoDownloader()
{
    static std::function<QCoro::Task<std::optional<QString>>(QString)> downloader
        = [](QString url) { return FileUtil::downloadImage(url); };
    return downloader;
}

// Fills the state that onSave() later compares with. initialPhotoUrls stays unset when the item
// has no pictures. The loaded paths are not adopted, so isOwnFile() refuses them and removing such
// a photo leaves its file alone.
void ItemEditController::onInit()
{
    const AssetBean &record = item.get();
    const QStringList urls = record.photoUrls();
    if (!urls.isEmpty()) {
        initialPhotoUrls = urls;
        QList<ItemEditPhoto> list;
        for (const QString &url : urls)
            list.append({url, false});
        photos.replace(std::move(list));
    }
    // Kept apart from the extras so that a save can update or delete this very reminder even after
    // the setting itself was changed.
    if (const std::optional<NotifyBean> reminder = extra().notification())
        reminderEventId = reminder->notifyId.value_or(QString());
}

void ItemEditController::onClose()
{
    initialPhotoUrls.reset();
    // Only files made for this editor: a stored reference (a restored backup
    // may name any path) is never a file to delete.
    for (const ItemEditPhoto &photo : photos.get())
        removeOwn(photo.path);
}

// Must be called for each file the editor receives from the picker, a cutout or a download;
// removeOwn() skips a path that was not noted here.
void ItemEditController::adoptOwnFile(const QString &path)
{
    images_->notePickedFile(path);
}

// Both tests must pass: this editor noted the path, and OwnImageFiles recognises it as one of its
// own. A path that merely came with the record fails the first.
bool ItemEditController::isOwnFile(const QString &path) const
{
    return images_->isPickedFile(path) && OwnImageFiles::isOwn(path);
}

void ItemEditController::removeOwn(const QString &path)
{
    if (isOwnFile(path))
        OwnImageFiles::removeOwn(path);
}

// Hands out a mutable reference although the method is const. Use it for reading: a write through
// it would skip the flush and the replace that change() does. The record must have its extras, as
// the pointer is dereferenced unchecked.
AssetExtra &ItemEditController::extra() const
{
    return *item.get().extraInfo();
}

// The common way to edit the record. flushExtra() has to follow step, so that what step did to the
// extras is part of the record by the time it replaces the held one.
void ItemEditController::change(const std::function<void(AssetBean &)> &step)
{
    AssetBean changed = item.get();
    step(changed);
    changed.flushExtra();
    item.replace(std::move(changed));
}

void ItemEditController::changeExtra(const std::function<void(AssetExtra &)> &step)
{
    change([&](AssetBean &record) { step(*record.extraInfo()); });
}

// Lists the built-in types first in this fixed order, then the custom groups, which carry type 4
// and differ by name.
QList<ItemGroup> ItemEditController::groups() const
{
    QList<ItemGroup> list;
    for (qint64 type : {2, 5, 6, 7, 8})
        list.append({AssetType::name(type), type});
    list.append(specialItemGroups.get());
    return list;
}

// Type 0 stands for entering a new custom group; any other type is applied at once. Only type 4
// writes the group's name into the extras, so switching to a built-in type leaves a name stored
// there earlier.
QCoro::Task<> ItemEditController::onGroupChanged(ItemGroup group)
{
    if (group.type != 0) {
        change([&](AssetBean &record) {
            record.type = group.type;
            if (group.type == 4)
                record.extraInfo()->setAssetType(group.name);
        });
        co_return;
    }
    // The page may close while the dialog is open and take the controller with it. The guard is
    // made before the wait and tested first after it; the same pattern recurs in the handlers
    // below.
    QPointer<ItemEditController> self(this);
    const std::optional<QString> typed = co_await showTextFieldDialog(translate(QStringLiteral("自定义类别")),
                                                                      translate(QStringLiteral("请输入自定义类别")));
    if (!self || !typed || typed->isEmpty())
        co_return;
    // The list gains the new group before the item takes it, so the item does not name a group
    // that groups() lacks.
    QList<ItemGroup> custom = specialItemGroups.get();
    custom.append({*typed, 4});
    specialItemGroups.replace(custom);
    change([&](AssetBean &record) {
        record.type = 4;
        record.extraInfo()->setAssetType(*typed);
    });
}

// Keeps the two forms of the picture list in step: photos for the form, and the comma-joined text
// in the record. Paths a.png and b.png become "a.png,b.png", and an empty list becomes null rather
// than an empty text. The paths are collected first because the list is moved away afterwards.
void ItemEditController::setPhotos(QList<ItemEditPhoto> list)
{
    QStringList paths;
    for (const ItemEditPhoto &photo : list)
        paths << photo.path;
    photos.replace(std::move(list));
    change([&](AssetBean &record) {
        record.photos = paths.isEmpty() ? std::nullopt : std::optional<QString>(paths.join(QLatin1Char(',')));
    });
}

QCoro::Task<> ItemEditController::onPhotoAdd(QWidget *context)
{
    const int count = int(photos.get().size());
    PickerImageOptions options;
    options.pickerTypes = {ImagePickerType::Album};
    // Never asks the picker for zero or fewer pictures: with the list full it still asks for one,
    // and the loop below then drops it.
    options.maxNum = count >= kMaxPhotos ? 1 : kMaxPhotos - count;
    QPointer<ItemEditController> self(this);
    const std::optional<QString> picked = co_await pickerImage(context, options);
    if (!self || !picked || picked->isEmpty())
        co_return;
    // Read again after the wait, since photos may have changed while the picker was open.
    QList<ItemEditPhoto> list = photos.get();
    for (const QString &path : picked->split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (list.size() >= kMaxPhotos)
            break;
        adoptOwnFile(path);
        list.append({path, false});
    }
    setPhotos(std::move(list));
}

// Matches by path, so entries sharing a path go together. The record stops naming the file before
// the file is removed, and a stored picture only leaves the list.
void ItemEditController::onPhotoDelete(const ItemEditPhoto &photo)
{
    QList<ItemEditPhoto> list = photos.get();
    list.removeIf([&](const ItemEditPhoto &entry) { return entry.path == photo.path; });
    setPhotos(std::move(list));
    removeOwn(photo.path);
}

// An index outside the list is the add tile, which cannot be dragged; the user gets a hint and
// nothing moves.
void ItemEditController::onPhotoReorder(int from, int to)
{
    QList<ItemEditPhoto> list = photos.get();
    if (from < 0 || from >= list.size()) {
        showToast(translate(QStringLiteral("这是添加按钮~")));
        return;
    }
    const ItemEditPhoto moved = list.takeAt(from);
    // The target counts positions after the removal. Moving 0 to 2 in A, B, C leaves B, C and then
    // gives B, C, A; a target of 5 is clamped to 2, the end.
    list.insert(std::clamp<qsizetype>(to, 0, list.size()), moved);
    setPhotos(std::move(list));
}

// Leaves out photos already cut out and stored references, because the dialog is given a local
// path. The photo is taken by value, so it stays valid while the dialog is open.
QCoro::Task<> ItemEditController::onPhotoAiCutout(QWidget *context, ItemEditPhoto photo)
{
    if (photo.isCutout || isStoredReference(photo.path))
        co_return;
    QPointer<ItemEditController> self(this);
    const std::optional<QString> cut = co_await AiBackgroundRemovalDialog::show(context, photo.path);
    if (self && cut)
        applyCutout(photo, *cut);
}

void ItemEditController::applyCutout(const ItemEditPhoto &photo, const QString &cut)
{
    // A result with the same path must stop here: the steps below would delete the old file and
    // with it the new picture.
    if (cut.isEmpty() || cut == photo.path)
        return;
    QList<ItemEditPhoto> list = photos.get();
    for (ItemEditPhoto &entry : list) {
        // If the photo was deleted while the dialog was open, no entry matches and the list stays
        // as it is.
        if (entry.path != photo.path)
            continue;
        removeOwn(photo.path);
        adoptOwnFile(cut);
        entry = entry.copyWith(cut);
        // The list is moved out from under the running loop, so the return has to follow directly.
        setPhotos(std::move(list));
        return;
    }
}

// Preset names matter only while creating an item. When modifying one, its stored fields are all
// treated as custom.
bool ItemEditController::isPresetField(const QString &name) const
{
    return !isModify() && item.get().type != 4 && ItemTypeForm::of(item.get().type).presetFields.contains(name);
}

// Builds the rows with the type's preset fields first, even without a value, then the remaining
// stored fields in their stored order. For a new type 2 item with untranslated labels and stored
// fields 颜色 = 红 and 型号 = X1, the rows are 品牌 (empty), 型号 X1, 颜色 红.
QList<QPair<QString, QString>> ItemEditController::customFieldRows() const
{
    QList<QPair<QString, QString>> rows;
    nlohmann::ordered_json stored;
    try {
        stored = extra().customFields();
    } catch (const std::exception &error) {
        logError(QStringLiteral("item custom fields"), error);
    }
    // Extras that failed to parse, or that hold something other than an object, count as having no
    // fields, so the lookups below can rely on an object.
    if (!stored.is_object())
        stored = nlohmann::ordered_json::object();
    // A missing or null field gives an empty text, a string its bare content, and any other JSON
    // value its serialised form, so the number 3 shows as 3.
    const auto valueOf = [&](const QString &name) -> QString {
        const auto found = stored.find(name.toStdString());
        if (found == stored.end() || found->is_null())
            return QString();
        return found->is_string() ? QString::fromStdString(found->get<std::string>())
                                  : QString::fromStdString(found->dump());
    };
    if (!isModify() && item.get().type != 4)
        for (const QString &name : ItemTypeForm::of(item.get().type).presetFields)
            rows.append({name, valueOf(name)});
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        const QString name = QString::fromStdString(it.key());
        // Preset names already have a row from the loop above; without this test a filled preset
        // would appear twice.
        if (!isPresetField(name))
            rows.append({name, valueOf(name)});
    }
    return rows;
}

// A preset field has a fixed name, so only its value is asked for; for other fields the sheet
// returns both name and value. Closing either without an answer changes nothing, while an empty
// answer for a preset is stored as an empty text.
QCoro::Task<> ItemEditController::onCustomFieldTap(QWidget *context, QString name, QString value, bool preset)
{
    QPointer<ItemEditController> self(this);
    nlohmann::ordered_json fields = storedFields();
    if (preset) {
        TextFieldDialogOptions options;
        options.defaultText = value;
        const std::optional<QString> answer = co_await showTextFieldDialog(name, QString(), options);
        if (!self || !answer)
            co_return;
        fields[name.toStdString()] = answer->toStdString();
    } else {
        const std::optional<QPair<QString, QString>> pair = co_await AssetCustomFieldSheet::show(context, name, value);
        if (!self || !pair)
            co_return;
        fields[pair->first.toStdString()] = pair->second.toStdString();
    }
    changeExtra([&](AssetExtra &values) { values.setCustomFields(fields); });
}

// Gives the field handlers an object to edit in every case. After a parse error or with a
// non-object value they start from an empty one.
nlohmann::ordered_json ItemEditController::storedFields() const
{
    try {
        const nlohmann::ordered_json fields = extra().customFields();
        if (fields.is_object())
            return fields;
    } catch (const std::exception &error) {
        logError(QStringLiteral("item custom fields"), error);
    }
    return nlohmann::ordered_json::object();
}

void ItemEditController::onCustomFieldDelete(const QString &name)
{
    nlohmann::ordered_json fields = storedFields();
    fields.erase(name.toStdString());
    changeExtra([&](AssetExtra &values) { values.setCustomFields(fields); });
}

// createTime holds the start of the validity and updateTime its end. The end is recalculated after
// the start is set, since it depends on it.
void ItemEditController::setValidFrom(const QDateTime &start)
{
    change([&](AssetBean &record) {
        record.createTime = start;
        record.calulateValidTo();
    });
}

// The dialog has settled start, end and period together, so they are taken as given without
// recalculating. An empty period text is stored as null.
void ItemEditController::applyValidPeriod(const ValidPeriod &period)
{
    change([&](AssetBean &record) {
        record.updateTime = period.validTo;
        record.createTime = period.validFrom;
        const QString text = period.period.value_or(QString());
        record.extraInfo()->setPeriod(text.isEmpty() ? std::nullopt : std::optional<QString>(text));
    });
}

void ItemEditController::clearValidFrom()
{
    change([](AssetBean &record) { record.createTime.reset(); });
}

// Drops the period along with the end. With updateTime empty, the next save also deletes the
// reminder.
void ItemEditController::clearValidTo()
{
    change([](AssetBean &record) {
        record.updateTime.reset();
        record.extraInfo()->setPeriod(std::nullopt);
    });
}

QCoro::Task<> ItemEditController::onValidFromTap(QWidget *context)
{
    QPointer<ItemEditController> self(this);
    const std::optional<QDateTime> chosen
        = co_await DatePickerSheet::show(context, item.get().createTime.value_or(Clock::now()), false, false);
    if (self && chosen)
        setValidFrom(*chosen);
}

QCoro::Task<> ItemEditController::onValidToTap(QWidget *context)
{
    const ItemTypeForm form = ItemTypeForm::of(item.get().type);
    ValidPeriod period {item.get().createTime, item.get().updateTime, extra().period()};
    QPointer<ItemEditController> self(this);
    const std::optional<ValidPeriod> confirmed
        = co_await ValidityPeriodDialog::show(context, period, form.defaultPeriod, form.validToLabel, form.periodLabel);
    if (self && confirmed)
        applyValidPeriod(*confirmed);
}

// Prefills the bill editor from the item: an expense with its total cost and date. Nothing is
// linked until the saved bill comes back with a rid.
BillBean ItemEditController::newBill() const
{
    BillBean bill;
    bill.amount = 0;
    bill.setAmount(item.get().totalCost);
    bill.billTime = item.get().date;
    bill.income = BillKind::expense;
    bill.bid = item.get().bid.value_or(1);
    return bill;
}

// The bill's date, rid and bid replace the item's, but price and picture only fill gaps: with a
// bill of 25, an item priced 0 becomes 25 and one priced 30 stays 30.
QCoro::Task<> ItemEditController::applyPickedBill(BillBean bill)
{
    const bool priceless = NumExtension::isZero(item.get().totalCost);
    const bool photoless = photos.get().isEmpty();
    change([&](AssetBean &record) {
        record.date = bill.billTime;
        record.rid = bill.rid;
        record.bid = bill.bid;
        if (priceless)
            record.totalCost = bill.amount.value_or(0);
    });
    const QStringList billPhotos = splitPhotoUrls(bill.photos);
    // The link is already made here; a missing, failed or empty download costs only the picture.
    // Just the first of the bill's pictures is fetched.
    if (!photoless || billPhotos.isEmpty())
        co_return;
    QPointer<ItemEditController> self(this);
    const std::optional<QString> local = co_await billPhotoDownloader()(billPhotos.first());
    if (!self || !local || local->isEmpty())
        co_return;
    adoptOwnFile(*local);
    QList<ItemEditPhoto> list = photos.get();
    list.append({*local, false});
    setPhotos(std::move(list));
}

QCoro::Task<> ItemEditController::onAttachBillTap(QWidget *context)
{
    QPointer<ItemEditController> self(this);
    const std::optional<int> answer = co_await ItemFormRows::chooseBillLink(context, item.get().rid.has_value());
    if (!self || !answer)
        co_return;
    // The answers are 1 to create a bill, 2 to pick an existing one, 3 to unlink and 4 to show the
    // linked one.
    switch (*answer) {
    case 4:
        co_await BillDetailSheet::show(context, item.get().rid.value_or(0));
        break;
    case 1: {
        BillEditPageArgs args;
        args.bill = newBill();
        const std::optional<BillBean> saved = co_await BillEditPage::show(context, args);
        if (self && saved && saved->rid) {
            // Takes only the rid, unlike applyPickedBill(), because the new bill was prefilled
            // from the item itself.
            change([&](AssetBean &record) { record.rid = saved->rid; });
            showToast(translate(QStringLiteral("关联账单已添加")));
        }
        break;
    }
    case 2: {
        BillQueryFilter filter;
        if (item.get().bid)
            filter.bids = {*item.get().bid};
        filter.income = BillKind::expense;
        filter.range = BillDateRange {};
        filter.includeSubType = true;
        filter.chartIncomeList = false;
        const std::optional<BillBean> picked = co_await SelectBillSheet::show(filter);
        if (self && picked)
            co_await applyPickedBill(*picked);
        break;
    }
    case 3:
        // Clears the link alone; a date, price or picture taken over from the bill stays with the
        // item.
        change([](AssetBean &record) { record.rid.reset(); });
        showToast(translate(QStringLiteral("已取消关联")));
        break;
    default:
        break;
    }
}

QCoro::Task<> ItemEditController::onLocationTap(QWidget *context)
{
    AssetLocationSheet::Options options;
    options.currentPath = item.get().location.value_or(QString());
    options.useZyDialog = true;
    QPointer<ItemEditController> self(this);
    const std::optional<QString> chosen = co_await AssetLocationSheet::show(context, options);
    if (!self || !chosen)
        co_return;
    // An empty path is a real choice and clears the place; closing the sheet returned above.
    change([&](AssetBean &record) {
        record.location = chosen->isEmpty() ? std::nullopt : std::optional<QString>(*chosen);
    });
}

// Serves both columns, channel when the flag is true and subcategory otherwise, offering the
// values that columnOptions() returns plus free entry.
QCoro::Task<> ItemEditController::chooseColumnValue(bool channel)
{
    QStringList values
        = ItemManagerController::columnOptions(channel ? QStringLiteral("channel") : QStringLiteral("subcategory"));
    values.removeAll(QString());
    const std::optional<QString> current = channel ? item.get().channel : item.get().subcategory;
    OptionChooseSheet::Inputs inputs;
    inputs.title = translate(channel ? QStringLiteral("购入渠道") : QStringLiteral("物品分类"));
    inputs.options = values;
    inputs.allowAdd = true;
    inputs.multiple = false;
    // A current value that is not among the options is not preselected.
    inputs.selected = current && values.contains(*current) ? QStringList {*current} : QStringList {};
    QPointer<ItemEditController> self(this);
    const std::optional<QStringList> chosen = co_await OptionChooseSheet::show(inputs);
    // No answer or an empty selection keeps the old value, whereas a selected empty text clears
    // the column below.
    if (!self || !chosen || chosen->isEmpty())
        co_return;
    const QString first = chosen->first();
    const std::optional<QString> value = first.isEmpty() ? std::nullopt : std::optional<QString>(first);
    change([&](AssetBean &record) { (channel ? record.channel : record.subcategory) = value; });
}

QCoro::Task<> ItemEditController::onSubcategoryTap()
{
    co_await chooseColumnValue(false);
}

QCoro::Task<> ItemEditController::onChannelTap()
{
    co_await chooseColumnValue(true);
}

QCoro::Task<> ItemEditController::onUnitTap(QWidget *context)
{
    QPointer<ItemEditController> self(this);
    const std::optional<QString> unit = co_await showUnitSheet(context, extra().unit());
    // Closing the sheet without a choice keeps the unit: resetting it to the
    // default there would lose a unit the user never meant to change.
    if (self && unit)
        changeExtra([&](AssetExtra &values) { values.setUnit(*unit); });
}

QCoro::Task<> ItemEditController::onPriceTap()
{
    NumberDialogRequest request;
    request.title = translate(QStringLiteral("价格"));
    request.placeholder = translate(QStringLiteral("请输入金额..."));
    // A zero price is not prefilled, so the user need not delete a 0 before typing.
    if (!NumExtension::isZero(item.get().totalCost))
        request.def = item.get().totalCost;
    request.digit = 2;
    QPointer<ItemEditController> self(this);
    const std::optional<double> value = co_await showNumberDialog(request);
    // Rejects NaN and infinity, which would otherwise spread into figures computed from the cost.
    if (self && value && std::isfinite(*value))
        change([&](AssetBean &record) { record.totalCost = *value; });
}

QCoro::Task<> ItemEditController::onDateTap(QWidget *context)
{
    QPointer<ItemEditController> self(this);
    const std::optional<QDateTime> chosen
        = co_await DatePickerSheet::show(context, item.get().date.value_or(Clock::now()), false, false);
    if (self && chosen)
        change([&](AssetBean &record) { record.date = *chosen; });
}

QCoro::Task<> ItemEditController::onAvgModeTap(QWidget *context)
{
    const QVariantList entries {itemEditEntry("不计入", 0), itemEditEntry("按使用天数", 1), itemEditEntry("按次数", 2)};
    QPointer<ItemEditController> self(this);
    const std::optional<QVariant> answer
        = co_await showActionSheetDialog(context, translate(QStringLiteral("均值计算方式")), entries);
    if (!self || !answer || !answer->isValid())
        co_return;
    const int mode = answer->toInt();
    changeExtra([&](AssetExtra &values) {
        values.setAvgMode(mode);
        // Target mode 3, cost per use, is offered only while the average is counted by uses. Going
        // from average mode 2 to 1 with target mode 3 therefore resets the target to 0.
        if (mode != 2 && values.targetMode() == 3)
            values.setTargetMode(0);
    });
}

QCoro::Task<> ItemEditController::onTargetModeTap(QWidget *context)
{
    QVariantList entries {itemEditEntry("不设置", 0), itemEditEntry("按日均", 1), itemEditEntry("按天数", 2)};
    if (extra().avgMode() == 2)
        entries << itemEditEntry("按次均", 3);
    QPointer<ItemEditController> self(this);
    const std::optional<QVariant> answer
        = co_await showActionSheetDialog(context, translate(QStringLiteral("目标成本")), entries);
    if (self && answer && answer->isValid())
        changeExtra([&](AssetExtra &values) { values.setTargetMode(answer->toInt()); });
}

QCoro::Task<> ItemEditController::onQuickUseTap(QWidget *context)
{
    const QVariantList entries {itemEditEntry("不设置", -1), itemEditEntry("仅记录使用次数", 0),
                                itemEditEntry("使用时同步减少库存", 1)};
    QPointer<ItemEditController> self(this);
    const std::optional<QVariant> answer
        = co_await showActionSheetDialog(context, translate(QStringLiteral("快速使用")), entries);
    if (!self || !answer || !answer->isValid())
        co_return;
    const int mode = answer->toInt();
    changeExtra([&](AssetExtra &values) {
        values.setQuickUseMode(mode);
        // The step is the amount taken from stock per use, so it has a meaning in mode 1 only and
        // is dropped for -1 and 0.
        if (mode != 1)
            values.setQuickUseStep(std::nullopt);
    });
}

QCoro::Task<> ItemEditController::onQuickUseStepTap()
{
    NumberDialogRequest request;
    request.title = translate(QStringLiteral("快速使用扣减数量"));
    request.placeholder = translate(QStringLiteral("请输入"));
    request.def = extra().quickUseStep();
    request.digit = 6;
    QPointer<ItemEditController> self(this);
    const std::optional<double> value = co_await showNumberDialog(request);
    // A step of zero or less is ignored, as it would not reduce the stock.
    if (self && value && std::isfinite(*value) && *value > 0)
        changeExtra([&](AssetExtra &values) { values.setQuickUseStep(*value); });
}

QCoro::Task<> ItemEditController::onTargetAmountTap()
{
    // The per-use target asks for what it is: a target cost per use.
    const bool perUse = extra().targetMode() == 3;
    NumberDialogRequest request;
    request.title = translate(perUse ? QStringLiteral("目标次均") : QStringLiteral("目标日均"));
    request.placeholder
        = translate(perUse ? QStringLiteral("请输入目标次均成本") : QStringLiteral("请输入目标日均成本"));
    if (!NumExtension::isZero(extra().targetAmount()))
        request.def = extra().targetAmount();
    request.calcutelate = true;
    QPointer<ItemEditController> self(this);
    const std::optional<double> value = co_await showNumberDialog(request);
    if (self && value && std::isfinite(*value))
        changeExtra([&](AssetExtra &values) { values.setTargetAmount(*value); });
}

QCoro::Task<> ItemEditController::onTargetDaysTap()
{
    NumberDialogRequest request;
    request.title = translate(QStringLiteral("目标天数"));
    request.placeholder = translate(QStringLiteral("请输入目标天数"));
    if (extra().targetDays() != 0)
        request.def = extra().targetDays();
    request.digit = 0;
    QPointer<ItemEditController> self(this);
    const std::optional<double> value = co_await showNumberDialog(request);
    // The bound of 1e9 keeps the value within int, so the cast is well defined. Fractions are cut
    // off: 30.9 becomes 30.
    if (self && value && std::isfinite(*value) && std::abs(*value) < 1e9)
        changeExtra([&](AssetExtra &values) { values.setTargetDays(int(std::trunc(*value))); });
}

void ItemEditController::setQuantity(double quantity)
{
    // Raises anything below 1 to 1, so 0.5 becomes 1 while 2.5 stays. NaN gives 1 too, because max
    // keeps its first argument when the comparison is false.
    change([&](AssetBean &record) { record.quantity = std::max(1.0, quantity); });
}

void ItemEditController::setName(const QString &name)
{
    change([&](AssetBean &record) { record.name = name; });
}

void ItemEditController::setRemark(const QString &remark)
{
    change([&](AssetBean &record) { record.remark = remark; });
}

// The list of arguments must follow the order of the placeholders: purchase date, name, warranty
// word, end date, event. Only type 2 has the warranty word, and types 5, 6 and 7 say 过期 where the
// rest say 到期. Missing parts become empty texts.
QString ItemEditController::reminderText(const AssetBean &record)
{
    const QString language = DataCenter::instance().languageCode();
    const QString bought
        = record.date ? formatDateSkeleton(record.date->date(), QStringLiteral("yMMMd"), language) : QString();
    const QString warranty = record.type == 2 ? translate(QStringLiteral("保修期")) : QString();
    const bool expires = record.type == 5 || record.type == 6 || record.type == 7;
    const QString event = translate(expires ? QStringLiteral("过期") : QStringLiteral("到期"));
    const QString end = record.updateTime ? formatDate(*record.updateTime) : QString();
    return translateArgs(QStringLiteral("%s 购买的「%s」，%s 将于 %s %s"), {bought, record.name, warranty, end, event});
}

// Returns true only once the row is written. A save that cannot start, a missing name, failed
// pictures, a run that no longer holds or a failed write all give false.
QCoro::Task<bool> ItemEditController::onSave(QWidget *page)
{
    const std::optional<ItemFormRows::SaveRun> run
        = ItemFormRows::SaveRun::start(this, &ItemEditController::saving_, page);
    if (!run)
        co_return false;
    QPointer<ItemEditController> self(this);
    if (item.get().name.isEmpty()) {
        const std::optional<QString> typed = co_await showTextFieldDialog(translate(QStringLiteral("物品名称")),
                                                                          translate(QStringLiteral("请输入物品名称")));
        if (!self)
            co_return false;
        if (!typed || typed->isEmpty()) {
            showToast(translate(QStringLiteral("请输入物品名称")));
            co_return false;
        }
        setName(*typed);
    }
    // From here the save works on its own record; item is replaced at the very end, after the
    // write succeeded.
    AssetBean record = item.get();
    QStringList paths;
    for (const ItemEditPhoto &photo : photos.get())
        paths << photo.path;
    // Runs before the row is written because the row has to name the pictures as sent, not the
    // local paths.
    const bool sent
        = co_await ItemFormRows::sendPhotos(*images_, record.photos, paths, initialPhotoUrls, QStringLiteral("item"));
    // The item may have gone while its name was asked or its pictures sent.
    if (!self || !sent || !run->holds())
        co_return false;
    // Has to precede reminderText(), which puts the purchase date into the reminder.
    if (!record.date)
        record.date = Clock::now();
    AssetExtra &values = *record.extraInfo();
    if (!record.updateTime) {
        values.setNotification(std::nullopt);
        // The id is emptied before the wait, so a later save does not try to delete the same
        // reminder again.
        co_await NotificationHelper::deleteNotification(std::exchange(reminderEventId, QString()));
        if (!self)
            co_return false;
    } else {
        std::optional<NotifyBean> setting = values.notification();
        // Passing the earlier id lets the existing reminder be updated; an empty id is turned into
        // null, meaning there is none yet.
        const std::optional<QString> previous
            = reminderEventId.isEmpty() ? std::nullopt : std::optional<QString>(reminderEventId);
        const std::optional<QString> eventId = co_await NotificationHelper::createOrUpdateNotification(
            reminderText(record), *record.updateTime, setting, previous, std::nullopt,
            translate(QStringLiteral("物品到期提醒")));
        if (!self)
            co_return false;
        if (setting)
            setting->notifyId = eventId;
        values.setNotification(setting);
        // Remembered for the next save from this editor, even when there is no setting to hold the
        // id.
        reminderEventId = eventId.value_or(QString());
    }
    // The reminder was changed in the extras directly, not through change(), so it must be flushed
    // before the row is written.
    record.flushExtra();
    // The reminder calls above were waited for, so the run is checked once more right before the
    // write.
    if (!run->holds())
        co_return false;
    // The row and the totals derived from it land together.
    if (!ItemFormRows::writeAsset(record, QStringLiteral("item save"),
                                  [&record] { ItemDetailController::updateAsset(record); }))
        co_return false;
    images_->onRecordSaved();
    // The uploaded pictures are stored references now; the local copies go
    // when the editor closes.
    item.replace(record.copy());
    // Deliberately not awaited: a QCoro task starts at once and runs on after its handle is gone,
    // so the save neither waits for the report nor depends on its result.
    QCoro::Task<ResponseBean> report = Apis::usageStats();
    Q_UNUSED(report);
    co_return true;
}
