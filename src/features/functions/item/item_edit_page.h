#pragma once

#include "core/db/beans/asset_bean.h"
#include "features/functions/item/item_form_rows.h"
#include "features/functions/item/item_manager_controller.h"
#include "features/functions/item/item_photo_grid.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class ItemEditController;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;
struct BillBean;
template<class T> class WatchedQuery;

// "添加物品" / "编辑物品": name and type, photos, price and stock, links and
// targets, the type's validity and custom fields.
class ItemEditPage : public AssetEditorPage
{
    Q_OBJECT
public:
    ItemEditPage(AssetBean item, QList<ItemGroup> specialItemGroups, bool inDialog, std::function<void()> close,
                 QWidget *parent = nullptr);
    ~ItemEditPage() override;

    // A new item of the item list's current type (4 without a list).
    static QCoro::Task<> show(QWidget *context);
    static QCoro::Task<> show(QWidget *context, qint64 type, std::optional<QString> typeName);
    // The editor on `item` (a copy of a stored item, or a copy without id);
    // the stored item after a save, none when dismissed.
    static QCoro::Task<std::optional<AssetBean>> open(QWidget *context, AssetBean item,
                                                      QList<ItemGroup> specialItemGroups);

    ItemEditController *controller() const { return controller_; }
    const QString &controllerTag() const { return controllerTag_; }
    QLineEdit *nameField() const { return name_; }
    QPlainTextEdit *remarkField() const { return remark_; }
    ItemPhotoGrid *photoGrid() const { return grid_; }
    QLabel *dragHint() const { return dragHint_; }
    QStringList rowTitles() const { return rows_.titles(); }
    QString rowValue(const QString &title) const { return rows_.value(title); }
    QWidget *rowNamed(const QString &title) const { return rows_.named(title); }
    QCoro::Task<> save();

private:
    void rebuildRows();

    QString controllerTag_;
    ItemEditController *controller_ = nullptr;
    QWidget *typeButton_ = nullptr;
    QLabel *typeLabel_ = nullptr;
    ItemPhotoGrid *grid_ = nullptr;
    QLabel *dragHint_ = nullptr;
    QVBoxLayout *priceRows_ = nullptr;
    QVBoxLayout *linkRows_ = nullptr;
    QVBoxLayout *extraRows_ = nullptr;
    QWidget *extraCard_ = nullptr;
    std::unique_ptr<WatchedQuery<std::optional<BillBean>>> billQuery_;
};
