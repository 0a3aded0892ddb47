#pragma once

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

class DailyBillController;
class PullDownMenu;
class QScrollArea;
class QVBoxLayout;
class ZyTextButton;

// The daily receipt over the window: the receipt of one book's day, week,
// month or year, and below it the settings and share buttons. A sideways
// drag of more than 40 (more sideways than up or down) steps one period, at
// most once per drag; Left and Right step too. Escape or a click outside
// closes it.
class DailyBillDialog : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 400;
    static constexpr double kSwipeDistance = 40;

    explicit DailyBillDialog(qint64 bookId, QWidget *parent = nullptr);
    ~DailyBillDialog() override;

    // Opens the receipt of `bookId` (0: all books) over the window of
    // `context`; completes when it closes.
    static QCoro::Task<> show(QWidget *context, qint64 bookId);
    using QWidget::show;

    DailyBillController &controller() const { return *controller_; }
    ZyTextButton *settingsButton() const { return settingsButton_; }
    ZyTextButton *shareButton() const { return shareButton_; }
    // The receipt as built now (rebuilt on every change of the controller).
    QWidget *receipt() const { return receipt_; }
    PullDownMenu *settingsMenu() const;
    void openSettingMenu();

    // The drag steps, as the pointer events feed them.
    void dragStart();
    void dragUpdate(QPointF delta);
    void dragEnd();

    // Texts of the menu's trailing parts.
    static QString unitText(int viewMode);
    static QString categoryText(int categoryType);
    static QString sortText(int sortType);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void rebuildReceipt();
    QWidget *buildReceipt();
    QWidget *buildReceiptContent();
    QWidget *buildCategoryTable();
    QWidget *buildDateRow();
    void chooseOption(int current, QList<QPair<QString, int>> choices, std::function<void(int)> store);

    DailyBillController *controller_ = nullptr;
    QVBoxLayout *receiptSlot_ = nullptr;
    QPointer<QWidget> receipt_;
    QPointer<QWidget> dateValue_;
    ZyTextButton *settingsButton_ = nullptr;
    ZyTextButton *shareButton_ = nullptr;
    QPointer<PullDownMenu> menu_;
    bool dragChanged_ = false;
    double dragX_ = 0;
    double dragY_ = 0;
    std::optional<QPointF> dragLast_;
};
