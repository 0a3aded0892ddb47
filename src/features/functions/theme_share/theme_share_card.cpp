/*
 * Draws one theme as a card, with a preview on top and a footer row below, and reports taps, likes
 * and deletions through callbacks. ThemeShareCard keeps the options and the tap area, while Body,
 * nested in a ZyCard, holds the picture state and paints. A new theme goes through setTheme() into
 * Body::apply(), which compares it with what was last applied and builds a new layout only on a
 * difference. The picture's proportions come from the image loader and change the height the card
 * asks for. The static helpers work from their arguments alone, so a painter without widgets gets
 * the same sizes and looks.
 */
#include "features/functions/theme_share/theme_share_card.h"

#include "app/zy_context_extensions.h"
#include "common/image_source.h"
#include "common/translation_service.h"
#include "widgets/asset_picture.h"
#include "widgets/bill_type_icon.h"
#include "widgets/empty_view.h"
#include "widgets/image_load_state.h"
#include "widgets/image_loader.h"
#include "widgets/like_button.h"
#include "widgets/styled_font.h"
#include "widgets/text_elide.h"
#include "widgets/zy_card.h"
#include "widgets/zy_gesture_detector.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_image.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

const QString kCardDefaultAvatar = QStringLiteral("assets/images/def_user.png");
constexpr int kCardFooterPadding = ThemeShareCard::kFooterPadding;
constexpr int kCardAuthorGap = ThemeShareCard::kAuthorGap;
constexpr int kCardHeartSize = ThemeShareCard::kHeartSize;

} // namespace

// The inside of the card: the preview over the footer row.
class ThemeShareCard::Body : public QWidget
{
public:
    // Reads the owner's options at once, so the owner must have them set before it creates its
    // Body. Heart or delete mark is decided here for good; a later theme does not swap them.
    explicit Body(ThemeShareCard *owner)
        : owner_(owner)
    {
        if (owner_->options_.onDelete) {
            ZyIconButtonOptions look;
            look.iconSize = kCardHeartSize;
            look.padding = QMargins(4, 4, 4, 4);
            // The 16 pixel icon plus 4 pixels of padding on each side gives a 24 pixel square.
            look.constraints = QSize(kCardHeartSize + 8, kCardHeartSize + 8);
            look.color = ZyContextExtensions::color54;
            auto *mark = new ZyIconButton(
                AppIcon::deleteOutline, [this] { owner_->options_.onDelete(); }, look, this);
            mark->setObjectName(QStringLiteral("themeShareCardDelete"));
            mark->setAccessibleName(translate(QStringLiteral("删除")));
            trailing_ = mark;
        } else {
            like_ = new LikeButton(this);
            like_->setIconSize(kCardHeartSize);
            like_->setObjectName(QStringLiteral("themeShareCardLike"));
            // The tap is only passed on. The theme's new state comes back through setTheme(),
            // which sets the heart again.
            connect(like_, &LikeButton::toggled, this, [this] {
                if (owner_->options_.onLike)
                    owner_->options_.onLike();
            });
            trailing_ = like_;
        }
        // The loader is shared by all pictures of the app, so the key picks out the two that
        // matter here. An avatar only needs a repaint, as its box has a fixed size, while the
        // preview may also change the card's height.
        connect(&ImageLoader::instance(), &ImageLoader::imageReady, this, [this](const QString &key) {
            if (key == pictureKey_) {
                refreshPicture();
                // Also when the state stays: a paint that found the picture
                // gone from the cache drew nothing while it decoded again.
                update();
            } else if (key == avatarKey_)
                update();
        });
        // Has to come last, because placing the children needs trailing_.
        apply();
    }

    LikeButton *like() const { return like_; }
    QWidget *trailing() const { return trailing_; }

    // Takes the owner's theme again: the picture and the author only when
    // they changed, the heart always.
    void apply()
    {
        const ThemeShareBean &theme = owner_->options_.theme;
        if (like_) {
            like_->setLiked(theme.isLiked);
            // The button takes an int, so a 64 bit count is held within its range: -1 shows as 0,
            // and 3000000000 as 2147483647.
            like_->setCount(int(std::clamp<qint64>(theme.likeCount, 0, std::numeric_limits<int>::max())));
        }
        const bool grid = showsTypeGrid(theme, owner_->options_.showBillTypes);
        const QString address = grid ? QString() : pictureAddress(theme);
        const qsizetype typeCount = theme.billTypeCount();
        // built_ is needed because a first theme without picture, types and author would equal the
        // initial field values and be skipped. Bill types are compared by number alone, since only
        // the number affects the height; the repaint below reads the types themselves from the
        // owner.
        const bool sameLook
            = built_ && grid == grid_ && address == address_ && typeCount == typeCount_ && theme.user == author_;
        if (sameLook) {
            // Only the heart changed (a like): no new layout.
            update();
            return;
        }
        built_ = true;
        typeCount_ = typeCount;
        if (grid != grid_ || address != address_) {
            grid_ = grid;
            address_ = address;
            source_ = address.isEmpty() ? ImageSource() : AppNetworkImageProvider::source(address, kPictureRetries);
            pictureKey_ = address.isEmpty() ? QString() : ImageLoader::keyOf(source_);
            // The old picture's proportions must not shape the new one; until a size is known the
            // preview is square.
            naturalRatio_.reset();
            // The proportions from the picture's header, so that the grid
            // lays out once, before the picture is decoded.
            if (!address.isEmpty())
                takeRatio(ImageLoader::instance().naturalSize(source_));
            // Forgetting the state makes refreshPicture() build a fresh overlay, even when the new
            // picture is in the same state as the old one.
            shownState_.reset();
            delete overlay_;
        }
        delete empty_;
        if (grid_ && !theme.billTypeCount()) {
            EmptyViewOptions look;
            look.showTitle = false;
            look.padding = QMargins(8, 8, 8, 8);
            empty_ = new EmptyView(look, this);
            // Lets clicks through to the card's tap area beneath.
            empty_->setAttribute(Qt::WA_TransparentForMouseEvents);
            empty_->show();
        }
        author_ = theme.user;
        avatarKey_.clear();
        if (author_ && !author_->avatar.isEmpty())
            avatarKey_ = ImageLoader::keyOf(AppNetworkImageProvider::source(author_->avatar, kPictureRetries));
        // A card that is not visible does not request its picture yet; showEvent() makes up for
        // it. During construction this is therefore skipped.
        if (isVisible())
            refreshPicture();
        // Comes after the empty view is renewed, as a new child has no geometry of its own yet.
        placeChildren();
        updateGeometry();
        update();
    }

    // Painting, child placement and the card's height all go through this one value, so they agree
    // on where the footer starts.
    double previewHeight(double width) const
    {
        return previewHeightFor(owner_->options_, owner_->iconColumns(), naturalRatio_, width);
    }

    // The content is as high as the taller of avatar and trailing widget: 18 against a mark of 24
    // gives 8 + 24 + 8 = 40.
    int footerHeight() const { return kCardFooterPadding * 2 + std::max(kAvatarSize, trailing_->sizeHint().height()); }
    // Rounds the preview up so that the footer loses no part of a pixel: a preview of 66.67 counts
    // as 67.
    int heightFor(int width) const { return int(std::ceil(previewHeight(width))) + footerHeight(); }

protected:
    void showEvent(QShowEvent *) override { refreshPicture(); }
    void resizeEvent(QResizeEvent *) override { placeChildren(); }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const double previewBottom = previewHeight(width());
        const QRectF preview(0, 0, width(), previewBottom);
        if (grid_)
            paintTypes(painter, preview, owner_->options_, owner_->iconColumns(), this);
        else if (address_.isEmpty())
            AssetPicture::paint(painter, preview, emptyPicture(), ImageFit::contain);
        else
            ImageLoader::instance().paint(painter, preview, source_, ImageFit::cover, ImageLoader::Reading::offThread);
        // Ends one gap before the trailing widget. At a width of 150 with a mark 24 wide, the mark
        // starts at 118 and the row runs from 8 to 114.
        const QRectF footer(kCardFooterPadding, previewBottom, trailing_->x() - kCardFooterPadding - kCardAuthorGap,
                            height() - previewBottom);
        if (owner_->options_.onDelete)
            paintSavedTime(painter, footer, owner_->options_.theme, this);
        else
            paintAuthor(painter, footer, author_, this);
    }

private:
    // Requests the picture, takes its proportions and matches the overlay to the loading state. It
    // may run repeatedly, on show and on each ready signal, and changes nothing when state and
    // proportions are the same.
    void refreshPicture()
    {
        if (address_.isEmpty())
            return;
        ImageLoader &loader = ImageLoader::instance();
        const QImage picture = loader.request(source_);
        if (!picture.isNull())
            takeRatio(picture.size());
        else if (!naturalRatio_)
            takeRatio(loader.naturalSize(source_));
        // A picture decoded from bytes at hand is there within moments: no
        // loading state comes and goes for it.
        if (loader.isDecoding(source_))
            return;
        const ImageLoadState state = loader.state(source_);
        // Loaded needs no overlay. For other states the overlay must still exist, else it is built
        // again.
        if (shownState_ == state && (state == ImageLoadState::loaded || overlay_))
            return;
        shownState_ = state;
        delete overlay_;
        overlay_ = state == ImageLoadState::loaded ? nullptr : extendImageLoadState(state, 1, this);
        if (overlay_) {
            overlay_->setAttribute(Qt::WA_TransparentForMouseEvents);
            overlay_->show();
        }
        // Gives the new overlay its place over the preview.
        placeChildren();
        update();
    }

    // Takes the picture's proportions; a change lays the grid out again.
    void takeRatio(const std::optional<QSize> &size)
    {
        // A missing or zero size is ignored, which keeps the ratio positive for the division in
        // previewHeightFor().
        if (!size || size->height() <= 0 || size->width() <= 0)
            return;
        const double ratio = double(size->width()) / size->height();
        // The header and the decoded picture usually report the same size; the tolerance avoids a
        // second layout then. The card is notified, not the Body, because the surrounding grid
        // asks the card for its height.
        if (!naturalRatio_ || std::abs(*naturalRatio_ - ratio) > 1e-6) {
            naturalRatio_ = ratio;
            owner_->updateGeometry();
        }
    }

    // Puts the trailing widget at the right edge, centred in the space below the preview, and
    // stretches overlay and empty view over the preview. Needed after each change of size,
    // proportions or children.
    void placeChildren()
    {
        const QSize heart = trailing_->sizeHint();
        const double previewBottom = previewHeight(width());
        trailing_->setGeometry(width() - kCardFooterPadding - heart.width(),
                               int(previewBottom + (height() - previewBottom - heart.height()) / 2), heart.width(),
                               heart.height());
        const QRect preview(0, 0, width(), int(std::ceil(previewBottom)));
        if (overlay_)
            overlay_->setGeometry(preview);
        if (empty_)
            empty_->setGeometry(preview);
    }

    // Its options are read afresh on each paint, not copied.
    ThemeShareCard *owner_;
    // Null when the card has a delete mark.
    LikeButton *like_ = nullptr;
    QWidget *trailing_ = nullptr;
    // Both of these clear themselves on deletion, so the null checks hold after a delete.
    QPointer<EmptyView> empty_;
    QPointer<QWidget> overlay_;
    // From here to author_: what was last applied, for apply() to compare the next theme with.
    bool built_ = false;
    bool grid_ = false;
    qsizetype typeCount_ = 0;
    QString address_;
    ImageSource source_;
    QString pictureKey_;
    QString avatarKey_;
    std::optional<ThemeShareUser> author_;
    // None until the loader knows the picture's size.
    std::optional<double> naturalRatio_;
    std::optional<ImageLoadState> shownState_;
};

// options_ is filled before the Body is created, since the Body reads it in its constructor. The
// nesting is tap area, ZyCard, Body, and heightForWidth() relies on it.
ThemeShareCard::ThemeShareCard(Options options, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
{
    setObjectName(QStringLiteral("themeShareCard"));
    body_ = new Body(this);
    auto *card = new ZyCard(body_);
    tap_ = new ZyGestureDetector(
        card,
        [this] {
            if (options_.onTap)
                options_.onTap();
        },
        HitTestBehavior::opaque, this);
    tap_->setFocusRingRadius(ZyCard::kDefaultRadius);
    tap_->setAccessibleName(options_.theme.title.value_or(
        translate(QStringLiteral("主题")))); // No layout of its own: a grid asks the card's height for its width,
    // which a layout would answer in its place.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Layouts ask for heightForWidth() only if the policy carries this flag.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

ThemeShareCard::~ThemeShareCard() = default;

// The theme is stored first because apply() reads it from the options. The callbacks stay as they
// were.
void ThemeShareCard::setTheme(const ThemeShareBean &theme)
{
    options_.theme = theme;
    body_->apply();
}

LikeButton *ThemeShareCard::likeButton() const
{
    return body_->like();
}

QWidget *ThemeShareCard::deleteMark() const
{
    // The trailing widget is the heart when there is no delete callback, hence the check.
    return options_.onDelete ? body_->trailing() : nullptr;
}

QString ThemeShareCard::emptyPicture()
{
    return QStringLiteral("assets/images/empty.png");
}

// Needs at least one column, which iconColumnsFor() ensures. Seven types in 3 columns at a width
// of 166 give cells of (166 - 16) / 3 = 50 and (7 + 2) / 3 = 3 rows, so 16 + 150 = 166. A picture
// of ratio 1.5 at a width of 150 is 100 high.
double ThemeShareCard::previewHeightFor(const Options &options, int columns, std::optional<double> ratio, double width)
{
    const ThemeShareBean &theme = options.theme;
    if (showsTypeGrid(theme, options.showBillTypes)) {
        if (!theme.billTypeCount())
            return width * kEmptyTypesShare;
        const qsizetype shown = gridTypes(theme, columns).size();
        const qsizetype rows = (shown + columns - 1) / columns;
        return kGridPadding * 2 + double(rows) * ((width - kGridPadding * 2) / columns);
    }
    if (pictureAddress(theme).isEmpty() || !ratio || *ratio <= 0)
        return width;
    return width / *ratio;
}

void ThemeShareCard::paintTypes(QPainter &painter, const QRectF &preview, const Options &options, int columns,
                                const QWidget *place)
{
    const QList<ThemeShareBillType> types = gridTypes(options.theme, columns);
    if (types.isEmpty())
        return;
    // The same cell size as in previewHeightFor(); the two must change together, or the rows no
    // longer fill the preview.
    const double cell = (preview.width() - kGridPadding * 2) / columns;
    BillTypeIconOptions look;
    // Never wider than its cell, so that narrow cards keep icons apart.
    look.size = std::min(options.iconSize.value_or(kDefaultIconSize), cell - 4);
    for (qsizetype i = 0; i < types.size(); ++i) {
        look.type = types[i].toBillType();
        const QSizeF outer = BillTypeIcon::outerSize(look);
        // Fills row by row: with 3 columns, index 4 lands in the second row, second column.
        const QRectF box(preview.left() + kGridPadding + double(i % columns) * cell,
                         preview.top() + kGridPadding + double(i / columns) * cell, cell, cell);
        BillTypeIcon::paint(painter, QRectF(box.center() - QPointF(outer.width(), outer.height()) / 2, outer), look,
                            place);
    }
}

void ThemeShareCard::paintAuthor(QPainter &painter, const QRectF &row, const std::optional<ThemeShareUser> &author,
                                 const QWidget *place)
{
    // Without room for more than the avatar nothing is drawn, so the name's width below stays
    // clear of the trailing widget.
    if (!author || row.width() <= kAvatarSize)
        return;
    ZyImageOptions avatar;
    avatar.image = author->avatar.isEmpty() ? std::nullopt : std::optional<QString>(author->avatar);
    avatar.defaultImage = kCardDefaultAvatar;
    avatar.width = kAvatarSize;
    avatar.height = kAvatarSize;
    const QRectF face(row.left(), row.center().y() - kAvatarSize / 2.0, kAvatarSize, kAvatarSize);
    ZyImage::paint(painter, face, avatar);
    const QFont font = styledFont(place->font(), 12);
    painter.setFont(font);
    painter.setPen(ZyContextExtensions::color70(place));
    const QRectF name = row.adjusted(kAvatarSize + kCardAuthorGap, 0, 0, 0);
    // Elided with the font the painter uses, so the measured width matches the drawn one.
    painter.drawText(name, Qt::AlignLeft | Qt::AlignVCenter, TextElide::elide(author->name, font, name.width()));
}

void ThemeShareCard::paintSavedTime(QPainter &painter, const QRectF &row, const ThemeShareBean &theme,
                                    const QWidget *place)
{
    const QFont font = styledFont(place->font(), 12);
    painter.setFont(font);
    painter.setPen(ZyContextExtensions::color54(place));
    painter.drawText(row, Qt::AlignLeft | Qt::AlignVCenter, TextElide::elide(savedTimeText(theme), font, row.width()));
}

// Empty for a missing or invalid time, so the footer then shows no text.
QString ThemeShareCard::savedTimeText(const ThemeShareBean &theme)
{
    if (!theme.createdAt || !theme.createdAt->isValid())
        return {};
    return theme.createdAt->toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

int ThemeShareCard::iconColumnsFor(std::optional<int> given, double windowWidth)
{
    if (given)
        return std::max(1, *given);
    // A window of 424 gives (424 - 24) / 2 / 50 = 4 columns; one of 1000 gives 9, cut to 5. A
    // given count skips this range and is only raised to 1, as it serves as a divisor.
    return std::clamp(int(((windowWidth - 24) / 2) / 50), kMinColumns, kMaxColumns);
}

int ThemeShareCard::iconColumns() const
{
    const QWidget *place = window();
    return iconColumnsFor(options_.iconColumns, place ? place->width() : width());
}

bool ThemeShareCard::showsTypeGrid(const ThemeShareBean &theme, bool showBillTypes)
{
    return theme.onlyBillTypes || showBillTypes;
}

QList<ThemeShareBillType> ThemeShareCard::gridTypes(const ThemeShareBean &theme, int columns)
{
    if (!theme.billTypes)
        return {};
    // mid() stops at the end of the list: 3 columns take up to 9 types, and a theme with 7 gives
    // all 7.
    return theme.billTypes->mid(0, qsizetype(columns) * columns);
}

QString ThemeShareCard::pictureAddress(const ThemeShareBean &theme)
{
    // An empty main address counts as none and falls through to the previews.
    if (theme.mainImage && !theme.mainImage->isEmpty())
        return *theme.mainImage;
    if (theme.previewImages && !theme.previewImages->isEmpty())
        return theme.previewImages->first();
    return {};
}

int ThemeShareCard::heightForWidth(int width) const
{
    // The cast holds because the constructor gives the tap area a ZyCard as its child. The card's
    // margin lies outside the Body, so it is taken off the width and added back to the height.
    const QMargins margin = static_cast<const ZyCard *>(tap_->child())->margin();
    return body_->heightFor(width - margin.left() - margin.right()) + margin.top() + margin.bottom();
}

void ThemeShareCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // With no layout on the card, the tap area has to be sized by hand.
    tap_->setGeometry(rect());
}

QSize ThemeShareCard::sizeHint() const
{
    // Only a nominal width to derive a matching height from; the real height follows from
    // heightForWidth().
    constexpr int kNominalWidth = 150;
    return {kNominalWidth, heightForWidth(kNominalWidth)};
}
