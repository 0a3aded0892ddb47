#pragma once

#include "core/db/beans/bill_bean.h"

#include <QCoro/QCoroTask>
#include <QStringList>
#include <QWidget>

#include <optional>

class BillImageMixin;
class BillTemplateMixin;

// "预设账单": the book, account, members, payer, tags, pictures and flags
// the bill of a bought entry starts from, edited on a copy. Confirming
// uploads the pictures picked here; the ones removed are deleted by the
// editor once the entry is saved.
class ShoppingBillTemplateSheet : public QWidget
{
    Q_OBJECT
public:
    ShoppingBillTemplateSheet(BillBean bill, BillImageMixin &images, QWidget *parent = nullptr);
    ~ShoppingBillTemplateSheet() override;

    static QCoro::Task<std::optional<BillBean>> show(QWidget *context, BillBean bill, BillImageMixin &images);

    BillTemplateMixin &form() const { return *form_; }
    const QStringList &openingPhotoUrls() const { return openingPhotoUrls_; }
    // Uploads and closes with the bill; stays open after a failed upload.
    QCoro::Task<bool> onSave();

Q_SIGNALS:
    void saved(const BillBean &bill);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    BillTemplateMixin *form_;
    BillImageMixin &images_;
    QStringList openingPhotoUrls_;
};
