/*
 * Turns text lines recognised on a screen or in a picture into draft bills and passes them to an
 * editor through the presenter. A request loads the stored rules once, lets the first matching
 * rule and the built-in patterns pull out text fields, resolves those fields to a book, accounts
 * and a bill type, and then shows the drafts one by one. The rules, categories and learned
 * category index live in a single instance and are shared by all requests. A result code of 0
 * means a new bill, 1 a likely duplicate and -1 no bill.
 */
#include "core/controllers/accessibility_controller.h"

#include "common/bounded_json.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/file_util.h"
#include "common/translation_service.h"
#include "core/accessibility/accessibility_utils.h"
#include "core/controllers/cash_controller.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/kv_manager.h"
#include "platform/key_value_store.h"

#include <QElapsedTimer>

namespace {

using Json = AccessibilityController::Json;
using Fields = AccessibilityController::Fields;

constexpr qint64 kArchived = 2;

// Gives one group of the first match, group 0 being the whole match. A pattern that throws and a
// group number the pattern doesn't have both count as no match, so a caller can go on to its next
// pattern.
std::optional<QString> firstMatchOf(const QString &pattern, const QString &text, int group)
{
    try {
        const std::optional<EcmaPattern::Match> match = EcmaPattern(pattern).firstMatch(text);
        if (!match || group >= match->groups.size())
            return std::nullopt;
        return match->groups[group];
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// The field's text, else the rule's default of the same name when it is a text.
std::optional<QString> fieldOr(const Fields &fields, const Json &defaults, const char *name)
{
    const QString key = QString::fromLatin1(name);
    // A field that is present but empty still wins over the rule's default.
    if (fields.contains(key))
        return fields.value(key);
    if (defaults.is_object()) {
        const auto found = defaults.find(name);
        if (found != defaults.end() && found->is_string())
            return QString::fromStdString(found->get<std::string>());
    }
    return std::nullopt;
}

bool isEmptyText(const std::optional<QString> &text)
{
    return !text || text->isEmpty();
}

// Makes two passes that look in opposite directions: first for an account whose name or card
// number contains the digits, then for an account whose name is contained in the text. With
// "招商银行(1234)", an account with 1234 in its card number beats one merely named 招商银行. Within a pass
// the first account in list order wins.
std::optional<CashBean> searchCashes(const QList<CashBean> &cashes, const QString &text,
                                     const std::optional<QString> &digits)
{
    if (digits) {
        for (const CashBean &cash : cashes) {
            if (cash.state == kArchived)
                continue;
            if (cash.name.contains(*digits) || cash.cardNo.value_or(QString()).contains(*digits))
                return cash;
        }
    }
    for (const CashBean &cash : cashes) {
        // Every text contains the empty string, so without the isEmpty test an account with no
        // name would match anything.
        if (cash.state != kArchived && !cash.name.isEmpty() && text.contains(cash.name))
            return cash;
    }
    return std::nullopt;
}

QList<Json> jsonArrayOf(const QString &text)
{
    const Json parsed = BoundedJson::parseOrdered(text.toStdString());
    if (!parsed.is_array())
        throw TypeError(QStringLiteral("a stored list is not a JSON array"));
    return QList<Json>(parsed.begin(), parsed.end());
}

} // namespace

AccessibilityParsedResult AccessibilityParsedResult::success(int code, BillBean bill,
                                                             std::optional<QString> categoryText)
{
    return {std::move(bill), code, std::move(categoryText)};
}

// The result carries no bill, which is enough for processAccessibilityResult to drop it.
AccessibilityParsedResult AccessibilityParsedResult::fail(int code)
{
    return {std::nullopt, code, std::nullopt};
}

AccessibilityController &AccessibilityController::instance()
{
    static AccessibilityController controller;
    return controller;
}

// Clearing loaded_ together with the lists makes the next init read the store again; otherwise the
// controller would stay empty.
void AccessibilityController::resetForTest()
{
    rules_.clear();
    categories_.clear();
    categoryIndex_.clear();
    loaded_ = false;
    now_ = nullptr;
}

void AccessibilityController::init()
{
    if (loaded_)
        return;
    // Set first: a request that comes while this one fails runs with what
    // loaded by then, and nothing loads twice.
    loaded_ = true;
    const KeyValueStore &store = KeyValueStore::instance();
    store.readString(QString::fromLatin1(kRuleKey));
    if (const QString rules = store.readString(QString::fromLatin1(kRuleValue)); !rules.isEmpty()) {
        // The stored order is kept and matters, because parseFields takes the first rule that
        // matches. An entry that throws leaves the rules before it in place, and the categories
        // and the index unread.
        for (const Json &rule : jsonArrayOf(rules))
            rules_.append(AccessibilityRule::fromJson(rule));
    }
    store.readString(QString::fromLatin1(kCategoryKey));
    if (const QString categories = store.readString(QString::fromLatin1(kCategoryValue)); !categories.isEmpty()) {
        for (const Json &category : jsonArrayOf(categories))
            categories_.append(CategoryRegular::fromJson(category));
    }
    const QString index = KVManager::instance().read<QString>(QString::fromLatin1(kCategoryIndex)).value_or(QString());
    if (index.isEmpty())
        return;
    // Unlike the two lists above, an unreadable index doesn't end the request: parseBill can still
    // find a bill type by its name.
    const Json parsed = BoundedJson::parseOrderedOrDiscarded(index.toStdString());
    if (!parsed.is_object()) {
        logInfo(QStringLiteral("the category index does not read; it stays empty"), QStringLiteral("Auto"));
        return;
    }
    for (const auto &[key, tid] : parsed.items()) {
        if (tid.is_number_integer())
            categoryIndex_.insert(QString::fromStdString(key), tid.get<qint64>());
    }
}

AccessibilityController::ParsedFields AccessibilityController::parseFields(const QStringList &lines) const
{
    const AccessibilityRule *chosen = nullptr;
    for (const AccessibilityRule &rule : rules_) {
        if (rule.isMatched(lines)) {
            chosen = &rule;
            break;
        }
    }
    ParsedFields parsed;
    // A set of fields without an amount can't become a bill, so it is dropped here and the list
    // stays empty.
    const auto keptWithAmount = [](const Fields &fields) {
        return fields.contains(QStringLiteral("amount")) ? QList<Fields> {fields} : QList<Fields> {};
    };
    if (!chosen) {
        logInfo(QStringLiteral("未匹配到规则"), QStringLiteral("Auto"));
        parsed.results = keptWithAmount(defaultBillParse(lines, {}));
    } else {
        logInfo(QStringLiteral("匹配到规则 [%1]").arg(chosen->name.value_or(QString())), QStringLiteral("Auto"));
        const QList<Fields> found = chosen->matchedFields(lines);
        if (found.isEmpty())
            parsed.results = keptWithAmount(defaultBillParse(lines, {}));
        else if (found.size() == 1)
            parsed.results = keptWithAmount(defaultBillParse(lines, found.first()));
        else
            parsed.results = found;
        parsed.defaultFields = chosen->defaultFields;
    }
    return parsed;
}

// Adds only the fields that are missing, so whatever a rule found takes precedence over the
// built-in patterns. Called with no fields, it is the whole parse for text that no rule matched.
AccessibilityController::Fields AccessibilityController::defaultBillParse(const QStringList &lines, Fields fields) const
{
    // The comma stands for a line break in the built-in patterns: the lines "支付方式" and "花呗" become
    // "支付方式,花呗", from which parseBuiltInAccount reads "花呗".
    const QString joined = lines.join(QLatin1Char(','));
    const auto fill = [&](const char *name, const std::optional<QString> &text) {
        const QString key = QString::fromLatin1(name);
        if (!fields.contains(key) && text)
            fields.insert(key, *text);
    };
    if (!fields.contains(QStringLiteral("amount")))
        fill("amount", parseBuiltInAmount(joined));
    if (!fields.contains(QStringLiteral("date")))
        fill("date", parseBuiltInDate(joined, now()));
    if (!fields.contains(QStringLiteral("account")))
        fill("account", parseBuiltInAccount(joined));
    return fields;
}

std::optional<qint64> AccessibilityController::getCategoryIndex(const QString &categoryText, qint64 income) const
{
    // The kind is part of the key, so the same text can lead to different types for income and
    // expense: kind 1 and "工资" look up "1_工资".
    const auto found = categoryIndex_.constFind(QStringLiteral("%1_%2").arg(income).arg(categoryText));
    if (found == categoryIndex_.constEnd())
        return std::nullopt;
    return *found;
}

QString AccessibilityController::getAccountAlias(const QString &text)
{
    static const QHash<QString, QString> aliases {
        {QStringLiteral("花呗"), QStringLiteral("支付宝")},
        {QStringLiteral("零钱通"), QStringLiteral("微信")},
        {QStringLiteral("零钱"), QStringLiteral("微信")},
        {QStringLiteral("北京银行信用购"), QStringLiteral("支付宝")},
        {QStringLiteral("余额宝"), QStringLiteral("支付宝")},
    };
    // Only an exact name has an alias; any other text gives an empty string, which the callers
    // test for.
    return aliases.value(text);
}

std::optional<CashBean> AccessibilityController::findCash(const QString &text, qint64 bid) const
{
    // Takes the first four digits in a row, wherever they stand: "尾号5678" gives "5678", and
    // "622848" gives "6228".
    const std::optional<QString> digits = firstMatchOf(QStringLiteral("\\d{4}"), text, 0);
    const QList<CashBean> &all = CashManager::instance().cashes();
    // The book's own accounts, hidden ones included, are preferred to those of other books. A bid
    // of 0 means no preference.
    if (!text.isEmpty()) {
        const QList<CashBean> ofBook = bid == 0 ? all : CashController(bid).availableCashesIncludeHidden();
        if (std::optional<CashBean> found = searchCashes(ofBook, text, digits))
            return found;
    }
    // This fallback can return an account of another book, so a caller that needs the book to fit
    // has to compare the bid itself. An empty text finds nothing here, having neither digits nor a
    // name in it.
    return searchCashes(all, text, digits);
}

// The order of the steps matters. The kind and the book come first, the accounts may then change
// both, and only after that is a bill type looked for, since that search depends on the final kind
// and on the book.
AccessibilityParsedResult AccessibilityController::parseBill(const Fields &fields, const Json &defaultFields) const
{
    const std::optional<QString> amountText = fields.contains(QStringLiteral("amount"))
        ? std::optional<QString>(fields.value(QStringLiteral("amount")))
        : std::nullopt;
    const std::optional<double> amount = AccessibilityUtils::parseAmount(amountText);
    if (!amount)
        return AccessibilityParsedResult::fail(-1);

    BillBean bill;
    bill.income = BillKind::expense;
    // A sign in the text outranks the rule's default kind: "+12.00" is income whatever the default
    // says, and "-12.00" is an expense even under a default of income. Without a sign the default
    // applies, and without a default it is an expense. The built-in amount patterns capture no
    // sign.
    if (amountText->contains(QLatin1Char('+'))) {
        bill.income = BillKind::income;
    } else if (defaultFields.is_object() && defaultFields.contains("income")
               && defaultFields["income"].is_number_integer()) {
        bill.income = int(defaultFields["income"].get<qint64>());
        if (amountText->contains(QLatin1Char('-')))
            bill.income = BillKind::expense;
    }

    const std::optional<QString> dateText = fields.contains(QStringLiteral("date"))
        ? std::optional<QString>(fields.value(QStringLiteral("date")))
        : std::nullopt;
    // The date that was read is kept apart from the bill's time, because the duplicate check at
    // the end runs only for a date really found in the text and not for the current time used in
    // its place.
    const std::optional<QDateTime> readDate = AccessibilityUtils::parseDate(dateText, now());
    bill.billTime = readDate.value_or(now());

    const std::optional<QString> remark = fieldOr(fields, defaultFields, "remark");
    KVManager &settings = KVManager::instance();
    // The setting only keeps the remark off the bill; its text still helps to find a category
    // further down.
    if (settings.read<int>(QString::fromLatin1(kIgnoreRemark)) != 1)
        bill.remark = remark;

    BookManager &books = BookManager::instance();
    std::optional<BillBookBean> book
        = books.getBookFromDB(settings.read<int>(QString::fromLatin1(kDefaultBook)).value_or(1));
    if (!book) {
        // When the chosen default book no longer exists, book 1 takes its place and the setting is
        // removed, so later requests go to book 1 directly.
        book = books.bookOfOrNull(1);
        // This method is no coroutine and can't await the removal. A QCoro task starts running
        // when it is called, so the task object may be left alone.
        QCoro::Task<bool> removal = settings.remove(QString::fromLatin1(kDefaultBook));
        Q_UNUSED(removal);
    }
    if (!book)
        return AccessibilityParsedResult::fail(-1);
    // Moves the local book and both ids on the bill together: the account search reads bill.bid,
    // while the sharing and type checks read `book`.
    const auto takeBook = [&](const BillBookBean &next) {
        book = next;
        bill.bid = next.bid;
        bill.sBid = next.sBid;
    };
    takeBook(*book);
    bill.isAuto = 1;
    // Evaluated at each call, not stored, because takeBook may have switched the book in between.
    const auto bookIsShared = [&] { return !book->sBid.value_or(QString()).isEmpty(); };

    bool cashFound = false;
    const std::optional<QString> accountText = fieldOr(fields, defaultFields, "account");
    if (!isEmptyText(accountText)) {
        const QString alias = getAccountAlias(*accountText);
        std::optional<CashBean> cash = findCash(*accountText, *bill.bid);
        // findCash falls back to all books by itself, so an account of another book that matches
        // the full text is taken before the alias is tried in the current book.
        if (!cash && !alias.isEmpty())
            cash = findCash(alias, *bill.bid);
        if (!cash)
            cash = findCash(*accountText, 0);
        if (!cash && !alias.isEmpty())
            cash = findCash(alias, 0);
        if (cash) {
            // An account of another book pulls the bill over to that book. An account without a
            // bid leaves the book as it is.
            if (cash->bid && cash->bid != bill.bid) {
                if (std::optional<BillBookBean> other = books.bookOfOrNull(*cash->bid))
                    takeBook(*other);
            }
            bill.cid = cash->cid;
            bill.currencyCode = cash->currency;
            bill.payCode = cash->currency;
            // From here on the account fixes the book, and the type step below may no longer move
            // the bill elsewhere.
            cashFound = true;
        }
    }

    const std::optional<QString> targetText = fieldOr(fields, defaultFields, "to_account");
    if (!isEmptyText(targetText)) {
        std::optional<CashBean> target = findCash(*targetText, *bill.bid);
        const QString alias = getAccountAlias(*targetText);
        if (!target && !alias.isEmpty())
            target = findCash(alias, *bill.bid);
        // A bill in a shared book accepts only a target account of that same book, while one in a
        // personal book accepts any. A target that is turned down leaves the kind unchanged.
        if (target && (!bookIsShared() || target->bid == bill.bid)) {
            bill.toCid = target->cid;
            bill.currencyCode = target->currency;
            // The transfer kind replaces the one worked out from the sign, and the category search
            // below then runs for transfers.
            bill.income = BillKind::transfer;
        }
    }

    const std::optional<double> discount = AccessibilityUtils::parseAmount(fieldOr(fields, defaultFields, "discount"));
    bill.discount = discount;
    // The recognised amount is what was paid, so the discount is added back: 90 paid with a
    // discount of 10 is passed on as 100 and 10.
    bill.setAmount(*amount + discount.value_or(0.0), discount);

    const std::optional<QString> merchant = fieldOr(fields, defaultFields, "shop");
    // The category text comes from the first source that has one: the recognised field, the
    // category rules applied to the shop, the same rules applied to the remark, and last the shop
    // name itself. A rule's default category is not consulted.
    std::optional<QString> category = fields.contains(QStringLiteral("category"))
        ? std::optional<QString>(fields.value(QStringLiteral("category")))
        : std::nullopt;
    if (isEmptyText(category) && !isEmptyText(merchant))
        category = parseCategory(categories_, *merchant, bill.income, *bill.billTime);
    if (isEmptyText(category) && !isEmptyText(remark))
        category = parseCategory(categories_, *remark, bill.income, *bill.billTime);
    if (!category)
        category = merchant;

    if (!isEmptyText(category)) {
        const BillTypeManager &types = BillTypeManager::instance();
        std::optional<BillTypeBean> type;
        // The learned index is asked first; if it has no entry or its type can't be found, the
        // search by name takes over.
        if (const std::optional<qint64> learned = getCategoryIndex(*category, bill.income))
            type = types.typeOf(*learned);
        if (!type) {
            for (const BillTypeBean &candidate : book->allTypes()) {
                if (candidate.income == bill.income && candidate.shortname().contains(*category)) {
                    type = candidate;
                    break;
                }
            }
        }
        // A personal book may also borrow a type from outside its own list, as long as that type
        // is neither shared nor deleted. This wider pass doesn't compare the kind.
        if (!type && !bookIsShared()) {
            for (const BillTypeBean &candidate : types.types()) {
                if (!candidate.isShare() && candidate.del.value_or(0) != 1
                    && candidate.shortname().contains(*category)) {
                    type = candidate;
                    break;
                }
            }
        }
        if (type) {
            bill.tid = type->tid;
            const bool ofOtherSharedBook = type->isShare() && type->sBid != book->sBid;
            // With an account found, the book stays and a type that doesn't belong to it is
            // dropped from the bill. Without one the type decides: a personal type takes the bill
            // out of a shared book into book 1, and a type of another shared book takes it to that
            // book, or is dropped if the book isn't found.
            if (cashFound) {
                if (ofOtherSharedBook || (!type->isShare() && bookIsShared()))
                    bill.tid.reset();
            } else if (!type->isShare() && bookIsShared()) {
                bill.bid = 1;
                bill.sBid.reset();
            } else if (ofOtherSharedBook) {
                if (std::optional<BillBookBean> typeBook = books.bookOfSBid(type->sBid))
                    takeBook(*typeBook);
                else
                    bill.tid.reset();
            }
        }
    }

    bill.loadAll(BillLoadOptions {.onlyTag = true});
    // The check uses the amount as recognised, before the discount was added. A match doesn't stop
    // the bill; code 1 makes processAccessibilityResult ask the user first.
    const bool duplicate = readDate && BillController::instance().isBillExist(*readDate, *amount);
    return AccessibilityParsedResult::success(duplicate ? 1 : 0, std::move(bill), category);
}

// The parameters are taken by value because a coroutine can outlive its caller's variables across
// a suspension.
QCoro::Task<> AccessibilityController::onTextOrImageRecognized(QStringList lines, QString imagePath,
                                                               AccessibilityPresenter presenter)
{
    if (presenter.useAiParse)
        logInfo(QStringLiteral("useAiParse is on, but there is no such parse here: the rules read the picture"),
                QStringLiteral("Auto"));
    // The lines are bounded before any pattern runs over them.
    lines = AccessibilityUtils::boundedLines(std::move(lines));
    QElapsedTimer total;
    total.start();
    QList<AccessibilityParsedResult> results;
    try {
        init();
        const ParsedFields parsed = parseFields(lines);
        QElapsedTimer matching;
        matching.start();
        for (const Fields &fields : parsed.results) {
            // The inner try limits a failure to one bill, so the others in the same picture still
            // reach the editor.
            try {
                results.append(parseBill(fields, parsed.defaultFields));
            } catch (const std::exception &error) {
                logError(QStringLiteral("a recognised bill could not be built"), error);
            }
        }
        logInfo(QStringLiteral("匹配时间 %1毫秒, 总耗时 %2毫秒").arg(matching.elapsed()).arg(total.elapsed()),
                QStringLiteral("Auto"));
    } catch (const std::exception &error) {
        // Stored rules that do not read end the request without a bill.
        logError(QStringLiteral("recognition rules failed"), error);
        co_return;
    }
    co_await processAccessibilityResult(imagePath, std::move(results), std::move(presenter));
}

QCoro::Task<> AccessibilityController::processAccessibilityResult(QString imagePath,
                                                                  QList<AccessibilityParsedResult> results,
                                                                  AccessibilityPresenter presenter) const
{
    try {
        QList<AccessibilityParsedResult> bills;
        for (AccessibilityParsedResult &result : results) {
            // Only code 0 or 1 together with a bill passes; an empty list afterwards is reported
            // to the user as nothing recognised.
            if ((result.code == 0 || result.code == 1) && result.bill)
                bills.append(std::move(result));
        }
        if (bills.isEmpty()) {
            presenter.toast(translate(QStringLiteral("未识别到账单")));
            co_return;
        }
        // Several bills of one picture go to the editor one after another,
        // each once the one before closed.
        for (const AccessibilityParsedResult &result : bills) {
            std::optional<QString> photo;
            // The picture is copied anew for each bill, so drafts from one picture don't share a
            // temporary file.
            if (KVManager::instance().read<int>(QString::fromLatin1(kImageUpload)) == 1 && !imagePath.isEmpty())
                photo = FileUtil::copyFileToTempDirectory(imagePath);
            if (result.code == 1) {
                const bool goOn = co_await presenter.confirm(
                    translate(QStringLiteral("提示")),
                    translate(QStringLiteral("已存在金额相同、时间相近的账单，是否继续识别记账？")),
                    translate(QStringLiteral("继续")));
                // Declining skips this bill only, and the loop goes on with the next.
                if (!goOn)
                    continue;
            }
            BillBean bill = result.bill->copy();
            if (photo && !photo->isEmpty())
                bill.photos = *photo;
            // Read before the call, because the bill is moved in the same argument list and the
            // order in which arguments are evaluated isn't fixed.
            const bool pinCash = bill.cid.has_value();
            co_await presenter.openEditor(std::move(bill), pinCash, result.categoryText);
        }
    } catch (const std::exception &error) {
        // An exception from the picture copy, the question or the editor ends the loop, so the
        // bills still waiting are not shown.
        logError(QStringLiteral("processAccessibilityResult"), error);
        presenter.toast(translate(QStringLiteral("处理失败")));
    }
}

std::optional<QString> parseBuiltInAmount(const QString &text)
{
    // An amount labelled as paid wins over any other number: "实付款,¥1,234.50" gives group 1,
    // "1,234.50", without the currency sign.
    if (std::optional<QString> paid
        = firstMatchOf(QStringLiteral("(?:实付款.?),?[¥￥＄$]?(\\d{1,3}(?:,\\d{3})*(?:\\.\\d{1,2})?)"), text, 1))
        return paid;
    // The patterns run from strict to loose: a number with a currency sign, then one with
    // decimals, then any whole number. "共3件,25.80" therefore gives "25.80" and not "3". Group 0 is
    // the whole match, so a currency sign stays in the result.
    for (const char16_t *pattern : {u"[¥￥＄$](\\d+(?:,\\d{3})*(?:\\.\\d{1,2})?)",
                                    u"[¥￥＄$]?\\d+(?:,\\d{3})*\\.\\d{1,2}", u"[¥￥＄$]?\\d+(?:,\\d{3})*"}) {
        if (std::optional<QString> found = firstMatchOf(QString::fromUtf16(pattern), text, 0))
            return found;
    }
    return std::nullopt;
}

std::optional<QString> parseBuiltInDate(const QString &text, const QDateTime &now)
{
    static const QString dateTime = QStringLiteral("(\\d{4}年\\d{1,2}月\\d{1,2}日\\s?\\d{1,2}:\\d{1,2}(:\\d{1,2})?)|("
                                                   "\\d{4}-\\d{1,2}-\\d{1,2} \\d{1,2}:\\d{1,2}(:\\d{1,2})?)");
    // The added parentheses make group 1 the complete date and time and keep both alternatives
    // behind the label. A labelled payment time is preferred to an earlier date elsewhere in the
    // text.
    if (std::optional<QString> paid
        = firstMatchOf(QStringLiteral("(?:付款时间|支付时间),?(") + dateTime + QStringLiteral(")"), text, 1))
        return paid;
    if (std::optional<QString> anywhere = firstMatchOf(dateTime, text, 0))
        return anywhere;
    // A time without a date is taken to be today's: "08:30" gets the date of `now` put before it.
    // Hours need two digits here, so "8:30" is not found.
    if (std::optional<QString> time = firstMatchOf(QStringLiteral("(\\d{2}:\\d{2}(:\\d{2})?)"), text, 1))
        return now.toString(QStringLiteral("yyyy年MM月dd日")) + QLatin1Char(' ') + *time;
    return std::nullopt;
}

std::optional<QString> parseBuiltInAccount(const QString &text)
{
    const std::optional<QString> account = firstMatchOf(QStringLiteral("(?:支付方式|付款方式),([^,]*)"), text, 1);
    // An empty capture, as in "支付方式,,", counts as none. The field then stays unset and the rule's
    // default account can still apply in fieldOr.
    if (isEmptyText(account))
        return std::nullopt;
    return account;
}
