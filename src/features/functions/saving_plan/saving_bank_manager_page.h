#pragma once

#include "core/db/beans/saving_bank_bean.h"

#include <QList>
#include <QWidget>

#include <memory>
#include <optional>

class NumberAnimation;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class WrapLayout;
class ZyIconButton;
template<class T> class WatchedQuery;

// One plan as a card of the plan lists: picture, kind, name, saved money,
// dates, progress and the target or in/out line. `archived` is the archive
// page's form (name before the chip, the target line always).
class SavingPlanCard : public QWidget
{
    Q_OBJECT
public:
    SavingPlanCard(SavingBankBean plan, bool showAmount, bool archived, QWidget *parent = nullptr);

    const SavingBankBean &plan() const { return plan_; }
    // A free plan with a target above 0, or a fixed plan of 1 or more
    // check-ins: shows a date range and progress.
    static bool isGoalPlan(const SavingBankBean &plan);
    // "120%" style: at most two decimals, uncapped.
    static QString percentText(const SavingBankBean &plan);
    // The texts of the card's lines, as painted.
    QString dateLine() const;
    QString bottomLine() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString amount(double value) const;

    SavingBankBean plan_;
    bool showAmount_;
    bool archived_;
};

// The saving-plans page: a summary of the active plans over a background
// picture, their cards with delete, archive and reorder swipes, and the way
// to the archived plans and to the add dialog.
class SavingBankManagerpage : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *kShowAmountKey = "kStorageSavingShowAmountFlag";
    static constexpr const char *kColorKey = "saving_bank_color";
    static constexpr const char *kPhotoKey = "saving_bank_photo";
    static constexpr int kWrapWidth = 900;

    explicit SavingBankManagerpage(QWidget *parent = nullptr);
    ~SavingBankManagerpage() override;

    bool showAmount() const { return showAmount_; }
    void setShowAmount(bool show);
    const QList<SavingBankBean> &activePlans() const { return active_; }
    int archivedCount() const { return archived_; }
    double totalSaved() const;
    double totalTarget() const;
    double totalRemain() const;
    QList<SavingPlanCard *> cards() const;
    // Whether the cards wrap into rows (an available width of 900 or more).
    bool wraps() const;
    QWidget *archiveButton() const { return archiveButton_; }
    QWidget *emptyView() const { return empty_; }
    QStringList summaryTexts() const;
    QColor textColor() const;
    // The swipe actions a card offers: delete, archive, and reorder with two
    // or more plans.
    QStringList actionsOf(const SavingPlanCard *card) const;

    QCoro::Task<> deletePlan(SavingBankBean plan);
    void archivePlan(SavingBankBean plan);
    QCoro::Task<> reorderPlans();
    void openMoreMenu();
    QCoro::Task<> onColorTap();
    QCoro::Task<> onPictureTap();
    // The picker's reset entry: back to the built-in picture.
    void resetPicture();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showPlans(const QList<SavingBankBean> &plans);
    void rebuild();

    QList<SavingBankBean> active_;
    int archived_ = 0;
    bool showAmount_ = true;
    std::unique_ptr<WatchedQuery<QList<SavingBankBean>>> all_;
    QWidget *summary_ = nullptr;
    NumberAnimation *total_ = nullptr;
    QLabel *hidden_ = nullptr;
    QLabel *eye_ = nullptr;
    QLabel *totalTitle_ = nullptr;
    QLabel *targetLine_ = nullptr;
    QLabel *section_ = nullptr;
    ZyIconButton *more_ = nullptr;
    QWidget *archiveButton_ = nullptr;
    QWidget *empty_ = nullptr;
    QWidget *cardsBox_ = nullptr;
    WrapLayout *cardsLayout_ = nullptr;
    QVBoxLayout *cardsColumn_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    bool wraps_ = false;
};

// The archived plans (`del` 1): a card each, swiped left to restore.
class SavingBankArchivePage : public QWidget
{
    Q_OBJECT
public:
    explicit SavingBankArchivePage(QWidget *parent = nullptr);
    ~SavingBankArchivePage() override;

    QList<SavingPlanCard *> cards() const;
    QWidget *emptyView() const { return empty_; }
    void restore(SavingBankBean plan);

private:
    void showPlans(const QList<SavingBankBean> &plans);

    std::unique_ptr<WatchedQuery<QList<SavingBankBean>>> archives_;
    QVBoxLayout *rows_ = nullptr;
    QWidget *empty_ = nullptr;
};

// The five templates of the add dialog, new every time: a month, a week and
// a day plan, an empty fixed plan and an empty free plan.
QList<std::pair<QString, SavingBankBean>> savingPlanTemplates();
// Opens the add-plan dialog and returns at once; a chosen template opens the
// editor.
void showAddSavingBank(QWidget *context);

// The More entry, the dashboard card's pages and the card settings' add
// button.
void installSavingPlanPages();
