/*
 * Shows a drill-down page's filter in a side drawer for editing and hands the result back on
 * confirm. The drawer edits its own copy: a control changes filter_ and then refreshes the part of
 * the view that shows it, with fieldList tying a field to its id list. Choices made in sheets are
 * awaited in coroutines that check the drawer still exists before writing. confirm checks the
 * range, runs the callback and asks to be closed; cancel only asks. The host dims the page, keeps
 * the keyboard inside the drawer, and on close gives the focus back and deletes itself.
 */
#include "features/home/analysis/analyse_filter_drawer.h"
#include "widgets/theme_follow.h"

#include "app/zy_context_extensions.h"
#include "common/date_time_utils.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/beans/bill_book_bean.h"
#include "core/managers/book_manager.h"
#include "widgets/app_icons.h"
#include "widgets/bill_list_filter/filter_bill_type_choose_sheet.h"
#include "widgets/bill_list_filter/filter_chooses_sheet.h"
#include "widgets/book_cover.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/my_list_tile.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/sheet/date_picker_sheet.h"
#include "widgets/wrap_layout.h"
#include "widgets/zy_card.h"
#include "widgets/zy_gesture_detector.h"
#include "widgets/zy_text_button.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kDrawerHeadHeight = 34;
constexpr int kDrawerBottomHeight = 50;

void setDrawerTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

// One line of text drawn right-aligned and cut with an ellipsis, whatever
// the text holds.
class DrawerValueText : public QLabel
{
public:
    // An ignored width lets the row decide how wide the value is, whatever its text would ask for.
    DrawerValueText() { setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred); }

    // The text stays in value_ and is not passed to QLabel, so a new value needs a repaint but no
    // new layout.
    void setValue(const QString &text, const QColor &color)
    {
        value_ = text;
        color_ = color;
        update();
    }
    const QString &value() const { return value_; }

    QSize sizeHint() const override { return {60, fontMetrics().height()}; }
    QSize minimumSizeHint() const override { return {0, fontMetrics().height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(color_);
        painter.setFont(font());
        const QString shown = fontMetrics().elidedText(value_, Qt::ElideRight, width());
        painter.drawText(rect(), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }

private:
    QString value_;
    QColor color_;
};

// A book of the books card: its small cover and its name, tinted with a
// check mark at the lower right while selected.
class DrawerBookChip : public QWidget
{
public:
    explicit DrawerBookChip(const BillBookBean &book)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(8, 8, 8, 8);
        row->setSpacing(6);
        BookCoverOptions cover;
        cover.book = book;
        cover.width = 18;
        cover.height = 20;
        cover.radius = 3;
        auto *coverView = new BookCover(cover);
        coverView->setFixedSize(18, 20);
        row->addWidget(coverView);
        name_ = PageKit::text(book.name, PageKit::TextLook {.size = 14});
        row->addWidget(name_);
    }

    // The name's colour is set at once, while the tint and the check mark come from paintEvent and
    // need the update().
    void setSelected(bool selected)
    {
        selected_ = selected;
        setDrawerTextColor(name_,
                           selected ? ZyContextExtensions::foregroundColor(this) : ZyContextExtensions::color87(this));
        update();
    }
    bool isSelected() const { return selected_; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!selected_)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = ZyContextExtensions::tintColor(this);
        fill.setAlphaF(0.2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
        // The mark is 12 wide and sits 2 in from the right and lower edges: on a chip 100 by 36 it
        // starts at 86, 22.
        AppIcons::paint(painter, QRectF(width() - 2 - 12, height() - 2 - 12, 12, 12), AppIcon::check,
                        ZyContextExtensions::foregroundColor(this), 12);
    }

private:
    QLabel *name_ = nullptr;
    bool selected_ = false;
};

QWidget *drawerHeadRow(const QString &title, QWidget *action)
{
    auto *head = new QWidget;
    head->setFixedHeight(kDrawerHeadHeight);
    auto *row = new QHBoxLayout(head);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(PageKit::text(title, PageKit::TextLook {.size = 15}));
    row->addStretch(1);
    row->addWidget(action);
    return head;
}

ZyTextButton *drawerTextButton(const QString &text, std::function<void()> onTap)
{
    auto *label = PageKit::text(text, PageKit::TextLook {.size = 13});
    return new ZyTextButton(label, std::move(onTap));
}

// Only the sides and the top have a margin, so stacked cards lie 8 apart and not 16.
ZyCard *drawerCard(QWidget *content)
{
    ZyCardOptions options;
    options.margin = QMargins(8, 8, 8, 0);
    options.shadow = false;
    return new ZyCard(content, options);
}

QString drawerDayText(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

const char *drawerRowTitle(AnalyseFilterField field)
{
    switch (field) {
    case AnalyseFilterField::cash:
        return "账户";
    case AnalyseFilterField::tag:
        return "标签";
    case AnalyseFilterField::billType:
        return "分类";
    case AnalyseFilterField::member:
        return "成员";
    case AnalyseFilterField::payer:
        return "收/付人";
    case AnalyseFilterField::contact:
        return "联系人";
    case AnalyseFilterField::merchant:
        return "商家";
    case AnalyseFilterField::book:
        break;
    }
    return "账本";
}

// Sets the order of the rows. The book field is left out, as books are picked in a card of their
// own.
const QList<AnalyseFilterField> &drawerRowFields()
{
    static const QList<AnalyseFilterField> fields {
        AnalyseFilterField::cash,     AnalyseFilterField::tag,   AnalyseFilterField::billType,
        AnalyseFilterField::member,   AnalyseFilterField::payer, AnalyseFilterField::contact,
        AnalyseFilterField::merchant,
    };
    return fields;
}

} // namespace

AnalyseFilterDrawer::AnalyseFilterDrawer(BillQueryFilter filter, std::function<void(const BillQueryFilter &)> onApply,
                                         QWidget *parent)
    : QWidget(parent)
    , filter_(std::move(filter))
    , onApply_(std::move(onApply))
{
    setObjectName(QStringLiteral("AnalyseFilterDrawer"));
    // Holds the keyboard when it opens, without showing a focus on any
    // control until Tab reaches one.
    setFocusPolicy(Qt::ClickFocus);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *content = new QWidget;
    auto *sections = new QVBoxLayout(content);
    sections->setContentsMargins(0, 4, 0, 8);
    sections->setSpacing(0);
    sections->addWidget(buildDate());
    sections->addWidget(buildBook());
    sections->addWidget(buildRows());
    sections->addSpacing(10);
    auto *hint = PageKit::text(translate(QStringLiteral("长按选项可清空")),
                               PageKit::TextLook {.size = 10, .weight = QFont::DemiBold});
    hint->setAlignment(Qt::AlignCenter);
    setDrawerTextColor(hint, ZyContextExtensions::color38(this));
    sections->addWidget(hint);
    sections->addStretch(1);

    QScrollArea *scroll = PageKit::scrollingBody(content);
    scroll->setFocusPolicy(Qt::NoFocus);
    column->addWidget(scroll, 1);
    column->addWidget(buildBottom());
    // The build methods create the labels, chips and value texts that refresh() fills in, so it
    // has to come last.
    refresh();
}

void AnalyseFilterDrawer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Rounded on the start side only, where it meets the page.
    QPainterPath outline;
    const QRectF box = QRectF(rect());
    const double r = kCornerRadius;
    // The two branches must agree with drawerRect, which puts the drawer at the left edge in
    // right-to-left layouts. Each rounded corner is a quadratic curve with the square corner as
    // its control point.
    if (layoutDirection() == Qt::LeftToRight) {
        outline.moveTo(box.right(), box.top());
        outline.lineTo(box.left() + r, box.top());
        outline.quadTo(box.left(), box.top(), box.left(), box.top() + r);
        outline.lineTo(box.left(), box.bottom() - r);
        outline.quadTo(box.left(), box.bottom(), box.left() + r, box.bottom());
        outline.lineTo(box.right(), box.bottom());
    } else {
        outline.moveTo(box.left(), box.top());
        outline.lineTo(box.right() - r, box.top());
        outline.quadTo(box.right(), box.top(), box.right(), box.top() + r);
        outline.lineTo(box.right(), box.bottom() - r);
        outline.quadTo(box.right(), box.bottom(), box.right() - r, box.bottom());
        outline.lineTo(box.left(), box.bottom());
    }
    outline.closeSubpath();
    painter.fillPath(outline, ZyCard::themeAt(this).canvas);
}

QWidget *AnalyseFilterDrawer::buildDate()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 0, 12, 12);
    column->setSpacing(0);
    auto *reset = drawerTextButton(translate(QStringLiteral("重置")), [this] { resetDate(); });
    reset->setObjectName(QStringLiteral("AnalyseFilterDateReset"));
    column->addWidget(drawerHeadRow(translate(QStringLiteral("时间范围")), reset));
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    // Builds one of the two buttons and hands its label back through text, since refreshDate
    // restyles the label later on.
    const auto bound = [this](bool start, QLabel **text) {
        *text = PageKit::text(QString(), PageKit::TextLook {.size = 13});
        (*text)->setAlignment(Qt::AlignCenter);
        (*text)->setFixedHeight(32);
        auto *button = new ZyGestureDetector(*text, [this, start] {
            // The task is not awaited: QCoro starts the coroutine at once and lets it run on after
            // the Task object is gone. onDatePicker therefore has to guard against the drawer's
            // end itself.
            QCoro::Task<> picking = onDatePicker(start);
            Q_UNUSED(picking);
        });
        button->setFocusRingRadius(6);
        button->setObjectName(start ? QStringLiteral("AnalyseFilterStart") : QStringLiteral("AnalyseFilterEnd"));
        return button;
    };
    startButton_ = bound(true, &startText_);
    endButton_ = bound(false, &endText_);
    row->addWidget(startButton_, 1);
    row->addWidget(PageKit::text(QStringLiteral("~"), PageKit::TextLook {.size = 14}));
    row->addWidget(endButton_, 1);
    column->addLayout(row);
    return drawerCard(content);
}

QWidget *AnalyseFilterDrawer::buildBook()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 0, 12, 12);
    column->setSpacing(0);
    auto *all = drawerTextButton(translate(QStringLiteral("全选")), [this] { selectAllBooks(); });
    all->setObjectName(QStringLiteral("AnalyseFilterAllBooks"));
    column->addWidget(drawerHeadRow(translate(QStringLiteral("账本")), all));
    auto *chips = new QWidget;
    auto *wrap = new WrapLayout(chips, 6, 4);
    wrap->setContentsMargins(0, 0, 0, 0);
    // The chips are made once from the manager's books, so a book added while the drawer is open
    // gets no chip.
    for (const BillBookBean &book : BookManager::instance().books())
        wrap->addWidget(buildBookItem(book));
    column->addWidget(chips);
    return drawerCard(content);
}

QWidget *AnalyseFilterDrawer::buildBookItem(const BillBookBean &book)
{
    auto *chip = new DrawerBookChip(book);
    // A book without an id counts as 0, the same fallback as in selectAllBooks, so selecting all
    // marks its chip too.
    const qint64 bid = book.bid.value_or(0);
    auto *tap = new ZyGestureDetector(chip, [this, bid] { toggleBook(bid); });
    tap->setFocusRingRadius(8);
    tap->setObjectName(QStringLiteral("AnalyseFilterBook_%1").arg(bid));
    bookChips_.append({bid, chip});
    return tap;
}

QWidget *AnalyseFilterDrawer::buildRows()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const QColor cardColor = ZyCard::themeAt(this).card;
    const auto addDivider = [&] {
        auto *line = new QFrame;
        line->setFixedHeight(1);
        line->setAutoFillBackground(true);
        ThemeFollow::setColor(line, QPalette::Window, ZyContextExtensions::color12);
        auto *inset = new QHBoxLayout;
        inset->setContentsMargins(8, 0, 8, 0);
        inset->addWidget(line);
        column->addLayout(inset);
    };
    const auto valueLabel = [] {
        auto *value = new DrawerValueText;
        PageKit::style(value, PageKit::TextLook {.size = 14, .weight = -1});
        return value;
    };
    for (const AnalyseFilterField field : drawerRowFields()) {
        if (!rows_.isEmpty())
            addDivider();
        DrawerValueText *value = valueLabel();
        MyListTileOptions options;
        options.title = translate(QString::fromUtf8(drawerRowTitle(field)));
        options.trailing = value;
        options.expandTrailing = true;
        options.showArrow = true;
        options.margin = QMargins();
        options.color = cardColor;
        options.onTap = [this, field] {
            QCoro::Task<> choosing = chooseField(field);
            Q_UNUSED(choosing);
        };
        // A long press clears the field without opening a sheet, as the hint at the foot of the
        // drawer says.
        options.onLongPress = [this, field] { clearField(field); };
        auto *row = new MyListTile(options);
        row->setObjectName(QStringLiteral("AnalyseFilterRow_%1").arg(int(field)));
        column->addWidget(row);
        rows_.append({field, row});
        rowValues_.append({field, value});
    }
    addDivider();
    // The budget flag is no id list, so its row is built apart from the loop and stays out of
    // rows_ and rowValues_. It has no long press; choosing 不限制 clears it.
    DrawerValueText *budget = valueLabel();
    MyListTileOptions options;
    options.title = translate(QStringLiteral("不计入预算"));
    options.trailing = budget;
    options.expandTrailing = true;
    options.showArrow = true;
    options.margin = QMargins();
    options.color = cardColor;
    options.onTap = [this] {
        QCoro::Task<> choosing = chooseExcludeBudget();
        Q_UNUSED(choosing);
    };
    budgetRow_ = new MyListTile(options);
    budgetRow_->setObjectName(QStringLiteral("AnalyseFilterBudget"));
    budgetValue_ = budget;
    column->addWidget(budgetRow_);
    return drawerCard(content);
}

QWidget *AnalyseFilterDrawer::buildBottom()
{
    auto *bar = new QWidget;
    bar->setFixedHeight(kDrawerBottomHeight);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const bool dark = ZyContextExtensions::isDarkAt(this);
    ZyButtonStyle cancelStyle;
    cancelStyle.restFill = dark ? ZyCard::themeAt(this).divider : QColor(0xFFEEEEEE);
    cancelStyle.text = ZyContextExtensions::color54(this);
    cancelStyle.radius = 0;
    ZyTextButtonOptions cancelOptions;
    cancelOptions.style = cancelStyle;
    cancelOptions.height = kDrawerBottomHeight;
    auto *cancelButton = new ZyTextButton(
        PageKit::text(translate(QStringLiteral("取消")), PageKit::TextLook {.size = 15}), [this] { cancel(); },
        cancelOptions);
    cancelButton->setObjectName(QStringLiteral("AnalyseFilterCancel"));
    ZyButtonStyle confirmStyle;
    confirmStyle.restFill = ZyContextExtensions::tintColor(this);
    confirmStyle.text = QColor(Qt::white);
    confirmStyle.radius = 0;
    ZyTextButtonOptions confirmOptions;
    confirmOptions.style = confirmStyle;
    confirmOptions.height = kDrawerBottomHeight;
    auto *confirmButton = new ZyTextButton(
        PageKit::text(translate(QStringLiteral("确定")), PageKit::TextLook {.size = 15}), [this] { confirm(); },
        confirmOptions);
    confirmButton->setObjectName(QStringLiteral("AnalyseFilterConfirm"));
    cancelButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    confirmButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row->addWidget(cancelButton, 1);
    row->addWidget(confirmButton, 1);
    cancel_ = cancelButton;
    confirm_ = confirmButton;
    return bar;
}

void AnalyseFilterDrawer::refresh()
{
    refreshDate();
    refreshBooks();
    refreshRows();
}

// An end stored as 1 April 2025 00:00 shows as 2025-03-31; a missing bound shows the prompt
// instead.
QString AnalyseFilterDrawer::dateText(bool start) const
{
    const BillDateRange &range = filter_.range;
    if (start)
        return range.start ? drawerDayText(range.start->date()) : translate(QStringLiteral("开始日期"));
    // The end is exclusive: the button shows the last day in the range.
    return range.end ? drawerDayText(range.end->addMSecs(-1).date()) : translate(QStringLiteral("结束日期"));
}

QWidget *AnalyseFilterDrawer::dateButton(bool start) const
{
    return start ? startButton_ : endButton_;
}

void AnalyseFilterDrawer::refreshDate()
{
    const bool dark = ZyContextExtensions::isDarkAt(this);
    const auto style = [&](QLabel *label, bool set, const QString &text) {
        label->setText(text);
        QColor fill = ZyContextExtensions::tintColor(this);
        fill.setAlphaF(0.2);
        QColor ink = ZyContextExtensions::tintColor(this);
        if (!set) {
            fill = dark ? ZyCard::themeAt(this).divider : QColor(0xFFEEEEEE);
            ink = dark ? ZyContextExtensions::color87(this) : QColor(0xFF9E9E9E);
        }
        // HexArgb writes the alpha too: at 0.2 the fill starts with #33. The default name() would
        // drop it and give a solid tint.
        label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 6px; }")
                                 .arg(ink.name(QColor::HexArgb), fill.name(QColor::HexArgb)));
    };
    style(startText_, filter_.range.start.has_value(), dateText(true));
    style(endText_, filter_.range.end.has_value(), dateText(false));
}

void AnalyseFilterDrawer::refreshBooks()
{
    // bookChips_ is filled by buildBookItem alone, with DrawerBookChip objects, which is what
    // makes the cast valid.
    for (const auto &[bid, chip] : std::as_const(bookChips_))
        static_cast<DrawerBookChip *>(chip)->setSelected(filter_.bids.contains(bid));
}

QString AnalyseFilterDrawer::fieldValue(AnalyseFilterField field) const
{
    // fieldList hands out a pointer to change the list with and is not const; the cast only serves
    // to read here.
    const QList<qint64> *ids = const_cast<AnalyseFilterDrawer *>(this)->fieldList(field);
    const QStringList names = ids ? AnalyseFilterBar::namesOf(field, *ids) : QStringList();
    // An empty list reads 不限制, and so do ids for which namesOf finds no name.
    return names.isEmpty() ? translate(QStringLiteral("不限制")) : names.join(QStringLiteral(","));
}

QString AnalyseFilterDrawer::excludeBudgetValue() const
{
    if (!filter_.excludeBudget)
        return translate(QStringLiteral("不限制"));
    return translate(*filter_.excludeBudget ? QStringLiteral("是") : QStringLiteral("否"));
}

void AnalyseFilterDrawer::refreshRows()
{
    const QColor set = ZyContextExtensions::color54(this);
    const QColor unset = ZyContextExtensions::color38(this);
    for (const auto &[field, label] : std::as_const(rowValues_)) {
        const QList<qint64> *ids = fieldList(field);
        // Asks for names and not for ids, so the colour of a set value goes with real names and
        // the fainter one with 不限制, just as fieldValue decides.
        const bool named = ids && !AnalyseFilterBar::namesOf(field, *ids).isEmpty();
        static_cast<DrawerValueText *>(label)->setValue(fieldValue(field), named ? set : unset);
    }
    static_cast<DrawerValueText *>(budgetValue_)->setValue(excludeBudgetValue(), filter_.excludeBudget ? set : unset);
}

MyListTile *AnalyseFilterDrawer::row(AnalyseFilterField field) const
{
    for (const auto &[rowField, tile] : rows_)
        if (rowField == field)
            return tile;
    return nullptr;
}

// The one place that ties a field to its list; reading, setting and clearing go through it. The
// pointer leads into filter_, so it must not be kept beyond the drawer's life, and the null after
// the switch is what callers test for.
QList<qint64> *AnalyseFilterDrawer::fieldList(AnalyseFilterField field)
{
    switch (field) {
    case AnalyseFilterField::book:
        return &filter_.bids;
    case AnalyseFilterField::cash:
        return &filter_.cids;
    case AnalyseFilterField::tag:
        return &filter_.tagIds;
    case AnalyseFilterField::billType:
        return &filter_.tids;
    case AnalyseFilterField::member:
        return &filter_.memberIds;
    case AnalyseFilterField::payer:
        return &filter_.payerMids;
    case AnalyseFilterField::contact:
        return &filter_.contactIds;
    case AnalyseFilterField::merchant:
        return &filter_.merchantIds;
    }
    return nullptr;
}

QCoro::Task<> AnalyseFilterDrawer::onDatePicker(bool start)
{
    const BillDateRange &range = filter_.range;
    std::optional<QDateTime> current;
    // The sheet opens on the day the button shows: for the end that is the last day inside the
    // range, not the exclusive bound.
    if (start && range.start)
        current = roundDate(*range.start);
    else if (!start && range.end)
        current = roundDate(range.end->addMSecs(-1));
    // The drawer can be closed and deleted while the sheet is open; self then turns null and
    // nothing is written.
    QPointer<AnalyseFilterDrawer> self(this);
    const std::optional<QDateTime> chosen = co_await DatePickerSheet::show(window(), current, false, false);
    // A dismissed sheet keeps the bound as it was.
    if (!self || !chosen)
        co_return;
    self->setDateBound(start, chosen->date());
}

// Takes the end as the last day wanted and stores the start of the day after: 31 March becomes 1
// April 00:00, which dateText turns back. Passing no day opens the bound. The two bounds are not
// compared here; confirm does that.
void AnalyseFilterDrawer::setDateBound(bool start, const std::optional<QDate> &day)
{
    if (start)
        filter_.range.start = day ? std::optional(roundDate(*day)) : std::nullopt;
    else
        filter_.range.end = day ? std::optional(roundDate(day->addDays(1))) : std::nullopt;
    refreshDate();
}

void AnalyseFilterDrawer::resetDate()
{
    filter_.range = {};
    refreshDate();
}

// A new book goes to the end of the list, and the first one matters: chooseField passes it to the
// type sheet. Removing the last book leaves an empty list, which hasActiveAnalyseFilter counts as
// no restriction on books.
void AnalyseFilterDrawer::toggleBook(qint64 bid)
{
    if (filter_.bids.contains(bid))
        filter_.bids.removeAll(bid);
    else
        filter_.bids.append(bid);
    refreshBooks();
}

void AnalyseFilterDrawer::selectAllBooks()
{
    // Names the books one by one instead of emptying the list, so the filter covers the books
    // known now and counts as restricted by book. The contains check keeps books without an id
    // from adding 0 twice.
    QList<qint64> bids;
    for (const BillBookBean &book : BookManager::instance().books()) {
        const qint64 bid = book.bid.value_or(0);
        if (!bids.contains(bid))
            bids.append(bid);
    }
    filter_.bids = bids;
    refreshBooks();
}

QCoro::Task<> AnalyseFilterDrawer::chooseField(AnalyseFilterField field)
{
    const QList<qint64> *ids = fieldList(field);
    if (!ids)
        co_return;
    // A copy, because the pointer leads into the drawer, which may be gone before the sheet
    // returns.
    const QList<qint64> current = *ids;
    QPointer<AnalyseFilterDrawer> self(this);
    QWidget *context = window();
    std::optional<QList<qint64>> chosen;
    switch (field) {
    case AnalyseFilterField::cash:
        chosen = co_await FilterCashChooseSheet::show(context, current);
        break;
    case AnalyseFilterField::tag:
        chosen = co_await FilterTagChooseSheet::show(context, current);
        break;
    case AnalyseFilterField::billType:
        // The type sheet takes one book: the first selected, or none when no book is selected.
        chosen = co_await FilterBillTypeChooseSheet::show(
            context, filter_.bids.isEmpty() ? std::nullopt : std::optional<qint64>(filter_.bids.first()), current);
        break;
    case AnalyseFilterField::member:
    case AnalyseFilterField::payer:
        chosen = co_await FilterMemberChooseSheet::show(context, current, field == AnalyseFilterField::payer);
        break;
    case AnalyseFilterField::contact:
        chosen = co_await FilterContactChooseSheet::show(context, current);
        break;
    case AnalyseFilterField::merchant:
        chosen = co_await FilterMerchantChooseSheet::show(context, current);
        break;
    case AnalyseFilterField::book:
        co_return;
    }
    // Without a value the field stays as it was; an empty list is a value and clears it.
    if (!self || !chosen)
        co_return;
    self->setField(field, *chosen);
}

void AnalyseFilterDrawer::setField(AnalyseFilterField field, const QList<qint64> &ids)
{
    if (QList<qint64> *list = fieldList(field)) {
        *list = ids;
        refreshRows();
    }
}

void AnalyseFilterDrawer::clearField(AnalyseFilterField field)
{
    setField(field, {});
}

QCoro::Task<> AnalyseFilterDrawer::chooseExcludeBudget()
{
    QVariantList items;
    // The numbers stand for the three states of the optional flag and have to match the cases of
    // the switch below.
    const std::pair<const char *, int> entries[] = {{"不限制", 1}, {"是", 2}, {"否", 3}};
    for (const auto &[title, value] : entries) {
        QVariantMap item;
        item.insert(QStringLiteral("title"), translate(QString::fromUtf8(title)));
        item.insert(QStringLiteral("value"), value);
        items.append(item);
    }
    QPointer<AnalyseFilterDrawer> self(this);
    const std::optional<QVariant> chosen
        = co_await showActionSheetDialog(this, translate(QStringLiteral("不计入预算")), items);
    if (!self || !chosen)
        co_return;
    switch (chosen->toInt()) {
    case 1:
        self->filter_.excludeBudget.reset();
        break;
    case 2:
        self->filter_.excludeBudget = true;
        break;
    case 3:
        self->filter_.excludeBudget = false;
        break;
    default:
        co_return;
    }
    self->refreshRows();
}

// Returns false and keeps the drawer open when the range holds no day; otherwise the callback runs
// before the close request, while the drawer is still on screen.
bool AnalyseFilterDrawer::confirm()
{
    // A start on 10 March with 9 March as last day stores both bounds as 10 March 00:00 and is
    // refused; with 10 March as last day the end is 11 March and passes. An open side skips the
    // check.
    const BillDateRange &range = filter_.range;
    // With an exclusive end, an end at or before the start leaves no day.
    if (range.start && range.end && *range.end <= *range.start) {
        showToast(translate(QStringLiteral("开始日期不能晚于结束日期")));
        return false;
    }
    if (onApply_)
        onApply_(filter_);
    Q_EMIT closeRequested();
    return true;
}

// The edits vanish with the drawer's copy, as onApply_ is not run.
void AnalyseFilterDrawer::cancel()
{
    Q_EMIT closeRequested();
}

// The focus is noted in the initialiser list, before the drawer takes it in the last line, so
// close() can give it back. The geometry is set before show(), so the drawer first appears in
// place.
AnalyseFilterDrawerHost::AnalyseFilterDrawerHost(QWidget *page, AnalyseFilterDrawer *drawer)
    : QWidget(page)
    , drawer_(drawer)
    , focusBefore_(QApplication::focusWidget())
{
    setObjectName(QStringLiteral("AnalyseFilterDrawerHost"));
    drawer_->setParent(this);
    connect(drawer_, &AnalyseFilterDrawer::closeRequested, this, &AnalyseFilterDrawerHost::close);
    page->installEventFilter(this);
    setGeometry(page->rect());
    drawer_->setGeometry(drawerRect());
    raise();
    show();
    // Changing the parent hides a widget in Qt, so the drawer is shown explicitly.
    drawer_->show();
    drawer_->setFocus(Qt::PopupFocusReason);
}

QRect AnalyseFilterDrawerHost::drawerRect() const
{
    // On a host 400 wide, 85 percent is 340; the drawer takes that or kMaxWidth, whichever is
    // smaller, so a strip beside it stays free to tap.
    const int width = std::min(kMaxWidth, int(this->width() * 0.85));
    if (layoutDirection() == Qt::RightToLeft)
        return QRect(0, 0, width, height());
    return QRect(this->width() - width, 0, width, height());
}

void AnalyseFilterDrawerHost::close()
{
    // The host lives on until the event loop deletes it, so a second request in between must do
    // nothing.
    if (closing_)
        return;
    closing_ = true;
    // Hidden before the focus is set, as Qt moves the focus by itself when the widget holding it
    // disappears; the explicit choice has to come after.
    hide();
    if (focusBefore_ && focusBefore_->isVisible())
        focusBefore_->setFocus(Qt::OtherFocusReason);
    else if (parentWidget())
        parentWidget()->setFocus(Qt::OtherFocusReason);
    // Deletion is deferred because close() runs inside the drawer's signal or the host's own event
    // handlers.
    deleteLater();
}

bool AnalyseFilterDrawerHost::eventFilter(QObject *watched, QEvent *event)
{
    // A changed size leads on to resizeEvent, which places the drawer anew; the event itself still
    // goes to the page.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void AnalyseFilterDrawerHost::resizeEvent(QResizeEvent *)
{
    drawer_->setGeometry(drawerRect());
}

void AnalyseFilterDrawerHost::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ZyContextExtensions::barrierColor(this));
}

void AnalyseFilterDrawerHost::mousePressEvent(QMouseEvent *event)
{
    // Accepted wherever it falls, so the press is not passed on to the page behind. Presses the
    // drawer leaves unhandled arrive here as well and lie inside drawerRect, so they close
    // nothing.
    event->accept();
    if (!drawerRect().contains(event->position().toPoint()))
        close();
}

void AnalyseFilterDrawerHost::keyPressEvent(QKeyEvent *event)
{
    // The keypad's Enter carries KeypadModifier, so it has to be let through; combinations with
    // Ctrl, Shift or Alt go to the base class.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Escape) {
            event->accept();
            close();
            return;
        }
        // Enter where no control took it confirms, as a default button would.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            event->accept();
            drawer_->confirm();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

QList<QWidget *> AnalyseFilterDrawerHost::focusables() const
{
    QList<QWidget *> controls;
    // Qt's focus chain is a ring through the whole window, so the walk starts after the drawer,
    // ends on coming back to it, and keeps only visible, enabled descendants that take Tab.
    QWidget *widget = drawer_->nextInFocusChain();
    while (widget && widget != drawer_) {
        if (drawer_->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled()
            && widget->isVisibleTo(drawer_))
            controls.append(widget);
        widget = widget->nextInFocusChain();
    }
    return controls;
}

// Qt passes Tab and Backtab up from the focused child to this override. Returning true tells it
// the move was handled, even when there is nothing to focus.
bool AnalyseFilterDrawerHost::focusNextPrevChild(bool next)
{
    // The keyboard goes round the drawer and never leaves it for the page.
    const QList<QWidget *> controls = focusables();
    if (controls.isEmpty())
        return true;
    // This is -1 while the drawer itself has the focus, as it does on opening: Tab then goes to
    // the first control and Backtab to the last.
    const qsizetype at = controls.indexOf(QApplication::focusWidget());
    // Adding the size before the remainder keeps the index from going negative: with 5 controls,
    // back from 0 gives (0 - 1 + 5) % 5 = 4, and forward from 4 gives 0.
    qsizetype target = 0;
    if (at < 0)
        target = next ? 0 : controls.size() - 1;
    else
        target = (at + (next ? 1 : -1) + controls.size()) % controls.size();
    controls.at(target)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}
