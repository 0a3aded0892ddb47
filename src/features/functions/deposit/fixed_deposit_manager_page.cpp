#include "features/functions/deposit/fixed_deposit_manager_page.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/theme_follow.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "common/color_ext.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/db/beans/cash_display.h"
#include "core/db/beans/fixed_deposit_calculator.h"
#include "core/db/watched_query.h"
#include "core/managers/cash_manager.h"
#include "core/managers/kv_manager.h"
#include "core/managers/sound_manager.h"
#include "features/functions/deposit/deposit_figures.h"
#include "features/functions/deposit/fixed_deposit_detail_page.h"
#include "features/functions/deposit/fixed_deposit_edit_page.h"
#include "features/functions/deposit/fixed_deposit_manager_controller.h"
#include "features/home/more/overview_more.h"
#include "platform/key_value_store.h"
#include "widgets/book_menu.h"
#include "widgets/cash_icon.h"
#include "widgets/decorated_box.h"
#include "widgets/empty_view.h"
#include "widgets/expandable_controller.h"
#include "widgets/image_loader.h"
#include "widgets/masked_amount.h"
#include "widgets/number_animation.h"
#include "widgets/pull_down_menu.h"
#include "widgets/pull_down_menu_custom_item.h"
#include "widgets/response_layouts/adaptive_scaffold.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/text_styles.h"
#include "widgets/wrap_layout.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_switch.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_icon_view.h"
#include "widgets/zy_image.h"
#include "widgets/zy_text_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <cmath>

namespace {

QLabel *textLabel(const QString &text, int size, int weight, const ThemeColor &color, QWidget *parent = nullptr)
{
    QLabel *label = PageKit::text(text, PageKit::TextLook {.size = double(size), .weight = weight, .color = color});
    if (parent)
        label->setParent(parent);
    return label;
}

TextStyleData numberStyle(int size, int weight, const QColor &color)
{
    TextStyleData style;
    style.size = size;
    style.weight = weight;
    style.color = color;
    style.family = AppTheme::instance().numberStyleFamily();
    return style;
}

QColor incomeColor(const QWidget *place)
{
    return DataCenter::instance().incomeColor().value_or(ZyContextExtensions::color87(place));
}

QColor payoutColor(const QWidget *place)
{
    return DataCenter::instance().payoutColor().value_or(ZyContextExtensions::color87(place));
}

QString masked()
{
    return QString::fromUtf16(kMaskedAmountText);
}

QScrollArea *scrollingBody(QWidget *content)
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    return scroll;
}

void clearColumn(QVBoxLayout *column)
{
    while (QLayoutItem *item = column->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

// The sort options, two to a row; a tap sets the order and closes the menu.
QWidget *sortGrid(FixedDepositManagerController *controller, PullDownMenu *menu)
{
    auto *grid = new QWidget;
    grid->setObjectName(QStringLiteral("depositSortGrid"));
    auto *layout = new WrapLayout(grid, 8, 8);
    layout->setContentsMargins(8, 8, 8, 8);
    QPointer<FixedDepositManagerController> guard(controller);
    QPointer<PullDownMenu> menuGuard(menu);
    for (const SortType type : SortTypeExt::values()) {
        const bool current = controller->sortType.get() == type;
        const QColor color = current ? ZyContextExtensions::foregroundColor(grid) : ZyContextExtensions::color87(grid);
        auto *cell = new QWidget;
        auto *row = new QHBoxLayout(cell);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        auto *check = new QWidget;
        check->setFixedSize(20, 20);
        if (current) {
            auto *mark = new ZyIconView(AppIcon::check, 20, color, check);
            mark->setGeometry(0, 0, 20, 20);
        }
        row->addWidget(check);
        row->addWidget(textLabel(translate(SortTypeExt::desc(type)), 14, 400, color));
        row->addWidget(new ZyIconView(SortTypeExt::isDescending(type) ? AppIcon::keyboardArrowDown : AppIcon::keyboardArrowUp,
                                      14, color));
        row->addStretch(1);
        auto *tap = new ZyGestureDetector(cell, [guard, menuGuard, type] {
            QCoro::Task<> sound = SoundManager::instance().play();
            Q_UNUSED(sound);
            if (guard)
                guard->sortType.set(type);
            if (menuGuard)
                menuGuard->close();
        });
        tap->setObjectName(QStringLiteral("depositSort_") + SortTypeExt::name(type));
        tap->setAccessibleName(translate(SortTypeExt::desc(type)));
        tap->setFixedSize(113, 36);
        layout->addWidget(tap);
    }
    return grid;
}

QWidget *switchItem(const QString &title, const std::optional<QString> &subtitle, Observable<bool> &value,
                    const QString &name)
{
    PullDownMenuCustomItemOptions options;
    options.title = translate(title);
    if (subtitle)
        options.subtitle = translate(*subtitle);
    Observable<bool> *flag = &value;
    auto *toggle = new ZyCupertinoSwitch(
        QColor(0x34, 0xC7, 0x59), [flag](bool on) { flag->set(on); }, std::nullopt, value.get());
    toggle->setObjectName(name);
    toggle->setAccessibleName(translate(title));
    options.trailing = toggle;
    // The row and its switch change the setting alike, once per click; the
    // switch follows the setting.
    options.onTap = [flag] { flag->set(!flag->get()); };
    auto *item = new PullDownMenuCustomItem(options);
    // The switch follows the setting while the menu is open.
    value.listen(item, [toggle](bool on) { toggle->setValue(on); });
    return item;
}

QWidget *headingItem(const QString &text)
{
    auto *label = textLabel(translate(text), 12, 600, QColor());
    label->setContentsMargins(16, 8, 16, 0);
    return label;
}

QWidget *actionItem(const QString &title, std::function<void()> onTap, const QString &name)
{
    PullDownMenuCustomItemOptions options;
    options.title = translate(title);
    options.onTap = std::move(onTap);
    auto *item = new PullDownMenuCustomItem(options);
    item->setObjectName(name);
    return item;
}

PullDownMenuOptions menuOptions()
{
    PullDownMenuOptions options;
    options.routeTheme.width = 250;
    options.routeTheme.borderRadius = 8;
    return options;
}

QSet<qint64> readCollapsed(const QString &key)
{
    QSet<qint64> ids;
    const KeyValueStore::Json stored = KeyValueStore::instance().read(key);
    if (!stored.is_array())
        return ids;
    // Only whole numbers name a group; anything else in the list is skipped.
    for (const auto &entry : stored) {
        if (entry.is_number_integer())
            ids.insert(entry.get<qint64>());
    }
    return ids;
}

QWidget *groupList(const DepositGroups &groups, const std::function<double(qint64)> &total,
                   FixedDepositManagerController *controller, QHash<qint64, ExpandableController *> &expanders,
                   CollapsedGroups &collapsed, QWidget *owner, const std::function<void()> &rebuild)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    for (const auto &group : groups) {
        const qint64 cid = group.first;
        const QList<RecycleBillBean> &deposits = group.second;
        ExpandableController *expand = expanders.value(cid);
        if (!expand) {
            expand = new ExpandableController(!collapsed.contains(cid), owner);
            expanders.insert(cid, expand);
            QObject::connect(expand, &ExpandableController::expandedChanged, owner,
                             [&collapsed, cid, rebuild](bool expanded) {
                                 collapsed.setCollapsed(cid, !expanded);
                                 rebuild();
                             });
        }
        column->addWidget(new DepositGroupCard(cid, deposits, total(cid), controller, expand));
    }
    return box;
}

} // namespace

// ---- tile ----

namespace {

QFont depositTileFont(const QFont &base, int size, int weight)
{
    QFont font = base;
    font.setPixelSize(size);
    font.setWeight(QFont::Weight(weight));
    return font;
}

// Inside the card (or the group's card), around the tile's lines.
const QMargins kDepositTilePadding(12, 10, 12, 10);
constexpr int kDepositTileLineGap = 6;
constexpr int kDepositTileIcon = 32;
constexpr int kDepositTileIconGap = 12;
constexpr int kDepositNameGap = 4;
constexpr int kDepositChipGap = 4;
const QMargins kDepositChipPadding(6, 2, 6, 2);

// The box of a text as a label lays it out: a line of Chinese takes the
// fallback font's taller line, not the base font's. The tiles of a list
// share most of their texts (chips, labels, dates), so the boxes are kept.
QSize depositTextBox(const QFont &font, const QString &text)
{
    static QHash<QString, QSize> known;
    const QString key = font.key() + QChar(0x1f) + text;
    if (const auto found = known.constFind(key); found != known.cend())
        return *found;
    const QFontMetrics metrics(font);
    const QSize box = text.isEmpty()
        ? QSize(0, metrics.height())
        : metrics.boundingRect(QRect(0, 0, 100000, 1000), Qt::AlignLeft | Qt::AlignVCenter, text).size();
    if (known.size() > 4000)
        known.clear();
    known.insert(key, box);
    return box;
}

TextStyleData depositExpectedStyle(const QColor &color)
{
    return TextStyleData {12, 400, 0, color, QString()};
}

} // namespace

// Where each part of the tile lies for one width; empty rectangles for the
// parts the deposit does not have.
struct DepositListTile::Geometry
{
    QRect card;
    QRect icon;
    QRect name;
    QRect principal;
    QList<QRect> chips;
    QRect expected;
    QRect revenueRow;
    QRect next;
    QRect endRow;
    int height = 0;
};

DepositListTile::DepositListTile(RecycleBillBean deposit, FixedDepositManagerController *controller, bool inGroup,
                                 QWidget *parent)
    : ZyGestureDetector(nullptr, {}, HitTestBehavior::opaque, parent)
    , deposit_(DepositFigures::displayable(deposit))
    , controller_(controller)
    , inGroup_(inGroup)
{
    setObjectName(QStringLiteral("depositTile_%1").arg(deposit_.rbid.value_or(0)));
    setAccessibleName(deposit_.name.value_or(QString()));
    setOnTap([this] { openDetail(); });
    // The tile measures itself: an empty layout would answer its height.
    delete layout();
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    const FixedDepositExtra extra = deposit_.fixedDeposit();
    if (!inGroup_) {
        cash_ = CashManager::instance().cashOfOrNull(extra.cid());
        if (cash_) {
            const ImageSource source = CashDisplay::iconProvider(*cash_);
            if (source.kind == ImageSource::Kind::network) {
                iconKey_ = ImageLoader::keyOf(source);
                connect(&ImageLoader::instance(), &ImageLoader::imageReady, this, [this](const QString &key) {
                    if (key == iconKey_)
                        update();
                });
            }
        }
    }
    name_ = deposit_.name.value_or(QString());
    chips_ = DepositFigures::chipsOf(deposit_, this);
    finished_ = deposit_.state == 1;
    hasExpected_ = !finished_ && std::abs(FixedDepositCalculator::expectedInterest(deposit_)) >= 1e-10;
    if (finished_) {
        settledText_ = translateArgs(QStringLiteral("结算时间 %s"),
                                     {DepositFigures::mediumDate(DepositFigures::settledOn(deposit_))});
        if (controller_ && deposit_.rbid) {
            // One query for every tile, not one per tile.
            const qint64 rbid = *deposit_.rbid;
            // A bill of one deposit re-reads every deposit's revenue: only the
            // tiles whose figure moved redraw it.
            controller_->currentRevenueQuery().listen(this, [this, rbid](const QHash<qint64, double> &all) {
                const double value = all.value(rbid, 0.0);
                if (value == revenueValue_)
                    return;
                revenueValue_ = value;
                showRevenue();
            });
            if (const auto &known = controller_->lastRevenues())
                revenueValue_ = known->value(rbid, 0.0);
        }
    }
    const int reinvest = DepositSettings::reinvestType(extra);
    if (!finished_ && reinvest != 2) {
        if (const std::optional<QDateTime> next = DepositFigures::nextPayoutDate(deposit_))
            nextText_ = translateArgs(QStringLiteral("下次派息 %s"), {DepositFigures::mediumDate(*next)});
    }
    if (!finished_) {
        const QString format
            = reinvest == 1 || reinvest == 2 ? QStringLiteral("续存日期 %s") : QStringLiteral("到期时间 %s");
        endText_ = translateArgs(format, {DepositFigures::mediumDate(DepositFigures::endDateOf(deposit_))});
        const int days = DepositFigures::daysLeft(deposit_, Clock::now().date());
        urgent_ = days <= kUrgentDays;
        daysText_ = translateArgs(QStringLiteral("剩余%s天"), {QString::number(days)});
    }
    showAmounts();
    if (controller_)
        controller_->showAmount.listen(this, [this](bool) { showAmounts(); });
}

DepositListTile::~DepositListTile() = default;

QColor DepositListTile::daysLeftColor() const
{
    return urgent_ ? QColor(Qt::red) : ZyContextExtensions::color54(this);
}

void DepositListTile::showAmounts()
{
    const bool shown = !controller_ || controller_->showAmount.get();
    const FixedDepositExtra extra = deposit_.fixedDeposit();
    principalMasked_ = !shown;
    principalText_ = shown ? DepositFigures::money(deposit_, extra.amount()) : masked();
    if (hasExpected_) {
        expectedText_ = translateArgs(
            QStringLiteral("预期收益 %s"),
            {shown ? DepositFigures::money(deposit_, FixedDepositCalculator::totalExpectedInterest(deposit_))
                   : masked()});
    }
    showRevenue();
    // The masked principal is set smaller, within the same line box.
    relayout();
}

void DepositListTile::showRevenue()
{
    if (!finished_)
        return;
    const bool shown = !controller_ || controller_->showAmount.get();
    const QString amount = shown ? DepositFigures::money(deposit_, std::abs(revenueValue_)) : masked();
    revenueText_ = translateArgs(revenueValue_ >= 0 ? QStringLiteral("收益 %s") : QStringLiteral("亏损 %s"), {amount});
    revenueColor_ = revenueValue_ >= 0 ? incomeColor(this) : payoutColor(this);
    setAccessibleDescription(lineTexts().join(u'\n'));
    // The revenue line keeps its place whether it shows or not.
    update();
}

void DepositListTile::relayout()
{
    measures_.reset();
    cached_.reset();
    cachedWidth_ = -1;
    setAccessibleDescription(lineTexts().join(u'\n'));
    updateGeometry();
    update();
}

void DepositListTile::changeEvent(QEvent *event)
{
    ZyGestureDetector::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange
        || event->type() == QEvent::PaletteChange)
        relayout();
}

const DepositListTile::Measures &DepositListTile::measures() const
{
    // Text is measured once per change of texts or fonts; the layouts ask
    // the tile's height at several widths per pass.
    if (measures_)
        return *measures_;
    auto m = std::make_shared<Measures>();
    m->margin = inGroup_ ? QMargins() : ZyCard::resolvedMargin(std::nullopt, this);
    const QFont base = font();
    const auto boxOf = &depositTextBox;
    const QFont small = depositTileFont(base, 12, 400);
    const TextStyleData shownStyle = numberStyle(18, 600, QColor());
    m->nameHeight = boxOf(depositTileFont(base, 16, 600), name_).height();
    // The principal's line box is the shown amount's strut, also while the
    // smaller mask stands in it: hiding amounts never moves a line.
    m->principalHeight = buildStrutStyle(shownStyle).lineHeight(fontOfStyle(shownStyle, base));
    m->principalWidth
        = boxOf(fontOfStyle(numberStyle(principalMasked_ ? 14 : 18, 600, QColor()), base), principalText_).width();
    for (const DepositFigures::Chip &chip : chips_)
        m->chipSizes << boxOf(small, chip.text).grownBy(kDepositChipPadding);
    m->revenueRowHeight = std::max(boxOf(small, revenueText_).height(), boxOf(small, settledText_).height());
    m->nextHeight = boxOf(small, nextText_).height();
    m->endRowHeight = std::max(boxOf(small, endText_).height(),
                               boxOf(depositTileFont(base, 12, urgent_ ? 700 : 400), daysText_).height());
    m->expectedHeight
        = buildStrutStyle(depositExpectedStyle(QColor())).lineHeight(fontOfStyle(depositExpectedStyle(QColor()), base));
    measures_ = std::move(m);
    return *measures_;
}

DepositListTile::Geometry DepositListTile::geometryFor(int width) const
{
    if (cached_ && cachedWidth_ == width)
        return *cached_;
    const Measures &m = measures();
    Geometry g;
    const int left = m.margin.left() + kDepositTilePadding.left();
    const int right = width - m.margin.right() - kDepositTilePadding.right();
    const int top = m.margin.top() + kDepositTilePadding.top();
    int x = left;
    if (!inGroup_) {
        g.icon = QRect(x, top, kDepositTileIcon, kDepositTileIcon);
        x += kDepositTileIcon + kDepositTileIconGap;
    }
    // The name and the principal share a line.
    const int nameRow = std::max(m.nameHeight, m.principalHeight);
    g.principal
        = QRect(right - m.principalWidth, top + (nameRow - m.principalHeight) / 2, m.principalWidth, m.principalHeight);
    g.name = QRect(x, top, std::max(0, right - m.principalWidth - kDepositNameGap - x), nameRow);
    // The chips wrap under the name.
    const int chipsWidth = std::max(0, right - x);
    int chipX = 0;
    int chipY = top + nameRow + kDepositNameGap;
    int rowHeight = 0;
    for (const QSize &natural : m.chipSizes) {
        const int chipWidth = std::min(chipsWidth, natural.width());
        if (chipX > 0 && chipX + kDepositChipGap + chipWidth > chipsWidth) {
            chipY += rowHeight + kDepositChipGap;
            chipX = 0;
            rowHeight = 0;
        } else if (chipX > 0) {
            chipX += kDepositChipGap;
        }
        g.chips.append(QRect(x + chipX, chipY, chipWidth, natural.height()));
        chipX += chipWidth;
        rowHeight = std::max(rowHeight, natural.height());
    }
    const int headColumn = nameRow + kDepositNameGap + rowHeight;
    int y = top + std::max(inGroup_ ? 0 : kDepositTileIcon, headColumn);
    const auto line = [&](int height) {
        y += kDepositTileLineGap;
        const QRect rect(left, y, std::max(0, right - left), height);
        y += height;
        return rect;
    };
    if (hasExpected_)
        g.expected = line(m.expectedHeight);
    if (finished_)
        g.revenueRow = line(m.revenueRowHeight);
    if (!nextText_.isEmpty())
        g.next = line(m.nextHeight);
    if (!finished_)
        g.endRow = line(m.endRowHeight);
    g.height = y + kDepositTilePadding.bottom() + m.margin.bottom();
    g.card = QRect(0, 0, width, g.height).marginsRemoved(m.margin);
    cachedWidth_ = width;
    cached_ = std::make_shared<const Geometry>(g);
    return g;
}

int DepositListTile::heightForWidth(int width) const
{
    return geometryFor(width).height;
}

QSize DepositListTile::sizeHint() const
{
    const int width = this->width() > 0 ? this->width() : DepositTileFlow::kMaxTileWidth;
    return {DepositTileFlow::kMaxTileWidth, geometryFor(width).height};
}

QSize DepositListTile::minimumSizeHint() const
{
    return {100, 0};
}

void DepositListTile::paintEvent(QPaintEvent *)
{
    const Geometry g = geometryFor(width());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!inGroup_) {
        ZyCardOptions look;
        DecoratedBox::paintDecoration(painter, QRectF(g.card), ZyCard::resolvedDecoration(look, this));
        CashIconOptions icon;
        icon.cash = cash_;
        icon.size = kDepositTileIcon;
        CashIcon::paint(painter, QRectF(g.icon), icon);
    }
    const QFont base = font();
    const QColor text = palette().color(QPalette::WindowText);
    const QColor text54 = ZyContextExtensions::color54(this);
    const auto draw = [&painter](const QRect &rect, const QFont &font, const QColor &color, const QString &value,
                                 Qt::Alignment align = Qt::AlignLeft) {
        if (rect.isEmpty() || value.isEmpty())
            return;
        painter.setFont(font);
        painter.setPen(color);
        if (align & Qt::AlignRight) {
            // As a label at the row's end: its own box, the text from its left.
            const int boxWidth = std::min(rect.width(), depositTextBox(font, value).width());
            painter.drawText(QRect(rect.right() + 1 - boxWidth, rect.top(), boxWidth, rect.height()),
                             int(Qt::AlignLeft | Qt::AlignVCenter), value);
            return;
        }
        painter.drawText(rect, int(align | Qt::AlignVCenter), value);
    };
    draw(g.name, depositTileFont(base, 16, 600), text, name_);
    draw(g.principal, fontOfStyle(numberStyle(principalMasked_ ? 14 : 18, 600, QColor()), base), text, principalText_);
    const QFont chipFont = depositTileFont(base, 12, 400);
    for (int i = 0; i < chips_.size() && i < g.chips.size(); ++i) {
        const DepositFigures::Chip &chip = chips_.at(i);
        const QRect box = g.chips.at(i);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ColorExt::withSafeOpacity(chip.color, 0.05));
        painter.drawRoundedRect(QRectF(box), 4, 4);
        draw(box.marginsRemoved(kDepositChipPadding), chipFont, ColorExt::darkenColor(chip.color), chip.text);
    }
    const QFont small = depositTileFont(base, 12, 400);
    if (hasExpected_)
        draw(g.expected, fontOfStyle(depositExpectedStyle(text54), base), text54, expectedText_);
    if (finished_) {
        if (revenueShown())
            draw(g.revenueRow, small, revenueColor_, revenueText_);
        draw(g.revenueRow, small, text54, settledText_, Qt::AlignRight);
    }
    draw(g.next, small, text54, nextText_);
    if (!finished_) {
        draw(g.endRow, small, text54, endText_);
        draw(g.endRow, depositTileFont(base, 12, urgent_ ? 700 : 400), daysLeftColor(), daysText_, Qt::AlignRight);
    }
}

QStringList DepositListTile::lineTexts() const
{
    QStringList texts {name_, principalText_};
    for (const DepositFigures::Chip &chip : chips_)
        texts << chip.text;
    if (hasExpected_)
        texts << expectedText_;
    if (revenueShown())
        texts << revenueText_;
    texts << settledText_ << nextText_ << endText_ << daysText_;
    texts.removeAll(QString());
    return texts;
}

void DepositListTile::openDetail()
{
    DepositPages::openDetail(this, deposit_);
}

// ---- header ----

DepositHeaderCard::DepositHeaderCard(FixedDepositManagerController *controller, bool completed, QWidget *parent)
    : QWidget(parent)
    , controller_(controller)
    , completed_(completed)
{
    setObjectName(completed ? QStringLiteral("completedDepositHeader") : QStringLiteral("depositHeader"));
    background_ = new ZyImage(ZyImageOptions {.borderRadius = CornerRadii::all(8)}, this);
    background_->setAttribute(Qt::WA_TransparentForMouseEvents);
    background_->hide();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    auto *toggleBox = new QWidget;
    auto *toggleColumn = new QVBoxLayout(toggleBox);
    toggleColumn->setContentsMargins(0, 0, 0, 0);
    toggleColumn->setSpacing(4);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(4);
    totalTitle_ = textLabel(translate(QStringLiteral("总金额")), 12, 600, QColor());
    titleRow->addWidget(totalTitle_);
    eyeSlot_ = new QWidget;
    eyeSlot_->setFixedSize(12, 12);
    titleRow->addWidget(eyeSlot_);
    titleRow->addStretch(1);
    toggleColumn->addLayout(titleRow);
    const TextStyleData style = numberStyle(20, 700, QColor());
    total_ = new NumberAnimation(std::chrono::milliseconds(500), style, 0.0);
    total_->setObjectName(QStringLiteral("depositHeaderTotal"));
    totalMask_ = buildMaskedText(style);
    totalMask_->setObjectName(QStringLiteral("depositHeaderMask"));
    const int strut = buildStrutStyle(style).lineHeight(totalMask_->font());
    total_->setFixedHeight(strut);
    toggleColumn->addWidget(total_);
    toggleColumn->addWidget(totalMask_);
    toggle_ = new ZyGestureDetector(toggleBox, [this] {
        if (controller_)
            controller_->showAmount.set(!controller_->showAmount.get());
    });
    toggle_->setObjectName(QStringLiteral("depositHeaderToggle"));
    toggle_->setAccessibleName(translate(QStringLiteral("总金额")));
    column->addWidget(toggle_, 0, Qt::AlignLeft | Qt::AlignTop);
    column->addStretch(1);
    auto *bottomRow = new QHBoxLayout;
    bottom_ = new QWidget;
    bottomRow->addWidget(bottom_, 1, Qt::AlignBottom);
    count_ = textLabel(QString(), 10, 600, QColor());
    count_->setObjectName(QStringLiteral("depositHeaderCount"));
    bottomRow->addWidget(count_, 0, Qt::AlignBottom | Qt::AlignRight);
    column->addLayout(bottomRow);
    new QHBoxLayout(bottom_);
    bottom_->layout()->setContentsMargins(0, 0, 0, 0);
    bottom_->layout()->setSpacing(4);

    setFixedHeight(FixedDepositManagerController::headerHeight());
    if (controller_) {
        controller_->deposits.listen(this, [this](const auto &) { refresh(); });
        controller_->showAmount.listen(this, [this](bool) { refresh(); });
        controller_->bgImage.listen(this, [this](const auto &) { refresh(); });
        controller_->bgColor.listen(this, [this](const auto &) { refresh(); });
        controller_->sortType.listen(this, [this](SortType) { refresh(); });
    }
    refresh();
}

DepositHeaderCard::~DepositHeaderCard() = default;

bool DepositHeaderCard::isDrawableBackground(const std::optional<QString> &image)
{
    return image && (image->startsWith(QLatin1String("https://")) || image->startsWith(QLatin1String("file:")));
}

QColor DepositHeaderCard::textColor() const
{
    // Read on every build: the colour picker writes it behind the page.
    if (const std::optional<qint64> stored
        = KVManager::instance().read<qint64>(QString::fromLatin1(FixedDepositManagerController::kBgColorKey)))
        return QColor::fromRgba(QRgb(quint32(*stored)));
    return completed_ ? QColor(Qt::white) : ZyContextExtensions::blackOrWhiteOnTintColor(this);
}

void DepositHeaderCard::refresh()
{
    if (!controller_)
        return;
    setFixedHeight(FixedDepositManagerController::headerHeight());
    const QColor color = textColor();
    const bool shown = controller_->showAmount.get();
    QPalette palette = totalTitle_->palette();
    palette.setColor(QPalette::WindowText, ColorExt::withSafeOpacity(color, 0.6));
    totalTitle_->setPalette(palette);
    delete eyeSlot_->findChild<ZyIconView *>();
    auto *eye = new ZyIconView(shown ? AppIcon::visibility : AppIcon::visibilityOff, 12,
                               ColorExt::withSafeOpacity(color, 0.7), eyeSlot_);
    eye->setGeometry(0, 0, 12, 12);
    eye->show();
    const TextStyleData style = numberStyle(20, 700, color);
    total_->setStyle(style);
    totalMask_->setStyle(style);
    total_->setValue(completed_ ? controller_->completedTotalPrincipal() : controller_->totalPrincipal());
    total_->setVisible(shown);
    totalMask_->setVisible(!shown);

    const std::optional<QString> image = controller_->bgImage.get();
    const bool picture = isDrawableBackground(image);
    if (picture) {
        ZyImageOptions options = background_->options();
        options.image = image;
        options.borderRadius = CornerRadii::all(8);
        background_->setOptions(options);
    }
    background_->setVisible(picture);
    background_->lower();
    if (!completed_) {
        const int active = int(controller_->activeDeposits().size());
        count_->setText(active > 0 ? translateArgs(QStringLiteral("共 %s 笔"), {QString::number(active)}) : QString());
    } else {
        count_->clear();
        followRevenue();
    }
    palette = count_->palette();
    palette.setColor(QPalette::WindowText, ColorExt::withSafeOpacity(color, 0.6));
    count_->setPalette(palette);
    rebuildBottom();
    update();
}

void DepositHeaderCard::followRevenue()
{
    // The tiles' shared query by rbid, summed: the bills are read once per
    // change for the tiles and the header together.
    if (revenueQuery_ && revenueListener_)
        revenueQuery_->cancel(revenueListener_);
    WatchedQuery<QHash<qint64, double>> &query = controller_->revenueByDeposit();
    revenueQuery_ = &query;
    const auto total = [](const QHash<qint64, double> &all) {
        double sum = 0.0;
        for (const double value : all)
            sum += value;
        return sum;
    };
    if (const auto &known = controller_->lastRevenues())
        revenue_ = total(*known);
    revenueListener_ = query.listen(this, [this, total](const QHash<qint64, double> &all) {
        revenue_ = total(all);
        rebuildBottom();
    });
}

void DepositHeaderCard::rebuildBottom()
{
    if (!controller_)
        return;
    auto *row = static_cast<QHBoxLayout *>(bottom_->layout());
    while (QLayoutItem *item = row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QColor color = textColor();
    const QColor faint = ColorExt::withSafeOpacity(color, 0.6);
    const auto &pc = DataCenter::instance().profile().get().ext_setting.pcSetting;
    const double scale = pc ? pc->fontScale : 1.0;
    const auto scaled = [scale](int size) { return std::max(1, int(std::lround(size * scale))); };
    const bool shown = controller_->showAmount.get();
    const auto part = [&](const QString &label, const QString &value, bool maskable, const QString &name) {
        row->addWidget(textLabel(label, scaled(12), 600, faint));
        auto *amount = new MaskedAmountLabel(numberStyle(scaled(14), 700, color));
        amount->setObjectName(name);
        amount->setAmount(value, shown || !maskable);
        row->addWidget(amount);
        row->addSpacing(16);
    };
    if (completed_) {
        if (std::abs(revenue_) >= 1e-10)
            part(translate(QStringLiteral("累计收益")), NumExtension::numCurrencyWithCode(revenue_), true,
                 QStringLiteral("depositHeaderRevenue"));
    } else {
        const double interest = controller_->totalExpectedInterest();
        if (std::abs(interest) >= 1e-10)
            part(translate(QStringLiteral("预期收益")), NumExtension::numCurrencyWithCode(interest), true,
                 QStringLiteral("depositHeaderInterest"));
        const int upcoming = controller_->upcomingCount();
        if (upcoming > 0)
            part(translate(QStringLiteral("即将到期")), QString::number(upcoming), false,
                 QStringLiteral("depositHeaderUpcoming"));
    }
    row->addStretch(1);
}

QString DepositHeaderCard::bottomText() const
{
    QStringList texts;
    for (const QLabel *label : bottom_->findChildren<QLabel *>())
        texts << label->text();
    return texts.join(u' ');
}

QString DepositHeaderCard::countText() const
{
    return count_->text();
}

void DepositHeaderCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    background_->setGeometry(rect());
}

void DepositHeaderCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 8, 8);
    painter.setClipPath(clip);
    if (controller_ && isDrawableBackground(controller_->bgImage.get())) {
        // Under the picture, and alone while it fails to load.
        painter.fillRect(rect(), ColorExt::withSafeOpacity(QColor(Qt::gray), 0.3));
        return;
    }
    DepositPages::paintDefaultBackground(painter, QRectF(rect()), ZyContextExtensions::foregroundColor(this));
}

void DepositPages::paintDefaultBackground(QPainter &painter, const QRectF &rect, const QColor &fill)
{
    painter.fillRect(rect, fill);
    const double w = rect.width();
    const double h = rect.height();
    const QRectF circles[] = {
        {w + 30 - 120, -30, 120, 120},
        {-40, -80, 180, 180},
        {w + 40 - 160, h + 60 - 160, 160, 160},
        {-20, h + 20 - 80, 80, 80},
    };
    for (const QRectF &circle : circles) {
        QRadialGradient gradient(circle.center(), circle.width() / 2);
        gradient.setColorAt(0, QColor(255, 255, 255, 46));
        gradient.setColorAt(1, QColor(255, 255, 255, 13));
        painter.setBrush(gradient);
        painter.setPen(QPen(QColor(255, 255, 255, 40), 1));
        painter.drawEllipse(circle.translated(rect.topLeft()));
    }
}

// ---- flow ----

DepositTileFlow::DepositTileFlow(QList<QWidget *> tiles, QWidget *parent)
    : QWidget(parent)
    , tiles_(std::move(tiles))
{
    for (QWidget *tile : tiles_)
        tile->setParent(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int DepositTileFlow::columnsFor(int width)
{
    if (width < kFlowWidth)
        return 1;
    return std::max(1, int(std::ceil((width + 10.0) / (kMaxTileWidth + 10.0))));
}

int DepositTileFlow::arrange(int width, bool apply) const
{
    const int columns = columnsFor(width);
    const int gap = columns == 1 ? 8 : 10;
    const int tileWidth = columns == 1 ? width : (width - gap * (columns - 1)) / columns;
    // Each tile's height is asked once per pass: a tile answers it by laying
    // out its whole tree.
    const auto heightOf = [tileWidth](const QWidget *tile) {
        const int forWidth = tile->heightForWidth(tileWidth);
        return forWidth > 0 ? forWidth : tile->sizeHint().height();
    };
    int y = 0;
    QList<int> heights;
    for (int start = 0; start < tiles_.size(); start += columns) {
        const int end = std::min<int>(start + columns, tiles_.size());
        heights.clear();
        int rowHeight = 0;
        for (int i = start; i < end; ++i) {
            heights << heightOf(tiles_.at(i));
            rowHeight = std::max(rowHeight, heights.last());
        }
        if (apply) {
            for (int i = start; i < end; ++i)
                tiles_.at(i)->setGeometry((i - start) * (tileWidth + gap), y, tileWidth, heights.at(i - start));
        }
        y += rowHeight + gap;
    }
    return std::max(0, y - (columns == 1 ? 0 : 10));
}

int DepositTileFlow::heightForWidth(int width) const
{
    return arrange(width, false);
}

QSize DepositTileFlow::sizeHint() const
{
    return {kMaxTileWidth, arrange(kMaxTileWidth, false)};
}

QSize DepositTileFlow::minimumSizeHint() const
{
    return {100, 0};
}

void DepositTileFlow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange(width(), true);
}

// ---- groups ----

DepositGroupCard::DepositGroupCard(qint64 cid, const QList<RecycleBillBean> &deposits, double total,
                                   FixedDepositManagerController *controller, ExpandableController *expand,
                                   QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("depositGroup_%1").arg(cid));
    const std::optional<CashBean> cash = CashManager::instance().cashOfOrNull(cid);
    const bool expanded = expand->isExpanded();
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 5, 0, 5);
    column->setSpacing(0);

    auto *headBox = new QWidget;
    auto *head = new QHBoxLayout(headBox);
    head->setContentsMargins(12, 12, 8, 12);
    head->setSpacing(8);
    if (cash) {
        CashIconOptions icon;
        icon.cash = cash;
        icon.size = 24;
        head->addWidget(new CashIcon(icon));
    }
    title_ = textLabel(cash ? cash->name : translate(QStringLiteral("未知")), 14, 600, QColor());
    head->addWidget(title_, 1);
    const QColor totalColor = expanded ? QColor() : ZyContextExtensions::color54(this);
    auto *amount = new MaskedAmountLabel(numberStyle(expanded ? 14 : 12, 600, totalColor));
    amount->setObjectName(QStringLiteral("depositGroupTotal"));
    // The total is summed in the base currency, so it is shown in it.
    amount->setAmount(NumExtension::numCurrencyWithCode(total), !controller || controller->showAmount.get());
    head->addWidget(amount);
    head->addWidget(new ZyIconView(expanded ? AppIcon::expandLess : AppIcon::expandMore, 20,
                                   ZyContextExtensions::color54(this)));
    QPointer<ExpandableController> guard(expand);
    header_ = new ZyGestureDetector(headBox, [guard] {
        if (guard)
            guard->toggle();
    });
    header_->setObjectName(QStringLiteral("depositGroupHeader"));
    header_->setAccessibleName(title_->text());
    column->addWidget(header_);
    if (expanded) {
        for (int i = 0; i < deposits.size(); ++i) {
            if (i > 0) {
                auto *divider = new QFrame;
                divider->setFixedHeight(1);
                ThemeFollow::setStyleSheet(divider, [=](const QWidget *place) {
                    return QStringLiteral("background: %1; margin-left: 12px; margin-right: 12px;")
                        .arg(ZyContextExtensions::color12(place).name(QColor::HexArgb));
                });
                column->addWidget(divider);
            }
            column->addWidget(new DepositListTile(deposits.at(i), controller, true));
        }
    }
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new ZyCard(inner));
}

QList<DepositListTile *> DepositGroupCard::tiles() const
{
    return findChildren<DepositListTile *>();
}

QString DepositGroupCard::titleText() const
{
    return title_->text();
}

CollapsedGroups::CollapsedGroups(QString key)
    : key_(std::move(key))
    , ids_(readCollapsed(key_))
{
}

void CollapsedGroups::setCollapsed(qint64 cid, bool collapsed)
{
    if (collapsed)
        ids_.insert(cid);
    else
        ids_.remove(cid);
    QList<qint64> sortedIds(ids_.begin(), ids_.end());
    std::sort(sortedIds.begin(), sortedIds.end());
    KeyValueStore::Json list = KeyValueStore::Json::array();
    for (const qint64 id : sortedIds)
        list.push_back(id);
    KeyValueStore::instance().write(key_, std::move(list));
}

// ---- pages ----

namespace {

QWidget *pageTitle(const QString &text)
{
    auto *title = textLabel(text, 17, 600, QColor());
    title->setAlignment(Qt::AlignCenter);
    return title;
}

ZyIconButton *menuButtonFor(std::function<void()> open, const QString &key)
{
    ZyIconButton::Options options;
    options.key = key;
    options.color = ZyContextExtensions::color87;
    auto *button = new ZyIconButton(AppIcon::moreHoriz, std::move(open), options);
    button->setAccessibleName(translate(QStringLiteral("更多")));
    return button;
}

QWidget *bookFilterFor(FixedDepositManagerController *controller, std::function<void()> rebuild)
{
    CashBookMenuOptions options;
    options.bid = controller->bid;
    QPointer<FixedDepositManagerController> guard(controller);
    options.onChoose = [guard, rebuild = std::move(rebuild)](const BillBookBean &book) {
        if (!guard)
            return;
        guard->bid = book.bid;
        rebuild();
    };
    auto *menu = new CashBookMenu(options);
    menu->setObjectName(QStringLiteral("depositBookFilter"));
    return menu;
}

} // namespace

FixedDepositManagerPage::FixedDepositManagerPage(qint64 bookId, int level, std::function<void()> onBack,
                                                 QWidget *parent)
    : QWidget(parent)
    , level_(level)
    , collapsed_(QString::fromLatin1(kExpandKey))
{
    setObjectName(QStringLiteral("FixedDepositManagerPage"));
    controller_ = &PageControllerRegistry::instance().put(std::make_unique<FixedDepositManagerController>());
    controller_->setBookOfPage(bookId);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(8, 8, 8, 80);
    column->setSpacing(10);
    header_ = new DepositHeaderCard(controller_, false);
    column->addWidget(header_);
    list_ = new QWidget;
    list_->setObjectName(QStringLiteral("depositList"));
    listColumn_ = new QVBoxLayout(list_);
    listColumn_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(list_);
    QPointer<FixedDepositManagerPage> self(this);
    auto *link = textLabel(translate(QStringLiteral("查看已完成的定期 >")), 12, 400, ZyContextExtensions::color54);
    QFont underlined = link->font();
    underlined.setUnderline(true);
    link->setFont(underlined);
    auto *linkButton = new ZyTextButton(link, [self] {
        if (self) {
            QCoro::Task<> opening = self->openCompleted();
            Q_UNUSED(opening);
        }
    });
    linkButton->setObjectName(QStringLiteral("depositCompletedLink"));
    linkButton->setFixedHeight(30);
    completedLink_ = linkButton;
    column->addWidget(completedLink_, 0, Qt::AlignHCenter);
    column->addStretch(1);

    filterSlot_ = new QWidget;
    new QHBoxLayout(filterSlot_);
    filterSlot_->layout()->setContentsMargins(0, 0, 0, 0);
    menuButton_ = menuButtonFor(
        [self] {
            if (self)
                self->openMenu();
        },
        QStringLiteral("depositMenuButton"));
    auto *add = new ZyFloatingActionButton(AppIcon::add, [self] {
        if (self) {
            QCoro::Task<> adding = self->addDeposit();
            Q_UNUSED(adding);
        }
    });
    add->setObjectName(QStringLiteral("depositAdd"));
    add->setAccessibleName(translate(QStringLiteral("添加定期存款")));

    AdaptiveScaffoldOptions scaffold;
    scaffold.isDialog = false;
    scaffold.title = pageTitle(translate(QStringLiteral("定期存款")));
    scaffold.actions = {filterSlot_, menuButton_};
    scaffold.floatingButton = add;
    scaffold.showBack = bool(onBack);
    scaffold.onBack = std::move(onBack);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new AdaptiveScaffold(scrollingBody(body), scaffold));

    const auto queue = [self] {
        if (self)
            self->rebuild();
    };
    // The header follows the rows, the order and the masking itself: those
    // changes rebuild the tiles only.
    const auto queueTiles = [self] {
        if (self)
            self->queueRebuild(false);
    };
    controller_->deposits.listen(this, [queueTiles](const auto &) { queueTiles(); });
    controller_->groupByCash.listen(this, [queueTiles](bool) { queueTiles(); });
    controller_->sortType.listen(this, [queueTiles](SortType) { queueTiles(); });
    controller_->showAmount.listen(this, [queueTiles](bool) { queueTiles(); });
    CashManager::instance().observableCashes().listen(this, [queue](const auto &) { queue(); });
    rebuildList();
}

FixedDepositManagerPage::~FixedDepositManagerPage()
{
    if (PageControllerRegistry::instance().find<FixedDepositManagerController>() == controller_)
        PageControllerRegistry::instance().remove<FixedDepositManagerController>();
}

FixedDepositManagerController *FixedDepositManagerPage::controller() const
{
    return controller_;
}

void FixedDepositManagerPage::rebuild()
{
    queueRebuild(true);
}

void FixedDepositManagerPage::queueRebuild(bool header)
{
    headerStale_ = headerStale_ || header;
    // Bursts of changes (rows, then settings) make one rebuild.
    if (rebuildQueued_)
        return;
    rebuildQueued_ = true;
    QPointer<FixedDepositManagerPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        self->rebuildQueued_ = false;
        self->rebuildList();
    });
}

void FixedDepositManagerPage::rebuildList()
{
    if (!controller_)
        return;
    clearColumn(listColumn_);
    QPointer<FixedDepositManagerPage> self(this);
    const auto again = [self] {
        if (self)
            self->rebuild();
    };
    QLayout *filterRow = filterSlot_->layout();
    while (QLayoutItem *item = filterRow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (CashManager::instance().isMultiAssets())
        filterRow->addWidget(bookFilterFor(controller_, again));

    const QList<RecycleBillBean> active = controller_->activeDeposits();
    if (active.isEmpty()) {
        EmptyViewOptions empty;
        empty.title = translate(QStringLiteral("暂无定期存款"));
        empty.height = 300;
        auto *card = new ZyCard(new EmptyView(empty));
        card->setObjectName(QStringLiteral("depositEmpty"));
        listColumn_->addWidget(card);
    } else if (controller_->groupByCash.get()) {
        QPointer<FixedDepositManagerController> controller(controller_);
        listColumn_->addWidget(groupList(
            controller_->depositsGroupedByCash(),
            [controller](qint64 cid) { return controller ? controller->totalAmountForCash(cid) : 0.0; }, controller_,
            expanders_, collapsed_, this, again));
    } else {
        QList<QWidget *> tiles;
        for (const RecycleBillBean &deposit : active)
            tiles << new DepositListTile(deposit, controller_, false);
        listColumn_->addWidget(new DepositTileFlow(tiles));
    }
    completedLink_->setVisible(!controller_->completedDeposits().isEmpty());
    if (headerStale_)
        header_->refresh();
    headerStale_ = false;
}

PullDownMenu *FixedDepositManagerPage::openMenu()
{
    if (!controller_)
        return nullptr;
    QPointer<FixedDepositManagerPage> self(this);
    FixedDepositManagerController *controller = controller_;
    return PullDownMenu::open(
        menuButton_,
        [self, controller](PullDownMenu *menu) -> QList<QWidget *> {
            QPointer<PullDownMenu> menuGuard(menu);
            const auto closing = [menuGuard](std::function<void()> then) {
                return [menuGuard, then = std::move(then)] {
                    if (menuGuard)
                        menuGuard->close();
                    then();
                };
            };
            return {
                switchItem(QStringLiteral("资产显示"), QStringLiteral("资产页面显示定期版块"), controller->showInAssets,
                           QStringLiteral("depositShowInAssets")),
                switchItem(QStringLiteral("计入总资产"), QStringLiteral("定期存款是否计入总资产"),
                           controller->reckonInAssets, QStringLiteral("depositReckon")),
                actionItem(QStringLiteral("背景图"), closing([self] {
                               if (self && self->controller_) {
                                   QCoro::Task<> picking = self->controller_->onFixedDepositBgTap(self->window());
                                   Q_UNUSED(picking);
                               }
                           }),
                           QStringLiteral("depositBackground")),
                actionItem(QStringLiteral("文字颜色"), closing([self] {
                               if (self && self->controller_) {
                                   QCoro::Task<> picking = self->controller_->onFixedDepositBgColorTap(self);
                                   Q_UNUSED(picking);
                               }
                           }),
                           QStringLiteral("depositTextColor")),
                switchItem(QStringLiteral("按账户分组"), std::nullopt, controller->groupByCash,
                           QStringLiteral("depositGroupByCash")),
                headingItem(QStringLiteral("排序")),
                sortGrid(controller, menu),
            };
        },
        menuOptions());
}

QCoro::Task<> FixedDepositManagerPage::addDeposit()
{
    co_await ResponsiveLayoutPush::pushOrShow(this, [](int level, bool isDialog, std::function<void()> close) {
        return static_cast<QWidget *>(new FixedDepositEditPage(std::nullopt, level, isDialog, std::move(close)));
    });
}

QCoro::Task<> FixedDepositManagerPage::openCompleted()
{
    QPointer<FixedDepositManagerPage> self(this);
    co_await ResponsiveLayoutPush::pushOrShow(this, [](int level, bool isDialog, std::function<void()> close) {
        return static_cast<QWidget *>(new CompletedDepositsPage(level, isDialog, std::move(close)));
    });
    if (self)
        self->rebuild();
}

CompletedDepositsPage::CompletedDepositsPage(int, bool isDialog, std::function<void()> onBack, QWidget *parent)
    : QWidget(parent)
    , controller_(PageControllerRegistry::instance().find<FixedDepositManagerController>())
    , collapsed_(QString::fromLatin1(kExpandKey))
{
    setObjectName(QStringLiteral("CompletedDepositsPage"));
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    const int side = isDialog ? 8 : 0;
    column->setContentsMargins(8 + side, 8, 8 + side, 20);
    column->setSpacing(10);
    header_ = new DepositHeaderCard(controller_, true);
    column->addWidget(header_);
    list_ = new QWidget;
    list_->setObjectName(QStringLiteral("completedDepositList"));
    listColumn_ = new QVBoxLayout(list_);
    listColumn_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(list_);
    column->addStretch(1);
    QPointer<CompletedDepositsPage> self(this);
    menuButton_ = menuButtonFor(
        [self] {
            if (self)
                self->openMenu();
        },
        QStringLiteral("completedDepositMenuButton"));
    AdaptiveScaffoldOptions scaffold;
    scaffold.isDialog = isDialog;
    scaffold.title = pageTitle(translate(QStringLiteral("已完成的定期")));
    QList<QWidget *> actions;
    if (controller_ && CashManager::instance().isMultiAssets())
        actions << bookFilterFor(controller_, [self] {
            if (self)
                self->rebuild();
        });
    actions << menuButton_;
    scaffold.actions = actions;
    scaffold.onBack = std::move(onBack);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new AdaptiveScaffold(scrollingBody(body), scaffold));
    if (controller_) {
        const auto queue = [self] {
            if (self)
                self->rebuild();
        };
        controller_->deposits.listen(this, [queue](const auto &) { queue(); });
        controller_->groupByCash.listen(this, [queue](bool) { queue(); });
        controller_->sortType.listen(this, [queue](SortType) { queue(); });
        controller_->showAmount.listen(this, [queue](bool) { queue(); });
    }
    rebuild();
}

CompletedDepositsPage::~CompletedDepositsPage() = default;

void CompletedDepositsPage::rebuild()
{
    if (rebuildQueued_ || !controller_)
        return;
    rebuildQueued_ = true;
    QPointer<CompletedDepositsPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->controller_)
            return;
        self->rebuildQueued_ = false;
        clearColumn(self->listColumn_);
        const QList<RecycleBillBean> completed = self->controller_->completedDeposits();
        // The tiles below share this query of the deposits listed now.
        self->controller_->revenueByDeposit();
        const auto again = [self] {
            if (self)
                self->rebuild();
        };
        if (completed.isEmpty()) {
            EmptyViewOptions empty;
            empty.title = translate(QStringLiteral("暂无已完成的定期存款"));
            empty.height = 300;
            auto *card = new ZyCard(new EmptyView(empty));
            card->setObjectName(QStringLiteral("completedDepositEmpty"));
            self->listColumn_->addWidget(card);
        } else if (self->controller_->groupByCash.get()) {
            QPointer<FixedDepositManagerController> controller(self->controller_);
            self->listColumn_->addWidget(groupList(
                self->controller_->completedDepositsGroupedByCash(),
                [controller](qint64 cid) { return controller ? controller->totalCompletedAmountForCash(cid) : 0.0; },
                self->controller_, self->expanders_, self->collapsed_, self, again));
        } else {
            auto *box = new QWidget;
            auto *column = new QVBoxLayout(box);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(8);
            for (const RecycleBillBean &deposit : completed)
                column->addWidget(new DepositListTile(deposit, self->controller_, false));
            self->listColumn_->addWidget(box);
        }
        self->header_->refresh();
    });
}

PullDownMenu *CompletedDepositsPage::openMenu()
{
    if (!controller_)
        return nullptr;
    FixedDepositManagerController *controller = controller_;
    return PullDownMenu::open(
        menuButton_,
        [controller](PullDownMenu *menu) -> QList<QWidget *> {
            return {switchItem(QStringLiteral("按账户分组"), QStringLiteral("按账户分组显示定期存款"),
                               controller->groupByCash, QStringLiteral("completedDepositGroupByCash")),
                    headingItem(QStringLiteral("排序")), sortGrid(controller, menu)};
        },
        menuOptions());
}

// ---- opening ----

void DepositPages::openDetail(QWidget *context, const RecycleBillBean &deposit)
{
    QCoro::Task<std::optional<QVariant>> opening = ResponsiveLayoutPush::pushOrShow(
        context, [deposit](int level, bool isDialog, std::function<void()> close) -> QWidget * {
            auto *page = new FixedDepositDetailPage(deposit, level, isDialog, std::move(close));
            page->setObjectName(QStringLiteral("fixed_deposit_detail_%1").arg(deposit.rbid.value_or(0)));
            return page;
        });
    Q_UNUSED(opening);
}

void DepositPages::install()
{
    MorePages::setPageBuilder(MoreEntry::fixedDeposit, [](QWidget *, const QVariant &payload) -> QWidget * {
        return new FixedDepositManagerPage(MorePages::bookOfPayload(payload), 0, {});
    });
}
