#include "features/functions/budget/budget_manager_page.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "common/date_time_utils.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/beans/choose_type.h"
#include "core/db/watched_query.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/budget_manager.h"
#include "core/managers/sound_manager.h"
#include "features/functions/budget/budget_batch_edit_page.h"
#include "features/functions/budget/budget_controller.h"
#include "features/functions/budget/budget_detail_page.h"
#include "features/functions/budget/budget_page_parts.h"
#include "features/functions/budget/budget_sheets.h"
#include "features/home/app_page.h"
#include "features/home/cards/card_hooks.h"
#include "features/home/more/overview_more.h"
#include "platform/key_value_store.h"
#include "widgets/app_icons.h"
#include "widgets/bill_type_icon.h"
#include "widgets/book_menu.h"
#include "widgets/budget_statistics_tip.h"
#include "widgets/budget_widget.h"
#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/empty_view.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/progress_ring.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/tip_view.h"
#include "widgets/type_list_parts.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_sliding_control.h"
#include "widgets/zy_tap_surface.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

double remainingOf(const BudgetStatistics &statistics)
{
    return statistics.amount + statistics.carry - statistics.deduct - statistics.payout;
}

QColor stateColor(const BudgetStatistics &statistics)
{
    return remainingOf(statistics) >= 0 ? AppTheme::googleGreen() : AppTheme::googleRed();
}

QColor secondaryText(const QWidget *place)
{
    return ZyContextExtensions::color54(place);
}

// What was spent and, with bills, how many, kept whole words.
QString spentLine(const QString &spent, qint64 count)
{
    const QChar keep(0x00A0);
    QString text = QString(spent).replace(QLatin1Char(' '), keep);
    if (count > 0)
        text += QStringLiteral("  ")
            + translateArgs(QStringLiteral("共 %s 笔"), {QString::number(count)}).replace(QLatin1Char(' '), keep);
    return text;
}

// The red minus that removes a budget in removal mode.
ZyIconButton::Options removalBadgeLook()
{
    ZyIconButton::Options look;
    look.color = AppTheme::googleRed();
    look.iconSize = 20;
    return look;
}

// A bar two points high filled to a share, in a colour over itself at 20 %.
class ThinProgressBar : public QWidget
{
public:
    ThinProgressBar()
    {
        setFixedHeight(2);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    double value() const { return value_; }
    void show(double value, const QColor &color)
    {
        value_ = std::clamp(value, 0.0, 1.0);
        color_ = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QColor track = color_;
        track.setAlphaF(0.2);
        painter.fillRect(rect(), track);
        painter.fillRect(QRectF(0, 0, width() * value_, height()), color_);
    }

private:
    double value_ = 0;
    QColor color_ = AppTheme::googleGreen();
};

// One line that never asks for more width than it is given: a text longer
// than its room ends in an ellipsis, so a narrow card keeps its figures.
class FittedLabel : public QLabel
{
public:
    FittedLabel(double points, QFont::Weight weight, const QColor &color)
    {
        QFont font = this->font();
        font.setPointSizeF(points);
        font.setWeight(weight);
        setFont(font);
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, color);
        setPalette(palette);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setMinimumWidth(1);
    }

    const QString &fullText() const { return full_; }
    void setFullText(const QString &text)
    {
        full_ = text;
        fit();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        fit();
    }

private:
    void fit() { setText(fontMetrics().elidedText(full_, Qt::ElideRight, std::max(1, width()))); }

    QString full_;
};

// The state figure: what is left (or overspent) above its label, opening the
// budget's breakdown when tapped; shown again in place as the figures move.
class StateFigure : public ZyTapSurface
{
public:
    StateFigure(BudgetSetting setting, std::optional<QDateTime> date)
        : ZyTapSurface(WithoutAction::inert, nullptr)
        , setting_(std::move(setting))
        , date_(std::move(date))
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        figure_ = PageKit::text(
            QString(),
            PageKit::TextLook {.size = 14, .weight = QFont::Bold, .color = AppTheme::googleGreen(), .inPoints = true});
        figure_->setAlignment(Qt::AlignRight);
        figure_->setObjectName(QStringLiteral("budgetStateFigure"));
        column->addWidget(figure_);
        state_ = PageKit::text(
            QString(),
            PageKit::TextLook {.size = 11, .weight = QFont::Normal, .color = secondaryText, .inPoints = true});
        state_->setAlignment(Qt::AlignRight);
        column->addWidget(state_);
        setOnTap([this] { BudgetStatisticsTip::open(this, statistics_, setting_, date_); });
        show({});
    }

    void show(const BudgetStatistics &statistics)
    {
        statistics_ = statistics;
        const double remain = remainingOf(statistics);
        figure_->setText(NumExtension::numCurrencyWithCode(std::abs(remain)));
        QPalette palette = figure_->palette();
        palette.setColor(QPalette::WindowText, stateColor(statistics));
        figure_->setPalette(palette);
        state_->setText(translate(remain >= 0 ? QStringLiteral("剩余额度") : QStringLiteral("已超支"))
                        + QStringLiteral(" ⓘ"));
    }

private:
    BudgetSetting setting_;
    std::optional<QDateTime> date_;
    BudgetStatistics statistics_;
    QLabel *figure_ = nullptr;
    QLabel *state_ = nullptr;
};

// A budget's name and amount on one line and what was spent under them, the
// spent line `spentSize` points.
std::pair<QVBoxLayout *, FittedLabel *> budgetNames(const QString &name, double amount, int spentSize,
                                                    const QWidget *place)
{
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    auto *nameLine = new QHBoxLayout;
    nameLine->setSpacing(6);
    nameLine->addWidget(PageKit::text(
        name,
        PageKit::TextLook {
            .size = 14, .weight = QFont::Normal, .color = ZyContextExtensions::color87, .inPoints = true}));
    nameLine->addWidget(PageKit::text(
        NumExtension::toStringAsFixedWithoutZero(amount),
        PageKit::TextLook {.size = 12, .weight = QFont::DemiBold, .color = secondaryText, .inPoints = true}));
    nameLine->addStretch(1);
    names->addLayout(nameLine);
    auto *spent = new FittedLabel(spentSize, QFont::Normal, secondaryText(place));
    spent->setObjectName(QStringLiteral("budgetSpentLine"));
    names->addWidget(spent);
    return {names, spent};
}

} // namespace

// ---- BudgetCardProgress ----

double BudgetCardProgress::header(const BudgetStatistics &statistics)
{
    const double base = statistics.amount + statistics.carry - statistics.deduct;
    if (base == 0)
        return 0;
    if (base < 0)
        return 1;
    return 1 - std::min(std::max(remainingOf(statistics), 0.0) / base, 1.0);
}

double BudgetCardProgress::row(const BudgetStatistics &statistics)
{
    const double base = statistics.amount + statistics.carry;
    if (!(base > 0))
        return 0;
    return std::min((statistics.payout + statistics.deduct) / base, 1.0);
}

int BudgetCardProgress::gridColumns(double width)
{
    // A card narrower than one column still shows its rings, one a row.
    return std::max(1, int(std::floor(width / 80)));
}

QList<BudgetBean> BudgetCardProgress::moved(QList<BudgetBean> budgets, int from, int to)
{
    if (from < 0 || from >= budgets.size())
        return budgets;
    to = std::clamp(to, 0, int(budgets.size()) - 1);
    budgets.move(from, to);
    for (int index = 0; index < budgets.size(); ++index)
        budgets[index].sort = index;
    return budgets;
}

// ---- TopTypeBudgetCard ----

TopTypeBudgetCard::TopTypeBudgetCard(Inputs inputs, QWidget *parent)
    : QWidget(parent)
    , inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("TopTypeBudgetCard"));
    auto *column = bareColumn(this);
    column->setSpacing(4);
    auto *header = buildHeader();
    column->addWidget(header);
    if (!inputs_.subBudgets.isEmpty()) {
        body_ = inputs_.listStyle ? buildSubRows() : buildGrid();
        column->addWidget(body_);
        body_->setVisible(inputs_.expanded);
    }
    setFocusPolicy(Qt::TabFocus);
}

TopTypeBudgetCard::~TopTypeBudgetCard() = default;

const BudgetStatistics &TopTypeBudgetCard::subStatistics(qint64 tid) const
{
    static const BudgetStatistics none;
    const auto found = subFigures_.constFind(tid);
    return found == subFigures_.cend() ? none : *found;
}

BudgetFiguresFeed *TopTypeBudgetCard::figures()
{
    if (inputs_.figures)
        return inputs_.figures;
    if (!ownFigures_)
        ownFigures_ = new BudgetFiguresFeed(true, this);
    return ownFigures_;
}

void TopTypeBudgetCard::follow(const BudgetBean &budget, std::function<void(const BudgetStatistics &)> show)
{
    if (budget.tid)
        shows_.insert(*budget.tid, show);
    figures()->follow(budget, inputs_.setting, this, std::move(show));
}

QWidget *TopTypeBudgetCard::buildHeader()
{
    const BudgetBean &budget = inputs_.budget;
    const BillTypeBean type = budgetTypeOrUnknown(*budget.tid);
    auto *header = new TapBox;
    header->setObjectName(QStringLiteral("budgetCardHeader"));
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(10, 10, 10, 6);
    column->setSpacing(6);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    column->addLayout(row);
    QPointer<TopTypeBudgetCard> self(this);
    if (inputs_.removalMode) {
        auto *remove = new ZyIconButton(
            AppIcon::removeCircle,
            [self, budget] {
                if (self && self->inputs_.remove)
                    self->inputs_.remove(budget);
            },
            removalBadgeLook());
        remove->setObjectName(QStringLiteral("budgetRemoveBadge"));
        remove->setAccessibleName(translate(QStringLiteral("删除")));
        row->addWidget(remove);
    }
    BillTypeIcon::Options icon;
    icon.type = type;
    icon.size = 28;
    row->addWidget(new BillTypeIcon(icon));
    const auto [names, spentLabel] = budgetNames(type.shortname(), budget.amount, 11, this);
    FittedLabel *spent = spentLabel;
    row->addLayout(names, 1);
    auto *figure = new StateFigure(inputs_.setting, budget.date);
    row->addWidget(figure);
    if (!inputs_.subBudgets.isEmpty()) {
        arrow_ = PageKit::text(
            QString(),
            PageKit::TextLook {.size = 12, .weight = QFont::Normal, .color = secondaryText, .inPoints = true});
        arrow_->setText(inputs_.expanded ? QStringLiteral("⌄") : QStringLiteral("›"));
        row->addWidget(arrow_);
    }
    auto *barBox = new QHBoxLayout;
    barBox->setContentsMargins(36, 0, 0, 0);
    column->addLayout(barBox);
    auto *bar = new ThinProgressBar;
    bar->setObjectName(QStringLiteral("budgetHeaderBar"));
    barBox->addWidget(bar);
    const auto show = [self, spent, figure, bar](const BudgetStatistics &statistics) {
        if (!self)
            return;
        self->statistics_ = statistics;
        spent->setFullText(spentLine(
            translateArgs(QStringLiteral("已支出 %s"), {NumExtension::toStringAsFixedWithoutZero(statistics.payout)}),
            statistics.count));
        figure->show(statistics);
        bar->show(BudgetCardProgress::header(statistics), stateColor(statistics));
    };
    show({});
    follow(budget, show);
    header->setOnTap([self] {
        if (!self || self->inputs_.removalMode)
            return;
        if (self->inputs_.subBudgets.isEmpty()) {
            if (self->inputs_.open)
                self->inputs_.open(self->inputs_.budget);
            return;
        }
        self->setExpanded(!self->inputs_.expanded);
    });
    return header;
}

namespace {

// Reorders by Ctrl+arrows while it has the keyboard (Up and Left one place
// earlier, Down and Right one later); Enter and Space tap it; Delete removes
// it while the page is in removal mode.
class SubBudgetRow : public ZyTapSurface
{
public:
    SubBudgetRow(int index, std::function<void(int from, int to)> move, std::function<void()> remove)
        : ZyTapSurface(ZyTapSurface::WithoutAction::inert, nullptr)
        , index_(index)
        , move_(std::move(move))
        , remove_(std::move(remove))
    {
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        const int key = event->key();
        if ((event->modifiers() & Qt::ControlModifier) && move_
            && (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right)) {
            move_(index_, index_ + (key == Qt::Key_Up || key == Qt::Key_Left ? -1 : 1));
            return;
        }
        if ((key == Qt::Key_Delete || key == Qt::Key_Backspace) && remove_) {
            remove_();
            return;
        }
        ZyTapSurface::keyPressEvent(event);
    }

private:
    int index_;
    std::function<void(int, int)> move_;
    std::function<void()> remove_;
};

// The removal action of a sub budget while the page is in removal mode,
// else none.
std::function<void()> removalOf(QPointer<TopTypeBudgetCard> card, bool removalMode,
                                const std::function<void(const BudgetBean &)> &remove, const BudgetBean &sub)
{
    if (!removalMode || !remove)
        return {};
    return [card, remove, sub] {
        if (card)
            remove(sub);
    };
}

// Tiles of whole 80-point columns, as many as fit, each a share of the width
// and min(1.5 × width, 108) high.
class RingGrid : public QWidget
{
public:
    explicit RingGrid(QList<QWidget *> tiles)
        : tiles_(std::move(tiles))
    {
        for (QWidget *tile : tiles_)
            tile->setParent(this);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const int columns = BudgetCardProgress::gridColumns(width);
        const double tileWidth = double(width) / columns;
        const int rows = int((tiles_.size() + columns - 1) / columns);
        return int(std::ceil(rows * std::min(tileWidth * 1.5, 108.0)));
    }
    QSize sizeHint() const override { return QSize(240, heightForWidth(240)); }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        const int columns = BudgetCardProgress::gridColumns(width());
        const double tileWidth = double(width()) / columns;
        const double tileHeight = std::min(tileWidth * 1.5, 108.0);
        for (int index = 0; index < tiles_.size(); ++index) {
            const int row = index / columns;
            const int column = index % columns;
            tiles_[index]->setGeometry(QRectF(column * tileWidth, row * tileHeight, tileWidth, tileHeight).toRect());
        }
    }

private:
    QList<QWidget *> tiles_;
};

} // namespace

QWidget *TopTypeBudgetCard::buildSubRows()
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("budgetSubRows"));
    auto *outer = new QVBoxLayout(box);
    outer->setContentsMargins(36, 0, 10, 10);
    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 4, 0, 4);
    rows->setSpacing(0);
    ZyCard::Options look;
    look.color = ZyContextExtensions::secondaryBackgroundColor(this);
    look.shadow = false;
    look.margin = QMargins();
    outer->addWidget(new ZyCard(list, look));
    QPointer<TopTypeBudgetCard> self(this);
    auto *drag = new ReorderDrag(list, [self](int from, int to) {
        if (self)
            self->moveSub(from, to);
    });
    for (int index = 0; index < inputs_.subBudgets.size(); ++index) {
        const BudgetBean sub = inputs_.subBudgets.at(index);
        const BillTypeBean type = budgetTypeOrUnknown(*sub.tid);
        auto *row = new SubBudgetRow(
            index,
            [self](int from, int to) {
                if (self)
                    self->moveSub(from, to);
            },
            removalOf(self, inputs_.removalMode, inputs_.remove, sub));
        row->setObjectName(QStringLiteral("budgetSubRow"));
        row->setAccessibleName(type.shortname());
        auto *column = new QVBoxLayout(row);
        column->setContentsMargins(8, 8, 8, 6);
        column->setSpacing(4);
        auto *line = new QHBoxLayout;
        line->setSpacing(6);
        column->addLayout(line);
        if (inputs_.removalMode) {
            auto *remove = new ZyIconButton(
                AppIcon::removeCircle,
                [self, sub] {
                    if (self && self->inputs_.remove)
                        self->inputs_.remove(sub);
                },
                removalBadgeLook());
            remove->setObjectName(QStringLiteral("budgetRemoveBadge"));
            line->addWidget(remove);
        }
        BillTypeIcon::Options icon;
        icon.type = type;
        icon.size = 24;
        line->addWidget(new BillTypeIcon(icon));
        const auto [names, spentLabel] = budgetNames(type.shortname(), sub.amount, 10, this);
        FittedLabel *spent = spentLabel;
        line->addLayout(names, 1);
        auto *figure = new StateFigure(inputs_.setting, sub.date);
        line->addWidget(figure);
        auto *barBox = new QHBoxLayout;
        barBox->setContentsMargins(30, 0, 0, 0);
        column->addLayout(barBox);
        auto *bar = new ThinProgressBar;
        bar->setObjectName(QStringLiteral("budgetRowBar"));
        barBox->addWidget(bar);
        const qint64 tid = *sub.tid;
        const auto show = [self, tid, spent, figure, bar](const BudgetStatistics &statistics) {
            if (!self)
                return;
            self->subFigures_.insert(tid, statistics);
            spent->setFullText(
                spentLine(translate(QStringLiteral("已支出 "))
                              + (statistics.payout == 0 ? QStringLiteral("--")
                                                        : NumExtension::toStringAsFixedWithoutZero(statistics.payout)),
                          statistics.count));
            figure->show(statistics);
            bar->show(BudgetCardProgress::row(statistics), stateColor(statistics));
        };
        show({});
        follow(sub, show);
        row->setOnTap([self, sub] {
            if (self && !self->inputs_.removalMode && self->inputs_.open)
                self->inputs_.open(sub);
        });
        rows->addWidget(row);
        drag->addItem(row);
    }
    return box;
}

QWidget *TopTypeBudgetCard::buildGrid()
{
    QList<QWidget *> tiles;
    QPointer<TopTypeBudgetCard> self(this);
    for (int index = 0; index < inputs_.subBudgets.size(); ++index) {
        const BudgetBean sub = inputs_.subBudgets.at(index);
        const BillTypeBean type = budgetTypeOrUnknown(*sub.tid);
        auto *tile = new SubBudgetRow(
            index,
            [self](int from, int to) {
                if (self)
                    self->moveSub(from, to);
            },
            removalOf(self, inputs_.removalMode, inputs_.remove, sub));
        tile->setObjectName(QStringLiteral("budgetRingTile"));
        tile->setAccessibleName(type.shortname());
        auto *column = new QVBoxLayout(tile);
        column->setContentsMargins(2, 4, 2, 4);
        column->setSpacing(2);
        auto *ringBox = new QWidget;
        ringBox->setFixedSize(48, 48);
        ProgressRing::Options ringLook;
        ringLook.radius = 24;
        ringLook.lineWidth = 4;
        ringLook.progressColor = AppTheme::googleGreen();
        auto *ring = new ProgressRing(ringLook, ringBox);
        ring->setGeometry(0, 0, 48, 48);
        BillTypeIcon::Options icon;
        icon.type = type;
        icon.size = 24;
        auto *glyph = new BillTypeIcon(icon, ringBox);
        glyph->setGeometry(12, 12, 24, 24);
        if (inputs_.removalMode) {
            auto *badge = PageKit::text(
                QStringLiteral("−"),
                PageKit::TextLook {.size = 12, .weight = QFont::Bold, .color = Qt::white, .inPoints = true});
            badge->setParent(ringBox);
            badge->setAlignment(Qt::AlignCenter);
            badge->setAutoFillBackground(true);
            QPalette palette = badge->palette();
            palette.setColor(QPalette::Window, AppTheme::googleRed());
            badge->setPalette(palette);
            badge->setGeometry(30, 0, 18, 18);
            badge->setObjectName(QStringLiteral("budgetRemoveBadge"));
        }
        column->addWidget(ringBox, 0, Qt::AlignHCenter);
        auto *name = PageKit::text(
            type.shortname(),
            PageKit::TextLook {
                .size = 12, .weight = QFont::DemiBold, .color = ZyContextExtensions::color87, .inPoints = true});
        name->setAlignment(Qt::AlignCenter);
        column->addWidget(name);
        auto *left = PageKit::text(
            QString(),
            PageKit::TextLook {.size = 10, .weight = QFont::Normal, .color = secondaryText, .inPoints = true});
        left->setAlignment(Qt::AlignCenter);
        left->setObjectName(QStringLiteral("budgetRingLeft"));
        // The remaining line opens the breakdown of the sub budget's figures.
        auto *leftTip = new TapBox;
        leftTip->setObjectName(QStringLiteral("budgetRingTip"));
        auto *leftLine = new QVBoxLayout(leftTip);
        leftLine->setContentsMargins(0, 0, 0, 0);
        leftLine->addWidget(left);
        column->addWidget(leftTip);
        const qint64 tid = *sub.tid;
        QPointer<ZyTapSurface> tipAnchor(leftTip);
        leftTip->setOnTap([self, tipAnchor, tid, sub] {
            if (self && tipAnchor)
                BudgetStatisticsTip::open(tipAnchor, self->subStatistics(tid), self->inputs_.setting, sub.date);
        });
        const QColor normal = ZyContextExtensions::color87(this);
        const QColor secondary = secondaryText(this);
        const auto show = [self, tid, ring, name, left, normal, secondary](const BudgetStatistics &statistics) {
            if (!self)
                return;
            self->subFigures_.insert(tid, statistics);
            const double remain = remainingOf(statistics);
            const bool overspent = remain < 0;
            ring->setProgressColor(stateColor(statistics));
            QColor track = stateColor(statistics);
            track.setAlphaF(0.2);
            ring->setTrackColor(track);
            ring->setValue(BudgetCardProgress::row(statistics));
            QPalette namePalette = name->palette();
            namePalette.setColor(QPalette::WindowText, overspent ? AppTheme::googleRed() : normal);
            name->setPalette(namePalette);
            left->setText(translateArgs(QStringLiteral("剩余%s"), {NumExtension::toStringAsFixedWithoutZero(remain)})
                          + QStringLiteral(" ⓘ"));
            QPalette leftPalette = left->palette();
            leftPalette.setColor(QPalette::WindowText, overspent ? AppTheme::googleRed() : secondary);
            left->setPalette(leftPalette);
            // Shrinks down to 8 points to fit its tile.
            QFont font = left->font();
            double points = 10;
            font.setPointSizeF(points);
            while (points > 8 && QFontMetricsF(font).horizontalAdvance(left->text()) > left->width()
                   && left->width() > 0) {
                points -= 0.5;
                font.setPointSizeF(points);
            }
            left->setFont(font);
        };
        show({});
        follow(sub, show);
        tile->setOnTap([self, sub] {
            if (!self)
                return;
            if (self->inputs_.removalMode) {
                if (self->inputs_.remove)
                    self->inputs_.remove(sub);
            } else if (self->inputs_.open) {
                self->inputs_.open(sub);
            }
        });
        tiles.append(tile);
    }
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("budgetRingGrid"));
    auto *outer = new QVBoxLayout(box);
    outer->setContentsMargins(36, 0, 10, 10);
    auto *grid = new RingGrid(tiles);
    auto *drag = new ReorderDrag(grid, [self](int from, int to) {
        if (self)
            self->moveSub(from, to);
    });
    for (QWidget *tile : tiles)
        drag->addItem(tile);
    outer->addWidget(grid);
    return box;
}

void TopTypeBudgetCard::setExpanded(bool expanded)
{
    if (!body_ || inputs_.expanded == expanded)
        return;
    inputs_.expanded = expanded;
    body_->setVisible(expanded);
    if (arrow_)
        arrow_->setText(expanded ? QStringLiteral("⌄") : QStringLiteral("›"));
    if (inputs_.onExpandedChanged)
        inputs_.onExpandedChanged(expanded);
}

void TopTypeBudgetCard::showStatisticsForPreview(qint64 tid, const BudgetStatistics &statistics)
{
    figures()->drop(this);
    if (const auto show = shows_.value(tid))
        show(statistics);
}

void TopTypeBudgetCard::moveSub(int from, int to)
{
    if (from == to || from < 0 || from >= inputs_.subBudgets.size())
        return;
    SoundManager::instance().play();
    const QList<BudgetBean> reordered = BudgetCardProgress::moved(inputs_.subBudgets, from, to);
    if (inputs_.reorder)
        inputs_.reorder(reordered);
}
