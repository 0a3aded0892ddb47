// The accounts page settings: the preview adds up what the overview adds
// up, the block switches and their backgrounds go to the key-value table,
// and the page background goes to the profile, dropped when cleared.
#include "features/home/cash_overview/cash_setting_page.h"

#include "app/data_center.h"
#include "core/controllers/cash_screens.h"
#include "core/managers/cash_manager.h"
#include "core/managers/kv_manager.h"
#include "features/home/cash_overview/cash_net_asset_card.h"
#include "support/await_task.h"
#include "support/cash_fixture.h"
#include "support/recording_toasts.h"
#include "support/test_environment.h"
#include "widgets/dialogs/background_config_dialog.h"
#include "widgets/zy_cupertino_switch.h"
#include "widgets/zy_gesture_detector.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Opens the accounts page settings with a scripted background editor in place of the dialog. A
// test puts what the user would choose into answer, and the editor notes what the page handed it
// in asked, so both sides of the exchange can be checked. Block choices are then read back from
// the key-value table and the page background from the profile. Since the editor, the toast
// presenter and the profile are reached through globals, TearDown undoes them before the fixture
// goes away.
class CashSettingPageTest : public CashPassTest
{
protected:
    void SetUp() override
    {
        CashPassTest::SetUp();
        setToastPresenter(&toasts);
        CashSettingPage::setBackgroundEditor([this](QWidget *, BackgroundConfig current, BackgroundUploadConfig upload,
                                                    double ratio) -> QCoro::Task<std::optional<BackgroundConfig>> {
            // Noted before the answer is given, so a call is recorded even when the answer is a
            // dismissal.
            asked.append({current, upload.tag, ratio});
            // A copy: co_return moves from what it is given.
            std::optional<BackgroundConfig> result = answer;
            co_return result;
        });
    }
    void TearDown() override
    {
        // The editor captured this fixture, so it must not stay installed once the fixture is
        // destroyed.
        CashSettingPage::setBackgroundEditor({});
        ProfileBean profile = DataCenter::instance().profile().get();
        // The page background is stored in the shared profile and would show up in the next test.
        profile.ext_setting.cashBackgroudConfig.reset();
        DataCenter::instance().profile().set(profile);
        // The presenter points at a member of this fixture and has to be unset while that member
        // still exists.
        setToastPresenter(nullptr);
        CashPassTest::TearDown();
    }

    static std::unique_ptr<CashSettingPage> shownPage()
    {
        auto page = std::make_unique<CashSettingPage>(1, false, [] {});
        page->setAttribute(Qt::WA_DontShowOnScreen);
        page->resize(500, 900);
        page->show();
        return page;
    }

    // One call of the editor: the background it started from, the tag of the upload and the ratio
    // the page asked for.
    struct Asked
    {
        BackgroundConfig current;
        QString tag;
        double ratio;
    };
    QList<Asked> asked;
    // What the editor returns. Empty stands for a dismissed dialog, which changes nothing, whereas
    // a default BackgroundConfig is a real choice that clears the background.
    std::optional<BackgroundConfig> answer;
    RecordingToasts toasts;
};

TEST_F(CashSettingPageTest, ThePreviewAddsWhatTheOverviewAddsUnderTheSameSwitches)
{
    addAccount(account(1, 1000));
    startManager();
    CashStatistics totals = manager().statistics().get();
    totals.loanIn = 200;
    totals.loanOut = 300;
    totals.unreimbursed = 40;
    totals.goldAmount = 60;
    totals.fixedDeposit = 500;
    manager().statistics().set(totals);
    awaitTask(KVManager::instance().write(QStringLiteral("kv_gold_stat"), false));
    // The manager's switch follows the stored value through the event loop. The page is opened
    // only after that, so it starts with gold not counted.
    ASSERT_TRUE(processEventsUntil([&] { return !manager().goldStat().get(); }));

    auto page = shownPage();
    const CashOverviewFigures expected = CashOverviewFigures::of(totals, CashCountingSwitches::current());
    // Loans give 300 - 200 = 100, and the 60 of gold is left out, 1640 in all. The fixed number is
    // needed beside the comparison with the overview's figures, which would also hold if both were
    // wrong in the same way.
    EXPECT_DOUBLE_EQ(page->preview()->figures().netAssets, 1000 + 100 + 40 + 500);
    EXPECT_DOUBLE_EQ(page->preview()->figures().netAssets, expected.netAssets);
    EXPECT_DOUBLE_EQ(page->preview()->figures().totalAssets, expected.totalAssets);
    EXPECT_DOUBLE_EQ(page->preview()->figures().totalDebts, expected.totalDebts);

    // The title works as the eye here as well, but only for the preview.
    QTest::mouseClick(page->preview()->titleControl(), Qt::LeftButton);
    EXPECT_FALSE(page->previewShowAmount());
    for (const QString &text :
         {page->preview()->netText(), page->preview()->totalAssetsText(), page->preview()->totalDebtsText()})
        EXPECT_EQ(text, QStringLiteral("＊＊＊＊"));
    // Not stored: the next opening shows the amounts.
    EXPECT_TRUE(shownPage()->previewShowAmount());
}

TEST_F(CashSettingPageTest, ABlockSwitchIsStoredAndHidesItsBackgroundRowUntilOnAgain)
{
    startManager();
    auto page = shownPage();
    for (const CashQuickBlock block :
         {CashQuickBlock::loan, CashQuickBlock::reimburse, CashQuickBlock::gold, CashQuickBlock::fixedDeposit}) {
        EXPECT_TRUE(page->isBlockShown(block));
        ASSERT_NE(page->blockBackgroundRow(block), nullptr);
        // No background is chosen yet, so the rows carry no thumbnail.
        EXPECT_EQ(page->blockBackgroundRow(block)->findChild<QWidget *>(QStringLiteral("CashSettingThumbnail")),
                  nullptr);
    }

    // A stored background keeps through the switch going off and on.
    BackgroundConfig block;
    block.bg = QStringLiteral("https://img.example/a.jpg");
    block.shadow = true;
    answer = block;
    awaitTask(page->editBlockBackground(CashQuickBlock::gold));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].tag, QStringLiteral("cash_gold_bg"));
    // Blocks pass a ratio of 0 where the page background passes 3.
    EXPECT_DOUBLE_EQ(asked[0].ratio, 0);
    // Writes are queued, so reading the table before they finish could still give the old value.
    awaitTask(KVManager::instance().waitForPendingWrites());
    EXPECT_EQ(KVManager::instance().read<QString>(QStringLiteral("kStorageCashGoldBg")), backgroundToStorage(*answer));

    ZyCupertinoSwitch *toggle = page->blockSwitch(CashQuickBlock::gold);
    toggle->setFocus(Qt::TabFocusReason);
    QTest::keyClick(toggle, Qt::Key_Space);
    // The background row of a block exists only while the block is shown, so it is looked up
    // afresh rather than kept in a pointer across the switch.
    ASSERT_TRUE(processEventsUntil([&] { return page->blockBackgroundRow(CashQuickBlock::gold) == nullptr; }));
    awaitTask(KVManager::instance().waitForPendingWrites());
    EXPECT_EQ(KVManager::instance().read<bool>(QStringLiteral("kv_gold_show")), false);

    page->setBlockShown(CashQuickBlock::gold, true);
    ASSERT_TRUE(processEventsUntil([&] { return page->blockBackgroundRow(CashQuickBlock::gold) != nullptr; }));
    EXPECT_NE(
        page->blockBackgroundRow(CashQuickBlock::gold)->findChild<QWidget *>(QStringLiteral("CashSettingThumbnail")),
        nullptr);
    // Compared in the stored form, which covers the shadow as well as the picture.
    EXPECT_EQ(backgroundToStorage(page->blockBackground(CashQuickBlock::gold)), backgroundToStorage(*answer));

    // A dismissed dialog changes nothing.
    answer.reset();
    awaitTask(page->editBlockBackground(CashQuickBlock::gold));
    EXPECT_EQ(page->blockBackground(CashQuickBlock::gold).bg, QStringLiteral("https://img.example/a.jpg"));
}

TEST_F(CashSettingPageTest, APageBackgroundGoesToTheProfileAndAClearedOneLeavesNone)
{
    startManager();
    auto page = shownPage();
    BackgroundConfig chosen;
    chosen.bg = QStringLiteral("https://img.example/p.jpg");
    chosen.color = QColor(Qt::white);
    answer = chosen;
    awaitTask(page->editPageBackground());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].tag, QStringLiteral("cash"));
    EXPECT_DOUBLE_EQ(asked[0].ratio, 3);
    const auto &stored = DataCenter::instance().profile().get().ext_setting.cashBackgroudConfig;
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->bg, QStringLiteral("https://img.example/p.jpg"));
    // The colour chosen with the background becomes the text colour of the preview, without
    // opening the page again.
    EXPECT_EQ(page->previewTextColor(), QColor(Qt::white));
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("设置成功")});
    EXPECT_NE(page->pageBackgroundRow()->findChild<QWidget *>(QStringLiteral("CashSettingThumbnail")), nullptr);

    // Everything cleared (the reset's answer), the shadow off: no setting at
    // all, and the old picture is deleted only once that is stored.
    QList<std::pair<QString, bool>> deletions;
    CashImageStore store;
    store.deleteImage = [&deletions](QString reference) -> QCoro::Task<> {
        // Notes whether the profile still had a background at the moment of the deletion, which is
        // how the order of storing and deleting becomes visible.
        deletions.append({reference, DataCenter::instance().profile().get().ext_setting.cashBackgroudConfig.has_value()});
        co_return;
    };
    setCashImageStore(store);
    // An empty configuration rather than no answer: the user confirmed a cleared background.
    answer = BackgroundConfig();
    awaitTask(page->editPageBackground());
    // Taken out once the edit has finished and before the first ASSERT can return, because the
    // callback refers to the local list of deletions.
    setCashImageStore({});
    ASSERT_EQ(deletions.size(), 1);
    EXPECT_EQ(deletions[0].first, QStringLiteral("https://img.example/p.jpg"));
    // False means that the profile had already lost the setting when the picture was deleted. In
    // the other order, a failure to store could leave a setting that points at a deleted picture.
    EXPECT_FALSE(deletions[0].second) << "deleted after the new setting was stored";
    EXPECT_FALSE(DataCenter::instance().profile().get().ext_setting.cashBackgroudConfig.has_value());
    // The second edit started from the picture stored by the first.
    EXPECT_EQ(asked[1].current.bg, QStringLiteral("https://img.example/p.jpg"));
    EXPECT_EQ(page->pageBackgroundRow()->findChild<QWidget *>(QStringLiteral("CashSettingThumbnail")), nullptr);
}

} // namespace
