/*
 * Lists the bills the user has shared through links, newest first, and lets each be opened or
 * deleted. The constructor draws the page once and starts load, which asks the server, fills
 * records_ through recordsOf and draws again. rebuild is the one place that makes the list from
 * records_, and load and onDelete call it after their changes. Both of them wait for the server
 * while the page may be closed, so they check a guarded pointer before going on.
 */
#include "features/functions/book/share_history_page.h"

#include "app/data_center.h"
#include "app/document_links.h"
#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/http/apis.h"
#include "core/http/response_bean.h"
#include "core/managers/sound_manager.h"
#include "features/functions/book/book_page_parts.h"
#include "widgets/app_icons.h"
#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/jump_document.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/swipe_action_cell.h"
#include "widgets/tip_view.h"
#include "widgets/zy_card.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_pop_route.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

// Reads the date first with milliseconds and then without, and turns it into local time:
// "2024-03-01T10:00:00Z" becomes 18:00 on a machine at UTC+8. A missing date, one that is not a
// string or one that cannot be read gives the time the page was opened.
QDateTime shareDateOf(const nlohmann::ordered_json &item, const QDateTime &openedAt)
{
    const auto found = item.find("date");
    // The type is tested first because get throws when the value is not a string.
    if (found == item.end() || !found->is_string())
        return openedAt;
    const QString text = QString::fromStdString(found->get<std::string>());
    QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!date.isValid())
        date = QDateTime::fromString(text, Qt::ISODate);
    return date.isValid() ? date.toLocalTime() : openedAt;
}

} // namespace

ShareHistoryPage::ShareHistoryPage(std::function<void()> close, QWidget *parent)
    : QWidget(parent)
    , close_(std::move(close))
    , openedAt_(Clock::now())
{
    setObjectName(QStringLiteral("ShareHistoryPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    const QPointer<ShareHistoryPage> self(this);
    auto *back = new ZyBackButton([self] {
        if (self)
            self->closePage();
    });
    back->setObjectName(QStringLiteral("ShareHistoryBack"));
    CustomCupertinoPageBarOptions bar;
    bar.title = translate(QStringLiteral("历史分享记录"));
    bar.leading = back;
    outer->addWidget(new CustomCupertinoPageBar(bar));
    outer->addWidget(BookPageParts::scrolledColumn(column_, QMargins(8, 8, 8, 8), 10), 1);
    // column_ has to be set by the line above before this runs. records_ is still empty, so this
    // first drawing shows the empty note until load has its answer.
    rebuild();
    // The coroutine starts right away and goes on after this local task object is gone, so the
    // constructor does not wait for the server.
    QCoro::Task<> loading = load();
    Q_UNUSED(loading);
}

ShareHistoryPage::~ShareHistoryPage() = default;

void ShareHistoryPage::open(QWidget *context)
{
    QCoro::Task<std::optional<QVariant>> opening
        = ResponsiveLayoutPush::pushOrShow(context, [](int, bool, std::function<void()> close) -> QWidget * {
              return new ShareHistoryPage(std::move(close));
          });
    Q_UNUSED(opening);
}

// Takes the server's answer leniently: anything but an array gives no records, entries that are
// not objects are skipped, and an entry without a usable name is kept with an empty one.
QList<ShareHistoryData> ShareHistoryPage::recordsOf(const nlohmann::ordered_json &data, const QDateTime &openedAt)
{
    QList<ShareHistoryData> records;
    if (!data.is_array())
        return records;
    for (const nlohmann::ordered_json &item : data) {
        if (!item.is_object())
            continue;
        ShareHistoryData record;
        const auto name = item.find("name");
        if (name != item.end() && name->is_string())
            record.name = QString::fromStdString(name->get<std::string>());
        record.date = shareDateOf(item, openedAt);
        records.append(record);
    }
    // The stable sort keeps the server's order among equal dates. That matters for entries without
    // a readable date, which all carry the same openedAt and so stand above the older ones.
    std::stable_sort(records.begin(), records.end(),
                     [](const ShareHistoryData &a, const ShareHistoryData &b) { return a.date > b.date; });
    return records;
}

// Uses the date order of the app's language but a 24-hour time: with the short format "M/d/yy", 5
// March 2024 at 14:07 ends in "3/5/2024 14:07".
QString ShareHistoryPage::sharedOnText(const QDateTime &date)
{
    const QLocale locale(DataCenter::instance().languageCode());
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // The numeric form with the whole year.
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return translate(QStringLiteral("分享于 ")) + locale.toString(date.date(), format) + QLatin1Char(' ')
        + date.toString(QStringLiteral("HH:mm"));
}

QCoro::Task<> ShareHistoryPage::load()
{
    const QPointer<ShareHistoryPage> self(this);
    const ResponseBean answer = co_await Apis::shareHistory();
    if (!self)
        co_return;
    // Set for a failed answer as well: it tells that the request has ended, not that it went well.
    // A failure shows its message and leaves records_ as they were.
    loaded_ = true;
    if (!answer.isOk()) {
        showToast(answer.shownMessage());
        rebuild();
        co_return;
    }
    records_ = recordsOf(answer.data, openedAt_);
    rebuild();
}

// cells_ and empty_ point at widgets of the previous drawing, so they are reset along with the
// layout and filled again below.
void ShareHistoryPage::rebuild()
{
    PageKit::clearLayout(column_);
    cells_.clear();
    empty_ = nullptr;
    if (records_.isEmpty()) {
        EmptyView::Options options;
        options.title = translate(QStringLiteral("您还没有分享的记录"));
        options.height = 220;
        empty_ = new ZyCard(new EmptyView(options));
        empty_->setObjectName(QStringLiteral("ShareHistoryEmpty"));
        column_->addWidget(empty_);
        column_->addStretch(1);
        return;
    }
    TipViewOptions tip;
    tip.dismissKey = QString::fromLatin1(kTipKey);
    column_->addWidget(new TipView(translate(QStringLiteral("侧滑列表项删除分享，同时链接也会失效")), tip));
    const QPointer<ShareHistoryPage> self(this);
    for (const ShareHistoryData &record : std::as_const(records_)) {
        auto *body = new QWidget;
        auto *line = new QHBoxLayout(body);
        line->setContentsMargins(12, 10, 8, 10);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        // The server's name is shown as plain text.
        QLabel *name = PageKit::text(record.name, PageKit::look(PageKit::TextRole::Body, 15, QFont::Medium));
        name->setTextFormat(Qt::PlainText);
        texts->addWidget(name);
        texts->addWidget(PageKit::text(
            sharedOnText(record.date),
            PageKit::TextLook {.size = 12, .weight = QFont::Normal, .color = ZyContextExtensions::color54}));
        line->addLayout(texts, 1);
        auto *arrow = new QLabel;
        arrow->setPixmap(
            AppIcons::pixmap(AppIcon::arrowForwardIos, 14, ZyContextExtensions::color54(this), devicePixelRatioF()));
        line->addWidget(arrow);
        SwipeCellAction remove;
        remove.icon = AppIcon::deleteIcon;
        remove.color = QColor(0xFFF44336);
        remove.label = translate(QStringLiteral("删除"));
        // The handlers carry their own copy of the record, so they stay valid when load replaces
        // records_ or onDelete erases from it.
        remove.onPress = [self, record] {
            if (self)
                self->onDelete(record);
        };
        auto *cell = new SwipeActionCell(
            new ZyCard(body), {remove},
            [self, record] {
                if (self)
                    self->onOpen(record);
            },
            SwipeActionCell::Keys {0, -1});
        cell->setObjectName(QStringLiteral("ShareHistoryCard"));
        cell->setAccessibleName(record.name);
        column_->addWidget(cell);
        cells_.append(cell);
    }
    column_->addStretch(1);
}

// The name comes from the server and becomes part of the link, so it is checked before the link is
// built. A name that fails is logged without being quoted, and nothing opens.
void ShareHistoryPage::onOpen(const ShareHistoryData &record)
{
    if (!Apis::isSafeShareName(record.name)) {
        logInfo(QStringLiteral("a share of an unusable name is not opened"), QStringLiteral("shareHistory"));
        return;
    }
    jumpDocument(this, QString(), DataCenter::instance().links().sharedBillUrl(record.name));
}

// The record is taken by value because the coroutine outlives the call: while it waits, a redraw
// can remove the cell whose handler held the record.
QCoro::Task<> ShareHistoryPage::onDelete(ShareHistoryData record)
{
    const QPointer<ShareHistoryPage> self(this);
    QCoro::Task<> sound = SoundManager::instance().play();
    Q_UNUSED(sound);
    const std::optional<bool> confirmed
        = co_await showAlertDialog(translate(QStringLiteral("提示")),
                                   translate(QStringLiteral("确定删除该分享吗？删除后之前分享的链接也将会失效")));
    // A dialog dismissed without an answer gives an empty optional, which also differs from true,
    // so only a clear yes goes on to delete.
    if (!self || confirmed != true)
        co_return;
    LoadingGuard loading;
    const bool deleted = co_await Apis::deleteSharedBillFile(record.name);
    // A file the server kept still serves its link: the record stays.
    if (!loading.endWith(self, deleted, translate(QStringLiteral("删除失败"))))
        co_return;
    // The record is looked up only now, since the list may have changed during the waits above.
    // Name and date must both match, and just the first match goes; if none is left, the page is
    // simply drawn again.
    const auto found = std::find_if(records_.cbegin(), records_.cend(), [&record](const ShareHistoryData &shown) {
        return shown.name == record.name && shown.date == record.date;
    });
    if (found != records_.cend())
        records_.erase(found);
    rebuild();
}

// The back button and the Escape key both end here, so the page closes the same way by either.
void ShareHistoryPage::closePage()
{
    BookPageParts::closePage(this, close_);
}

void ShareHistoryPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        closePage();
        // Accepting the event keeps Escape from travelling on to the parent widget, which might
        // act on it as well.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
