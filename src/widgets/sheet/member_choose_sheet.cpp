/*
 * Fills a grid with members, tracks which are picked and hands the choice back as the result of
 * the dialog around the sheet. The two static entry functions build a sheet, wait for its dialog
 * and unpack the QVariant it closed with. The constructor lays out header, body and confirm bar;
 * reload() then fills the body and runs again whenever the member manager reports a change.
 * Painting, tap() and confirm() all go through listed_, so it and the grid have to be refreshed
 * together.
 */
#include "widgets/sheet/member_choose_sheet.h"

#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "core/managers/member_manager.h"
#include "widgets/app_icons.h"
#include "widgets/color_palette.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/image_loader.h"
#include "widgets/sheet/chooser_grid.h"
#include "widgets/sheet/chooser_pages.h"
#include "widgets/styled_font.h"
#include "widgets/zy_bottom_actions.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_image.h"
#include "widgets/zy_text_button.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The sheet's title bar leads to the member manager, for a local book where
// the manager can be opened.
void offerMemberManager(ZyDialogOptions &options, MemberChooseSheet *sheet, const std::optional<QString> &sBid)
{
    if (!MemberChooseSheet::isLocal(sBid) || !ChooserPages::hasMemberManager())
        return;
    // The button sits in the dialog's title bar, outside the sheet, so it holds a guarded pointer
    // and a click after the sheet is gone does nothing.
    QPointer<MemberChooseSheet> guard = sheet;
    auto *manager = new ZyIconButton(AppIcon::people, [guard] {
        if (guard)
            guard->openMemberManager();
    });
    manager->setObjectName(QStringLiteral("MemberManagerButton"));
    options.actions.append(manager);
}

constexpr double kAvatarSize = 40;

} // namespace

MemberBean notSelectedMember()
{
    MemberBean member;
    // The id is set explicitly, but the painting and tick code reads ids with value_or(0), so a
    // member without an id would count as this entry too.
    member.mid = 0;
    member.name = translate(QStringLiteral("不选择"));
    return member;
}

void paintMemberCell(QPainter &painter, const QRectF &cell, const MemberBean &member, bool chosen, const QWidget *place)
{
    painter.setRenderHint(QPainter::Antialiasing);
    // Centred across the cell and 8 below its top: in a cell 70 wide and 84 high the avatar covers
    // x 15 to 55 and y 8 to 48.
    const QRectF avatar(cell.center().x() - kAvatarSize / 2, cell.top() + 8, kAvatarSize, kAvatarSize);
    const QColor accent = ZyContextExtensions::foregroundColor(place);
    if (member.mid.value_or(0) == 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ZyContextExtensions::color12(place));
        painter.drawEllipse(avatar);
        AppIcons::paint(painter, avatar, AppIcon::close, ZyContextExtensions::color54(place), 20);
    } else {
        ZyImageOptions look;
        look.image = member.avator();
        look.text = member.name;
        // The colour depends on the id alone, so renaming a member does not change it.
        look.textBackgroundColor = ColorPalette::staticColorWithId(member.mid.value_or(0));
        look.width = kAvatarSize;
        look.height = kAvatarSize;
        ZyImage::paint(painter, avatar, look);
    }
    if (chosen) {
        // The ring lies 3 outside the avatar and its pen is 2 wide, so it reaches 4 beyond the
        // avatar and still fits into the 8 left free above it.
        painter.setPen(QPen(accent, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(avatar.adjusted(-3, -3, 3, 3));
        // The badge overhangs the lower right edge: with the avatar ending at 55, 48 it covers 45,
        // 36 to 61, 52. The white disc, 2 smaller on each side, goes down first so that the avatar
        // does not show through gaps in the glyph.
        const QRectF badge(avatar.right() - 10, avatar.bottom() - 12, 16, 16);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255));
        painter.drawEllipse(badge.adjusted(2, 2, -2, -2));
        AppIcons::paint(painter, badge, AppIcon::checkCircle, accent, 16);
    }
    QFont font;
    font.setPixelSize(12);
    font.setWeight(chosen ? QFont::DemiBold : QFont::Normal);
    painter.setFont(font);
    painter.setPen(chosen ? accent : ZyContextExtensions::color87(place));
    // The name starts 8 below the avatar, at y 56 of 84, and is 66 wide in a cell of 70. Eliding
    // measures with the same font that paints, so the weight of a chosen name is taken into
    // account.
    const QRectF name(cell.left() + 2, avatar.bottom() + 8, cell.width() - 4, QFontMetricsF(font).height());
    painter.drawText(name, Qt::AlignCenter, QFontMetricsF(font).elidedText(member.name, Qt::ElideRight, name.width()));
}

QList<MemberBean> MemberChooseSheet::membersOf(const std::optional<QString> &sBid)
{
    if (isLocal(sBid))
        return MemberManager::instance().locals();
    // isLocal() has already dealt with a missing or empty book id, so a member that belongs to no
    // book cannot match in the comparison below.
    QList<MemberBean> members;
    for (const MemberBean &member : MemberManager::instance().members()) {
        if (member.sBid == sBid && !member.del)
            members.append(member);
    }
    return members;
}

MemberChooseSheet::MemberChooseSheet(Options options, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Only multi mode fills ticked_; single mode paints from options_.selectMids. A repeated id is
    // kept once: 3, 3, 5 becomes 3, 5.
    if (!options_.single) {
        for (const qint64 mid : options_.selectMids) {
            if (!ticked_.contains(mid))
                ticked_.append(mid);
        }
    }
    // With both flags off no header is added and the body moves up to layout index 0. reload()
    // derives the index from the same two flags, so the conditions must stay alike.
    if (options_.showBackButton || options_.showTitle) {
        auto *header = new QHBoxLayout;
        header->setContentsMargins(8, 8, 8, 4);
        if (options_.showBackButton) {
            auto *back = new ZyBackButton([this] { closeZyDialog(this); });
            back->setObjectName(QStringLiteral("MemberChooseBack"));
            header->addWidget(back);
        }
        if (options_.showTitle) {
            auto *title = new QLabel(options_.title.isEmpty() ? translate(QStringLiteral("选择成员")) : options_.title);
            title->setObjectName(QStringLiteral("MemberChooseTitle"));
            title->setFont(styledFont(title->font(), 16, QFont::DemiBold));
            header->addWidget(title, 1);
        } else {
            header->addStretch(1);
        }
        if (isLocal(options_.sBid) && ChooserPages::hasMemberManager()) {
            auto *manager = new ZyIconButton(AppIcon::people, [this] { openMemberManager(); });
            manager->setObjectName(QStringLiteral("MemberManagerButton"));
            manager_ = manager;
            header->addWidget(manager);
        }
        column->addLayout(header);
    }
    // The body is rebuilt whenever the members change (the manager opened
    // from here adds some).
    column->addStretch(1);
    // Added after the stretch that holds the body's place, so the bar stays at the bottom whatever
    // reload() puts in between.
    if (!options_.single) {
        auto *actions = new ZyBottomActions(translate(QStringLiteral("确 定")), [this] { confirm(); });
        actions->setObjectName(QStringLiteral("MemberChooseConfirm"));
        confirm_ = actions->confirmButton();
        setZyDialogDefaultButton(confirm_);
        column->addWidget(actions);
    }
    // Needs the finished layout, since it finds the body by its index.
    reload();
    connect(&MemberManager::instance().observableMembers(), &ObservableBase::changed, this, &MemberChooseSheet::reload);
    setMinimumHeight(280);
}

// Replaces the body in its layout slot with a new grid or empty view. Ticks live in ticked_, not
// in the grid, and so survive the exchange.
void MemberChooseSheet::reload()
{
    auto *column = static_cast<QVBoxLayout *>(layout());
    const int bodyAt = (options_.showBackButton || options_.showTitle) ? 1 : 0;
    // The first call finds the constructor's stretch here, later calls find the body of the
    // previous run.
    if (QLayoutItem *old = column->itemAt(bodyAt); old && old->widget()) {
        QWidget *body = old->widget();
        column->removeWidget(body);
        delete body;
    } else if (old && old->spacerItem()) {
        // takeAt() passes ownership of the item to the caller, so it has to be deleted here.
        delete column->takeAt(bodyAt);
    }
    // Both may point into the body just deleted; tap() tests grid_ before using it.
    grid_ = nullptr;
    empty_ = nullptr;

    const QList<MemberBean> members = membersOf(options_.sBid);
    listed_.clear();
    if (!options_.mustChoose)
        listed_.append(notSelectedMember());
    listed_.append(members);

    QWidget *body = nullptr;
    // Tests the members and not listed_, which may hold "不选择" even when there is nobody to choose.
    // An empty book therefore shows the empty view, without that entry.
    if (members.isEmpty()) {
        EmptyView::Options look;
        look.title = translate(isLocal(options_.sBid) ? QStringLiteral("没有找到成员信息")
                                                      : QStringLiteral("账本中没有成员信息"));
        if (isLocal(options_.sBid) && ChooserPages::hasMemberManager()) {
            auto *add
                = new ZyTextButton(new QLabel(translate(QStringLiteral("添加成员"))), [this] { openMemberManager(); });
            add->setObjectName(QStringLiteral("MemberChooseAdd"));
            look.bottom = add;
        }
        empty_ = new EmptyView(look);
        body = empty_;
    } else {
        // An item carries just the name; the cell painter and the tap callback look the member up
        // in listed_ by index, so both lists must keep the same order.
        QList<ChooserGrid::Item> items;
        for (const MemberBean &member : listed_)
            items.append({member.name, QString()});
        ChooserGridLayout layout;
        layout.minCellWidth = kCellWidth;
        layout.cellHeight = kCellHeight;
        layout.mainSpacing = 4;
        layout.padding = QMargins(12, 8, 12, 12);
        grid_ = new ChooserGrid(
            items, layout,
            [this](QPainter &painter, const QRectF &cell, int index, ChooserGrid::CellState) {
                const MemberBean &member = listed_.at(index);
                const qint64 mid = member.mid.value_or(0);
                // Compares ids, with a missing id as 0. In single mode selectMids holding 0 rings
                // "不选择", while an empty list rings nothing.
                const bool chosen = options_.single ? options_.selectMids.contains(mid) : ticked_.contains(mid);
                paintMemberCell(painter, cell, member, chosen, this);
            },
            [this](int index) { tap(index); });
        grid_->setObjectName(QStringLiteral("MemberChooseGrid"));
        grid_->setEnterPicks(options_.single);
        // Repaints once a picture has arrived. The grid is the connection's context, so the
        // connection ends with the grid and reload() does not pile up old ones.
        connect(&ImageLoader::instance(), &ImageLoader::imageReady, grid_, [this] { grid_->refresh(); });
        body = grid_->inScrollArea();
    }
    column->insertWidget(bodyAt, body, 1);
}

void MemberChooseSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintChooserPanel(painter, this);
}

void MemberChooseSheet::tap(int index)
{
    if (index < 0 || index >= listed_.size())
        return;
    // A copy, because the callback may lead to a reload() that refills listed_ while the member is
    // still in use.
    const MemberBean member = listed_.at(index);
    if (options_.single) {
        if (options_.onResult) {
            // With a callback the sheet does not close itself; that is left to whoever set it.
            options_.onResult(member);
            return;
        }
        closeZyDialog(this, QVariant::fromValue(member));
        return;
    }
    const qint64 mid = member.mid.value_or(0);
    if (ticked_.contains(mid))
        ticked_.removeAll(mid);
    else
        ticked_.append(mid);
    if (grid_)
        grid_->refresh();
}

// Walks listed_ instead of ticked_, which gives list order and drops ids that are no longer
// listed: members 1, 2, 3 with ticks 3, 9, 1 yield 1, 3. With no ticks the result is an empty
// list, not a missing one.
void MemberChooseSheet::confirm()
{
    QList<MemberBean> chosen;
    for (const MemberBean &member : listed_) {
        if (ticked_.contains(member.mid.value_or(0)))
            chosen.append(member);
    }
    closeZyDialog(this, QVariant::fromValue(chosen));
}

void MemberChooseSheet::openMemberManager()
{
    if (options_.hostPopupCloser)
        options_.hostPopupCloser();
    // A QCoro task starts at once and runs on when its handle is dropped, so the sheet does not
    // wait for the manager. Members added there arrive through the change signal and reload().
    QCoro::Task<> page = ChooserPages::openMemberManager(window());
    Q_UNUSED(page);
}

QCoro::Task<std::optional<MemberBean>> MemberChooseSheet::show(QWidget *context, ShowOptions request)
{
    Options body;
    body.single = true;
    body.sBid = request.sBid;
    body.selectMids = request.selectMids;
    body.title = request.title;
    body.mustChoose = request.mustChoose;
    std::optional<QVariant> result;
    if (request.enableLimitSize) {
        auto *sheet = new MemberChooseSheet(body);
        result = co_await showCommonDialog(sheet, context);
    } else {
        // The dialog brings its own title bar, so the sheet's header is turned off and the manager
        // button goes into the dialog's actions instead.
        body.showBackButton = false;
        body.showTitle = false;
        auto *sheet = new MemberChooseSheet(body);
        ZyDialogOptions options;
        options.title = request.title.isEmpty() ? translate(QStringLiteral("选择成员")) : request.title;
        options.constraintsType = ZyDialogConstraintsType::fixed400x70;
        offerMemberManager(options, sheet, request.sBid);
        result = co_await showZyDialog(context, sheet, options);
    }
    // A dialog closed without a member gives nullopt. "不选择" comes back as a member with id 0, so a
    // caller can tell it from a dismissal.
    if (!result || result->userType() != qMetaTypeId<MemberBean>())
        co_return std::nullopt;
    co_return result->value<MemberBean>();
}

QCoro::Task<std::optional<QList<MemberBean>>>
MemberChooseSheet::showMulti(QWidget *context, std::optional<QString> sBid, QList<qint64> selectMids, QString title)
{
    Options body;
    body.single = false;
    body.sBid = sBid;
    body.selectMids = std::move(selectMids);
    body.title = title;
    // Keeps the id 0 entry out of the list, where it could otherwise be ticked beside real
    // members.
    body.mustChoose = true;
    body.showBackButton = false;
    body.showTitle = false;
    auto *sheet = new MemberChooseSheet(body);
    ZyDialogOptions options;
    options.title = title;
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    offerMemberManager(options, sheet, sBid);
    const std::optional<QVariant> result = co_await showZyDialog(context, sheet, options);
    // The type must be exactly the one confirm() wraps. Confirming with no ticks passes this test
    // and returns an empty list; dismissing returns nullopt.
    if (!result || result->userType() != qMetaTypeId<QList<MemberBean>>())
        co_return std::nullopt;
    co_return result->value<QList<MemberBean>>();
}
