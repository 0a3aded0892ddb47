#include "features/functions/gold/gold_manager_page.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/date_time_utils.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/beans/record_equality.h"
#include "core/managers/sound_manager.h"
#include "features/functions/gold/gold_edit_page.h"
#include "features/functions/gold/gold_manager_controller.h"
#include "features/functions/gold/gold_sheets.h"
#include "features/functions/gold/gold_trand_page.h"
#include "features/home/app_page.h"
#include "features/home/more/overview_more.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/number_animation.h"
#include "widgets/painted_text_part.h"
#include "widgets/pull_down_menu.h"
#include "widgets/pull_down_menu_custom_item.h"
#include "widgets/response_layouts/adaptive_scaffold.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/swipe_action_cell.h"
#include "widgets/tip_view.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_switch.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_image.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QColor kGoldListAccent(0xFFB8860B);
const QColor kGoldDeleteRed(0xFFF44336);
const QColor kGoldArchiveBlue(0xFF2196F3);
const QColor kGoldSortGrey(0xFF9E9E9E);

QColor goldGainColor(double value)
{
    return value >= 0 ? DataCenter::instance().upColor() : DataCenter::instance().downColor();
}

QWidget *goldPageTitle(const QString &text)
{
    return GoldTexts::label(text, 17, QFont::DemiBold);
}

void playGoldEntrySound()
{
    QCoro::Task<> playing = SoundManager::instance().play();
    Q_UNUSED(playing);
}

QWidget *goldEmptyAddButton(QWidget *page, std::function<void()> onTap)
{
    auto *add = new QPushButton(translate(QStringLiteral("添加黄金")));
    add->setObjectName(QStringLiteral("goldEmptyAdd"));
    add->setCursor(Qt::PointingHandCursor);
    add->setStyleSheet(QStringLiteral("QPushButton { border-radius: 16px; padding: 6px 20px; color: white; "
                                      "background: %1; }")
                           .arg(kGoldListAccent.name()));
    QObject::connect(add, &QPushButton::clicked, page, std::move(onTap));
    return add;
}

// Enter opens a card as a click does; the cell keeps Delete for deleting.
class EnterOpens : public QObject
{
public:
    EnterOpens(QWidget *cell, std::function<void()> open)
        : QObject(cell)
        , open_(std::move(open))
    {
        cell->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        open_();
        return true;
    }

private:
    std::function<void()> open_;
};

} // namespace

namespace GoldTexts {

QString cny(double value)
{
    return NumExtension::numCurrencyWithCode(value, QStringLiteral("CNY"), true);
}

QString signedCny(double value)
{
    return (value >= 0 ? QStringLiteral("+") : QStringLiteral("-")) + cny(std::abs(value));
}

QString grams(double value, int decimals)
{
    return NumExtension::toStringAsFixedWithoutZero(value, decimals);
}

QString css(const QColor &color)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alpha());
}

QScrollArea *scrollOf(QWidget *content)
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    return scroll;
}

void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        // Hidden at once: until the event loop deletes it, a row taken out
        // of the layout would still be drawn where it was.
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

QLabel *label(const QString &text, int size, int weight, const std::optional<QColor> &color)
{
    auto *shown = new QLabel(text);
    shown->setTextFormat(Qt::PlainText);
    QFont font = shown->font();
    font.setPixelSize(size);
    font.setWeight(QFont::Weight(weight));
    shown->setFont(font);
    if (color)
        shown->setStyleSheet(QStringLiteral("color: %1;").arg(css(*color)));
    return shown;
}

QLabel *badge(const QString &text, const QColor &color, double fillAlpha)
{
    QLabel *shown = label(text, 11, QFont::Normal, color);
    QColor fill = color;
    fill.setAlphaF(fillAlpha);
    shown->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 4px; padding: 1px 6px;")
                             .arg(css(color), css(fill)));
    return shown;
}

QList<SwipeActionCell *> cellsOf(const QLayout *layout)
{
    // The rows in the layout now; rows of an earlier build wait for deletion
    // as children still.
    QList<SwipeActionCell *> cells;
    for (int index = 0; index < layout->count(); ++index)
        if (auto *cell = qobject_cast<SwipeActionCell *>(layout->itemAt(index)->widget()))
            cells.append(cell);
    return cells;
}

} // namespace GoldTexts

// The totals of the held holdings, drawn again whenever the list, the order
// or the price changes.
class GoldHeader : public ZyCard
{
public:
    explicit GoldHeader(std::function<void()> openTrend)
        : ZyCard(new QWidget)
    {
        setObjectName(QStringLiteral("goldHeader"));
        auto *column = new QVBoxLayout(child());
        column->setContentsMargins(16, 12, 16, 14);
        column->setSpacing(4);
        auto *top = new QHBoxLayout;
        top->addWidget(GoldTexts::label(translate(QStringLiteral("总重量（克）")), 13, QFont::Normal));
        top->addStretch(1);
        price_ = new QPushButton;
        price_->setObjectName(QStringLiteral("goldPriceBadge"));
        price_->setCursor(Qt::PointingHandCursor);
        price_->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; "
                                             "border-radius: 10px; padding: 2px 10px; font-size: 12px; }"
                                             "QPushButton:focus { border: 1px solid %1; }")
                                  .arg(kGoldListAccent.name(), GoldTexts::css(QColor::fromRgba(0x1FB8860B))));
        connect(price_, &QPushButton::clicked, this, std::move(openTrend));
        top->addWidget(price_);
        column->addLayout(top);
        TextStyleData style;
        style.size = 30;
        style.weight = 700;
        style.color = kGoldListAccent;
        NumberAnimationOptions numbers;
        numbers.decimalPoint = 6;
        numbers.isCurrency = false;
        weight_ = new NumberAnimation(std::chrono::milliseconds(500), style, 0, numbers);
        weight_->setObjectName(QStringLiteral("goldTotalWeight"));
        column->addWidget(weight_);
        auto *figures = new QHBoxLayout;
        figures->setSpacing(8);
        for (QVBoxLayout *&box : columns_) {
            box = new QVBoxLayout;
            box->setSpacing(2);
            figures->addLayout(box, 1);
        }
        column->addSpacing(6);
        column->addLayout(figures);
    }

    void update(const GoldHoldings::Totals &totals, double price)
    {
        price_->setText(translateArgs(QStringLiteral("当前金价 %s / 克"), {GoldTexts::cny(price)}) + QStringLiteral(" ›"));
        weight_->setValue(totals.totalQuantity);
        texts_.clear();
        const QColor rateColor = totals.profitRate < 0 ? DataCenter::instance().downColor()
                                                       : DataCenter::instance().upColor();
        const QString rate = NumExtension::toStringAsFixedWithoutZero(totals.profitRate, 2) + QStringLiteral("%");
        fill(0, translate(QStringLiteral("购入总价")), GoldTexts::cny(totals.totalPurchaseCost), std::nullopt,
             translateArgs(QStringLiteral("均价 ¥%s/克"),
                           {NumExtension::toStringAsFixedWithoutZero(totals.averageUnitPrice, 2)}),
             kGoldListAccent);
        if (totals.outAll) {
            fill(1, translate(QStringLiteral("收益")), GoldTexts::signedCny(totals.estimatedValue),
                 goldGainColor(totals.estimatedValue), {}, {});
            fill(2, translate(QStringLiteral("收益率")), rate, rateColor, {}, {});
        } else {
            fill(1, translate(QStringLiteral("预估价值")), GoldTexts::signedCny(totals.estimatedValue), kGoldListAccent, {}, {});
            fill(2, translate(QStringLiteral("预估收益")), GoldTexts::signedCny(totals.estimatedProfit),
                 goldGainColor(totals.estimatedProfit), translate(QStringLiteral("收益率 ")) + rate, rateColor);
        }
    }

    // Caption and value of each column, then the price badge.
    QStringList texts() const { return QStringList(texts_) << price_->text(); }
    QString weightText() const { return weight_->text(); }
    NumberAnimation *weight() const { return weight_; }

private:
    // What a column shows besides its value and badge texts: a column of the
    // same look keeps its labels and takes the new texts (a sale changes the
    // figures, seldom their captions or colours).
    struct ColumnLook
    {
        QString caption;
        std::optional<QColor> color;
        bool hasBadge = false;
        QColor badgeColor;
        QColor captionColor;
        bool operator==(const ColumnLook &) const = default;
    };
    struct Column
    {
        ColumnLook look;
        QLabel *value = nullptr;
        QLabel *badge = nullptr;
    };

    void fill(int index, const QString &caption, const QString &value, const std::optional<QColor> &color,
              const std::optional<QString> &badgeText, const std::optional<QColor> &badgeColor)
    {
        texts_ << caption << value;
        if (badgeText)
            texts_ << *badgeText;
        const ColumnLook look {caption, color, bool(badgeText), badgeColor.value_or(kGoldListAccent),
                               ZyContextExtensions::color54(this)};
        Column &shown = shown_[index];
        if (shown.value && shown.look == look) {
            shown.value->setText(value);
            if (shown.badge)
                shown.badge->setText(*badgeText);
            return;
        }
        QVBoxLayout *box = columns_[index];
        GoldTexts::clearLayout(box);
        box->addWidget(GoldTexts::label(caption, 12, QFont::Normal, look.captionColor));
        shown = Column {look, GoldTexts::label(value, 15, QFont::DemiBold, color), nullptr};
        box->addWidget(shown.value);
        if (badgeText) {
            shown.badge = GoldTexts::badge(*badgeText, look.badgeColor);
            box->addWidget(shown.badge, 0, Qt::AlignLeft);
        }
        box->addStretch(1);
    }

    QPushButton *price_ = nullptr;
    NumberAnimation *weight_ = nullptr;
    QVBoxLayout *columns_[3] {};
    Column shown_[3] {};
    QStringList texts_;
};

namespace {

constexpr int kGoldCardPicture = 80;
// The card's own side padding keeps the painted card off its rounded
// corners, so the card needs no clipping picture of it; the lines start
// 10 and end 12 points in, as before.
constexpr int kGoldCardSidePadding = 8;
constexpr int kGoldCardPadLeft = 10 - kGoldCardSidePadding;
constexpr int kGoldCardPadTop = 10;
constexpr int kGoldCardPadRight = 12 - kGoldCardSidePadding;
constexpr int kGoldCardGap = 12;
constexpr int kGoldCardLineGap = 6;

// The rounded tinted box behind a holding's picture, painted rather than
// styled.
class GoldPictureFrame : public QWidget
{
public:
    explicit GoldPictureFrame(int box)
    {
        setFixedSize(box, box);
        setObjectName(QStringLiteral("goldPicture"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(0x14B8860B));
        painter.drawRoundedRect(rect(), 6, 6);
    }
};

} // namespace

GoldCard::GoldCard(const AssetBean &gold, double goldPrice, QWidget *parent)
    : QWidget(parent)
{
    const GoldExtra extra = GoldHoldings::extraOf(gold);
    const bool gift = extra.mode() == 2;
    const double left = GoldHoldings::remaining(gold);
    QWidget *picture = GoldManagerPage::picture(gold, kGoldCardPicture, 32);
    picture->setParent(this);
    picture->move(kGoldCardPadLeft, kGoldCardPadTop);

    const auto plain = [](const QString &text, int size, int weight = QFont::Normal,
                          const std::optional<QColor> &color = {}) { return Part {text, size, weight, color, false}; };
    const auto badge = [](const QString &text, const QColor &color) { return Part {text, 11, QFont::Normal, color, true}; };
    const Part state = NumExtension::isZero(left)
                           ? badge(extra.statusDescription(gold), extra.statusColor(gold))
                           : plain(GoldTexts::grams(left) + translate(QStringLiteral("克")), 14, QFont::DemiBold, kGoldListAccent);
    lines_.append(Line {plain(gold.name, 15, QFont::DemiBold), state});
    if (!gift) {
        lines_.append(Line {plain(GoldTexts::cny(gold.totalCost), 13),
                            badge(translateArgs(QStringLiteral("%s / 克"), {GoldTexts::cny(gold.unitPrice)}), kGoldListAccent)});
    } else {
        const QString giver = extra.giver().value_or(QString());
        lines_.append(Line {badge(translate(QStringLiteral("赠送人 ")) + (giver.isEmpty() ? QStringLiteral("--") : giver),
                                  kGoldListAccent),
                            std::nullopt});
    }
    const double estimated = GoldHoldings::estimatedAmount(gold, goldPrice);
    Part value;
    if (gift) {
        value = plain(translate(QStringLiteral("预估价值 ")) + GoldTexts::cny(estimated), 12, QFont::Normal, kGoldListAccent);
    } else {
        const double gain = estimated - gold.totalCost;
        QString text = translate(QStringLiteral("收益 ")) + GoldTexts::signedCny(gain);
        if (gold.totalCost > 0)
            text += QStringLiteral(", ") + NumExtension::toStringAsFixedWithoutZero(std::abs(gain) * 100 / gold.totalCost, 2)
                    + QStringLiteral("%");
        value = plain(text, 12, QFont::Normal, goldGainColor(gain));
    }
    // The date's grey follows the appearance where the card is painted.
    std::optional<Part> date;
    if (gold.date)
        date = plain(formatDate(*gold.date, false), 12);
    lines_.append(Line {value, date});
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize GoldCard::sizeHint() const
{
    return {kGoldCardPadLeft + kGoldCardPicture + kGoldCardGap + 200 + kGoldCardPadRight,
            kGoldCardPadTop * 2 + kGoldCardPicture};
}

QSize GoldCard::minimumSizeHint() const
{
    return {kGoldCardPadLeft + kGoldCardPicture + kGoldCardGap + 60 + kGoldCardPadRight,
            kGoldCardPadTop * 2 + kGoldCardPicture};
}

void GoldCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont base = font();
    const QColor text = palette().color(QPalette::WindowText);
    const int x = kGoldCardPadLeft + kGoldCardPicture + kGoldCardGap;
    const int width = std::max(0, this->width() - x - kGoldCardPadRight);
    int y = kGoldCardPadTop;
    for (qsizetype index = 0; index < lines_.size(); ++index) {
        const Line &line = lines_.at(index);
        int height = PaintedText::heightOf(base, line.left);
        int rightWidth = 0;
        if (line.right) {
            height = std::max(height, PaintedText::heightOf(base, *line.right));
            rightWidth = std::min(width, PaintedText::widthOf(base, *line.right));
        }
        // The right end keeps its whole text; the left end gives way.
        const int leftWidth = std::max(0, width - (rightWidth ? rightWidth + 6 : 0));
        PaintedText::paint(painter, base, line.left, text, x, y, leftWidth, height);
        if (line.right) {
            Part right = *line.right;
            // The last line's date is grey whatever the appearance.
            if (index == lines_.size() - 1 && !right.color)
                right.color = ZyContextExtensions::color54(this);
            PaintedText::paint(painter, base, right, text, x + width - rightWidth, y, rightWidth, height);
        }
        y += height + kGoldCardLineGap;
    }
}

QStringList GoldCard::lineTexts() const
{
    QStringList texts;
    for (const Line &line : lines_) {
        texts << line.left.text;
        if (line.right)
            texts << line.right->text;
    }
    return texts;
}

QWidget *GoldManagerPage::picture(const AssetBean &gold, double box, double inner)
{
    const QStringList photos = gold.photoUrls();
    auto *frame = new GoldPictureFrame(int(box));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    ZyImageOptions options;
    options.borderRadius = CornerRadii::all(6);
    options.defaultImage = gold.goldAsset();
    if (!photos.isEmpty()) {
        options.image = photos.first();
        options.width = box;
        options.height = box;
    } else {
        options.image = gold.goldAsset();
        options.width = inner;
        options.height = inner;
    }
    auto *image = new ZyImage(options);
    image->setFixedSize(int(*options.width), int(*options.height));
    layout->addWidget(image, 0, Qt::AlignCenter);
    return frame;
}

QWidget *GoldManagerPage::reorderRow(const AssetBean &gold)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 6, 48, 6);
    layout->addWidget(picture(gold, 32, 24));
    layout->addWidget(GoldTexts::label(gold.name, 14), 1);
    layout->addWidget(GoldTexts::label(GoldTexts::grams(GoldHoldings::remaining(gold)) + translate(QStringLiteral("克")), 13,
                                 QFont::Normal, kGoldListAccent));
    return row;
}

GoldManagerPage::GoldManagerPage(std::function<void()> onBack, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("GoldManagerPage"));
    controller_ = &PageControllerRegistry::instance().put(std::make_unique<GoldManagerController>());
    QPointer<GoldManagerPage> self(this);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(8, 8, 8, 80);
    column->setSpacing(8);
    header_ = new GoldHeader([self] {
        if (self)
            self->openTrend();
    });
    column->addWidget(header_);
    auto *list = new QWidget;
    listColumn_ = new QVBoxLayout(list);
    listColumn_->setContentsMargins(0, 0, 0, 0);
    listColumn_->setSpacing(8);
    column->addWidget(list);
    column->addStretch(1);

    ZyIconButtonOptions menuOptions;
    menuOptions.key = QStringLiteral("goldMenu");
    auto *menu = new ZyIconButton(AppIcon::moreHoriz, [self] {
        if (self)
            self->openMenu();
    }, menuOptions);
    menu->setAccessibleName(translate(QStringLiteral("排序")));
    menuButton_ = menu;
    auto *fab = new ZyFloatingActionButton(MoreEntries::icon(MoreEntry::goldPrice), [self] {
        if (self)
            self->openEditor();
    });
    fab->setObjectName(QStringLiteral("goldAdd"));
    fab->setAccessibleName(translate(QStringLiteral("添加黄金")));
    AdaptiveScaffoldOptions scaffold;
    scaffold.isDialog = false;
    scaffold.title = goldPageTitle(translate(QStringLiteral("我的黄金")));
    scaffold.actions = {menu};
    scaffold.floatingButton = fab;
    scaffold.showBack = bool(onBack);
    scaffold.onBack = std::move(onBack);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new AdaptiveScaffold(GoldTexts::scrollOf(body), scaffold));

    for (ObservableBase *field : {static_cast<ObservableBase *>(&controller_->golds),
                                  static_cast<ObservableBase *>(&controller_->archivedGolds),
                                  static_cast<ObservableBase *>(&controller_->sortType),
                                  static_cast<ObservableBase *>(&controller_->goldPrice)})
        connect(field, &ObservableBase::changed, this, [this] { scheduleRebuild(); });
    rebuildList();
}

void GoldManagerPage::scheduleRebuild()
{
    if (rebuildPending_)
        return;
    rebuildPending_ = true;
    QTimer::singleShot(0, this, [this] {
        rebuildPending_ = false;
        rebuildList();
    });
}

GoldManagerPage::~GoldManagerPage()
{
    // A newer list page may have put its own in the meantime.
    if (GoldManagerController::find() == controller_)
        PageControllerRegistry::instance().remove<GoldManagerController>();
}

QList<SwipeActionCell *> GoldManagerPage::rows() const
{
    return GoldTexts::cellsOf(listColumn_);
}

SwipeActionCell *GoldManagerPage::makeRow(const AssetBean &gold, double price, bool sortable)
{
    QPointer<GoldManagerPage> self(this);
    // Run after the press was handled: the action rebuilds the rows.
    const auto later = [self, gold](auto step) {
        return [self, gold, step] {
            QTimer::singleShot(0, self, [self, gold, step] {
                if (self) {
                    playGoldEntrySound();
                    step(self.data(), gold);
                }
            });
        };
    };
    SwipeCellAction remove;
    remove.icon = AppIcon::deleteIcon;
    remove.color = kGoldDeleteRed;
    remove.label = translate(QStringLiteral("删除"));
    remove.onPress = later([](GoldManagerPage *page, const AssetBean &asset) { page->deleteGold(asset); });
    SwipeCellAction archive;
    archive.icon = AppIcon::restore;
    archive.color = kGoldArchiveBlue;
    archive.label = translate(QStringLiteral("归档"));
    archive.onPress = later([](GoldManagerPage *page, const AssetBean &asset) { page->archiveGold(asset); });
    QList<SwipeCellAction> actions {remove, archive};
    if (sortable) {
        SwipeCellAction sort;
        sort.icon = AppIcon::sort;
        sort.color = kGoldSortGrey;
        sort.label = translate(QStringLiteral("排序"));
        sort.onPress = later([](GoldManagerPage *page, const AssetBean &) { page->sortGolds(); });
        actions.append(sort);
    }
    ZyCardOptions cardOptions;
    cardOptions.padding = QMargins(kGoldCardSidePadding, 0, kGoldCardSidePadding, 0);
    auto *card = new ZyCard(new GoldCard(gold, price), cardOptions);
    const auto open = [self, gold] {
        if (self) {
            QCoro::Task<> opening = GoldDetailSheet::show(self, gold);
            Q_UNUSED(opening);
        }
    };
    auto *cell = new SwipeActionCell(card, actions, open, SwipeActionCell::Keys {0, -1});
    new EnterOpens(cell, open);
    cell->setObjectName(QStringLiteral("goldRow_%1").arg(gold.aid.value_or(0)));
    cell->setAccessibleName(gold.name);
    return cell;
}

void GoldManagerPage::rebuildList()
{
    header_->update(controller_->totals(), controller_->goldPrice.get());
    const QList<AssetBean> ordered = controller_->filteredGolds();
    QList<qint64> order;
    order.reserve(ordered.size());
    for (const AssetBean &gold : ordered)
        order.append(gold.aid.value_or(0));
    // The same holdings in the same order (a sale, an edit): the changed
    // rows are swapped in place and nothing else moves.
    const bool rowsAlive = std::all_of(builtRows_.cbegin(), builtRows_.cend(),
                                       [](const BuiltRow &row) { return !row.cell.isNull(); });
    if (!ordered.isEmpty() && order == builtOrder_ && builtRows_.size() == order.size() && rowsAlive
        && bool(archiveLink_) == !controller_->archivedGolds.get().isEmpty()) {
        const double price = controller_->goldPrice.get();
        const bool sortable = ordered.size() >= 2;
        for (const AssetBean &gold : ordered) {
            BuiltRow &row = builtRows_[gold.aid.value_or(0)];
            if (row.cell && row.gold == gold && row.price == price && row.sortable == sortable)
                continue;
            SwipeActionCell *fresh = makeRow(gold, price, sortable);
            const bool hadFocus = row.cell->hasFocus();
            delete listColumn_->replaceWidget(row.cell, fresh);
            row.cell->hide();
            row.cell->deleteLater();
            if (hadFocus)
                fresh->setFocus(Qt::OtherFocusReason);
            row = BuiltRow {fresh, gold, price, sortable};
        }
        return;
    }
    builtOrder_ = order;
    // Everything but the rows goes; the rows are taken out and put back in
    // the new order, and only those whose holding changed are built again.
    while (QLayoutItem *item = listColumn_->takeAt(0)) {
        QWidget *widget = item->widget();
        if (widget && !qobject_cast<SwipeActionCell *>(widget)) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    emptyCard_ = nullptr;
    archiveLink_ = nullptr;
    QPointer<GoldManagerPage> self(this);
    const QList<AssetBean> &golds = ordered;
    const double price = controller_->goldPrice.get();
    if (golds.isEmpty()) {
        EmptyViewOptions empty;
        empty.title = translate(QStringLiteral("还没黄金资产，试试添加一个吧~"));
        empty.bottom = goldEmptyAddButton(this, [self] {
            if (self)
                self->openEditor();
        });
        empty.height = 260;
        emptyCard_ = new ZyCard(new EmptyView(empty));
        listColumn_->addWidget(emptyCard_);
    }
    const bool sortable = golds.size() >= 2;
    QHash<qint64, BuiltRow> kept;
    kept.reserve(golds.size());
    for (const AssetBean &gold : golds) {
        const qint64 id = gold.aid.value_or(0);
        BuiltRow row = builtRows_.take(id);
        if (!row.cell || !(row.gold == gold) || row.price != price || row.sortable != sortable) {
            if (row.cell) {
                row.cell->hide();
                row.cell->deleteLater();
            }
            row = BuiltRow {makeRow(gold, price, sortable), gold, price, sortable};
        }
        listColumn_->addWidget(row.cell);
        row.cell->show();
        // A second row of one id (never stored so) is kept under a key no
        // holding has, so the next build lets it go.
        kept.insert(kept.contains(id) ? -1 - kept.size() : id, row);
    }
    for (const BuiltRow &gone : std::as_const(builtRows_)) {
        if (gone.cell) {
            gone.cell->hide();
            gone.cell->deleteLater();
        }
    }
    builtRows_ = std::move(kept);
    if (!controller_->archivedGolds.get().isEmpty()) {
        auto *link = new QPushButton(translate(QStringLiteral("查看已归档的黄金 >")));
        link->setObjectName(QStringLiteral("goldArchiveLink"));
        link->setFlat(true);
        link->setCursor(Qt::PointingHandCursor);
        QFont font = link->font();
        font.setUnderline(true);
        font.setPixelSize(12);
        link->setFont(font);
        link->setStyleSheet(QStringLiteral("QPushButton { border: none; color: %1; padding: 6px; }")
                                .arg(GoldTexts::css(ZyContextExtensions::color54(this))));
        connect(link, &QPushButton::clicked, this, [self] {
            if (self)
                self->openArchived();
        });
        archiveLink_ = link;
        listColumn_->addWidget(link, 0, Qt::AlignHCenter);
    }
}

void GoldManagerPage::openMenu()
{
    QPointer<GoldManagerPage> self(this);
    PullDownMenu::open(menuButton_, [self](PullDownMenu *menu) -> QList<QWidget *> {
        QList<QWidget *> entries;
        if (!self)
            return entries;
        GoldManagerController *controller = self->controller_;
        const auto switchEntry = [&](const char *title, const char *subtitle, Observable<bool> &value,
                                     const QString &name) {
            PullDownMenuCustomItem::Options item;
            item.title = translate(QString::fromUtf8(title));
            item.subtitle = translate(QString::fromUtf8(subtitle));
            auto *toggle = new ZyCupertinoSwitch(
                ZyContextExtensions::tintColor(self), [&value](bool on) { value.set(on); },
                ZyContextExtensions::switchTrackColor(self), value.get());
            toggle->setObjectName(name);
            toggle->setAccessibleName(item.title);
            item.trailing = toggle;
            item.tappable = false;
            entries.append(new PullDownMenuCustomItem(item));
        };
        switchEntry("资产显示", "资产页面显示黄金版块", controller->showInAssets, QStringLiteral("goldShowSwitch"));
        switchEntry("计入总资产", "黄金预估价值计入总资产", controller->countInAssets, QStringLiteral("goldStatSwitch"));
        auto *divider = new QFrame;
        divider->setFrameShape(QFrame::HLine);
        divider->setFixedHeight(1);
        entries.append(divider);
        PullDownMenuCustomItem::Options heading;
        heading.title = translate(QStringLiteral("排序"));
        heading.tappable = false;
        entries.append(new PullDownMenuCustomItem(heading));
        const struct
        {
            const char *title;
            int type;
        } choices[] = {{"购买时间降序", 1}, {"购买时间升序", 0}, {"自定义", 2}};
        for (const auto &choice : choices) {
            PullDownMenuCustomItem::Options item;
            item.title = translate(QString::fromUtf8(choice.title));
            if (controller->sortType.get() == choice.type)
                item.trailing = new QLabel(QStringLiteral("✓"));
            const int type = choice.type;
            item.onTap = [self, menu, type] {
                menu->close();
                playGoldEntrySound();
                if (self)
                    self->controller_->sortType.set(type);
            };
            auto *entry = new PullDownMenuCustomItem(item);
            entry->setObjectName(QStringLiteral("goldSort_%1").arg(type));
            entries.append(entry);
        }
        return entries;
    });
}

QCoro::Task<> GoldManagerPage::openEditor()
{
    co_await GoldEditPage::show(this, std::nullopt);
}

QCoro::Task<> GoldManagerPage::openTrend()
{
    co_await GoldTrandPage::show(this);
}

QCoro::Task<> GoldManagerPage::openArchived()
{
    ResponsivePushPageBuilder builder = [](int, bool isDialog, std::function<void()> close) -> QWidget * {
        return new ArchivedGoldPage(isDialog, std::move(close));
    };
    co_await ResponsiveLayoutPush::pushOrShowResult(this, std::move(builder), true,
                                                    ResponsiveLayoutPush::fallbackConstraints(this), std::nullopt);
}

QCoro::Task<> GoldManagerPage::deleteGold(AssetBean gold)
{
    QPointer<GoldManagerController> controller(controller_);
    try {
        co_await controller_->onDeleteTap(this, std::move(gold));
    } catch (const std::exception &error) {
        logError(QStringLiteral("gold delete"), error);
    }
}

void GoldManagerPage::archiveGold(AssetBean gold)
{
    try {
        controller_->onArchiveTap(std::move(gold));
        showToast(translate(QStringLiteral("已归档")));
    } catch (const std::exception &error) {
        logError(QStringLiteral("gold archive"), error);
    }
}

QCoro::Task<> GoldManagerPage::sortGolds()
{
    try {
        co_await controller_->onSortTap(this, [](QWidget *, const AssetBean &gold, int) { return reorderRow(gold); });
    } catch (const std::exception &error) {
        logError(QStringLiteral("gold reorder"), error);
    }
}

ArchivedGoldPage::ArchivedGoldPage(bool isDialog, std::function<void()> close, QWidget *parent)
    : QWidget(parent)
    , controller_(GoldManagerController::find())
    , close_(std::move(close))
{
    setObjectName(QStringLiteral("ArchivedGoldPage"));
    QPointer<ArchivedGoldPage> self(this);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    const int side = isDialog ? 8 : 8;
    column->setContentsMargins(side, 0, side, 8);
    column->setSpacing(8);
    TipViewOptions tip;
    tip.dismissKey = QStringLiteral("_archived_gold_page");
    column->addWidget(new TipView(translate(QStringLiteral("列表项侧滑可取消归档、删除")), tip));
    auto *list = new QWidget;
    listColumn_ = new QVBoxLayout(list);
    listColumn_->setContentsMargins(0, 0, 0, 0);
    listColumn_->setSpacing(8);
    column->addWidget(list);
    column->addStretch(1);
    AdaptiveScaffoldOptions scaffold;
    scaffold.isDialog = isDialog;
    scaffold.title = goldPageTitle(translate(QStringLiteral("已归档黄金")));
    scaffold.onBack = [self] {
        if (!self)
            return;
        if (self->close_)
            self->close_();
        else
            closeZyDialog(self);
    };
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new AdaptiveScaffold(GoldTexts::scrollOf(body), scaffold));
    if (controller_) {
        connect(&controller_->archivedGolds, &ObservableBase::changed, this, [this] { rebuild(); });
        connect(&controller_->goldPrice, &ObservableBase::changed, this, [this] { rebuild(); });
        // Without the list page there is nothing to show: the page goes too.
        connect(controller_, &QObject::destroyed, this, [self] {
            if (self && self->close_)
                self->close_();
        });
    }
    rebuild();
}

QList<SwipeActionCell *> ArchivedGoldPage::rows() const
{
    return GoldTexts::cellsOf(listColumn_);
}

void ArchivedGoldPage::rebuild()
{
    GoldTexts::clearLayout(listColumn_);
    emptyCard_ = nullptr;
    const QList<AssetBean> golds = controller_ ? controller_->archivedGolds.get() : QList<AssetBean> {};
    if (golds.isEmpty()) {
        emptyCard_ = new ZyCard(new EmptyView(EmptyViewOptions {}));
        listColumn_->addWidget(emptyCard_);
        return;
    }
    QPointer<ArchivedGoldPage> self(this);
    const double price = controller_->goldPrice.get();
    for (const AssetBean &gold : golds) {
        SwipeCellAction remove;
        remove.icon = AppIcon::deleteIcon;
        remove.color = kGoldDeleteRed;
        remove.label = translate(QStringLiteral("删除"));
        remove.onPress = [self, gold] {
            QTimer::singleShot(0, self, [self, gold] {
                if (!self || !self->controller_)
                    return;
                playGoldEntrySound();
                QCoro::Task<bool> deleting = self->controller_->onDeleteTap(self, gold);
                Q_UNUSED(deleting);
            });
        };
        SwipeCellAction unarchive;
        unarchive.icon = AppIcon::restore;
        unarchive.color = kGoldArchiveBlue;
        unarchive.label = translate(QStringLiteral("取消归档"));
        unarchive.onPress = [self, gold] {
            QTimer::singleShot(0, self, [self, gold] {
                if (!self || !self->controller_)
                    return;
                playGoldEntrySound();
                try {
                    self->controller_->onUnarchiveTap(gold);
                    showToast(translate(QStringLiteral("已取消归档")));
                } catch (const std::exception &error) {
                    logError(QStringLiteral("gold unarchive"), error);
                }
            });
        };
        auto *cell = new SwipeActionCell(
            new ZyCard(new GoldCard(gold, price)), {remove, unarchive},
            [self, gold] {
                if (self) {
                    QCoro::Task<> opening = GoldDetailSheet::show(self, gold);
                    Q_UNUSED(opening);
                }
            },
            SwipeActionCell::Keys {0, -1});
        new EnterOpens(cell, [self, gold] {
            if (self) {
                QCoro::Task<> opening = GoldDetailSheet::show(self, gold);
                Q_UNUSED(opening);
            }
        });
        cell->setObjectName(QStringLiteral("archivedGoldRow_%1").arg(gold.aid.value_or(0)));
        cell->setAccessibleName(gold.name);
        listColumn_->addWidget(cell);
    }
}

void installGoldPages()
{
    MorePages::setPageBuilder(MoreEntry::goldPrice,
                              [](QWidget *, const QVariant &) -> QWidget * { return new GoldManagerPage; });
}
