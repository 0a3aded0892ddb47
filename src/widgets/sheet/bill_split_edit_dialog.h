#pragma once

#include "common/observable.h"
#include "core/controllers/page_controller_registry.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/beans/bill_type_bean.h"
#include "core/managers/bill_image_mixin.h"
#include "core/managers/bill_remark_suggestions.h"
#include "widgets/bill_keyboard_widget.h"
#include "widgets/text_controller.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class BillKeyboardWidget;
class FocusNode;
class QLabel;
class QVBoxLayout;
class ShakeNotifier;
class ZyTextField;
struct SizeLimits;

// The choosers the dialog opens besides the part's chips; tests put theirs.
struct BillSplitEditServices
{
    // The bill type of `income` in the book; none when dismissed.
    std::function<QCoro::Task<std::optional<BillTypeBean>>(QWidget *context, int income, qint64 bid)> chooseType;
    // The full-window remark editor; none when dismissed.
    std::function<QCoro::Task<std::optional<QString>>(QWidget *context, QString text, QString hint)> editRemark;

    static BillSplitEditServices &instance();
};

// Behind the dialog that creates or edits one part of a split (or changes
// the amount of the split's parent): the edited bill, the typed gross
// amount, the remark field, and the save by mode.
class BillSplitEditController : public PageController
{
    Q_OBJECT
public:
    // `bill`: the part or the parent to edit; none for a new part of `parent`.
    BillSplitEditController(std::optional<BillBean> bill, BillBean parent);
    ~BillSplitEditController() override;

    Observable<BillBean> &editingBill() { return editingBill_; }
    const BillBean &parentBill() const { return parentBill_; }
    double originalAmount() const { return originalAmount_; }
    std::optional<double> initialTotalDiscount() const { return initialTotalDiscount_; }
    BillKeyboardController &keyboardController() { return keyboard_; }
    TextController &remarkController() { return remark_; }
    FocusNode &remarkFocusNode() { return *remarkFocus_; }
    Observable<double> &splitAmount() { return splitAmount_; }
    Observable<bool> &shaking() { return shaking_; }
    ShakeNotifier *shakeNotifier() const { return shakeNotifier_; }
    BillImageMixin &images() { return images_; }

    bool isModify() const;
    bool isParentBill() const;
    double maxSplitAmount() const;
    void updateSplitAmount(const QString &text);
    // The cached type of the edited bill, or an empty type.
    BillTypeBean type() const;
    QCoro::Task<> onTypeTapped(QWidget *context);
    void expressShake();
    // The checks, the photo upload and the writes; none when refused or failed
    // (the reason is shown in a toast).
    QCoro::Task<std::optional<BillBean>> onSaveSplitBill(QWidget *context);

Q_SIGNALS:
    // The registry is about to destroy the controller: views that borrow its
    // parts let go of them now.
    void closing();

protected:
    void onInit() override;
    void onClose() override;

private:
    void onRemarkFocusChanged(bool hasFocus);

    Observable<BillBean> editingBill_;
    BillBean parentBill_;
    double originalAmount_ = 0;
    std::optional<bool> initialCanReimbursement_;
    std::optional<double> initialTotalDiscount_;
    std::optional<BillBean> billBeforeEdit_;
    BillKeyboardController keyboard_;
    TextController remark_;
    FocusNode *remarkFocus_ = nullptr;
    Observable<double> splitAmount_ {0.0};
    Observable<bool> shaking_ {false};
    ShakeNotifier *shakeNotifier_ = nullptr;
    BillImageMixin images_;
    bool saving_ = false;
};

// The dialog of one split part: the type, the typed amount, the remark with
// its history, the part's chips and the amount keypad. Digits typed on the
// computer go to the keypad unless the remark has the focus; Enter saves.
class BillSplitEditDialog : public QWidget
{
    Q_OBJECT
public:
    // `bill`: the part to edit (with its parent as `parent`), or the parent
    // itself given twice; none for a new part of `parent`.
    BillSplitEditDialog(BillBean parent, std::optional<BillBean> bill, QWidget *parentWidget = nullptr);
    ~BillSplitEditDialog() override;

    // Opens the dialog over `context`'s window; completes with the saved
    // bill, or none when it was closed without saving.
    static QCoro::Task<std::optional<BillBean>> show(QWidget *context, BillBean parent,
                                                     std::optional<BillBean> bill = std::nullopt);
    // At most 400 wide and 0.92 of the window high.
    static SizeLimits layoutConstraints(const QWidget *context);

    BillSplitEditController &controller() const { return *controller_; }
    QString title() const;
    BillKeyboardWidget *keyboard() const { return keyboard_; }
    ZyTextField *remarkField() const { return remarkField_; }
    QWidget *paramsWidget() const { return params_; }
    // The remark history pop-up while it shows.
    QWidget *remarkOverlay() const { return overlay_; }
    int remarkLookupSerial() const { return remarkLookupSerial_; }

    // The remark field's operations.
    void onTextChanged(const QString &text);
    void onRemarkInput();
    void hideOverlay();
    void onFullscreenTap();
    void pickHistory(const RemarkHistoryEntry &entry);

    QCoro::Task<> save();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void rebuildCard();
    QCoro::Task<> runFullscreenEdit();
    void rebuildParams();
    void close(std::optional<BillBean> result);
    void releaseControllerViews();

    BillSplitEditController *controller_ = nullptr;
    QVBoxLayout *column_ = nullptr;
    QWidget *card_ = nullptr;
    QLabel *typeName_ = nullptr;
    QLabel *amount_ = nullptr;
    QLabel *express_ = nullptr;
    QWidget *typeIcon_ = nullptr;
    ZyTextField *remarkField_ = nullptr;
    QWidget *params_ = nullptr;
    QVBoxLayout *paramsHolder_ = nullptr;
    BillKeyboardWidget *keyboard_ = nullptr;
    QPointer<QWidget> overlay_;
    int remarkLookupSerial_ = 0;
    bool closing_ = false;
    bool controllerGone_ = false;
};
