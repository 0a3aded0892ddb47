/*
 * Decides by file name ending what happens to a file that reaches the program from outside. Bill
 * files, backups and PDF invoices go to hooks that other code installs, while pictures pass
 * through text recognition to the accessibility controller, which shows its bills through
 * presenterFor. Several files are taken in turn. Pictures and PDF files are only queued, so the
 * turn passes on before their work is finished.
 */
#include "features/desktop/external_file_import.h"

#include "app/data_center.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/file_util.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/controllers/accessibility_controller.h"
#include "core/controllers/page_controller_registry.h"
#include "features/functions/bill_edit/bill_edit_controller.h"
#include "features/functions/bill_edit/bill_edit_page.h"
#include "platform/file_drop.h"
#include "platform/platform_registry.h"
#include "platform/text_recognizer.h"
#include "widgets/desktop/desktop_file_drop.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/response_layouts/safe_navigator.h"

#include <QCoro/QCoroSignal>
#include <QFileInfo>

namespace {

// The hook is held by reference across the wait, so it must outlive the task; those passed here
// live in the static of hooks(). The path is a copy and stays with the coroutine.
QCoro::Task<> runOrSoon(const std::function<QCoro::Task<>(QString)> &hook, QString path, const char *what)
{
    if (hook) {
        co_await hook(path);
        co_return;
    }
    logInfo(QStringLiteral("%1 of a dropped file is not available yet: %2").arg(QString::fromLatin1(what), path),
            QStringLiteral("FileDrop"));
    showToast(translate(QStringLiteral("该功能即将推出")));
}

// The comparison is case-sensitive, so callers pass a lowered path and lowercase endings:
// "May.CSV" becomes "may.csv" and matches ".csv".
bool endsWithAny(const QString &path, std::initializer_list<const char *> endings)
{
    for (const char *ending : endings) {
        if (path.endsWith(QLatin1String(ending)))
            return true;
    }
    return false;
}

} // namespace

ExternalFileImport::Hooks &ExternalFileImport::hooks()
{
    // One set for the whole program, created empty on first use; an installer assigns to its
    // members through the returned reference.
    static Hooks installed;
    return installed;
}

QCoro::Task<> ExternalFileImport::handleLocalFiles(QWidget *context, QStringList paths)
{
    // The context may go away between two files. The remaining ones are still handled, with a null
    // context.
    QPointer<QWidget> guard(context);
    for (const QString &path : paths)
        co_await handleLocalFile(guard, path);
}

QCoro::Task<> ExternalFileImport::handleLocalFile(QWidget *context, QString path)
{
    const QString lower = path.toLower();
    // The path as given is used for the disk and for the handlers, since file names can be
    // case-sensitive; the lowered copy serves only the comparison.
    if (!QFileInfo::exists(path)) {
        showToast(translate(QStringLiteral("无效文件")));
        co_return;
    }
    if (endsWithAny(lower, {".csv", ".txt", ".xlsx", ".xls"})) {
        co_await runOrSoon(hooks().importBills, path, "the bill import");
        co_return;
    }
    if (endsWithAny(lower, {".velnor", ".velnor..bin"})) {
        co_await runOrSoon(hooks().restoreBackup, path, "the restore");
        co_return;
    }
    const QString extension = FileUtil::getLastExtension(path).toLower();
    QPointer<QWidget> guard(context);
    if (extension == QStringLiteral("jpg") || extension == QStringLiteral("jpeg") || extension == QStringLiteral("png")
        || extension == QStringLiteral("webp")) {
        // Dropping the task does not stop the coroutine. recognizePicture takes its arguments by
        // value, so it can run on after this closure is gone.
        SafeNavigator::go([guard, path] { QCoro::Task<> running = recognizePicture(guard, path); });
        co_return;
    }
    if (extension == QStringLiteral("pdf")) {
        SafeNavigator::go(
            [path] { QCoro::Task<> running = runOrSoon(hooks().importPdfInvoice, path, "the invoice import"); });
        co_return;
    }
    showToast(translate(QStringLiteral("不支持的文件类型")));
}

QCoro::Task<> ExternalFileImport::recognizePicture(QPointer<QWidget> context, QString path)
{
    QStringList lines;
    try {
        TextRecognizer *recognizer = PlatformRegistry::instance().find<TextRecognizer>();
        // Thrown so that a missing recognizer takes the same path as a failed recognition: logged
        // and shown as a toast.
        if (!recognizer)
            throw AppException(QStringLiteral("文字识别不可用"));
        lines = co_await recognizer->recognizeText(path);
    } catch (const AppException &error) {
        logError(QStringLiteral("text recognition of a dropped picture"), error);
        showToast(translate(error.message()));
        co_return;
    }
    if (lines.isEmpty()) {
        showToast(translate(QStringLiteral("未识别到内容")));
        co_return;
    }
    // Recognition may outlast the widget; without it the lines are dropped, as the editor would
    // have nothing to open over.
    if (!context)
        co_return;
    co_await AccessibilityController::instance().onTextOrImageRecognized(lines, path, presenterFor(context));
}

AccessibilityPresenter ExternalFileImport::presenterFor(QWidget *context)
{
    // The presenter's editor callback runs later, possibly once for each of several bills, so it
    // holds a guarded pointer.
    QPointer<QWidget> guard(context);
    AccessibilityPresenter presenter;
    presenter.toast = [](const QString &text) { showToast(text); };
    presenter.confirm = [](QString title, QString text, QString confirmText) -> QCoro::Task<bool> {
        AlertDialogOptions options;
        options.okText = confirmText;
        const std::optional<bool> answer = co_await showAlertDialog(title, text, options);
        co_return answer.value_or(false);
    };
    presenter.openEditor = [guard](BillBean bill, bool pinCash, std::optional<QString> category) -> QCoro::Task<> {
        // An editor that is already open is reused with the new bill. pinCash and category apply
        // only when a new page is opened below.
        if (BillEditController *open = PageControllerRegistry::instance().find<BillEditController>()) {
            open->updateBill(std::move(bill));
            // The next bill of the same picture waits until this editor is gone.
            QPointer<BillEditController> editor(open);
            // updateBill may already have ended the editor, and waiting for the destruction of an
            // object that is gone would have no sender.
            if (editor)
                co_await qCoro(editor.data(), &QObject::destroyed);
            co_return;
        }
        if (!guard)
            co_return;
        BillEditPageArgs args;
        args.bill = std::move(bill);
        args.pinCash = pinCash;
        args.pinIncome = true;
        if (category)
            args.category = *category;
        co_await BillEditPage::show(guard, std::move(args));
    };
    // Read once, when the presenter is made; a later change of the setting reaches only the next
    // presenter.
    presenter.useAiParse = DataCenter::instance().profile().get().app_setting.useAiParse;
    return presenter;
}

void installDesktopFileDrop(QWidget *window)
{
    FileDrop *drop = PlatformRegistry::instance().find<FileDrop>();
    if (!drop)
        return;
    // Files dropped after the window is gone are ignored.
    QPointer<QWidget> guard(window);
    new DesktopFileDrop(window, *drop, [guard](QStringList files) {
        if (guard)
            QCoro::Task<> running = ExternalFileImport::handleLocalFiles(guard, std::move(files));
    });
}
