/*
 * Lets the user choose an account icon from a sectioned grid, from search hits or from an own
 * picture. Icons come from a local store that is refreshed over the network once it is old enough.
 * Queries and loads write their outcome to observable values, and a change to one of these
 * rebuilds the body, which shows progress, hits, sections or the empty view. Every tap ends in one
 * coroutine that reports the icon and closes the dialog with it. Work that waits checks whether
 * the sheet still exists before touching it again.
 */
#include "widgets/sheet/cash_icon_choose_sheet.h"
#include "widgets/theme_follow.h"

#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "common/color_ext.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/file_util.h"
#include "common/http_fetch.h"
#include "common/own_image_files.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/beans/cash_display.h"
#include "core/http/apis.h"
#include "platform/key_value_store.h"
#include "widgets/az_index_list.h"
#include "widgets/contact_us_hook.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/image_loader.h"
#include "widgets/picker_image.h"
#include "widgets/search_bar_widget.h"
#include "widgets/sheet/chooser_grid.h"
#include "widgets/styled_font.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_progress_indicator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace {

QList<CashIconBean> storedCashIcons()
{
    QList<CashIconBean> icons;
    const KeyValueStore::Json stored
        = KeyValueStore::instance().read(QString::fromLatin1(CashIconChooseSheet::kStoreKey));
    if (!stored.is_string())
        return icons;
    // Parsing with exceptions off yields a discarded value for broken text; that fails the array
    // test below, so the result is an empty list.
    const nlohmann::ordered_json list = nlohmann::ordered_json::parse(stored.get<std::string>(), nullptr, false);
    if (!list.is_array())
        return icons;
    for (const nlohmann::ordered_json &entry : list) {
        // Caught per entry, so an icon that does not read is logged and skipped while the rest of
        // the list still loads.
        try {
            const CashIconBean icon = CashIconBean::fromJson(entry);
            if (CashIconBean::isListedIcon(icon.icon))
                icons.append(icon);
        } catch (const std::exception &error) {
            logError(QStringLiteral("a stored account icon does not read"), error);
        }
    }
    return icons;
}

// Saves the list as JSON text inside a string value, the form storedCashIcons expects. The current
// time is written along with it, so storing a list restarts the refresh interval.
void storeCashIcons(const QList<CashIconBean> &icons)
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const CashIconBean &icon : icons)
        list.push_back(icon.toJson());
    KeyValueStore &store = KeyValueStore::instance();
    store.write(QString::fromLatin1(CashIconChooseSheet::kStoreKey), list.dump());
    store.write(QString::fromLatin1(CashIconChooseSheet::kRefreshKey), Clock::nowMSecsSinceEpoch());
}

qint64 storedRefreshTime()
{
    const KeyValueStore::Json stored
        = KeyValueStore::instance().read(QString::fromLatin1(CashIconChooseSheet::kRefreshKey));
    // A missing or non-integer time counts as 0, which makes the age computed in loadData the
    // whole time since the epoch.
    return stored.is_number_integer() ? stored.get<qint64>() : 0;
}

QLabel *underlinedLink(const QString &text)
{
    auto *label = new QLabel(text);
    QFont font = styledFont(label->font(), 13, QFont::Normal);
    font.setUnderline(true);
    label->setFont(font);
    return label;
}

} // namespace

CashIconChooseSheet::CashIconChooseSheet(std::function<void(const CashIconBean &)> onChoose, QWidget *parent)
    : QWidget(parent)
    , onChoose_(std::move(onChoose))
{
    setObjectName(QStringLiteral("CashIconChooseSheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);

    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    SearchBarWidget::Options searchOptions;
    searchOptions.placeholder = translate(QStringLiteral("如：微信、工行等"));
    searchOptions.size = QSize(1000, 36);
    searchOptions.onChanged = [this](const QString &text) {
        showSearchButton_.set(!text.isEmpty());
        if (text.isEmpty()) {
            // The sheet is passed as an argument instead of being captured: arguments are copied
            // into the coroutine's frame, while captures would die with this temporary lambda at
            // the first suspension. The other immediately called coroutines here follow the same
            // rule.
            [](CashIconChooseSheet *sheet) -> QCoro::Task<> { co_await sheet->loadData(); }(this);
        }
    };
    searchOptions.onSubmitted = [this](const QString &text) { submitSearch(text, false); };
    searchBar_ = new SearchBarWidget(searchOptions);
    top->addWidget(searchBar_, 1);
    auto *searchLabel = new QLabel(translate(QStringLiteral("搜索")));
    searchButton_ = new ZyCupertinoButton(searchLabel, [this] { submitSearch(searchBar_->text(), true); });
    searchButton_->setObjectName(QStringLiteral("CashIconSearchButton"));
    searchButton_->setVisible(false);
    top->addWidget(searchButton_);
    auto *customLabel = new QLabel(translate(QStringLiteral("自定义")));
    customButton_ = new ZyCupertinoButton(customLabel, [this] {
        [](CashIconChooseSheet *sheet) -> QCoro::Task<> { co_await sheet->onIconTap(CashIconBean {}); }(this);
    });
    customButton_->setObjectName(QStringLiteral("CashIconCustomButton"));
    top->addWidget(customButton_);
    column->addLayout(top);

    body_ = new QStackedWidget;
    progress_ = new ZyProgressIndicator;
    body_->addWidget(progress_);

    hits_ = new AzIndexList([this](int index) {
        // Taken as a copy, because sortedHits_ may be replaced while onIconTap waits. An index out
        // of range gives a default icon instead of failing.
        const CashIconBean hit = sortedHits_.value(index);
        [](CashIconChooseSheet *sheet, CashIconBean icon) -> QCoro::Task<> { co_await sheet->onIconTap(icon); }(this,
                                                                                                                hit);
    });
    body_->addWidget(hits_);

    ChooserGridLayout layout;
    layout.minCellWidth = 65;
    layout.cellHeight = 64;
    layout.mainSpacing = 8;
    layout.crossSpacing = 8;
    layout.padding = QMargins(8, 8, 8, 8);
    sections_ = new ChooserGrid({}, layout, {}, [this](int index) {
        const CashIconBean icon = sectionIcons_.value(index);
        [](CashIconChooseSheet *sheet, CashIconBean chosen) -> QCoro::Task<> {
            co_await sheet->onIconTap(chosen);
        }(this, icon);
    });
    sections_->setObjectName(QStringLiteral("CashIconSections"));
    sections_->setPainter([this](QPainter &painter, const QRectF &cell, int index, ChooserGrid::CellState state) {
        if (state.focused || state.hovered) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(ZyContextExtensions::color12(sections_));
            painter.drawRoundedRect(cell, 8, 8);
        }
        // at() needs a valid index, so sectionIcons_ must match the grid's items one to one, in
        // the same order.
        const CashIconBean &icon = sectionIcons_.at(index);
        // In a cell 65 wide and 64 high the picture spans 8 to 40 from the top, and the caption 44
        // to 62 with a width of 61. A larger picture or gap needs a larger cellHeight above.
        const QRectF picture(cell.center().x() - 16, cell.top() + 8, 32, 32);
        ImageLoader::instance().paint(painter, picture, CashDisplay::iconProvider(icon), ImageFit::contain);
        painter.setFont(styledFont(sections_->font(), 12));
        painter.setPen(ZyContextExtensions::color87(sections_));
        const QRectF caption(cell.left() + 2, picture.bottom() + 4, cell.width() - 4, 18);
        painter.drawText(caption, Qt::AlignCenter,
                         painter.fontMetrics().elidedText(icon.name, Qt::ElideRight, int(caption.width())));
    });
    // Pictures may become ready after a cell was painted, so the grid is refreshed then. With
    // sections_ as the context object, the connection ends with the grid.
    connect(&ImageLoader::instance(), &ImageLoader::imageReady, sections_, [this] { sections_->refresh(); });
    sectionsArea_ = sections_->inScrollArea();
    body_->addWidget(sectionsArea_);

    auto *emptyBottom = new QWidget;
    auto *emptyColumn = new QVBoxLayout(emptyBottom);
    emptyColumn->setContentsMargins(0, 0, 0, 0);
    auto *tip = new QLabel(translate(QStringLiteral("可联系客服或选择自定义添加图标")));
    tip->setFont(styledFont(tip->font(), 12));
    tip->setAlignment(Qt::AlignCenter);
    ThemeFollow::setColor(tip, QPalette::WindowText,
                          [](const QWidget *) { return ZyContextExtensions::color54(nullptr); });
    emptyColumn->addWidget(tip);
    auto *links = new QHBoxLayout;
    links->addStretch(1);
    links->addWidget(new ZyCupertinoButton(
        underlinedLink(QStringLiteral(" ") + translate(QStringLiteral("自定义")) + QStringLiteral(" ")), [this] {
            [](CashIconChooseSheet *sheet) -> QCoro::Task<> { co_await sheet->onIconTap(CashIconBean {}); }(this);
        }));
    links->addWidget(new ZyCupertinoButton(
        underlinedLink(QStringLiteral(" ") + translate(QStringLiteral("联系客服")) + QStringLiteral(" ")),
        [this] { openContactUsPage(this); }));
    links->addStretch(1);
    emptyColumn->addLayout(links);
    EmptyView::Options emptyOptions;
    emptyOptions.title = translate(QStringLiteral("没有搜索结果~"));
    emptyOptions.bottom = emptyBottom;
    empty_ = new EmptyView(emptyOptions);
    empty_->setObjectName(QStringLiteral("CashIconEmpty"));
    body_->addWidget(empty_);
    column->addWidget(body_, 1);

    // Connected after all pages exist, since rebuildBody uses each of them.
    for (ObservableBase *value :
         std::initializer_list<ObservableBase *> {&searchResults_, &icons_, &loading_, &searching_})
        connect(value, &ObservableBase::changed, this, &CashIconChooseSheet::rebuildBody);
    showSearchButton_.listen(this, [this](bool shown) { searchButton_->setVisible(shown); });
    // Connecting does not report the values already held, so the first page is chosen by hand
    // before loading starts.
    rebuildBody();
    [](CashIconChooseSheet *sheet) -> QCoro::Task<> { co_await sheet->loadData(); }(this);
}

// closing_ is set before the cancel because cancelling may resume the query at once, and a
// QPointer to this sheet is not yet null while this destructor body runs.
CashIconChooseSheet::~CashIconChooseSheet()
{
    // The query ends now; its coroutine sees the cancelled token and leaves
    // this sheet alone.
    closing_ = true;
    if (const std::shared_ptr<HttpCancelToken> running = std::exchange(cancelToken_, nullptr))
        running->cancel();
}

// Pairs of group key and untranslated title, in display order. The key must equal the icon's group
// text; an empty title leaves the group without a caption.
QList<std::pair<QString, QString>> CashIconChooseSheet::sectionGroups()
{
    return {{QStringLiteral("custom"), QString()},
            {QStringLiteral("hot"), QStringLiteral("常用")},
            {QStringLiteral("net"), QStringLiteral("平台")},
            {QStringLiteral("bank"), QStringLiteral("银行")},
            {QStringLiteral("sys"), QStringLiteral("其他")}};
}

// Gathers the icons group by group, keeping their given order within a group. For example bank A,
// hot B, bank C becomes B, A, C. An icon whose group is not listed in sectionGroups is left out.
QList<CashIconBean> CashIconChooseSheet::inSectionOrder(const QList<CashIconBean> &icons)
{
    QList<CashIconBean> ordered;
    for (const auto &[group, title] : sectionGroups()) {
        for (const CashIconBean &icon : icons) {
            if (icon.group == group)
                ordered.append(icon);
        }
    }
    return ordered;
}

void CashIconChooseSheet::rebuildBody()
{
    // Loading outranks the other states, so changes made during a query do not build a page until
    // loading_ turns false.
    if (loading_.get()) {
        body_->setCurrentWidget(progress_);
        return;
    }
    if (searching_.get()) {
        sortedHits_ = searchResults_.get();
        // The stable sort ignores the letter's case and keeps the answer's order among equals:
        // letters b, A, a become A, a, b. The tap handler looks up hits by row, so the rows must
        // be built from this sorted list.
        std::stable_sort(sortedHits_.begin(), sortedHits_.end(), [](const CashIconBean &a, const CashIconBean &b) {
            return a.letter.toUpper() < b.letter.toUpper();
        });
        QList<AzIndexItem> rows;
        for (const CashIconBean &hit : sortedHits_)
            rows.append({hit.letter, hit.name, CashDisplay::iconProvider(hit)});
        hits_->setItems(rows);
        body_->setCurrentWidget(sortedHits_.isEmpty() ? empty_ : static_cast<QWidget *>(hits_));
        return;
    }
    // Set before the items, because the grid's painter and tap handler index into this list.
    sectionIcons_ = inSectionOrder(icons_.get());
    QList<ChooserGrid::Item> items;
    QHash<QString, QString> titles;
    for (const auto &[group, title] : sectionGroups())
        titles.insert(group, title.isEmpty() ? QString() : translate(title));
    for (const CashIconBean &icon : sectionIcons_)
        items.append({icon.name, titles.value(icon.group)});
    sections_->setItems(items);
    body_->setCurrentWidget(sectionIcons_.isEmpty() ? empty_ : sectionsArea_);
}

// Shows the stored icons first and asks the network just when they are older than the interval.
// Also runs when the search field is emptied, where clearing searching_ at the end brings the
// sections back.
QCoro::Task<> CashIconChooseSheet::loadData()
{
    icons_.replace(storedCashIcons());
    if (Clock::nowMSecsSinceEpoch() - storedRefreshTime() > kRefreshInterval) {
        const QPointer<CashIconChooseSheet> guard(this);
        co_await search(QString());
        if (!guard || closing_)
            co_return;
    }
    searching_.set(false);
}

// Runs one query; an empty keyword asks for the full icon list and a keyword for hits. The keyword
// is taken by value so that it outlives the caller's string while the query waits.
QCoro::Task<> CashIconChooseSheet::search(QString keyword)
{
    loading_.set(true);
    if (cancelToken_)
        cancelToken_->cancel();
    // The request and the sheet share this token, so a later search or the destructor can cancel
    // the query while it runs.
    const auto token = std::make_shared<HttpCancelToken>();
    cancelToken_ = token;
    const QPointer<CashIconChooseSheet> guard(this);
    const QList<CashIconBean> answer = co_await Apis::queryCashIcons(keyword, token);
    // Cancelled by closing: the sheet is going or gone.
    if (!guard || closing_)
        co_return;
    if (!keyword.isEmpty()) {
        searchResults_.replace(answer);
    } else if (!answer.isEmpty()) {
        // Reached just for a non-empty answer. An empty one leaves the stored list and its time
        // alone, so the old icons stay and the next loadData asks again.
        storeCashIcons(answer);
        icons_.replace(answer);
    }
    // Comes last, so the rebuild it triggers already sees the new results or icons.
    loading_.set(false);
}

void CashIconChooseSheet::submitSearch(const QString &text, bool fromButton)
{
    // The button hides itself at once, while Enter hides it after the query. Enter on an empty
    // field starts no query, as emptying the field has already called loadData.
    if (fromButton) {
        searchBar_->editor()->clearFocus();
        showSearchButton_.set(false);
    } else if (text.isEmpty()) {
        showSearchButton_.set(false);
        return;
    }
    [](CashIconChooseSheet *sheet, QString keyword, bool fromButton) -> QCoro::Task<> {
        const QPointer<CashIconChooseSheet> guard(sheet);
        sheet->searching_.set(false);
        co_await sheet->search(keyword);
        if (!guard)
            co_return;
        // Switches to the hits after the query has filled searchResults_; until then progress
        // covers the body.
        sheet->searching_.set(true);
        if (!fromButton)
            sheet->showSearchButton_.set(false);
    }(this, text, fromButton);
}

// An icon with id 0 stands for a custom one: its picture is picked and compressed first.
// Cancelling or a failed compression returns early, so the sheet stays open and nothing is
// reported.
QCoro::Task<> CashIconChooseSheet::onIconTap(CashIconBean icon)
{
    const QPointer<CashIconChooseSheet> guard(this);
    if (icon.id == 0) {
        const std::optional<QString> picked = co_await pickerImage(ImagePickerType::Album);
        if (!guard)
            co_return;
        if (!picked || picked->isEmpty()) {
            showToast(translate(QStringLiteral("取消自定义")));
            co_return;
        }
        std::optional<QString> compressed;
        try {
            compressed = FileUtil::compressIcon(*picked);
        } catch (const AppException &error) {
            showToast(translate(error.message()));
        }
        // Runs before the check for failure, so the picked file is handed over for removal whether
        // or not it could be compressed.
        OwnImageFiles::removeOwn(*picked);
        if (!compressed)
            co_return;
        // The prefix marks a local picture: a compressed path /a/b.png is kept as file:/a/b.png.
        icon.icon = QStringLiteral("file:") + *compressed;
        icon.color = qint64(ColorExt::argb(ZyContextExtensions::tintColor(this)));
        icon.name = QString();
    }
    // The callback runs before the close, so in show() the pick is already heard when the dialog's
    // result arrives.
    if (onChoose_)
        onChoose_(icon);
    closeZyDialog(this, QVariant::fromValue(icon));
}

QCoro::Task<std::optional<CashIconBean>>
CashIconChooseSheet::show(QWidget *context, std::function<void(std::optional<CashIconBean>)> onChoose)
{
    // The caller hears exactly once: the first pick, or none at the close.
    auto heard = std::make_shared<bool>(false);
    // The flag is shared because std::function copies its captures: the copy inside the sheet and
    // the one used after the dialog must see the same value.
    const std::function<void(std::optional<CashIconBean>)> once = [heard, onChoose](std::optional<CashIconBean> icon) {
        if (*heard)
            return;
        *heard = true;
        if (onChoose)
            onChoose(std::move(icon));
    };
    auto *sheet = new CashIconChooseSheet([once](const CashIconBean &icon) { once(icon); });
    sheet->setMinimumSize(360, 520);
    ZyDialogOptions options;
    options.showHeader = false;
    options.barrierDismissible = true;
    options.barrierColor = ZyContextExtensions::barrierColor(context);
    options.constraints = SizeLimits {0, 400, 0, 600};
    const std::optional<QVariant> result = co_await showZyDialog(context, sheet, options);
    std::optional<CashIconBean> chosen;
    // A dismissed dialog leaves chosen empty; a pick arrives here as well as through onChoose.
    if (result && result->canConvert<CashIconBean>())
        chosen = result->value<CashIconBean>();
    // Does nothing after a pick, since heard is already true; otherwise it tells the caller that
    // no icon was chosen.
    once(std::nullopt);
    co_return chosen;
}
