#pragma once

#include "common/observable.h"
#include "core/controllers/page_controller_registry.h"
#include "features/functions/daily_bill/daily_summary.h"
#include "widgets/animation/shaker_box.h"
#include "widgets/capture_widget.h"

#include <QColor>
#include <QDateTime>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

struct BillBookBean;
struct BillQuery;
class QTimer;
class QWidget;

// The state of the daily receipt: the book and period shown, the eight
// settings that shape it (five in the database's key-value table, so they
// travel with backups, three on this device) and the receipt's content.
// Every change of a setting is stored at once and, where it changes the
// content, reloads it; the loaded values themselves write nothing.
class DailyBillController : public PageController
{
    Q_OBJECT
public:
    static constexpr const char *kViewModeKey = "kv_receipt_view_mode";
    static constexpr const char *kHideIncomeKey = "kv_receipt_hide_income";
    static constexpr const char *kCategoryTypeKey = "kv_receipt_category_type";
    static constexpr const char *kSortTypeKey = "kv_receipt_sort_type";
    static constexpr const char *kEntranceKey = "kv_receipt_entrance";
    static constexpr const char *kReceiptBgKey = "kStorageReceiptBg";
    static constexpr const char *kReceiptTextColorKey = "kStorageReceiptTextColor";
    static constexpr const char *kReceiptBgBorderKey = "kStorageReceiptBgBorder";
    // The pixel ratio of the shared picture.
    static constexpr double kSharePixelRatio = 3;
    static constexpr int kShakeMs = 200;

    explicit DailyBillController(qint64 bookId);
    ~DailyBillController() override;

    Observable<QDateTime> selectedDate;
    Observable<qint64> bookId;
    Observable<int> viewMode {ReceiptUnit::day};
    Observable<bool> hideIncome {false};
    Observable<int> categoryType {0};
    Observable<int> sortType {1};
    Observable<bool> showEntrance {false};
    Observable<QString> receiptBg;
    Observable<QColor> receiptTextColor {QColor(Qt::black)};
    Observable<bool> receiptBgBorder {true};
    Observable<DailySummary> summary;
    Observable<bool> isCapturing {false};
    Observable<bool> isShaking {false};
    ShakeNotifier shakeNotifier;
    // The key of the capture boundary around the receipt.
    CaptureController receiptKey;

    const QString &slogan() const { return slogan_; }
    int receiptSerial() const { return receiptSerial_; }

    // Rebuilds `summary` for the current book, period and settings; a failed
    // query is logged and keeps the summary shown.
    void loadDailySummary();
    // The bills of `query` taken together by category, kind and whether
    // their money can be counted, in the order their first bills are listed
    // in; the combined payments and refunded bills (whose parts and refunds
    // move their amount) each a figure of its own, in its place.
    static QList<ReceiptFigure> readFigures(const BillQuery &query);
    void switchToPreviousDay();
    void switchToNextDay();
    QCoro::Task<> onDateTap(QWidget *context);
    QCoro::Task<> onBookkeepingTap(QWidget *context);
    QCoro::Task<> onReceiptBgTap(QWidget *context);
    QCoro::Task<> onReceiptBgColorTap(QWidget *context);
    // Renders the receipt in its capture form at ratio 3 and saves the PNG
    // where the user chooses in a save dialog; "分享失败" when the capture
    // fails, "保存失败" when the file cannot be written.
    QCoro::Task<> shareReceipt();
    // Takes a picked picture as the background: a file is copied into the
    // picture store (the store copy of the previous one is deleted).
    void applyPickedBackground(const QString &picked);

    BillBookBean selectedBook() const;
    QString detailedDateTime() const;
    QColor getBalanceColor() const;
    // The profile's own amount colours: the paper stays light in the dark
    // appearance, so the appearance's substitutes do not apply.
    static QColor receiptIncomeColor();
    static QColor receiptPayoutColor();
    // The shown period of `selectedDate`.
    ReceiptPeriod period() const;
    // "pimo_daily_bill_" + the selected date as yyyyMMdd + ".png".
    QString sharedFileName() const;

    static QDateTime getWeekStart(const QDateTime &date) { return ReceiptPeriods::weekStart(date); }
    static QDateTime getWeekEnd(const QDateTime &date) { return ReceiptPeriods::weekEnd(date); }

protected:
    void onInit() override;

private:
    void loadSettings();
    void step(bool forward);
    void triggerShake();

    QString slogan_;
    int receiptSerial_ = 0;
    QTimer *shakeTimer_ = nullptr;
};
