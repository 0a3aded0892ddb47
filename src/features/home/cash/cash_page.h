#pragma once

#include "core/db/beans/cash_bean.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct BillBean;
class LeftOutNote;
class BillListView;
class CashBillRepository;
class CashPageActions;
class CashPageHeader;
class QLabel;
class QStackedWidget;
class WatchedQueryBase;
class ZySlidingControl;

// One account on its own page: a header card with the live balance, the
// credit data and the card number; the account's bills, newest first, cut
// into calendar months or statement cycles, with the balance after every
// bill; and the actions on the account.
class CashPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *kListTabKey = "kStorageCashPageListTab";

    explicit CashPage(CashBean cash, std::optional<bool> isDialog = std::nullopt, int level = 0,
                      QWidget *parent = nullptr);
    ~CashPage() override;

    // The page over the main window as a dialog without title bar.
    static QCoro::Task<> show(QWidget *context, CashBean cash);
    // How the account's installment list opens; the installments feature
    // installs it. Unset, the button says the list is not available.
    using InstallmentsOpener = std::function<QCoro::Task<>(QWidget *context, CashBean cash)>;
    static void setInstallmentsOpener(InstallmentsOpener opener);

    // As a further column of a responsive layout, else as that dialog.
    static QCoro::Task<> pushOrShow(QWidget *context, CashBean cash);

    const CashBean &cash() const { return cash_; }
    CashBillRepository &repository() const { return *repository_; }
    bool isShare() const;
    bool statementTab() const { return statementTab_; }
    // The statement-day code the periods are cut by.
    int startDay() const;
    const QSet<QString> &expandedMonths() const { return expandedMonths_; }
    // The live balance of the header; none until the first reading.
    std::optional<double> balance() const { return balance_; }
    CashPageHeader *header() const { return header_; }
    BillListView *list() const { return list_; }

    // Chooses the tab, as a tap on it does.
    void setStatementTab(bool statement);
    void collapseAll();
    void togglePeriod(const QString &key);
    // The menu entries shown for the account, as untranslated titles.
    QStringList menuTitles() const;
    QCoro::Task<> loadData();
    // Another or a changed account.
    void replaceCash(CashBean cash);

    // The statement date the credit row shows on `today`: the next one,
    // or the one before when the repayment falls before it.
    static std::optional<QDate> shownStatementDate(const CashBean &cash, const QDate &today);
    // The remaining credit: the limit plus the balance, less what the
    // installments hold.
    static double remainingCredit(const CashBean &cash, double installmentLock);
    // What active installments hold of the credit limit.
    double installmentLock() const { return installmentLock_; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Follows the shown account (see RecordPresenceWatch).
    void watchCash();
    void buildTitleBar();
    void rebuildTitle();
    void refreshRows();
    // Stand-ins of the rows the list shows; `touched` flags, row by row,
    // those whose bill is among `changed`, whose period is among `toggled`,
    // or every row.
    QList<BillBean> shownRows(const QSet<QString> &toggled, const QSet<qint64> &changed, bool everyRow,
                              std::vector<char> &touched) const;
    void refreshHeader();
    // What the rows were last made from.
    struct ListedRows;
    void openMenu();
    void close();

    CashBean cash_;
    std::optional<bool> isDialog_;
    int level_ = 0;
    std::unique_ptr<CashBillRepository> repository_;
    std::unique_ptr<CashPageActions> actions_;
    bool statementTab_ = false;
    QSet<QString> expandedMonths_;
    std::unique_ptr<ListedRows> listed_;
    std::optional<double> balance_;
    double installmentLock_ = 0;
    std::unique_ptr<WatchedQueryBase> balanceStream_;
    std::unique_ptr<WatchedQueryBase> installmentStream_;
    QWidget *titleBar_ = nullptr;
    QLabel *title_ = nullptr;
    QWidget *menuButton_ = nullptr;
    CashPageHeader *header_ = nullptr;
    QWidget *tabs_ = nullptr;
    ZySlidingControl *tabControl_ = nullptr;
    QStackedWidget *listStack_ = nullptr;
    BillListView *list_ = nullptr;
    LeftOutNote *leftOutNote_ = nullptr;
    QWidget *bottom_ = nullptr;
};

// The coloured header card of an account page: balance or debt, credit
// limit and the part installments hold, the card number (its last four
// digits only until revealed), the remark and the credit row.
class CashPageHeader : public QWidget
{
    Q_OBJECT
public:
    explicit CashPageHeader(QWidget *parent = nullptr);

    void setCash(const CashBean &cash, std::optional<double> balance, double installmentLock = 0);
    // "余额" or "欠款", with the currency code when several are kept.
    QString caption() const;
    QString amountText() const;
    // The card number as drawn now.
    QString cardNoText() const;
    bool isCardNoRevealed() const { return revealed_; }
    void setCardNoRevealed(bool revealed);
    // Copies the stored card number; the explicit tap on its copy button.
    void copyCardNo() const;
    QString ribbonText() const;
    QStringList creditTexts() const;

    // The card number in groups of four, two spaces apart; with `masked`
    // every digit but the last four drawn as "*".
    static QString groupedCardNo(const QString &cardNo, bool masked);

    std::function<void()> onModifyAmount;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void placeButtons();
    QRectF cardRect() const;
    QRectF amountRect() const;

    CashBean cash_;
    double balance_ = 0;
    double installmentLock_ = 0;
    bool revealed_ = false;
    QWidget *edit_ = nullptr;
    QWidget *reveal_ = nullptr;
    QWidget *copy_ = nullptr;
};
