#pragma once

#include <QPointF>
#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class TipView;

// The photo sheet of a bill or another record: the pictures and PDF
// attachments as tiles, reordered by dragging (or Ctrl+← / Ctrl+→ on the
// focused tile), removed by their corner button (or Delete), opened in the
// viewer by a click (or Enter). It edits a copy: "确定" hands the list back,
// Escape or a click outside discards the edits. Adding and cropping
// pictures are not available yet and say so.
class BillImageChooseSheet : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxPhotos = 6;
    static constexpr int kTileGap = 12;

    explicit BillImageChooseSheet(QStringList photos, QWidget *parent = nullptr);

    // The edited list, or none when the sheet was dismissed. An empty list
    // would open the album picker, which is not available yet: it says so
    // and completes with none.
    static QCoro::Task<std::optional<QStringList>> show(QWidget *context, QStringList photos);

    const QStringList &photos() const { return photos_; }
    int tileSize() const { return tileSize_; }
    bool hasAddTile() const { return photos_.size() < kMaxPhotos; }
    // Only local pictures can be cropped.
    bool hasCropButton(int index) const;
    // Tiles in order (the add tile last), in the tile area's coordinates.
    QRectF tileRect(int index) const;
    QRectF removeButtonRect(int index) const;
    QRectF cropButtonRect(int index) const;
    QWidget *tileArea() const { return tiles_; }
    TipView *reorderTip() const { return tip_; }
    int focusedTile() const { return focused_; }
    QString prefixTagOf(int index) const;

    // Moves the photo at `from` to `to` (past the end: last). Dragging the
    // add tile moves nothing and says what it is.
    void drop(int from, int to);
    // Removes the first entry equal to `reference`.
    void remove(const QString &reference);
    void openTile(int index);
    void cropTile(int index);
    void confirm();

    // Where the tile area handles its input.
    void tilePressed(const QPointF &point);
    void tileMoved(const QPointF &point);
    void tileReleased(const QPointF &point);
    bool tileKey(int key, Qt::KeyboardModifiers modifiers);
    void paintTiles(QPainter &painter) const;
    int tileAreaHeight(int width) const;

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
    int tileSize_ = 120;
    TipView *tip_ = nullptr;
    QWidget *tiles_ = nullptr;
    int focused_ = 0;
    int pressed_ = -1;
    QPointF pressAt_;
    QPointF dragAt_;
    bool dragging_ = false;
};
