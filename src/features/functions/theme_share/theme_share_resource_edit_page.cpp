/*
 * Lets the user pick a book, its bill types and a look at the carried settings, then hands over to
 * the create step. The chosen book id and type ids live in the ThemeShareEditController; taps
 * write to it, and its change signals come back to redraw the type value, the book rows and the
 * settings card. The build methods run once in the constructor, before those signals are
 * connected, so they fill in the first state themselves. The type chooser and the create step are
 * awaited as coroutines and may outlast the page, which is why their callers hold a guarded
 * pointer.
 */
#include "features/functions/theme_share/theme_share_resource_edit_page.h"
#include "widgets/theme_follow.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "core/managers/book_manager.h"
#include "features/functions/theme_share/theme_share_create_page.h"
#include "features/functions/theme_share/theme_share_edit_controller.h"
#include "features/functions/theme_share/theme_share_parts.h"
#include "features/functions/theme_share/theme_share_settings.h"
#include "features/functions/theme_share/theme_share_type_choose_sheet.h"
#include "widgets/app_icons.h"
#include "widgets/book_cover.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/divider_line.h"
#include "widgets/expandable_controller.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/response_layouts/adaptive_scaffold.h"
#include "widgets/zy_bottom_actions.h"
#include "widgets/zy_card.h"
#include "widgets/zy_tap_surface.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>

namespace {

constexpr int kHeaderHeight = 50;
// Past this height the books scroll inside their own card, so a long list does not stretch the
// page.
constexpr int kBookListMaxHeight = 250;

BookCover *smallCover(const BillBookBean &book, QWidget *parent)
{
    BookCoverOptions options;
    options.book = book;
    options.radius = 4;
    options.width = 21;
    options.height = 24;
    auto *cover = new BookCover(options, parent);
    cover->setFixedSize(21, 24);
    return cover;
}

// A row that runs its action on a click, Space or Enter.
class TapRow : public ZyTapSurface
{
public:
    explicit TapRow(std::function<void()> onTap, QWidget *parent = nullptr)
        : ZyTapSurface(WithoutAction::inert, parent)
    {
        // Strong focus lets Tab reach the row as well as a click, without which the keys could not
        // run it.
        setFocusPolicy(Qt::StrongFocus);
        setOnTap(std::move(onTap));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // At rest nothing is painted and the card behind shows through; hover and keyboard focus
        // share one tint.
        if (!showsFocus() && !isHovered())
            return;
        QPainter painter(this);
        painter.fillRect(rect(), ZyContextExtensions::color12(this));
    }
    void statesChanged() override { update(); }
};

// The forward arrow at a row's end; a quarter turn while its section is open.
class TurningArrow : public QWidget
{
public:
    explicit TurningArrow(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(16, 16);
        // Clicks fall through the arrow to the row below it, so tapping the arrow works like
        // tapping the row.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setTurned(bool turned)
    {
        turned_ = turned;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The origin moves to the centre first, so the quarter turn spins the icon in place; its
        // rectangle runs from -6 to 6 around that point.
        painter.translate(width() / 2.0, height() / 2.0);
        if (turned_)
            painter.rotate(90);
        AppIcons::paint(painter, QRectF(-6, -6, 12, 12), AppIcon::arrowForwardIos, ZyContextExtensions::color38(this),
                        12);
    }

private:
    bool turned_ = false;
};

} // namespace

// The header of an expandable card: title, what it holds at the right, and
// the turning arrow.
class ThemeShareResourceEditPage::SectionHeader : public TapRow
{
public:
    // A tap only toggles the section. The arrow follows the section's signal and not the tap, so
    // it also turns when code toggles the section, as chooseBook does.
    SectionHeader(const QString &title, ExpandableController *section, QWidget *parent)
        : TapRow([section] { section->toggle(); }, parent)
    {
        setMinimumHeight(kHeaderHeight);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(15, 0, 15, 0);
        row->setSpacing(6);
        row->addWidget(PageKit::text(title, PageKit::look(PageKit::TextRole::Body, 15), this));
        trailing_ = new QHBoxLayout;
        trailing_->setSpacing(6);
        row->addStretch(1);
        row->addLayout(trailing_);
        arrow_ = new TurningArrow(this);
        row->addWidget(arrow_);
        // The signal reports later changes only, so a section that starts open needs its arrow
        // turned here.
        arrow_->setTurned(section->isExpanded());
        connect(section, &ExpandableController::expandedChanged, this, [this](bool open) { arrow_->setTurned(open); });
    }
    // The page empties and refills this inner layout on refresh; the title and the arrow lie
    // outside it and survive.
    QHBoxLayout *trailing() const { return trailing_; }

private:
    QHBoxLayout *trailing_;
    TurningArrow *arrow_;
};

// The controller and both sections are children of the page and are made in the initialiser list,
// because the build methods below already read them. The book section starts closed and the
// settings section open.
ThemeShareResourceEditPage::ThemeShareResourceEditPage(bool share, QWidget *parent)
    : QWidget(parent)
    , controller_(new ThemeShareEditController(share, this))
    , bookSection_(new ExpandableController(false, this))
    , settingsSection_(new ExpandableController(true, this))
{
    // Both functions are looked up when the user taps, so one replaced after construction still
    // takes effect.
    typeChooser = [](QWidget *context, qint64 bookId, QSet<qint64> chosen) {
        return ThemeShareTypeChooseSheet::show(context, bookId, chosen);
    };
    creator = [](QWidget *context, ThemeShareEditController *controller) {
        return ThemeShareCreatePage::show(context, controller);
    };
    // Saving starts with the book's types all chosen. This has to come before buildType, which
    // reads the count for its first text while no change signal is connected yet.
    if (!share)
        fillAllTypes();

    auto *body = new QWidget;
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(8);
    column->addWidget(buildBook());
    column->addWidget(buildType());
    column->addWidget(buildSettings());
    column->addStretch(1);
    // The stretch gives the scrolling part the spare height and keeps the actions at the bottom.
    bodyColumn->addWidget(PageKit::plainScroll(content), 1);
    // The task that next() returns is dropped; a QCoro coroutine starts when called and runs on
    // without its handle.
    actions_ = new ZyBottomActions(
        translate(QStringLiteral("下一步")), [this] { next(); }, {}, body);
    bodyColumn->addWidget(actions_);

    AdaptiveScaffoldOptions options;
    options.title = new QLabel(titleText());
    options.onBack = [this] { closeZyDialog(this); };
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AdaptiveScaffold(body, options, this));

    // Connected after the build, since these handlers use the labels, headers and layouts made
    // there.
    connect(&controller_->selectedTypeIds, &ObservableBase::changed, this,
            [this] { typeValue_->setText(typeSummary()); });
    connect(&controller_->bookId, &ObservableBase::changed, this, [this] {
        refreshBook();
        refreshSettings();
    });
    // The carried settings are read from the profile now, whenever it changes.
    connect(&DataCenter::instance().profile(), &ObservableBase::changed, this, [this] { refreshSettings(); });
}

ThemeShareResourceEditPage::~ThemeShareResourceEditPage() = default;

QCoro::Task<std::optional<bool>> ThemeShareResourceEditPage::show(QWidget *context, bool share)
{
    co_return co_await showThemeShareStep(context, new ThemeShareResourceEditPage(share));
}

QString ThemeShareResourceEditPage::titleText() const
{
    return translate(controller_->share ? QStringLiteral("分享主题") : QStringLiteral("保存主题"));
}

QString ThemeShareResourceEditPage::typeSummary() const
{
    const int count = int(controller_->selectedTypeIds.get().size());
    if (count == 0)
        return translate(QStringLiteral("未设置"));
    return translateArgs(QStringLiteral("已选 (%s)"), {QString::number(count)});
}

QString ThemeShareResourceEditPage::settingsSummary() const
{
    // The empty string is also the sign by which refreshSettings hides the whole card.
    const auto settings = controller_->settings();
    if (settings.empty())
        return {};
    return translateArgs(QStringLiteral("(包含%s项配置)"), {QString::number(settings.size())});
}

// Gathers the ids of the payout and income types of the controller's book and replaces the former
// selection with them. A type without an id is left out, and an id found in both lists counts
// once.
void ThemeShareResourceEditPage::fillAllTypes()
{
    const BillBookBean book = controller_->book();
    QSet<qint64> ids;
    for (const QList<BillTypeBean> &kind : {book.payoutTypesOrAll(), book.incomeTypesOrAll()}) {
        for (const BillTypeBean &type : kind) {
            if (type.tid)
                ids.insert(*type.tid);
        }
    }
    // Stored in one go, so that listeners do not see a half-filled selection.
    controller_->selectedTypeIds.set(ids);
}

QWidget *ThemeShareResourceEditPage::buildBook()
{
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bookHeader_ = new SectionHeader(translate(QStringLiteral("账本布局")), bookSection_, inner);
    column->addWidget(bookHeader_);
    bookList_ = new QWidget;
    bookRowsLayout_ = new QVBoxLayout(bookList_);
    bookRowsLayout_->setContentsMargins(0, 0, 0, 0);
    bookRowsLayout_->setSpacing(0);
    QScrollArea *scroll = PageKit::plainScroll(bookList_);
    scroll->setMaximumHeight(kBookListMaxHeight);
    column->addWidget(scroll);
    // The signal does not report the starting state, so it is applied by hand.
    scroll->setVisible(bookSection_->isExpanded());
    connect(bookSection_, &ExpandableController::expandedChanged, scroll,
            [scroll](bool open) { scroll->setVisible(open); });
    // Comes last because it fills the header and the rows layout made above.
    refreshBook();
    return new ZyCard(inner, ZyCardOptions {QMargins(8, 0, 8, 0)});
}

// Builds the header's cover and name and the whole row list anew. It runs once from buildBook and
// then at each change of the book id, which is how the check mark moves.
void ThemeShareResourceEditPage::refreshBook()
{
    QHBoxLayout *trailing = bookHeader_->trailing();
    PageKit::clearLayout(trailing);
    const BillBookBean chosen = controller_->book();
    trailing->addWidget(smallCover(chosen, bookHeader_));
    trailing->addWidget(PageKit::text(chosen.name, PageKit::look(PageKit::TextRole::Body, 14), bookHeader_));

    // The list holds bare pointers to the rows that clearLayout takes out next, so it is emptied
    // along with them.
    bookRows_.clear();
    PageKit::clearLayout(bookRowsLayout_);
    for (const BillBookBean &book : BookManager::instance().allBooks()) {
        // A book without an id stands as book 1, both for the tap and for the check mark.
        const qint64 bid = book.bid.value_or(1);
        auto *divider = new DividerLine(Qt::Horizontal, bookList_);
        divider->setContentsMargins(15, 0, 15, 0);
        bookRowsLayout_->addWidget(divider);
        // The row captures the id by value, because the loop's `book` is gone by the time of a
        // tap.
        auto *row = new TapRow([this, bid] { chooseBook(bid); }, bookList_);
        row->setAccessibleName(book.name);
        row->setMinimumHeight(44);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(15, 0, 15, 0);
        line->setSpacing(6);
        line->addWidget(smallCover(book, row));
        // The stretch on the name pushes the check mark to the row's end.
        line->addWidget(PageKit::text(book.name, PageKit::look(PageKit::TextRole::Body, 14), row), 1);
        if (bid == controller_->bookId.get()) {
            auto *check = new QLabel(row);
            check->setPixmap(
                AppIcons::pixmap(AppIcon::check, 18, ZyContextExtensions::tintColor(this), devicePixelRatioF()));
            line->addWidget(check);
        }
        bookRowsLayout_->addWidget(row);
        bookRows_.append(row);
    }
}

QWidget *ThemeShareResourceEditPage::buildType()
{
    auto *row = new TapRow([this] { chooseTypes(); });
    row->setAccessibleName(translate(QStringLiteral("分类")));
    row->setMinimumHeight(kHeaderHeight);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(15, 0, 15, 0);
    line->setSpacing(6);
    line->addWidget(PageKit::text(translate(QStringLiteral("分类")), PageKit::look(PageKit::TextRole::Body, 15), row));
    line->addStretch(1);
    // Kept in a member because the change handler of the selected ids rewrites its text.
    typeValue_
        = PageKit::text(typeSummary(), PageKit::TextLook {.size = 12, .color = ZyContextExtensions::color54}, row);
    line->addWidget(typeValue_);
    // This arrow is not turned: the row leads on to a chooser and has no section to unfold.
    line->addWidget(new TurningArrow(row));
    typeRow_ = row;
    return new ZyCard(row, ZyCardOptions {QMargins(8, 0, 8, 0)});
}

QWidget *ThemeShareResourceEditPage::buildSettings()
{
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    settingsHeader_ = new SectionHeader(translate(QStringLiteral("APP设置")), settingsSection_, inner);
    column->addWidget(settingsHeader_);
    settingsView_ = new ThemeShareSettings(controller_, inner);
    column->addWidget(settingsView_);
    settingsView_->setVisible(settingsSection_->isExpanded());
    connect(settingsSection_, &ExpandableController::expandedChanged, settingsView_,
            [view = settingsView_](bool open) { view->setVisible(open); });
    // The card has to exist before refreshSettings, which shows or hides it.
    settingsCard_ = new ZyCard(inner, ZyCardOptions {QMargins(8, 0, 8, 0)});
    refreshSettings();
    return settingsCard_;
}

// Rebuilds the count in the header, decides whether the card shows, and has the list below read
// its settings again. A change of book or of profile leads here.
void ThemeShareResourceEditPage::refreshSettings()
{
    QHBoxLayout *trailing = settingsHeader_->trailing();
    PageKit::clearLayout(trailing);
    const QString summary = settingsSummary();
    // Nothing at all while the theme would carry no setting.
    settingsCard_->setVisible(!summary.isEmpty());
    // An empty label is added for an empty summary too; the hidden card keeps it out of sight.
    trailing->addWidget(
        PageKit::text(summary, PageKit::TextLook {.size = 12, .color = ZyContextExtensions::color54}, settingsHeader_));
    settingsView_->refresh();
}

// Folds the list and makes `bid` the chosen book. The fold is a toggle, so the method expects an
// open list, as it is when a row gets tapped; with the list closed it would open it.
void ThemeShareResourceEditPage::chooseBook(qint64 bid)
{
    const qint64 previous = controller_->bookId.get();
    bookSection_->toggle();
    // Tapping the present book just folds the list and keeps the types that were picked.
    if (bid == previous)
        return;
    // The ids belong to the former book, so they go before the id changes; otherwise listeners
    // would see the new book with the old types.
    controller_->selectedTypeIds.set({});
    controller_->bookId.set(bid);
    // fillAllTypes reads the controller's book, so it has to wait for the new id. When sharing,
    // the selection stays empty until the user picks.
    if (!controller_->share)
        fillAllTypes();
}

// The page may be destroyed while the chooser is open, so the guarded pointer is tested before a
// member is touched. No answer keeps the old selection, while an empty set is an answer and clears
// it.
QCoro::Task<> ThemeShareResourceEditPage::chooseTypes()
{
    QPointer<ThemeShareResourceEditPage> self(this);
    const std::optional<QSet<qint64>> chosen
        = co_await typeChooser(this, controller_->bookId.get(), controller_->selectedTypeIds.get());
    if (!self || !chosen)
        co_return;
    controller_->selectedTypeIds.set(*chosen);
}

QCoro::Task<> ThemeShareResourceEditPage::next()
{
    QPointer<ThemeShareResourceEditPage> self(this);
    const std::optional<bool> done = co_await creator(this, controller_);
    // Only true closes this page and passes true on to its opener. Both false and no answer leave
    // it open with its choices, so the user can go on from here.
    if (self && done == true)
        closeZyDialog(self, true);
}
