#pragma once

#include <QFont>
#include <QPoint>
#include <QStyledItemDelegate>

class AccountDataSource;
struct TagBean;

// Draws the statistics table's cells from the row source's roles: texts
// with the keyword marked bold and framed, account icons, member avatars,
// tag chips, the selection boxes of batch mode and the row hover fill.
class AccountCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kCellPadding = 6;
    static constexpr int kCheckboxSize = 16;
    static constexpr int kIconSize = 16;
    static constexpr int kAvatarSize = 20;
    static constexpr int kChipGap = 4;
    static constexpr int kRemarkTooltipWidth = 360;

    explicit AccountCellDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // The remark's tooltip: the whole remark, primary colour at 14, at most
    // 360 units wide.
    static QString remarkTooltip(const QString &remark);
    // The one-line text a cell shows: up to its first line break, cut with an
    // ellipsis to `width`; the keyword spans that remain visible come along.
    struct Line
    {
        QString text;
        QList<QPoint> boldSpans;
        bool elided = false;
    };
    static Line fitLine(const QString &text, const QList<QPoint> &spans, const QFont &font, double width);
    static QFont chipFont();
    static double ellipsisWidth();

private:
    QRectF checkboxRect(const QStyleOptionViewItem &option) const;
};
