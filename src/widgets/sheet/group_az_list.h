#pragma once

#include "widgets/app_icons.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// One row of a GroupAzList: a contact or merchant with its avatar.
struct GroupAzRow
{
    qint64 id = 0;
    QString letter;
    QString title;
    // The avatar reference (ZyImage), the packaged picture shown without
    // one, and the colour of the letter disc drawn when neither is there.
    std::optional<QString> icon;
    std::optional<QString> defaultImage;
    QColor discColor;
    bool ticked = false;
};

// A row action, shown as a round button at the row's end while the pointer
// is over it or the keyboard stands on it, and in the context menu.
struct GroupAzAction
{
    AppIcon icon = AppIcon::deleteIcon;
    QColor color;
    QString label;
};

// The painted list of contacts and merchants: a letter header where a new
// letter starts (unless headers are off), rows with a 40-point avatar, the
// title and an optional second line, a tick, row actions, and an index bar
// of the letters at the side that jumps to their header. Second lines are
// asked for only when a row is first painted, so a long list computes only
// what is seen. Up and Down move the keyboard row, Enter or Space taps it,
// Delete runs the first action; letters typed jump to their group.
class GroupAzList : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit GroupAzList(QWidget *parent = nullptr);

    // The rows in the order given (callers sort them); `headers` draws the
    // letter headers and the index bar.
    void setRows(QList<GroupAzRow> rows, bool headers = true);
    const QList<GroupAzRow> &rows() const { return rows_; }
    void setActions(QList<GroupAzAction> actions) { actions_ = std::move(actions); }
    // The second line of a row, asked once per row after setRows or
    // refreshSubtitles; an empty text leaves the row one line high.
    std::function<QString(int row)> subtitleOf;
    // The second lines of all the rows about to be painted that have none
    // yet, one text per row asked and in the same order; when set it is
    // asked in place of subtitleOf, so the rows seen are computed together.
    std::function<QStringList(const QList<int> &rows)> subtitlesOf;
    std::function<void(int row)> onTap;
    std::function<void(int row)> onLongPress;
    std::function<void(int row, int action)> onAction;
    // With reordering on, a row dragged with the mouse (or moved with
    // Ctrl+Up and Ctrl+Down) reports its old and new place.
    std::function<void(int from, int to)> onReorder;
    void setReorderable(bool reorderable) { reorderable_ = reorderable; }

    // Forgets the second lines; visible rows ask again when painted.
    void refreshSubtitles();
    // Whether the row's second line was asked for.
    bool hasSubtitle(int row) const { return subtitles_.value(row).has_value(); }
    QString subtitle(int row) const { return subtitles_.value(row).value_or(QString()); }
    QStringList letters() const;
    bool showsHeader(int row) const;
    QRectF rowRect(int row) const;
    // The rows inside the viewport now.
    QList<int> visibleRows() const;
    int keyboardRow() const { return focused_; }
    void setKeyboardRow(int row);
    void jumpTo(const QString &letter);
    void runAction(int row, int action);

    static constexpr int kHeaderHeight = 30;
    static constexpr int kRowHeight = 56;
    static constexpr int kTwoLineHeight = 64;
    static constexpr int kAvatar = 40;
    static constexpr int kBarWidth = 22;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void relayout();
    bool hasSecondLines() const { return subtitleOf || subtitlesOf; }
    void askSubtitles(const QList<int> &rows) const;
    int rowAt(double contentY) const;
    QRectF actionRect(int row, int action) const;
    QString letterAtBar(double y) const;
    void ensureVisible(int row);
    void openMenu(int row, const QPoint &globalPos);

    QList<GroupAzRow> rows_;
    QList<GroupAzAction> actions_;
    mutable QList<std::optional<QString>> subtitles_;
    QList<double> tops_;
    QList<double> heights_;
    double contentHeight_ = 0;
    bool headers_ = true;
    bool reorderable_ = false;
    int focused_ = -1;
    int hovered_ = -1;
    int pressed_ = -1;
    int dragTarget_ = -1;
    bool dragging_ = false;
    QPointF pressPoint_;
    QString pressedLetter_;
    qint64 pressTime_ = 0;
};
