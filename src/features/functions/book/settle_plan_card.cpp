/*
 * Shows who pays whom in a settlement and turns that view into a picture to share. SettlePlanCard
 * draws one row per payment, taking names and pictures of both members through SettleMembers from
 * the member cache. shareSettlePlanPicture works on a finished card that is on screen: it renders
 * the widget into a PNG in memory, writes that to a file and passes the path to the share sheet.
 * The share button only carries the callback that its page gives it.
 */
#include "features/functions/book/settle_plan_card.h"
#include "widgets/theme_follow.h"

#include "widgets/text_elide.h"

#include "app/zy_context_extensions.h"
#include "common/app_folders.h"
#include "common/clock.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/private_files.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/managers/member_manager.h"
#include "platform/pimo_share_util.h"
#include "widgets/app_icons.h"
#include "widgets/styled_font.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_image.h"

#include <QBuffer>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Serves both as the answer of imageOf for a member without a picture and as the default image
// handed to ZyImage.
constexpr const char *kDefaultSettleAvatar = "assets/images/def_user.png";

QWidget *settleMemberColumn(qint64 mid, const QWidget *)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("SettlePlanMember"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    ZyImageOptions avatar;
    avatar.image = SettleMembers::imageOf(mid);
    avatar.defaultImage = QString::fromLatin1(kDefaultSettleAvatar);
    avatar.width = 40;
    avatar.height = 40;
    auto *image = new ZyImage(avatar);
    image->setFixedSize(40, 40);
    column->addWidget(image, 0, Qt::AlignHCenter);
    auto *name = new QLabel;
    name->setAlignment(Qt::AlignHCenter);
    name->setFont(styledFont(name->font(), 12, QFont::Normal));
    // The box is 80 wide; the label never asks for more.
    name->setText(TextElide::elide(SettleMembers::nameOf(mid), name->font(), 80));
    ThemeFollow::setColor(name, QPalette::WindowText, ZyContextExtensions::color87);
    column->addWidget(name);
    // The same fixed width on both sides keeps the amount and the arrow centred in the row,
    // however long the names are.
    box->setFixedWidth(80);
    return box;
}

} // namespace

namespace SettleMembers {

QString nameOf(qint64 mid)
{
    const std::optional<MemberBean> member = MemberManager::instance().memberOf(mid);
    return member ? member->name : QStringLiteral("？");
}

// Takes the first picture that is set and not empty: image, then sImage, then the default one. An
// empty string counts as no picture, and an unknown member goes straight to the default.
QString imageOf(qint64 mid)
{
    const std::optional<MemberBean> member = MemberManager::instance().memberOf(mid);
    if (member) {
        if (member->image && !member->image->isEmpty())
            return *member->image;
        if (member->sImage && !member->sImage->isEmpty())
            return *member->sImage;
    }
    return QString::fromLatin1(kDefaultSettleAvatar);
}

} // namespace SettleMembers

// The rows are built once, here, and nothing redraws them later, so another plan needs a new card.
// The list is moved into payments_, which is why the body reads the member and not the parameter.
SettlePlanCard::SettlePlanCard(QList<MemberPayment> payments, const QWidget *place, QWidget *parent)
    : QWidget(parent)
    , payments_(std::move(payments))
{
    setObjectName(QStringLiteral("SettlePlanCard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(8);
    // An empty plan ends the constructor here with the note as the only content; its minimum
    // height keeps the card from shrinking to one line of text.
    if (payments_.isEmpty()) {
        auto *none = new QLabel(translate(QStringLiteral("无需结算")));
        none->setObjectName(QStringLiteral("SettlePlanNone"));
        none->setAlignment(Qt::AlignCenter);
        ThemeFollow::setColor(none, QPalette::WindowText, ZyContextExtensions::color54);
        none->setMinimumHeight(200);
        column->addWidget(none);
        return;
    }
    for (const MemberPayment &payment : std::as_const(payments_)) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("SettlePlanRow"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 4, 0, 4);
        line->addWidget(settleMemberColumn(payment.fromMid, place));
        auto *middle = new QVBoxLayout;
        middle->setSpacing(0);
        auto *amount = new QLabel(NumExtension::numCurrencyWithCode(payment.amount));
        amount->setObjectName(QStringLiteral("SettlePlanAmount"));
        amount->setAlignment(Qt::AlignHCenter);
        amount->setFont(styledFont(amount->font(), 15, QFont::Bold));
        ThemeFollow::setColor(amount, QPalette::WindowText, ZyContextExtensions::color87);
        middle->addWidget(amount);
        auto *pay = new QLabel(translate(QStringLiteral("支付")));
        pay->setAlignment(Qt::AlignHCenter);
        pay->setFont(styledFont(pay->font(), 11, QFont::Normal));
        ThemeFollow::setColor(pay, QPalette::WindowText, ZyContextExtensions::color54);
        middle->addWidget(pay);
        auto *arrow = new QLabel;
        arrow->setAlignment(Qt::AlignHCenter);
        arrow->setPixmap(AppIcons::pixmap(AppIcon::arrowForward, 22, ZyContextExtensions::tintColor(place),
                                          devicePixelRatioF()));
        middle->addWidget(arrow);
        line->addLayout(middle, 1);
        line->addWidget(settleMemberColumn(payment.toMid, place));
        column->addWidget(row);
    }
}

// Answers false when no picture came out or its file could not be written, each time after a
// toast. True means that the picture went to the share sheet and the sheet has returned; what the
// user did there is not looked at.
QCoro::Task<bool> shareSettlePlanPicture(QWidget *card, QWidget *origin, QStringList texts, QString subject)
{
    const QPointer<QWidget> watched(card);
    LoadingGuard loading;
    QByteArray bytes;
    // A null, hidden or zero-sized card skips the drawing and leaves bytes empty, so it ends in
    // the same failure branch as a picture that could not be encoded.
    if (watched && watched->isVisible() && !watched->size().isEmpty()) {
        const QScreen *screen = watched->screen();
        const double ratio = screen ? screen->devicePixelRatio() : watched->devicePixelRatioF();
        // The pixmap is sized in device pixels and then told its ratio, so render can go on
        // painting in the card's logical units. A card of 300 by 200 at ratio 2 gives a picture of
        // 600 by 400; without the ratio the card would fill only its top left quarter.
        QPixmap picture(watched->size() * ratio);
        picture.setDevicePixelRatio(ratio);
        // The card's own colour behind it, so the picture reads anywhere.
        picture.fill(ZyContextExtensions::popupBackgroundColor(watched));
        watched->render(&picture);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
    }
    if (bytes.isEmpty()) {
        loading.hide();
        showToast(translate(QStringLiteral("分享失败")));
        co_return false;
    }
    // The current time in milliseconds names the file, so pictures shared at different moments do
    // not replace each other.
    const QString path = QDir(appTemporaryPath())
                             .filePath(QString::number(Clock::now().toMSecsSinceEpoch()) + QStringLiteral(".png"));
    QString error;
    if (!writePrivateFileAtomically(path, bytes, &error)) {
        logInfo(QStringLiteral("settlement plan picture not written: %1").arg(error), QStringLiteral("BookSettle"));
        loading.hide();
        showToast(translate(QStringLiteral("分享失败")));
        co_return false;
    }
    // The guard lives until the coroutine ends, and the share sheet is awaited below, so the
    // loading sign is taken down by hand first.
    loading.hide();
    ShareRequest request;
    request.files.append(path);
    request.texts = texts;
    request.subject = subject;
    // The share sheet gets the origin's rectangle in global coordinates; without an origin the
    // request keeps its default.
    if (origin)
        request.origin = QRect(origin->mapToGlobal(QPoint(0, 0)), origin->size());
    co_await PimoShareUtil::share(request);
    co_return true;
}

QWidget *settleShareButton(std::function<void()> onShare)
{
    auto *share = new ZyIconButton(AppIcon::share, std::move(onShare));
    share->setObjectName(QStringLiteral("SettleShare"));
    share->setToolTip(translate(QStringLiteral("分享")));
    return share;
}
