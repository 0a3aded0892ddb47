/*
 * Works out the figures of a bill receipt for one day, week, month or year and keeps the choices
 * that shape it. onInit loads the stored settings and then the first summary; after that a new
 * date, book, view mode, category type, sort type or income setting runs loadDailySummary again.
 * That method turns the choices into a query, has readFigures group the bills and publishes the
 * result in summary. Listeners on the settings store them as they change. shareReceipt renders the
 * receipt to a PNG and writes it where the user chooses. Methods that wait check through a
 * QPointer that the controller still exists before using it again.
 */
#include "features/functions/daily_bill/daily_bill_controller.h"

#include "app/data_center.h"
#include "common/app_folders.h"
#include "common/clock.h"
#include "common/color_ext.h"
#include "common/date_time_utils.h"
#include "common/file_logger.h"
#include "common/file_util.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/app_database.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/beans/bill_book_bean.h"
#include "core/db/countable_amount.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_where_sql.h"
#include "core/managers/book_manager.h"
#include "core/managers/kv_manager.h"
#include "platform/haptics.h"
#include "platform/key_value_store.h"
#include "widgets/picker_image.h"
#include "widgets/sheet/book_choose_sheet.h"
#include "widgets/sheet/color_picker_sheet.h"
#include "widgets/sheet/date_picker_sheet.h"
#include "widgets/user_file_save.h"

#include <QDebug>
#include <QFile>
#include <QPointer>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTimer>

#include <QCoro/QCoroTimer>

#include <exception>
#include <map>
#include <tuple>

namespace {

// The default text colour, which also means "none chosen": it is stored by removing the key, and
// getBalanceColor uses its own colours only while this one is set.
constexpr QRgb kReceiptOpaqueBlack = 0xFF000000;

// Fire-and-forget writes: KVManager logs its own failures.
void writeReceiptSetting(const char *key, const QString &value)
{
    QCoro::Task<bool> writing = KVManager::instance().write(QString::fromLatin1(key), value);
    Q_UNUSED(writing);
}

QString receiptFlagText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// One frame of the event loop: posted layouts run, then the next paint.
QCoro::Task<> waitReceiptFrame()
{
    // 16 ms is about one frame at 60 Hz. The timer lives in the coroutine's frame and so lasts
    // until the wait is over.
    QTimer frame;
    frame.setSingleShot(true);
    frame.start(16);
    co_await frame;
}

// Whole or not at all: a temporary file replaces the target at the end.
bool writeReceiptPicture(const QString &path, const QByteArray &bytes)
{
    // The && chain stops at the first failure. A short write never reaches commit(), so a file
    // already at the path keeps its old content.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

DailyBillController::DailyBillController(qint64 bookId)
    : selectedDate(Clock::now())
    , bookId(bookId)
{
    shakeTimer_ = new QTimer(this);
    shakeTimer_->setSingleShot(true);
    shakeTimer_->setInterval(kShakeMs);
    // Starting a running timer begins its interval anew, so quick steps keep isShaking true until
    // kShakeMs after the last one.
    connect(shakeTimer_, &QTimer::timeout, this, [this] { isShaking.set(false); });
}

DailyBillController::~DailyBillController() = default;

// The settings come first because the summary depends on view mode, sorting, category type and
// hidden income. bounded(n) gives 0 to n - 1, so the slogan index fits any list that isn't empty,
// and the serial runs from 0 to 999998.
void DailyBillController::onInit()
{
    const QStringList &sayings = receiptSlogans();
    slogan_ = sayings.at(QRandomGenerator::global()->bounded(int(sayings.size())));
    receiptSerial_ = QRandomGenerator::global()->bounded(999999);
    loadSettings();
    loadDailySummary();
}

// Each value is set before its listener is attached, so loading neither writes the value back nor
// reloads the summary. The listeners belong to later changes.
void DailyBillController::loadSettings()
{
    const KVManager &kv = KVManager::instance();
    KeyValueStore &device = KeyValueStore::instance();

    showEntrance.set(kv.read<bool>(QString::fromLatin1(kEntranceKey)).value_or(false));
    // This one is only stored; unlike the settings below it has no part in the figures and needs
    // no reload.
    showEntrance.listen(this, [](bool on) { writeReceiptSetting(kEntranceKey, receiptFlagText(on)); });

    hideIncome.set(kv.read<bool>(QString::fromLatin1(kHideIncomeKey)).value_or(false));
    hideIncome.listen(this, [this](bool on) {
        writeReceiptSetting(kHideIncomeKey, receiptFlagText(on));
        loadDailySummary();
    });

    categoryType.set(kv.readInRange(QString::fromLatin1(kCategoryTypeKey), 0, 2).value_or(0));
    categoryType.listen(this, [this](int value) {
        writeReceiptSetting(kCategoryTypeKey, QString::number(value));
        loadDailySummary();
    });

    viewMode.set(kv.readInRange(QString::fromLatin1(kViewModeKey), ReceiptUnit::day, ReceiptUnit::year)
                     .value_or(ReceiptUnit::day));
    // The date is aligned to the new unit before the reload, because period() is worked out from
    // the date and the mode together.
    viewMode.listen(this, [this](int value) {
        writeReceiptSetting(kViewModeKey, QString::number(value));
        selectedDate.set(ReceiptPeriods::align(selectedDate.get(), value));
        loadDailySummary();
    });

    sortType.set(kv.readInRange(QString::fromLatin1(kSortTypeKey), 0, 2).value_or(1));
    sortType.listen(this, [this](int value) {
        writeReceiptSetting(kSortTypeKey, QString::number(value));
        loadDailySummary();
    });

    // The background, text colour and border are kept in KeyValueStore, not in KVManager. A stored
    // value of another type counts as none and gives the default instead of failing on conversion.
    const KeyValueStore::Json background = device.read(QString::fromLatin1(kReceiptBgKey));
    receiptBg.set(background.is_string() ? QString::fromStdString(background.get<std::string>()) : QString());
    receiptBg.listen(this, [](const QString &reference) {
        // No background is stored as a missing key, which reads back as the empty string above.
        if (reference.isEmpty())
            KeyValueStore::instance().remove(QString::fromLatin1(kReceiptBgKey));
        else
            KeyValueStore::instance().write(QString::fromLatin1(kReceiptBgKey), reference.toStdString());
    });

    const KeyValueStore::Json color = device.read(QString::fromLatin1(kReceiptTextColorKey));
    // The mask keeps the low 32 bits, so a colour stored as a signed number gives the same result:
    // -15654349 and 4279312947 both become 0xFF112233.
    receiptTextColor.set(color.is_number_integer() ? QColor::fromRgba(QRgb(color.get<qint64>() & 0xFFFFFFFF))
                                                   : QColor::fromRgba(kReceiptOpaqueBlack));
    receiptTextColor.listen(this, [](const QColor &value) {
        // rgba() is unsigned and an opaque colour exceeds a signed 32-bit integer, hence the
        // qint64 on writing.
        if (value.rgba() == kReceiptOpaqueBlack)
            KeyValueStore::instance().remove(QString::fromLatin1(kReceiptTextColorKey));
        else
            KeyValueStore::instance().write(QString::fromLatin1(kReceiptTextColorKey), qint64(value.rgba()));
    });

    const KeyValueStore::Json border = device.read(QString::fromLatin1(kReceiptBgBorderKey));
    receiptBgBorder.set(border.is_boolean() ? border.get<bool>() : true);
    receiptBgBorder.listen(
        this, [](bool on) { KeyValueStore::instance().write(QString::fromLatin1(kReceiptBgBorderKey), on); });
}

ReceiptPeriod DailyBillController::period() const
{
    return ReceiptPeriods::periodOf(selectedDate.get(), viewMode.get());
}

// Call this after any change to the date, book or a setting that shapes the figures. If reading or
// summing throws, summary is never set and the receipt goes on showing the previous figures.
void DailyBillController::loadDailySummary()
{
    try {
        const ReceiptPeriod shown = period();
        BillQuery query;
        query.where.begin = shown.start;
        query.where.end = shown.end;
        // A book id below 1 sets no filter, so the bills of all books are read.
        if (bookId.get() >= 1)
            query.where.bids = {bookId.get()};
        query.where.noStatistics = false;
        query.where.excludeSubCombine = true;
        query.excludeRefund = true;
        // A year holds hundreds of thousands of bills: they are read grouped
        // by category, not one by one.
        summary.set(DailySummary::fromFigures(readFigures(query), selectedDate.get(), hideIncome.get(),
                                              categoryType.get(), sortType.get(), viewMode.get()));
    } catch (const std::exception &error) {
        qWarning().noquote() << QStringLiteral("加载每日账单摘要失败: ") + QString::fromUtf8(error.what());
        logError(QStringLiteral("加载每日账单摘要失败: "), error);
    }
}

// The callback addresses columns by position: 0 rid, 1 whether tid is null, 2 tid, 3 income, 4
// amount, 5 whether the bill is plain, 6 whether it counts. Rows carry numbers only, which is why
// a null tid needs a column of its own. A combine of "12,13" or a filled extend2 makes a bill not
// plain. A change to the select list has to be matched in the indexes below.
QList<ReceiptFigure> DailyBillController::readFigures(const BillQuery &query)
{
    // The bills in list order (newest first, from the time index alone),
    // each plain one added to the figure of its category, kind and
    // countability where that figure was first met, so that the categories
    // keep the order their bills give them. Grouping in the statement
    // instead sorted every bill of the year and took longer than this.
    const SqlCondition statement = BillController::billsStatement(
        query,
        QStringLiteral("A.rid, A.tid IS NULL, A.tid, A.income, A.amount, (CASE WHEN (A.combine IS NULL OR "
                       "A.combine NOT LIKE '%,%') AND IFNULL(A.extend2, '') = '' THEN 1 ELSE 0 END), (CASE WHEN ")
            + CountableAmount::billRowSql(QStringLiteral("A")) + QStringLiteral(" THEN 1 ELSE 0 END)"));
    QList<ReceiptFigure> figures;
    // Holds indexes into figures, not pointers, since appending can move the elements.
    std::map<std::tuple<qint64, int, bool>, qsizetype> figureOf;
    // The combined payments and refunded bills, whose parts and refunds move
    // their amount: a place each, filled below.
    QHash<qint64, qsizetype> placeOf;
    dbInstance().database().rawQueryNumbers(statement.text, statement.args, [&](const SqlNumericRow &row) {
        const std::optional<qint64> tid = row.integer(1) != 0 ? std::nullopt : std::optional(row.integer(2));
        const int income = int(row.integer(3));
        const bool countable = row.integer(6) != 0;
        // An empty figure with count 0 reserves the bill's place in the order; its real amount
        // comes from the second query.
        if (row.integer(5) == 0) {
            placeOf.insert(row.integer(0), figures.size());
            figures.append(ReceiptFigure {tid, income, countable, 0, 0, 0});
            return;
        }
        // A bill that doesn't count adds nothing to the amount but still raises the count of its
        // figure.
        const double amount = countable ? row.real(4) : 0;
        // The index is stored only if the key is new; otherwise the existing one comes back. Bills
        // of 10, 25 and 5 under one key go from count 1, amount 10, largest 10 to 2, 35, 25 and
        // end at 3, 40, 25.
        const auto [found, fresh] = figureOf.try_emplace({tid.value_or(0), income, countable}, figures.size());
        if (fresh) {
            figures.append(ReceiptFigure {tid, income, countable, 1, amount, amount});
            return;
        }
        ReceiptFigure &figure = figures[found->second];
        ++figure.count;
        figure.amount += amount;
        figure.maxAmount = std::max(figure.maxAmount, amount);
    });
    if (!placeOf.isEmpty()) {
        BillQuery others;
        // A QHash gives its keys in no fixed order; sorting makes the query the same for the same
        // bills.
        others.where.rids = placeOf.keys();
        std::sort(others.where.rids.begin(), others.where.rids.end());
        for (const BillRealAmount &bill : BillController::instance().queryRealBaseAmounts(others)) {
            const auto place = placeOf.constFind(bill.rid);
            if (place == placeOf.cend())
                continue;
            // Each of these bills keeps a figure of its own, so one category can occur several
            // times in the list. A bill the second query doesn't return stays at count 0 and
            // amount 0.
            figures[*place] = ReceiptFigure {bill.tid, bill.income, bill.amountCountable, 1, bill.amount, bill.amount};
        }
    }
    return figures;
}

void DailyBillController::switchToPreviousDay()
{
    step(false);
}

void DailyBillController::switchToNextDay()
{
    step(true);
}

// The unit is that of viewMode, whatever the callers' names say: in month mode switchToNextDay
// goes on by a month. The date must be set before the reload that reads it.
void DailyBillController::step(bool forward)
{
    selectedDate.set(ReceiptPeriods::step(selectedDate.get(), viewMode.get(), forward));
    loadDailySummary();
    triggerShake();
}

// shakeNotifier is told on each call, so a step taken while isShaking is already true is announced
// as well.
void DailyBillController::triggerShake()
{
    Haptics::current().mediumImpact();
    isShaking.set(true);
    shakeNotifier.notifyListeners();
    shakeTimer_->start();
}

QCoro::Task<> DailyBillController::onDateTap(QWidget *context)
{
    QPointer<DailyBillController> self(this);
    const std::optional<QDateTime> picked = co_await DatePickerSheet::show(context, selectedDate.get(), false, false);
    if (!self || !picked)
        co_return;
    // Aligned like a change of view mode, so the stored date fits the current unit whatever day
    // was picked.
    selectedDate.set(ReceiptPeriods::align(*picked, viewMode.get()));
    loadDailySummary();
}

QCoro::Task<> DailyBillController::onBookkeepingTap(QWidget *context)
{
    QPointer<DailyBillController> self(this);
    const std::optional<BillBookBean> picked
        = co_await BookChooseSheet::show(context, ChooseType::allAll, selectedBook());
    if (!self || !picked)
        co_return;
    // A picked book without an id counts as book 1; an id below 1 would lift the book filter in
    // loadDailySummary.
    bookId.set(picked->bid.value_or(1));
    loadDailySummary();
}

QCoro::Task<> DailyBillController::onReceiptBgTap(QWidget *context)
{
    QPointer<DailyBillController> self(this);
    // The callback clears the background from within the picker. It holds the QPointer because the
    // controller may be gone when it is called. An empty or missing pick leaves things as they
    // are.
    const std::optional<QString> picked = co_await pickerImage(context, [self] {
        if (self)
            self->receiptBg.set(QString());
    });
    if (!self || !picked || picked->isEmpty())
        co_return;
    try {
        applyPickedBackground(*picked);
    } catch (const std::exception &error) {
        logError(QStringLiteral("receipt background"), error);
        showToast(translate(QStringLiteral("图片处理失败")));
    }
}

// The order protects the current background: the new file is moved first, and if that gives no
// path the method returns with the old reference and its file untouched. Remote addresses are used
// as they are. Setting receiptBg also stores it through its listener.
void DailyBillController::applyPickedBackground(const QString &picked)
{
    QString reference = picked;
    const bool isRemote = picked.startsWith(QLatin1String("https:/")) || picked.startsWith(QLatin1String("http:/"))
        || picked.startsWith(QLatin1String("webdav://"));
    if (!isRemote) {
        reference = FileUtil::moveFileToDocumentDir(picked);
        if (reference.isEmpty())
            return;
    }
    // Only a file of the picture store is ever deleted here.
    FileUtil::deleteLocalImageIfNeed(receiptBg.get());
    receiptBg.set(reference);
}

QCoro::Task<> DailyBillController::onReceiptBgColorTap(QWidget *context)
{
    QPointer<DailyBillController> self(this);
    // The callback puts back opaque black, whose listener removes the stored colour; a picked
    // colour is stored by the same listener.
    const std::optional<QColor> picked = co_await ColorPickerSheet::show(context, receiptTextColor.get(), [self] {
        if (self)
            self->receiptTextColor.set(QColor::fromRgba(kReceiptOpaqueBlack));
    });
    if (!self || !picked)
        co_return;
    receiptTextColor.set(*picked);
}

QString DailyBillController::sharedFileName() const
{
    // A selected date of 5 March 2024 gives pimo_daily_bill_20240305.png, in every view mode.
    return QStringLiteral("pimo_daily_bill_") + selectedDate.get().toString(QStringLiteral("yyyyMMdd"))
        + QStringLiteral(".png");
}

QCoro::Task<> DailyBillController::shareReceipt()
{
    QPointer<DailyBillController> self(this);
    QByteArray bytes;
    {
        // The inner block ends the loading mark before a toast or the file dialog appears.
        LoadingGuard loading;
        isCapturing.set(true);
        // Any failure here leaves bytes empty, so an exception and an empty capture end in the
        // same message, and isCapturing is reset in both cases.
        try {
            // Two frames: the receipt is laid out again in its capture form.
            co_await waitReceiptFrame();
            co_await waitReceiptFrame();
            if (self)
                bytes = receiptKey.capture(kSharePixelRatio);
        } catch (const std::exception &error) {
            logError(QStringLiteral("capture the daily receipt"), error);
        }
        if (!self)
            co_return;
        isCapturing.set(false);
    }
    if (bytes.isEmpty()) {
        showToast(translate(QStringLiteral("分享失败")));
        co_return;
    }
    // On the desktop the picture goes where the user says, under the name
    // the receiver would see; nothing stays in the private folders.
    FileDialogOptions where;
    where.title = translate(QStringLiteral("我的每日账单小票"));
    where.suggestedName = sharedFileName();
    where.filters = {FileTypeFilter {QStringLiteral("PNG"), {QStringLiteral("png")}}};
    // From here on only locals are used, so the controller may be destroyed while the dialog is
    // open and the picture is still written.
    const std::optional<QString> target = co_await UserFileSave::askLocation(std::move(where), QStringLiteral("png"));
    if (!target) {
        showToast(translate(QStringLiteral("操作已取消")));
        co_return;
    }
    if (!writeReceiptPicture(*target, bytes)) {
        logInfo(QStringLiteral("the daily receipt could not be written to %1").arg(*target), QStringLiteral("receipt"));
        showToast(translate(QStringLiteral("保存失败")));
        co_return;
    }
    UserFileSave::showSaved(*target);
}

BillBookBean DailyBillController::selectedBook() const
{
    return BookManager::instance().bookOf(bookId.get());
}

QString DailyBillController::detailedDateTime() const
{
    const QString language = DataCenter::instance().languageCode();
    const QDateTime &date = selectedDate.get();
    switch (viewMode.get()) {
    case ReceiptUnit::year:
        return formatDateSkeleton(date.date(), QStringLiteral("y"), language);
    case ReceiptUnit::month:
        return formatDateSkeleton(date.date(), QStringLiteral("yM"), language);
    case ReceiptUnit::week: {
        const QDate start = getWeekStart(date).date();
        const QDate end = start.addDays(6);
        const QString first = formatDateSkeleton(start, QStringLiteral("yMd"), language);
        // The end date drops what it shares with the start. A week from 4 March 2024 ends in just
        // the day, 10; one from 29 April adds the month, 5 May; one from 30 December crosses the
        // year and shows the full 5 January 2025.
        if (start.year() == end.year() && start.month() == end.month())
            return first + QStringLiteral(" - ") + formatDateSkeleton(end, QStringLiteral("d"), language);
        if (start.year() == end.year())
            return first + QStringLiteral(" - ") + formatDateSkeleton(end, QStringLiteral("Md"), language);
        return first + QStringLiteral(" - ") + formatDateSkeleton(end, QStringLiteral("yMd"), language);
    }
    default:
        // The day view also shows the time of day that selectedDate carries.
        return formatDateSkeleton(date.date(), QStringLiteral("yMd"), language) + QLatin1Char(' ')
            + formatDateTimeSkeleton(date, QStringLiteral("Hms"), language);
    }
}

// A text colour other than opaque black wins over the income and payout colours.
QColor DailyBillController::getBalanceColor() const
{
    if (receiptTextColor.get().rgba() != kReceiptOpaqueBlack)
        return receiptTextColor.get();
    const double balance = summary.get().totalIncome - summary.get().totalExpense;
    // Sums of doubles rarely cancel exactly: 0.1 + 0.2 - 0.3 leaves about 5.6e-17, which counts as
    // zero here and gets the neutral colour.
    if (std::abs(balance) < 1e-10)
        return ColorExt::withSafeOpacity(QColor(Qt::black), 0.87);
    return balance > 0 ? receiptIncomeColor() : receiptPayoutColor();
}

// Both colours are read from the profile on each call, so a changed setting shows the next time
// they are asked for.
QColor DailyBillController::receiptIncomeColor()
{
    return DataCenter::instance().profile().get().app_setting.incomeColor;
}

QColor DailyBillController::receiptPayoutColor()
{
    return DataCenter::instance().profile().get().app_setting.payoutColor;
}
