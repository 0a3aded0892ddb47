#pragma once

#include "common/observable.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/beans/shopping_bean.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <memory>

class BillImageMixin;
class QWidget;

// The entry editor's state: a copy of the entry, its save and the deletion
// of its linked bill. The pictures the template sheet dropped are deleted
// only once the entry has been written.
class ShoppingEditController : public QObject
{
    Q_OBJECT
public:
    explicit ShoppingEditController(ShoppingBean entry, QWidget *context = nullptr, QObject *parent = nullptr);
    ~ShoppingEditController() override;

    Observable<ShoppingBean> entry;
    QString nameText;
    QString remarkText;

    // Settles the list of the entry and fills the texts.
    void init();
    bool isModify() const { return entry.get().sid.has_value(); }
    bool isAttached() const { return isModify() && entry.get().rid.has_value(); }
    bool showPhotos() const;

    void setName(const QString &name);
    void setRemark(const QString &remark);
    void setTemplate(const BillBean &bill);
    // False (with the toast "请输入你要买的东西" or "操作失败") keeps the editor open.
    bool onSave();
    QCoro::Task<> deleteAttachBill();

    // The editing session's pictures: what the template sheet picked and
    // dropped.
    BillImageMixin &images() { return *images_; }

private:
    QPointer<QWidget> context_;
    std::unique_ptr<BillImageMixin> images_;
};
