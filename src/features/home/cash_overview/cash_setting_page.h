#pragma once

#include "core/beans/profile/background_config.h"
#include "features/home/cash_overview/cash_overview_model.h"
#include "widgets/background_upload_config.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QWidget>

#include <functional>
#include <optional>

class CashNetAssetCard;
class QVBoxLayout;
class ZyCupertinoSwitch;

// The settings of the accounts page: a live preview of its net-asset card,
// the page background (kept in the profile, synced to the server) and the
// four quick blocks, each switched on or off with a background of its own
// (kept in the database key-value table). Every change is written at once.
class CashSettingPage : public QWidget
{
    Q_OBJECT
public:
    // Opens the background editor; the saved setting, none when dismissed.
    using BackgroundEditor = std::function<QCoro::Task<std::optional<BackgroundConfig>>(
        QWidget *context, BackgroundConfig current, BackgroundUploadConfig upload, double aspectRatio)>;
    // The editor the page opens (none: the background dialog).
    static void setBackgroundEditor(BackgroundEditor editor);

    CashSettingPage(int level, bool isDialog, std::function<void()> onBack, QWidget *parent = nullptr);
    ~CashSettingPage() override;

    bool previewShowAmount() const { return previewShowAmount_; }
    void setPreviewShowAmount(bool show);
    QColor previewTextColor() const { return previewTextColor_; }
    bool isBlockShown(CashQuickBlock block) const { return switches_.isOn(block); }
    void setBlockShown(CashQuickBlock block, bool shown);
    BackgroundConfig blockBackground(CashQuickBlock block) const { return backgrounds_.value(int(block)); }

    // What the background rows do.
    QCoro::Task<> editPageBackground();
    QCoro::Task<> editBlockBackground(CashQuickBlock block);

    // The upload of a picture chosen for `tag`: within 400 × 200, at most
    // 50000 bytes.
    static BackgroundUploadConfig uploadConfig(const QString &tag);

    CashNetAssetCard *preview() const { return preview_; }
    ZyCupertinoSwitch *blockSwitch(CashQuickBlock block) const { return blockSwitches_.value(int(block)); }
    // The background row of a block; none while the block is off.
    QWidget *blockBackgroundRow(CashQuickBlock block) const;
    QWidget *pageBackgroundRow() const { return pageBackgroundRow_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refreshPreview();
    void refreshPageThumbnail();
    void rebuildBlocks();

    bool isDialog_ = true;
    std::function<void()> onBack_;
    bool previewShowAmount_ = true;
    QColor previewTextColor_;
    CashBlockSwitches switches_;
    QHash<int, BackgroundConfig> backgrounds_;

    CashNetAssetCard *preview_ = nullptr;
    QWidget *pageBackgroundRow_ = nullptr;
    QWidget *pageThumbnailHolder_ = nullptr;
    QWidget *blocksBox_ = nullptr;
    QVBoxLayout *blocksLayout_ = nullptr;
    QHash<int, ZyCupertinoSwitch *> blockSwitches_;
    QHash<int, QWidget *> blockBackgroundRows_;
};
