#pragma once

#include "widgets/sheet/option_choose_sheet.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;
class ZyCupertinoButton;

// Renames the stored values of one item column ("channel", "subcategory")
// in bulk: a row per distinct value, each renamed on its own, and all of
// them written together on "完成".
class AssetColumnValuesManageDialog : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 420;

    // The column's own words: which of the pair every text takes.
    struct Texts
    {
        QString tip;
        QString tipKey;
        QString renameTitle;
        QString renameHint;
        QString emptyName;
        QString duplicateName;
    };
    static Texts textsOf(OptionRenameColumn column);

    // The distinct non-empty trimmed texts, in code unit order.
    static QStringList renamable(const QStringList &texts);

    // Nothing to list: the toast "暂无可重命名项" and none at once. Else the
    // dialog, completing with the renames (listed value to new value, empty
    // when nothing changed) or none when dismissed.
    static QCoro::Task<std::optional<QMap<QString, QString>>> show(QWidget *context, OptionRenameColumn column,
                                                                   const QString &title, const QStringList &texts);

    AssetColumnValuesManageDialog(OptionRenameColumn column, const QString &title, const QStringList &values,
                                  QWidget *parent = nullptr);

    QStringList currentValues() const;
    // The "重命名" action of each row, in row order.
    QList<ZyCupertinoButton *> renameButtons() const { return renameButtons_; }
    ZyCupertinoButton *doneButton() const { return done_; }

    // Asks for the row's new name; refused names change nothing.
    QCoro::Task<> renameAt(int index);
    // The refusal of `answer` for the row at `index`, or none.
    std::optional<QString> refusal(int index, const QString &answer) const;
    // Checks every row and writes the changes; the dialog closes with them,
    // or stays open with its edits when they cannot be stored.
    void finish();

private:
    struct ManagedValue
    {
        QString listed;
        QString current;
    };

    void rebuildRows();

    OptionRenameColumn column_;
    Texts texts_;
    QList<ManagedValue> rows_;
    QVBoxLayout *list_ = nullptr;
    QList<QLabel *> valueLabels_;
    QList<ZyCupertinoButton *> renameButtons_;
    ZyCupertinoButton *done_ = nullptr;
};
