#pragma once

#include "core/db/beans/asset_bean.h"
#include "features/functions/item/item_form_rows.h"
#include "features/functions/item/item_manager_controller.h"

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

// The photo tiles of the item editor: pictures with their remove badge and
// cut-out bar, then the add tile below eight. Tiles reorder by dragging
// (two or more photos) or Ctrl+← / Ctrl+→ on the focused tile; Delete
// removes the focused photo, Enter or Space opens it (or adds on the add tile).
class ItemPhotoGrid : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kGap = 12;
    explicit ItemPhotoGrid(ItemEditController *controller, QWidget *parent = nullptr);

    // min(80, ⌊(w − 64) / 4⌋) for a window `windowWidth` wide.
    static int tileSizeFor(int windowWidth);
    int tileSize() const;
    int tileCount() const;
    bool hasAddTile() const;
    QRectF tileRect(int index) const;
    QRectF removeRect(int index) const;
    QRectF cutoutRect(int index) const;
    bool offersCutout(int index) const;
    int focusedTile() const { return focused_; }
    void setFocusedTile(int index)
    {
        focused_ = index;
        update();
    }
    void activate(int index);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    int columns(int width) const;
    int indexAt(const QPointF &point) const;

    ItemEditController *controller_;
    int focused_ = 0;
    int pressed_ = -1;
    QPointF pressAt_;
    QPointF dragAt_;
    bool dragging_ = false;
};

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
