#pragma once

#include "core/beans/contact.h"
#include "widgets/painted_grid_view.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class GroupAzList;
class QLabel;
class QStackedWidget;
class ContactGridView;

// What a ContactChooseSheet offers and how it reports.
struct ContactChooseSheetArgs
{
    // The contact chosen so far, highlighted in the grid; 0 highlights "不指定".
    std::optional<qint64> cmgid;
    QList<qint64> excludeCmgid;
    bool hideMgr = false;
    // Offers "不指定" (a contact of id 0) first.
    bool noset = false;
    bool showSearch = true;
    bool showTitle = true;
    bool showCloseLeading = false;
    // Receives the choice; without it a choice closes the sheet's dialog.
    std::function<void(const Contact &)> onResult;
    // Closes the pop-up that hosts the sheet, before the manager opens.
    std::function<void()> hostPopupCloser;
    // The closer a responsive layout hands over; a choice calls it after
    // onResult.
    std::function<void()> onPressed;
};

// Picks one active contact, from a grid of avatars or from the letter list;
// which of the two is remembered on the device. Lists follow the contact
// cache, so a contact added through the manager shows at once.
class ContactChooseSheet : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *kViewTypeKey = "kStorageContactViewType";
    static constexpr int kGridView = 1;
    static constexpr int kListView = 2;

    explicit ContactChooseSheet(ContactChooseSheetArgs args, QWidget *parent = nullptr);
    ~ContactChooseSheet() override;

    // Opens the sheet (no search button, title and close button on) in a
    // dialog 400 wide; the chosen contact, none when closed.
    static QCoro::Task<std::optional<Contact>> show(QWidget *context, ContactChooseSheetArgs args);
    // The chooser of the bill forms: "不指定" first; a group of id 0 for it.
    static QCoro::Task<std::optional<CommonGroupBean>> show(QWidget *context, std::optional<qint64> current);

    // Where the manage button leads and where the search button leads; the
    // contact screens install them. The manager hands a contact added in it
    // to `onAdded`: one added while choosing is the choice.
    using ManagerOpener = std::function<void(QWidget *context, std::function<void(const Contact &)> onAdded)>;
    static ManagerOpener &managerOpener();
    static std::function<void(QWidget *context)> &searchOpener();

    // The entries offered, "不指定" included, in the order of the view shown.
    QList<Contact> entries() const;
    int viewType() const { return viewType_; }
    void toggleViewType();
    void choose(const Contact &contact);
    GroupAzList *list() const { return list_; }
    ContactGridView *grid() const { return grid_; }
    bool isEmptyShown() const;
    QWidget *managerButton() const { return manager_; }

    static Contact unspecified();

private:
    void rebuild();
    void openManager();

    ContactChooseSheetArgs args_;
    int viewType_ = kGridView;
    QList<Contact> entries_;
    QStackedWidget *stack_ = nullptr;
    GroupAzList *list_ = nullptr;
    ContactGridView *grid_ = nullptr;
    QWidget *gridScroll_ = nullptr;
    QWidget *empty_ = nullptr;
    QWidget *manager_ = nullptr;
    QWidget *switch_ = nullptr;
};

// The grid of the contact chooser: avatars in a ring with the name under
// them, the current contact in the primary colour, each cell a row of the
// view's model named by its contact. Arrow keys move the keyboard cell,
// Enter or Space chooses it.
class ContactGridView : public PaintedGridView
{
    Q_OBJECT
public:
    static constexpr int kCellWidth = 70;
    static constexpr int kSpacing = 8;

    explicit ContactGridView(QWidget *parent = nullptr);

    // New entries; the same contacts in the same order (a rename, a new
    // avatar, another current one) patch the cells that changed.
    void setEntries(QList<Contact> entries, std::optional<qint64> current);
    std::function<void(int index)> onTap;

    int columns() const;
    bool isHighlighted(int index) const;
    int keyboardCell() const { return currentRow(); }
    const Contact &entryAt(int index) const;

    QSize sizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    Placement place(double width) const override;

private:
    class Model;
    int columnsFor(int width) const;

    Model *model_;
    std::optional<qint64> current_;
};
