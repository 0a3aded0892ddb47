/*
 * Splits a bill's total among several members, in a dialog that completes with the edited split.
 * The member stream feeds the candidates; a tapped one joins the split, and BillOperations or a
 * reset works on the shares in members_, which the rows, the totals line and the keypad header
 * then show. A member's text lives in a node that its field and the keypad both use, so rows can
 * be torn down and rebuilt without losing it. After a change, texts of members without a fixed
 * share are written back to the nodes. Candidates are painted cells, in a sideways strip or,
 * expanded, a grid.
 */
#include "widgets/sheet/multi_members_choose.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/beans/bill_operations.h"
#include "core/managers/member_manager.h"
#include "widgets/animation/animation_controller.h"
#include "widgets/app_icons.h"
#include "widgets/color_palette.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/focus_node.h"
#include "widgets/image_loader.h"
#include "widgets/keypad_overlay.h"
#include "widgets/number_input.h"
#include "widgets/numeric_keyboard.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/painted_cells.h"
#include "widgets/place_theme.h"
#include "widgets/sheet/chooser_pages.h"
#include "widgets/styled_font.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_gesture_detector.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_image.h"
#include "widgets/zy_scroll_configuration.h"
#include "widgets/zy_sliding_control.h"
#include "widgets/zy_text_button.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <chrono>
#include <cmath>

namespace {

constexpr double kSplitCandidateAvatar = 40;
constexpr double kSplitRowAvatar = 36;
constexpr int kSplitCardPadding = 12;

// Serves both the ZyImage of a split row and the painted candidate cell, which differ in size
// alone. A member without an id takes the colour of id 0.
ZyImageOptions splitAvatarLook(const MemberBean &member, double size)
{
    ZyImageOptions look;
    look.image = member.avator();
    look.text = member.name;
    look.textBackgroundColor = ColorPalette::staticColorWithId(member.mid.value_or(0));
    look.width = size;
    look.height = size;
    return look;
}

// WindowText is the palette role a QLabel draws its text with. The rest of the label's palette is
// kept.
void setSplitTextColor(QLabel *shown, const QColor &color)
{
    QPalette look = shown->palette();
    look.setColor(QPalette::WindowText, color);
    shown->setPalette(look);
}

// Small "已归档" pill after an archived member's name.
class SplitArchivedBadge : public QWidget
{
public:
    SplitArchivedBadge()
        : text_(translate(QStringLiteral("已归档")))
    {
        setObjectName(QStringLiteral("MemberArchivedBadge"));
        // Set here because sizeHint measures the text with the widget's own font; a font set later
        // would change the pill's size.
        setFont(styledFont(font(), 10, QFont::Medium));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QString text() const { return text_; }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        // Rounded up so that a fractional advance is not cut, with 5 pixels of room on either side
        // and 1 above and below: a text 30.2 wide gives a pill of 31 + 10 = 41.
        return QSize(int(std::ceil(metrics.horizontalAdvance(text_))) + 10, int(std::ceil(metrics.height())) + 2);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        PageKit::fillRounded(painter, QRectF(rect()), ZyContextExtensions::color12(this), 4);
        painter.setPen(ZyContextExtensions::color54(this));
        painter.drawText(rect(), Qt::AlignCenter, text_);
    }

private:
    QString text_;
};

// The small arrow of the members card: right when collapsed, down when
// expanded, turning between the two.
class MembersCardArrow : public QWidget
{
public:
    explicit MembersCardArrow(AnimationController *turn)
        : turn_(turn)
    {
        setFixedSize(18, 18);
        connect(turn_, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Turns the icon about its centre: the origin moves to the middle, rotates, and moves
        // back. A value of 0 points right, 0.5 stands at 45 degrees and 1 points down.
        painter.translate(width() / 2.0, height() / 2.0);
        painter.rotate(90 * turn_->value());
        painter.translate(-width() / 2.0, -height() / 2.0);
        AppIcons::paint(painter, QRectF(rect()), AppIcon::keyboardArrowRight, ZyContextExtensions::color54(this), 18);
    }

private:
    // Not owned. The controller is a child of the sheet, whose destructor deletes the pages
    // holding this arrow before its remaining children go.
    AnimationController *turn_;
};

ZyCard *splitCard(QWidget *content)
{
    ZyCardOptions look;
    look.margin = QMargins(0, 0, 0, 0);
    look.padding = QMargins(kSplitCardPadding, 10, kSplitCardPadding, 12);
    return new ZyCard(content, look);
}

// 12 or 12.50: the cents only when there are some.
QString splitFixedAmountText(double amount)
{
    // Rounding comes before the test for cents, so that 11.999 reads 12 and not 12.00, while 12.5
    // keeps both places as 12.50.
    const double rounded = centRound(amount);
    if (NumExtension::isZero(rounded - std::trunc(rounded)))
        return QString::number(qint64(std::llround(rounded)));
    return QString::number(rounded, 'f', 2);
}

} // namespace

// Builds the page shown while there are no members to choose from. The page comes back without a
// parent, for the caller to place in a layout or stack. `view` must not be null: it receives the
// empty view, which the page owns.
QWidget *noMembersPage(QWidget *owner, EmptyView **view)
{
    EmptyView::Options look;
    look.height = 300;
    // Turns null when the owner is destroyed, so a press that comes after that does nothing.
    QPointer<QWidget> guard = owner;
    auto *add = new ZyTextButton(
        PageKit::text(translate(QStringLiteral("添加成员")), PageKit::TextLook {.size = 14, .weight = QFont::Medium}),
        [guard] {
            if (!guard)
                return;
            // A QCoro task starts at the call and runs on after its handle is dropped, so the
            // manager opens without anything waiting for it.
            QCoro::Task<> page = ChooserPages::openMemberManager(guard->window());
            Q_UNUSED(page);
        });
    add->setObjectName(QStringLiteral("MemberChooseAdd"));
    look.bottom = add;
    auto *empty = new EmptyView(look);
    empty->setFixedHeight(300);
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(empty);
    column->addStretch(1);
    *view = empty;
    return page;
}

// Notes on entry whether the bill came with a total. With one, the shares must add up to it before
// the split can be confirmed; with none, a difference neither shows a hint nor blocks the confirm
// button. The test reads members_, since the parameter has been moved from by then.
MultiMembersChoose::MultiMembersChoose(BillMembers members, std::optional<QString> sBid, QWidget *parent)
    : QWidget(parent)
    , members_(std::move(members))
    , sBid_(std::move(sBid))
    , totalWasZero_(NumExtension::isZero(members_.total))
{
    setObjectName(QStringLiteral("MultiMembersChoose"));
    // The types are 1 for shares, 2 for fixed amounts and 3 for percentages. Anything else falls
    // back to fixed amounts, as the tabs have no segment for it and the texts are formatted by
    // type.
    if (members_.calcType < 1 || members_.calcType > 3)
        members_.calcType = 2;
    // Must exist before buildBody, which hands it to the arrow, and the arrow connects to it at
    // once.
    arrowTurn_ = new AnimationController(std::chrono::milliseconds(200), this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    pages_ = new QStackedWidget;
    column->addWidget(pages_, 1);

    // The order of adding fixes the indices that onStreamMembers turns to: 0 is the page without
    // members, 1 the body that buildBody adds next.
    pages_->addWidget(noMembersPage(this, &empty_));

    buildBody();
    keypad_ = new KeypadOverlay;
    column->addWidget(keypad_);
    // -1 stands for no open keypad; refreshKeypadHeader and keepFieldVisible do nothing while it
    // is set.
    connect(keypad_, &KeypadOverlay::closed, this, [this] { keypadMid_ = -1; });

    try {
        // The handler uses the pages, the rows, the candidates and the keypad, so listening starts
        // after all of them are built. When the stream cannot be opened, the error is logged and
        // the sheet stays on its page without members.
        stream_ = memberStream(sBid_);
        stream_->listen(this, [this](const QList<MemberBean> &list) { onStreamMembers(list); });
    } catch (const std::exception &error) {
        logError(QStringLiteral("multi_members_choose"), error);
    }
    // Rows follow the cache of all members (names, archived marks).
    connect(&MemberManager::instance().observableMembers(), &ObservableBase::changed, this, [this] {
        // Until the stream has answered there are no rows to bring up to date; its first answer
        // with members builds them.
        if (streamAnswered_)
            rebuildRows();
    });
    connect(&ImageLoader::instance(), &ImageLoader::imageReady, this, [this] {
        if (candidates_)
            candidates_->update();
    });
    pages_->setCurrentIndex(0);
    setMinimumHeight(360);
}

// Left to the QWidget destructor, the children would be deleted after this class's own fields,
// nodes_ among them, and the inputs and the keyboard would for a while point at texts and focus
// nodes already destroyed.
MultiMembersChoose::~MultiMembersChoose()
{
    // The fields and the keypad go before the texts and nodes they are bound to.
    delete keypad_;
    delete pages_;
}

// The result that means "no sharing": one entry of id 0 with nothing to pay. It differs from a
// dismissed dialog, for which show returns nothing, and from a real split, since addMember refuses
// id 0.
BillMembers MultiMembersChoose::noMembersMarker()
{
    BillMembers marker;
    marker.calcType = 1;
    marker.total = 0;
    marker.members.append(BillMember {0, std::nullopt, 0.0, 0.0, false});
    return marker;
}

// A missing or empty id means the local members, any other id the members of that book. isLocal
// and show make the same test, so the list, the add tile and the manager button agree; change them
// together.
std::unique_ptr<WatchedQuery<QList<MemberBean>>> MultiMembersChoose::memberStream(const std::optional<QString> &sBid)
{
    if (!sBid || sBid->isEmpty())
        return MemberManager::instance().localMembers();
    return MemberManager::instance().bookMembers(*sBid);
}

bool MultiMembersChoose::isLocal() const
{
    return !sBid_ || sBid_->isEmpty();
}

// Builds page 1 of the stack: the members card, the split card, the totals and the two buttons,
// all in one scroll area. It creates the labels, the rows layout and the button that refresh and
// rebuildRows later use without a null check, so it has to run before either of them.
void MultiMembersChoose::buildBody()
{
    scroll_ = new QScrollArea;
    scroll_->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the viewport, so the rows stretch with the dialog and the
    // expanded candidates wrap anew.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("MultiMembersBody"));
    auto *body = new QVBoxLayout(content);
    body->setContentsMargins(12, 4, 12, 12);
    body->setSpacing(12);

    body->addWidget(buildHorziMembers());
    body->addWidget(buildCalcContainer());

    // The total and what is left of it.
    auto *totals = new QHBoxLayout;
    totals->setContentsMargins(4, 0, 4, 0);
    totals->setSpacing(0);
    total_ = PageKit::text(QString(), PageKit::TextLook {.size = 14, .weight = QFont::Medium});
    total_->setObjectName(QStringLiteral("MultiMembersTotal"));
    setSplitTextColor(total_, ZyContextExtensions::color87(this));
    totals->addWidget(total_);
    balance_ = PageKit::text(QString(), PageKit::TextLook {.size = 14, .weight = QFont::Medium});
    balance_->setObjectName(QStringLiteral("MultiMembersBalance"));
    totals->addWidget(balance_);
    totals->addStretch(1);
    body->addLayout(totals);

    ZyConfirmButtonOptions confirmLook;
    confirmLook.height = 44;
    confirmLook.inDialog = false;
    auto *confirmButton = new ZyConfirmButton(
        translate(QStringLiteral("确 定")), [this] { confirm(); }, confirmLook);
    confirmButton->setObjectName(QStringLiteral("MultiMembersConfirm"));
    // The inner button is kept, not its wrapper, because refresh switches this one on and off and
    // isConfirmEnabled reads it back.
    confirm_ = confirmButton->button();
    body->addWidget(confirmButton);

    QLabel *cancelText = PageKit::text(translate(QStringLiteral("取消成员分摊")), PageKit::TextLook {.size = 13});
    QFont underlined = cancelText->font();
    underlined.setUnderline(true);
    cancelText->setFont(underlined);
    auto *cancel = new ZyTextButton(cancelText, [this] { cancelSharing(); });
    cancel->setObjectName(QStringLiteral("MultiMembersCancelSharing"));
    cancelSharing_ = cancel;
    body->addWidget(cancel, 0, Qt::AlignHCenter);
    body->addStretch(1);

    scroll_->setWidget(content);
    pages_->addWidget(new ZyScrollConfiguration(scroll_));
}

// The card stays filled when collapsed too: toggling changes how the candidates are laid out, from
// a strip to a grid, and not whether they are shown.
QWidget *MultiMembersChoose::buildHorziMembers()
{
    // Its header, then the candidates.
    auto *membersBox = new QWidget;
    auto *membersColumn = new QVBoxLayout(membersBox);
    membersColumn->setContentsMargins(0, 0, 0, 0);
    membersColumn->setSpacing(8);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(2);
    auto *toggleBox = new QWidget;
    auto *toggleRow = new QHBoxLayout(toggleBox);
    toggleRow->setContentsMargins(0, 4, 4, 4);
    toggleRow->setSpacing(2);
    QLabel *title = PageKit::text(translate(QStringLiteral("成员列表")),
                                  PageKit::TextLook {.size = 15, .weight = QFont::DemiBold});
    setSplitTextColor(title, ZyContextExtensions::color87(this));
    toggleRow->addWidget(title);
    arrow_ = new MembersCardArrow(arrowTurn_);
    toggleRow->addWidget(arrow_);
    // Wraps the title and the arrow in one detector, so that a tap on either of them toggles the
    // card.
    auto *toggle = new ZyGestureDetector(toggleBox, [this] { toggleExpanded(); });
    toggle->setObjectName(QStringLiteral("MultiMembersToggle"));
    toggle->setCursor(Qt::PointingHandCursor);
    header->addWidget(toggle);
    header->addStretch(1);
    ZyIconButtonOptions searchLook;
    searchLook.iconSize = 20;
    searchLook.constraints = QSize(32, 32);
    searchLook.padding = QMargins(6, 6, 6, 6);
    auto *search = new ZyIconButton(
        AppIcon::search, [this] { openSearch(); }, searchLook);
    search->setObjectName(QStringLiteral("MultiMembersSearch"));
    search->setToolTip(translate(QStringLiteral("搜索")));
    search_ = search;
    header->addWidget(search);
    membersColumn->addLayout(header);
    candidates_ = new MemberCandidatesView;
    candidates_->setObjectName(QStringLiteral("MultiMembersCandidates"));
    connect(candidates_, &MemberCandidatesView::memberTapped, this, [this](qint64 mid) { addMember(mid); });
    connect(candidates_, &MemberCandidatesView::addTapped, this, [this] { tapAddTile(); });
    membersColumn->addWidget(candidates_);
    return splitCard(membersBox);
}

// Creates the tabs, the empty rows layout and the hint. The rows themselves come later from
// rebuildRows, once the stream has brought members.
QWidget *MultiMembersChoose::buildCalcContainer()
{
    // The tabs, then a row per member of the split.
    auto *calcBox = new QWidget;
    auto *calcColumn = new QVBoxLayout(calcBox);
    calcColumn->setContentsMargins(0, 0, 0, 0);
    calcColumn->setSpacing(6);
    // The numbers are the calcType codes, offered in the order 2, 1, 3: fixed amounts, shares,
    // percentages.
    QList<std::pair<int, std::optional<QString>>> segments;
    segments.append({2, translate(QStringLiteral("固定值"))});
    segments.append({1, translate(QStringLiteral("份额"))});
    segments.append({3, translate(QStringLiteral("百分比"))});
    ZySlidingControl::Options tabLook;
    tabLook.fixedWidth = 100;
    tabs_ = ZySlidingControl::create<int>(
        members_.calcType, [this](const int &type) { setCalcType(type); }, segments, tabLook);
    tabs_->setObjectName(QStringLiteral("MemberSplitTabs"));
    calcColumn->addWidget(tabs_, 0, Qt::AlignHCenter);
    // The rows have a host of their own, so rebuildRows can empty their layout to the last item
    // without touching the tabs above or the hint below.
    auto *rowsHost = new QWidget;
    rows_ = new QVBoxLayout(rowsHost);
    rows_->setContentsMargins(0, 4, 0, 0);
    rows_->setSpacing(0);
    calcColumn->addWidget(rowsHost);
    EmptyView::Options hintLook;
    hintLook.title = translate(QStringLiteral("点击上方成员，添加参与人"));
    hintLook.height = 150;
    hintLook.iconWidth = 80;
    noMembersHint_ = new EmptyView(hintLook);
    noMembersHint_->setObjectName(QStringLiteral("MultiMembersHint"));
    noMembersHint_->setFixedHeight(150);
    calcColumn->addWidget(noMembersHint_);
    return splitCard(calcBox);
}

// An empty list closes the keypad and turns to the page without members, but leaves the split as
// it is. With members, the candidates are always renewed, while the rows are built just on the way
// in from page 0: building them again here would close the keypad on someone typing, so later
// answers refresh the labels alone.
void MultiMembersChoose::onStreamMembers(const QList<MemberBean> &members)
{
    streamAnswered_ = true;
    streamMembers_ = members;
    if (members.isEmpty()) {
        keypad_->close();
        pages_->setCurrentIndex(0);
        return;
    }
    // Read before the page is turned; afterwards the index would be 1 in either case and the rows
    // would not be built.
    const bool first = pages_->currentIndex() == 0;
    pages_->setCurrentIndex(1);
    rebuildCandidates();
    if (first)
        rebuildRows();
    else
        refresh();
}

// The stream's members that are not yet in the split, in the stream's order: of A, B and C with B
// in the split, A and C are offered. The list is worked out anew at each call, so a member taken
// out of the split returns to its old place.
QList<MemberBean> MultiMembersChoose::candidates() const
{
    QList<MemberBean> offered;
    for (const MemberBean &member : streamMembers_) {
        const qint64 mid = member.mid.value_or(0);
        const bool inSplit = std::any_of(members_.members.begin(), members_.members.end(),
                                         [mid](const BillMember &entry) { return entry.mid == mid; });
        if (!inSplit)
            offered.append(member);
    }
    return offered;
}

// The candidates change their height at once, while the arrow takes its 200 ms to turn.
void MultiMembersChoose::toggleExpanded()
{
    expanded_ = !expanded_;
    if (expanded_)
        arrowTurn_->forward();
    else
        arrowTurn_->reverse();
    candidates_->setExpanded(expanded_);
}

double MultiMembersChoose::arrowTurn() const
{
    return arrowTurn_->value();
}

// Null until a keypad has been opened.
QLabel *MultiMembersChoose::keypadTitle() const
{
    return keypadTitle_.data();
}

QLabel *MultiMembersChoose::keypadRemain() const
{
    return keypadRemain_.data();
}

bool MultiMembersChoose::isConfirmEnabled() const
{
    return confirm_ && confirm_->isEnabled();
}

// Finds the row by the object name that buildMemberItem gives it, such as MemberSplitRow_7 for id
// 7, so both patterns must stay alike. Null for a member that has no row.
QWidget *MultiMembersChoose::rowOf(qint64 mid) const
{
    return findChild<QWidget *>(QStringLiteral("MemberSplitRow_%1").arg(mid));
}

NumberCustomInput *MultiMembersChoose::inputOf(qint64 mid) const
{
    QWidget *row = rowOf(mid);
    return row ? row->findChild<NumberCustomInput *>() : nullptr;
}

QString MultiMembersChoose::textOf(qint64 mid) const
{
    const auto node = nodes_.find(mid);
    return node == nodes_.end() ? QString() : node->second.text->get();
}

// The text a node starts with when its member's row is first built. Shares and percentages are cut
// to whole numbers, so a portion of 0.335 reads 33 in percent. A member that already has a node
// keeps the text it has.
QString MultiMembersChoose::initialText(const BillMember &member) const
{
    switch (members_.calcType) {
    case 1:
        return QString::number(qint64(std::trunc(member.portion)));
    case 3:
        return QString::number(qint64(std::trunc(member.portion * 100)));
    default:
        return NumExtension::toStringAsFixedWithoutZero(member.amount);
    }
}

// The text written back after the shares were worked out again. Unlike initialText it keeps the
// fraction of a percentage, so a portion of 0.335 reads 33.5, and a fixed amount shows either no
// cents or both places, so 12.5 reads 12.50.
QString MultiMembersChoose::notifyText(const BillMember &member) const
{
    switch (members_.calcType) {
    case 1:
        return QString::number(qint64(std::trunc(member.portion)));
    case 3:
        return NumExtension::toStringAsFixedWithoutZero(member.portion * 100);
    default:
        return splitFixedAmountText(member.amount);
    }
}

// Returns the member's node, making it on first use; `text` counts for a new node alone. The
// inputs keep raw pointers to the text and the focus node, so both live on the heap and keep their
// addresses when the data moves into the map.
MemberNodeData &MultiMembersChoose::nodeOf(qint64 mid, const QString &text)
{
    auto found = nodes_.find(mid);
    if (found != nodes_.end())
        return found->second;
    MemberNodeData data;
    data.text = std::make_unique<Observable<QString>>(text);
    data.focusNode = std::make_unique<FocusNode>();
    // Focus is what opens the keypad, whether it came from a tap on the field or from
    // focusNeighbour. The id is captured instead of the node, and openKeypad looks the node up
    // again.
    connect(data.focusNode.get(), &FocusNode::focusChanged, this, [this, mid](bool hasFocus) {
        if (hasFocus)
            openKeypad(mid);
    });
    return nodes_.emplace(mid, std::move(data)).first->second;
}

// Call it after the member's row is gone. The keypad closes before the erase, because its keyboard
// edits this node's text by reference.
void MultiMembersChoose::dropNode(qint64 mid)
{
    if (keypadMid_ == mid)
        keypad_->close();
    nodes_.erase(mid);
}

// Brings a tapped candidate into the split. The node is made first so that setMembersNotify finds
// it and can replace the provisional "1" with the share worked out. The candidates are then
// renewed, to drop the member from them, and the rows, to show it.
void MultiMembersChoose::addMember(qint64 mid)
{
    // Id 0 is what a candidate without an id sends, and the id that noMembersMarker uses, so it
    // must not enter a split.
    if (mid == 0)
        return;
    nodeOf(mid, QStringLiteral("1"));
    BillOperations::addMember(members_, mid);
    setMembersNotify();
    rebuildCandidates();
    rebuildRows();
}

// Local members can be added from here. For a book's own members the tile just tells where to add
// them, in the settings of the shared book.
void MultiMembersChoose::tapAddTile()
{
    if (isLocal()) {
        QCoro::Task<> editor = ChooserPages::openMemberEditor(window());
        Q_UNUSED(editor);
        return;
    }
    showToast(translate(QStringLiteral("请在共享账本设置中添加新成员")));
}

// The member leaves the split before the rows are rebuilt; otherwise it would get a row and stay
// bound to its node. The candidates come last and offer it again.
void MultiMembersChoose::removeMember(qint64 mid)
{
    BillOperations::removeMember(members_, mid);
    // Its row goes first: the field is bound to the node.
    rebuildRows();
    dropNode(mid);
    rebuildCandidates();
}

// Both the field and the keypad report here. The number goes on as it was typed, so 25 in the
// percentage tab is passed as 25 and not as 0.25. The labels are refreshed without rebuilding the
// rows, since a rebuild would close the keypad after the first digit.
void MultiMembersChoose::onMemberInputChanged(qint64 mid, const QString &text)
{
    const double value = NumberCustomInput::valueOf(text);
    BillOperations::setMember(members_, mid, !totalWasZero_, value);
    setMembersNotify();
    refresh();
}

void MultiMembersChoose::setCalcType(int calcType)
{
    if (calcType < 1 || calcType > 3)
        return;
    // Set before the comparison below, so that a type set from code moves the tabs as well.
    tabs_->setValue(calcType);
    // Choosing the current type again must not reach reset(), or the split would be reset for
    // nothing.
    if (calcType == members_.calcType)
        return;
    members_.calcType = calcType;
    // For a bill that came without a total, whatever total the edits have given it is dropped on
    // going to shares or percentages. Fixed amounts keep it.
    if (totalWasZero_ && calcType != 2)
        members_.total = 0;
    members_.reset();
    // The nodes outlive the rows and pay no heed to initialText, so the texts must be rewritten in
    // the new unit here, ahead of the rebuild. The rebuild is needed because the step buttons, the
    // percent sign and the amount label depend on the type.
    setMembersNotify();
    rebuildRows();
}

// Writes the shares into the texts of the members that are not fixed. A fixed member's text is
// left alone. A member without a node is passed over; its text is set by initialText once its row
// is built.
void MultiMembersChoose::setMembersNotify()
{
    for (const BillMember &member : std::as_const(members_.members)) {
        if (member.fixed)
            continue;
        const auto node = nodes_.find(member.mid);
        if (node != nodes_.end())
            node->second.text->set(notifyText(member));
    }
}

void MultiMembersChoose::rebuildCandidates()
{
    candidates_->setMembers(candidates());
}

// The ids that have a row, in row order, by the same cache test as rebuildRows. The keypad steps
// through this list, so the two tests must agree.
QList<qint64> MultiMembersChoose::rowMids() const
{
    QList<qint64> mids;
    for (const BillMember &member : members_.members) {
        if (MemberManager::instance().memberOf(member.mid))
            mids.append(member.mid);
    }
    return mids;
}

// Deletes and rebuilds the rows from members_. The nodes stay, so the texts survive.
void MultiMembersChoose::rebuildRows()
{
    // The open keypad belongs to a field in one of the rows about to be deleted.
    keypad_->close();
    // At once, not later: a row's inputs are bound to this sheet's members,
    // and a row left for later would outlive a sheet closed meanwhile.
    while (QLayoutItem *item = rows_->takeAt(0)) {
        // A layout item does not own its widget, so the row and its item are deleted separately.
        delete item->widget();
        delete item;
    }
    for (const BillMember &member : std::as_const(members_.members)) {
        // A member the cache no longer holds keeps its share, without a row.
        const std::optional<MemberBean> bean = MemberManager::instance().memberOf(member.mid);
        if (!bean)
            continue;
        rows_->addWidget(buildMemberItem(member, *bean));
    }
    // Goes by the split and not by the rows, so a member without a row hides the hint as well.
    noMembersHint_->setVisible(members_.members.isEmpty());
    refresh();
}

// Builds one row: remove button, picture, name and input. The parts that vary follow calcType,
// which is why a change of type needs new rows. refresh fills in the amount label afterwards.
QWidget *MultiMembersChoose::buildMemberItem(const BillMember &member, const MemberBean &bean)
{
    const qint64 mid = member.mid;
    MemberNodeData &node = nodeOf(mid, initialText(member));
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("MemberSplitRow_%1").arg(mid));
    row->setMinimumHeight(56);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 6, 0, 6);
    line->setSpacing(10);

    ZyIconButtonOptions removeLook;
    removeLook.color = AppTheme::googleRed();
    removeLook.iconSize = 22;
    removeLook.constraints = QSize(28, 28);
    removeLook.padding = QMargins(3, 3, 3, 3);
    removeLook.radius = 14;
    // The sheet is the timer's context, so a removal still waiting is dropped if the sheet is
    // destroyed first. The id is captured and not the row, which the removal deletes.
    auto *remove = new ZyIconButton(
        AppIcon::removeCircleOutline,
        [this, mid] {
            // After the row that holds the button has finished with the press.
            QTimer::singleShot(0, this, [this, mid] { removeMember(mid); });
        },
        removeLook);
    remove->setObjectName(QStringLiteral("MemberSplitRemove"));
    line->addWidget(remove);
    line->addWidget(new ZyImage(splitAvatarLook(bean, kSplitRowAvatar)));

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    auto *nameLine = new QHBoxLayout;
    nameLine->setContentsMargins(0, 0, 0, 0);
    nameLine->setSpacing(6);
    QLabel *name = PageKit::text(bean.name, PageKit::TextLook {.size = 14, .weight = QFont::Medium});
    name->setObjectName(QStringLiteral("MemberSplitName"));
    setSplitTextColor(name, ZyContextExtensions::color87(this));
    nameLine->addWidget(name);
    if (bean.del.value_or(0) == 1)
        nameLine->addWidget(new SplitArchivedBadge);
    nameLine->addStretch(1);
    texts->addStretch(1);
    texts->addLayout(nameLine);
    // With shares or percentages the field does not tell what the member pays, so the amount
    // stands under the name. With fixed amounts the field already is the amount. refresh finds the
    // label by this object name.
    if (members_.calcType != 2) {
        QLabel *amount = PageKit::text(QString(), PageKit::TextLook {.size = 12});
        amount->setObjectName(QStringLiteral("MemberSplitAmount"));
        setSplitTextColor(amount, ZyContextExtensions::color54(this));
        texts->addWidget(amount);
    }
    texts->addStretch(1);
    line->addLayout(texts, 1);

    NumberCustomInput::Options field;
    // Typed digits go after the amount a member's field shows.
    field.selectsOnFocus = false;
    field.focusNode = node.focusNode.get();
    field.value = node.text.get();
    field.height = 30;
    field.onChanged = [this, mid](const QString &text) { onMemberInputChanged(mid, text); };
    // Shares are whole numbers of at least 1, stepped by buttons, which is also why this type's
    // input is given more width below.
    if (members_.calcType == 1) {
        field.withButtons = true;
        field.lowerBound = 1;
    }
    if (members_.calcType == 3) {
        // The percent sign is a label beside the usual text display. It never enters the node's
        // text, which is parsed as a plain number and shared with the keypad.
        field.displayBuilder = [](QWidget *context, const QString &text, bool hasFocus) -> QWidget * {
            auto *shown = new QWidget;
            auto *parts = new QHBoxLayout(shown);
            parts->setContentsMargins(0, 0, 8, 0);
            parts->setSpacing(0);
            parts->addWidget(NumberCustomInput::textDisplay(QString(), 14)(context, text, hasFocus), 1);
            QLabel *percent = PageKit::text(QStringLiteral("%"), PageKit::TextLook {.size = 14});
            percent->setObjectName(QStringLiteral("MemberSplitPercent"));
            setSplitTextColor(percent, ZyContextExtensions::color54(context));
            parts->addWidget(percent);
            return shown;
        };
    }
    auto *input = new NumberCustomInput(field);
    input->setObjectName(QStringLiteral("MemberSplitInput"));
    input->setMinimumWidth(members_.calcType == 1 ? 116 : 96);
    line->addWidget(input, 0, Qt::AlignVCenter);
    return row;
}

// Brings the amounts, the totals line, the confirm button and the keypad header in line with
// members_ without touching any row or input, so it may run while someone types. Members without a
// row are passed over but still count in the sum.
void MultiMembersChoose::refresh()
{
    for (const BillMember &member : std::as_const(members_.members)) {
        QWidget *row = rowOf(member.mid);
        if (!row)
            continue;
        if (auto *amount = row->findChild<QLabel *>(QStringLiteral("MemberSplitAmount")))
            amount->setText(NumExtension::numCurrencyWithCode(member.amount));
    }
    total_->setText(translateArgs(QStringLiteral("分摊总额:%s"), {NumExtension::numCurrencyWithCode(members_.total)}));
    // Positive while something is left, negative when the shares go beyond the total. With a total
    // of 100, shares of 60 and 30 leave 10, shown in green; 70 and 40 exceed it by 10, shown in
    // red. Either way the split cannot be confirmed until the difference is gone.
    const double diff = members_.total - members_.sumAmount();
    bool enabled = true;
    QString hint;
    if (!totalWasZero_ && !NumExtension::isZero(diff) && std::isfinite(diff)) {
        enabled = false;
        const bool remains = diff > 0;
        hint = QStringLiteral(" ") + translate(remains ? QStringLiteral("剩余") : QStringLiteral("超出"))
            + QStringLiteral(" ") + NumExtension::numCurrencyWithCode(std::abs(diff));
        setSplitTextColor(balance_, remains ? AppTheme::googleGreen() : AppTheme::googleRed());
    }
    balance_->setText(hint);
    balance_->setVisible(!hint.isEmpty());
    confirm_->setEnabled(enabled);
    refreshKeypadHeader();
}

// Opens the keypad for the member whose field gained focus, and does nothing for one without a row
// or a node. The header's labels start empty and are filled by refreshKeypadHeader once the keypad
// is open.
void MultiMembersChoose::openKeypad(qint64 mid)
{
    NumberCustomInput *input = inputOf(mid);
    const auto node = nodes_.find(mid);
    if (!input || node == nodes_.end())
        return;
    keypadMid_ = mid;
    auto *header = new QWidget;
    auto *headerLine = new QHBoxLayout(header);
    headerLine->setContentsMargins(12, 0, 12, 0);
    keypadTitle_ = PageKit::text(QString(), PageKit::TextLook {.size = 12, .weight = QFont::Medium});
    keypadTitle_->setObjectName(QStringLiteral("KeypadMemberName"));
    setSplitTextColor(keypadTitle_, ZyContextExtensions::color87(this));
    keypadRemain_ = PageKit::text(QString(), PageKit::TextLook {.size = 12});
    keypadRemain_->setObjectName(QStringLiteral("KeypadRemain"));
    setSplitTextColor(keypadRemain_, ZyContextExtensions::color54(this));
    headerLine->addWidget(keypadTitle_);
    headerLine->addStretch(1);
    headerLine->addWidget(keypadRemain_);

    auto *keys = new QWidget;
    auto *keysColumn = new QVBoxLayout(keys);
    keysColumn->setContentsMargins(0, 0, 0, 0);
    keysColumn->setSpacing(0);
    keysColumn->addWidget(header);
    NumericKeyboard::Options keyLook;
    // Shares are whole numbers, so their keypad has no decimal point.
    keyLook.hideDot = members_.calcType == 1;
    keyLook.onChanged = [this, mid](const QString &text) { onMemberInputChanged(mid, text); };
    keyLook.padding = QMargins(6, 2, 6, 4);
    // The keyboard edits the same text the field shows, so typed digits appear in the row without
    // being copied across.
    auto *keyboard = new NumericKeyboard(*node->second.text, keyLook);
    keyboard->setObjectName(QStringLiteral("MemberSplitKeypad"));
    keysColumn->addWidget(keyboard);

    KeypadOverlayToolbar toolbar;
    const QList<qint64> mids = rowMids();
    const qsizetype at = mids.indexOf(mid);
    // An arrow is offered where there is a neighbour: among the rows 3, 7, 9 the first gets next,
    // the last previous and 7 both. An id not in the list gives -1 and gets neither.
    if (at > 0)
        toolbar.onPrevious = [this, mid] { focusNeighbour(mid, -1); };
    if (at >= 0 && at + 1 < mids.size())
        toolbar.onNext = [this, mid] { focusNeighbour(mid, 1); };
    keypad_->open(input, keys, toolbar);
    refreshKeypadHeader();
    keepFieldVisible();
}

// Runs after each refresh too, so what is left follows the typing. The name comes from the
// stream's members and stays empty for one the stream does not hold. What is left is shown for
// fixed amounts alone, and for a bill that came with a total.
void MultiMembersChoose::refreshKeypadHeader()
{
    if (!keypadTitle_ || !keypadRemain_ || keypadMid_ < 0)
        return;
    QString name;
    for (const MemberBean &member : std::as_const(streamMembers_)) {
        if (member.mid == keypadMid_)
            name = member.name;
    }
    QString remain;
    const double diff = members_.total - members_.sumAmount();
    if (members_.calcType == 2 && !totalWasZero_ && !NumExtension::isZero(diff))
        remain = translateArgs(QStringLiteral("剩余：%s"), {NumExtension::numCurrencyWithCode(diff)});
    keypadTitle_->setText(name);
    keypadRemain_->setText(remain);
    // An empty line gives its room back to the keys.
    if (QWidget *header = keypadTitle_->parentWidget())
        header->setFixedHeight(name.isEmpty() && remain.isEmpty() ? 0 : NumericKeyboard::kHeaderHeight);
}

// Moves the focus by one row; the focus handler from nodeOf then opens the keypad there. The list
// is read anew, since the rows may have changed after the toolbar was made. A step past either end
// does nothing.
void MultiMembersChoose::focusNeighbour(qint64 mid, int step)
{
    const QList<qint64> mids = rowMids();
    const qsizetype at = mids.indexOf(mid) + step;
    if (at < 0 || at >= mids.size())
        return;
    const auto node = nodes_.find(mids.at(at));
    if (node != nodes_.end())
        node->second.focusNode->requestFocus();
}

// Scrolls the row being typed in clear of the keypad. Both layouts are applied at once, the
// sheet's first and then the scrolled content's; otherwise the scroll would work with the geometry
// from before the keypad took its room. The input's parent is the row, so the whole row shows,
// with 12 pixels to spare.
void MultiMembersChoose::keepFieldVisible()
{
    NumberCustomInput *input = keypadMid_ >= 0 ? inputOf(keypadMid_) : nullptr;
    if (!input)
        return;
    // The form has just given the keypad its room.
    layout()->activate();
    scroll_->widget()->layout()->activate();
    scroll_->ensureWidgetVisible(input->parentWidget(), 0, 12);
}

void MultiMembersChoose::openSearch()
{
    ChooserPages::openMemberBillSearch(sBid_);
}

// Checks again that the button is enabled, so a call from elsewhere cannot close the dialog with
// shares that miss the total. show unpacks the value handed over here.
void MultiMembersChoose::confirm()
{
    if (!isConfirmEnabled())
        return;
    closeZyDialog(this, QVariant::fromValue(members_));
}

// Hands over the marker instead of closing without a result, so the caller can tell an end to
// sharing from a dismissed dialog.
void MultiMembersChoose::cancelSharing()
{
    closeZyDialog(this, QVariant::fromValue(noMembersMarker()));
}

// Shows the editor and waits for it. The result is the confirmed split, the marker of
// noMembersMarker when sharing was cancelled, or nothing when the dialog was dismissed.
QCoro::Task<std::optional<BillMembers>> MultiMembersChoose::show(QWidget *context, BillMembers members,
                                                                 std::optional<QString> sBid)
{
    const bool local = !sBid || sBid->isEmpty();
    auto *editor = new MultiMembersChoose(std::move(members), sBid);
    ZyDialogOptions options;
    options.title = translate(QStringLiteral("多成员分摊"));
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    // The manager is offered for local members alone, in line with the add tile, which sends the
    // others to the settings of their book.
    if (local) {
        QPointer<QWidget> guard = editor;
        auto *manager = new ZyIconButton(AppIcon::people, [guard] {
            if (guard) {
                QCoro::Task<> page = ChooserPages::openMemberManager(guard->window());
                Q_UNUSED(page);
            }
        });
        manager->setObjectName(QStringLiteral("MemberManagerButton"));
        auto *holder = new QWidget;
        auto *line = new QHBoxLayout(holder);
        line->setContentsMargins(0, 0, 8, 0);
        line->addWidget(manager);
        options.actions.append(holder);
    }
    const std::optional<QVariant> result = co_await showZyDialog(context, editor, options);
    // The type is tested first because QVariant::value on another type gives a default-constructed
    // BillMembers, which would pass for a real split.
    if (!result || result->userType() != qMetaTypeId<BillMembers>())
        co_return std::nullopt;
    co_return result->value<BillMembers>();
}

// The candidates, then the add tile.
class MemberCandidatesView::Model : public PaintedCellsModel<MemberBean>
{
public:
    using PaintedCellsModel<MemberBean>::PaintedCellsModel;

    const QList<MemberBean> &members() const { return rows(); }
    // The same members in the same order: the cells of those that read or
    // look otherwise change alone.
    void setMembers(QList<MemberBean> members)
    {
        // The first test tells whether two rows are the same member, the second whether they look
        // the same. A field that the cells come to draw has to join the second, or its change
        // would not be painted.
        updateRows(
            std::move(members), [](const MemberBean &now, const MemberBean &was) { return now.mid == was.mid; },
            [](const MemberBean &now, const MemberBean &was) {
                return now.name == was.name && now.image == was.image && now.sName == was.sName
                    && now.sImage == was.sImage;
            });
    }

    // The add tile follows the members.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()) + 1; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // A row equal to the number of members is valid: it is the add tile, which reads "添加". The
        // text is also given to accessibility tools, since the cells are painted and have no label
        // of their own.
        if (!index.isValid() || index.row() > rows_.size()
            || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
            return {};
        return index.row() == rows_.size() ? translate(QStringLiteral("添加")) : rows_.at(index.row()).name;
    }
};

namespace {

// A candidate's cell, or the add tile: the wash of the pointer (full while
// pressed) and the keyboard's ring around what each draws.
class MemberCellDelegate : public PaintedGridDelegate
{
public:
    explicit MemberCellDelegate(MemberCandidatesView *view)
        : PaintedGridDelegate(view)
        , view_(view)
    {
    }

    // Paints from back to front: the wash, then the picture and the name, then the focus ring on
    // top. paintFace supplies what differs between a member and the add tile.
    void paintCell(QPainter &painter, const QRectF &cell, const QModelIndex &index,
                   PaintedCellState state) const override
    {
        const bool pressed = index.row() == view_->pressedCell();
        if (state.hovered || pressed) {
            painter.setPen(Qt::NoPen);
            QColor wash = ZyContextExtensions::color12(view_);
            // Half the strength under the pointer, full while pressed; a pressed cell is washed
            // even when the pointer has left it.
            wash.setAlphaF(wash.alphaF() * (pressed ? 1.0 : 0.5));
            painter.setBrush(wash);
            painter.drawRoundedRect(cell, 8, 8);
        }
        // Centred across the cell, 6 pixels below its top: in a cell 60 wide the 40 wide picture
        // starts at 10.
        const QRectF avatar(cell.center().x() - kSplitCandidateAvatar / 2, cell.top() + 6, kSplitCandidateAvatar,
                            kSplitCandidateAvatar);
        const Name name = paintFace(painter, avatar, index.row());
        QFont font = view_->font();
        font.setPixelSize(12);
        painter.setFont(font);
        painter.setPen(name.color);
        const QFontMetricsF metrics(font);
        // Two pixels are kept free at either side, and a longer name is cut with an ellipsis, so
        // it does not run into the next cell.
        const QRectF text(cell.left() + 2, avatar.bottom() + 6, cell.width() - 4, metrics.height());
        painter.drawText(text, Qt::AlignCenter, metrics.elidedText(name.text, Qt::ElideRight, text.width()));
        if (!state.focused)
            return;
        QColor ring = ZyContextExtensions::foregroundColor(view_);
        ring.setAlphaF(0.7);
        painter.setPen(QPen(ring, 2));
        painter.setBrush(Qt::NoBrush);
        // A stroke 2 wide reaches 1 pixel to either side of its path. Drawing it 1 pixel in keeps
        // it inside the cell, and the radius of 7 follows the wash's 8.
        painter.drawRoundedRect(cell.adjusted(1, 1, -1, -1), 7, 7);
    }

protected:
    struct Name
    {
        QString text;
        QColor color;
    };
    // Draws the cell's picture; the name under it and its colour.
    virtual Name paintFace(QPainter &painter, const QRectF &avatar, int row) const
    {
        // Needs a member's row: the add tile's index lies one past the end of the list, so
        // itemDelegateForIndex must give that tile its own delegate.
        const MemberBean &member = view_->members().at(row);
        ZyImage::paint(painter, avatar, splitAvatarLook(member, kSplitCandidateAvatar));
        return {member.name, ZyContextExtensions::color87(view_)};
    }

    MemberCandidatesView *view_;
};

// Changes the face alone; the wash, the line of text and the ring come from the base, so the tile
// answers the pointer and keyboard as a member's cell does.
class MemberAddTileDelegate : public MemberCellDelegate
{
public:
    using MemberCellDelegate::MemberCellDelegate;

protected:
    Name paintFace(QPainter &painter, const QRectF &avatar, int) const override
    {
        QPen dotted(ZyContextExtensions::color38(view_), 1.5, Qt::DotLine);
        dotted.setCapStyle(Qt::RoundCap);
        painter.setPen(dotted);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(avatar.adjusted(1, 1, -1, -1));
        AppIcons::paint(painter, avatar, AppIcon::add, ZyContextExtensions::color54(view_), 22);
        return {translate(QStringLiteral("添加")), ZyContextExtensions::color54(view_)};
    }
};

} // namespace

MemberCandidatesView::MemberCandidatesView(QWidget *parent)
    : PaintedGridView(parent)
    , model_(new Model(this))
    , memberDelegate_(new MemberCellDelegate(this))
    , addDelegate_(new MemberAddTileDelegate(this))
{
    setFixedHeight(kStripHeight);
    setModel(model_);
    connect(this, &PaintedGridView::cellActivated, this, &MemberCandidatesView::tap);
}

const QList<MemberBean> &MemberCandidatesView::members() const
{
    return model_->members();
}

QAbstractItemDelegate *MemberCandidatesView::itemDelegateForIndex(const QModelIndex &index) const
{
    return index.isValid() && index.row() == addTileIndex() ? addDelegate_ : memberDelegate_;
}

// The clamp needs the new number of cells, so it follows the model's update: a shorter list may
// end before the current offset. The expanded height depends on the number of rows and is set
// again; the strip's height is fixed.
void MemberCandidatesView::setMembers(QList<MemberBean> members)
{
    // The pressed index may now stand for another member.
    pressed_ = -1;
    model_->setMembers(std::move(members));
    offset_ = std::clamp(offset_, 0.0, maxOffset());
    if (expanded_)
        setFixedHeight(heightForWidth(width()));
    relayoutCells();
}

void MemberCandidatesView::setExpanded(bool expanded)
{
    if (expanded_ == expanded)
        return;
    // Set before the height is asked for, because heightForWidth answers with the strip's height
    // while this is false. The strip starts from its left end again after a toggle.
    expanded_ = expanded;
    offset_ = 0;
    setFixedHeight(expanded_ ? heightForWidth(width()) : kStripHeight);
    relayoutCells();
}

int MemberCandidatesView::columnsFor(int width) const
{
    // The last column needs no gap after it, hence the added spacing. If cells were 60 wide and 8
    // apart, a width of 332 would hold 340 / 68 = 5 columns, where 332 / 68 would give 4. A view
    // narrower than a cell still has one.
    return std::max(1, (width + kSpacing) / (kCellWidth + kSpacing));
}

// The strip is a single row, so it has as many columns as cells.
int MemberCandidatesView::columns() const
{
    return expanded_ ? columnsFor(width()) : cellCount();
}

// Divides rounding up, so a last row that is not full counts: 11 cells in 5 columns give 15 / 5 =
// 3 rows with 2 gaps between them. The add tile makes sure there is a row even without candidates.
int MemberCandidatesView::heightForWidth(int width) const
{
    if (!expanded_)
        return kStripHeight;
    const int columns = columnsFor(width);
    const int rows = (cellCount() + columns - 1) / columns;
    return rows * kCellHeight + (rows - 1) * kSpacing;
}

QSize MemberCandidatesView::sizeHint() const
{
    return QSize(kCellWidth * 5 + kSpacing * 4, expanded_ ? heightForWidth(width()) : kStripHeight);
}

// Places every cell for the given width. In the strip, cells scrolled past the left end get a
// negative x. In the grid, the room left over goes into the gaps: 5 cells of 60 in 352 would stand
// (352 - 300) / 4 = 13 apart. A single column has no gap and so no division by zero.
PaintedGridView::Placement MemberCandidatesView::place(double width) const
{
    Placement placement;
    const int count = cellCount();
    placement.height = heightForWidth(int(width));
    if (!expanded_) {
        for (int index = 0; index < count; ++index)
            placement.cells.append(QRectF(index * (kCellWidth + kSpacing) - offset_, (kStripHeight - kCellHeight) / 2.0,
                                          kCellWidth, kCellHeight));
        return placement;
    }
    const int columns = columnsFor(int(width));
    // The columns spread over the whole width, 8 apart at the least.
    const double gap = columns > 1 ? (width - columns * kCellWidth) / double(columns - 1) : 0;
    for (int index = 0; index < count; ++index)
        placement.cells.append(QRectF((index % columns) * (kCellWidth + gap),
                                      (index / columns) * (kCellHeight + kSpacing), kCellWidth, kCellHeight));
    return placement;
}

// How far the strip can scroll. Ten cells of 60, 8 apart, would take 10 * 68 - 8 = 672, which
// leaves 272 to scroll in a width of 400. It is 0 when all cells fit, and the wheel and the fades
// test for that.
double MemberCandidatesView::maxOffset() const
{
    const double content = cellCount() * (kCellWidth + kSpacing) - kSpacing;
    return std::max(0.0, content - width());
}

void MemberCandidatesView::setOffset(double offset)
{
    const double clamped = std::clamp(offset, 0.0, maxOffset());
    // At either end the clamped value does not change, and the cells need no new layout.
    if (clamped == offset_)
        return;
    offset_ = clamped;
    relayoutCells();
}

void MemberCandidatesView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (expanded_ || !index.isValid()) {
        PaintedGridView::scrollTo(index, hint);
        return;
    }
    // The strip turns until the cell shows whole.
    const QRectF cell = cellRect(index.row());
    if (cell.left() < 0)
        setOffset(offset_ + cell.left());
    else if (cell.right() > width())
        setOffset(offset_ + cell.right() - width());
}

// Tells the add tile from the members by its index, one past the last member. Other indices are
// ignored. A member without an id is sent as 0, which addMember refuses.
void MemberCandidatesView::tap(int index)
{
    if (index == addTileIndex())
        Q_EMIT addTapped();
    else if (index >= 0 && index < addTileIndex())
        Q_EMIT memberTapped(members().at(index).mid.value_or(0));
}

// A new width changes both how far the strip scrolls and how the grid wraps. Setting the height
// here may cause another resize, but the height depends on the width alone, so the second pass
// finds nothing left to change.
void MemberCandidatesView::resizeEvent(QResizeEvent *event)
{
    PaintedGridView::resizeEvent(event);
    offset_ = std::clamp(offset_, 0.0, maxOffset());
    if (expanded_)
        setFixedHeight(heightForWidth(width()));
    relayoutCells();
}

void MemberCandidatesView::wheelEvent(QWheelEvent *event)
{
    // With nothing to scroll sideways the event is passed on, so the wheel moves the sheet's own
    // scroll area even over the candidates.
    if (expanded_ || maxOffset() <= 0) {
        event->ignore();
        return;
    }
    const QPoint delta = event->angleDelta();
    // The stronger axis wins, so an ordinary vertical wheel moves the strip as well. A usual notch
    // downwards is -120 and scrolls 60 pixels towards the end.
    const int steps = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
    setOffset(offset_ - steps / 2.0);
    event->accept();
}

void MemberCandidatesView::mousePressEvent(QMouseEvent *event)
{
    // Buttons other than the left one leave no cell pressed. The index is what the delegate reads
    // to paint the full wash.
    pressed_ = event->button() == Qt::LeftButton ? rowAt(event->position()) : -1;
    updateCell(pressed_);
    PaintedGridView::mousePressEvent(event);
}

void MemberCandidatesView::mouseReleaseEvent(QMouseEvent *event)
{
    // Kept aside because pressed_ must be cleared before the repaint, which still needs to know
    // which cell to redraw.
    const int pressed = pressed_;
    pressed_ = -1;
    updateCell(pressed);
    // The tap itself comes from the view (cellActivated).
    PaintedGridView::mouseReleaseEvent(event);
}

void MemberCandidatesView::mouseMoveEvent(QMouseEvent *event)
{
    PaintedGridView::mouseMoveEvent(event);
    // Set on the viewport, the widget that lies under the pointer in a scroll area.
    viewport()->setCursor(hoveredRow() >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void MemberCandidatesView::paintEvent(QPaintEvent *event)
{
    PaintedGridView::paintEvent(event);
    // Cells cut by the strip's ends fade out there.
    if (expanded_ || maxOffset() <= 0)
        return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    // The colour of the card behind the strip, so that the cells seem to sink into it.
    const QColor fill = ZyCard::themeAt(this).cardFill;
    // Shades from the full colour at `from` to clear at `to`. At the right end `from` is the
    // larger of the two, hence the minimum and the absolute width for the rectangle.
    const auto fade = [&](double from, double to) {
        QLinearGradient shade(from, 0, to, 0);
        QColor clear = fill;
        clear.setAlpha(0);
        shade.setColorAt(0, fill);
        shade.setColorAt(1, clear);
        painter.fillRect(QRectF(std::min(from, to), 0, std::abs(to - from), height()), shade);
    };
    // A fade marks an end with more beyond it: at offset 0 the right one alone, in the middle
    // both, at the far end the left one alone.
    if (offset_ > 0)
        fade(0, 16);
    if (offset_ < maxOffset())
        fade(width(), width() - 16);
}
