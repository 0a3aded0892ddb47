#pragma once

#include "core/beans/bill_query_filter.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/beans/bill_type_bean.h"
#include "core/db/beans/cash_bean.h"
#include "core/db/beans/tag_bean.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What a row part is coloured by. The painter turns each into the colour of
// the theme in effect where the row sits, so the parts themselves stay pure.
enum class BillTone {
    // The on-surface text colour (amounts without meaning).
    plain,
    // The large body text colour.
    body,
    income,
    expense,
    // The secondary text colour (dates, sub-titles, struck amounts).
    secondary,
    // A pending buy-now-pay-later bill.
    orange,
};

// The amount of a row in one of its three forms.
struct BillAmountView
{
    enum class Form {
        // Nothing at all (the account row's installment-creation bill).
        none,
        // A pill button instead of an amount; `buttonText` is its key.
        detailsButton,
        // The filtered members' share: `valueText` alone, no sign, no gross.
        memberShare,
        // The bill's amount with its sign, and the struck gross when it differs.
        billAmount,
    };

    Form form = Form::billAmount;
    QString buttonText;
    QString sign;
    double value = 0;
    // The value without sign, written with its currency.
    QString valueText;
    // The amount before discount and refunds, when it differs from the value.
    std::optional<QString> grossText;
    BillTone tone = BillTone::plain;

    QString text() const { return sign + valueText; }

    // A bill whose stored money cannot be counted: "--", no sign, no gross.
    static BillAmountView unreadable();
};

// One mark before the sub-title text.
struct BillSubTitleMark
{
    enum class Kind { cloud, cloudOff, split, relation };
    Kind kind = Kind::cloud;
    // None: the secondary text colour.
    std::optional<QColor> color;

    bool operator==(const BillSubTitleMark &) const = default;
};

struct BillSubTitleOptions
{
    bool book = false;
    bool cash = false;
    bool week = false;
    bool date = false;
    bool member = true;
    bool split = true;
};

// The line under the title: marks, then the pieces joined with " · ".
struct BillSubTitle
{
    // False: no sub-title line at all.
    bool present = false;
    QList<BillSubTitleMark> marks;
    QString text;
};

// The account text of a row.
struct BillCashText
{
    QString text;
    BillTone tone = BillTone::secondary;
    // The account whose icon precedes the text, when one is shown.
    std::optional<CashBean> icon;

    bool isEmpty() const { return text.trimmed().isEmpty(); }
};

// A tag chip: the name on its colour at 10 %.
struct BillTagChip
{
    QString name;
    // None: the theme's primary colour.
    std::optional<QColor> color;
};

struct BillRichTitle
{
    QList<BillTagChip> chips;
    QString text;
};

// The remark, photos and tags block.
struct BillRemarkBlock
{
    QList<BillTagChip> tags;
    QString remark;
    QStringList photos;

    bool isEmpty() const { return tags.isEmpty() && remark.isEmpty() && photos.isEmpty(); }
    // At most one photo stands left of the tags and remark; more go under them.
    bool photosBelow() const { return photos.size() >= 2; }
};

// The day column: the day of the month over the abbreviated month.
struct BillDayColumn
{
    QString day;
    QString month;
};

// The fields every bill row is made from.
struct BaseBillCardOptions
{
    std::optional<int> level;
    std::optional<BillQueryFilter> filter;
    bool showTypeFullname = true;
    // None: the database setting "kv_bill_card_show_cash_icon".
    std::optional<bool> showCashIcon;
    // None: the application's number style.
    std::optional<QFont> numStyle;
    // Off: the sub-title leaves out "待报销" (a list of reimbursements says
    // so already).
    bool showReimurse = true;
};

// The view of one bill that every bill list shows, as the parts it is built
// from. Each part is worked out from the bill, its loaded relations, the
// profile and the managers' caches when asked; nothing is kept, so a row
// made again after any of them changed shows the new values. The painter
// draws the parts; subclasses replace single parts.
class BaseBillCard
{
public:
    explicit BaseBillCard(BillBean bill, BaseBillCardOptions options = {});
    virtual ~BaseBillCard();

    const BillBean &bill() const { return bill_; }
    BillBean &mutableBill() { return bill_; }
    const BaseBillCardOptions &baseOptions() const { return base_; }

    virtual QString typeName() const;
    BillTypeBean type() const;
    virtual QString date() const;
    virtual bool hasSubTitle() const;
    bool hasExtConent() const;

    QString wTitle() const;
    BillRichTitle wRichTitle() const;
    virtual BillSubTitle wSubTitle(const BillSubTitleOptions &options) const;
    virtual BillAmountView wAmount(bool horizontal = true) const;
    // The text at the amount's side in place of the account (the account
    // row's running balance); none in the base row.
    struct AmountExt
    {
        QString text;
        BillTone tone = BillTone::secondary;
        // Size 10 (the pending state) or 12 (a balance).
        int size = 12;
    };
    virtual std::optional<AmountExt> wAmountExt() const;
    virtual BillCashText wCash() const;
    virtual BillDayColumn wDay() const;
    QString wCreator() const;
    BillRemarkBlock wRemarkAndImage() const;
    virtual BillTone amountColor() const;

    // The bill's own-currency amount.
    static double ownAmount(const BillBean &bill);
    // The bill's sub-bills of a combined payment, empty when none are loaded.
    static QList<BillBean> combinesOf(const BillBean &bill);
    // Whether the bill is a combined-payment sub-bill (never a row of its own).
    bool isSubCombine() const { return bill_.isSubCombineBill(); }
    // The contact of a loan bill: its name, "?" when it is not found.
    QString loanContactName() const;
    // The account name of a row's title or account text.
    static QString accountName(const std::shared_ptr<const CashBean> &cash, const QString &missing);
    // Whether amounts of zero within 0.000001 get the details pill instead.
    bool showsDetailsButton() const;
    // The share of the filtered members (form 2), none when that form does not apply.
    std::optional<BillAmountView> memberShareAmount() const;
    // The bill amount (form 3).
    BillAmountView billAmount() const;

protected:
    QString dateText(const std::optional<QDateTime> &time, bool numericMonthDay) const;
    QString timeAndWeek(const std::optional<QDateTime> &time, bool withDate, bool week, const QString &dateText) const;
    BillSubTitle subTitleWith(const QString &datePiece, const BillSubTitleOptions &options) const;
    BillDayColumn dayColumnOf(const std::optional<QDateTime> &time) const;

    BillBean bill_;
    BaseBillCardOptions base_;
};

// The sign and colour of a bill's amount by its kind and type (the sign table
// of the bill amount), decided on `value`.
struct BillSign
{
    QString sign;
    BillTone tone = BillTone::plain;
};
BillSign billSignOf(const BillBean &bill, double value);

// The settings the rows read from the profile: whether times of day show,
// the text scale and the user's language.
struct BillCardSettings
{
    bool billTime = true;
    double fontScale = 1.0;
    QString languageCode = QStringLiteral("zh_CN");
};
BillCardSettings billCardSettings();
