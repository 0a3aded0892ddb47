// The stored text of the reminder kinds and their labels.
#include "core/db/beans/notify_bean.h"

#include <gtest/gtest.h>

// The text is what gets stored, so it must lead back to the same kind. Renaming an enumerator may
// not change it, or saved reminders would lose their kind.
TEST(NotifyBeanTest, KindTextsAndLabels)
{
    const struct
    {
        NotifyType type;
        const char *text;
        QString label;
    } cases[] = {
        {NotifyType::None, "NotifyType.None", QStringLiteral("不提醒")},
        {NotifyType::EveryDay, "NotifyType.EveryDay", QStringLiteral("每天1")},
        {NotifyType::SameDay, "NotifyType.SameDay", QStringLiteral("当天")},
        {NotifyType::Before1, "NotifyType.Before1", QStringLiteral("提前1天")},
        {NotifyType::Before3, "NotifyType.Before3", QStringLiteral("提前3天")},
        {NotifyType::Before7, "NotifyType.Before7", QStringLiteral("提前7天")},
        {NotifyType::Before15, "NotifyType.Before15", QStringLiteral("提前15天")},
        {NotifyType::Before30, "NotifyType.Before30", QStringLiteral("提前30天")},
    };
    for (const auto &[type, text, label] : cases) {
        EXPECT_EQ(notifyTypeText(type), QLatin1String(text));
        EXPECT_EQ(notifyTypeFromText(QLatin1String(text)), type) << text;
        // The label depends on the kind alone here, as the other two fields are absent.
        EXPECT_EQ((NotifyBean {std::nullopt, type, std::nullopt}).typeDesc(), label) << text;
    }
    // The prefix is part of the stored text. Without it the kind is not recognised and falls back
    // to None, just like absent text, instead of failing.
    EXPECT_EQ(notifyTypeFromText(QStringLiteral("Before7")), NotifyType::None);
    EXPECT_EQ(notifyTypeFromText(std::nullopt), NotifyType::None);
}
