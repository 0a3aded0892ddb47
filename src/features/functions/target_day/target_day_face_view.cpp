/*
 * Paints one given target day as a card face by filling in the hooks of TargetDayFigureView. The
 * base class gets an empty shared card, so the picture, the veil, the blur and the text colour
 * come from day_. The setters store a value and ask for a repaint, and the overrides read that
 * state when the next painting calls them. Sharing changes two things together: the frame loses
 * its round corners and paintContent adds the signature.
 */
#include "features/functions/target_day/target_day_face_view.h"

#include "app/zy_context_extensions.h"
#include "core/db/beans/side_ledger_computations.h"
#include "widgets/asset_picture.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// The card every face stands for: it names no day, colour or picture of
// its own, so the face shows the day it is given.
const TargetDayCard &faceCard()
{
    // A function static, so the reference handed to the base constructor stays valid for as long
    // as any face lives.
    static const TargetDayCard card {0, std::nullopt};
    return card;
}

CardBuildArgs faceArgs()
{
    CardBuildArgs args;
    args.shape = CardShape::rectangle;
    return args;
}

} // namespace

TargetDayFaceView::TargetDayFaceView(TargetDayBean day, QWidget *parent)
    : TargetDayFigureView(faceCard(), faceArgs(), parent)
    , day_(std::move(day))
{
    setObjectName(QStringLiteral("targetDayFace"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMaximumWidth(QWIDGETSIZE_MAX);
}

void TargetDayFaceView::setDay(TargetDayBean day)
{
    day_ = std::move(day);
    update();
}

void TargetDayFaceView::setEdited(std::optional<double> opacity, std::optional<double> blur)
{
    editedOpacity_ = opacity;
    editedBlur_ = blur;
    update();
}

void TargetDayFaceView::setSharing(bool sharing)
{
    sharing_ = sharing;
    update();
}

void TargetDayFaceView::setCornerRadius(double radius)
{
    radius_ = radius;
    update();
}

FigureCardBackground TargetDayFaceView::background() const
{
    FigureCardBackground result;
    result.picture = TargetDays::bgProvider(day_).source;
    // The edited value wins over the day's own, and 0 stands in when both are missing. A stored
    // 1.4 is drawn as 1.0, while an edited 0.3 is used whatever the day holds.
    result.veil = std::clamp(editedOpacity_.value_or(day_.opacity.value_or(0)), 0.0, 1.0);
    result.blur = std::max(0.0, editedBlur_.value_or(day_.blur.value_or(0)));
    result.darkenInDark = false;
    return result;
}

double TargetDayFaceView::frameRadius() const
{
    return sharing_ ? 0 : radius_;
}

QColor TargetDayFaceView::textColor() const
{
    return day_.foregroundColor.value_or(QColor(Qt::white));
}

QColor TargetDayFaceView::markColor() const
{
    return ZyContextExtensions::tintColor(this);
}

void TargetDayFaceView::paintContent(QPainter &painter, const QRectF &box)
{
    // The base paints first so that the signature lies over its content.
    TargetDayFigureView::paintContent(painter, box);
    if (!sharing_)
        return;
    // The signature of a shared picture: the app's head and its name.
    QColor ink = textColor();
    ink.setAlphaF(0.7);
    QFont face = font();
    face.setPixelSize(12);
    face.setWeight(QFont::DemiBold);
    const QString name = QStringLiteral("栗朵记账");
    const double textWidth = QFontMetricsF(face).horizontalAdvance(name);
    const double height = QFontMetricsF(face).height();
    const double right = box.right() - 10;
    const double bottom = box.bottom() - 10;
    const QRectF text(right - textWidth, bottom - height, textWidth, height);
    // The head is 16 square, ends 4 left of the name and is centred on the text's height.
    const QRectF head(text.left() - 4 - 16, bottom - height / 2 - 8, 16, 16);
    // Saved and restored so that the clip and the opacity end with the head; the name gets its 0.7
    // through the ink's alpha instead.
    painter.save();
    QPainterPath round;
    round.addRoundedRect(head, 6, 6);
    painter.setClipPath(round);
    painter.setOpacity(0.7);
    AssetPicture::paint(painter, head, QStringLiteral("assets/images/def_head.png"), ImageFit::cover);
    painter.restore();
    painter.save();
    painter.setFont(face);
    painter.setPen(ink);
    painter.drawText(text, Qt::AlignCenter, name);
    painter.restore();
}
