/*
 * Runs one multi-selection that the item lists share. show() lays two bars over the bound page's
 * window, toggles edit selectedIds, and the listener on that observable rewrites the count and the
 * select-all box. An action slides the bottom bar out, awaits the controller, then hides
 * everything or slides the bar back. A page has to be bound with setContext() before show(). A set
 * topBar_ is what counts as shown, and bottomOut_ is the lock that holds off a second action and
 * Escape while one runs.
 */
#include "features/functions/item/item_selection_overlay.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/translation_service.h"
#include "features/functions/item/item_manager_controller.h"
#include "widgets/app_icons.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/zy_checkbox.h"
#include "widgets/zy_icon_button.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>

namespace {

QPushButton *overlayAction(const QString &text, const QString &name, const QColor &color)
{
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 8px 14px; font-size: 15px; color: %1; }"
                                         "QPushButton:focus { background: rgba(127,127,127,40); border-radius: 8px; }")
                              .arg(color.name()));
    return button;
}

// The animation is a child of the bar, so it dies with the bar if that is deleted halfway, and
// otherwise deletes itself when it stops.
void slideTo(QWidget *bar, const QPoint &from, const QPoint &to)
{
    auto *slide = new QPropertyAnimation(bar, "pos", bar);
    slide->setDuration(ItemSelectionOverlay::kSlideMs);
    slide->setEasingCurve(QEasingCurve::OutCubic);
    slide->setStartValue(from);
    slide->setEndValue(to);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

ItemSelectionOverlay &ItemSelectionOverlay::instance()
{
    // Created on first use and not deleted, so no destructor of this QObject runs during static
    // teardown, after the application object has gone.
    static ItemSelectionOverlay *overlay = new ItemSelectionOverlay();
    return *overlay;
}

ItemSelectionOverlay::ItemSelectionOverlay()
{
    // Toggles just change selectedIds; the texts and the box follow from here. The listener can
    // also fire with no bars built, hence the null checks in refreshTop().
    selectedIds.listen(this, [this](const QList<qint64> &) { refreshTop(); });
}

void ItemSelectionOverlay::setContext(QWidget *page)
{
    context_ = page;
}

void ItemSelectionOverlay::leave(QWidget *page)
{
    hide();
    // A page that closes late must not wipe the binding a newer page has made since.
    if (context_ == page)
        setContext(nullptr);
}

bool ItemSelectionOverlay::show(bool archived)
{
    // A second call while shown succeeds but changes nothing, not even archived_.
    if (topBar_)
        return true;
    // context_ is a QPointer, so a page that has been destroyed is refused just like one that was
    // not bound.
    if (!context_) {
        logError(QStringLiteral("ItemSelectionOverlay.show"), QStringLiteral("Context not bound"));
        return false;
    }
    // Both flags are set before buildBars(): the archive button takes its text from archived_, and
    // place() positions the bottom bar by bottomOut_.
    archived_ = archived;
    bottomOut_ = false;
    buildBars();
    isShowing.set(true);
    refreshTop();
    DataCenter::instance().profile().refresh();
    return true;
}

// Creates both bars as children of the window, not of the page, so they stay out of the page's own
// layout. Needs a bound page, which show() has checked.
void ItemSelectionOverlay::buildBars()
{
    QWidget *window = context_->window();
    const QColor card = AppTheme::instance().installed().card;
    const QColor text = ZyContextExtensions::color87(context_);

    auto *top = new QWidget(window);
    top->setObjectName(QStringLiteral("ItemSelectionTopBar"));
    top->setAttribute(Qt::WA_StyledBackground);
    top->setStyleSheet(QStringLiteral("#ItemSelectionTopBar { background: %1; }").arg(card.name()));
    auto *topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(4, 0, 12, 0);
    ZyIconButtonOptions closeOptions;
    closeOptions.key = QStringLiteral("ItemSelectionClose");
    auto *close = new ZyIconButton(AppIcon::close, [this] { hide(); }, closeOptions);
    close->setAccessibleName(translate(QStringLiteral("关闭")));
    topRow->addWidget(close);
    title_ = new QLabel;
    title_->setObjectName(QStringLiteral("ItemSelectionTitle"));
    QFont font = title_->font();
    font.setPixelSize(16);
    font.setWeight(QFont::DemiBold);
    title_->setFont(font);
    title_->setStyleSheet(QStringLiteral("color: %1;").arg(text.name()));
    topRow->addWidget(title_, 1);
    // The value the box reports is ignored: toggleAll() decides from the ids, and refreshTop()
    // then writes the resulting state back into the box.
    allBox_ = new ZyCheckbox(false, [this](bool) { toggleAll(); });
    allBox_->setObjectName(QStringLiteral("ItemSelectionAllBox"));
    allBox_->setBoxSize(20);
    allBox_->setFocusPolicy(Qt::StrongFocus);
    topRow->addWidget(allBox_);
    allText_ = new QLabel;
    allText_->setObjectName(QStringLiteral("ItemSelectionAllText"));
    allText_->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(text.name()));
    topRow->addWidget(allText_);
    topBar_ = top;

    auto *bottom = new QWidget(window);
    bottom->setObjectName(QStringLiteral("ItemSelectionBottomBar"));
    bottom->setAttribute(Qt::WA_StyledBackground);
    bottom->setStyleSheet(QStringLiteral("#ItemSelectionBottomBar { background: %1; }").arg(card.name()));
    auto *bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(12, 0, 12, 0);
    bottomRow->addStretch(1);
    const QString archiveText = archived_ ? translate(QStringLiteral("取消归档")) : translate(QStringLiteral("归档"));
    QPushButton *archive = overlayAction(archiveText, QStringLiteral("ItemSelectionArchive"), text);
    QPushButton *move = overlayAction(translate(QStringLiteral("移动位置")), QStringLiteral("ItemSelectionMove"), text);
    QPushButton *remove
        = overlayAction(translate(QStringLiteral("删除")), QStringLiteral("ItemSelectionDelete"), QColor(0xFFF44336));
    archiveButton_ = archive;
    connect(archive, &QPushButton::clicked, this, [this] { QCoro::Task<bool> running = runArchive(); Q_UNUSED(running); });
    connect(move, &QPushButton::clicked, this, [this] { QCoro::Task<bool> running = runMove(); Q_UNUSED(running); });
    connect(remove, &QPushButton::clicked, this, [this] { QCoro::Task<bool> running = runDelete(); Q_UNUSED(running); });
    bottomRow->addWidget(archive);
    bottomRow->addWidget(move);
    bottomRow->addWidget(remove);
    bottomBar_ = bottom;

    window->installEventFilter(this);
    // The bars need their resting geometry first, because the slides below take pos() as their end
    // point and start one bar height outside it.
    place();
    top->show();
    bottom->show();
    top->raise();
    bottom->raise();
    slideTo(top, top->pos() - QPoint(0, kBarHeight), top->pos());
    slideTo(bottom, bottom->pos() + QPoint(0, kBarHeight), bottom->pos());
}

// Lays the bars along the top and bottom edges of the visible part of the page, or of the whole
// window while the page is hidden. Called when the bars are built and whenever the window is
// resized.
void ItemSelectionOverlay::place()
{
    if (!topBar_ || !bottomBar_ || !context_)
        return;
    QWidget *window = context_->window();
    // The part of the page inside the window: a page taller than its window
    // keeps its bars in view.
    const QRect page = context_->isVisible()
        ? QRect(context_->mapTo(window, QPoint(0, 0)), context_->size()).intersected(window->rect())
        : QRect(QPoint(0, 0), window->size());
    topBar_->setGeometry(page.left(), page.top(), page.width(), kBarHeight);
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. A page from 0 with
    // height 600 has bottom 599, so the bar sits at 600 - 56 = 544, or at 600, just below the
    // page, while it is slid out.
    bottomBar_->setGeometry(page.left(), page.bottom() + 1 - (bottomOut_ ? 0 : kBarHeight), page.width(), kBarHeight);
}

bool ItemSelectionOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (topBar_ && watched == topBar_->window()) {
        if (event->type() == QEvent::Resize)
            place();
        // Accepting ShortcutOverride makes Qt deliver Escape as an ordinary key press instead of
        // firing a shortcut bound to it. The bars hide on the KeyPress that follows, so one press
        // acts once.
        if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Escape belongs to a dialog or sheet over the page, and to a
            // running action's questions.
            QWidget *focused = QApplication::focusWidget();
            const bool inDialog = focused && isInZyDialog(focused);
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && !inDialog && !bottomOut_) {
                if (event->type() == QEvent::KeyPress)
                    hide();
                event->accept();
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void ItemSelectionOverlay::hide()
{
    if (!topBar_)
        return;
    QWidget *top = topBar_;
    QWidget *bottom = bottomBar_;
    if (top->window())
        top->window()->removeEventFilter(this);
    // Cleared before the animations start: from here on the overlay counts as hidden, so a second
    // hide() returns early and show() can build new bars while the old ones still slide away.
    topBar_ = nullptr;
    bottomBar_ = nullptr;
    const auto slideAway = [](QWidget *bar, const QPoint &by) {
        if (!bar)
            return;
        auto *slide = new QPropertyAnimation(bar, "pos", bar);
        slide->setDuration(kSlideMs);
        slide->setEasingCurve(QEasingCurve::OutCubic);
        slide->setEndValue(bar->pos() + by);
        // The bar outlives its pointer until the slide ends, then deletes itself and its children.
        QObject::connect(slide, &QPropertyAnimation::finished, bar, &QObject::deleteLater);
        slide->start(QAbstractAnimation::DeleteWhenStopped);
    };
    slideAway(top, QPoint(0, -kBarHeight));
    slideAway(bottom, QPoint(0, kBarHeight));
    selectedIds.set({});
    allIds.clear();
    isShowing.set(false);
    DataCenter::instance().profile().refresh();
}

void ItemSelectionOverlay::toggle(qint64 aid)
{
    QList<qint64> ids = selectedIds.get();
    if (ids.contains(aid))
        ids.removeAll(aid);
    else
        ids.append(aid);
    selectedIds.set(ids);
}

// Comparing sizes is enough as long as the selection holds no duplicates and just ids from allIds.
// An empty list does not count as all selected, so the box stays clear.
bool ItemSelectionOverlay::isAllSelected() const
{
    return !allIds.isEmpty() && selectedIds.get().size() == allIds.size();
}

void ItemSelectionOverlay::toggleAll()
{
    if (isAllSelected()) {
        selectedIds.set({});
        return;
    }
    // Ids already chosen keep their place and the missing ones follow in list order: with 7
    // selected out of 5, 7, 9 the result is 7, 5, 9.
    QList<qint64> ids = selectedIds.get();
    for (qint64 aid : allIds)
        if (!ids.contains(aid))
            ids.append(aid);
    selectedIds.set(ids);
}

void ItemSelectionOverlay::refreshTop()
{
    if (title_)
        title_->setText(translateArgs(QStringLiteral("选中 %s 项"), {QString::number(selectedIds.get().size())}));
    const bool all = isAllSelected();
    if (allBox_)
        allBox_->setValue(all);
    if (allText_)
        allText_->setText(all ? translate(QStringLiteral("取消全选")) : translate(QStringLiteral("全选")));
}

// Moves the bottom bar by its own height and records where it is. A request for the state it is
// already in does nothing, so the bar cannot drift by a second step.
void ItemSelectionOverlay::slideBottom(bool out)
{
    if (!bottomBar_ || out == bottomOut_)
        return;
    bottomOut_ = out;
    const QPoint from = bottomBar_->pos();
    slideTo(bottomBar_, from, from + QPoint(0, out ? kBarHeight : -kBarHeight));
}

QCoro::Task<bool> ItemSelectionOverlay::runArchive()
{
    return runAction(0);
}

QCoro::Task<bool> ItemSelectionOverlay::runMove()
{
    return runAction(1);
}

QCoro::Task<bool> ItemSelectionOverlay::runDelete()
{
    return runAction(2);
}

// Shared body of the three actions: 0 archives, or unarchives when the list is an archived one, 1
// moves, and anything else deletes. Gives false when no bars are shown or another action is still
// running.
QCoro::Task<bool> ItemSelectionOverlay::runAction(int action)
{
    if (!topBar_ || bottomOut_)
        co_return false;
    slideBottom(true);
    // The ids are copied before the first suspension, so later changes to the selection do not
    // reach the running action. The QPointer turns null if the page is destroyed meanwhile.
    const QList<qint64> ids = selectedIds.get();
    QPointer<QWidget> context = context_;
    bool done = false;
    if (action == 0)
        done = co_await ItemManagerController::archiveItems(ids, !archived_);
    else if (action == 1)
        done = co_await ItemManagerController::moveItems(context, ids);
    else
        done = co_await ItemManagerController::deleteItems(ids);
    // Success ends the selection; otherwise the bar returns with the selection kept, so the user
    // can try again. If the bars were hidden during the wait, either call returns at once.
    if (done)
        hide();
    else
        slideBottom(false);
    co_return done;
}
