/*
 * Builds the page for exporting bills, importing them from a file, fetching the import template
 * and managing the import history, together with the body of the export dialog. Taps start
 * coroutines that ask the user for a file, a book or a date and then hand the work to the
 * controllers. The history lives in ExportController's observable list: the page listens to it and
 * rebuilds its rows, and a deletion writes the shortened list back instead of changing the rows.
 * The dialog body keeps the chosen book and dates, and guards itself with a QPointer because it
 * may be closed while a chooser is open.
 */
#include "features/settings/export_manager_page.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/document_links.h"
#include "common/app_settings.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/http_fetch.h"
#include "common/pin_code_prompt.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/controllers/user_controller.h"
#include "core/db/beans/bill_book_bean.h"
#include "core/http/cloud_backup_apis.h"
#include "core/http/http_controller.h"
#include "core/managers/bill_controller.h"
#include "core/managers/book_manager.h"
#include "core/managers/export_controller.h"
#include "features/desktop/bill_import_presenter.h"
#include "features/home/home_shell_controller.h"
#include "platform/file_selector.h"
#include "platform/platform_registry.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/jump_document.h"
#include "widgets/my_list_tile.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/sheet/book_choose_sheet.h"
#include "widgets/sheet/date_picker_sheet.h"
#include "widgets/sheet/setting_sheet_rows.h"
#include "widgets/user_file_save.h"
#include "widgets/zy_card.h"
#include "widgets/zy_text_button.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

QList<FileTypeFilter> excelWorkbookFilters()
{
    return {FileTypeFilter {translate(QStringLiteral("Excel 工作簿")), {QStringLiteral("xlsx")}}};
}

// Stands for an open side of the date range, both in the dialog's rows and in the suggested file
// name.
const QString kInfinity = QStringLiteral("♾️");

// Month and day carry no leading zero: 5 March 2024 reads "2024-3-5".
QString exportDayText(const QDateTime &date)
{
    return date.toString(QStringLiteral("yyyy-M-d"));
}

MyListTile *exportRow(const QString &title, const QString &subtitle, QWidget *trailing, std::function<void()> onTap,
                      const char *name)
{
    return SettingSheetRows::valueRow(title, subtitle, trailing, std::move(onTap), QString::fromLatin1(name));
}

// The history's header, also pinned over the top of the scroll: bold in the
// page's own size, 40 pixels high on a filled background.
const PageKit::TextLook kExportHistoryHeader {.size = 0, .weight = QFont::Bold};

} // namespace

// The order of the last steps matters: rebuildHistory uses the scroll area, the history column and
// the pinned header, so it runs after all three exist.
ExportManagerPage::ExportManagerPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("exportManagerPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = SettingSheetRows::scrollArea();
    scroll_->setWidgetResizable(true);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(8);

    column->addWidget(SettingSheetRows::sectionTitle(translate(QStringLiteral("导出账单"))));
    export_ = exportRow(
        translate(QStringLiteral("导出账单")), QString(), nullptr,
        [this] {
            // The task starts at the call and runs on after this handle is dropped, so the tap
            // handler returns at once.
            QCoro::Task<> showing = showExportSheet(this);
            Q_UNUSED(showing);
        },
        "exportBills");
    column->addWidget(SettingSheetRows::card({export_}));

    auto *importTitle = new QWidget;
    auto *importTitleRow = new QHBoxLayout(importTitle);
    importTitleRow->setContentsMargins(0, 0, 0, 0);
    importTitleRow->addWidget(SettingSheetRows::sectionTitle(translate(QStringLiteral("导入账单"))));
    importTitleRow->addStretch(1);
    QPushButton *help = inlineLinkButton(translate(QStringLiteral("导入相关问题")), [this] {
        jumpDocument(this, translate(QStringLiteral("导入相关问题")), DataCenter::instance().links().importDocUrl());
    });
    help->setObjectName(QStringLiteral("exportImportHelp"));
    importTitleRow->addWidget(help);
    column->addWidget(importTitle);

    template_ = exportRow(
        translate(QStringLiteral("下载导入模板")), translate(QStringLiteral("按列头填写数据后导入")), nullptr,
        [this] {
            QCoro::Task<> downloading = onDownloadTemplate();
            Q_UNUSED(downloading);
        },
        "exportTemplate");
    {
        MyListTileOptions options;
        options.title = translate(QStringLiteral("导入账单"));
        // One key of two lines: the row is tall enough for both.
        options.subtitle = translate(QStringLiteral("支持后缀为(*.csv | *.xlsx | *.xls)的文件导入\n"
                                                    "（如遇导入不全、导入失败等问题可联系客服协助解决）"));
        options.height = 72;
        options.showArrow = true;
        options.margin = QMargins();
        options.onTap = [this] {
            QCoro::Task<> importing = showImportSheet();
            Q_UNUSED(importing);
        };
        import_ = new MyListTile(options);
        import_->setObjectName(QStringLiteral("exportImport"));
        import_->setAccessibleName(options.title);
    }
    column->addWidget(SettingSheetRows::card({template_, import_}));

    auto *notice = new QLabel(QStringLiteral("ⓘ ") + translate(QStringLiteral("共享账本不支持导入")));
    notice->setObjectName(QStringLiteral("exportSharedNotice"));
    QFont small = notice->font();
    // The sum gives 9.5 points.
    small.setPointSizeF(10 * 0.75 + 2);
    notice->setFont(small);
    notice->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::googleRed().name()));
    column->addWidget(notice);

    // This column starts empty and is the one part of the page that rebuildHistory clears and
    // fills again.
    auto *history = new QWidget;
    historyColumn_ = new QVBoxLayout(history);
    historyColumn_->setContentsMargins(0, 0, 0, 0);
    historyColumn_->setSpacing(0);
    column->addWidget(history);
    // The stretch takes up the spare height, so a short page stays at the top.
    column->addStretch(1);
    scroll_->setWidget(body);
    outer->addWidget(scroll_);

    // The header stays at the top while the records scroll under it.
    pinnedHeader_ = PageKit::text(translate(QStringLiteral("导入记录")), kExportHistoryHeader);
    pinnedHeader_->setFixedHeight(40);
    pinnedHeader_->setContentsMargins(16, 0, 16, 0);
    pinnedHeader_->setAutoFillBackground(true);
    pinnedHeader_->setObjectName(QStringLiteral("exportPinnedHistoryHeader"));
    // As a child of the viewport and not of the scrolled body, the header keeps its place while
    // the body moves. It belongs to no layout, so pinHeader has to set its geometry.
    pinnedHeader_->setParent(scroll_->viewport());
    pinnedHeader_->hide();
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { pinHeader(); });

    // Any change of the shared list arrives here, so code that edits the history needs no call
    // into the page.
    ExportController::instance().importHistory().listen(this, [this](const auto &) { rebuildHistory(); });
    rebuildHistory();
}

void ExportManagerPage::rebuildHistory()
{
    PageKit::clearLayout(historyColumn_);
    historyRows_.clear();
    // Reset along with the rows, so pinHeader can't measure a header that belonged to the previous
    // build.
    historyHeader_ = nullptr;
    const QList<ImportBean> entries = ExportController::instance().importHistory().get();
    if (entries.isEmpty()) {
        // The pinned header is not part of the cleared column and would otherwise stay visible
        // over an empty history.
        pinnedHeader_->hide();
        return;
    }
    historyHeader_ = PageKit::text(translate(QStringLiteral("导入记录")), kExportHistoryHeader);
    historyHeader_->setFixedHeight(40);
    historyHeader_->setContentsMargins(16, 0, 16, 0);
    historyHeader_->setAutoFillBackground(true);
    historyHeader_->setObjectName(QStringLiteral("exportHistoryHeader"));
    historyColumn_->addWidget(historyHeader_);
    QList<QWidget *> rows;
    for (int position = 0; position < entries.size(); ++position) {
        // The button's handler needs its own copy of the record, since the list may have changed
        // by the time of the click.
        const ImportBean entry = entries[position];
        auto *remove = new QPushButton(translate(QStringLiteral("删除")));
        remove->setObjectName(QStringLiteral("exportHistoryDelete_%1").arg(position));
        connect(remove, &QPushButton::clicked, this, [this, entry, position] {
            QCoro::Task<> deleting = onDeleteBills(entry, position);
            Q_UNUSED(deleting);
        });
        MyListTileOptions options;
        options.title = entry.name + QLatin1Char(' ');
        // The number is put in after the translation, so each language can place it where it
        // likes; a count of 12 reads "共12条" in the Chinese text.
        options.subtitle = entry.date.toString(QStringLiteral("yyyy-MM-dd HH:mm"))
            + translate(QStringLiteral("   共%s条")).replace(QStringLiteral("%s"), QString::number(entry.count));
        options.trailing = remove;
        options.margin = QMargins();
        auto *row = new MyListTile(options);
        row->setObjectName(QStringLiteral("exportHistoryRow_%1").arg(position));
        rows.append(row);
        historyRows_.append(row);
    }
    historyColumn_->addWidget(SettingSheetRows::card(rows));
    // The header may have moved or appeared without any change of the scroll position, so no
    // scroll signal can be counted on here.
    pinHeader();
}

// Shows the fixed copy of the history header once the real one has begun to leave the top of the
// view.
void ExportManagerPage::pinHeader()
{
    if (!historyHeader_) {
        pinnedHeader_->hide();
        return;
    }
    // The position is measured within the scrolled body, the same scale as the scroll bar's value.
    // With the header at 420, a value of 420 leaves the copy hidden and 421 shows it.
    const int top = historyHeader_->mapTo(scroll_->widget(), QPoint(0, 0)).y();
    const bool pinned = scroll_->verticalScrollBar()->value() > top;
    // The width is read at each call because the viewport may have been resized since the last
    // one.
    pinnedHeader_->setGeometry(0, 0, scroll_->viewport()->width(), 40);
    pinnedHeader_->setVisible(pinned);
    // The body is a sibling in the same viewport, so the copy has to be lifted above it to be
    // seen.
    if (pinned)
        pinnedHeader_->raise();
}

std::optional<QUrl> ExportManagerPage::templateUrl()
{
    // The address comes from the deployment's settings; none is returned when it can't serve, and
    // onDownloadTemplate then reports a failed download.
    const QString site = AppSettings::instance().value(QStringLiteral("static_site")).trimmed();
    QUrl url(site, QUrl::StrictMode);
    // https only; plain http only to this machine (a test's server).
    if (!url.isValid() || url.host().isEmpty() || !Apis::isHttpsOrLoopback(site))
        return std::nullopt;
    QString path = url.path();
    // The slash makes the file name a new segment: "/files" and "/files/" both lead to the
    // template inside "files", and an empty path to the one at the root.
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    url.setPath(path + QString::fromLatin1(kTemplateName));
    return url;
}

// A piece that is no number keeps its place as 0: "12, x,7" gives 12, 0 and 7. An empty text gives
// a single 0, not an empty list.
QList<qint64> ExportManagerPage::ridsOf(const QString &rids)
{
    QList<qint64> ids;
    for (const QString &piece : rids.split(QLatin1Char(','))) {
        bool number = false;
        const qint64 id = piece.trimmed().toLongLong(&number);
        ids.append(number ? id : 0);
    }
    return ids;
}

// Runs in a fixed order: login, file dialog, check of the ending, then the import. Each failed
// step tells the user and ends the coroutine, so importBillFile is reached just with a logged-in
// user and a file of a supported ending.
QCoro::Task<> ExportManagerPage::showImportSheet()
{
    QPointer<ExportManagerPage> self(this);
    if (!UserController::instance().logined()) {
        showToast(translate(QStringLiteral("请先登录")));
        // Without an opener there is nothing to wait for, and the second login check ends the
        // import.
        if (const auto open = homeShellServices().openLoginAndWait) {
            QCoro::Task<> login = open();
            co_await login;
        }
        // The awaited login returns no result, so the login state itself is asked again.
        if (!UserController::instance().logined()) {
            showToast(translate(QStringLiteral("需要登录才能进行导入操作")));
            co_return;
        }
    }
    FileSelector *selector = PlatformRegistry::instance().find<FileSelector>();
    std::optional<QString> chosen;
    // A coroutine can't use co_await inside a catch block, so the failure is noted here and the
    // notice is shown after the handler.
    bool pickerFailed = false;
    try {
        // A missing file selector is thrown as an error to take the same path as a dialog that
        // fails.
        if (!selector)
            throw StateError(QStringLiteral("no file selector"));
        FileDialogOptions options;
        options.title = translate(QStringLiteral("导入账单"));
        options.filters = {{translate(QStringLiteral("账单文件")),
                            {QStringLiteral("xlsx"), QStringLiteral("xls"), QStringLiteral("csv")}}};
        QCoro::Task<std::optional<QString>> picking = selector->openFile(options);
        chosen = co_await picking;
    } catch (const std::exception &error) {
        logError(QStringLiteral("导入账单选择文件出错"), error);
        pickerFailed = true;
    }
    if (pickerFailed) {
        // Linux gives programs no settings page to send the user to: the
        // notice has only its confirm button.
        AlertDialogOptions options;
        options.cancelText = QString();
        QCoro::Task<std::optional<bool>> telling
            = showAlertDialog(translate(QStringLiteral("提示")),
                              translate(QStringLiteral("缺少访问存储权限，请前往设置开启后重试")), options);
        co_await telling;
        co_return;
    }
    // An empty path is treated like a dismissed dialog.
    if (!chosen || chosen->isEmpty()) {
        showToast(translate(QStringLiteral("请选择要导入的账单文件")));
        co_return;
    }
    // The lower-cased copy serves the comparison alone, so "BILLS.XLSX" passes and the import
    // still gets the path as it was chosen.
    const QString lower = chosen->toLower();
    if (!lower.endsWith(QLatin1String(".xlsx")) && !lower.endsWith(QLatin1String(".xls"))
        && !lower.endsWith(QLatin1String(".csv"))) {
        showToast(translate(QStringLiteral("仅支持 *.csv、*.xlsx、*.xls 文件")));
        co_return;
    }
    // The import reports on its own; the page does not wait for it.
    QCoro::Task<> importing = importBillFile(*chosen);
    Q_UNUSED(importing);
    Q_UNUSED(self);
}

// Asks for the target first and looks up the address afterwards, so a missing static site shows as
// a failed download once a place was chosen.
QCoro::Task<> ExportManagerPage::onDownloadTemplate()
{
    QPointer<ExportManagerPage> self(this);
    FileDialogOptions where;
    where.title = translate(QStringLiteral("下载导入模板"));
    where.suggestedName = QString::fromLatin1(kTemplateName);
    where.filters = excelWorkbookFilters();
    const std::optional<QString> chosen = co_await UserFileSave::askLocation(std::move(where), QStringLiteral("xlsx"));
    if (!chosen) {
        showToast(translate(QStringLiteral("操作已取消")));
        co_return;
    }
    const QString target = *chosen;
    const std::optional<QUrl> url = templateUrl();
    if (!url) {
        logInfo(QStringLiteral("下载导入模板失败: no https static site"), QStringLiteral("export"));
        showToast(translate(QStringLiteral("下载失败，请重试")));
        co_return;
    }
    LoadingGuard loading;
    QNetworkRequest request(*url);
    // Never longer than the client's own time limit.
    request.setTransferTimeout(int(std::min<qint64>(15000, HttpController::instance().timeout().count())));
    // Written through a temporary file that replaces the target only after a
    // whole 200 answer, so a refusal keeps the user's earlier file.
    const HttpAnswer answer = co_await downloadToFile(request, target, {}, kMaxTemplateBytes);
    // The overlay goes before any of the notices below appears.
    loading.hide();
    // A status of 200 is not enough: the body may have broken off or failed to be written after
    // the status arrived, which leaves an error text.
    if (answer.status == 200 && answer.errorString.isEmpty()) {
        UserFileSave::showSaved(target, QStringLiteral("已下载到: "));
        co_return;
    }
    // Here the server did reply, but with another status. The lines below take the rest: no reply
    // at all, or a 200 whose transfer failed.
    if (answer.hasAnswer() && answer.status != 200) {
        showToast(translate(QStringLiteral("网络异常或服务器无响应")));
        co_return;
    }
    logInfo(QStringLiteral("下载导入模板失败: ") + answer.errorString, QStringLiteral("export"));
    showToast(translate(QStringLiteral("下载失败，请重试")));
}

// Removes one history record and, on request, the bills it brought in. The record is taken by
// value so that it lives in the coroutine while the dialogs are open. After the first wait the
// code works with local values and the controllers, not with members of the page.
QCoro::Task<> ExportManagerPage::onDeleteBills(ImportBean entry, int position)
{
    QPointer<ExportManagerPage> self(this);
    // ridsOf would turn an empty text into a single 0, so that case is answered with an empty list
    // directly.
    const QList<qint64> rids = entry.rids.isEmpty() ? QList<qint64>() : ridsOf(entry.rids);
    // The values 1 and 2 are what the sheet returns and what the branches below test, so they must
    // change together.
    const QVariantList choices {QVariantMap {{QStringLiteral("title"), translate(QStringLiteral("仅删除导入记录"))},
                                             {QStringLiteral("value"), 1}},
                                QVariantMap {{QStringLiteral("title"), translate(QStringLiteral("删除导入记录和账单"))},
                                             {QStringLiteral("value"), 2}}};
    QCoro::Task<std::optional<QVariant>> asking
        = showActionSheetDialog(this, translate(QStringLiteral("删除导入记录")), choices);
    const std::optional<QVariant> chosen = co_await asking;
    if (!chosen) {
        showToast(translate(QStringLiteral("操作已取消")));
        co_return;
    }
    const int value = chosen->toInt();
    if (value != 1 && value != 2)
        co_return;
    if (value == 2) {
        QCoro::Task<std::optional<bool>> confirming = showPinCodeConfirm(
            translate(QStringLiteral("删除")), translate(QStringLiteral("确定要删除该次导入的账单吗？")));
        // A dismissed prompt gives an empty optional and a refusal gives false; neither equals
        // true, so both stop here with nothing deleted.
        if (co_await confirming != std::optional<bool>(true))
            co_return;
        LoadingGuard loading;
        QList<qint64> ids;
        for (const qint64 id : rids) {
            // Drops the zeros that ridsOf leaves for unreadable pieces.
            if (id > 0)
                ids.append(id);
        }
        try {
            // Without a usable id the database is left alone, yet the history record is still
            // removed below.
            if (!ids.isEmpty())
                BillController::instance().deleteBillsDB(ids);
        } catch (const std::exception &error) {
            loading.hide();
            logError(QStringLiteral("删除导入账单"), error);
            showToast(translate(QStringLiteral("删除失败")));
            // Leaving here keeps the history record, so the user can try the deletion again.
            co_return;
        }
        loading.hide();
    }
    Observable<QList<ImportBean>> &history = ExportController::instance().importHistory();
    // The list is read after the dialogs have closed, so records added or removed in the meantime
    // are respected.
    QList<ImportBean> entries = history.get();
    // The record at that place, or the same record wherever it went meanwhile.
    if (position >= 0 && position < entries.size() && entries[position] == entry)
        entries.removeAt(position);
    else
        entries.removeOne(entry);
    // The rows follow through the listener set up in the constructor.
    history.set(entries);
    showToast(translate(QStringLiteral("已删除")));
}

QCoro::Task<> ExportManagerPage::showExportSheet(QWidget *context)
{
    ZyDialogOptions options;
    options.title = translate(QStringLiteral("导出账单"));
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    // A new body is made for each opening, so a book or range picked earlier is not carried over.
    co_await showZyDialog(context, new ExportBillDialogBody, options);
}

ExportBillDialogBody::ExportBillDialogBody(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("exportBillDialogBody"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(12);
    // The value labels start empty and are kept as members because refresh rewrites them after
    // each choice.
    bookValue_ = SettingSheetRows::trailingText(QString());
    book_ = exportRow(
        translate(QStringLiteral("账本")), QString(), bookValue_,
        [this] {
            QCoro::Task<> choosing = chooseBook();
            Q_UNUSED(choosing);
        },
        "exportBook");
    column->addWidget(SettingSheetRows::card({book_}));
    startValue_ = SettingSheetRows::trailingText(QString());
    endValue_ = SettingSheetRows::trailingText(QString());
    start_ = exportRow(
        translate(QStringLiteral("开始日期")), QString(), startValue_,
        [this] {
            QCoro::Task<> choosing = chooseDate(true);
            Q_UNUSED(choosing);
        },
        "exportStart");
    end_ = exportRow(
        translate(QStringLiteral("结束日期")), QString(), endValue_,
        [this] {
            QCoro::Task<> choosing = chooseDate(false);
            Q_UNUSED(choosing);
        },
        "exportEnd");
    column->addWidget(SettingSheetRows::card({start_, end_}));
    column->addStretch(1);
    auto *button = new QPushButton(translate(QStringLiteral("导  出")));
    button->setObjectName(QStringLiteral("exportConfirm"));
    button->setMinimumHeight(44);
    button->setDefault(true);
    connect(button, &QPushButton::clicked, this, [this] {
        QCoro::Task<> exporting = onExport();
        Q_UNUSED(exporting);
    });
    button_ = button;
    column->addWidget(button);
    // Runs last because it writes to all three value labels.
    refresh();
}

// Accepts the two sides in any order; onExport is where a reversed range is refused.
void ExportBillDialogBody::setRange(std::optional<QDateTime> start, std::optional<QDateTime> end)
{
    startDate_ = std::move(start);
    endDate_ = std::move(end);
    refresh();
}

void ExportBillDialogBody::setBookId(qint64 bookId)
{
    bookId_ = bookId;
    refresh();
}

// Brings the labels in line with the three stored choices. The methods that change a choice call
// it afterwards, as the labels do not follow by themselves.
void ExportBillDialogBody::refresh()
{
    bookValue_->setText(BookManager::instance().bookOf(bookId_).name);
    startValue_->setText(startDate_ ? exportDayText(*startDate_) : kInfinity);
    endValue_->setText(endDate_ ? exportDayText(*endDate_) : kInfinity);
}

// For a book "A", the range from 2024-3-1 to 2024-3-31 gives "A(2024-3-1至2024-3-31)账单", a start
// alone gives "A(2024-3-1 - ♾️)账单", and no dates give "A账单". onExport builds the suggested file
// name from it.
QString ExportBillDialogBody::shareTitle(const QString &bookName, const std::optional<QDateTime> &start,
                                         const std::optional<QDateTime> &end)
{
    QString range;
    if (start && end)
        range = exportDayText(*start) + QStringLiteral("至") + exportDayText(*end);
    else if (start)
        range = exportDayText(*start) + QStringLiteral(" - ") + kInfinity;
    else if (end)
        range = kInfinity + QStringLiteral(" - ") + exportDayText(*end);
    QString title = bookName;
    if (!range.isEmpty())
        title += QLatin1Char('(') + range + QLatin1Char(')');
    return title + QStringLiteral("账单");
}

QCoro::Task<> ExportBillDialogBody::chooseBook()
{
    QPointer<ExportBillDialogBody> self(this);
    // The book chosen so far is handed to the chooser.
    QCoro::Task<std::optional<BillBookBean>> choosing
        = BookChooseSheet::show(this, ChooseType::allAll, BookManager::instance().bookOf(bookId_));
    const std::optional<BillBookBean> chosen = co_await choosing;
    // Dismissing the chooser keeps the book that was chosen.
    if (!self || !chosen)
        co_return;
    // A choice without an id of its own is stored as 0.
    self->setBookId(chosen->bid.value_or(0));
}

// Serves both date rows; the flag picks which side is offered to the picker and which one is
// written afterwards.
QCoro::Task<> ExportBillDialogBody::chooseDate(bool start)
{
    QPointer<ExportBillDialogBody> self(this);
    QCoro::Task<std::optional<QDateTime>> choosing
        = DatePickerSheet::show(this, start ? startDate_ : endDate_, false, false);
    const std::optional<QDateTime> chosen = co_await choosing;
    // The dialog may have been closed while the picker was open, and its members must not be
    // touched then.
    if (!self)
        co_return;
    // An empty answer is stored as well and turns this side back to ♾️, unlike in chooseBook,
    // where it changes nothing.
    if (start)
        self->startDate_ = chosen;
    else
        self->endDate_ = chosen;
    self->refresh();
}

// Checks the range, asks for the target, writes the workbook and reports. The dialog closes just
// after a written workbook; a refused range, a cancelled choice or a failed export leaves it open
// with its choices for another try.
QCoro::Task<> ExportBillDialogBody::onExport()
{
    QPointer<ExportBillDialogBody> self(this);
    std::optional<QDateTime> begin;
    std::optional<QDateTime> end;
    if (startDate_)
        begin = QDateTime(startDate_->date(), QTime(0, 0));
    // Picking 1 March to 31 March gives bounds of 1 March 00:00 and 1 April 00:00. The same day on
    // both sides spans that one whole day.
    if (endDate_)
        end = QDateTime(endDate_->date().addDays(1), QTime(0, 0));
    // The picked days are compared, not the bounds: start 5 March and end 4 March would give two
    // equal bounds of 5 March 00:00 and slip through a comparison of those.
    if (begin && end && endDate_->date() < startDate_->date()) {
        showToast(translate(QStringLiteral("结束日期不能早于开始日期")));
        co_return;
    }
    // The workbook goes where the user says; a cancelled dialog leaves the
    // export dialog open as it was.
    FileDialogOptions where;
    where.title = translate(QStringLiteral("导出账单"));
    where.filters = excelWorkbookFilters();
    where.suggestedName = UserFileSave::fileNameFor(
        shareTitle(BookManager::instance().bookOf(bookId_).name, startDate_, endDate_), QStringLiteral("xlsx"));
    const std::optional<QString> target = co_await UserFileSave::askLocation(std::move(where), QStringLiteral("xlsx"));
    // The body may be gone after the wait, and bookId_ is still needed for the export.
    if (!self)
        co_return;
    if (!target) {
        showToast(translate(QStringLiteral("操作已取消")));
        co_return;
    }
    // Declared outside the block so that it outlives the loading guard: the overlay ends with the
    // block, before any result is shown.
    ExportController::ExportReport report;
    {
        const LoadingGuard loading;
        // The workbook is written on this thread: between its batches of rows
        // the window paints again (input stays with the overlay), and the
        // overlay tells how far the export is, every tenth of a second.
        QElapsedTimer sinceShown;
        sinceShown.start();
        const auto whileWriting = [&sinceShown](qint64 written, qint64 total) {
            if (sinceShown.elapsed() < 100)
                return;
            sinceShown.restart();
            // The test keeps the division from a total of 0. With 250 of 1000 rows written the
            // overlay shows "25%".
            if (total > 0)
                showLoading(QStringLiteral("%1%").arg(written * 100 / total));
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
        // The controller's end is exclusive: the next midnight takes in the whole last day.
        report = ExportController::instance().exportBillsTo(*target, begin, bookId_, end, whileWriting);
    }
    // An absent path is the sign of failure, and the report's failure text then gives the reason.
    if (!report.path) {
        showToast(translate(QStringLiteral("导出失败!")) + QLatin1Char(' ') + translate(report.failure));
        co_return;
    }
    UserFileSave::showSaved(*report.path);
    // Cut texts don't make the export a failure: the file is already reported as saved, and this
    // notice comes on top of that.
    if (report.cutTexts > 0)
        showLongToast(
            translateArgs(QStringLiteral("%s 段文字超过单元格的长度，已截断"), {QString::number(report.cutTexts)}));
    // Events were processed during the writing, so the body is checked once more before its dialog
    // is closed.
    if (self)
        closeZyDialog(self);
}
