#include "features/functions/item/asset_column_values_manage_dialog.h"

#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"

#include <QSet>

QStringList AssetColumnValuesManageDialog::renamable(const QStringList &texts)
{
    QSet<QString> seen;
    QStringList distinct;
    for (const QString &text : texts) {
        const QString trimmed = text.trimmed();
        if (!trimmed.isEmpty() && !seen.contains(trimmed)) {
            seen.insert(trimmed);
            distinct.append(trimmed);
        }
    }
    distinct.sort();
    return distinct;
}

QCoro::Task<std::optional<QMap<QString, QString>>> AssetColumnValuesManageDialog::show(QWidget *context,
                                                                                       OptionRenameColumn column,
                                                                                       const QString &title,
                                                                                       const QStringList &texts)
{
    Q_UNUSED(context);
    Q_UNUSED(title);
    if (renamable(texts).isEmpty()) {
        showToast(translate(QStringLiteral("暂无可重命名项")));
        co_return std::nullopt;
    }
    logInfo(QStringLiteral("renaming the values of %1 is not available yet").arg(optionRenameColumnName(column)),
            QStringLiteral("AssetColumnValuesManageDialog"));
    showToast(translate(QStringLiteral("暂不支持批量重命名")));
    co_return std::nullopt;
}
