#pragma once

#include "core/db/beans/bill_bean.h"
#include "core/db/beans/invoice_bean.h"

#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class InvoiceEditController;
class QLabel;
class QVBoxLayout;
class ZySlidingControl;
template<class T> class WatchedQuery;

// The attachment tiles of the editor: thumbnails with a remove badge and,
// below three, the add tile. Left and Right move between tiles, Enter opens
// one (or adds), Delete removes the focused attachment.
class InvoiceAttachmentStrip : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kTile = 72;

    explicit InvoiceAttachmentStrip(QWidget *parent = nullptr);

    // `readable`: the local files picked in this edit; other local entries
    // (of stored rows) show as a placeholder and are never read.
    void setEntries(QStringList entries, QStringList readable);
    const QStringList &entries() const { return entries_; }
    bool hasAddTile() const;
    int current() const { return current_; }

    std::function<void(int index)> onOpen;
    std::function<void(int index)> onRemove;
    std::function<void()> onAdd;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QRect tileRect(int index) const;
    QRect badgeRect(int index) const;
    int tileCount() const;
    void activate(int index);

    QStringList entries_;
    QStringList readable_;
    int current_ = 0;
};

// "新建发票" / "编辑发票": status, merchant and amount; date, number, tax
// number and attachments; project and linked bill; delete and save.
class InvoiceEditPage : public QWidget
{
    Q_OBJECT
public:
    InvoiceEditPage(InvoiceBean invoice, std::function<void()> onClose = {}, bool hideAppBar = false,
                    QStringList pickedLocalPaths = {}, QWidget *parent = nullptr);
    ~InvoiceEditPage() override;

    // As a page of the responsive stack, else a header-less dialog; with
    // `dialogTitle` always a dialog with that title and no title bar of the
    // page's own. Completes with the saved invoice (an InvoiceBean), the map
    // {"del": true, "invoice": …} after a deletion, or none.
    static QCoro::Task<std::optional<QVariant>> show(QWidget *context, InvoiceBean invoice,
                                                     std::optional<QString> dialogTitle = std::nullopt,
                                                     QStringList pickedLocalPaths = {});

    InvoiceEditController *controller() const { return controller_; }
    InvoiceAttachmentStrip *attachments() const { return attachments_; }
    // The texts of the rows as shown, for checks.
    QStringList rowTexts() const;

    QCoro::Task<> saveAndClose();
    QCoro::Task<> deleteAndClose();
    QCoro::Task<> chooseMerchant();
    QCoro::Task<> chooseGroup();
    QCoro::Task<> chooseBill();
    QCoro::Task<> openSingleInvoiceOcrSheet();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void rebuild();
    void rebuildBill(const std::optional<BillBean> &bill);
    void closeWithResult(const QVariant &result);
    QCoro::Task<> editAmount();
    QCoro::Task<> editDate();
    QCoro::Task<> editText(bool taxNumber);

    InvoiceEditController *controller_ = nullptr;
    std::function<void()> onClose_;
    bool busy_ = false;
    // The file dialog or the recognition dialog is open: a second press
    // (or a press that reaches the page as the dialog closes) opens no other.
    bool recognizing_ = false;
    ZySlidingControl *status_ = nullptr;
    QVBoxLayout *firstRows_ = nullptr;
    QVBoxLayout *detailRows_ = nullptr;
    QVBoxLayout *linkRows_ = nullptr;
    QVBoxLayout *billRows_ = nullptr;
    QWidget *emptyAttachments_ = nullptr;
    InvoiceAttachmentStrip *attachments_ = nullptr;
    std::optional<qint64> shownBillId_;
    bool billShown_ = false;
    std::unique_ptr<WatchedQuery<std::optional<BillBean>>> billQuery_;
};
