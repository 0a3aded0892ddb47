#pragma once

#include <QColor>
#include <QString>

#include <optional>

enum class IconStyle;

// The user's settings that records and managers read (amount rules, the
// all-books view, icon style, date language, the current book). The app
// layer installs the provider that follows the profile; without one, the
// settings of a fresh profile hold.
class CoreSettings
{
public:
    virtual ~CoreSettings();

    // The profile's base currency code, none when it names none.
    virtual std::optional<QString> baseCurrency() const = 0;
    virtual bool currencyEnable() const = 0;
    // Whether the all-books view is offered, its picture and its colour.
    virtual bool showsAllBook() const = 0;
    virtual std::optional<QString> allBookImage() const = 0;
    virtual QColor allBookColor() const = 0;
    virtual IconStyle iconStyle() const = 0;
    // The language dates are written in ("zh_CN").
    virtual QString languageCode() const = 0;
    // The current book unless it is shared or the all-books view (then 1).
    virtual qint64 currentLocalBook() const = 0;
    // The colours of incomes and rises, of expenses and falls.
    virtual QColor upColor() const = 0;
    virtual QColor downColor() const = 0;
    // Seconds between two gold-price refreshes as the server configuration
    // says, none without configuration or value.
    virtual std::optional<qint64> goldInterval() const { return std::nullopt; }
};

// The installed settings (not owned), or those of a fresh profile.
const CoreSettings &coreSettings();
void setCoreSettings(const CoreSettings *settings);
