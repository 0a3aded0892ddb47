/*
 * Lets the user pick a picture for a subscription from a server library, a server search or their
 * own album. The sheet registers a controller under its own tag; the controller downloads into
 * observables, whose change signals make rebuildBody pick the visible page and rebuildTabs refresh
 * the chips and the tab's list. A tapped row, a key press or an album picture all end in choose,
 * which hands the icon to the caller and closes the dialog. The sheet can close while a download
 * runs, so each download holds a cancel token and checks it, and the controller's life, before it
 * touches any state.
 */
#include "features/functions/subscription/subscription_icon_sheet.h"
#include "widgets/theme_follow.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/http_fetch.h"
#include "common/image_source.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/http/apis.h"
#include "core/http/response_bean.h"
#include "core/managers/sound_manager.h"
#include "features/functions/subscription/subscription_chip_row.h"
#include "widgets/app_icons.h"
#include "widgets/contact_us_hook.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/focus_repaint.h"
#include "widgets/image_loader.h"
#include "widgets/page_kit/page_body.h"
#include "widgets/picker_image.h"
#include "widgets/search_bar_widget.h"
#include "widgets/styled_font.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_progress_indicator.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace {

// Passed along with every row's own picture and painted in its place when that one can't be drawn.
const QString kSubscriptionIconDefault = QStringLiteral("assets/images/def_subscription_icon.svg");

// Cuts at the first "_" and then at the first "-", so "zh_Hans" and "zh-CN" both give "zh". A code
// with neither comes back whole, in lower case.
QString languageOf(const QString &code)
{
    return code.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0).toLower();
}

} // namespace

// The icons of one tab or of the search, painted row by row (a library may
// hold thousands): picture, name and arrow, 66 high. Up and Down move the
// focus row, Enter and a click choose.
class SubscriptionIconList : public FocusRepaint<>
{
public:
    // The callback is called without a check on a click or a key press, so it must not be empty.
    explicit SubscriptionIconList(std::function<void(const SubscriptionIcon &)> choose, QWidget *parent = nullptr)
        : FocusRepaint(parent)
        , choose_(std::move(choose))
    {
        setFocusPolicy(Qt::StrongFocus);
        // Without tracking, Qt sends move events only while a button is held, and the hover mark
        // would not follow the pointer.
        setMouseTracking(true);
        // Pictures may arrive after the first paint. The loader is shared and the signal is not
        // filtered by picture, so a picture loaded for something else repaints this list as well.
        connect(&ImageLoader::instance(), &ImageLoader::imageReady, this, [this] { update(); });
    }

    // Replaces all rows and puts the focus row back on the first one. hovered_ is left as it is:
    // paintEvent compares it only with rows it draws, so an index past the new end marks nothing.
    void setIcons(QList<SubscriptionIcon> icons)
    {
        icons_ = std::move(icons);
        focused_ = icons_.isEmpty() ? -1 : 0;
        // The fixed height is what the scroll area scrolls over: 3 icons give 198. An empty list
        // keeps a height of 1.
        setFixedHeight(std::max<int>(1, int(icons_.size()) * SubscriptionIconChooseSheet::kRowHeight));
        update();
    }
    const QList<SubscriptionIcon> &icons() const { return icons_; }

    // Inside a scroll area of its own.
    QScrollArea *inScrollArea()
    {
        QScrollArea *area = PageKit::scrollingBody(this);
        area->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        // Kept for keyPressEvent, which scrolls the focus row into view. Without an area the keys
        // still move the focus row, but nothing scrolls.
        area_ = area;
        return area;
    }

protected:
    // Draws just the rows the exposed rectangle touches. With rows of 66, a rectangle from y 140
    // to 400 gives first 2 and last 6, so the cost follows the visible part and not the size of
    // the library.
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const int rowHeight = SubscriptionIconChooseSheet::kRowHeight;
        const int first = std::max(0, event->rect().top() / rowHeight);
        // For an empty list this is -1, so the loop doesn't run and icons_ is not read.
        const int last = std::min<int>(int(icons_.size()) - 1, event->rect().bottom() / rowHeight);
        const QColor text = ZyContextExtensions::color87(this);
        const QColor dim = ZyContextExtensions::color54(this);
        QFont nameFont = styledFont(font(), 16, QFont::DemiBold);
        for (int index = first; index <= last; ++index) {
            const QRectF row(0, index * rowHeight, width(), rowHeight);
            // The focus mark shows only while the list has the keyboard focus, and it wins over
            // the hover mark when both fall on the same row.
            if (index == focused_ && hasFocus()) {
                painter.setPen(Qt::NoPen);
                QColor mark = ZyContextExtensions::tintColor(this);
                mark.setAlphaF(0.12);
                painter.setBrush(mark);
                painter.drawRoundedRect(row.adjusted(4, 2, -4, -2), 8, 8);
            } else if (index == hovered_) {
                painter.setPen(Qt::NoPen);
                QColor mark = text;
                mark.setAlphaF(0.05);
                painter.setBrush(mark);
                painter.drawRoundedRect(row.adjusted(4, 2, -4, -2), 8, 8);
            }
            const SubscriptionIcon &icon = icons_.at(index);
            // Centred in the row: (66 - 40) / 2 puts the picture 13 below the row's top.
            const QRectF picture(16, row.top() + (rowHeight - 40) / 2.0, 40, 40);
            // A faint shadow under the rounded picture.
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0, 0, 0, 18));
            painter.drawRoundedRect(picture.translated(0, 1.5).adjusted(-1, -1, 1, 1), 9, 9);
            // The rounded clip must end with the picture. Without save and restore it would also
            // cut off the name, the arrow and the next row's marks.
            painter.save();
            QPainterPath clip;
            clip.addRoundedRect(picture, 8, 8);
            painter.setClipPath(clip);
            // Gives a transparent picture the page's background instead of the shadow drawn just
            // before.
            painter.fillRect(picture, ZyContextExtensions::backgroundColor());
            const ImageSource source = getImageProvider(icon.icon, kSubscriptionIconDefault);
            // A false from paint means nothing usable was drawn, so the default icon fills the
            // same box.
            if (!ImageLoader::instance().paint(painter, picture, source, ImageFit::cover))
                ImageLoader::instance().paint(painter, picture, getImageProvider(kSubscriptionIconDefault),
                                              ImageFit::cover);
            painter.restore();
            painter.setFont(nameFont);
            painter.setPen(text);
            // In a row 400 wide the name starts at 68 and is 292 wide, so it ends at 360, 4 before
            // the arrow's box at 364. Longer names are elided to that width.
            const QRectF nameBox(picture.right() + 12, row.top(), row.width() - picture.right() - 12 - 40, rowHeight);
            painter.drawText(nameBox, Qt::AlignVCenter | Qt::AlignLeft,
                             painter.fontMetrics().elidedText(icon.name, Qt::ElideRight, int(nameBox.width())));
            AppIcons::paint(painter, QRectF(row.right() - 36, row.top(), 24, rowHeight), AppIcon::arrowForwardIos, dim,
                            14);
        }
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        const int index = rowAt(event->position().toPoint());
        // Moves within one row cause no repaint; only a change of row does.
        if (index != hovered_) {
            hovered_ = index;
            update();
        }
    }
    void leaveEvent(QEvent *) override
    {
        hovered_ = -1;
        update();
    }
    // The row under the release counts, not the one under the press, so dragging to another row
    // chooses that one. A release outside the rows gives -1 and chooses nothing.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        const int index = rowAt(event->position().toPoint());
        if (event->button() == Qt::LeftButton && index >= 0)
            choose_(icons_.at(index));
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down: {
            // Has to come before std::clamp: for an empty list the upper bound would be -1, below
            // the lower bound 0, and clamp is undefined then.
            if (icons_.isEmpty())
                return;
            const int step = event->key() == Qt::Key_Up ? -1 : 1;
            // Stops at both ends instead of wrapping round.
            focused_ = std::clamp(focused_ + step, 0, int(icons_.size()) - 1);
            // Aims at the middle of the row with a vertical margin of one row. For row 5, which
            // spans 330 to 396, that is y 363 and the range 297 to 429, so half of each neighbour
            // comes into view too. The horizontal margin is 0.
            if (area_)
                area_->ensureVisible(width() / 2,
                                     focused_ * SubscriptionIconChooseSheet::kRowHeight
                                         + SubscriptionIconChooseSheet::kRowHeight / 2,
                                     0, SubscriptionIconChooseSheet::kRowHeight);
            update();
            return;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            // The lower test covers -1, the value for an empty list.
            if (focused_ >= 0 && focused_ < icons_.size())
                choose_(icons_.at(focused_));
            return;
        default:
            // Keys the list doesn't use go on to the base class, so that a parent widget can still
            // react to them.
            QWidget::keyPressEvent(event);
        }
    }

private:
    // Only y matters. It is tested for being negative because integer division rounds towards
    // zero: y = -10 would otherwise count as row 0. With 3 icons, y = 198 gives index 3, past the
    // end, and so -1.
    int rowAt(const QPoint &point) const
    {
        const int index = point.y() / SubscriptionIconChooseSheet::kRowHeight;
        return point.y() >= 0 && index < icons_.size() ? index : -1;
    }

    std::function<void(const SubscriptionIcon &)> choose_;
    QList<SubscriptionIcon> icons_;
    QPointer<QScrollArea> area_;
    // An index into icons_, or -1 while the list is empty. setIcons and keyPressEvent keep it in
    // range.
    int focused_ = -1;
    // The row under the pointer, or -1 for none. It affects painting and nothing else.
    int hovered_ = -1;
};

SubscriptionIconController::SubscriptionIconController() = default;

// Covers a controller destroyed without onClose. After onClose both tokens are null and the loop
// has nothing to cancel.
SubscriptionIconController::~SubscriptionIconController()
{
    for (const std::shared_ptr<HttpCancelToken> &token : {cancelToken_, reloadToken_})
        if (token)
            token->cancel();
}

void SubscriptionIconController::onInit()
{
    // A QCoro task starts at once and runs on after its Task object is gone, so the result can be
    // dropped here.
    QCoro::Task<> loading = reload();
    Q_UNUSED(loading);
}

// Both members are emptied before the first cancel, so a search that resumes from it no longer
// finds its own token in cancelToken_. A second call finds nothing left to cancel.
void SubscriptionIconController::onClose()
{
    // The requests still running end with the sheet and touch nothing.
    for (const std::shared_ptr<HttpCancelToken> &token :
         {std::exchange(cancelToken_, nullptr), std::exchange(reloadToken_, nullptr)})
        if (token)
            token->cancel();
}

// Asks in the POSIX order of precedence: LC_ALL overrides LC_MESSAGES, which overrides LANG. Empty
// variables are skipped. With none set the result is empty, and countryFor falls back on the app's
// language.
QString SubscriptionIconController::deviceLocaleName()
{
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            return value;
    }
    return QString();
}

// Takes the region from the locale, or a country by the app's language when there is none.
// "de_AT.UTF-8@euro" becomes "de_AT" and gives "at"; "zh_Hans_CN" gives "cn"; "C" has a single
// part, so with the app in "en" the answer is "us".
QString SubscriptionIconController::countryFor(const QString &deviceLocale, const QString &appLanguage)
{
    // "de_AT.UTF-8@euro": the region sits between "_" and any "." or "@".
    QString locale = deviceLocale.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    // Lets "de-AT" split in the same way as "de_AT".
    locale.replace(QLatin1Char('-'), QLatin1Char('_'));
    const QStringList parts = locale.split(QLatin1Char('_'), Qt::SkipEmptyParts);
    if (parts.size() >= 2) {
        // A script ("zh_Hans_CN") comes before the region.
        const QString region = parts.last();
        // Accepts two characters, or three that start with a digit, as in "es_419". For "zh_Hans"
        // the last part has four characters, so a script alone is not taken for a region.
        if (region.size() == 2 || (region.size() == 3 && region.at(0).isDigit()))
            return region.toLower();
    }
    const QString language = languageOf(appLanguage);
    if (language == QLatin1String("en"))
        return QStringLiteral("us");
    return QStringLiteral("cn");
}

// Reads both sources at each call, so a changed app language counts from the next request on. It
// matters only when the locale names no region.
QString SubscriptionIconController::deviceCountry() const
{
    return countryFor(deviceLocaleName(), DataCenter::instance().languageCode());
}

// The first entry is a translated label and not a shelf. getIconsByCategory compares with the same
// translation, so the two must stay alike.
QStringList SubscriptionIconController::allCategories() const
{
    const SubscriptionIconLibrary &shelves = library.get();
    if (shelves.isEmpty())
        return {};
    QStringList names {translate(QStringLiteral("全部"))};
    for (const auto &shelf : shelves)
        names.append(shelf.first);
    return names;
}

// The name must match a shelf exactly. An unknown or empty one gives an empty list, which
// rebuildTabs relies on while the library is empty.
QList<SubscriptionIcon> SubscriptionIconController::getIconsByCategory(const QString &category) const
{
    if (category == translate(QStringLiteral("全部")))
        return allIcons();
    for (const auto &shelf : library.get())
        if (shelf.first == category)
            return shelf.second;
    return {};
}

// Joins the icons shelf by shelf, which can differ from the server's order: a list with categories
// A, B, A comes out as A, A, B.
QList<SubscriptionIcon> SubscriptionIconController::allIcons() const
{
    QList<SubscriptionIcon> icons;
    for (const auto &shelf : library.get())
        icons.append(shelf.second);
    return icons;
}

// Fetches the library without a keyword, groups it by category and replaces the old one in a
// single step. A failed request shows a toast and keeps the library there is.
QCoro::Task<> SubscriptionIconController::reload()
{
    // A second reload overtakes the first, whose late answer must not replace the newer one.
    if (reloadToken_)
        reloadToken_->cancel();
    // The coroutine keeps its own reference, so it can still ask its token after reloadToken_ has
    // moved on to a newer one.
    const auto token = std::make_shared<HttpCancelToken>();
    reloadToken_ = token;
    // The controller may be destroyed during the wait. Until this pointer has been checked, no
    // member may be touched.
    QPointer<SubscriptionIconController> self(this);
    const ResponseBean answer = co_await Apis::subscriptionIcons(deviceCountry(), std::nullopt, token);
    if (!self || token->isCancelled())
        co_return;
    if (!answer.isOk()) {
        showToast(answer.shownMessage());
    } else if (answer.data.is_array()) {
        try {
            const QList<SubscriptionIcon> icons = SubscriptionIcons::readList(answer.data);
            SubscriptionIconLibrary shelves;
            // Finds the shelf by a linear search, and a new category goes to the end. Categories
            // A, B, A give A with icons 1 and 3, then B with icon 2.
            for (const SubscriptionIcon &icon : icons) {
                auto shelf = std::find_if(shelves.begin(), shelves.end(),
                                          [&icon](const auto &entry) { return entry.first == icon.category; });
                if (shelf == shelves.end())
                    shelves.append({icon.category, {icon}});
                else
                    shelf->second.append(icon);
            }
            // Set once after the loop, so the listeners rebuild once and don't see a half-filled
            // library.
            library.set(std::move(shelves));
        } catch (const std::exception &error) {
            // One bad element fails the whole download: the library stays.
            logError(QStringLiteral("subscription_icons answered an unreadable list"), error);
        }
    }
    // Reached after a failed or unreadable answer too, so the body goes back to the tabs, or to
    // the empty view without a library.
    searchMode.set(false);
}

// The keyword is taken by value because the coroutine outlives the call: a reference could dangle
// after the wait.
QCoro::Task<> SubscriptionIconController::search(QString keyword)
{
    if (keyword.isEmpty()) {
        showToast(translate(QStringLiteral("请输入关键字")));
        co_return;
    }
    // Makes rebuildBody show the progress page until the newest search ends.
    searching.set(true);
    if (cancelToken_)
        cancelToken_->cancel();
    const auto token = std::make_shared<HttpCancelToken>();
    // Marks this search as the newest. If B starts while A waits, B cancels A's token and stores
    // its own; A then returns early, and searching stays true until B is done.
    cancelToken_ = token;
    QPointer<SubscriptionIconController> self(this);
    const ResponseBean answer = co_await Apis::subscriptionIcons(deviceCountry(), keyword, token);
    // A newer search (or the sheet's close) cancelled this one: it ends
    // without a toast and leaves the flags to the one that runs now.
    if (!self || token->isCancelled() || cancelToken_ != token)
        co_return;
    // A failed request leaves searchMode as it is. submit has cleared it before, so the library
    // comes back and not an older search's hits.
    if (!answer.isOk()) {
        showToast(answer.shownMessage());
    } else if (answer.data.is_array()) {
        try {
            // searching is still true here, so rebuildBody keeps the progress page during both
            // sets. The results appear with the last set, at the end of the method.
            searchResults.set(SubscriptionIcons::readList(answer.data));
            searchMode.set(true);
        } catch (const std::exception &error) {
            logError(QStringLiteral("subscription_icons answered an unreadable search"), error);
            // An unreadable answer counts as a search without hits: the empty view appears, with
            // its links to the album and to support.
            searchResults.set({});
            searchMode.set(true);
        }
    }
    // The finished token is dropped first, so a later search or the close doesn't cancel a request
    // that has ended.
    cancelToken_.reset();
    searching.set(false);
}

// Builds the widgets first and creates the controller near the end. The callbacks of the search
// bar use controller_, so they must not run before the constructor is done.
SubscriptionIconChooseSheet::SubscriptionIconChooseSheet(std::function<void(std::optional<SubscriptionIcon>)> onChoose,
                                                         QWidget *parent)
    : QWidget(parent)
    , onChoose_(std::move(onChoose))
{
    setObjectName(QStringLiteral("SubscriptionIconChooseSheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 8);
    column->setSpacing(8);

    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    SearchBarWidgetOptions searchOptions;
    searchOptions.placeholder = translate(QStringLiteral("搜索订阅服务名称"));
    searchOptions.size = QSize(1000, 36);
    // Clearing the field returns to the library already loaded, without a new request.
    searchOptions.onChanged = [this](const QString &text) {
        if (text.isEmpty())
            controller_->searchMode.set(false);
    };
    searchOptions.onSubmitted = [this](const QString &text) { submit(text); };
    searchBar_ = new SearchBarWidget(searchOptions);
    searchBar_->setObjectName(QStringLiteral("SubscriptionIconSearch"));
    top->addWidget(searchBar_, 1);
    auto *custom = new QWidget;
    auto *customColumn = new QVBoxLayout(custom);
    customColumn->setContentsMargins(0, 0, 0, 0);
    customColumn->setSpacing(0);
    auto *customIcon = new QLabel(AppIcons::glyph(AppIcon::image));
    customIcon->setFont(AppIcons::font(20));
    customIcon->setAlignment(Qt::AlignCenter);
    customColumn->addWidget(customIcon);
    auto *customLabel = new QLabel(translate(QStringLiteral("自定义")));
    customLabel->setFont(styledFont(customLabel->font(), 11));
    customLabel->setAlignment(Qt::AlignCenter);
    customColumn->addWidget(customLabel);
    // The callbacks below are held by other objects and may run when the sheet is gone, so they go
    // through this pointer and not through this.
    QPointer<SubscriptionIconChooseSheet> self(this);
    customButton_ = new ZyCupertinoButton(custom, [self] {
        if (self) {
            QCoro::Task<> picking = self->pickOwnPicture();
            Q_UNUSED(picking);
        }
    });
    customButton_->setObjectName(QStringLiteral("SubscriptionIconCustom"));
    customButton_->setAccessibleName(translate(QStringLiteral("自定义")));
    top->addWidget(customButton_);
    column->addLayout(top);

    // Holds four pages for the sheet's whole life: progress, empty view, results and tabs.
    // rebuildBody switches between them, and shownIcons tells them apart by pointer.
    body_ = new QStackedWidget;
    progress_ = new ZyProgressIndicator;
    body_->addWidget(progress_);

    auto *emptyBottom = new QWidget;
    auto *emptyColumn = new QVBoxLayout(emptyBottom);
    emptyColumn->setContentsMargins(0, 0, 0, 0);
    auto *hint = new QLabel(translate(QStringLiteral("可联系客服或选择自定义添加图标")));
    hint->setFont(styledFont(hint->font(), 12));
    hint->setAlignment(Qt::AlignCenter);
    ThemeFollow::setColor(hint, QPalette::WindowText,
                          [](const QWidget *) { return ZyContextExtensions::color54(nullptr); });
    emptyColumn->addWidget(hint);
    auto *links = new QHBoxLayout;
    links->addStretch(1);
    const auto link = [](const QString &text) {
        auto *label = new QLabel(QStringLiteral(" ") + text + QStringLiteral(" "));
        QFont linkFont = styledFont(label->font(), 13);
        linkFont.setUnderline(true);
        label->setFont(linkFont);
        return label;
    };
    auto *customLink = new ZyCupertinoButton(link(translate(QStringLiteral("自定义"))), [self] {
        if (self) {
            QCoro::Task<> picking = self->pickOwnPicture();
            Q_UNUSED(picking);
        }
    });
    customLink->setObjectName(QStringLiteral("SubscriptionIconCustomLink"));
    links->addWidget(customLink);
    auto *contactLink = new ZyCupertinoButton(link(translate(QStringLiteral("联系客服"))), [self] {
        if (self)
            openContactUsPage(self);
    });
    contactLink->setObjectName(QStringLiteral("SubscriptionIconContactLink"));
    links->addWidget(contactLink);
    links->addStretch(1);
    emptyColumn->addLayout(links);
    EmptyViewOptions emptyOptions;
    emptyOptions.title = translate(QStringLiteral("没有搜索结果~"));
    emptyOptions.bottom = emptyBottom;
    empty_ = new EmptyView(emptyOptions);
    empty_->setObjectName(QStringLiteral("SubscriptionIconEmpty"));
    body_->addWidget(empty_);

    // Shared by both lists, so a library icon and a search hit take the same way out.
    const auto chooseIcon = [self](const SubscriptionIcon &icon) {
        if (self)
            self->choose(icon);
    };
    results_ = new SubscriptionIconList(chooseIcon);
    results_->setObjectName(QStringLiteral("SubscriptionIconResults"));
    // The stack's page is the scroll area and not the list, which is why resultsView has to climb
    // up from the list.
    body_->addWidget(results_->inScrollArea());

    tabs_ = new QWidget;
    tabsColumn_ = new QVBoxLayout(tabs_);
    tabsColumn_->setContentsMargins(0, 0, 0, 0);
    tabsColumn_->setSpacing(4);
    tabList_ = new SubscriptionIconList(chooseIcon);
    tabList_->setObjectName(QStringLiteral("SubscriptionIconTabList"));
    // The list is the column's first item for now; rebuildTabs inserts the chip strip above it at
    // index 0.
    tabsColumn_->addWidget(tabList_->inScrollArea(), 1);
    body_->addWidget(tabs_);
    column->addWidget(body_, 1);

    // Built from the sheet's address, so two sheets open at the same time get different tags and
    // don't share a controller.
    tag_ = QStringLiteral("subscription_icon_") + QString::number(quintptr(this), 16);
    // The registry takes ownership; controller_ is a borrowed pointer, valid until the destructor
    // removes the tag.
    controller_ = &PageControllerRegistry::instance().put(tag_, std::make_unique<SubscriptionIconController>());
    // Any of the four can change which page is right. The library has a second listener below for
    // the chips, and Qt calls the two in the order they were connected.
    for (ObservableBase *value : std::initializer_list<ObservableBase *> {
             &controller_->searchResults, &controller_->library, &controller_->searching, &controller_->searchMode})
        connect(value, &ObservableBase::changed, this, &SubscriptionIconChooseSheet::rebuildBody);
    connect(&controller_->library, &ObservableBase::changed, this, &SubscriptionIconChooseSheet::rebuildTabs);
    // The signals report later changes only, so the first state is built by hand.
    rebuildTabs();
    rebuildBody();
}

// Ends the controller, and with it the running requests. controller_ must not be used after this.
SubscriptionIconChooseSheet::~SubscriptionIconChooseSheet()
{
    PageControllerRegistry::instance().remove(tag_);
}

// Inside a QScrollArea a widget's parent is the viewport, and the viewport's parent is the area,
// which is the page in the stack. A list without a parent is returned itself.
QWidget *SubscriptionIconChooseSheet::resultsView() const
{
    return results_->parentWidget() ? results_->parentWidget()->parentWidget() : results_;
}

// The progress page and the empty view show no icons, so both give an empty list.
QList<SubscriptionIcon> SubscriptionIconChooseSheet::shownIcons() const
{
    if (body_->currentWidget() == tabs_)
        return tabList_->icons();
    if (body_->currentWidget() == resultsView())
        return results_->icons();
    return {};
}

void SubscriptionIconChooseSheet::rebuildTabs()
{
    const QStringList categories = controller_->allCategories();
    // Keeps the chosen tab across a new library if it still exists, else takes the first. On an
    // empty list value(0) gives an empty string instead of failing.
    if (!categories.contains(currentCategory_))
        currentCategory_ = categories.value(0);
    // The row's callback holds copies of the categories and labels, so new categories need a new
    // row.
    delete chips_;
    chips_ = nullptr;
    if (!categories.isEmpty()) {
        QStringList labels;
        for (const QString &category : categories)
            labels.append(translate(category));
        QPointer<SubscriptionIconChooseSheet> self(this);
        // The row knows translated labels, while the library is keyed by the server's names. The
        // callback goes back by position: the label at index 2 selects categories[2].
        chips_ = new SubscriptionChipRow(labels, translate(currentCategory_),
                                         [self, categories, labels](const QString &label) {
                                             if (!self)
                                                 return;
                                             QCoro::Task<> sound = SoundManager::instance().play();
                                             Q_UNUSED(sound);
                                             self->chooseCategory(categories.value(labels.indexOf(label)));
                                         });
        chips_->setObjectName(QStringLiteral("SubscriptionIconTabs"));
        // Many categories scroll sideways.
        QScrollArea *strip = PageKit::scrollingBody(chips_, PageKit::Sideways::scrolled);
        strip->setFixedHeight(chips_->height() + 6);
        strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Keeps the strip itself out of the focus order; chooseCategory gives the focus to the
        // chips.
        strip->setFocusPolicy(Qt::NoFocus);
        strip->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        tabsColumn_->insertWidget(0, strip);
        // Only chips_ is kept as a member, so its scroll area has to follow when the next rebuild
        // deletes the row. Otherwise old strips would pile up in the column.
        connect(chips_, &QObject::destroyed, strip, &QObject::deleteLater);
    }
    // Runs for an empty library as well, to clear out the old icons.
    tabList_->setIcons(controller_->getIconsByCategory(currentCategory_));
}

void SubscriptionIconChooseSheet::chooseCategory(const QString &category)
{
    // Choosing the current tab again must not rebuild it, or the focus row would jump back to the
    // first icon.
    if (category == currentCategory_)
        return;
    currentCategory_ = category;
    // rebuildTabs deletes the chip row, and the keyboard focus goes with it. It is noted before
    // and given to the new row after, so the keys go on working from the chips.
    const bool focused = chips_ && chips_->hasFocus();
    rebuildTabs();
    if (focused && chips_)
        chips_->setFocus();
}

// Fixes the precedence: a running search hides everything else, then come the results of a
// finished one, then the library. An empty result and an empty library share one view.
void SubscriptionIconChooseSheet::rebuildBody()
{
    if (controller_->searching.get()) {
        body_->setCurrentWidget(progress_);
        return;
    }
    if (controller_->searchMode.get()) {
        // The list is filled before its page is shown, so no older hits appear.
        results_->setIcons(controller_->searchResults.get());
        body_->setCurrentWidget(controller_->searchResults.get().isEmpty() ? empty_ : resultsView());
        return;
    }
    body_->setCurrentWidget(controller_->library.get().isEmpty() ? empty_ : tabs_);
}

// Qt passes a press up to the sheet only when the child under the pointer didn't accept it.
void SubscriptionIconChooseSheet::mousePressEvent(QMouseEvent *event)
{
    if (searchBar_->editor()->hasFocus())
        searchBar_->editor()->clearFocus();
    QWidget::mousePressEvent(event);
}

// Drops the old results first, so that a failing search falls back to the library. search runs up
// to its first wait within this call, so the progress page is set before the event loop can paint
// the tabs.
void SubscriptionIconChooseSheet::submit(const QString &text)
{
    if (text.isEmpty())
        return;
    controller_->searchMode.set(false);
    QCoro::Task<> searching = controller_->search(text);
    Q_UNUSED(searching);
}

// The callback is moved out of the member before it is called, so a second choice while the dialog
// closes reports nothing. The icon also travels as the dialog's result.
void SubscriptionIconChooseSheet::choose(const SubscriptionIcon &icon)
{
    if (onChoose_)
        std::exchange(onChoose_, nullptr)(icon);
    closeZyDialog(this, QVariant::fromValue(icon));
}

// Asks for one album picture, cropped square and at most 128 by 128. The icon made from it carries
// just the picture's path; its other fields keep their defaults.
QCoro::Task<> SubscriptionIconChooseSheet::pickOwnPicture()
{
    QPointer<SubscriptionIconChooseSheet> self(this);
    PickerImageOptions options;
    options.pickerTypes = {ImagePickerType::Album};
    options.cropAspectRatio = 1.0;
    options.maxWidth = 128;
    options.maxHeight = 128;
    const std::optional<QString> picked = co_await pickerImage(this, options);
    // A cancelled pick leaves the sheet open for another choice.
    if (!self || !picked || picked->isEmpty())
        co_return;
    SubscriptionIcon own;
    own.icon = *picked;
    self->choose(own);
}

QCoro::Task<> SubscriptionIconChooseSheet::show(QWidget *context,
                                                std::function<void(std::optional<SubscriptionIcon>)> onChoose)
{
    // The caller hears exactly once: the choice, or none at the close.
    auto heard = std::make_shared<bool>(false);
    // The flag sits behind a shared pointer because this lambda is copied into the sheet and used
    // again below. A bool captured by value would give each copy its own flag, and the caller
    // could hear twice.
    auto once = [heard, onChoose](std::optional<SubscriptionIcon> icon) {
        if (std::exchange(*heard, true))
            return;
        if (onChoose)
            onChoose(std::move(icon));
    };
    auto *sheet = new SubscriptionIconChooseSheet(once);
    const QWidget *window = context ? context->window() : nullptr;
    // A window 800 high gives 600, the same as the fallback without a window.
    const double height = window ? window->height() * 0.75 : 600;
    sheet->setFixedHeight(int(height));
    sheet->setMinimumWidth(320);
    ZyDialogOptions options;
    options.showHeader = false;
    options.barrierDismissible = true;
    options.barrierColor = ZyContextExtensions::barrierColor(context);
    options.constraints = SizeLimits {0, 400, 0, height};
    // Resumes when the dialog has closed. From here on the sheet may be gone, so only the local
    // lambda is used.
    co_await showZyDialog(context, sheet, options);
    // After a choice the flag is already true and this call returns at once. After a close without
    // one, it tells the caller that there is none.
    once(std::nullopt);
}
