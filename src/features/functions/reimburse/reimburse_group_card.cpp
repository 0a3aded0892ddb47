/*
 * Draws one reimbursement group as a row of logo, name, figures and balance, and connects it to
 * taps, keys, swipe actions and a folding animation. A ReimburseGroupFace turns a group and a
 * style into ready-formatted texts when the card is built; the card then asks it for size hints
 * and for painting. Both requests run the same layout pass, so measured sizes and painted
 * positions agree. Mouse, keyboard and the swipe cell's tap all end in activate(), which hands the
 * group to onTap or opens the detail page. Archiving goes through ReimburseController with a copy
 * of the group.
 */
#include "features/functions/reimburse/reimburse_group_card.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "features/functions/reimburse/reimburse_group_detail_page.h"
#include "widgets/color_palette.h"
#include "widgets/image_loader.h"
#include "widgets/press_feedback.h"
#include "widgets/zy_image.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kLogoSize = 36;

QFont partFont(const QFont &base, int pixelSize, std::optional<QFont::Weight> weight = std::nullopt)
{
    QFont font = base;
    font.setPixelSize(pixelSize);
    // Without a weight the base font's own weight stays, so a bold widget font also makes these
    // texts bold.
    if (weight)
        font.setWeight(*weight);
    return font;
}

QFont nameFont(const QFont &base)
{
    return partFont(base, 14, QFont::DemiBold);
}

QFont figuresFont(const QFont &base)
{
    return partFont(base, 11);
}

QFont amountFont(const QFont &base)
{
    return partFont(base, 15, QFont::Bold);
}

QFont balanceLabelFont(const QFont &base)
{
    return partFont(base, 10);
}

// The size a one-line label of `text` asks for in `font`.
QSize textSize(const QFont &font, const QString &text, int alignment)
{
    // The large rectangle only gives the alignment something to work against; the position is
    // dropped and just the size is used.
    return QFontMetrics(font).boundingRect(QRect(0, 0, 2000, 2000), alignment, text).size();
}

// One part of the row in the box layouts: a label (as big as its text at
// least, growing with its room) or the logo (fixed, centred in its room).
class FacePart : public QLayoutItem
{
public:
    FacePart(const QSize &hint, bool fixed)
        : hint_(hint)
        , fixed_(fixed)
    {
    }

    QSize sizeHint() const override { return hint_; }
    QSize minimumSize() const override { return hint_; }
    QSize maximumSize() const override { return fixed_ ? hint_ : QSize(QLAYOUTSIZE_MAX, QLAYOUTSIZE_MAX); }
    // No part asks to expand, so spare width is shared out by the stretch factors in placesIn()
    // alone.
    Qt::Orientations expandingDirections() const override { return {}; }
    // Box layouts skip empty items, so a part whose text is empty still counts as present.
    bool isEmpty() const override { return false; }
    void setGeometry(const QRect &rect) override
    {
        if (!fixed_) {
            rect_ = rect;
            return;
        }
        // A fixed part given more room than its hint is centred: a 36 px logo in a slot 50 px high
        // that starts at y = 10 lands at 10 + (50 - 36) / 2 = 17. With less room it shrinks to the
        // slot instead of spilling over.
        const QSize size = rect.size().boundedTo(hint_);
        rect_ = QRect(rect.x() + (rect.width() - size.width()) / 2, rect.y() + (rect.height() - size.height()) / 2,
                      size.width(), size.height());
    }
    QRect geometry() const override { return rect_; }

private:
    QSize hint_;
    bool fixed_;
    QRect rect_;
};

constexpr int kTextAlignLeft = Qt::AlignLeft;
constexpr int kTextAlignRight = Qt::AlignRight;

} // namespace

// Result of one layout pass. The rectangles share the coordinates of the card passed to
// placesIn(); they stay null for parts the face does not have, and for every part when no valid
// card is given. The two sizes are filled in either case.
struct ReimburseGroupFace::Places
{
    QRect logo;
    QRect name;
    QRect figures;
    QRect amount;
    QRect label;
    QSize hint;
    QSize minimum;
};

ReimburseGroupFace ReimburseGroupFace::of(const ReimburseGroup &group, int style)
{
    ReimburseGroupFace face;
    face.colorId_ = group.bean.cmgid.value_or(0);
    // An empty icon string counts as no icon, so paint() sees either a usable value or nullopt.
    face.icon_ = group.bean.icon && !group.bean.icon->isEmpty() ? group.bean.icon : std::nullopt;
    face.name_ = group.bean.name;
    face.figures_ = figuresText(group, style);
    face.balance_ = balanceOf(group, style);
    return face;
}

QString ReimburseGroupFace::figuresText(const ReimburseGroup &group, int style)
{
    // Only style 0 shows figures, and only with a non-zero total. The empty result makes
    // placesIn() leave the second line out, so the name has the middle column to itself.
    if (style != 0 || NumExtension::isZero(group.total))
        return {};
    QString text = translateArgs(QStringLiteral("报销总额 %s"), {NumExtension::numCurrencyWithCode(group.total)});
    if (NumExtension::isNotZero(group.reimbursed))
        text += QStringLiteral("  ") +
                translateArgs(QStringLiteral("已报销 %s"), {NumExtension::numCurrencyWithCode(group.reimbursed)});
    return text;
}

std::optional<ReimburseGroupFace::Balance> ReimburseGroupFace::balanceOf(const ReimburseGroup &group, int style)
{
    // A zero balance yields nullopt, which removes the whole right column from layout, painting
    // and description.
    const double balance = group.balance();
    if (NumExtension::isZero(balance))
        return std::nullopt;
    Balance shown;
    // The sign is dropped here, so the label and the tone must carry the direction. In styles
    // other than 1, a total of 100 with 120 reimbursed gives 盈余 and tone 1, while 80 reimbursed
    // gives 亏损 and tone 2. Style 1 uses 待报销 whichever amount is larger.
    shown.amount = NumExtension::numCurrencyWithCode(std::abs(balance));
    if (style == 1) {
        shown.label = translate(QStringLiteral("待报销"));
    } else if (group.reimbursed > group.total) {
        shown.label = translate(QStringLiteral("盈余"));
        shown.tone = 1;
    } else {
        shown.label = translate(QStringLiteral("亏损"));
        shown.tone = 2;
    }
    return shown;
}

// Joins the figures, amount and label for screen readers, skipping empty parts so no stray spaces
// appear. The name is left out because the card sets it as its accessible name.
QString ReimburseGroupFace::description() const
{
    QStringList parts;
    for (const QString &part :
         {figures_, balance_ ? balance_->amount : QString(), balance_ ? balance_->label : QString()})
        if (!part.isEmpty())
            parts << part;
    return parts.join(QLatin1Char(' '));
}

ReimburseGroupFace::Places ReimburseGroupFace::placesIn(const QRect &card, const QFont &base) const
{
    // The box layouts of a row of labels, on parts that only hold their
    // sizes: the same arithmetic places the texts where the labels stood.
    QHBoxLayout row;
    row.setContentsMargins(12, 10, 12, 10);
    row.setSpacing(10);
    // The logo and the margins set a floor for the row's height: 10 + 36 + 10 = 56 px, even when
    // the texts are lower. In a card starting at x = 0 the middle column begins at 12 + 36 + 10 =
    // 58.
    auto *logo = new FacePart(QSize(kLogoSize, kLogoSize), true);
    row.addItem(logo);
    auto *middle = new QVBoxLayout;
    middle->setSpacing(2);
    auto *name = new FacePart(textSize(nameFont(base), name_, kTextAlignLeft), false);
    middle->addItem(name);
    FacePart *figures = nullptr;
    if (!figures_.isEmpty()) {
        figures = new FacePart(textSize(figuresFont(base), figures_, kTextAlignLeft), false);
        middle->addItem(figures);
    }
    // The stretch of 1 gives spare width to the middle column, which keeps the balance column at
    // its hint against the right margin.
    row.addLayout(middle, 1);
    FacePart *amount = nullptr;
    FacePart *label = nullptr;
    if (balance_) {
        auto *right = new QVBoxLayout;
        right->setSpacing(0);
        amount = new FacePart(textSize(amountFont(base), balance_->amount, kTextAlignRight), false);
        label = new FacePart(textSize(balanceLabelFont(base), balance_->label, kTextAlignRight), false);
        right->addItem(amount);
        right->addItem(label);
        row.addLayout(right);
    }
    Places places;
    places.hint = row.sizeHint();
    places.minimum = row.minimumSize();
    // The size queries pass a null rectangle and need only the hints, so positions are worked out
    // just for a real card.
    if (card.isValid()) {
        row.setGeometry(card);
        places.logo = logo->geometry();
        places.name = name->geometry();
        places.figures = figures ? figures->geometry() : QRect();
        places.amount = amount ? amount->geometry() : QRect();
        places.label = label ? label->geometry() : QRect();
    }
    return places;
}

QSize ReimburseGroupFace::sizeHint(const QFont &base) const
{
    return placesIn(QRect(), base).hint;
}

QSize ReimburseGroupFace::minimumSize(const QFont &base) const
{
    return placesIn(QRect(), base).minimum;
}

void ReimburseGroupFace::paint(QPainter &painter, const QRect &card, const QWidget *place) const
{
    const QFont base = place->font();
    // The fonts used below must match those measured in placesIn(); a larger one here would be cut
    // off by its box.
    const Places places = placesIn(card, base);
    ZyImageOptions logo;
    logo.width = kLogoSize;
    logo.height = kLogoSize;
    logo.image = icon_;
    logo.text = name_;
    logo.textBackgroundColor = ColorPalette::staticColorWithId(colorId_);
    ZyImage::paint(painter, QRectF(places.logo), logo);

    // Each text as a label draws it: in its own box, cut at its edges.
    const auto text
        = [&painter](const QRect &box, const QFont &font, const QColor &color, int alignment, const QString &shown) {
              if (box.isEmpty() || shown.isEmpty())
                  return;
              painter.save();
              painter.setRenderHints(QPainter::TextAntialiasing);
              // Intersecting keeps a clip already set on the painter, such as the exposed region,
              // and the save and restore pair stops this box from clipping the next text.
              painter.setClipRect(box, Qt::IntersectClip);
              painter.setFont(font);
              painter.setPen(color);
              painter.drawText(box, alignment | Qt::TextForceLeftToRight, shown);
              painter.restore();
          };
    const QColor grey = ZyContextExtensions::color54(place);
    text(places.name, nameFont(base), place->palette().color(QPalette::WindowText), Qt::AlignLeft | Qt::AlignVCenter,
         name_);
    text(places.figures, figuresFont(base), grey, Qt::AlignLeft | Qt::AlignVCenter, figures_);
    if (balance_) {
        // Tone 1 takes the income colour and tone 2 the payout colour, each with a fixed fallback
        // when none is set. With tone 0 the amount keeps the normal text colour and its label
        // turns grey.
        QColor tone = ZyContextExtensions::color87(place);
        if (balance_->tone == 1)
            tone = DataCenter::instance().incomeColor().value_or(QColor(0xFF4CAF50));
        else if (balance_->tone == 2)
            tone = DataCenter::instance().payoutColor().value_or(QColor(0xFFF44336));
        text(places.amount, amountFont(base), tone, Qt::AlignRight, balance_->amount);
        text(places.label, balanceLabelFont(base), balance_->tone == 0 ? grey : tone, Qt::AlignRight, balance_->label);
    }
}

ReimburseGroupCard::ReimburseGroupCard(const ReimburseGroup &group, int style, QWidget *parent)
    : QWidget(parent)
    , group_(group)
    , face_(ReimburseGroupFace::of(group, style))
{
    setObjectName(QStringLiteral("ReimburseGroupCard_%1").arg(group.bean.cmgid.value_or(-1)));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(group.bean.name);
    setAccessibleDescription(face_.description());
    // A web logo shows once it arrives.
    connect(&ImageLoader::instance(), &ImageLoader::imageReady, this, [this] { update(); });
}

QSize ReimburseGroupCard::sizeHint() const
{
    return face_.sizeHint(font());
}

QSize ReimburseGroupCard::minimumSizeHint() const
{
    return face_.minimumSize(font());
}

// Blocks activation by mouse, keyboard and swipe cell alike, since activate() checks the flag. The
// card can still take focus.
void ReimburseGroupCard::setTapEnabled(bool enabled)
{
    tapEnabled_ = enabled;
    setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void openReimburseGroup(QWidget *context, const ReimburseGroup &group)
{
    // Destroying a QCoro task does not cancel its coroutine, so the opening carries on after this
    // function returns and the caller does not wait for it.
    QCoro::Task<> opening = ReimburseGroupDetailPage::pushOrShow(context, group);
    Q_UNUSED(opening);
}

void ReimburseGroupCard::activate()
{
    if (!tapEnabled_)
        return;
    // A handler in onTap replaces the default opening of the detail page rather than adding to it.
    if (onTap)
        return onTap(group_);
    openReimburseGroup(this, group_);
}

void ReimburseGroupCard::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt keeps sending mouse events to the widget that was pressed, so a release can arrive from
    // outside; dragging off the card before letting go therefore cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        activate();
    QWidget::mouseReleaseEvent(event);
}

void ReimburseGroupCard::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        activate();
        // Returning here leaves the key event accepted, while other keys go to the base class,
        // which lets them travel on to the parent.
        return;
    }
    QWidget::keyPressEvent(event);
}

void ReimburseGroupCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (hasFocus()) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(ZyContextExtensions::tintColor(this), 1.5));
        // The 1 px inset holds the ring inside the widget: half of the 1.5 px pen, 0.75 px, falls
        // outside the path and would be cut off without it.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
        painter.restore();
    }
    face_.paint(painter, rect(), this);
}

SwipeCellAction reimburseArchiveAction(const ReimburseGroup &group, bool archive, bool sound)
{
    SwipeCellAction action;
    action.icon = AppIcon::restore;
    action.color = QColor(0x21, 0x96, 0xF3);
    action.label = translate(archive ? QStringLiteral("归档") : QStringLiteral("取消归档"));
    action.onPress = [group, archive, sound] {
        // The zero timer postpones the change until control is back in the event loop, after the
        // press handler has finished. With qApp as context and the group captured by value, it
        // still runs if the card or cell has gone by then.
        QTimer::singleShot(0, qApp, [group, archive, sound] {
            if (sound)
                PressFeedback::playClickSound();
            // The captured group is const inside this lambda, so a modifiable copy goes to the
            // controller and the caller's own group is not altered through it.
            ReimburseGroup changed = group;
            if (archive)
                ReimburseController::archiveGroup(changed);
            else
                ReimburseController::unarchiveGroup(changed);
        });
    };
    return action;
}

SwipeActionCell *reimburseGroupCell(ReimburseGroupCard *card, QList<SwipeCellAction> actions,
                                    SwipeActionCell::Keys keys)
{
    // The callback is stored in the cell and may be called after the card is destroyed; the
    // guarded pointer then turns it into a no-op. The card itself must not be null, as it is
    // dereferenced below.
    QPointer<ReimburseGroupCard> tapped(card);
    auto *cell = new SwipeActionCell(
        card, std::move(actions),
        [tapped] {
            if (tapped)
                tapped->activate();
        },
        keys);
    cell->setObjectName(QStringLiteral("reimburseGroupCell_%1").arg(card->group().bean.cmgid.value_or(-1)));
    cell->setAccessibleName(card->group().bean.name);
    return cell;
}

void slideReimburseRowOut(QWidget *row)
{
    // A row that is not on screen has nothing to animate. It is still hidden explicitly, because
    // isVisible() is also false when just an ancestor is hidden, and the row would otherwise
    // reappear with that ancestor.
    if (!row || !row->isVisible()) {
        if (row)
            row->hide();
        return;
    }
    // Lowering the maximum height lets the surrounding layout close the gap gradually: a 56 px row
    // is limited to 28 px after 100 ms. The row owns the animation, so deleting the row midway
    // ends it. The row is hidden at the end, not deleted, and its maximum height stays 0.
    auto *folding = new QPropertyAnimation(row, "maximumHeight", row);
    folding->setDuration(200);
    folding->setStartValue(row->height());
    folding->setEndValue(0);
    QObject::connect(folding, &QPropertyAnimation::finished, row, [row] { row->hide(); });
    folding->start(QAbstractAnimation::DeleteWhenStopped);
}
