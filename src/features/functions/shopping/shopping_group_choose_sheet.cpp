/*
 * Offers the shopping lists as chips and hands the picked one back to an awaiting caller.
 * rebuild() fills choices_ and chips_ in parallel, so a chip's index is also the index of its
 * list, and it runs again when the observed groups change. A tap goes through choose(), which
 * emits chosen and closes the dialog with that index; show() turns the index back into a list.
 */
#include "features/functions/shopping/shopping_group_choose_sheet.h"

#include "common/translation_service.h"
#include "core/managers/common_group_manager.h"
#include "features/functions/shopping/shopping_chip.h"
#include "features/functions/shopping/shopping_controller.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/page_kit/page_body.h"
#include "widgets/wrap_layout.h"
#include "widgets/zy_text_button.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

ShoppingGroupChooseSheet::ShoppingGroupChooseSheet(std::optional<qint64> cmgid, std::optional<qint64> exclude,
                                                   QWidget *parent)
    : QWidget(parent)
    , selectedId_(cmgid)
    , exclude_(exclude)
{
    setObjectName(QStringLiteral("ShoppingGroupChooseSheet"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    rebuild();
    CommonGroupManager::instance().observableGroups().listen(this, [this](const QList<CommonGroupBean> &) { rebuild(); });
}

void ShoppingGroupChooseSheet::rebuild()
{
    // Deleting the content takes the old chips with it, so chips_ and choices_ are emptied before
    // anything reads them again. On the first run content_ is null, and deleting null does
    // nothing.
    delete content_;
    chips_.clear();
    choices_.clear();
    const QList<ShoppingGroup> lists = CommonGroupManager::instance().shoppingGroups();
    // The test looks at the lists before the exclusion: with a single list, id 7, and exclude_ 7
    // the sheet still offers the default chip alone rather than the empty view.
    if (lists.isEmpty()) {
        EmptyViewOptions options;
        options.title = translate(QStringLiteral("还没有购物清单～"));
        options.height = 300;
        auto *create = new QPushButton(translate(QStringLiteral("创建清单")));
        create->setObjectName(QStringLiteral("ShoppingChooseCreate"));
        QPointer<ShoppingGroupChooseSheet> self(this);
        connect(create, &QPushButton::clicked, this, [self] {
            // A controller without tabs: only the name dialog and its rules.
            auto *controller = new ShoppingController;
            // The controller is passed as an argument because coroutine parameters live in the
            // coroutine frame, while captures would end with this temporary lambda.
            QCoro::Task<> creating = [](ShoppingController *made) -> QCoro::Task<> {
                co_await made->createShoppingGroup();
                made->deleteLater();
            }(controller);
            Q_UNUSED(creating);
            Q_UNUSED(self);
        });
        options.bottom = create;
        content_ = new EmptyView(options);
        content_->setMinimumHeight(300);
        column_->addWidget(content_);
        return;
    }
    choices_.append(ShoppingController::defaultGroup());
    for (const ShoppingGroup &list : lists) {
        // Testing exclude_ first matters: two empty optionals compare equal, so without it a list
        // lacking an id would be dropped when nothing is excluded.
        if (exclude_ && list.group().cmgid == exclude_)
            continue;
        choices_.append(list);
    }
    auto *inner = new QWidget;
    auto *wrap = new WrapLayout(inner, 8, 8);
    wrap->setContentsMargins(16, 12, 16, 16);
    for (int index = 0; index < choices_.size(); ++index) {
        auto *chip = new ShoppingChip(choices_.at(index).group().name);
        chip->setObjectName(QStringLiteral("ShoppingGroupChip"));
        chip->setHighlighted(choices_.at(index).group().cmgid == selectedId_);
        connect(chip, &QAbstractButton::clicked, this, [this, index] { choose(index); });
        wrap->addWidget(chip);
        chips_.append(chip);
    }
    auto *scroll = PageKit::plainScroll(inner);
    content_ = scroll;
    column_->addWidget(content_);
    for (QAbstractButton *chip : chips_) {
        if (static_cast<ShoppingChip *>(chip)->isHighlighted())
            chip->setFocus();
    }
}

void ShoppingGroupChooseSheet::choose(int index)
{
    if (index < 0 || index >= choices_.size())
        return;
    selectedId_ = choices_.at(index).group().cmgid;
    // Emitted before the dialog closes, so that show() can copy choices() while the sheet still
    // exists.
    Q_EMIT chosen(index);
    closeZyDialog(this, index);
}

QCoro::Task<std::optional<ShoppingGroup>> ShoppingGroupChooseSheet::show(QWidget *context, std::optional<qint64> cmgid,
                                                                         std::optional<qint64> exclude)
{
    auto *sheet = new ShoppingGroupChooseSheet(cmgid, exclude);
    QPointer<ShoppingGroupChooseSheet> guard(sheet);
    QList<ShoppingGroup> choices;
    QObject::connect(sheet, &ShoppingGroupChooseSheet::chosen, sheet,
                     [&choices, sheet](int) { choices = sheet->choices(); });
    ZyDialogOptions options;
    options.title = translate(QStringLiteral("选择清单"));
    ZyDialogStyle style;
    style.bodyPadding = QMargins();
    options.contentDialogStyle = style;
    const std::optional<QVariant> answer = co_await showZyDialog(context, sheet, options);
    if (!answer)
        co_return std::nullopt;
    const int index = answer->toInt();
    // With no copied choices even an answer of 0 is out of range (0 >= 0), which gives none.
    if (index < 0 || index >= choices.size())
        co_return std::nullopt;
    co_return choices.at(index);
}
