/*
 * Builds the window's top bar as one row of widgets and turns what the user does there into calls
 * on the actions handed in. The bar itself changes neither the book, the theme nor the login; it
 * reports the wish and reads the result back from the shared DataCenter, BookManager and
 * UserController. The book's name follows their change signals through refreshBook, while the user
 * card is filled from their values at the moment it is built. Logging out is the one action that
 * waits for an answer first, in a coroutine that may outlive the bar.
 */
#include "features/home/shell/home_title_bar.h"

#include "app/app_button_style.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/controllers/user_controller.h"
#include "core/managers/book_manager.h"
#include "features/home/shell/theme_toggle_button.h"
#include "widgets/app_icons.h"
#include "widgets/asset_picture.h"
#include "widgets/book_menu.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/zy_popup_layer.h"
#include "widgets/focus_node.h"
#include "widgets/my_list_tile.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/search_bar_widget.h"
#include "widgets/styled_font.h"
#include "widgets/text_controller.h"
#include "widgets/window_buttons.h"
#include "widgets/zy_arrow_popup_trigger.h"
#include "widgets/zy_gesture_detector.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_icon_view.h"
#include "widgets/zy_image.h"
#include "widgets/zy_text_button.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <QWindow>

#include <memory>

namespace {

constexpr int kSearchWidth = 250;
constexpr int kSearchHeight = 32;

// The empty stretch of the bar: dragging it moves the window, a double click
// maximises or restores it.
class DragArea : public QWidget
{
public:
    DragArea()
    {
        setObjectName(QStringLiteral("TitleBarDragArea"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // From here the window system carries out the move, so no mouse-move handling is needed.
        // windowHandle() is null as long as the window has no native one, and the press then goes
        // to the base class.
        if (event->button() == Qt::LeftButton && window()->windowHandle()) {
            window()->windowHandle()->startSystemMove();
            event->accept();
            return;
        }
        QWidget::mousePressEvent(event);
    }
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        if (window()->isMaximized())
            window()->showNormal();
        else
            window()->showMaximized();
    }
};

// An unset address and an empty one both fall back to the packaged picture.
QString avatarAddress()
{
    const std::optional<QString> &avatar = DataCenter::instance().profile().get().avatar;
    return avatar && !avatar->isEmpty() ? *avatar : QStringLiteral("assets/images/def_user.png");
}

ZyImage *avatarImage(double side)
{
    ZyImageOptions options;
    options.image = avatarAddress();
    options.width = side;
    options.height = side;
    // A radius of half the side makes the square a circle: 14 for the avatar of 28 in the bar, 24
    // for the one of 48 in the card.
    options.borderRadius = CornerRadii::all(side / 2);
    auto *image = new ZyImage(options);
    image->setFixedSize(int(side), int(side));
    return image;
}

// A nickname of nothing but spaces counts as none. The name is then made from the user id, so uid
// 1024 reads 用户1024 before translation.
QString userName()
{
    const std::optional<QString> &nickname = DataCenter::instance().profile().get().nickname;
    const QString trimmed = nickname.value_or(QString()).trimmed();
    if (!trimmed.isEmpty())
        return trimmed;
    return translateArgs(QStringLiteral("用户%s"), {QString::number(UserController::instance().uid())});
}

} // namespace

HomeTitleBar::HomeTitleBar(HomeTitleBarActions actions, QWidget *parent)
    : QWidget(parent)
    , actions_(std::move(actions))
{
    setObjectName(QStringLiteral("HomeTitleBar"));
    setFixedHeight(kHeight);
    auto *row = new QHBoxLayout(this);
    // There is no right margin, so the caption buttons reach the edge of the bar.
    row->setContentsMargins(12, 0, 0, 0);
    row->setSpacing(0);

    ZyArrowPopupTrigger::Options popup;
    popup.popupPadding = QMargins(12, 12, 12, 12);
    // The first function builds the button, the second the card that opens from it. Whether
    // someone is signed in is asked at the tap, not when the button is built, so one button serves
    // both cases; while signed out, toggle is not called and the card stays closed.
    avatar_ = new ZyArrowPopupTrigger(
        [this](QWidget *, std::function<void()> toggle) -> QWidget * {
            auto *button = new ZyGestureDetector(avatarImage(28), [this, toggle] {
                if (UserController::instance().logined())
                    toggle();
                else if (actions_.onSignIn)
                    actions_.onSignIn();
            });
            button->setObjectName(QStringLiteral("AvatarButton"));
            button->setToolTip(translate(QStringLiteral("我的")));
            return button;
        },
        [this](QWidget *, std::function<void()> dismiss) { return buildUserCard(std::move(dismiss)); }, popup);
    row->addWidget(avatar_, 0, Qt::AlignVCenter);

    bookName_ = new QLabel;
    bookName_->setFont(styledFont(bookName_->font(), 14, QFont::DemiBold));
    auto *bookContent = new QWidget;
    auto *bookRow = new QHBoxLayout(bookContent);
    bookRow->setContentsMargins(0, 0, 0, 0);
    bookRow->setSpacing(2);
    bookRow->addWidget(bookName_);
    bookRow->addWidget(new ZyIconView(AppIcon::arrowDropDown, 18));
    book_ = new ZyTextButton(bookContent, [this] { openBookMenu(); });
    book_->setObjectName(QStringLiteral("BookSwitcher"));
    book_->setToolTip(translate(QStringLiteral("切换账本")));
    row->addSpacing(8);
    row->addWidget(book_, 0, Qt::AlignVCenter);

    searchText_ = new TextController(QString(), this);
    // Owned by the bar just until the field exists and takes it over below.
    searchFocus_ = new FocusNode(this);
    SearchBarWidget::Options searchLook;
    searchLook.placeholder = translate(QStringLiteral("搜索分类、备注、金额、标签、成员、付款人、联系人、项目或商家"));
    searchLook.controller = searchText_;
    searchLook.focusNode = searchFocus_;
    searchLook.onSubmitted = [this](const QString &text) {
        // Calling an empty std::function throws, so each action is checked before use and one left
        // unset does nothing.
        if (actions_.onSearch)
            actions_.onSearch(text);
    };
    search_ = new SearchBarWidget(searchLook);
    // The field lets go of its focus node when it goes, so the node goes
    // after it.
    searchFocus_->setParent(search_);
    search_->setObjectName(QStringLiteral("TitleBarSearch"));
    row->addSpacing(8);
    row->addWidget(search_, 0, Qt::AlignVCenter);

    dragArea_ = new DragArea;
    // The one item in the row with a stretch factor, so it takes the width the others leave over.
    row->addWidget(dragArea_, 1);

    auto *recordContent = new QWidget;
    auto *recordRow = new QHBoxLayout(recordContent);
    recordRow->setContentsMargins(0, 0, 0, 0);
    recordRow->setSpacing(4);
    recordRow->addWidget(new ZyIconView(AppIcon::add, 15, ZyContextExtensions::foregroundColor));
    auto *recordLabel = new QLabel(translate(QStringLiteral("记一笔")));
    recordLabel->setFont(styledFont(recordLabel->font(), 14, QFont::Bold));
    recordRow->addWidget(recordLabel);
    ZyTextButton::Options recordLook;
    recordLook.style = AppButtonStyle::instance().primary();
    record_ = new ZyTextButton(
        recordContent,
        [this] {
            if (actions_.onRecord)
                actions_.onRecord();
        },
        recordLook);
    record_->setObjectName(QStringLiteral("RecordButton"));
    // The primary look is made from the theme: white text in the dark one.
    ThemeFollow::apply(record_, [button = record_] { button->setStyle(AppButtonStyle::instance().primary()); });
    // Ctrl+N is just named here; this class binds no key to it.
    record_->setToolTip(translate(QStringLiteral("记一笔")) + QStringLiteral(" (Ctrl+N)"));
    row->addWidget(record_, 0, Qt::AlignVCenter);
    row->addSpacing(10);
    theme_ = new ThemeToggleButton([this] {
        if (actions_.onToggleTheme)
            actions_.onToggleTheme();
    });
    row->addWidget(theme_, 0, Qt::AlignVCenter);
    row->addSpacing(10);
    windowButtons_ = new WindowButtons;
    row->addWidget(windowButtons_, 0, Qt::AlignTop);

    // Called once by hand because the signals tell of later changes only. The book list is watched
    // as well as the current id, since a book's name can change while its id stays the same.
    refreshBook();
    BookManager &books = BookManager::instance();
    connect(&DataCenter::instance().currentBookId(), &ObservableBase::changed, this, &HomeTitleBar::refreshBook);
    connect(&books.observableBooks(), &ObservableBase::changed, this, &HomeTitleBar::refreshBook);
}

// The width of the hidden widgets goes to the drag area, the stretching item of the row. The fixed
// spacing around them stays.
void HomeTitleBar::setShowsBookAndSearch(bool shows)
{
    book_->setVisible(shows);
    search_->setVisible(shows);
}

void HomeTitleBar::refreshBook()
{
    // Looks the book up afresh on each call, so it makes no difference which of the two signals
    // brought it here.
    const BillBookBean book = BookManager::instance().bookOf(DataCenter::instance().currentBookId().get());
    bookName_->setText(book.name);
}

void HomeTitleBar::openBookMenu()
{
    // The choice is just passed on to onBookChosen. The switcher's text is not touched here; it
    // follows when the current book id changes and refreshBook runs.
    const BillBookBean current = BookManager::instance().bookOf(DataCenter::instance().currentBookId().get());
    showBookMenu(window(), book_, ChooseTypeExt::books(ChooseType::all),
                 [this](const BillBookBean &book) {
                     if (actions_.onBookChosen)
                         actions_.onBookChosen(book);
                 },
                 current);
}

// Builds the content of the avatar's popup. Name, days and id are read once, so a card already
// open does not follow later changes. The handlers hold their own copies of dismiss, because the
// parameter is gone by the time one of them is tapped.
QWidget *HomeTitleBar::buildUserCard(std::function<void()> dismiss)
{
    // Any code that begins with en counts, en_US too; the English card is 40 wider.
    const bool english = DataCenter::instance().languageCode().startsWith(QStringLiteral("en"));
    auto *card = new QWidget;
    card->setFixedWidth(english ? 280 : 240);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(avatarImage(48));
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    QLabel *name = PageKit::text(userName(),
                                 PageKit::TextLook {.size = 15,
                                                    .weight = QFont::Bold,
                                                    .color = ZyContextExtensions::color87,
                                                    .alignment = Qt::AlignLeft,
                                                    .wrap = true});
    name->setObjectName(QStringLiteral("UserName"));
    names->addWidget(name);
    QLabel *days = PageKit::text(
        translateArgs(QStringLiteral("记账第%s天"), {QString::number(UserController::instance().bookingkeepDays())}),
        PageKit::TextLook {.size = 12,
                           .weight = QFont::DemiBold,
                           .color = ZyContextExtensions::color54,
                           .alignment = Qt::AlignLeft,
                           .wrap = true});
    days->setObjectName(QStringLiteral("BookkeepingDays"));
    names->addWidget(days);
    header->addLayout(names, 1);
    auto *profile = new ZyIconButton(AppIcon::chevronRight, [this, dismiss] {
        dismiss();
        if (actions_.onShowProfile)
            actions_.onShowProfile();
    });
    header->addWidget(profile, 0, Qt::AlignTop);
    column->addLayout(header);
    column->addSpacing(8);
    column->addWidget(new DialogDivider);

    // uid 1024 gives QX1024. The row shows this text and the clipboard gets the same, prefix
    // included.
    const QString id = QStringLiteral("QX") + QString::number(UserController::instance().uid());
    MyListTile::Options idRow;
    idRow.title = QStringLiteral("ID");
    auto *trailing = new QWidget;
    auto *trailingRow = new QHBoxLayout(trailing);
    trailingRow->setContentsMargins(0, 0, 0, 0);
    trailingRow->setSpacing(4);
    trailingRow->addWidget(PageKit::text(id,
                                         PageKit::TextLook {.size = 14,
                                                            .weight = QFont::Normal,
                                                            .color = ZyContextExtensions::color87,
                                                            .alignment = Qt::AlignRight,
                                                            .wrap = true}));
    trailingRow->addWidget(new ZyIconView(AppIcon::contentCopy, 12, ZyContextExtensions::color54));
    idRow.trailing = trailing;
    idRow.padding = QMargins(10, 0, 10, 0);
    idRow.onTap = [dismiss, id] {
        dismiss();
        QApplication::clipboard()->setText(id);
        showToast(translate(QStringLiteral("复制成功")));
    };
    auto *idTile = new MyListTile(idRow);
    idTile->setObjectName(QStringLiteral("UserIdRow"));
    column->addWidget(idTile);

    auto *logoutLabel = new QLabel(translate(QStringLiteral("退出登录")));
    auto *logout = new ZyTextButton(logoutLabel, [this, dismiss] {
        dismiss();
        // The bar may be destroyed while the question is open, so the coroutine is given a
        // QPointer, which turns null in that case, in place of this.
        QPointer<HomeTitleBar> self(this);
        // The lambda captures nothing and takes the pointer as a parameter. Parameters are copied
        // into the coroutine's frame, whereas captures live in the lambda object, a temporary that
        // is gone when this statement ends, while the coroutine may still be waiting.
        [](QPointer<HomeTitleBar> bar) -> QCoro::Task<> {
            QCoro::Task<QList<bool>> asking = showAlertCheckDialog(translate(QStringLiteral("退出帐号")),
                                                                   translate(QStringLiteral("您确定要退出登录吗？")),
                                                                   translate(QStringLiteral("同时清空本地所有数据")));
            // Item 0 is the confirmation, item 1 the checkbox about clearing local data. value()
            // gives false past the end of the list, so an empty answer logs nobody out, and true
            // followed by false logs out without asking for the data to be cleared.
            const QList<bool> answer = co_await asking;
            if (bar && answer.value(0) && bar->actions_.onLogout)
                bar->actions_.onLogout(answer.value(1));
        }(self);
    });
    logout->setObjectName(QStringLiteral("LogoutButton"));
    logout->setFixedHeight(36);
    column->addWidget(logout);
    return card;
}

void HomeTitleBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ZyContextExtensions::backgroundColor());
}
