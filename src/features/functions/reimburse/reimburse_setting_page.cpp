/*
 * Builds the settings page for reimbursements: a card of two entries to other pages, and a card of
 * four switches backed by the key-value table. The static getters supply the value for an absent
 * key, and the page reads its switches through these same getters, so both agree. Changes go
 * through writeSwitch(), which stores them asynchronously under the key the getter reads.
 */
#include "features/functions/reimburse/reimburse_setting_page.h"

#include "common/translation_service.h"
#include "core/managers/cash_manager.h"
#include "core/managers/kv_manager.h"
#include "features/functions/reimburse/reimburse_group_manager_page.h"
#include "features/functions/reimburse/reimburse_manager_page.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/my_list_tile.h"
#include "widgets/sheet/setting_sheet_rows.h"
#include "widgets/zy_card.h"

#include <QCoro/QCoroTask>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// `absent` is returned only when the key has no value; a stored false stays false.
bool readSwitch(const char *key, bool absent)
{
    return KVManager::instance().read<bool>(QString::fromUtf8(key)).value_or(absent);
}

// The lambda captures nothing and takes all it needs as parameters: the closure is gone once this
// statement ends, while parameters live on in the coroutine's frame across the co_await. Nobody
// waits for the task, so `after` is the one way to act on a finished write; it may be empty.
void writeSwitch(const char *key, bool value, std::function<void()> after)
{
    [](QString name, bool stored, std::function<void()> then) -> QCoro::Task<> {
        co_await KVManager::instance().write(name, stored);
        if (then)
            then();
    }(QString::fromUtf8(key), value, std::move(after));
}

} // namespace

bool ReimurseSettingPage::reckonOut()
{
    return readSwitch("kv_baoxiao_reckon_out", true);
}

bool ReimurseSettingPage::showOnAssets()
{
    return readSwitch("kv_remirsure_show", true);
}

// The account engine counts pending reimbursements in the assets while the
// key is absent, so the switch shows on then too.
bool ReimurseSettingPage::reckonToCash()
{
    return readSwitch("kv_unbaoxiao_reckon_to_cash", true);
}

// The one switch that is off while its key is absent; the other three start on.
bool ReimurseSettingPage::keepUnReimbursed()
{
    return readSwitch("kv_unallbaoxiao_in_unbaoxiao", false);
}

ReimurseSettingPage::ReimurseSettingPage(QWidget *parent)
    : QWidget(parent)
{
    using namespace SettingSheetRows;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    // Turns a page opener into a tap handler. The opener is copied into the handler, since the
    // handler runs long after this constructor has returned.
    auto openLater = [this](std::function<QCoro::Task<>(QWidget *)> open) {
        return [this, open] { open(this); };
    };
    layout->addWidget(card({
        valueRow(translate(QStringLiteral("报销项目管理")), QString(), nullptr,
                 openLater([](QWidget *context) { return ReimburseGroupManagerPage::show(context); }),
                 QStringLiteral("reimburseGroupManagerEntry")),
        valueRow(translate(QStringLiteral("已归档报销")), QString(), nullptr, [this] {
            ZyDialogOptions options;
            options.showHeader = false;
            // The 0 lists the archived items of all books. The dialog's result is not used, so the
            // task is dropped without waiting.
            QCoro::Task<std::optional<QVariant>> shown = showZyDialog(this, new ArchivedReimburseManagerPage(0), options);
            Q_UNUSED(shown);
        }, QStringLiteral("reimburseArchivedEntry")),
    }));
    // Each row gets its state once, while the page is built, and from then on reports only the
    // user's changes.
    QList<QWidget *> rows {
        switchRow(translate(QStringLiteral("默认不计入收支")), translate(QStringLiteral("记报销账单时默认勾选不计入收支属性")),
                  reckonOut(), [](bool on) { writeSwitch("kv_baoxiao_reckon_out", on, nullptr); },
                  QStringLiteral("reimburseReckonOut")),
        switchRow(translate(QStringLiteral("资产页面显示")), translate(QStringLiteral("资产页面是否显示报销版块")),
                  showOnAssets(), [](bool on) { writeSwitch("kv_remirsure_show", on, nullptr); },
                  QStringLiteral("reimburseShowOnAssets")),
        switchRow(translate(QStringLiteral("计入总资产")), translate(QStringLiteral("未报销的金额是否计入总资产")),
                  reckonToCash(), [](bool on) { writeSwitch("kv_unbaoxiao_reckon_to_cash", on, nullptr); },
                  QStringLiteral("reimburseReckonToCash")),
        switchRow(translate(QStringLiteral("多次报销")),
                  translate(QStringLiteral("未全部报销的账单会在未报销列表中显示，且余数计入未报销")), keepUnReimbursed(),
                  [](bool on) {
                      // This switch changes which bills count as pending, so CashManager loads
                      // again, and only after the write, or it could still read the old value.
                      writeSwitch("kv_unallbaoxiao_in_unbaoxiao", on, [] { CashManager::instance().debounceLoad(); });
                  },
                  QStringLiteral("reimburseKeepUnReimbursed")),
    };
    layout->addWidget(card(rows));
    layout->addStretch(1);
}
