/*
 * Lists accounts to be created in a dialog card, lets each be edited in turn and then saves them
 * together. `show` builds the sheet and waits on its dialog; the constructor lays out the card and
 * calls `rebuildRows`, which makes a tile for each entry of `cashes_`. A tap on a tile runs
 * `editCash`, which replaces that entry and rebuilds the tiles. `addAll` hands the list to
 * `saveAll` and closes the dialog only once the save has gone through.
 */
#include "widgets/sheet/cash_batch_create_sheet.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/controllers/cash_screens.h"
#include "core/db/app_database.h"
#include "core/db/beans/cash_dates.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/cash_manager.h"
#include "widgets/cash_icon.h"
#include "widgets/dialogs/arrow_focus_walk.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/my_list_tile.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/theme_follow.h"
#include "widgets/tip_view.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_button.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <exception>

CashBatchCreateSheet::CashBatchCreateSheet(QList<CashBean> cashes, QWidget *parent)
    : QWidget(parent)
    , cashes_(std::move(cashes))
{
    setObjectName(QStringLiteral("CashBatchCreateSheet"));
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(PageKit::text(translate(QStringLiteral("待添加账户")),
                                    PageKit::TextLook {.size = 17,
                                                       .weight = QFont::DemiBold,
                                                       .color = ZyContextExtensions::color87,
                                                       .alignment = Qt::AlignHCenter,
                                                       .wrap = true}));
    column->addWidget(
        new TipView(translate(QStringLiteral("请创建账户，否则账单不会关联账户信息；添加后，可在资产管理中详细修改。")),
                    {.closable = false}));
    rowHolder_ = new QWidget;
    rowColumn_ = new QVBoxLayout(rowHolder_);
    rowColumn_->setContentsMargins(0, 0, 0, 0);
    rowColumn_->setSpacing(0);
    // Room the sheet has beyond its rows stays below them, not between them.
    rowColumn_->addStretch();
    column->addWidget(new FittedScrollArea(new ZyCard(rowHolder_, {.margin = QMargins()})), 1);
    auto *add = new ZyConfirmButton(translate(QStringLiteral("添加所有账户")), [this] { addAll(); });
    add->setObjectName(QStringLiteral("CashBatchAddAll"));
    column->addWidget(add);

    setDialogCardBody(this, body, 16);
    rebuildRows();
    // The arrow keys walk the tiles, then the add button. The controls come from a function
    // because `rebuildRows` replaces the widgets in `rows_`; a list taken once would point at
    // deleted tiles.
    new ArrowFocusWalk(this, [this, add] {
        QList<QWidget *> controls = rows_;
        controls.append(add->button());
        return controls;
    });
}

void CashBatchCreateSheet::rebuildRows()
{
    // `deleteLater` keeps an old tile alive until control is back in the event loop, since a
    // rebuild may still be running under that tile's own tap.
    for (QWidget *row : rows_) {
        rowColumn_->removeWidget(row);
        row->deleteLater();
    }
    rows_.clear();
    QPointer<CashBatchCreateSheet> self(this);
    for (qsizetype i = 0; i < cashes_.size(); ++i) {
        const CashBean &cash = cashes_[i];
        CashIconOptions look;
        look.cash = cash;
        look.size = 28;
        look.shape = CashIconOptions::Shape::circle;
        look.fit = ImageFit::cover;
        auto *balance = new QLabel(NumExtension::numCurrencyWithCode(cash.amount, cash.currency));
        balance->setFont(AppTheme::instance().numberStyle());
        ThemeFollow::useNumberFont(balance);
        MyListTile::Options options;
        options.leading = new CashIcon(look);
        options.title = CashDates::nameDesc(cash);
        options.trailing = balance;
        options.showArrow = true;
        options.margin = QMargins();
        options.onTap = [self, i] {
            if (self)
                self->editCash(i);
        };
        auto *row = new MyListTile(options);
        rows_.append(row);
        // The last item of the column is the stretch, so a tile goes in just before it: with two
        // tiles placed the count is 3, and the third tile goes to place 2.
        rowColumn_->insertWidget(rowColumn_->count() - 1, row);
    }
}

QCoro::Task<> CashBatchCreateSheet::editCash(qsizetype index)
{
    if (index < 0 || index >= cashes_.size() || !cashScreens().editCash)
        co_return;
    QPointer<CashBatchCreateSheet> self(this);
    QWidget *context = this;
    const CashBean start = cashes_[index];
    const std::optional<CashBean> edited = co_await cashScreens().editCash(context, start, false);
    // While the editor was open the sheet may have gone or its list changed, and the editor may
    // have given no result. `self` has to be tested first, as `cashes_` belongs to the sheet.
    if (!self || !edited || index >= cashes_.size())
        co_return;
    cashes_[index] = *edited;
    rebuildRows();
}

QList<CashBean> CashBatchCreateSheet::saveAll(QList<CashBean> cashes)
{
    AppDatabase &database = dbInstance();
    database.database().transaction([&] {
        // Each entry is overwritten with what `updateCash` returns, so the caller gets the saved
        // accounts. The list is this function's own copy: when a write raises, `addAll` still
        // holds its entries as they were.
        for (CashBean &cash : cashes)
            cash = CashManager::instance().updateCash(cash);
    });
    return cashes;
}

void CashBatchCreateSheet::addAll()
{
    try {
        cashes_ = saveAll(cashes_);
    } catch (const std::exception &error) {
        logError(QStringLiteral("adding the imported accounts"), error);
        showToast(translate(QStringLiteral("操作失败")));
        return;
    }
    showToast(translate(QStringLiteral("添加成功")));
    if (isInZyDialog(this))
        closeZyDialog(this);
}

QCoro::Task<> CashBatchCreateSheet::show(QWidget *context, QList<CashBean> cashes)
{
    hideLoading();
    ZyDialogOptions options = cardDialogOptions(kMaxWidth);
    options.barrierColor = ZyContextExtensions::barrierColor(context);
    // Without a window to measure, a height of 800 is assumed. The share then gives a limit of
    // 680; a window 1000 high gives 850.
    const double windowHeight = context && context->window() ? context->window()->height() : 800;
    options.constraints = SizeLimits {0, double(kMaxWidth), 0, windowHeight * kMaxHeightShare};
    auto *sheet = new CashBatchCreateSheet(std::move(cashes));
    co_await showZyDialog(context, sheet, options);
}
