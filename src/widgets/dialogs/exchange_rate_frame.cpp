/*
 * Builds the card, the buttons and the opening options that give the exchange-rate dialogs one
 * look. The constants tie the pieces together: the card's side margin also enters the dialog's
 * width limit.
 */
#include "widgets/dialogs/exchange_rate_frame.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_icon_button.h"

namespace {

constexpr double kRadius = 20;
constexpr int kSideMargin = 25;
constexpr double kMaxCardWidth = 400;
constexpr int kFrameInset = 15;

} // namespace

DecoratedBox *exchangeRateCard(QWidget *body)
{
    return dialogCard(body, &StandardThemeData::canvas, kRadius, QMargins(kSideMargin, 0, kSideMargin, 0));
}

ZyDialogOptions exchangeRateDialogOptions()
{
    // The limit covers card and margins together: 400 + 2 * 25 = 450 leaves the card its full 400.
    return cardDialogOptions(kMaxCardWidth + 2 * kSideMargin);
}

ZyIconButton *rateRefreshButton(std::function<void()> onPressed)
{
    ZyIconButtonOptions look;
    // The application's tint, not a tint of the place the button sits in.
    look.color = [](const QWidget *) { return ZyContextExtensions::tintColor(nullptr); };
    look.iconSize = 20;
    return new ZyIconButton(AppIcon::refresh, std::move(onPressed), look);
}

ZyConfirmButton *rateConfirmButton(const QString &text)
{
    ZyConfirmButtonOptions options;
    options.margin = QMargins(kFrameInset, 0, kFrameInset, 0);
    options.height = 44;
    options.inDialog = false;
    // The empty action is a placeholder; the dialog installs one through button() once it has a
    // rate.
    return new ZyConfirmButton(text, {}, options);
}
