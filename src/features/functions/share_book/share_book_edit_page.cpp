/*
 * Builds the page that creates a shared book or edits an existing one, and carries out the actions
 * of its rows. Edits collect in edited_, while opening_ holds the state they are compared with and
 * members_ the people shown. Data goes from loadData, which fills members_, to rebuild, which
 * drops the rows and makes them anew; a watch on the book's database row feeds outside changes
 * into the same path. Saving ends in store, which uploads a picked cover before it sends the book.
 * Handlers that touch the page after an await hold a QPointer to it and test that first, since the
 * page can be closed while they wait.
 */
#include "features/functions/share_book/share_book_edit_page.h"
#include "widgets/theme_follow.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/file_util.h"
#include "common/random_id.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/controllers/cash_controller.h"
#include "core/controllers/user_controller.h"
#include "core/db/app_database.h"
#include "core/db/daos/bill_book_dao.h"
#include "core/db/db.h"
#include "core/db/watched_query.h"
#include "core/http/image_apis.h"
#include "core/managers/bill_controller.h"
#include "core/managers/book_manager.h"
#include "core/managers/member_manager.h"
#include "core/managers/share_book_manager.h"
#include "features/functions/book/book_bill_move_sheet.h"
#include "features/functions/book/book_page_parts.h"
#include "features/functions/book/book_settle_page.h"
#include "features/functions/book/book_type_choose_sheet.h"
#include "features/functions/home_edit/home_edit_page.h"
#include "features/functions/member/member_edit_dialog.h"
#include "features/functions/member/member_manager_page.h"
#include "features/functions/share_book/book_invite_code_dialog.h"
#include "features/functions/share_book/share_book_members_page.h"
#include "features/home/cash/cash_group_manager_page.h"
#include "widgets/app_icons.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/my_list_tile.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/picker_image.h"
#include "widgets/pin_code_confirm.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/sheet/chooser_pages.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_cupertino_switch.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_image.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QColor kShareEditBlue(0xFF2196F3);
const QColor kShareEditRed(0xFFF44336);

// Stands in when a page hook was never set: the log names the missing part and the user gets a
// general toast, so the tap still has an answer.
void shareEditUnavailable(const QString &what)
{
    logInfo(QStringLiteral("%1 is not installed").arg(what), QStringLiteral("ShareBookEdit"));
    showToast(translate(QStringLiteral("该功能暂未开放")));
}

// The dotted circle with a plus that adds a member in create mode.
class ShareEditAddCircle : public QWidget
{
public:
    explicit ShareEditAddCircle(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        setFixedSize(44, 44);
        // The circle is the content of a button, so it lets clicks through to that button instead
        // of taking them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor colour = ZyContextExtensions::color54(this);
        QPen pen(colour, 1.2, Qt::DashLine);
        painter.setPen(pen);
        // The inset keeps the stroke inside the widget: the circle runs from 1 to 43, and half of
        // the 1.2 wide pen reaches 0.4 and 43.6 of 44.
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        painter.setPen(QPen(colour, 1.6));
        // Taken from a QRectF, the centre is exactly 22, 22; the integer QRect would round it to
        // 21. The arms of the plus then run from 14 to 30.
        const QPointF centre = QRectF(rect()).center();
        painter.drawLine(centre - QPointF(8, 0), centre + QPointF(8, 0));
        painter.drawLine(centre - QPointF(0, 8), centre + QPointF(0, 8));
    }
};

// The members row of edit mode: a click or Enter outside the avatars opens
// the members page.
class ShareEditTapArea : public QWidget
{
public:
    // onTap must not be empty, as the event handlers call it without a test.
    explicit ShareEditTapArea(std::function<void()> onTap, QWidget *parent = nullptr)
        : QWidget(parent)
        , onTap_(std::move(onTap))
    {
        // Key events arrive only with focus, so the row must be able to take it, by Tab as well as
        // by click.
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Accepting the left press makes this widget receive the matching release; a press of another
    // button is left to the parent.
    void mousePressEvent(QMouseEvent *event) override { event->setAccepted(event->button() == Qt::LeftButton); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A press that is dragged off the row before the release counts as cancelled.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            onTap_();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
            onTap_();
            return;
        }
        // The other keys go to the base class, which ignores them, so that a parent can still
        // react.
        QWidget::keyPressEvent(event);
    }

private:
    std::function<void()> onTap_;
};

qint64 shareEditUid()
{
    return UserController::instance().uid();
}

} // namespace

// Made on the first call and alive until the program ends. The reference lets other code set the
// hooks, which onTypesTap reads at the time of the tap.
ShareBookEditHooks &shareBookEditHooks()
{
    static ShareBookEditHooks hooks;
    return hooks;
}

// loadData goes before rebuild because the members strip is drawn from members_, which would still
// be empty.
ShareBookEditPage::ShareBookEditPage(std::optional<BillBookBean> book, std::function<void()> close, QWidget *parent)
    : BookEditPageBase(std::move(book), std::move(close), parent)
{
    buildFrame(QStringLiteral("ShareBookEdit"));
    follow(edited_.get().bid);
    loadData();
    rebuild();
}

ShareBookEditPage::~ShareBookEditPage() = default;

// The page is made in one of two ways: by the builder, which gets a close callback to hand on, or
// by the fallback, which puts a page without one into a dialog. Both take a copy of the book; no
// book means create mode.
QCoro::Task<> ShareBookEditPage::open(QWidget *context, std::optional<BillBookBean> book)
{
    ResponsivePushOptions<QVariant> options;
    // The context is held weakly, because the fallback runs later than this line and the widget
    // may be gone by then.
    options.fallback = [book, context = QPointer<QWidget>(context)]() -> QCoro::Task<std::optional<QVariant>> {
        co_await BookPageParts::showInDialog(context, new ShareBookEditPage(book));
        co_return std::nullopt;
    };
    co_await ResponsiveLayoutPush::pushOrShow<QVariant>(
        context,
        [book](int, bool, std::function<void()> close) -> QWidget * {
            return new ShareBookEditPage(book, std::move(close));
        },
        options);
}

// Without the test for a positive uid, a user id of 0 would count as the creator of a book whose
// owner is 0.
bool ShareBookEditPage::isCreator() const
{
    const qint64 uid = shareEditUid();
    return uid > 0 && edited_.get().ownerUser == uid;
}

// Tells whether there is something to save, and is false in create mode or with no opening state.
// The name comes from the text field, since that is where the user types it. Categories are not
// compared, as follow copies them from the stored row.
bool ShareBookEditPage::changed() const
{
    if (!isModify() || !opening_)
        return false;
    const BillBookBean &book = edited_.get();
    const BillBookBean &start = *opening_;
    // An unset type counts as 0. Turning AA on and off again on a book without a type leaves 0
    // against unset, which is no change.
    return name_->text() != start.name || book.customIcon != start.customIcon || book.foreColor != start.foreColor
        || book.extend2 != start.extend2 || book.bookType.value_or(0) != start.bookType.value_or(0);
}

QString ShareBookEditPage::title() const
{
    // The name goes in after the translation, so the looked-up text stays the same for each book.
    // A book called Trip gives "Trip · 设置".
    if (isModify())
        return translate(QStringLiteral("%s · 设置")).replace(QStringLiteral("%s"), edited_.get().name);
    return translate(QStringLiteral("添加共享账本"));
}

// Watches the database row of one book. The old watch is dropped first, so a page moved to another
// book no longer hears of the former one; an id that is unset, 0 or negative has no row to watch.
void ShareBookEditPage::follow(std::optional<qint64> bid)
{
    bookQuery_.reset();
    if (bid.value_or(0) <= 0)
        return;
    bookQuery_ = dbInstance().dao<BillBookDao>().bookStream(*bid);
    const QPointer<ShareBookEditPage> self(this);
    bookQuery_->listen(this, [self](const std::optional<BillBookBean> &stored) {
        // A row that vanished brings an empty value, and the page then keeps its last copy.
        if (!self || !stored)
            return;
        // What other pages and the sync changed; the user's unsaved name,
        // cover, colour, start day and AA flag stay.
        BillBookBean book = self->edited_.get();
        book.sMids = stored->sMids;
        book.types = stored->types;
        book.extend1 = stored->extend1;
        // edited_ must be replaced before loadData runs, because the member list is worked out
        // from it.
        self->edited_.replace(book);
        self->loadData();
    });
}

// Moves an open page to another book and drops the unsaved edits of the one before. The same id
// returns early, so a repeated call does not wipe what the user is typing.
void ShareBookEditPage::setBook(std::optional<BillBookBean> book)
{
    if (!book || book->bid == edited_.get().bid)
        return;
    opening_ = book;
    // A picture picked for the former book must not be taken for this book's cover, as store
    // compares against this path.
    pickedCover_.reset();
    {
        // The blockers keep the new values from being reported as edits by the user. Each has its
        // own scope, so signals work again before the rebuild.
        QSignalBlocker quiet(&edited_);
        edited_.replace(*book);
    }
    {
        QSignalBlocker quiet(name_);
        name_->setText(book->name);
    }
    follow(book->bid);
    loadData();
    rebuild();
}

// Fills members_ anew. In create mode that leaves the signed-in user alone in the list, so people
// added through onAddMember would be lost by another call; the create branch of onTypesTap returns
// without one for that reason to hold. In edit mode the list is worked out from the book and the
// known members.
void ShareBookEditPage::loadData()
{
    members_.clear();
    if (!isModify()) {
        const ProfileBean profile = DataCenter::instance().profile().get();
        const qint64 uid = shareEditUid();
        MemberBean creator;
        const QString nickname = profile.nickname.value_or(QString());
        // An empty nickname is replaced by a random one, so the creator has a name in the strip
        // and in the data sent.
        creator.name = nickname.isEmpty() ? randomId(6) : nickname;
        creator.sName = creator.name;
        creator.sImage = profile.avatar;
        creator.userId = uid;
        members_.append(creator);
        BillBookBean book = edited_.get();
        // The owner must equal the creator's userId from above, or the strip would not put the
        // creator badge on that avatar.
        book.ownerUser = uid;
        QSignalBlocker quiet(&edited_);
        edited_.replace(book);
    } else {
        members_ = ShareBookMembersPage::membersOf(edited_.get(), MemberManager::instance().members());
    }
    scheduleRebuild();
}

// Writes 1 for an AA book and 0 for a plain one into the unsaved copy. The note about payers
// appears for an existing book, whose older bills may lack one.
void ShareBookEditPage::setAA(bool on)
{
    editBook([on](BillBookBean &book) { book.bookType = on ? 1 : 0; });
    if (on && isModify()) {
        // A note, not a question: the switch is already on.
        QCoro::Task<> tip = showTipDialog(
            translate(QStringLiteral("提示")),
            translate(QStringLiteral(
                "将账本改成AA账本，若之前的账单没有设置付款人或收款人，会造成结算金额错误哦。（可将这些账单"
                "设置付款人或收款人后再进行结算）")),
            TipDialogOptions {});
        // The task is not awaited: a QCoro task starts at once and runs on after its handle is
        // gone, so the switch does not wait for the note to be closed.
        Q_UNUSED(tip);
    }
}

// Makes the card with the avatars. In edit mode the strip itself opens the members page and an
// unlinked avatar opens the invitation code; in create mode the strip is a plain widget and ends
// in the add button.
QWidget *ShareBookEditPage::buildMembersStrip()
{
    const BillBookBean &book = edited_.get();
    const QPointer<ShareBookEditPage> self(this);
    const bool modify = isModify();
    QWidget *strip = modify ? new ShareEditTapArea([self] {
        if (self)
            self->onMembersTap();
    })
                            : new QWidget;
    strip->setObjectName(QStringLiteral("ShareBookEditMembers"));
    auto *column = new QVBoxLayout(strip);
    column->setContentsMargins(12, 8, 8, 10);
    column->setSpacing(8);
    auto *header = new QHBoxLayout;
    header->addWidget(PageKit::text(
        translate(QStringLiteral("共享成员 (%s)")).replace(QStringLiteral("%s"), QString::number(members_.size())),
        PageKit::look(PageKit::TextRole::Body, 15)));
    header->addStretch(1);
    column->addLayout(header);
    auto *line = new QHBoxLayout;
    line->setSpacing(10);
    // The old entries belong to the previous strip, so they go before new ones are added.
    avatars_.clear();
    addMember_ = nullptr;
    for (const MemberBean &member : std::as_const(members_)) {
        // A box of fixed size with children placed by hand, not by a layout, lets the marks lie on
        // top of the picture.
        auto *box = new QWidget;
        box->setFixedSize(44, 44);
        ZyImageOptions options = MemberManagerPage::avatarOptions(member, 44);
        options.defaultImage = QStringLiteral("assets/images/def_user.png");
        auto *avatar = new ZyImage(options, box);
        avatar->setGeometry(0, 0, 44, 44);
        avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Both sides could be 0 for people without an account, so the userId must be positive
        // before it is compared with the owner. A linked member who is not the owner gets neither
        // badge nor mark.
        if (member.userId.value_or(0) > 0 && member.userId == book.ownerUser) {
            auto *badge = new QLabel(translate(QStringLiteral("创建者")), box);
            badge->setObjectName(QStringLiteral("creatorBadge"));
            badge->setAlignment(Qt::AlignCenter);
            ThemeFollow::setStyleSheet(badge, [=](const QWidget *place) {
                return QStringLiteral("QLabel { background: %1; color: white; border-radius: 5px; "
                                      "font-size: 8px; }")
                    .arg(ZyContextExtensions::tintColor(place).name());
            });
            // The badge sits on the lower edge of the picture: 33 + 11 = 44, with 4 left free at
            // each side of its 36.
            badge->setGeometry(4, 33, 36, 11);
            badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        } else if (member.userId.value_or(0) <= 0) {
            auto *unlinked = new QLabel(box);
            unlinked->setObjectName(QStringLiteral("unlinkedMark"));
            unlinked->setPixmap(AppIcons::pixmap(AppIcon::link, 14, kShareEditRed, devicePixelRatioF()));
            unlinked->setGeometry(30, 30, 14, 14);
            // The marks let the mouse through, so a click on one still reaches the avatar's
            // button.
            unlinked->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        // Names come from the server: a tooltip shows them as plain text.
        auto *button = new ZyCupertinoButton(box, [self, member, modify] {
            if (self && modify)
                self->onBindMember(member);
        });
        button->setObjectName(QStringLiteral("ShareBookEditAvatar"));
        button->setToolTip(member.name.toHtmlEscaped());
        avatars_.append(button);
        line->addWidget(button);
    }
    // In edit mode this button is left out; a tap on the strip leads to the members page instead.
    if (!modify) {
        auto *add = new ZyCupertinoButton(new ShareEditAddCircle, [self] {
            if (self)
                self->onAddMember();
        });
        add->setObjectName(QStringLiteral("ShareBookEditAddMember"));
        add->setToolTip(translate(QStringLiteral("添加成员")));
        addMember_ = add;
        line->addWidget(add);
    }
    line->addStretch(1);
    column->addLayout(line);
    if (modify) {
        auto *chevron = new QLabel;
        chevron->setPixmap(
            AppIcons::pixmap(AppIcon::chevronRight, 18, ZyContextExtensions::color54(this), devicePixelRatioF()));
        header->addWidget(chevron);
    }
    return new ZyCard(strip);
}

// Throws away all rows and makes them from edited_, members_ and opening_, so a handler changes
// those and asks for a rebuild instead of altering a row.
void ShareBookEditPage::rebuild()
{
    // The name row is set aside before the layout is cleared and put back by showNameRow, so the
    // text being typed, which changed() reads, outlives the rebuild.
    keepNameRow();
    PageKit::clearLayout(content_);
    // These refer to widgets of the layout just cleared and must not be used after it.
    rows_.clear();
    avatars_.clear();
    addMember_ = nullptr;
    membersRow_ = nullptr;
    const BillBookBean &book = edited_.get();
    const bool modify = isModify();
    const QPointer<ShareBookEditPage> self(this);
    // Adds one row with an arrow. The title falls back to the translated source text, while the
    // sourceTitle property keeps the untranslated one, which is the same in each language.
    auto addRow = [this](QVBoxLayout *into, const QString &source, MyListTileOptions options) {
        if (options.title.isEmpty() && !options.titleWidget)
            options.title = translate(source);
        options.showArrow = true;
        auto *tile = new MyListTile(options);
        tile->setProperty("sourceTitle", source);
        tile->setObjectName(QStringLiteral("ShareBookEditRow"));
        rows_.append(tile);
        into->addWidget(tile);
        return tile;
    };
    const QColor valueColor = ZyContextExtensions::color54(this);
    auto value = [valueColor](const QString &text) {
        return PageKit::text(text, PageKit::TextLook {.size = 14, .color = valueColor});
    };

    // Cover, name and AA.
    {
        BookPageParts::CoverLook look;
        look.pencilSize = 14;
        look.pencilAt = QPoint(62, 2);
        cover_ = BookPageParts::coverButton(this, book, QStringLiteral("ShareBookEditCover"), look,
                                            BookPageParts::onPage(this, &BookEditPageBase::onImageTap));
        QVBoxLayout *fields = nullptr;
        content_->addWidget(BookPageParts::coverCard(this, cover_, fields));
        showNameRow(fields);

        const auto showAATip = [] {
            TipDialogOptions options;
            options.maxDialogHeight = 360;
            options.maxDialogWidth = 400;
            BookPageParts::showAATip(options);
        };
        MyListTileOptions aaRow;
        aaRow.titleWidget = BookPageParts::aaTitle(this, QStringLiteral("ShareBookEditAAHelp"), showAATip);
        aa_ = BookPageParts::aaSwitch(this, QStringLiteral("ShareBookEditAASwitch"), book.bookType == 1,
                                      [self](bool on) {
                                          if (self)
                                              self->setAA(on);
                                      });
        aaRow.trailing = aa_;
        aaRow.playSound = false;
        // A tap on the row explains AA just as the help button does; the flag changes through the
        // switch alone.
        aaRow.onTap = showAATip;
        auto *aaTile = new MyListTile(aaRow);
        // This row goes into the cover card and has no arrow, so it does not use addRow and has to
        // enter rows_ by hand to be part of the tab order.
        aaTile->setProperty("sourceTitle", QStringLiteral("AA账本"));
        rows_.append(aaTile);
        fields->addWidget(aaTile);
    }

    membersRow_ = buildMembersStrip();
    content_->addWidget(membersRow_);

    // Settings.
    {
        QVBoxLayout *rows = nullptr;
        content_->addWidget(BookPageParts::card(rows));
        MyListTileOptions types = BookPageParts::actionRow(BookPageParts::onPage(this, &ShareBookEditPage::onTypesTap));
        // The number is shown for a new book, whose choice exists in edited_ alone: none gives
        // "未设置", three give "已选 (3)".
        if (!modify) {
            const int chosen = BookPageParts::typeCount(book.types);
            types.trailing = value(
                chosen == 0
                    ? translate(QStringLiteral("未设置"))
                    : translate(QStringLiteral("已选 (%s)")).replace(QStringLiteral("%s"), QString::number(chosen)));
        }
        addRow(rows, QStringLiteral("账本分类"), types);
        // Accounts and tags are opened for a stored book, so a new book has no rows for them.
        if (modify) {
            addRow(rows, QStringLiteral("资产账户"),
                   BookPageParts::actionRow(BookPageParts::onPage(this, &ShareBookEditPage::onAccountsTap)));
            addRow(rows, QStringLiteral("标签"),
                   BookPageParts::actionRow(BookPageParts::onPage(this, &ShareBookEditPage::onTagsTap)));
        }
        addRow(rows, QStringLiteral("首页布局"),
               BookPageParts::layoutRow(book.cards().has_value(), valueColor,
                                        BookPageParts::onPage(this, &ShareBookEditPage::onLayoutTap)));
        addRow(rows, QStringLiteral("账本主题色"),
               BookPageParts::colorRow(book.foreColor, valueColor,
                                       BookPageParts::onPage(this, &ShareBookEditPage::onColorTap)));
        addRow(rows, QStringLiteral("每月开始日"),
               BookPageParts::startDayRow(book.startDay(), valueColor,
                                          BookPageParts::onPage(this, &ShareBookEditPage::onStartDayTap)));
    }

    if (modify) {
        QVBoxLayout *rows = nullptr;
        content_->addWidget(BookPageParts::card(rows));
        // The settlement follows the stored book, not the unsaved switch.
        if (opening_ && opening_->bookType == 1)
            addRow(rows, QStringLiteral("AA账单结算"),
                   BookPageParts::actionRow(BookPageParts::onPage(this, &ShareBookEditPage::onSettle), kShareEditBlue));
        addRow(rows, QStringLiteral("查看账单"),
               BookPageParts::actionRow(BookPageParts::onPage(this, &ShareBookEditPage::onViewBills)));
        const bool creator = isCreator();
        if (creator) {
            addRow(rows, QStringLiteral("迁移至个人账本"),
                   BookPageParts::actionRow(BookPageParts::onPage(this, &ShareBookEditPage::onMoveBills)));
            addRow(rows, QStringLiteral("删除账单"),
                   BookPageParts::actionRow(BookPageParts::onPage(this, &ShareBookEditPage::onDeleteBills),
                                            kShareEditRed));
        }
        // Both titles lead to onDelete, which asks isCreator again to choose between dissolving
        // and leaving.
        addRow(rows, creator ? QStringLiteral("解散账本") : QStringLiteral("退出账本"),
               BookPageParts::actionRow(BookPageParts::onPage(this, &ShareBookEditPage::onDelete), kShareEditRed));
    }
    content_->addStretch(1);
    // Tab reaches the rows in the order they are shown.
    QWidget *previous = name_;
    for (MyListTile *tile : std::as_const(rows_)) {
        // previous stays at the last row that takes focus, so a row that takes none leaves no gap
        // in the chain.
        if (!tile || tile->focusPolicy() == Qt::NoFocus)
            continue;
        setTabOrder(previous, tile);
        previous = tile;
    }
    updateSaveControls();
}

// Sends the book and gives true once the server took it. The order is upload, send, then delete
// the replaced cover, so a refusal at any step leaves the old cover in place. The book is a copy,
// so edits made during the awaits do not alter what is being sent.
QCoro::Task<bool> ShareBookEditPage::store(BillBookBean book)
{
    const QPointer<ShareBookEditPage> self(this);
    // Only a picture picked on this page, in the private temporary folder,
    // is a file of ours to read, upload and delete; any other local
    // reference that came with the book is neither read nor sent.
    const bool local
        = book.customIcon && !book.customIcon->isEmpty() && !book.customIcon->startsWith(QStringLiteral("http"));
    // Set once a new cover was uploaded in this run; the removal of the old one further down
    // depends on it.
    std::optional<QString> uploadedFrom;
    if (local) {
        const std::optional<QString> own
            = pickedCover_ == book.customIcon ? FileUtil::ownTemporaryFile(*book.customIcon) : std::nullopt;
        // A failed upload keeps the picture for another try; its path is
        // no cover.
        const std::optional<QString> address = co_await BookPageParts::uploadCover(own);
        // Without an address nothing is sent, and edited_ still has the local path for the next
        // try.
        if (!self || !address)
            co_return false;
        uploadedFrom = own;
        book.customIcon = *address;
        // A second try after a refusal sends this address again.
        pickedCover_.reset();
        {
            // The page takes over the address too, since the local file is deleted next. Signals
            // are off because this is not an edit by the user.
            QSignalBlocker quiet(&edited_);
            editBook([&address](BillBookBean &edited) { edited.customIcon = *address; });
        }
        FileUtil::deleteFile(*own);
    }
    // Read before the await, so the steps after it go by the mode in which the save began.
    const bool modify = isModify();
    const bool ok = co_await ShareBookManager::instance().createOrUpdate(book, members_);
    // The page is gone, but the server's answer still counts for the caller; nothing below may
    // run, as it uses members.
    if (!self)
        co_return ok;
    if (!ok) {
        // The book may be gone: the server said this user lost it.
        if (modify && !BookManager::instance().getBookFromDB(book.bid))
            closeAfterDone();
        co_return false;
    }
    // The server took the new cover: only now the replaced one goes, and
    // only a picture on the web storage (Apis::deleteImage keeps to this
    // user's own folder); a WebDAV or local reference that came with the
    // book is never handed on.
    const std::optional<QString> oldIcon = opening_ ? opening_->customIcon : std::nullopt;
    // Without an upload in this run the old picture stays, even when the cover was changed or
    // removed in another way.
    if (uploadedFrom && oldIcon && oldIcon != book.customIcon
        && (oldIcon->startsWith(QStringLiteral("https://")) || oldIcon->startsWith(QStringLiteral("http://")))) {
        // Not awaited: the book is already saved, so the result does not hinge on this removal.
        QCoro::Task<> removal = Apis::deleteImage(oldIcon);
        Q_UNUSED(removal);
    }
    if (modify) {
        const qint64 bid = book.bid.value_or(0);
        BookPageParts::showColorOfCurrent(bid, book.foreColor);
        const std::optional<BillBookBean> stored = BookManager::instance().bookOfOrNull(bid);
        // The stored row is preferred to the book sent, as it may hold what the server changed;
        // the copy sent serves when no row is found. From here on changed() compares with this
        // state.
        opening_ = stored ? *stored : book;
        QSignalBlocker quiet(&edited_);
        edited_.replace(*opening_);
    }
    updateSaveControls();
    co_return true;
}

// Decides whether the page may close. While busy_ is set the request is dropped. An existing book
// with changes asks first, and a new one closes without asking, since changed() is false in create
// mode.
QCoro::Task<> ShareBookEditPage::maybeConfirmDismissBeforePop()
{
    if (busy_)
        co_return;
    const QPointer<ShareBookEditPage> self(this);
    if (isModify() && changed()) {
        // A save that fails keeps the page with the edits.
        if (!co_await BookPageParts::mayLeaveAfterAsking(this, translate(QStringLiteral("是否保存当前的修改内容？")),
                                                         translate(QStringLiteral("保存")),
                                                         [this] { return onSave(); }))
            co_return;
    }
    // Tested again because the question or the save may have outlasted the page.
    if (self)
        closeAfterDone();
}

QCoro::Task<> ShareBookEditPage::onLayoutTap()
{
    if (!isModify()) {
        showToast(translate(QStringLiteral("请在添加后修改布局，或在首页底部进入修改")));
        co_return;
    }
    const QPointer<ShareBookEditPage> self(this);
    // The order here fixes the numbers tested below: the first entry answers 1 for a custom
    // layout, the second 2 for a reset.
    const QVariantList entries
        = BookPageParts::sheetEntries({QStringLiteral("自定义布局"), QStringLiteral("重置为默认")});
    const std::optional<QVariant> choice
        = co_await showActionSheetDialog(this, translate(QStringLiteral("首页布局设置")), entries);
    if (!self || !choice)
        co_return;
    const BillBookBean book = edited_.get();
    if (choice->toInt() == 2) {
        const std::optional<bool> answer = co_await showAlertDialog(
            translate(QStringLiteral("重置布局")), translate(QStringLiteral("确定要重置当前账本的首页布局吗？")));
        // An empty answer, from a dialog closed without a choice, counts as a no.
        if (!self || answer != true)
            co_return;
        // The empty list is the reset: it replaces the book's own layout.
        co_await ShareBookManager::instance().updateLayout(book.sBid.value_or(QString()), {});
    } else if (choice->toInt() == 1) {
        co_await HomeEditPage::show(this, book.bid.value_or(0));
    }
    // The new layout arrives through the book row.
    if (self)
        scheduleRebuild();
}

// For a new book the chosen categories stay in edited_ until the save, and a sheet closed without
// a choice changes nothing. For an existing one the page behind the hook gets a copy of the book,
// and the result comes back through the watched row.
QCoro::Task<> ShareBookEditPage::onTypesTap()
{
    const QPointer<ShareBookEditPage> self(this);
    if (!isModify()) {
        const std::optional<QString> chosen = co_await BookTypeChooseSheet::show(this, edited_.get().types);
        if (self && chosen)
            editBook([&chosen](BillBookBean &book) { book.types = *chosen; });
        co_return;
    }
    // A reference may be kept across the await because the hooks are static and outlive the page.
    const auto &open = shareBookEditHooks().openTypePage;
    if (!open) {
        shareEditUnavailable(QStringLiteral("the shared book's type page"));
        co_return;
    }
    co_await open(this, edited_.get(), true);
    if (self)
        loadData();
}

QCoro::Task<> ShareBookEditPage::onAccountsTap()
{
    // Bound to this book's id and then moved on, so this function keeps no share in the
    // controller.
    auto controller = std::make_shared<CashController>(edited_.get().bid);
    co_await CashGroupManagerPage::pushOrShow(this, std::move(controller));
}

QCoro::Task<> ShareBookEditPage::onTagsTap()
{
    const ChooserPages::ShareBookTagsPageHooks &tags = ChooserPages::shareBookTagsPage();
    if (!tags.build) {
        shareEditUnavailable(QStringLiteral("the shared book's tag page"));
        co_return;
    }
    const BillBookBean book = edited_.get();
    // Book and builder are captured by value, so neither the page nor a later change of the hook
    // affects the page being opened.
    co_await ResponsiveLayoutPush::pushOrShowResult(
        this, [book, build = tags.build](int, bool, std::function<void()>) { return build(book); }, false, std::nullopt,
        std::nullopt);
}

QCoro::Task<> ShareBookEditPage::onMembersTap()
{
    const QPointer<ShareBookEditPage> self(this);
    const BillBookBean book = edited_.get();
    co_await ResponsiveLayoutPush::pushOrShowResult(
        this,
        [book](int, bool, std::function<void()> close) -> QWidget * {
            return new ShareBookMembersPage(book, std::move(close));
        },
        false, std::nullopt, std::nullopt);
    // Members may have changed on that page, so the strip is filled again once it closes.
    if (self)
        loadData();
}

// The new person is added to members_ alone and reaches the server when store passes that list to
// createOrUpdate.
QCoro::Task<> ShareBookEditPage::onAddMember()
{
    if (isModify())
        co_return;
    const QPointer<ShareBookEditPage> self(this);
    const std::optional<MemberBean> member = co_await MemberEditDialog::show(this, std::nullopt, true);
    if (!self || !member)
        co_return;
    members_.append(*member);
    scheduleRebuild();
}

// The member is taken by value: the caller's copy lives in the avatar's button, which a rebuild
// during the await can destroy.
QCoro::Task<> ShareBookEditPage::onBindMember(MemberBean member)
{
    // Someone already linked to an account needs no code; an unset userId counts as 0 and passes.
    if (!isModify() || member.userId.value_or(0) >= 1)
        co_return;
    const QPointer<ShareBookEditPage> self(this);
    const BillBookBean book = edited_.get();
    // The dialog's answer is not used, as a join happens on another device; the book is queried
    // again whatever it says.
    co_await BookInviteCodeDialog::show(this, book, member);
    if (!self)
        co_return;
    // A member who joined meanwhile shows as bound.
    co_await ShareBookManager::instance().queryBook(book.sBid.value_or(QString()));
}

// The settle page gets just the book's id and so works on the stored book. Unsaved edits would be
// left out, hence the demand to save first.
QCoro::Task<> ShareBookEditPage::onSettle()
{
    if (changed()) {
        showToast(translate(QStringLiteral("请先保存账本修改再结算")));
        co_return;
    }
    co_await BookSettlePage::push(this, edited_.get().bid.value_or(0), std::nullopt);
}

void ShareBookEditPage::onViewBills()
{
    BookPageParts::viewBills(this, edited_.get().bid.value_or(0));
}

// The creator test is repeated at the tap, and a book without bills ends here without a message.
QCoro::Task<> ShareBookEditPage::onMoveBills()
{
    if (isCreator() && BookPageParts::hasBills(edited_.get().bid.value_or(0)))
        co_await BookBillMoveSheet::show(this, edited_.get(), true);
}

// Deletes all bills of the book but keeps the book itself. After the question no member of the
// page is used, so the deletion and its toast work even if the page closes meanwhile.
QCoro::Task<> ShareBookEditPage::onDeleteBills()
{
    if (!isCreator())
        co_return;
    const BillBookBean book = edited_.get();
    const qint64 bid = book.bid.value_or(0);
    if (!BookPageParts::hasBills(bid))
        co_return;
    const QPointer<ShareBookEditPage> self(this);
    if (!co_await BookPageParts::confirmDeleteBills(book.name) || !self)
        co_return;
    // Deleted only here, the bills would come back with the next sync: the
    // server deletes them first.
    BillQuery query;
    query.where.bids = {bid};
    // Queried after the user agreed, so bills that arrived while the question was open are
    // included.
    const QList<BillBean> bills = BillController::instance().queryBills(query);
    if (co_await ShareBookManager::instance().deleteBills(bills))
        showToast(translate(QStringLiteral("账本账单已全部删除")));
}

QCoro::Task<> ShareBookEditPage::onDelete()
{
    if (!isModify())
        co_return;
    const QPointer<ShareBookEditPage> self(this);
    // The opening state is preferred, so the question names the book as stored and not by a name
    // still being typed.
    const BillBookBean book = opening_.value_or(edited_.get());
    const bool done = isCreator() ? co_await ShareBookActions::dissolve(book) : co_await ShareBookActions::leave(book);
    if (self && done)
        closeAfterDone();
}

// Asks through the PIN dialog and gives true once the book is deleted. It needs no page, so it can
// be called from elsewhere; a no or a closed dialog gives false without a message.
QCoro::Task<bool> ShareBookActions::dissolve(BillBookBean book)
{
    const std::optional<bool> confirmed = co_await PinCodeConfirmDialog::show(
        translate(QStringLiteral("删除")),
        translate(QStringLiteral(
                      "确定解散 [%s] "
                      "共享账本吗？删除后与之相关的账单记录也将清空，且不可恢复！（共享成员设备中的账单也会被删除）"))
            .replace(QStringLiteral("%s"), book.name));
    if (confirmed != true)
        co_return false;
    co_return co_await ShareBookManager::instance().deleteBook(std::move(book));
}

// The counterpart for a member who does not own the book. Unlike dissolve it confirms a refusal
// with a toast; both give false then, so onDelete keeps the page open.
QCoro::Task<bool> ShareBookActions::leave(BillBookBean book)
{
    const std::optional<bool> confirmed = co_await PinCodeConfirmDialog::show(
        translate(QStringLiteral("退出账本")),
        translate(QStringLiteral("退出后，该账本和账单数据会被删除，是否继续退出？")), std::nullopt,
        translate(QStringLiteral("不退出")));
    if (confirmed != true) {
        showToast(translate(QStringLiteral("操作已取消")));
        co_return false;
    }
    co_return co_await ShareBookManager::instance().exitBook(std::move(book));
}
