#pragma once

#include "core/accessibility/accessibility_rule.h"
#include "core/accessibility/category_regular.h"
#include "core/db/beans/bill_bean.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

// The outcome of building one bill from recognised fields. Code 0: a bill;
// 1: a bill, and one of the same amount lies within a minute of its time;
// -1: no bill (no amount, or no book).
struct AccessibilityParsedResult
{
    std::optional<BillBean> bill;
    int code = -1;
    // The category text found for the bill, else the merchant text.
    std::optional<QString> categoryText;

    static AccessibilityParsedResult success(int code, BillBean bill, std::optional<QString> categoryText);
    static AccessibilityParsedResult fail(int code);
};

// What the request shows; the screen layers supply it with the call.
struct AccessibilityPresenter
{
    std::function<void(const QString &text)> toast;
    // True only when the user confirmed.
    std::function<QCoro::Task<bool>(QString title, QString text, QString confirmText)> confirm;
    // Loads the bill into the open bill editor, or opens one; completes once
    // that editor closed, so that the next bill of the same picture follows.
    std::function<QCoro::Task<>(BillBean bill, bool pinCash, std::optional<QString> category)> openEditor;
    // The profile's "useAiParse": no such parse exists, so it is only logged.
    bool useAiParse = false;
};

// Turns the recognised lines of a payment picture into prepared bills by the
// user's rules and hands them to the bill editor. Saves nothing itself.
class AccessibilityController
{
public:
    using Json = nlohmann::ordered_json;
    using Fields = AccessibilityRule::Fields;

    static constexpr const char *kRuleKey = "kStorageOcrRuleKey";
    static constexpr const char *kRuleValue = "kStorageOcrRuleValue";
    static constexpr const char *kCategoryKey = "kStorageCategoryRegluarKey";
    static constexpr const char *kCategoryValue = "kStorageCategoryRegluarValue";
    static constexpr const char *kCategoryIndex = "kv_auto_category_index";
    static constexpr const char *kDefaultBook = "kv_auto_def_bid";
    static constexpr const char *kIgnoreRemark = "kv_auto_ignore_remark";
    static constexpr const char *kImageUpload = "kv_auto_image_upload";

    static AccessibilityController &instance();

    // The entry: builds the bills of `lines` and ends the request through
    // `presenter`. The picture itself is never changed or removed.
    QCoro::Task<> onTextOrImageRecognized(QStringList lines, QString imagePath, AccessibilityPresenter presenter);

    // Loads the rules, the category rules and the category index once per
    // process; a stored value that does not read raises (FormatError,
    // TypeError) and leaves what comes after it unloaded.
    void init();
    // {"results": [field maps], "defaultFields": {...}}, as lists.
    struct ParsedFields
    {
        QList<Fields> results;
        Json defaultFields = Json::object();
    };
    ParsedFields parseFields(const QStringList &lines) const;
    Fields defaultBillParse(const QStringList &lines, Fields fields) const;
    AccessibilityParsedResult parseBill(const Fields &fields, const Json &defaultFields) const;
    std::optional<qint64> getCategoryIndex(const QString &categoryText, qint64 income) const;
    std::optional<CashBean> findCash(const QString &text, qint64 bid) const;
    static QString getAccountAlias(const QString &text);

    // Test use: forgets what was loaded, so that the next request loads again.
    void resetForTest();
    // The clock of dates without a year and of "today"; the system clock
    // unless replaced.
    void setClockForTest(std::function<QDateTime()> now) { now_ = std::move(now); }

private:
    AccessibilityController() = default;

    QCoro::Task<> processAccessibilityResult(QString imagePath, QList<AccessibilityParsedResult> results,
                                             AccessibilityPresenter presenter) const;
    QDateTime now() const { return now_ ? now_() : QDateTime::currentDateTime(); }

    QList<AccessibilityRule> rules_;
    QList<CategoryRegular> categories_;
    QHash<QString, qint64> categoryIndex_;
    bool loaded_ = false;
    std::function<QDateTime()> now_;
};

// The built-in extraction over all lines joined with ",": an amount text,
// a date text, an account text, or none.
std::optional<QString> parseBuiltInAmount(const QString &text);
std::optional<QString> parseBuiltInDate(const QString &text, const QDateTime &now);
std::optional<QString> parseBuiltInAccount(const QString &text);
