#include "features/functions/theme_share/theme_share_resource_page.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/date_time_utils.h"
#include "common/translation_service.h"
#include "core/beans/profile/app_setting.h"
#include "core/beans/profile/bill_setting.h"
#include "core/beans/profile/profile_bean.h"
#include "core/beans/theme_bundle_checker.h"
#include "core/managers/book_manager.h"
#include "core/managers/sound_manager.h"
#include "features/functions/home_card_params/home_card_config.h"
#include "features/functions/home_edit/home_card_type_sheet.h"
#include "features/functions/theme_share/theme_demo_views.h"
#include "features/functions/theme_share/theme_share_apply_bill_type_page.h"
#include "features/functions/theme_share/theme_share_apply_controller.h"
#include "features/functions/theme_share/theme_share_apply_dialog.h"
#include "features/functions/theme_share/theme_share_bar_parts.h"
#include "features/home/cards/card_frame.h"
#include "features/home/dashboard/app_home_page.h"
#include "widgets/app_icons.h"
#include "widgets/book_cover.h"
#include "widgets/color_palette.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/zy_dialog_route.h"
#include "widgets/divider_line.h"
#include "widgets/empty_view.h"
#include "widgets/focus_ring.h"
#include "widgets/layout_card_overlay.h"
#include "widgets/my_list_tile.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/sheet/book_choose_sheet.h"
#include "widgets/staggered_grid_layout.h"
#include "widgets/styled_font.h"
#include "widgets/tip_view.h"
#include "widgets/zy_bottom_actions.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_cupertino_switch.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_sliding_control.h"

#include <QApplication>
#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>

#include <cmath>

namespace {

using Json = nlohmann::ordered_json;

const QStringList &coverOrder()
{
    static const QStringList order = {QStringLiteral("bookCover"), QStringLiteral("userCover"),
                                      QStringLiteral("cashCover"), QStringLiteral("savingCover")};
    return order;
}

bool isCoverKey(const QString &key)
{
    return coverOrder().contains(key);
}

const Json &settingsOf(const ThemeShareBean &theme)
{
    static const Json empty = Json::object();
    return theme.settingsEmpty() ? empty : *theme.settings;
}

// A whole number value modulo `count`, never negative; 0 for any other kind.
int wrappedIndex(const Json *value, int count)
{
    if (count <= 0 || !value || !value->is_number())
        return 0;
    const qint64 number = value->is_number_integer() ? value->get<qint64>() : qint64(std::floor(value->get<double>()));
    return int(((number % count) + count) % count);
}

QString textOf(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    if (value.is_number())
        return QString::number(value.get<double>());
    if (value.is_boolean())
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}

// A vertical list without frame that never scrolls sideways.
QScrollArea *themeListScroll(QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return scroll;
}

// A tab's column: its list over its bottom bar, edge to edge.
QVBoxLayout *themeTabColumn(QWidget *tab)
{
    auto *column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

} // namespace

// The tab view: the tabs side by side, one showing; a sideways drag or a
// sideways wheel turns to the next or previous tab, which the owner hears.
class ThemeShareResourcePage::TabPager : public QWidget
{
public:
    TabPager(std::function<void(int)> onSwiped, QWidget *parent)
        : QWidget(parent)
        , onSwiped_(std::move(onSwiped))
        , slide_(new QVariantAnimation(this))
    {
        slide_->setDuration(kTabSlideMs);
        slide_->setEasingCurve(QEasingCurve::OutCubic);
        connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            position_ = value.toDouble();
            place();
        });
        qApp->installEventFilter(this);
    }
    ~TabPager() override { qApp->removeEventFilter(this); }

    void addPage(QWidget *page)
    {
        page->setParent(this);
        pages_.append(page);
        place();
    }
    int current() const { return current_; }
    void turnTo(int index, bool animated)
    {
        index = std::clamp(index, 0, int(pages_.size()) - 1);
        current_ = index;
        slide_->stop();
        if (!animated || !isVisible()) {
            position_ = index;
            place();
            return;
        }
        slide_->setStartValue(position_);
        slide_->setEndValue(double(index));
        slide_->start();
    }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease
            && type != QEvent::Wheel)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || !(widget == this || isAncestorOf(widget)) || pages_.size() < 2)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *press = static_cast<QMouseEvent *>(event);
            if (press->button() == Qt::LeftButton) {
                pressAt_ = press->globalPosition();
                dragging_ = false;
            }
            return false;
        }
        case QEvent::MouseMove: {
            auto *move = static_cast<QMouseEvent *>(event);
            if (!pressAt_ || !(move->buttons() & Qt::LeftButton))
                return false;
            const QPointF delta = move->globalPosition() - *pressAt_;
            if (!dragging_ && std::abs(delta.x()) > 24 && std::abs(delta.x()) > 2 * std::abs(delta.y()))
                dragging_ = true;
            if (dragging_) {
                slide_->stop();
                position_ = std::clamp(current_ - delta.x() / std::max(1, width()), 0.0, double(pages_.size() - 1));
                place();
                return true;
            }
            return false;
        }
        case QEvent::MouseButtonRelease: {
            const bool dragged = dragging_;
            dragging_ = false;
            pressAt_.reset();
            if (!dragged)
                return false;
            const double moved = position_ - current_;
            settle(moved > 0.25 ? current_ + 1 : moved < -0.25 ? current_ - 1 : current_);
            return true;
        }
        case QEvent::Wheel: {
            auto *wheel = static_cast<QWheelEvent *>(event);
            const QPoint delta = wheel->pixelDelta().isNull() ? wheel->angleDelta() : wheel->pixelDelta();
            if (std::abs(delta.x()) <= std::abs(delta.y()) || scrollsSideways(widget))
                return false;
            if (slide_->state() != QAbstractAnimation::Running && std::abs(delta.x()) >= 40)
                settle(delta.x() < 0 ? current_ + 1 : current_ - 1);
            return true;
        }
        default:
            return false;
        }
    }

private:
    // A sideways wheel over a strip that scrolls sideways (the covers) is
    // the strip's.
    bool scrollsSideways(QWidget *widget) const
    {
        for (QWidget *place = widget; place && place != this; place = place->parentWidget()) {
            if (auto *area = qobject_cast<QAbstractScrollArea *>(place);
                area && area->horizontalScrollBar()->maximum() > 0)
                return true;
        }
        return false;
    }
    void settle(int index)
    {
        const int before = current_;
        turnTo(index, true);
        if (current_ != before && onSwiped_)
            onSwiped_(current_);
        else if (current_ == before)
            turnTo(current_, true);
    }
    void place()
    {
        for (int index = 0; index < pages_.size(); ++index) {
            QWidget *page = pages_.at(index);
            const int left = int(std::round((index - position_) * width()));
            page->setGeometry(left, 0, width(), height());
            page->setVisible(left > -width() && left < width());
        }
    }

    std::function<void(int)> onSwiped_;
    QVariantAnimation *slide_;
    QList<QWidget *> pages_;
    int current_ = 0;
    double position_ = 0;
    std::optional<QPointF> pressAt_;
    bool dragging_ = false;
};

// One cell of the layout grid: the card's veil over its view, as wide as
// the card's shape makes it and as high as the view asks.
class ThemeShareResourcePage::CardCell : public QWidget
{
public:
    CardCell(HomeCardSlot *slot, QWidget *top, int width)
        : slot_(slot)
        , top_(top)
    {
        top_->setParent(this);
        setFixedWidth(width);
        // The view inside the veil asks for another height once its
        // figures are in; the grid hears it through the cell.
        slot_->installEventFilter(this);
    }
    HomeCardSlot *slot() const { return slot_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return slot_->heightForWidth(width); }
    QSize sizeHint() const override { return QSize(width(), slot_->heightForWidth(width())); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == slot_ && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QWidget::eventFilter(watched, event);
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        top_->setGeometry(rect());
    }

private:
    HomeCardSlot *slot_;
    QWidget *top_;
};

// The selection circle of covers and setting lines.
class ThemeShareResourcePage::Mark : public QWidget
{
public:
    Mark(std::function<bool()> chosen, int size, QWidget *parent = nullptr)
        : QWidget(parent)
        , chosen_(std::move(chosen))
        , size_(size)
    {
        setFixedSize(size + 4, size + 4);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool chosen = chosen_();
        AppIcons::paint(painter, QRectF(2, 2, size_, size_),
                        chosen ? AppIcon::checkCircle : AppIcon::radioButtonUnchecked,
                        chosen ? ZyContextExtensions::tintColor(this) : ZyContextExtensions::color54(this), size_);
    }

private:
    std::function<bool()> chosen_;
    int size_;
};

namespace {

// A tappable part of the settings tab: a click or Space toggles it, and a
// ring shows the keyboard focus.
class ThemeTogglePlace : public TintFocusFrame
{
public:
    ThemeTogglePlace(std::function<void()> onPress, QWidget *parent = nullptr)
        : TintFocusFrame(1.5, parent)
        , onPress_(std::move(onPress))
    {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }

    // Run when the keyboard arrives (the covers strip scrolls to it).
    std::function<void()> onFocus;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            onPress_();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            onPress_();
            return;
        }
        QWidget::keyPressEvent(event);
    }
    void focusInEvent(QFocusEvent *event) override
    {
        TintFocusFrame::focusInEvent(event);
        if (onFocus)
            onFocus();
    }

private:
    std::function<void()> onPress_;
};

// A setting's title, struck through with a 2-pixel line while left out.
class ThemeLineTitle : public QLabel
{
public:
    using QLabel::QLabel;
    void setStruck(bool struck)
    {
        struck_ = struck;
        update();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QLabel::paintEvent(event);
        if (!struck_)
            return;
        QPainter painter(this);
        painter.setPen(QPen(palette().color(QPalette::WindowText), 2));
        const double textWidth = std::min<double>(width(), QFontMetricsF(font()).horizontalAdvance(text()));
        painter.drawLine(QPointF(0, height() / 2.0), QPointF(textWidth, height() / 2.0));
    }

private:
    bool struck_ = false;
};

// A part of a left-out line at 30 %; a taken line's parts draw plainly.
void dimLeftOut(QWidget *part, bool taken)
{
    if (taken) {
        part->setGraphicsEffect(nullptr);
        return;
    }
    if (!qobject_cast<QGraphicsOpacityEffect *>(part->graphicsEffect())) {
        auto *fade = new QGraphicsOpacityEffect(part);
        fade->setOpacity(0.3);
        part->setGraphicsEffect(fade);
    }
}

// A card-coloured box with rounded corners for the sections of the settings.
class ThemeSettingsCard : public QWidget
{
public:
    explicit ThemeSettingsCard(QWidget *parent = nullptr)
        : QWidget(parent)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()), 10, 10);
        painter.fillPath(card, ZyContextExtensions::secondaryBackgroundColor(this));
    }
};

// A colour swatch of a setting.
class ThemeColorSwatch : public QWidget
{
public:
    ThemeColorSwatch(QColor color, QWidget *parent = nullptr)
        : QWidget(parent)
        , color_(std::move(color))
    {
        setFixedSize(60, 30);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), 4, 4);
        painter.fillPath(box, color_);
    }

private:
    QColor color_;
};

} // namespace

ThemeShareResourcePage::ThemeShareResourcePage(ThemeShareBean theme, QWidget *parent)
    : QWidget(parent)
    , controller_(
          std::make_unique<ThemeShareApplyController>(DataCenter::instance().currentBookId().get(), std::move(theme)))
{
    confirm = [](QString title, QString message) { return showAlertDialog(std::move(title), std::move(message)); };
    bookChooser = [](QWidget *context, BillBookBean current) {
        return BookChooseSheet::show(context, ChooseType::allAll, std::move(current));
    };
    actionSheet = [](QWidget *context, QString title, QVariantList items) {
        return showActionSheetDialog(context, std::move(title), std::move(items));
    };
    cardTypeSheet = [](QWidget *context, qint64 bid, bool isShare, CardShape shape, HomeCardBean::Params params) {
        return HomeCardTypeSheet::show(context, bid, isShare, shape, std::move(params));
    };

    setFocusPolicy(Qt::StrongFocus);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTitleBar());
    pager_ = new TabPager(
        [this](int index) {
            tab_ = index;
            segments_->setValue(index);
        },
        this);
    tabs_.append(buildLayoutTab());
    if (controller_->theme.hasBillTypes)
        tabs_.append(new ThemeShareApplyBillTypePage(controller_.get()));
    tabs_.append(buildSettingsTab());
    for (QWidget *tab : std::as_const(tabs_))
        pager_->addPage(tab);
    column->addWidget(pager_, 1);

    connect(&controller_->layoutCards, &ObservableBase::changed, this, [this] { rebuildGrid(); });
    connect(&controller_->bookId, &ObservableBase::changed, this, [this] {
        rebuildGrid();
        refreshLayoutBar();
        refreshTargetBook();
    });
    connect(&controller_->layoutDone, &ObservableBase::changed, this, [this] { refreshLayoutBar(); });
    connect(&controller_->selectedSettingKeys, &ObservableBase::changed, this, [this] { refreshSettings(); });
    connect(&controller_->keepOtherSettings, &ObservableBase::changed, this, [this] { refreshSettings(); });
    connect(&controller_->settingsDone, &ObservableBase::changed, this, [this] { refreshSettingsBar(); });
    rebuildGrid();
    refreshLayoutBar();
    refreshSettings();
}

ThemeShareResourcePage::~ThemeShareResourcePage()
{
    // The tabs read the controller while they go.
    delete pager_;
}

QCoro::Task<> ThemeShareResourcePage::show(QWidget *context, ThemeShareBean theme)
{
    auto *page = new ThemeShareResourcePage(std::move(theme));
    ZyDialogOptions options;
    options.showHeader = false;
    co_await showZyDialog(context, page, options);
}

QStringList ThemeShareResourcePage::tabLabels() const
{
    QStringList labels {translate(QStringLiteral("首页布局"))};
    if (controller_->theme.hasBillTypes)
        labels.append(translate(QStringLiteral("分类")));
    labels.append(translate(QStringLiteral("APP设置")));
    return labels;
}

int ThemeShareResourcePage::settingsTabIndex() const
{
    return int(tabs_.size()) - 1;
}

QWidget *ThemeShareResourcePage::tabPage(int index) const
{
    return tabs_.value(index);
}

void ThemeShareResourcePage::setCurrentTab(int index)
{
    index = std::clamp(index, 0, int(tabs_.size()) - 1);
    tab_ = index;
    segments_->setValue(index);
    pager_->turnTo(index, true);
}

QWidget *ThemeShareResourcePage::buildTitleBar()
{
    auto *bar = new QWidget(this);
    bar->setFixedHeight(56);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 0, 4, 0);
    auto *back = new ZyBackButton([this] { closeZyDialog(this); }, std::nullopt, bar);
    back->setAccessibleName(translate(QStringLiteral("返回")));
    row->addWidget(back);
    row->addStretch(1);
    QList<std::pair<int, std::optional<QString>>> items;
    const QStringList labels = tabLabels();
    for (int index = 0; index < labels.size(); ++index)
        items.append({index, labels.at(index)});
    ZySlidingControlOptions options;
    options.fixedWidth = kSegmentWidth;
    segments_ = ZySlidingControl::create<int>(
        tab_, [this](const int &index) { setCurrentTab(index); }, items, options, bar);
    row->addWidget(segments_);
    row->addStretch(1);
    // Balances the back button so that the segments stand in the middle.
    auto *balance = new QWidget(bar);
    balance->setFixedSize(back->sizeHint());
    row->addWidget(balance);
    return bar;
}

// ---- The layout tab ----

QWidget *ThemeShareResourcePage::buildLayoutTab()
{
    auto *tab = new QWidget;
    QVBoxLayout *column = themeTabColumn(tab);
    layoutScroll_ = themeListScroll(tab);
    auto *content = new QWidget;
    layoutColumn_ = new QVBoxLayout(content);
    layoutColumn_->setContentsMargins(0, 0, 0, 0);
    layoutColumn_->setSpacing(0);
    layoutColumn_->addWidget(
        new TipView(translate(QStringLiteral("以下使用自己的数据展示分享的布局，可点击组件进行设置或者替换组件"))));
    layoutColumn_->addStretch(1);
    layoutScroll_->setWidget(content);
    column->addWidget(layoutScroll_, 1);

    auto *left = new QWidget(tab);
    auto *leftRow = new QHBoxLayout(left);
    leftRow->setContentsMargins(0, 0, 0, 0);
    leftRow->setSpacing(8);
    layoutBookSlot_ = new QWidget(left);
    auto *bookRow = new QHBoxLayout(layoutBookSlot_);
    bookRow->setContentsMargins(0, 0, 0, 0);
    leftRow->addWidget(layoutBookSlot_);
    ZyBottomActionsOptions options;
    options.left = left;
    layoutActions_ = new ZyBottomActions(
        translate(QStringLiteral("应用布局")),
        [this] {
            QCoro::Task<> applying = applyLayoutTap();
            Q_UNUSED(applying);
        },
        options, tab);
    column->addWidget(layoutActions_);
    return tab;
}

double ThemeShareResourcePage::gridWidth() const
{
    // The grid's margins and room for the scroll bar, so that a scroll bar
    // coming or going never makes the cards wider than their row.
    return std::max(200.0, double(width()) - 16 - kScrollBarRoom);
}

void ThemeShareResourcePage::rebuildGrid()
{
    if (layoutBody_) {
        layoutColumn_->removeWidget(layoutBody_);
        layoutBody_->hide();
        layoutBody_->deleteLater();
    }
    layoutBody_ = nullptr;
    layoutEmpty_ = nullptr;
    layoutGrid_ = nullptr;
    layoutCells_.clear();
    builtWidth_ = int(gridWidth());

    const QList<HomeCardBean> &cards = controller_->layoutCards.get();
    if (cards.isEmpty()) {
        auto *card = new ThemeSettingsCard;
        auto *cardColumn = new QVBoxLayout(card);
        cardColumn->setContentsMargins(8, 8, 8, 8);
        auto *empty = new EmptyView(EmptyViewOptions {}, card);
        const QWidget *shown = window();
        empty->setFixedHeight(std::max(200, shown && shown != this ? shown->width() : width()));
        cardColumn->addWidget(empty);
        auto *holder = new QWidget;
        auto *holderColumn = new QVBoxLayout(holder);
        holderColumn->setContentsMargins(8, 8, 8, 8);
        holderColumn->addWidget(card, 0, Qt::AlignTop);
        layoutEmpty_ = empty;
        layoutBody_ = holder;
    } else {
        auto *grid = new QWidget;
        layoutGrid_ = new StaggeredGridLayout(HomeGrid::kColumns, grid);
        layoutGrid_->setContentsMargins(8, 8, 8, 8);
        layoutGrid_->setCrossAxisSpacing(HomeGrid::kGap);
        layoutGrid_->setMainAxisSpacing(HomeGrid::kGap);
        const double width = gridWidth();
        const qint64 bid = controller_->bookId.get();
        QPointer<ThemeShareResourcePage> self(this);
        for (int index = 0; index < cards.size(); ++index) {
            const HomeCardBean &card = cards.at(index);
            const int cellWidth = int(std::floor(cardWidthOf(card.shape, width)));
            auto *slot = new HomeCardSlot(card, bid, cellWidth, nullptr, true);
            auto *overlay = new LayoutCardOverlay(
                std::make_shared<const HomeCardBean>(card), slot,
                [self, index] {
                    if (self) {
                        QCoro::Task<> exchange = self->onCardExchange(index);
                        Q_UNUSED(exchange);
                    }
                },
                [self, index] {
                    if (self) {
                        QCoro::Task<> config = self->onCardConfig(index);
                        Q_UNUSED(config);
                    }
                });
            auto *cell = new CardCell(slot, overlay, cellWidth);
            cell->setObjectName(QStringLiteral("themeLayoutCard%1").arg(card.key));
            layoutGrid_->addWidget(cell, HomeGrid::columnsOf(card.shape));
            layoutCells_.append(cell);
        }
        layoutBody_ = grid;
    }
    layoutColumn_->insertWidget(1, layoutBody_);
    // Shown now rather than on the layout's next pass: a grab right after a
    // rebuild shows the cards.
    layoutBody_->show();
}

QWidget *ThemeShareResourcePage::buildHomeButton()
{
    return ThemeShareBarParts::iconButton(
        AppIcon::home, translate(QStringLiteral("回首页")), [this] { backHome(); }, this);
}

QWidget *ThemeShareResourcePage::layoutHomeButton() const
{
    return layoutHome_.data();
}

void ThemeShareResourcePage::refreshLayoutBar()
{
    QLayout *slot = layoutBookSlot_->layout();
    while (QLayoutItem *item = slot->takeAt(0)) {
        if (QWidget *widget = item->widget(); widget && widget != layoutHome_)
            delete widget;
        delete item;
    }
    layoutBook_ = nullptr;
    if (controller_->layoutDone.get()) {
        const bool fresh = !layoutHome_;
        if (fresh)
            layoutHome_ = buildHomeButton();
        slot->addWidget(layoutHome_);
        if (fresh)
            ThemeShareBarParts::fadeIn(layoutHome_, kHomeFadeMs);
    } else if (layoutHome_) {
        delete layoutHome_.data();
    }
    auto *book = new ZyCupertinoButton(new BookButton(controller_->book()), [this] {
        QCoro::Task<> choosing = chooseLayoutBook();
        Q_UNUSED(choosing);
    });
    book->setFocusPolicy(Qt::StrongFocus);
    book->setAccessibleName(controller_->book().name);
    slot->addWidget(book);
    layoutBook_ = book;
}

QCoro::Task<std::optional<BillBookBean>> ThemeShareResourcePage::pickBook()
{
    QPointer<ThemeShareResourcePage> self(this);
    const std::optional<BillBookBean> chosen = co_await bookChooser(this, controller_->book());
    if (!self || !chosen)
        co_return std::nullopt;
    const qint64 id = chosen->bid.value_or(0);
    if (id == controller_->bookId.get())
        co_return std::nullopt;
    controller_->bookId.set(id);
    co_return chosen;
}

QCoro::Task<> ThemeShareResourcePage::chooseLayoutBook()
{
    QPointer<ThemeShareResourcePage> self(this);
    const std::optional<BillBookBean> chosen = co_await pickBook();
    if (self && chosen)
        controller_->layoutDone.set(false);
}

QCoro::Task<> ThemeShareResourcePage::applyLayoutTap()
{
    QPointer<ThemeShareResourcePage> self(this);
    const std::optional<bool> answer = co_await confirm(
        translate(QStringLiteral("提示")),
        translateArgs(QStringLiteral("确定应用该首页布局到账本「%s」吗？"), {controller_->book().name}));
    if (!self || !answer.value_or(false))
        co_return;
    const bool done = co_await controller_->applyLayout(true);
    if (self)
        controller_->layoutDone.set(done);
}

namespace {

std::optional<HomeCardBean> themeCardAt(const ThemeShareApplyController &controller, int index)
{
    const QList<HomeCardBean> &cards = controller.layoutCards.get();
    if (index < 0 || index >= cards.size())
        return std::nullopt;
    return cards.at(index);
}

// Changes the card at `index` when it is still the card an edit began on:
// the grid may have been rebuilt meanwhile.
void changeThemeCard(ThemeShareApplyController &controller, int index, quint64 key,
                     const std::function<void(HomeCardBean &)> &change)
{
    QList<HomeCardBean> next = controller.layoutCards.get();
    if (index < 0 || index >= next.size() || next.at(index).key != key)
        return;
    change(next[index]);
    controller.layoutCards.replace(next);
}

} // namespace

QCoro::Task<> ThemeShareResourcePage::onCardExchange(int index)
{
    QPointer<ThemeShareResourcePage> self(this);
    const std::optional<HomeCardBean> card = themeCardAt(*controller_, index);
    if (!card)
        co_return;
    const std::optional<HomeCardBean> chosen
        = co_await cardTypeSheet(this, controller_->bookId.get(), controller_->book().isShare(), card->shape,
                                 card->params.value_or(HomeCardBean::Params()));
    if (!self || !chosen)
        co_return;
    // The shape stays: the card keeps its place in the grid.
    changeThemeCard(*controller_, index, card->key, [&](HomeCardBean &kept) {
        kept.type = chosen->type;
        kept.params = chosen->params;
    });
}

QCoro::Task<> ThemeShareResourcePage::onCardConfig(int index)
{
    QPointer<ThemeShareResourcePage> self(this);
    const std::optional<HomeCardBean> card = themeCardAt(*controller_, index);
    if (!card)
        co_return;
    const std::optional<std::optional<HomeCardBean::Params>> params
        = co_await HomeCardConfig::configureCard(this, *card, controller_->bookId.get());
    if (!self || !params)
        co_return;
    changeThemeCard(*controller_, index, card->key, [&](HomeCardBean &kept) { kept.params = *params; });
}

void ThemeShareResourcePage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The cards are built at the width they are shown at.
    if (int(gridWidth()) != builtWidth_)
        rebuildGrid();
}

void ThemeShareResourcePage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        closeZyDialog(this);
        return;
    }
    QWidget::keyPressEvent(event);
}

void ThemeShareResourcePage::backHome()
{
    // Every dialog of the window closes, this page's own with them.
    if (ZyDialogHost *host = ZyDialogHost::of(this, false)) {
        const QList<ZyDialogRoute *> routes = host->routes();
        for (auto route = routes.crbegin(); route != routes.crend(); ++route)
            (*route)->close(std::nullopt);
    }
    ThemeShareApplyDialog::leaveToHome();
}

// ---- The settings tab ----

QStringList ThemeShareResourcePage::coverKeysOf(const Json &settings)
{
    QStringList keys;
    for (const QString &key : coverOrder()) {
        const auto found = settings.find(key.toStdString());
        if (found != settings.end() && found->is_string())
            keys.append(key);
    }
    return keys;
}

QStringList ThemeShareResourcePage::lineKeysOf(const Json &settings)
{
    QStringList keys;
    if (!settings.is_object())
        return keys;
    for (auto it = settings.begin(); it != settings.end(); ++it) {
        const QString key = QString::fromStdString(it.key());
        if (!isCoverKey(key))
            keys.append(key);
    }
    return keys;
}

ThemeShareResourcePage::LineValue ThemeShareResourcePage::lineValueOf(const QString &key, const Json &settings)
{
    const std::string name = key.toStdString();
    const auto found = settings.is_object() ? settings.find(name) : settings.end();
    const Json *value = settings.is_object() && found != settings.end() ? &*found : nullptr;
    const Json shown = value ? *value : Json();
    const auto text = [](QString words) { return LineValue {LineValue::Kind::text, false, std::move(words), {}}; };
    const auto toggle = [&](bool whenNull) {
        return LineValue {LineValue::Kind::toggle, shown.is_boolean() ? shown.get<bool>() : whenNull, {}, {}};
    };
    static const QStringList onWhenNull
        = {QStringLiteral("app.floatAdd"), QStringLiteral("app.numFont"),          QStringLiteral("bill.calc"),
           QStringLiteral("bill.vibrate"), QStringLiteral("bill.thousandth"),      QStringLiteral("bill.twoDeciaml"),
           QStringLiteral("bill.lunar"),   QStringLiteral("bill.showFullTypename")};
    static const QStringList offWhenNull
        = {QStringLiteral("app.appBarColor"),    QStringLiteral("app.bottomBarColor"),
           QStringLiteral("bill.newline"),       QStringLiteral("bill.recentUse"),
           QStringLiteral("bill.menuMultiLine"), QStringLiteral("app.incomeColorInDark")};
    if (onWhenNull.contains(key))
        return toggle(true);
    if (offWhenNull.contains(key))
        return toggle(false);

    if (key == QLatin1String("app.pages")) {
        // Read as the profile reads it: entries naming no page, and "none",
        // drop out.
        AppSetting setting;
        setting.pages.clear();
        QStringList names;
        if (shown.is_array()) {
            setting.megreWithThemeShare(Json {{"app.pages", shown}}, false);
            for (const AppPage page : std::as_const(setting.pages))
                names.append(translate(appPageName(page)));
        }
        return text(names.join(QLatin1Char(',')));
    }
    if (key == QLatin1String("app.appBarBrightness"))
        return text(translate(shown == Json("Brightness.light") ? QStringLiteral("白色") : QStringLiteral("黑色")));
    if (key == QLatin1String("app.tintColor") || key == QLatin1String("app.incomeColor")
        || key == QLatin1String("app.payoutColor")) {
        const QRgb argb = shown.is_number_integer() ? QRgb(shown.get<qint64>() & 0xFFFFFFFF) : 0;
        return LineValue {LineValue::Kind::swatch, false, {}, QColor::fromRgba(argb)};
    }
    if (key == QLatin1String("app.fontScale"))
        return text(translateArgs(QStringLiteral("%s倍"), {textOf(shown)}));
    if (key == QLatin1String("app.themeMode")) {
        ThemeMode mode = ThemeMode::system;
        if (shown == Json("light"))
            mode = ThemeMode::light;
        else if (shown == Json("dark"))
            mode = ThemeMode::dark;
        return text(translate(themeModeName(mode)));
    }
    if (key == QLatin1String("app.audio"))
        return text(SoundManager::instance().soundName(textOf(shown)));
    if (key == QLatin1String("app.palette")) {
        const QList<ColorPalette> &palettes = ColorPalette::gPalettes();
        return text(translate(palettes.at(wrappedIndex(value, int(palettes.size()))).name));
    }
    if (key == QLatin1String("bill.dialpad"))
        return text(shown == Json(1) ? QStringLiteral("123456789") : QStringLiteral("789456123"));
    if (key == QLatin1String("bill.amountGroupStyle")) {
        const auto thousandth = settings.find("bill.thousandth");
        const bool legacy = thousandth == settings.end() || !thousandth->is_boolean() || thousandth->get<bool>();
        return text(translate(amountGroupStyleTitle(amountGroupStyleFromJson(shown, legacy))));
    }
    if (key == QLatin1String("bill.calendarStartDay")) {
        static const QStringList days = {QString(),
                                         QStringLiteral("一"),
                                         QStringLiteral("二"),
                                         QStringLiteral("三"),
                                         QStringLiteral("四"),
                                         QStringLiteral("五"),
                                         QStringLiteral("六"),
                                         QStringLiteral("日")};
        const QString day = days.at(wrappedIndex(value, int(days.size())));
        return text(day.isEmpty() ? QString() : translate(day));
    }
    if (key == QLatin1String("bill.showHotmap")) {
        static const QStringList kinds
            = {QStringLiteral("收支"), QStringLiteral("收入"), QStringLiteral("支出"), QStringLiteral("结余")};
        return text(translate(kinds.at(wrappedIndex(value, int(kinds.size())))));
    }
    if (key == QLatin1String("bill.billStyle")) {
        const QStringList &titles = BillSetting::billStyleTitles();
        return text(translate(titles.at(wrappedIndex(value, int(titles.size())))));
    }
    if (key == QLatin1String("bill.typeChooseStyle")) {
        // Wrapped like the other indexed values: a server value out of
        // range names no title.
        const QStringList &titles = BillSetting::typeChooseStyleTitles();
        return text(translate(titles.at(wrappedIndex(value, int(titles.size())))));
    }
    if (key == QLatin1String("bill.iconSize"))
        return text(textOf(shown));
    if (key == QLatin1String("bill.calendarFormat")) {
        int format = 0;
        if (shown == Json("CalendarFormat.twoWeeks"))
            format = 1;
        else if (shown == Json("CalendarFormat.week"))
            format = 2;
        return text(CalendarFormatExt::title(format));
    }
    if (key == QLatin1String("iconStyle"))
        return text(translate(iconStyleTitle(iconStyleFromStoredName(shown))));
    if (key == QLatin1String("iconDecoration"))
        return text(
            translate(ProfileBean::iconDecorationName(shown.is_number_integer() ? int(shown.get<qint64>()) : 0)));
    return LineValue {};
}

QWidget *ThemeShareResourcePage::buildSettingsTab()
{
    auto *tab = new QWidget;
    QVBoxLayout *column = themeTabColumn(tab);
    QScrollArea *scroll = themeListScroll(tab);
    auto *content = new QWidget;
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(8, 8, 8, 20);
    list->setSpacing(10);

    const Json &settings = settingsOf(controller_->theme);
    const QStringList covers = coverKeysOf(settings);
    // The covers card shows for any cover entry, even one whose value is
    // not a picture (that one simply has no preview).
    bool anyCover = false;
    for (const QString &key : coverOrder())
        anyCover = anyCover || settings.contains(key.toStdString());
    if (anyCover)
        list->addWidget(buildCovers(covers));

    const QStringList lines = lineKeysOf(settings);
    if (lines.isEmpty()) {
        auto *card = new ThemeSettingsCard;
        auto *cardColumn = new QVBoxLayout(card);
        EmptyViewOptions options;
        options.title = translate(QStringLiteral("资源中没有包含App设置项"));
        auto *empty = new EmptyView(options, card);
        empty->setFixedHeight(kEmptySettingsHeight);
        cardColumn->addWidget(empty);
        settingsEmpty_ = empty;
        list->addWidget(card);
    } else {
        auto *card = new ThemeSettingsCard;
        auto *cardColumn = new QVBoxLayout(card);
        cardColumn->setContentsMargins(0, 4, 0, 4);
        cardColumn->setSpacing(0);
        for (const QString &key : lines) {
            const LineValue value = lineValueOf(key, settings);
            if (value.kind == LineValue::Kind::none)
                continue;
            QWidget *row = buildLine(key, settingsTitle(key), buildLineValue(value));
            cardColumn->addWidget(row);
            auto *rule = new QWidget;
            auto *ruleRow = new QHBoxLayout(rule);
            ruleRow->setContentsMargins(15, 0, 0, 0);
            ruleRow->addWidget(new DividerLine);
            cardColumn->addWidget(rule);
            lineRows_.append(row);
        }
        list->addWidget(card);
    }

    MyListTileOptions other;
    other.title = translate(QStringLiteral("其他设置"));
    other.subtitle = translate(QStringLiteral("除上面列出的其他设置项"));
    other.showArrow = true;
    otherValue_ = new QLabel;
    otherValue_->setFont(styledFont(this, 13));
    other.trailing = otherValue_;
    other.onTap = [this] {
        QCoro::Task<> choosing = chooseOtherSettings();
        Q_UNUSED(choosing);
    };
    otherRow_ = new MyListTile(other);
    list->addWidget(otherRow_);
    list->addStretch(1);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);

    settingsBarSlot_ = new QWidget(tab);
    auto *barColumn = new QVBoxLayout(settingsBarSlot_);
    barColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(settingsBarSlot_);
    return tab;
}

QWidget *ThemeShareResourcePage::buildCovers(const QStringList &keys)
{
    static const QHash<QString, QString> labels = {
        {QStringLiteral("bookCover"), QStringLiteral("账本")},
        {QStringLiteral("userCover"), QStringLiteral("用户中心")},
        {QStringLiteral("cashCover"), QStringLiteral("资产账户")},
        {QStringLiteral("savingCover"), QStringLiteral("存钱计划")},
    };
    const Json &settings = settingsOf(controller_->theme);
    auto *card = new ThemeSettingsCard;
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 10, 0, 0);
    column->setSpacing(0);
    auto *strip = new QScrollArea(card);
    strip->setFrameShape(QFrame::NoFrame);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setWidgetResizable(true);
    strip->setStyleSheet(QStringLiteral("background: transparent"));
    auto *stripContent = new QWidget;
    auto *row = new QHBoxLayout(stripContent);
    row->setContentsMargins(10, 0, 10, 8);
    row->setSpacing(12);
    for (const QString &key : keys) {
        const QString value = QString::fromStdString(settings.at(key.toStdString()).get<std::string>());
        auto *tile = new ThemeTogglePlace([this, key] { toggleSettingKey(key); });
        tile->onFocus = [strip, tile] { strip->ensureWidgetVisible(tile); };
        tile->setAccessibleName(translate(labels.value(key)));
        auto *tileColumn = new QVBoxLayout(tile);
        tileColumn->setContentsMargins(2, 2, 2, 2);
        tileColumn->setSpacing(4);
        QWidget *preview = buildCoverPreview(key, value);
        preview->setAttribute(Qt::WA_TransparentForMouseEvents);
        tileColumn->addWidget(preview, 0, Qt::AlignHCenter);
        auto *mark = new QWidget;
        auto *markRow = new QHBoxLayout(mark);
        markRow->setContentsMargins(0, 0, 0, 0);
        markRow->setSpacing(4);
        markRow->addStretch(1);
        markRow->addWidget(new Mark([this, key] { return controller_->selectedSettingKeys.get().contains(key); }, 14));
        auto *label = new QLabel(translate(labels.value(key)));
        label->setObjectName(QStringLiteral("coverLabel"));
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        markRow->addWidget(label);
        markRow->addStretch(1);
        mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        tileColumn->addWidget(mark);
        row->addWidget(tile);
        coverTiles_.append(tile);
        coverPreviews_.append(preview);
    }
    row->addStretch(1);
    strip->setWidget(stripContent);
    strip->setFixedHeight(kCoverStripHeight + 2 + 4 + 22 + 2 + 8 + 6);
    column->addWidget(strip);

    targetDivider_ = new DividerLine(Qt::Horizontal, card);
    column->addWidget(targetDivider_);
    auto *target = new ThemeTogglePlace([this] {
        QCoro::Task<> choosing = chooseSettingsBook();
        Q_UNUSED(choosing);
    });
    target->setAccessibleName(translate(QStringLiteral("目标账本")));
    target->setFixedHeight(50);
    auto *targetRow = new QHBoxLayout(target);
    targetRow->setContentsMargins(15, 0, 10, 0);
    auto *title = new QLabel(translate(QStringLiteral("目标账本")));
    title->setFont(styledFont(this, 14));
    targetRow->addWidget(title);
    targetRow->addStretch(1);
    targetBadgeSlot_ = new QWidget;
    auto *badgeRow = new QHBoxLayout(targetBadgeSlot_);
    badgeRow->setContentsMargins(0, 0, 0, 0);
    targetRow->addWidget(targetBadgeSlot_);
    auto *arrow = new QLabel;
    arrow->setPixmap(
        AppIcons::pixmap(AppIcon::arrowForwardIos, 12, ZyContextExtensions::color54(this), devicePixelRatioF()));
    targetRow->addWidget(arrow);
    for (QWidget *part : target->findChildren<QWidget *>())
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(target);
    targetRow_ = target;
    refreshTargetBook();
    return card;
}

QWidget *ThemeShareResourcePage::buildCoverPreview(const QString &key, const QString &value)
{
    const int height = kCoverStripHeight;
    if (key == QLatin1String("bookCover")) {
        BillBookBean placeholder;
        placeholder.customIcon = value;
        BookCoverOptions options;
        options.book = placeholder;
        options.radius = 6;
        options.height = height;
        options.width = height * 0.8;
        auto *cover = new BookCover(options);
        cover->setFixedSize(int(height * 0.8), height);
        return cover;
    }
    const QWidget *shown = window();
    const double windowWidth = shown && shown != this ? shown->width() : std::max(width(), 400);
    DemoBase *demo = nullptr;
    if (key == QLatin1String("userCover")) {
        // At the user centre's own proportions: 180 high at full width.
        demo = new UserCenterDemo(value, height / 180.0);
    } else {
        // The accounts head and the saving card at the width they have on
        // a full-width page, three times as wide as high.
        const double scale = height * 3 / std::max(1.0, windowWidth - 16);
        if (key == QLatin1String("cashCover")) {
            demo = new CashDemo(value, cashDemoColorOf(settingsOf(controller_->theme)), false, scale);
        } else {
            demo = new SavingDemo(value, scale);
        }
    }
    const int demoWidth = int(std::round(height * demo->aspectRatio()));
    demo->setFixedSize(demoWidth, height);
    QPainterPath corners;
    corners.addRoundedRect(QRectF(0, 0, demoWidth, height), 6, 6);
    demo->setMask(QRegion(corners.toFillPolygon().toPolygon()));
    return demo;
}

QWidget *ThemeShareResourcePage::buildLine(const QString &key, const QString &title, QWidget *value)
{
    auto *row = new ThemeTogglePlace([this, key] { toggleSettingKey(key); });
    row->setAccessibleName(title);
    row->setProperty("settingKey", key);
    row->setMinimumHeight(48);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(12, 6, 12, 6);
    line->setSpacing(8);
    line->addWidget(new Mark([this, key] { return controller_->selectedSettingKeys.get().contains(key); }, 16));
    auto *label = new ThemeLineTitle(title);
    label->setObjectName(QStringLiteral("lineTitle"));
    label->setFont(styledFont(this, 14));
    line->addWidget(label, 1);
    if (value) {
        value->setObjectName(QStringLiteral("lineValue"));
        line->addWidget(value, 0, Qt::AlignRight | Qt::AlignVCenter);
    }
    for (QWidget *part : row->findChildren<QWidget *>())
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    return row;
}

QWidget *ThemeShareResourcePage::buildLineValue(const LineValue &value)
{
    switch (value.kind) {
    case LineValue::Kind::toggle: {
        auto *toggle = new ZyCupertinoSwitch(ZyContextExtensions::tintColor(this), {},
                                             ZyContextExtensions::switchTrackColor(this), value.on);
        toggle->setFocusPolicy(Qt::NoFocus);
        // Read-only, at 0.8 of its size.
        const QSize full = toggle->sizeHint();
        toggle->setFixedSize(int(full.width() * 0.8), int(full.height() * 0.8));
        return toggle;
    }
    case LineValue::Kind::swatch:
        return new ThemeColorSwatch(value.color);
    case LineValue::Kind::text: {
        auto *label = new QLabel(value.text);
        label->setFont(styledFont(this, 13));
        return label;
    }
    case LineValue::Kind::none:
        break;
    }
    return nullptr;
}

void ThemeShareResourcePage::toggleSettingKey(const QString &key)
{
    QSet<QString> chosen = controller_->selectedSettingKeys.get();
    const bool taking = !chosen.contains(key);
    const auto apply = [&](const QString &one) {
        if (taking)
            chosen.insert(one);
        else
            chosen.remove(one);
    };
    apply(key);
    // The accounts' text colour belongs to their cover.
    if (key == QLatin1String("cashCover"))
        apply(QStringLiteral("cashColor"));
    controller_->selectedSettingKeys.set(chosen);
}

QWidget *ThemeShareResourcePage::targetBookRow() const
{
    if (!targetRow_ || !controller_->selectedSettingKeys.get().contains(QStringLiteral("bookCover")))
        return nullptr;
    return targetRow_;
}

void ThemeShareResourcePage::refreshTargetBook()
{
    if (!targetBadgeSlot_)
        return;
    QLayout *slot = targetBadgeSlot_->layout();
    PageKit::clearLayout(slot);
    auto *badge = new BookForTile(controller_->book());
    badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    slot->addWidget(badge);
}

QString ThemeShareResourcePage::otherSettingsText() const
{
    return translate(controller_->keepOtherSettings.get() ? QStringLiteral("保持当前") : QStringLiteral("重置为默认"));
}

void ThemeShareResourcePage::refreshSettings()
{
    const QSet<QString> &chosen = controller_->selectedSettingKeys.get();
    const bool book = chosen.contains(QStringLiteral("bookCover"));
    if (targetRow_) {
        targetRow_->setVisible(book);
        targetDivider_->setVisible(book);
    }
    const QColor tint = ZyContextExtensions::tintColor(this);
    const QColor dim = ZyContextExtensions::color54(this);
    for (QWidget *tile : std::as_const(coverTiles_)) {
        auto *label = tile->findChild<QLabel *>(QStringLiteral("coverLabel"));
        const QString key = coverKeysOf(settingsOf(controller_->theme)).value(int(coverTiles_.indexOf(tile)));
        const bool on = chosen.contains(key);
        QFont font = styledFont(this, 12, on ? QFont::Bold : QFont::Normal);
        font.setStrikeOut(!on);
        label->setFont(font);
        QPalette colors = label->palette();
        colors.setColor(QPalette::WindowText, on ? tint : dim);
        label->setPalette(colors);
        tile->update();
        for (QWidget *part : tile->findChildren<QWidget *>())
            part->update();
    }
    for (QWidget *row : std::as_const(lineRows_)) {
        const bool on = chosen.contains(row->property("settingKey").toString());
        auto *title = static_cast<ThemeLineTitle *>(row->findChild<QLabel *>(QStringLiteral("lineTitle")));
        title->setStruck(!on);
        dimLeftOut(title, on);
        if (auto *value = row->findChild<QWidget *>(QStringLiteral("lineValue")))
            dimLeftOut(value, on);
        for (QWidget *part : row->findChildren<QWidget *>())
            part->update();
    }
    if (otherValue_)
        otherValue_->setText(otherSettingsText());
    refreshSettingsBar();
}

QString ThemeShareResourcePage::settingsActionText() const
{
    const qsizetype count = controller_->selectedSettingKeys.get().size();
    if (count == 0)
        return translate(QStringLiteral("重置为默认设置"));
    return translateArgs(QStringLiteral("应用设置（%s）"), {QString::number(count)});
}

ZyBottomActions *ThemeShareResourcePage::settingsActions() const
{
    return settingsActions_;
}

QWidget *ThemeShareResourcePage::settingsHomeButton() const
{
    return settingsHome_.data();
}

void ThemeShareResourcePage::refreshSettingsBar()
{
    if (!settingsBarSlot_)
        return;
    const bool nothing = controller_->selectedSettingKeys.get().isEmpty() && controller_->keepOtherSettings.get();
    const bool done = controller_->settingsDone.get();
    const bool hadHome = bool(settingsHome_);
    if (settingsActions_) {
        settingsBarSlot_->layout()->removeWidget(settingsActions_);
        delete settingsActions_;
        settingsActions_ = nullptr;
    }
    if (nothing)
        return;
    ZyBottomActionsOptions options;
    if (done) {
        options.left = buildHomeButton();
        settingsHome_ = options.left;
    }
    settingsActions_ = new ZyBottomActions(
        settingsActionText(),
        [this] {
            QCoro::Task<> applying = applySettingsTap();
            Q_UNUSED(applying);
        },
        options);
    settingsBarSlot_->layout()->addWidget(settingsActions_);
    if (done && !hadHome)
        ThemeShareBarParts::fadeIn(settingsHome_, kHomeFadeMs);
}

QCoro::Task<> ThemeShareResourcePage::chooseOtherSettings()
{
    QPointer<ThemeShareResourcePage> self(this);
    const QVariantList items = {
        QVariantMap {{QStringLiteral("title"), translate(QStringLiteral("保持当前设置"))},
                     {QStringLiteral("value"), 2}},
        QVariantMap {{QStringLiteral("title"), translate(QStringLiteral("重置为默认设置"))},
                     {QStringLiteral("value"), 1}},
    };
    const std::optional<QVariant> chosen = co_await actionSheet(this, translate(QStringLiteral("其他设置")), items);
    if (!self || !chosen)
        co_return;
    if (chosen->toInt() == 1)
        controller_->keepOtherSettings.set(false);
    else if (chosen->toInt() == 2)
        controller_->keepOtherSettings.set(true);
}

QCoro::Task<> ThemeShareResourcePage::chooseSettingsBook()
{
    // Another target book does not undo the settings already applied.
    co_await pickBook();
}

QCoro::Task<> ThemeShareResourcePage::applySettingsTap()
{
    QPointer<ThemeShareResourcePage> self(this);
    const std::optional<bool> answer
        = co_await confirm(translate(QStringLiteral("提示")), translate(QStringLiteral("确定应用选中的App设置吗？")));
    if (!self || !answer.value_or(false))
        co_return;
    const bool done = co_await controller_->applySettings(true);
    if (self)
        controller_->settingsDone.set(done);
}
