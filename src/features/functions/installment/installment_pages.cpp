/*
 * Shows one stored on/off flag as a switch on a settings page and opens that page in a dialog. The
 * stored value decides: the switch starts from it, a toggle moves the switch and then writes, and
 * a failed write reads the store again.
 */
#include "features/functions/installment/installment_pages.h"

#include "app/app_navigator.h"
#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "core/managers/kv_manager.h"
#include "widgets/bill_form/bill_template_mixin.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/my_list_tile.h"
#include "widgets/zy_cupertino_switch.h"

#include <QPointer>
#include <QVBoxLayout>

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
    // The callback drops the returned task; a QCoro task starts at once and runs on without its
    // handle, so the write still completes.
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
    // A key never written reads as on, so the entry shows until it is switched off.
    return KVManager::instance().read<bool>(QString::fromLatin1(kQuickEntryKey)).value_or(true);
}

QCoro::Task<bool> InstallmentSettingPage::setQuickEntry(bool on)
{
    // The page can be destroyed while the write is suspended, so members are touched afterwards
    // only if this pointer still holds.
    QPointer<InstallmentSettingPage> self(this);
    switch_->setValue(on);
    const bool written = co_await KVManager::instance().write(QString::fromLatin1(kQuickEntryKey), on);
    // With true stored, a failed switch to false reads true again and moves the switch back.
    if (self && !written)
        switch_->setValue(quickEntryEnabled());
    co_return written;
}

QCoro::Task<> InstallmentSettingPage::show(QWidget *context)
{
    // The context is only the fallback parent; with neither, nothing is created.
    QWidget *over = AppNavigator::global() ? AppNavigator::global() : context;
    if (!over)
        co_return;
    ZyDialogOptions options;
    options.title = translate(QStringLiteral("分期管理设置"));
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    co_await showZyDialog(over, new InstallmentSettingPage, options);
}
