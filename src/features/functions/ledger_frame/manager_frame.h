#pragma once

#include <QList>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace LedgerFrame {

// A ledger page's title: 17 pixels, semi-bold.
QWidget *pageTitle(const QString &text, Qt::Alignment alignment = {});

struct ManagerFrameOptions
{
    // The title bar's middle: a `pageTitle` or the ledger's tabs.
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
    // The empty state takes the column's free height, as a card filling the
    // page; else it is as tall as it needs.
    bool emptyFills = false;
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
    QWidget *rows() const { return rows_; }
    QWidget *body() const { return body_; }
    // None when the column does not scroll.
    QScrollArea *scroll() const { return scroll_; }

private:
    QWidget *body_ = nullptr;
    QVBoxLayout *column_ = nullptr;
    QVBoxLayout *listColumn_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    QWidget *list_ = nullptr;
    bool scrolls_ = true;
    bool emptyFills_ = false;
    QPointer<QWidget> header_;
    QPointer<QWidget> tabs_;
    QPointer<QWidget> rows_;
    QPointer<QWidget> empty_;
    QPointer<QWidget> link_;
};

} // namespace LedgerFrame
