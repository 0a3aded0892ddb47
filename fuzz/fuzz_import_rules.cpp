// What arrives from the store and restored backups for the import history
// and the recognition rules, and the bill rows the spreadsheet-parsing
// service answers: the first byte picks the reader, the rest is the JSON
// text. Rules and category rules are matched over fixed receipt lines.
#include "fuzz_support.h"

#include "common/bounded_json.h"
#include "core/accessibility/accessibility_rule.h"
#include "core/accessibility/accessibility_utils.h"
#include "core/accessibility/category_regular.h"
#include "core/beans/import_bean.h"
#include "core/beans/import_bill_bean.h"

#include <nlohmann/json.hpp>

namespace {

const QStringList &lines()
{
    static const QStringList fixed {
        QStringLiteral("支付成功"), QStringLiteral("¥25.80"),   QStringLiteral("收款方"),
        QStringLiteral("便利店 >"), QStringLiteral("支付时间"), QStringLiteral("2024年05月06日 12:30:15"),
        QStringLiteral("支付方式"), QStringLiteral("招商银行(5678)"),
    };
    return fixed;
}

void readRules(const nlohmann::ordered_json &json)
{
    if (!json.is_array())
        return;
    for (const nlohmann::ordered_json &item : json) {
        refusedOrRead([&] {
            const AccessibilityRule rule = AccessibilityRule::fromJson(item);
            if (!rule.isMatched(lines()))
                return;
            for (const AccessibilityRule::Fields &fields : rule.matchedFields(lines())) {
                (void)AccessibilityUtils::parseAmount(fields.value(QStringLiteral("amount")));
                (void)AccessibilityUtils::parseDate(fields.value(QStringLiteral("date")),
                                                    QDateTime(QDate(2026, 1, 1), QTime(12, 0)));
            }
        });
    }
}

void readCategories(const nlohmann::ordered_json &json)
{
    if (!json.is_array())
        return;
    QList<CategoryRegular> rules;
    for (const nlohmann::ordered_json &item : json) {
        refusedOrRead([&] { rules.append(CategoryRegular::fromJson(item)); });
    }
    for (const QString &line : lines())
        (void)parseCategory(rules, line, 2, QDateTime(QDate(2026, 1, 1), QTime(21, 30)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray text = bytesOf(data + 1, size - 1);
    const nlohmann::ordered_json json = BoundedJson::parseOrderedOrDiscarded(text.toStdString());
    if (json.is_discarded())
        return 0;
    switch (data[0] % 4) {
    case 0:
        refusedOrRead([&] { (void)importHistoryFromJson(json); });
        break;
    case 1:
        readRules(json);
        break;
    case 3:
        refusedOrRead([&] {
            for (const ImportBillBean &row : importBillsFromJson(json)) {
                if (row.photo && !ImportBillBean::isWebAddress(*row.photo))
                    __builtin_trap();
            }
        });
        break;
    default:
        readCategories(json);
        break;
    }
    // The same text as a date and an amount, as recognised lines give them.
    (void)AccessibilityUtils::parseDate(QString::fromUtf8(text), QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
    (void)AccessibilityUtils::parseAmount(QString::fromUtf8(text));
    return 0;
}
