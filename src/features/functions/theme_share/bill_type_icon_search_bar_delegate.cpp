/*
 * Runs a paged online search for category icons and shows the hits in a grid from which a new
 * category can be made. The delegate holds the search state: the observable result, the page
 * number, the searched keyword and the token of the running request. The body listens to that
 * result, rebuilds itself when the kind of content changes, and asks the delegate for another page
 * as the user nears the end. Taps and keys in the grid go back through a callback to onIconTap,
 * which opens the create dialog or the page of the linked theme. Requests and dialogs are
 * coroutines, so objects needed after a wait are held by QPointer and checked before use.
 */
#include "features/functions/theme_share/bill_type_icon_search_bar_delegate.h"
#include "widgets/theme_follow.h"

#include "app/zy_context_extensions.h"
#include "common/action_sheet_dialog.h"
#include "common/color_ext.h"
#include "common/file_logger.h"
#include "common/http_fetch.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/beans/theme_share_bean.h"
#include "core/http/apis_theme_share.h"
#include "core/http/response_bean.h"
#include "features/functions/theme_share/bill_type_create_dialog.h"
#include "features/functions/theme_share/theme_share_pages.h"
#include "widgets/app_icons.h"
#include "widgets/bill_type_icon.h"
#include "widgets/empty_view.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/zy_icon_button.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {

// Room under the last row before the next page is asked for.
constexpr int kLoadMoreReach = 120;

// Wraps a hit as a category so that its label comes from shortname() and its picture from
// BillTypeIcon, as for a stored category. Setting extend1 to "1" carries the useWord flag over;
// without the flag the field keeps its default.
BillTypeBean hitType(const ThemeBillTypeIconBean &hit)
{
    BillTypeBean type;
    type.name = hit.name;
    type.icon = hit.icon;
    if (hit.useWord)
        type.extend1 = QStringLiteral("1");
    return type;
}

// The body of the results: nothing searched yet, no hits, or the count
// strip over the grid. It follows the delegate's result and asks for the
// next page when scrolled near the end.
class IconSearchResults : public QWidget
{
public:
    IconSearchResults(BillTypeIconSearchBarDelegate *delegate, QWidget *context)
        : QWidget(nullptr)
        , delegate_(delegate)
        , context_(context)
    {
        setObjectName(QStringLiteral("IconSearchResults"));
        column_ = new QVBoxLayout(this);
        column_->setContentsMargins(0, 0, 0, 0);
        column_->setSpacing(0);
        delegate_->result.listen(this, [this](const std::optional<ThemeBillTypeIconResult> &) { refresh(); });
        // The listener is for later changes; this call builds the view for whatever the delegate
        // holds now. state_ starts at -1, which matches no real state, so the first pass builds a
        // layout.
        refresh();
        // The search page lays its body out at its natural height: the
        // results take the whole area under the bar.
        if (context_) {
            context_->installEventFilter(this);
            setMinimumHeight(context_->contentsRect().height());
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The minimum height was taken from the context's size at construction, so it has to be
        // taken again on every resize. The event is then passed on and not consumed.
        if (watched == context_ && event->type() == QEvent::Resize)
            setMinimumHeight(context_->contentsRect().height());
        return QWidget::eventFilter(watched, event);
    }

private:
    // Maps the result to 0 (no search yet or one just started), 1 (answered, no hits) or 2 (hits).
    // Widgets are rebuilt only when that number changes, so a further page updates the same grid
    // and keeps the scroll position. A new search first clears the result, which goes through
    // state 0 and gives the next hits a fresh grid.
    void refresh()
    {
        if (!delegate_)
            return;
        const std::optional<ThemeBillTypeIconResult> &result = delegate_->result.get();
        const int state = !result ? 0 : result->results.isEmpty() ? 1 : 2;
        if (state != state_) {
            state_ = state;
            PageKit::clearLayout(column_);
            // These pointers refer to widgets of the layout just cleared. maybeLoadMore tests
            // scroll_, so they must be null until buildGrid sets them again.
            strip_ = nullptr;
            grid_ = nullptr;
            scroll_ = nullptr;
            if (state == 2) {
                buildGrid();
            } else {
                EmptyViewOptions empty;
                if (state == 1)
                    empty.title = translateArgs(QStringLiteral("没有找到“%s”相关图标"), {delegate_->query()});
                auto *view = new EmptyView(empty);
                view->setObjectName(QStringLiteral("IconSearchEmpty"));
                column_->addWidget(view, 0, Qt::AlignTop);
                column_->addStretch(1);
            }
        }
        if (state == 2) {
            strip_->setText(BillTypeIconSearchBarDelegate::countText(result->count));
            grid_->setHits(result->results);
        }
    }

    void buildGrid()
    {
        strip_ = new QLabel;
        strip_->setObjectName(QStringLiteral("IconSearchCount"));
        strip_->setFixedHeight(BillTypeIconSearchBarDelegate::kStripHeight);
        strip_->setContentsMargins(12, 0, 12, 0);
        PageKit::style(strip_, PageKit::TextLook {.size = 12, .weight = QFont::DemiBold});
        strip_->setAutoFillBackground(true);
        ThemeFollow::setColor(strip_, QPalette::Window, ZyContextExtensions::popupBackgroundColor);
        ThemeFollow::setColor(strip_, QPalette::WindowText, ZyContextExtensions::color54);
        column_->addWidget(strip_);

        // The tap callback is stored in the grid and may run when the delegate or the context is
        // gone, so it captures guarded pointers instead of this.
        QPointer<BillTypeIconSearchBarDelegate> delegate(delegate_);
        QPointer<QWidget> context(context_);
        grid_ = new BillTypeIconGrid([delegate, context](const ThemeBillTypeIconBean &hit) {
            if (delegate)
                delegate->onIconTap(context, hit);
        });
        grid_->setObjectName(QStringLiteral("IconSearchGrid"));
        scroll_ = PageKit::plainScroll(grid_, PageKit::Sideways::clipped);
        ThemeFollow::setColor(scroll_->viewport(), QPalette::Window, ZyContextExtensions::popupBackgroundColor);
        scroll_->viewport()->setAutoFillBackground(true);
        connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { maybeLoadMore(); });
        // A first page too short to fill the viewport never moves the scroll bar. The range change
        // covers that case: with maximum and value both 0 the distance is 0, and the next page is
        // requested without scrolling.
        connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { maybeLoadMore(); });
        column_->addWidget(scroll_, 1);
    }

    // Asks for a page when at most kLoadMoreReach pixels are left. With a maximum of 1000, a value
    // of 870 leaves 130 and does nothing, while 880 leaves 120 and loads. loading_ must be set
    // before load() starts, because more scroll signals can arrive while the request runs.
    void maybeLoadMore()
    {
        if (!scroll_ || !delegate_ || loading_ || !delegate_->canLoadMore())
            return;
        const QScrollBar *bar = scroll_->verticalScrollBar();
        if (bar->maximum() - bar->value() > kLoadMoreReach)
            return;
        loading_ = true;
        load();
    }

    QCoro::Task<> load()
    {
        QPointer<IconSearchResults> self(this);
        QPointer<BillTypeIconSearchBarDelegate> delegate(delegate_);
        co_await delegate_->loadMore();
        // The widget can be destroyed during the wait, so the flag is cleared only if it still
        // exists. Leaving the flag set would stop paging for good.
        if (self)
            self->loading_ = false;
    }

    QPointer<BillTypeIconSearchBarDelegate> delegate_;
    QPointer<QWidget> context_;
    QVBoxLayout *column_ = nullptr;
    QLabel *strip_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    BillTypeIconGrid *grid_ = nullptr;
    int state_ = -1;
    bool loading_ = false;
};

} // namespace

BillTypeIconSearchBarDelegate::BillTypeIconSearchBarDelegate(std::optional<qint64> bid, QObject *parent)
    : ZySearchDelegate(translate(QStringLiteral("请输入搜索关键词")), parent)
    , bid(bid)
{
    // The default opener is a replaceable function that returns the dialog's task, so onIconTap
    // can wait until the sheet has closed.
    openCreateDialog = [](QWidget *context, std::optional<qint64> book, ThemeBillTypeIconBean hit) {
        return BillTypeCreateDialog::show(context, book, std::move(hit));
    };
}

BillTypeIconSearchBarDelegate::~BillTypeIconSearchBarDelegate()
{
    // Stops a request still in flight. Its coroutine resumes with a null self and leaves before
    // touching any member.
    if (cancelToken_)
        cancelToken_->cancel();
}

// Takes 24 pixels off the window width and counts the whole cells that fit. A very narrow window
// gives zero or a negative number, which is raised to 1; the grid divides by this value, so it
// must never be 0.
int BillTypeIconSearchBarDelegate::columnsFor(double windowWidth)
{
    return std::max(1, int(std::floor((windowWidth - 24) / kCellWidth)));
}

QString BillTypeIconSearchBarDelegate::countText(qint64 count)
{
    return translateArgs(QStringLiteral("共搜索到 %s 个"), {QString::number(count)});
}

// False before an answer, for a count of 0, and once the loaded hits reach the count. If pages
// bring 20 hits and the count is 45, the sizes 20 and 40 allow another page and 45 ends it.
bool BillTypeIconSearchBarDelegate::canLoadMore() const
{
    const std::optional<ThemeBillTypeIconResult> &hits = result.get();
    return hits && hits->count != 0 && hits->results.size() < hits->count;
}

QCoro::Task<> BillTypeIconSearchBarDelegate::search(QString query)
{
    co_await searchPage(true, std::move(query));
}

QCoro::Task<> BillTypeIconSearchBarDelegate::loadMore()
{
    if (!canLoadMore())
        co_return;
    // Pages on with the keyword that produced the current hits, not with the text now in the
    // search field, so that one list never mixes two searches.
    co_await searchPage(false, searchedQuery_);
}

// Fetches one page and publishes it. With reset the old hits are dropped and paging starts at 1;
// otherwise the next page is appended. Starting either kind cancels the request before it, so at
// most one answer is accepted at a time.
QCoro::Task<> BillTypeIconSearchBarDelegate::searchPage(bool reset, QString query)
{
    QPointer<BillTypeIconSearchBarDelegate> self(this);
    query = query.left(kMaxKeyword);
    if (reset) {
        result.replace(std::nullopt);
        page = 1;
        searchedQuery_ = query;
    } else {
        ++page;
    }
    if (cancelToken_)
        cancelToken_->cancel();
    // The coroutine keeps its own reference to the token. By the time the answer arrives
    // cancelToken_ may already belong to a newer search, so the check below has to ask this token
    // and not the member.
    auto token = std::make_shared<HttpCancelToken>();
    cancelToken_ = token;
    ThemeBillTypeIconResult answer = co_await ApisThemeShare::billTypeIcons(token, query, page);
    // A cancelled request belongs to a query or page that was given up: its
    // empty answer must not replace or shorten what the newer one brings.
    if (!self || token->isCancelled())
        co_return;
    cancelToken_.reset();
    QList<ThemeBillTypeIconBean> checked;
    checked.reserve(answer.results.size());
    // Each hit is checked and kept, not filtered out. canLoadMore compares the list size with the
    // server's count, so dropping hits here would leave the list short and keep asking for pages.
    for (ThemeBillTypeIconBean &hit : answer.results)
        checked.append(BillTypeCreateDialog::checkedHit(std::move(hit)));
    // After a reset the result is empty and the page becomes the whole list; otherwise the page
    // joins a copy of the old one. The copy is put back through replace() so that listeners are
    // told.
    std::optional<ThemeBillTypeIconResult> merged = result.get();
    if (!merged) {
        merged = ThemeBillTypeIconResult {answer.count, std::move(checked)};
    } else {
        merged->count = answer.count;
        merged->results.append(checked);
    }
    result.replace(std::move(merged));
}

QWidget *BillTypeIconSearchBarDelegate::buildResults(QWidget *context)
{
    // Created without a parent, so the caller must put it into a layout or delete it.
    return new IconSearchResults(this, context);
}

QList<QWidget *> BillTypeIconSearchBarDelegate::buildActions(QWidget *context)
{
    QPointer<BillTypeIconSearchBarDelegate> self(this);
    QPointer<QWidget> place(context);
    auto *close = new ZyIconButton(AppIcon::close, [self, place] {
        if (self)
            self->close(place, self->query());
    });
    close->setObjectName(QStringLiteral("IconSearchClose"));
    close->setAccessibleName(translate(QStringLiteral("关闭")));
    return {close};
}

QWidget *BillTypeIconSearchBarDelegate::buildSearching(QWidget *context)
{
    auto *bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("IconSearchProgress"));
    // An equal minimum and maximum makes Qt show a busy bar without a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(2);
    const QColor track = ColorExt::withSafeOpacity(ZyContextExtensions::popupBackgroundColor(context), 0.3);
    const QColor primary = ZyContextExtensions::tintColor(context);
    // Both colours are written into the style sheet as #AARRGGBB, which keeps the track's opacity
    // of 0.3.
    bar->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: %1; } QProgressBar::chunk { "
                                      "background: %2; }")
                           .arg(track.name(QColor::HexArgb), primary.name(QColor::HexArgb)));
    return bar;
}

// The hit is taken by value because the coroutine outlives the call, and the grid's list may be
// replaced while a dialog is open.
QCoro::Task<> BillTypeIconSearchBarDelegate::onIconTap(QWidget *context, ThemeBillTypeIconBean hit)
{
    QPointer<BillTypeIconSearchBarDelegate> self(this);
    QPointer<QWidget> place(context);
    // Preset to "create", so a hit without a linked theme skips the sheet. A dismissed sheet
    // leaves the choice empty, which matches neither 1 nor 2 and ends the method.
    std::optional<int> choice = 1;
    if (hit.themeId.value_or(0) >= 1) {
        choice = co_await showActionSheetDialog(
            hitType(hit).shortname(),
            {{translate(QStringLiteral("新建分类")), 1, false}, {translate(QStringLiteral("查看关联主题")), 2, false}});
        if (!self)
            co_return;
    }
    if (choice == 1) {
        co_await openCreateDialog(place, bid, hit);
        co_return;
    }
    if (choice != 2)
        co_return;
    // Choice 2 can only come from the sheet, which is shown only for a theme id of at least 1, so
    // the optional holds a value here.
    const ResponseBean answer = co_await ApisThemeShare::themeDetail(*hit.themeId);
    std::optional<ThemeShareBean> theme;
    if (answer.success()) {
        // A parse error is logged and leaves theme empty, so it ends in the same toast as a failed
        // request.
        try {
            theme = ThemeShareBean::fromJson(answer.data);
        } catch (const std::exception &error) {
            logError(QStringLiteral("bill type icon theme"), error);
        }
    }
    if (!theme) {
        showToast(translate(QStringLiteral("主题不存在或已被下架")));
        co_return;
    }
    if (!place)
        co_return;
    if (!themeSharePages().billTypeDetail) {
        logInfo(QStringLiteral("no bill-type set page to open"), QStringLiteral("ThemeShare"));
        co_return;
    }
    co_await themeSharePages().billTypeDetail(place, *theme);
}

BillTypeIconGrid::BillTypeIconGrid(std::function<void(const ThemeBillTypeIconBean &)> onTap, QWidget *parent)
    : QWidget(parent)
    , onTap_(std::move(onTap))
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Lets layouts ask heightForWidth, since the number of rows depends on the width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void BillTypeIconGrid::setHits(QList<ThemeBillTypeIconBean> hits)
{
    hits_ = std::move(hits);
    // Keeps the focused cell inside the new list: focus 30 with 12 hits moves to 11, and an empty
    // list has none. A list that grew by a page leaves it alone.
    if (focus_ && *focus_ >= hits_.size())
        focus_ = hits_.isEmpty() ? std::nullopt : std::optional<int>(int(hits_.size()) - 1);
    updateGeometry();
    update();
}

// Counts by the window's width, not the grid's own, so a small change of the grid's width resizes
// the cells without moving them to other rows.
int BillTypeIconGrid::columns() const
{
    const QWidget *top = window();
    return BillTypeIconSearchBarDelegate::columnsFor(top ? top->width() : width());
}

// Shares the width left after both side insets and the gaps between cells. For example, 4 columns
// in an inner width of 376 with gaps of 8 would give (376 - 24) / 4 = 88.
double BillTypeIconGrid::cellWidthFor(double width) const
{
    const int count = columns();
    const double inner = width - 2 * BillTypeIconSearchBarDelegate::kSideInset;
    return std::max(1.0, (inner - (count - 1) * BillTypeIconSearchBarDelegate::kCellSpacing) / count);
}

// Painting, hit testing and keyboard scrolling all take a cell's place from here. Cells run row by
// row: with 4 columns, index 5 is row 1, column 1. An index out of range gives an empty rectangle.
QRectF BillTypeIconGrid::cellRect(int index) const
{
    if (index < 0 || index >= hits_.size())
        return {};
    const int count = columns();
    const double cell = cellWidthFor(width());
    const double height = cell / BillTypeIconSearchBarDelegate::kCellAspect;
    const int row = index / count;
    const int column = index % count;
    return QRectF(
        BillTypeIconSearchBarDelegate::kSideInset + column * (cell + BillTypeIconSearchBarDelegate::kCellSpacing),
        BillTypeIconSearchBarDelegate::kTopInset + row * (height + BillTypeIconSearchBarDelegate::kCellSpacing), cell,
        height);
}

int BillTypeIconGrid::heightForWidth(int width) const
{
    if (hits_.isEmpty())
        return int(BillTypeIconSearchBarDelegate::kTopInset);
    const int count = columns();
    const double cell = cellWidthFor(width);
    const double height = cell / BillTypeIconSearchBarDelegate::kCellAspect;
    // Rounds up to whole rows: 9 hits in 4 columns give (9 + 3) / 4 = 3. The height must follow
    // the same formula as cellRect, or the last row would be cut off; the final 10 is room below
    // it.
    const qsizetype rows = (hits_.size() + count - 1) / count;
    return int(std::ceil(BillTypeIconSearchBarDelegate::kTopInset + rows * height
                         + (rows - 1) * BillTypeIconSearchBarDelegate::kCellSpacing + 10));
}

QSize BillTypeIconGrid::sizeHint() const
{
    // Before the grid has a width, 400 stands in so that a height can still be worked out.
    return QSize(width() > 0 ? width() : 400, heightForWidth(width() > 0 ? width() : 400));
}

void BillTypeIconGrid::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.fillRect(rect(), ZyContextExtensions::popupBackgroundColor(this));
    QFont font = painter.font();
    font.setPixelSize(12);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const QColor text = ZyContextExtensions::color87(this);
    const QRect visible = event->rect();
    const int count = columns();
    const double cell = cellWidthFor(width());
    const double rowHeight
        = cell / BillTypeIconSearchBarDelegate::kCellAspect + BillTypeIconSearchBarDelegate::kCellSpacing;
    // Only the rows in the exposed band are drawn: a thousand hits stay cheap.
    const int firstRow = std::max(0, int((visible.top() - BillTypeIconSearchBarDelegate::kTopInset) / rowHeight));
    // With a top inset of 10 and a row height of 100, an exposed band from 250 to 449 gives rows 2
    // to 4, so 4 columns draw indexes 8 to 19.
    const int lastRow = int((visible.bottom() - BillTypeIconSearchBarDelegate::kTopInset) / rowHeight);
    for (int index = firstRow * count; index < std::min<qsizetype>(hits_.size(), (lastRow + 1) * count); ++index) {
        const QRectF box = cellRect(index);
        BillTypeIcon::Options icon;
        icon.type = hitType(hits_.at(index));
        icon.size = BillTypeIconSearchBarDelegate::kIconSize;
        const QSizeF outer = BillTypeIcon::outerSize(icon);
        const double lineHeight = metrics.lineSpacing();
        // Room for two label lines is reserved even for a short name, so the icon does not move
        // with the length of its label.
        const double top = box.top() + std::max(0.0, (box.height() - outer.height() - 4 - 2 * lineHeight) / 2);
        BillTypeIcon::paint(painter, QRectF(QPointF(box.center().x() - outer.width() / 2, top), outer), icon, this);
        // Set again for each cell, because the focus ring of an earlier cell leaves its own pen in
        // the painter.
        painter.setPen(text);
        const double labelWidth = box.width() - 4;
        const QString name = icon.type.shortname();
        // Two centred lines at most, the second cut with an ellipsis.
        QTextLayout layout(name, font);
        layout.beginLayout();
        QStringList lines;
        qsizetype used = 0;
        while (lines.size() < 2) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            // The line has to get its width before textLength() tells how much text fits.
            line.setLineWidth(labelWidth);
            lines.append(name.mid(line.textStart(), line.textLength()));
            used = line.textStart() + line.textLength();
        }
        layout.endLayout();
        // If text remains after two lines, the second is cut anew from everything behind the
        // first. With 20 characters and 6 per line, characters 6 to 19 are elided to the label
        // width, so the ellipsis shows that more follows.
        if (lines.size() == 2 && used < name.size())
            lines.last() = metrics.elidedText(name.mid(lines.first().size()), Qt::ElideRight, labelWidth);
        double lineTop = top + outer.height() + 4;
        for (const QString &part : std::as_const(lines)) {
            painter.drawText(QRectF(box.left() + 2, lineTop, labelWidth, lineHeight), Qt::AlignHCenter | Qt::AlignTop,
                             part);
            lineTop += lineHeight;
        }
        if (hasFocus() && focus_ == index) {
            painter.setPen(QPen(ZyContextExtensions::tintColor(this), 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 6, 6);
        }
    }
}

// Shared by mouse and keyboard. Focus moves to the cell before the callback runs, so arrow keys go
// on from the tapped cell afterwards.
void BillTypeIconGrid::tapCell(int index)
{
    if (index < 0 || index >= hits_.size() || !onTap_)
        return;
    focus_ = index;
    update();
    onTap_(hits_.at(index));
}

void BillTypeIconGrid::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Tests the release point against each cell's rectangle, so a click in a gap or margin opens
    // nothing.
    for (int index = 0; index < hits_.size(); ++index) {
        if (cellRect(index).contains(event->position())) {
            tapCell(index);
            return;
        }
    }
}

void BillTypeIconGrid::focusInEvent(QFocusEvent *event)
{
    // Gives keyboard users a starting cell on first entry; a later return keeps the cell they
    // left.
    if (!focus_ && !hits_.isEmpty())
        focus_ = 0;
    update();
    QWidget::focusInEvent(event);
}

void BillTypeIconGrid::keyPressEvent(QKeyEvent *event)
{
    if (hits_.isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int count = columns();
    const int at = focus_.value_or(0);
    int next = at;
    switch (event->key()) {
    case Qt::Key_Left:
        next = at - 1;
        break;
    case Qt::Key_Right:
        next = at + 1;
        break;
    case Qt::Key_Up:
        next = at - count;
        break;
    case Qt::Key_Down:
        next = at + count;
        break;
    case Qt::Key_Home:
        next = 0;
        break;
    case Qt::Key_End:
        next = int(hits_.size()) - 1;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        tapCell(at);
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // A move past either end is consumed without effect and does not wrap. With 4 columns, Up from
    // index 2 gives -2 and stays, while Left from 4 goes to 3, the end of the row above.
    if (next < 0 || next >= hits_.size())
        return;
    focus_ = next;
    update();
    // The scroll area brings the focused cell into view.
    if (auto *area = qobject_cast<QScrollArea *>(parentWidget() ? parentWidget()->parentWidget() : nullptr)) {
        const QRect box = cellRect(next).toAlignedRect();
        // Uses the cell's centre with a margin of one cell height, so the whole cell and half a
        // cell beyond it are scrolled into view where there is room.
        area->ensureVisible(box.center().x(), box.center().y(), 0, box.height());
    }
}
