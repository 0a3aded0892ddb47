/*
 * Applies a shared theme to a target book, where book id 0 stands for the all-books view, in three
 * steps: home layout, bill types and settings. The constructor selects everything in the theme,
 * and the steps later read those selections together with the bookId held at that moment. applyAll
 * runs the steps silently one after another, while a single step can also run interactively with
 * its own prompts and toasts. Shared books go through ShareBookManager and other books are written
 * locally. The steps are coroutines, so each keeps a QPointer to the controller and checks it
 * after waiting, before touching members again.
 */
#include "features/functions/theme_share/theme_share_apply_controller.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/profile_sync.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/file_util.h"
#include "common/random_id.h"
#include "common/timer_source.h"
#include "common/tip_dialog.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/beans/home/cards/base_card.h"
#include "core/beans/home/registry/card_registry.h"
#include "core/beans/home/registry/param_keys.h"
#include "core/beans/json_fields.h"
#include "core/beans/theme_bundle_checker.h"
#include "core/db/app_database.h"
#include "core/db/change_stream.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/http/apis.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/kv_manager.h"
#include "core/managers/share_book_manager.h"
#include "features/functions/theme_share/theme_share_type_conflict_dialog.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/multi_image_upload_overlayer.h"

#include <QPointer>

#include <coroutine>

namespace {

using Json = nlohmann::ordered_json;

// Used by applyLayout when the target id is 0, since the all-books layout is stored as a key-value
// list and not in a book.
const QString kApplyAllBooksLayoutKey = QStringLiteral("kv_all_book_layout");
// Both ends count as inside the range: applyTypes passes over 495 and 512 but still considers 494
// and 513 as match candidates.
constexpr qint64 kFirstSystemTid = 495;
constexpr qint64 kLastSystemTid = 512;
constexpr std::array<std::string_view, 5> kApplyIconStyleNames = {"lineal", "flat", "outline", "3d", "filled"};

// Awaitable that parks the coroutine and lets a timer resume it, so the event loop keeps running
// during the pause. It suspends even for a zero delay, because await_ready is fixed to false.
struct ApplyStepPause
{
    const QObject *context;
    std::chrono::milliseconds delay;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) const
    {
        TimerSource::current().start(delay, context, [waiting] { waiting.resume(); });
    }
    void await_resume() const noexcept { }
};

// A missing, zero or negative fatherTid all mean that the type has no parent.
bool isTopLevelLocal(const BillTypeBean &type)
{
    return !type.fatherTid || *type.fatherTid <= 0;
}

// Decides whether a matched type needs any change. Two letter icons are the same when the names
// agree, because the letter is drawn from the name; otherwise the icon values must be equal. A
// match that fails this test becomes a conflict in applyTypes.
bool looksSame(const ThemeShareBillType &theme, const BillTypeBean &local)
{
    return (local.extend1 == QStringLiteral("1") && theme.useWord && local.name == theme.name)
        || local.icon == theme.icon;
}

// An extend1 of "1" marks a type shown by its letter. Other types get no value, which also clears
// the mark when an existing type switches to a picture.
std::optional<QString> extendOf(const ThemeShareBillType &type)
{
    return type.useWord ? std::optional<QString>(QStringLiteral("1")) : std::nullopt;
}

// Keeps an absent text apart from an empty one: absent becomes a default SqlValue, while an empty
// string is stored as text.
SqlValue textValue(const std::optional<QString> &text)
{
    return text ? SqlValue(*text) : SqlValue();
}

// The prefix test takes in both http and https addresses. Local files and absent backgrounds are
// left out, and an address used by several cards appears once.
QSet<QString> webBackgroundsIn(const QList<HomeCardBean> &cards)
{
    QSet<QString> addresses;
    for (const HomeCardBean &card : cards) {
        const std::optional<QString> background = card.param(ParamKeys::background);
        if (background && background->startsWith(QLatin1String("http")))
            addresses.insert(*background);
    }
    return addresses;
}

// Overwrites the background only where the card already has that key. A card without parameters,
// or without a background entry, stays as it is and gains no new key.
void setCardBackground(HomeCardBean &card, const QString &value)
{
    if (!card.params)
        return;
    for (auto &[key, text] : *card.params) {
        if (key == ParamKeys::background)
            text = value;
    }
}

// Returns a pointer into `chosen`, so it is valid only while that object lives and keeps the
// entry. Null means the key is absent; a key present with a JSON null still gives a non-null
// pointer.
const Json *chosenValue(const Json &chosen, const char *key)
{
    const auto it = chosen.find(key);
    return it == chosen.end() ? nullptr : &*it;
}

} // namespace

ThemeShareApplyController::ThemeShareApplyController(qint64 bookId, ThemeShareBean theme, QObject *parent)
    : QObject(parent)
    , bookId(bookId)
    , theme(std::move(theme))
{
    QList<HomeCardBean> copies;
    // The parameter `theme` has been moved from by now, so the body must read this->theme. The
    // cards are deep copies, which keeps later changes to layoutCards out of the theme itself.
    for (const HomeCardBean &card : this->theme.layout.value_or(QList<HomeCardBean>()))
        copies.append(card.deepCopy());
    layoutCards.replace(copies);
    QSet<QString> typeIds;
    for (const ThemeShareBillType &type : this->theme.billTypes.value_or(QList<ThemeShareBillType>()))
        typeIds.insert(type.id);
    // Every type and every setting starts out selected, so applying without touching the choices
    // takes over the whole theme.
    selectedTypeIds.replace(typeIds);
    QSet<QString> keys;
    if (!this->theme.settingsEmpty()) {
        for (auto it = this->theme.settings->begin(); it != this->theme.settings->end(); ++it)
            keys.insert(QString::fromStdString(it.key()));
    }
    selectedSettingKeys.replace(keys);

    // The interactive and network parts are replaceable functions with these defaults. A
    // replacement for conflictChooser must return the ids to overwrite, or no value to cancel.
    conflictChooser = [](QList<ThemeShareBillType> conflicts, QHash<QString, BillTypeBean> matches) {
        return ThemeShareTypeConflictDialog::show(std::move(conflicts), std::move(matches));
    };
    uploader = [](QList<MultiUploadInfo> entries) {
        return MultiImageUploadOverlayer::show(zyRootContext(), std::move(entries), false);
    };
    imageDeleter = [](QStringList addresses) { return Apis::batchDeleteImage(std::move(addresses)); };
}

ThemeShareApplyController::~ThemeShareApplyController() = default;

// Looked up again on each call, so the result follows a change of bookId. Callers change their own
// copy and have to hand it to a manager to store it.
BillBookBean ThemeShareApplyController::book() const
{
    return BookManager::instance().bookOf(bookId.get());
}

// Keeps theme order. A type whose income is neither 1 nor 2 shows up in neither this list nor
// payouts().
QList<ThemeShareBillType> ThemeShareApplyController::incomes() const
{
    QList<ThemeShareBillType> kind;
    for (const ThemeShareBillType &type : theme.billTypes.value_or(QList<ThemeShareBillType>())) {
        if (type.income == 1)
            kind.append(type);
    }
    return kind;
}

QList<ThemeShareBillType> ThemeShareApplyController::payouts() const
{
    QList<ThemeShareBillType> kind;
    for (const ThemeShareBillType &type : theme.billTypes.value_or(QList<ThemeShareBillType>())) {
        if (type.income == 2)
            kind.append(type);
    }
    return kind;
}

QCoro::Task<> ThemeShareApplyController::pause()
{
    co_await ApplyStepPause {this, std::chrono::milliseconds(kStepPauseMs)};
}

// A failed step does not stop the ones after it, and nothing is rolled back. With types switched
// off, a stored layout and failed settings, the result is layoutDone true, typesDone true,
// settingsDone false: progress returns to idle with the failure toast, yet the new layout stays.
QCoro::Task<> ThemeShareApplyController::applyAll()
{
    QPointer<ThemeShareApplyController> self(this);
    progress.set(kLayout);
    if (applyLayoutOn.get()) {
        const bool done = co_await applyLayout(false);
        // The controller may have been destroyed while the step was waiting, so no member may be
        // read before this check.
        if (!self)
            co_return;
        layoutDone.set(done);
        co_await pause();
    } else {
        // A step that is switched off counts as done; otherwise the final test could not succeed
        // for a partial choice.
        layoutDone.set(true);
    }
    if (applyTypesOn.get() && theme.billTypeCount() > 0) {
        progress.set(kTypes);
        const bool done = co_await applyTypes(false);
        if (!self)
            co_return;
        typesDone.set(done);
        co_await pause();
    } else {
        typesDone.set(true);
    }
    if (applySettingsOn.get() && !theme.settingsEmpty()) {
        progress.set(kSettings);
        // Makes applySettings run in reset mode, so settings the theme does not carry fall back to
        // their defaults.
        keepOtherSettings.set(false);
        const bool done = co_await applySettings(false);
        if (!self)
            co_return;
        settingsDone.set(done);
        co_await pause();
    } else {
        settingsDone.set(true);
    }
    if (layoutDone.get() && typesDone.get() && settingsDone.get()) {
        progress.set(kDone);
        showToast(translate(QStringLiteral("主题应用完成")));
    } else {
        progress.set(kIdle);
        showToast(translate(QStringLiteral("主题应用失败，请重试")));
    }
}

// Stores the chosen cards as the home layout of the target. For a book that is not shared, local
// pictures are uploaded first, then the layout is written, and only then are replaced pictures
// deleted, so a failure on the way leaves the old layout with its pictures intact. A result of
// false means nothing was stored.
QCoro::Task<bool> ThemeShareApplyController::applyLayout(bool interactive)
{
    QPointer<ThemeShareApplyController> self(this);
    const qint64 target = bookId.get();
    BillBookBean targetBook = book();
    // The all-books view cannot be shared, so the book's own flag counts only for a non-zero id.
    const bool shared = target != 0 && targetBook.isShare();
    QList<HomeCardBean> cards;
    for (const HomeCardBean &card : layoutCards.get())
        cards.append(card.deepCopy());
    // An empty choice does not produce an empty home page: the default cards for the kind of book
    // are used.
    if (cards.isEmpty())
        cards = shared ? HomeCardBean::defShareCards() : HomeCardBean::defCards();
    // A shared book leaves here, so the upload, parameter and deletion steps below do not run for
    // it.
    if (shared)
        co_return co_await ShareBookManager::instance().updateLayout(targetBook.sBid.value_or(QString()), cards,
                                                                     interactive);

    // Collected before the write, because afterwards the stored layout no longer tells which
    // pictures the old one used.
    const QSet<QString> oldRemote = webBackgroundsIn(target == 0 ? BookManager::instance().allBookLayout()
                                                                 : targetBook.cards().value_or(QList<HomeCardBean>()));
    QSet<QString> newRemote;
    QList<qsizetype> marked;
    QList<MultiUploadInfo> uploads;
    for (qsizetype i = 0; i < cards.size(); ++i) {
        const std::optional<QString> background = cards[i].param(ParamKeys::background);
        if (!background)
            continue;
        // Web addresses are kept and remembered as in use, file addresses are queued for upload,
        // and other values pass through unchanged.
        if (background->startsWith(QLatin1String("http"))) {
            newRemote.insert(*background);
        } else if (background->startsWith(QLatin1String("file"))) {
            // Only a picture inside the local store is ever read and sent.
            if (const std::optional<QString> file = FileUtil::localImageFile(*background)) {
                const double side = backgroundUploadSize(cards[i].shape);
                // Remembers which card each upload belongs to, since cards without a local picture
                // leave gaps. With local pictures on cards 0 and 3, `marked` is [0, 3] and the
                // second returned address goes to card 3.
                marked.append(i);
                uploads.append(MultiUploadInfo {*file, QStringLiteral("layout"), side, side});
            } else {
                // The background is emptied when no local image file is found for it, so that no
                // path from a file address is stored in the layout.
                setCardBackground(cards[i], QString());
            }
        }
    }
    if (!uploads.isEmpty()) {
        const std::optional<QStringList> addresses = co_await uploader(uploads);
        if (!self)
            co_return false;
        // Addresses are paired with cards by position, so a missing or extra one would put
        // pictures on the wrong cards. The whole step is given up before anything is written.
        if (!addresses || addresses->size() != uploads.size()) {
            if (interactive)
                showToast(translate(QStringLiteral("上传图片失败，操作取消")));
            co_return false;
        }
        for (qsizetype i = 0; i < marked.size(); ++i) {
            setCardBackground(cards[marked.at(i)], addresses->at(i));
            newRemote.insert(addresses->at(i));
        }
    }

    try {
        for (HomeCardBean &card : cards) {
            // Building the real card object lets it drop the parameters that are unavailable for
            // this target; the cleaned set is then what gets stored.
            const std::unique_ptr<BaseCard> object = instanceOf(card.type, target, card.params);
            object->removeUnavailableParams();
            card.params = object->params();
        }
        if (target != 0) {
            targetBook.setCards(cards);
            BookManager::instance().updateBillBook(targetBook);
        } else if (!co_await KVManager::instance().writeList(kApplyAllBooksLayoutKey, cards)) {
            // Turns a refused write into an exception, so it ends in the same handler as a failing
            // book update.
            throw AppException(QStringLiteral("无法写入数据库"));
        }
    } catch (const std::exception &error) {
        logError(QStringLiteral("applyLayout"), error);
        if (interactive)
            showToast(translate(QStringLiteral("应用首页布局失败")));
        co_return false;
    }
    // The layout is already stored, so the step succeeded even if the controller is gone. The old
    // pictures are then left in place.
    if (!self)
        co_return true;

    // The old pictures go only once the new layout is stored, and never one
    // that another layout still shows.
    const QSet<QString> stillUsed = BookManager::instance().otherBookLayoutImageUrls(target);
    QStringList stale;
    for (const QString &address : oldRemote) {
        if (!newRemote.contains(address) && !stillUsed.contains(address)
            && address.startsWith(QLatin1String("https://")))
            stale.append(address);
    }
    if (!stale.isEmpty()) {
        // A QSet has no defined order; sorting gives the deleter the same list for the same
        // pictures.
        stale.sort();
        // The deletion is started but not awaited, so its outcome does not affect the result of
        // this step.
        imageDeleter(stale);
    }
    if (interactive)
        showToast(translate(QStringLiteral("已应用首页布局")));
    co_return true;
}

// Writes the selected settings into a copy of the profile and, for a real book, into that book.
// The copy is set as the current profile only after the book step went through. In reset mode,
// several settings missing from the selection return to their defaults; otherwise they keep their
// present value.
QCoro::Task<bool> ThemeShareApplyController::applySettings(bool interactive)
{
    QPointer<ThemeShareApplyController> self(this);
    LoadingGuard loading(QString(), interactive);
    // Hides the loading indicator before the toast appears, and stays silent when the step runs as
    // part of applyAll.
    const auto failed = [interactive, &loading] {
        if (interactive) {
            loading.hide();
            showToast(translate(QStringLiteral("应用设置失败")));
        }
    };
    try {
        Json chosen = Json::object();
        if (!theme.settingsEmpty()) {
            for (auto it = theme.settings->begin(); it != theme.settings->end(); ++it) {
                if (selectedSettingKeys.get().contains(QString::fromStdString(it.key())))
                    chosen[it.key()] = it.value();
            }
        }
        // Checked whole before anything is written: a map with one bad value
        // changes nothing at all.
        const QStringList faults = ThemeBundleChecker::settingsFaults(chosen, ThemeOrigin::localList);
        // Thrown inside the try block, so a refused value is logged and reported like any other
        // failure.
        if (!faults.isEmpty())
            throw FormatError(QStringLiteral("theme settings refused: ") + faults.join(QLatin1Char(',')));
        const bool reset = !keepOtherSettings.get();
        const qint64 target = bookId.get();

        DataCenter &center = DataCenter::instance();
        // Works on a copy: an exception from a later conversion leaves the current profile as it
        // was.
        ProfileBean profile = center.profile().get();
        const Json *cover = chosenValue(chosen, "bookCover");
        const Json *tint = chosenValue(chosen, "app.tintColor");
        const std::optional<QColor> tintColor
            = tint ? std::optional<QColor>(json_fields::colorFromArgb(tint->get<qint64>())) : std::nullopt;

        ExtSetting &ext = profile.ext_setting;
        if (const Json *cash = chosenValue(chosen, "cashCover"))
            ext.setCashImage(json_fields::asText(*cash, "cashCover"));
        // A new cover without a colour clears the old colour, which belonged to the previous
        // cover. A colour alone leaves the image, and with neither key both stay, even in reset
        // mode.
        if (const Json *color = chosenValue(chosen, "cashColor"))
            ext.setCashColor(json_fields::colorFromArgb(color->get<qint64>()));
        else if (chosenValue(chosen, "cashCover"))
            ext.setCashColor(std::nullopt);
        if (const Json *saving = chosenValue(chosen, "savingCover"))
            ext.savingBg = json_fields::asText(*saving, "savingCover");
        if (const Json *user = chosenValue(chosen, "userCover"))
            ext.userBg = json_fields::asText(*user, "userCover");
        // The all-books view keeps its cover and tint in the extra settings,
        // not in a row of its own.
        if (target == 0) {
            // A missing cover keeps the present one even in reset mode, while a missing tint is
            // cleared by a reset. The branch for real books below follows the same rule.
            if (cover)
                ext.allBookImage = json_fields::asText(*cover, "bookCover");
            if (tintColor)
                ext.allBookColor = tintColor;
            else if (reset)
                ext.allBookColor.reset();
        }

        profile.bill_setting.megreWithThemeShareJson(chosen, reset);
        // An icon style name that is not in the list falls back to lineal instead of failing the
        // step.
        if (const Json *style = chosenValue(chosen, "iconStyle"))
            profile.icon_style
                = json_fields::enumByName<IconStyle>(kApplyIconStyleNames, *style).value_or(IconStyle::lineal);
        else if (reset)
            profile.icon_style = IconStyle::lineal;
        if (const Json *decoration = chosenValue(chosen, "iconDecoration"))
            profile.icon_decoration = int(decoration->get<qint64>());
        else if (reset)
            profile.icon_decoration = 0;
        profile.app_setting.megreWithThemeShare(chosen, reset);

        if (target != 0) {
            BillBookBean targetBook = book();
            if (cover)
                targetBook.customIcon = json_fields::asText(*cover, "bookCover");
            if (tintColor)
                targetBook.foreColor = tintColor;
            else if (reset)
                targetBook.foreColor.reset();
            if (targetBook.isShare()) {
                // The shared book has to be accepted before the profile is set. A refusal throws,
                // and the profile then stays unchanged.
                if (!co_await ShareBookManager::instance().createOrUpdate(targetBook))
                    throw AppException(QStringLiteral("应用设置失败"));
                if (!self)
                    co_return false;
            } else {
                BookManager::instance().updateBillBook(targetBook);
            }
        }

        center.profile().set(profile);
        // The new profile is already in force here, so a failed sync returns false without undoing
        // it.
        const bool ok = co_await center.profileSync().syncProfile(interactive);
        if (!self)
            co_return ok;
        // Repaints everything open, dialogs included, in the new appearance.
        AppTheme::instance().refreshThemeForAppSettingMode();
        if (interactive) {
            loading.hide();
            showToast(translate(ok ? QStringLiteral("应用设置完成") : QStringLiteral("应用设置失败")));
        }
        co_return ok;
    } catch (const std::exception &error) {
        logError(QStringLiteral("applySettings"), error);
        failed();
        co_return false;
    }
}

// Sorts the selected theme types into parents and children, pairs them with existing types by
// name, and settles which pairs are overwritten. The writing is left to applySharedTypes or
// applyLocalTypes. With interactive false no question is asked, and all matches that look
// different are overwritten.
QCoro::Task<bool> ThemeShareApplyController::applyTypes(bool interactive)
{
    QPointer<ThemeShareApplyController> self(this);
    // A copy of the selection taken at the start, so the rest of the step works from one fixed
    // set.
    const QSet<QString> selected = selectedTypeIds.get();
    if (selected.isEmpty()) {
        if (interactive)
            showToast(translate(QStringLiteral("请先选择应用的分类")));
        co_return false;
    }

    // The chosen types in theme order; an icon the theme may not carry here
    // becomes the name's letter.
    QList<ThemeShareBillType> chosen;
    QSet<QString> chosenIds;
    // Iterates by value, because the icon may be changed below and the theme must keep its own
    // version.
    for (ThemeShareBillType type : theme.billTypes.value_or(QList<ThemeShareBillType>())) {
        if (!selected.contains(type.id))
            continue;
        if (type.icon && !ThemeBundleChecker::isAllowedTypeIcon(*type.icon, ThemeOrigin::localList)) {
            type.icon.reset();
            type.useWord = true;
        }
        chosenIds.insert(type.id);
        chosen.append(std::move(type));
    }
    QList<ThemeShareBillType> tops;
    QHash<QString, QList<ThemeShareBillType>> children;
    for (ThemeShareBillType &type : chosen) {
        // A child stays a child only if its parent is chosen too. With A, B under A and C under an
        // unchosen X, the tops are A and C, and B is filed under A. A type that names itself as
        // parent also becomes a top.
        if (!type.pid.isEmpty() && type.pid != type.id && chosenIds.contains(type.pid)) {
            children[type.pid].append(type);
        } else {
            type.pid.clear();
            tops.append(type);
            // A child can come before its parent in theme order, so the entry may already hold
            // children that a plain insert would wipe out.
            if (!children.contains(type.id))
                children.insert(type.id, {});
        }
    }

    const BillBookBean targetBook = book();
    const bool shared = bookId.get() != 0 && targetBook.isShare();
    QList<BillTypeBean> candidates;
    if (shared) {
        // A shared book is matched against its own types only, other targets against the general
        // local list without shared types.
        candidates = targetBook.allTypes();
    } else {
        for (const BillTypeBean &type : BillTypeManager::instance().types()) {
            const qint64 tid = type.tid.value_or(0);
            if ((tid >= kFirstSystemTid && tid <= kLastSystemTid) || type.isShare())
                continue;
            candidates.append(type.copy());
        }
    }

    QHash<QString, BillTypeBean> matches;
    QHash<QString, BillTypeBean> matchedParents;
    QList<qint64> matchedIds;
    QSet<QString> skipped;
    QList<ThemeShareBillType> conflicts;
    QHash<QString, BillTypeBean> conflictMatches;
    // Must be called only with a local type that has a tid, because it is dereferenced here and
    // again when writing. Each match ends up either skipped as identical or listed as a conflict.
    const auto noteMatch = [&](const ThemeShareBillType &type, const BillTypeBean &local) {
        matches.insert(type.id, local);
        // Two theme types can match the same local one, so its id is noted once.
        if (!matchedIds.contains(*local.tid))
            matchedIds.append(*local.tid);
        if (looksSame(type, local)) {
            skipped.insert(type.id);
        } else {
            conflicts.append(type);
            conflictMatches.insert(type.id, local);
        }
    };
    // Tops match by name and income among types without a parent. Children are looked up only
    // below a matched parent; if the top is new, its children are created as new too, even when a
    // type of the same name exists elsewhere.
    for (const ThemeShareBillType &top : std::as_const(tops)) {
        const auto parent = std::find_if(candidates.begin(), candidates.end(), [&](const BillTypeBean &local) {
            return local.tid && local.income.value_or(0) == top.income && isTopLevelLocal(local)
                && local.shortname() == top.realName();
        });
        if (parent == candidates.end())
            continue;
        matchedParents.insert(top.id, *parent);
        noteMatch(top, *parent);
        for (const ThemeShareBillType &child : children.value(top.id)) {
            const auto twin = std::find_if(candidates.begin(), candidates.end(), [&](const BillTypeBean &local) {
                return local.tid && local.fatherTid == parent->tid && local.shortname() == child.realName();
            });
            if (twin != candidates.end())
                noteMatch(child, *twin);
        }
    }

    if (!conflicts.isEmpty() && interactive) {
        // No value cancels the step, whereas an empty set goes on and keeps all the conflicting
        // local types. Conflicts that are not in the set join `skipped`.
        const std::optional<QSet<QString>> replaced = co_await conflictChooser(conflicts, conflictMatches);
        if (!self)
            co_return false;
        if (!replaced) {
            hideLoading();
            showToast(translate(QStringLiteral("操作已取消")));
            co_return false;
        }
        for (const ThemeShareBillType &conflict : std::as_const(conflicts)) {
            if (!replaced->contains(conflict.id))
                skipped.insert(conflict.id);
        }
    }
    if (interactive)
        showLoading();
    if (shared)
        co_return co_await applySharedTypes(candidates, tops, children, skipped, matches, matchedParents, interactive);
    co_return applyLocalTypes(tops, children, skipped, matches, matchedIds, interactive);
}

// Edits a copy of the shared book's type list and sends the complete list in one call, untouched
// types included. Parents are linked by sTid text here, not by the numeric tid used for local
// types.
QCoro::Task<bool> ThemeShareApplyController::applySharedTypes(
    const QList<BillTypeBean> &candidates, const QList<ThemeShareBillType> &tops,
    const QHash<QString, QList<ThemeShareBillType>> &children, const QSet<QString> &skipped,
    const QHash<QString, BillTypeBean> &matches, const QHash<QString, BillTypeBean> &matchedParents, bool interactive)
{
    QPointer<ThemeShareApplyController> self(this);
    const BillBookBean targetBook = book();
    QList<BillTypeBean> list = candidates;
    int created = 0;
    int updated = 0;
    // Gives a pointer into `list`, which a later append may invalidate. The callers finish with it
    // before the next type is added.
    const auto copyOf = [&](const BillTypeBean &match) -> BillTypeBean * {
        for (BillTypeBean &type : list) {
            if (type.tid == match.tid)
                return &type;
        }
        return nullptr;
    };
    const auto added = [&](const ThemeShareBillType &type, const std::optional<QString> &parentSid) {
        BillTypeBean fresh;
        fresh.name = type.name;
        fresh.icon = type.icon;
        fresh.income = type.income;
        fresh.extend1 = extendOf(type);
        // The id is made here, so children added right afterwards can already name their new
        // parent.
        fresh.sTid = randomId(10);
        fresh.spTid = parentSid;
        fresh.sBid = targetBook.sBid;
        list.append(fresh);
        ++created;
        return *fresh.sTid;
    };
    for (const ThemeShareBillType &top : tops) {
        std::optional<QString> parentSid;
        if (!skipped.contains(top.id)) {
            if (!matches.contains(top.id)) {
                parentSid = added(top, std::nullopt);
            } else {
                BillTypeBean *copy = copyOf(matches.value(top.id));
                if (!copy)
                    continue;
                copy->icon = top.icon;
                copy->extend1 = extendOf(top);
                ++updated;
                parentSid = copy->sTid;
            }
        } else if (matchedParents.contains(top.id)) {
            // A skipped parent is left unchanged, but its id is still needed for children that are
            // created or updated below it.
            parentSid = matchedParents.value(top.id).sTid;
        } else {
            continue;
        }
        for (const ThemeShareBillType &child : children.value(top.id)) {
            if (skipped.contains(child.id))
                continue;
            if (!matches.contains(child.id)) {
                added(child, parentSid);
            } else if (BillTypeBean *copy = copyOf(matches.value(child.id))) {
                copy->icon = child.icon;
                copy->extend1 = extendOf(child);
                copy->spTid = parentSid;
                ++updated;
            }
        }
    }
    const bool ok = co_await ShareBookManager::instance().updateTypes(targetBook.sBid.value_or(QString()), list);
    if (!self)
        co_return ok;
    if (ok && interactive) {
        hideLoading();
        co_await showTipDialog(translate(QStringLiteral("应用完成")),
                               translateArgs(QStringLiteral("创建分类 (%s) 项, 更新分类 (%s) 项"),
                                             {QString::number(created), QString::number(updated)}));
    }
    co_return ok;
}

// Queues the inserts and updates in one batch and commits them together, then extends the target
// book's own type list. An exception on the way is logged and gives false.
bool ThemeShareApplyController::applyLocalTypes(const QList<ThemeShareBillType> &tops,
                                                const QHash<QString, QList<ThemeShareBillType>> &children,
                                                const QSet<QString> &skipped,
                                                const QHash<QString, BillTypeBean> &matches,
                                                const QList<qint64> &matchedIds, bool interactive)
{
    int created = 0;
    int updated = 0;
    QList<qint64> noted;
    try {
        SqlConnection &sql = DB::instance().sql();
        // Read once and counted up for each insert. If it starts at 600, a new top gets 600 and
        // its first new child gets 601 with fatherTid 600.
        qint64 next = BillTypeManager::instance().getNextTid();
        SqlBatch batch = sql.batch();
        const auto insert = [&](const ThemeShareBillType &type, std::optional<qint64> fatherTid) {
            const qint64 tid = next++;
            SqlRecord values {{QStringLiteral("name"), type.name},
                              {QStringLiteral("icon"), textValue(type.icon)},
                              {QStringLiteral("income"), type.income},
                              {QStringLiteral("extend1"), textValue(extendOf(type))},
                              {QStringLiteral("tid"), tid}};
            // A top type leaves the column out instead of storing 0.
            if (fatherTid)
                values.append({QStringLiteral("fatherTid"), *fatherTid});
            batch.insert(QStringLiteral("bill_type"), values);
            noted.append(tid);
            ++created;
            return tid;
        };
        // A replaced type keeps its own kind: a child is matched by its name
        // alone and must not change sides.
        const auto update = [&](const ThemeShareBillType &type, const BillTypeBean &match) {
            batch.update(QStringLiteral("bill_type"),
                         {{QStringLiteral("name"), type.name},
                          {QStringLiteral("icon"), textValue(type.icon)},
                          {QStringLiteral("extend1"), textValue(extendOf(type))}},
                         QStringLiteral("tid=?"), {*match.tid});
            noted.append(*match.tid);
            ++updated;
            return *match.tid;
        };
        for (const ThemeShareBillType &top : tops) {
            qint64 parentTid = 0;
            if (!skipped.contains(top.id))
                parentTid = matches.contains(top.id) ? update(top, matches.value(top.id)) : insert(top, std::nullopt);
            else
                parentTid = *matches.value(top.id).tid;
            // The parent's tid is known by now in all three cases, as created, updated or skipped;
            // a skipped top has a match, so its tid is present.
            for (const ThemeShareBillType &child : children.value(top.id)) {
                if (skipped.contains(child.id))
                    continue;
                if (matches.contains(child.id))
                    update(child, matches.value(child.id));
                else
                    insert(child, parentTid);
            }
        }
        // Clears the del mark on all matched types, including those skipped as identical, so a
        // match that carried the mark comes back. The ids travel as one JSON array such as
        // [12,57], which keeps the statement the same for any number of them.
        if (!matchedIds.isEmpty()) {
            QStringList ids;
            for (const qint64 tid : matchedIds)
                ids.append(QString::number(tid));
            batch.execute(
                QStringLiteral("UPDATE bill_type SET del = NULL WHERE tid IN (SELECT value FROM json_each(?))"),
                {QLatin1Char('[') + ids.join(QLatin1Char(',')) + QLatin1Char(']')});
        }
        // Nothing was queued, for instance because none of the selected ids exists in the theme.
        // This counts as success and leaves without a commit.
        if (created == 0 && updated == 0 && matchedIds.isEmpty()) {
            if (interactive) {
                hideLoading();
                showToast(translate(QStringLiteral("无需应用分类")));
            }
            return true;
        }
        batch.commit();
        // Announced after the commit, so that listeners that read again find the new rows.
        dbInstance().changeListener().announce(QStringLiteral("bill_type"));

        BillBookBean targetBook = book();
        // Only a book that already lists its types is extended; one without a list is left alone.
        if (bookId.get() != 0 && targetBook.types && !targetBook.types->isEmpty()) {
            QList<qint64> listed;
            // Merges without duplicates and keeps the existing order. A list "12, 57,12" with
            // noted ids 57 and 600 becomes "12,57,600".
            for (const QString &entry : targetBook.types->split(QLatin1Char(','))) {
                const qint64 tid = entry.trimmed().toLongLong();
                if (!listed.contains(tid))
                    listed.append(tid);
            }
            for (const qint64 tid : std::as_const(noted)) {
                if (!listed.contains(tid))
                    listed.append(tid);
            }
            QStringList texts;
            for (const qint64 tid : std::as_const(listed))
                texts.append(QString::number(tid));
            targetBook.types = texts.join(QLatin1Char(','));
            BookManager::instance().updateBillBook(targetBook);
        }
    } catch (const std::exception &error) {
        logError(QStringLiteral("应用到本地分类"), error);
        if (interactive) {
            hideLoading();
            showToast(translate(QStringLiteral("应用分类失败")));
        }
        return false;
    }
    if (interactive) {
        hideLoading();
        // Not awaited: the step is done once the rows are written.
        showTipDialog(translate(QStringLiteral("应用完成")),
                      translateArgs(QStringLiteral("创建分类 (%s) 项, 更新分类 (%s) 项"),
                                    {QString::number(created), QString::number(updated)}));
    }
    return true;
}
