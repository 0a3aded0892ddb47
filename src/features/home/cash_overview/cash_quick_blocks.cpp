/*
 * Paints the quick blocks and keeps them laid out as tappable tiles. setBlocks() takes ready-made
 * data, wraps one CashQuickBlockFace per block in a ZyGestureDetector, and place() then moves
 * these detectors into the cells that CashOverviewModel::placeBlocks() returns. A tap goes from
 * the detector to the callback given at construction, with the block as its argument. A face keeps
 * its own copy of the data and has no setter, so new content means new faces. The width comes from
 * outside, while the widget fixes its own height to match it.
 */
#include "features/home/cash_overview/cash_quick_blocks.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "widgets/app_icons.h"
#include "widgets/dialogs/background_config_dialog.h"
#include "widgets/image_loader.h"
#include "widgets/zy_gesture_detector.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kBlockFaceRadius = 8;
constexpr double kBlockSideInset = 12;
constexpr double kBlockRowGap = 4;
// Shared by the gold block's own colour and the price row, so a change here moves both.
constexpr QRgb kBlockGoldColour = 0xFFB8860B;

AppIcon quickBlockIcon(CashQuickBlock block)
{
    // There is no default case, so a compiler that checks enum switches can point at an enumerator
    // added without an icon. The return after the switch serves only a value outside the
    // enumeration.
    switch (block) {
    case CashQuickBlock::loan:
        return AppIcon::swapHoriz;
    case CashQuickBlock::reimburse:
        return AppIcon::receipt;
    case CashQuickBlock::gold:
        return AppIcon::star;
    case CashQuickBlock::fixedDeposit:
        return AppIcon::savings;
    }
    return AppIcon::savings;
}

QColor quickBlockFaded(QColor color, double opacity)
{
    // Replaces the alpha instead of scaling it; `color` is a copy, so the caller's stays as it
    // was.
    color.setAlphaF(opacity);
    return color;
}

} // namespace

CashQuickBlockFace::CashQuickBlockFace(CashQuickBlockData data, QWidget *parent)
    : QWidget(parent)
    , data_(std::move(data))
{
    // Clicks pass through the face to the ZyGestureDetector around it, which handles the tap.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // A picture can become ready after the first paint, so the face paints again then, without
    // checking which picture it was.
    connect(&ImageLoader::instance(), &ImageLoader::imageReady, this, [this] { update(); });
}

QColor CashQuickBlockFace::blockColor(CashQuickBlock block)
{
    switch (block) {
    case CashQuickBlock::loan:
        return QColor(0xFF2196F3);
    case CashQuickBlock::reimburse:
        return QColor(0xFF9C27B0);
    case CashQuickBlock::gold:
        return QColor(kBlockGoldColour);
    case CashQuickBlock::fixedDeposit:
        return QColor(0xFF4CAF50);
    }
    return QColor(0xFF2196F3);
}

void CashQuickBlockFace::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = rect();
    QPainterPath clip;
    clip.addRoundedRect(box, kBlockFaceRadius, kBlockFaceRadius);
    // The clip holds for the rest of the paint: it rounds whatever background follows. The plain
    // fill after it is the base that a translucent picture, colour or gradient blends with.
    painter.setClipPath(clip);
    painter.fillRect(box, ZyContextExtensions::secondaryBackgroundColor(this));

    const BackgroundConfig &background = data_.background;
    const QColor colour = blockColor(data_.block);
    // A picture wins over a colour, and a colour over the default gradient. With a picture,
    // bgColor is not painted; only its alpha counts, as the picture's opacity: at 0.5 the base
    // fill shows half through. The save and restore keep that opacity off the text.
    const std::optional<ImageSource> picture = backgroundPictureSource(background.bg);
    if (picture) {
        painter.save();
        painter.setOpacity(background.bgColor ? background.bgColor->alphaF() : 1.0);
        ImageLoader::instance().paint(painter, box, *picture, ImageFit::cover);
        painter.restore();
    } else if (background.bgColor) {
        painter.fillRect(box, *background.bgColor);
    } else {
        QLinearGradient gradient(box.topLeft(), box.bottomRight());
        gradient.setColorAt(0, quickBlockFaded(colour, 0.08));
        gradient.setColorAt(0.5, quickBlockFaded(colour, 0.03));
        gradient.setColorAt(1, quickBlockFaded(colour, 0));
        painter.fillRect(box, gradient);
        // The 48 px glyph starts 44 px before the right and bottom edges, so 4 px of it run past
        // the corner and are clipped.
        AppIcons::paint(painter, QRectF(box.right() - 44, box.bottom() - 44, 48, 48), quickBlockIcon(data_.block),
                        quickBlockFaded(colour, 0.10), 48);
    }

    const BackgroundTextStyle style = BackgroundTextStyle::of(background);
    const QColor text = style.color.value_or(ZyContextExtensions::color87(this));
    QFont labelFont = font();
    labelFont.setPixelSize(12);
    labelFont.setWeight(QFont::DemiBold);
    QFont valueFont = AppTheme::instance().numberStyle();
    valueFont.setPixelSize(14);
    valueFont.setWeight(QFont::DemiBold);
    QFont maskedFont = valueFont;
    maskedFont.setPixelSize(10);
    QFont priceFont = valueFont;
    priceFont.setWeight(QFont::Bold);

    const int rows = int(data_.rows.size());
    const double rowHeight = 18;
    // Centres the rows as one group. In a block 60 high, two rows take 2 × 18 + 4 = 40, so y
    // starts at 10 and the second row at 32; a single row starts at 21.
    double y = box.center().y() - (rows * rowHeight + (rows - 1) * kBlockRowGap) / 2;
    for (const CashQuickBlockRow &row : data_.rows) {
        const QRectF line(box.left() + kBlockSideInset, y, box.width() - 2 * kBlockSideInset, rowHeight);
        const auto draw = [&](const QFont &font, const QColor &colour, const QRectF &area, Qt::Alignment align,
                              const QString &textValue) {
            painter.setFont(font);
            // The shadow is the same text one pixel lower, drawn first so that the real text
            // covers it.
            if (style.shadow) {
                painter.setPen(QColor(0, 0, 0, 110));
                painter.drawText(area.translated(0, 1), align | Qt::AlignVCenter, textValue);
            }
            painter.setPen(colour);
            painter.drawText(area, align | Qt::AlignVCenter, textValue);
        };
        draw(labelFont, text, line, Qt::AlignLeft, row.label);
        const double labelWidth = QFontMetricsF(labelFont).horizontalAdvance(row.label) + 8;
        // The value gets what the label leaves, less a gap of 8, and is aligned to the right edge.
        const QRectF valueArea = line.adjusted(labelWidth, 0, 0, 0);
        if (row.isPrice) {
            // Scaled down to fit the room the label leaves.
            QFont fitted = priceFont;
            const double wanted = QFontMetricsF(fitted).horizontalAdvance(row.value);
            // Example: a 14 px price that wants 120 in a room of 90 becomes int(14 × 90 / 120) =
            // 10 px, and never less than 6. The width check keeps a label that fills the line from
            // giving a zero or negative size.
            if (wanted > valueArea.width() && valueArea.width() > 0)
                fitted.setPixelSize(std::max(6, int(fitted.pixelSize() * valueArea.width() / wanted)));
            draw(fitted, QColor(kBlockGoldColour), valueArea, Qt::AlignRight, row.value);
        } else {
            // Hidden amounts are recognised by this exact text, so it must match the mask that the
            // rows are built with.
            const bool masked = row.value == QStringLiteral("＊＊＊＊");
            draw(masked ? maskedFont : valueFont, text, valueArea, Qt::AlignRight, row.value);
        }
        y += rowHeight + kBlockRowGap;
    }
}

CashQuickBlocks::CashQuickBlocks(std::function<void(CashQuickBlock)> onTap, QWidget *parent)
    : QWidget(parent)
    , onTap_(std::move(onTap))
{
    setObjectName(QStringLiteral("CashQuickBlocks"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CashQuickBlocks::setBlocks(const QList<CashQuickBlockData> &blocks)
{
    // shown_ starts unset, which differs even from an empty list, so the first call always goes
    // through and an empty one hides the widget.
    if (shown_ == blocks)
        return;
    shown_ = blocks;
    // The old detectors and their faces are deleted at once, so pointers taken earlier from
    // controls() or faces() end here.
    qDeleteAll(controls_);
    controls_.clear();
    for (const CashQuickBlockData &data : blocks) {
        const CashQuickBlock block = data.block;
        auto *face = new CashQuickBlockFace(data);
        // `block` is captured by value because `data` refers into the caller's list, which need
        // not live until the tap.
        auto *control = new ZyGestureDetector(face, [this, block] {
            if (onTap_)
                onTap_(block);
        });
        control->setParent(this);
        control->setObjectName(QStringLiteral("CashQuickBlock%1").arg(int(block)));
        if (!data.rows.isEmpty())
            control->setAccessibleName(data.rows.first().label);
        control->setFocusRingRadius(kBlockFaceRadius);
        control->show();
        controls_.append(control);
    }
    setVisible(!controls_.isEmpty());
    place();
}

QList<CashQuickBlockFace *> CashQuickBlocks::faces() const
{
    QList<CashQuickBlockFace *> result;
    for (ZyGestureDetector *control : controls_)
        result.append(static_cast<CashQuickBlockFace *>(control->child()));
    return result;
}

QSize CashQuickBlocks::sizeHint() const
{
    // The height is the one place() has fixed; 360 is just a nominal width.
    return QSize(360, height());
}

void CashQuickBlocks::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void CashQuickBlocks::place()
{
    const CashQuickBlockPlacement placement = CashOverviewModel::placeBlocks(int(controls_.size()), width());
    for (int index = 0; index < controls_.size() && index < placement.cells.size(); ++index)
        controls_[index]->setGeometry(placement.cells[index].toAlignedRect());
    // The grid's height follows the width.
    const int wanted = int(std::ceil(placement.height));
    // A new height brings another resizeEvent and so another place(). The width is unchanged then,
    // the wanted height comes out the same, and this check ends the round.
    if (height() != wanted)
        setFixedHeight(wanted);
}
