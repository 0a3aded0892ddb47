// Applying a theme: the bill-type conflict dialog, the apply dialog before,
// during and after a run.
#include "gallery.h"
#include "gallery_dialog_window.h"

#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "features/functions/theme_share/theme_share_apply_bill_type_page.h"
#include "features/functions/theme_share/theme_share_apply_controller.h"
#include "features/functions/theme_share/theme_share_apply_dialog.h"
#include "features/functions/theme_share/theme_share_type_conflict_dialog.h"

#include <QElapsedTimer>

#include <nlohmann/json.hpp>

namespace {

// Registers the pictures of applying a theme: the conflict dialog, the apply dialog and the page
// that chooses bill types. No run takes place; the lambdas set the controller's values or toggle
// entries to reach each state. themeWindow() opens a dialog inside a sample window and brings its
// routes to rest before the window is handed on. The conflicts and the page's types are taken from
// BillTypeManager, so each entry opens the gallery's database first.
const QSize kThemeGalleryWindow(560, 620);

// Local top-level types with icons of their own, and the theme's letter-icon
// twins of them, one of each kind named alike.
void themeConflictSample(QList<ThemeShareBillType> &conflicts, QHash<QString, BillTypeBean> &matches)
{
    int index = 0;
    for (const BillTypeBean &type : BillTypeManager::instance().types()) {
        // Passes over subtypes, types without an icon and ids from 495 up, and stops collecting
        // after five. A type without a father counts as top-level because the missing value is
        // read as 0.
        if (type.fatherTid.value_or(0) > 0 || !type.icon || type.tid.value_or(0) >= 495 || index == 5)
            continue;
        ThemeShareBillType theirs;
        theirs.id = QString::number(index);
        theirs.name = type.shortname();
        theirs.useWord = true;
        // A type that doesn't say what it is counts as an expense (2), here and in the flip below.
        theirs.income = type.income.value_or(2);
        conflicts.append(theirs);
        // The theme's id is the key that ties a conflict to its local match, so both containers
        // must be filled with the same one.
        matches.insert(theirs.id, type);
        ++index;
    }
    // Builds the pair named alike but of the other kind. It starts from the first conflict, so at
    // least one local type must have passed the filter above.
    BillTypeBean income = matches.value(QStringLiteral("0"));
    // 3 - x swaps the two codes: 2 becomes 1 and 1 becomes 2. The theme's twin is flipped the same
    // way below, so it still agrees with its match.
    income.income = 3 - income.income.value_or(2);
    ThemeShareBillType twin = conflicts.first();
    // The other ids are numbers as text, so this one can't collide with them and replace a match.
    twin.id = QStringLiteral("twin");
    twin.income = 3 - twin.income;
    conflicts.append(twin);
    matches.insert(twin.id, income);
}

ThemeShareBean themeSample()
{
    ThemeShareBean theme;
    theme.layout = HomeCardBean::defCards();
    // Both are letter icons without a picture; 早餐 names "a" as its parent and so belongs under the
    // first entry.
    theme.billTypes = QList<ThemeShareBillType> {
        {QStringLiteral("🍜餐饮"), true, std::nullopt, QStringLiteral("a"), QString(), 2},
        {QStringLiteral("早餐"), true, std::nullopt, QStringLiteral("b"), QStringLiteral("a"), 2}};
    theme.settings = nlohmann::ordered_json {{"app.floatAdd", false}, {"bill.calc", false}, {"iconStyle", "flat"}};
    return theme;
}

QWidget *themeWindow(const std::function<void(QWidget *)> &open)
{
    auto *window = new GallerySamplePage(kThemeGalleryWindow, {QStringLiteral("主题"), 48, 16, 60, 58, 50, 6});
    // The overlay host is shared state: it points to this window just while the dialog opens and
    // is cleared right after, so that later overlays don't land in this sample.
    setOverlayHost(window);
    open(window);
    setOverlayHost(nullptr);
    // Brings the dialogs' routes to their settled state, so that the picture doesn't catch them
    // while they are opening. Without a host there is nothing to settle.
    if (ZyDialogHost *host = ZyDialogHost::of(window, false)) {
        for (ZyDialogRoute *route : host->routes())
            route->settleForPreview();
    }
    return window;
}

const GalleryRegistration themeConflictDialog(QStringLiteral("theme_share"), QStringLiteral("Bill type conflicts"), [] {
    openGalleryDatabase();
    const auto dialog = [](bool partial) {
        return themeWindow([partial](QWidget *window) {
            QList<ThemeShareBillType> conflicts;
            QHash<QString, BillTypeBean> matches;
            themeConflictSample(conflicts, matches);
            leaveOpen(ThemeShareTypeConflictDialog::show(conflicts, matches, window));
            if (partial) {
                // The view is looked up in the window because show() doesn't hand it back. Both
                // ids come from themeConflictSample(), and since everything starts out chosen, a
                // toggle leaves the entry out.
                if (auto *view = galleryTopDialogView<ThemeShareTypeConflictDialog>(window)) {
                    view->toggle(QStringLiteral("1"));
                    view->toggle(QStringLiteral("twin"));
                }
            }
        });
    };
    return galleryRow({{QStringLiteral("all chosen"), dialog(false)}, {QStringLiteral("two left out"), dialog(true)}});
});

const GalleryRegistration themeApplyDialog(QStringLiteral("theme_share"), QStringLiteral("Apply dialog"), [] {
    openGalleryDatabase();
    const auto dialog = [](int code, bool typesOn) {
        return themeWindow([code, typesOn](QWidget *window) {
            leaveOpen(ThemeShareApplyDialog::show(themeSample(), window));
            auto *view = galleryTopDialogView<ThemeShareApplyDialog>(window);
            if (!view)
                return;
            ThemeShareApplyController &controller = view->controller();
            controller.applyTypesOn.set(typesOn);
            // The steps are ordered, and each flag is set once the code has passed its step. A
            // code of 2 marks the layout alone as done; a code of 4 marks layout and settings, and
            // the bill types only if they were switched on.
            controller.layoutDone.set(code > 1);
            controller.typesDone.set(code > 2 && typesOn);
            controller.settingsDone.set(code > 3);
            // Set last, so that whatever reacts to the progress finds the flags already in place.
            controller.progress.set(code);
        });
    };
    return galleryRow({{QStringLiteral("ready"), dialog(ThemeShareApplyController::kIdle, false)},
                       {QStringLiteral("applying the bill types"), dialog(ThemeShareApplyController::kTypes, true)},
                       {QStringLiteral("done, bill types left out"), dialog(ThemeShareApplyController::kDone, false)}});
});

const GalleryRegistration
    themeApplyTypesPage(QStringLiteral("theme_share"), QStringLiteral("Apply bill types page"), [] {
        openGalleryDatabase();
        const auto page = [](bool partial) {
            ThemeShareBean theme;
            QList<ThemeShareBillType> types;
            int parents = 0;
            for (const BillTypeBean &type : BillTypeManager::instance().types()) {
                // Walks the top-level types with ids below 495 and takes at most seven of them.
                if (type.fatherTid.value_or(0) > 0 || type.tid.value_or(0) >= 495 || parents == 7)
                    continue;
                const QString id = QString::number(*type.tid);
                types.append(
                    {type.name.value_or(QString()), type.useWord(), type.icon, id, QString(), type.income.value_or(2)});
                ++parents;
                // `parents` has already been counted up, so the limit runs 2, 4, 0 and then
                // repeats: the first parent gets up to two subtypes, the second up to four, the
                // third none. mid() gives fewer if fewer exist. Subtypes take the parent's income
                // value rather than their own.
                for (const BillTypeBean &child :
                     BillTypeManager::instance().subTypesOf(*type.tid).mid(0, parents % 3 * 2))
                    types.append({child.name.value_or(QString()), child.useWord(), child.icon,
                                  QString::number(*child.tid), id, type.income.value_or(2)});
            }
            theme.billTypes = types;
            auto *controller = new ThemeShareApplyController(1, theme);
            auto *view = new ThemeShareApplyBillTypePage(controller);
            // From here the view owns the controller, which had to exist first to be passed to the
            // constructor.
            controller->setParent(view);
            if (partial) {
                // Edits a copy of the chosen ids and sets it back in one go, so the page sees one
                // change instead of two.
                QSet<QString> chosen = controller->selectedTypeIds.get();
                // Picked by position in the list: if the first parent brought two subtypes, 1 is
                // its first subtype and 3 the second parent.
                chosen.remove(types.value(1).id);
                chosen.remove(types.value(3).id);
                controller->selectedTypeIds.set(chosen);
                controller->typesDone.set(true);
                // The management button fades in.
                QElapsedTimer fading;
                fading.start();
                // An animation advances only while events are processed, so the wait keeps the
                // event loop turning instead of sleeping.
                while (fading.elapsed() < 400)
                    QApplication::processEvents();
            }
            view->setFixedSize(420, 640);
            return view;
        };
        return galleryRow(
            {{QStringLiteral("all chosen"), page(false)}, {QStringLiteral("two left out, applied"), page(true)}});
    });

} // namespace
