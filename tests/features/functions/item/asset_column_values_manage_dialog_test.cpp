// The entry of the item-value manager: what it would rename, and that it
// says it cannot rename yet instead of pretending it did.
#include "features/functions/item/asset_column_values_manage_dialog.h"

#include "support/await_task.h"
#include "support/recording_toasts.h"

#include <gtest/gtest.h>

namespace AssetColumnValuesManageDialogTests {

TEST(AssetColumnValuesManageDialog, SaysWhatItCannotDo)
{
    RecordingToasts toasts;
    setToastPresenter(&toasts);
    EXPECT_EQ(AssetColumnValuesManageDialog::renamable(
                  {QStringLiteral(" b"), QString(), QStringLiteral("a"), QStringLiteral("b "), QStringLiteral("  ")}),
              (QStringList {QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(awaitTask(AssetColumnValuesManageDialog::show(nullptr, OptionRenameColumn::channel, QString(),
                                                            {QString(), QStringLiteral(" ")})),
              std::nullopt);
    EXPECT_EQ(awaitTask(AssetColumnValuesManageDialog::show(nullptr, OptionRenameColumn::channel, QString(),
                                                            {QStringLiteral("web")})),
              std::nullopt);
    setToastPresenter(nullptr);
    EXPECT_EQ(toasts.messages, (QStringList {QStringLiteral("暂无可重命名项"), QStringLiteral("暂不支持批量重命名")}));
}

} // namespace AssetColumnValuesManageDialogTests
