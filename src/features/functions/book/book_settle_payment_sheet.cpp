/*
 * Shows the payment plan of one saved settlement bill under a title and a share button. The
 * constructor does all the building: it takes the member rows out of its own copy of the bill and
 * shows either a note or a scrolled plan card. show() wraps the sheet in a dialog without a
 * header, and onShare() hands the plan card over to be shared as a picture.
 */
#include "features/functions/book/book_settle_payment_sheet.h"
#include "widgets/page_kit/page_body.h"
#include "widgets/theme_follow.h"

#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "features/functions/book/book_settle_controller.h"
#include "features/functions/book/settle_plan_card.h"
#include "widgets/app_icons.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/styled_font.h"
#include "widgets/zy_card.h"
#include "widgets/zy_icon_button.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

BookSettlePaymentSheet::BookSettlePaymentSheet(BillBean settlement, QWidget *parent)
    : QWidget(parent)
    , settlement_(std::move(settlement))
{
    setObjectName(QStringLiteral("BookSettlePaymentSheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 12);
    column->setSpacing(8);
    auto *bar = new QHBoxLayout;
    auto *title = new QLabel(translate(QStringLiteral("结算方案")));
    title->setFont(styledFont(title->font(), 16, QFont::DemiBold));
    bar->addWidget(title);
    bar->addStretch(1);
    const QPointer<BookSettlePaymentSheet> self(this);
    share_ = settleShareButton([self] {
        if (self)
            self->onShare();
    });
    bar->addWidget(share_);
    column->addLayout(bar);

    // A bill without members and one without stored rows both end as nullopt, so the test below
    // treats them like an empty list.
    const std::optional<QList<MemberSettle>> rows
        = settlement_.members ? settlement_.members->settles : std::nullopt;
    if (!rows || rows->isEmpty()) {
        auto *note = new QLabel(translate(QStringLiteral("没有结算信息")));
        note->setObjectName(QStringLiteral("SettleSheetEmpty"));
        note->setAlignment(Qt::AlignCenter);
        note->setMinimumHeight(240);
        ThemeFollow::setColor(note, QPalette::WindowText, ZyContextExtensions::color54);
        empty_ = note;
        column->addWidget(new ZyCard(note));
        // On this path plan_ stays null and empty_ is set; on the other it is the reverse.
        return;
    }
    auto *inner = new QWidget;
    auto *body = new QVBoxLayout(inner);
    body->setContentsMargins(0, 0, 0, 0);
    plan_ = new SettlePlanCard(BookSettle::planOf(*rows), this);
    body->addWidget(new ZyCard(plan_));
    auto *tip = new QLabel(translate(QStringLiteral("结算方案只是提供支付路径，仅供参考")));
    tip->setFont(styledFont(tip->font(), 11, QFont::Normal));
    tip->setAlignment(Qt::AlignRight);
    ThemeFollow::setColor(tip, QPalette::WindowText, ZyContextExtensions::color54);
    body->addWidget(tip);
    body->addStretch(1);
    auto *scroll = PageKit::plainScroll(inner);
    // Stretch 1 gives the plan the remaining height, so a long one scrolls while the title and
    // share button stay in view.
    column->addWidget(scroll, 1);
}

QCoro::Task<> BookSettlePaymentSheet::onShare()
{
    co_await shareSettlePlanPicture(plan_.data(), this, {}, QString());
}

void BookSettlePaymentSheet::show(QWidget *context, const BillBean &settlement)
{
    auto *sheet = new BookSettlePaymentSheet(settlement);
    ZyDialogOptions options;
    options.showHeader = false;
    options.barrierColor = ZyContextExtensions::isAppDark() ? QColor(255, 255, 255, 61) : QColor(0, 0, 0, 66);
    const QScreen *screen = QGuiApplication::primaryScreen();
    // 85 % of the primary screen's usable height: 1000 gives 850. Without a screen the limit is
    // 700.
    const double height = screen ? screen->availableGeometry().height() * 0.85 : 700;
    options.constraints = SizeLimits {0, 400, 0, height};
    // The task runs on after its handle is dropped, so the caller is not held until the sheet
    // closes.
    QCoro::Task<std::optional<QVariant>> opening = showZyDialog(context, sheet, options);
    Q_UNUSED(opening);
}
