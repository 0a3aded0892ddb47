#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <utility>

// One of the user's recognition rules. Type 1: the first condition is a
// pattern over the lines joined by tabs, each match one bill, the fields
// group numbers. Type 2: conditions over single lines, fields picked from
// lines, one bill. Any other type never applies.
struct AccessibilityRule
{
    using Json = nlohmann::ordered_json;
    using Fields = QMap<QString, QString>;

    std::optional<QString> name;
    qint64 type = 0;
    // In the rule's order; each value is a JSON array.
    QList<std::pair<QString, Json>> fields;
    Json conditions = Json::array();
    Json defaultFields = Json::object();

    // Raises a TypeError for a missing type or a key of the wrong JSON type.
    static AccessibilityRule fromJson(const Json &json);

    // Raise a FormatError for an invalid pattern and a TypeError for
    // conditions or specs of the wrong shape.
    bool isMatched(const QStringList &lines) const;
    QList<Fields> matchedFields(const QStringList &lines) const;
};
