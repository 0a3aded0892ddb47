#pragma once

#include "common/observable.h"
#include "core/db/beans/bill_bean.h"
#include "widgets/dialogs/zy_dialog.h"

#include <QDateTime>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class BillAmountRemarkRow;
class BillEditController;
class BillEditTypeWidget;
class BillKeyboardWidget;
class BillParamsStrip;
struct BillKeyboardOptions;
class BillRemarkEdit;
class QStackedWidget;
class QTextEdit;
class QVariantAnimation;
class ZyIconButton;
class ZySlidingControl;
struct BillTypeBean;
struct RemarkHistoryEntry;

// The opening arguments of the bill edit page, kept as given.
struct BillEditPageArgs
{
    // The bill to change; none for a new bill.
    std::optional<BillBean> bill;
    bool copy = false;
    bool pinCash = false;
    bool pinIncome = false;
    // Kept with the page; nothing reads it.
    QVariant category;
    std::optional<qint64> initialInvoiceId;
    std::optional<QDateTime> initialBillTime;
    // The dialog that hosts the page, for the page body's barriers; the page
    // keeps its own copy of the key.
    std::optional<ZyDialogKey> dialogBarrierHostKey;
};

// The three kind tabs (expense, income, transfer) and their animated move.
// `index` changes at once when a move starts; `indexIsChanging` holds until
// the move has settled. Listeners hear both moments.
class KindTabController : public QObject
{
    Q_OBJECT
public:
    static constexpr int kLength = 3;
    static constexpr int kAnimationMs = 300;

    explicit KindTabController(int initialIndex, QObject *parent = nullptr);

    int index() const { return index_; }
    bool indexIsChanging() const { return changing_; }
    // Where the indicator is now, between 0 and 2.
    double position() const { return position_; }
    void animateTo(int index);

Q_SIGNALS:
    void changed();
    void positionChanged();

private:
    int index_;
    bool changing_ = false;
    double position_;
    QVariantAnimation *animation_ = nullptr;
};

// The page on which a bill is recorded or changed. This part owns its life
// cycle: it adopts the registered controller (or builds and registers one),
// binds the kind tabs to the controller both ways, follows the profile and
// the on-screen keyboard, and takes it all down in order when it goes.
class BillEditPage : public QWidget
{
    Q_OBJECT
public:
    explicit BillEditPage(BillEditPageArgs args, QWidget *parent = nullptr);
    ~BillEditPage() override;

    // Registers a controller unless one is, then opens the page as a
    // header-less dialog 1.3 times the desktop dialog size that a click
    // outside does not close. Completes with the bill the page saved.
    static QCoro::Task<std::optional<BillBean>> show(QWidget *context, BillEditPageArgs args);
    // The same, completing with what the page closed with: the saved bill,
    // or a map with "del" true after the bill was deleted there.
    static QCoro::Task<std::optional<QVariant>> showForResult(QWidget *context, BillEditPageArgs args);

    // The amount a keypad expression stands for: 0 for an empty text, one
    // that does not evaluate, or a result that is not finite.
    static double amountOfExpression(const QString &express);
    // The kind-switch segment of a bill kind: incomes and transfers as they
    // are, everything else (refunds, reimbursements) as an expense.
    static qint64 kindSwitchValue(std::optional<qint64> income);

    const BillEditPageArgs &args() const { return args_; }
    BillEditController &ctl() const { return *ctl_; }
    KindTabController &tabController() const { return *tabController_; }
    Observable<bool> &showExpandButton() { return showExpandButton_; }
    QTextEdit *remarkField() const;
    ZySlidingControl *kindSwitch() const { return kindSwitch_; }
    ZyIconButton *closeButton() const { return closeButton_; }
    QWidget *tagsStrip() const { return tagsStrip_; }
    QList<QWidget *> tagChips() const;
    BillAmountRemarkRow *amountRow() const { return amountRow_; }
    BillKeyboardWidget *keyboard() const { return keyboard_; }
    QStackedWidget *typePages() const { return typePages_; }
    BillEditTypeWidget *typeWidget(int tab) const;
    // How often the page was rebuilt for a profile change.
    int profileRebuilds() const { return profileRebuilds_; }

    // The remark suggestions shown under the remark field; the page takes
    // the view and shows it over itself.
    void showMatchOverlay(QWidget *overlay);
    QWidget *matchOverlay() const { return matchOverlay_; }
    void hideOverlay();
    void updateRemarkExpandButton();

    // The keypad's expression changed: the amount, the bill's amounts and
    // its member split follow.
    void onExpressChanged(const QString &express);
    // Asked before every keypad key: a combined payment keeps its amount.
    std::optional<bool> keyFilter(const QString &key);
    // The close button and Escape: leaves at once unless a stored bill was
    // changed, which asks whether to save first.
    void tryClose();
    // Whether the page may close without a result; asks about a changed
    // stored bill and saves on a yes (the save then closes the page).
    QCoro::Task<bool> allowsClose();
    // Looks the remark up and shows, replaces or hides the suggestions.
    void onRemarkInput();
    void onHistoryChosen(const RemarkHistoryEntry &entry);
    void onTypeChipChosen(const BillTypeBean &type);
    QCoro::Task<> onHintTap();
    void onExpandTap();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    QWidget *buildTitleBar();
    QWidget *buildTypePane();
    QWidget *buildRightPane();
    void rebuildTypeWidgets();
    void rebuildTagChips();
    void refreshKindSwitch();
    void refreshKeyboardOptions();
    BillKeyboardOptions keyboardOptions(bool autoMode);
    QCoro::Task<> runExpandDialog();
    void tabControllerListener();
    void onKeyboardVisibility(bool visible);
    void rebuildForProfile();
    // The dialog closed: the controller leaves the registry with it, so that
    // an editor opened while this one fades out builds its own.
    void releaseController();
    // The Tab walk through the form, set again whenever its stops change.
    void updateTabOrder();

    BillEditPageArgs args_;
    BillEditController *ctl_ = nullptr;
    // The controller once released from the registry, closed when the page goes.
    std::unique_ptr<BillEditController> releasedCtl_;
    QMetaObject::Connection listenersWatch_;
    QPointer<QWidget> matchOverlay_;
    Observable<bool> showExpandButton_ {false};
    KindTabController *tabController_ = nullptr;
    ZySlidingControl *kindSwitch_ = nullptr;
    ZyIconButton *closeButton_ = nullptr;
    QStackedWidget *typePages_ = nullptr;
    BillEditTypeWidget *typeWidgets_[2] = {nullptr, nullptr};
    QWidget *tagsStrip_ = nullptr;
    QWidget *tagChipsBox_ = nullptr;
    BillAmountRemarkRow *amountRow_ = nullptr;
    BillKeyboardWidget *keyboard_ = nullptr;
    BillParamsStrip *paramsStrip_ = nullptr;
    bool keypadFocusByKeyboard_ = false;
    // The amount of the amount row, whose Enter saves (watched while it lives).
    QPointer<QWidget> amountLine_;
    BillRemarkEdit *remarkField_ = nullptr;
    // What the type grids were last built for.
    QString typeWidgetsKey_;
    bool keyboardIsEdit_ = false;
    QMetaObject::Connection profileSub_;
    QMetaObject::Connection keyboardSub_;
    QMetaObject::Connection tabListener_;
    QMetaObject::Connection remarkListener_;
    int profileRebuilds_ = 0;
    QString openedExpress_;
    QString openedRemark_;
};
