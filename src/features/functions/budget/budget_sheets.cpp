/*
 * Builds three dialogs for budgets: the settings of a budget kind, the editor of one category
 * budget, and a chooser for the period to copy budgets from. The static show methods open them
 * through showZyDialog, and a saved or chosen value travels back as the QVariant given to
 * closeZyDialog. In the settings sheet setting_ is the shown state: taps change it through store,
 * and the watched key refreshes it through showSetting. The tap handlers start coroutines without
 * awaiting them, so code that touches a sheet after a wait first tests a QPointer to it.
 */
#include "features/functions/budget/budget_sheets.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "common/date_time_utils.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/watched_query.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/kv_manager.h"
#include "features/functions/budget/budget_controller.h"
#include "widgets/bill_type_icon.h"
#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/my_list_tile.h"
#include "widgets/number_entry.h"
#include "widgets/sheet/bill_type_choose_sheet.h"
#include "widgets/sheet/date_picker_sheet.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_cupertino_switch.h"

#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpressionValidator>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString kindTitle(qint64 type)
{
    return budgetTitle(type);
}

QWidget *titleBar(const QString &title)
{
    CustomCupertinoPageBar::Options bar;
    bar.title = title;
    return new CustomCupertinoPageBar(bar);
}

ZyCard *cardOf(QWidget *content)
{
    ZyCard::Options options;
    options.margin = QMargins(12, 6, 12, 6);
    return new ZyCard(content, options);
}

// The sheets bring their own title bar, so the dialog's header is turned off to avoid a second
// one.
ZyDialogOptions bareDialog()
{
    ZyDialogOptions options;
    options.showHeader = false;
    return options;
}

} // namespace

// ---- BudgetSettingSheet ----

BudgetSettingSheet::BudgetSettingSheet(BudgetController *controller, QWidget *parent)
    : QWidget(parent)
    , controller_(controller)
    , key_(BudgetSetting::storageKey(controller->type.get()))
{
    setObjectName(QStringLiteral("BudgetSettingSheet"));
    // Title, rows and key_ all come from the kind at construction; a later change of the
    // controller's kind does not rebuild them.
    const qint64 type = controller->type.get();
    const QString title = kindTitle(type);
    auto *column = bareColumn(this);
    column->addWidget(titleBar(title));

    auto *body = new QWidget;
    auto *rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 6, 0, 12);
    rows->setSpacing(0);

    auto *options = new QWidget;
    auto *optionRows = new QVBoxLayout(options);
    optionRows->setContentsMargins(0, 0, 0, 0);
    optionRows->setSpacing(0);
    const QColor tint = ZyContextExtensions::tintColor(this);
    QPointer<BudgetSettingSheet> self(this);
    // One builder serves the three switches through a pointer to the BudgetSetting member. It may
    // capture by reference because it runs only inside this constructor; the callbacks it creates
    // outlive the constructor, so they copy `self` and `option`.
    const auto optionRow = [&](const QString &text, const QString &subtitle, bool BudgetSetting::*option,
                               const QString &name) {
        auto *toggle = new ZyCupertinoSwitch(
            tint,
            [self, option](bool value) {
                if (self)
                    self->setOption(option, value);
            },
            std::nullopt, false);
        toggle->setObjectName(name);
        MyListTile::Options tile;
        tile.title = translate(text);
        if (!subtitle.isEmpty())
            tile.subtitle = translate(subtitle);
        tile.trailing = toggle;
        tile.playSound = false;
        // A tap on the row asks for the opposite of the current setting, while the switch passes
        // on its own new value; both end in setOption.
        tile.onTap = [self, option] {
            if (self)
                self->setOption(option, !(self->setting_.*option));
        };
        optionRows->addWidget(new MyListTile(tile));
        return toggle;
    };
    income_ = optionRow(QStringLiteral("收入增加预算"), QStringLiteral("对分类预算无效"), &BudgetSetting::income,
                        QStringLiteral("budgetIncomeSwitch"));
    carry_ = optionRow(QStringLiteral("结转剩余预算"), {}, &BudgetSetting::carry, QStringLiteral("budgetCarrySwitch"));
    deduct_ = optionRow(QStringLiteral("超支从下期预算扣除"), {}, &BudgetSetting::deduct,
                        QStringLiteral("budgetDeductSwitch"));
    startText_ = new QLabel;
    startText_->setObjectName(QStringLiteral("budgetStartText"));
    MyListTile::Options start;
    start.title = translate(QStringLiteral("开始生效时间"));
    start.trailing = startText_;
    start.showArrow = true;
    start.onTap = [self] {
        if (self)
            self->pickStart();
    };
    startRow_ = new MyListTile(start);
    startRow_->setObjectName(QStringLiteral("budgetStartRow"));
    optionRows->addWidget(startRow_);
    rows->addWidget(cardOf(options));

    auto *actions = new QWidget;
    auto *actionRows = new QVBoxLayout(actions);
    actionRows->setContentsMargins(0, 0, 0, 0);
    actionRows->setSpacing(0);
    const auto actionRow = [&](const QString &text, const QString &name, std::function<void()> run,
                               std::optional<QColor> color = std::nullopt) {
        MyListTile::Options tile;
        auto *label = new QLabel(text);
        if (color) {
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, *color);
            label->setPalette(palette);
        }
        tile.titleWidget = label;
        tile.showArrow = true;
        tile.onTap = std::move(run);
        auto *row = new MyListTile(tile);
        row->setObjectName(name);
        actionRows->addWidget(row);
    };
    // Kind 0 gets neither of these rows and keeps only the one that deletes all its budgets.
    if (type != 0) {
        actionRow(translateArgs(QStringLiteral("复制其他%s"), {title}), QStringLiteral("budgetCopyOther"), [self] {
            if (self)
                self->copyOther();
        });
        actionRow(translateArgs(QStringLiteral("删除当前%s"), {title}), QStringLiteral("budgetDeleteCurrent"), [self] {
            if (self)
                self->deleteCurrent();
        });
    }
    actionRow(
        translateArgs(QStringLiteral("删除全部%s"), {title}), QStringLiteral("budgetDeleteAll"),
        [self] {
            if (self)
                self->deleteAll();
        },
        AppTheme::googleRed());
    rows->addWidget(cardOf(actions));
    rows->addStretch(1);
    column->addWidget(new FittedScrollArea(body), 1);

    // Filled from the stored setting first, so the controls have values before the stream delivers
    // and keep them if it cannot be opened. This needs the switches and the start row created
    // above.
    showSetting(BudgetSetting::stored(type));
    if (!key_.isEmpty()) {
        try {
            stored_ = KVManager::instance().readObjectStream(key_, &BudgetSetting::fromJson);
            // An empty delivery keeps the setting that is already shown. The listener is bound to
            // the sheet and also tests `self` before it touches it.
            stored_->listen(this, [self](const std::optional<BudgetSetting> &setting) {
                if (self)
                    self->showSetting(setting.value_or(self->setting_));
            });
        } catch (const std::exception &error) {
            logError(QStringLiteral("budget settings"), error);
        }
    }
}

BudgetSettingSheet::~BudgetSettingSheet() = default;

QCoro::Task<> BudgetSettingSheet::show(QWidget *context, BudgetController *controller)
{
    if (!controller)
        co_return;
    co_await showZyDialog(context, new BudgetSettingSheet(controller), bareDialog());
}

// setting_ is replaced before the switches are updated, so a switch that reported the change back
// would meet an equal value in setOption and store nothing.
void BudgetSettingSheet::showSetting(const BudgetSetting &setting)
{
    setting_ = setting;
    income_->setValue(setting.income);
    carry_->setValue(setting.carry);
    deduct_->setValue(setting.deduct);
    // One option that is on is enough to show the start row. With all three off the row is hidden,
    // but the date stays in setting_ and returns with the row.
    startRow_->setVisible(setting.income || setting.carry || setting.deduct);
    startText_->setText(formatDateSkeleton(setting.start.date(), QStringLiteral("yMMMEd"),
                                           currentDateTextContext().languageCode));
}

QCoro::Task<> BudgetSettingSheet::store(BudgetSetting setting)
{
    if (key_.isEmpty())
        co_return;
    // Shown before the write, so the sheet answers the tap without waiting for storage.
    showSetting(setting);
    QPointer<BudgetSettingSheet> self(this);
    // `key` and `setting` are copies held by the coroutine, so the write does not depend on
    // members of a sheet that may be closed while it runs.
    const QString key = key_;
    try {
        co_await KVManager::instance().writeObject(key, std::optional<BudgetSetting>(setting));
    } catch (const std::exception &error) {
        logError(QStringLiteral("store budget settings"), error);
        showToast(translate(QStringLiteral("保存失败")));
    }
}

QCoro::Task<> BudgetSettingSheet::setOption(bool BudgetSetting::*option, bool value)
{
    // An equal value ends here, which spares a needless write. Otherwise one field of a copy is
    // changed and store takes the whole object, so the other options and the start date are
    // written back as they were.
    if (setting_.*option == value)
        co_return;
    BudgetSetting changed = setting_;
    changed.*option = value;
    co_await store(changed);
}

QCoro::Task<> BudgetSettingSheet::pickStart()
{
    QPointer<BudgetSettingSheet> self(this);
    const std::optional<QDateTime> picked = co_await DatePickerSheet::show(this, Clock::now(), true, false);
    if (!self || !picked)
        co_return;
    // setting_ is read after the picker has closed, so an option that changed meanwhile is kept
    // and only the start is replaced. Just the date is handed to roundDate; the picked time of day
    // plays no part.
    BudgetSetting changed = self->setting_;
    changed.start = roundDate(picked->date());
    co_await self->store(changed);
}

QCoro::Task<> BudgetSettingSheet::copyOther()
{
    QPointer<BudgetSettingSheet> self(this);
    if (!controller_)
        co_return;
    const std::optional<QDateTime> source = co_await OtherBudgetDateChoose::show(this, *controller_);
    // A chooser closed without a choice returns nothing and ends the action. The sheet and the
    // controller are tested again because the wait may have outlasted either.
    if (!self || !source || !self->controller_)
        co_return;
    try {
        self->controller_->rows().copyBudgets(*source);
        // Reached only when the copy did not throw, so the two toasts exclude each other.
        showToast(translate(QStringLiteral("操作完成")));
    } catch (const std::exception &error) {
        logError(QStringLiteral("copy budgets"), error);
        showToast(translate(QStringLiteral("操作失败")));
    }
}

QCoro::Task<> BudgetSettingSheet::deleteCurrent()
{
    QPointer<BudgetSettingSheet> self(this);
    if (!controller_)
        co_return;
    const QString title = kindTitle(controller_->type.get());
    const std::optional<bool> sure = co_await showAlertDialog(
        translate(QStringLiteral("删除")), translateArgs(QStringLiteral("确定要删除「当前%s」吗？"), {title}));
    // A question closed without an answer counts as no, so the deletion needs an explicit yes.
    if (!self || !sure.value_or(false) || !self->controller_)
        co_return;
    try {
        self->controller_->rows().deleteCurrentBudgets();
        showToast(translate(QStringLiteral("删除完成")));
    } catch (const std::exception &error) {
        logError(QStringLiteral("delete budgets of the period"), error);
        showToast(translate(QStringLiteral("删除失败")));
    }
}

// Follows the same course as deleteCurrent, with a question that names all budgets of the kind and
// deleteBudgets in place of deleteCurrentBudgets.
QCoro::Task<> BudgetSettingSheet::deleteAll()
{
    QPointer<BudgetSettingSheet> self(this);
    if (!controller_)
        co_return;
    const QString title = kindTitle(controller_->type.get());
    const std::optional<bool> sure = co_await showAlertDialog(
        translate(QStringLiteral("删除")), translateArgs(QStringLiteral("确定要删除「全部%s」吗？"), {title}));
    if (!self || !sure.value_or(false) || !self->controller_)
        co_return;
    try {
        self->controller_->rows().deleteBudgets();
        showToast(translate(QStringLiteral("删除完成")));
    } catch (const std::exception &error) {
        logError(QStringLiteral("delete budgets of the kind"), error);
        showToast(translate(QStringLiteral("删除失败")));
    }
}

// ---- BudgetTypeSheet ----

BudgetTypeSheet::BudgetTypeSheet(BudgetBean budget, QWidget *parent)
    : QWidget(parent)
    , budget_(std::move(budget))
{
    setObjectName(QStringLiteral("BudgetTypeSheet"));
    auto *column = bareColumn(this);
    // A budgetId marks a budget that is already stored and selects the edit title; a budget
    // without one is new.
    column->addWidget(titleBar(translate(budget_.budgetId ? QStringLiteral("修改分类预算")
                                                          : QStringLiteral("添加分类预算"))));
    auto *content = new QWidget;
    auto *rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // An empty widget holds the place of the category row. showType, called at the end of the
    // constructor, finds the layout through it and swaps in the real row.
    typeRow_ = new QWidget;
    rows->addWidget(typeRow_);
    amount_ = new QLineEdit;
    amount_->setObjectName(QStringLiteral("budgetAmountField"));
    amount_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    amount_->setPlaceholderText(translate(QStringLiteral("点击输入...")));
    amount_->setFrame(false);
    // Digits and points are all that can be typed, so no sign or exponent gets in. Text such as
    // "1.2.3" still passes here, and parsedAmount turns it into 0.
    amount_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), amount_));
    // An amount of 0 leaves the field empty so that the placeholder shows. Fifteen significant
    // digits hide binary rounding: the sum of 0.1 and 0.2 appears as 0.3.
    if (budget_.amount > 0)
        amount_->setText(QString::number(budget_.amount, 'g', 15));
    NumberEntry::selectAllOnFocus(amount_);
    QPointer<BudgetTypeSheet> self(this);
    // textEdited is sent for the user's edits and not for setText, so filling the field from code
    // leaves the amount in budget_ alone.
    connect(amount_, &QLineEdit::textEdited, this,
            [this](const QString &text) { budget_.amount = parsedAmount(text); });
    // Enter saves only a positive amount; on an empty field it does nothing.
    connect(amount_, &QLineEdit::returnPressed, this, [this] {
        if (parsedAmount(amount_->text()) > 0)
            onSave();
    });
    MyListTile::Options amountRow;
    amountRow.title = translate(QStringLiteral("预算金额"));
    amountRow.trailing = amount_;
    amountRow.expandTrailing = true;
    amountRow.playSound = false;
    rows->addWidget(new MyListTile(amountRow));
    auto *body = new QWidget;
    auto *bodyRows = new QVBoxLayout(body);
    bodyRows->setContentsMargins(0, 6, 0, 12);
    bodyRows->setSpacing(12);
    bodyRows->addWidget(cardOf(content));
    auto *save = new ZyConfirmButton(translate(QStringLiteral("保 存")), [self] {
        if (self)
            self->onSave();
    });
    save->setObjectName(QStringLiteral("budgetTypeSave"));
    bodyRows->addWidget(save);
    column->addWidget(body);
    showType();
}

double BudgetTypeSheet::parsedAmount(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

// Builds a new row instead of updating the old one, so the same code serves the first display and
// each later change of category.
void BudgetTypeSheet::showType()
{
    MyListTile::Options tile;
    QPointer<BudgetTypeSheet> self(this);
    tile.onTap = [self] {
        if (self)
            self->chooseType();
    };
    tile.showArrow = true;
    if (budget_.tid) {
        const BillTypeBean type = BillTypeManager::instance().typeOfTid(*budget_.tid);
        BillTypeIcon::Options icon;
        icon.type = type;
        icon.size = 30;
        tile.leading = new BillTypeIcon(icon);
        tile.title = type.fullname();
    } else {
        tile.title = translate(QStringLiteral("分类"));
    }
    auto *replacement = new MyListTile(tile);
    replacement->setObjectName(QStringLiteral("budgetTypeRow"));
    // The cast holds because the row's parent is the content widget, which the constructor gave a
    // QVBoxLayout. Each new row takes the place of the one before.
    auto *layout = static_cast<QVBoxLayout *>(typeRow_->parentWidget()->layout());
    // replaceWidget hands back the old layout item, which the caller must delete; the widget
    // itself is not deleted with it. That goes through deleteLater, because the change began with
    // a tap on this row and its handler may still be running.
    delete layout->replaceWidget(typeRow_, replacement);
    typeRow_->deleteLater();
    typeRow_ = replacement;
}

QCoro::Task<> BudgetTypeSheet::chooseType()
{
    QPointer<BudgetTypeSheet> self(this);
    const std::optional<BillTypeBean> chosen = co_await BillTypeChooseSheet::show(this, 2, budget_.bid, true, budget_.tid);
    // A choice without a tid is dropped like a cancelled one. Otherwise only the category changes,
    // and the amount typed so far stays.
    if (!self || !chosen || !chosen->tid)
        co_return;
    self->budget_.tid = chosen->tid;
    self->showType();
}

QCoro::Task<> BudgetTypeSheet::onSave()
{
    // True while a save is awaited, so a second tap or Enter does not start another one.
    if (saving_)
        co_return;
    if (!budget_.tid) {
        showToast(translate(QStringLiteral("请选择分类")));
        co_return;
    }
    budget_.amount = parsedAmount(amount_->text());
    if (budget_.amount < 0) {
        showToast(translate(QStringLiteral("预算金额不正确")));
        co_return;
    }
    QPointer<BudgetTypeSheet> self(this);
    // Set after the checks above, since their early returns would otherwise leave the sheet unable
    // to save.
    saving_ = true;
    try {
        // The manager works on the book, kind and date of the budget itself and lives in the
        // coroutine until the awaited save has finished.
        const BudgetManager rows(false, budget_.bid, budget_.type, budget_.date);
        const BudgetBean saved = co_await rows.createOrUpdateBudget(budget_);
        // When the sheet was closed during the save, its members must not be touched and no result
        // is handed back.
        if (!self)
            co_return;
        self->budget_ = saved;
        self->saving_ = false;
        // Passes the budget as the save returned it, not as it was edited; show unpacks it for its
        // caller.
        closeZyDialog(self, QVariant::fromValue(saved));
    } catch (const std::exception &error) {
        logError(QStringLiteral("save category budget"), error);
        if (self) {
            self->saving_ = false;
            showToast(translate(QStringLiteral("保存失败")));
        }
    }
}

// geometry() is in the coordinates of the field's parent, so the press position is mapped from the
// sheet to that parent before the test. Presses that a child widget accepts do not arrive here.
void BudgetTypeSheet::mousePressEvent(QMouseEvent *event)
{
    // A tap beside the field puts the keyboard away.
    if (amount_->hasFocus() && !amount_->geometry().contains(amount_->parentWidget()->mapFrom(this, event->pos())))
        amount_->clearFocus();
    QWidget::mousePressEvent(event);
}

QCoro::Task<std::optional<BudgetBean>> BudgetTypeSheet::show(QWidget *context, BudgetBean budget)
{
    const std::optional<QVariant> result
        = co_await showZyDialog(context, new BudgetTypeSheet(std::move(budget)), bareDialog());
    // A sheet closed without saving gives nothing, and the type test also turns away a result that
    // is not a budget.
    if (!result || !result->canConvert<BudgetBean>())
        co_return std::nullopt;
    co_return result->value<BudgetBean>();
}

// ---- OtherBudgetDateChoose ----

QList<QDateTime> OtherBudgetDateChoose::periods(const BudgetController &controller)
{
    // Several budgets share one period, so dates are compared by their milliseconds and taken
    // once. With the controller on March, budgets dated January, March, February and February give
    // February, then January. Budgets without a date are left out.
    QList<QDateTime> keys;
    QSet<qint64> seen;
    const qint64 own = controller.date.get().toMSecsSinceEpoch();
    for (const BudgetBean &budget : controller.rows().allBudgets()) {
        if (!budget.date)
            continue;
        const qint64 ms = budget.date->toMSecsSinceEpoch();
        if (ms == own || seen.contains(ms))
            continue;
        seen.insert(ms);
        keys.append(*budget.date);
    }
    std::stable_sort(keys.begin(), keys.end(), [](const QDateTime &a, const QDateTime &b) { return a > b; });
    return keys;
}

QCoro::Task<std::optional<QDateTime>> OtherBudgetDateChoose::show(QWidget *context, const BudgetController &controller)
{
    // `controller` is a reference held by a coroutine, so everything needed from it is read before
    // the co_await below; it need not outlive the dialog.
    const qint64 type = controller.type.get();
    const int startDay = controller.book().startDay();
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("OtherBudgetDateChoose"));
    view->setMinimumHeight(200);
    auto *column = bareColumn(view);
    column->addWidget(titleBar(translateArgs(QStringLiteral("复制其他%s"), {budgetTitle(type)})));
    auto *body = new QWidget;
    auto *rows = new QVBoxLayout(body);
    rows->setContentsMargins(12, 6, 12, 12);
    rows->setSpacing(8);
    const QList<QDateTime> keys = periods(controller);
    if (keys.isEmpty()) {
        EmptyView::Options empty;
        empty.title = translate(QStringLiteral("其他月份没有设置预算"));
        empty.height = 200;
        rows->addWidget(cardOf(new EmptyView(empty)));
    }
    // The tiles close the dialog through this guarded pointer, and each holds its own copy of its
    // date, which becomes the dialog's result.
    QPointer<QWidget> guard(view);
    for (const QDateTime &key : keys) {
        MyListTile::Options tile;
        tile.title = budgetDateDesc(type, key, startDay, true);
        tile.showArrow = true;
        tile.onTap = [guard, key] {
            if (guard)
                closeZyDialog(guard, QVariant(key));
        };
        rows->addWidget(cardOf(new MyListTile(tile)));
    }
    rows->addStretch(1);
    column->addWidget(new FittedScrollArea(body), 1);
    const std::optional<QVariant> chosen = co_await showZyDialog(context, view, bareDialog());
    // A dialog closed without a tap on a date yields nothing, which copyOther takes as a cancel.
    if (!chosen || !chosen->canConvert<QDateTime>())
        co_return std::nullopt;
    co_return chosen->toDateTime();
}
