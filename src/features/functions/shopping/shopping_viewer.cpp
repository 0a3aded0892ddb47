#include "features/functions/shopping/shopping_viewer.h"
#include "widgets/theme_follow.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/db/beans/shopping_records.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "features/functions/shopping/shopping_controller.h"
#include "features/functions/shopping/shopping_edit_sheet.h"
#include "features/functions/shopping/shopping_selection_overlay.h"
#include "platform/key_value_store.h"
#include "widgets/app_icons.h"
#include "widgets/bill_type_icon.h"
#include "widgets/empty_view.h"
#include "widgets/sheet/bill_detail_sheet.h"

#include <QDateTime>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kCardHeight = 60;
constexpr int kCompactHeight = 36;
constexpr int kLongPressMs = 500;
constexpr double kZeroAmount = 0.000001;

bool isShoppingDone(const ShoppingBean &entry)
{
    return entry.state == 1;
}

// Moves the focus to the card before or after `card` in its viewer.
void focusNeighbourCard(ShoppingEntryCard *card, int step)
{
    QWidget *viewer = card->parentWidget();
    while (viewer && !qobject_cast<ShoppingViewer *>(viewer))
        viewer = viewer->parentWidget();
    if (!viewer)
        return;
    const QList<ShoppingEntryCard *> cards = static_cast<ShoppingViewer *>(viewer)->cards();
    const qsizetype at = cards.indexOf(card);
    const qsizetype next = at + step;
    if (at >= 0 && next >= 0 && next < cards.size())
        cards.at(next)->setFocus(Qt::TabFocusReason);
}

} // namespace

ShoppingEntryCard::ShoppingEntryCard(ShoppingBean entry, bool compact, QWidget *parent)
    : QWidget(parent)
    , entry_(std::move(entry))
    , compact_(compact)
{
    setObjectName(QStringLiteral("ShoppingEntryCard"));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(entry_.name);
    setMinimumHeight(compact_ ? kCompactHeight : kCardHeight);
    if (!compact_)
        priceText_ = ShoppingRecords::totalPrice(entry_);
    longPress_ = new QTimer(this);
    longPress_->setSingleShot(true);
    longPress_->setInterval(kLongPressMs);
    connect(longPress_, &QTimer::timeout, this, [this] {
        longFired_ = true;
        Q_EMIT longTapped();
    });
}

QSize ShoppingEntryCard::sizeHint() const
{
    return QSize(240, compact_ ? kCompactHeight : kCardHeight);
}

QRect ShoppingEntryCard::checkRect() const
{
    const int side = compact_ ? 28 : 40;
    return QRect(4, (height() - side) / 2, side, side);
}

QFont ShoppingEntryCard::priceFont() const
{
    QFont face = font();
    face.setPixelSize(14);
    // The amount of a linked bill is bold and underlined: a link to it.
    if (entry_.rid) {
        face.setWeight(QFont::DemiBold);
        face.setUnderline(true);
    }
    return face;
}

QRect ShoppingEntryCard::priceRect() const
{
    if (!priceText_)
        return {};
    // Measured in the font it is drawn in, so that a bold amount is not cut.
    const int width = QFontMetrics(priceFont()).horizontalAdvance(*priceText_) + 8;
    return QRect(this->width() - 12 - width, 0, width, height());
}

void ShoppingEntryCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool done = isShoppingDone(entry_);
    if (done)
        painter.setOpacity(0.5);
    const QColor text = ZyContextExtensions::color87(this);
    const QColor dim = ZyContextExtensions::color54(this);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath card;
    card.addRoundedRect(box, 8, 8);
    if (!compact_) {
        painter.fillPath(card, ZyContextExtensions::secondaryBackgroundColor(this));
        // The priority strip along the right edge.
        painter.save();
        painter.setClipPath(card);
        painter.fillRect(QRectF(box.right() - 4, box.top(), 4, box.height()), highColor(entry_.high));
        painter.restore();
    }
    if (hasFocus()) {
        painter.setPen(QPen(ZyContextExtensions::tintColor(this), 1.5));
        painter.drawPath(card);
    }

    const ShoppingSelectionOverlay &overlay = ShoppingSelectionOverlay::instance();
    AppIcon check = done ? AppIcon::checkCircle : AppIcon::radioButtonUnchecked;
    QColor checkColor = dim;
    if (overlay.isVisibleFor(this)) {
        const bool selected = entry_.sid && overlay.selectedIds.get().contains(*entry_.sid);
        check = selected ? AppIcon::checkBox : AppIcon::checkBoxOutlineBlank;
        checkColor = selected ? text : dim;
    }
    const double iconSize = compact_ ? 18 : 22;
    AppIcons::paint(painter, checkRect(), check, checkColor, iconSize);

    double x = checkRect().right() + 6;
    if (entry_.tid) {
        BillTypeIconOptions options;
        options.type = BillTypeManager::instance().typeOfTid(*entry_.tid);
        options.size = compact_ ? 20 : 28;
        const QSizeF size = BillTypeIcon::outerSize(options);
        BillTypeIcon::paint(painter, QRectF(QPointF(x, (height() - size.height()) / 2), size), options, this);
        x += size.width() + 8;
    }
    const QRect price = priceRect();
    const double right = (price.isNull() ? width() - 12 : price.left()) - 8;
    QFont nameFont = font();
    nameFont.setPixelSize(compact_ ? 13 : 15);
    nameFont.setStrikeOut(done);
    painter.setFont(nameFont);
    painter.setPen(text);
    const QString detail = compact_ ? QString() : ShoppingRecords::shoppingDescription(entry_);
    const QFontMetrics nameMetrics(nameFont);
    const QString name = nameMetrics.elidedText(entry_.name, Qt::ElideRight, int(std::max(0.0, right - x)));
    if (detail.isEmpty()) {
        painter.drawText(QRectF(x, 0, right - x, height()), Qt::AlignVCenter | Qt::AlignLeft, name);
    } else {
        painter.drawText(QRectF(x, 8, right - x, height() / 2.0 - 6), Qt::AlignBottom | Qt::AlignLeft, name);
        QFont small = font();
        small.setPixelSize(12);
        painter.setFont(small);
        painter.setPen(dim);
        painter.drawText(QRectF(x, height() / 2.0 + 2, right - x, height() / 2.0 - 8), Qt::AlignTop | Qt::AlignLeft,
                         QFontMetrics(small).elidedText(detail, Qt::ElideRight, int(std::max(0.0, right - x))));
    }
    if (priceText_) {
        painter.setPen(entry_.rid ? DataCenter::instance().payoutColor().value_or(QColor(0xF44336)) : text);
        painter.setFont(priceFont());
        painter.drawText(price, Qt::AlignVCenter | Qt::AlignRight, *priceText_);
    }
}

void ShoppingEntryCard::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    longFired_ = false;
    longPress_->start();
    event->accept();
}

void ShoppingEntryCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    longPress_->stop();
    if (longFired_ || !rect().contains(event->position().toPoint()))
        return;
    const QPoint at = event->position().toPoint();
    const bool selecting = ShoppingSelectionOverlay::instance().isVisibleFor(this);
    if (!selecting && checkRect().contains(at))
        Q_EMIT checkTapped();
    else if (!selecting && entry_.rid && priceRect().contains(at))
        Q_EMIT priceTapped();
    else
        Q_EMIT tapped();
}

void ShoppingEntryCard::contextMenuEvent(QContextMenuEvent *event)
{
    // A right click (or the menu key) stands in for the long press.
    event->accept();
    Q_EMIT longTapped();
}

void ShoppingEntryCard::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        focusNeighbourCard(this, -1);
        return;
    case Qt::Key_Down:
        focusNeighbourCard(this, 1);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Q_EMIT tapped();
        return;
    case Qt::Key_Space:
        if (ShoppingSelectionOverlay::instance().isVisibleFor(this))
            Q_EMIT tapped();
        else
            Q_EMIT checkTapped();
        return;
    case Qt::Key_Escape:
        if (ShoppingSelectionOverlay::instance().isVisibleFor(this)) {
            QCoro::Task<> hiding = ShoppingSelectionOverlay::instance().hide();
            Q_UNUSED(hiding);
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

ShoppingViewer::ShoppingViewer(ShoppingGroup group, QWidget *host, int sortType, int viewType, QWidget *parent)
    : QWidget(parent)
    , group_(std::move(group))
    , host_(host)
    , sortType_(sortType)
    , viewType_(viewType)
{
    setObjectName(QStringLiteral("ShoppingViewer"));
    const KeyValueStore::Json stored = KeyValueStore::instance().read(QString::fromLatin1(kDoneExpandKey));
    doneExpandFlag.set(stored.is_boolean() ? stored.get<bool>() : true);
    doneExpandFlag.listen(this, [](bool expanded) {
        KeyValueStore::instance().write(QString::fromLatin1(kDoneExpandKey), KeyValueStore::Json(expanded));
    });
    todoExpandFlag.listen(this, [this](bool) { rebuild(); });
    doneExpandFlag.listen(this, [this](bool) { rebuild(); });
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea;
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    column->addWidget(scroll_);
    query_ = ShoppingController::shoppingListOfGroup(group_.group().cmgid);
    query_->listen(this, [this](const QList<ShoppingBean> &rows) {
        entries_ = rows;
        delivered_ = true;
        rebuild();
    });
    const auto repaintCards = [this] {
        for (ShoppingEntryCard *card : cards())
            card->update();
    };
    ShoppingSelectionOverlay::instance().selectedIds.listen(this,
                                                            [repaintCards](const QList<qint64> &) { repaintCards(); });
    ShoppingSelectionOverlay::instance().visible.listen(this, [repaintCards](bool) { repaintCards(); });
    rebuild();
}

QList<ShoppingEntryCard *> ShoppingViewer::cards() const
{
    return scroll_->widget() ? scroll_->widget()->findChildren<ShoppingEntryCard *>() : QList<ShoppingEntryCard *> {};
}

double ShoppingViewer::estimateOf(const QList<ShoppingBean> &todo)
{
    double sum = 0;
    for (const ShoppingBean &entry : todo)
        sum += ShoppingRecords::total(entry).value_or(0);
    return sum;
}

void ShoppingViewer::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (stale_)
        rebuild();
}

void ShoppingViewer::rebuild()
{
    // A page of the pager out of sight is built when it is shown.
    if (parentWidget() && !isVisible()) {
        stale_ = true;
        return;
    }
    stale_ = false;
    QWidget *focused = focusWidget();
    const std::optional<qint64> focusedSid = qobject_cast<ShoppingEntryCard *>(focused)
        ? static_cast<ShoppingEntryCard *>(focused)->entry().sid
        : std::nullopt;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 8, 12, 80);
    column->setSpacing(8);
    estimateText_.clear();
    actualText_.clear();
    emptyShown_ = !delivered_ || entries_.isEmpty();
    if (emptyShown_) {
        auto *add = new QPushButton(translate(QStringLiteral("添加待办")));
        add->setObjectName(QStringLiteral("ShoppingViewerAdd"));
        add->setCursor(Qt::PointingHandCursor);
        ThemeFollow::setStyleSheet(add, [=](const QWidget *place) {
            return QStringLiteral(
                       "QPushButton { border-radius: 16px; padding: 6px 20px; background: %1; color: white; }")
                .arg(ZyContextExtensions::tintColor(place).name());
        });
        connect(add, &QPushButton::clicked, this, [this] {
            ShoppingBean entry;
            entry.cmgid = group_.group().cmgid;
            QCoro::Task<> editing = ShoppingEditSheet::show(this, entry);
            Q_UNUSED(editing);
        });
        EmptyViewOptions options;
        options.bottom = add;
        column->addWidget(new EmptyView(options));
        column->addStretch();
    } else if (viewType_ == 1) {
        buildList(column);
    } else {
        buildQuadrants(column);
    }
    scroll_->setWidget(content);
    if (focusedSid) {
        for (ShoppingEntryCard *card : cards()) {
            if (card->entry().sid == focusedSid)
                card->setFocus();
        }
    }
}

QWidget *ShoppingViewer::sectionHeader(const QString &title, const QString &amount, bool expanded,
                                       std::function<void()> onTap)
{
    auto *header = new QPushButton;
    header->setObjectName(QStringLiteral("ShoppingSectionHeader"));
    header->setFlat(true);
    header->setCursor(Qt::PointingHandCursor);
    header->setAccessibleName(title);
    header->setMinimumHeight(32);
    header->setStyleSheet(QStringLiteral("QPushButton { border: none; text-align: left; }"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(4, 0, 4, 0);
    auto *label = new QLabel(title);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    row->addWidget(label);
    row->addStretch();
    if (!amount.isEmpty()) {
        auto *figure = new QLabel(amount);
        figure->setObjectName(QStringLiteral("ShoppingSectionAmount"));
        row->addWidget(figure);
    }
    auto *arrow = new QLabel(AppIcons::glyph(expanded ? AppIcon::keyboardArrowDown : AppIcon::keyboardArrowRight));
    arrow->setFont(AppIcons::font(20));
    row->addWidget(arrow);
    connect(header, &QPushButton::clicked, this, std::move(onTap));
    return header;
}

ShoppingEntryCard *ShoppingViewer::addCard(QVBoxLayout *column, const ShoppingBean &entry, bool compact)
{
    auto *card = new ShoppingEntryCard(entry, compact);
    QPointer<ShoppingEntryCard> guard(card);
    connect(card, &ShoppingEntryCard::tapped, this, [this, card] { onItemTap(card, card->entry()); });
    connect(card, &ShoppingEntryCard::longTapped, this, [this, card] { onItemLongTap(card, card->entry()); });
    connect(card, &ShoppingEntryCard::checkTapped, this, [this, card] {
        QCoro::Task<> switching = ShoppingController::switchShoppingState(this, card->entry());
        Q_UNUSED(switching);
    });
    connect(card, &ShoppingEntryCard::priceTapped, this, [this, card] {
        if (card->entry().rid) {
            QCoro::Task<> opening = BillDetailSheet::show(this, *card->entry().rid);
            Q_UNUSED(opening);
        }
    });
    column->addWidget(card);
    return card;
}

void ShoppingViewer::buildList(QVBoxLayout *column)
{
    QList<ShoppingBean> todo;
    QList<ShoppingBean> done;
    for (const ShoppingBean &entry : entries_)
        (isShoppingDone(entry) ? done : todo).append(entry);
    ShoppingController::sortShoppings(todo, sortType_);
    ShoppingController::sortShoppings(done, sortType_);
    if (!todo.isEmpty()) {
        const double estimate = estimateOf(todo);
        if (estimate > 0 && std::abs(estimate) > kZeroAmount)
            estimateText_ = translate(QStringLiteral("预估")) + u' ' + NumExtension::numCurrencyWithCode(estimate);
        column->addWidget(sectionHeader(translate(QStringLiteral("待办")), estimateText_, todoExpandFlag.get(),
                                        [this] { todoExpandFlag.set(!todoExpandFlag.get()); }));
        if (todoExpandFlag.get()) {
            for (const ShoppingBean &entry : todo)
                addCard(column, entry, false);
        }
    }
    if (!done.isEmpty()) {
        QList<qint64> rids;
        for (const ShoppingBean &entry : done) {
            if (entry.rid)
                rids.append(*entry.rid);
        }
        const double actual = rids.isEmpty() ? 0 : BillController::instance().queryRealBaseAmount(rids);
        if (actual > 0 && std::abs(actual) > kZeroAmount)
            actualText_ = translate(QStringLiteral("实际支出")) + u' ' + NumExtension::numCurrencyWithCode(actual);
        column->addWidget(sectionHeader(translate(QStringLiteral("已完成")), actualText_, doneExpandFlag.get(),
                                        [this] { doneExpandFlag.set(!doneExpandFlag.get()); }));
        if (doneExpandFlag.get()) {
            for (const ShoppingBean &entry : done)
                addCard(column, entry, false);
        }
    }
    column->addStretch();
}

void ShoppingViewer::buildQuadrants(QVBoxLayout *column)
{
    auto *grid = new QGridLayout;
    grid->setSpacing(8);
    const qint64 order[] = {3, 2, 1, 0};
    for (int cell = 0; cell < 4; ++cell) {
        const qint64 high = order[cell];
        QList<ShoppingBean> inCell;
        for (const ShoppingBean &entry : entries_) {
            if (entry.high.value_or(0) == high
                || (high == 0 && (entry.high.value_or(0) < 0 || entry.high.value_or(0) > 3)))
                inCell.append(entry);
        }
        ShoppingController::sortShoppings(inCell, 2);
        auto *quadrant = new QFrame;
        quadrant->setObjectName(QStringLiteral("ShoppingQuadrant%1").arg(high));
        QColor tint = highColor(high);
        QColor fill = tint;
        fill.setAlphaF(0.05);
        quadrant->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 8px; }")
                                    .arg(quadrant->objectName(), fill.name(QColor::HexArgb)));
        quadrant->setMinimumHeight(200);
        auto *inner = new QVBoxLayout(quadrant);
        inner->setContentsMargins(8, 8, 8, 8);
        inner->setSpacing(4);
        auto *header = new QLabel(AppIcons::glyph(AppIcon::flag) + u' ' + translate(highDescription(high)));
        header->setStyleSheet(
            QStringLiteral("color: %1; border-bottom: 1px solid %1; padding-bottom: 4px;").arg(tint.name()));
        QFont font = header->font();
        font.setFamilies({AppIcons::family(), font.family()});
        header->setFont(font);
        inner->addWidget(header);
        if (inCell.isEmpty()) {
            auto *none = new QLabel(translate(QStringLiteral("暂无待办事项")));
            none->setAlignment(Qt::AlignCenter);
            ThemeFollow::setStyleSheet(none, [=](const QWidget *place) {
                return QStringLiteral("color: %1;").arg(ZyContextExtensions::color38(place).name(QColor::HexArgb));
            });
            inner->addWidget(none, 1);
        } else {
            for (const ShoppingBean &entry : inCell)
                addCard(inner, entry, true);
            inner->addStretch();
        }
        grid->addWidget(quadrant, cell / 2, cell % 2);
    }
    column->addLayout(grid, 1);
}

void ShoppingViewer::onItemTap(QWidget *view, const ShoppingBean &entry)
{
    ShoppingSelectionOverlay &overlay = ShoppingSelectionOverlay::instance();
    if (overlay.isVisibleFor(view)) {
        if (entry.sid)
            overlay.toggle(*entry.sid);
        return;
    }
    QCoro::Task<> editing = ShoppingEditSheet::show(this, entry);
    Q_UNUSED(editing);
}

void ShoppingViewer::onItemLongTap(QWidget *view, const ShoppingBean &entry)
{
    ShoppingSelectionOverlay &overlay = ShoppingSelectionOverlay::instance();
    if (overlay.isVisibleFor(view)) {
        QCoro::Task<> hiding = overlay.hide();
        Q_UNUSED(hiding);
        return;
    }
    if (entry.sid)
        overlay.selectedIds.set({*entry.sid});
    overlay.showEmbedded(host_ ? host_.data() : this);
}
