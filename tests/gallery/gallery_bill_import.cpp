// Importing another application's bill file: the source sheet, the account
// sheet, the report and the failure notice; the hint over the window while
// files hover; and the desktop's menus.
#include "gallery.h"
#include "gallery_dialog_window.h"

#include "common/translation_service.h"
#include "core/db/beans/cash_bean.h"
#include "core/managers/export_controller.h"
#include "features/desktop/bill_import_presenter.h"
#include "features/desktop/desktop_application_menus.h"
#include "platform/file_drop.h"
#include "widgets/desktop/desktop_file_drop.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

namespace {

// Shows the import dialogs by calling the presenter that belongs to each sample window, and hands
// what each call returns to leaveOpen. The source titles come from the list ExportController
// really offers, while the accounts are beans made in memory that nothing here saves. The hover
// and menu samples bypass the presenter: they build plain widgets and return them to the gallery.
// One static initialiser registers all of these as callbacks.
CashBean newAccount(const char *name)
{
    CashBean cash;
    cash.name = QString::fromUtf8(name);
    cash.ctid = 1;
    return cash;
}

QStringList sourceTitles()
{
    QStringList titles;
    // Keeps the order of importSources; only the title of each pair is used.
    for (const auto &[title, value] : ExportController::importSources())
        titles.append(translate(title));
    return titles;
}

// A drop target that says files hover at once.
class HoveringFileDrop : public FileDrop
{
public:
    using FileDrop::FileDrop;
    // Raises the base class's signal directly, so the sample needs no real drag.
    void enter() { Q_EMIT dragEntered(); }
};

// A page under the hint, as a window shows it while files hover over it.
QWidget *hoveringFiles()
{
    auto *window = new QWidget;
    window->setFixedSize(480, 300);
    auto *layout = new QVBoxLayout(window);
    layout->addWidget(galleryLabel(QStringLiteral("2026年3月 · 支出 1,280.00")), 0, Qt::AlignTop);
    layout->addWidget(galleryLabel(QStringLiteral("午餐 −32.00")), 0, Qt::AlignTop);
    layout->addStretch();
    auto *drop = new HoveringFileDrop(window);
    // The empty handler discards any paths, since the sample only displays the hint.
    auto *hint = new DesktopFileDrop(window, *drop, [](QStringList) {});
    // The hint is not in the layout, so it gets its geometry by hand. This relies on setFixedSize
    // above having already made the rectangle 480 by 300.
    hint->setGeometry(window->rect());
    // Comes after the hint is built: a signal emitted before anything is connected to it is lost.
    drop->enter();
    return window;
}

// The menus as Qt draws them where no global menu bar takes them.
QWidget *drawnMenus()
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    for (const DesktopMenu &menu : DesktopApplicationMenus::buildPlatformMenus(row)) {
        QMenu *drawn = DesktopApplicationMenus::toQMenu(menu, row);
        // A QMenu is a popup window by default. As a plain widget it becomes an ordinary child
        // that the layout can place and that appears together with row.
        drawn->setWindowFlags(Qt::Widget);
        layout->addWidget(drawn, 0, Qt::AlignTop);
    }
    return row;
}

const bool billImportRegistered = [] {
    addGalleryWindowPair(
        QStringLiteral("bill import"), QStringLiteral("Source and account sheets"),
        QStringLiteral("where the file came from"),
        [](QWidget *window) {
            leaveOpen(billImportPresenterFor(window).chooseSource(translate(QStringLiteral("文件从哪里导出的？")),
                                                                  sourceTitles()));
        },
        QStringLiteral("accounts the file names"),
        [](QWidget *window) {
            leaveOpen(billImportPresenterFor(window).createCashes({newAccount("零钱通"), newAccount("亲属卡")}));
        });
    addGalleryWindowPair(
        QStringLiteral("bill import"), QStringLiteral("Report and failure"), QStringLiteral("the report"),
        [](QWidget *window) {
            leaveOpen(
                billImportPresenterFor(window).tip(translate(QStringLiteral("导入成功")),
                                                   QStringLiteral("已导入128条账单\n跳过3条共享账本的账单导入\n"
                                                                  "已创建2个新分类（可通过分类管理可修改图标或名字）\n"
                                                                  "已创建2个新账户（可通过资产管理修改图标等设置）")));
        },
        QStringLiteral("a failure, with support"),
        [](QWidget *window) {
            leaveOpen(billImportPresenterFor(window).failure(translate(QStringLiteral("导入失败")),
                                                             translate(QStringLiteral("没有可导入的账单"))));
        });
    // The temporary ends with this statement, so the entry has to be made by its constructor.
    GalleryRegistration(QStringLiteral("bill import"), QStringLiteral("Files hovering over the window"), hoveringFiles);
    GalleryRegistration(QStringLiteral("desktop menus"), QStringLiteral("Application and edit menus"), drawnMenus);
    return true;
}();

} // namespace
