/*
 * Registers three pictures of choosers, two for bill types and one for tags. Each builder first
 * fills the manager singletons through sampleTypes() or sampleTags() and only then creates its
 * widgets, which are told by id what to mark. The sheets in dialogs are opened in a callback that
 * receives their window, and keyboard focus is forced after the opening, because the views are
 * looked up among the window's children. Ids such as 81 or 53 in the pictures therefore have to
 * exist in the sample lists.
 */
#include "gallery.h"
#include "gallery_dialog_window.h"

#include "core/db/beans/bill_book_bean.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/tag_manager.h"
#include "widgets/sheet/bill_type_choose_sheet.h"
#include "widgets/sheet/tag_choose_sheet.h"

#include <QVBoxLayout>

namespace {

// Without a father the type is a top one; with one, it is a sub type of the type having that tid.
// No caller passes an income, so all samples share the default of 2.
BillTypeBean type(qint64 tid, const QString &name, const QString &icon, std::optional<qint64> father = std::nullopt,
                  qint64 income = 2)
{
    BillTypeBean bean;
    bean.tid = tid;
    bean.name = name;
    bean.icon = icon;
    bean.income = income;
    bean.fatherTid = father;
    return bean;
}

// Differs from a top type made by type() only in its del value of 2.
BillTypeBean system(qint64 tid, const QString &name, const QString &icon)
{
    BillTypeBean bean = type(tid, name, icon);
    bean.del = 2;
    return bean;
}

// Eleven expense tops (餐饮 and 交通 with sub types; 交通 in the last
// column of the first row at 400), the system types, and a shared book
// without categories.
void sampleTypes()
{
    // Sub types point at their parent by tid: 81, 82, 83 and 94 belong to 3, and 99, 100 and 101
    // to 20. The order matters too: 交通 is the fifth of the tops, which is what places it in the
    // last column of the first row. A top added before it would spoil the picture of the bubble at
    // the row's end.
    BillTypeManager::instance().setTypesForTest({type(3, QStringLiteral("餐饮"), QStringLiteral("canyin")),
                                                 type(81, QStringLiteral("早餐"), QStringLiteral("zaocan"), 3),
                                                 type(82, QStringLiteral("午餐"), QStringLiteral("wucan"), 3),
                                                 type(83, QStringLiteral("晚餐"), QStringLiteral("wancan"), 3),
                                                 type(94, QStringLiteral("咖啡"), QStringLiteral("kafei"), 3),
                                                 type(13, QStringLiteral("购物"), QStringLiteral("gouwu")),
                                                 type(14, QStringLiteral("水果"), QStringLiteral("shuiguo")),
                                                 type(32, QStringLiteral("娱乐"), QStringLiteral("yule")),
                                                 type(20, QStringLiteral("交通"), QStringLiteral("jiaotong")),
                                                 type(99, QStringLiteral("地铁"), QStringLiteral("ditie"), 20),
                                                 type(100, QStringLiteral("出租车"), QStringLiteral("chuzuche"), 20),
                                                 type(101, QStringLiteral("高铁"), QStringLiteral("gaotie"), 20),
                                                 type(24, QStringLiteral("住房"), QStringLiteral("zhufang")),
                                                 type(53, QStringLiteral("医疗"), QStringLiteral("yiliao")),
                                                 type(54, QStringLiteral("教育"), QStringLiteral("jiaoyu")),
                                                 type(55, QStringLiteral("旅行"), QStringLiteral("lvxing")),
                                                 type(56, QStringLiteral("宠物"), QStringLiteral("chongwu")),
                                                 type(57, QStringLiteral("通讯"), QStringLiteral("tongxun")),
                                                 system(505, QStringLiteral("手续费"), QStringLiteral("shouxufei")),
                                                 system(508, QStringLiteral("利息"), QStringLiteral("lixi")),
                                                 system(510, QStringLiteral("坏账"), QStringLiteral("huaizhang"))});
    BillBookBean shared;
    // The pages that show this book select it by the same number, through their bid option.
    shared.bid = 30;
    shared.name = QStringLiteral("家庭共享");
    shared.sBid = QStringLiteral("sb-30");
    shared.types = QString();
    BookManager::instance().setBookListForTest({shared});
}

void sampleTags()
{
    // The optional arguments keep absent values apart from real ones: a tag without a colour keeps
    // the bean's own default colour, and a missing sort stays unset instead of becoming 0.
    const auto tag = [](qint64 id, const QString &name, std::optional<qint64> father, std::optional<QRgb> color,
                        std::optional<qint64> sort = std::nullopt) {
        TagBean bean(name);
        bean.tagId = id;
        bean.father = father;
        if (color)
            bean.color = QColor::fromRgba(*color);
        bean.sort = sort;
        return bean;
    };
    // Groups have no father, their tags carry the group's id, and 70 and 71 have father 0, which
    // is not the same as none. The sort values differ from the list order on purpose of the data:
    // 出行 comes first here with 2, while 餐饮 follows with 1.
    TagManager::instance().setTags(
        {tag(40, QStringLiteral("出行"), std::nullopt, std::nullopt, 2),
         tag(41, QStringLiteral("打车"), 40, 0xFF5470C6), tag(42, QStringLiteral("地铁"), 40, 0xFF3BA272),
         tag(43, QStringLiteral("高铁出差"), 40, 0xFF73C0DE), tag(44, QStringLiteral("机票"), 40, std::nullopt),
         tag(50, QStringLiteral("餐饮"), std::nullopt, std::nullopt, 1),
         tag(51, QStringLiteral("早餐"), 50, 0xFFFC8452), tag(52, QStringLiteral("午餐"), 50, 0xFF9A60B4),
         tag(53, QStringLiteral("夜宵"), 50, 0xFFEE6666), tag(54, QStringLiteral("下午茶"), 50, 0xFFFAC858),
         tag(55, QStringLiteral("聚餐 AA"), 50, std::nullopt),
         tag(60, QStringLiteral("项目"), std::nullopt, std::nullopt, 3),
         tag(61, QStringLiteral("装修"), 60, 0xFF8D6E63), tag(62, QStringLiteral("旅行基金"), 60, 0xFF26A69A),
         tag(70, QStringLiteral("必要"), 0, 0xFF3BA272), tag(71, QStringLiteral("冲动消费"), 0, 0xFFEE6666)});
}

// Only the id is filled in, so a ticked tag is given by its number alone; name, colour and father
// stay at their defaults.
TagBean chosen(qint64 id)
{
    TagBean bean;
    bean.tagId = id;
    return bean;
}

// Searches the whole window below the given widget for grids with this object name. If none has
// it, the loop does nothing and the picture merely lacks its focus, so a renamed grid goes
// unnoticed here.
void focusType(QWidget *window, const QString &grid, BillTypeChooseGrid::Focus focus)
{
    for (BillTypeChooseGrid *view : window->findChildren<BillTypeChooseGrid *>(grid))
        view->showFocusForPreview(focus);
}

// A window with the sheet as a page body under its own title bar.
QWidget *sheetAsPage(BillTypeChooseSheet::Options options)
{
    auto *window = new QWidget;
    window->setFixedSize(400, 640);
    auto *column = new QVBoxLayout(window);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new BillTypeChooseSheet(options));
    // Takes up the height the sheet leaves free in the 640, so that the sheet stays at the top.
    column->addStretch(1);
    return window;
}

const GalleryRegistration
    typeSheetDialog(QStringLiteral("type_tag_choosers"), QStringLiteral("Bill type sheet in its dialog"), [] {
        sampleTypes();
        return galleryRow(
            {{QStringLiteral("早餐 marked: its parent's bubble, keyboard on 午餐"),
              galleryPopupWindowWith(
                  [](QWidget *window) {
                      // The sheet has to be open before focusType() runs, as the grids are found
                      // only once they are children of the window. 81 is a sub type of 3, so the
                      // marked entry lies in the bubble of 餐饮, and 82 next to it gets the
                      // keyboard.
                      leaveOpen(BillTypeChooseSheet::show(window, 2, std::nullopt, true, 81));
                      focusType(window, QStringLiteral("BillTypeGrid"), {true, 82});
                  },
                  QSize(460, 760))},
             {QStringLiteral("交通 in the last column: bubble at the row's end"),
              galleryPopupWindowWith(
                  [](QWidget *window) { leaveOpen(BillTypeChooseSheet::show(window, 2, std::nullopt, true, 20)); },
                  QSize(460, 760))}});
    });

const GalleryRegistration
    typeSheetFrames(QStringLiteral("type_tag_choosers"), QStringLiteral("Bill type sheet as a page and embedded"), [] {
        sampleTypes();
        BillTypeChooseSheet::Options page;
        page.tid = 13;
        BillTypeChooseSheet::Options sharedPage;
        sharedPage.bid = 30;
        sharedPage.showSystemTypes = true;
        // Copied from sharedPage, so the last two frames show the same book and the same system
        // types option and differ only in being embedded.
        BillTypeChooseSheet::Options embedded = sharedPage;
        embedded.embedded = true;
        embedded.onChoose = [](const BillTypeBean &) {};
        return galleryRow({{QStringLiteral("page with its title bar"), sheetAsPage(page)},
                           {QStringLiteral("shared book without types: system section only"), sheetAsPage(sharedPage)},
                           {QStringLiteral("the same embedded: empty view"),
                            galleryFixedWidth(new BillTypeChooseSheet(embedded), 400)}});
    });

const GalleryRegistration typeTagChooser(QStringLiteral("type_tag_choosers"), QStringLiteral("Tag chooser"), [] {
    sampleTags();
    TagChoosePage::Options embedded;
    // One tag from a group (42 under 40) and one with father 0.
    embedded.tags = {chosen(42), chosen(70)};
    auto *page = new TagChoosePage(embedded);
    page->setFixedSize(400, 420);
    return galleryRow({{QStringLiteral("dialog, three ticked, keyboard on 夜宵"),
                        galleryPopupWindowWith(
                            [](QWidget *window) {
                                // The ticks are spread out: 51 lies in 餐饮, 43 in 出行, and 71 has
                                // father 0.
                                leaveOpen(chooseTags(window, std::nullopt, [](const QList<TagBean> &) {},
                                                     {chosen(51), chosen(43), chosen(71)}));
                                // Every chips view in the window is told the same id, so the code
                                // need not know which of them holds 53.
                                for (TagChipsView *chips : window->findChildren<TagChipsView *>())
                                    chips->showFocusForPreview(53);
                            },
                            QSize(460, 640))},
                       {QStringLiteral("embedded with the tag-manager button"), galleryOnPage(page, 400)}});
});

} // namespace
