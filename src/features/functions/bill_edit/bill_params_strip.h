#pragma once

#include "core/beans/profile/bill_setting.h"
#include "core/db/beans/bill_book_bean.h"
#include "core/db/beans/bill_members.h"
#include "core/db/beans/common_group_bean.h"
#include "core/db/beans/invoice_bean.h"
#include "core/db/beans/member_bean.h"
#include "core/db/beans/tag_bean.h"
#include "widgets/bill_param_rules.h"
#include "widgets/bill_params_button.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class BillEditController;
class BillParamsButton;
class PullDownMenu;
class QHBoxLayout;
class WrapLayout;
class ZyArrowPopupTrigger;

// The strip of parameter buttons between the amount card and the keypad:
// one pill per row of the configured edit menu that applies to the bill's
// kind and book, each showing its value and opening its chooser next to
// itself, and the photo button at the end unless the picture row is in the
// strip. It keeps no state: every change of the values it shows re-reads
// the settings and the controller; while the rows stay the same the
// buttons stay too (so that an open pop-up stays open) and only their looks
// change.
class BillParamsStrip : public QWidget
{
    Q_OBJECT
public:
    // The project row that follows the reimbursement button.
    static constexpr int kReimburseGroupRow = 1000;

    BillParamsStrip(BillEditController &controller, QWidget *parent = nullptr);
    ~BillParamsStrip() override;

    // The rows shown, in order (`kReimburseGroupRow` for the project row).
    QList<int> shownRows() const { return rows_; }
    BillParamsButton *button(int row) const;
    BillParamsButton *button(BillEditMenu menu) const { return button(int(menu)); }
    // The pop-up around a row's button; none for a plain button.
    ZyArrowPopupTrigger *trigger(BillEditMenu menu) const;
    // None while the picture row is in the strip.
    QWidget *photoButton() const { return photo_; }
    // What Tab reaches in the strip, in order: the buttons, then the photo.
    QList<QWidget *> tabStops() const;
    PullDownMenu *bnplMenu() const;
    const std::optional<InvoiceBean> &linkedInvoice() const { return invoice_; }

    // Re-reads everything now (changes are otherwise gathered once per turn).
    void rebuild();
    // Rows that open a chooser of another feature are left out until that
    // feature installs it, rather than open an empty bubble.
    static bool hasChooser(int row);

    // ---- what the rows do with a chooser's answer ----

    void onBookChosen(const std::optional<BillBookBean> &book);
    void onFeeEntered(std::optional<double> fee);
    void onPayerChosen(const std::optional<MemberBean> &member);
    QCoro::Task<> chooseMembers();
    void onMembersChosen(const BillMembers &members);
    void onTagsChosen(const QList<TagBean> &tags);
    void onContactChosen(const std::optional<CommonGroupBean> &contact);
    void onMerchantChosen(const std::optional<CommonGroupBean> &merchant);
    void setExcludeBudget(bool value);
    void setNoStatistics(bool value);
    void toggleBaoxiao();
    void onReimburseGroupChosen(const std::optional<CommonGroupBean> &project);
    QCoro::Task<> onBnplAction(BillParamRules::BnplAction action);
    QCoro::Task<> onInvoiceResult(std::optional<InvoiceBean> invoice);
    QCoro::Task<> chooseTime();

Q_SIGNALS:
    // The buttons were built anew: the form orders its Tab stops again.
    void tabStopsChanged();

private:
    void scheduleRebuild();
    void rebuildButtons(const QList<int> &rows);
    void refreshLooks();
    QWidget *buildRow(int row);
    BillParamsButton::Look lookOf(int row) const;
    QWidget *plainButton(int row, std::function<void()> onTap);
    QWidget *popupButton(int row, std::function<QWidget *(std::function<void()> close)> content, int padding);
    QWidget *buildMoreSheet();
    void openBnplMenu();
    void reloadInvoice();
    void buildPhotoButton();
    double windowHeight() const;

    BillEditController &ctl_;
    // Gone when the page took its controller down first.
    QPointer<BillEditController> alive_;
    QList<int> rows_;
    QHash<int, BillParamsButton *> buttons_;
    QHash<int, ZyArrowPopupTrigger *> triggers_;
    QList<QPointer<QWidget>> rowWidgets_;
    QWidget *block_ = nullptr;
    WrapLayout *wrap_ = nullptr;
    QHBoxLayout *row_ = nullptr;
    QWidget *divider_ = nullptr;
    QWidget *photo_ = nullptr;
    QPointer<PullDownMenu> bnplMenu_;
    std::optional<InvoiceBean> invoice_;
    std::optional<qint64> loadedInvoiceId_;
    bool rebuildQueued_ = false;
    double buttonHeight_ = 0;
};
