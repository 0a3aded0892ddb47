#pragma once

#include "core/controllers/invoice_controller.h"
#include "core/db/beans/invoice_bean.h"

#include <QColor>
#include <QWidget>

#include <functional>

class BillPhotoPreview;
class InvoiceTagView;
class QLabel;
class QVBoxLayout;
class WrapLayout;
class ZyCheckbox;
class ZyImage;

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
    // Shows another invoice in the same parts. `options` must keep the box
    // and the merchant as the card was made with: the painted invoice list
    // dresses one hidden card for each row it draws.
    void showInvoice(InvoiceBean invoice, InvoiceCardOptions options);
    // Ticks or clears the box without reporting it.
    void setSelected(bool selected);
    // Drawn as the card with the keyboard, whether or not it has it.
    void setFocusLook(bool focused);
    // "未知商家" without a known merchant.
    QString title() const { return titleOf(invoice_); }
    // In order: status, number, project, linked bill (only when it exists).
    QList<InvoiceTag> tags() const { return tagsOf(invoice_); }
    QString amountText() const { return amountTextOf(invoice_); }
    QString dateText() const { return dateTextOf(invoice_); }
    ZyCheckbox *checkbox() const { return checkbox_; }
    BillPhotoPreview *preview() const { return preview_; }
    QLabel *titleLabel() const { return title_; }
    QLabel *amountLabel() const { return amount_; }
    QLabel *dateLabel() const { return date_; }
    // The width a label of `tag` takes in the row.
    int tagWidth(const InvoiceTag &tag) const;
    // The font the labels are drawn in.
    QFont tagFont() const;

    static QString titleOf(const InvoiceBean &invoice);
    static QList<InvoiceTag> tagsOf(const InvoiceBean &invoice);
    static QString amountTextOf(const InvoiceBean &invoice);
    static QString dateTextOf(const InvoiceBean &invoice);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showTags(const QList<InvoiceTag> &tags);

    InvoiceBean invoice_;
    InvoiceCardOptions options_;
    ZyCheckbox *checkbox_ = nullptr;
    ZyImage *avatar_ = nullptr;
    QLabel *title_ = nullptr;
    QLabel *amount_ = nullptr;
    QLabel *date_ = nullptr;
    QVBoxLayout *column_ = nullptr;
    WrapLayout *wrap_ = nullptr;
    QList<InvoiceTagView *> tagViews_;
    // Made when a shown invoice first has attachments.
    BillPhotoPreview *preview_ = nullptr;
    bool focusLook_ = false;
};

// A month of invoices as one card: the tinted header (month as "yMMM",
// "%s 笔 · %s") and the rows `row` makes (invoice, last of the month).
QWidget *invoiceMonthBlock(const InvoiceMonthStats &month, const QString &totalText,
                           const std::function<QWidget *(const InvoiceBean &, bool isLast)> &row);
// The same block with its rows in one widget of their own.
QWidget *invoiceMonthBlock(const InvoiceMonthStats &month, const QString &totalText, QWidget *rows);
// "%s 笔 · %s" of a month's header.
QString invoiceMonthSummaryText(int count, const QString &totalText);
