#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>

// One entry of the account-icon catalogue, an item of an indexed list. The
// catalogue comes from the server (and its cached copy); an entry with id 0
// is none of the server's, such as the user's own picture.
struct CashIconBean
{
    qint64 id = 0;
    QString name;
    QString icon;
    QString letter;
    QString pinyin;
    QString group;
    bool common = false;
    qint64 color = 0;
    // Whether the indexed list shows the letter header above the entry.
    bool isShowSuspension = false;

    nlohmann::ordered_json toJson() const;
    // "name", "icon", "letter", "pinyin" and "color" are required, and an
    // "update_time" must be an integer; a TypeError otherwise. An icon that is
    // neither a remote address nor a catalogue name reads as empty: the
    // server never names a local file.
    static CashIconBean fromJson(const nlohmann::ordered_json &json);

    // Whether an icon of the catalogue may be shown: an https address or a
    // built-in asset. The catalogue comes from the server (or its cached
    // copy in the device store), so a "file:" or any other name is refused.
    static bool isListedIcon(const QString &icon);

    bool operator==(const CashIconBean &) const = default;
};
