#include "features/functions/share_book/share_book_edit_page.h"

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
#include "features/functions/bill/bill_list_page.h"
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
#include "widgets/book_cover.h"
#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/my_list_tile.h"
#include "widgets/number_picker.h"
#include "widgets/picker_image.h"
#include "widgets/pin_code_confirm.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/sheet/chooser_pages.h"
#include "widgets/sheet/color_picker_sheet.h"
#include "widgets/zy_bottom_actions.h"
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
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QColor kShareEditBlue(0xFF2196F3);
const QColor kShareEditRed(0xFFF44336);

QLabel *shareEditText(const QString &text, int size, const QColor &color, QFont::Weight weight = QFont::Normal)
{
    return BookPageParts::label(text, size, weight, color);
}

void shareEditUnavailable(const QString &what)
{
    logInfo(QStringLiteral("%1 is not installed").arg(what), QStringLiteral("ShareBookEdit"));
    showToast(translate(QStringLiteral("该功能暂未开放")));
}

int shareEditTypeCount(const std::optional<QString> &types)
{
    if (!types || types->isEmpty())
        return 0;
    return int(types->split(u',', Qt::SkipEmptyParts).size());
}

// The dotted circle with a plus that adds a member in create mode.
class ShareEditAddCircle : public QWidget
{
public:
    explicit ShareEditAddCircle(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        setFixedSize(44, 44);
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
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        painter.setPen(QPen(colour, 1.6));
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
    explicit ShareEditTapArea(std::function<void()> onTap, QWidget *parent = nullptr)
        : QWidget(parent)
        , onTap_(std::move(onTap))
    {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override { event->setAccepted(event->button() == Qt::LeftButton); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            onTap_();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
            onTap_();
            return;
        }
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

ShareBookEditHooks &shareBookEditHooks()
{
    static ShareBookEditHooks hooks;
    return hooks;
}

ShareBookEditPage::ShareBookEditPage(std::optional<BillBookBean> book, std::function<void()> close, QWidget *parent)
    : QWidget(parent)
    , opening_(std::move(book))
    , close_(std::move(close))
{
    setObjectName(QStringLiteral("ShareBookEditPage"));
    setFocusPolicy(Qt::StrongFocus);
    BillBookBean working;
    if (opening_)
        working = *opening_;
    edited_.replace(working);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    const QPointer<ShareBookEditPage> self(this);
    const BookPageParts::EditTitleBar bar = BookPageParts::editTitleBar(
        this, QStringLiteral("ShareBookEdit"), title(), isModify(),
        [self] {
            if (self)
                self->maybeConfirmDismissBeforePop();
        },
        [self] {
            if (self)
                self->saveAndClose();
        });
    saveAction_ = bar.saveAction;
    titleLabel_ = bar.title;
    outer->addWidget(bar.bar);
    // The name comes from the server: never read as markup.
    if (titleLabel_)
        titleLabel_->setTextFormat(Qt::PlainText);

    outer->addWidget(BookPageParts::scrolledColumn(content_, QMargins(8, 8, 8, 16), 8), 1);

    name_ = new QLineEdit(working.name, this);
    name_->setObjectName(QStringLiteral("ShareBookEditName"));
    name_->setPlaceholderText(translate(QStringLiteral("点击输入...")));
    name_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    name_->setClearButtonEnabled(true);
    name_->setFrame(false);
    name_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    connect(name_, &QLineEdit::textChanged, this, [this](const QString &text) {
        BillBookBean book = edited_.get();
        book.name = text;
        // The name lives in the field; no rebuild, so the caret stays.
        QSignalBlocker quiet(&edited_);
        edited_.replace(book);
        updateSaveControls();
    });
    connect(name_, &QLineEdit::returnPressed, this, [self] {
        if (self && (!self->isModify() || self->changed()))
            self->saveAndClose();
    });

    MyListTileOptions nameRow;
    nameRow.title = translate(QStringLiteral("账本名称"));
    nameRow.trailing = name_;
    nameRow.expandTrailing = true;
    nameRow.playSound = false;
    nameRow.onTap = [self] {
        if (self)
            self->name_->setFocus();
    };
    nameTile_ = new MyListTile(nameRow, this);
    nameTile_->setProperty("sourceTitle", QStringLiteral("账本名称"));
    nameTile_->hide();

    auto *bottom
        = new ZyBottomActions(translate(isModify() ? QStringLiteral("保 存") : QStringLiteral("创 建")), [self] {
              if (self)
                  self->saveAndClose();
          });
    bottom->setObjectName(QStringLiteral("ShareBookEditBottom"));
    bottom_ = bottom;
    outer->addWidget(bottom);
    connect(&edited_, &ObservableBase::changed, this, &ShareBookEditPage::scheduleRebuild);
    follow(working.bid);
    loadData();
    rebuild();
}

ShareBookEditPage::~ShareBookEditPage() = default;

QCoro::Task<> ShareBookEditPage::open(QWidget *context, std::optional<BillBookBean> book)
{
    ResponsivePushOptions<QVariant> options;
    options.fallback = [book, context = QPointer<QWidget>(context)]() -> QCoro::Task<std::optional<QVariant>> {
        auto *page = new ShareBookEditPage(book);
        page->setMinimumSize(380, 600);
        ZyDialogOptions dialog;
        dialog.showHeader = false;
        dialog.barrierDismissible = false;
        // Escape asks about unsaved edits first.
        dialog.dismissWithEsc = false;
        dialog.constraints = SizeLimits {0, 440, 0, 760};
        co_await showZyDialog(context, page, dialog);
        co_return std::nullopt;
    };
    co_await ResponsiveLayoutPush::pushOrShow<QVariant>(
        context,
        [book](int, bool, std::function<void()> close) -> QWidget * {
            return new ShareBookEditPage(book, std::move(close));
        },
        options);
}

bool ShareBookEditPage::isModify() const
{
    return edited_.get().bid.value_or(0) > 0;
}

bool ShareBookEditPage::isCreator() const
{
    const qint64 uid = shareEditUid();
    return uid > 0 && edited_.get().ownerUser == uid;
}

bool ShareBookEditPage::changed() const
{
    if (!isModify() || !opening_)
        return false;
    const BillBookBean &book = edited_.get();
    const BillBookBean &start = *opening_;
    return name_->text() != start.name || book.customIcon != start.customIcon || book.foreColor != start.foreColor
        || book.extend2 != start.extend2 || book.bookType.value_or(0) != start.bookType.value_or(0);
}

QString ShareBookEditPage::title() const
{
    if (isModify())
        return translate(QStringLiteral("%s · 设置")).replace(QStringLiteral("%s"), edited_.get().name);
    return translate(QStringLiteral("添加共享账本"));
}

MyListTile *ShareBookEditPage::row(const QString &title) const
{
    for (MyListTile *tile : rows_) {
        if (tile && tile->property("sourceTitle").toString() == title)
            return tile;
    }
    return nullptr;
}

void ShareBookEditPage::follow(std::optional<qint64> bid)
{
    bookQuery_.reset();
    if (bid.value_or(0) <= 0)
        return;
    bookQuery_ = dbInstance().dao<BillBookDao>().bookStream(*bid);
    const QPointer<ShareBookEditPage> self(this);
    bookQuery_->listen(this, [self](const std::optional<BillBookBean> &stored) {
        if (!self || !stored)
            return;
        // What other pages and the sync changed; the user's unsaved name,
        // cover, colour, start day and AA flag stay.
        BillBookBean book = self->edited_.get();
        book.sMids = stored->sMids;
        book.types = stored->types;
        book.extend1 = stored->extend1;
        self->edited_.replace(book);
        self->loadData();
    });
}

void ShareBookEditPage::setBook(std::optional<BillBookBean> book)
{
    if (!book || book->bid == edited_.get().bid)
        return;
    opening_ = book;
    pickedCover_.reset();
    {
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

void ShareBookEditPage::loadData()
{
    members_.clear();
    if (!isModify()) {
        const ProfileBean profile = DataCenter::instance().profile().get();
        const qint64 uid = shareEditUid();
        MemberBean creator;
        const QString nickname = profile.nickname.value_or(QString());
        creator.name = nickname.isEmpty() ? randomId(6) : nickname;
        creator.sName = creator.name;
        creator.sImage = profile.avatar;
        creator.userId = uid;
        members_.append(creator);
        BillBookBean book = edited_.get();
        book.ownerUser = uid;
        QSignalBlocker quiet(&edited_);
        edited_.replace(book);
    } else {
        members_ = ShareBookMembersPage::membersOf(edited_.get(), MemberManager::instance().members());
    }
    scheduleRebuild();
}

void ShareBookEditPage::setPickedCover(const QString &path)
{
    pickedCover_ = path;
    editBook([&path](BillBookBean &book) { book.customIcon = path; });
}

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
        Q_UNUSED(tip);
    }
}

void ShareBookEditPage::editBook(const std::function<void(BillBookBean &)> &change)
{
    BillBookBean book = edited_.get();
    change(book);
    edited_.replace(book);
}

void ShareBookEditPage::scheduleRebuild()
{
    if (rebuildQueued_)
        return;
    rebuildQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        rebuildQueued_ = false;
        rebuild();
    });
}

void ShareBookEditPage::updateSaveControls()
{
    const bool show = !isModify() || changed();
    saveAction_->setVisible(show);
    bottom_->setVisible(show);
    if (titleLabel_)
        titleLabel_->setText(title());
}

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
    header->addWidget(shareEditText(
        translate(QStringLiteral("共享成员 (%s)")).replace(QStringLiteral("%s"), QString::number(members_.size())), 15,
        ZyContextExtensions::color87(this)));
    header->addStretch(1);
    column->addLayout(header);
    auto *line = new QHBoxLayout;
    line->setSpacing(10);
    avatars_.clear();
    addMember_ = nullptr;
    for (const MemberBean &member : std::as_const(members_)) {
        auto *box = new QWidget;
        box->setFixedSize(44, 44);
        ZyImageOptions options = MemberManagerPage::avatarOptions(member, 44);
        options.defaultImage = QStringLiteral("assets/images/def_user.png");
        auto *avatar = new ZyImage(options, box);
        avatar->setGeometry(0, 0, 44, 44);
        avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        if (member.userId.value_or(0) > 0 && member.userId == book.ownerUser) {
            auto *badge = new QLabel(translate(QStringLiteral("创建者")), box);
            badge->setObjectName(QStringLiteral("creatorBadge"));
            badge->setAlignment(Qt::AlignCenter);
            badge->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; border-radius: 5px; "
                                                "font-size: 8px; }")
                                     .arg(ZyContextExtensions::tintColor(this).name()));
            badge->setGeometry(4, 33, 36, 11);
            badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        } else if (member.userId.value_or(0) <= 0) {
            auto *unlinked = new QLabel(box);
            unlinked->setObjectName(QStringLiteral("unlinkedMark"));
            unlinked->setPixmap(AppIcons::pixmap(AppIcon::link, 14, kShareEditRed, devicePixelRatioF()));
            unlinked->setGeometry(30, 30, 14, 14);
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

void ShareBookEditPage::rebuild()
{
    nameTile_->setParent(this);
    nameTile_->hide();
    BookPageParts::clearColumn(content_);
    rows_.clear();
    avatars_.clear();
    addMember_ = nullptr;
    membersRow_ = nullptr;
    const BillBookBean &book = edited_.get();
    const bool modify = isModify();
    const QPointer<ShareBookEditPage> self(this);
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
    auto card = [](QVBoxLayout *&rows) {
        auto *body = new QWidget;
        rows = new QVBoxLayout(body);
        rows->setContentsMargins(0, 4, 0, 4);
        rows->setSpacing(0);
        return new ZyCard(body);
    };
    auto value = [this](const QString &text) { return shareEditText(text, 14, ZyContextExtensions::color54(this)); };

    // Cover, name and AA.
    {
        QVBoxLayout *rows = nullptr;
        QWidget *top = card(rows);
        auto *line = new QHBoxLayout;
        line->setContentsMargins(10, 8, 0, 0);
        BookCoverOptions coverOptions;
        coverOptions.book = book;
        coverOptions.radius = 8;
        coverOptions.width = 80;
        coverOptions.height = 100;
        auto *coverBox = new QWidget;
        coverBox->setFixedSize(86, 104);
        auto *cover = new BookCover(coverOptions, coverBox);
        cover->move(0, 0);
        auto *pencil = new QLabel(coverBox);
        pencil->setPixmap(AppIcons::pixmap(AppIcon::edit, 14, Qt::white, devicePixelRatioF()));
        pencil->setStyleSheet(QStringLiteral("background: rgba(0,0,0,110); border-radius: 9px; padding: 2px;"));
        pencil->move(62, 2);
        auto *coverButton = new ZyCupertinoButton(coverBox, [self] {
            if (self)
                self->onImageTap();
        });
        coverButton->setObjectName(QStringLiteral("ShareBookEditCover"));
        coverButton->setToolTip(translate(QStringLiteral("账本封面")));
        cover_ = coverButton;
        line->addWidget(coverButton, 0, Qt::AlignTop);
        auto *fields = new QVBoxLayout;
        fields->setSpacing(0);
        // The name row lives as long as the page: a row made again would
        // leave the old one, still naming the field, until it is deleted.
        nameTile_->show();
        rows_.append(nameTile_);
        fields->addWidget(nameTile_);

        MyListTileOptions aaRow;
        auto *aaTitle = new QWidget;
        auto *aaLine = new QHBoxLayout(aaTitle);
        aaLine->setContentsMargins(0, 0, 0, 0);
        aaLine->setSpacing(4);
        const auto showAATip = [] {
            TipDialogOptions options;
            options.maxDialogHeight = 360;
            options.maxDialogWidth = 400;
            QCoro::Task<> tip = showTipDialog(
                translate(QStringLiteral("AA账本")),
                translate(QStringLiteral(
                    "可用于旅游、聚会、合租等需要AA的记账场景，便于结算。\n当账本为AA账本时付款人、成员为必填项，"
                    "其中成员为账单的参与人，结算时根据付款和消费计算各成员的应付或应收")),
                options);
            Q_UNUSED(tip);
        };
        aaLine->addWidget(shareEditText(translate(QStringLiteral("AA账本")), 15, ZyContextExtensions::color87(this)));
        auto *help = new ZyIconButton(
            AppIcon::helpOutline, showAATip,
            ZyIconButtonOptions {.iconSize = 16, .padding = QMargins(2, 2, 2, 2), .constraints = QSize(24, 24)});
        help->setObjectName(QStringLiteral("ShareBookEditAAHelp"));
        aaLine->addWidget(help);
        aaLine->addStretch(1);
        aaRow.titleWidget = aaTitle;
        aa_ = new ZyCupertinoSwitch(
            ZyContextExtensions::tintColor(this),
            [self](bool on) {
                if (self)
                    self->setAA(on);
            },
            std::nullopt, book.bookType == 1);
        aa_->setObjectName(QStringLiteral("ShareBookEditAASwitch"));
        aaRow.trailing = aa_;
        aaRow.playSound = false;
        aaRow.onTap = showAATip;
        auto *aaTile = new MyListTile(aaRow);
        aaTile->setProperty("sourceTitle", QStringLiteral("AA账本"));
        rows_.append(aaTile);
        fields->addWidget(aaTile);
        line->addLayout(fields, 1);
        rows->addLayout(line);
        auto *tip = shareEditText(
            translate(QStringLiteral("Tip:账本组件背景图请在首页布局中重新设置，默认使用封面图代替显示")), 10,
            ZyContextExtensions::color54(this));
        tip->setWordWrap(true);
        tip->setContentsMargins(10, 6, 10, 4);
        rows->addWidget(tip);
        content_->addWidget(top);
    }

    membersRow_ = buildMembersStrip();
    content_->addWidget(membersRow_);

    // Settings.
    {
        QVBoxLayout *rows = nullptr;
        QWidget *settings = card(rows);
        MyListTileOptions types;
        if (!modify) {
            const int chosen = shareEditTypeCount(book.types);
            types.trailing = value(
                chosen == 0
                    ? translate(QStringLiteral("未设置"))
                    : translate(QStringLiteral("已选 (%s)")).replace(QStringLiteral("%s"), QString::number(chosen)));
        }
        types.onTap = [self] {
            if (self)
                self->onTypesTap();
        };
        addRow(rows, QStringLiteral("账本分类"), types);
        if (modify) {
            MyListTileOptions accounts;
            accounts.onTap = [self] {
                if (self)
                    self->onAccountsTap();
            };
            addRow(rows, QStringLiteral("资产账户"), accounts);
            MyListTileOptions tags;
            tags.onTap = [self] {
                if (self)
                    self->onTagsTap();
            };
            addRow(rows, QStringLiteral("标签"), tags);
        }
        MyListTileOptions layout;
        layout.trailing = value(translate(book.cards() ? QStringLiteral("自定义") : QStringLiteral("默认")));
        layout.onTap = [self] {
            if (self)
                self->onLayoutTap();
        };
        addRow(rows, QStringLiteral("首页布局"), layout);
        MyListTileOptions colour;
        colour.subtitle = translate(QStringLiteral("切换到此账本时将显示此颜色，不设置则使用APP主题色"));
        colour.trailing
            = book.foreColor ? BookPageParts::colorSwatch(*book.foreColor) : value(translate(QStringLiteral("未设置")));
        colour.onTap = [self] {
            if (self)
                self->onColorTap();
        };
        addRow(rows, QStringLiteral("账本主题色"), colour);
        MyListTileOptions start;
        start.subtitle = translate(QStringLiteral("每月账单统计开始日"));
        start.trailing
            = value(translate(QStringLiteral("%s日")).replace(QStringLiteral("%s"), QString::number(book.startDay())));
        start.onTap = [self] {
            if (self)
                self->onStartDayTap();
        };
        addRow(rows, QStringLiteral("每月开始日"), start);
        content_->addWidget(settings);
    }

    if (modify) {
        QVBoxLayout *rows = nullptr;
        QWidget *actions = card(rows);
        // The settlement follows the stored book, not the unsaved switch.
        if (opening_ && opening_->bookType == 1) {
            MyListTileOptions settle;
            settle.titleColor = kShareEditBlue;
            settle.onTap = [self] {
                if (self)
                    self->onSettle();
            };
            addRow(rows, QStringLiteral("AA账单结算"), settle);
        }
        MyListTileOptions view;
        view.onTap = [self] {
            if (self)
                self->onViewBills();
        };
        addRow(rows, QStringLiteral("查看账单"), view);
        const bool creator = isCreator();
        if (creator) {
            MyListTileOptions move;
            move.onTap = [self] {
                if (self)
                    self->onMoveBills();
            };
            addRow(rows, QStringLiteral("迁移至个人账本"), move);
            MyListTileOptions clear;
            clear.titleColor = kShareEditRed;
            clear.onTap = [self] {
                if (self)
                    self->onDeleteBills();
            };
            addRow(rows, QStringLiteral("删除账单"), clear);
        }
        MyListTileOptions remove;
        remove.titleColor = kShareEditRed;
        remove.onTap = [self] {
            if (self)
                self->onDelete();
        };
        addRow(rows, creator ? QStringLiteral("解散账本") : QStringLiteral("退出账本"), remove);
        content_->addWidget(actions);
    }
    content_->addStretch(1);
    // Tab reaches the rows in the order they are shown.
    QWidget *previous = name_;
    for (MyListTile *tile : std::as_const(rows_)) {
        if (!tile || tile->focusPolicy() == Qt::NoFocus)
            continue;
        setTabOrder(previous, tile);
        previous = tile;
    }
    updateSaveControls();
}

QCoro::Task<bool> ShareBookEditPage::onSave()
{
    if (busy_)
        co_return false;
    busy_ = true;
    const QPointer<ShareBookEditPage> self(this);
    const auto release = qScopeGuard([self] {
        if (self)
            self->busy_ = false;
    });
    BillBookBean book = edited_.get();
    book.name = name_->text();
    if (book.name.isEmpty()) {
        showToast(translate(QStringLiteral("请设置账本名称")));
        co_return false;
    }
    // Only a picture picked on this page, in the private temporary folder,
    // is a file of ours to read, upload and delete; any other local
    // reference that came with the book is neither read nor sent.
    const bool local
        = book.customIcon && !book.customIcon->isEmpty() && !book.customIcon->startsWith(QStringLiteral("http"));
    std::optional<QString> uploadedFrom;
    if (local) {
        const std::optional<QString> own
            = pickedCover_ == book.customIcon ? FileUtil::ownTemporaryFile(*book.customIcon) : std::nullopt;
        showLoading();
        const std::optional<QByteArray> bytes
            = own ? FileUtil::compressImageWithFile(*own, QSizeF(384, 480)) : std::nullopt;
        if (!bytes) {
            hideLoading();
            showToast(translate(QStringLiteral("图片处理失败")));
            co_return false;
        }
        const QString address = co_await Apis::uploadImage(*bytes, QStringLiteral("book"));
        hideLoading();
        if (!self)
            co_return false;
        if (address.isEmpty()) {
            // The picture stays for another try; its path is no cover.
            showToast(translate(QStringLiteral("图片上传失败")));
            co_return false;
        }
        uploadedFrom = own;
        book.customIcon = address;
        // A second try after a refusal sends this address again.
        pickedCover_.reset();
        {
            QSignalBlocker quiet(&edited_);
            editBook([&address](BillBookBean &edited) { edited.customIcon = address; });
        }
        FileUtil::deleteFile(*own);
    }
    const bool modify = isModify();
    const bool ok = co_await ShareBookManager::instance().createOrUpdate(book, members_);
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
    if (uploadedFrom && oldIcon && oldIcon != book.customIcon
        && (oldIcon->startsWith(QStringLiteral("https://")) || oldIcon->startsWith(QStringLiteral("http://")))) {
        QCoro::Task<> removal = Apis::deleteImage(oldIcon);
        Q_UNUSED(removal);
    }
    if (modify) {
        const qint64 bid = book.bid.value_or(0);
        if (DataCenter::instance().currentBookId().get() == bid) {
            QList<BillBookBean> books = BookManager::instance().books();
            for (BillBookBean &cached : books) {
                if (cached.bid == bid)
                    cached.foreColor = book.foreColor;
            }
            BookManager::instance().observableBooks().replace(books);
            DataCenter::instance().currentBookId().refresh();
        }
        const std::optional<BillBookBean> stored = BookManager::instance().bookOfOrNull(bid);
        opening_ = stored ? *stored : book;
        QSignalBlocker quiet(&edited_);
        edited_.replace(*opening_);
    }
    updateSaveControls();
    co_return true;
}

QCoro::Task<> ShareBookEditPage::saveAndClose()
{
    const QPointer<ShareBookEditPage> self(this);
    const bool ok = co_await onSave();
    if (self && ok)
        closeAfterDone();
}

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
    if (self)
        closeAfterDone();
}

void ShareBookEditPage::closeAfterDone()
{
    BookPageParts::closePage(this, close_);
}

void ShareBookEditPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        maybeConfirmDismissBeforePop();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

QCoro::Task<> ShareBookEditPage::onImageTap()
{
    const QPointer<ShareBookEditPage> self(this);
    const std::optional<QString> picked = co_await pickerImage(this, [self] {
        if (!self)
            return;
        self->pickedCover_.reset();
        self->editBook([](BillBookBean &book) { book.customIcon.reset(); });
    });
    if (self && picked)
        setPickedCover(*picked);
}

QCoro::Task<> ShareBookEditPage::onColorTap()
{
    const QPointer<ShareBookEditPage> self(this);
    const std::optional<QColor> colour = co_await BookPageParts::pickColor(this, edited_.get().foreColor, [self] {
        if (self)
            self->editBook([](BillBookBean &book) { book.foreColor.reset(); });
    });
    if (self && colour)
        editBook([&colour](BillBookBean &book) { book.foreColor = *colour; });
}

QCoro::Task<> ShareBookEditPage::onStartDayTap()
{
    const QPointer<ShareBookEditPage> self(this);
    const std::optional<int> day = co_await BookPageParts::pickStartDay(this, edited_.get().startDay());
    if (self && day)
        editBook([day = *day](BillBookBean &book) { book.setStartDay(day); });
}

QCoro::Task<> ShareBookEditPage::onLayoutTap()
{
    if (!isModify()) {
        showToast(translate(QStringLiteral("请在添加后修改布局，或在首页底部进入修改")));
        co_return;
    }
    const QPointer<ShareBookEditPage> self(this);
    QVariantList entries;
    const QStringList titles {QStringLiteral("自定义布局"), QStringLiteral("重置为默认")};
    for (qsizetype index = 0; index < titles.size(); ++index) {
        QVariantMap entry;
        entry.insert(QStringLiteral("title"), translate(titles.at(index)));
        entry.insert(QStringLiteral("value"), int(index + 1));
        entries.append(entry);
    }
    const std::optional<QVariant> choice
        = co_await showActionSheetDialog(this, translate(QStringLiteral("首页布局设置")), entries);
    if (!self || !choice)
        co_return;
    const BillBookBean book = edited_.get();
    if (choice->toInt() == 2) {
        const std::optional<bool> answer = co_await showAlertDialog(
            translate(QStringLiteral("重置布局")), translate(QStringLiteral("确定要重置当前账本的首页布局吗？")));
        if (!self || answer != true)
            co_return;
        co_await ShareBookManager::instance().updateLayout(book.sBid.value_or(QString()), {});
    } else if (choice->toInt() == 1) {
        co_await HomeEditPage::show(this, book.bid.value_or(0));
    }
    // The new layout arrives through the book row.
    if (self)
        scheduleRebuild();
}

QCoro::Task<> ShareBookEditPage::onTypesTap()
{
    const QPointer<ShareBookEditPage> self(this);
    if (!isModify()) {
        const std::optional<QString> chosen = co_await BookTypeChooseSheet::show(this, edited_.get().types);
        if (self && chosen)
            editBook([&chosen](BillBookBean &book) { book.types = *chosen; });
        co_return;
    }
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
    if (self)
        loadData();
}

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

QCoro::Task<> ShareBookEditPage::onBindMember(MemberBean member)
{
    if (!isModify() || member.userId.value_or(0) >= 1)
        co_return;
    const QPointer<ShareBookEditPage> self(this);
    const BillBookBean book = edited_.get();
    co_await BookInviteCodeDialog::show(this, book, member);
    if (!self)
        co_return;
    // A member who joined meanwhile shows as bound.
    co_await ShareBookManager::instance().queryBook(book.sBid.value_or(QString()));
}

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
    BillQueryFilter filter;
    filter.bids = {edited_.get().bid.value_or(0)};
    filter.includeSubType = true;
    filter.chartIncomeList = false;
    BillListPage::show(this, filter);
}

QCoro::Task<> ShareBookEditPage::onMoveBills()
{
    if (!isCreator())
        co_return;
    const qint64 bid = edited_.get().bid.value_or(0);
    if (BookManager::instance().countOfBook(bid) <= 0) {
        showToast(translate(QStringLiteral("账本里还没有账单，无需操作")));
        co_return;
    }
    co_await BookBillMoveSheet::show(this, edited_.get(), true);
}

QCoro::Task<> ShareBookEditPage::onDeleteBills()
{
    if (!isCreator())
        co_return;
    const BillBookBean book = edited_.get();
    const qint64 bid = book.bid.value_or(0);
    if (BookManager::instance().countOfBook(bid) <= 0) {
        showToast(translate(QStringLiteral("账本里还没有账单，无需操作")));
        co_return;
    }
    const QPointer<ShareBookEditPage> self(this);
    const std::optional<bool> confirmed = co_await PinCodeConfirmDialog::show(
        translate(QStringLiteral("删除")),
        translate(QStringLiteral("确定要删除账本 [%s]下的所有账单吗？此操作不可逆！！！"))
            .replace(QStringLiteral("%s"), book.name));
    if (!self || confirmed != true)
        co_return;
    // Deleted only here, the bills would come back with the next sync: the
    // server deletes them first.
    BillQuery query;
    query.where.bids = {bid};
    const QList<BillBean> bills = BillController::instance().queryBills(query);
    if (co_await ShareBookManager::instance().deleteBills(bills))
        showToast(translate(QStringLiteral("账本账单已全部删除")));
}

QCoro::Task<> ShareBookEditPage::onDelete()
{
    if (!isModify())
        co_return;
    const QPointer<ShareBookEditPage> self(this);
    const BillBookBean book = opening_.value_or(edited_.get());
    const bool done = isCreator() ? co_await ShareBookActions::dissolve(book) : co_await ShareBookActions::leave(book);
    if (self && done)
        closeAfterDone();
}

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
