/*
 * Draws the bar below a bill list and runs the actions on the selected bills. It has two stacked
 * pages: one with the totals and one for batch work, which mode 1 uses for deleting and editing
 * and mode 2 for sharing. The set of selected ids belongs to the caller and is shared through an
 * observable: actions write to it, and the listener repaints the tick and counts. Bills may be
 * loaded only in part, so select-all works on ids and selectedBills fetches the missing rows when
 * an action needs them. Refusals are checked before any dialog opens.
 */
#include "features/functions/bill/bill_list_bottom.h"
#include "widgets/theme_follow.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/beans/bill_query_filter.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_repository.h"
#include "core/managers/book_manager.h"
#include "core/managers/export_controller.h"
#include "features/functions/bill/bill_multi_edit.h"
#include "features/functions/bill_edit/bill_edit_page.h"
#include "features/functions/book/share_history_page.h"
#include "widgets/app_icons.h"
#include "widgets/auto_size_label.h"
#include "widgets/box_shadow.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/focus_ring.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/place_theme.h"
#include "widgets/zy_checkbox.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_ink_well.h"
#include "widgets/zy_text_button.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

constexpr double kBarRadius = 8;
// The strip between the widget's edge and the painted card, where the shadow is drawn. The
// constructor's layout margins and paintEvent both build on it, so the content moves with the
// card.
constexpr int kOuterMargin = 8;
constexpr double kAddDiameter = 36;

double fontScale()
{
    const std::optional<PcSetting> &pc = DataCenter::instance().profile().get().ext_setting.pcSetting;
    // A profile without desktop settings counts as unscaled.
    return pc ? pc->fontScale : 1.0;
}

QString htmlEscaped(const QString &text)
{
    return text.toHtmlEscaped();
}

QString colourName(const QColor &colour)
{
    return colour.name(QColor::HexRgb);
}

// "删除", "修改": a word on one line in a button of a fixed width.
ZyTextButton *wordButton(const QString &text, int width, bool shrinks, std::function<void()> onPressed)
{
    QFont font;
    font.setPixelSize(14);
    font.setWeight(QFont::DemiBold);
    QWidget *label = nullptr;
    if (shrinks) {
        label = new AutoSizeLabel(text, font, 14, 8);
    } else {
        auto *plain = new QLabel(text);
        plain->setFont(font);
        plain->setAlignment(Qt::AlignCenter);
        label = plain;
    }
    ZyTextButton::Options options;
    options.width = width;
    options.height = 36;
    auto *button = new ZyTextButton(label, std::move(onPressed), options);
    button->setAccessibleName(text);
    return button;
}

// An icon over a caption of two lines at most, 30 wide and 40 high.
ZyTextButton *iconButton(AppIcon icon, const QString &text, std::function<void()> onPressed)
{
    ZyTextButton::Options options;
    options.width = 30;
    options.height = 40;
    ZyButtonStyle style = ZyTextButton::defaultStyle();
    // The padding is cleared so that the caption has the full 30 pixels of width.
    style.padding = QMargins(0, 0, 0, 0);
    options.style = style;
    auto *button
        = new ZyTextButton(new IconOverLabel(icon, text, 10, QFont::DemiBold, 2), std::move(onPressed), options);
    button->setAccessibleName(text);
    return button;
}

// The round add button: the accent disc with a mark that reads on it.
class BillListAddButton : public ZyIconButton
{
public:
    BillListAddButton(std::function<void()> onPressed, QWidget *parent = nullptr)
        : ZyIconButton(AppIcon::add, std::move(onPressed),
                       {std::nullopt, 24, QMargins(6, 6, 6, 6), QSize(36, 36), {}, kAddDiameter / 2}, parent)
    {
        setFixedSize(int(kAddDiameter), int(kAddDiameter));
    }

protected:
    QColor restColor() const override { return ZyContextExtensions::blackOrWhiteOnTintColor(this); }
    void paintEvent(QPaintEvent *event) override
    {
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            QColor fill = ZyContextExtensions::tintColor(this);
            // Pressed is tested before hovered, as a pressed button is normally under the pointer
            // too and would otherwise show the hover colour.
            if (isPressed())
                fill = fill.darker(115);
            else if (isHovered())
                fill = fill.lighter(108);
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawEllipse(QRectF(rect()));
        }
        ZyIconButton::paintEvent(event);
    }
    // The same ellipse that paintEvent fills; change both together.
    QPainterPath inkShape() const override
    {
        QPainterPath circle;
        circle.addEllipse(QRectF(rect()));
        return circle;
    }
};

} // namespace

// selection and repository may be null and are not owned here, so whoever passes them must keep
// them alive as long as the bar. Both rows are built before any listener is added or setMode runs,
// since those touch the rows' widgets.
BillListBottom::BillListBottom(SQLIncomeBean summary, std::function<void(int)> onMode,
                               Observable<QSet<qint64>> *selection, std::function<void()> afterDelete,
                               BillRepository *repository, QWidget *parent)
    : QWidget(parent)
    , summary_(std::move(summary))
    , onMode_(std::move(onMode))
    , selection_(selection)
    , afterDelete_(std::move(afterDelete))
    , repository_(repository)
{
    setObjectName(QStringLiteral("billListBottom"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    auto *outer = new QVBoxLayout(this);
    // Measured from the widget's edge, the content starts 20 pixels in at the sides and 11 at top
    // and bottom; inside the card that leaves 12 and 3.
    outer->setContentsMargins(kOuterMargin + 12, kOuterMargin + 3, kOuterMargin + 12, kOuterMargin + 3);
    outer->setSpacing(0);
    auto *holder = new QWidget(this);
    holder->setMinimumHeight(kMinHeight - 6);
    pages_ = new QStackedLayout(holder);
    totalsPage_ = buildTotalsRow();
    batchPage_ = buildBatchRow();
    pages_->addWidget(totalsPage_);
    pages_->addWidget(batchPage_);
    outer->addWidget(holder);
    if (selection_) {
        selection_->listen(this, [this](const QSet<qint64> &selected) {
            // Cleared: the matches need not be followed any more.
            if (selected.isEmpty())
                allRids_.reset();
            refreshSelection();
        });
    }
    // Another loaded page changes how many bills there are to select, so the tick and its label
    // are worked out again.
    if (repository_)
        repository_->bills().listen(this, [this](const QList<BillBean> &) { refreshSelection(); });
    // The matches a select-all found change with the bills.
    AppEventBus::instance().listen<EventBill>(this, [this](const EventBill &) {
        if (!allRids_)
            return;
        readAllRids();
        refreshSelection();
    });
    // The font scale comes from the profile and is written into the totals' markup, so the text
    // has to be made anew.
    connect(&DataCenter::instance().profile(), &ObservableBase::changed, this, [this] { refreshTotals(); });
    refreshTotals();
    setMode(0);
}

QWidget *BillListBottom::buildTotalsRow()
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    totals_ = new QLabel;
    totals_->setObjectName(QStringLiteral("billListTotals"));
    totals_->setTextFormat(Qt::RichText);
    totals_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The totals take all the spare width; the three buttons keep their own and stand on the
    // bottom edge as the text grows to two or three lines.
    line->addWidget(totals_, 1);
    batchEdit_ = iconButton(AppIcon::edit, translate(QStringLiteral("批量编辑")), [this] { setMode(1); });
    batchEdit_->setObjectName(QStringLiteral("billListBatchEdit"));
    shareMode_ = iconButton(AppIcon::share, translate(QStringLiteral("分享账单")), [this] { setMode(2); });
    shareMode_->setObjectName(QStringLiteral("billListShareMode"));
    auto *add = new BillListAddButton([this] { onAdd(); });
    add->setObjectName(QStringLiteral("billListAdd"));
    add->setAccessibleName(translate(QStringLiteral("记一笔")));
    add_ = add;
    line->addWidget(batchEdit_, 0, Qt::AlignBottom);
    line->addWidget(shareMode_, 0, Qt::AlignBottom);
    line->addWidget(add_, 0, Qt::AlignBottom);
    return row;
}

// Builds the buttons of both batch modes in one row; setMode shows the pair that belongs to the
// current mode. The close button returns to the totals.
QWidget *BillListBottom::buildBatchRow()
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    close_ = new ZyIconButton(AppIcon::close, [this] { setMode(0); },
                              {std::nullopt, 20, QMargins(8, 8, 8, 8), QSize(36, 36), {}, 18});
    close_->setObjectName(QStringLiteral("billListBatchClose"));
    close_->setAccessibleName(translate(QStringLiteral("关闭")));
    line->addWidget(close_);

    auto *block = new QWidget;
    auto *blockRow = new QHBoxLayout(block);
    blockRow->setContentsMargins(0, 0, 8, 0);
    blockRow->setSpacing(0);
    tick_ = new ZyCheckbox(false);
    tick_->setBoxSize(18);
    tick_->setMargin(QMargins(12, 12, 12, 12));
    // The box takes neither focus nor clicks, so a click on it reaches the ink well around it. The
    // tick therefore changes only through refreshSelection and cannot disagree with the selection.
    tick_->setFocusPolicy(Qt::NoFocus);
    tick_->setAttribute(Qt::WA_TransparentForMouseEvents);
    blockRow->addWidget(tick_);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    selectAllLabel_ = new QLabel;
    PageKit::style(selectAllLabel_, PageKit::TextLook {.size = 14, .weight = QFont::DemiBold});
    selectedCount_ = new QLabel;
    PageKit::style(selectedCount_, PageKit::TextLook {.size = 10, .weight = QFont::DemiBold});
    texts->addStretch(1);
    texts->addWidget(selectAllLabel_);
    texts->addWidget(selectedCount_);
    texts->addStretch(1);
    blockRow->addLayout(texts);
    ZyInkWellOptions ink;
    ink.borderRadius = CornerRadii::circular(8);
    selectAll_ = new ZyInkWell(
        block,
        [this] {
            // The coroutine begins at once and goes on after the task object is dropped, so the
            // handler need not wait for it. The other buttons of this row do the same.
            QCoro::Task<> selecting = onSelectAll();
            Q_UNUSED(selecting);
        },
        ink);
    selectAll_->setObjectName(QStringLiteral("billListSelectAll"));
    line->addWidget(selectAll_);
    line->addStretch(1);

    delete_ = wordButton(translate(QStringLiteral("删除")), 44, true, [this] {
        QCoro::Task<> deleting = onDelete();
        Q_UNUSED(deleting);
    });
    delete_->setObjectName(QStringLiteral("billListDelete"));
    edit_ = wordButton(translate(QStringLiteral("修改")), 50, false, [this] {
        QCoro::Task<> editing = onEdit();
        Q_UNUSED(editing);
    });
    edit_->setObjectName(QStringLiteral("billListEdit"));
    history_ = iconButton(AppIcon::history, translate(QStringLiteral("历史分享")), [this] { onShareHistory(); });
    history_->setObjectName(QStringLiteral("billListShareHistory"));

    auto *pill = new QWidget;
    auto *pillRow = new QHBoxLayout(pill);
    pillRow->setContentsMargins(0, 0, 0, 0);
    pillRow->setSpacing(4);
    auto *shareIcon = new QLabel;
    shareIcon->setObjectName(QStringLiteral("billListShareIcon"));
    shareIcon->setFixedSize(16, 16);
    pillRow->addWidget(shareIcon);
    auto *shareText = new QLabel(translate(QStringLiteral("分享")));
    PageKit::style(shareText, PageKit::TextLook {.size = 14, .weight = QFont::Bold});
    pillRow->addWidget(shareText);
    ZyTextButton::Options pillLook;
    pillLook.height = 36;
    ZyButtonStyle accent;
    accent.restFill = ZyContextExtensions::tintColor(this);
    accent.text = ZyContextExtensions::blackOrWhiteOnTintColor(this);
    accent.padding = QMargins(15, 0, 15, 0);
    accent.shape = ZyButtonStyle::Shape::stadium;
    pillLook.style = accent;
    share_ = new ZyTextButton(
        pill,
        [this] {
            // Not awaited: the share shows its own outcome.
            QCoro::Task<> sharing = onShare();
            Q_UNUSED(sharing);
        },
        pillLook);
    share_->setObjectName(QStringLiteral("billListShare"));
    share_->setAccessibleName(translate(QStringLiteral("分享")));
    // The share mark is drawn in the pill's text colour.
    const QPixmap mark = AppIcons::pixmap(AppIcon::share, 16, accent.text.value_or(Qt::white), devicePixelRatioF());
    shareIcon->setPixmap(mark);

    line->addWidget(delete_);
    line->addWidget(edit_);
    line->addWidget(history_, 0, Qt::AlignBottom);
    line->addSpacing(4);
    line->addWidget(share_);
    return row;
}

void BillListBottom::setSummary(const SQLIncomeBean &summary)
{
    // An equal summary ends here, which spares the rebuilding of the markup and the layout pass
    // that follows it.
    if (summary == summary_)
        return;
    summary_ = summary;
    refreshTotals();
    // The text beside the tick shows the summary's count as well.
    refreshSelection();
}

// Mode 0 shows the totals, 1 delete and edit, 2 share and its history. Modes 1 and 2 use the same
// page, so switching between them swaps buttons without a fade. A bar that is not yet visible does
// not fade either.
void BillListBottom::setMode(int mode)
{
    const bool changed = mode != mode_;
    mode_ = mode;
    QWidget *page = mode == 0 ? totalsPage_ : batchPage_;
    const bool pageChanged = pages_->currentWidget() != page;
    pages_->setCurrentWidget(page);
    delete_->setVisible(mode == 1);
    edit_->setVisible(mode == 1);
    history_->setVisible(mode == 2);
    share_->setVisible(mode == 2);
    refreshSelection();
    if (pageChanged && isVisible())
        fadeIn(page);
    // Called last, so the callback finds the bar already in its new mode, and only for a real
    // change.
    if (changed && onMode_)
        onMode_(mode);
}

void BillListBottom::fadeIn(QWidget *page)
{
    // The page takes ownership of the effect, and setting another or null deletes it. The
    // animation belongs to the page too and deletes itself when it stops.
    auto *effect = new QGraphicsOpacityEffect(page);
    page->setGraphicsEffect(effect);
    auto *fade = new QPropertyAnimation(effect, "opacity", page);
    fade->setDuration(kFadeMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    // The effect goes once faded in: it would keep the page from drawing
    // its focus rings crisply.
    connect(fade, &QPropertyAnimation::finished, page, [page] { page->setGraphicsEffect(nullptr); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

// The note about excluded bills appears when statistics are on and excludeBudget is true or unset.
// For a count of 12 the untranslated text is then "(共12笔, 含不计入)", and otherwise just "共12笔".
QString BillListBottom::countTextFor(qint64 count, const BillQueryFilter &filter)
{
    const QString counted = translateCount(QStringLiteral("共%s笔"), count, {QString::number(count)});
    if (!filter.noStatistics && filter.excludeBudget.value_or(true))
        return QStringLiteral("(") + counted + QStringLiteral(", ") + translate(QStringLiteral("含不计入"))
            + QStringLiteral(")");
    return counted;
}

QString BillListBottom::countText() const
{
    return repository_
        ? countTextFor(summary_.count, repository_->filter())
        : translateCount(QStringLiteral("共%s笔"), summary_.count, {QString::number(summary_.count)});
}

// The balance may be negative: an income of 500 and a payout of 620 give -120 to format.
QString BillListBottom::balanceText() const
{
    return translate(QStringLiteral("结余：")) + NumExtension::numCurrencyWithCode(summary_.income - summary_.payout);
}

// Zero or less gives no text, and refreshTotals then leaves the whole line out. incomeText follows
// the same rule.
std::optional<QString> BillListBottom::payoutText() const
{
    if (summary_.payout <= 0)
        return std::nullopt;
    return NumExtension::numCurrencyWithCode(summary_.payout);
}

std::optional<QString> BillListBottom::incomeText() const
{
    if (summary_.income <= 0)
        return std::nullopt;
    return NumExtension::numCurrencyWithCode(summary_.income);
}

void BillListBottom::refreshTotals()
{
    const double scale = fontScale();
    const int base = qRound(10 * scale);
    const int amountSize = qRound(12 * scale);
    const QString secondary = colourName(ZyContextExtensions::color70(this));
    const QString numbers = AppTheme::instance().numberStyleFamily().toHtmlEscaped();
    const auto amount = [&](const QString &text, const QColor &colour) {
        // The colour and the amount are filled in by one call, which replaces both places in a
        // single pass, so a percent sign with a digit in the amount would not be taken for a
        // place.
        return QStringLiteral("<span style=\"font-family:'%1'; font-size:%2px; font-weight:bold; color:%3\">%4</span>")
            .arg(numbers)
            .arg(amountSize)
            .arg(colourName(colour), htmlEscaped(text));
    };
    // The labels' keys carry the line break that puts them on lines of
    // their own.
    const auto lineLabel = [](const char *key) { return htmlEscaped(translate(QString::fromUtf8(key)).trimmed()); };
    QString html = QStringLiteral("<div style=\"font-size:%1px; color:%2\">%3&nbsp;&nbsp;%4")
                       .arg(base)
                       .arg(secondary, htmlEscaped(balanceText()), htmlEscaped(countText()));
    if (const std::optional<QString> payout = payoutText()) {
        // A colour chosen for payouts wins; without one the colour for falling values is used.
        // Income below falls back to the one for rising values.
        html += QStringLiteral("<br>") + lineLabel("\n支出：")
            + amount(*payout, DataCenter::instance().payoutColor().value_or(DataCenter::instance().downColor()))
            + QStringLiteral("&nbsp;&nbsp;");
    }
    if (const std::optional<QString> income = incomeText()) {
        html += QStringLiteral("<br>") + lineLabel("\n收入：")
            + amount(*income, DataCenter::instance().incomeColor().value_or(DataCenter::instance().upColor()));
    }
    html += QStringLiteral("</div>");
    totals_->setText(html);
    // The label's text is markup, so a screen reader gets the plain words instead.
    totals_->setAccessibleName(balanceText() + QLatin1Char(' ') + countText());
    // A payout or income line that comes or goes changes the height, so the parent layout has to
    // ask again.
    updateGeometry();
}

// Works in two ways. While pages remain unloaded and a select-all has read the matching ids, the
// selection must equal that set. Otherwise the number selected is compared with the number loaded,
// so 50 selected of 50 loaded counts as all. An empty list is never fully selected, which keeps
// the tick off.
bool BillListBottom::allSelected() const
{
    if (!repository_ || !selection_)
        return false;
    if (allRids_ && !repository_->noMore().get())
        return !allRids_->isEmpty() && selection_->get() == *allRids_;
    const qsizetype loaded = repository_->length();
    return loaded > 0 && selection_->get().size() == loaded;
}

// Takes a snapshot of the ids that match the list's filter, loaded or not. After a failure the
// snapshot is empty of a value, unlike the empty set of a list without matches, and onSelectAll
// then leaves the selection alone.
void BillListBottom::readAllRids()
{
    try {
        const QList<qint64> rids = repository_ ? repository_->matchingRids() : QList<qint64> {};
        allRids_ = QSet<qint64>(rids.cbegin(), rids.cend());
    } catch (const std::exception &error) {
        logError(QStringLiteral("select all"), error);
        allRids_.reset();
    }
}

QString BillListBottom::selectAllText() const
{
    return translate(allSelected() ? QStringLiteral("取消全选") : QStringLiteral("全选"));
}

// The first number is the summary's count and not the number of loaded bills; the second includes
// selected ids whose rows are not loaded yet.
QString BillListBottom::selectedCountText() const
{
    const qsizetype selected = selection_ ? selection_->get().size() : 0;
    return translateArgs(QStringLiteral("共 %s 笔，已选中 %s 笔"),
                         {QString::number(summary_.count), QString::number(selected)});
}

void BillListBottom::refreshSelection()
{
    // The tick exists once buildBatchRow has run; before that there is nothing to refresh.
    if (!tick_)
        return;
    const bool all = allSelected();
    tick_->setValue(all);
    selectAllLabel_->setText(selectAllText());
    QPalette labelPalette = selectAllLabel_->palette();
    labelPalette.setColor(QPalette::WindowText,
                          all ? ZyContextExtensions::tintColor(this) : ZyContextExtensions::color87(this));
    selectAllLabel_->setPalette(labelPalette);
    selectedCount_->setText(selectedCountText());
    ThemeFollow::setColor(selectedCount_, QPalette::WindowText, ZyContextExtensions::color54);
    selectAll_->setAccessibleName(selectAllText() + QLatin1Char(' ') + selectedCountText());
}

// Turns the selected ids into bills. With ids 3, 7 and 90 selected and only 3 and 7 loaded, the
// loop picks those two and leaves 90, which billsOf then reads. Once everything is loaded, an id
// without a row is simply left out.
QList<BillBean> BillListBottom::selectedBills() const
{
    QList<BillBean> picked;
    if (!repository_ || !selection_)
        return picked;
    QSet<qint64> beyond = selection_->get();
    for (const BillBean &bill : repository_->billList()) {
        // remove() both tests for the id and takes it out, so a bill is picked once and what stays
        // in the set is what the list did not hold.
        if (bill.rid && beyond.remove(*bill.rid))
            picked.append(bill);
    }
    // The loaded bills come first in the list's order; the rest follow them.
    if (!beyond.isEmpty() && !repository_->noMore().get()) {
        try {
            picked.append(repository_->billsOf(QList<qint64>(beyond.cbegin(), beyond.cend())));
        } catch (const std::exception &error) {
            logError(QStringLiteral("selected bills"), error);
        }
    }
    return picked;
}

// Returns the untranslated reason why the bills may not be deleted together, or nothing. An
// instalment bill blocks the deletion unless all the chosen bills are transfers: an instalment
// transfer with an ordinary expense is refused, two transfers go on to the check for shared books.
// An empty list gives no refusal.
std::optional<QString> BillListBottom::deleteRefusal(const QList<BillBean> &bills)
{
    bool anyInstallment = false;
    bool allTransfers = true;
    bool anyShared = false;
    for (const BillBean &bill : bills) {
        anyInstallment = anyInstallment || bill.insId.has_value();
        allTransfers = allTransfers && bill.income == BillKind::transfer;
        anyShared = anyShared || bill.isShare();
    }
    if (anyInstallment && !allTransfers)
        return QStringLiteral("分期账单请在分期管理中删除");
    if (anyShared)
        return QStringLiteral("共享账本的账单不支持批量删除");
    return std::nullopt;
}

// Shared bills are looked for in the whole list first, so that reason wins over an archived book
// wherever the two stand, and no book is looked up for a shared bill.
std::optional<QString> BillListBottom::editRefusal(const QList<BillBean> &bills)
{
    for (const BillBean &bill : bills) {
        if (bill.isShare())
            return QStringLiteral("共享账本的账单不支持批量修改");
    }
    for (const BillBean &bill : bills) {
        // A bill without a book id is looked up as book 1, and a book without a del value counts
        // as not archived.
        if (BookManager::instance().bookOf(bill.bid.value_or(1)).del.value_or(0) == 1)
            return QStringLiteral("已归档账本的账单不支持修改");
    }
    return std::nullopt;
}

QCoro::Task<> BillListBottom::onSelectAll()
{
    if (!repository_ || !selection_)
        co_return;
    // The button is a toggle. Emptying the selection also makes the listener drop the id snapshot.
    if (allSelected()) {
        selection_->set({});
        co_return;
    }
    // With every page loaded the ids are at hand and need no query. Bills without an id cannot be
    // selected and are skipped.
    if (repository_->noMore().get()) {
        QSet<qint64> all;
        for (const BillBean &bill : repository_->billList()) {
            if (bill.rid)
                all.insert(*bill.rid);
        }
        selection_->set(all);
        co_return;
    }
    // The ids alone: the rows beyond the loaded ones come with their pages
    // and show ticked.
    readAllRids();
    if (!allRids_)
        co_return;
    // The snapshot has to be in place before this line, because the selection's listener compares
    // against it at once to set the tick.
    selection_->set(*allRids_);
}

QCoro::Task<> BillListBottom::onDelete()
{
    if (!selection_ || selection_->get().isEmpty()) {
        showToast(translate(QStringLiteral("请选择账单")));
        co_return;
    }
    // Taken before the question is asked and used again for the deletion, so the confirmed bills
    // are the ones deleted even if the selection changes while the dialog is open.
    const QList<BillBean> bills = selectedBills();
    if (const std::optional<QString> refusal = deleteRefusal(bills)) {
        showToast(translate(*refusal));
        co_return;
    }
    // The bar may be gone when the answer arrives. The deletion itself needs only local values and
    // the controller; just the callback at the end needs the bar.
    QPointer<BillListBottom> self(this);
    // Made before the wait: a braced list cannot live in the coroutine's frame.
    // Counted as they will go: a combined payment whole, with its fee and
    // refund bills.
    const qsizetype chosen = BillController::instance().ridsToDelete(bills).size();
    const QString question
        = translateCount(QStringLiteral("你确定要删除选中的（%s）笔账单吗？"), chosen, {QString::number(chosen)});
    // Both a "no" and a dialog closed without an answer leave the bills as they are.
    const std::optional<bool> confirmed = co_await showAlertDialog(translate(QStringLiteral("删除")), question);
    if (!confirmed || !*confirmed)
        co_return;
    LoadingGuard loading;
    const bool deleted = BillController::instance().deleteBills(bills);
    // Hidden by hand rather than at the end of the scope, so the loading sign is gone before the
    // toast or the callback.
    loading.hide();
    if (!deleted) {
        // The selection stays, so the user can try again.
        showToast(translate(QStringLiteral("删除失败")));
        co_return;
    }
    if (self && self->afterDelete_)
        self->afterDelete_();
}

QCoro::Task<> BillListBottom::onEdit()
{
    const QList<BillBean> bills = selectedBills();
    // One bill that may not be edited refuses the whole selection: with ten chosen and one of them
    // shared, none reaches the editor.
    if (const std::optional<QString> refusal = editRefusal(bills)) {
        showToast(translate(*refusal));
        co_return;
    }
    // The list and the totals follow the edit through its bill event; the
    // selection and the mode stay.
    co_await BillMultiEdit::show(window(), bills);
}

QCoro::Task<> BillListBottom::onShare()
{
    if (!selection_ || selection_->get().isEmpty()) {
        showToast(translate(QStringLiteral("请先选择要分享的账单")));
        co_return;
    }
    // A set has no fixed order, so the ids are sorted and the same selection gives the same list.
    // Ids are enough here, so rows that are not loaded need no fetching.
    QList<qint64> rids(selection_->get().cbegin(), selection_->get().cend());
    std::sort(rids.begin(), rids.end());
    co_await ExportController::instance().shareBills(std::move(rids));
}

void BillListBottom::onShareHistory()
{
    ShareHistoryPage::open(window());
}

void BillListBottom::onAdd()
{
    // Opened without waiting, and the bill it may return is not used here.
    QCoro::Task<std::optional<BillBean>> editing = BillEditPage::show(window(), {});
    Q_UNUSED(editing);
}

QSize BillListBottom::sizeHint() const
{
    // Only the height matters to the layout, since the size policy fixes it to this hint while the
    // width expands; it follows the content, such as extra lines in the totals.
    return {360, QWidget::sizeHint().height()};
}

void BillListBottom::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The card is inset by the outer margin on every side: a bar of 360 by 80 gives a card of 344
    // by 64.
    const QRectF card = QRectF(rect()).adjusted(kOuterMargin, kOuterMargin, -kOuterMargin, -kOuterMargin);
    // Read on each paint, so the card and its shadow use the theme in force at that moment. The
    // shadow is painted first and the card covers its inner part.
    const StandardThemeData theme = standardThemeAt(this);
    paintSoftShadow(painter, card, kBarRadius, theme.shadow, QPointF(0, 0), 1);
    QPainterPath shape;
    shape.addRoundedRect(card, kBarRadius, kBarRadius);
    painter.fillPath(shape, theme.card);
}
