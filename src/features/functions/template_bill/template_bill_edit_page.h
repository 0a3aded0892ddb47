#pragma once

#include "core/db/beans/template_bill_bean.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class BillTemplateMixin;
class MyListTile;
class ZyCupertinoSwitch;

// Creates, changes or deletes one template: its alias and quick-record
// switch, then the shared bill rows on a copy of its bill. Nothing is
// written before "保 存" or the delete; a write that fails is said and
// leaves the editor open with everything entered.
class TemplateBillEditPage : public QWidget
{
    Q_OBJECT
public:
    explicit TemplateBillEditPage(std::optional<TemplateBillBean> bean, QWidget *parent = nullptr);
    ~TemplateBillEditPage() override;

    // A dialog 400 wide and at most 70 % of the window high, over the
    // application's navigator (else `context`); completes when it closes.
    static QCoro::Task<> show(QWidget *context, std::optional<TemplateBillBean> bean = std::nullopt);

    bool isNew() const { return !bean_.tbid; }
    const TemplateBillBean &bean() const { return bean_; }
    BillTemplateMixin &form() const { return *form_; }
    QString title() const;

    void setName(const QString &name);
    void setImmediately(bool immediately);
    QCoro::Task<> onNameTap();
    // Checks, then writes; true when the template was stored (the dialog
    // then closes).
    bool onSaveBtn();
    QCoro::Task<> onDeleteFromDialog();
    // Deletes without asking; true when it was deleted.
    bool deleteTemplate();

private:
    void refreshOwnRows();

    TemplateBillBean bean_;
    BillTemplateMixin *form_;
    MyListTile *nameRow_ = nullptr;
    QWidget *nameSlot_ = nullptr;
    ZyCupertinoSwitch *quickSwitch_ = nullptr;
};
