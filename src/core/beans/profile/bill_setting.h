#pragma once

#include <QColor>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <optional>

// Entries of the bill editor's option area; `none` stands for no entry and
// never enters a list.
enum class BillEditMenu {
    none,
    fav,
    time,
    book,
    cash,
    picture,
    payer,
    member,
    tag,
    baoxiao,
    invoice,
    bnpl,
    discount,
    shouxufei,
    more,
    contact,
    merchant,
};

enum class AmountGroupStyle { none, thousand, tenThousand };

enum class IconStyle { lineal, flat, outline, threeD, filled };

enum class CalendarFormat { month, twoWeeks, week };

// The grouping style of a stored value: an index 0-2, a value name (with or
// without "AmountGroupStyle."), else the older thousands flag decides.
AmountGroupStyle amountGroupStyleFromJson(const nlohmann::ordered_json &value, bool thousandth);
// Titles and names below are Chinese source texts; the pages that show them translate them.
QString amountGroupStyleTitle(AmountGroupStyle style);

// "IconStyle.<name>", with "IconStyle.3d" for threeD.
QString iconStyleText(IconStyle style);
// The stored form: the text form without "IconStyle.".
QString iconStyleStoredName(IconStyle style);
// lineal for a value that names no style.
IconStyle iconStyleFromStoredName(const nlohmann::ordered_json &value);
QString iconStyleTitle(IconStyle style);

// The entry's "name" and, for some entries, its "desc"; empty for none.
QMap<QString, QString> billEditMenuInfo(BillEditMenu menu);

// The settings of entering and showing bills ("bill_setting" of the profile).
// A default-constructed record holds the fresh settings; reading a record
// with missing keys gives other defaults for `lunar`, `recentUse` and `editMenu`.
struct BillSetting
{
    int dialpad = 1;
    bool calc = true;
    bool vibrate = true;
    bool twoDeciaml = true;
    AmountGroupStyle amountGroupStyle = AmountGroupStyle::thousand;
    bool billTime = true;
    bool newline = false;
    bool historyRemark = true;
    // 1 Monday ... 7 Sunday.
    int calendarStartDay = 7;
    int hotmap = 1;
    // 0 income and expense, 1 income, 2 expense, 3 balance.
    int showHotmap = 0;
    bool followStartDay = false;
    CalendarFormat calendarFormat = CalendarFormat::month;
    bool lunar = true;
    int billStyle = 0;
    bool recentUse = false;
    double typeFontSize = 14.0;
    bool showFullTypename = true;
    int typeChooseStyle = 0;
    int iconSize = 24;
    bool billWeek = false;
    QList<BillEditMenu> editMenu = defaultEditMenus();
    bool menuMultiLine = false;
    int menuButtonHeight = 26;
    std::optional<QColor> menuColor;
    int aiChatStyle = 0;
    bool aiSuggest = true;
    bool aiAvatar = true;

    static const QList<BillEditMenu> &defaultEditMenus();
    static const QStringList &billStyleTitles();
    static const QStringList &typeChooseStyleTitles();

    // Reads every form this record was ever stored in; TypeError for a value
    // of the wrong kind.
    static BillSetting fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;

    bool hasMenu(BillEditMenu menu) const;
    void addEditMenu(BillEditMenu menu);
    void removeEditMenu(BillEditMenu menu);

    // The "bill." keys of a shared theme: only the values that differ from the defaults.
    nlohmann::ordered_json toThemeShareJson() const;
    // Takes over the theme's "bill." keys; a missing key resets its field
    // when `reset` is set and leaves it alone otherwise. TypeError at the
    // first key of the wrong kind (the keys before it stay merged).
    void megreWithThemeShareJson(const nlohmann::ordered_json &settings, bool reset);

    // `typeFontSize` takes no part: the desktop keeps its own type font size.
    bool operator==(const BillSetting &other) const;
};
