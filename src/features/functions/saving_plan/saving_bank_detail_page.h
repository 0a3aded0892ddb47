#pragma once

#include "core/db/beans/saving_bank_bean.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <optional>
#include <utility>

class ColorfulTabBar;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class SavingBankDetailController;
class SavingPlanHead;
class SavingRecordsView;
class TabController;
class ZyFloatingActionButton;
class ZyIconButton;

// One saving plan: the head card with its figures over a wave, the tabs of
// its pending slots, deposits and withdrawals as a grid or a list, the
// title-bar menu and the floating button.
class SavingBankDetailPage : public QWidget
{
    Q_OBJECT
public:
    // `isDialog`: shown as a dialog, which keeps its content off the sides.
    explicit SavingBankDetailPage(SavingBankBean plan, bool isDialog = false, QWidget *parent = nullptr);
    ~SavingBankDetailPage() override;

    // Opens the page as the responsive layout places it.
    static void open(QWidget *context, const SavingBankBean &plan);
    // The page's key: the plan's id, else a hash of its name and type.
    static QString pageKey(const SavingBankBean &plan);

    SavingBankDetailController *controller() const { return controller_; }
    SavingRecordsView *recordsView() const { return records_; }
    ColorfulTabBar *tabBar() const { return tabs_; }
    ZyFloatingActionButton *floatingButton() const { return floating_; }
    SavingPlanHead *head() const { return head_; }
    // The empty card's title and button text, empty while records show.
    QString emptyTitle() const;
    void openMenu();
    // The menu's entries as they read now.
    QStringList menuTitles() const;
    void runMenu(const QString &title);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showPlan();
    void showRecords();
    void placeFloating();
    void tap(const SavingRecord &record);

    SavingBankDetailController *controller_ = nullptr;
    TabController *tabController_ = nullptr;
    QLabel *title_ = nullptr;
    ZyIconButton *menuButton_ = nullptr;
    SavingPlanHead *head_ = nullptr;
    ColorfulTabBar *tabs_ = nullptr;
    SavingRecordsView *records_ = nullptr;
    QWidget *emptyCard_ = nullptr;
    QLabel *emptyTitle_ = nullptr;
    QLabel *emptyButtonText_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    ZyFloatingActionButton *floating_ = nullptr;
    bool floatingAdds_ = true;
    // What the floating button was last made for: adds, and its icon colour.
    std::optional<std::pair<bool, QRgb>> floatingLook_;
    // What the records view was last given.
    struct ShownRecords
    {
        int kind = 0;
        bool grid = true;
        std::optional<qint64> dateKind;
        QList<SavingRecord> records;
    };
    std::optional<ShownRecords> shownRecords_;
    bool isDialog_ = false;
};

// The head card: the plan's picture, kind and dates, its saved money with
// the breakdown tip, progress and counts, over a four-layer wave.
class SavingPlanHead : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 150;

    explicit SavingPlanHead(QWidget *parent = nullptr);

    void setPlan(const SavingBankBean &plan);
    // Dark text on a light tint (HSL lightness above 0.8).
    bool usesDarkText() const;
    QStringList shownTexts() const;
    bool showsRibbon() const;
    // The wave's phase, set by its timer; tests step it by hand.
    void setWaveTime(qint64 ms);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    SavingBankBean plan_;
    qint64 waveMs_ = 0;
    QWidget *picture_ = nullptr;
    QLabel *kind_ = nullptr;
    QLabel *dates_ = nullptr;
    QLabel *saved_ = nullptr;
    QLabel *remain_ = nullptr;
    QLabel *help_ = nullptr;
    QColor helpColor_;
    QLabel *inOut_ = nullptr;
    QLabel *count_ = nullptr;
    QWidget *tip_ = nullptr;
    QWidget *ribbon_ = nullptr;
    class QTimer *timer_ = nullptr;
};
