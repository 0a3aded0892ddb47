/*
 * Shows one loan as a page or dialog: header figures, contact, details, its bills and a bottom
 * bar. bindLoan follows two database streams, the loan's row and its bills, and both end in
 * loadStatistics, which refreshes the figures and calls rebuild. rebuild throws the content away
 * and lays it out again from loan_ and statistics_, keeping just the bill list widget. The user
 * actions are coroutines that hold a QPointer across each wait, since the page may be closed
 * meanwhile. Deleting pops the page with true, which is how pushOrShow tells its caller that the
 * loan is gone.
 */
#include "features/functions/loan/loan_detail_page.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/record_presence_watch.h"
#include "widgets/theme_follow.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/beans/contact.h"
#include "core/db/app_database.h"
#include "core/db/beans/side_ledger_computations.h"
#include "core/managers/bill_controller.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/sound_manager.h"
#include "features/functions/contact/contact_page.h"
#include "features/functions/ledger_frame/detail_frame.h"
#include "features/functions/ledger_frame/ledger_frame.h"
#include "features/functions/loan/loan_card.h"
#include "features/functions/loan/loan_edit_page.h"
#include "features/functions/loan/loan_figures.h"
#include "features/functions/loan/loan_pages.h"
#include "widgets/app_icons.h"
#include "widgets/asset_picture.h"
#include "widgets/bill_card/bill_card_hooks.h"
#include "widgets/bill_card/bill_row_painter.h"
#include "widgets/bill_card/loan_bill_card.h"
#include "widgets/bill_form/bill_template_mixin.h"
#include "widgets/bill_photo_preview.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/info_grid_card.h"
#include "widgets/my_list_tile.h"
#include "widgets/pin_code_confirm.h"
#include "widgets/progress_ring.h"
#include "widgets/zy_bottom_actions.h"
#include "widgets/zy_card.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_pop_route.h"

#include <QAbstractItemDelegate>
#include <QAbstractListModel>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Lookup key that onDel hands to translate(). The wording describes what happens to the linked
// bills, while the work itself is left to CashManager::deleteLoan, so a change there has to be
// matched here.
const QString kDetailDeleteMessage = QStringLiteral("删除后不可恢复，关联的借款账单将被删除，关联的利息账单会被设置为普通收入或支出账单，确定要删除该借款吗？");

void playDetailMenuSound()
{
    // QCoro starts a coroutine at once and lets it run on after its Task is dropped, so the menu
    // does not wait for the sound. The same pattern starts the page's actions from plain
    // callbacks.
    QCoro::Task<> playing = SoundManager::instance().play();
    Q_UNUSED(playing);
}

// The remain-days chip of the repayment date.
class DaysChip : public QLabel
{
public:
    DaysChip(const QString &text, const QColor &color)
        : QLabel(text)
        , color_(color)
    {
        setObjectName(QStringLiteral("LoanDetailDaysChip"));
        QFont chipFont = font();
        chipFont.setPixelSize(11);
        setFont(chipFont);
        QPalette palette = this->palette();
        // The text takes the full colour through the palette, while paintEvent uses the same
        // colour at a tenth of its opacity for the background.
        palette.setColor(QPalette::WindowText, color);
        setPalette(palette);
        setContentsMargins(6, 1, 6, 1);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        QColor fill = color_;
        fill.setAlphaF(0.1);
        PageKit::fillRounded(painter, QRectF(rect()), fill, 4);
        // The painter has to be closed before QLabel paints, because a widget can have just one
        // active painter at a time. The order also puts the text on top of the fill.
        painter.end();
        QLabel::paintEvent(event);
    }

private:
    QColor color_;
};

// The settled stamp in the header card's corner.
class StampView : public QWidget
{
public:
    explicit StampView(int size)
    {
        setObjectName(QStringLiteral("LoanDetailStamp"));
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        AssetPicture::paint(painter, QRectF(rect()), QString::fromLatin1(LoanCard::kStampAsset));
    }
};

// The repayment ring with "已还" over the percentage in its centre.
class LoanRing : public ProgressRing
{
public:
    LoanRing(const ProgressRingOptions &options, QString percent)
        : ProgressRing(options)
        , percent_(std::move(percent))
    {
        // The caption and percentage are painted rather than held in labels, so a screen reader
        // finds them only through this name. A percent of "40%" gives "已还 40%" before translation.
        setAccessibleName(translate(QStringLiteral("已还")) + QLatin1Char(' ') + percent_);
    }
    QString percent() const { return percent_; }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The base class draws the ring first, and its painter is finished by the time the one for
        // the texts is opened.
        ProgressRing::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor color = options().progressColor;
        QColor faded = color;
        faded.setAlphaF(0.6);
        QFont small = font();
        small.setPixelSize(10);
        painter.setFont(small);
        painter.setPen(faded);
        const QRectF box(rect());
        // Both lines are placed from the vertical centre. In a box 72 high the centre is 36, so
        // the caption fills 20 to 34 and the percentage starts at 35, which leaves one pixel
        // between them.
        const QRectF upper(box.left(), box.center().y() - 16, box.width(), 14);
        painter.drawText(upper, Qt::AlignHCenter | Qt::AlignBottom, translate(QStringLiteral("已还")));
        QFont big = font();
        big.setPixelSize(14);
        big.setWeight(QFont::Bold);
        painter.setFont(big);
        painter.setPen(color);
        const QRectF lower(box.left(), box.center().y() - 1, box.width(), 18);
        painter.drawText(lower, Qt::AlignHCenter | Qt::AlignTop, percent_);
    }

private:
    QString percent_;
};

// The "…" menu of a loan: edit while it is open, archive or restore, delete.
QList<DetailFrame::MenuEntry> loanMenuEntries(bool finished, bool archived)
{
    // Titles stay untranslated here because openMenu picks the action by comparing them with the
    // same literals. Renaming one without the other would send the entry to the archive branch,
    // which takes whatever is neither edit nor delete.
    QList<DetailFrame::MenuEntry> entries;
    // A settled loan loses the edit entry but can still be archived and deleted.
    if (!finished)
        entries.append({.title = QStringLiteral("编辑"), .name = QStringLiteral("LoanDetailEdit")});
    entries.append({.title = archived ? QStringLiteral("取消归档") : QStringLiteral("归档"),
                    .name = QStringLiteral("LoanDetailArchive")});
    entries.append({.title = QStringLiteral("删除"), .destructive = true, .name = QStringLiteral("LoanDetailDelete")});
    return entries;
}

} // namespace

// ---- LoanBillList ----

class LoanBillList::Model : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    // A flat list: a valid parent is a row, and rows have no children.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(bills.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // The check is made against cards rather than bills, because the card is what gets read
        // first.
        if (!index.isValid() || index.row() >= int(cards.size()))
            return {};
        const LoanBillCard &card = *cards.at(size_t(index.row()));
        switch (role) {
        case Qt::AccessibleTextRole:
            return card.wTitle();
        case Qt::AccessibleDescriptionRole: {
            // The amount is converted to the currency the card shows, so the spoken text agrees
            // with the painted row.
            const auto [code, amount] = LoanBillCard::displayInCode(bills.at(index.row()), card.displayCode());
            return NumExtension::numCurrencyWithCode(amount, code);
        }
        default:
            return {};
        }
    }

    void setBills(QList<BillBean> next, std::optional<QString> currencyCode)
    {
        // Bills and cards are replaced together inside one reset, so the view never asks for a row
        // while the two differ in length.
        beginResetModel();
        bills = std::move(next);
        cards.clear();
        // The display settings are read once per call and copied into the cards. A change of
        // profile shows up when the bills are next set, which each rebuild of the page does.
        const BillSetting &setting = DataCenter::instance().profile().get().bill_setting;
        for (int i = 0; i < bills.size(); ++i) {
            LoanBillCardOptions options;
            options.loanCurrencyCode = currencyCode;
            // Each card is told its neighbours. With three bills, row 0 has no previous bill, row
            // 1 has both, and row 2 has no next bill and therefore no divider.
            if (i > 0)
                options.previousBill = bills.at(i - 1);
            if (i + 1 < bills.size())
                options.nextBill = bills.at(i + 1);
            options.dividerEnable = i + 1 < bills.size();
            options.iconSize = setting.iconSize;
            options.showTypeFullname = setting.showFullTypename;
            options.showWeek = setting.billWeek;
            options.style = setting.billStyle;
            cards.push_back(std::make_unique<LoanBillCard>(bills.at(i), options));
        }
        endResetModel();
    }

    QList<BillBean> bills;
    // Runs parallel to bills: cards[i] is built from bills[i]. Rows must be changed through
    // setBills, or painting and data() would read a card that belongs to another bill.
    std::vector<std::unique_ptr<LoanBillCard>> cards;
};

// Paints a bill's row through the shared bill row painter; the keyboard's
// row shows pressed-in and ringed while the list has the focus.
class LoanBillList::Delegate : public QAbstractItemDelegate
{
public:
    explicit Delegate(LoanBillList *list)
        : QAbstractItemDelegate(list)
        , list_(list)
    {
    }

    static int heightOf(const LoanBillCard &card, int width, const QWidget *place)
    {
        // Rounded up so that a fractional height is not cut off: 52.2 becomes 53.
        return int(std::ceil(BillRowPainter::height(card, width, place)));
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The option may arrive without a width, in which case the viewport's width is used. The
        // height depends on the width, so measuring at 0 would give a wrong row.
        const int width = option.rect.width() > 0 ? option.rect.width() : list_->viewport()->width();
        return QSize(0, heightOf(*list_->model_->cards.at(size_t(index.row())), width, list_));
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Without focus no row is marked, although the list still remembers its current row.
        const bool current = list_->hasFocus() && index.row() == list_->currentRow();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF rect = option.rect;
        BillRowPaintState state;
        state.hovered = current;
        BillRowPainter::paint(*painter, rect, *list_->model_->cards.at(size_t(index.row())), state, list_);
        if (current) {
            painter->setPen(QPen(ZyContextExtensions::tintColor(list_), 1.5));
            painter->setBrush(Qt::NoBrush);
            // The outline is drawn one pixel inside the row. Half of the 1.5 pen, 0.75, falls
            // outside the outline, so it stays 0.25 within the row and does not spill onto its
            // neighbours.
            painter->drawRoundedRect(rect.adjusted(1, 1, -1, -1), 6, 6);
        }
        painter->restore();
    }

private:
    // Not owned. The list is also the delegate's QObject parent, so it outlives the delegate.
    LoanBillList *list_;
};

LoanBillList::LoanBillList(QWidget *parent)
    : PaintedListView(parent)
    , model_(new Model(this))
{
    setObjectName(QStringLiteral("LoanDetailBills"));
    setRows(model_, new Delegate(this));
    setOpensOnTap(true);
    // PaintedListView reports an opened row by its number, and open() turns that into a bill id.
    connect(this, &PaintedListView::rowOpened, this, &LoanBillList::open);
}

LoanBillList::~LoanBillList() = default;

void LoanBillList::setBills(QList<BillBean> bills, std::optional<QString> currencyCode)
{
    // Read before the model is reset, since a reset clears the view's current index. No current
    // row, -1, counts as row 0.
    const int current = std::max(0, currentRow());
    model_->setBills(std::move(bills), std::move(currencyCode));
    // The keyboard's row stays where it was, as far as the bills reach.
    if (count() > 0)
        setCurrentRow(std::min(current, count() - 1));
    // The total height of the rows may have changed, so the surrounding layout has to ask for the
    // size again.
    updateGeometry();
    viewport()->update();
}

const QList<BillBean> &LoanBillList::bills() const
{
    return model_->bills;
}

int LoanBillList::rowsHeight(int width) const
{
    // Adds up the same heights that the delegate reports for single rows, so the total matches
    // what the view lays out at this width. No bills give 0.
    int total = 0;
    for (const auto &card : model_->cards)
        total += Delegate::heightOf(*card, width, this);
    return total;
}

void LoanBillList::open(int row) const
{
    // A row out of range or a bill without an id is ignored, as there is nothing to look up.
    const QList<BillBean> &bills = model_->bills;
    if (row < 0 || row >= bills.size() || !bills.at(row).rid)
        return;
    // The detail view is reached through a hook, so this list does not depend on it. While the
    // hook is unset, opening a row does nothing.
    if (const auto &openDetail = billCardHooks().openBillDetail)
        openDetail(*bills.at(row).rid);
}

void LoanBillList::focusInEvent(QFocusEvent *event)
{
    // The keyboard's row shows ringed whenever the list has the focus.
    PaintedListView::focusInEvent(event);
    viewport()->update();
}

void LoanBillList::focusOutEvent(QFocusEvent *event)
{
    PaintedListView::focusOutEvent(event);
    // The delegate asks hasFocus() while painting, so the rows must be painted again for the ring
    // to go away.
    viewport()->update();
}

// ---- LoanDetailPage ----

LoanDetailPage::LoanDetailPage(LoanBean loan, bool fromContact, bool isDialog, QWidget *parent)
    : QWidget(parent)
    , fromContact_(fromContact)
    , isDialog_(isDialog)
{
    setObjectName(QStringLiteral("LoanDetailPage"));
    QPointer<LoanDetailPage> self(this);
    auto *titleBox = new QWidget;
    auto *titleRow = new QHBoxLayout(titleBox);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(6);
    title_ = PageKit::text(
        QString(), PageKit::TextLook {.size = 17, .weight = QFont::DemiBold, .name = QStringLiteral("LoanPageTitle")});
    titleRow->addWidget(title_);
    auto *tag = PageKit::text(translate(QStringLiteral("已归档")),
                              PageKit::TextLook {.size = 11,
                                                 .color = ZyContextExtensions::color54,
                                                 .name = QStringLiteral("LoanDetailArchivedTag")});
    tag->setContentsMargins(4, 1, 4, 1);
    // The colour is written with its alpha part. The default form of name() drops it, and a
    // translucent border would turn solid.
    ThemeFollow::setStyleSheet(tag, [=](const QWidget *place) {
        return QStringLiteral("QLabel { border: 1px solid %1; border-radius: 3px; }")
            .arg(ZyContextExtensions::color38(place).name(QColor::HexArgb));
    });
    archivedTag_ = tag;
    titleRow->addWidget(tag);

    menuButton_ = LedgerFrame::menuButton(this, QStringLiteral("LoanDetailMenu"), translate(QStringLiteral("更多")),
                                          [this] { openMenu(); });

    DetailFrame::TitleBar bar;
    bar.isDialog = isDialog_;
    bar.title = titleBox;
    bar.actions = {menuButton_};
    // The title bar keeps this callback, so it holds a guarded pointer and does nothing once the
    // page is gone.
    bar.onBack = [self] {
        if (self)
            zyPopRoute(self);
    };
    bar.insets = QMargins(isDialog_ ? 12 : 8, 8, isDialog_ ? 12 : 8, 16);
    bar.fitted = true;
    contentColumn_ = DetailFrame::mount(this, bar);
    // The widget that carries the content column. rebuild uses it to tell whether the focus is
    // inside the content and to find the widget that should get it back.
    content_ = contentColumn_->parentWidget();
    outerColumn_ = DetailFrame::footOf(contentColumn_);
    // Created without a parent; it gets one when rebuild puts it into the content column.
    bills_ = new LoanBillList;
    // Has to come last. It ends in rebuild, which uses the title, the archived tag, both columns
    // and the bill list set up above.
    bindLoan(loan);
}

LoanDetailPage::~LoanDetailPage()
{
    // Both streams are stopped before the members they write to are torn down.
    loanRow_.cancel();
    billRows_.cancel();
}

QCoro::Task<bool> LoanDetailPage::pushOrShow(QWidget *context, LoanBean loan, bool fromContact)
{
    // The loan is captured by value because the builder is handed to another coroutine and must
    // not depend on the caller's object.
    const std::optional<QVariant> result = co_await LoanParts::open(
        context, [loan, fromContact](int, bool isDialog, std::function<void()>) -> QWidget * {
            return new LoanDetailPage(loan, fromContact, isDialog);
        });
    // True needs a result that was popped as true, which onDel does after a deletion. Leaving by
    // the back button or Escape passes no such value and gives false.
    co_return result && result->toBool();
}

QCoro::Task<bool> LoanDetailPage::show(QWidget *context, LoanBean loan, bool fromContact)
{
    co_return co_await pushOrShow(context, std::move(loan), fromContact);
}

void LoanDetailPage::bindLoan(const LoanBean &loan)
{
    // The old subscriptions go first, so that a late row of the previous loan cannot overwrite the
    // one being bound.
    loanRow_.cancel();
    billRows_.cancel();
    loan_ = loan.copy();
    QPointer<LoanDetailPage> self(this);
    // Archiving keeps the page open only when this page does it (it takes
    // the new state as its own); archived or deleted elsewhere, it closes.
    RecordPresenceWatch::attach(
        this, {QStringLiteral("loan"), QStringLiteral("lid"), loan_.lid.value_or(0), {}, {QStringLiteral("del")}});
    // A loan without an id has no rows to follow. The page then shows the values it was given and
    // no live updates.
    if (loan_.lid) {
        loanRow_.follow(CashManager::instance().findLoanWithLid(*loan_.lid), [self](const std::optional<LoanBean> &row) {
            // An empty row, meaning the loan was not found, is skipped, so loan_ keeps its last
            // known state. Closing the page in that case is the presence watch's job.
            if (self && row) {
                self->loan_ = row->copy();
                self->loadStatistics();
            }
        });
        BillsStreamQuery query;
        query.lid = loan_.lid;
        query.loadAll = true;
        billRows_.follow(BillController::instance().queryBillsAsStream(query), [self](const QList<BillBean> &bills) {
            if (!self)
                return;
            // The currency comes from the statistics known so far. The reload that follows may
            // change it, and rebuild then sets the same bills again with the new code.
            self->bills_->setBills(bills, self->displayCurrency());
            self->loadStatistics();
        });
    }
    loadStatistics();
}

void LoanDetailPage::loadStatistics()
{
    try {
        // If the query throws, the previous statistics stay in place and the page is still rebuilt
        // with them. Before the first success there are none, and the total reads 0.
        statistics_ = CashManager::instance().queryLoanStatistics(loan_);
    } catch (const std::exception &error) {
        logError(QStringLiteral("loan detail statistics"), error);
    }
    rebuild();
}

double LoanDetailPage::total() const
{
    return statistics_ ? statistics_->total : 0;
}

double LoanDetailPage::remain() const
{
    return LoanFigures::openAmount(statistics_);
}

bool LoanDetailPage::finish() const
{
    return LoanFigures::detailSettled(statistics_);
}

double LoanDetailPage::progress() const
{
    return LoanFigures::progress(statistics_);
}

QString LoanDetailPage::title() const
{
    return translate(LoanFigures::isBorrowed(loan_) ? QStringLiteral("借入详情") : QStringLiteral("借出详情"));
}

QString LoanDetailPage::displayCurrency() const
{
    // Looks in three places in turn: the statistics, then the loan's account, then the base
    // currency. A loan whose statistics and account both lack a currency is therefore shown in the
    // base currency.
    if (statistics_ && statistics_->currency)
        return *statistics_->currency;
    CashBean placeholder;
    placeholder.name = QStringLiteral("/");
    const std::optional<QString> code = CashManager::instance().cashOf(loan_.cid.value_or(0), placeholder).currency;
    return code.value_or(CashManager::baseCurrency());
}

QStringList LoanDetailPage::menuTexts() const
{
    QStringList texts;
    // Built from the same entries as the real menu, so the two cannot drift apart.
    for (const DetailFrame::MenuEntry &entry : loanMenuEntries(finish(), LoanFigures::isArchived(loan_)))
        texts.append(translate(entry.title));
    return texts;
}

bool LoanDetailPage::hasBottomBar() const
{
    // An archived loan has no bottom bar, and so neither repaying nor adding is offered until it
    // is restored.
    return !LoanFigures::isArchived(loan_);
}

bool LoanDetailPage::hasPayButton() const
{
    // A settled loan that is not archived keeps the bar with the add button alone.
    return hasBottomBar() && !finish();
}

QString LoanDetailPage::remainDaysText() const
{
    const std::optional<int> days = Loans::remainDays(loan_);
    // Empty text means there is no day count at all. A count of 0 is a real value and still gets
    // its wording.
    return days ? LoanFigures::remainDaysText(*days) : QString();
}

QString LoanDetailPage::notifyDescription() const
{
    if (!loan_.notify)
        return {};
    // With a time set, the repayment day and the hour and minute go into one sentence; without
    // one, the day description stands alone.
    if (loan_.notify->time)
        return translateArgs(QStringLiteral("还款日%s，%s提醒"),
                             {loan_.notify->typeDesc(), loan_.notify->time->toString(QStringLiteral("HH:mm"))});
    return loan_.notify->typeDesc();
}

void LoanDetailPage::rebuild()
{
    // The focused widget is about to be removed, so its object name is remembered and the focus is
    // given to the new widget of that name at the end. A widget without a name, or one outside the
    // content, is not restored.
    QWidget *focused = QApplication::focusWidget();
    const QString focusedName = focused && content_->isAncestorOf(focused) ? focused->objectName() : QString();
    title_->setText(title());
    archivedTag_->setVisible(LoanFigures::isArchived(loan_));
    // The bill list is named as the one widget to keep. Its rows are read again further down, and
    // it keeps the keyboard's row across rebuilds.
    PageKit::clearLayout(contentColumn_, {bills_});
    QPointer<LoanDetailPage> self(this);
    const bool borrowed = LoanFigures::isBorrowed(loan_);
    const QString code = displayCurrency();
    const ThemeColor strong = ZyContextExtensions::color87;
    const ThemeColor secondary = ZyContextExtensions::color54;

    // Header card.
    auto *header = new QWidget;
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(15, 12, 15, 12);
    headerColumn->setSpacing(8);
    // A notify record can exist with the type None, which means no reminder, so both conditions
    // are needed for the banner.
    if (loan_.notify && loan_.notify->type != NotifyType::None) {
        auto *banner = new QHBoxLayout;
        auto *bell = new QLabel;
        bell->setPixmap(AppIcons::pixmap(AppIcon::notifications, 16, QColor(0xFF4CAF50), devicePixelRatioF()));
        banner->addWidget(bell);
        banner->addWidget(PageKit::text(translate(QStringLiteral("提醒已设置")),
                                        PageKit::TextLook {.size = 12, .color = QColor(0xFF4CAF50)}));
        banner->addStretch(1);
        banner->addWidget(PageKit::text(
            notifyDescription(),
            PageKit::TextLook {.size = 12, .color = secondary, .name = QStringLiteral("LoanDetailNotify")}));
        headerColumn->addLayout(banner);
    }
    auto *figures = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->setSpacing(4);
    left->addWidget(
        PageKit::text(translate(QStringLiteral("剩余借款")), PageKit::TextLook {.size = 12, .color = secondary}));
    QLabel *remainLabel
        = PageKit::text(NumExtension::numCurrencyWithCode(remain(), code),
                        PageKit::TextLook {.size = 24, .weight = QFont::Bold, .color = strong, .numberFont = true});
    remainLabel->setObjectName(QStringLiteral("LoanDetailRemain"));
    left->addWidget(remainLabel);
    const QString summary = translate(borrowed ? QStringLiteral("总借入") : QStringLiteral("总借出")) + QLatin1Char(' ')
        + NumExtension::numCurrencyWithCode(total(), code) + QStringLiteral("，")
        + translate(borrowed ? QStringLiteral("利息支出") : QStringLiteral("利息收入")) + QLatin1Char(' ')
        + NumExtension::numCurrencyWithCode(statistics_ ? statistics_->interest : 0, code);
    left->addWidget(PageKit::text(
        summary, PageKit::TextLook {.size = 12, .color = secondary, .name = QStringLiteral("LoanDetailSummary")}));
    figures->addLayout(left, 1);
    // The corner of the header holds either the ring, while something is still open, or the
    // settled stamp.
    if (!finish()) {
        const QColor color = LoanFigures::ringColor(progress());
        ProgressRingOptions ringOptions;
        ringOptions.radius = kRingRadius;
        ringOptions.lineWidth = kRingLineWidth;
        ringOptions.durationMs = kRingDurationMs;
        ringOptions.progressColor = color;
        QColor track = color;
        track.setAlphaF(0.1);
        ringOptions.trackColor = track;
        auto *ring = new LoanRing(ringOptions, LoanFigures::percentText(progress()));
        ring->setObjectName(QStringLiteral("LoanDetailRing"));
        // The arc stops at a full circle: a progress of 1.2 is drawn as 1.0. The text in the
        // centre is made from the uncapped value.
        ring->setValue(std::min(progress(), 1.0));
        figures->addWidget(ring, 0, Qt::AlignVCenter);
    } else {
        figures->addWidget(new StampView(kStampSize), 0, Qt::AlignTop);
    }
    headerColumn->addLayout(figures);
    contentColumn_->addWidget(new ZyCard(header));

    // Contact card.
    std::optional<CommonGroupBean> contact = CommonGroupManager::instance().groupOf(Loans::cmgid(loan_));
    // When the contact cannot be found, the default one supplies the name and avatar, so the card
    // is never left blank for that reason.
    const CommonGroupBean shownContact = contact ? *contact : Loans::loanDef();
    auto *contactText = new QWidget;
    auto *contactColumn = new QVBoxLayout(contactText);
    contactColumn->setContentsMargins(0, 0, 0, 0);
    contactColumn->setSpacing(2);
    contactColumn->addWidget(PageKit::text(translate(borrowed ? QStringLiteral("出借人") : QStringLiteral("借款人")),
                                           PageKit::TextLook {.size = 12, .color = secondary}));
    contactColumn->addWidget(PageKit::text(
        shownContact.name,
        PageKit::TextLook {
            .size = 16, .weight = QFont::DemiBold, .color = strong, .name = QStringLiteral("LoanDetailContactName")}));
    MyListTileOptions contactRow;
    contactRow.leading = LoanParts::avatar(shownContact, 48);
    contactRow.titleWidget = contactText;
    contactRow.title = shownContact.name;
    contactRow.height = 72;
    contactRow.showArrow = !fromContact_;
    contactRow.color = QColor(Qt::transparent);
    contactRow.margin = QMargins();
    contactRow.padding = QMargins(15, 0, 15, 0);
    if (!fromContact_ && contact && contact->cmgid) {
        contactRow.onTap = [self, contact] {
            if (self) {
                QCoro::Task<> opening = ContactPage::show(self, Contact(*contact));
                Q_UNUSED(opening);
            }
        };
    }
    auto *contactTile = new MyListTile(contactRow);
    contactTile->setObjectName(QStringLiteral("LoanDetailContact"));
    QWidget *contactCard = new ZyCard(contactTile);
    contentColumn_->addWidget(contactCard);

    // Details.
    InfoGridCardOptions grid;
    grid.columns = 2;
    grid.padding = QMargins(15, 12, 15, 12);
    {
        InfoGridItem book;
        book.title = translate(QStringLiteral("记录账本"));
        book.value = BookManager::instance().bookOf(loan_.bid.value_or(0)).name;
        // The book is the one grid entry with a tap action, since the loan can be moved to another
        // book from here.
        book.onTap = [self] {
            if (self) {
                QCoro::Task<> moving = self->onMoveBook();
                Q_UNUSED(moving);
            }
        };
        grid.items.append(book);
    }
    // The direction word is put into both the account and the date caption, so the two agree for
    // borrowed and lent loans.
    const QString word = translate(LoanFigures::directionWord(loan_.loanType));
    if (loan_.cid) {
        CashBean placeholder;
        placeholder.name = QStringLiteral("/");
        InfoGridItem cash;
        cash.title = translateArgs(QStringLiteral("%s账户"), {word});
        cash.value = CashManager::instance().cashOf(*loan_.cid, placeholder).name;
        grid.items.append(cash);
    }
    if (loan_.date) {
        InfoGridItem date;
        date.title = translateArgs(QStringLiteral("%s日期"), {word});
        // Converted to local time before formatting, because the calendar day depends on the zone:
        // 20:00 UTC on 1 March reads as 2 March at UTC+8.
        date.value = loan_.date->toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
        grid.items.append(date);
    }
    if (loan_.backDate) {
        InfoGridItem back;
        back.title = translate(QStringLiteral("还款日期"));
        auto *valueBox = new QWidget;
        auto *valueRow = new QHBoxLayout(valueBox);
        valueRow->setContentsMargins(0, 0, 0, 0);
        valueRow->setSpacing(6);
        valueRow->addWidget(PageKit::text(loan_.backDate->toLocalTime().toString(QStringLiteral("yyyy-MM-dd")),
                                          PageKit::TextLook {.size = 14, .weight = QFont::DemiBold, .color = strong}));
        const std::optional<int> days = Loans::remainDays(loan_);
        // Days left mean nothing once the loan is settled, so the chip is dropped then while the
        // date stays.
        if (days && !finish())
            valueRow->addWidget(new DaysChip(LoanFigures::remainDaysText(*days), LoanFigures::remainDaysColor(*days)));
        valueRow->addStretch(1);
        back.valueView = valueBox;
        grid.items.append(back);
    }
    const QStringList photos = Loans::photoUrls(loan_);
    // The footer appears for a remark, for photos or for both. Photos are given as a count, not as
    // pictures.
    if ((loan_.remark && !loan_.remark->isEmpty()) || !photos.isEmpty()) {
        auto *footer = new QWidget;
        auto *footerRow = new QHBoxLayout(footer);
        footerRow->setContentsMargins(0, 0, 0, 0);
        auto *note = new QLabel;
        // A pixmap has its colour painted in, so ThemeFollow receives a function that can make it
        // again instead of a finished image.
        ThemeFollow::apply(note, [note] {
            note->setPixmap(
                AppIcons::pixmap(AppIcon::receipt, 16, ZyContextExtensions::color54(note), note->devicePixelRatioF()));
        });
        footerRow->addWidget(note, 0, Qt::AlignTop);
        auto *footerColumn = new QVBoxLayout;
        if (loan_.remark && !loan_.remark->isEmpty()) {
            QLabel *remark = PageKit::text(
                *loan_.remark,
                PageKit::TextLook {.size = 14, .color = strong, .name = QStringLiteral("LoanDetailRemark")});
            remark->setWordWrap(true);
            footerColumn->addWidget(remark);
        }
        if (!photos.isEmpty())
            footerColumn->addWidget(new QLabel(QString::number(photos.size()) + QStringLiteral(" ")
                                               + translate(QStringLiteral("图片"))));
        footerRow->addLayout(footerColumn, 1);
        grid.footer = footer;
    }
    auto *gridCard = new InfoGridCard(grid);
    gridCard->setObjectName(QStringLiteral("LoanDetailGrid"));
    contentColumn_->addWidget(new ZyCard(gridCard));

    // Records.
    QLabel *section = PageKit::text(
        translate(borrowed ? QStringLiteral("还款记录") : QStringLiteral("收款记录")),
        PageKit::TextLook {
            .size = 14, .weight = QFont::DemiBold, .color = strong, .name = QStringLiteral("LoanDetailSection")});
    section->setContentsMargins(4, 6, 4, 0);
    contentColumn_->addWidget(section);
    // Sets the same bills again because the currency or the display settings may have changed. The
    // list takes them by value, so they are copied before the model replaces its own.
    bills_->setBills(bills_->bills(), code);
    contentColumn_->addWidget(bills_);
    contentColumn_->addStretch(1);

    // Bottom bar.
    if (bottomBar_) {
        // The bar sits in the outer column, out of reach of clearLayout, and is replaced by hand.
        // It is hidden at once but deleted later, so a rebuild started from one of its own buttons
        // does not destroy the widget still running the click.
        bottomBar_->hide();
        bottomBar_->deleteLater();
        bottomBar_ = nullptr;
    }
    if (hasBottomBar()) {
        ZyBottomActionsOptions actions;
        // The bar's cancel slot carries the repayment button, and its confirm slot carries adding
        // to the loan. Without a repayment button the slot keeps its defaults.
        if (hasPayButton()) {
            actions.cancelText = translate(borrowed ? QStringLiteral("还款") : QStringLiteral("收款"));
            actions.onCancel = [self] {
                if (self) {
                    QCoro::Task<> paying = self->onPay();
                    Q_UNUSED(paying);
                }
            };
            actions.expandCancel = true;
        }
        auto *bar = new ZyBottomActions(
            translate(borrowed ? QStringLiteral("追加借入") : QStringLiteral("追加借出")),
            [self] {
                if (self) {
                    QCoro::Task<> adding = self->onAdd();
                    Q_UNUSED(adding);
                }
            },
            actions);
        bar->setObjectName(QStringLiteral("LoanDetailBottomBar"));
        bottomBar_ = bar;
        outerColumn_->addWidget(bar);
        bar->show();
    }
    // Shown now rather than on the next pass of the event loop, so that the
    // keyboard reaches them at once.
    for (int i = 0; i < contentColumn_->count(); ++i) {
        if (QWidget *widget = contentColumn_->itemAt(i)->widget())
            widget->show();
    }
    if (!focusedName.isEmpty()) {
        if (auto *again = content_->findChild<QWidget *>(focusedName))
            again->setFocus(Qt::OtherFocusReason);
    }
}

void LoanDetailPage::openMenu()
{
    QPointer<LoanDetailPage> self(this);
    DetailFrame::Menu menu;
    menu.page = this;
    menu.anchor = menuButton_;
    menu.width = 220;
    // The entries are worked out when the menu asks for them, so they follow the loan's current
    // state.
    menu.entries = [self] { return loanMenuEntries(self->finish(), LoanFigures::isArchived(self->loan_)); };
    menu.run = [self](const QString &title) {
        playDetailMenuSound();
        if (!self)
            return;
        // The comparison uses the untranslated titles of loanMenuEntries. The last branch serves
        // both archiving and restoring, since onArchive switches between the two.
        if (title == QStringLiteral("编辑")) {
            QCoro::Task<> editing = self->onEdit();
            Q_UNUSED(editing);
        } else if (title == QStringLiteral("删除")) {
            QCoro::Task<bool> deleting = self->onDel();
            Q_UNUSED(deleting);
        } else {
            QCoro::Task<> archiving = self->onArchive();
            Q_UNUSED(archiving);
        }
    };
    DetailFrame::openMenu(menu);
}

QCoro::Task<> LoanDetailPage::onEdit()
{
    QPointer<LoanDetailPage> self(this);
    const std::optional<LoanBean> saved = co_await LoanEditPage::pushOrShow(this, loan_);
    // The page may have been closed while the editor was open, so self is checked before any
    // member is touched. An empty result means nothing was saved.
    if (!self || !saved)
        co_return;
    // The manager's own record is preferred to the editor's result, which serves as a fallback if
    // the loan cannot be looked up.
    if (const std::optional<LoanBean> known = CashManager::instance().loanOf(saved->lid.value_or(0)))
        loan_ = known->copy();
    else
        loan_ = saved->copy();
    loadStatistics();
}

QCoro::Task<> LoanDetailPage::onArchive()
{
    if (!ensureRecordPresent(this))
        co_return;
    // The change is made on a copy, and loan_ takes it over after updateLoan has succeeded. If
    // that throws, the page still shows the old state.
    LoanBean loan = loan_.copy();
    // The archive flag switches between 1 and unset. An unset value does not equal 1, so an open
    // loan takes the second branch and becomes archived.
    if (loan.del == 1)
        loan.del.reset();
    else
        loan.del = 1;
    try {
        CashManager::instance().updateLoan(loan);
        loan_ = loan;
        // The watch must take the new flag as its starting point. Otherwise it would see the
        // page's own change as one made elsewhere and close the page.
        if (RecordPresenceWatch *watch = RecordPresenceWatch::of(this))
            watch->retake();
    } catch (const std::exception &error) {
        logError(QStringLiteral("loan archive"), error);
        showToast(translate(QStringLiteral("操作失败")));
    }
    rebuild();
    co_return;
}

QCoro::Task<bool> LoanDetailPage::onDel()
{
    QPointer<LoanDetailPage> self(this);
    const std::optional<bool> confirmed
        = co_await PinCodeConfirmDialog::show(translate(QStringLiteral("删除")), translate(kDetailDeleteMessage));
    // Dismissing the dialog gives an empty value and refusing gives false; comparing with true
    // treats both as a no.
    if (!self || confirmed != true)
        co_return false;
    bool deleted = false;
    try {
        deleted = co_await CashManager::instance().deleteLoan(loan_);
    } catch (const std::exception &error) {
        logError(QStringLiteral("loan delete"), error);
        showToast(translate(QStringLiteral("操作失败")));
    }
    // The page can disappear during the deletion as well, so self is checked again. The outcome is
    // returned to the caller either way.
    if (self && deleted) {
        // The streams are stopped before the page is popped, so that the removed rows do not set
        // off another rebuild while it closes.
        loanRow_.cancel();
        billRows_.cancel();
        zyPopRoute(self, {}, QVariant(true));
    }
    co_return deleted;
}

QCoro::Task<> LoanDetailPage::onMoveBook()
{
    QPointer<LoanDetailPage> self(this);
    const std::optional<qint64> chosen = co_await LoanParts::chooseBook(this, loan_.bid);
    // Picking the book the loan is already in ends here, without asking for confirmation.
    if (!self || !chosen || chosen == loan_.bid)
        co_return;
    const QString name = BookManager::instance().bookOf(*chosen).name;
    const std::optional<bool> confirmed = co_await showAlertDialog(
        translate(QStringLiteral("提示")), translate(QStringLiteral("确定要切换账本？切换后该借款关联的账单都将移至目标账本")));
    if (!self)
        co_return;
    if (confirmed != true) {
        showToast(translate(QStringLiteral("操作已取消")));
        co_return;
    }
    // Two dialogs have been open since the action began, so the loan may have been removed in the
    // meantime. It is checked right before the write.
    if (!ensureRecordPresent(this))
        co_return;
    // Nothing is refreshed by hand after the move: loan_ keeps the old book until the loan's
    // stream delivers the changed row.
    if (CashManager::instance().moveLoan(loan_, *chosen))
        showToast(translateArgs(QStringLiteral("借款已转移至%s"), {name}));
    else
        showToast(translate(QStringLiteral("操作失败")));
}

QCoro::Task<> LoanDetailPage::onPay()
{
    QPointer<LoanDetailPage> self(this);
    const bool saved = co_await LoanPayPage::pushOrShow(this, loan_);
    // The payment changes the figures rather than the loan object held here, so reloading the
    // statistics is enough, and that also rebuilds the page.
    if (self && saved)
        self->loadStatistics();
}

QCoro::Task<> LoanDetailPage::onAdd()
{
    QPointer<LoanDetailPage> self(this);
    // Like onPay, waits for the other page and reloads only when something was saved and this page
    // still exists.
    const bool saved = co_await LoanAddPage::pushOrShow(this, loan_);
    if (self && saved)
        self->loadStatistics();
}

void LoanDetailPage::keyPressEvent(QKeyEvent *event)
{
    // Escape leaves without a result, so whoever opened the page gets false.
    if (event->key() == Qt::Key_Escape) {
        zyPopRoute(this);
        return;
    }
    // Goes through the same confirmation as the menu entry, so a stray key press does not delete
    // the loan. Both handled keys return early and are not passed on to the parent widget.
    if (event->key() == Qt::Key_Delete) {
        QCoro::Task<bool> deleting = onDel();
        Q_UNUSED(deleting);
        return;
    }
    QWidget::keyPressEvent(event);
}
