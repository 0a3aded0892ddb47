/*
 * Shows the stored templates as a grid of painted tiles, or an empty view with a create button
 * when there are none. The constructor builds both views hidden and listens to the query for all
 * templates; each delivered list goes to showTemplates, which stores it, switches the views and
 * sets the grid's item count. Tiles know only their index, so a tap goes through select, which
 * looks the template up in the stored list and hands it to the selection callback. The create
 * button runs the other callback before the template editor is opened.
 */
#include "features/functions/template_bill/template_bill_choose_sheet.h"

#include "app/app_navigator.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/db/app_database.h"
#include "core/db/daos/template_bill_dao.h"
#include "core/db/db.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/common_group_manager.h"
#include "features/functions/template_bill/template_bill_card.h"
#include "features/functions/template_bill/template_bill_edit_page.h"
#include "features/functions/template_bill/template_bill_store.h"
#include "widgets/app_icons.h"
#include "widgets/bill_type_icon.h"
#include "widgets/empty_view.h"
#include "widgets/focus_ring.h"
#include "widgets/page_kit/page_body.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_dynamic_size_grid_view.h"
#include "widgets/zy_tap_surface.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// One template: its title (with the quick-record mark), the type's icon,
// the amount in the kind's colour and the marks of what it fills in, all
// painted, so that a long list costs one widget per tile.
class TemplateBillTile : public ZyTapSurface
{
public:
    // Copies what painting needs out of the bean, so the tile does not depend on the sheet's list
    // afterwards. The amount is formatted without the sign that TemplateBillCard::amountText adds;
    // here the kind shows only in the colour.
    TemplateBillTile(const TemplateBillBean &bean, std::function<void()> onTap, QWidget *parent = nullptr)
        : ZyTapSurface(WithoutAction::inert, parent)
        , title_(TemplateBillStore::displayName(bean))
        , immediately_(bean.immediately)
        , amount_(NumExtension::numCurrencyWithCode(bean.bill.currencyAmount.value_or(bean.bill.amount.value_or(0.0)),
                                                    bean.bill.currencyCodeOrBaseCode()))
        , income_(bean.bill.income)
    {
        setOnTap(std::move(onTap));
        setFocusPolicy(Qt::StrongFocus);
        // The title is painted rather than held in a label, so assistive tools can read it only
        // through this name.
        setAccessibleName(title_);
        icon_.type = BillTypeManager::instance().typeOfTid(bean.bill.tid.value_or(0));
        icon_.size = 40;
        // The marks are collected in the order they are painted, left to right. They come from the
        // bean as delivered, without the loadAll call the card makes, and so test tags and cid
        // rather than tagList and cash.
        const BillBean &bill = bean.bill;
        if (bill.photos && !bill.photos->isEmpty())
            marks_.append(AppIcon::image);
        if (bill.tags && !bill.tags->isEmpty())
            marks_.append(AppIcon::localOffer);
        if (bill.members && !bill.members->members.isEmpty())
            marks_.append(AppIcon::person);
        if (bill.cid)
            marks_.append(AppIcon::accountBalanceWallet);
        if (CommonGroupManager::instance().groupOf(bill.contact))
            marks_.append(AppIcon::people);
        if (bill.merchantId)
            marks_.append(AppIcon::shoppingCart);
    }

protected:
    // Paints in bands measured from the nearest edge: title from 6 to 26, amount from height - 40
    // to height - 18, marks from height - 16 to height - 6, with the type icon in the space
    // between. Changing one band means adjusting the icon's formula too.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath card;
        card.addRoundedRect(frame, 8, 8);
        painter.fillPath(card, ZyContextExtensions::secondaryBackgroundColor(this));
        // Pressed takes precedence over hovered, giving the stronger wash when both hold.
        if (isPressed() || isHovered()) {
            QColor wash = ZyContextExtensions::color87(this);
            wash.setAlphaF(isPressed() ? 0.1 : 0.05);
            painter.fillPath(card, wash);
        }
        QFont titleFont = font();
        titleFont.setPixelSize(14);
        titleFont.setWeight(QFont::DemiBold);
        painter.setFont(titleFont);
        painter.setPen(ZyContextExtensions::color87(this));
        // Reserves 2 pixels of gap and 15 of glyph for the quick-record mark before the title is
        // shortened. In a tile 100 wide the title gets 67, so the mark starts at 77 at the latest
        // and ends at 92, inside the 8-pixel margin.
        const double markWidth = immediately_ ? 17 : 0;
        const QRectF titleBox(8, 6, width() - 16 - markWidth, 20);
        const QString title = QFontMetricsF(titleFont).elidedText(title_, Qt::ElideRight, titleBox.width());
        painter.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter, title);
        if (immediately_) {
            // Measured from the shortened title, so the mark sits right behind the visible text
            // instead of at the tile's edge.
            const double x = 8 + QFontMetricsF(titleFont).horizontalAdvance(title) + 2;
            AppIcons::paint(painter, QRectF(x, 8.5, 15, 15), AppIcon::touchApp,
                            ZyContextExtensions::foregroundColor(this), 15);
        }
        const QSizeF iconSize = BillTypeIcon::outerSize(icon_);
        // Centres the icon between 28 and height - 38. In a tile 125 high, an icon with an outer
        // height of 40 leaves 125 - 66 - 40 = 19 to share, so its top is at 28 + 9.5 = 37.5.
        const double iconTop = 28 + (height() - 28 - 24 - 14 - iconSize.height()) / 2;
        BillTypeIcon::paint(painter, QRectF(QPointF((width() - iconSize.width()) / 2, iconTop), iconSize), icon_, this);
        QFont amountFont = font();
        amountFont.setWeight(QFont::DemiBold);
        const QRectF amountBox(6, height() - 40, width() - 12, 22);
        int size = 16;
        // Tries 16 down to 11 pixels and stops at the first size that fits. If none does, size
        // ends at 10 without having been applied or measured, so it is set after the loop and the
        // text is still elided when drawn.
        for (; size > 10; --size) {
            amountFont.setPixelSize(size);
            if (QFontMetricsF(amountFont).horizontalAdvance(amount_) <= amountBox.width())
                break;
        }
        amountFont.setPixelSize(size);
        painter.setFont(amountFont);
        QColor ink = ZyContextExtensions::color87(this);
        // Other kinds, and a kind for which no colour is set, keep the normal text colour.
        if (income_ == BillKind::income)
            ink = DataCenter::instance().incomeColor().value_or(ink);
        else if (income_ == BillKind::expense)
            ink = DataCenter::instance().payoutColor().value_or(ink);
        painter.setPen(ink);
        painter.drawText(amountBox, Qt::AlignCenter,
                         QFontMetricsF(amountFont).elidedText(amount_, Qt::ElideRight, amountBox.width()));
        // Each mark takes 10 pixels plus a gap of 2, and the last has no gap. Three marks are 34
        // wide, so in a tile 100 wide they start at 33, 45 and 57.
        double x = (width() - (marks_.size() * 12.0 - 2)) / 2;
        QColor markColor = ZyContextExtensions::foregroundColor(this);
        markColor.setAlphaF(0.5);
        for (AppIcon mark : marks_) {
            AppIcons::paint(painter, QRectF(x, height() - 16, 10, 10), mark, markColor, 10);
            x += 12;
        }
        // The ring is painted last so that nothing covers it, along the same path as the card.
        if (showsFocus())
            FocusRing::paint(painter, card, this);
    }

private:
    QString title_;
    bool immediately_;
    QString amount_;
    int income_;
    BillTypeIconOptions icon_;
    QList<AppIcon> marks_;
};

} // namespace

TemplateBillChooseSheet::TemplateBillChooseSheet(std::function<void(const TemplateBillBean &)> onSelect,
                                                 std::function<void()> onBeforeCreate, QWidget *parent)
    : QWidget(parent)
    , onSelect_(std::move(onSelect))
    , onBeforeCreate_(std::move(onBeforeCreate))
{
    setObjectName(QStringLiteral("templateBillChooseSheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    EmptyViewOptions empty;
    empty.title = translate(QStringLiteral("没有记账模板，试试创建一个吧～"));
    auto *create = new ZyConfirmButton(translate(QStringLiteral("创建模板")), [this] { openTemplateEdit(); });
    create->setObjectName(QStringLiteral("templateChooseCreate"));
    create->setFixedWidth(140);
    empty.bottom = create;
    empty_ = new EmptyView(empty, this);
    column->addWidget(empty_, 1, Qt::AlignCenter);

    ZyDynamicSizeGridView::Options grid;
    grid.childAspectRatio = 0.8;
    grid.fixedHeight = true;
    grid.crossAxisSpacing = 8;
    grid.mainAxisSpacing = 8;
    grid.padding = QMargins(8, 8, 8, 8);
    // The grid does not scroll by itself; it takes its full height and the surrounding scroll area
    // moves it.
    grid.physics = ZyScrollPhysics::neverScroll;
    grid.shrinkWrap = true;
    // The builder reads templates_ at the moment a cell is made, so the list must be in place
    // before the item count is raised. The count starts at 0 to match the empty list.
    grid_ = new ZyDynamicSizeGridView(
        [this](int index) -> QWidget * {
            return new TemplateBillTile(templates_.at(index), [this, index] { select(index); });
        },
        0, 100, grid);
    scroll_ = PageKit::plainScroll(grid_);
    column->addWidget(scroll_, 1);
    // Both views stay hidden until the first result, so the empty view does not flash up before
    // the templates arrive.
    scroll_->hide();
    empty_->hide();

    try {
        query_ = dbInstance().dao<TemplateBillDao>().all();
        query_->listen(this, [this](const QList<TemplateBillBean> &templates) { showTemplates(templates); });
    } catch (const std::exception &error) {
        logError(QStringLiteral("template chooser"), error);
        // No list will arrive after a failure here, so the empty view is shown and the create
        // button stays within reach.
        empty_->show();
    }
}

TemplateBillChooseSheet::~TemplateBillChooseSheet() = default;

// Indexes for which the grid has no cell are skipped, so the result can be shorter than the
// template list and a position in it need not equal the template's index.
QList<QWidget *> TemplateBillChooseSheet::tiles() const
{
    QList<QWidget *> made;
    for (int index = 0; index < grid_->itemCount(); ++index)
        if (QWidget *cell = grid_->cellAt(index))
            made.append(cell);
    return made;
}

void TemplateBillChooseSheet::showTemplates(const QList<TemplateBillBean> &templates)
{
    // Must come before setItemCount, since cells built for the new count look themselves up in
    // templates_.
    templates_ = templates;
    empty_->setVisible(templates_.isEmpty());
    scroll_->setVisible(!templates_.isEmpty());
    grid_->setItemCount(int(templates_.size()));
}

void TemplateBillChooseSheet::select(int index)
{
    // The index was captured when the tile was built and the list may have become shorter since,
    // so it is checked against the current one.
    if (index < 0 || index >= templates_.size() || !onSelect_)
        return;
    // A copy, so the callback's argument stays valid even if a new list replaces templates_ during
    // the call.
    const TemplateBillBean chosen = templates_.at(index);
    onSelect_(chosen);
}

void TemplateBillChooseSheet::openTemplateEdit()
{
    // The context is chosen before the callback runs, and no member is used after it. The sheet's
    // own window serves only when there is no global one.
    QWidget *context = AppNavigator::global();
    if (!context)
        context = window();
    if (onBeforeCreate_)
        onBeforeCreate_();
    // The coroutine starts at once and runs on after this handle is gone, so the method returns
    // without waiting for the editor. A template saved there is not passed back here.
    QCoro::Task<> editing = TemplateBillEditPage::show(context);
    Q_UNUSED(editing);
}
