#include "features/functions/reimburse/reimburse_bill_list.h"

#include "app/data_center.h"
#include "common/date_time_utils.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/managers/bill_type_manager.h"
#include "widgets/page_kit/text_role.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QRawFont>
#include <QScopeGuard>
#include <QStyleOptionButton>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>

namespace {

// Where `text` lies inside a plain-text label, as the label lays it out.
QRect labelTextBounds(const QLabel *label, const QString &text)
{
    const int flags = int(label->alignment() & ~(Qt::AlignVCenter | Qt::AlignHCenter));
    return label->fontMetrics().boundingRect(0, 0, 2000, 2000, flags, text);
}

// The size hint a plain-text label would have with `text`.
QSize labelHint(const QLabel *label, const QString &text)
{
    const QRect bounds = labelTextBounds(label, text);
    const int extra = 2 * label->margin();
    const QMargins margins = label->contentsMargins();
    return QSize(bounds.width() + extra + margins.left() + margins.right(),
                 bounds.height() + extra + margins.top() + margins.bottom())
        .expandedTo(label->minimumSize());
}

// Scripts whose texts lay out as their characters' advances side by side,
// give or take kerning: no joined forms, no reordering, no marks.
bool reimburseIsPlainScript(QChar::Script script)
{
    switch (script) {
    case QChar::Script_Common:
    case QChar::Script_Latin:
    case QChar::Script_Greek:
    case QChar::Script_Cyrillic:
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Hangul:
    case QChar::Script_Bopomofo:
        return true;
    default:
        return false;
    }
}

bool reimburseIsPlainCharacter(QChar c)
{
    const char16_t code = c.unicode();
    // Line breaks, tabs, mnemonics, pairs outside the basic plane and
    // invisible marks change how a text lays out.
    if (code < 0x20 || (code >= 0x7f && code < 0xa0) || code == u'&' || c.isSurrogate())
        return false;
    switch (c.category()) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_Format:
    case QChar::Other_PrivateUse:
        return false;
    default:
        break;
    }
    switch (c.direction()) {
    case QChar::DirL:
    case QChar::DirEN:
    case QChar::DirES:
    case QChar::DirET:
    case QChar::DirCS:
    case QChar::DirWS:
    case QChar::DirON:
        return reimburseIsPlainScript(c.script());
    default:
        return false;
    }
}

// Measures the texts of one part of the rows without shaping each of them.
// A text's height follows from the fonts that draw it: the part's own font
// for the characters it has, and for each other character the fallback
// font that has it; so texts that lay out in the same runs of the same
// scripts and need fallbacks for the same characters, in the same order,
// are as high, and one of them is shaped for all. Its width is reckoned
// from its characters' advances, with room for kerning above them: only the
// rows that may be the widest are shaped to tell the list's least width.
// Texts outside that (line breaks, joined or reordered scripts, marks, a
// fallback font chosen by the neighbouring script) are shaped whole.
class ReimburseTextMeasure
{
public:
    using Hint = std::function<QSize(const QString &)>;
    using TextWidth = std::function<int(const QString &)>;

    ReimburseTextMeasure(ReimburseRowHints::Cell &part, const QFont &font, Hint hint, TextWidth textWidth,
                         int leastWidth)
        : part_(part)
        , font_(font)
        , metrics_(font)
        , hint_(std::move(hint))
        , textWidth_(std::move(textWidth))
        , leastWidth_(leastWidth)
    {
        if (part_.glyphs.empty())
            part_.glyphs.resize(0x100);
    }

    // The part's size hint for `text`, shaped whole (once per text).
    QSize exact(const QString &text)
    {
        auto found = part_.hints.constFind(text);
        if (found == part_.hints.cend())
            found = part_.hints.insert(text, hint_(text));
        return *found;
    }

    struct Reckoned
    {
        int height = 0;
        // At least as wide as the hint is.
        qreal widthAbove = 0;
    };
    // None when the text must be shaped whole.
    std::optional<Reckoned> reckon(const QString &text)
    {
        if (text.isEmpty())
            return std::nullopt;
        QString kind;
        char16_t last = 0;
        qreal width = 0;
        for (const QChar c : text) {
            if (!reimburseIsPlainCharacter(c))
                return std::nullopt;
            const char16_t code = c.unicode();
            const QChar::Script script = c.script();
            const bool own = ownFont(code);
            // A fallback for a character of no script of its own is chosen by
            // the script around it.
            if (!own && script == QChar::Script_Common)
                return std::nullopt;
            // The own font's characters of one script stand for one another;
            // private-use codes, which no plain text holds, mark them.
            const char16_t shown = own ? char16_t(0xe000 + int(script)) : code;
            if (shown != last)
                kind.append(QChar(shown));
            last = shown;
            width += advance(code);
        }
        auto height = part_.heights.constFind(kind);
        if (height == part_.heights.cend())
            height = part_.heights.insert(kind, exact(text).height());
        // Rounded up to the pixel, and a little per character for kerning
        // (a pair moves a text by a fraction of a pixel in these sizes).
        const qreal room = 2 + qreal(text.size()) / 8;
        return Reckoned {*height, std::max<qreal>(width + room + overText(), leastWidth_)};
    }

private:
    ReimburseRowHints::Cell::Glyph &glyphOf(char16_t code)
    {
        std::unique_ptr<ReimburseRowHints::Cell::Glyph[]> &block = part_.glyphs[code >> 8];
        if (!block) {
            block = std::make_unique<ReimburseRowHints::Cell::Glyph[]>(0x100);
            std::fill_n(block.get(), 0x100,
                        ReimburseRowHints::Cell::Glyph {std::numeric_limits<float>::quiet_NaN(), -1});
        }
        return block[code & 0xff];
    }
    bool ownFont(char16_t code)
    {
        signed char &known = glyphOf(code).ownFont;
        if (known < 0) {
            if (!raw_)
                raw_ = QRawFont::fromFont(font_);
            known = raw_->supportsCharacter(QChar(code)) ? 1 : 0;
        }
        return known == 1;
    }
    qreal advance(char16_t code)
    {
        float &known = glyphOf(code).advance;
        if (std::isnan(known))
            known = float(metrics_.horizontalAdvance(QChar(code)));
        return known;
    }
    int overText()
    {
        if (part_.overText < 0) {
            const QString sample = QStringLiteral("0");
            part_.overText = std::max(0, exact(sample).width() - textWidth_(sample));
        }
        return part_.overText;
    }

    ReimburseRowHints::Cell &part_;
    QFont font_;
    QFontMetricsF metrics_;
    std::optional<QRawFont> raw_;
    Hint hint_;
    TextWidth textWidth_;
    int leastWidth_;
};

} // namespace

// The box of the row widget the list paints with: it draws itself as the
// row in hand shows (the keyboard on it, the pointer over it, pressed).
class ReimburseStampBox : public QCheckBox
{
public:
    ReimburseStampBox() { setFocusPolicy(Qt::NoFocus); }

    void setLook(bool focused, bool hovered, bool pressed)
    {
        focused_ = focused;
        hovered_ = hovered;
        pressed_ = pressed;
    }
    bool hits(const QPoint &point) const { return hitButton(point); }
    // The size hint the box would have with `text`, as a box works it out.
    QSize hintFor(const QString &text) const
    {
        if (!hintOption_) {
            hintOption_.emplace();
            initStyleOption(&*hintOption_);
        }
        hintOption_->text = text;
        const QSize textSize = style()->itemTextRect(fontMetrics(), QRect(), Qt::TextShowMnemonic, false, text).size();
        return style()->sizeFromContents(QStyle::CT_CheckBox, &*hintOption_, textSize, this);
    }

    // The width of `text` where the box lays it out, without the box.
    int textWidthFor(const QString &text) const
    {
        return style()->itemTextRect(fontMetrics(), QRect(), Qt::TextShowMnemonic, false, text).width();
    }

    // Paints the box as its own paint would, into `painter` at its place in
    // the row (the painter's origin is the row's top left).
    void paintInRow(QPainter &painter) const
    {
        QStyleOptionButton option;
        initStyleOption(&option);
        if (focused_)
            option.state |= QStyle::State_HasFocus;
        if (hovered_)
            option.state |= QStyle::State_MouseOver;
        if (pressed_)
            option.state |= QStyle::State_Sunken;
        painter.save();
        painter.translate(pos());
        painter.setFont(font());
        painter.setPen(palette().color(foregroundRole()));
        style()->drawControl(QStyle::CE_CheckBox, &option, &painter, this);
        painter.restore();
    }

private:
    mutable std::optional<QStyleOptionButton> hintOption_;
    bool focused_ = false;
    bool hovered_ = false;
    bool pressed_ = false;
};

// The row widget a bill row is painted through: the box (or, on the
// archived tab, a plain line) with the date and remark, the amount and
// what was paid back, laid out as a row of its own would be.
class ReimburseBillStamp : public QWidget
{
public:
    ReimburseBillStamp(bool checkable, QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("reimburseBillStamp"));
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(12, 4, 12, 4);
        if (checkable) {
            box_ = new ReimburseStampBox;
            box_->setObjectName(QStringLiteral("reimburseCheck"));
            layout->addWidget(box_, 1);
        } else {
            line_ = new QLabel;
            PageKit::style(line_, PageKit::look(PageKit::TextRole::Body));
            layout->addWidget(line_, 1);
        }
        // Texts as the bill rows elsewhere give them: the amount a figure,
        // what was paid back a note in the theme's secondary colour.
        amount_ = new QLabel;
        PageKit::style(amount_, PageKit::look(PageKit::TextRole::Number));
        amount_->setObjectName(QStringLiteral("reimburseAmount"));
        layout->addWidget(amount_);
        back_ = new QLabel;
        PageKit::style(back_, PageKit::look(PageKit::TextRole::Caption));
        layout->addWidget(back_);
    }

    void show(const QString &text, const QString &amount, const QString &back, bool checked)
    {
        if (box_) {
            box_->setText(text);
            box_->setChecked(checked);
        } else {
            line_->setText(text);
        }
        amount_->setText(amount);
        back_->setText(back);
        back_->setVisible(!back.isEmpty());
        layout()->activate();
    }

    // Paints the row's parts where the layout put them.
    void paintRow(QPainter &painter) const
    {
        if (box_)
            box_->paintInRow(painter);
        else
            paintLabel(painter, line_);
        paintLabel(painter, amount_);
        if (!back_->isHidden())
            paintLabel(painter, back_);
    }

    ReimburseStampBox *box() const { return box_; }
    QWidget *textPart() const { return box_ ? static_cast<QWidget *>(box_) : line_; }
    QLabel *amountLabel() const { return amount_; }
    QLabel *backLabel() const { return back_; }

private:
    // A plain label's paint: its text in its contents, aligned as it is.
    static void paintLabel(QPainter &painter, const QLabel *label)
    {
        painter.save();
        painter.translate(label->pos());
        painter.setFont(label->font());
        const int align = int(QStyle::visualAlignment(label->layoutDirection(), label->alignment()));
        label->style()->drawItemText(&painter, label->contentsRect(), align, label->palette(), label->isEnabled(),
                                     label->text(), label->foregroundRole());
        painter.restore();
    }

    ReimburseStampBox *box_ = nullptr;
    QLabel *line_ = nullptr;
    QLabel *amount_ = nullptr;
    QLabel *back_ = nullptr;
};

ReimburseBillModel::ReimburseBillModel(const QList<BillBean> &bills, bool checkable,
                                       std::function<bool(qint64 rid)> isSelected,
                                       std::function<void(qint64 rid, bool on)> onChecked, QObject *parent)
    : QAbstractListModel(parent)
    , checkable_(checkable)
    , isSelected_(std::move(isSelected))
    , onChecked_(std::move(onChecked))
{
    rows_.reserve(bills.size());
    // A month's bills fall on a few days; each day's text is made once. The
    // language and number settings are asked once for the whole list.
    QHash<QDate, QString> days;
    const DateTextContext dateContext = currentDateTextContext();
    const NumFormatSettings money = NumExtension::currentSettings();
    const auto moneyText
        = [&money](double value) { return NumExtension::numCurrencyWithCode(value, std::nullopt, false, money); };
    // The category reads as in the bill lists: its full name or only its
    // own, as the profile's bill-list setting says; a month's bills share a
    // few categories, so each name is looked up once.
    const bool fullTypeName = DataCenter::instance().profile().get().bill_setting.showFullTypename;
    QHash<qint64, QString> typeNames;
    for (const BillBean &bill : bills) {
        ReimburseBillRow row;
        row.rid = bill.rid.value_or(0);
        const qint64 tid = bill.tid.value_or(0);
        auto typeName = typeNames.constFind(tid);
        if (typeName == typeNames.cend()) {
            const BillTypeBean type = tid ? BillTypeManager::instance().typeOfTid(tid) : BillTypeBean {};
            typeName = typeNames.insert(tid, (fullTypeName ? type.fullname() : type.shortname()).trimmed());
        }
        const QString remark = bill.remark.value_or(QString()).trimmed();
        const QDateTime time = bill.billTime.value_or(QDateTime());
        const QDate date = time.date();
        auto day = days.constFind(date);
        if (day == days.cend())
            day = days.insert(date, formatDate(time, false, dateContext));
        // Category, remark, then the day, each left out when it is empty.
        QStringList parts;
        for (const QString &part : {*typeName, remark, *day})
            if (!part.isEmpty())
                parts.append(part);
        row.text = parts.join(QStringLiteral("  "));
        row.amount = moneyText(bill.amount.value_or(0));
        if (NumExtension::isNotZero(bill.refundAmount.value_or(0)))
            row.back = translateArgs(QStringLiteral("已报 %s"), {moneyText(*bill.refundAmount)});
        rows_.push_back(std::move(row));
    }
}

int ReimburseBillModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant ReimburseBillModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || size_t(index.row()) >= rows_.size())
        return {};
    const ReimburseBillRow &row = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row.text;
    case Qt::AccessibleDescriptionRole:
        return row.back.isEmpty() ? row.amount : row.amount + QLatin1Char(' ') + row.back;
    case Qt::CheckStateRole:
        if (checkable_)
            return isChecked(index.row()) ? Qt::Checked : Qt::Unchecked;
        return {};
    default:
        return {};
    }
}

bool ReimburseBillModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!checkable_ || role != Qt::CheckStateRole || !index.isValid() || size_t(index.row()) >= rows_.size())
        return false;
    if (onChecked_)
        onChecked_(rowAt(index.row()).rid, value.toInt() == Qt::Checked);
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags ReimburseBillModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return checkable_ ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::ItemIsEnabled;
}

bool ReimburseBillModel::isChecked(int row) const
{
    return checkable_ && isSelected_ && isSelected_(rowAt(row).rid);
}

ReimburseBillDelegate::ReimburseBillDelegate(ReimburseBillList *list)
    : QAbstractItemDelegate(list)
    , list_(list)
{
}

QSize ReimburseBillDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return QSize(option.rect.width(), list_->rowHeight(index.row()));
}

void ReimburseBillDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    list_->paintRow(*painter, index.row(), option.rect);
}

ReimburseBillList::ReimburseBillList(const QList<BillBean> &bills, bool checkable, Hooks hooks, QWidget *parent,
                                     std::shared_ptr<ReimburseRowHints> hints)
    : PaintedListView(parent)
    , model_(new ReimburseBillModel(bills, checkable, hooks.isSelected, hooks.onChecked, this))
    , checkable_(checkable)
    , hooks_(std::move(hooks))
    , hints_(hints ? std::move(hints) : std::make_shared<ReimburseRowHints>())
{
    setObjectName(QStringLiteral("reimburseBillList"));
    // A box took the keyboard from a click only where it lay: the list takes
    // it itself in that case.
    setFocusPolicy(checkable_ ? Qt::TabFocus : Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Kept shown but outside the rows, so that its parts lay out and paint
    // as a shown row's do; the list never draws it in place.
    stamp_ = new ReimburseBillStamp(checkable_, this);
    setModel(model_);
    setItemDelegate(new ReimburseBillDelegate(this));
    connect(this, &PaintedListView::rowOpened, this, [this](int row) { open(row); });
}

ReimburseBillList::~ReimburseBillList() = default;

void ReimburseBillList::measure() const
{
    if (measured_)
        return;
    measured_ = true;
    stamp_->ensurePolished();
    QWidget *textPart = stamp_->textPart();
    QLabel *amount = stamp_->amountLabel();
    QLabel *back = stamp_->backLabel();
    textPart->ensurePolished();
    amount->ensurePolished();
    back->ensurePolished();
    // Measured as the parts' own hints are (a remark in another script may
    // take a taller fallback font), without laying a row out: a row is as
    // high as its highest part, and as wide at least as its parts side by
    // side with the layout's gaps.
    const QMargins margins = stamp_->layout()->contentsMargins();
    auto gap = [&](QSizePolicy::ControlType left) {
        const int spacing = static_cast<QBoxLayout *>(stamp_->layout())->spacing();
        return spacing >= 0
            ? spacing
            : stamp_->style()->combinedLayoutSpacing(left, QSizePolicy::Label, Qt::Horizontal, nullptr, stamp_);
    };
    const int textGap = gap(checkable_ ? QSizePolicy::CheckBox : QSizePolicy::Label);
    const int labelGap = gap(QSizePolicy::Label);
    measuredLook_ = look();
    if (hints_->look != measuredLook_) {
        *hints_ = ReimburseRowHints();
        hints_->look = measuredLook_;
    }
    ReimburseStampBox *box = stamp_->box();
    QLabel *line = checkable_ ? nullptr : static_cast<QLabel *>(textPart);
    ReimburseTextMeasure texts = checkable_
        ? ReimburseTextMeasure(
            hints_->text, box->font(), [box](const QString &text) { return box->hintFor(text); },
            [box](const QString &text) { return box->textWidthFor(text); }, 0)
        : ReimburseTextMeasure(
            hints_->text, line->font(), [line](const QString &text) { return labelHint(line, text); },
            [line](const QString &text) { return labelTextBounds(line, text).width(); }, line->minimumSize().width());
    const auto labelMeasure = [](ReimburseRowHints::Cell &part, QLabel *label) {
        return ReimburseTextMeasure(
            part, label->font(), [label](const QString &text) { return labelHint(label, text); },
            [label](const QString &text) { return labelTextBounds(label, text).width(); },
            label->minimumSize().width());
    };
    ReimburseTextMeasure amounts = labelMeasure(hints_->amount, amount);
    ReimburseTextMeasure backs = labelMeasure(hints_->back, back);
    // A row is as high as its highest part; no row needs shaping for that
    // beyond one text of each kind.
    tops_.clear();
    const size_t rows = size_t(count());
    tops_.reserve(rows + 1);
    std::vector<qreal> widthAbove(rows);
    const int sides = margins.left() + margins.right();
    int y = 0;
    for (size_t index = 0; index < rows; ++index) {
        const ReimburseBillRow &row = model_->rowAt(int(index));
        tops_.push_back(y);
        constexpr qreal unknown = std::numeric_limits<qreal>::infinity();
        const auto part = [](ReimburseTextMeasure &measure, const QString &text) {
            if (const std::optional<ReimburseTextMeasure::Reckoned> reckoned = measure.reckon(text))
                return *reckoned;
            return ReimburseTextMeasure::Reckoned {measure.exact(text).height(), unknown};
        };
        const ReimburseTextMeasure::Reckoned text = part(texts, row.text);
        const ReimburseTextMeasure::Reckoned money = part(amounts, row.amount);
        ReimburseTextMeasure::Reckoned paid {-1, 0};
        if (!row.back.isEmpty())
            paid = part(backs, row.back);
        y += margins.top() + margins.bottom() + std::max({text.height, money.height, paid.height});
        widthAbove[index] = sides + text.widthAbove + textGap + money.widthAbove
            + (row.back.isEmpty() ? 0 : labelGap + paid.widthAbove);
    }
    // The least width is the widest row's: rows are shaped widest reckoning
    // first until none left may be wider than the widest found.
    std::vector<int> order(rows);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return widthAbove[a] > widthAbove[b]; });
    minimumWidth_ = 0;
    for (const int index : order) {
        if (widthAbove[index] <= minimumWidth_)
            break;
        const ReimburseBillRow &row = model_->rowAt(index);
        const int least = sides + texts.exact(row.text).width() + textGap + amounts.exact(row.amount).width()
            + (row.back.isEmpty() ? 0 : labelGap + backs.exact(row.back).width());
        minimumWidth_ = std::max(minimumWidth_, least);
    }
    tops_.push_back(y);
    stamp_->setGeometry(0, -200, std::max(width(), 1), 100);
    stamp_->setVisible(true);
}

QString ReimburseBillList::look() const
{
    const QWidget *textPart = stamp_->textPart();
    return QStringLiteral("%1|%2|%3|%4|%5|%6")
        .arg(quintptr(stamp_->style()))
        .arg(checkable_ ? 1 : 0)
        .arg(devicePixelRatioF())
        .arg(textPart->font().key(), stamp_->amountLabel()->font().key(), stamp_->backLabel()->font().key());
}

void ReimburseBillList::remeasure()
{
    measured_ = false;
    relayoutRows();
}

int ReimburseBillList::rowOf(qint64 rid) const
{
    for (int row = 0; row < count(); ++row)
        if (ridAt(row) == rid)
            return row;
    return -1;
}

QStringList ReimburseBillList::textsAt(int row) const
{
    const ReimburseBillRow &shown = model_->rowAt(row);
    QStringList texts {shown.text, shown.amount};
    if (!shown.back.isEmpty())
        texts << shown.back;
    return texts;
}

int ReimburseBillList::rowHeight(int row) const
{
    measure();
    return tops_.at(size_t(row) + 1) - tops_.at(size_t(row));
}

int ReimburseBillList::rowsHeight(int width) const
{
    Q_UNUSED(width);
    measure();
    return tops_.back();
}

int ReimburseBillList::leastWidth() const
{
    measure();
    return minimumWidth_;
}

QRect ReimburseBillList::checkRect(int row) const
{
    if (!checkable_)
        return {};
    ReimburseBillStamp &stamp = dress(row, false, false, false);
    return stamp.box()->geometry().translated(rowRect(row).topLeft());
}

ReimburseBillStamp &ReimburseBillList::dress(int row, bool focused, bool hovered, bool pressed) const
{
    measure();
    const ReimburseBillRow &shown = model_->rowAt(row);
    const int height = rowHeight(row);
    if (stamp_->size() != QSize(width(), height))
        stamp_->resize(width(), height);
    if (ReimburseStampBox *box = stamp_->box())
        box->setLook(focused, hovered, pressed);
    stamp_->show(shown.text, shown.amount, shown.back, isChecked(row));
    return *stamp_;
}

void ReimburseBillList::paintRow(QPainter &painter, int row, const QRect &place) const
{
    const ReimburseBillStamp &stamp
        = dress(row, hasFocus() && row == currentRow(), row == hoverRow_, row == pressRow_ && row == hoverRow_);
    painter.save();
    painter.translate(place.topLeft());
    stamp.paintRow(painter);
    painter.restore();
}

QAccessible::Role ReimburseBillList::accessibleRowRole() const
{
    return checkable_ ? QAccessible::CheckBox : QAccessible::ListItem;
}

void ReimburseBillList::setCurrentRow(int row)
{
    PaintedListView::setCurrentRow(row);
}

void ReimburseBillList::toggle(int row)
{
    if (!checkable_ || row < 0 || row >= count())
        return;
    model_->setData(model_->index(row), isChecked(row) ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(this, changed);
        event.setChild(row);
        QAccessible::updateAccessibility(&event);
    }
}

void ReimburseBillList::open(int row)
{
    if (row >= 0 && row < count() && hooks_.onOpen)
        hooks_.onOpen(ridAt(row));
}

void ReimburseBillList::unarchive(int row)
{
    if (row >= 0 && row < count() && hooks_.onUnarchive)
        hooks_.onUnarchive(ridAt(row));
}

QSize ReimburseBillList::sizeHint() const
{
    measure();
    return QSize(minimumWidth_, tops_.back());
}

QSize ReimburseBillList::minimumSizeHint() const
{
    return sizeHint();
}

bool ReimburseBillList::hoverMoved(int row, const QPoint &point)
{
    // A box row shows the pointer over its box only.
    if (checkable_ && row >= 0 && !checkRect(row).contains(point))
        row = -1;
    if (row == hoverRow_)
        return false;
    const int was = std::exchange(hoverRow_, row);
    updateRow(was);
    return true;
}

void ReimburseBillList::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const int row = rowAt(at);
    if (row < 0) {
        event->ignore();
        return;
    }
    event->accept();
    // The row under the pointer is in view already: a click does not move
    // the page.
    const bool scrolls = hasAutoScroll();
    setAutoScroll(false);
    const auto restore = qScopeGuard([this, scrolls] { setAutoScroll(scrolls); });
    if (!checkable_) {
        // A plain row takes the keyboard wherever it is clicked.
        setCurrentRow(row);
        return;
    }
    // The box takes the keyboard where it lies, its tick where it is drawn.
    const QRect box = checkRect(row);
    if (!box.contains(at))
        return;
    setCurrentRow(row);
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton)
        return;
    if (stamp_->box()->hits(at - box.topLeft())) {
        pressRow_ = row;
        updateRow(row);
    }
}

void ReimburseBillList::mouseMoveEvent(QMouseEvent *event)
{
    // A held button neither drags a selection nor moves the current row.
    trackHover(event->position().toPoint());
    event->accept();
}

void ReimburseBillList::mouseReleaseEvent(QMouseEvent *event)
{
    const int pressed = std::exchange(pressRow_, -1);
    if (pressed < 0 || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    updateRow(pressed);
    const QPoint at = event->position().toPoint();
    if (rowAt(at) == pressed && stamp_->box() && checkRect(pressed).contains(at)
        && stamp_->box()->hits(at - checkRect(pressed).topLeft()))
        toggle(pressed);
}

void ReimburseBillList::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A second click ticks again, as on a box.
    mousePressEvent(event);
}

void ReimburseBillList::keyPressEvent(QKeyEvent *event)
{
    const int row = currentRow();
    switch (event->key()) {
    case Qt::Key_Space:
        if (checkable_ && row >= 0 && !event->isAutoRepeat()) {
            toggle(row);
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (row >= 0 && hooks_.onOpen) {
            open(row);
            return;
        }
        break;
    case Qt::Key_Delete:
        if (row >= 0 && hooks_.onUnarchive) {
            unarchive(row);
            return;
        }
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // The boxes stepped to their neighbours with the side arrows.
        if (checkable_) {
            focusNextPrevChild(event->key() == Qt::Key_Right);
            return;
        }
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
        PaintedListView::keyPressEvent(event);
        return;
    default:
        break;
    }
    event->ignore();
}

void ReimburseBillList::contextMenuEvent(QContextMenuEvent *event)
{
    const int row = event->reason() == QContextMenuEvent::Mouse ? rowAt(event->pos()) : currentRow();
    if (!hooks_.onUnarchive || row < 0)
        return;
    const qint64 rid = ridAt(row);
    QMenu menu(this);
    QAction *back = menu.addAction(translate(QStringLiteral("取消归档")));
    QPointer<ReimburseBillList> self(this);
    if (menu.exec(event->globalPos()) == back && self) {
        const int now = rowOf(rid);
        if (now >= 0)
            unarchive(now);
    }
}

void ReimburseBillList::focusInEvent(QFocusEvent *event)
{
    if (count() > 0) {
        if (event->reason() == Qt::TabFocusReason)
            setCurrentRow(0);
        else if (event->reason() == Qt::BacktabFocusReason)
            setCurrentRow(count() - 1);
        else if (currentRow() < 0 && event->reason() != Qt::MouseFocusReason)
            setCurrentRow(0);
    }
    PaintedListView::focusInEvent(event);
    updateRow(currentRow());
}

bool ReimburseBillList::focusNextPrevChild(bool next)
{
    if (hasFocus() && currentRow() >= 0) {
        const int row = currentRow() + (next ? 1 : -1);
        if (row >= 0 && row < count()) {
            setCurrentRow(row);
            return true;
        }
    }
    return PaintedListView::focusNextPrevChild(next);
}

bool ReimburseBillList::event(QEvent *event)
{
    // Shown, the parts have their final style: the rows are measured again
    // unless they were measured in it already; a new font or style changes
    // their heights and widths.
    if (changesRowMeasures(event) && (event->type() != QEvent::Show || !measured_ || look() != measuredLook_))
        remeasure();
    return PaintedListView::event(event);
}
