/*
 * Rows delivered for one unfolded pie item become a stack of small lines, each with a tree
 * connector, a name and its figures. setRows drops the old lines and builds new ones through
 * buildRow, which also records each connector. The connector colour follows the parent item's
 * percentage and the list's width, so resizing and palette or style changes recolour the recorded
 * connectors without rebuilding the lines.
 */
#include "features/home/analysis/analyse_level2_list.h"

#include "app/zy_context_extensions.h"
#include "features/home/analysis/tree_node_painter.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/zy_gesture_detector.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// `parent` is the chart item the rows hang under; the Qt parent is `parentWidget`.
AnalyseLevel2List::AnalyseLevel2List(std::function<void(const PieChartItem &)> onTap, const PieChartItem &parent,
                                     QWidget *parentWidget)
    : QWidget(parentWidget)
    , onTap_(std::move(onTap))
    , parent_(parent)
    , layout_(new QVBoxLayout(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    // Maximum makes the size hint the upper bound of the height, so spare room in the surrounding
    // layout does not stretch the rows apart.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

QColor AnalyseLevel2List::connectorColor() const
{
    return AnalyseBase::level2ConnectorColor(parent_.percentage, width(), this);
}

// The row has no parent until setRows adds it to the layout. Its connector belongs to the row, and
// connectors_ merely points to it, so that pointer is valid only as long as the row lives.
QWidget *AnalyseLevel2List::buildRow(const PieChartItem &item, bool isLast)
{
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addSpacing(30);
    auto *connector = new TreeNodeView(isLast, connectorColor());
    connectors_.append(connector);
    row->addWidget(connector, 0, Qt::AlignBottom);
    row->addSpacing(4);
    const QColor textColor = ZyContextExtensions::color70(this);
    const auto makeLabel = [&textColor](const QString &text) {
        auto *label = new QLabel(text);
        // Type names are the user's text: never read as markup.
        label->setTextFormat(Qt::PlainText);
        PageKit::style(label, PageKit::TextLook {.size = 12, .weight = -1});
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, textColor);
        label->setPalette(palette);
        return label;
    };
    QLabel *name = makeLabel(item.name);
    name->setObjectName(QStringLiteral("level2Name"));
    row->addWidget(name, 0, Qt::AlignBottom);
    row->addStretch(1);
    QLabel *figures = makeLabel(AnalyseBase::level2Text(item));
    figures->setObjectName(QStringLiteral("level2Figures"));
    row->addWidget(figures, 0, Qt::AlignBottom);
    // The callback and the item are captured by value, as items_ is replaced by the next setRows.
    // An empty callback is passed on as an empty function, not wrapped in a lambda that would
    // throw when tapped.
    const std::function<void(const PieChartItem &)> onTap = onTap_;
    return new ZyGestureDetector(
        content, onTap ? std::function<void()>([onTap, item] { onTap(item); }) : std::function<void()>(),
        HitTestBehavior::opaque);
}

void AnalyseLevel2List::setRows(const QList<SQLAnalyseBean> &rows)
{
    // Deleting a view also takes it out of the layout and destroys its connector, so both lists
    // must be cleared before anything recolours the connectors.
    for (QWidget *view : std::as_const(rowViews_))
        delete view;
    rowViews_.clear();
    connectors_.clear();
    items_ = PieChartItem::fromSQLAnalyse(rows, true, false);
    for (qsizetype i = 0; i < items_.size(); ++i) {
        // The connector of the last row is told that no sibling follows: with three rows, that is
        // index 2.
        QWidget *view = buildRow(items_.at(i), i == items_.size() - 1);
        rowViews_.append(view);
        layout_->addWidget(view);
        // Shown at once, so the list's height is right before the next turn
        // of the event loop.
        view->show();
    }
    updateGeometry();
}

void AnalyseLevel2List::refreshConnectors()
{
    const QColor color = connectorColor();
    for (TreeNodeView *connector : std::as_const(connectors_))
        connector->setColor(color);
}

void AnalyseLevel2List::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    refreshConnectors();
}

void AnalyseLevel2List::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        refreshConnectors();
}
