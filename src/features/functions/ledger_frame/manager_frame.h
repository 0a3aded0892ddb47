#pragma once

#include <QList>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QScrollArea;
class QSpacerItem;
class QVBoxLayout;
class QWidget;

namespace LedgerFrame {

struct ManagerFrameOptions
{
    // The title bar's middle: a title (PageKit::TextRole::BarTitle) or the ledger's tabs.
    QWidget *title = nullptr;
    // At the title bar's end, the "…" menu last.
    QList<QWidget *> actions;
    // The add button.
    QWidget *floatingButton = nullptr;
    // As the scaffold's: none counts as yes.
    std::optional<bool> isDialog;
    bool showBack = true;
    std::function<void()> onBack;
    // Around the scrolling column and between its header, list and link.
    QMargins margins;
    int spacing = 8;
    // The scroll bar keeps its room while the list is short, so that the
    // rows do not move when it grows past the window.
    bool keepScrollBarRoom = false;
    // The column scrolls as a whole; else it fills the page and the rows
    // take its room (a list that scrolls or pages by itself).
    bool scrolls = true;
    // Under the column, outside its scrolling (a selection's actions); the
    // frame takes it.
    QWidget *bottomBar = nullptr;
    // Without one the page draws its own bar (see `setPinned`), and the add
    // button, when there is one, is the page's to place.
    bool titleBar = true;
    // Where the empty state stands: at the top of the list, in the middle of
    // the page with the archive link right under it, or filling the page.
    enum class EmptyPlace { top, centre, fill };
    EmptyPlace emptyPlace = EmptyPlace::top;
    // Room under the archive link while rows show, so that the add button
    // does not cover the last of them.
    int bottomRoom = 0;
    // Room above the scrolling column for `setPinned`.
    bool pinned = false;
};

// The frame a ledger's manager page is built in: the title bar with its
// actions and back button, the add button, and a scrolling column of the
// header with the totals, the list (the ledger's rows, or the empty state in
// their place) and the link to the archived rows. The ledger fills in the
// header and the rows and says when the list is empty or has an archive.
class ManagerFrame : public QObject
{
    Q_OBJECT
public:
    // Lays the frame out as the whole of `page`, which owns it.
    ManagerFrame(QWidget *page, ManagerFrameOptions options);

    // Each takes the place of the one set before, which goes; none leaves
    // the place empty.
    void setHeader(QWidget *header);
    // Between the header and the list.
    void setTabs(QWidget *tabs);
    // Above the scrolling column, staying while it scrolls (a tip, or a
    // header that collapses into the page's bar).
    void setPinned(QWidget *pinned);
    void setRows(QWidget *rows);

    // The empty state stands in place of the rows while `empty`; `make`
    // builds it when it first shows.
    void showEmptyState(bool empty, const std::function<QWidget *()> &make);
    // The link under the list while `shown`; `make` builds it when it first
    // shows.
    void showArchiveLink(bool shown, const std::function<QWidget *()> &make);

    QWidget *emptyState() const { return empty_; }
    QWidget *archiveLink() const { return link_; }
    QWidget *header() const { return header_; }
    QWidget *tabs() const { return tabs_; }
    QWidget *pinned() const { return pinned_; }
    QWidget *rows() const { return rows_; }
    QWidget *body() const { return body_; }
    // None when the column does not scroll.
    QScrollArea *scroll() const { return scroll_; }

private:
    // The stretches that keep a centred or filling empty state in its place.
    void placeEmpty(bool empty);

    ManagerFrameOptions::EmptyPlace emptyPlace_ = ManagerFrameOptions::EmptyPlace::top;
    int bottomRoom_ = 0;
    QWidget *body_ = nullptr;
    QWidget *list_ = nullptr;
    QVBoxLayout *pinnedColumn_ = nullptr;
    QSpacerItem *centreStretch_ = nullptr;
    QSpacerItem *room_ = nullptr;
    QVBoxLayout *column_ = nullptr;
    QVBoxLayout *listColumn_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    bool scrolls_ = true;
    QPointer<QWidget> header_;
    QPointer<QWidget> tabs_;
    QPointer<QWidget> pinned_;
    QPointer<QWidget> rows_;
    QPointer<QWidget> empty_;
    QPointer<QWidget> link_;
};

} // namespace LedgerFrame
