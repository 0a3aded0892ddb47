#pragma once

#include "core/beans/import_bean.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <optional>

class MyListTile;
class QLabel;
class QScrollArea;
class QVBoxLayout;

// "导入导出账单" in the settings: the export of one book's (or every book's)
// bills in a date range to a workbook handed to the share sheet, the import
// template's download, the import of a bill file, and the earlier imports,
// each of which can be forgotten, or undone with its bills behind a typed
// confirmation. The import itself and its history are the export controller's.
class ExportManagerPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *kTemplateName = "pimo_template.xlsx";
    static constexpr qint64 kMaxTemplateBytes = 10 * 1024 * 1024;

    explicit ExportManagerPage(QWidget *parent = nullptr);

    MyListTile *exportTile() const { return export_; }
    MyListTile *templateTile() const { return template_; }
    MyListTile *importTile() const { return import_; }
    // The pinned "导入记录" header while the history has entries, else none.
    QLabel *historyHeader() const { return historyHeader_; }
    QList<QWidget *> historyRows() const { return historyRows_; }

    // The export dialog; completes when it closes.
    static QCoro::Task<> showExportSheet(QWidget *context);
    QCoro::Task<> showImportSheet();
    QCoro::Task<> onDownloadTemplate();
    QCoro::Task<> onDeleteBills(ImportBean entry, int position);

    // The address of the template: the "static_site" setting's https host;
    // none without one.
    static std::optional<QUrl> templateUrl();
    // The ids named by an entry's rids, 0 for a piece that is not a number.
    static QList<qint64> ridsOf(const QString &rids);

private:
    void rebuildHistory();
    void pinHeader();

    QScrollArea *scroll_ = nullptr;
    QVBoxLayout *historyColumn_ = nullptr;
    MyListTile *export_ = nullptr;
    MyListTile *template_ = nullptr;
    MyListTile *import_ = nullptr;
    QLabel *historyHeader_ = nullptr;
    QLabel *pinnedHeader_ = nullptr;
    QList<QWidget *> historyRows_;
};

// The export dialog's body: the book (all books at first), the two limits
// ("♾️" while open) and "导  出".
class ExportBillDialogBody : public QWidget
{
    Q_OBJECT
public:
    explicit ExportBillDialogBody(QWidget *parent = nullptr);

    qint64 bookId() const { return bookId_; }
    const std::optional<QDateTime> &startDate() const { return startDate_; }
    const std::optional<QDateTime> &endDate() const { return endDate_; }
    void setRange(std::optional<QDateTime> start, std::optional<QDateTime> end);
    void setBookId(qint64 bookId);
    MyListTile *bookTile() const { return book_; }
    MyListTile *startTile() const { return start_; }
    MyListTile *endTile() const { return end_; }
    QWidget *exportButton() const { return button_; }

    // The share title for a book's name and the two limits.
    static QString shareTitle(const QString &bookName, const std::optional<QDateTime> &start,
                              const std::optional<QDateTime> &end);

    QCoro::Task<> chooseBook();
    QCoro::Task<> chooseDate(bool start);
    QCoro::Task<> onExport();

private:
    void refresh();

    qint64 bookId_ = 0;
    std::optional<QDateTime> startDate_;
    std::optional<QDateTime> endDate_;
    MyListTile *book_ = nullptr;
    MyListTile *start_ = nullptr;
    MyListTile *end_ = nullptr;
    QLabel *bookValue_ = nullptr;
    QLabel *startValue_ = nullptr;
    QLabel *endValue_ = nullptr;
    QWidget *button_ = nullptr;
};
