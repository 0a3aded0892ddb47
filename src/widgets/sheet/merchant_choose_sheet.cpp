/*
 * Shows the active merchants grouped by index letter under a search field and hands one back.
 * picks() filters and sorts them, and rebuild() turns the result into list rows at the start, on a
 * new search text, when the merchant groups change and after an edit. The list reports row numbers
 * that index picks_, so rows and picks_ are replaced together. A tapped row, the "不指定" row and a
 * newly added merchant all end in emitResult(), which either calls the callback or stores the
 * outcome that show() reads after the dialog has closed.
 */
#include "widgets/sheet/merchant_choose_sheet.h"

#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/index_letter.h"
#include "common/translation_service.h"
#include "core/beans/contact.h"
#include "core/managers/common_group_manager.h"
#include "widgets/color_palette.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/plain_tap_box.h"
#include "widgets/sheet/group_az_list.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_text_button.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The "不指定" row: a tick while no merchant is chosen.
class UnspecifiedRow : public PlainTapBox
{
public:
    // The tick is fixed for the life of the row: a tap reports a result and does not move it.
    UnspecifiedRow(bool ticked, std::function<void()> onTap)
        : PlainTapBox(std::move(onTap))
        , ticked_(ticked)
    {
        setObjectName(QStringLiteral("MerchantChooseNone"));
        setFocusPolicy(Qt::StrongFocus);
        setFixedHeight(48);
        // The text is painted and not held by a label, so assistive tools need the name set here.
        setAccessibleName(translate(QStringLiteral("不指定")));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (hasFocus()) {
            painter.setPen(QPen(ZyContextExtensions::tintColor(this), 1.5));
            painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 6, 6);
        }
        QFont f = font();
        f.setPixelSize(15);
        painter.setFont(f);
        painter.setPen(ZyContextExtensions::color87(this));
        // Ends where the tick's box begins: in a row 400 wide the text has 16 to 356 and the tick
        // 356 to 388.
        painter.drawText(QRectF(16, 0, width() - 60, height()), Qt::AlignLeft | Qt::AlignVCenter,
                         translate(QStringLiteral("不指定")));
        if (ticked_) {
            painter.setFont(AppIcons::font(20));
            painter.setPen(ZyContextExtensions::tintColor(this));
            painter.drawText(QRectF(width() - 44, 0, 32, height()), Qt::AlignCenter, AppIcons::glyph(AppIcon::check));
        }
    }

private:
    bool ticked_;
};

} // namespace

// The row is moved into merchant first, so letter and pinyin read merchant.name. This relies on
// merchant being declared before them, as members are initialised in declaration order.
MerchantPick::MerchantPick(CommonGroupBean row)
    : merchant(std::move(row))
    , letter(indexLetter(merchant.name))
    , pinyin(namePinyin(merchant.name))
{
}

MerchantChooseSheet::Editor &MerchantChooseSheet::editor()
{
    // One editor for the whole program, created empty on first use. addMerchant() and
    // editMerchant() test it before calling.
    static Editor editor;
    return editor;
}

std::function<QCoro::Task<>(QWidget *)> &MerchantChooseSheet::managerOpener()
{
    static std::function<QCoro::Task<>(QWidget *)> opener;
    return opener;
}

CommonGroupBean MerchantChooseSheet::unspecified()
{
    CommonGroupBean none;
    // Id 0 is what isUnspecifiedTicked() takes for no merchant, the same as a missing id.
    none.cmgid = 0;
    none.type = 4;
    none.name = translate(QStringLiteral("不指定"));
    return none;
}

QList<MerchantPick> MerchantChooseSheet::picks(const QList<CommonGroupBean> &merchants, const QString &search)
{
    // The name must contain the trimmed word as typed, or the pinyin the word in lower case: " Ab
    // " looks for "Ab" in names and for "ab" in pinyin. A blank search keeps every merchant.
    const QString word = search.trimmed();
    const QString lowered = word.toLower();
    QList<MerchantPick> result;
    for (const CommonGroupBean &merchant : merchants) {
        MerchantPick pick(merchant);
        if (!word.isEmpty() && !pick.merchant.name.contains(word) && !pick.pinyin.contains(lowered))
            continue;
        result.append(std::move(pick));
    }
    sortByIndexLetter(result, [](const MerchantPick &p) { return p.letter; });
    // Compares neighbours, so it has to follow the sort: letters A, A, B give true, false, true.
    for (int i = 0; i < result.size(); ++i)
        result[i].isGroupStart = i == 0 || result[i - 1].letter != result[i].letter;
    return result;
}

MerchantChooseSheet::MerchantChooseSheet(std::optional<qint64> merchantId,
                                         std::function<void(const CommonGroupBean &)> onResult, QWidget *parent)
    : QWidget(parent)
    , merchantId_(merchantId)
    , onResult_(std::move(onResult))
{
    setObjectName(QStringLiteral("MerchantChooseSheet"));
    // The callbacks below test this guarded pointer, so one that runs after the sheet is gone does
    // nothing.
    QPointer<MerchantChooseSheet> self(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(8);
    field_ = new QLineEdit;
    field_->setObjectName(QStringLiteral("MerchantChooseSearch"));
    field_->setPlaceholderText(translate(QStringLiteral("搜索商家")));
    field_->setClearButtonEnabled(true);
    field_->setMinimumHeight(36);
    QFont searchFont = field_->font();
    searchFont.setPixelSize(14);
    field_->setFont(searchFont);
    connect(field_, &QLineEdit::textChanged, this, [self](const QString &text) {
        if (self)
            self->setSearchText(text);
    });
    column->addWidget(field_);
    unspecifiedRow_ = new UnspecifiedRow(isUnspecifiedTicked(), [self] {
        if (self)
            self->emitResult(unspecified());
    });
    column->addWidget(unspecifiedRow_);
    // The list and the empty view take turns in the stack. The "不指定" row stays outside it and can
    // be chosen even when the search finds nothing.
    stack_ = new QStackedWidget;
    list_ = new GroupAzList;
    list_->setObjectName(QStringLiteral("MerchantChooseList"));
    list_->onTap = [self](int row) {
        if (self && row >= 0 && row < self->picks_.size())
            self->emitResult(self->picks_.at(row).merchant);
    };
    list_->onLongPress = [self](int row) {
        if (self && row >= 0 && row < self->picks_.size()) {
            QCoro::Task<> editing = self->editMerchant(self->picks_.at(row).merchant);
            Q_UNUSED(editing);
        }
    };
    stack_->addWidget(list_);
    EmptyView::Options emptyOptions;
    emptyOptions.title = translate(QStringLiteral("暂无商家"));
    // Passes the current search text on as the name for the new merchant, so a name searched in
    // vain need not be typed again.
    emptyOptions.bottom = new ZyTextButton(new QLabel(translate(QStringLiteral("添加商家"))), [self] {
        if (self) {
            QCoro::Task<> adding = self->addMerchant(self->search_);
            Q_UNUSED(adding);
        }
    });
    emptyOptions.bottom->setObjectName(QStringLiteral("MerchantChooseAdd"));
    empty_ = new EmptyView(emptyOptions);
    stack_->addWidget(empty_);
    column->addWidget(stack_, 1);
    setMinimumHeight(360);

    CommonGroupManager::instance().observableGroups().listen(this, [self](const auto &) {
        if (self)
            self->rebuild();
    });
    // Comes last, as it uses list_, stack_ and empty_.
    rebuild();
}

MerchantChooseSheet::~MerchantChooseSheet() = default;

bool MerchantChooseSheet::isUnspecifiedTicked() const
{
    return merchantId_.value_or(0) == 0;
}

bool MerchantChooseSheet::isEmptyShown() const
{
    return stack_->currentWidget() == empty_;
}

void MerchantChooseSheet::setSearchText(const QString &text)
{
    // Setting the field below emits textChanged, which calls this method again with the same text.
    // That call ends here because search_ is already updated, so the list is rebuilt once.
    if (search_ == text)
        return;
    search_ = text;
    // Skipped while the user types, when the field already holds the text; setText() would move
    // the cursor to the end.
    if (field_->text() != text)
        field_->setText(text);
    rebuild();
}

void MerchantChooseSheet::rebuild()
{
    picks_ = picks(CommonGroupManager::instance().activeMerchants(), search_);
    QList<GroupAzRow> rows;
    for (const MerchantPick &pick : std::as_const(picks_)) {
        GroupAzRow row;
        row.id = pick.merchant.cmgid.value_or(0);
        row.letter = pick.letter;
        row.title = pick.merchant.name;
        row.icon = pick.merchant.icon;
        row.discColor = ColorPalette::staticColorWithId(row.id);
        // A merchant without an id gets row id 0, so the test for a positive id keeps it from
        // being ticked along with "不指定" when merchantId_ is 0.
        row.ticked = merchantId_ && *merchantId_ > 0 && row.id == *merchantId_;
        rows.append(row);
    }
    list_->setRows(rows);
    stack_->setCurrentWidget(picks_.isEmpty() ? empty_ : static_cast<QWidget *>(list_));
}

void MerchantChooseSheet::emitResult(const CommonGroupBean &merchant)
{
    // With a callback the sheet stays open and outcome_ is left alone.
    if (onResult_) {
        onResult_(merchant);
        return;
    }
    *outcome_ = merchant;
    // The outcome has to be stored before this call, since show() reads it once the dialog has
    // ended. The value true just marks that a choice was made.
    closeZyDialog(this, QVariant(true));
}

// The name is taken by value so that the coroutine owns it while the editor is open.
QCoro::Task<> MerchantChooseSheet::addMerchant(QString name)
{
    if (!editor()) {
        logInfo(QStringLiteral("no merchant editor to open"), QStringLiteral("MerchantChooseSheet"));
        co_return;
    }
    QPointer<MerchantChooseSheet> self(this);
    const std::optional<CommonGroupBean> stored = co_await editor()(window(), std::nullopt, name);
    // The sheet may have been closed during the wait, so members are reached through self alone.
    // If nothing was stored or the result has no id, the sheet stays open for another choice.
    if (self && stored && stored->cmgid)
        self->emitResult(*stored);
}

// Takes a copy of the merchant, because a rebuild() during the edit replaces picks_, where it came
// from.
QCoro::Task<> MerchantChooseSheet::editMerchant(CommonGroupBean merchant)
{
    if (!editor())
        co_return;
    QPointer<MerchantChooseSheet> self(this);
    co_await editor()(window(), merchant, QString());
    // Runs whatever the editor returned, so a new name also moves the merchant to its new letter.
    if (self)
        self->rebuild();
}

void MerchantChooseSheet::keyPressEvent(QKeyEvent *event)
{
    // Down from the search field walks into the rows.
    if (event->key() == Qt::Key_Down && field_->hasFocus()) {
        // The line edit does not use Down itself, so the key reaches the sheet as its parent. The
        // "不指定" row is the first stop.
        unspecifiedRow_->setFocus();
        return;
    }
    QWidget::keyPressEvent(event);
}

QCoro::Task<std::optional<CommonGroupBean>> MerchantChooseSheet::show(QWidget *context, std::optional<qint64> merchantId)
{
    ZyDialogOptions options;
    options.title = translate(QStringLiteral("选择商家"));
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    auto *sheet = new MerchantChooseSheet(merchantId);
    // The manage button belongs to the dialog's title bar, so its callback checks that the sheet
    // still exists. Without an opener a click does nothing.
    QPointer<MerchantChooseSheet> guard(sheet);
    ZyIconButton::Options actionOptions;
    actionOptions.key = QStringLiteral("MerchantChooseManage");
    auto *manage = new ZyIconButton(AppIcon::settings, [guard] {
        if (guard && managerOpener()) {
            QCoro::Task<> opening = managerOpener()(guard->window());
            Q_UNUSED(opening);
        }
    }, actionOptions);
    manage->setAccessibleName(translate(QStringLiteral("商家管理")));
    options.actions = {manage};
    // Shares ownership of the outcome before the wait, because the sheet may already be deleted
    // when the dialog's result arrives.
    const std::shared_ptr<std::optional<CommonGroupBean>> outcome = sheet->outcome_;
    const std::optional<QVariant> result = co_await showZyDialog(context, sheet, options);
    // No result means the dialog was dismissed. Choosing "不指定" instead returns a merchant with id
    // 0, so the two stay distinct.
    if (!result)
        co_return std::nullopt;
    co_return *outcome;
}
