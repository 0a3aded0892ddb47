#pragma once

#include "core/beans/contact.h"
#include "core/db/beans/common_group_bean.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <memory>
#include <optional>

class GroupEditForm;

// Adds a merchant (no row; `initialName` presets the name) or edits one:
// logo, name and phone. The name must be given and not taken by another
// merchant, archived ones included.
class MerchantEditDialog : public QWidget
{
    Q_OBJECT
public:
    explicit MerchantEditDialog(std::optional<CommonGroupBean> merchant = std::nullopt, QString initialName = {},
                                QWidget *parent = nullptr);
    ~MerchantEditDialog() override;

    // Completes with the stored row, none after a cancel.
    static QCoro::Task<std::optional<CommonGroupBean>> show(QWidget *context,
                                                            std::optional<CommonGroupBean> merchant = std::nullopt,
                                                            QString initialName = {});

    const CommonGroupBean &working() const { return working_; }
    GroupEditForm *form() const { return form_; }

    void setPickedIcon(std::optional<QString> icon);
    QCoro::Task<> onImageTap();
    // True when the row was stored (the dialog then closes).
    QCoro::Task<bool> onSave();

private:
    CommonGroupBean working_;
    ContactExt extras_;
    std::optional<QString> initialIcon_;
    std::optional<QString> pickedIcon_;
    GroupEditForm *form_ = nullptr;
    bool saving_ = false;
    // Where show() finds the stored row once the dialog is gone.
    std::shared_ptr<std::optional<CommonGroupBean>> outcome_ = std::make_shared<std::optional<CommonGroupBean>>();
};
