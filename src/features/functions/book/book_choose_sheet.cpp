/*
 * Shows the book chooser in a dialog and turns the dialog's untyped answer into a book or none.
 */
#include "features/functions/book/book_choose_sheet.h"

#include "common/translation_service.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/sheet/book_choose_sheet.h"

namespace BookFeature {

QCoro::Task<std::optional<BillBookBean>> BookChooseSheet::show(QWidget *context, ChooseType chooseType,
                                                               std::optional<BillBookBean> curr)
{
    BookChooseView::Options body;
    body.current = std::move(curr);
    body.chooseType = chooseType;
    body.minHeight = kMinHeight;
    auto *view = new BookChooseView(body);
    ZyDialogOptions options;
    options.title = translate(QStringLiteral("选择账本"));
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    QCoro::Task<std::optional<QVariant>> dialog = showZyDialog(context, view, options);
    const std::optional<QVariant> result = co_await dialog;
    // The answer is a QVariant, so its type is checked before it is read: value() on another type
    // would give a default-constructed book, which a caller could not tell from a real choice.
    if (!result || result->userType() != qMetaTypeId<BillBookBean>())
        co_return std::nullopt;
    co_return result->value<BillBookBean>();
}

} // namespace BookFeature
