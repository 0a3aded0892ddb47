#include "features/functions/book/book_edit_page.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "common/color_ext.h"
#include "common/file_logger.h"
#include "common/file_util.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/beans/book_type_records.h"
#include "core/http/image_apis.h"
#include "core/managers/book_manager.h"
#include "features/functions/bill/bill_list_page.h"
#include "features/functions/book/book_bill_move_sheet.h"
#include "features/functions/book/book_page_parts.h"
#include "features/functions/book/book_settle_page.h"
#include "features/functions/book/book_type_choose_sheet.h"
#include "platform/key_value_store.h"
#include "widgets/app_icons.h"
#include "widgets/book_cover.h"
#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/material_colors.h"
#include "widgets/my_list_tile.h"
#include "widgets/number_picker.h"
#include "widgets/picker_image.h"
#include "widgets/pin_code_confirm.h"
#include "widgets/sheet/book_choose_sheet.h"
#include "widgets/sheet/color_picker_sheet.h"
#include "widgets/styled_font.h"
#include "widgets/zy_bottom_actions.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_cupertino_switch.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_pop_route.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kBookArchiveTipKey = QStringLiteral("kStorageBookArchiveTip");
const QString kTravelTypes = QStringLiteral("2,3,13,14,17,20,1010,1022");
const QString kRenovationTypes = QStringLiteral("40,41,42,43,44,45,46,47,39");

QLabel *bookEditText(const QString &text, int size, const QColor &color, QFont::Weight weight = QFont::Normal)
{
    return BookPageParts::label(text, size, weight, color);
}

std::optional<RotatedCornerDecoration> archivedRibbon(const QWidget *place)
{
    BadgeTextSpan label;
    label.text = translate(QStringLiteral("已归档"));
    label.style.size = 10;
    label.style.weight = 600;
    label.style.color = Qt::white;
    label.style.family = place->font().family();
    return RotatedCornerDecoration(BadgeGeometry {.width = 48, .height = 48, .cutX = 24, .cutY = 24,
                                                  .cornerRadius = 8, .alignment = BadgeAlignment::topRight},
                                   ColorExt::withSafeOpacity(MaterialColors::grey(), 0.9), label, LabelInsets {},
                                   BadgeShadow {QColor(Qt::black), 4});
}

// Action sheet entries answering their position from 1.
QVariantList bookEditSheetEntries(const QStringList &titles)
{
    QVariantList entries;
    for (qsizetype index = 0; index < titles.size(); ++index) {
        QVariantMap entry;
        entry.insert(QStringLiteral("title"), translate(titles.at(index)));
        entry.insert(QStringLiteral("value"), int(index + 1));
        entries.append(entry);
    }
    return entries;
}

// The home layout choices: the editor (1) of a stored book, the default
// (2), and another book's layout (3) unless this is the only book.
QVariantList bookLayoutSheetEntries(bool isModify, bool hasOtherBooks)
{
    QVariantList entries;
    auto add = [&entries](const QString &title, int value, std::optional<QColor> colour = std::nullopt) {
        QVariantMap entry;
        entry.insert(QStringLiteral("title"), translate(title));
        entry.insert(QStringLiteral("value"), value);
        if (colour)
            entry.insert(QStringLiteral("color"), *colour);
        entries.append(entry);
    };
    if (isModify)
        add(QStringLiteral("自定义布局"), 1);
    add(isModify ? QStringLiteral("重置为默认") : QStringLiteral("默认"), 2);
    if (!isModify || hasOtherBooks)
        add(QStringLiteral("从其他账本复制布局"), 3, QColor(0xFF2196F3));
    return entries;
}

int listedTypeCount(const std::optional<QString> &types)
{
    if (!types || types->isEmpty())
        return 0;
    return int(types->split(u',', Qt::SkipEmptyParts).size());
}

} // namespace

BookEditHooks &bookEditHooks()
{
    static BookEditHooks hooks;
    return hooks;
}

BookEditPage::BookEditPage(std::optional<BillBookBean> book, std::function<void()> close, QWidget *parent)
    : QWidget(parent)
    , opening_(std::move(book))
    , close_(std::move(close))
{
    setObjectName(QStringLiteral("BookEditPage"));
    setFocusPolicy(Qt::StrongFocus);
    BillBookBean working;
    if (opening_) {
        working = *opening_;
    } else {
        working.name = QString();
    }
    edited_.replace(working);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    const QPointer<BookEditPage> self(this);
    const BookPageParts::EditTitleBar bar = BookPageParts::editTitleBar(
        this, QStringLiteral("BookEdit"), title(), isModify(),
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

    outer->addWidget(BookPageParts::scrolledColumn(content_, QMargins(8, 8, 8, 16), 8), 1);

    name_ = new QLineEdit(working.name, this);
    name_->setObjectName(QStringLiteral("BookEditName"));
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

    auto *bottom = new ZyBottomActions(translate(isModify() ? QStringLiteral("保 存") : QStringLiteral("创 建")),
                                       [self] {
                                           if (self)
                                               self->saveAndClose();
                                       });
    bottom->setObjectName(QStringLiteral("BookEditBottom"));
    bottom_ = bottom;
    outer->addWidget(bottom);
    connect(&edited_, &ObservableBase::changed, this, &BookEditPage::scheduleRebuild);
    rebuild();
}

BookEditPage::~BookEditPage() = default;

bool BookEditPage::isModify() const
{
    return edited_.get().bid.value_or(0) > 0;
}

bool BookEditPage::changed() const
{
    if (!isModify() || !opening_)
        return false;
    const BillBookBean &book = edited_.get();
    const BillBookBean &start = *opening_;
    return name_->text() != start.name || book.bookType != start.bookType || book.customIcon != start.customIcon
        || book.foreColor != start.foreColor || book.extend1 != start.extend1 || book.extend2 != start.extend2
        || book.types != start.types;
}

QString BookEditPage::title() const
{
    if (isModify())
        return translate(QStringLiteral("%s · 设置")).replace(QStringLiteral("%s"), edited_.get().name);
    return translate(QStringLiteral("添加个人账本"));
}

MyListTile *BookEditPage::row(const QString &title) const
{
    for (MyListTile *tile : rows_) {
        if (tile && tile->property("sourceTitle").toString() == title)
            return tile;
    }
    return nullptr;
}

void BookEditPage::setPickedCover(const QString &path)
{
    pickedCover_ = path;
    editBook([&path](BillBookBean &book) { book.customIcon = path; });
}

void BookEditPage::setAA(bool on)
{
    editBook([on](BillBookBean &book) { book.bookType = on ? 1 : 0; });
}

void BookEditPage::editBook(const std::function<void(BillBookBean &)> &change)
{
    BillBookBean book = edited_.get();
    change(book);
    edited_.replace(book);
}

void BookEditPage::scheduleRebuild()
{
    if (rebuildQueued_)
        return;
    rebuildQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        rebuildQueued_ = false;
        rebuild();
    });
}

void BookEditPage::updateSaveControls()
{
    const bool show = !isModify() || changed();
    saveAction_->setVisible(show);
    bottom_->setVisible(show);
    if (titleLabel_)
        titleLabel_->setText(title());
}

void BookEditPage::rebuild()
{
    name_->setParent(this);
    name_->hide();
    BookPageParts::clearColumn(content_);
    rows_.clear();
    archive_ = nullptr;
    delete_ = nullptr;
    const BillBookBean &book = edited_.get();
    const QPointer<BookEditPage> self(this);
    auto addRow = [this](QVBoxLayout *into, const QString &source, MyListTileOptions options) {
        if (options.title.isEmpty() && !options.titleWidget)
            options.title = translate(source);
        auto *tile = new MyListTile(options);
        tile->setProperty("sourceTitle", source);
        tile->setObjectName(QStringLiteral("BookEditRow"));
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
        if (book.del == 1)
            coverOptions.decoration = archivedRibbon(this);
        auto *coverBox = new QWidget;
        coverBox->setFixedSize(86, 104);
        auto *cover = new BookCover(coverOptions, coverBox);
        cover->move(0, 0);
        auto *pencil = new QLabel(coverBox);
        pencil->setPixmap(AppIcons::pixmap(AppIcon::edit, 16, Qt::white, devicePixelRatioF()));
        pencil->setStyleSheet(QStringLiteral("background: rgba(0,0,0,110); border-radius: 10px; padding: 2px;"));
        pencil->move(62, 80);
        auto *coverButton = new ZyCupertinoButton(coverBox, [self] {
            if (self)
                self->onImageTap();
        });
        coverButton->setObjectName(QStringLiteral("BookEditCover"));
        coverButton->setToolTip(translate(QStringLiteral("账本封面")));
        cover_ = coverButton;
        line->addWidget(coverButton, 0, Qt::AlignTop);
        auto *fields = new QVBoxLayout;
        fields->setSpacing(0);
        MyListTileOptions nameRow;
        name_->show();
        nameRow.trailing = name_;
        nameRow.expandTrailing = true;
        nameRow.playSound = false;
        nameRow.onTap = [self] {
            if (self)
                self->name_->setFocus();
        };
        auto *nameTile = new MyListTile([&] {
            nameRow.title = translate(QStringLiteral("账本名称"));
            return nameRow;
        }());
        nameTile->setProperty("sourceTitle", QStringLiteral("账本名称"));
        rows_.append(nameTile);
        fields->addWidget(nameTile);

        MyListTileOptions aaRow;
        auto *aaTitle = new QWidget;
        auto *aaLine = new QHBoxLayout(aaTitle);
        aaLine->setContentsMargins(0, 0, 0, 0);
        aaLine->setSpacing(4);
        aaLine->addWidget(bookEditText(translate(QStringLiteral("AA账本")), 15, ZyContextExtensions::color87(this)));
        auto *help = new ZyIconButton(AppIcon::helpOutline, [] {
            TipDialogOptions options;
            options.maxDialogHeight = 380;
            QCoro::Task<> tip = showTipDialog(translate(QStringLiteral("AA账本")),
                          translate(QStringLiteral(
                              "可用于旅游、聚会、合租等需要AA的记账场景，便于结算。\n当账本为AA账本时付款人、成员为必填项，其中成员为账单"
                              "的参与人，结算时根据付款和消费计算各成员的应付或应收")),
                          options);
            Q_UNUSED(tip);
        }, ZyIconButtonOptions {.iconSize = 16, .padding = QMargins(2, 2, 2, 2), .constraints = QSize(24, 24)});
        help->setObjectName(QStringLiteral("BookEditAAHelp"));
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
        aa_->setObjectName(QStringLiteral("BookEditAASwitch"));
        aaRow.trailing = aa_;
        aaRow.onTap = [self] {
            if (self)
                self->setAA(self->edited_.get().bookType != 1);
        };
        addRow(fields, QStringLiteral("AA账本"), aaRow);
        line->addLayout(fields, 1);
        rows->addLayout(line);
        auto *tip = bookEditText(
            translate(QStringLiteral("Tip:账本组件背景图请在首页布局中重新设置，默认使用封面图代替显示")), 10,
            ZyContextExtensions::color54(this));
        tip->setWordWrap(true);
        tip->setContentsMargins(10, 6, 10, 4);
        rows->addWidget(tip);
        content_->addWidget(top);
    }

    // Settings.
    {
        QVBoxLayout *rows = nullptr;
        QWidget *settings = card(rows);
        MyListTileOptions start;
        start.subtitle = translate(QStringLiteral("每月账单统计开始日"));
        start.trailing = bookEditText(
            translate(QStringLiteral("%s日")).replace(QStringLiteral("%s"), QString::number(book.startDay())), 14,
            ZyContextExtensions::color70(this));
        start.showArrow = true;
        start.onTap = [self] {
            if (self)
                self->onStartDayTap();
        };
        addRow(rows, QStringLiteral("每月开始日"), start);
        MyListTileOptions layout;
        layout.trailing = bookEditText(
            translate(book.extend1 && !book.extend1->isEmpty() ? QStringLiteral("自定义") : QStringLiteral("默认")), 14,
            ZyContextExtensions::color70(this));
        layout.showArrow = true;
        layout.onTap = [self] {
            if (self)
                self->onLayoutTap();
        };
        addRow(rows, QStringLiteral("首页布局"), layout);
        MyListTileOptions colour;
        colour.subtitle = translate(QStringLiteral("切换到此账本时将显示此颜色，不设置则使用APP主题色"));
        if (book.foreColor)
            colour.trailing = BookPageParts::colorSwatch(*book.foreColor);
        else
            colour.trailing = bookEditText(translate(QStringLiteral("未设置")), 14, ZyContextExtensions::color70(this));
        colour.showArrow = true;
        colour.onTap = [self] {
            if (self)
                self->onColorTap();
        };
        addRow(rows, QStringLiteral("账本主题色"), colour);
        MyListTileOptions types;
        types.subtitle = translate(QStringLiteral("记账时只显示已关联的分类"));
        const int linked = listedTypeCount(book.types);
        types.trailing = bookEditText(
            linked == 0 ? translate(QStringLiteral("全部"))
                        : translate(QStringLiteral("已关联 (%s)")).replace(QStringLiteral("%s"), QString::number(linked)),
            14, ZyContextExtensions::color70(this));
        types.showArrow = true;
        types.onTap = [self] {
            if (self)
                self->onTypesTap();
        };
        addRow(rows, QStringLiteral("账本分类"), types);
        content_->addWidget(settings);
    }

    if (isModify()) {
        QVBoxLayout *rows = nullptr;
        QWidget *bills = card(rows);
        if (book.bookType == 1) {
            MyListTileOptions settle;
            settle.titleColor = QColor(0xFF2196F3);
            settle.showArrow = true;
            const qint64 bid = book.bid.value_or(0);
            settle.onTap = [self, bid] {
                if (self)
                    BookSettlePage::push(self, bid, std::nullopt);
            };
            addRow(rows, QStringLiteral("AA账单结算"), settle);
        }
        MyListTileOptions view;
        view.showArrow = true;
        view.onTap = [self] {
            if (self)
                self->onViewBills();
        };
        addRow(rows, QStringLiteral("查看账单"), view);
        MyListTileOptions move;
        move.showArrow = true;
        move.onTap = [self] {
            if (self)
                self->onMoveBills();
        };
        addRow(rows, QStringLiteral("迁移账单"), move);
        MyListTileOptions clear;
        clear.titleColor = QColor(0xFFF44336);
        clear.showArrow = true;
        clear.onTap = [self] {
            if (self)
                self->onDeleteBills();
        };
        addRow(rows, QStringLiteral("删除账单"), clear);
        content_->addWidget(bills);

        auto *pair = new QWidget;
        auto *line = new QHBoxLayout(pair);
        line->addStretch(1);
        const bool archived = book.del.has_value();
        auto *archive = new ZyCupertinoButton(
            bookEditText(translate(archived ? QStringLiteral("取消归档") : QStringLiteral("归档账本")), 13,
                         ZyContextExtensions::color70(this)),
            [self, archived] {
                if (self)
                    self->onChangeBookDel(archived ? std::nullopt : std::optional<qint64>(1));
            });
        archive->setObjectName(QStringLiteral("BookEditArchive"));
        archive_ = archive;
        line->addWidget(archive);
        line->addSpacing(24);
        auto *remove = new ZyCupertinoButton(
            bookEditText(translate(QStringLiteral("删除账本")), 13, QColor(0xFFF44336)), [self] {
                if (self)
                    self->onDelete();
            });
        remove->setObjectName(QStringLiteral("BookEditDelete"));
        delete_ = remove;
        line->addWidget(remove);
        line->addStretch(1);
        content_->addWidget(pair);
    }
    content_->addStretch(1);
    updateSaveControls();
}

QCoro::Task<bool> BookEditPage::onSave()
{
    if (busy_)
        co_return false;
    busy_ = true;
    const QPointer<BookEditPage> self(this);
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
    if ((!opening_ || opening_->bookType != 1) && book.bookType == 1) {
        AlertDialogOptions options;
        options.tipText = translate(QStringLiteral("AA账本在记账需要同时设置成员和付款人"));
        const std::optional<bool> answer = co_await showAlertDialog(
            translate(QStringLiteral("提示")),
            translate(QStringLiteral("发现您打开了AA账本开关，确定要将账本设置为AA账本吗？AA账本主要用于与朋友或者家人结算使用。")),
            options);
        if (!self || answer != true)
            co_return false;
    }
    // Only a picture picked in this edit is a file of ours to read, upload
    // and delete; a stored reference (a "file:" of a restored backup or a
    // theme) is kept as it is and only shown.
    const bool pickedNow = book.customIcon && !book.customIcon->isEmpty()
        && !book.customIcon->startsWith(QStringLiteral("http")) && pickedCover_ == book.customIcon;
    std::optional<QString> uploadedFrom;
    if (pickedNow) {
        showLoading();
        const std::optional<QString> own = FileUtil::ownTemporaryFile(*book.customIcon);
        const std::optional<QByteArray> bytes
            = own ? FileUtil::compressImageWithFile(*own, QSizeF(384, 480)) : std::nullopt;
        if (!bytes) {
            hideLoading();
            showToast(translate(QStringLiteral("图片处理失败")));
            co_return false;
        }
        const QString address = co_await Apis::uploadImage(*bytes, QStringLiteral("book"));
        if (!self)
            co_return false;
        if (address.isEmpty()) {
            hideLoading();
            showToast(translate(QStringLiteral("图片上传失败")));
            co_return false;
        }
        uploadedFrom = own;
        book.customIcon = address;
        hideLoading();
    }
    if (!isModify())
        book.createTime = Clock::now();
    BillBookBean stored;
    try {
        stored = BookManager::instance().updateBillBook(book);
    } catch (const std::exception &error) {
        logError(QStringLiteral("book not saved"), error);
        showToast(translate(QStringLiteral("保存失败")));
        if (uploadedFrom) {
            // The upload went through: keep its address, so a second try
            // does not upload again.
            pickedCover_.reset();
            editBook([&book](BillBookBean &edited) { edited.customIcon = book.customIcon; });
        }
        co_return false;
    }
    // The book is stored: only now the picked file, the replaced cover and
    // the theme colour follow.
    if (uploadedFrom)
        FileUtil::deleteFile(*uploadedFrom);
    pickedCover_.reset();
    const std::optional<QString> oldIcon = opening_ ? opening_->customIcon : std::nullopt;
    if (oldIcon && oldIcon != stored.customIcon && oldIcon->startsWith(QStringLiteral("http"))) {
        QCoro::Task<> removal = Apis::deleteImage(oldIcon);
        Q_UNUSED(removal);
    }
    if (opening_ && DataCenter::instance().currentBookId().get() == stored.bid.value_or(0)) {
        QList<BillBookBean> books = BookManager::instance().books();
        for (BillBookBean &cached : books) {
            if (cached.bid == stored.bid)
                cached.foreColor = stored.foreColor;
        }
        BookManager::instance().observableBooks().replace(books);
        DataCenter::instance().currentBookId().refresh();
    }
    opening_ = stored;
    {
        QSignalBlocker quiet(&edited_);
        edited_.replace(stored);
    }
    updateSaveControls();
    co_return true;
}

QCoro::Task<> BookEditPage::saveAndClose()
{
    const QPointer<BookEditPage> self(this);
    const bool ok = co_await onSave();
    if (self && ok)
        closeAfterDone();
}

QCoro::Task<> BookEditPage::maybeConfirmDismissBeforePop()
{
    if (busy_)
        co_return;
    const QPointer<BookEditPage> self(this);
    const auto save = [this] { return onSave(); };
    if (isModify() && changed()) {
        if (!co_await BookPageParts::mayLeaveAfterAsking(this, translate(QStringLiteral("是否保存当前的修改内容？")),
                                                         translate(QStringLiteral("保存")), save))
            co_return;
    } else if (!isModify() && !name_->text().isEmpty()) {
        if (!co_await BookPageParts::mayLeaveAfterAsking(this, translate(QStringLiteral("是否创建账本？")),
                                                         translate(QStringLiteral("创建")), save))
            co_return;
    }
    if (self)
        closeAfterDone();
}

void BookEditPage::closeAfterDone()
{
    BookPageParts::closePage(this, close_);
}

void BookEditPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        maybeConfirmDismissBeforePop();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

QCoro::Task<> BookEditPage::onImageTap()
{
    const QPointer<BookEditPage> self(this);
    const std::optional<QString> current = edited_.get().customIcon;
    if (current && !current->isEmpty()) {
        // The reset of the cover, beside picking another one.
        const QVariantList entries = bookEditSheetEntries({QStringLiteral("选择图片"), QStringLiteral("重置")});
        const std::optional<QVariant> choice
            = co_await showActionSheetDialog(this, translate(QStringLiteral("账本封面")), entries);
        if (!self || !choice)
            co_return;
        if (choice->toInt() == 2) {
            pickedCover_.reset();
            editBook([](BillBookBean &book) { book.customIcon.reset(); });
            co_return;
        }
    }
    const std::optional<QString> picked = co_await pickerImage();
    if (self && picked)
        setPickedCover(*picked);
}

QCoro::Task<> BookEditPage::onColorTap()
{
    const QPointer<BookEditPage> self(this);
    const std::optional<QColor> colour = co_await BookPageParts::pickColor(this, edited_.get().foreColor, [self] {
        if (self)
            self->editBook([](BillBookBean &book) { book.foreColor.reset(); });
    });
    if (self && colour)
        editBook([&colour](BillBookBean &book) { book.foreColor = *colour; });
}

QCoro::Task<> BookEditPage::onStartDayTap()
{
    const QPointer<BookEditPage> self(this);
    const std::optional<int> day = co_await BookPageParts::pickStartDay(this, edited_.get().startDay());
    if (self && day)
        editBook([day = *day](BillBookBean &book) { book.extend2 = QString::number(day); });
}

QCoro::Task<> BookEditPage::onLayoutTap()
{
    const QPointer<BookEditPage> self(this);
    const QVariantList items = bookLayoutSheetEntries(isModify(), BookManager::instance().books().size() >= 2);
    const std::optional<QVariant> choice
        = co_await showActionSheetDialog(this, translate(QStringLiteral("首页布局设置")), items);
    if (!self || !choice)
        co_return;
    const qint64 bid = edited_.get().bid.value_or(0);
    switch (choice->toInt()) {
    case 1: {
        if (const auto &open = bookEditHooks().openHomeEditor) {
            co_await open(this, bid);
        } else {
            logInfo(QStringLiteral("the home layout editor is not installed"), QStringLiteral("BookEdit"));
            showToast(translate(QStringLiteral("该功能暂未开放")));
            co_return;
        }
        if (!self)
            co_return;
        const std::optional<QString> layout = BookManager::instance().bookOf(bid).extend1;
        editBook([&layout](BillBookBean &book) { book.extend1 = layout; });
        break;
    }
    case 2:
        editBook([](BillBookBean &book) { book.extend1.reset(); });
        break;
    case 3: {
        QList<qint64> exclude;
        if (isModify())
            exclude.append(bid);
        const std::optional<BillBookBean> source
            = co_await BookChooseSheet::show(this, ChooseType::local, std::nullopt, exclude);
        if (self && source)
            editBook([&source](BillBookBean &book) { book.extend1 = source->extend1; });
        break;
    }
    default:
        break;
    }
}

QCoro::Task<> BookEditPage::onTypesTap()
{
    const QPointer<BookEditPage> self(this);
    const QVariantList items = bookEditSheetEntries(
        {QStringLiteral("旅游模板"), QStringLiteral("装修模板"), QStringLiteral("自定义选取"), QStringLiteral("全部分类")});
    const std::optional<QVariant> choice
        = co_await showActionSheetDialog(this, translate(QStringLiteral("账本分类")), items);
    if (!self || !choice)
        co_return;
    const int value = choice->toInt();
    BillBookBean book = edited_.get();
    if (value == 1)
        book.types = kTravelTypes;
    else if (value == 2)
        book.types = kRenovationTypes;
    else if (value == 4)
        book.types.reset();
    BookRecords::checkTypes(book);
    edited_.replace(book);
    if (value == 4)
        co_return;
    const std::optional<QString> chosen = co_await BookTypeChooseSheet::show(this, book.types);
    if (!self)
        co_return;
    BillBookBean after = edited_.get();
    if (chosen)
        after.types = *chosen;
    BookRecords::checkTypes(after);
    edited_.replace(after);
}

void BookEditPage::onViewBills()
{
    BillQueryFilter filter;
    filter.bids = {edited_.get().bid.value_or(0)};
    filter.includeSubType = true;
    filter.chartIncomeList = false;
    BillListPage::show(this, filter);
}

QCoro::Task<> BookEditPage::onMoveBills()
{
    const qint64 bid = edited_.get().bid.value_or(0);
    if (BookManager::instance().countOfBook(bid) <= 0) {
        showToast(translate(QStringLiteral("账本里还没有账单，无需操作")));
        co_return;
    }
    co_await BookBillMoveSheet::show(this, edited_.get(), false);
}

QCoro::Task<> BookEditPage::onDeleteBills()
{
    const BillBookBean book = edited_.get();
    const qint64 bid = book.bid.value_or(0);
    if (BookManager::instance().countOfBook(bid) <= 0) {
        showToast(translate(QStringLiteral("账本里还没有账单，无需操作")));
        co_return;
    }
    const std::optional<bool> confirmed = co_await PinCodeConfirmDialog::show(
        translate(QStringLiteral("删除")),
        translate(QStringLiteral("确定要删除账本 [%s]下的所有账单吗？此操作不可逆！！！"))
            .replace(QStringLiteral("%s"), book.name));
    if (confirmed != true)
        co_return;
    BookManager::instance().clearBookBills(bid);
    showToast(translate(QStringLiteral("账本账单已全部删除")));
}

QCoro::Task<> BookEditPage::onChangeBookDel(std::optional<qint64> del)
{
    if (!isModify() || !opening_)
        co_return;
    const QPointer<BookEditPage> self(this);
    if (opening_->bid == 1) {
        showToast(translate(QStringLiteral("系统账本不能归档")));
        co_return;
    }
    if (del) {
        KeyValueStore &store = KeyValueStore::instance();
        if (!store.hasData(kBookArchiveTipKey)) {
            const std::optional<bool> answer
                = co_await showAlertDialog(translate(QStringLiteral("账本归档")),
                                           translate(QStringLiteral("归档后不能在首页切换到该账本，也不能在记账时选择。")));
            if (!self || answer != true)
                co_return;
            store.write(kBookArchiveTipKey, true);
        }
        if (DataCenter::instance().currentBookId().get() == opening_->bid.value_or(0))
            DataCenter::instance().currentBookId().set(1);
    }
    BillBookBean stored = *opening_;
    stored.del = del;
    BookManager::instance().updateBillBook(stored);
    opening_->del = del;
    editBook([del](BillBookBean &book) { book.del = del; });
}

QCoro::Task<> BookEditPage::onDelete()
{
    if (!isModify() || !opening_)
        co_return;
    const QPointer<BookEditPage> self(this);
    if (opening_->bid == 1) {
        showToast(translate(QStringLiteral("系统账本不可删除")));
        co_return;
    }
    const std::optional<bool> confirmed = co_await PinCodeConfirmDialog::show(
        translate(QStringLiteral("删除")),
        translate(QStringLiteral("确定删除【%s】账本吗？删除后与之相关账单记录也将清空，且不可恢复！"))
            .replace(QStringLiteral("%s"), opening_->name));
    if (!self || confirmed != true)
        co_return;
    const bool deleted = BookManager::instance().deleteBillBook(*opening_);
    if (self && deleted)
        closeAfterDone();
}

QCoro::Task<std::optional<BillBookBean>> BookEditPage::show(std::optional<BillBookBean> book, QWidget *context)
{
    auto *page = new BookEditPage(std::move(book));
    page->setMinimumSize(380, 600);
    ZyDialogOptions options;
    options.showHeader = false;
    options.barrierDismissible = false;
    // Escape asks about unsaved edits first.
    options.dismissWithEsc = false;
    options.constraints = SizeLimits {0, 440, 0, 760};
    co_await showZyDialog(context, page, options);
    co_return std::nullopt;
}
