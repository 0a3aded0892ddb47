/*
 * Runs one search as a full-window dialog: showZySearch builds the page around the caller's
 * delegate and waits for the dialog to end. The two sides meet in the delegate's currentBody
 * value: the delegate sets it when a search starts, ends or gives way to the suggestions, and the
 * page listens and rebuilds its body. Typing goes from the field into query_, and Enter goes
 * through a 300 ms debounce into the subclass's search(). The page hands its own pointer and its
 * field to the delegate near the end of its constructor; both are cleared again when the dialog
 * ends.
 */
#include "features/functions/search/zy_search_page.h"
#include "widgets/theme_follow.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/keyed_timers.h"
#include "common/translation_service.h"
#include "core/managers/bill_where_sql.h"
#include "widgets/app_icons.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/dialogs/zy_dialog_route.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/place_theme.h"
#include "widgets/styled_font.h"

#include <QAction>
#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

ZySearchDelegate::ZySearchDelegate(QString searchFieldLabel, QObject *parent)
    : QObject(parent)
    , searchFieldLabel_(std::move(searchFieldLabel))
{
}

// Drops a search still waiting in the debounce. The tag is one constant for all delegates, not one
// per object.
ZySearchDelegate::~ZySearchDelegate()
{
    KeyedTimers::cancel(QString::fromLatin1(kDebounceTag));
}

void ZySearchDelegate::setQuery(const QString &query)
{
    // With no field the text is only stored, and showZySearch clears it before it builds a page,
    // so a text for the new page has to be set once that page is open.
    query_ = query;
    if (!field_)
        return;
    // A changed text also runs the page's textChanged handler, so setting an empty query brings
    // the suggestions back.
    field_->setText(query);
    if (!query.isEmpty())
        field_->setCursorPosition(int(query.size()));
}

// Ends the dialog through its route, which resumes showZySearch with the result. Without an open
// page it only resets the body.
void ZySearchDelegate::close(QWidget *context, const std::optional<QString> &result)
{
    // The page is still listening here, so its results or searching view is taken down before the
    // dialog closes.
    currentBody_.set(std::nullopt);
    if (field_)
        field_->clearFocus();
    ZyDialogRoute *searchRoute = page_ ? ZyDialogRoute::containing(page_) : nullptr;
    if (!searchRoute)
        return;
    if (ZyDialogHost *host = ZyDialogHost::of(context ? context : page_.data(), false)) {
        const QList<ZyDialogRoute *> routes = host->routes();
        const qsizetype at = routes.indexOf(searchRoute);
        // Closes from the top down and stops above the search page: with routes [search, A, B]
        // `at` is 0, so B closes, then A. When the page's route is not in this host `at` is -1 and
        // the loop does nothing.
        for (qsizetype i = routes.size() - 1; at >= 0 && i > at; --i)
            routes[i]->close(std::nullopt);
    }
    // The string travels as a QVariant holding a QString, the one type showZySearch accepts as a
    // result.
    searchRoute->close(result ? std::optional<QVariant>(*result) : std::nullopt);
}

void ZySearchDelegate::toSearch(const QString &query)
{
    if (field_)
        field_->clearFocus();
    QPointer<ZySearchDelegate> self(this);
    // The query is captured by value and the delegate through a QPointer, since both the caller's
    // string and the delegate can be gone when the timer fires.
    KeyedTimers::debounce(QString::fromLatin1(kDebounceTag), std::chrono::milliseconds(kDebounceMs),
                          [self, query] {
                              if (self)
                                  self->runSearch(query);
                          });
}

// The timer drops the returned task, yet the search runs: a QCoro task starts at once and keeps
// itself alive until it ends. `query` is taken by value because a reference would not outlast the
// first suspension.
QCoro::Task<> ZySearchDelegate::runSearch(QString query)
{
    QPointer<ZySearchDelegate> self(this);
    currentBody_.set(SearchBody::searching);
    QCoro::Task<> searching = search(std::move(query));
    co_await searching;
    // A search that ends after the page closed shows nothing.
    if (self && self->isOpen())
        self->currentBody_.set(SearchBody::results);
}

// Giving an unfocused field the focus can send FocusIn through the page's event filter, which
// calls this method again while another body is shown. That inner call finds the focus already
// set, so it goes no deeper.
void ZySearchDelegate::showSuggestions()
{
    if (field_)
        field_->setFocus(Qt::OtherFocusReason);
    currentBody_.set(SearchBody::suggestions);
}

namespace {

// The bar's field: a search icon in front, on the page colour, rounded.
class SearchField : public QLineEdit
{
public:
    SearchField()
    {
        setFrame(false);
        // The left margin clears the icon: 8 px before it, 20 px of icon and 8 px after it make
        // 36.
        setTextMargins(36, 0, 8, 0);
        setFont(styledFont(font(), 15));
        setFixedHeight(38);
        // The rounded fill is the field's own; the line edit paints none.
        QPalette palette = this->palette();
        palette.setColor(QPalette::Base, Qt::transparent);
        setPalette(palette);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            // The inner block ends this painter before QLineEdit::paintEvent opens its own; two
            // painters cannot be active on one widget.
            QPainter painter(this);
            PageKit::fillRounded(painter, QRectF(rect()), standardThemeAt(this).pageBackground, 8);
            AppIcons::paint(painter, QRectF(8, (height() - 20) / 2.0, 20, 20), AppIcon::search,
                            ZyContextExtensions::color54(this), 20);
        }
        QLineEdit::paintEvent(event);
    }
};

// The bar: the app-bar colour behind the field and the actions.
class SearchBar : public QWidget
{
public:
    SearchBar() { setFixedHeight(ZySearchPage::kBarHeight); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), standardThemeAt(this).appBarBackground);
    }
};

// The slot of the bar: the bar slides down into it from one bar height
// above while the page opens.
class SearchBarSlot : public QWidget
{
public:
    // Takes the bar as a child and places it by hand, with no layout. The slot keeps its full
    // height while the bar moves, so the body below does not shift during the slide.
    explicit SearchBarSlot(QWidget *bar)
        : bar_(bar)
    {
        setFixedHeight(ZySearchPage::kBarHeight);
        bar->setParent(this);
    }
    void setOffset(int offset)
    {
        offset_ = offset;
        bar_->setGeometry(0, offset_, width(), height());
    }

protected:
    // No layout stretches the bar, so a new width is passed on here, at the offset the slide has
    // reached.
    void resizeEvent(QResizeEvent *) override { setOffset(offset_); }

private:
    QWidget *bar_;
    int offset_ = 0;
};

} // namespace

ZySearchPage::ZySearchPage(ZySearchDelegate *delegate, QWidget *parent)
    : QWidget(parent)
    , delegate_(delegate)
{
    setObjectName(QStringLiteral("zySearchPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new SearchBar;
    auto *line = new QHBoxLayout(bar);
    line->setContentsMargins(8, 0, 4, 0);
    line->setSpacing(4);
    field_ = new SearchField;
    field_->setObjectName(QStringLiteral("zySearchField"));
    field_->setPlaceholderText(delegate->searchFieldLabel());
    field_->setText(delegate->query());
    field_->setAccessibleName(delegate->searchFieldLabel());
    field_->installEventFilter(this);
    line->addWidget(field_, 1);
    // The delegate is given this page and its field only further down, so buildActions cannot
    // reach this field through focusNode() yet.
    for (QWidget *action : delegate->buildActions(this))
        line->addWidget(action);
    auto *slot = new SearchBarSlot(bar);
    column->addWidget(slot);
    // Under the field: a keyword longer than a search takes is cut, and said.
    auto *cutNote = new QLabel(translateArgs(QStringLiteral("关键词最多 %s 个字，超出的部分不参与搜索"),
                                             {QString::number(kSearchKeywordLimit)}));
    cutNote->setObjectName(QStringLiteral("zySearchKeywordCut"));
    cutNote->setContentsMargins(12, 4, 12, 4);
    cutNote->setWordWrap(true);
    PageKit::style(cutNote, PageKit::TextLook {.size = 12, .weight = -1, .wrap = true});
    ThemeFollow::setColor(cutNote, QPalette::WindowText, ZyContextExtensions::color54);
    cutNote->setVisible(isSearchKeywordCut(field_->text()));
    column->addWidget(cutNote);
    connect(field_, &QLineEdit::textChanged, cutNote,
            [cutNote](const QString &text) { cutNote->setVisible(isSearchKeywordCut(text)); });
    area_ = new QWidget;
    area_->setObjectName(QStringLiteral("zySearchBody"));
    area_->installEventFilter(this);
    areaColumn_ = new QVBoxLayout(area_);
    areaColumn_->setContentsMargins(0, 0, 0, 0);
    areaColumn_->setSpacing(0);
    column->addWidget(area_, 1);

    // The bar slides in and the body fades in as the page opens.
    auto *fade = new QGraphicsOpacityEffect(area_);
    fade->setOpacity(0);
    area_->setGraphicsEffect(fade);
    slot->setOffset(-kBarHeight);
    opening_ = new QVariantAnimation(this);
    opening_->setDuration(kOpeningMs);
    opening_->setEasingCurve(QEasingCurve::InOutCubic);
    opening_->setStartValue(0.0);
    opening_->setEndValue(1.0);
    connect(opening_, &QVariantAnimation::valueChanged, this, [slot, fade](const QVariant &value) {
        const double progress = value.toDouble();
        // Progress 0 puts the bar at -56, wholly above the slot; 0.5 puts it at -28 and 1 at 0.
        slot->setOffset(int(std::lround((progress - 1) * kBarHeight)));
        fade->setOpacity(progress);
    });
    connect(opening_, &QVariantAnimation::finished, this, [this, fade] {
        // Opaque from now on: the effect would only cost painting time.
        fade->setOpacity(1);
        // The widget owns the effect, so this deletes it and leaves `fade` dangling in both
        // handlers. The animation must not run again afterwards, which the effect tests in
        // showEvent and settleForPreview see to.
        area_->setGraphicsEffect(nullptr);
        // If a search began during the opening, focusing the field would make the event filter
        // swap its view for the suggestions.
        if (delegate_ && delegate_->currentBody().get() == SearchBody::suggestions)
            field_->setFocus(Qt::OtherFocusReason);
    });

    delegate->page_ = this;
    delegate->field_ = field_;
    // Connected after the first setText, so filling the field above does not count as typing.
    connect(field_, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!delegate_)
            return;
        delegate_->query_ = text;
        if (text.isEmpty())
            delegate_->showSuggestions();
    });
    connect(field_, &QLineEdit::returnPressed, this, [this] {
        if (delegate_)
            delegate_->toSearch(field_->text());
    });
    delegate->currentBody().listen(this, [this](const std::optional<SearchBody> &) { rebuildBody(); });
    rebuildBody();
}

// The delegate may already serve another page, or be gone; only pointers that still name this page
// are cleared.
ZySearchPage::~ZySearchPage()
{
    if (delegate_ && delegate_->page_ == this) {
        delegate_->page_ = nullptr;
        delegate_->field_ = nullptr;
    }
}

// A page hidden and shown again does not replay the opening: by then the effect is gone, or the
// animation is still running.
void ZySearchPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (opening_->state() == QAbstractAnimation::Stopped && area_->graphicsEffect())
        opening_->start();
}

void ZySearchPage::settleForPreview()
{
    if (!area_->graphicsEffect())
        return;
    // Jumping to the end emits finished only for a running animation, and the finished handler is
    // what removes the effect, so it is started first.
    if (opening_->state() == QAbstractAnimation::Stopped)
        opening_->start();
    opening_->setCurrentTime(kOpeningMs);
}

// With results a tap only drops the field's focus. In the other states it closes the search
// without a result.
void ZySearchPage::tapBelowBar()
{
    if (!delegate_)
        return;
    if (delegate_->currentBody().get() == SearchBody::results) {
        if (field_->hasFocus())
            field_->clearFocus();
        return;
    }
    delegate_->close(this, std::nullopt);
}

bool ZySearchPage::eventFilter(QObject *watched, QEvent *event)
{
    // Testing for a body other than the suggestions keeps showSuggestions, which sets the focus
    // itself, from looping through here.
    if (watched == field_ && event->type() == QEvent::FocusIn && delegate_
        && delegate_->currentBody().get() != SearchBody::suggestions) {
        // The shown results give way to the suggestions until the next search.
        delegate_->showSuggestions();
    }
    // A press that a widget inside the body accepts never reaches area_; only presses on empty
    // space or ones the children ignore count as a tap.
    if (watched == area_ && event->type() == QEvent::MouseButtonPress) {
        tapBelowBar();
        return true;
    }
    // A scroll in the body takes the keyboard focus from the field; the
    // scroll itself goes on.
    if (watched != field_ && event->type() == QEvent::Wheel && field_->hasFocus())
        field_->clearFocus();
    return QWidget::eventFilter(watched, event);
}

// Replaces the body to match currentBody. The suggestions state and the empty one build no view
// and leave just the stretch.
void ZySearchPage::rebuildBody()
{
    if (!delegate_)
        return;
    for (QWidget *view : {bodyView_, searchingView_}) {
        if (view) {
            areaColumn_->removeWidget(view);
            // Deleted later, not at once, because the change may come from an event that the old
            // view or one of its children is still handling.
            view->deleteLater();
        }
    }
    bodyView_ = nullptr;
    searchingView_ = nullptr;
    const std::optional<SearchBody> body = delegate_->currentBody().get();
    if (body == SearchBody::searching)
        searchingView_ = delegate_->buildSearching(area_);
    else if (body == SearchBody::results)
        bodyView_ = delegate_->buildResults(area_);
    for (QWidget *view : {searchingView_, bodyView_}) {
        if (!view)
            continue;
        areaColumn_->addWidget(view);
        view->installEventFilter(this);
        // Only children that exist now get the filter; widgets the view adds later are not watched
        // themselves.
        for (QWidget *child : view->findChildren<QWidget *>())
            child->installEventFilter(this);
    }
    areaColumn_->addStretch(1);
    // Only one stretch at the end.
    for (int i = areaColumn_->count() - 2; i >= 0; --i) {
        // Going from suggestions to searching leaves [stretch, view, stretch]; the walk starts
        // below the new last item and deletes the old stretch. It runs backwards because takeAt
        // shifts the items after it. takeAt also hands over ownership, hence the delete.
        if (areaColumn_->itemAt(i)->spacerItem())
            delete areaColumn_->takeAt(i);
    }
}

// The delegate must be alive at the call, but may be destroyed while the dialog is open; the guard
// covers that.
QCoro::Task<std::optional<QString>> showZySearch(QWidget *context, ZySearchDelegate *delegate)
{
    QPointer<ZySearchDelegate> guard(delegate);
    delegate->query_.clear();
    // Set before the page is built, because the page's constructor builds its first body from this
    // value.
    delegate->currentBody_.set(SearchBody::suggestions);
    auto *page = new ZySearchPage(delegate);
    ZyDialogOptions options;
    options.fullscreen = true;
    options.showFullscreenDialogHeader = false;
    options.showHeader = false;
    options.barrierColor = QColor(0, 0, 0, 138);
    options.backgroundColor = QColor(Qt::transparent);
    QCoro::Task<std::optional<QVariant>> dialog = showZyDialog(context, page, options);
    const std::optional<QVariant> result = co_await dialog;
    if (guard) {
        // Makes isOpen() false from here on, even if the page object lives a little longer, so a
        // search that ends late does not set the results. query_ keeps the last text until the
        // next opening.
        guard->page_ = nullptr;
        guard->field_ = nullptr;
        guard->currentBody_.set(std::nullopt);
    }
    // Closing without a result, or with a value that is not a string, both count as no result.
    if (!result || result->typeId() != QMetaType::QString)
        co_return std::nullopt;
    co_return result->toString();
}
