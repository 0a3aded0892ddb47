// The chart palette sheet, the book covers, menus and choosers, and the
// member and tag choosers over a small window, as they stand once opened.
#include "gallery.h"
#include "gallery_dialog_window.h"

#include "app/toast_overlay.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/member_manager.h"
#include "core/managers/tag_manager.h"
#include "widgets/book_cover.h"
#include "widgets/book_menu.h"
#include "widgets/color_palette_sheet.h"
#include "widgets/dialogs/zy_dialog_route.h"
#include "widgets/dialogs/zy_popup_layer.h"
#include "widgets/sheet/book_choose_sheet.h"
#include "widgets/sheet/chooser_grid.h"
#include "widgets/sheet/color_picker_sheet.h"
#include "widgets/sheet/member_choose_sheet.h"
#include "widgets/sheet/tag_choose_sheet.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <functional>

namespace {

// Pictures the palette, book, member, tag and colour choosers, most of them opened over a small
// window, with sample data placed directly in the managers. A typical builder receives the window,
// calls sampleData, opens its sheet through leaveOpen and may then let focusCell show the keyboard
// focus on one cell. The order is needed: the data has to be there when a sheet opens, and a grid
// can be found only once its sheet exists. The managers are shared by the pictures, so the sample
// ids must agree with the ids that the builders choose.
BillBookBean coveredBook(qint64 bid, const QString &name, std::optional<QString> sBid = std::nullopt)
{
    BillBookBean bean;
    bean.bid = bid;
    bean.name = name;
    bean.sort = bid;
    bean.sBid = sBid;
    bean.assetIcon = QStringLiteral("assets/images/daily.jpg");
    return bean;
}

// Seven books whose sort equals their bid, so sorting keeps this order. Only book 7 has an sBid,
// and the chooser picture with every book excluded depends on that.
void sampleBooks()
{
    BookManager::instance().setBookListForTest(
        {coveredBook(1, QStringLiteral("日常生活")), coveredBook(2, QStringLiteral("旅行账本")),
         coveredBook(3, QStringLiteral("装修")), coveredBook(4, QStringLiteral("宝宝")),
         coveredBook(5, QStringLiteral("公司报销")), coveredBook(6, QStringLiteral("副业收入很多很多")),
         coveredBook(7, QStringLiteral("家庭共享"), QStringLiteral("sb-7"))});
}

// Members are numbered from 1 in the order of the names: 爸爸 is 1, 妈妈 is 2 and 小明 is 3. The member
// pictures choose by these numbers, so putting a name in front would change who is chosen.
void sampleMembers()
{
    QList<MemberBean> members;
    qint64 mid = 1;
    for (const QString &name : {QStringLiteral("爸爸"), QStringLiteral("妈妈"), QStringLiteral("小明"),
                                QStringLiteral("奶奶"), QStringLiteral("Alice"), QStringLiteral("Bob")}) {
        MemberBean member;
        member.mid = mid++;
        member.name = name;
        members.append(member);
    }
    MemberManager::instance().setMembers(members);
}

// Tags 5, 6 and 7 are children of tag 4, and the others stand at the top level. The tag chooser
// picture refers to tags 2 and 6 by id.
void sampleTags()
{
    const auto tag = [](qint64 id, const QString &name, std::optional<qint64> father, QRgb color) {
        TagBean bean(name);
        bean.tagId = id;
        bean.father = father;
        // fromRgba takes the alpha from the top byte, here FF for opaque, whereas building a
        // QColor directly from a QRgb ignores it.
        bean.color = QColor::fromRgba(color);
        return bean;
    };
    TagManager::instance().setTags({tag(1, QStringLiteral("出差"), std::nullopt, 0xFF5470C6),
                                    tag(2, QStringLiteral("聚会"), std::nullopt, 0xFFEE6666),
                                    tag(3, QStringLiteral("必要"), std::nullopt, 0xFF3BA272),
                                    tag(4, QStringLiteral("餐饮"), std::nullopt, 0xFFFAC858),
                                    tag(5, QStringLiteral("早餐"), 4, 0xFFFC8452),
                                    tag(6, QStringLiteral("午餐"), 4, 0xFF9A60B4),
                                    tag(7, QStringLiteral("夜宵"), 4, 0xFF73C0DE)});
}

// The sample books, members and tags, set once: sheets follow their lists
// and would rebuild (losing the pictured keyboard focus) if they were set
// again for a later picture.
void sampleData()
{
    // A local static is initialized on the first call only, so each builder may call sampleData
    // without caring which of them is built first.
    static const bool done = [] {
        sampleBooks();
        sampleMembers();
        sampleTags();
        return true;
    }();
    Q_UNUSED(done);
}

// Shows the focus on the cell at a zero-based index in the grids with the given object name. If
// the window has none, nothing happens and no error is raised, so a renamed grid would just lose
// its focus in the picture.
void focusCell(QWidget *window, const QString &gridName, int index)
{
    for (ChooserGrid *grid : window->findChildren<ChooserGrid *>(gridName))
        grid->showFocusedForPreview(index);
}

const GalleryRegistration paletteSheet(QStringLiteral("choosers"), QStringLiteral("Chart palette sheet"), [] {
    return galleryRow({{QStringLiteral("Morandi in force"),
                        galleryPopupWindowWith([](QWidget *window) { leaveOpen(ColorPaletteSheet::show(window, 0)); },
                                               QSize(460, 720))},
                       {QStringLiteral("gradient chosen, keyboard on it"),
                        galleryPopupWindowWith(
                            [](QWidget *window) {
                                leaveOpen(ColorPaletteSheet::show(window, 2));
                                // Palette 2 was passed as the chosen one, and cell 2 is given the
                                // focus, so both marks fall on the same cell.
                                focusCell(window, QStringLiteral("PaletteGrid"), 2);
                            },
                            QSize(460, 720))}});
});

const GalleryRegistration covers(QStringLiteral("choosers"), QStringLiteral("Book covers"), [] {
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setSpacing(16);
    BookCover::Options large;
    large.book = coveredBook(1, QStringLiteral("日常生活"));
    large.radius = 8;
    large.width = 64;
    large.height = 80;
    line->addWidget(new BookCover(large));
    // Starts as a copy of the large options, so the book stays the same and only the radius and
    // the size change.
    BookCover::Options small = large;
    small.radius = 4;
    small.width = 26;
    small.height = 28;
    // Centred vertically, because the row is as high as the 80-pixel cover and this one is only
    // 28.
    line->addWidget(new BookCover(small), 0, Qt::AlignVCenter);
    line->addWidget(new BookForTile(coveredBook(2, QStringLiteral("旅行账本"))), 0, Qt::AlignVCenter);
    return galleryOnPage(row, 0, 12);
});

const GalleryRegistration bookMenu(QStringLiteral("choosers"), QStringLiteral("Book menu"), [] {
    // Builds the window for either form of the menu. The inner lambda captures withName by value,
    // so it does not depend on this call still being active when it runs.
    const auto open = [](bool withName) {
        return galleryPopupWindowWith(
            [withName](QWidget *window) {
                sampleData();
                BookMenu::Options options;
                options.book = coveredBook(2, QStringLiteral("旅行账本"));
                options.showName = withName;
                options.chooseType = ChooseType::all;
                // Choosing a book has no effect in the picture, but the menu is still given a
                // callable handler.
                options.onChoose = [](const BillBookBean &) {};
                auto *menu = new BookMenu(options, window);
                menu->move(40, 50);
                // The menu is placed by hand and not by a layout, so it needs a position and its
                // own size hint before it is shown.
                menu->resize(menu->sizeHint());
                menu->show();
                // Lets the menu handle its show and layout events before it opens. The second pass
                // further down does the same for the opened list, whose grid focusCell then looks
                // up.
                QApplication::processEvents();
                menu->open();
                QApplication::processEvents();
                // Index 4 is the fifth of the sample books, 公司报销, so in this grid the books start
                // at cell 0.
                focusCell(window, QStringLiteral("BookMenuGrid"), 4);
            },
            QSize(420, 420));
    };
    return galleryRow({{QStringLiteral("cover button, seven books, keyboard on 公司报销"), open(false)},
                       {QStringLiteral("title-bar form with the name"), open(true)}});
});

const GalleryRegistration cashBookMenu(QStringLiteral("choosers"), QStringLiteral("Cash book menu"), [] {
    return galleryPopupWindowWith(
        [](QWidget *window) {
            sampleData();
            CashBean first;
            first.cid = 1;
            first.bid = 1;
            CashBean second;
            second.cid = 2;
            second.bid = 2;
            CashBean loose;
            loose.cid = 3;
            // Of the three cash accounts, one belongs to book 1, one to book 2 and one to no book.
            // They are not part of sampleData, so this builder sets them itself, before the menu
            // is made.
            CashManager::instance().setCashes({first, second, loose});
            CashBookMenu::Options options;
            options.bid = std::nullopt;
            options.onChoose = [](const BillBookBean &) {};
            auto *menu = new CashBookMenu(options, window);
            menu->move(60, 50);
            menu->resize(menu->sizeHint());
            QApplication::processEvents();
            menu->open();
        },
        QSize(420, 360));
});

const GalleryRegistration bookChooser(QStringLiteral("choosers"), QStringLiteral("Book chooser"), [] {
    return galleryRow({{QStringLiteral("all books, 旅行账本 current, with reset"),
                        galleryPopupWindowWith(
                            [](QWidget *window) {
                                sampleData();
                                // The current book is given as a fresh bean with the bid and name
                                // of sample book 2. The empty list excludes nothing.
                                leaveOpen(BookChooseSheet::show(window, ChooseType::all,
                                                                coveredBook(2, QStringLiteral("旅行账本")), {}, true));
                            },
                            QSize(460, 520))},
                       {QStringLiteral("every book excluded"),
                        galleryPopupWindowWith(
                            [](QWidget *window) {
                                sampleData();
                                // Book 7 is the only sample book with an sBid, so excluding it
                                // from a choice of shared books leaves none to offer.
                                leaveOpen(BookChooseSheet::show(window, ChooseType::share, std::nullopt, {7}));
                            },
                            QSize(460, 520))}});
});

const GalleryRegistration memberChooser(QStringLiteral("choosers"), QStringLiteral("Member chooser"), [] {
    return galleryRow(
        {{QStringLiteral("payer: 妈妈 chosen, keyboard on 小明"),
          galleryPopupWindowWith(
              [](QWidget *window) {
                  sampleData();
                  MemberChooseSheet::ShowOptions options;
                  options.selectMids = {2};
                  leaveOpen(MemberChooseSheet::show(window, options));
                  // 小明 is third among the members, which would be index 2, but the focus goes to
                  // cell 3: one other cell stands before the members in this grid.
                  focusCell(window, QStringLiteral("MemberChooseGrid"), 3);
              },
              QSize(460, 480))},
         {QStringLiteral("several members ticked"),
          galleryPopupWindowWith(
              [](QWidget *window) {
                  sampleData();
                  // Members 1 and 3 are 爸爸 and 小明, so the ticks fall on two members that are not
                  // neighbours.
                  leaveOpen(MemberChooseSheet::showMulti(window, std::nullopt, {1, 3}, QStringLiteral("默认成员")));
              },
              QSize(460, 480))},
         {QStringLiteral("shared book without members"),
          galleryPopupWindowWith(
              [](QWidget *window) {
                  sampleData();
                  MemberChooseSheet::ShowOptions options;
                  // No sample book carries this sBid, and the sample members are given none, so
                  // the sheet has no members to list.
                  options.sBid = QStringLiteral("sb-none");
                  leaveOpen(MemberChooseSheet::show(window, options));
              },
              QSize(460, 480))}});
});

const GalleryRegistration bookMemberTagChooser(QStringLiteral("choosers"), QStringLiteral("Tag chooser"), [] {
    return galleryPopupWindowWith(
        [](QWidget *window) {
            sampleData();
            // The chosen tags are fresh beans with only a name and an id. One is the top-level tag
            // 2 and the other is tag 6, a child of 4, so both levels have a chosen tag.
            TagBean chosen(QStringLiteral("聚会"));
            chosen.tagId = 2;
            TagBean lunch(QStringLiteral("午餐"));
            lunch.tagId = 6;
            leaveOpen(chooseTags(window, std::nullopt, [](const QList<TagBean> &) {}, {chosen, lunch}));
            focusCell(window, QStringLiteral("TagChooseGrid"), 0);
        },
        QSize(460, 420));
});

const GalleryRegistration colorPicker(QStringLiteral("choosers"), QStringLiteral("Colour picker"), [] {
    return galleryRow(
        {{QStringLiteral("dialog form, keyboard on blue"),
          galleryPopupWindowWith(
              [](QWidget *window) {
                  // The alpha byte is FF, so the starting colour is fully opaque.
                  leaveOpen(ColorPickerSheet::show(window, QColor::fromRgba(0xFF2196F3), [] {}, false, true));
                  focusCell(window, QStringLiteral("ColorPresets"), 5);
              },
              QSize(460, 480))},
         {QStringLiteral("bottom panel with opacity"),
          galleryPopupWindowWith(
              [](QWidget *window) {
                  // The alpha byte is 99, which is 153 of 255 or 60 percent, so the opacity
                  // control starts away from either end.
                  leaveOpen(ColorPickerSheet::show(window, QColor::fromRgba(0x99E91E63), [] {}, true));
              },
              QSize(460, 640))}});
});

} // namespace
