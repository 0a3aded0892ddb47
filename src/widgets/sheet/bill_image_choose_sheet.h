#pragma once

#include <QPointF>
#include <QStringList>
#include <QWidget>

#include <functional>

#include <QCoro/QCoroTask>

#include <optional>

class QAbstractItemView;
class TipView;

// The photo sheet of a bill or another record: the pictures and PDF
// attachments as tiles, reordered by dragging (or Ctrl+← / Ctrl+→ on the
// focused tile), removed by their corner button (or Delete), opened in the
// viewer by a click (or Enter). It edits a copy: "确定" hands the list back,
// Escape or a click outside discards the edits. The add tile picks more
// pictures from the album, "裁剪" crops a local one; every file picked or
// cropped here is reported to `picked` (the editor uploads only those).
class BillImageChooseSheet : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxPhotos = 6;
    static constexpr int kTileGap = 12;

    explicit BillImageChooseSheet(QStringList photos, QWidget *parent = nullptr);

    // The edited list, or none when the sheet was dismissed. An empty list
    // opens the album picker at once (at most 6) and answers its pictures
    // without the sheet.
    static QCoro::Task<std::optional<QStringList>> show(QWidget *context, QStringList photos,
                                                        std::function<void(const QString &)> picked = {});

    const QStringList &photos() const { return photos_; }
    int tileSize() const { return tileSize_; }
    bool hasAddTile() const { return photos_.size() < kMaxPhotos; }
    // Only local pictures can be cropped.
    bool hasCropButton(int index) const;
    // Tiles in order (the add tile last), in the tile area's coordinates.
    QRectF tileRect(int index) const;
    QRectF removeButtonRect(int index) const;
    QRectF cropButtonRect(int index) const;
    QAbstractItemView *tileArea() const { return tiles_; }
    TipView *reorderTip() const { return tip_; }
    int focusedTile() const { return focused_; }
    QString prefixTagOf(int index) const;

    // Moves the photo at `from` to `to` (past the end: last). Dragging the
    // add tile moves nothing and says what it is.
    void drop(int from, int to);
    // Removes the first entry equal to `reference`.
    void remove(const QString &reference);
    void openTile(int index);
    QCoro::Task<> addPhotos();
    QCoro::Task<> cropTile(int index);
    void setPickedListener(std::function<void(const QString &)> picked) { picked_ = std::move(picked); }
    void confirm();

    // Where the tile area handles its input.
    void tilePressed(const QPointF &point);
    void tileMoved(const QPointF &point);
    void tileReleased(const QPointF &point);
    bool tileKey(int key, Qt::KeyboardModifiers modifiers);
    int tileAreaHeight(int width) const;
    // The photo being dragged, -1 for none, and where it is drawn now.
    int liftedTile() const;
    QRectF liftedRect() const;

Q_SIGNALS:
    void photosChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int tileCount() const { return int(photos_.size()) + (hasAddTile() ? 1 : 0); }
    int columns() const;
    int tileIndexAt(const QPointF &point) const;
    int dropIndexAt(const QPointF &point) const;
    void changed();

    QStringList photos_;
    QStringList prefixes_;
    std::function<void(const QString &)> picked_;
    int tileSize_ = 120;
    TipView *tip_ = nullptr;
    QAbstractItemView *tiles_ = nullptr;
    int focused_ = 0;
    int pressed_ = -1;
    QPointF pressAt_;
    QPointF dragAt_;
    bool dragging_ = false;
};
