#pragma once

#include "core/db/beans/bill_type_bean.h"

#include <QList>
#include <QVariantMap>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// A wrapping grid of bill types to pick one from: each cell an unframed
// icon of 50 with insets of 8 over the short name, laid out by the window's
// width as the choosers lay them.
class BillTypeChooseGrid : public QWidget
{
    Q_OBJECT
public:
    struct Geometry
    {
        int columns = 0;
        int cellWidth = 0;
        double sideMargin = 0;

        bool operator==(const Geometry &) const = default;
    };
    // w = window width − 24; columns = max(⌊w / 70⌋, 5); cell = ⌊w / columns⌋;
    // side margins (w mod cell) / 2 + 12.
    static Geometry geometryFor(double windowWidth);

    BillTypeChooseGrid(QList<BillTypeBean> types, std::optional<qint64> markedTid,
                       std::function<void(const BillTypeBean &)> onPick, QWidget *parent = nullptr);

    const QList<BillTypeBean> &types() const { return types_; }
    QRectF cellRect(int index) const;
    void pick(int index);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    Geometry geometry() const;
    double cellHeight() const;

    QList<BillTypeBean> types_;
    std::optional<qint64> markedTid_;
    std::function<void(const BillTypeBean &)> onPick_;
};

// The category chooser of the bill forms: the kind's top-level types of the
// book (with their sub-types after them), and the system types when asked.
class BillTypeChooseSheet
{
public:
    // The types the chooser lists: the book's own list when a book is given
    // (all local types for a local book without categories), else every
    // local type; each top-level type followed by its live sub-types; then
    // the system types of the kind when asked.
    static QList<BillTypeBean> listedTypes(qint64 income, std::optional<qint64> bid, bool showSystemTypes);
    // "选择支出分类" for expenses, else "选择收入分类".
    static QString titleOf(qint64 income);

    // Completes with the chosen type; none when closed.
    static QCoro::Task<std::optional<BillTypeBean>> show(QWidget *context, qint64 income,
                                                         std::optional<qint64> bid = std::nullopt,
                                                         bool showSystemTypes = false,
                                                         std::optional<qint64> tid = std::nullopt);
};

// The icon chooser of the type editors. Its callback hears exactly once per
// opening: the chosen icon ({"icon", "name", "useWord"} from the lists, or
// {"icon"} alone for a picture of the user's), or nothing when it closed
// without a choice.
class BillTypeIconChooseSheet
{
public:
    using Callback = std::function<void(std::optional<QVariantMap> icon)>;
    // The view that lists the icons; it reports a choice through `choose`
    // and closes its dialog. Replaceable for tests.
    using ViewBuilder = std::function<QWidget *(std::function<void(QVariantMap)> choose)>;
    static void setViewBuilder(ViewBuilder builder);
    static QWidget *buildDefaultView(std::function<void(QVariantMap)> choose);

    static QCoro::Task<std::optional<QVariantMap>> show(QWidget *context, Callback callback);
};
