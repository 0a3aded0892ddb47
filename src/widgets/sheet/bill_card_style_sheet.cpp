/*
 * Builds a sheet that edits a working copy of the bill list's options, previews it on demo bills
 * and stores it only on saving. A row's callback changes editing_ and then calls refresh, which
 * carries the copy into the rows and the preview. The demo bills are made once in the constructor,
 * so a changed option restyles the same bills. The pickers and onSave are coroutines; the sheet
 * can be destroyed while they wait, so they hold a QPointer to it and test that before touching it
 * again.
 */
#include "widgets/sheet/bill_card_style_sheet.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/profile_sync.h"
#include "app/zy_context_extensions.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/beans/demo_remarks.h"
#include "core/beans/profile/bill_setting.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/kv_manager.h"
#include "widgets/bill_card/bill_list_model.h"
#include "widgets/bill_card/bill_list_view.h"
#include "widgets/bill_card/normal_bill_card.h"
#include "widgets/dialogs/number_dialog.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/divider_line.h"
#include "widgets/my_list_tile.h"
#include "widgets/place_theme.h"
#include "widgets/sheet/setting_sheet_rows.h"
#include "widgets/zy_bottom_actions.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_switch.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_icon_view.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <random>

namespace {

constexpr int kDemoCount = 10;

// Uniform draws of one demo bill, in the order the bill takes them.
class DemoDraws
{
public:
    // The same seed gives the same row of draws, so a demo bill keeps its look from one opening to
    // the next. Each call uses up draws, so adding, removing or moving one changes what the later
    // fields of that bill receive.
    explicit DemoDraws(int seed)
        : engine_(std::uint32_t(seed))
    {
    }
    // From 0 up to, but not including, 1.
    double real() { return std::uniform_real_distribution<double>(0, 1)(engine_); }
    // Both ends are included: below(4) gives 0 to 3. The count must be at least 1.
    int below(int count) { return std::uniform_int_distribution<int>(0, count - 1)(engine_); }
    bool coin() { return below(2) == 1; }

private:
    std::mt19937 engine_;
};

CashBean demoCash(const QString &name, qint64 cid)
{
    CashBean cash;
    cash.cid = cid;
    cash.name = name;
    cash.isCredit = false;
    cash.amount = 0;
    return cash;
}

TagBean demoTag(const QString &name, const QColor &color)
{
    TagBean tag(name);
    tag.type = 1;
    tag.color = color;
    return tag;
}

} // namespace

BillCardStyleSheet::BillCardStyleSheet(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("billCardStyleSheet"));
    // The copy and the demos come first, because the switch rows take their starting values from
    // the copy and refresh at the end needs both.
    editing_ = stored();
    demos_ = createDemos(BillTypeManager::instance().types(), QDateTime::currentDateTime());

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *scroll = SettingSheetRows::scrollArea();
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(4, 0, 4, 8);
    column->setSpacing(4);
    // Both trailing texts start empty; refresh fills them in.
    styleText_ = SettingSheetRows::trailingText({});
    iconSizeText_ = SettingSheetRows::trailingText({});
    // Each switch row hands its switch back through its last argument, so that refresh can set it
    // later.
    column->addWidget(SettingSheetRows::card({
        SettingSheetRows::valueRow(translate(QStringLiteral("列表样式")), {}, styleText_, [this] { chooseStyle(); },
                                   QStringLiteral("billStyleRow")),
        SettingSheetRows::switchRow(translate(QStringLiteral("分类全称")),
                                    translate(QStringLiteral("关闭后，只显示二级分类名")), editing_.showFullTypename,
                                    [this](bool on) { setShowFullTypename(on); }, QStringLiteral("fullTypenameRow"),
                                    &fullName_),
        SettingSheetRows::valueRow(translate(QStringLiteral("分类图标")), {}, iconSizeText_,
                                   [this] { chooseIconSize(); }, QStringLiteral("iconSizeRow")),
        SettingSheetRows::switchRow(translate(QStringLiteral("显示星期")),
                                    translate(QStringLiteral("副标题中是否显示星期信息")), editing_.billWeek,
                                    [this](bool on) { setBillWeek(on); }, QStringLiteral("billWeekRow"), &week_),
        SettingSheetRows::switchRow(translate(QStringLiteral("显示账户图标")), {}, editing_.showCashIcon,
                                    [this](bool on) { setShowCashIcon(on); }, QStringLiteral("cashIconRow"),
                                    &cashIcon_),
    }));
    column->addWidget(SettingSheetRows::sectionTitle(translate(QStringLiteral("预览"))));
    preview_ = new BillListView;
    preview_->setObjectName(QStringLiteral("billCardStylePreview"));
    preview_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The preview does not scroll by itself: refresh makes it as tall as its rows, and the scroll
    // area around the whole body does the moving.
    preview_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    preview_->setFrameShape(QFrame::NoFrame);
    // The demo rows open nothing.
    preview_->setAttribute(Qt::WA_TransparentForMouseEvents);
    preview_->setFocusPolicy(Qt::NoFocus);
    // With a transparent base the card behind the preview shows through.
    QPalette palette = preview_->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    preview_->setPalette(palette);
    ZyCardOptions look;
    look.margin = QMargins(8, 0, 8, 4);
    look.shadow = !standardThemeAt(this).dark;
    column->addWidget(new ZyCard(preview_, look));
    // Takes up the spare height, so that the rows stay at the top of a tall sheet.
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    auto *actions = new ZyBottomActions(translate(QStringLiteral("保存设置")), [this] { onSave(); });
    actions->setObjectName(QStringLiteral("billCardStyleSave"));
    outer->addWidget(actions);
    // Has to be last, since it writes to the texts, the switches and the preview made above.
    refresh();
}

// Gives both the starting values and the comparison in onSave. The values are filled in by
// position, so their order must match the members of Options.
BillCardStyleSheet::Options BillCardStyleSheet::stored() const
{
    const BillSetting &setting = DataCenter::instance().profile().get().bill_setting;
    return {setting.billStyle, setting.showFullTypename, setting.iconSize, setting.billWeek,
            KVManager::instance().billCardShowCashIcon().get()};
}

void BillCardStyleSheet::refresh()
{
    styleText_->setText(SettingSheetRows::titleAt(BillSetting::billStyleTitles(), editing_.style));
    iconSizeText_->setText(QString::number(editing_.iconSize));
    fullName_->setValue(editing_.showFullTypename);
    week_->setValue(editing_.billWeek);
    cashIcon_->setValue(editing_.showCashIcon);
    NormalBillCardOptions options;
    options.group = GroupUnit::month;
    options.totalEnable = false;
    options.style = editing_.style;
    options.showCashIcon = editing_.showCashIcon;
    options.showTypeFullname = editing_.showFullTypename;
    options.showWeek = editing_.billWeek;
    options.iconSize = editing_.iconSize;
    preview_->billModel()->setRowOptions(options);
    preview_->billModel()->setBills(demos_);
    // Measured only after the options and the bills are in the model, because the row heights come
    // from them.
    int height = 0;
    for (int row = 0; row < demos_.size(); ++row)
        height += preview_->sizeHintForRow(row);
    // The floor of 50 keeps the preview from collapsing if the rows report little or no height.
    preview_->setFixedHeight(std::max(height, 50));
}

// Like the other setters, this changes the working copy alone; closing the sheet without saving
// drops the change.
void BillCardStyleSheet::setStyle(int style)
{
    editing_.style = style;
    refresh();
}

void BillCardStyleSheet::setShowFullTypename(bool on)
{
    editing_.showFullTypename = on;
    refresh();
}

void BillCardStyleSheet::setBillWeek(bool on)
{
    editing_.billWeek = on;
    refresh();
}

void BillCardStyleSheet::setShowCashIcon(bool on)
{
    editing_.showCashIcon = on;
    refresh();
}

std::optional<int> BillCardStyleSheet::iconSizeFrom(double value)
{
    // Written as a negated range test so that NaN, for which each comparison is false, is refused
    // as well. Both 14 and 48 pass, while 13.9 and 48.5 do not.
    if (!(value >= 14 && value <= 48))
        return std::nullopt;
    // The fraction is cut off, not rounded: 20.7 gives 20.
    return int(value);
}

QCoro::Task<> BillCardStyleSheet::chooseStyle()
{
    // Taken before the wait, because afterwards `this` may point to a sheet that is gone.
    QPointer<BillCardStyleSheet> self(this);
    QCoro::Task<std::optional<int>> picking = showStylePicker(this, editing_.style);
    const std::optional<int> style = co_await picking;
    // A picker closed without a choice gives no value and leaves the style as it was.
    if (self && style)
        self->setStyle(*style);
}

QCoro::Task<> BillCardStyleSheet::chooseIconSize()
{
    QPointer<BillCardStyleSheet> self(this);
    NumberDialogRequest request;
    request.title = translate(QStringLiteral("分类图标大小"));
    request.placeholder = translate(QStringLiteral("数值范围（14～48）"));
    request.def = editing_.iconSize;
    QCoro::Task<std::optional<double>> asking = showNumberDialog(request);
    const std::optional<double> value = co_await asking;
    // Covers both a sheet that vanished during the wait and a dialog left without a number.
    if (!self || !value)
        co_return;
    const std::optional<int> size = iconSizeFrom(*value);
    // A number out of range changes nothing; the message repeats the range that the dialog showed
    // as its placeholder.
    if (!size) {
        showToast(translate(QStringLiteral("数值范围（14～48）")));
        co_return;
    }
    editing_.iconSize = *size;
    refresh();
}

QCoro::Task<> BillCardStyleSheet::onSave()
{
    QPointer<BillCardStyleSheet> self(this);
    // With nothing changed there is nothing to write or to sync, and the sheet just closes.
    if (editing_ == stored()) {
        closeZyDialog(this);
        co_return;
    }
    // This copy belongs to the coroutine, so it does not depend on the sheet staying alive.
    const Options chosen = editing_;
    DataCenter &center = DataCenter::instance();
    // A copy of the whole profile is changed and put back, so the fields not set here keep their
    // values.
    ProfileBean profile = center.profile().get();
    profile.bill_setting.billStyle = chosen.style;
    profile.bill_setting.showFullTypename = chosen.showFullTypename;
    profile.bill_setting.iconSize = chosen.iconSize;
    profile.bill_setting.billWeek = chosen.billWeek;
    center.profile().replace(profile);
    // The account icon switch is not part of the profile; it goes to the key-value store under its
    // own key, and the sheet stays open until that write has ended.
    QCoro::Task<bool> writing
        = KVManager::instance().write(QString::fromLatin1(KVManager::kBillCardShowCashIconKey), chosen.showCashIcon);
    co_await writing;
    // Not waited for: a refusal shows the server's message, the values stay.
    QCoro::Task<bool> syncing = center.profileSync().syncProfile();
    // A QCoro task starts at once and runs on after its object is gone, so letting it go here does
    // not cancel the sync.
    Q_UNUSED(syncing);
    if (self)
        closeZyDialog(self);
}

// Each bill has its own generator, seeded with its index, so the draws for one bill do not disturb
// the next. The times follow `now` and the categories follow `types`; the pictures are shared out
// across all the bills.
QList<BillBean> BillCardStyleSheet::createDemos(const QList<BillTypeBean> &types, const QDateTime &now)
{
    const QStringList pictures {QStringLiteral("assets/images/weekend.jpg"), QStringLiteral("assets/images/chunjie.jpg"),
                                QStringLiteral("assets/images/newyear.jpg")};
    const QList<CashBean> accounts {demoCash(translate(QStringLiteral("中国银行")), -101),
                                    demoCash(translate(QStringLiteral("工商银行")), -102),
                                    demoCash(translate(QStringLiteral("支付宝")), -103)};
    const QList<TagBean> tags {demoTag(translate(QStringLiteral("天猫")), QColor(0x9C, 0x27, 0xB0)),
                               demoTag(translate(QStringLiteral("剁手")), QColor(0xFF, 0x98, 0x00)),
                               demoTag(translate(QStringLiteral("拼多多")), QColor(0xFF, 0x52, 0x52))};
    const QStringList remarks = kDemoRemarks();
    // Counts across all the bills, so a picture is used at most once and at most three bills carry
    // one.
    int picturesTaken = 0;
    QList<BillBean> demos;
    for (int i = 0; i < kDemoCount; ++i) {
        DemoDraws draw(i);
        BillBean bill;
        bill.rid = -(i + 1);
        // Without any types the id 3 is used and no draw is made; a type that has no id falls back
        // to 3 as well.
        bill.tid = types.isEmpty() ? 3 : types[draw.below(int(types.size()))].tid.value_or(3);
        bill.amount = draw.real() * 1000;
        const int hours = draw.below(12);
        const int minutes = draw.below(60);
        // Times lie from `now` to 11 hours 59 minutes after it: 2 hours and 30 minutes add 7200 +
        // 1800 = 9000 seconds.
        bill.billTime = now.addSecs(qint64(hours) * 3600 + qint64(minutes) * 60);
        bill.income = draw.coin() ? 1 : 2;
        // The coin is tossed first, even when the pictures have run out, so the draws that follow
        // stay the same either way.
        if (draw.coin() && picturesTaken < pictures.size())
            bill.photos = pictures[picturesTaken++];
        else
            bill.photos = QString();
        const int remark = draw.below(12);
        // The draw covers twelve places whatever the length of the list. With 8 remarks, draws 8
        // to 11 leave the remark empty.
        bill.remark = remark < remarks.size() ? translate(remarks[remark]) : QString();
        // True for about one bill in four.
        bill.canReimbursement = draw.below(4) == 0;
        if (*bill.canReimbursement) {
            BillBean refund;
            // A share of the bill's own amount, drawn from 0 up to 1: a draw of 0.25 on a bill of
            // 400 refunds 100.
            refund.amount = draw.real() * *bill.amount;
            refund.extend2 = QStringLiteral("1");
            bill.refundBills.append(refund);
        }
        const int account = draw.below(4);
        // Draws 0 to 2 pick an account; a 3 leaves the bill without one.
        if (account < accounts.size()) {
            bill.cash = std::make_shared<const CashBean>(accounts[account]);
            bill.cid = accounts[account].cid;
        }
        if (draw.coin())
            bill.tagList = tags.mid(0, draw.below(2) + 1);
        demos.append(bill);
    }
    // Newest first. Bills with equal times keep the order they were made in, and reading billTime
    // is sound because the loop sets it on each bill.
    std::stable_sort(demos.begin(), demos.end(),
                     [](const BillBean &a, const BillBean &b) { return *a.billTime > *b.billTime; });
    return demos;
}

// Gives the index of the tapped style, or nothing when the dialog ends without a choice. The index
// is a position in billStyleTitles, so the order of that list decides what a stored style number
// means.
QCoro::Task<std::optional<int>> BillCardStyleSheet::showStylePicker(QWidget *context, int current)
{
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("billStylePicker"));
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(8, 0, 8, 8);
    column->setSpacing(0);
    const QStringList &titles = BillSetting::billStyleTitles();
    for (int index = 0; index < titles.size(); ++index) {
        if (index > 0)
            column->addWidget(new DividerLine);
        // Stays null except on the row of the current style, so only that row shows a tick.
        QWidget *tick = nullptr;
        if (index == current)
            tick = new ZyIconView(AppIcon::check, 20, ZyContextExtensions::tintColor);
        // The tap handler holds a guarded pointer to the list, so a tap that arrives after the
        // list is gone does nothing.
        QPointer<QWidget> key = list;
        auto *row = SettingSheetRows::valueRow(translate(titles[index]), {}, tick,
                                               [key, index] {
                                                   if (key)
                                                       closeZyDialog(key, index);
                                               },
                                               QStringLiteral("billStyle_%1").arg(index));
        column->addWidget(row);
    }
    ZyDialogOptions options;
    options.title = translate(QStringLiteral("列表样式"));
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    options.backgroundColor = standardThemeAt(context).card;
    QCoro::Task<std::optional<QVariant>> dialog = showZyDialog(context, list, options);
    const std::optional<QVariant> result = co_await dialog;
    // Only an int counts as a choice. Calling toInt on some other value could give 0, which would
    // pass for the first style.
    if (!result || result->typeId() != QMetaType::Int)
        co_return std::nullopt;
    co_return result->toInt();
}

// The sheet saves and closes itself, so the dialog's result is not used; the task ends when the
// dialog does.
QCoro::Task<> BillCardStyleSheet::show(QWidget *context)
{
    auto *sheet = new BillCardStyleSheet;
    QPointer<BillCardStyleSheet> key = sheet;
    // Does the same as the save button at the bottom of the sheet. It sits among the dialog's
    // actions, outside the sheet, so it checks that the sheet still exists before it saves.
    auto *confirm = new ZyIconButton(AppIcon::done, [key] {
        if (key)
            key->onSave();
    });
    confirm->setObjectName(QStringLiteral("billCardStyleConfirm"));
    confirm->setAccessibleName(translate(QStringLiteral("保存设置")));
    ZyDialogOptions options;
    options.title = translate(QStringLiteral("账单列表样式"));
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    options.actions.append(confirm);
    options.backgroundColor = standardThemeAt(context).card;
    QCoro::Task<std::optional<QVariant>> dialog = showZyDialog(context, sheet, options);
    co_await dialog;
}
