// The member row and avatars, the digit pad, the reordering grid and the
// layout card's action veil.
#include "gallery.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "core/db/beans/bill_bean.h"
#include "core/managers/member_manager.h"
#include "widgets/drag_anim.h"
#include "widgets/expandable_controller.h"
#include "widgets/layout_card_overlay.h"
#include "widgets/member_tile.h"
#include "widgets/multi_image.h"
#include "widgets/numeric_keyboard.h"
#include "widgets/zy_card.h"
#include "widgets/zy_gesture_detector.h"
#include "widgets/zy_text_button.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <memory>

namespace {

// Defined above domainBRegistered on purpose: initialisers within one file run from top to bottom,
// and that one passes kSheet on while it runs.
const QString kSheet = QStringLiteral("domainb");

// Replaces the manager's whole list with seven members whose ids run from 1 to 7. Id 0 stays
// unassigned, which is what the "no member" samples rely on. Since split() calls this each time, a
// sample does not depend on which sheet was built before it.
void useMembers()
{
    const QStringList names {QStringLiteral("小明"), QStringLiteral("小红"), QStringLiteral("爸爸"),
                             QStringLiteral("妈妈"), QStringLiteral("奶奶"), QStringLiteral("爷爷"),
                             QStringLiteral("阿姨")};
    QList<MemberBean> members;
    for (int index = 0; index < names.size(); ++index) {
        MemberBean member;
        member.mid = index + 1;
        member.name = names[index];
        // Every other member has a picture of their own; the rest show the
        // default avatar.
        if (index % 2 == 0)
            member.image = QStringLiteral("random://") + names[index];
        members.append(member);
    }
    MemberManager::instance().setMembers(members);
}

// Builds the shares of one bill from pairs of member id and portion. With calcType 3 the portion
// is a ratio of the total: 90 * 0.33333 gives 29.9997 and 90 * 0.66667 gives 60.0003. With other
// types the total is divided evenly, so three pairs get 30 each, and the portion is just carried
// along. An empty list skips the loop, so there is no division by zero.
BillMembers split(int calcType, const QList<std::pair<qint64, double>> &shares, double total = 90)
{
    useMembers();
    BillMembers members;
    members.calcType = calcType;
    members.total = total;
    for (const auto &[mid, portion] : shares) {
        const double amount = calcType == 3 ? total * portion : total / shares.size();
        members.members.append(BillMember {.mid = mid, .amount = amount, .portion = portion});
    }
    return members;
}

// Returns a tile that starts open, because its controller is created with true.
MemberTile *openTile(const BillMembers &members, int income, bool editable)
{
    auto *controller = new ExpandableController(true);
    auto *tile = new MemberTile(
        {.members = members, .income = income, .expandable = true, .editable = editable, .controller = controller});
    // The tile needs the controller at construction, so the controller exists first without a
    // parent. Parenting it afterwards ties its lifetime to the tile.
    controller->setParent(tile);
    tile->setFixedWidth(340);
    return tile;
}

// A stand-in dashboard card: a rounded surface with its title.
class SampleCard : public QWidget
{
public:
    SampleCard(QString title, QSize size, QColor accent)
        : title_(std::move(title))
        , size_(size)
        , accent_(accent)
    {
        // With a fixed policy in both directions, layouts keep the card at exactly sizeHint(), so
        // each sample has the size its caller asked for.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return size_; }

protected:
    // Colours are looked up from the widget on each paint, not stored, so they fit the theme in
    // force at that moment. Only the accent is fixed at construction.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ZyCard::themeAt(this).card);
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
        painter.setBrush(accent_);
        // The square covers 12 to 36 in both directions. The title starts at 44, 8 further right,
        // and its width leaves 12 free at the right edge: on a card 120 wide it has 120 - 56 = 64
        // pixels.
        painter.drawRoundedRect(QRectF(12, 12, 24, 24), 6, 6);
        QFont font = this->font();
        font.setPixelSize(14);
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        // The shapes were drawn with no pen, and text is drawn with the pen, so a colour has to be
        // set before the first drawText().
        painter.setPen(ZyContextExtensions::color87(this));
        painter.drawText(QRectF(44, 12, width() - 56, 24), Qt::AlignLeft | Qt::AlignVCenter, title_);
        // Changing the local font does not reach the painter, which holds its own copy, hence the
        // second setFont(). The weight set for the title carries over to the amount.
        font.setPixelSize(17);
        painter.setFont(font);
        painter.setPen(ZyContextExtensions::color54(this));
        painter.drawText(QRectF(12, 44, width() - 24, height() - 56), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("1,280.00"));
    }

private:
    QString title_;
    QSize size_;
    QColor accent_;
};

// Wraps around after the last colour, so index 6 gives the same colour as 0. The index must not be
// negative, because % keeps the sign and the list would be read out of range.
QColor accentOf(int index)
{
    static const QList<QColor> colors {QColor(0xFFA000), QColor(0x009925), QColor(0xD50F25),
                                       QColor(0x2196F3), QColor(0x9C27B0), QColor(0x607D8B)};
    return colors[index % colors.size()];
}

// A grid of six cards in three columns, kept with its list.
struct GridSample
{
    // The names also serve as keys: the card builder finds a card's accent with indexOf(), and the
    // sheets find a slot by name. They therefore have to be distinct, and a renamed entry must be
    // renamed in the sheets too.
    Observable<QList<QString>> items {{QStringLiteral("账本封面"), QStringLiteral("收支统计"),
                                       QStringLiteral("分类统计"), QStringLiteral("账本预算"), QStringLiteral("纪念日"),
                                       QStringLiteral("存钱")}};
};

// Each call makes its own list, so lifting or moving a card in one grid leaves the others alone.
// The list lives on the heap because the card builder uses it after this function has returned.
DragAnim<QString> *cardGrid(QWidget *owner)
{
    auto *sample = new GridSample;
    auto *grid = new DragAnim<QString>(
        sample->items,
        [](const QList<QWidget *> &views) {
            // Fills the rows from left to right: index 4 lands in row 1, column 1. The box is
            // handed back without a parent.
            auto *box = new QWidget;
            auto *cells = new QGridLayout(box);
            cells->setContentsMargins(0, 0, 0, 0);
            cells->setSpacing(8);
            for (int index = 0; index < views.size(); ++index)
                cells->addWidget(views[index], index / 3, index % 3);
            return box;
        },
        [sample](const QString &item, const DragAnim<QString>::Wrap &wrap) {
            return wrap(new SampleCard(item, QSize(120, 88), accentOf(int(sample->items.get().indexOf(item)))));
        },
        {}, owner);
    // QObject emits destroyed from its base destructor, after the grid's own destructor and
    // members are done. The list thus outlives everything in the grid that may still refer to it.
    QObject::connect(grid, &QObject::destroyed, [sample] { delete sample; });
    return grid;
}

// An empty preview leaves the veil as it was constructed, which is the closed sample. A number
// sets how far it has come in, 0.5 for half way and 1 for fully open. Both callbacks do nothing,
// since a sample has no page to act on.
LayoutCardOverlay *overlayCard(const QString &title, QColor accent, std::optional<double> preview)
{
    auto *overlay = new LayoutCardOverlay(
        std::make_shared<HomeCardBean>(), new SampleCard(title, QSize(260, 96), accent), [] {}, [] {});
    if (preview)
        overlay->showForPreview(*preview);
    return overlay;
}

// Works on a copy of the current profile and puts it back whole, so the other settings survive.
// The change is global and stays after the sheet is built, which is why the keypad sheets set the
// order themselves.
void setDialpad(int dialpad)
{
    ProfileBean profile = DataCenter::instance().profile().get();
    profile.bill_setting.dialpad = dialpad;
    DataCenter::instance().profile().replace(profile);
}

NumericKeyboard *numericKeypad(const QString &text, NumericKeyboard::Options options = {})
{
    auto *value = new Observable<QString>(text);
    auto *keyboard = new NumericKeyboard(*value, std::move(options));
    // The keypad refers to this value, so it is created first and becomes the keypad's child
    // afterwards. Children are deleted in the QObject destructor, later than the keypad's own, so
    // the value is still there while the keypad is torn down.
    value->setParent(keyboard);
    // The height is asked for after construction, when the options are already applied, so a
    // header strip counts: 268 with one against 248 without.
    keyboard->setFixedSize(320, keyboard->preferredHeight());
    return keyboard;
}

// Initialising this constant runs the lambda once, and that is what registers the sheets. The
// registrations are temporaries that end with their statement, and the widgets are made only
// inside the builder lambdas passed to them.
const bool domainBRegistered = [] {
    GalleryRegistration(kSheet, QStringLiteral("Member avatars: 28, white frame, 3/7 step, text after 4"), [] {
        return galleryRow({
            {QStringLiteral("one member"), MultiImage::members(split(1, {{1, 1}}), 28)},
            {QStringLiteral("three, no text"), MultiImage::members(split(1, {{1, 1}, {2, 1}, {3, 1}}), 28)},
            {QStringLiteral("seven: 5 and 等7人"),
             MultiImage::members(split(1, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}}), 28)},
            {QStringLiteral("no member"), MultiImage::members(split(1, {{0, 1}}), 28)},
            {QStringLiteral("avatar off"),
             MultiImage::members(split(1, {{2, 1}}), 28, MultiImageMembersOptions {.avatar = false})},
        });
    });
    GalleryRegistration(kSheet, QStringLiteral("Member row as a list row"), [] {
        auto *editable = new MemberTile({.members = split(1, {{1, 1}}), .editable = true});
        auto *readOnly = new MemberTile({.members = split(1, {{1, 1}, {2, 1}, {3, 1}})});
        auto *none = new MemberTile({.members = split(1, {{0, 1}}), .editable = true});
        return galleryRow({{QStringLiteral("editable, one member"), galleryFixedWidth(editable, 320)},
                           {QStringLiteral("read only, three members"), galleryFixedWidth(readOnly, 320)},
                           {QStringLiteral("no member chosen"), galleryFixedWidth(none, 320)}});
    });
    GalleryRegistration(kSheet, QStringLiteral("Member row as a panel, closed"), [] {
        auto *plain = new MemberTile({.members = split(1, {{1, 1}, {2, 1}}), .expandable = true, .editable = true});
        auto *focused = new MemberTile({.members = split(1, {{1, 1}, {2, 1}}), .expandable = true, .editable = true});
        // Qt gives keyboard focus to one widget at a time, so the focused look is set directly.
        // That lets several focused samples stand in one row.
        focused->header()->showFocusedForPreview();
        auto *editFocus
            = new MemberTile({.members = split(1, {{1, 1}, {2, 1}, {3, 1}}), .expandable = true, .editable = true});
        editFocus->editButton()->showFocusedForPreview();
        auto *readOnly = new MemberTile({.members = split(1, {{1, 1}, {2, 1}}), .expandable = true});
        auto *hovered = new MemberTile({.members = split(1, {{1, 1}, {2, 1}}), .expandable = true});
        hovered->header()->showHoveredForPreview();
        return galleryRow({{QStringLiteral("editable"), galleryFixedWidth(plain, 320)},
                           {QStringLiteral("header hovered"), galleryFixedWidth(hovered, 320)},
                           {QStringLiteral("header focused"), galleryFixedWidth(focused, 320)},
                           {QStringLiteral("edit glyph focused"), galleryFixedWidth(editFocus, 320)},
                           {QStringLiteral("read only: no glyph"), galleryFixedWidth(readOnly, 320)}});
    });
    GalleryRegistration(kSheet, QStringLiteral("Member row as a panel, open: one line per member"), [] {
        // The transfer's portions are 0, yet both members show an amount, because split() divides
        // 90 evenly into 45 each for calcType 2.
        return galleryRow({
            {QStringLiteral("expense by ratio"),
             openTile(split(3, {{1, 0.33333}, {2, 0.66667}}), BillKind::expense, true)},
            {QStringLiteral("income by portions"),
             openTile(split(1, {{3, 1.5}, {4, 1}, {5, 2}}), BillKind::income, false)},
            {QStringLiteral("transfer by amount"), openTile(split(2, {{6, 0}, {7, 0}}), BillKind::transfer, false)},
        });
    });

    GalleryRegistration(kSheet, QStringLiteral("Numeric keypad: telephone order, 248 high"), [] {
        setDialpad(1);
        return galleryRow({{QStringLiteral("typing 12.5"), numericKeypad(QStringLiteral("12.5"))},
                           {QStringLiteral("whole numbers: no point"), numericKeypad(QString(), {.hideDot = true})}});
    });
    GalleryRegistration(kSheet, QStringLiteral("Numeric keypad: key states"), [] {
        setDialpad(1);
        NumericKeyboard *states = numericKeypad(QString());
        states->key(u'2')->showHoveredForPreview();
        states->key(u'5')->showPressedForPreview();
        states->key(u'C')->showFocusedForPreview();
        // Built without a parent and passed in through the options, so it is part of the keypad
        // before the height is measured.
        auto *header = new QLabel(QStringLiteral("  剩余 30.00"));
        QFont font = header->font();
        font.setPixelSize(12);
        header->setFont(font);
        QPalette colors = header->palette();
        colors.setColor(QPalette::WindowText, ZyContextExtensions::color54(nullptr));
        header->setPalette(colors);
        return galleryRow(
            {{QStringLiteral("2 hovered, 5 pressed, C focused"), states},
             {QStringLiteral("with a header strip: 268 high"), numericKeypad(QString(), {.header = header})}});
    });
    GalleryRegistration(kSheet, QStringLiteral("Numeric keypad: calculator order"), [] {
        // The keypad takes the order the profile has when it is built; the
        // sheets after this one get the telephone order back.
        setDialpad(2);
        NumericKeyboard *calculator = numericKeypad(QStringLiteral("7"));
        setDialpad(1);
        return galleryRow({{QStringLiteral("dialpad 2: 7 8 9 on top"), calculator}});
    });

    GalleryRegistration(kSheet, QStringLiteral("Reordering grid"), [] {
        auto *rest = cardGrid(nullptr);
        auto *dragging = cardGrid(nullptr);
        dragging->showDraggedForPreview(dragging->slotOf(QStringLiteral("收支统计")));
        auto *focused = cardGrid(nullptr);
        focused->slotOf(QStringLiteral("纪念日"))->frame()->showFocusedForPreview();
        return galleryRow({{QStringLiteral("at rest"), rest},
                           {QStringLiteral("收支统计 lifted: half transparent"), dragging},
                           {QStringLiteral("纪念日 focused: Ctrl+arrows move it"), focused}});
    });
    GalleryRegistration(kSheet, QStringLiteral("Reordering grid: the drag image of a lifted card"), [] {
        DragAnim<QString> *grid = cardGrid(nullptr);
        DragAnimSlot *lifted = grid->slotOf(QStringLiteral("收支统计"));
        grid->showDraggedForPreview(lifted);
        // Laid out as the grid will show it.
        lifted->content()->resize(lifted->content()->sizeHint());
        // Taken after the resize, so the picture comes from the content at its preferred size and
        // not from the default geometry of a widget that no layout has placed yet.
        QWidget *image = DragAnimState::snapshotOf(lifted->content());
        return galleryRow({{QStringLiteral("the grid"), grid}, {QStringLiteral("the card under the pointer"), image}});
    });

    GalleryRegistration(kSheet, QStringLiteral("Layout card veil: black 70 %, radius 8, halves slide in"), [] {
        return galleryRow(
            {{QStringLiteral("closed"), overlayCard(QStringLiteral("账本封面"), accentOf(0), std::nullopt)},
             {QStringLiteral("half way in"), overlayCard(QStringLiteral("收支统计"), accentOf(1), 0.5)},
             {QStringLiteral("open: 替换 | 设置"), overlayCard(QStringLiteral("账本预算"), accentOf(3), 1)}});
    });
    GalleryRegistration(kSheet, QStringLiteral("Layout card veil: action focused"), [] {
        // Opened fully first, so that the focused button is in its final place.
        LayoutCardOverlay *overlay = overlayCard(QStringLiteral("存钱"), accentOf(5), 1);
        overlay->configButton()->showFocusedForPreview();
        return galleryRow({{QStringLiteral("设置 focused"), overlay}});
    });
    return true;
}();

} // namespace
