/*
 * Puts a title bar with author and like button above a body for applying the set's types, and
 * opens the whole as a dialog. The page owns both the apply controller and the bean; the body is
 * given a pointer to the first, the like link a pointer to the second. onLike() leaves all work to
 * that link.
 */
#include "features/functions/theme_share/theme_share_bill_type_detail_page.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "features/functions/theme_share/theme_share_apply_bill_type_page.h"
#include "features/functions/theme_share/theme_share_apply_controller.h"
#include "features/functions/theme_share/theme_share_like.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/like_button.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_image.h"

#include <QBoxLayout>
#include <QLabel>

// apply_ is built from `theme` before theme_ moves it away. Members are initialised in the order
// of their declaration, so apply_ has to stay declared ahead of theme_.
ThemeShareBillTypeDetailPage::ThemeShareBillTypeDetailPage(ThemeShareBean theme, QWidget *parent)
    : QWidget(parent)
    , apply_(std::make_unique<ThemeShareApplyController>(DataCenter::instance().currentBookId().get(), theme))
    , theme_(std::move(theme))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *bar = new QWidget(this);
    bar->setFixedHeight(52);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 0, 12, 0);
    row->setSpacing(0);
    auto *back = new ZyBackButton([this] { closeZyDialog(this); }, std::nullopt, bar);
    back->setFocusPolicy(Qt::StrongFocus);
    row->addWidget(back);
    if (theme_.user) {
        ZyImageOptions avatar;
        avatar.image = theme_.user->avatar;
        avatar.width = kAvatarSize;
        avatar.height = kAvatarSize;
        avatar.defaultImage = QStringLiteral("assets/images/def_user.png");
        avatar_ = new ZyImage(avatar, bar);
        avatar_->setFixedSize(kAvatarSize, kAvatarSize);
        row->addWidget(avatar_);
        row->addSpacing(8);
        name_ = new QLabel(bar);
        name_->setTextFormat(Qt::PlainText);
        name_->setText(theme_.user->name);
        name_->setMinimumWidth(0);
        // With the width hint ignored and a stretch of 1, a long name gives way instead of
        // widening the bar.
        name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        PageKit::style(name_, PageKit::TextLook {.size = 16, .weight = -1});
        row->addWidget(name_, 1);
    } else {
        // Takes the name's place, so that the heart stays at the right edge.
        row->addStretch(1);
    }
    row->addSpacing(4);
    like_ = new LikeButton(bar);
    like_->setIconSize(kHeartSize);
    like_->setFocusPolicy(Qt::StrongFocus);
    row->addWidget(like_);
    layout->addWidget(bar);
    likeLink_ = new ThemeShareLikeLink(like_, &theme_, this);

    body_ = new ThemeShareApplyBillTypePage(apply_.get(), this);
    layout->addWidget(body_, 1);
}

// Defined here because unique_ptr needs the complete ThemeShareApplyController to delete it, and
// the header only forward-declares that class.
ThemeShareBillTypeDetailPage::~ThemeShareBillTypeDetailPage() = default;

QCoro::Task<> ThemeShareBillTypeDetailPage::onLike()
{
    co_await likeLink_->toggle();
}

QCoro::Task<> ThemeShareBillTypeDetailPage::show(QWidget *context, ThemeShareBean theme)
{
    if (!context)
        context = zyRootContext();
    ZyDialogOptions options;
    options.showHeader = false;
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    co_await showZyDialog(context, new ThemeShareBillTypeDetailPage(std::move(theme)), options);
}
