/*
 * Edits how the all-books entry looks and whether it is offered at all. The edits live in a draft,
 * `book_` for cover and colour and `entryOn_` for the switch, and reach the profile only through
 * onSaveBtn(). A change signalled by `book_` queues rebuild(), which makes the rows and the
 * preview anew from the draft. The preview reads the page directly, so the totals from the income
 * query need just a repaint. Leaving with unsaved edits asks first, and both save buttons take the
 * same path.
 */
#include "features/functions/book/all_book_setting_page.h"

#include "app/data_center.h"
#include "app/profile_sync.h"
#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/file_util.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/controllers/user_controller.h"
#include "core/db/watched_query.h"
#include "core/http/image_apis.h"
#include "core/managers/bill_controller.h"
#include "core/managers/font_manager.h"
#include "features/functions/book/book_page_parts.h"
#include "features/functions/home_edit/home_edit_page.h"
#include "widgets/auto_size_label.h"
#include "widgets/book_cover.h"
#include "widgets/corner_radii.h"
#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/image_loader.h"
#include "widgets/my_list_tile.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/picker_image.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/sheet/color_picker_sheet.h"
#include "widgets/styled_font.h"
#include "widgets/zy_bottom_actions.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_cupertino_switch.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_pop_route.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The all-books book as the stored settings give it.
BillBookBean storedAllBook()
{
    const ExtSetting &settings = DataCenter::instance().profile().get().ext_setting;
    BillBookBean book;
    // onSaveBtn() compares the current book's id with this 0 to tell whether the all-books entry
    // is the one in use.
    book.bid = 0;
    book.name = QStringLiteral("总账本");
    book.customIcon = settings.allBookImage;
    book.foreColor = settings.allBookColor;
    return book;
}

// Black at 87 %, the colour of the entry without one of its own.
QColor unsetForeColor()
{
    return QColor::fromRgba(0xDD000000);
}

// The card that shows the all-books entry as the home page would: its
// cover, its name and the count, income and expense of every book.
class AllBookPreview : public QWidget
{
public:
    // `page` is borrowed, not owned: the preview sits inside that page's content and reads its
    // draft and totals at every paint.
    explicit AllBookPreview(const AllBookSettingPage *page)
        : page_(page)
    {
        setObjectName(QStringLiteral("AllBookPreview"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // A cover may finish loading after the first paint; the signal is not filtered by image,
        // so any finished one repaints the preview.
        connect(&ImageLoader::instance(), &ImageLoader::imageReady, this, [this] { update(); });
    }

    bool hasHeightForWidth() const override { return true; }
    // Three to one, the ratio onCoverTap() crops a picked cover to, so a width of 360 gives a
    // height of 120.
    int heightForWidth(int width) const override { return width / 3; }
    QSize sizeHint() const override { return QSize(360, 120); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(rect());
        QPainterPath shape;
        shape.addRoundedRect(box, 8, 8);
        // The clip also rounds the cover, which is painted into the full rectangle and would
        // otherwise have square corners.
        painter.setClipPath(shape);
        const BillBookBean &book = page_->book();
        // The default cover is light in both themes, as a book cover is, so
        // the default black text stays readable on it.
        QColor tint = ZyContextExtensions::tintColor(this);
        tint.setAlphaF(0.25f);
        // The opaque white has to go first: the tint at a quarter of full strength would let
        // whatever lies behind the preview show through.
        painter.fillPath(shape, QColor(Qt::white));
        painter.fillPath(shape, tint);
        if (const std::optional<ImageSource> source = BookCover::coverSource(book))
            ImageLoader::instance().paint(painter, box, *source, ImageFit::cover);
        const QColor text = book.foreColor.value_or(unsetForeColor());
        painter.setPen(text);
        painter.setFont(styledFont(font(), 12, QFont::DemiBold));
        painter.drawText(box.adjusted(8, 8, -8, 0), Qt::AlignLeft | Qt::AlignTop, translate(book.name));

        struct Figure
        {
            QString value;
            QString label;
            int share;
        };
        const QList<Figure> figures {
            {QString::number(page_->count()), translate(QStringLiteral("笔数")), 1},
            {NumExtension::numCurrencyWithCode(page_->income()), translate(QStringLiteral("收入")), 2},
            {NumExtension::numCurrencyWithCode(page_->payout()), translate(QStringLiteral("支出")), 2},
        };
        QFont number = font();
        const QString family = FontManager::instance().numberFontFamily();
        if (!family.isEmpty())
            number.setFamily(family);
        number.setWeight(QFont::DemiBold);
        // The 5 is the sum of the shares 1 + 2 + 2 and must change with them. At a width of 376 a
        // unit is 72: the count gets 72 from x = 8, income 144 from x = 80 and expense 144 from x
        // = 224, ending 8 short of the right edge.
        const double unit = (box.width() - 16) / 5;
        double left = 8;
        for (const Figure &figure : figures) {
            const double width = unit * figure.share;
            // The text size is fitted to the column first; a figure that is still too wide at the
            // fitted size is elided below.
            const int size = AutoSizeLabel::fittingPixelSize(figure.value, number, 16, 10, width - 4);
            QFont fitted = number;
            fitted.setPixelSize(size);
            painter.setFont(fitted);
            painter.setPen(text);
            const QRectF valueBox(left, 44, width - 4, 22);
            painter.drawText(valueBox, Qt::AlignLeft | Qt::AlignVCenter,
                             painter.fontMetrics().elidedText(figure.value, Qt::ElideRight, int(valueBox.width())));
            QColor faded = text;
            // Scales the colour's own alpha instead of setting a fixed one: the default text
            // colour, at about 0.87, gives labels at about 0.61.
            faded.setAlphaF(text.alphaF() * 0.7f);
            painter.setPen(faded);
            painter.setFont(styledFont(font(), 11, QFont::Normal));
            painter.drawText(QRectF(left, 66, width - 4, 18), Qt::AlignLeft | Qt::AlignVCenter, figure.label);
            left += width;
        }
    }

private:
    const AllBookSettingPage *page_;
};

} // namespace

// The order matters: the draft is filled before `changed` is connected, so loading it queues no
// rebuild, and rebuild() runs last because it needs `content_` in place.
AllBookSettingPage::AllBookSettingPage(std::function<void()> close, bool isDialog, QWidget *parent)
    : QWidget(parent)
    , close_(std::move(close))
    , isDialog_(isDialog)
{
    setObjectName(QStringLiteral("AllBookSettingPage"));
    // The page takes focus itself so that keyPressEvent() can get Escape even when no row or
    // button has the keyboard.
    setFocusPolicy(Qt::StrongFocus);
    entryOn_ = DataCenter::instance().profile().get().ext_setting.allBook;
    book_.replace(storedAllBook());

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The button callbacks hold the page through this guarded pointer and do nothing once it is
    // gone.
    const QPointer<AllBookSettingPage> self(this);
    auto *back = new ZyBackButton([self] {
        if (self)
            self->onBack();
    });
    back->setObjectName(QStringLiteral("AllBookSettingBack"));
    auto *saveText = PageKit::text(
        translate(QStringLiteral("保存")),
        PageKit::TextLook {.size = 15, .weight = QFont::Medium, .color = ZyContextExtensions::tintColor});
    auto *saveAction = new ZyCupertinoButton(saveText, [self] {
        if (self)
            self->saveAndClose();
    });
    saveAction->setObjectName(QStringLiteral("AllBookSettingSave"));
    saveAction_ = saveAction;
    CustomCupertinoPageBarOptions bar;
    bar.title = translate(QStringLiteral("总账本设置"));
    bar.leading = back;
    bar.trailing = saveAction;
    outer->addWidget(new CustomCupertinoPageBar(bar));
    const int side = isDialog_ ? 8 : 0;
    outer->addWidget(BookPageParts::scrolledColumn(content_, QMargins(side, 8, side, 8), 8), 1);
    auto *bottom = new ZyBottomActions(translate(QStringLiteral("保 存")), [self] {
        if (self)
            self->saveAndClose();
    });
    bottom->setObjectName(QStringLiteral("AllBookSettingBottom"));
    outer->addWidget(bottom);

    IncomeQuery query;
    query.groupEnable = false;
    totals_ = BillController::instance().queryIncomeStream(query);
    totals_->listen(this, [this](const QList<SQLIncomeBean> &rows) {
        // The query is ungrouped, so its first row is taken as the total over everything; an empty
        // result falls back to a default-made bean.
        const SQLIncomeBean first = rows.isEmpty() ? SQLIncomeBean() : rows.first();
        count_ = first.count;
        income_ = first.income;
        payout_ = first.payout;
        // New totals change no row, so a repaint is enough. There is no preview while the entry is
        // switched off.
        if (preview_)
            preview_->update();
    });
    // The rebuild waits for the next turn of the event loop because a change can start in a row's
    // own handler, such as the switch's. Rebuilding at once would clear that widget while its
    // handler is still running.
    connect(&book_, &ObservableBase::changed, this, [this] { QTimer::singleShot(0, this, [this] { rebuild(); }); });
    rebuild();
}

AllBookSettingPage::~AllBookSettingPage() = default;

// Compares with the stored settings afresh instead of keeping a dirty flag, so an edit that is
// undone counts as no change: switching the entry off and on again lets the page close without a
// question.
bool AllBookSettingPage::changed() const
{
    const ExtSetting &settings = DataCenter::instance().profile().get().ext_setting;
    const BillBookBean &book = book_.get();
    return book.customIcon != settings.allBookImage || book.foreColor != settings.allBookColor
        || entryOn_ != settings.allBook;
}

// Looks a row up by its untranslated title, so the result does not depend on the language. Gives
// null for a row that is not built, such as "设置封面" while the entry is off.
MyListTile *AllBookSettingPage::row(const QString &title) const
{
    for (MyListTile *tile : rows_) {
        if (tile && tile->property("sourceTitle").toString() == title)
            return tile;
    }
    return nullptr;
}

void AllBookSettingPage::setEntryOn(bool on)
{
    if (entryOn_ == on)
        return;
    entryOn_ = on;
    // `entryOn_` is not part of `book_`, so the book has to be told to notify by hand; that brings
    // up or removes the rows below the switch.
    book_.refresh();
    if (!on) {
        TipDialogOptions options;
        // The task is not awaited: a QCoro task starts at once and runs on after its handle is
        // dropped, so the tip does not hold up the caller.
        QCoro::Task<> tip = showTipDialog(
            translate(QStringLiteral("提示")),
            translate(QStringLiteral("关闭后，可以在账本管理页面右上角菜单进入本页面，重新打开总账本功能")), options);
        Q_UNUSED(tip);
    }
}

// Remembers the path beside the draft. newCoverValue() treats a cover as a local picture only
// while the two are equal, so every other way of setting the cover clears `pickedCover_`.
void AllBookSettingPage::setPickedCover(const QString &path)
{
    pickedCover_ = path;
    BillBookBean book = book_.get();
    book.customIcon = path;
    book_.replace(book);
}

void AllBookSettingPage::setCoverReference(const QString &reference)
{
    pickedCover_.reset();
    BillBookBean book = book_.get();
    book.customIcon = reference;
    book_.replace(book);
}

void AllBookSettingPage::resetCover()
{
    pickedCover_.reset();
    BillBookBean book = book_.get();
    book.customIcon.reset();
    book_.replace(book);
}

// An empty value drops the entry's own colour, and the preview and swatch go back to the default
// one.
void AllBookSettingPage::setForeColor(std::optional<QColor> color)
{
    BillBookBean book = book_.get();
    book.foreColor = std::move(color);
    book_.replace(book);
}

void AllBookSettingPage::rebuild()
{
    QString focused;
    if (QWidget *focus = window()->focusWidget(); focus && isAncestorOf(focus))
        focused = focus->objectName();
    // The remembered rows and the preview are forgotten together with the layout's content, so
    // row() and the totals listener do not reach widgets that have just been cleared.
    PageKit::clearLayout(content_);
    rows_.clear();
    preview_ = nullptr;
    const QPointer<AllBookSettingPage> self(this);
    // The tiles draw their own card: the rows of a group read as one,
    // rounded only at its outer corners.
    auto card = [](QVBoxLayout *&rows) {
        auto *body = new QWidget;
        rows = new QVBoxLayout(body);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        return body;
    };
    // Title, margin and corners are set here and override what the caller put in `options`.
    // `first` rounds the two top corners and `last` the two bottom ones; a row standing alone
    // keeps both defaults and is rounded all round. The three rows of the settings card pass
    // true/false, false/false and false/true.
    auto addRow = [this](QVBoxLayout *into, const QString &source, MyListTileOptions options, bool first = true,
                         bool last = true) {
        options.title = translate(source);
        options.margin = QMargins();
        options.borderRadius = CornerRadii {first ? 8.0 : 0.0, first ? 8.0 : 0.0, last ? 8.0 : 0.0, last ? 8.0 : 0.0};
        auto *tile = new MyListTile(options);
        // Keeps the untranslated title for row() to search by.
        tile->setProperty("sourceTitle", source);
        tile->setObjectName(QStringLiteral("AllBookSettingRow"));
        rows_.append(tile);
        into->addWidget(tile);
    };

    {
        QVBoxLayout *rows = nullptr;
        QWidget *top = card(rows);
        switch_ = new ZyCupertinoSwitch(
            ZyContextExtensions::tintColor(this),
            [self](bool on) {
                if (self)
                    self->setEntryOn(on);
            },
            std::nullopt, entryOn_);
        switch_->setObjectName(QStringLiteral("AllBookSettingSwitch"));
        MyListTileOptions entry;
        entry.subtitle = translate(QStringLiteral("关闭后首页等账本选择的页面将不显示总账本"));
        entry.trailing = switch_;
        entry.onTap = [self] {
            if (self)
                self->setEntryOn(!self->entryOn_);
        };
        addRow(rows, QStringLiteral("总账本"), entry);
        content_->addWidget(top);
    }
    // With the entry off only the switch row is built. Cover and colour stay in the draft, though,
    // and are still stored by a save.
    if (entryOn_) {
        auto *label = PageKit::text(
            translate(QStringLiteral("预览")),
            PageKit::TextLook {.size = 12, .weight = QFont::Normal, .color = ZyContextExtensions::color54});
        label->setContentsMargins(4, 4, 0, 0);
        content_->addWidget(label);
        preview_ = new AllBookPreview(this);
        content_->addWidget(preview_);

        QVBoxLayout *rows = nullptr;
        QWidget *settings = card(rows);
        MyListTileOptions cover;
        cover.showArrow = true;
        cover.onTap = [self] {
            if (self)
                self->onCoverTap();
        };
        addRow(rows, QStringLiteral("设置封面"), cover, true, false);
        MyListTileOptions colour;
        colour.showArrow = true;
        colour.trailing = BookPageParts::colorSwatch(book_.get().foreColor.value_or(unsetForeColor()));
        colour.onTap = [self] {
            if (self)
                self->onColorTap();
        };
        addRow(rows, QStringLiteral("文字颜色"), colour, false, false);
        MyListTileOptions layout;
        layout.showArrow = true;
        layout.onTap = [self] {
            if (self)
                self->onLayoutTap();
        };
        addRow(rows, QStringLiteral("首页布局"), layout, false, true);
        content_->addWidget(settings);
    }
    content_->addStretch(1);
    for (MyListTile *tile : std::as_const(rows_))
        tile->setVisible(true);
    if (!focused.isEmpty()) {
        // The row that had the keyboard keeps it through the rebuild.
        for (MyListTile *tile : std::as_const(rows_)) {
            if (tile->objectName() == focused || tile->findChild<QWidget *>(focused)) {
                tile->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    }
}

// The two optionals mean different things. An empty outer one says the cover could not be stored
// and the save must stop; an empty inner one says to store no cover; a text is the value to store.
// Logged in, a picked picture is uploaded and its address returned; otherwise it is moved to the
// documents directory and the new path returned. onSaveBtn() asks only for a cover that differs
// from the stored one.
QCoro::Task<std::optional<std::optional<QString>>> AllBookSettingPage::newCoverValue(std::optional<QString> cover)
{
    using Answer = std::optional<std::optional<QString>>;
    const std::optional<QString> none;
    if (!cover || cover->isEmpty())
        co_return Answer(none);
    // Only a picture picked on this page is a file of ours; any other text
    // (a stored reference, a path) is never read, uploaded or copied.
    const std::optional<QString> picked
        = pickedCover_ == cover ? FileUtil::ownTemporaryFile(*cover) : std::optional<QString>();
    if (UserController::instance().logined()) {
        if (cover->startsWith(QStringLiteral("https:/")))
            co_return Answer(cover);
        if (!picked)
            co_return Answer(none);
        const std::optional<QByteArray> bytes = FileUtil::compressImageWithFile(*picked, QSizeF(1280, 428));
        // A picture that cannot be compressed gives an empty address too, and so ends in the same
        // failure branch as a failed upload.
        const QString address = bytes ? co_await Apis::uploadImage(*bytes, QStringLiteral("book")) : QString();
        // The picked file and `pickedCover_` are left alone on failure, so saving again can retry
        // the same picture.
        if (address.isEmpty()) {
            showToast(translate(QStringLiteral("上传失败，请重试")));
            co_return std::nullopt;
        }
        FileUtil::deleteFile(*picked);
        pickedCover_.reset();
        co_return Answer(address);
    }
    if (cover->startsWith(QStringLiteral("file")) || cover->startsWith(QStringLiteral("http")) || pickedCover_ != cover)
        co_return Answer(none);
    QString copy;
    // A failed move is logged and leaves `copy` empty, the same as a picture that is not our own
    // temporary file; both end in the toast below.
    try {
        if (picked)
            copy = FileUtil::moveFileToDocumentDir(*picked);
    } catch (const std::exception &error) {
        logError(QStringLiteral("all-books cover not copied"), error);
    }
    if (copy.isEmpty()) {
        showToast(translate(QStringLiteral("保存失败")));
        co_return std::nullopt;
    }
    co_return Answer(copy);
}

// The result says whether the page may close: true when nothing differs or the settings were
// stored, false when another save is running, the cover failed or the page went away during the
// upload.
QCoro::Task<bool> AllBookSettingPage::onSaveBtn()
{
    if (!changed())
        co_return true;
    if (busy_)
        co_return false;
    const QPointer<AllBookSettingPage> self(this);
    // Stays set across the waits below, so the other save button cannot start a second save and
    // onBack() does nothing meanwhile.
    busy_ = true;
    LoadingGuard loading;
    DataCenter &center = DataCenter::instance();
    const BillBookBean book = book_.get();
    ProfileBean profile = center.profile().get();
    // Kept from before the save, both to see whether the cover changed and to know which picture
    // to delete afterwards.
    const std::optional<QString> oldImage = profile.ext_setting.allBookImage;
    if (book.customIcon != oldImage) {
        const std::optional<std::optional<QString>> value = co_await newCoverValue(book.customIcon);
        if (!self) {
            loading.hide();
            co_return false;
        }
        // Nothing has been written to the profile yet, so the page simply becomes usable again
        // with its draft intact.
        if (!value) {
            loading.hide();
            busy_ = false;
            co_return false;
        }
        // The upload can take a while and the profile may change meanwhile; writing back the copy
        // read before the wait would undo such a change.
        profile = center.profile().get();
        profile.ext_setting.allBookImage = *value;
        if (*value != book.customIcon) {
            // The page now shows what is stored, so a second save has
            // nothing left to upload.
            QSignalBlocker quiet(&book_);
            BillBookBean stored = book;
            stored.customIcon = *value;
            // For a picked picture this replaces the temporary path with the stored address or
            // path, after which changed() finds no difference. The signal is blocked because
            // rebuild() is called directly at the end.
            book_.replace(stored);
        }
    }
    profile.ext_setting.allBookColor = book.foreColor;
    // Book 0 cannot stay current once its entry is hidden, so book 1 takes over; a current book 5
    // would be left alone. The test has to come before the next assignment, which overwrites the
    // stored switch it compares with.
    if (entryOn_ != profile.ext_setting.allBook && !entryOn_ && center.currentBookId().get() == 0)
        center.currentBookId().set(1);
    profile.ext_setting.allBook = entryOn_;
    center.profile().set(profile);
    // The replaced picture goes only once the new one is stored.
    if (oldImage != profile.ext_setting.allBookImage && oldImage && oldImage->startsWith(QStringLiteral("http"))) {
        // Only a picture stored under an http address gets here; a local path does not pass the
        // test. The save does not wait for the deletion.
        QCoro::Task<> removal = Apis::deleteImage(oldImage);
        Q_UNUSED(removal);
    }
    co_await center.profileSync().syncProfile();
    loading.hide();
    // The settings are already set in the data center, so this still counts as saved, but no
    // member may be touched any more.
    if (!self)
        co_return true;
    busy_ = false;
    showToast(translate(QStringLiteral("设置成功")));
    rebuild();
    co_return true;
}

QCoro::Task<> AllBookSettingPage::saveAndClose()
{
    const QPointer<AllBookSettingPage> self(this);
    const bool ok = co_await onSaveBtn();
    // An unchanged page closes as well, since onSaveBtn() answers true without storing anything.
    if (self && ok)
        closePage();
}

QCoro::Task<> AllBookSettingPage::onBack()
{
    if (busy_)
        co_return;
    const QPointer<AllBookSettingPage> self(this);
    // Without changes the question is skipped and the page closes at once. Otherwise onSaveBtn()
    // is passed along as the save step, and a refusal keeps the page open.
    if (changed()
        && !co_await BookPageParts::mayLeaveAfterAsking(this, translate(QStringLiteral("是否保存当前的修改内容？")),
                                                        translate(QStringLiteral("保存")), [this] { return onSaveBtn(); }))
        co_return;
    if (self)
        closePage();
}

void AllBookSettingPage::closePage()
{
    BookPageParts::closePage(this, close_);
}

QCoro::Task<> AllBookSettingPage::onCoverTap()
{
    const QPointer<AllBookSettingPage> self(this);
    PickerImageOptions options;
    options.cropAspectRatio = 3.0;
    options.maxWidth = 900;
    // A reset arrives through this callback, not through the result, where an empty value just
    // means that no picture was picked and the draft stays.
    options.onResetCallback = [self] {
        if (self)
            self->resetCover();
    };
    const std::optional<QString> picked = co_await pickerImage(this, std::move(options));
    if (self && picked)
        setPickedCover(*picked);
}

QCoro::Task<> AllBookSettingPage::onColorTap()
{
    const QPointer<AllBookSettingPage> self(this);
    // As with the cover, clearing the colour comes through the callback; an empty result leaves
    // the current colour alone.
    const std::optional<QColor> colour = co_await ColorPickerSheet::show(
        this, book_.get().foreColor,
        [self] {
            if (self)
                self->setForeColor(std::nullopt);
        },
        false, true);
    if (self && colour)
        setForeColor(*colour);
}

QCoro::Task<> AllBookSettingPage::onLayoutTap()
{
    co_await HomeEditPage::show(this, 0);
}

void AllBookSettingPage::keyPressEvent(QKeyEvent *event)
{
    // Keys that escapeAsks() does not take go on to the base class.
    if (!BookPageParts::escapeAsks(event, [this] { onBack(); }))
        QWidget::keyPressEvent(event);
}

QCoro::Task<> AllBookSettingPage::show(QWidget *context)
{
    co_await BookPageParts::showInDialog(context, new AllBookSettingPage(), 560, 720);
}

QCoro::Task<> AllBookSettingPage::pushOrShow(QWidget *context)
{
    ResponsivePushOptions<QVariant> options;
    // The context is held by a guarded pointer because it may be gone by the time the fallback
    // runs. The page has no result to report, hence the empty value.
    options.fallback = [context = QPointer<QWidget>(context)]() -> QCoro::Task<std::optional<QVariant>> {
        if (context)
            co_await AllBookSettingPage::show(context);
        co_return std::nullopt;
    };
    co_await ResponsiveLayoutPush::pushOrShow<QVariant>(
        context,
        [](int, bool isDialog, std::function<void()> close) -> QWidget * {
            return new AllBookSettingPage(std::move(close), isDialog);
        },
        options);
}
