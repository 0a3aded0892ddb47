#pragma once

#include "core/db/beans/bill_bean.h"
#include "core/db/beans/loan_bean.h"
#include "core/managers/bill_image_mixin.h"

#include <QMetaType>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class BillTemplateMixin;
class LoanRowSlot;

Q_DECLARE_METATYPE(LoanBean)

// Adds or edits a loan with its opening bill: counterparty, amount (with
// currency and rate), dates, book, account, photos, whether it counts in the
// totals, remark. It edits a copy; a save that is refused or fails says why
// and keeps the page; a saved loan closes the page with itself as result.
class LoanEditPage : public QWidget
{
    Q_OBJECT
public:
    LoanEditPage(LoanBean loan, bool isDialog = true, std::function<void()> onClose = {}, QWidget *parent = nullptr);
    ~LoanEditPage() override;

    // In the responsive layout where one encloses `context`, else in a dialog.
    static QCoro::Task<std::optional<LoanBean>> pushOrShow(QWidget *context, LoanBean loan);
    static QCoro::Task<std::optional<LoanBean>> show(QWidget *context, LoanBean loan);

    QString title() const;
    bool isNew() const { return isNew_; }
    const LoanBean &loan() const { return loan_; }
    BillTemplateMixin &form() const { return *form_; }
    BillImageMixin &images() { return images_; }
    bool shouldShowExchangerate() const;

    void setContactId(qint64 cmgid);
    void setLoanDate(const QDateTime &date);
    // Stored as local midnight of the day.
    void setBackDate(const QDateTime &date);
    void setBook(qint64 bid);
    void setCash(const CashBean &cash);
    void setReckon(bool reckon);

    QCoro::Task<> onContactTap();
    QCoro::Task<> onLoanDateTap();
    QCoro::Task<> onBackDateTap();
    QCoro::Task<> onBookTap();
    QCoro::Task<> onCashTap();
    QCoro::Task<bool> onSaveBtn();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void initCurrency();
    void setPayCode(const std::optional<QString> &code);
    void refreshRows();

    LoanBean loan_;
    bool isNew_;
    bool isDialog_;
    std::function<void()> onClose_;
    BillTemplateMixin *form_;
    BillImageMixin images_;
    std::optional<QStringList> startPhotos_;
    std::optional<QString> eventId_;
    bool saving_ = false;
    QList<LoanRowSlot *> slots_;
};
