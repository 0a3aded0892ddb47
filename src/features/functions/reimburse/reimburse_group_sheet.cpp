/*
 * Lets the user pick one active reimbursement project from a list, or none if that entry is
 * offered. rebuild fills the list widget and rows_ side by side, so that a row number from a click
 * or key leads to its project in pickRow. The choice leaves through onResult_, and show wraps this
 * in a dialog and a coroutine that returns the chosen project.
 */
#include "features/functions/reimburse/reimburse_group_sheet.h"

#include "common/translation_service.h"
#include "core/managers/common_group_manager.h"
#include "features/functions/reimburse/reimburse_group_manager_page.h"
#include "widgets/color_palette.h"
#include "widgets/zy_image.h"
#include "widgets/dialogs/zy_dialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The project's logo, else its first letter on its palette colour.
QIcon reimburseBadgeOf(const CommonGroupBean &group)
{
    QPixmap pixmap(28, 28);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    ZyImageOptions logo;
    // An empty icon text is treated like a missing one, so that the name and colour below serve as
    // the badge.
    logo.image = group.icon && !group.icon->isEmpty() ? group.icon : std::nullopt;
    logo.text = group.name;
    logo.textBackgroundColor = ColorPalette::staticColorWithId(group.cmgid.value_or(0));
    ZyImage::paint(painter, QRectF(pixmap.rect()), logo);
    return QIcon(pixmap);
}

} // namespace

ReimburseGroupSheet::ReimburseGroupSheet(std::optional<qint64> current, bool showNoSelect,
                                         std::function<void(std::optional<CommonGroupBean>)> onResult, QWidget *parent)
    : QWidget(parent)
    , current_(current)
    , showNoSelect_(showNoSelect)
    , onResult_(std::move(onResult))
{
    setObjectName(QStringLiteral("reimburseGroupSheet"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    list_ = new QListWidget;
    list_->setObjectName(QStringLiteral("reimburseGroupList"));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setIconSize(QSize(28, 28));
    layout->addWidget(list_);
    auto *manager = new QPushButton(translate(QStringLiteral("报销项目管理")));
    manager->setObjectName(QStringLiteral("reimburseGroupManagerButton"));
    connect(manager, &QPushButton::clicked, this, [this] { ReimburseGroupManagerPage::show(this); });
    layout->addWidget(manager);
    connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) { pickRow(list_->row(item)); });
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { pickRow(list_->row(item)); });
    // Projects added, renamed or archived in the manager page opened from here show up at once, as
    // the chooser stays open beneath it.
    connect(&CommonGroupManager::instance().observableGroups(), &ObservableBase::changed, this, [this] { rebuild(); });
    rebuild();
    setMinimumSize(320, 360);
}

// Fills list_ and rows_ in the same order; an entry added to one needs its partner in the other,
// or pickRow would return the wrong project.
void ReimburseGroupSheet::rebuild()
{
    list_->clear();
    rows_.clear();
    if (showNoSelect_) {
        // The entry for no choice is an empty bean, without a cmgid, which lets callers tell it
        // from a dismissal.
        rows_.append(CommonGroupBean {});
        list_->addItem(translate(QStringLiteral("不选择")));
    }
    for (const CommonGroupBean &group : CommonGroupManager::instance().reimburseGroups()) {
        if (group.del)
            continue;
        rows_.append(group);
        auto *item = new QListWidgetItem(reimburseBadgeOf(group), group.name);
        if (current_ && group.cmgid == current_) {
            QFont font = item->font();
            font.setBold(true);
            item->setFont(font);
        }
        list_->addItem(item);
    }
    // With the no-choice entry present, one row means no project was found. The notice added then
    // has no partner in rows_: it sits at row 1 while rows_ has size 1, so pickRow turns it down.
    if (rows_.size() == (showNoSelect_ ? 1 : 0)) {
        auto *empty = new QListWidgetItem(translate(QStringLiteral("没有找到报销项目~")));
        empty->setFlags(Qt::NoItemFlags);
        list_->addItem(empty);
    }
    list_->setCurrentRow(0);
}

// Rows outside rows_ are ignored, which covers the notice as well as the -1 of a list without a
// current row.
void ReimburseGroupSheet::pickRow(int row)
{
    if (row < 0 || row >= rows_.size())
        return;
    if (onResult_)
        onResult_(rows_.at(row));
}

void ReimburseGroupSheet::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        pickRow(list_->currentRow());
        return;
    }
    QWidget::keyPressEvent(event);
}

QCoro::Task<std::optional<CommonGroupBean>> ReimburseGroupSheet::show(QWidget *context, std::optional<qint64> current,
                                                                      bool showNoSelect)
{
    // The result is shared because the callback, kept in the sheet, and this suspended coroutine
    // both need it.
    auto result = std::make_shared<std::optional<CommonGroupBean>>();
    auto *sheet = new ReimburseGroupSheet(current, showNoSelect, nullptr);
    QPointer<ReimburseGroupSheet> guard(sheet);
    // Set after construction because the callback needs a pointer to the sheet it closes. The
    // result is stored before closing, so it is there when the coroutine resumes.
    sheet->onResult_ = [result, guard](std::optional<CommonGroupBean> group) {
        *result = std::move(group);
        if (guard)
            closeZyDialog(guard, QVariant(true));
    };
    ZyDialogOptions options;
    options.title = translate(QStringLiteral("选择报销项目"));
    const std::optional<QVariant> closed = co_await showZyDialog(context, sheet, options);
    // A dialog closed without a value was dismissed. A chosen project or the empty bean arrives
    // through result instead.
    if (!closed)
        co_return std::nullopt;
    co_return *result;
}
