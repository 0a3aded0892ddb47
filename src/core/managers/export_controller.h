#pragma once

#include "common/observable.h"
#include "core/beans/import_bean.h"
#include "core/db/beans/cash_bean.h"
#include "platform/share_sheet.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <nlohmann/json_fwd.hpp>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// How an import of a bill file asks and tells the user. Core shows nothing
// itself: the screens install these. Texts arrive translated.
struct ImportBillBean;

struct BillImportPresenter
{
    // Offers the sources (texts in order) under the title: the index taken,
    // none when dismissed. Empty without a navigation context: no source is
    // asked then.
    std::function<QCoro::Task<std::optional<int>>(QString title, QStringList choices)> chooseSource;
    // Lets the user look over and add the accounts the file names; completes
    // when the sheet closed.
    std::function<QCoro::Task<>(QList<CashBean> cashes)> createCashes;
    // The local book the bills go to, none when dismissed. Empty without a
    // navigation context: the bills stay in book 1.
    std::function<QCoro::Task<std::optional<qint64>>()> chooseBook;
    // A question with a confirm and a cancel button: true on the confirm.
    // Empty: nothing can be asked, and a file with refused rows is refused
    // whole.
    std::function<QCoro::Task<bool>(QString title, QString message)> confirm;
    // A notice with one button ("提示", "导入成功").
    std::function<QCoro::Task<>(QString title, QString message)> tip;
    // A failure notice with the contact-support option and "关闭".
    std::function<QCoro::Task<>(QString title, QString message)> failure;
    // Closes the page or sheet on top once.
    std::function<void()> back;
};

// Spreadsheet export, file import and sharing bills as a link.
class ExportController
{
public:
    static constexpr const char *kHistoryKey = "key_import_bill_list";
    // The header row of an exported workbook, split at ",".
    static constexpr const char *kExportHeaders
        = "时间,类型,分类,二级分类,金额,账本,转出账户,转入账户,备注,账单图片,报销,优惠,标签,成员";

    static ExportController &instance();

    // Whether bills show their time (the bill setting `billTime`), read at
    // each export; the application installs it, and without it times show.
    void setBillTimeSetting(std::function<bool()> showsBillTime) { showsBillTime_ = std::move(showsBillTime); }

    // Oldest first; every change is written to the device store at once.
    Observable<QList<ImportBean>> &importHistory() { return history_; }

    // The history names rids of the database it was made in; once another
    // database file replaced that one (a restore), those rids may name other
    // bills, so the rebinding after a restore forgets it.
    void clearHistory();
    // An import's history entry is written into the database with its bills
    // (under kPendingHistoryKey of app_kv) and moved into the history once
    // that is saved: an entry left there by a process killed in between is
    // moved now. Called at start-up once the database is open.
    void recoverPendingHistory();
    static constexpr const char *kPendingHistoryKey = "import_history_pending";
    // Reads the history from the device store again (the controller does so
    // once when built); an unreadable value is removed.
    void reloadHistory();

    // The bills of book `bid` (below 1: every book the user sees) from
    // `begin` (inclusive) to `end` (exclusive), oldest first, as a workbook
    // of text cells "pimo<yyyyMMddHHmm>.xlsx" in the private temporary
    // folder. None, logged as "导出失败", when the workbook cannot be written.
    // `whileWriting`, when given, is called on this thread between batches of
    // rows with the rows written so far and the bills to write, so that the
    // caller can keep its window painted and show how far the export is.
    std::optional<QString>
    exportToCSV(const std::optional<QDateTime> &begin, qint64 bid, const std::optional<QDateTime> &end,
                const std::function<void(qint64 written, qint64 total)> &whileWriting = {}) const;

    // The longest text a workbook cell holds; a longer one is cut.
    static constexpr qsizetype kMaxCellLength = 32767;
    // "pimo<yyyyMMddHHmm>.xlsx" of the current minute.
    static QString exportFileName();

    // What an export to a file of the user's choice gave: the file, or the
    // reason (untranslated) it could not be written; and how many texts were
    // longer than a cell holds and were cut with an ellipsis.
    struct ExportReport
    {
        std::optional<QString> path;
        QString failure;
        int cutTexts = 0;
    };
    // exportToCSV's workbook written to `target` (replaced in one step, so a
    // reader never sees half a workbook); never raises: a failure of the
    // reading or the writing is logged and reported.
    ExportReport exportBillsTo(const QString &target, const std::optional<QDateTime> &begin, qint64 bid,
                               const std::optional<QDateTime> &end,
                               const std::function<void(qint64 written, qint64 total)> &whileWriting = {}) const;

    // The sources a bill file may come from, in the order they are offered:
    // the untranslated title and the value sent as "pt".
    static QList<std::pair<QString, QString>> importSources();

    // Parses `file` on the spreadsheet service and adds its bills, with the
    // accounts, types, tags and members they name; every outcome is shown
    // through `presenter`. A call while an import runs returns at once.
    QCoro::Task<> importFromFile(QString file, BillImportPresenter presenter);
    bool isImporting() const { return importing_; }
    // The steps after the parse: what the rows name is created, the bills
    // are written with their links and the history entry, and the report is
    // shown. Raises AppException for "没有可导入的账单" and
    // "共享账本不支持导入账单", and what the database raises; answers the
    // number of bills written.
    QCoro::Task<qsizetype> importParsedRows(QString file, QList<ImportBillBean> rows, BillImportPresenter presenter);
    // Shares the income and expense bills among `rids` as a link: their
    // package (with the categories, tags and members they use) stored
    // under a random name, and the share sheet opened with a summary and
    // the page's address. Every outcome is shown to the user.
    QCoro::Task<> shareBills(QList<qint64> rids);

    // What sharing takes from the application: the signed-in user's name
    // and picture, the share page's address of a package name, and the
    // share sheet.
    struct BillShareServices
    {
        std::function<std::optional<QString>()> nickname;
        std::function<std::optional<QString>()> avatar;
        std::function<QString(const QString &name)> pageUrl;
        std::function<QCoro::Task<ShareResult>(ShareRequest request)> share;
    };
    void setBillShareServices(BillShareServices services) { shareServices_ = std::move(services); }

private:
    ExportController();

    void saveHistory() const;

    Observable<QList<ImportBean>> history_;
    std::function<bool()> showsBillTime_;
    bool importing_ = false;
    BillShareServices shareServices_;
};
