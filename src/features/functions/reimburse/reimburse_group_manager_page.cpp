#include "features/functions/reimburse/reimburse_group_manager_page.h"

#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/managers/common_group_manager.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/zy_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QString groupFigures(const ReimburseGroup &group)
{
    QString text = group.bean.name;
    if (NumExtension::isNotZero(group.total)) {
        text += QStringLiteral("    ") +
                translateArgs(QStringLiteral("报销总额 %s"), {NumExtension::numCurrencyWithCode(group.total)});
        if (NumExtension::isNotZero(group.reimbursed))
            text += QStringLiteral("  ") +
                    translateArgs(QStringLiteral("已报销 %s"), {NumExtension::numCurrencyWithCode(group.reimbursed)});
    }
    const double balance = group.balance();
    if (NumExtension::isNotZero(balance))
        text += QStringLiteral("    ") + NumExtension::numCurrencyWithCode(std::abs(balance)) + QLatin1Char(' ') +
                translate(group.reimbursed > group.total ? QStringLiteral("盈余") : QStringLiteral("亏损"));
    return text;
}

} // namespace

ReimburseGroupManagerPage::ReimburseGroupManagerPage(bool archivedOnly, QWidget *parent)
    : QWidget(parent)
    , archivedOnly_(archivedOnly)
{
    setObjectName(archivedOnly ? QStringLiteral("archivedReimburseGroups") : QStringLiteral("reimburseGroupManager"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    auto *title = new QLabel(translate(archivedOnly ? QStringLiteral("已归档报销项目") : QStringLiteral("报销项目管理")));
    QFont font = title->font();
    font.setPixelSize(17);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    layout->addWidget(title);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *content = new QWidget;
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);
    connect(&CommonGroupManager::instance().observableGroups(), &ObservableBase::changed, this, [this] { rebuild(); });
    setMinimumSize(420, 420);
    rebuild();
}

QList<CommonGroupBean> ReimburseGroupManagerPage::shownGroups() const
{
    QList<CommonGroupBean> shown;
    for (const CommonGroupBean &group : CommonGroupManager::instance().reimburseGroups()) {
        if ((group.del == 1) == archivedOnly_)
            shown.append(group);
    }
    return shown;
}

void ReimburseGroupManagerPage::rebuild()
{
    const QString focused = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    while (QLayoutItem *item = column_->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const QList<ReimburseGroup> groups = ReimburseController::getGroupStatsList(shownGroups());
    if (groups.isEmpty()) {
        auto *empty = new QLabel(archivedOnly_ ? translate(QStringLiteral("暂无数据"))
                                               : translate(QStringLiteral("你还没有报销项目，点击下方按钮添加吧~")));
        empty->setObjectName(QStringLiteral("reimburseGroupsEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        column_->addWidget(empty);
    }
    for (int i = 0; i < groups.size(); ++i)
        column_->addWidget(row(groups.at(i), i));
    bool hasArchived = false;
    for (const CommonGroupBean &group : CommonGroupManager::instance().reimburseGroups())
        hasArchived = hasArchived || group.del == 1;
    if (!archivedOnly_ && hasArchived) {
        auto *link = new QPushButton(translate(QStringLiteral("查看已归档的报销项目 >")));
        link->setObjectName(QStringLiteral("reimburseArchivedGroupsLink"));
        link->setFlat(true);
        connect(link, &QPushButton::clicked, this, [this] { show(this, true); });
        column_->addWidget(link);
    }
    column_->addStretch(1);
    if (!focused.isEmpty()) {
        if (auto *again = findChild<QWidget *>(focused))
            again->setFocus();
    }
}

QWidget *ReimburseGroupManagerPage::row(const ReimburseGroup &group, int index)
{
    auto *button = new QPushButton(groupFigures(group));
    button->setObjectName(QStringLiteral("reimburseGroupRow_%1").arg(group.bean.cmgid.value_or(-1)));
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("text-align: left; padding: 8px 12px;"));
    button->setProperty("reimburseRowIndex", index);
    button->installEventFilter(this);
    button->setContextMenuPolicy(Qt::CustomContextMenu);
    QPointer<ReimburseGroupManagerPage> self(this);
    auto actions = [self, button, group](const QPoint &global) {
        QMenu menu(button);
        QAction *disband = nullptr;
        QAction *archive = nullptr;
        QAction *unarchive = nullptr;
        if (self && self->archivedOnly_) {
            unarchive = menu.addAction(translate(QStringLiteral("取消归档")));
        } else {
            disband = menu.addAction(translate(QStringLiteral("解散")));
            archive = menu.addAction(translate(QStringLiteral("归档")));
        }
        QAction *chosen = menu.exec(global);
        ReimburseGroup changed = group;
        if (chosen && chosen == archive)
            ReimburseController::archiveGroup(changed);
        else if (chosen && chosen == unarchive)
            ReimburseController::unarchiveGroup(changed);
        else if (chosen && chosen == disband && self)
            onDelete(self, group);
    };
    connect(button, &QWidget::customContextMenuRequested, button,
            [button, actions](const QPoint &at) { actions(button->mapToGlobal(at)); });
    return button;
}

void ReimburseGroupManagerPage::moveRow(int oldIndex, int newIndex)
{
    const QList<CommonGroupBean> groups = shownGroups();
    if (archivedOnly_ || oldIndex < 0 || oldIndex >= groups.size() || newIndex < 0 || newIndex > groups.size())
        return;
    CommonGroupManager::instance().onReorder(groups, oldIndex, newIndex);
}

bool ReimburseGroupManagerPage::eventFilter(QObject *watched, QEvent *keyEvent)
{
    // Ctrl+Up / Ctrl+Down move a row; Delete asks to disband it.
    if (keyEvent->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, keyEvent);
    auto *event = static_cast<QKeyEvent *>(keyEvent);
    const QVariant index = watched->property("reimburseRowIndex");
    if (index.isValid() && (event->modifiers() & Qt::ControlModifier) &&
        (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        const int at = index.toInt();
        moveRow(at, event->key() == Qt::Key_Up ? at - 1 : at + 2);
        return true;
    }
    if (index.isValid() && event->key() == Qt::Key_Delete && !archivedOnly_) {
        const QList<ReimburseGroup> groups = ReimburseController::getGroupStatsList(shownGroups());
        if (index.toInt() < groups.size())
            onDelete(this, groups.at(index.toInt()));
        return true;
    }
    return QWidget::eventFilter(watched, keyEvent);
}

QCoro::Task<bool> ReimburseGroupManagerPage::onDelete(QWidget *context, ReimburseGroup group)
{
    QVariantMap onlyGroup {{QStringLiteral("title"), translate(QStringLiteral("仅解散项目"))},
                           {QStringLiteral("value"), 1},
                           {QStringLiteral("tip"), translate(QStringLiteral("关联的账单不会被删除"))}};
    QVariantMap withBills {{QStringLiteral("title"), translate(QStringLiteral("解散且删除账单"))},
                           {QStringLiteral("value"), 2},
                           {QStringLiteral("color"), QColor(Qt::red)}};
    const std::optional<QVariant> choice = co_await showActionSheetDialog(
        context, translate(QStringLiteral("解散项目")), QVariantList {onlyGroup, withBills});
    if (!choice)
        co_return false;
    const bool deleteBills = choice->toInt() == 2;
    if (deleteBills) {
        const std::optional<bool> sure = co_await showAlertDialog(
            translate(QStringLiteral("提示")), translate(QStringLiteral("确定要解散项目且删除关联的原始账单和报销账单吗？")));
        if (sure != true) {
            showToast(translate(QStringLiteral("操作已取消")));
            co_return false;
        }
    }
    const bool done = ReimburseController::disbandReimburseGroup(group, deleteBills);
    showToast(translate(done ? QStringLiteral("已解散") : QStringLiteral("操作失败")));
    co_return done;
}

QCoro::Task<> ReimburseGroupManagerPage::show(QWidget *context, bool archivedOnly)
{
    ZyDialogOptions options;
    options.showHeader = false;
    options.barrierDismissible = !archivedOnly;
    co_await showZyDialog(context, new ReimburseGroupManagerPage(archivedOnly), options);
}
