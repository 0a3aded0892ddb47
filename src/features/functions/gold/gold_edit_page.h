#pragma once

#include "common/observable.h"
#include "core/controllers/page_controller_registry.h"
#include "core/db/beans/asset_bean.h"
#include "core/db/beans/asset_extra.h"
#include "core/db/beans/bill_bean.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class BillImageMixin;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;
class ZySlidingControl;
template<class T> class WatchedQuery;

// The form of one gold holding: a copy of the row and its extra values,
// changed by the fields and written only by `onSave`.
class GoldEditController : public PageController
{
    Q_OBJECT
public:
    explicit GoldEditController(std::optional<AssetBean> gold);
    ~GoldEditController() override;

    static GoldEditController *find();

    Observable<AssetBean> gold;
    Observable<GoldExtra> goldExtra;
    QString remarkText;
    QString quantityText;
    QStringList initialPhotos;

    bool isModify() const;
    // Mode 1: weight × net price + craft fee; mode 0: the purchase price; 2: 0.
    double totalCost() const;
    int mode() const;
    void setMode(int mode);

    // The weight field changed: its expression becomes the weight (0 when
    // it does not evaluate); outside mode 1 the price per gram follows.
    void setQuantityText(const QString &text);
    // Each true when the value was taken; false shows "请输入正确价格".
    bool applyCost(std::optional<double> value);
    bool applyPrice(std::optional<double> value);
    void applyServiceFee(std::optional<double> value);
    void applyGiver(const QString &giver);
    void applyName(const QString &name);
    void applyBill(const BillBean &bill);
    // The expense bill "新建账单" opens the bill editor with.
    BillBean newBill() const;
    void setRid(std::optional<qint64> rid);

    // Steps 1 and 2 of the save: the message of the first failure, else
    // none (and the prices are settled).
    std::optional<QString> checkFigures();
    // The rest once the name is known: photos, book, date, the write. `page`,
    // when given, is the editor: none is written once it or the holding it
    // edits went while the photos were sent. Raises AppException with the
    // message to show.
    QCoro::Task<std::optional<qint64>> store(BillImageMixin &images, QWidget *page = nullptr);

    QCoro::Task<> onNameTap();
    QCoro::Task<> onDateTap(QWidget *context);
    QCoro::Task<> onBookTap(QWidget *context);
    QCoro::Task<> onGiverTap();
    QCoro::Task<> onCostTap();
    QCoro::Task<> onPriceTap();
    QCoro::Task<> onServiceFeeTap();
    QCoro::Task<> onPhotoTap(QWidget *context);
    QCoro::Task<> onAttachBillTap(QWidget *context, int level);
    // True once the holding was written.
    QCoro::Task<bool> onSave(QWidget *context);

protected:
    void onInit() override;

private:
    void refreshBoth();
    std::unique_ptr<BillImageMixin> images_;
};

// "添加黄金" / "编辑黄金": weight, price by mode, name, book, date, linked
// bill, photos and remark.
class GoldEditPage : public QWidget
{
    Q_OBJECT
public:
    GoldEditPage(std::optional<AssetBean> gold, int level, bool isDialog, std::function<void()> close,
                 QWidget *parent = nullptr);
    ~GoldEditPage() override;

    // Completes with true once saved.
    static QCoro::Task<bool> show(QWidget *context, std::optional<AssetBean> gold);

    GoldEditController *controller() const { return controller_; }
    QLineEdit *weightField() const { return weight_; }
    QStringList rowTexts() const;
    QCoro::Task<> save();

private:
    void rebuildRows();

    GoldEditController *controller_ = nullptr;
    int level_ = 0;
    std::function<void()> close_;
    QLineEdit *weight_ = nullptr;
    QPlainTextEdit *remark_ = nullptr;
    ZySlidingControl *modes_ = nullptr;
    QVBoxLayout *modeRows_ = nullptr;
    QVBoxLayout *infoRows_ = nullptr;
    std::unique_ptr<WatchedQuery<std::optional<BillBean>>> linkedQuery_;
    bool saving_ = false;
};
