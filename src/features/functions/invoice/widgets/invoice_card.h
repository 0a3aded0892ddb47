#pragma once

#include "core/controllers/invoice_controller.h"
#include "core/db/beans/invoice_bean.h"

#include <QColor>
#include <QWidget>

#include <functional>

class QVBoxLayout;
class ZyCheckbox;

// One label of an invoice row.
struct InvoiceTag
{
    QString text;
    QColor color;
    // The bill label carries its type's icon.
    std::optional<qint64> billTypeId;
};

struct InvoiceCardOptions
{
    bool isLast = false;
    bool isFirst = false;
    bool selected = false;
    bool showCheckbox = false;
    bool showMerchant = true;
    std::function<void()> onTap;
    std::function<void(bool)> onSelectChanged;
};

// The row of one invoice in every invoice list: merchant, labels (status,
// number, project, bill), amount, attachments and date. Enter opens it,
// Space ticks it.
class InvoiceCard : public QWidget
{
    Q_OBJECT
public:
    InvoiceCard(InvoiceBean invoice, InvoiceCardOptions options = {}, QWidget *parent = nullptr);

    const InvoiceBean &invoice() const { return invoice_; }
    // Ticks or clears the box without reporting it.
    void setSelected(bool selected);
    // "未知商家" without a known merchant.
    QString title() const;
    // In order: status, number, project, linked bill (only when it exists).
    QList<InvoiceTag> tags() const;
    QString amountText() const;
    QString dateText() const;
    ZyCheckbox *checkbox() const { return checkbox_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    InvoiceBean invoice_;
    InvoiceCardOptions options_;
    ZyCheckbox *checkbox_ = nullptr;
};

// A month of invoices as one card: the tinted header (month as "yMMM",
// "%s 笔 · %s") and the rows `row` makes (invoice, last of the month).
QWidget *invoiceMonthBlock(const InvoiceMonthStats &month, const QString &totalText,
                           const std::function<QWidget *(const InvoiceBean &, bool isLast)> &row);
