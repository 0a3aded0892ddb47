// The bill-type grid in its three looks, the bill-type icon's frames and
// styles, the amount keypad's faces and the bill-type edit dialog.
#include "gallery.h"

#include "app/data_center.h"
#include "core/managers/bill_type_manager.h"
#include "widgets/bill_edit_type_widget.h"
#include "widgets/bill_keyboard_widget.h"
#include "widgets/bill_type_icon.h"
#include "widgets/dialogs/bill_type_edit_dialog.h"
#include "widgets/sheet/bill_type_choose_sheet.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include <list>

namespace {

// Pictures the bill-type grid, the type icon, the amount keypad and the type edit dialog over a
// fixed set of types held in memory. Small helpers build the types, the grid and the keypad, and
// one initializer at the end registers all the pictures. The profile in DataCenter and the types
// in BillTypeManager are shared by every picture and are not put back afterwards. A builder that
// does not call setProfile therefore takes the profile as an earlier one left it, so the order in
// which pictures are built can matter.
BillTypeBean type(qint64 tid, const QString &name, const QString &icon, std::optional<qint64> father = std::nullopt)
{
    BillTypeBean bean;
    bean.tid = tid;
    bean.name = name;
    bean.icon = icon;
    bean.fatherTid = father;
    bean.income = 2;
    return bean;
}

// The pictures depend on the ids and on the order. The grids choose types by tid, as with 82, a
// child of 3, while the icon and dialog pictures take the first entry as an ordinary type and the
// last as the one without an icon. New entries belong between those two.
QList<BillTypeBean> sampleTypes()
{
    BillTypeBean letter = type(1001, QStringLiteral("🐱猫粮"), QString());
    // type always assigns an icon, so only the reset leaves the field without a value and gives
    // the pictures a type that has just its name to draw from.
    letter.icon.reset();
    letter.extend1 = QStringLiteral("1");
    return {type(3, QStringLiteral("餐饮"), QStringLiteral("canyin")),
            type(81, QStringLiteral("早餐"), QStringLiteral("zaocan"), 3),
            type(82, QStringLiteral("午餐"), QStringLiteral("wucan"), 3),
            type(94, QStringLiteral("咖啡"), QStringLiteral("kafei"), 3),
            type(13, QStringLiteral("购物"), QStringLiteral("gouwu")),
            type(4, QStringLiteral("数码"), QStringLiteral("shuma"), 13),
            type(38, QStringLiteral("服饰"), QStringLiteral("fushi"), 13),
            type(14, QStringLiteral("水果"), QStringLiteral("shuiguo")),
            type(20, QStringLiteral("交通"), QStringLiteral("jiaotong")),
            type(99, QStringLiteral("地铁"), QStringLiteral("ditie"), 20),
            type(100, QStringLiteral("出租车"), QStringLiteral("chuzuche"), 20),
            type(24, QStringLiteral("日常"), QStringLiteral("zhufang")),
            type(32, QStringLiteral("娱乐"), QStringLiteral("yule")),
            type(53, QStringLiteral("医疗"), QStringLiteral("yiliao")),
            letter};
}

// Changes four settings and keeps the rest of the current profile. The default arguments matter
// too: a call with only the first two also puts the decoration back to 0 and the style back to
// lineal, undoing an earlier picture's choice.
void setProfile(int dialpad, bool calc, int decoration = 0, IconStyle style = IconStyle::lineal)
{
    // This is a copy, so the changes below reach the shared profile only through the replace at
    // the end.
    ProfileBean profile = DataCenter::instance().profile().get();
    profile.bill_setting.dialpad = dialpad;
    profile.bill_setting.calc = calc;
    profile.icon_decoration = decoration;
    profile.icon_style = style;
    DataCenter::instance().profile().replace(profile);
}

// The style numbers follow the picture titles: 0 is normal, 1 is inline and 2 is flow.
QWidget *typeGrid(int style, qint64 selectedTid, int width)
{
    // The manager is given the same types as the options, and before the widget is built, so that
    // a lookup in either place finds the chosen tid.
    BillTypeManager::instance().setTypesForTest(sampleTypes());
    BillEditTypeOptions options;
    options.types = sampleTypes();
    options.selectedTid = selectedTid;
    options.typeChooseStyle = style;
    options.showCustom = true;
    auto *view = new BillEditTypeWidget(options);
    // The cards of the flow look get 430 pixels of height, the other two looks 260.
    view->setFixedSize(width, style == 2 ? 430 : 260);
    return view;
}

// Builds a keypad in a holder 400 wide with no margins, so the keypad takes the full width. The
// express text is what its controller starts with.
QWidget *billKeypad(const QString &express, BillKeyboardOptions options = {}, bool calculator = false)
{
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    // The keypad refers to its controller until it goes, which is after its
    // holder announced its own end: the controllers outlive every picture.
    static std::list<BillKeyboardController> controllers;
    // A std::list never moves its elements when it grows, so the reference given to this keypad
    // stays valid while later pictures add controllers. A vector could move them and leave earlier
    // keypads with dangling references.
    BillKeyboardController &controller = controllers.emplace_back(BillKeyboardController {express, {}});
    auto *view = new BillKeyboardWidget(controller, std::move(options), holder);
    // The calculator face is reached by tapping a key on the finished keypad; no option is set for
    // it.
    if (calculator)
        view->onKeyTap(u'|');
    column->addWidget(view);
    holder->setFixedWidth(400);
    return holder;
}

// The lambda runs once during static initialization, and its result exists only to give that
// initialization a variable. The registrations inside are temporaries that end with their own
// statements, so their constructors must do all the work.
const bool billWidgetsRegistered = [] {
    GalleryRegistration(QStringLiteral("bill_type_grid"),
                        QStringLiteral("Type grid, normal: 午餐 chosen under 餐饮 (one line), badges, settings last"), [] {
                            setProfile(1, true);
                            return galleryOnPage(typeGrid(0, 82, 420));
                        });
    // Type 100 belongs to 20, so this shows a chosen child of another father, at 560 wide. The
    // profile is not set here.
    GalleryRegistration(QStringLiteral("bill_type_grid"),
                        QStringLiteral("Type grid, normal: 出租车 chosen under 交通 (two lines), 560 wide"),
                        [] { return galleryOnPage(typeGrid(0, 100, 560)); });
    GalleryRegistration(QStringLiteral("bill_type_grid_inline"),
                        QStringLiteral("Type grid, inline: 购物's panel opens under its row"), [] {
                            setProfile(1, true);
                            return galleryOnPage(typeGrid(1, 38, 420));
                        });
    // Type 3 is itself a father, so here the choice is the top-level type and not one of its
    // children.
    GalleryRegistration(QStringLiteral("bill_type_grid_inline"),
                        QStringLiteral("Type grid, inline: 餐饮 chosen, panel at the row's start"),
                        [] { return galleryOnPage(typeGrid(1, 3, 560)); });
    GalleryRegistration(QStringLiteral("bill_type_grid_flow"),
                        QStringLiteral("Type grid, flow: two columns of cards, 咖啡 chip chosen"), [] {
                            setProfile(1, true);
                            return galleryOnPage(typeGrid(2, 94, 420));
                        });
    GalleryRegistration(QStringLiteral("bill_type_icon"), QStringLiteral("Type icon: frames none, rounded, circle; selected"), [] {
        setProfile(1, true);
        BillTypeManager::instance().setTypesForTest(sampleTypes());
        QList<QPair<QString, QWidget *>> row;
        // Three decorations, each plain and selected, give six icons labelled 0, 0 sel, 1, 1 sel,
        // 2 and 2 sel. The letter and flag icons below bring the row to eight.
        for (const int decoration : {0, 1, 2}) {
            for (const bool selected : {false, true}) {
                BillTypeIconOptions options;
                options.type = sampleTypes().first();
                options.size = 44;
                options.decoration = decoration;
                options.selected = selected;
                row.append({QStringLiteral("%1%2").arg(decoration).arg(selected ? QStringLiteral(" sel") : QString()),
                            new BillTypeIcon(options)});
            }
        }
        BillTypeIconOptions letter;
        letter.type = sampleTypes().last();
        letter.size = 44;
        letter.decoration = 1;
        row.append({QStringLiteral("letter 🐱"), new BillTypeIcon(letter)});
        // Copied from the letter icon, so only the name differs. The cat is one code point, but
        // the flag is two that must stay together, four UTF-16 units in all, so taking a single
        // character or code point from the name would break it.
        BillTypeIconOptions flag = letter;
        flag.type.name = QStringLiteral("🇨🇳出行");
        row.append({QStringLiteral("flag"), new BillTypeIcon(flag)});
        return galleryRow(row);
    });
    GalleryRegistration(QStringLiteral("bill_type_icon"), QStringLiteral("Type icon: the five styles"), [] {
        QList<QPair<QString, QWidget *>> row;
        const QList<QPair<QString, IconStyle>> styles {{QStringLiteral("lineal"), IconStyle::lineal},
                                                       {QStringLiteral("flat"), IconStyle::flat},
                                                       {QStringLiteral("outline"), IconStyle::outline},
                                                       {QStringLiteral("3d"), IconStyle::threeD},
                                                       {QStringLiteral("filled"), IconStyle::filled}};
        for (const auto &[name, style] : styles) {
            // Three icons in each of five styles make fifteen. The style is set on each icon's own
            // options, so the profile need not change between them.
            for (const QString &icon : {QStringLiteral("canyin"), QStringLiteral("jiaotong"), QStringLiteral("yiliao")}) {
                BillTypeIconOptions options;
                options.type = type(1, name, icon);
                options.size = 40;
                options.decoration = 0;
                options.iconStyle = style;
                // Only the first icon of each style carries the style's name; the two after it
                // have blank labels, so the row reads in groups of three.
                row.append({icon == QStringLiteral("canyin") ? name : QString(), new BillTypeIcon(options)});
            }
        }
        return galleryRow(row);
    });
    GalleryRegistration(QStringLiteral("bill_keyboard"), QStringLiteral("Amount keypad: pad (telephone order, new bill)"), [] {
        setProfile(1, true);
        return billKeypad(QStringLiteral("12"));
    });
    GalleryRegistration(QStringLiteral("bill_keyboard"), QStringLiteral("Amount keypad: calculator, stored bill"), [] {
        // Marks the bill as already stored, and the text holds an unfinished sum, 12+3, for the
        // calculator face to show.
        BillKeyboardOptions options;
        options.isEdit = true;
        return billKeypad(QStringLiteral("12+3"), options, true);
    });
    GalleryRegistration(QStringLiteral("bill_keyboard"), QStringLiteral("Amount keypad: collapsed to the save bar"), [] {
        BillKeyboardOptions options;
        options.autoMode = true;
        return billKeypad(QStringLiteral("30"), options);
    });
    GalleryRegistration(QStringLiteral("bill_keyboard_split"),
                        QStringLiteral("Amount keypad: split +/- key, calculator order (dialpad 2)"), [] {
                            setProfile(2, false);
                            return billKeypad(QString());
                        });
    // Sets no profile of its own, so the dialpad 2 in its title holds only if the picture
    // registered just before it was also built just before it.
    GalleryRegistration(QStringLiteral("bill_keyboard_split"), QStringLiteral("Amount keypad: calculator, dialpad 2"),
                        [] { return billKeypad(QString(), {}, true); });
    GalleryRegistration(QStringLiteral("bill_type_edit"), QStringLiteral("Type edit dialog: new expense type"), [] {
        setProfile(1, true);
        BillTypeManager::instance().setTypesForTest(sampleTypes());
        // The 2 stands for expense, as in the sample types, and the last value is the type to
        // edit; having none makes this the dialog for a new type.
        auto *dialog = new BillTypeEditDialog({std::nullopt, std::nullopt, 2, std::nullopt});
        dialog->setFixedSize(400, 300);
        return dialog;
    });
    GalleryRegistration(QStringLiteral("bill_type_edit"), QStringLiteral("Type edit dialog: a letter-icon type"), [] {
        // Here the type itself is passed and the income is left out, the reverse of the dialog for
        // a new type.
        auto *dialog = new BillTypeEditDialog({std::nullopt, std::nullopt, std::nullopt, sampleTypes().last()});
        dialog->setFixedSize(400, 300);
        return dialog;
    });
    GalleryRegistration(QStringLiteral("bill_type_edit"), QStringLiteral("Type chooser grid, 400 wide window"), [] {
        auto *view = new BillTypeChooseGrid(sampleTypes(), 14, {});
        // The width is the 400 of the page less a margin of 12 on both sides: 400 - 2 * 12 = 376.
        view->setFixedSize(376, 300);
        return galleryOnPage(view, 400, 12);
    });
    return true;
}();

} // namespace
