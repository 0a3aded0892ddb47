/*
 * Shows one card per top-level category, with its sub-categories inside, each row holding an
 * amount field and a line of live spending figures. Typing goes to the edit controller, whose
 * amounts signal back; the page then brings the other fields and the figure lines into step, which
 * is how a parent raised by its child shows its new amount. Saving, leaving, changing period and
 * clearing are coroutines that wait for an answer or a write, and look again whether the page
 * still exists before they touch it.
 */
#include "features/functions/budget/budget_batch_edit_page.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "common/date_time_utils.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/db/watched_query.h"
#include "features/functions/budget/budget_batch_edit_controller.h"
#include "features/functions/budget/budget_controller.h"
#include "features/functions/budget/budget_page_parts.h"
#include "widgets/app_icons.h"
#include "widgets/bill_type_icon.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/zy_card.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_text_button.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTimer>
#include <QValidator>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Empty, or digits with at most one point; anything else keeps the old text.
class BudgetAmountInputFormatter : public QValidator
{
public:
    using QValidator::QValidator;
    // Never answers Intermediate: each text is either taken or the keystroke refused. Since
    // partial input such as "." is Acceptable, QLineEdit still emits returnPressed for it.
    State validate(QString &input, int &) const override
    {
        return BudgetBatchEditController::acceptsAmountText(input) ? Acceptable : Invalid;
    }
};

// No budget gives an empty text rather than "0", so the field shows its placeholder.
QString amountText(double amount)
{
    return amount > 0 ? NumExtension::toStringAsFixedWithoutZero(amount) : QString();
}

} // namespace

BudgetBatchEditPage::BudgetBatchEditPage(BudgetBean templateBudget, BudgetController *controller, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("BudgetBatchEditPage"));
    edit_ = new BudgetBatchEditController(templateBudget, controller, this);
    // Read once; every figure line opened by this page uses this copy.
    setting_ = BudgetSetting::stored(templateBudget.type);
    QPointer<BudgetBatchEditPage> self(this);

    auto *column = bareColumn(this);
    auto *bar = new QWidget;
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(4, 4, 8, 4);
    auto *back = new ZyBackButton([self] {
        if (self)
            requestZyDialogDismiss(self);
    });
    barRow->addWidget(back);
    auto *title = PageKit::text(
        translate(QStringLiteral("批量编辑分类预算")),
        PageKit::TextLook {
            .size = 16, .weight = QFont::DemiBold, .color = ZyContextExtensions::color87, .inPoints = true});
    title->setAlignment(Qt::AlignCenter);
    barRow->addWidget(title, 1);
    auto *saveLabel = new QLabel(translate(QStringLiteral("保存")));
    auto *save = new ZyTextButton(saveLabel, [self] {
        if (self)
            self->save();
    });
    save->setObjectName(QStringLiteral("budgetBatchSave"));
    barRow->addWidget(save);
    column->addWidget(bar);

    // Only kinds 1 to 3 have a period to step through. For kind 0 there is no bar, and with it no
    // clear button.
    if (templateBudget.type >= 1 && templateBudget.type <= 3) {
        auto *clear = new ZyIconButton(AppIcon::deleteOutline, [self] {
            if (self)
                self->clear();
        });
        clear->setObjectName(QStringLiteral("budgetBatchClear"));
        clear->setAccessibleName(translate(QStringLiteral("清空")));
        period_ = budgetPeriodBar(
            [self](bool forward) {
                if (self)
                    self->stepPeriod(forward);
            },
            clear, QStringLiteral("budgetBatch"), this);
        column->addWidget(period_.bar);
    }

    auto *body = new QWidget;
    cards_ = new QVBoxLayout(body);
    cards_->setContentsMargins(8, 8, 8, 16);
    cards_->setSpacing(8);
    auto *scroll = PageKit::scrollingBody(body);
    column->addWidget(scroll, 1);

    // Hears every change of the amounts, whether from typing, clearing or a reloaded period.
    edit_->amounts.listen(this, [self](const QMap<qint64, double> &) {
        if (!self)
            return;
        // After the frame: the field being typed in keeps its own text.
        QTimer::singleShot(0, self, [self] {
            if (self)
                self->syncTexts();
        });
    });
    setZyDialogDismissGuard(this, [self]() -> QCoro::Task<bool> {
        // A page that is already gone has nothing to lose and must not hold the dialog open.
        if (!self)
            co_return true;
        co_return co_await self->mayLeave();
    });
    showPeriod();
    rebuild();
}

BudgetBatchEditPage::~BudgetBatchEditPage() = default;

// The page draws its own title bar, so the dialog's header is off. A tap on the barrier does not
// close it, which keeps a stray tap from ending the editing.
QCoro::Task<> BudgetBatchEditPage::show(QWidget *context, BudgetBean templateBudget, BudgetController *controller)
{
    ZyDialogOptions options;
    options.showHeader = false;
    options.barrierDismissible = false;
    co_await showZyDialog(context, new BudgetBatchEditPage(std::move(templateBudget), controller), options);
}

// Does nothing without a bar, as for kind 0, or once the shared period controller is gone.
void BudgetBatchEditPage::showPeriod()
{
    if (!period_.bar || !edit_->controller())
        return;
    showBudgetPeriod(period_, edit_->templateBudget().type, edit_->dateDescription(),
                     edit_->controller()->date.get().date());
}

// Builds one row and registers its label and field under the tid, which must be set.
// Sub-categories use the short name because they stand inside their parent's card.
QWidget *BudgetBatchEditPage::categoryRow(const BillTypeBean &type, int iconSize, bool top)
{
    const qint64 tid = *type.tid;
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("budgetBatchRow"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(top ? 10 : 8, 8, 10, 8);
    line->setSpacing(8);
    BillTypeIcon::Options icon;
    icon.type = type;
    icon.size = iconSize;
    line->addWidget(new BillTypeIcon(icon));
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(PageKit::text(
        top ? type.fullname() : type.shortname(),
        PageKit::TextLook {
            .size = 14, .weight = QFont::Normal, .color = ZyContextExtensions::color87, .inPoints = true}));
    auto *figures = PageKit::text(
        QString(),
        PageKit::TextLook {
            .size = 10, .weight = QFont::Normal, .color = ZyContextExtensions::color54, .inPoints = true});
    figures->setTextFormat(Qt::RichText);
    figures->setObjectName(QStringLiteral("budgetBatchFigures"));
    // Has to be registered before followFigures runs below, because that looks the label up by tid
    // and returns when there is none.
    figureLines_.insert(tid, figures);
    names->addWidget(figures);
    line->addLayout(names, 1);
    auto *field = new QLineEdit;
    field->setObjectName(QStringLiteral("budgetBatchField"));
    field->setAccessibleName(type.fullname());
    field->setFixedWidth(120);
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field->setPlaceholderText(translate(QStringLiteral("点击输入")));
    field->setValidator(new BudgetAmountInputFormatter(field));
    // Setting the text in code emits textChanged but not textEdited, so neither this nor syncTexts
    // feeds the amount back into setAmount.
    field->setText(amountText(edit_->amounts.get().value(tid, 0)));
    QPointer<BudgetBatchEditPage> self(this);
    connect(field, &QLineEdit::textEdited, this, [this, tid](const QString &text) {
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty()) {
            // Emptying the field removes the category's budget instead of storing 0; typing "0"
            // ends the same way inside setAmount.
            edit_->setAmount(tid, std::nullopt);
            return;
        }
        bool ok = false;
        const double value = trimmed.toDouble(&ok);
        // A lone point keeps the amount as it was.
        if (ok)
            edit_->setAmount(tid, value);
    });
    // Enter moves on to the next field, as Tab does.
    connect(field, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    fields_.insert(tid, field);
    line->addWidget(field);
    followFigures(tid);
    return row;
}

// Draws every row anew from the current categories and amounts. A sub-category whose father is not
// among the top-level types gets no row, yet its loaded amount stays in the controller and is kept
// on saving unless the user clears everything.
void BudgetBatchEditPage::rebuild()
{
    PageKit::clearLayout(cards_);
    // These maps hold raw pointers to the row widgets just cleared from the layout, so they must
    // be emptied before anything looks a tid up again; categoryRow refills them.
    fields_.clear();
    figureLines_.clear();
    figures_.clear();
    followedAmounts_.clear();
    const QList<BillTypeBean> tops = edit_->topLevelTypes();
    if (tops.isEmpty()) {
        EmptyView::Options empty;
        empty.title = translate(QStringLiteral("没有找到支出分类"));
        cards_->addWidget(new ZyCard(new EmptyView(empty)));
        cards_->addStretch(1);
        return;
    }
    const QHash<qint64, QList<BillTypeBean>> grouped = edit_->groupedTypes();
    for (const BillTypeBean &top : tops) {
        auto *card = new QWidget;
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(categoryRow(top, 28, true));
        // A category without sub-categories gives an empty list, and its card then holds just the
        // one row.
        const QList<BillTypeBean> subs = grouped.value(*top.tid);
        if (!subs.isEmpty()) {
            auto *box = new QWidget;
            auto *rows = new QVBoxLayout(box);
            rows->setContentsMargins(0, 0, 0, 0);
            rows->setSpacing(0);
            for (const BillTypeBean &sub : subs)
                rows->addWidget(categoryRow(sub, 24, false));
            ZyCard::Options look;
            look.color = ZyContextExtensions::secondaryBackgroundColor(this);
            look.shadow = false;
            look.margin = QMargins(28, 0, 8, 8);
            column->addWidget(new ZyCard(box, look));
        }
        cards_->addWidget(new ZyCard(card));
    }
    cards_->addStretch(1);
}

// Opens a statistics stream for the category's budget as it stands now. The amount is part of what
// the stream is opened with, so syncTexts calls this again whenever that amount changes.
void BudgetBatchEditPage::followFigures(qint64 tid)
{
    QLabel *line = figureLines_.value(tid);
    if (!line)
        return;
    const BudgetBean budget = edit_->getBudgetBeanForType(tid);
    // Noted before the stream is opened: if opening fails, syncTexts does not retry and log on
    // every keystroke, only when the amount changes again.
    followedAmounts_.insert(tid, budget.amount);
    try {
        std::shared_ptr<WatchedQuery<BudgetStatistics>> stream
            = BudgetStatistics::statisticsStream(budget, setting_, true);
        QPointer<QLabel> guard(line);
        // A category without a budget of its own (a sub-category whose
        // parent holds the budget) is not overspent by what it spent.
        const bool ownBudget = !NumExtension::isZero(budget.amount);
        stream->listen(line, [guard, ownBudget](const BudgetStatistics &statistics) {
            if (!guard)
                return;
            // The label shows rich text, so the translated text and the figures are escaped and
            // only the span added below is markup. A payout of 0 reads "--".
            QString text = translate(QStringLiteral("已支出 %s"))
                               .replace(QStringLiteral("%s"), statistics.payout == 0
                                                                  ? QStringLiteral("--")
                                                                  : NumExtension::toStringAsFixedWithoutZero(statistics.payout))
                               .toHtmlEscaped();
            const double remain = statistics.remainBudget(false);
            // With a budget of its own, a remainder of -30 reads 超支 30 in red and one of 30 reads
            // 剩余 30 in green. Without one, the -30 is not shown; a remainder of zero is never
            // shown.
            if (!NumExtension::isZero(remain) && (ownBudget || remain > 0)) {
                const QColor color = remain >= 0 ? AppTheme::googleGreen() : AppTheme::googleRed();
                const QString figure = (remain >= 0 ? translate(QStringLiteral("剩余")) : translate(QStringLiteral("超支")))
                    + u' ' + NumExtension::toStringAsFixedWithoutZero(std::abs(remain));
                text += QStringLiteral("&nbsp;&nbsp;<span style=\"color:%1\">%2</span>")
                            .arg(color.name(), figure.toHtmlEscaped());
            }
            guard->setText(text);
        });
        // The page keeps the stream through this map; a second call for the same tid replaces the
        // earlier one and lets go of it.
        figures_.insert(tid, stream);
    } catch (const std::exception &error) {
        logError(QStringLiteral("batch budget figures"), error);
    }
}

// Returns the label's rich text, markup included, or an empty string for a tid without a row.
QString BudgetBatchEditPage::figureLineOf(qint64 tid) const
{
    const QLabel *line = figureLines_.value(tid);
    return line ? line->text() : QString();
}

// Brings fields and figure lines into step with the amounts. If a child goes from 30 to 50 and
// lifts its parent from 100 to 110, those two rows get new streams and the others keep theirs.
void BudgetBatchEditPage::syncTexts()
{
    const QMap<qint64, double> &amounts = edit_->amounts.get();
    for (auto field = fields_.cbegin(); field != fields_.cend(); ++field) {
        const double amount = amounts.value(field.key(), 0);
        // Rewriting the focused field would turn a half-typed "12." into "12" under the user's
        // hands.
        if (!field.value()->hasFocus()) {
            const QString text = amountText(amount);
            // setText moves the cursor and drops the undo history, so it is called only when the
            // text differs.
            if (field.value()->text() != text)
                field.value()->setText(text);
        }
        // The default of -1 matches no entered amount nor the 0 of an empty one, so a row not
        // followed yet gets its stream. Exact comparison is enough, as both sides come from the
        // same map.
        if (followedAmounts_.value(field.key(), -1) != amount)
            followFigures(field.key());
    }
}

QCoro::Task<> BudgetBatchEditPage::save()
{
    QPointer<BudgetBatchEditPage> self(this);
    const bool saved = co_await edit_->onSave();
    // After a failed save the page stays open with its input.
    if (!self || !saved)
        co_return;
    // Set before closing, so that mayLeave lets the page go without a question.
    self->closing_ = true;
    closeZyDialog(self);
}

// Decides whether the dialog may close, asking only when there are unsaved changes and no save has
// just finished.
QCoro::Task<bool> BudgetBatchEditPage::mayLeave()
{
    if (closing_ || !edit_->hasUnsavedChanges())
        co_return true;
    QPointer<BudgetBatchEditPage> self(this);
    AlertDialogOptions options;
    options.okText = translate(QStringLiteral("保存并退出"));
    options.cancelText = translate(QStringLiteral("直接退出"));
    const std::optional<bool> answer = co_await showAlertDialog(
        translate(QStringLiteral("提示")), translate(QStringLiteral("有未保存的修改，确定要退出吗？")), options);
    if (!self)
        co_return true;
    if (answer.value_or(false)) {
        // The save closes the page itself once it is written.
        self->save();
        // The save was started but not awaited, so the answer for now is to stay; if it fails, the
        // page is still there with the input.
        co_return false;
    }
    co_return true;
}

// Asks only when input would be lost, and an unanswered question keeps the period.
QCoro::Task<> BudgetBatchEditPage::stepPeriod(bool forward)
{
    QPointer<BudgetBatchEditPage> self(this);
    if (edit_->hasUnsavedChanges()) {
        const std::optional<bool> sure = co_await showAlertDialog(
            translate(QStringLiteral("提示")), translate(QStringLiteral("切换时间会清空当前未保存的输入，确定要切换吗？")));
        if (!self || !sure.value_or(false))
            co_return;
    }
    // The period has to move first, as the bar and the rows are drawn from it. The full rebuild is
    // needed because syncTexts compares amounts alone: a category with 100 in both periods would
    // go on showing the figures of the period just left.
    self->edit_->onNextDate(forward);
    self->showPeriod();
    self->rebuild();
}

QCoro::Task<> BudgetBatchEditPage::clear()
{
    QPointer<BudgetBatchEditPage> self(this);
    const std::optional<bool> sure = co_await showAlertDialog(
        translate(QStringLiteral("提示")), translate(QStringLiteral("确定要清空当前周期的全部分类预算吗？")));
    if (!self || !sure.value_or(false))
        co_return;
    // Empties the input only; the fields follow through the amounts listener, and the period's
    // rows stay in the database until the user saves.
    self->edit_->clearAll();
}
