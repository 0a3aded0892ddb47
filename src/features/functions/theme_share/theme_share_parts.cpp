/*
 * Supplies the buttons, scroll columns, title bar and dialog call that the theme pages are built
 * from. The tint button is the filled button with both colours worked out from `place`, and the
 * grid scroll is the column scroll with a grid host put in as its first widget. The widgets made
 * here get no parent, so the caller has to place them in a layout or parent them.
 */
#include "features/functions/theme_share/theme_share_parts.h"

#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/page_kit/page_body.h"
#include "widgets/staggered_grid_layout.h"
#include "widgets/styled_font.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_icon_button.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr int kFloatingButtonInset = 16;
constexpr int kGridSpacing = 8;
} // namespace

ZyCupertinoButton *themeShareFilledButton(const QString &key, const QColor &text, const QColor &fill,
                                          std::function<void()> onPressed, QWidget *place)
{
    auto *label = new QLabel(translate(key));
    label->setAlignment(Qt::AlignCenter);
    // `place` lends its font and does not become the button's parent.
    label->setFont(styledFont(place->font(), 15, QFont::DemiBold));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, text);
    label->setPalette(palette);
    ZyCupertinoButtonOptions options;
    options.color = fill;
    options.padding = QMargins(16, 12, 16, 12);
    auto *button = new ZyCupertinoButton(label, std::move(onPressed), options);
    // The visible words sit in a child label, so the button itself has to be given them as its
    // accessible name.
    button->setAccessibleName(label->text());
    return button;
}

ZyCupertinoButton *themeShareTintButton(const QString &key, std::function<void()> onPressed, QWidget *place)
{
    return themeShareFilledButton(key, ZyContextExtensions::blackOrWhiteOnTintColor(place),
                                  ZyContextExtensions::tintColor(place), std::move(onPressed), place);
}

void placeFloatingButton(QWidget *button, const QWidget *owner)
{
    const QSize size = button->sizeHint();
    // For an owner of 400 by 600 and a hint of 120 by 44 the button lands at 264, 540. The place
    // is worked out once, so it has to be called again after the owner is resized.
    button->setGeometry(owner->width() - size.width() - kFloatingButtonInset,
                        owner->height() - size.height() - kFloatingButtonInset, size.width(), size.height());
    button->raise();
}

ThemeShareGridScroll themeShareColumnScroll()
{
    ThemeShareGridScroll parts;
    parts.scroll = PageKit::scrollingColumn(parts.column, {kGridSpacing, kGridSpacing, kGridSpacing, kGridSpacing},
                                            kGridSpacing);
    return parts;
}

ThemeShareGridScroll themeShareGridScroll(int columns)
{
    // Up to here `gridHost` and `grid` are null, as they stay for callers of
    // themeShareColumnScroll.
    ThemeShareGridScroll parts = themeShareColumnScroll();
    parts.gridHost = new QWidget;
    parts.grid = new StaggeredGridLayout(columns, parts.gridHost);
    parts.grid->setContentsMargins(0, 0, 0, 0);
    parts.grid->setCrossAxisSpacing(kGridSpacing);
    parts.grid->setMainAxisSpacing(kGridSpacing);
    parts.column->addWidget(parts.gridHost);
    return parts;
}

QCoro::Task<std::optional<bool>> showThemeShareStep(QWidget *context, QWidget *page)
{
    ZyDialogOptions options;
    options.showHeader = false;
    const std::optional<QVariant> result = co_await showZyDialog(context, page, options);
    // A dialog closed without a result stays distinct from one that answered false.
    if (!result)
        co_return std::nullopt;
    co_return result->toBool();
}

QWidget *themeSharePageBar(const QString &titleKey)
{
    CustomCupertinoPageBarOptions bar;
    bar.title = translate(titleKey);
    auto *back = new ZyBackButton;
    back->setAccessibleName(translate(QStringLiteral("返回")));
    bar.leading = back;
    return new CustomCupertinoPageBar(bar);
}
