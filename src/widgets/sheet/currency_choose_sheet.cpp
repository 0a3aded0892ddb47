/*
 * Lets the user pick a currency from an indexed list or from search results, and closes its dialog
 * with the pick. One stack holds four pages (empty, index, results, no results), and the search
 * text together with the two lists decides which one shows. Setting the currencies sorts them,
 * fills the index and runs the search again, so both views come from the same list. The static
 * coroutine opens the dialog first and loads the list while it is already on screen.
 */
#include "widgets/sheet/currency_choose_sheet.h"
#include "widgets/theme_follow.h"

#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "core/managers/cash_manager.h"
#include "widgets/app_icons.h"
#include "widgets/az_index_list.h"
#include "widgets/contact_us_hook.h"
#include "widgets/currency_logo.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/my_list_tile.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/search_bar_widget.h"
#include "widgets/styled_font.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_icon_view.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString tagOf(const CurrencyBean &currency)
{
    return currency.letter.toUpper();
}

} // namespace

CurrencyChooseSheet::CurrencyChooseSheet(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CurrencyChooseSheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 0);
    column->setSpacing(8);

    SearchBarWidget::Options search;
    search.placeholder = translate(QStringLiteral("搜索..."));
    search.size = QSize(1000, 44);
    search.onChanged = [this](const QString &text) { onSearchChanged(text); };
    // Enter in the field picks the first match. There is one row per result, so a non-empty row
    // list means that results_.first() exists.
    search.onSubmitted = [this](const QString &) {
        if (!resultRows_.isEmpty())
            choose(results_.first());
    };
    searchBar_ = new SearchBarWidget(search);
    searchBar_->editor()->installEventFilter(this);
    column->addWidget(searchBar_);

    body_ = new QStackedWidget;
    empty_ = new EmptyView;
    body_->addWidget(empty_);
    // The index reported is a position in currencies_, which holds because setCurrencies builds
    // the items in that order. The range check covers an index that no longer fits the list.
    index_ = new AzIndexList([this](int index) {
        if (index >= 0 && index < currencies_.size())
            choose(currencies_.at(index));
    });
    index_->setHashLast(true);
    index_->setBubbleAsset(QStringLiteral("assets/images/index_bar_bubble.png"));
    body_->addWidget(index_);

    resultArea_ = new QScrollArea;
    resultArea_->setFrameShape(QFrame::NoFrame);
    resultArea_->setWidgetResizable(true);
    auto *results = new QWidget;
    resultColumn_ = new QVBoxLayout(results);
    resultColumn_->setContentsMargins(0, 0, 0, 0);
    resultColumn_->setSpacing(0);
    // The stretch stays the last item and keeps a short list of rows at the top; onSearchChanged
    // inserts rows in front of it.
    resultColumn_->addStretch(1);
    resultArea_->setWidget(results);
    body_->addWidget(resultArea_);

    noResults_ = new QWidget;
    noResults_->setObjectName(QStringLiteral("CurrencyNoResults"));
    auto *noColumn = new QVBoxLayout(noResults_);
    noColumn->addStretch(1);
    noColumn->addWidget(PageKit::text(
        translate(QStringLiteral("没有搜索结果~")),
        PageKit::TextLook {.size = 14, .color = ZyContextExtensions::color54, .alignment = Qt::AlignCenter}));
    noColumn->addWidget(PageKit::text(
        translate(QStringLiteral("可联系我们添加")),
        PageKit::TextLook {.size = 12, .color = ZyContextExtensions::color54, .alignment = Qt::AlignCenter}));
    noColumn->addStretch(1);
    body_->addWidget(noResults_);
    column->addWidget(body_, 1);
    // Needs all four pages in place, since it picks one of them.
    rebuild();
}

QList<CurrencyBean> CurrencyChooseSheet::sortedByTag(QList<CurrencyBean> currencies)
{
    std::stable_sort(currencies.begin(), currencies.end(), [](const CurrencyBean &left, const CurrencyBean &right) {
        const QString a = tagOf(left);
        const QString b = tagOf(right);
        const bool aHash = a == QLatin1String("#");
        const bool bHash = b == QLatin1String("#");
        // When just one of the two is "#", the left one goes first if the right one is "#". Plain
        // comparison would put "#" ahead of the letters; this way the tags "#", "B", "A" come out
        // as "A", "B", "#".
        if (aHash != bHash)
            return bHash;
        return a < b;
    });
    return currencies;
}

QList<CurrencyBean> CurrencyChooseSheet::searchIn(const QList<CurrencyBean> &currencies, const QString &text)
{
    const QString query = text.trimmed().toUpper();
    QList<CurrencyBean> found;
    // Every string contains the empty string, so without this return a blank query would match the
    // whole list.
    if (query.isEmpty())
        return found;
    for (const CurrencyBean &currency : currencies) {
        if (currency.name.toUpper().contains(query) || currency.code.toUpper().contains(query)
            || currency.unit.toUpper().contains(query))
            found.append(currency);
    }
    return found;
}

QString CurrencyChooseSheet::rowTitle(const CurrencyBean &currency)
{
    return currency.name + QStringLiteral(" (") + currency.unit + u')';
}

QCoro::Task<> CurrencyChooseSheet::load()
{
    // The sheet can be closed and deleted while the request runs. The guard is a local of the
    // coroutine, so it can be checked afterwards without touching the sheet.
    const QPointer<CurrencyChooseSheet> guard(this);
    const QList<CurrencyBean> listed = co_await CashManager::instance().currencyChoices(std::nullopt, false);
    if (guard)
        setCurrencies(listed);
}

void CurrencyChooseSheet::setCurrencies(QList<CurrencyBean> currencies)
{
    // Sorting comes first, because the items below and the index callback both rely on this order.
    currencies_ = sortedByTag(std::move(currencies));
    QList<AzIndexItem> items;
    items.reserve(currencies_.size());
    const QColor ink = ZyContextExtensions::color87(this);
    for (const CurrencyBean &currency : currencies_) {
        AzIndexItem item;
        item.letter = tagOf(currency);
        item.title = rowTitle(currency);
        item.trailing = currency.code.toUpper();
        // The currency is captured by value, so a later paint does not depend on the list it came
        // from.
        item.paintIcon = [currency, ink](QPainter &painter, const QRectF &rect) {
            CurrencyLogo::paint(painter, rect, currency, ink);
        };
        items.append(item);
    }
    index_->setItems(items);
    // The user may have typed before the list arrived, so the current text is searched again in
    // the new currencies. This call also picks the page to show.
    onSearchChanged(searchBar_->text());
}

void CurrencyChooseSheet::onSearchChanged(const QString &text)
{
    results_ = searchIn(currencies_, text);
    // Deleting a row also takes it out of the layout, which leaves the stretch alone in
    // resultColumn_. The pointer list is cleared with it, as eventFilter looks rows up there.
    qDeleteAll(resultRows_);
    resultRows_.clear();
    for (const CurrencyBean &currency : results_) {
        MyListTileOptions options;
        options.leading = new CurrencyLogo(currency);
        options.title = rowTitle(currency);
        options.trailing = PageKit::text(
            currency.code.toUpper(),
            PageKit::TextLook {.size = 15, .color = ZyContextExtensions::color54, .alignment = Qt::AlignCenter});
        options.height = 60;
        options.onTap = [this, currency] { choose(currency); };
        auto *row = new MyListTile(options);
        row->setObjectName(QStringLiteral("CurrencyRow"));
        row->installEventFilter(this);
        // The last position belongs to the stretch: with two rows present the count is 3, and the
        // new row goes in at 2.
        resultColumn_->insertWidget(resultColumn_->count() - 1, row);
        resultRows_.append(row);
    }
    rebuild();
}

void CurrencyChooseSheet::rebuild()
{
    // Text in the field selects between the two search pages, an empty field between the index and
    // the empty view. The casts give both branches of each conditional one common type.
    if (!searchBar_->text().isEmpty())
        body_->setCurrentWidget(results_.isEmpty() ? noResults_ : static_cast<QWidget *>(resultArea_));
    else
        body_->setCurrentWidget(currencies_.isEmpty() ? static_cast<QWidget *>(empty_) : index_);
}

// The currency travels as a QVariant, which show() unpacks. Row taps, index taps and Enter in the
// field all end here.
void CurrencyChooseSheet::choose(const CurrencyBean &currency)
{
    closeZyDialog(this, QVariant::fromValue(currency));
}

// Down from the field goes into the list; Up and Down step through the
// result rows, Up from the first goes back to the field.
bool CurrencyChooseSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Down && key != Qt::Key_Up)
        return QWidget::eventFilter(watched, event);
    const bool down = key == Qt::Key_Down;
    if (watched == searchBar_->editor()) {
        // Up has no target above the field, so the editor gets the key as usual.
        if (!down)
            return false;
        if (body_->currentWidget() == index_)
            index_->setFocus(Qt::TabFocusReason);
        else if (!resultRows_.isEmpty())
            resultRows_.first()->setFocus(Qt::TabFocusReason);
        return true;
    }
    // The cast pointer is only compared, not dereferenced, so other watched objects are harmless
    // here and give −1.
    const qsizetype at = resultRows_.indexOf(static_cast<MyListTile *>(watched));
    if (at < 0)
        return QWidget::eventFilter(watched, event);
    const qsizetype next = at + (down ? 1 : -1);
    // Down on the last row moves nothing, yet the key still counts as handled, so the scroll area
    // does not react to it.
    if (next < 0) {
        searchBar_->editor()->setFocus(Qt::TabFocusReason);
    } else if (next < resultRows_.size()) {
        resultRows_.at(next)->setFocus(Qt::TabFocusReason);
        resultArea_->ensureWidgetVisible(resultRows_.at(next));
    }
    return true;
}

QCoro::Task<std::optional<CurrencyBean>> CurrencyChooseSheet::show(QWidget *context)
{
    auto *sheet = new CurrencyChooseSheet;
    const int windowHeight = context && context->window() ? context->window()->height() : 600;
    // The height is fixed at 70% of the window with a floor of 240: a window 1000 high gives 700,
    // one 300 high would give 210 and gets 240.
    sheet->setFixedHeight(std::max(240, int(windowHeight * 0.7)));
    auto *missingRow = new QWidget;
    auto *missingLine = new QHBoxLayout(missingRow);
    missingLine->setContentsMargins(0, 0, 0, 0);
    missingLine->setSpacing(4);
    missingLine->addWidget(new ZyIconView(AppIcon::helpOutline, 16, ZyContextExtensions::tintColor));
    auto *missingText = new QLabel(translate(QStringLiteral("找不到?")));
    ThemeFollow::setColor(missingText, QPalette::WindowText, ZyContextExtensions::tintColor);
    missingLine->addWidget(missingText);
    // The title bar button is built apart from the sheet, so its callback checks that the sheet
    // still exists.
    const QPointer<CurrencyChooseSheet> guard(sheet);
    auto *missing = new ZyCupertinoButton(missingRow, [guard] {
        if (guard)
            openContactUsPage(guard);
    });
    missing->setObjectName(QStringLiteral("CurrencyMissingButton"));

    ZyDialogOptions options;
    options.title = translate(QStringLiteral("选择币种"));
    options.actions = {missing};
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    // The task is kept and awaited further down. QCoro tasks start running at once, so the dialog
    // is already being shown when the next lines set the focus and start the load.
    QCoro::Task<std::optional<QVariant>> shown = showZyDialog(context, sheet, std::move(options));
    if (guard) {
        sheet->searchBar()->editor()->setFocus();
        // Starts the load without waiting for it, so a slow answer does not hold up the dialog.
        // The sheet is passed as an argument because arguments are kept in the coroutine frame,
        // while captures would go with the temporary lambda.
        [](CurrencyChooseSheet *chooser) -> QCoro::Task<> { co_await chooser->load(); }(sheet);
    }
    const std::optional<QVariant> answer = co_await shown;
    // Closing without a pick leaves no currency in the answer and gives none to the caller.
    if (!answer || !answer->canConvert<CurrencyBean>())
        co_return std::nullopt;
    co_return answer->value<CurrencyBean>();
}
