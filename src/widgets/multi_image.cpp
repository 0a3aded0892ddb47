/*
 * Turns a bill's split into a strip of overlapping round avatars with an optional label, and
 * paints it. membersOptions() settles the images and the text beforehand. The widget then derives
 * each size and position from these options, so sizeHint(), avatarRect(), textRect() and
 * paintEvent() rest on the same width calculations.
 */
#include "widgets/multi_image.h"

#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "core/db/beans/bill_members.h"
#include "core/managers/member_manager.h"
#include "widgets/image_loader.h"
#include "widgets/styled_font.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

const QString kDefaultAvatar = QStringLiteral("assets/images/def_user.png");

std::optional<MemberBean> cachedMember(qint64 mid)
{
    return MemberManager::instance().memberOf(mid);
}

} // namespace

MultiImage::MultiImage(Options options, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Taps go through to the row or header that holds the strip.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Web avatars arrive later; the strip is small, so any arrival repaints it.
    connect(&ImageLoader::instance(), &ImageLoader::imageReady, this, [this] { update(); });
}

// Resolves names and avatars at the time of the call, so later changes to a member need a new
// strip. An empty split gives neither images nor text.
MultiImage::Options MultiImage::membersOptions(const BillMembers &split, double size,
                                               const MultiImageMembersOptions &options)
{
    Options strip;
    strip.size = size;
    strip.avatar = options.avatar;
    strip.textEnable = options.textEnable;
    strip.textStyle = options.textStyle;
    const QList<BillMember> &members = split.members;
    if (members.isEmpty())
        return strip;

    // A lone entry with a mid below 1 means that no member was chosen: it gets a label but no
    // avatar.
    const bool onlyNoMember = members.size() == 1 && members.first().mid < 1;
    if (!onlyNoMember) {
        // A negative maxLen counts as 0, and a short list limits the number further.
        const int shown = std::min<int>(std::max(options.maxLen, 0), int(members.size()));
        for (int index = 0; index < shown; ++index) {
            const MemberBean member = members[index].info(cachedMember);
            ZyImageOptions image;
            image.image = member.avator();
            image.defaultImage = kDefaultAvatar;
            strip.images.append(image);
        }
    }
    // The order matters: too many members for the strip show their total number, so 12 members
    // with a maxLen of 5 give "等12人". A name appears only for a single member, and two or more
    // that fit get no text.
    if (members.size() > options.maxLen)
        strip.text = translateArgs(QStringLiteral("等%s人"), {QString::number(members.size())});
    else if (onlyNoMember)
        strip.text = translate(QStringLiteral("不指定"));
    else if (members.size() == 1)
        strip.text = members.first().info(cachedMember).name;
    return strip;
}

MultiImage *MultiImage::members(const BillMembers &split, double size, const MultiImageMembersOptions &options,
                                QWidget *parent)
{
    return new MultiImage(membersOptions(split, size, options), parent);
}

QFont MultiImage::textFont() const
{
    return options_.textStyle ? options_.textStyle->font : styledFont(font(), 14);
}

QColor MultiImage::textColor() const
{
    return options_.textStyle ? options_.textStyle->color : ZyContextExtensions::color87(this);
}

double MultiImage::textWidth() const
{
    // Rounded up so that the last glyph is not cut off.
    return showsText() ? std::ceil(QFontMetricsF(textFont()).horizontalAdvance(options_.text)) : 0;
}

double MultiImage::stripWidth() const
{
    if (!showsStrip())
        return 0;
    // The first avatar takes its full size and each further one half of it: three avatars of 28
    // give 2 * 14 + 28 = 56.
    return (options_.images.size() - 1) * options_.size / 2 + options_.size;
}

// Places avatars from the right end leftwards, in steps of 3/7 of their size. With three of 28 the
// right edges lie at 56, 44 and 32.
QRectF MultiImage::avatarRect(int index) const
{
    const double height = sizeHint().height();
    const double right = stripWidth() - index * options_.size * 3 / 7;
    return QRectF(right - options_.size, (height - options_.size) / 2, options_.size, options_.size);
}

QRectF MultiImage::textRect() const
{
    if (!showsText())
        return QRectF();
    // Without avatars the text starts at the left edge, and the gap is added only after a visible
    // strip.
    const double left = options_.avatar ? stripWidth() + (showsStrip() ? kTextGap : 0) : 0;
    return QRectF(left, 0, textWidth(), sizeHint().height());
}

// The widget's fixed size policy makes this its actual size in a layout. With nothing to show it
// shrinks to zero and takes no room.
QSize MultiImage::sizeHint() const
{
    const double textHeight = showsText() ? std::ceil(QFontMetricsF(textFont()).height()) : 0;
    if (!options_.avatar)
        return QSize(int(textWidth()), int(textHeight));
    if (!showsStrip() && !showsText())
        return QSize(0, 0);
    double width = stripWidth();
    if (options_.textEnable && showsText())
        width += (showsStrip() ? kTextGap : 0) + textWidth();
    const double height = std::max(showsStrip() ? options_.size : 0.0, textHeight);
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

void MultiImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    if (showsStrip()) {
        // Later avatars are painted over earlier ones, so the leftmost lies on top. The white disc
        // under each shows as a ring of kFrameInset that sets it off from its neighbour.
        for (int index = 0; index < options_.images.size(); ++index) {
            const QRectF frame = avatarRect(index);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::white);
            painter.drawEllipse(frame);
            ZyImageOptions image = options_.images[index];
            ZyImage::paint(painter, frame.adjusted(kFrameInset, kFrameInset, -kFrameInset, -kFrameInset), image);
        }
    }
    if (showsText()) {
        painter.setFont(textFont());
        painter.setPen(textColor());
        painter.drawText(textRect(), Qt::AlignLeft | Qt::AlignVCenter, options_.text);
    }
}
