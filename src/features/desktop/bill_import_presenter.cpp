/*
 * Fills the set of callbacks through which a bill import talks to the user, so that the import
 * itself needs no widget. Each callback opens a dialog or sheet and turns its answer into a plain
 * value, with a dismissed one read as "nothing chosen" or "no". importBillFile joins such a set
 * with the export controller for a single path.
 */
#include "features/desktop/bill_import_presenter.h"

#include "app/app_navigator.h"
#include "common/translation_service.h"
#include "core/db/beans/bill_book_bean.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/sheet/book_choose_sheet.h"
#include "widgets/sheet/cash_batch_create_sheet.h"

#include <QPointer>

BillImportPresenter billImportPresenterFor(QWidget *context)
{
    BillImportPresenter presenter;
    // The captures live in the closures and not in the coroutine frames. The callbacks read guard
    // and roomy only before their first wait, so keep it that way when adding steps.
    QPointer<QWidget> guard(context);
    // Without a context these two stay empty functions, which a caller has to test before calling.
    if (context) {
        presenter.chooseSource = [guard](QString title, QStringList choices) -> QCoro::Task<std::optional<int>> {
            if (!guard)
                co_return std::nullopt;
            const QVariantList items(choices.cbegin(), choices.cend());
            const std::optional<QVariant> chosen = co_await showActionSheetDialog(guard, title, items);
            if (!chosen)
                co_return std::nullopt;
            co_return chosen->toInt();
        };
        presenter.chooseBook = [guard]() -> QCoro::Task<std::optional<qint64>> {
            if (!guard)
                co_return std::nullopt;
            const std::optional<BillBookBean> book = co_await BookChooseSheet::show(guard, ChooseType::local);
            // A book without an id counts as no choice, since the id is the whole answer.
            if (!book || !book->bid)
                co_return std::nullopt;
            co_return *book->bid;
        };
    }
    // Set even without a context; the guard is then null and the records are dropped without a
    // sheet.
    presenter.createCashes = [guard](QList<CashBean> cashes) -> QCoro::Task<> {
        if (guard)
            co_await CashBatchCreateSheet::show(guard, std::move(cashes));
    };
    // The report has a line for each kind of record created, and a failure
    // may carry an error's whole text: more room than a short notice.
    const auto roomy = [] {
        TipDialogOptions options;
        options.maxDialogHeight = 480;
        options.maxDialogWidth = 400;
        return options;
    };
    presenter.confirm = [](QString title, QString message) -> QCoro::Task<bool> {
        const std::optional<bool> answer = co_await showAlertDialog(std::move(title), std::move(message));
        // Closing the dialog without an answer counts as a refusal.
        co_return answer.value_or(false);
    };
    presenter.tip = [roomy](QString title, QString message) -> QCoro::Task<> {
        co_await showTipDialog(std::move(title), std::move(message), roomy());
    };
    presenter.failure = [roomy](QString title, QString message) -> QCoro::Task<> {
        // roomy() makes fresh options on each call, so these changes do not reach the plain tip.
        TipDialogOptions options = roomy();
        options.showService = true;
        options.okText = translate(QStringLiteral("关闭"));
        co_await showTipDialog(std::move(title), std::move(message), options);
    };
    presenter.back = [] {
        if (AppNavigator *navigator = AppNavigator::global())
            navigator->pop();
    };
    return presenter;
}

QCoro::Task<> importBillFile(QString path)
{
    co_await ExportController::instance().importFromFile(std::move(path),
                                                         billImportPresenterFor(AppNavigator::global()));
}
