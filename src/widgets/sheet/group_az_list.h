#pragma once

#include "widgets/app_icons.h"
#include "widgets/letter_list_view.h"
#include "widgets/painted_cells.h"

#include <QAbstractListModel>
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

// The rows of a GroupAzList in the order given. A row is named for
// assistive tools by its title.
class GroupAzModel : public PaintedCellsModel<GroupAzRow>
{
    Q_OBJECT
public:
    using PaintedCellsModel<GroupAzRow>::PaintedCellsModel;

    QVariant data(const QModelIndex &index, int role) const override;

    bool headers() const { return headers_; }
    // The same records in the same places (by id and letter) change in
    // place, each changed row patched alone; other rows reset the model.
    void setRows(QList<GroupAzRow> rows, bool headers);
    bool showsHeader(int row) const;

private:
    bool headers_ = true;
};

// The list of contacts and merchants, a list view over its rows: a letter
// header where a new letter starts (unless headers are off), rows with a
// 40-point avatar, the title and an optional second line, a tick, row
// actions, and an index bar of the letters at the side that jumps to their
// header. Second lines are asked for only when a row is first painted, so a
// long list computes only what is seen. Up and Down move the keyboard row,
// Enter or Space taps it, Delete runs the first action; letters typed jump
// to their group.
class GroupAzList : public LetterListView
{
    Q_OBJECT
public:
    explicit GroupAzList(QWidget *parent = nullptr);

    void paintRow(QPainter *painter, const QStyleOptionViewItem &option, int row) const override;
    int rowHeight(int row) const override;

    // The rows in the order given (callers sort them); `headers` draws the
    // letter headers and the index bar.
    void setRows(QList<GroupAzRow> rows, bool headers = true);
    const QList<GroupAzRow> &rows() const { return model_->rows(); }
    GroupAzModel *rowModel() const { return model_; }
    void setActions(QList<GroupAzAction> actions) { actions_ = std::move(actions); }
    const QList<GroupAzAction> &actions() const { return actions_; }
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
    bool showsHeader(int row) const { return model_->showsHeader(row); }
    QRectF rowRect(int row) const;
    // The rows inside the viewport now.
    QList<int> visibleRows() const;
    int keyboardRow() const;
    void setKeyboardRow(int row);
    int hoveredRow() const { return hovered_; }
    int pressedRow() const { return pressed_; }
    // The row a drag would drop before, -1 while not dragging.
    int dragTarget() const { return dragging_ ? dragTarget_ : -1; }
    void jumpTo(const QString &letter);
    void runAction(int row, int action);
    QRectF actionRect(int row, int action) const;
    bool hasSecondLines() const { return subtitleOf || subtitlesOf; }

    static constexpr int kHeaderHeight = 30;
    static constexpr int kRowHeight = 56;
    static constexpr int kTwoLineHeight = 64;
    static constexpr int kAvatar = 40;
    static constexpr int kBarWidth = 22;
    // Room below the last row.
    static constexpr int kEndRoom = 8;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void pointerLeft() override { hovered_ = -1; }
    void updateGeometries() override;

private:
    void relayout();
    void askSubtitles(const QList<int> &rows) const;
    int rowAt(double contentY) const;
    QString letterAtBar(double y) const;
    void ensureVisible(int row);
    void openMenu(int row, const QPoint &globalPos);

    GroupAzModel *model_;
    QList<GroupAzAction> actions_;
    mutable QList<std::optional<QString>> subtitles_;
    QList<double> tops_;
    double contentHeight_ = 0;
    bool reorderable_ = false;
    int hovered_ = -1;
    int pressed_ = -1;
    int dragTarget_ = -1;
    bool dragging_ = false;
    QPointF pressPoint_;
    QString pressedLetter_;
    qint64 pressTime_ = 0;
};
