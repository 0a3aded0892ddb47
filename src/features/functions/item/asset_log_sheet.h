#pragma once

#include "common/observable.h"
#include "core/controllers/page_controller_registry.h"
#include "core/db/beans/asset_bean.h"
#include "core/db/beans/asset_log_bean.h"
#include "features/functions/item/item_form_rows.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class BillImageMixin;
class QVBoxLayout;
struct BillBean;
template<class T> class WatchedQuery;

// The preset stock logs of an item's type, their reasons translated now (the
// translated text is what gets stored); none for types outside 2 and 4 to 8.
QList<AssetLog> commonReasons(const AssetBean &item);

// The editing state of one stock log or use log and its save, shared by the
// stock-log sheet and the use-record sheet (one registered at a time).
class AssetLogController : public PageController
{
    Q_OBJECT
public:
    AssetLogController(AssetBean item, std::optional<AssetLog> log, QList<AssetLog> customLogs = {});
    ~AssetLogController() override;

    AssetBean item;
    Observable<AssetLog> log;
    QList<AssetLog> customLogs;
    Observable<bool> hasTransaction {false};
    std::optional<QStringList> initialPhotos;

    bool isModify() const { return log.get().alid.has_value(); }
    bool isSaving() const { return saving_; }
    void change(const std::function<void(AssetLog &)> &step);

    // The log-type menu's entries for the open sheet.
    QList<AssetLog> typeChoices() const;
    // A reason of the menu chosen for the open sheet.
    void applyChoice(const AssetLog &chosen);
    void setQuantity(double quantity);
    void setTransaction(bool on);
    void setIncome(qint64 income);
    void setAmount(std::optional<double> amount);
    void setCost(bool on);
    // An existing bill picked for the link.
    void applyPickedBill(const BillBean &bill);

    QCoro::Task<> onLogTypeTap(QWidget *context);
    QCoro::Task<> onLogDateTap(QWidget *context);
    QCoro::Task<> onLogPhotoTap(QWidget *context);
    QCoro::Task<> onLogRemarkTap();
    QCoro::Task<> onAmountTap();
    QCoro::Task<> onAttachBillTap(QWidget *context);
    std::optional<AssetLog> getOriginalLog() const;
    // True once the log and the item's totals are written; every refusal is
    // a toast and leaves nothing written. A tap while a save runs is ignored.
    QCoro::Task<bool> onSave();

protected:
    void onInit() override;

private:
    std::unique_ptr<BillImageMixin> images_;
    bool saving_ = false;
};

// The open state of the log-type menu on opening a new stock log: the chosen
// log, or a blank one when the menu was dismissed.
QCoro::Task<AssetLog> chooseNewStockLog(QWidget *context, const AssetBean &item, const QList<AssetLog> &customLogs);

// What the two log sheets share: the log's controller under a tag of the
// sheet's own (a closing sheet still paints while the next one opens), the
// column of rows rebuilt on each change of the log, and the save that closes
// the sheet once the log is written.
class AssetLogSheetBase : public QWidget
{
    Q_OBJECT
public:
    ~AssetLogSheetBase() override;

    AssetLogController *controller() const { return controller_; }
    QStringList rowTitles() const { return named_.titles(); }
    QString rowValue(const QString &title) const { return named_.value(title); }
    QCoro::Task<> save();

protected:
    AssetLogSheetBase(const QString &name, std::unique_ptr<AssetLogController> controller, QWidget *parent);
    // Shows `sheet` as the log sheets' dialog; completes when it closes.
    static QCoro::Task<> showSheet(QWidget *context, AssetLogSheetBase *sheet);
    virtual void rebuild() = 0;

    AssetLogController *controller_ = nullptr;
    QVBoxLayout *rows_ = nullptr;
    ItemFormRows::Titled named_;

private:
    QString controllerTag_;
};

// "添加日志" / "编辑日志": one stock log of an item.
class AssetLogSheet : public AssetLogSheetBase
{
    Q_OBJECT
public:
    AssetLogSheet(AssetBean item, std::optional<AssetLog> log, QList<AssetLog> customLogs, QWidget *parent = nullptr);
    ~AssetLogSheet() override;

    // A null log asks for the log type first. Completes when the sheet closes.
    static QCoro::Task<> show(QWidget *context, AssetBean item, std::optional<AssetLog> log,
                              QList<AssetLog> customLogs = {});

    QWidget *rowNamed(const QString &title) const { return named_.named(title); }

private:
    void rebuild() override;

    std::unique_ptr<WatchedQuery<std::optional<BillBean>>> billQuery_;
};

// "添加使用记录" / "编辑使用记录": one use of an item.
class AssetUseLogSheet : public AssetLogSheetBase
{
    Q_OBJECT
public:
    AssetUseLogSheet(AssetBean item, std::optional<AssetLog> log, QWidget *parent = nullptr);

    // The record is edited as a copy: a cancelled edit leaves the caller's
    // log as it was.
    static QCoro::Task<> show(QWidget *context, AssetBean item, std::optional<AssetLog> log);
    // The new use record: one use of the item.
    static AssetLog newUseLog(const AssetBean &item);

private:
    void rebuild() override;
};
