#pragma once

#include "core/beans/profile/background_config.h"
#include "features/home/cash_overview/cash_overview_model.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class ZyGestureDetector;

// What one quick block shows.
struct CashQuickBlockData
{
    CashQuickBlock block = CashQuickBlock::loan;
    QList<CashQuickBlockRow> rows;
    BackgroundConfig background;

    bool operator==(const CashQuickBlockData &) const = default;
};

// The face of one quick block: its background (picture, colour, or the
// block colour's soft gradient with its glyph) and its two lines.
class CashQuickBlockFace : public QWidget
{
    Q_OBJECT
public:
    explicit CashQuickBlockFace(CashQuickBlockData data, QWidget *parent = nullptr);

    const CashQuickBlockData &data() const { return data_; }
    static QColor blockColor(CashQuickBlock block);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CashQuickBlockData data_;
};

// The quick blocks of the overview in their grid: each a tap target that
// the keyboard reaches; a lone block spans the full width below the grid.
class CashQuickBlocks : public QWidget
{
    Q_OBJECT
public:
    explicit CashQuickBlocks(std::function<void(CashQuickBlock)> onTap, QWidget *parent = nullptr);

    // Builds the blocks again unless they would show the same.
    void setBlocks(const QList<CashQuickBlockData> &blocks);
    QList<ZyGestureDetector *> controls() const { return controls_; }
    QList<CashQuickBlockFace *> faces() const;

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    std::function<void(CashQuickBlock)> onTap_;
    QList<ZyGestureDetector *> controls_;
    std::optional<QList<CashQuickBlockData>> shown_;
};
