#include "features/functions/theme_share/theme_demo_views.h"
#include "features/functions/theme_share/theme_share_create_page.h"
#include "features/functions/theme_share/theme_share_pages.h"
#include "features/functions/theme_share/theme_share_resource_edit_page.h"

#include <nlohmann/json.hpp>

namespace {
using Json = nlohmann::ordered_json;

std::optional<QString> coverOf(const Json &settings, const char *key)
{
    const auto found = settings.find(key);
    if (found == settings.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

} // namespace

// The openers of the resource edit page and the create page, and the demo
// views the create page's covers preview draws (amounts hidden, as the
// preview is shared).
void installThemeShareCreatePages()
{
    themeSharePages().resourceEdit
        = [](QWidget *context, bool share) { return ThemeShareResourceEditPage::show(context, share); };
    ThemeShareCreatePage::DemoViews &demos = ThemeShareCreatePage::demoViews();
    demos.userCenter = [](const Json &settings, double scale) -> QWidget * {
        return new UserCenterDemo(coverOf(settings, "userCover"), scale);
    };
    demos.cash = [](const Json &settings, double scale) -> QWidget * {
        return new CashDemo(coverOf(settings, "cashCover"), cashDemoColorOf(settings), true, scale);
    };
    demos.saving = [](const Json &settings, double scale) -> QWidget * {
        return new SavingDemo(coverOf(settings, "savingCover"), scale);
    };
}
