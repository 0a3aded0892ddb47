/*
 * Gives code a settings object to read at any time: the provider installed by setCoreSettings(),
 * or else one that answers from a fresh profile. The fallback lets callers skip a null check.
 */
#include "core/core_settings.h"

#include "core/beans/profile/profile_bean.h"

namespace {

// What a fresh profile says, for code running before the app state exists.
class FreshProfileSettings : public CoreSettings
{
public:
    std::optional<QString> baseCurrency() const override { return profile_.ext_setting.currency; }
    bool currencyEnable() const override { return profile_.ext_setting.currencyEnable; }
    bool showsAllBook() const override { return profile_.ext_setting.allBook; }
    std::optional<QString> allBookImage() const override { return profile_.ext_setting.allBookImage; }
    QColor allBookColor() const override
    {
        // Without a colour of its own the view gets black at alpha 0xDD, 221 of 255.
        return profile_.ext_setting.allBookColor.value_or(QColor::fromRgba(0xDD000000));
    }
    IconStyle iconStyle() const override { return profile_.icon_style; }
    QString languageCode() const override { return profile_.app_setting.language.value_or(QStringLiteral("zh_CN")); }
    qint64 currentLocalBook() const override { return 1; }
    QColor upColor() const override { return profile_.app_setting.incomeColor; }
    QColor downColor() const override { return profile_.app_setting.payoutColor; }

private:
    ProfileBean profile_ = ProfileBean::fresh();
};

const CoreSettings *g_installed = nullptr;

} // namespace

CoreSettings::~CoreSettings() = default;

const CoreSettings &coreSettings()
{
    // Built at the first call, even when a provider is installed, and kept until the process ends.
    static const FreshProfileSettings fresh;
    return g_installed ? *g_installed : fresh;
}

void setCoreSettings(const CoreSettings *settings)
{
    // Only the pointer is kept, so the provider must outlive its installation; null brings the
    // fresh profile back.
    g_installed = settings;
}
