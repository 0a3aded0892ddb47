#pragma once

#include "core/beans/profile/bill_setting.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/beans/bill_book_bean.h"
#include "core/db/beans/bill_members.h"
#include "core/db/beans/cash_bean.h"
#include "core/db/beans/common_group_bean.h"
#include "core/db/beans/member_bean.h"
#include "core/db/beans/tag_bean.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class BillParamsButton;

// The chips of a split part, as a pure decision.
namespace BillSplitChips {

// The project chip that follows the reimbursement chip.
inline constexpr int kProjectChip = 1000;

struct Inputs
{
    // The user's order of the editor's rows (a copy is taken).
    QList<BillEditMenu> order;
    bool aaBook = false;
    bool sharedBook = false;
    int income = BillKind::expense;
    bool hasContact = false;
    bool canReimbursement = false;
};

// The chips in order: no date chip; an AA book puts the payer first; a
// shared book has no fee, reimbursement or contact chip, a transfer no
// account, exclusion, reimbursement, payer, member or contact chip; a contact
// the part carries brings its chip back at the end; rows without a chip
// (template, date, fee, invoice, pay-later, merchant) are left out.
QList<int> assemble(const Inputs &inputs);

} // namespace BillSplitChips

// The choosers the chips open; each defaults to the application's sheet, and
// tests put their own. None from a chooser: dismissed.
struct BillSplitParamsServices
{
    std::function<QCoro::Task<std::optional<BillBookBean>>(QWidget *context, BillBookBean current)> chooseBook;
    std::function<QCoro::Task<std::optional<CashBean>>(QWidget *context, std::optional<qint64> bid, int income)>
        chooseCash;
    std::function<QCoro::Task<std::optional<MemberBean>>(QWidget *context, std::optional<QString> sBid, qint64 current,
                                                         QString title, bool mustChoose)>
        choosePayer;
    std::function<QCoro::Task<std::optional<BillMembers>>(QWidget *context, std::optional<QString> sBid, bool transfer,
                                                          double amount, std::optional<BillMembers> members)>
        chooseMembers;
    // None when closed; an empty list clears the tags.
    std::function<QCoro::Task<std::optional<QList<TagBean>>>(QWidget *context, std::optional<QString> sBid,
                                                             QList<TagBean> current)>
        chooseTags;
    // Installed by the reimbursement screens; until then the chip says the
    // choice is not available yet.
    std::function<QCoro::Task<std::optional<CommonGroupBean>>(QWidget *context, std::optional<qint64> current)>
        chooseProject;
    std::function<QCoro::Task<std::optional<CommonGroupBean>>(QWidget *context, std::optional<qint64> current)>
        chooseContact;
    // `picked` hears every file the user picks in the sheet: only those are
    // uploaded when the part is saved.
    std::function<QCoro::Task<std::optional<QStringList>>(QWidget *context, QStringList photos,
                                                          std::function<void(const QString &)> picked)>
        choosePhotos;
    // The "不计入" dialog with its two switches; writes them into `bill` as
    // they are switched and reports each switch through `onChanged`.
    std::function<QCoro::Task<>(QWidget *context, BillBean &bill, std::function<void()> onChanged)> chooseExclusions;

    static BillSplitParamsServices &instance();
};

// The strip of parameter chips under a split part's amount and remark: one
// small pill per chip of BillSplitChips::assemble, each opening its chooser
// as a dialog and writing the answer straight into the part, then reporting
// the part. It keeps no state: the host builds it anew after each report.
class BillSplitParamsWidget : public QWidget
{
    Q_OBJECT
public:
    using OnChanged = std::function<void(const BillBean &bill)>;

    BillSplitParamsWidget(QList<BillEditMenu> order, BillBean bill, OnChanged onChanged, QWidget *parent = nullptr);

    const QList<int> &chips() const { return chips_; }
    BillParamsButton *chip(int row) const { return buttons_.value(row); }
    BillParamsButton *chip(BillEditMenu menu) const { return chip(int(menu)); }
    // The photo thumbnail that ends the strip when the picture chip is absent.
    QWidget *photoButton() const { return photo_; }
    // The chips, then the photo: what Tab walks through.
    QList<QWidget *> tabStops() const;
    const BillBean &bill() const { return bill_; }
    // Told of each file the user picks for the part's photos.
    void setOnPhotoPicked(std::function<void(const QString &)> onPicked) { onPhotoPicked_ = std::move(onPicked); }

    // The chips' taps; each awaits its chooser, then reports once.
    QCoro::Task<> onBookTap();
    QCoro::Task<> onCashTap();
    QCoro::Task<> onPayerTap();
    QCoro::Task<> onMemberTap();
    QCoro::Task<> onTagTap();
    void onBaoxiaoTap();
    QCoro::Task<> onProjectTap();
    QCoro::Task<> onMoreTap();
    QCoro::Task<> onPictureTap();
    void onDiscountTap();
    QCoro::Task<> onContactTap();

    // The pill height for the configured height: clamped to 20..48.
    static double chipHeight(int menuButtonHeight);

private:
    void build();
    QWidget *buildChip(int row);
    void report();
    BillBookBean book() const;

    QList<BillEditMenu> order_;
    BillBean bill_;
    OnChanged onChanged_;
    std::function<void(const QString &)> onPhotoPicked_;
    QList<int> chips_;
    QHash<int, BillParamsButton *> buttons_;
    QWidget *photo_ = nullptr;
};
