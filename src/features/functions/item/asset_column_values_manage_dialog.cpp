/*
 * Lets the user rename the distinct values of one column and saves the renames together. show()
 * cleans the incoming texts, opens the dialog and awaits its result; a row's button runs
 * renameAt(), which changes only that row's current text in memory. finish() compares current
 * texts with the listed ones, hands the differences to AssetValueStore and closes with them as the
 * answer. A row's position is its identity: rows are not added, removed or sorted after
 * construction, so buttons and a pending rename can hold an index.
 */
#include "features/functions/item/asset_column_values_manage_dialog.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "features/functions/item/asset_location_rows.h"
#include "features/functions/item/asset_value_store.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/text_field_dialog.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/tip_view.h"
#include "widgets/zy_cupertino_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace {

// A one-line value, cut with "…" where it does not fit; plain text always.
class ElidedValueLabel : public QLabel
{
public:
    // Sets no text yet: the first resize does, once a width is known. The full text stays in the
    // tooltip and the accessible name, which the cut does not touch.
    explicit ElidedValueLabel(QString text)
        : full_(std::move(text))
    {
        setTextFormat(Qt::PlainText);
        setMinimumWidth(40);
        // Ignored keeps the text's own width out of the layout. Otherwise a long value would widen
        // the row instead of being cut, and each setText() on resize could ask for another width.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setToolTip(full_);
        setAccessibleName(full_);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        // Cuts from full_, not from the shown text, so that a label made wider again gets its
        // characters back.
        setText(fontMetrics().elidedText(full_, Qt::ElideMiddle, width()));
    }

private:
    QString full_;
};

// Packs the renames into the single QVariant a dialog can close with; show() unpacks it with
// toMap().
QVariant mapVariant(const QMap<QString, QString> &map)
{
    QVariantMap variant;
    for (auto it = map.begin(); it != map.end(); ++it)
        variant.insert(it.key(), it.value());
    return variant;
}

} // namespace

// The texts are kept untranslated and go through translate() where they are shown. Any column
// other than channel gets the category wording.
AssetColumnValuesManageDialog::Texts AssetColumnValuesManageDialog::textsOf(OptionRenameColumn column)
{
    if (column == OptionRenameColumn::channel)
        return {QStringLiteral("重命名后，所有使用该渠道的物品将同步更新。"), QStringLiteral("asset_channel_manage_tip"),
                QStringLiteral("重命名渠道"), QStringLiteral("请输入渠道名称"), QStringLiteral("渠道名称不能为空"),
                QStringLiteral("渠道名称不能重复")};
    return {QStringLiteral("重命名后，所有使用该分类的物品将同步更新。"), QStringLiteral("asset_subcategory_manage_tip"),
            QStringLiteral("重命名分类"), QStringLiteral("请输入分类名称"), QStringLiteral("分类名称不能为空"),
            QStringLiteral("分类名称不能重复")};
}

// Blank texts are dropped and duplicates are judged after trimming, with case counting: " Shop",
// "Shop", "" and "shop" give "Shop" and "shop".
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
    // QString's own order goes by character code, not by locale, so "Z" comes before "a".
    std::sort(distinct.begin(), distinct.end());
    return distinct;
}

AssetColumnValuesManageDialog::AssetColumnValuesManageDialog(OptionRenameColumn column, const QString &title,
                                                             const QStringList &values, QWidget *parent)
    : QWidget(parent)
    , column_(column)
    , texts_(textsOf(column))
{
    setObjectName(QStringLiteral("AssetColumnValuesManageDialog"));
    // Both halves start equal; renaming changes only current, while listed stays as the key the
    // stored items are found by.
    for (const QString &value : values)
        rows_.append({value, value});

    auto *body = new QWidget;
    auto *column_layout = new QVBoxLayout(body);
    column_layout->setContentsMargins(16, 16, 16, 16);
    column_layout->setSpacing(12);

    auto *header = new QHBoxLayout;
    auto *titleLabel = PageKit::text(title,
                                     PageKit::TextLook {.size = 17,
                                                        .weight = QFont::DemiBold,
                                                        .color = ZyContextExtensions::color87,
                                                        .alignment = Qt::AlignLeft,
                                                        .wrap = true});
    header->addWidget(titleLabel, 1);
    auto *doneLabel = new QLabel(translate(QStringLiteral("完成")));
    QPointer<AssetColumnValuesManageDialog> self(this);
    done_ = new ZyCupertinoButton(doneLabel, [self] {
        if (self)
            self->finish();
    });
    done_->setObjectName(QStringLiteral("AssetValuesDone"));
    header->addWidget(done_);
    column_layout->addLayout(header);

    TipViewOptions tip;
    tip.dismissKey = texts_.tipKey;
    column_layout->addWidget(new TipView(translate(texts_.tip), tip));

    auto *listBody = new QWidget;
    list_ = new QVBoxLayout(listBody);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(8);
    QScrollArea *scroll = PageKit::scrollingBody(listBody, PageKit::Sideways::scrolled);
    // Room for 52 pixels a row up to 360: three rows ask for 156, seven would need 364 and get
    // 360, and the rest scrolls.
    scroll->setMinimumHeight(std::min<int>(int(rows_.size()) * 52, 360));
    column_layout->addWidget(scroll, 1);
    setDialogCardBody(this, body, 16);
    // Needs list_, which the rows are added to.
    rebuildRows();
}

// Builds all rows afresh from rows_. The two pointer lists are emptied along with the layout,
// since they would otherwise still name the removed widgets, and are refilled in row order so that
// an index means the same row in each.
void AssetColumnValuesManageDialog::rebuildRows()
{
    PageKit::clearLayout(list_);
    valueLabels_.clear();
    renameButtons_.clear();
    QPointer<AssetColumnValuesManageDialog> self(this);
    for (int index = 0; index < rows_.size(); ++index) {
        auto *row = new QWidget;
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(12, 4, 4, 4);
        auto *value = new ElidedValueLabel(rows_.at(index).current);
        line->addWidget(value, 1);
        auto *renameLabel = new QLabel(translate(QStringLiteral("重命名")));
        // The task renameAt() returns is dropped here; QCoro lets the coroutine run on to its end
        // by itself.
        auto *rename = new ZyCupertinoButton(renameLabel, [self, index]() -> void {
            if (self)
                self->renameAt(index);
        });
        rename->setObjectName(QStringLiteral("AssetValueRename"));
        rename->setAccessibleName(translate(QStringLiteral("重命名")) + QLatin1Char(' ') + rows_.at(index).current);
        line->addWidget(rename);
        list_->addWidget(dialogCard(row, &StandardThemeData::canvas, 10, {}));
        valueLabels_.append(value);
        renameButtons_.append(rename);
    }
    // Takes up the spare height so that a few rows stay at the top; clearing the layout removes
    // it, hence it is added each time.
    list_->addStretch(1);
}

QStringList AssetColumnValuesManageDialog::currentValues() const
{
    QStringList values;
    for (const ManagedValue &row : rows_)
        values.append(row.current);
    return values;
}

// Gives the untranslated reason a name cannot be used, or nothing when it can. The row itself is
// left out of the comparison, so confirming an unchanged name is accepted.
std::optional<QString> AssetColumnValuesManageDialog::refusal(int index, const QString &answer) const
{
    const QString name = answer.trimmed();
    if (name.isEmpty())
        return texts_.emptyName;
    for (int other = 0; other < rows_.size(); ++other) {
        if (other != index && rows_.at(other).current.trimmed() == name)
            return texts_.duplicateName;
    }
    return std::nullopt;
}

QCoro::Task<> AssetColumnValuesManageDialog::renameAt(int index)
{
    if (index < 0 || index >= rows_.size())
        co_return;
    QPointer<AssetColumnValuesManageDialog> self(this);
    TextFieldDialogOptions options;
    options.defaultText = rows_.at(index).current;
    const std::optional<QString> answer
        = co_await showTextFieldDialog(translate(texts_.renameTitle), translate(texts_.renameHint), options);
    // The dialog may have been destroyed during the wait, so self is checked before any member is
    // touched. No answer leaves the row as it was.
    if (!self || !answer)
        co_return;
    if (const std::optional<QString> refused = refusal(index, *answer)) {
        showToast(translate(*refused));
        co_return;
    }
    rows_[index].current = answer->trimmed();
    rebuildRows();
    // The rebuild replaced the button that was pressed; focus goes to its successor so that
    // keyboard users keep their place.
    if (index < renameButtons_.size())
        renameButtons_.at(index)->setFocus();
}

// Checks all names again before saving, because the constructor takes its values as given, without
// renamable(). Each early return leaves the dialog open with the edits kept.
void AssetColumnValuesManageDialog::finish()
{
    QSet<QString> names;
    for (const ManagedValue &row : rows_) {
        const QString name = row.current.trimmed();
        if (name.isEmpty()) {
            showToast(translate(texts_.emptyName));
            return;
        }
        if (names.contains(name)) {
            showToast(translate(texts_.duplicateName));
            return;
        }
        names.insert(name);
    }
    QMap<QString, QString> changes;
    for (const ManagedValue &row : rows_) {
        // Compares with the listed text, not the previous edit: A renamed to B and back to A is no
        // change, and A to B to C is saved as A to C.
        if (row.current.trimmed() != row.listed)
            changes.insert(row.listed, row.current.trimmed());
    }
    // With nothing changed the store is not called, yet the dialog still closes with an empty map.
    if (!changes.isEmpty()) {
        try {
            AssetValueStore::applyColumnRenames(column_, changes);
        } catch (const std::exception &error) {
            logError(QStringLiteral("AssetColumnValuesManageDialog: renaming %1").arg(optionRenameColumnName(column_)),
                     error);
            showToast(translate(QStringLiteral("保存失败")));
            return;
        }
    }
    closeZyDialog(this, mapVariant(changes));
}

// An empty optional means there was nothing to rename or the dialog gave no answer; an empty map
// means it was finished without changes. The reference parameters and context are used only up to
// the await, since the caller's objects may be gone once the coroutine resumes.
QCoro::Task<std::optional<QMap<QString, QString>>> AssetColumnValuesManageDialog::show(QWidget *context,
                                                                                       OptionRenameColumn column,
                                                                                       const QString &title,
                                                                                       const QStringList &texts)
{
    const QStringList values = renamable(texts);
    if (values.isEmpty()) {
        showToast(translate(QStringLiteral("暂无可重命名项")));
        co_return std::nullopt;
    }
    auto *dialog = new AssetColumnValuesManageDialog(column, title, values);
    ZyDialogOptions options = cardDialogOptions(kWidth);
    options.showHeader = false;
    // Without a window to measure, a height of 800 is assumed, which limits the dialog to 640.
    const double windowHeight = context && context->window() ? context->window()->height() : 800;
    options.constraints = SizeLimits {0, double(kWidth), 0, windowHeight * 0.8};
    const std::optional<QVariant> answer = co_await showZyDialog(context, dialog, options);
    if (!answer)
        co_return std::nullopt;
    QMap<QString, QString> renames;
    const QVariantMap map = answer->toMap();
    for (auto it = map.begin(); it != map.end(); ++it)
        renames.insert(it.key(), it.value().toString());
    co_return renames;
}
