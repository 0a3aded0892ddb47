/*
 * Shows a bill's members in one of two forms, a plain row or a panel, by discarding content_ and
 * building it anew in rebuild(), where both the constructor and setOptions() end. isPanel() picks
 * the form. In the panel an ExpandableController, handed in or the tile's own, holds the open
 * state, and followExpansion() carries it to the member lines and the arrow. An edit runs through
 * onEdit(), which awaits the one chooser opener shared by the tiles and reports the result through
 * onChanged. It leaves options_ alone, so the new split shows once the owner passes it back with
 * setOptions().
 */
#include "widgets/member_tile.h"

#include "widgets/text_elide.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/db/beans/bill_bean.h"
#include "core/managers/member_manager.h"
#include "widgets/app_icons.h"
#include "widgets/decorated_box.h"
#include "widgets/expandable_controller.h"
#include "widgets/image_loader.h"
#include "widgets/ink_ripple.h"
#include "widgets/multi_image.h"
#include "widgets/my_list_tile.h"
#include "widgets/styled_font.h"
#include "widgets/zy_card.h"
#include "widgets/zy_gesture_detector.h"
#include "widgets/zy_icon_view.h"
#include "widgets/zy_image.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr double kLineAvatar = 24;
constexpr int kEditBox = 32;
constexpr double kEditGlyph = 20;
constexpr double kArrowSize = 14;

// Held in a function-local static, so it is built on first use and can be set or read at any point
// of start-up. The reference lets the setter and onEdit() work on the same object.
BillMembersSheetOpener &membersSheetOpener()
{
    static BillMembersSheetOpener opener;
    return opener;
}

// Read afresh at each call, so a changed scale reaches the fonts at the next paint without a
// rebuild. Without desktop settings the factor is 1.
double desktopFontScale()
{
    const std::optional<PcSetting> &desktop = DataCenter::instance().profile().get().ext_setting.pcSetting;
    return desktop ? desktop->fontScale : 1.0;
}

// Scaled text sizes stay whole pixels, so the amounts line up between rows.
int scaledSize(double size)
{
    // A scale of 1.25 turns 12 into 15 and 14 into 18 (17.5 rounded away from zero). The floor of
    // 1 keeps the size valid for setPixelSize(), which takes only values above zero.
    return std::max(1, int(std::lround(size * desktopFontScale())));
}

// One member of the open panel: avatar, name, and the share and amount at
// the right.
class MemberLine : public QWidget
{
public:
    // Member, share and amount are resolved once, here. A line does not follow later changes;
    // rebuild() makes new lines for new options.
    MemberLine(const BillMember &member, int calcType, int income, QWidget *parent)
        : QWidget(parent)
        , info_(member.info([](qint64 mid) { return MemberManager::instance().memberOf(mid); }))
        , share_(MemberTile::shareText(calcType, member.portion))
        , amount_(MemberTile::amountText(member.amount, income))
        , income_(income)
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // The signal is not matched to this member's avatar, so any arriving image repaints the
        // line. With the line as context object the connection ends when the line is destroyed.
        connect(&ImageLoader::instance(), &ImageLoader::imageReady, this, [this] { update(); });
    }

    // Asks for the whole name unshortened. The height is the taller of avatar and text plus
    // padding: text lower than 24 gives 24 + 8 + 8 = 40, and a larger desktop font makes the line
    // grow.
    QSize sizeHint() const override
    {
        const double textHeight = std::max({QFontMetricsF(nameFont()).height(), QFontMetricsF(amountFont()).height(),
                                            QFontMetricsF(shareFont()).height()});
        const double width = kPadding.left() + kLineAvatar + kGap
            + QFontMetricsF(nameFont()).horizontalAdvance(info_.name) + trailingWidth() + kPadding.right();
        return QSize(int(std::ceil(width)),
                     int(std::ceil(std::max(kLineAvatar, textHeight))) + kPadding.top() + kPadding.bottom());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        const QRectF inner = QRectF(rect()).marginsRemoved(kPadding);
        const double middle = inner.center().y();

        ZyImageOptions avatar;
        avatar.image = info_.avator();
        avatar.defaultImage = QStringLiteral("assets/images/def_user.png");
        ZyImage::paint(painter, QRectF(inner.left(), middle - kLineAvatar / 2, kLineAvatar, kLineAvatar), avatar);

        // The amount wins the space; the name gives way with an ellipsis.
        const double trailing = std::min(trailingWidth(), inner.width() - kLineAvatar - kGap);
        const double right = inner.right();
        painter.setFont(amountFont());
        painter.setPen(MemberTile::amountColor(income_));
        // The two texts are placed from the right edge inwards: the amount ends at `right` and the
        // share ends where the amount begins. The blanks that shareText() puts after its bracket
        // keep them apart.
        const double amountWidth = QFontMetricsF(amountFont()).horizontalAdvance(amount_);
        painter.drawText(QRectF(right - amountWidth, inner.top(), amountWidth, inner.height()),
                         Qt::AlignRight | Qt::AlignVCenter, amount_);
        if (!share_.isEmpty()) {
            painter.setFont(shareFont());
            painter.setPen(ZyContextExtensions::color54(this));
            const double shareWidth = QFontMetricsF(shareFont()).horizontalAdvance(share_);
            painter.drawText(QRectF(right - amountWidth - shareWidth, inner.top(), shareWidth, inner.height()),
                             Qt::AlignLeft | Qt::AlignVCenter, share_);
        }

        const double nameLeft = inner.left() + kLineAvatar + kGap;
        const double nameWidth = std::max(0.0, right - trailing - nameLeft);
        painter.setFont(nameFont());
        painter.setPen(ZyContextExtensions::color87(this));
        const QString name = TextElide::elide(info_.name, nameFont(), nameWidth);
        painter.drawText(QRectF(nameLeft, inner.top(), nameWidth, inner.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         name);
    }

private:
    static constexpr QMargins kPadding {12, 8, 12, 8};
    static constexpr double kGap = 8;

    // The name stays at 14 pixels, while share and amount follow the desktop font scale.
    QFont nameFont() const { return styledFont(font(), 14); }
    QFont shareFont() const { return styledFont(font(), scaledSize(12)); }
    QFont amountFont() const
    {
        QFont amount = AppTheme::instance().numberStyle();
        amount.setPixelSize(scaledSize(14));
        amount.setWeight(QFont::DemiBold);
        return amount;
    }
    // Used by both sizeHint() and paintEvent(), so the room asked for matches the texts drawn. An
    // empty share takes none.
    double trailingWidth() const
    {
        return QFontMetricsF(amountFont()).horizontalAdvance(amount_)
            + (share_.isEmpty() ? 0 : QFontMetricsF(shareFont()).horizontalAdvance(share_));
    }

    MemberBean info_;
    QString share_;
    QString amount_;
    int income_;
};

// The panel's toggle mark: a forward arrow turned down while open.
class PanelArrow : public QWidget
{
public:
    explicit PanelArrow(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(20, 20);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void setOpen(bool open)
    {
        open_ = open;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The origin moves to the centre first, so that the rotation turns the arrow about its own
        // middle. The box below is therefore laid around the origin, from -10 to 10 on both axes.
        painter.translate(QRectF(rect()).center());
        if (open_)
            painter.rotate(90);
        const QRectF box(-width() / 2.0, -height() / 2.0, width(), height());
        AppIcons::paint(painter, box, AppIcon::arrowForwardIos, ZyContextExtensions::color54(this), kArrowSize);
    }

private:
    bool open_ = false;
};

// A line between member lines.
class Divider : public QWidget
{
public:
    explicit Divider(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), ZyCard::themeAt(this).divider);
    }
};

} // namespace

// Replaces the opener for tiles that already exist too, since onEdit() looks it up at each edit.
// With an empty one, edits end with a log line.
void setBillMembersSheetOpener(BillMembersSheetOpener opener)
{
    membersSheetOpener() = std::move(opener);
}

// The tile's own controller starts closed and is made even when the options bring one, so
// controller() has something to fall back on. The layout must exist before rebuild(), which adds
// content_ to it.
MemberTile::MemberTile(Options options, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
    , ownController_(new ExpandableController(false, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    rebuild();
}

void MemberTile::setOptions(Options options)
{
    if (options.controller != options_.controller && options_.controller)
        disconnect(options_.controller, nullptr, this, nullptr);
    options_ = std::move(options);
    rebuild();
}

// The controller from the options wins. Neither one belongs to content_, so the open state
// outlasts a rebuild as long as the same controller stays in use.
ExpandableController *MemberTile::controller() const
{
    return options_.controller ? options_.controller : ownController_;
}

// A single member has nothing to split, so it gets the plain row even when the tile is expandable.
bool MemberTile::isPanel() const
{
    return options_.expandable && options_.members.members.size() >= 2;
}

// False for the plain row even if the controller stands open, for instance after the split shrank
// to one member.
bool MemberTile::isExpanded() const
{
    return isPanel() && controller()->isExpanded();
}

// Type 3 takes the portion as a fraction: 0.3333 gives "[ 33.33% ]  ". Type 1 takes it as a count
// and cuts decimals off: 2.7 shows as 2. Other types give an empty string, which MemberLine takes
// as no share to draw or measure.
QString MemberTile::shareText(int calcType, double portion)
{
    QString share;
    if (calcType == 3)
        share = NumExtension::toStringAsFixedWithoutZero(portion * 100, 2) + QStringLiteral("%");
    else if (calcType == 1)
        share = QString::number(qint64(std::trunc(portion))) + translate(QStringLiteral("份"));
    else
        return QString();
    return QStringLiteral("[ ") + share + QStringLiteral(" ]  ");
}

// The sign is flipped, not forced to minus: an expense of 20 shows as -20, and one of -5 shows as
// 5.
QString MemberTile::amountText(double amount, int income)
{
    return NumExtension::numCurrencyWithCode(income == BillKind::expense ? -amount : amount);
}

QColor MemberTile::amountColor(int income)
{
    if (income == BillKind::income)
        return DataCenter::instance().upColor();
    if (income == BillKind::expense)
        return DataCenter::instance().downColor();
    // Kinds that are neither income nor expense, such as transfers, take the ordinary text colour.
    return AppTheme::instance().installed().onSurface;
}

// Builds all parts for the present options, so options_ must be set before the call. Nothing of
// the old content is reused.
void MemberTile::rebuild()
{
    // The old content may be the very thing whose tap led here (edit button, onEdit(), onChanged,
    // setOptions()), so it is deleted only once control is back in the event loop. Hiding it at
    // once takes it out of the layout until then.
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    // Cleared before either form is built, because each form sets only its own parts. The
    // accessors, followExpansion() and paintEvent() read null as "not in this form".
    listTile_ = nullptr;
    header_ = nullptr;
    editButton_ = nullptr;
    arrow_ = nullptr;
    lines_ = nullptr;
    content_ = new QWidget(this);
    layout()->addWidget(content_);
    auto *column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const auto edit = [this] { onEdit(); };

    if (!isPanel()) {
        MyListTile::Options row;
        row.title = translate(QStringLiteral("成员"));
        row.trailing = MultiImage::members(options_.members, kAvatarSize);
        row.padding = QMargins(10, 0, 10, 0);
        row.showArrow = options_.editable;
        // Without a tap handler or an arrow the row is for display only.
        if (options_.editable)
            row.onTap = edit;
        listTile_ = new MyListTile(row, content_);
        column->addWidget(listTile_);
        // Clears the card left from an earlier panel form, as paintEvent() draws nothing for the
        // plain row.
        update();
        return;
    }

    auto *headerContent = new QWidget;
    // A minimum, not a fixed height, so the header can grow with its content.
    headerContent->setMinimumHeight(int(kHeaderHeight));
    auto *headerRow = new QHBoxLayout(headerContent);
    headerRow->setContentsMargins(8, 0, 10, 0);
    headerRow->setSpacing(0);
    auto *title = new QLabel(translate(QStringLiteral("成员")));
    title->setFont(styledFont(font(), 15, QFont::Medium));
    QPalette titleColors = title->palette();
    titleColors.setColor(QPalette::WindowText, ZyCard::themeAt(this).largeBodyText);
    title->setPalette(titleColors);
    headerRow->addWidget(title);
    headerRow->addStretch(1);
    headerRow->addWidget(MultiImage::members(options_.members, kAvatarSize));
    headerRow->addSpacing(4);
    if (options_.editable) {
        // The glyph of 20 sits in the middle of a box of 32, which leaves 6 on each side as extra
        // room for the pointer.
        auto *glyph = new QWidget;
        glyph->setFixedSize(kEditBox, kEditBox);
        auto *glyphBox = new QHBoxLayout(glyph);
        glyphBox->setContentsMargins(0, 0, 0, 0);
        glyphBox->addWidget(new ZyIconView(AppIcon::edit, kEditGlyph, ZyContextExtensions::color54), 0,
                            Qt::AlignCenter);
        editButton_ = new ZyGestureDetector(glyph, edit, HitTestBehavior::opaque);
        editButton_->setFixedSize(kEditBox, kEditBox);
        editButton_->setFocusRingRadius(kEditBox / 2.0);
        editButton_->setToolTip(translate(QStringLiteral("编辑")));
        headerRow->addWidget(editButton_);
    }
    auto *arrow = new PanelArrow(headerContent);
    // Kept as a plain QWidget because PanelArrow is known only inside this source file.
    // followExpansion() casts it back, so nothing but a PanelArrow may be stored here.
    arrow_ = arrow;
    headerRow->addWidget(arrow);
    header_ = new ZyGestureDetector(
        headerContent, [this] { controller()->toggle(); }, HitTestBehavior::opaque);
    header_->setFocusRingRadius(ZyCard::kDefaultRadius);
    // The wrapper paints nothing: the panel washes the header while it is
    // hovered or held.
    header_->installEventFilter(this);
    column->addWidget(header_);

    lines_ = new QWidget;
    auto *linesColumn = new QVBoxLayout(lines_);
    linesColumn->setContentsMargins(0, 0, 0, 0);
    linesColumn->setSpacing(0);
    const QList<BillMember> &members = options_.members.members;
    // Dividers go before every line but the first: three members give three lines and two
    // dividers.
    for (int index = 0; index < members.size(); ++index) {
        if (index > 0)
            linesColumn->addWidget(new Divider(lines_));
        linesColumn->addWidget(new MemberLine(members[index], options_.members.calcType, options_.income, lines_));
    }
    column->addWidget(lines_);

    // With content_ as context object the connection goes when this content is deleted. Rebuilds
    // thus do not pile up handlers on a controller that outlives them.
    connect(controller(), &ExpandableController::expandedChanged, content_, [this] { followExpansion(); });
    // The signal tells only of changes, so the state the controller already has is applied once by
    // hand.
    followExpansion();
}

// Brings lines and arrow in step with the controller. It can be called in either form, as the
// plain row has no lines and returns at once.
void MemberTile::followExpansion()
{
    if (!lines_)
        return;
    const bool open = controller()->isExpanded();
    lines_->setVisible(open);
    static_cast<PanelArrow *>(arrow_)->setOpen(open);
    // The tile's vertical policy is fixed, so its height follows the size hint, which has just
    // changed. The parent layout has to ask for it again.
    updateGeometry();
    update();
}

// Suspends while the chooser is open, so anything read after the co_await may have changed since
// the call. `editable` is checked here as well because callers can reach this method directly.
QCoro::Task<> MemberTile::onEdit()
{
    if (!options_.editable)
        co_return;
    // A copy, held in the coroutine's frame: the callable stays alive over the wait even if
    // another opener is set meanwhile.
    const BillMembersSheetOpener opener = membersSheetOpener();
    if (!opener) {
        logInfo(QStringLiteral("no member chooser to open"), QStringLiteral("MemberTile"));
        co_return;
    }
    // The tile may be destroyed while the chooser is open. This pointer then turns null, and it
    // must be tested before any member is touched.
    QPointer<MemberTile> self(this);
    BillMembersSheetRequest request;
    request.context = this;
    request.sBid = options_.sBid;
    request.singleOnly = options_.income == BillKind::transfer;
    request.total = options_.members.total;
    request.members = options_.members;
    const std::optional<BillMembers> chosen = co_await opener(request);
    // Nothing is reported when the tile is gone, the chooser was closed, or the list is empty. The
    // last test also guards the first() below.
    if (!self || !chosen || chosen->members.isEmpty())
        co_return;
    // Read after the wait, so a handler set meanwhile is the one told. The copy matters because
    // the handler may call setOptions(), which replaces options_.onChanged while it is still
    // running.
    const std::function<void(std::optional<BillMembers>)> onChanged = options_.onChanged;
    if (!onChanged)
        co_return;
    // A first member with mid 0 stands for "no member" and is reported as none. Otherwise the
    // whole split is passed on.
    if (chosen->members.first().mid == 0)
        onChanged(std::nullopt);
    else
        onChanged(*chosen);
}

// Only watches: the base class returns false, so the header still receives its events. A header
// replaced by rebuild() no longer matches header_ and is ignored.
bool MemberTile::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == header_) {
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::Leave:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            // The wrapper takes its new state while it handles the event.
            QMetaObject::invokeMethod(this, qOverload<>(&QWidget::update), Qt::QueuedConnection);
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Paints the card beneath the child widgets, then the header's wash over it. The plain row gets
// neither.
void MemberTile::paintEvent(QPaintEvent *)
{
    if (!isPanel())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    ZyCard::Options card;
    card.color = ZyCard::themeAt(this).cardFill;
    card.shadow = false;
    const QRectF surface(rect());
    DecoratedBox::paintDecoration(painter, surface, ZyCard::resolvedDecoration(card, this));
    // A pressed header is usually hovered too, and the pressed colour wins.
    if (header_ && (header_->isHovered() || header_->isPressed())) {
        const InkRipple::Colors ink = InkRipple::standardColors(this);
        QPainterPath shape;
        shape.addRoundedRect(surface, ZyCard::kDefaultRadius, ZyCard::kDefaultRadius);
        QPainterPath band;
        // The header's geometry is relative to content_, which fills the tile without margins, so
        // it holds here as well. Cutting the band with the card's shape rounds the wash at the top
        // corners while open, and at all four when the closed header fills the card.
        band.addRect(QRectF(header_->geometry()));
        painter.fillPath(shape.intersected(band), header_->isPressed() ? ink.highlight : ink.hover);
    }
}
