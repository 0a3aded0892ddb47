#pragma once

#include "core/db/beans/cash_bean.h"
#include "core/db/beans/common_group_bean.h"
#include "core/db/beans/loan_bean.h"
#include "core/managers/bill_image_mixin.h"
#include "core/managers/cash_statistics.h"
#include "widgets/swipe_action_cell.h"
#include "widgets/theme_follow.h"

#include <QColor>
#include <QPointer>
#include <QDateTime>
#include <QVariant>

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

// Small pieces the loan pages share.
namespace LoanParts {
// The contact a loan names, or the "?" placeholder.
CommonGroupBean contactOf(const LoanBean &loan);
// A round avatar of the contact.
QWidget *avatar(const CommonGroupBean &contact, int size);
// A form row: the title (with the red " * " when `required`), the value
// view at its end and, with `onTap`, the chevron; keyboard focus and Enter
// come with the tap.
QWidget *formRow(const QString &name, const QString &title, bool required, QWidget *value, std::function<void()> onTap);
// Opens a page built for (level, isDialog, close) in the responsive layout
// around `context`, else as a header-less dialog; the page's result.
QCoro::Task<std::optional<QVariant>>
open(QWidget *context, std::function<QWidget *(int level, bool isDialog, std::function<void()> close)> build);
// An account's icon and name (or "无账户"), right-aligned.
QWidget *cashValue(const CashBean &cash, const QWidget *place);
// The form choosers (the bill forms' installed ones): none when dismissed.
QCoro::Task<std::optional<qint64>> chooseBook(QWidget *context, std::optional<qint64> current);
// With the time of day while the profile's bill time is on.
QCoro::Task<std::optional<QDateTime>> chooseDate(QWidget *context, std::optional<QDateTime> date);
QCoro::Task<std::optional<CashBean>> chooseCash(QWidget *context, bool mustChoose, qint64 bid);
bool showsTime();
// Uploads the form's pictures (those not there when it opened were picked
// in this edit: only those may be uploaded) into `photos`; a failure shows
// its text and gives false. `images` must outlive the task.
QCoro::Task<bool> uploadPhotos(BillImageMixin &images, std::optional<QString> &photos, QStringList current,
                               std::optional<QStringList> start, std::optional<qint64> bid);
// The text a failed save shows: the error's own for an AppException, else
// "操作失败" (logged under `where`).
QString failureText(const std::exception &error, const QString &where);
// The end of a loan page's save, the page still standing: clears its busy
// mark `saving`; a `failure` shows its text and gives false, else the
// pictures the save sent are kept.
bool settleSave(bool &saving, const std::optional<QString> &failure, BillImageMixin &images);
} // namespace LoanParts

// A row rebuilt from `build` whenever `refresh` is called; the keyboard
// stays on it across a rebuild.
class LoanRowSlot : public QWidget
{
    Q_OBJECT
public:
    explicit LoanRowSlot(std::function<QWidget *()> build, QWidget *parent = nullptr);
    void refresh();
    QWidget *row() const { return row_; }

private:
    std::function<QWidget *()> build_;
    QWidget *row_ = nullptr;
};

// An amount struck through with a double line, for a settled loan.
class StruckAmountLabel : public QWidget
{
    Q_OBJECT
public:
    // The text is drawn in the widget's font, set from `font`; `color` is read
    // at paint time.
    StruckAmountLabel(QString text, QFont font, ThemeColor color, QWidget *parent = nullptr);
    QString text() const { return text_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString text_;
    ThemeColor color_;
};

// One loan: the counterparty, the open amount (or the settled total struck
// through), the date or repayment text and the account; a settled loan wears
// the stamp. A click, Enter or Space runs `onTap`.
class LoanCard : public QWidget
{
    Q_OBJECT
public:
    explicit LoanCard(LoanBean loan, std::function<void()> onTap = {}, QWidget *parent = nullptr);
    // With the loan's statistics already read (the list reads them all at
    // once for its statistics card).
    LoanCard(LoanBean loan, LoanStatistics statistics, std::function<void()> onTap = {}, QWidget *parent = nullptr);

    static constexpr int kStampSize = 60;
    static constexpr const char *kStampAsset = "assets/images/jieqing.png";

    const LoanBean &loan() const { return loan_; }
    const LoanStatistics &statistics() const { return statistics_; }
    // Shows fresh statistics: the card is laid out again when they differ.
    void setStatistics(const LoanStatistics &statistics);
    static bool sameFigures(const LoanStatistics &a, const LoanStatistics &b);
    bool isSettled() const;
    QString amountText() const;
    QString descText() const;
    QString contactName() const;
    // The account line's name; empty without an account.
    QString cashName() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void build();

    LoanBean loan_;
    LoanStatistics statistics_;
    std::function<void()> onTap_;
};
