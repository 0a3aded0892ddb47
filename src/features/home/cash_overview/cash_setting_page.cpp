/*
 * Builds the settings page and carries each change to its store and back into the widgets. Block
 * switches and backgrounds are read into members once, at construction; later edits update the
 * member, write the key-value table and rebuild the block rows from the members. The page
 * background lives in the profile instead, so its edit sets the profile, refreshes the preview and
 * then syncs. The preview also follows the account statistics and the counting switches. Callbacks
 * and coroutines hold the page through a QPointer, since it can be closed while an editor or a
 * sync is still pending.
 */
#include "features/home/cash_overview/cash_setting_page.h"
#include "widgets/theme_follow.h"

#include "app/data_center.h"
#include "app/profile_sync.h"
#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/managers/cash_manager.h"
#include "core/managers/kv_manager.h"
#include "features/home/cash_overview/cash_net_asset_card.h"
#include "widgets/corner_radii.h"
#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/dialogs/background_config_dialog.h"
#include "widgets/divider_line.h"
#include "widgets/image_source_view.h"
#include "widgets/my_list_tile.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/zy_cupertino_switch.h"
#include "widgets/zy_icon_button.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr double kSettingPageRadius = 10;

CashSettingPage::BackgroundEditor &settingBackgroundEditor()
{
    // One editor for all pages, created on first use. An empty function means the standard dialog,
    // as openSettingEditor() tests.
    static CashSettingPage::BackgroundEditor editor;
    return editor;
}

struct CashBlockSetting
{
    CashQuickBlock block;
    const char *title;
    const char *tag;
};

// The order here is the order of the rows on the page. The titles are untranslated keys, passed
// through translate() when the rows are built.
const QList<CashBlockSetting> kCashBlockSettings {
    {CashQuickBlock::loan, "显示借款版块", BackgroundUploadConfig::kLoanTag},
    {CashQuickBlock::reimburse, "显示报销版块", BackgroundUploadConfig::kReimburseTag},
    {CashQuickBlock::gold, "显示黄金版块", BackgroundUploadConfig::kGoldTag},
    {CashQuickBlock::fixedDeposit, "显示定期存款版块", BackgroundUploadConfig::kFixedDepositTag},
};

const CashBlockSetting &cashBlockSettingOf(CashQuickBlock block)
{
    for (const CashBlockSetting &setting : kCashBlockSettings) {
        if (setting.block == block)
            return setting;
    }
    // Reached only by a block that the table lacks; a block added to the enum needs an entry
    // above, or it would upload under the loan tag.
    return kCashBlockSettings.first();
}

// A 30 × 30 thumbnail of the picture, when the setting has a safe one.
QWidget *settingThumbnailOf(const std::optional<BackgroundConfig> &config)
{
    // Both a missing setting and a setting without a usable picture end in a null result, so
    // callers must expect no widget. The view has no parent yet; the layout or tile it is put into
    // takes it.
    const std::optional<ImageSource> source = config ? backgroundPictureSource(config->bg) : std::nullopt;
    if (!source)
        return nullptr;
    auto *view = new ImageSourceView(*source, 30);
    view->setObjectName(QStringLiteral("CashSettingThumbnail"));
    // A click on the thumbnail falls through to the row, which opens the editor.
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    return view;
}

QCoro::Task<std::optional<BackgroundConfig>> openSettingEditor(QWidget *context, BackgroundConfig current,
                                                               BackgroundUploadConfig upload, double aspectRatio)
{
    if (const CashSettingPage::BackgroundEditor &editor = settingBackgroundEditor())
        co_return co_await editor(context, std::move(current), std::move(upload), aspectRatio);
    co_return co_await showBackgroundConfigDialog(context, std::move(current), std::move(upload), aspectRatio);
}

} // namespace

void CashSettingPage::setBackgroundEditor(BackgroundEditor editor)
{
    settingBackgroundEditor() = std::move(editor);
}

BackgroundUploadConfig CashSettingPage::uploadConfig(const QString &tag)
{
    // Page and block pictures share these limits and differ only in the tag.
    BackgroundUploadConfig config;
    config.width = 400;
    config.height = 200;
    config.maxLength = 50000;
    config.tag = tag;
    return config;
}

CashSettingPage::CashSettingPage(int, bool isDialog, std::function<void()> onBack, QWidget *parent)
    : QWidget(parent)
    , isDialog_(isDialog)
    , onBack_(std::move(onBack))
    , previewTextColor_(DataCenter::instance().cashColor())
{
    setObjectName(QStringLiteral("CashSettingPage"));
    // Both members must be filled before rebuildBlocks() runs at the end of the constructor,
    // because the rows are drawn from them and not from the database.
    switches_ = CashBlockSwitches::stored();
    for (const CashQuickBlock block : CashOverviewModel::allBlocks())
        backgrounds_.insert(int(block), CashOverviewModel::storedBlockBackground(block));

    QPointer<CashSettingPage> self(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *back = new ZyBackButton([self] {
        if (self && self->onBack_)
            self->onBack_();
    });
    back->setObjectName(QStringLiteral("CashSettingBack"));
    CustomCupertinoPageBarOptions bar;
    bar.title = translate(QStringLiteral("资产页面设置"));
    bar.leading = back;
    bar.height = 56;
    bar.backgroundColor = QColor(Qt::transparent);
    outer->addWidget(new CustomCupertinoPageBar(bar));

    // In a dialog the content keeps 8 px from the sides; as a plain page it uses the full width.
    const int side = isDialog_ ? 8 : 0;
    QVBoxLayout *column = nullptr;
    auto *scroll = PageKit::scrollingColumn(column, QMargins(side, 4, side, 16), 8);

    column->addWidget(PageKit::text(
        translate(QStringLiteral("预览")),
        PageKit::TextLook {
            .size = 12, .weight = QFont::Bold, .color = ZyContextExtensions::color54, .colorBySheet = true}));
    CashNetAssetCard::Options preview;
    preview.withTip = false;
    preview.withHelp = false;
    preview.maxHeight = 150;
    // The toggle changes only the page's own flag, which starts as shown and is not stored, so
    // trying it here leaves the saved amount setting alone.
    preview.onToggleAmount = [self] {
        if (self)
            self->setPreviewShowAmount(!self->previewShowAmount_);
    };
    preview_ = new CashNetAssetCard(preview);
    preview_->setObjectName(QStringLiteral("CashSettingPreview"));
    column->addWidget(preview_);

    MyListTileOptions background;
    background.title = translate(QStringLiteral("背景设置"));
    background.subtitle = translate(QStringLiteral("可同时设置背景图与文字样式"));
    background.showArrow = true;
    // The holder stays in the tile for good and only its content is swapped, so a new thumbnail
    // needs no new tile.
    pageThumbnailHolder_ = new QWidget;
    auto *holder = new QHBoxLayout(pageThumbnailHolder_);
    holder->setContentsMargins(0, 0, 0, 0);
    holder->addStretch(1);
    background.trailing = pageThumbnailHolder_;
    background.onTap = [self] {
        if (self)
            self->editPageBackground();
    };
    auto *backgroundTile = new MyListTile(background);
    backgroundTile->setObjectName(QStringLiteral("CashSettingPageBackground"));
    pageBackgroundRow_ = backgroundTile;
    column->addWidget(backgroundTile);

    blocksBox_ = new QWidget;
    blocksLayout_ = new QVBoxLayout(blocksBox_);
    blocksLayout_->setContentsMargins(0, 0, 0, 0);
    blocksLayout_->setSpacing(8);
    column->addWidget(blocksBox_);
    column->addStretch(1);
    outer->addWidget(scroll, 1);

    // The figures depend on the statistics and on the four counting switches, so a change in
    // either leads to refreshPreview(). The listeners ignore the value they are given, as the
    // refresh reads everything afresh.
    CashManager::instance().statistics().listen(this, [self](const auto &) {
        if (self)
            self->refreshPreview();
    });
    for (auto *observable :
         {&CashManager::instance().loanReckon(), &CashManager::instance().goldStat(),
          &CashManager::instance().fixedDepositReckon(), &CashManager::instance().unbaoxiaoReckonToCash()})
        observable->listen(this, [self](bool) {
            if (self)
                self->refreshPreview();
        });
    // The first fill comes last, when the preview, the holder and the blocks' layout all exist;
    // each of these calls uses them without a null check.
    refreshPreview();
    refreshPageThumbnail();
    rebuildBlocks();
}

CashSettingPage::~CashSettingPage() = default;

void CashSettingPage::refreshPageThumbnail()
{
    auto *layout = static_cast<QHBoxLayout *>(pageThumbnailHolder_->layout());
    PageKit::clearLayout(layout);
    // clearLayout() empties the layout, stretch included, so the stretch is added again to keep
    // the thumbnail at the right end.
    layout->addStretch(1);
    if (QWidget *thumbnail = settingThumbnailOf(DataCenter::instance().profile().get().ext_setting.cashBackgroudConfig))
        layout->addWidget(thumbnail);
}

void CashSettingPage::setPreviewShowAmount(bool show)
{
    previewShowAmount_ = show;
    refreshPreview();
}

void CashSettingPage::refreshPreview()
{
    // The same figures as the overview's card, switches included.
    const auto &config = DataCenter::instance().profile().get().ext_setting.cashBackgroudConfig;
    // No background setting, or one whose shadow is unset, means no shadow. The colour comes from
    // previewTextColor_, not from the profile, so whoever changes the profile's colour must update
    // that member first, as editPageBackground() does.
    preview_->setTextStyle(previewTextColor_, config && config->shadow.value_or(false));
    preview_->setFigures(CashManager::instance().statistics().get(), CashCountingSwitches::current(),
                         previewShowAmount_);
}

void CashSettingPage::setBlockShown(CashQuickBlock block, bool shown)
{
    // The member changes first because the later rebuild reads it. Until the event loop runs,
    // isBlockShown() already gives the new state while the rows still show the old one. Two quick
    // changes queue two rebuilds, and both draw the latest state.
    switches_.set(block, shown);
    KVManager::instance().write(CashOverviewModel::blockSwitchKey(block), shown);
    // Not now: the switch that called may be among the rows rebuilt.
    QPointer<CashSettingPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->rebuildBlocks();
    });
}

QWidget *CashSettingPage::blockBackgroundRow(CashQuickBlock block) const
{
    // value() gives null for a key that is absent, which is how a switched-off block answers.
    return blockBackgroundRows_.value(int(block));
}

void CashSettingPage::rebuildBlocks()
{
    // The focused widget is about to be replaced, so its object name is kept instead of a pointer.
    // That is why the names below carry the block number and must stay the same from one build to
    // the next.
    QString focused;
    if (QWidget *focus = QApplication::focusWidget(); focus && blocksBox_->isAncestorOf(focus))
        focused = focus->objectName();
    PageKit::clearLayout(blocksLayout_);
    // The maps point at widgets of the rows just cleared, so they are emptied with them and filled
    // again in the loop.
    blockSwitches_.clear();
    blockBackgroundRows_.clear();
    QPointer<CashSettingPage> self(this);
    for (const CashBlockSetting &setting : kCashBlockSettings) {
        const CashQuickBlock block = setting.block;
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto *toggle = new ZyCupertinoSwitch(
            ZyContextExtensions::tintColor(this),
            [self, block](bool on) {
                if (self)
                    self->setBlockShown(block, on);
            },
            std::nullopt, switches_.isOn(block));
        toggle->setObjectName(QStringLiteral("CashSettingSwitch%1").arg(int(block)));
        toggle->setAccessibleName(translate(QString::fromUtf8(setting.title)));
        blockSwitches_.insert(int(block), toggle);
        MyListTileOptions row;
        row.title = translate(QString::fromUtf8(setting.title));
        row.trailing = toggle;
        row.playSound = false;
        // The tiles draw their own card: the switch row and the background
        // row below it read as one, rounded only at the outer corners.
        const bool withBackground = switches_.isOn(block);
        if (withBackground) {
            row.borderRadius = CornerRadii {8, 8, 0, 0};
            row.margin = QMargins();
        }
        column->addWidget(new MyListTile(row));
        if (withBackground) {
            column->addWidget(new DividerLine);
            MyListTileOptions background;
            background.title = translate(QStringLiteral("背景"));
            background.showArrow = true;
            background.borderRadius = CornerRadii {0, 0, 8, 8};
            background.margin = QMargins();
            // Null when the block has no picture; the tile then has no thumbnail.
            background.trailing = settingThumbnailOf(backgrounds_.value(int(block)));
            background.onTap = [self, block] {
                if (self)
                    self->editBlockBackground(block);
            };
            auto *tile = new MyListTile(background);
            tile->setObjectName(QStringLiteral("CashSettingBackground%1").arg(int(block)));
            blockBackgroundRows_.insert(int(block), tile);
            column->addWidget(tile);
        }
        blocksLayout_->addWidget(content);
    }
    if (!focused.isEmpty()) {
        // The name may be missing now: if the background row had the focus and its block was
        // switched off, nothing is found and the focus is not moved.
        if (QWidget *target = blocksBox_->findChild<QWidget *>(focused))
            target->setFocus(Qt::TabFocusReason);
    }
}

QCoro::Task<> CashSettingPage::editBlockBackground(CashQuickBlock block)
{
    QPointer<CashSettingPage> self(this);
    // A copy, because the entry in backgrounds_ is overwritten below while the old setting is
    // still needed to find the picture to delete.
    const BackgroundConfig previous = backgrounds_.value(int(block));
    const std::optional<BackgroundConfig> chosen = co_await openSettingEditor(
        this, previous, uploadConfig(QString::fromLatin1(cashBlockSettingOf(block).tag)), 0);
    // The page may have been closed while the editor was open, so this comes before any member is
    // touched. A dismissed editor gives no value and changes nothing.
    if (!self || !chosen)
        co_return;
    backgrounds_.insert(int(block), *chosen);
    KVManager::instance().write(CashOverviewModel::blockBackgroundKey(block), backgroundToStorage(*chosen));
    // The old picture goes only once the new setting is stored.
    deleteReplacedBackgroundPicture(previous, *chosen);
    rebuildBlocks();
}

QCoro::Task<> CashSettingPage::editPageBackground()
{
    QPointer<CashSettingPage> self(this);
    DataCenter &center = DataCenter::instance();
    // Taken before the editor opens, both as its starting point and to know afterwards which
    // picture was replaced.
    const BackgroundConfig current
        = center.profile().get().ext_setting.cashBackgroudConfig.value_or(BackgroundConfig());
    const std::optional<BackgroundConfig> chosen = co_await openSettingEditor(
        this, current, uploadConfig(QString::fromLatin1(BackgroundUploadConfig::kCashTag)), 3);
    // The page itself is not checked here: the steps up to the preview need only the data center,
    // so the choice is saved even when the page has closed meanwhile.
    if (!chosen)
        co_return;
    // Read again after the wait, so that other profile changes made while the editor was open are
    // not overwritten with older values.
    ProfileBean profile = center.profile().get();
    profile.ext_setting.cashBackgroudConfig = *chosen;
    // These two drop the whole setting when nothing of it is left.
    profile.ext_setting.setCashImage(chosen->bg);
    profile.ext_setting.setCashColor(chosen->color);
    center.profile().set(profile);
    deleteReplacedBackgroundPicture(current, *chosen);
    // The colour is taken after the profile is set, so cashColor() can reflect the new choice.
    // Doing this ahead of the sync lets the preview change without waiting for it.
    if (self) {
        self->previewTextColor_ = center.cashColor();
        self->refreshPreview();
    }
    co_await center.profileSync().syncProfile();
    showToast(translate(QStringLiteral("设置成功")));
    // The sync is a second wait during which the page can close, so the earlier check no longer
    // counts. The toast above needs no page.
    if (!self)
        co_return;
    self->refreshPageThumbnail();
    self->refreshPreview();
}

void CashSettingPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && onBack_) {
        // onBack_ may close the page, so nothing of it is used afterwards. Without a callback,
        // Escape goes to QWidget like any other key, and the parent can still handle it.
        onBack_();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CashSettingPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), kSettingPageRadius, kSettingPageRadius);
    // Only the rounded shape is filled; outside its 10 px corners whatever lies behind the page
    // shows.
    painter.fillPath(clip, ZyContextExtensions::pageBackgroundColor());
}
