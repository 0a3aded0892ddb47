#include "features/functions/installment/installment_pages.h"

#include "app/app_navigator.h"
#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/db/beans/installment_calculator.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/kv_manager.h"
#include "widgets/bill_form/bill_template_mixin.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/my_list_tile.h"
#include "widgets/zy_cupertino_switch.h"
#include "widgets/zy_icon_button.h"

#include <QCryptographicHash>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

InstallmentEditPage::Opener &installmentEditOpener()
{
    static InstallmentEditPage::Opener opener;
    return opener;
}

QLabel *installmentPageValue(const QString &text, const QWidget *place)
{
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setPixelSize(14);
    label->setFont(font);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ZyContextExtensions::color87(place));
    label->setPalette(palette);
    return label;
}

// The rows both least pages show: kind, name, account, amounts, periods.
QWidget *installmentSummaryRows(const InstallmentBean &plan, const QWidget *place)
{
    const auto row = [place](const QString &title, const QString &value, const QString &name) {
        MyListTileOptions options;
        options.title = translate(title);
        options.trailing = installmentPageValue(value, place);
        options.expandTrailing = true;
        options.color = QColor(Qt::transparent);
        options.margin = QMargins();
        auto *tile = new MyListTile(options);
        tile->setObjectName(name);
        return tile;
    };
    const QString name = plan.name.value_or(QString()).isEmpty()
        ? BillTypeManager::instance().typeOfTid(plan.templateBill.tid.value_or(0)).fullname()
        : *plan.name;
    const QString account = plan.cid ? CashManager::instance().cashOf(*plan.cid).name : translate(QStringLiteral("无账户"));
    QList<QWidget *> rows {
        row(QStringLiteral("分期类型"), translate(InstallmentEditPage::kindTitle(plan)),
            QStringLiteral("installmentKindRow")),
        row(QStringLiteral("名称"), name, QStringLiteral("installmentNameRow")),
        row(QStringLiteral("账户"), account, QStringLiteral("installmentAccountRow")),
        row(QStringLiteral("金额"), NumExtension::numCurrencyWithCode(plan.amount, plan.currency),
            QStringLiteral("installmentAmountRow")),
        row(QStringLiteral("分期数"),
            QStringLiteral("%1 / %2").arg(plan.paidPeriod()).arg(plan.realPeriods()),
            QStringLiteral("installmentPeriodsRow")),
    };
    return BillTemplateMixin::collection(rows);
}

// The summary in a scrolling body under the owner's column.
void installmentSummaryBody(QVBoxLayout *column, const InstallmentBean &plan, const QWidget *place)
{
    auto *body = new QWidget;
    auto *rows = new QVBoxLayout(body);
    rows->setContentsMargins(8, 0, 8, 10);
    rows->addWidget(installmentSummaryRows(plan, place));
    rows->addStretch(1);
    column->addWidget(new FittedScrollArea(body), 1);
}

} // namespace

// ---- InstallmentEditPage ----

InstallmentEditPage::InstallmentEditPage(InstallmentBean plan, QWidget *parent)
    : QWidget(parent)
    , plan_(std::move(plan))
{
    setObjectName(QStringLiteral("installmentEditPage"));
    auto *column = bareColumn(this);
    installmentSummaryBody(column, plan_, this);
}

QString InstallmentEditPage::kindTitle(const InstallmentBean &plan)
{
    switch (plan.type) {
    case 1:
        return QStringLiteral("还款分期");
    case 2:
        return QStringLiteral("房贷分期");
    default:
        return QStringLiteral("消费分期");
    }
}

void InstallmentEditPage::setOpener(Opener opener)
{
    installmentEditOpener() = std::move(opener);
}

QCoro::Task<std::optional<InstallmentBean>> InstallmentEditPage::show(QWidget *context, InstallmentBean plan,
                                                                      std::optional<BillBean> srcBill)
{
    if (const Opener opener = installmentEditOpener())
        co_return co_await opener(context, std::move(plan), std::move(srcBill));
    QWidget *over = AppNavigator::global() ? AppNavigator::global() : context;
    if (!over)
        co_return std::nullopt;
    ZyDialogOptions options;
    options.title = translate(kindTitle(plan));
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    co_await showZyDialog(over, new InstallmentEditPage(std::move(plan)), options);
    co_return std::nullopt;
}

// ---- InstallmentDetailPage ----

InstallmentDetailPage::InstallmentDetailPage(InstallmentBean plan, bool drawsTitleBar, QWidget *parent)
    : QWidget(parent)
    , plan_(std::move(plan))
{
    setObjectName(QStringLiteral("installmentDetailPage"));
    auto *column = bareColumn(this);
    if (drawsTitleBar) {
        auto *title = new QLabel(translate(InstallmentDetailPage::title(plan_)));
        title->setAlignment(Qt::AlignCenter);
        title->setFixedHeight(48);
        QFont font = title->font();
        font.setPixelSize(17);
        font.setWeight(QFont::DemiBold);
        title->setFont(font);
        column->addWidget(title);
    }
    installmentSummaryBody(column, plan_, this);
}

QString InstallmentDetailPage::title(const InstallmentBean &plan)
{
    return plan.isMortgage() ? QStringLiteral("房贷详情") : QStringLiteral("分期详情");
}

QString InstallmentDetailPage::key(const InstallmentBean &plan)
{
    if (plan.insId)
        return QString::number(*plan.insId);
    const QByteArray source = (plan.name.value_or(QString()) + QLatin1Char('|') + QString::number(plan.amount)).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(source, QCryptographicHash::Md5).toHex());
}

QCoro::Task<> InstallmentDetailPage::show(QWidget *context, InstallmentBean plan)
{
    QWidget *over = AppNavigator::global() ? AppNavigator::global() : context;
    if (!over)
        co_return;
    ZyDialogOptions options;
    options.title = translate(title(plan));
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    ZyIconButtonOptions look;
    look.iconSize = 22;
    look.key = QStringLiteral("installmentDetailEdit");
    auto *edit = new ZyIconButton(
        AppIcon::edit, [plan, over] { InstallmentEditPage::show(over, plan); }, look);
    edit->setAccessibleName(translate(QStringLiteral("编辑")));
    options.actions.append(edit);
    co_await showZyDialog(over, new InstallmentDetailPage(std::move(plan), false), options);
}

// ---- InstallmentSettingPage ----

InstallmentSettingPage::InstallmentSettingPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("installmentSettingPage"));
    auto *column = bareColumn(this);
    auto *body = new QWidget;
    auto *rows = new QVBoxLayout(body);
    rows->setContentsMargins(8, 0, 8, 10);
    MyListTileOptions quick;
    quick.title = translate(QStringLiteral("快速分期入口"));
    quick.subtitle = translate(QStringLiteral("账单详情底部菜单是否显示分期入口"));
    switch_ = new ZyCupertinoSwitch(
        ZyContextExtensions::tintColor(this), [this](bool on) { setQuickEntry(on); },
        ZyContextExtensions::switchTrackColor(this), quickEntryEnabled());
    switch_->setObjectName(QStringLiteral("installmentQuickEntrySwitch"));
    switch_->setAccessibleName(quick.title);
    quick.trailing = switch_;
    quick.color = QColor(Qt::transparent);
    quick.margin = QMargins();
    rows->addWidget(BillTemplateMixin::collection({new MyListTile(quick)}));
    rows->addStretch(1);
    column->addWidget(new FittedScrollArea(body), 1);
}

bool InstallmentSettingPage::quickEntryEnabled()
{
    return KVManager::instance().read<bool>(QString::fromLatin1(kQuickEntryKey)).value_or(true);
}

QCoro::Task<bool> InstallmentSettingPage::setQuickEntry(bool on)
{
    QPointer<InstallmentSettingPage> self(this);
    switch_->setValue(on);
    const bool written = co_await KVManager::instance().write(QString::fromLatin1(kQuickEntryKey), on);
    if (self && !written)
        switch_->setValue(quickEntryEnabled());
    co_return written;
}

QCoro::Task<> InstallmentSettingPage::show(QWidget *context)
{
    QWidget *over = AppNavigator::global() ? AppNavigator::global() : context;
    if (!over)
        co_return;
    ZyDialogOptions options;
    options.title = translate(QStringLiteral("分期管理设置"));
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    co_await showZyDialog(over, new InstallmentSettingPage, options);
}
