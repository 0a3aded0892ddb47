/*
 * Shows the personalization and bill settings as a list and opens an editor beside it for some of
 * the rows. Profile values are not cached here: a change goes into the profile, and a listener on
 * it brings the labels and switches up to date through refreshValues. The receipt entrance is the
 * exception, kept in an observable of its own and in the key-value store. openMenu and closeEditor
 * create and remove the editor, and each then lets the home shell know whether one is open. A menu
 * key left pending on the shell opens its editor when the page is built or shown.
 */
#include "features/settings/bill_setting_page.h"

#include "app/data_center.h"
#include "common/translation_service.h"
#include "core/managers/kv_manager.h"
#include "features/home/home_shell_controller.h"
#include "features/settings/sidebar_pinned_entries_dialog.h"
#include "widgets/color_palette.h"
#include "widgets/color_palette_sheet.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/my_list_tile.h"
#include "widgets/page_kit/painted_pane.h"
#include "widgets/sheet/bill_card_style_sheet.h"
#include "widgets/sheet/dialpad_sheet.h"
#include "widgets/sheet/icon_style_sheet.h"
#include "widgets/sheet/setting_sheet_rows.h"
#include "widgets/sheet/type_choose_setting_sheet.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_switch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using namespace SettingSheetRows;

namespace {

// Both the palette size asked for and the number of parts the strip is divided into. At a width of
// 120 each part is 12 wide, 11 of it painted and 1 left as a gap.
constexpr int kPaletteStripColors = 10;

// The first colours of the chart palette in force, side by side.
class PaletteStrip : public QWidget
{
public:
    PaletteStrip() { setFixedSize(120, 20); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Read anew on each paint, so a palette change needs no more than an update() of the
        // strip.
        const QList<QColor> colors = ColorPalette::getPalette(kPaletteStripColors).colors;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        PageKit::clipToRounded(painter, QRectF(rect()), 4);
        const double step = double(width()) / kPaletteStripColors;
        // A palette with fewer colours than asked for leaves the right end of the strip unpainted
        // instead of reading past the list.
        for (int i = 0; i < kPaletteStripColors && i < colors.size(); ++i)
            painter.fillRect(QRectF(i * step, 0, step - 1, height()), colors[i]);
    }
};

// One row of the switch table. The pointer to member lets the same entry serve for reading the
// setting, writing it and refreshing the switch.
struct SwitchSpec
{
    // Names the row's object and finds its switch in switches_, so it has to differ from the other
    // keys, the receipt switch's included.
    QString key;
    QString title;
    QString subtitle;
    bool BillSetting::*field;
};

// The switches of "其他" that write the bill settings, titles translated.
QList<SwitchSpec> billSwitches()
{
    return {
        {QStringLiteral("twoDecimal"), translate(QStringLiteral("保留两位小数")),
         translate(QStringLiteral("例： 100显示为100.00")), &BillSetting::twoDeciaml},
        {QStringLiteral("billTime"), translate(QStringLiteral("记账时分")),
         translate(QStringLiteral("关闭后账单只显示日期")), &BillSetting::billTime},
        {QStringLiteral("newline"), translate(QStringLiteral("备注换行")),
         translate(QStringLiteral("开启后支持备注换行，但不支持输入法保存账单")), &BillSetting::newline},
        {QStringLiteral("historyRemark"), translate(QStringLiteral("历史备注")),
         translate(QStringLiteral("关闭后，输入备注时不会显示匹配的历史备注")), &BillSetting::historyRemark},
    };
}

// Kept apart from the table because this switch has no field in BillSetting; its value lives in
// receiptEntrance_.
const QString kReceiptSwitch = QStringLiteral("receiptEntrance");

} // namespace

BillSettingPage::BillSettingPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("billSettingPage"));
    shell_ = HomeShellController::find();
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(0);
    list_ = SettingSheetRows::scrollArea();
    // buildList has to run before the first refreshValues, which uses the labels and switches it
    // creates without checking them.
    list_->setWidget(buildList());
    row_->addWidget(list_, 1);

    // A missing entry counts as off. The switch was already built from the observable's earlier
    // value, and the refreshValues call below corrects it.
    receiptEntrance_.set(KVManager::instance().read<bool>(QString::fromLatin1(kReceiptEntranceKey)).value_or(false));
    DataCenter::instance().profile().listen(this, [this](const ProfileBean &) { refreshValues(); });
    receiptEntrance_.listen(this, [this](bool) { refreshValues(); });
    refreshValues();
    takePendingMenuKey();
    syncShellEditorFlag();
}

BillSettingPage::~BillSettingPage()
{
    // The panel gives the list its usual share again once the page is gone.
    if (shell_) {
        // Deferred until this page is gone, so the lambda holds only a guarded pointer to the
        // shell and nothing of the page. With the shell as the timer's context, the call is also
        // dropped if the shell goes first.
        QPointer<HomeShellController> guard = shell_;
        QTimer::singleShot(0, shell_.data(), [guard] {
            if (guard)
                guard->personalizationEditorOpen.set(false);
        });
    }
}

// Creates the whole list once and returns it without a parent; the scroll area takes ownership in
// setWidget. The value labels start empty and get their texts from refreshValues, so a new row
// that shows a value needs a line there too.
QWidget *BillSettingPage::buildList()
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("billSettingList"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 4, 0, 12);
    column->setSpacing(0);

    QList<QWidget *> theme;
    for (const PersonalizationMenu menu : {PersonalizationMenu::color, PersonalizationMenu::font,
                                           PersonalizationMenu::appearance, PersonalizationMenu::audio,
                                           PersonalizationMenu::language}) {
        MyListTileOptions options;
        options.title = personalizationMenuTitle(menu);
        options.showArrow = true;
        options.margin = QMargins();
        options.onTap = [this, menu] { openMenu(menu); };
        auto *tile = new MyListTile(options);
        tile->setObjectName(QStringLiteral("settingRow_") + personalizationMenuKey(menu));
        tile->setAccessibleName(options.title);
        // Kept so that openMenu can mark the row whose editor is open and closeEditor can clear
        // the mark.
        menuRows_.insert(menu, tile);
        theme.append(tile);
    }
    iconStyleText_ = trailingText({});
    theme.append(valueRow(translate(QStringLiteral("图标样式")), {}, iconStyleText_,
                          [this] { IconStyleSheet::show(this); }, QStringLiteral("settingRow_iconStyle")));
    typeChooseText_ = trailingText({});
    theme.append(valueRow(translate(QStringLiteral("分类选择")), {}, typeChooseText_,
                          [this] { TypeChooseSettingSheet::show(this); }, QStringLiteral("settingRow_typeChoose")));
    theme.append(valueRow(translate(QStringLiteral("数字键盘")), {}, nullptr, [this] { DialpadSheet::show(this); },
                          QStringLiteral("settingRow_dialpad")));
    billStyleText_ = trailingText({});
    theme.append(valueRow(translate(QStringLiteral("账单列表样式")), translate(QStringLiteral("设置所有账单列表的显示样式")),
                          billStyleText_, [this] { BillCardStyleSheet::show(this); },
                          QStringLiteral("settingRow_billStyle")));
    paletteStrip_ = new PaletteStrip;
    theme.append(valueRow(translate(QStringLiteral("图表配色")), translate(QStringLiteral("设置饼图颜色风格")),
                          paletteStrip_,
                          [this] { ColorPaletteSheet::show(this, DataCenter::instance().profile().get().app_setting.palette); },
                          QStringLiteral("settingRow_palette")));
    theme.append(valueRow(translate(QStringLiteral("侧边栏菜单配置")), {}, nullptr,
                          [this] { SidebarPinnedEntriesDialog::show(this); }, QStringLiteral("settingRow_sidebar")));
    column->addWidget(sectionTitle(translate(QStringLiteral("个性化"))));
    column->addWidget(card(theme));

    QList<QWidget *> other;
    amountGroupText_ = trailingText({});
    other.append(valueRow(translate(QStringLiteral("金额分隔显示")),
                          translate(QStringLiteral("例：1000000显示为1,000,000或100,0000")), amountGroupText_,
                          [this] { chooseAmountGroupStyle(); }, QStringLiteral("settingRow_amountGroup")));
    const BillSetting &setting = DataCenter::instance().profile().get().bill_setting;
    for (const SwitchSpec &spec : billSwitches()) {
        ZyCupertinoSwitch *toggle = nullptr;
        // Copied out of the table entry because the switch's callback runs long after this loop
        // and its temporary list are gone.
        const auto field = spec.field;
        other.append(switchRow(
            spec.title, spec.subtitle, setting.*field,
            [this, field](bool on) { changeBillSetting([field, on](BillSetting &bill) { bill.*field = on; }); },
            QStringLiteral("settingRow_") + spec.key, &toggle));
        // switchRow hands back the switch inside the row through its last argument; refreshValues
        // needs it to follow changes made elsewhere.
        switches_.insert(spec.key, toggle);
    }
    ZyCupertinoSwitch *receipt = nullptr;
    other.append(switchRow(translate(QStringLiteral("首页小票入口")),
                           translate(QStringLiteral("关闭后，首页左下角不再显示小票入口")), receiptEntrance_.get(),
                           [this](bool on) { setReceiptEntrance(on); }, QStringLiteral("settingRow_receiptEntrance"),
                           &receipt));
    switches_.insert(kReceiptSwitch, receipt);
    column->addWidget(sectionTitle(translate(QStringLiteral("其他"))));
    column->addWidget(card(other));
    column->addStretch(1);
    return body;
}

// Joins the two names with a comma. Only the decoration's name is translated here; the style's
// name is used as iconStyleStoredName returns it.
QString BillSettingPage::iconStyleSummary(int decoration, IconStyle style)
{
    return translate(ProfileBean::iconDecorationName(decoration)) + QStringLiteral(", ") + iconStyleStoredName(style);
}

// Rereads everything from the profile and receiptEntrance_ instead of taking the changed value, so
// it may run at any time after buildList and as often as needed.
void BillSettingPage::refreshValues()
{
    const ProfileBean &profile = DataCenter::instance().profile().get();
    const BillSetting &setting = profile.bill_setting;
    iconStyleText_->setText(iconStyleSummary(profile.icon_decoration, profile.icon_style));
    // These settings are optional in the profile; without them the row shows the title of style 0.
    const int typeChooseStyle = profile.ext_setting.pcSetting ? profile.ext_setting.pcSetting->typeChooseStyle : 0;
    typeChooseText_->setText(titleAt(BillSetting::typeChooseStyleTitles(), typeChooseStyle));
    billStyleText_->setText(titleAt(BillSetting::billStyleTitles(), setting.billStyle));
    amountGroupText_->setText(translate(amountGroupStyleTitle(setting.amountGroupStyle)));
    paletteStrip_->update();
    // Looks up each switch by its key without a null check, so buildList must have registered one
    // for each entry of the table.
    for (const SwitchSpec &spec : billSwitches())
        switches_.value(spec.key)->setValue(setting.*spec.field);
    switches_.value(kReceiptSwitch)->setValue(receiptEntrance_.get());
}

void BillSettingPage::changeBillSetting(const std::function<void(BillSetting &)> &change)
{
    // The change is captured by reference, so it has to be applied before this method returns.
    changeProfile([&change](ProfileBean &profile) { change(profile.bill_setting); });
}

QCoro::Task<> BillSettingPage::chooseAmountGroupStyle()
{
    // The page may be destroyed while the sheet is open; the guard is tested before anything of
    // the page is used. A sheet closed without a choice ends here as well.
    QPointer<BillSettingPage> self(this);
    const auto item = [](const QString &title, const QString &tip, AmountGroupStyle style) {
        return QVariantMap {
            {QStringLiteral("title"), title}, {QStringLiteral("tip"), tip}, {QStringLiteral("value"), int(style)}};
    };
    QCoro::Task<std::optional<QVariant>> choosing
        = showActionSheetDialog(this, translate(QStringLiteral("金额分隔显示")),
                                {item(translate(QStringLiteral("不显示")), translate(QStringLiteral("例：1000000")),
                                      AmountGroupStyle::none),
                                 item(translate(QStringLiteral("千分位")), translate(QStringLiteral("例：1,000,000")),
                                      AmountGroupStyle::thousand),
                                 item(translate(QStringLiteral("万分位")), translate(QStringLiteral("例：100,0000")),
                                      AmountGroupStyle::tenThousand)});
    const std::optional<QVariant> chosen = co_await choosing;
    if (!self || !chosen)
        co_return;
    bool isNumber = false;
    const int index = chosen->toInt(&isNumber);
    // The choice comes back as a plain variant, so it is turned into the enum only if it is a
    // number from 0 up to the last style. Styles added after tenThousand would be refused until
    // this limit moves with them.
    if (!isNumber || index < 0 || index > int(AmountGroupStyle::tenThousand))
        co_return;
    const auto style = AmountGroupStyle(index);
    // Picking the style already in force writes nothing to the profile.
    if (style == DataCenter::instance().profile().get().bill_setting.amountGroupStyle)
        co_return;
    changeBillSetting([style](BillSetting &setting) { setting.amountGroupStyle = style; });
}

void BillSettingPage::setReceiptEntrance(bool on)
{
    // Set before the write starts, so the switch follows at once through the listener and does not
    // wait for the store.
    receiptEntrance_.set(on);
    // Stored as the integer the home page reads; a failed write is logged
    // by the key-value manager and the switch keeps its place.
    QCoro::Task<bool> writing = KVManager::instance().write(QString::fromLatin1(kReceiptEntranceKey), on ? 1 : 0);
    // The result is not awaited. A QCoro task starts as soon as it is created, and dropping the
    // handle does not stop the write.
    Q_UNUSED(writing);
}

void BillSettingPage::openMenu(PersonalizationMenu menu)
{
    // Set before the editor is made, so a new one starts on the right menu. While an editor is
    // open, another tap only changes this value and the same editor is kept.
    menu_.set(menu);
    for (auto it = menuRows_.begin(); it != menuRows_.end(); ++it)
        it.value()->setSelected(it.key() == menu);
    if (!editor_) {
        editor_ = new PersonalizationMorePage(std::nullopt, menu_, [this] { closeEditor(); }, this);
        editor_->setObjectName(QStringLiteral("billSettingEditor"));
        row_->addWidget(editor_, 1);
    }
    syncShellEditorFlag();
}

void BillSettingPage::closeEditor()
{
    // Does nothing without an open editor, so a repeated close is harmless.
    if (!editor_)
        return;
    for (MyListTile *tile : std::as_const(menuRows_))
        tile->setSelected(false);
    // This runs from the editor's own close callback, so the editor is hidden at once but deleted
    // only when control is back in the event loop. Clearing editor_ right away lets the next
    // openMenu build a new one and makes the flag read false.
    editor_->hide();
    row_->removeWidget(editor_);
    editor_->deleteLater();
    editor_ = nullptr;
    syncShellEditorFlag();
}

void BillSettingPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The constructor looks for a key only once; one set while the page exists but is hidden is
    // picked up here.
    takePendingMenuKey();
}

void BillSettingPage::takePendingMenuKey()
{
    HomeShellController *shell = HomeShellController::find();
    if (!shell)
        return;
    const std::optional<PersonalizationMenu> menu = personalizationMenuFromKey(shell->pendingPersonalizationMenuKey.get());
    // A key that names no menu stays for whoever understands it.
    if (!menu)
        return;
    // Cleared before opening, so the request is served once. When the constructor has already
    // taken the key, the later show event finds nothing and leaves the user's choice alone.
    shell->pendingPersonalizationMenuKey.set(std::nullopt);
    openMenu(*menu);
}

void BillSettingPage::syncShellEditorFlag()
{
    if (!HomeShellController::find())
        return;
    // Never while the panel lays itself out: the flag changes its shares.
    QTimer::singleShot(0, this, [this] {
        // Everything is read when the timer fires, not when it was set: an open followed at once
        // by a close gives two calls that both write false. A hidden page writes nothing, and a
        // destroyed one cancels the call, leaving the reset to the destructor.
        HomeShellController *shell = HomeShellController::find();
        if (shell && isVisible())
            shell->personalizationEditorOpen.set(editor_ != nullptr);
    });
}
