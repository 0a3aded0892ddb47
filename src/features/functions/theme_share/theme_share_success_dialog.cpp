/*
 * Builds a small dialog of two texts and two buttons on a card that it paints itself, with a round
 * badge overlapping the card's top edge. show() fixes the width from the window, opens the dialog
 * and awaits the bool that the buttons pass to closeZyDialog(). The layout margins and the
 * painting share the same constants, so text and badge stay clear of each other only while both
 * follow them.
 */
#include "features/functions/theme_share/theme_share_success_dialog.h"
#include "widgets/theme_follow.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "features/functions/theme_share/theme_share_parts.h"
#include "widgets/asset_picture.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/styled_font.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

const QString kSuccessPicture = QStringLiteral("assets/images/share.png");

} // namespace

ThemeShareSuccessDialog::ThemeShareSuccessDialog(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("themeShareSuccessDialog"));
    // The strip above the card and the corners outside its rounding are not painted, so they must
    // let the window beneath show.
    setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(this);
    // Under the badge, which reaches 50 into the card.
    column->setContentsMargins(12, kCardTop + 60, 12, 8);
    column->setSpacing(0);
    column->addWidget(PageKit::text(translate(QStringLiteral("分享成功")),
                                    PageKit::TextLook {.size = 20,
                                                       .weight = QFont::Bold,
                                                       .color = ZyContextExtensions::color87,
                                                       .alignment = Qt::AlignCenter,
                                                       .wrap = true},
                                    this));
    column->addSpacing(12);
    column->addWidget(PageKit::text(translate(QStringLiteral("感谢您的分享与支持，我们将尽快进行审核!")),
                                    PageKit::TextLook {.size = 14,
                                                       .weight = QFont::Bold,
                                                       .color = ZyContextExtensions::color54,
                                                       .alignment = Qt::AlignCenter,
                                                       .wrap = true},
                                    this));
    column->addSpacing(12 + 30);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(-4, 0, -4, 0);
    buttons->setSpacing(12);
    close_ = themeShareFilledButton(
        QStringLiteral("关闭"), ZyContextExtensions::color54(this), ZyContextExtensions::buttonBackground(this),
        [this] { closeZyDialog(this, false); }, this);
    myShares_ = themeShareFilledButton(
        QStringLiteral("我的分享"), Qt::white, ZyContextExtensions::tintColor(this),
        [this] { closeZyDialog(this, true); }, this); // Two buttons of one width across the card.
    for (QWidget *button : {static_cast<QWidget *>(close_), static_cast<QWidget *>(myShares_)}) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        buttons->addWidget(button, 1);
    }
    column->addLayout(buttons);
    // The button that leads to the shares is the default one, not the one that merely closes.
    setZyDialogDefaultButton(myShares_);
}

// A window 300 wide gives 270; one 500 wide would give 450 and is held at 350.
double ThemeShareSuccessDialog::widthFor(double windowWidth)
{
    return std::min(kMaxWidth, windowWidth * kWidthShare);
}

QCoro::Task<std::optional<bool>> ThemeShareSuccessDialog::show(QWidget *context)
{
    if (!context)
        context = zyRootContext();
    auto *view = new ThemeShareSuccessDialog;
    ZyDialogOptions options;
    options.showHeader = false;
    options.barrierDismissible = false;
    options.backgroundColor = QColor(Qt::transparent);
    QWidget *window = context ? context->window() : nullptr;
    // Without a window the value passed is the width whose share is exactly kMaxWidth, so the
    // dialog comes out 350 wide.
    const double width = widthFor(window ? window->width() : kMaxWidth / kWidthShare);
    // Equal minimum and maximum fix the width, while the height is free to follow the wrapped
    // text.
    options.constraints = SizeLimits {width, width, 0, std::numeric_limits<double>::infinity()};
    const std::optional<QVariant> result = co_await showZyDialog(context, view, options);
    if (!result || !result->canConvert<bool>())
        co_return std::nullopt;
    co_return result->toBool();
}

void ThemeShareSuccessDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor canvas = ZyCard::themeAt(this).canvas;
    QPainterPath card;
    card.addRoundedRect(QRectF(0, kCardTop, width(), height() - kCardTop), kCardRadius, kCardRadius);
    painter.fillPath(card, canvas);
    // The badge covers 0 to 80 from the top and the card starts at 30. The first text starts at
    // 90, which leaves 10 below the badge.
    const QRectF badge((width() - kBadgeSize) / 2.0, 0, kBadgeSize, kBadgeSize);
    painter.setPen(Qt::NoPen);
    // The badge takes the card's colour, so the two shapes read as one outline.
    painter.setBrush(canvas);
    painter.drawEllipse(badge);
    // Centres the picture in the badge: (80 - 64) / 2 = 8 on each side.
    const double inset = (kBadgeSize - kPictureSize) / 2.0;
    AssetPicture::paintTinted(painter, badge.adjusted(inset, inset, -inset, -inset), kSuccessPicture,
                              ZyContextExtensions::tintColor(this));
}
