// The page that picks a theme's bill types: sections, parent cards with
// their chips and marks, the bottom bar and its confirmation.
#include "features/functions/theme_share/theme_share_apply_bill_type_page.h"
#include "features/functions/theme_share/theme_share_apply_controller.h"

#include "app/data_center.h"
#include "common/toast.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/kv_manager.h"
#include "support/await_task.h"
#include "support/manager_test_support.h"
#include "support/recording_toasts.h"
#include "support/test_environment.h"
#include "support/widget_actions.h"
#include "widgets/zy_bottom_actions.h"
#include "widgets/zy_cupertino_button.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

ThemeShareBillType pageType(const char *id, const char *name, qint64 income, const char *pid = "")
{
    return ThemeShareBillType {QString::fromUtf8(name), false, QStringLiteral("ic_food"), QString::fromUtf8(id),
                               QString::fromUtf8(pid),  income};
}

class ThemeShareApplyBillTypePageTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        DataCenter &center = DataCenter::instance();
        BookManager::instance().setAppBindings({&center.currentBookId(), &center.profile(), {}, {}});
        awaitTask(KVManager::instance().init());
        awaitTask(BookManager::instance().init());
        awaitTask(BillTypeManager::instance().init());
        setToastPresenter(&toasts);
    }
    void TearDown() override
    {
        setToastPresenter(nullptr);
        BookManager::instance().setAppBindings({});
        ManagerDatabaseTest::TearDown();
    }

    static ThemeShareBean familyTheme()
    {
        ThemeShareBean theme;
        theme.billTypes = QList<ThemeShareBillType> {
            pageType("a", "餐饮", 2),     pageType("a1", "早餐", 2, "a"), pageType("a2", "午餐", 2, "a"),
            pageType("b", "茶饮咖啡", 2), pageType("s", "工资", 1),       pageType("lost", "迷路", 2, "nobody"),
        };
        return theme;
    }

    static QString mainText(ThemeShareApplyBillTypePage &page)
    {
        return page.actions()->confirmButton()->findChild<QLabel *>()->text();
    }

    RecordingToasts toasts;
};

TEST_F(ThemeShareApplyBillTypePageTest, SectionsShowOnlyTheKindsTheThemeCarries)
{
    ThemeShareBean payoutsOnly;
    payoutsOnly.billTypes = QList<ThemeShareBillType> {pageType("a", "餐饮", 2)};
    ThemeShareApplyController onlyPayouts(1, payoutsOnly);
    ThemeShareApplyBillTypePage one(&onlyPayouts);
    ASSERT_EQ(one.sectionHeaders().size(), 1);
    EXPECT_EQ(one.sectionTitle(2), QStringLiteral("支出分类"));
    EXPECT_EQ(one.emptyView(), nullptr);

    ThemeShareApplyController nothing(1, ThemeShareBean {});
    ThemeShareApplyBillTypePage empty(&nothing);
    EXPECT_NE(empty.emptyView(), nullptr);
    EXPECT_TRUE(empty.sectionHeaders().isEmpty());
    EXPECT_NE(empty.actions(), nullptr);

    ThemeShareApplyController both(1, familyTheme());
    ThemeShareApplyBillTypePage page(&both);
    EXPECT_EQ(page.sectionHeaders().size(), 2);
    EXPECT_EQ(page.parentCards().size(), 3) << "an orphan child is not shown";
    EXPECT_EQ(mainText(page), QStringLiteral("应用分类（6）"));
}

TEST_F(ThemeShareApplyBillTypePageTest, MarksActOnTheirOwnIdsOnly)
{
    ThemeShareApplyController controller(1, familyTheme());
    ThemeShareApplyBillTypePage page(&controller);
    const ThemeShareBillType meal = pageType("a", "餐饮", 2);
    EXPECT_TRUE(page.sectionWhollySelected(2));
    EXPECT_TRUE(page.parentWhollySelected(meal));

    // One child out: the parent keeps its own check, its circle empties and
    // the section is no longer whole; the section mark then takes it all.
    page.toggleOne(QStringLiteral("a1"));
    EXPECT_TRUE(controller.selectedTypeIds.get().contains(QStringLiteral("a")));
    EXPECT_FALSE(page.parentWhollySelected(meal));
    EXPECT_FALSE(page.sectionWhollySelected(2));
    EXPECT_EQ(page.sectionSelectedCount(2), 4);
    page.toggleSection(2);
    EXPECT_TRUE(page.sectionWhollySelected(2));
    page.toggleSection(2);
    EXPECT_EQ(page.sectionSelectedCount(2), 0);
    EXPECT_EQ(controller.selectedTypeIds.get(), QSet<QString> {QStringLiteral("s")}) << "the other section kept";

    // A child alone never brings its parent; the circle takes the family.
    page.toggleOne(QStringLiteral("a2"));
    EXPECT_FALSE(controller.selectedTypeIds.get().contains(QStringLiteral("a")));
    page.toggleParentAll(meal);
    EXPECT_TRUE(page.parentWhollySelected(meal));
    page.toggleParentAll(meal);
    EXPECT_FALSE(controller.selectedTypeIds.get().contains(QStringLiteral("a2")));

    // A parent without children has no circle mark.
    int circles = 0;
    for (QWidget *card : page.parentCards())
        circles += card->findChildren<QWidget *>().size() > 2;
    EXPECT_EQ(circles, 1);
}

TEST_F(ThemeShareApplyBillTypePageTest, TheBottomBarAsksForTheTargetBookAndApplies)
{
    ThemeShareApplyController controller(0, familyTheme());
    ThemeShareApplyBillTypePage page(&controller);
    EXPECT_EQ(page.bookName(), QStringLiteral("个人账本"));
    QStringList asked;
    std::optional<bool> answer = false;
    page.confirm = [&](QString title, QString message) -> QCoro::Task<std::optional<bool>> {
        asked.append(title + QLatin1Char('|') + message);
        co_return answer;
    };
    awaitTask(page.applyChosen());
    EXPECT_EQ(asked, QStringList {QStringLiteral("提示|确定应用这些分类到账本「个人账本」吗？")});
    EXPECT_FALSE(controller.typesDone.get());

    // With nothing chosen it still asks and hands over to the controller.
    controller.selectedTypeIds.set({});
    EXPECT_EQ(mainText(page), QStringLiteral("应用分类"));
    answer = true;
    awaitTask(page.applyChosen());
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("请先选择应用的分类")});
    EXPECT_FALSE(page.typeManagementButton()->isVisibleTo(&page));

    controller.selectedTypeIds.set({QStringLiteral("b")});
    awaitTask(page.applyChosen());
    EXPECT_TRUE(controller.typesDone.get());
    EXPECT_TRUE(page.typeManagementButton()->isVisibleTo(&page));
    EXPECT_EQ(integers(QStringLiteral("SELECT count(*) FROM bill_type WHERE name = '茶饮咖啡' AND icon = 'ic_food'")),
              QList<qint64> {1});

    // Another target book hides the management button again.
    controller.bookId.set(1);
    controller.typesDone.set(false);
    EXPECT_FALSE(page.typeManagementButton()->isVisibleTo(&page));
}

TEST_F(ThemeShareApplyBillTypePageTest, ChipsAndMarksAnswerTheKeyboard)
{
    ThemeShareApplyController controller(1, familyTheme());
    ThemeShareApplyBillTypePage page(&controller);
    page.resize(420, 600);
    page.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&page));
    // Every card takes room, with chips or without.
    for (QWidget *card : page.parentCards())
        EXPECT_GE(card->height(), 40);
    QList<QWidget *> focusable;
    for (QWidget *widget : page.findChildren<QWidget *>()) {
        if (widget->focusPolicy() & Qt::TabFocus && widget->isVisible())
            focusable.append(widget);
    }
    // Section marks, parent names, the circle, three chips... and the bar.
    EXPECT_GE(focusable.size(), 8);
    QWidget *chip = nullptr;
    for (QWidget *widget : focusable) {
        if (widget->accessibleName() == QStringLiteral("早餐"))
            chip = widget;
    }
    ASSERT_NE(chip, nullptr);
    chip->setFocus();
    QTest::keyClick(chip, Qt::Key_Space);
    EXPECT_FALSE(controller.selectedTypeIds.get().contains(QStringLiteral("a1")));
    clickCentre(chip);
    EXPECT_TRUE(controller.selectedTypeIds.get().contains(QStringLiteral("a1")));
}

} // namespace
