/*
 * Draws a card for one shared theme: a picture or a grid of category icons, a kind line, a title,
 * an optional reason, a date, like and delete buttons, and a status stamp over the corner. The
 * card holds the options and turns them into texts; its inner body measures and paints them. One
 * function computes the geometry for a width, and the height query, the resize and the paint all
 * go through it, so they agree while fonts and options stay the same. Texts are painted by hand,
 * while the actions and the stamp are child widgets placed on resize.
 */
#include "widgets/theme_share_user_share_card.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "common/date_time_utils.h"
#include "common/file_logger.h"
#include "common/image_source.h"
#include "common/translation_service.h"
#include "widgets/app_icons.h"
#include "widgets/asset_picture.h"
#include "widgets/emoji_painter.h"
#include "widgets/image_loader.h"
#include "widgets/material_colors.h"
#include "widgets/styled_font.h"
#include "widgets/text_lines.h"
#include "widgets/zy_card.h"
#include "widgets/zy_gesture_detector.h"
#include "widgets/zy_text_button.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTextGap = 8;
constexpr int kTitleBlock = 40;
constexpr int kReasonGap = 4;
constexpr int kIconSize = 14;
constexpr int kLikeGap = 4;
constexpr int kActionTop = 8;
constexpr int kDeleteInset = 8;
constexpr int kTitleLines = 2;
constexpr int kStampGap = 4;
constexpr int kReasonLines = 2;

const QString kEmptyCover = QStringLiteral("assets/images/empty.png");
const QString kBrokenCover = QStringLiteral("assets/images/picture_break.png");

ThemeShareUserShareCard::BillTypeIconPainter &iconPainter()
{
    static ThemeShareUserShareCard::BillTypeIconPainter painter;
    return painter;
}

// The heart and the count, in the colour of the like state.
class LikesView : public QWidget
{
public:
    LikesView(bool liked, qint64 count)
        : liked_(liked)
        , count_(QString::number(count))
    {
        // Presses pass through to the gesture detector that wraps this view.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    QSize sizeHint() const override
    {
        const QFont font = countFont();
        // A count 20.3 wide gives ceil(14 + 4 + 20.3) + 1 = 40; the rounding and the extra pixel
        // keep the last digit from being clipped. The height is the taller of icon and text plus
        // the 8 above.
        return {int(std::ceil(kIconSize + kLikeGap + QFontMetricsF(font).horizontalAdvance(count_))) + 1,
                int(std::max<double>(kIconSize, lineHeight(font))) + kActionTop};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF line(0, kActionTop, width(), height() - kActionTop);
        const QColor plain = ZyContextExtensions::color87(this);
        AppIcons::paint(painter, QRectF(0, line.center().y() - kIconSize / 2.0, kIconSize, kIconSize),
                        liked_ ? AppIcon::favorite : AppIcon::favoriteBorder, liked_ ? AppTheme::googleRed() : plain,
                        kIconSize);
        painter.setFont(countFont());
        painter.setPen(plain);
        painter.drawText(line.adjusted(kIconSize + kLikeGap, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, count_);
    }

private:
    QFont countFont() const { return styledFont(font(), 12); }

    bool liked_;
    QString count_;
};

// The delete glyph with room on the left, above and on the right.
class DeleteGlyph : public QWidget
{
public:
    DeleteGlyph() { setAttribute(Qt::WA_TransparentForMouseEvents); }

    // 30 wide and 22 high: there is no room below, which lets the glyph stand on the bottom row's
    // lower edge.
    QSize sizeHint() const override { return {kDeleteInset + kIconSize + kDeleteInset, kDeleteInset + kIconSize}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        AppIcons::paint(painter, QRectF(kDeleteInset, kDeleteInset, kIconSize, kIconSize), AppIcon::deleteOutline,
                        ZyContextExtensions::color87(this), kIconSize);
    }
};

// The review stamp over the card's corner.
class StampView : public QWidget
{
public:
    // Takes its parent directly, since no layout holds it; the body moves it into the corner on
    // resize.
    StampView(qint64 status, QWidget *parent)
        : QWidget(parent)
        , status_(status)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(ThemeShareUserShareCard::kStampSize, ThemeShareUserShareCard::kStampSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paintTintedPicture(painter, QRectF(rect()), ThemeShareUserShareCard::stampAsset(status_),
                           ThemeShareUserShareCard::stampColor(status_));
    }

private:
    qint64 status_;
};

} // namespace

// Everything inside the card: the cover, the texts and the two actions.
class ThemeShareUserShareCard::Body : public QWidget
{
public:
    Body(ThemeShareUserShareCard *owner, const Options &options)
        : likes_(new ZyGestureDetector(new LikesView(options.bean.isLiked, options.bean.likeCount), options.onLike,
                                       HitTestBehavior::opaque, this))
        , delete_(new ZyGestureDetector(new DeleteGlyph, options.onDelete, HitTestBehavior::opaque, this))
        , owner_(owner)
        , stamp_(new StampView(options.bean.status, this))
        , coverAddress_(coverAddress(options.bean))
        , coverTypes_(coverTypes(options.bean))
        , onlyBillTypes_(options.bean.onlyBillTypes)
    {
        if (!coverAddress_.isEmpty() && !onlyBillTypes_) {
            coverSource_ = AppNetworkImageProvider::source(coverAddress_, kCoverRetries);
            const QString key = ImageLoader::keyOf(coverSource_);
            // The signal reaches every connected body, so the key filters out pictures meant for
            // others. With the body as context, the connection ends when it is destroyed.
            connect(&ImageLoader::instance(), &ImageLoader::imageReady, this, [this, key](const QString &ready) {
                if (ready == key)
                    update();
            });
        }
    }

    ZyGestureDetector *likes_;
    ZyGestureDetector *delete_;

    // One pass of measuring for a given width, in body coordinates. An empty reasonBox means no
    // reason is shown, and height is what the body needs in total.
    struct Parts
    {
        QRectF cover;
        QRectF kind;
        QStringList titleLines;
        QRectF title;
        QStringList reasonLines;
        QRectF reasonBox;
        QRectF date;
        QRect likes;
        QRect remove;
        int height = 0;
    };

    // Works from the top down: kind, title, reason, then a bottom row hung from its lower edge. It
    // changes nothing in the widget, so it can be asked about widths the body does not have.
    Parts partsFor(int width) const
    {
        Parts parts;
        parts.cover = QRectF(kPadding, kPadding, kCoverSize, kCoverSize);
        const double left = kPadding + kCoverSize + kPadding;
        const double columnWidth = std::max(0.0, width - left - kPadding);
        // The title and the reason keep clear of the stamp in the corner, so
        // that it never hides what they say.
        const double besideStamp = std::max(columnWidth / 2, columnWidth - kStampSize - kStampGap);
        double top = kPadding;
        parts.kind = QRectF(left, top, columnWidth, lineHeight(kindFont()));
        top = parts.kind.bottom();

        const double blockTop = top;
        top += kTextGap;
        parts.titleLines = brokenLines(owner_->titleText(), titleFont(), besideStamp, kTitleLines);
        // A width of 0 gives no lines at all; one line's height is still kept so that what follows
        // does not move up.
        parts.title = QRectF(left, top, besideStamp,
                             double(std::max<qsizetype>(1, parts.titleLines.size())) * lineHeight(titleFont()));
        top = parts.title.bottom();
        if (showsReason(owner_->options().bean)) {
            // The 8 is 4 of padding on each side, the same offset the painting uses; the 4 added
            // to the height below is 2 above and 2 under the lines.
            const double textWidth = std::max(0.0, besideStamp - 8);
            parts.reasonLines = brokenLines(owner_->reasonText(), reasonFont(), textWidth, kReasonLines);
            double widest = 0;
            for (const QString &line : parts.reasonLines)
                widest = std::max(widest, QFontMetricsF(reasonFont()).horizontalAdvance(line));
            const double height = double(parts.reasonLines.size()) * lineHeight(reasonFont()) + 4;
            // The box shrinks to its widest line: one of 50.2 gives 51 + 8 = 59, but never more
            // than the room beside the stamp.
            parts.reasonBox = QRectF(left, top + kReasonGap, std::min(besideStamp, std::ceil(widest) + 8), height);
            top = parts.reasonBox.bottom();
        }
        // A single title line of 17 ends 8 + 17 = 25 below the kind line and is pushed to 40, so
        // short titles keep the same bottom row; two lines end at 42 and push the row down.
        top = std::max(top, blockTop + kTitleBlock);

        // The bottom row sits on its lowest edge.
        const QSize likes = likes_->sizeHint();
        const QSize remove = delete_->sizeHint();
        const double dateHeight = lineHeight(dateFont());
        // The tallest of the three sets the row; the shorter ones share its bottom edge rather
        // than its centre.
        const double row = std::max({dateHeight, double(likes.height()), double(remove.height())});
        const double bottom = top + row;
        const double right = left + columnWidth;
        parts.remove
            = QRect(int(right - remove.width()), int(bottom - remove.height()), remove.width(), remove.height());
        parts.likes
            = QRect(parts.remove.left() - likes.width(), int(bottom - likes.height()), likes.width(), likes.height());
        // Stops 4 short of the likes; where a wide count leaves no room, the date gets a width of
        // 0 rather than a negative one.
        parts.date = QRectF(left, bottom - dateHeight, std::max(0.0, parts.likes.left() - left - 4), dateHeight);
        parts.height = int(std::ceil(std::max(bottom, parts.cover.bottom()) + kPadding));
        return parts;
    }

    // Lets a layout ask for the height at its actual width, since titles and reasons wrap.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return partsFor(width).height; }
    QSize sizeHint() const override { return {360, heightForWidth(360)}; }
    // The minimum height is measured at a width of 220, where the texts may break into more lines
    // than at 360.
    QSize minimumSizeHint() const override { return {kCoverSize + 3 * kPadding + 120, heightForWidth(220)}; }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        const Parts parts = partsFor(width());
        likes_->setGeometry(parts.likes);
        delete_->setGeometry(parts.remove);
        stamp_->move(width() - kPadding - kStampSize, kPadding);
        stamp_->raise();
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        const Parts parts = partsFor(width());
        paintCover(painter, parts.cover);

        const QColor primary = ZyContextExtensions::color87(this);
        const QColor secondary = ZyContextExtensions::color54(this);
        painter.setFont(kindFont());
        painter.setPen(primary);
        painter.drawText(parts.kind, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, owner_->kindText());

        // titleText() has already swapped in a placeholder sentence for a missing title, so the
        // bean is asked again to paint that sentence in the weaker colour.
        const bool untitled = owner_->options().bean.title.value_or(QString()).isEmpty();
        painter.setFont(titleFont());
        painter.setPen(untitled ? secondary : primary);
        double top = parts.title.top();
        for (const QString &line : parts.titleLines) {
            painter.drawText(QRectF(parts.title.left(), top, parts.title.width(), lineHeight(titleFont())),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
            top += lineHeight(titleFont());
        }

        // Without a reason the box is a default QRectF, which counts as empty.
        if (!parts.reasonBox.isEmpty()) {
            const QColor red = AppTheme::googleRed();
            painter.setPen(Qt::NoPen);
            painter.setBrush(ColorExt::withSafeOpacity(red, 0.1));
            painter.drawRoundedRect(parts.reasonBox, 4, 4);
            painter.setFont(reasonFont());
            painter.setPen(red);
            double lineTop = parts.reasonBox.top() + 2;
            for (const QString &line : parts.reasonLines) {
                painter.drawText(
                    QRectF(parts.reasonBox.left() + 4, lineTop, parts.reasonBox.width() - 8, lineHeight(reasonFont())),
                    Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
                lineTop += lineHeight(reasonFont());
            }
        }

        const QString date = owner_->dateText();
        if (!date.isEmpty()) {
            painter.setFont(dateFont());
            painter.setPen(secondary);
            painter.drawText(parts.date, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             QFontMetricsF(dateFont()).elidedText(date, Qt::ElideRight, parts.date.width()));
        }
    }

private:
    void paintCover(QPainter &painter, const QRectF &box) const
    {
        if (onlyBillTypes_) {
            const QRectF grid = box.adjusted(kGridInset, kGridInset, -kGridInset, -kGridInset);
            // Gaps lie only between cells, one fewer than columns: 3 columns with gaps of 4 in a
            // grid 68 wide would give (68 - 8) / 3 = 20.
            const double cell = (grid.width() - (kGridColumns - 1) * kGridSpacing) / kGridColumns;
            for (int i = 0; i < coverTypes_.size(); ++i) {
                const int row = i / kGridColumns;
                const int column = i % kGridColumns;
                const QRectF at(grid.left() + column * (cell + kGridSpacing), grid.top() + row * (cell + kGridSpacing),
                                cell, cell);
                paintBillTypeIcon(painter, at, coverTypes_[i], this);
            }
            return;
        }
        // The rounded clip must not outlive the cover, or the texts painted after it would be cut
        // away.
        painter.save();
        QPainterPath clip;
        clip.addRoundedRect(box, kCoverRadius, kCoverRadius);
        painter.setClipPath(clip, Qt::IntersectClip);
        if (coverAddress_.isEmpty()) {
            AssetPicture::paint(painter, box, kEmptyCover, ImageFit::cover);
        } else if (!ImageLoader::instance().paint(painter, box, coverSource_, ImageFit::cover)) {
            // Loading shows a quiet box, a picture that cannot be had the
            // broken-picture mark.
            painter.fillRect(box, ZyContextExtensions::color12(this));
            if (ImageLoader::instance().state(coverSource_) == ImageLoadState::failed)
                AssetPicture::paint(painter, box.adjusted(16, 16, -16, -16), kBrokenCover, ImageFit::contain);
        }
        painter.restore();
    }

    // These fonts are derived from the widget's own at every call, so measuring and painting use
    // the same ones and a new widget font is picked up by the next call.
    QFont kindFont() const { return styledFont(font(), 15); }
    QFont titleFont() const { return styledFont(font(), 14); }
    QFont reasonFont() const { return styledFont(font(), 12); }
    QFont dateFont() const { return styledFont(font(), 12); }

    ThemeShareUserShareCard *owner_;
    StampView *stamp_;
    QString coverAddress_;
    ImageSource coverSource_;
    QList<BillTypeBean> coverTypes_;
    bool onlyBillTypes_;
};

ThemeShareUserShareCard::ThemeShareUserShareCard(Options options, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
{
    // The body gets the member, not the parameter, which has been moved from. It also calls back
    // into this card for its texts, so options_ has to be set by then.
    body_ = new Body(this, options_);
    auto *card = new ZyCard(body_);
    card_ = new ZyGestureDetector(card, options_.onTap, HitTestBehavior::opaque);
    card_->setFocusRingRadius(ZyCard::kDefaultRadius);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(card_);
}

ThemeShareUserShareCard::~ThemeShareUserShareCard() = default;

ZyGestureDetector *ThemeShareUserShareCard::likes() const
{
    return body_->likes_;
}

ZyGestureDetector *ThemeShareUserShareCard::deleteButton() const
{
    return body_->delete_;
}

QString ThemeShareUserShareCard::stampAsset(qint64 status)
{
    switch (status) {
    case ThemeShareBean::kUnderReview:
        return QStringLiteral("assets/images/ts_approval.png");
    case ThemeShareBean::kPublished:
        return QStringLiteral("assets/images/ts_publish.png");
    case ThemeShareBean::kRefused:
        return QStringLiteral("assets/images/ts_refuse.png");
    // Taken-off shares and any status not listed above both get this stamp.
    default:
        return QStringLiteral("assets/images/ts_offshelf.png");
    }
}

QColor ThemeShareUserShareCard::stampColor(qint64 status)
{
    switch (status) {
    case ThemeShareBean::kUnderReview:
        return MaterialColors::orange();
    case ThemeShareBean::kPublished:
        return AppTheme::googleGreen();
    case ThemeShareBean::kRefused:
        return AppTheme::googleRed();
    default:
        return MaterialColors::grey();
    }
}

// Asked by the layout and by reasonText(), so box and text appear together. A missing and an empty
// reason count the same.
bool ThemeShareUserShareCard::showsReason(const ThemeShareBean &bean)
{
    return (bean.status == ThemeShareBean::kRefused || bean.status == ThemeShareBean::kTakenOff)
        && !bean.reason.value_or(QString()).isEmpty();
}

QString ThemeShareUserShareCard::coverAddress(const ThemeShareBean &bean)
{
    // A main image that is missing or empty falls through to the first preview; an empty result
    // makes the cover show the empty-cover asset.
    if (const QString main = bean.mainImage.value_or(QString()); !main.isEmpty())
        return main;
    if (bean.previewImages && !bean.previewImages->isEmpty())
        return bean.previewImages->first();
    return {};
}

QList<BillTypeBean> ThemeShareUserShareCard::coverTypes(const ThemeShareBean &bean)
{
    QList<BillTypeBean> types;
    for (const ThemeShareBillType &type : bean.billTypes.value_or(QList<ThemeShareBillType>())) {
        // The list is capped here, so the grid painting can loop over it without a limit of its
        // own.
        if (types.size() == kGridTypes)
            break;
        types.append(type.toBillType());
    }
    return types;
}

QString ThemeShareUserShareCard::kindText() const
{
    return options_.bean.onlyBillTypes ? translate(QStringLiteral("分类分享")) : translate(QStringLiteral("主题分享"));
}

QString ThemeShareUserShareCard::titleText() const
{
    const QString title = options_.bean.title.value_or(QString());
    return title.isEmpty() ? translate(QStringLiteral("这家伙很懒，什么都没有留下～")) : title;
}

QString ThemeShareUserShareCard::reasonText() const
{
    if (!showsReason(options_.bean))
        return {};
    // showsReason() has established that the reason is present, so it can be dereferenced; without
    // that check an absent one would be undefined behaviour.
    return translateArgs(QStringLiteral("未通过原因：%s"), {*options_.bean.reason});
}

QString ThemeShareUserShareCard::dateText() const
{
    if (!options_.bean.updatedAt)
        return {};
    // Local time first, then the date: an update at 23:30 UTC is shown as the next day in UTC+8.
    return formatDateSkeleton(options_.bean.updatedAt->toLocalTime().date(), QStringLiteral("yMMMd"),
                              currentDateTextContext().languageCode);
}

// One painter serves all cards. It replaces the earlier one from the next paint on, and an empty
// one brings back the letters.
void ThemeShareUserShareCard::setBillTypeIconPainter(BillTypeIconPainter painter)
{
    iconPainter() = std::move(painter);
}

void ThemeShareUserShareCard::paintBillTypeIcon(QPainter &painter, const QRectF &box, const BillTypeBean &type,
                                                const QWidget *place)
{
    if (const BillTypeIconPainter &installed = iconPainter()) {
        installed(painter, box, type, place);
        return;
    }
    // Told once per process, since this runs for each icon on each paint and would flood the log.
    static bool told = false;
    if (!told) {
        told = true;
        logInfo(QStringLiteral("no bill-type icon painter; categories show their first letter"),
                QStringLiteral("ThemeShareUserShareCard"));
    }
    EmojiPainter::paint(painter, box, EmojiPainter::firstGrapheme(type.name.value_or(QString())),
                        ZyContextExtensions::color87(place), 400);
}
