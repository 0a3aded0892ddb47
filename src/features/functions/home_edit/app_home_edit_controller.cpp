/*
 * Edits a working copy of one book's home layout, or of the all-books layout when bid is 0, and
 * stores it on request. onBidChanged() fills `cards` and records their JSON as the saved state.
 * Cards are shared pointers: a change inside one must be followed by cards.refresh(), while
 * adding, removing and moving replace the list. saveLayout() uploads local backgrounds, stores the
 * layout and then deletes web pictures that are no longer used. Sheet, question, upload and
 * deletion run through function members that the constructor fills.
 */
#include "features/functions/home_edit/app_home_edit_controller.h"

#include "widgets/dialogs/zy_dialog.h"

#include "common/errors.h"
#include "common/file_logger.h"
#include "common/file_util.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/beans/home/cards/base_card.h"
#include "core/beans/home/registry/card_registry.h"
#include "core/beans/home/param/value_params.h"
#include "core/beans/home/registry/param_keys.h"
#include "core/http/apis.h"
#include "core/managers/book_manager.h"
#include "core/managers/kv_manager.h"
#include "core/managers/share_book_manager.h"
#include "features/functions/home_card_params/home_card_config.h"
#include "features/functions/home_edit/home_card_type_sheet.h"
#include "widgets/dialogs/standard_dialogs.h"

#include <QPointer>
#include <QSet>

namespace {

const QString kHomeEditAllBooksLayoutKey = QStringLiteral("kv_all_book_layout");

// Overwrites the entry with this key or appends one, so a card without parameters ends up with a
// list of one. The list is edited as a copy and then put back, because card.params may be empty.
void setBeanParam(HomeCardBean &card, const QString &key, const QString &value)
{
    HomeCardBean::Params params = card.params.value_or(HomeCardBean::Params());
    bool found = false;
    for (auto &[stored, text] : params) {
        if (stored == key) {
            text = value;
            found = true;
        }
    }
    if (!found)
        params.append({key, value});
    card.params = params;
}

QSet<QString> webBackgroundsOf(const QList<HomeCardBean> &cards)
{
    QSet<QString> addresses;
    for (const HomeCardBean &card : cards) {
        const std::optional<QString> background = card.param(ParamKeys::background);
        // Only web addresses are collected, https included, so local files and bundled assets
        // cannot reach the image deleter. Two cards with the same picture give one address.
        if (background && background->startsWith(QStringLiteral("http")))
            addresses.insert(*background);
    }
    return addresses;
}

} // namespace

AppHomeEditController::AppHomeEditController(QObject *parent)
    : PageController(parent)
{
    typeSheet = [](QWidget *context, qint64 bookId, bool share, std::optional<CardShape> shape,
                   std::optional<HomeCardBean::Params> params) {
        return HomeCardTypeSheet::show(context, bookId, share, shape, std::move(params));
    };
    question = [](QString message) -> QCoro::Task<bool> {
        const std::optional<bool> answer = co_await showAlertDialog(QString(), message);
        // A dialog closed without an answer counts as a no.
        co_return answer.value_or(false);
    };
    uploader = [](QList<MultiUploadInfo> entries) {
        return MultiImageUploadOverlayer::show(zyRootContext(), std::move(entries), false);
    };
    imageDeleter = [](QStringList addresses) { return Apis::batchDeleteImage(std::move(addresses)); };
}

AppHomeEditController::~AppHomeEditController() = default;

BillBookBean AppHomeEditController::book() const
{
    return BookManager::instance().bookOf(bid.get());
}

bool AppHomeEditController::isShare() const
{
    // Id 0 means all books and not a single one, so it is ruled out before the book is looked up.
    return bid.get() != 0 && book().isShare();
}

QList<HomeCardBean> AppHomeEditController::plainCards() const
{
    QList<HomeCardBean> plain;
    for (const Card &card : cards.get())
        plain.append(*card);
    return plain;
}

QString AppHomeEditController::layoutJson() const
{
    return HomeCardBean::layoutText(plainCards());
}

void AppHomeEditController::onBidChanged(qint64 bookId)
{
    bid.set(bookId);
    QList<HomeCardBean> layout = bookId == 0 ? BookManager::instance().allBookLayout()
                                             : book().cards().value_or(QList<HomeCardBean>());
    if (layout.isEmpty())
        layout = HomeCardBean::defCards();
    QList<Card> next;
    // Deep copies keep the edits away from the layout the manager holds until it is saved.
    for (const HomeCardBean &card : std::as_const(layout))
        next.append(std::make_shared<HomeCardBean>(card.deepCopy()));
    cards.replace(next);
    // Taken after the defaults were filled in, so a book without a layout has them as its saved
    // state.
    savedJson_ = layoutJson();
}

void AppHomeEditController::insertCard(HomeCardBean card)
{
    QList<Card> next = cards.get();
    auto placed = std::make_shared<HomeCardBean>(std::move(card));
    qsizetype at = next.size();
    // Keeps list cards behind the others: in a layout of one non-list card and two lists, a new
    // non-list card goes to index 1 and a new list to index 3. Without any list, the card goes to
    // the end.
    if (placed->shape != CardShape::list) {
        for (qsizetype index = 0; index < next.size(); ++index) {
            if (next.at(index)->shape == CardShape::list) {
                at = index;
                break;
            }
        }
    }
    next.insert(at, placed);
    cards.replace(next);
}

QCoro::Task<> AppHomeEditController::addCard(QWidget *context)
{
    QPointer<AppHomeEditController> self = this;
    std::optional<HomeCardBean> added = co_await typeSheet(context, bid.get(), isShare(), std::nullopt, std::nullopt);
    if (self && added)
        self->insertCard(std::move(*added));
}

// Taking `card` by value keeps it alive during the wait, even if it is removed from the list
// meanwhile. Its shape is handed to the sheet and stays unchanged here; only type and parameters
// are replaced.
QCoro::Task<> AppHomeEditController::onCardExchange(QWidget *context, Card card)
{
    QPointer<AppHomeEditController> self = this;
    std::optional<HomeCardBean> chosen
        = co_await typeSheet(context, bid.get(), isShare(), card->shape, card->params);
    if (!self || !chosen)
        co_return;
    card->type = chosen->type;
    card->params = chosen->params;
    self->cards.refresh();
}

QCoro::Task<> AppHomeEditController::onCardConfig(QWidget *context, Card card)
{
    QPointer<AppHomeEditController> self = this;
    const std::optional<std::optional<HomeCardBean::Params>> params
        = co_await HomeCardConfig::configureCard(context, *card, bid.get());
    // The outer optional tells whether the dialog gave an answer, the inner one is that answer. An
    // outer none leaves the card alone, while an inner none clears its parameters.
    if (!self || !params)
        co_return;
    card->params = *params;
    self->cards.refresh();
}

void AppHomeEditController::removeCard(const Card &card)
{
    QList<Card> next = cards.get();
    // Shared pointers compare by address, so this removes the very card given and not another one
    // with equal content.
    next.removeAll(card);
    cards.replace(next);
}

void AppHomeEditController::enterSortMode(const std::function<std::optional<QSizeF>(const Card &)> &measured)
{
    // Sizes are written before sortMode is switched on, so its observers find them ready. A card
    // that could not be measured keeps its earlier size.
    for (const Card &card : cards.get()) {
        if (const std::optional<QSizeF> size = measured ? measured(card) : std::nullopt)
            card->size = *size;
    }
    showToast(translate(QStringLiteral("长按拖动组件排序")));
    deleteMode.set(false);
    sortMode.set(true);
}

void AppHomeEditController::leaveEditMode()
{
    sortMode.set(false);
    deleteMode.set(false);
}

bool AppHomeEditController::moveCard(const Card &card, int step)
{
    QList<Card> next = cards.get();
    const qsizetype from = next.indexOf(card);
    const qsizetype to = from + step;
    // A card that is not in the list has index -1 and is refused, as is a step past either end:
    // with four cards, moving index 3 by 1 gives 4 and returns false with the order unchanged.
    if (from < 0 || to < 0 || to >= next.size())
        return false;
    next.move(from, to);
    cards.replace(next);
    return true;
}

int AppHomeEditController::uploadSizeOf(CardShape shape)
{
    return backgroundUploadSize(shape);
}

// Reports failure as false after a toast and catches standard exceptions itself, so saveLayout()
// only has to look at the answer. An AppException message is translated; other errors are logged
// and shown as they are.
QCoro::Task<bool> AppHomeEditController::storeLocal(QList<HomeCardBean> layout)
{
    const qint64 bookId = bid.get();
    QString reason;
    try {
        if (bookId != 0) {
            BillBookBean stored = book();
            stored.setCards(layout);
            BookManager::instance().updateBillBook(stored);
            co_return true;
        }
        if (co_await KVManager::instance().writeList(kHomeEditAllBooksLayoutKey, layout))
            co_return true;
        reason = translate(QStringLiteral("无法写入数据库"));
    } catch (const AppException &error) {
        reason = translate(error.message());
    } catch (const std::exception &error) {
        logError(QStringLiteral("home layout of book %1 not stored").arg(bookId), error);
        reason = QString::fromUtf8(error.what());
    }
    showToast(translateArgs(QStringLiteral("保存布局失败：%s"), {reason}));
    co_return false;
}

// True does not always mean stored: it also covers an unchanged layout and a declined question, so
// a caller can go on in those cases. False stands for a failed upload or store, or for a
// controller deleted during either.
QCoro::Task<bool> AppHomeEditController::saveLayout(bool ask)
{
    QPointer<AppHomeEditController> self = this;
    if (!hasChanged())
        co_return true;
    if (ask) {
        const bool confirmed = co_await question(translate(QStringLiteral("是否保存当前布局?")));
        if (!self || !confirmed)
            co_return true;
    }
    const qint64 bookId = bid.get();
    if (isShare())
        co_return co_await ShareBookManager::instance().updateLayout(book().sBid.value_or(QString()), plainCards());

    // Has to be read before storeLocal() replaces it, as the old picture addresses are known only
    // from the stored layout.
    const QList<HomeCardBean> stored = bookId == 0 ? BookManager::instance().allBookLayout()
                                                   : book().cards().value_or(QList<HomeCardBean>());
    const QSet<QString> oldAddresses = webBackgroundsOf(stored);

    // Only pictures of the store go up: a layout that came from a shared
    // book or a theme may name any path, and those are never read here.
    QList<Card> uploading;
    QList<MultiUploadInfo> entries;
    for (const Card &card : cards.get()) {
        const std::optional<QString> background = card->param(ParamKeys::background);
        if (!background || !background->startsWith(QStringLiteral("file:")))
            continue;
        const std::optional<QString> file = FileUtil::localImageFile(*background);
        if (!file)
            continue;
        const int size = uploadSizeOf(card->shape);
        // `entries` and `uploading` grow together, so the address at index i belongs to the card
        // at index i.
        entries.append(MultiUploadInfo {*file, QStringLiteral("layout"), double(size), double(size)});
        uploading.append(card);
    }
    if (!entries.isEmpty()) {
        const std::optional<QStringList> addresses = co_await uploader(entries);
        if (!self)
            co_return false;
        // Addresses are matched to cards by position, so a differing count cannot be assigned.
        // Stopping here leaves the cards and the stored layout as they were.
        if (!addresses || addresses->size() != entries.size()) {
            showToast(translate(QStringLiteral("上传图片失败，操作取消")));
            co_return false;
        }
        for (qsizetype index = 0; index < uploading.size(); ++index)
            setBeanParam(*uploading.at(index), ParamKeys::background, addresses->at(index));
        cards.refresh();
    }

    // What remains are pictures of the old layout that neither the new one nor another book uses.
    // With A and B stored and B and C now in use, A remains, unless another book still shows it.
    QSet<QString> unused = oldAddresses;
    unused.subtract(webBackgroundsOf(plainCards()));
    unused.subtract(BookManager::instance().otherBookLayoutImageUrls(bookId));

    // The layout is stored first: a failed store must not have cost the
    // pictures it still names.
    if (!co_await storeLocal(plainCards()) || !self)
        co_return false;
    // Moves on only after a successful store, so a failed save keeps the earlier saved state.
    savedJson_ = layoutJson();
    if (!unused.isEmpty()) {
        QStringList addresses = unused.values();
        // A set has no fixed order; sorting gives the deletion request one.
        addresses.sort();
        LoadingGuard loading;
        co_await imageDeleter(addresses);
        loading.hide();
    }
    showToast(translate(QStringLiteral("已保存")));
    co_return true;
}
