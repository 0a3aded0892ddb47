#include "features/functions/shopping/shopping_selection_overlay.h"

#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "core/db/beans/shopping_records.h"
#include "features/functions/shopping/shopping_chip.h"
#include "features/functions/shopping/shopping_controller.h"
#include "features/functions/shopping/shopping_entry_list.h"
#include "features/functions/shopping/shopping_viewer.h"
#include "widgets/app_icons.h"
#include "widgets/pull_down_menu.h"
#include "widgets/pull_down_menu_custom_item.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_text_button.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

#include <QCoro/QCoroTimer>

ShoppingSelectionOverlay &ShoppingSelectionOverlay::instance()
{
    static ShoppingSelectionOverlay overlay;
    return overlay;
}

bool ShoppingSelectionOverlay::contextUnderActiveHost(const QWidget *view) const
{
    if (!activeHost_ || !view || !activeHost_->window() || !view->window())
        return false;
    if (view == activeHost_)
        return true;
    return activeHost_->isAncestorOf(view);
}

bool ShoppingSelectionOverlay::isVisibleFor(const QWidget *view) const
{
    return visible.get() && contextUnderActiveHost(view);
}

void ShoppingSelectionOverlay::showEmbedded(QWidget *host)
{
    activeHost_ = host;
    visible.set(true);
    visible.refresh();
}

void ShoppingSelectionOverlay::toggle(qint64 sid)
{
    QList<qint64> ids = selectedIds.get();
    if (ids.contains(sid))
        ids.removeAll(sid);
    else
        ids.append(sid);
    selectedIds.set(ids);
}

QCoro::Task<> ShoppingSelectionOverlay::hide()
{
    // After the frame being built, so that a page going away finishes first.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(0);
    co_await timer;
    // Two empty lists are not compared (their data may both be null).
    if (!selectedIds.get().isEmpty())
        selectedIds.replace({});
    activeHost_ = nullptr;
    visible.set(false);
}

namespace {

// The label of a selection of `count`.
QString selectionTitle(int count)
{
    return translate(QStringLiteral("选中 %s 项")).replace(QStringLiteral("%s"), QString::number(count));
}

void openPriorityMenu(QWidget *button)
{
    PullDownMenuOptions options;
    options.itemsOrder = PullDownMenuItemsOrder::upwards;
    PullDownMenu::open(
        button,
        [](PullDownMenu *menu) -> QList<QWidget *> {
            QList<QWidget *> entries;
            for (qint64 high = 3; high >= 0; --high) {
                entries.append(shoppingPriorityEntry(menu, high, [high] {
                    ShoppingController::changeShoppingsHigh(ShoppingSelectionOverlay::instance().selectedIds.get(), high);
                }));
            }
            return entries;
        },
        options);
}

} // namespace

QWidget *ShoppingSelectionChrome::topBar(QWidget *host, std::function<void()> onClose)
{
    auto *bar = new QWidget(host);
    bar->setObjectName(QStringLiteral("ShoppingSelectionTopBar"));
    bar->setAutoFillBackground(true);
    bar->setFixedHeight(48);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 16, 0);
    auto *close = new ZyIconButton(AppIcon::close, std::move(onClose));
    close->setObjectName(QStringLiteral("ShoppingSelectionClose"));
    close->setToolTip(translate(QStringLiteral("关闭")));
    close->setAccessibleName(translate(QStringLiteral("关闭")));
    row->addWidget(close);
    auto *title = new QLabel(selectionTitle(int(ShoppingSelectionOverlay::instance().selectedIds.get().size())));
    title->setObjectName(QStringLiteral("ShoppingSelectionTitle"));
    QFont font = title->font();
    font.setBold(true);
    font.setPixelSize(16);
    title->setFont(font);
    row->addWidget(title, 1, Qt::AlignCenter);
    row->addSpacing(40);
    ShoppingSelectionOverlay::instance().selectedIds.listen(
        title, [title](const QList<qint64> &ids) { title->setText(selectionTitle(int(ids.size()))); });
    return bar;
}

QWidget *ShoppingSelectionChrome::bottomBar(QWidget *host)
{
    auto *bar = new QWidget(host);
    bar->setObjectName(QStringLiteral("ShoppingSelectionBottomBar"));
    bar->setAutoFillBackground(true);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 6, 16, 10);
    row->setSpacing(12);
    row->addStretch();
    QPointer<QWidget> guard(host);
    const auto ids = [] { return ShoppingSelectionOverlay::instance().selectedIds.get(); };
    auto *priority = new ZyBottomActionButton(AppIcon::flag, translate(QStringLiteral("优先级")), [bar] {
        if (auto *button = bar->findChild<QWidget *>(QStringLiteral("ShoppingSelectionPriority")))
            openPriorityMenu(button);
    });
    priority->setObjectName(QStringLiteral("ShoppingSelectionPriority"));
    auto *finish = new ZyBottomActionButton(AppIcon::checkCircle, translate(QStringLiteral("完成")), [guard, ids] {
        const QList<qint64> chosen = ids();
        QCoro::Task<> hiding = ShoppingSelectionOverlay::instance().hide();
        Q_UNUSED(hiding);
        QCoro::Task<bool> finishing = ShoppingController::finishShoppings(chosen, guard);
        Q_UNUSED(finishing);
    });
    finish->setObjectName(QStringLiteral("ShoppingSelectionFinish"));
    auto *move = new ZyBottomActionButton(AppIcon::swapHoriz, translate(QStringLiteral("迁移")), [guard, ids] {
        QCoro::Task<> moving = [](QList<qint64> chosen, QPointer<QWidget> context) -> QCoro::Task<> {
            if (co_await ShoppingController::migrateShoppingsGroup(chosen, context))
                co_await ShoppingSelectionOverlay::instance().hide();
        }(ids(), guard);
        Q_UNUSED(moving);
    });
    move->setObjectName(QStringLiteral("ShoppingSelectionMove"));
    ZyBottomActionButtonOptions red;
    red.color = QColor(0xF44336);
    auto *remove = new ZyBottomActionButton(AppIcon::deleteOutline, translate(QStringLiteral("删除")), [ids] {
        QCoro::Task<> removing = [](QList<qint64> chosen) -> QCoro::Task<> {
            if (co_await ShoppingController::deleteShoppings(chosen))
                co_await ShoppingSelectionOverlay::instance().hide();
        }(ids());
        Q_UNUSED(removing);
    }, red);
    remove->setObjectName(QStringLiteral("ShoppingSelectionDelete"));
    for (QWidget *button : {static_cast<QWidget *>(priority), static_cast<QWidget *>(finish),
                            static_cast<QWidget *>(move), static_cast<QWidget *>(remove)})
        row->addWidget(button);
    return bar;
}

ShoppingSelectionBars::ShoppingSelectionBars(QWidget *page)
    : QObject(page)
    , page_(page)
{
    qApp->installEventFilter(this);
}

bool ShoppingSelectionBars::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == page_ && event->type() == QEvent::Resize)
        place();
    return pressEndsSelection(watched, event);
}

bool ShoppingSelectionBars::pressEndsSelection(QObject *watched, QEvent *event) const
{
    if (event->type() != QEvent::MouseButtonPress || !ShoppingSelectionOverlay::instance().isVisibleFor(page_))
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || (widget != page_ && !page_->isAncestorOf(widget)))
        return false;
    for (QWidget *at = widget; at && at != page_; at = at->parentWidget()) {
        if (at == top_ || at == bottom_)
            return false;
        // A press on a card is the card's; one between the cards is not.
        if (auto *list = qobject_cast<ShoppingEntryListView *>(at)) {
            const QPoint point = list->mapFromGlobal(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
            if (list->isOnCard(point))
                return false;
        }
    }
    QCoro::Task<> hiding = ShoppingSelectionOverlay::instance().hide();
    Q_UNUSED(hiding);
    return true;
}

void ShoppingSelectionBars::follow(bool shown)
{
    if (shown && !top_) {
        top_ = ShoppingSelectionChrome::topBar(page_, [] {
            QCoro::Task<> hiding = ShoppingSelectionOverlay::instance().hide();
            Q_UNUSED(hiding);
        });
        bottom_ = ShoppingSelectionChrome::bottomBar(page_);
        top_->show();
        bottom_->show();
        place();
    } else if (!shown) {
        delete top_;
        delete bottom_;
    }
}

void ShoppingSelectionBars::place()
{
    if (top_) {
        top_->setGeometry(0, 0, page_->width(), top_->sizeHint().height());
        top_->raise();
    }
    if (bottom_) {
        const int height = bottom_->sizeHint().height();
        bottom_->setGeometry(0, page_->height() - height, page_->width(), height);
        bottom_->raise();
    }
}
