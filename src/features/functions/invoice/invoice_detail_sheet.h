#pragma once

#include "core/db/beans/invoice_bean.h"

#include <QColor>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class ExpandableController;
class QHBoxLayout;
class QVBoxLayout;
template<class T> class WatchedQuery;

// How the action row fits `count` items into `width`: the items shown in
// the row (the last of them "更多" when `more`), their width, whether the
// row stands centred at its own width, and the menu of the rest.
struct InvoiceActionRowFit
{
    int inRow = 0;
    double itemWidth = 0;
    bool more = false;
    bool centred = false;
    double menuItemWidth = 0;
    double menuWidth = 0;
    static InvoiceActionRowFit of(double width, int count);
};

// "发票详情": one stored invoice read-only, following its row, with edit,
// archive, mark as issued and delete.
class InvoiceDetailSheet : public QWidget
{
    Q_OBJECT
public:
    // `onClose`: given when the sheet is a page of the responsive stack.
    explicit InvoiceDetailSheet(InvoiceBean invoice, std::function<void()> onClose = {}, QWidget *parent = nullptr);
    ~InvoiceDetailSheet() override;

    static constexpr const char *kBillExpandedKey = "key_invoice_detail_bill_expanded";

    // A header-less dialog at most 400 wide and 70 % of the window high;
    // completes when it closes.
    static QCoro::Task<> show(QWidget *context, InvoiceBean invoice);
    // As a page of the responsive stack (keyed by the invoice), else the dialog.
    static QCoro::Task<> open(QWidget *context, InvoiceBean invoice);

    // Opens a reimbursement project's page for its `cmgid`; empty until the
    // project pages install it, and then the row says the page is coming.
    static std::function<QCoro::Task<>(QWidget *context, qint64 cmgid)> &reimburseGroupOpener();

    const InvoiceBean &invoice() const { return invoice_; }
    bool isBillExpanded() const;
    void setBillExpanded(bool expanded);
    // The labels of the action row, "更多" included, and of its menu.
    QStringList actionLabels() const;
    QStringList moreMenuLabels() const;

    QCoro::Task<> openEdit();
    QCoro::Task<> onArchiveTap();
    QCoro::Task<> markAsIssued();
    QCoro::Task<> onDelete();
    QCoro::Task<> openReimburseGroupDetail();
    void copyNumber(bool taxNumber);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Action
    {
        QString label;
        int icon;
        std::function<void()> run;
        QColor color;
    };
    QList<Action> actions();
    void bindWatcher();
    void rebuild();
    void rebuildActions();
    void handleClose();
    void openMoreMenu(QWidget *button, QList<Action> rest, double itemWidth, double menuWidth);

    InvoiceBean invoice_;
    std::function<void()> onClose_;
    bool dialogLayout_ = true;
    ExpandableController *billFold_ = nullptr;
    bool everSeenRow_ = false;
    std::unique_ptr<WatchedQuery<std::optional<InvoiceBean>>> watch_;
    QVBoxLayout *body_ = nullptr;
    QWidget *actionRow_ = nullptr;
    QHBoxLayout *actionLayout_ = nullptr;
    QStringList actionLabels_;
    QStringList menuLabels_;
    int fittedWidth_ = -1;
};
