#pragma once

#include "common/observable.h"
#include "core/controllers/page_controller_registry.h"
#include "core/db/beans/asset_bean.h"
#include "core/db/beans/asset_extra.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/beans/recycle_bill_bean.h"
#include "features/functions/item/item_form_rows.h"

#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

class BillImageMixin;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;
class ZySlidingControl;
struct SubscriptionIcon;
template<class T> class WatchedQuery;

// The bills a recurring bill booked: "周期账单" without the filter tab, as
// a page of the responsive layout or a plain bill list page.
void openSubscriptionRecurringBills(QWidget *context, qint64 rbid);

// One subscription while its editor is open: a copy of the row and its
// extra values, changed by the rows and written only by `onSave`.
class SubscriptionEditController : public PageController
{
    Q_OBJECT
public:
    explicit SubscriptionEditController(std::optional<AssetBean> record);
    ~SubscriptionEditController() override;

    static constexpr const char *kDefaultIcon = "assets/images/def_subscription_icon.svg";
    // The eleven preset categories, translated, in their order.
    static QStringList presetCategories();
    // The new subscription an icon of the library starts (none: blank).
    static std::optional<AssetBean> recordFor(const std::optional<SubscriptionIcon> &icon);

    Observable<AssetBean> subscription;
    Observable<SubscriptionExtra> extra;
    Observable<QStringList> categoryOptions;
    QStringList initialPhotoUrls;
    QString reminderEventId;

    bool isModify() const;
    // The icon reference the tile shows: the first photo, else the default.
    QString iconReference() const;
    // The editor's start, or now while it has none.
    QDateTime startOrNow() const;

    // The field texts, written into the record untrimmed as they are typed.
    void setName(const QString &text);
    void setRemark(const QString &text);
    QString nameText() const { return subscription.get().name; }
    QString remarkText() const { return subscription.get().remark.value_or(QString()); }

    void setType(int type);
    void setAutoRenew(bool on);
    void setRecycle(int recycle);
    void setStartDate(const QDateTime &start);
    void setEndDate(const QDateTime &end);
    void setCategory(const QString &category);
    void setCurrency(const QString &code);
    // A picture picked in this edit becomes the icon; the replaced picked
    // file is removed.
    void setPickedIcon(const QString &path);
    // False (with "请输入正确价格") for a negative price; zero within 0.000001 is 0.
    bool applyPrice(std::optional<double> value);
    // A bill picked for the link: its time, id and book; its amount and
    // currency only while the price is 0.
    void applyBill(const BillBean &bill);
    void setRid(std::optional<qint64> rid);
    void setRbid(std::optional<qint64> rbid);
    // Fills an empty end date from the start by the cycle.
    void updateEndDate();
    // The end a fixed cycle gives from `start`; none for the custom one.
    static std::optional<QDateTime> cycleEnd(const QDateTime &start, int recycle);

    // The expense bill "新建账单" opens the editor with.
    BillBean newBill() const;
    // The periodic bill "新建周期账单" opens; the refusal text instead for a
    // custom cycle without a valid end.
    std::variant<RecycleBillBean, QString> newRecycleBill();

    QCoro::Task<> onImageTap(QWidget *context);
    QCoro::Task<> onCurrencyTap(QWidget *context);
    QCoro::Task<> onCategoryTap(QWidget *context);
    QCoro::Task<> onRecycleTap(QWidget *context);
    QCoro::Task<> onAttachBillTap(QWidget *context);
    QCoro::Task<> onAttachRecycleBillTap(QWidget *context);
    QCoro::Task<> onPriceTap();
    QCoro::Task<> onStartDateTap(QWidget *context);
    QCoro::Task<> onEndDateTap(QWidget *context);
    // True once the row was written. A tap while a save runs does nothing.
    QCoro::Task<bool> onSave(QWidget *context);
    bool isSaving() const { return saving_; }

protected:
    void onInit() override;
    void onClose() override;

private:
    void setExtra(const std::function<void(SubscriptionExtra &)> &change);
    void setRecord(const std::function<void(AssetBean &)> &change);
    std::optional<QString> checkRecord(AssetBean &record, SubscriptionExtra &values) const;

    std::unique_ptr<BillImageMixin> images_;
    std::unique_ptr<WatchedQuery<QList<AssetBean>>> allSubscriptions_;
    bool saving_ = false;
    // The recurring bill a permanent subscription lets go of, until a save
    // has stopped it: the checks take it out of the form before the write.
    std::optional<qint64> releasing_;
};

// "添加订阅" / "编辑订阅": icon, name, category and price; the plan with
// its cycle, dates, automatic renewal and links; the remark.
class SubscriptionEditPage : public AssetEditorPage
{
    Q_OBJECT
public:
    SubscriptionEditPage(std::optional<AssetBean> record, bool inDialog, std::function<void()> close,
                         QWidget *parent = nullptr);
    ~SubscriptionEditPage() override;

    // The icon library first, then the editor on what it gave (blank
    // without a choice). Completes when the library closed.
    static QCoro::Task<> show(QWidget *context);
    // The editor on `record` (none: blank).
    static QCoro::Task<> open(QWidget *context, std::optional<AssetBean> record);

    SubscriptionEditController *controller() const { return controller_; }
    const QString &controllerTag() const { return controllerTag_; }
    QLineEdit *nameField() const { return name_; }
    QPlainTextEdit *remarkField() const { return remark_; }
    ZySlidingControl *planSwitch() const { return plan_; }
    // The titles of the rows shown now, and the text beside each.
    QStringList rowTitles() const { return rows_.titles(); }
    QString rowValue(const QString &title) const { return rows_.value(title); }
    QCoro::Task<> save();

private:
    void rebuildRows();

    QString controllerTag_;
    SubscriptionEditController *controller_ = nullptr;
    QWidget *iconTile_ = nullptr;
    ZySlidingControl *plan_ = nullptr;
    QVBoxLayout *firstRows_ = nullptr;
    QVBoxLayout *planRows_ = nullptr;
    std::unique_ptr<WatchedQuery<std::optional<BillBean>>> billQuery_;
    std::unique_ptr<WatchedQuery<std::optional<RecycleBillBean>>> recycleQuery_;
};
