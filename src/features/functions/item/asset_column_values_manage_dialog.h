#pragma once

#include "widgets/sheet/option_choose_sheet.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// Renames the stored values of one owned-item column ("channel",
// "subcategory") in bulk. Owned items are not kept yet, so only the
// entry exists: it says so instead of pretending to rename anything.
class AssetColumnValuesManageDialog
{
public:
    // The distinct non-empty trimmed texts, sorted.
    static QStringList renamable(const QStringList &texts);

    // With nothing to rename: the toast "暂无可重命名项". Otherwise the
    // toast "暂不支持批量重命名", logged. Completes with none either way.
    static QCoro::Task<std::optional<QMap<QString, QString>>> show(QWidget *context, OptionRenameColumn column,
                                                                   const QString &title, const QStringList &texts);
};
