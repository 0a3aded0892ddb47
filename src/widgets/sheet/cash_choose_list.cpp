#include "widgets/sheet/cash_choose_list.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/image_source.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/controllers/cash_controller.h"
#include "core/db/beans/cash_dates.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_amount_visibility.h"
#include "core/managers/cash_manager.h"
#include "core/managers/kv_manager.h"
#include "platform/key_value_store.h"
#include "widgets/app_icons.h"
#include "widgets/cash_icon.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/image_loader.h"
#include "widgets/search_bar_widget.h"
#include "widgets/see_through_scroll.h"
#include "widgets/styled_font.h"
#include "widgets/zy_card.h"
#include "widgets/zy_scroll_configuration.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>

#include <QCoro/QCoroTask>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kCashListRadius = 8;
constexpr double kCashIconSize = 30;
constexpr double kGridIconSize = 28;
constexpr double kInset = 12;

const QString kNoAccountPicture = QStringLiteral("assets/images/unknow.png");

QString elided(const QFont &font, const QString &text, double width)
{
    return QFontMetricsF(font).elidedText(text, Qt::ElideRight, std::max(0.0, width));
}

} // namespace

CashChooseList::CashChooseList(Options options, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    connect(&ImageLoader::instance(), &ImageLoader::imageReady, this, [this] { update(); });
}

void CashChooseList::setSections(QList<CashChooseSection> sections)
{
    const std::optional<CashBean> before = currentCash();
    sections_ = std::move(sections);
    relayout();
    // The same account stays current when it is still offered.
    const QList<CashBean> now = pickable();
    int index = 0;
    if (before) {
        for (int i = 0; i < now.size(); ++i) {
            if (now[i].cid == before->cid) {
                index = i;
                break;
            }
        }
    }
    current_ = now.isEmpty() ? -1 : index;
    update();
}

void CashChooseList::setGridLayout(bool grid)
{
    if (grid_ == grid)
        return;
    grid_ = grid;
    relayout();
}

void CashChooseList::setShowBalances(bool shown)
{
    options_.showBalances = shown;
    update();
}

void CashChooseList::setShowBook(bool shown)
{
    if (options_.showBook == shown)
        return;
    options_.showBook = shown;
    relayout();
}

void CashChooseList::setFilter(const QString &filter)
{
    const QString trimmed = filter.trimmed();
    if (trimmed == filter_)
        return;
    filter_ = trimmed;
    relayout();
    // With a filter the first match is the one Enter takes.
    const QList<CashBean> now = pickable();
    int first = 0;
    if (!filter_.isEmpty() && options_.showNoAccount && now.size() > 1)
        first = 1;
    setCurrentIndex(now.isEmpty() ? -1 : first);
}

QString CashChooseList::groupKey(const CashGroupBean &group)
{
    return group.cgid ? QString::number(*group.cgid) : QStringLiteral("default");
}

bool CashChooseList::isExpanded(const CashGroupBean &group) const
{
    return !collapsed_.contains(groupKey(group));
}

void CashChooseList::setExpanded(const CashGroupBean &group, bool expanded)
{
    if (expanded)
        collapsed_.remove(groupKey(group));
    else
        collapsed_.insert(groupKey(group));
    const int count = int(pickable().size());
    if (current_ >= count)
        current_ = count - 1;
    relayout();
}

bool CashChooseList::matches(const CashBean &cash) const
{
    if (filter_.isEmpty())
        return true;
    return CashDates::nameDesc(cash).contains(filter_, Qt::CaseInsensitive)
        || cash.name.contains(filter_, Qt::CaseInsensitive);
}

QList<CashBean> CashChooseList::shownCashes(const CashChooseSection &section) const
{
    QList<CashBean> shown;
    for (const CashBean &cash : section.cashes) {
        if (matches(cash))
            shown.append(cash);
    }
    return shown;
}

QList<CashBean> CashChooseList::pickable() const
{
    QList<CashBean> all;
    if (options_.showNoAccount)
        all.append(CashBean {});
    for (const CashChooseSection &section : sections_) {
        // A filter opens folded groups: a match must not hide inside one.
        if (!filter_.isEmpty() || isExpanded(section.group))
            all.append(shownCashes(section));
    }
    return all;
}

void CashChooseList::setCurrentIndex(int index)
{
    const int count = int(pickable().size());
    const int clamped = count == 0 ? -1 : std::clamp(index, 0, count - 1);
    if (clamped == current_)
        return;
    current_ = clamped;
    update();
    announceCurrent();
}

std::optional<CashBean> CashChooseList::currentCash() const
{
    const QList<CashBean> all = pickable();
    if (current_ < 0 || current_ >= all.size())
        return std::nullopt;
    return all[current_];
}

bool CashChooseList::pickCurrent()
{
    const std::optional<CashBean> cash = currentCash();
    if (!cash)
        return false;
    if (options_.onPick)
        options_.onPick(*cash);
    return true;
}

int CashChooseList::gridColumns() const
{
    const double inner = width() - 2 * kPadding;
    return std::max(1, int(std::floor(inner / kMinCellWidth)));
}

bool CashChooseList::moveCurrent(int key)
{
    const int count = int(pickable().size());
    if (count == 0)
        return false;
    int step = 0;
    switch (key) {
    case Qt::Key_Down:
        step = grid_ ? gridColumns() : 1;
        break;
    case Qt::Key_Up:
        step = grid_ ? -gridColumns() : -1;
        break;
    case Qt::Key_Right:
        step = 1;
        break;
    case Qt::Key_Left:
        step = -1;
        break;
    case Qt::Key_Home:
        setCurrentIndex(0);
        return true;
    case Qt::Key_End:
        setCurrentIndex(count - 1);
        return true;
    default:
        return false;
    }
    // A grid line shorter than the step lands on the first or last entry.
    setCurrentIndex(std::clamp(std::max(current_, 0) + step, 0, count - 1));
    return true;
}

QString CashChooseList::layoutSwitchText() const
{
    return translate(grid_ ? QStringLiteral("列表视图") : QStringLiteral("网格视图"));
}

QString CashChooseList::balanceText(const CashBean &cash) const
{
    if (cash.state == 2)
        return {};
    if (!options_.showBalances)
        return QString::fromUtf8(CashAmountVisibility::kMaskedAmount);
    return NumExtension::numCurrencyWithCode(cash.balance(), cash.currency);
}

QList<CashChooseList::Part> CashChooseList::layoutFor(double width) const
{
    QList<Part> parts;
    const double inner = std::max(0.0, width - 2 * kPadding);
    double y = kPadding;
    int pickIndex = 0;
    if (options_.showNoAccount) {
        parts.append({PartKind::noAccount, QRectF(kPadding, y, inner, kNoAccountHeight), -1, pickIndex++, {}, true});
        y += kNoAccountHeight + kCardGap;
    }
    const int columns = std::max(1, int(std::floor(inner / kMinCellWidth)));
    const double cell = inner / columns;
    for (int s = 0; s < sections_.size(); ++s) {
        const QList<CashBean> shown = shownCashes(sections_[s]);
        if (shown.isEmpty())
            continue;
        const bool open = !filter_.isEmpty() || isExpanded(sections_[s].group);
        const double top = y;
        parts.append({PartKind::header, QRectF(kPadding, y, inner, kHeaderHeight), s, -1, {}, !open});
        y += kHeaderHeight;
        if (open) {
            if (grid_) {
                for (int i = 0; i < shown.size(); ++i) {
                    const QRectF rect(kPadding + (i % columns) * cell, y + (i / columns) * cell, cell, cell);
                    parts.append({PartKind::cash, rect, s, pickIndex++, shown[i], i == shown.size() - 1});
                }
                y += std::ceil(double(shown.size()) / columns) * cell;
            } else {
                const double rowHeight = options_.showBook ? kBookRowHeight : kRowHeight;
                for (int i = 0; i < shown.size(); ++i) {
                    parts.append({PartKind::cash, QRectF(kPadding, y, inner, rowHeight), s, pickIndex++, shown[i],
                                  i == shown.size() - 1});
                    y += rowHeight;
                }
            }
        }
        // The card goes under its header and rows.
        parts.insert(parts.size() - (open ? shown.size() : 0) - 1,
                     {PartKind::card, QRectF(kPadding, top, inner, y - top), s, -1, {}, true});
        y += kCardGap;
    }
    if (options_.showLayoutSwitch) {
        parts.append({PartKind::layoutSwitch, QRectF(kPadding, y, inner, kSwitchHeight), -1, -1, {}, true});
        y += kSwitchHeight + kCardGap;
    }
    parts.append({PartKind::card, QRectF(0, y, 0, 0), -2, -1, {}, true}); // the end marker
    return parts;
}

void CashChooseList::relayout()
{
    parts_ = layoutFor(width());
    // A scroll area that resizes its view keeps it at least this high.
    setMinimumHeight(heightForWidth(std::max(width(), 1)));
    updateGeometry();
    update();
}

int CashChooseList::heightForWidth(int width) const
{
    const QList<Part> parts = layoutFor(width);
    return int(std::ceil(parts.last().rect.top() + kPadding - kCardGap));
}

QSize CashChooseList::sizeHint() const
{
    return {400, heightForWidth(400)};
}

QRect CashChooseList::pickableRect(int index) const
{
    for (const Part &part : parts_) {
        if (part.pickIndex == index && (part.kind == PartKind::cash || part.kind == PartKind::noAccount))
            return part.rect.toAlignedRect();
    }
    return {};
}

QRect CashChooseList::headerRect(int section) const
{
    for (const Part &part : parts_) {
        if (part.kind == PartKind::header && part.section == section)
            return part.rect.toAlignedRect();
    }
    return {};
}

QRect CashChooseList::layoutSwitchRect() const
{
    for (const Part &part : parts_) {
        if (part.kind == PartKind::layoutSwitch)
            return part.rect.toAlignedRect();
    }
    return {};
}

void CashChooseList::announceCurrent()
{
    const QRect rect = pickableRect(current_);
    if (!rect.isEmpty())
        Q_EMIT currentRectChanged(rect);
}

int CashChooseList::partAt(const QPointF &point) const
{
    for (int i = int(parts_.size()) - 1; i >= 0; --i) {
        const Part &part = parts_[i];
        if (part.kind != PartKind::card && part.rect.contains(point))
            return i;
    }
    return -1;
}

void CashChooseList::paintHighlight(QPainter &painter, const Part &part) const
{
    const bool isCurrent = part.pickIndex >= 0 && part.pickIndex == current_;
    const bool isHovered = hovered_ >= 0 && &parts_[hovered_] == &part;
    if (!isCurrent && !isHovered)
        return;
    QColor fill = ZyContextExtensions::tintColor(this);
    fill.setAlphaF(isCurrent ? 0.16 : 0.07);
    QPainterPath path;
    path.addRoundedRect(part.rect.adjusted(3, 3, -3, -3), 6, 6);
    painter.fillPath(path, fill);
}

void CashChooseList::paintNoAccount(QPainter &painter, const Part &part) const
{
    const QRectF icon(part.rect.left() + kInset, part.rect.center().y() - 12, 24, 24);
    ImageLoader::instance().paint(painter, icon, getImageProvider(kNoAccountPicture), ImageFit::contain);
    painter.setPen(ZyContextExtensions::color87(this));
    painter.setFont(styledFont(font(), 15));
    const QRectF text(icon.right() + 10, part.rect.top(), part.rect.right() - icon.right() - 20, part.rect.height());
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, translate(QStringLiteral("不选择账户")));
}

void CashChooseList::paintHeader(QPainter &painter, const Part &part) const
{
    const CashGroupBean &group = sections_[part.section].group;
    double left = part.rect.left() + kInset;
    if (group.icon && !group.icon->isEmpty()) {
        const QRectF icon(left, part.rect.center().y() - 10, 20, 20);
        ImageLoader::instance().paint(painter, icon, getImageProvider(*group.icon), ImageFit::contain);
        left = icon.right() + 8;
    }
    const bool open = !filter_.isEmpty() || isExpanded(group);
    const QRectF chevron(part.rect.right() - kInset - 20, part.rect.center().y() - 10, 20, 20);
    AppIcons::paint(painter, chevron, open ? AppIcon::expandLess : AppIcon::expandMore,
                    ZyContextExtensions::color54(this), 20);
    const QFont font = styledFont(this->font(), 14, QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(ZyContextExtensions::color87(this));
    const QRectF text(left, part.rect.top(), chevron.left() - left - 8, part.rect.height());
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, elided(font, group.name, text.width()));
    if (open) {
        painter.setPen(QPen(ZyContextExtensions::color12(this), 1));
        painter.drawLine(QPointF(part.rect.left() + kInset, part.rect.bottom() - 0.5),
                         QPointF(part.rect.right() - kInset, part.rect.bottom() - 0.5));
    }
}

void CashChooseList::paintCash(QPainter &painter, const Part &part) const
{
    CashIconOptions look;
    look.cash = part.cash;
    look.fit = ImageFit::cover;
    look.shape = CashIconOptions::Shape::circle;
    const QString name = CashDates::nameDesc(part.cash);
    if (grid_) {
        look.size = kGridIconSize;
        const QRectF icon(part.rect.center().x() - kGridIconSize / 2, part.rect.top() + part.rect.height() * 0.18,
                          kGridIconSize, kGridIconSize);
        CashIcon::paint(painter, icon, look);
        const QFont font = styledFont(this->font(), 11);
        painter.setFont(font);
        painter.setPen(ZyContextExtensions::color87(this));
        const QRectF text(part.rect.left() + 3, icon.bottom() + 4, part.rect.width() - 6, 16);
        painter.drawText(text, Qt::AlignCenter, elided(font, name, text.width()));
        return;
    }
    look.size = kCashIconSize;
    const QRectF icon(part.rect.left() + kInset, part.rect.center().y() - kCashIconSize / 2, kCashIconSize,
                      kCashIconSize);
    CashIcon::paint(painter, icon, look);
    const QString balance = balanceText(part.cash);
    const QFont balanceFont = styledFont(AppTheme::instance().numberStyle(), 15, QFont::Bold);
    const double balanceWidth = balance.isEmpty() ? 0 : QFontMetricsF(balanceFont).horizontalAdvance(balance) + 8;
    const double textLeft = icon.right() + 10;
    const double textWidth = part.rect.right() - kInset - balanceWidth - textLeft;
    const QFont nameFont = styledFont(font(), 15);
    QString book;
    if (options_.showBook && part.cash.bid)
        book = BookManager::instance().bookOf(*part.cash.bid).name;
    painter.setPen(ZyContextExtensions::color87(this));
    painter.setFont(nameFont);
    if (book.isEmpty()) {
        painter.drawText(QRectF(textLeft, part.rect.top(), textWidth, part.rect.height()),
                         Qt::AlignVCenter | Qt::AlignLeft, elided(nameFont, name, textWidth));
    } else {
        const double middle = part.rect.center().y();
        painter.drawText(QRectF(textLeft, middle - 20, textWidth, 20), Qt::AlignBottom | Qt::AlignLeft,
                         elided(nameFont, name, textWidth));
        const QFont bookFont = styledFont(font(), 12);
        painter.setFont(bookFont);
        painter.setPen(ZyContextExtensions::color54(this));
        painter.drawText(QRectF(textLeft, middle + 2, textWidth, 18), Qt::AlignTop | Qt::AlignLeft,
                         elided(bookFont, book, textWidth));
    }
    if (!balance.isEmpty()) {
        painter.setFont(options_.showBalances ? balanceFont : styledFont(font(), 11));
        painter.setPen(ZyContextExtensions::color87(this));
        painter.drawText(
            QRectF(part.rect.right() - kInset - balanceWidth, part.rect.top(), balanceWidth, part.rect.height()),
            Qt::AlignVCenter | Qt::AlignRight, balance);
    }
    if (!part.lastInCard) {
        painter.setPen(QPen(ZyContextExtensions::color12(this), 1));
        painter.drawLine(QPointF(textLeft, part.rect.bottom() - 0.5),
                         QPointF(part.rect.right() - kInset, part.rect.bottom() - 0.5));
    }
}

void CashChooseList::paintSwitch(QPainter &painter, const Part &part) const
{
    const QFont font = styledFont(this->font(), 13);
    const QString text = layoutSwitchText();
    const double textWidth = QFontMetricsF(font).horizontalAdvance(text);
    const double width = textWidth + 16 + 24;
    const QRectF pill(part.rect.center().x() - width / 2, part.rect.center().y() - 14, width, 28);
    QPainterPath path;
    path.addRoundedRect(pill, 14, 14);
    const bool hovered = hovered_ >= 0 && &parts_[hovered_] == &part;
    painter.fillPath(path, hovered ? ZyContextExtensions::color12(this) : ZyContextExtensions::buttonBackground(this));
    painter.setFont(font);
    painter.setPen(ZyContextExtensions::color70(this));
    painter.drawText(QRectF(pill.left() + 12, pill.top(), textWidth, pill.height()), Qt::AlignVCenter, text);
    AppIcons::paint(painter, QRectF(pill.right() - 24, pill.top() + 7, 14, 14), AppIcon::arrowForwardIos,
                    ZyContextExtensions::color54(this), 12);
}

void CashChooseList::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const StandardThemeData theme = ZyCard::themeAt(this);
    const bool dark = ZyContextExtensions::isDarkAt(this);
    // Dark cards are outlined: they lose their edge against a dark page.
    const auto paintCard = [&](const QRectF &rect) {
        QPainterPath path;
        path.addRoundedRect(rect, kCashListRadius, kCashListRadius);
        painter.fillPath(path, theme.cardFill);
        if (dark) {
            painter.setPen(QPen(theme.dividerLine, 1));
            painter.drawPath(path);
        }
    };
    for (const Part &part : parts_) {
        switch (part.kind) {
        case PartKind::card:
            if (!part.rect.isEmpty())
                paintCard(part.rect);
            break;
        case PartKind::noAccount: {
            paintCard(part.rect);
            paintHighlight(painter, part);
            paintNoAccount(painter, part);
            break;
        }
        case PartKind::header:
            paintHighlight(painter, part);
            paintHeader(painter, part);
            break;
        case PartKind::cash:
            paintHighlight(painter, part);
            paintCash(painter, part);
            break;
        case PartKind::layoutSwitch:
            paintSwitch(painter, part);
            break;
        }
    }
}

void CashChooseList::mouseMoveEvent(QMouseEvent *event)
{
    const int at = partAt(event->position());
    const bool clickable = at >= 0;
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (at != hovered_) {
        hovered_ = at;
        update();
    }
}

void CashChooseList::leaveEvent(QEvent *)
{
    hovered_ = -1;
    update();
}

void CashChooseList::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int at = partAt(event->position());
    if (at < 0)
        return;
    const Part part = parts_[at];
    switch (part.kind) {
    case PartKind::header:
        if (filter_.isEmpty())
            setExpanded(sections_[part.section].group, !isExpanded(sections_[part.section].group));
        break;
    case PartKind::layoutSwitch:
        if (options_.onToggleLayout)
            options_.onToggleLayout();
        break;
    case PartKind::noAccount:
    case PartKind::cash:
        current_ = part.pickIndex;
        if (options_.onPick)
            options_.onPick(part.kind == PartKind::cash ? part.cash : CashBean {});
        break;
    case PartKind::card:
        break;
    }
}

void CashChooseList::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        if (pickCurrent()) {
            event->accept();
            return;
        }
    } else if (moveCurrent(event->key())) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CashChooseList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (event->oldSize().width() != width())
        relayout();
}

// ---- CashChoosePanel ----

CashChoosePanel::CashChoosePanel(Options options, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    SearchBarWidget::Options searchOptions;
    searchOptions.placeholder = translate(QStringLiteral("搜索账户"));
    searchOptions.size = QSize(10000, 34);
    QPointer<CashChoosePanel> self(this);
    searchOptions.onChanged = [self](const QString &text) {
        if (self)
            self->list_->setFilter(text);
    };
    searchOptions.onSubmitted = [self](const QString &) {
        if (self)
            self->list_->pickCurrent();
    };
    searchRow_ = new QWidget(this);
    auto *searchLine = new QHBoxLayout(searchRow_);
    searchLine->setContentsMargins(int(CashChooseList::kPadding), 8, int(CashChooseList::kPadding), 0);
    search_ = new SearchBarWidget(searchOptions);
    search_->editor()->installEventFilter(this);
    searchLine->addWidget(search_);
    column->addWidget(searchRow_);

    CashChooseList::Options listOptions;
    listOptions.showNoAccount = options_.showNoAccount;
    listOptions.onPick = options_.onPick;
    listOptions.onToggleLayout = [] {
        KVManager &kv = KVManager::instance();
        const bool grid = kv.cashChooseLayout().get();
        // Fire and forget: the observable copy follows once the row is written.
        [](bool next) -> QCoro::Task<> {
            const QString key = QString::fromLatin1(KVManager::kCashChooseLayoutKey);
            co_await KVManager::instance().write(key, next);
        }(!grid);
    };
    list_ = new CashChooseList(listOptions);
    list_->installEventFilter(this);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSeeThroughWidget(scroll_, list_);
    scrollFrame_ = new ZyScrollConfiguration(scroll_);
    column->addWidget(scrollFrame_, 1);
    connect(list_, &CashChooseList::currentRectChanged, this, [this](const QRect &rect) {
        scroll_->ensureVisible(rect.center().x(), rect.center().y(), 0, rect.height());
    });

    CashManager &manager = CashManager::instance();
    manager.observableCashes().listen(this, [this](const QList<CashBean> &) { refresh(); });
    manager.observableCashGroups().listen(this, [this](const QList<CashGroupBean> &) { refresh(); });
    KVManager::instance().cashChooseLayout().listen(this, [this](bool grid) { list_->setGridLayout(grid); });
    connect(&KeyValueStore::instance(), &KeyValueStore::keyChanged, this, [this](const QString &key) {
        if (key == QLatin1String(CashAmountVisibility::kStorageCashShowAmountFlag))
            list_->setShowBalances(CashAmountVisibility::isShown());
    });
    list_->setGridLayout(KVManager::instance().cashChooseLayout().get());
    refresh();
}

QList<CashChooseSection> CashChoosePanel::offeredSections() const
{
    const CashController controller(options_.bookId);
    const QList<CashBean> available = controller.availableCashesIncludeHidden();
    QList<CashChooseSection> sections;
    for (const CashGroupBean &group : controller.groups()) {
        CashChooseSection section {group, {}};
        for (const CashBean &cash : controller.cashesOfGroup(group)) {
            const bool isAvailable = std::any_of(available.cbegin(), available.cend(),
                                                 [&](const CashBean &other) { return other.cid == cash.cid; });
            if (isAvailable && (!options_.offers || options_.offers(cash)))
                section.cashes.append(cash);
        }
        if (!section.cashes.isEmpty())
            sections.append(section);
    }
    return sections;
}

bool CashChoosePanel::isEmptyShown() const
{
    return empty_ && !empty_->isHidden();
}

void CashChoosePanel::refresh()
{
    const QList<CashChooseSection> sections = offeredSections();
    const bool noBook = !options_.bookId || *options_.bookId <= 0;
    list_->setShowBook(noBook && CashManager::instance().isMultiAssets());
    list_->setShowBalances(CashAmountVisibility::isShown());
    list_->setSections(sections);
    const bool none = sections.isEmpty();
    if (none && !empty_) {
        EmptyView::Options look;
        look.title = options_.emptyTitle;
        look.bottom = options_.emptyAction ? options_.emptyAction() : nullptr;
        empty_ = new EmptyView(look, this);
        static_cast<QVBoxLayout *>(layout())->addWidget(empty_, 1);
    }
    if (empty_)
        empty_->setVisible(none);
    scrollFrame_->setVisible(!none);
    searchRow_->setVisible(!none);
}

void CashChoosePanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!searchRow_->isHidden())
        search_->editor()->setFocus();
}

bool CashChoosePanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (watched == search_->editor()) {
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            return list_->moveCurrent(key->key() == Qt::Key_PageUp         ? Qt::Key_Home
                                          : key->key() == Qt::Key_PageDown ? Qt::Key_End
                                                                           : key->key());
        case Qt::Key_Left:
        case Qt::Key_Right:
            // In the grid the cursor keys walk the cells; in the text they
            // move the caret.
            return list_->isGridLayout() && search_->editor()->text().isEmpty() && list_->moveCurrent(key->key());
        case Qt::Key_Return:
        case Qt::Key_Enter:
            list_->pickCurrent();
            return true;
        case Qt::Key_Escape:
            if (!search_->editor()->text().isEmpty()) {
                // The first Escape clears the search, the next one dismisses.
                search_->editor()->clear();
                list_->setFilter(QString());
                return true;
            }
            if (options_.onEscape)
                options_.onEscape();
            else
                requestZyDialogDismiss(this);
            return true;
        default:
            return false;
        }
    }
    if (watched == list_ && !key->text().isEmpty() && key->text().at(0).isPrint() && key->key() != Qt::Key_Space) {
        // Typing on the list goes on in the search field.
        search_->editor()->setFocus();
        search_->editor()->insert(key->text());
        list_->setFilter(search_->text());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
