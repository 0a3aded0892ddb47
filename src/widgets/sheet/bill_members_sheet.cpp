/*
 * Offers a bill's members in a grid and turns a tap, or a finished split, into a BillMembers value
 * for the caller. BillMembersSheet::show picks the route: a split of two or more members goes
 * straight to MultiMembersChoose, and anything smaller gets a BillMembersSheetView in a dialog.
 * The view opens on a progress page, and each answer of the member stream runs rebuild, which
 * replaces the list page from the merged members. Cell taps and the split button both end in
 * deliver, which calls the callback or closes the dialog so that show can resume with the value.
 */
#include "widgets/sheet/bill_members_sheet.h"

#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/translation_service.h"
#include "core/managers/member_manager.h"
#include "widgets/app_icons.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/image_loader.h"
#include "widgets/member_tile.h"
#include "widgets/sheet/chooser_grid.h"
#include "widgets/sheet/chooser_pages.h"
#include "widgets/sheet/member_choose_sheet.h"
#include "widgets/sheet/multi_members_choose.h"
#include "widgets/styled_font.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_progress_indicator.h"
#include "widgets/zy_scroll_configuration.h"
#include "widgets/zy_text_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <QSet>

namespace {

// Where paintMemberCell puts the avatar of a cell.
QRectF avatarOfCell(const QRectF &cell)
{
    // In a 70-wide cell starting at x 0 the centre is 35, so the avatar spans x 15 to 55 and
    // starts 8 below the cell's top. Changing the avatar's place in paintMemberCell means changing
    // it here too, or the veil lands beside the picture.
    constexpr double kAvatar = 40;
    return QRectF(cell.center().x() - kAvatar / 2, cell.top() + 8, kAvatar, kAvatar);
}

void paintArchivedVeil(QPainter &painter, const QRectF &avatar)
{
    QPainterPath disc;
    disc.addEllipse(avatar);
    // The clip, font and pen set here must not leak into the cells painted next with the same
    // painter, hence the save and restore pair.
    painter.save();
    painter.setClipPath(disc);
    painter.fillRect(avatar, QColor(0, 0, 0, 140));
    QFont font;
    font.setPixelSize(9);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(avatar, Qt::AlignCenter, translate(QStringLiteral("已归档")));
    painter.restore();
}

// The wide "多成员分摊" button under the grid, with its small arrow.
class MultiSplitLabel : public QWidget
{
public:
    explicit MultiSplitLabel(const QColor &color)
        : color_(color)
    {
        auto *line = new QHBoxLayout(this);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(4);
        line->addStretch(1);
        auto *text = new QLabel(translate(QStringLiteral("多成员分摊")));
        text->setFont(styledFont(text->font(), 14, QFont::Medium));
        QPalette look = text->palette();
        look.setColor(QPalette::WindowText, color_);
        text->setPalette(look);
        line->addWidget(text);
        auto *arrow = new QWidget;
        arrow->setFixedSize(14, 14);
        arrow_ = arrow;
        // The arrow is a plain widget whose paint event is drawn from eventFilter below, which
        // spares it a class of its own.
        arrow->installEventFilter(this);
        line->addWidget(arrow);
        line->addStretch(1);
        // The label and its children let mouse events through, so a press on the text or the arrow
        // reaches the button around them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == arrow_ && event->type() == QEvent::Paint) {
            QPainter painter(arrow_);
            painter.setRenderHint(QPainter::Antialiasing);
            AppIcons::paint(painter, QRectF(arrow_->rect()), AppIcon::arrowForwardIos, color_, 12);
            // Returning true ends the handling of the paint event here.
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    QColor color_;
    QWidget *arrow_ = nullptr;
};

} // namespace

BillMembersSheetView::BillMembersSheetView(std::optional<BillMembers> members, double amount, bool single,
                                           std::optional<QString> sBid, std::function<void(BillMembers)> onResult,
                                           QWidget *parent)
    : QWidget(parent)
    , members_(members.value_or(BillMembers {}))
    , amount_(amount)
    , single_(single)
    , sBid_(std::move(sBid))
    , onResult_(std::move(onResult))
{
    setObjectName(QStringLiteral("BillMembersSheet"));
    // Tests the parameter, which is still intact because value_or on it copies. The total set to 0
    // here does not last: the line after the block puts the sheet's amount in for both cases.
    if (!members) {
        members_.calcType = 1;
        members_.total = 0;
    }
    members_.total = amount_;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    pages_ = new QStackedWidget;
    column->addWidget(pages_, 1);
    auto *waiting = new QWidget;
    auto *waitingColumn = new QVBoxLayout(waiting);
    waitingColumn->setContentsMargins(0, 0, 0, 0);
    auto *progress = new QWidget;
    progress->setFixedHeight(200);
    auto *progressColumn = new QVBoxLayout(progress);
    progressColumn->addWidget(new ZyProgressIndicator, 0, Qt::AlignCenter);
    waitingColumn->addWidget(progress);
    waitingColumn->addStretch(1);
    // The first page added becomes the current one, so the progress indicator shows until rebuild
    // switches to a list page. It stays in the stack afterwards.
    pages_->addWidget(waiting);
    setMinimumHeight(200);

    // Started last, as the callback leads to rebuild, which needs pages_. If opening the stream
    // throws, the error is logged and the progress page remains, because rebuild runs only on a
    // stream answer.
    try {
        stream_ = MultiMembersChoose::memberStream(sBid_);
        stream_->listen(this, [this](const QList<MemberBean> &list) { onStreamMembers(list); });
    } catch (const std::exception &error) {
        logError(QStringLiteral("bill_members_sheet"), error);
    }
}

// The first member of the split stands for the selection; 0 means that nobody is selected.
qint64 BillMembersSheetView::selectedMid() const
{
    return members_.members.isEmpty() ? 0 : members_.members.first().mid;
}

// Members are offered source by source, and the first one with a given mid wins. If mid 5 comes
// both from the stream and from the cache, the streamed bean is kept and the cached one dropped.
QList<MemberBean> BillMembersSheetView::mergedChoiceMembers(const QList<MemberBean> &streamed,
                                                            const BillMembers &members,
                                                            const std::optional<QString> &sBid, qint64 selectedMid)
{
    const bool local = !sBid || sBid->isEmpty();
    QList<MemberBean> merged;
    QSet<qint64> seen;
    const auto offer = [&](const MemberBean &member) {
        const qint64 mid = member.mid.value_or(0);
        // A missing mid counts as 0 and is dropped, so the "不选择" cell can only come from rebuild.
        if (mid == 0 || seen.contains(mid))
            return;
        seen.insert(mid);
        merged.append(member);
    };
    for (const MemberBean &member : streamed)
        offer(member);
    const MemberManager &manager = MemberManager::instance();
    // The split's own members are looked up by mid with no check of their book or archived state,
    // so somebody already in the split does not vanish from the choice.
    for (const BillMember &member : members.members) {
        if (const std::optional<MemberBean> known = manager.memberOf(member.mid))
            offer(*known);
    }
    for (const MemberBean &member : manager.members()) {
        if (member.del)
            continue;
        // Without a book, a member matches when its sBid is either missing or empty. With a book
        // the two optionals are compared directly, so a member without an sBid does not match.
        const bool sameBook = local ? (!member.sBid || member.sBid->isEmpty()) : member.sBid == sBid;
        if (sameBook)
            offer(member);
    }
    // rebuild passes the first mid of the split, which the loop over the split has already
    // offered; this step counts for callers that pass another mid.
    if (selectedMid > 0) {
        if (const std::optional<MemberBean> selected = manager.memberOf(selectedMid))
            offer(*selected);
    }
    // The sort is stable, so equal values keep the order in which the sources offered them, and a
    // missing sort counts as 0. A with 2, B with none and C with 2 come out as B, A, C.
    std::stable_sort(merged.begin(), merged.end(), [](const MemberBean &left, const MemberBean &right) {
        return left.sort.value_or(0) < right.sort.value_or(0);
    });
    return merged;
}

// Each answer replaces the previous list as a whole; nothing is merged with earlier answers.
void BillMembersSheetView::onStreamMembers(const QList<MemberBean> &members)
{
    streamAnswered_ = true;
    streamed_ = members;
    rebuild();
}

void BillMembersSheetView::rebuild()
{
    if (listPage_) {
        // removeWidget only takes the page out of the stack, so it is deleted separately. The
        // grid, the empty view and the split button live inside that page, which is why their
        // pointers are cleared right after.
        pages_->removeWidget(listPage_);
        delete listPage_;
    }
    grid_ = nullptr;
    empty_ = nullptr;
    multi_ = nullptr;
    listed_.clear();
    const QList<MemberBean> offered = mergedChoiceMembers(streamed_, members_, sBid_, selectedMid());
    // With nobody to offer, the "不选择" cell is left out as well. listed_ stays empty, so tap
    // ignores every index.
    if (offered.isEmpty()) {
        QWidget *page = noMembersPage(this, &empty_);
        listPage_ = page;
        pages_->addWidget(page);
        pages_->setCurrentWidget(page);
        setMinimumHeight(300);
        return;
    }
    // Cell indexes and listed_ indexes must stay equal, as painting and tap both look members up
    // by cell index. The extra first entry puts offered member 0 in cell 1.
    listed_.append(notSelectedMember());
    listed_.append(offered);

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    auto *contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 12);
    contentColumn->setSpacing(4);

    QList<ChooserGrid::Item> items;
    for (const MemberBean &member : std::as_const(listed_))
        items.append({member.name, QString()});
    ChooserGridLayout layout;
    layout.minCellWidth = MemberChooseSheet::kCellWidth;
    layout.cellHeight = MemberChooseSheet::kCellHeight;
    layout.mainSpacing = 4;
    layout.padding = QMargins(12, 8, 12, 4);
    grid_ = new ChooserGrid(
        items, layout,
        [this](QPainter &painter, const QRectF &cell, int index, ChooserGrid::CellState) {
            const MemberBean &member = listed_.at(index);
            // With an empty split selectedMid is 0, which marks the cell whose mid is missing or 0
            // as selected.
            paintMemberCell(painter, cell, member, member.mid.value_or(0) == selectedMid(), this);
            if (member.del.value_or(0) == 1)
                paintArchivedVeil(painter, avatarOfCell(cell));
        },
        [this](int index) { tap(index); });
    grid_->setObjectName(QStringLiteral("BillMembersGrid"));
    // With grid_ as the context object the connection ends when the grid is deleted, so repeated
    // rebuilds do not pile up connections or call into an old grid.
    connect(&ImageLoader::instance(), &ImageLoader::imageReady, grid_, [this] { grid_->refresh(); });
    contentColumn->addWidget(grid_);

    if (!single_) {
        ZyCupertinoButtonOptions look;
        look.color = ZyContextExtensions::color12(this);
        look.padding = QMargins(16, 12, 16, 12);
        look.borderRadius = CornerRadii::circular(10);
        auto *multi = new ZyCupertinoButton(
            new MultiSplitLabel(ZyContextExtensions::foregroundColor(this)),
            [this] {
                // Dropping the task does not cancel the coroutine; it runs on by itself while the
                // split dialog is open.
                QCoro::Task<> opening = openMulti();
                Q_UNUSED(opening);
            },
            look);
        multi->setObjectName(QStringLiteral("MultiMembersButton"));
        multi->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        multi_ = multi;
        auto *holder = new QHBoxLayout;
        holder->setContentsMargins(16, 4, 16, 0);
        holder->addWidget(multi, 1);
        contentColumn->addLayout(holder);
    }
    contentColumn->addStretch(1);
    scroll->setWidget(content);
    listPage_ = new ZyScrollConfiguration(scroll);
    pages_->addWidget(listPage_);
    pages_->setCurrentWidget(listPage_);
    // The grid's height is measured at a width of 400, then room is added for what lies around it.
    // A grid 300 high asks for 324 when single and 384 with the split button; one 400 high with
    // the button would need 484 and is held at 440, leaving the rest to scrolling.
    setMinimumHeight(std::min(grid_->heightForWidth(400) + (single_ ? 24 : 84), 440));
}

// With a callback set, the dialog is not closed from here; closing is then up to the receiver.
// Otherwise the value travels in the QVariant that show unpacks.
void BillMembersSheetView::deliver(const BillMembers &result)
{
    if (onResult_) {
        onResult_(result);
        return;
    }
    closeZyDialog(this, QVariant::fromValue(result));
}

void BillMembersSheetView::tap(int index)
{
    if (index < 0 || index >= listed_.size())
        return;
    // The tapped member gets the full amount: a cell with mid 7 and an amount of 30 calls
    // fromMember(7, 30). A cell without a mid passes 0.
    deliver(BillMembers::fromMember(listed_.at(index).mid.value_or(0), amount_));
}

QCoro::Task<> BillMembersSheetView::openMulti()
{
    // The sheet may be destroyed while the split dialog is open, so it is reached only through
    // this guarded pointer after the co_await.
    QPointer<BillMembersSheetView> self = this;
    QCoro::Task<std::optional<BillMembers>> editing = MultiMembersChoose::show(window(), members_.deepCopy(), sBid_);
    const std::optional<BillMembers> result = co_await editing;
    // Dismissing the split dialog comes back to this sheet as it was.
    if (self && result)
        self->deliver(*result);
}

QCoro::Task<std::optional<BillMembers>> BillMembersSheet::show(QWidget *context, std::optional<QString> sBid,
                                                               bool single, double amount,
                                                               std::optional<BillMembers> members)
{
    const double total = centRound(amount);
    // Below this branch members is known to hold a value, which makes the plain dereferences there
    // valid.
    if (!members || members->members.size() < 2) {
        auto *view = new BillMembersSheetView(std::move(members), total, single, sBid);
        ZyDialogOptions options;
        options.title = translate(QStringLiteral("选择成员"));
        options.constraintsType = ZyDialogConstraintsType::fixed400x70;
        const std::optional<QVariant> result = co_await showZyDialog(context, view, options);
        // A dismissed dialog gives no value, and one closed with another type is treated the same
        // way. Checking the type first keeps value() from returning a default-constructed split.
        if (!result || result->userType() != qMetaTypeId<BillMembers>())
            co_return std::nullopt;
        const BillMembers chosen = result->value<BillMembers>();
        if (chosen.members.isEmpty())
            co_return std::nullopt;
        co_return chosen;
    }
    members->total = total;
    QCoro::Task<std::optional<BillMembers>> editing = MultiMembersChoose::show(context, members->deepCopy(), sBid);
    const std::optional<BillMembers> edited = co_await editing;
    co_return edited;
}

namespace {

// Shows a progress indicator and, once it has been drawn, the split dialog.
class BillMembersMultiOpener : public QWidget
{
public:
    BillMembersMultiOpener(BillMembers members, std::function<void()> onCancel,
                           std::function<void(BillMembers)> onResult, std::optional<QString> sBid)
        : members_(std::move(members))
        , onCancel_(std::move(onCancel))
        , onResult_(std::move(onResult))
        , sBid_(std::move(sBid))
    {
        setObjectName(QStringLiteral("BillMembersMultiOpener"));
        auto *column = new QVBoxLayout(this);
        column->addWidget(new ZyProgressIndicator, 0, Qt::AlignCenter);
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        // A widget gets a show event each time it is shown again; the flag keeps that from opening
        // a second dialog.
        if (started_)
            return;
        started_ = true;
        // Opening waits for the next turn of the event loop, so the show event finishes first.
        // With this as context, the call is dropped if the widget is destroyed before then.
        QTimer::singleShot(0, this, [this] {
            QCoro::Task<> opening = open(this, members_.deepCopy(), onCancel_, onResult_, sBid_);
            Q_UNUSED(opening);
        });
    }

private:
    // Static, with its parameters taken by value: the coroutine keeps its own copies of the split
    // and the callbacks, so it does not read members of a widget that may be gone when the dialog
    // closes.
    static QCoro::Task<> open(QPointer<QWidget> view, BillMembers copy, std::function<void()> onCancel,
                              std::function<void(BillMembers)> onResult, std::optional<QString> sBid)
    {
        QCoro::Task<std::optional<BillMembers>> editing = MultiMembersChoose::show(view, std::move(copy), sBid);
        const std::optional<BillMembers> result = co_await editing;
        // If the view was destroyed or hidden meanwhile, neither callback runs, even when a split
        // was confirmed.
        if (!view || !view->isVisible())
            co_return;
        if (result) {
            if (onResult)
                onResult(*result);
        } else if (onCancel) {
            onCancel();
        }
    }

    BillMembers members_;
    std::function<void()> onCancel_;
    std::function<void(BillMembers)> onResult_;
    std::optional<QString> sBid_;
    bool started_ = false;
};

} // namespace

QWidget *BillMembersSheet::multiOpener(BillMembers members, std::function<void()> onCancel,
                                       std::function<void(BillMembers)> onResult, std::optional<QString> sBid)
{
    // Created without a parent, so the caller has to place it in a parent or delete it.
    return new BillMembersMultiOpener(std::move(members), std::move(onCancel), std::move(onResult), std::move(sBid));
}

void installBillMembersSheetOpener()
{
    // The lambda is not a coroutine itself: it hands on the task of show, whose by-value
    // parameters keep the book and the split alive after request is gone.
    setBillMembersSheetOpener([](BillMembersSheetRequest request) -> QCoro::Task<std::optional<BillMembers>> {
        return BillMembersSheet::show(request.context, request.sBid, request.singleOnly, request.total,
                                      request.members);
    });
}
