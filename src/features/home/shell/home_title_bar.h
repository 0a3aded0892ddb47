#pragma once

#include <QWidget>

#include "core/db/beans/bill_book_bean.h"
#include "widgets/popup_widget.h"

#include <functional>
#include <memory>

class QLabel;
class ThemeToggleButton;
class WindowButtons;
class ZyArrowPopupTrigger;
class ZyTextButton;
class FocusNode;
class SearchBarWidget;
class TextController;

// What the title bar asks of the window around it.
struct HomeTitleBarActions
{
    // A search text was submitted.
    std::function<void(const QString &text)> onSearch;
    // The record button.
    std::function<void()> onRecord;
    // The light/dark switch.
    std::function<void()> onToggleTheme;
    // The avatar while nobody is signed in.
    std::function<void()> onSignIn;
    // "退出登录" in the user card, after the confirmation: whether to clear
    // the local data.
    std::function<void(bool clearLocalData)> onLogout;
    // The profile button of the user card.
    std::function<void()> onShowProfile;
    // A book chosen on the switcher.
    std::function<void(const BillBookBean &book)> onBookChosen;
};

// The main window's title bar, 50 high: the avatar, the book switcher and
// the search box, an empty stretch that moves the window (a double click
// maximises it), the record button, the light/dark switch and the caption
// buttons.
class HomeTitleBar : public QWidget
{
    Q_OBJECT
public:
    explicit HomeTitleBar(HomeTitleBarActions actions, QWidget *parent = nullptr);

    static constexpr int kHeight = 50;

    // The statistics page shows neither the book switcher nor the search.
    void setShowsBookAndSearch(bool shows);
    // Shows the current book's name on the switcher.
    void refreshBook();

    ZyTextButton *bookButton() const { return book_; }
    SearchBarWidget *searchField() const { return search_; }
    TextController *searchText() const { return searchText_; }
    FocusNode *searchFocus() const { return searchFocus_; }
    ZyTextButton *recordButton() const { return record_; }
    ThemeToggleButton *themeToggle() const { return theme_; }
    WindowButtons *windowButtons() const { return windowButtons_; }
    ZyArrowPopupTrigger *avatar() const { return avatar_; }
    QWidget *dragArea() const { return dragArea_; }

    QSize sizeHint() const override { return QSize(800, kHeight); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void openBookMenu();
    QWidget *buildUserCard(std::function<void()> dismiss);

    HomeTitleBarActions actions_;
    ZyArrowPopupTrigger *avatar_ = nullptr;
    ZyTextButton *book_ = nullptr;
    QLabel *bookName_ = nullptr;
    TextController *searchText_ = nullptr;
    FocusNode *searchFocus_ = nullptr;
    SearchBarWidget *search_ = nullptr;
    QWidget *dragArea_ = nullptr;
    ZyTextButton *record_ = nullptr;
    ThemeToggleButton *theme_ = nullptr;
    WindowButtons *windowButtons_ = nullptr;
};
