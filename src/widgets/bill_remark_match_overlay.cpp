/*
 * Builds the pop-up that offers earlier remarks and bill types for the typed text, on a card under
 * the remark field. The options come first: optionsFor() and anchorAt() fill parts of them, then
 * the constructor makes the rows and chips once and calls placeCard(), which measures them. The
 * overlay covers its parent, so presses outside the card reach it and are reported through
 * `onDismiss`. Choices also leave through callbacks, and the overlay does not close itself.
 */
#include "widgets/bill_remark_match_overlay.h"
#include "widgets/theme_follow.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/highlight_spans.h"
#include "common/translation_service.h"
#include "core/managers/bill_type_manager.h"
#include "widgets/bill_type_icon.h"
#include "widgets/box_shadow.h"
#include "widgets/divider_line.h"
#include "widgets/focus_ring.h"
#include "widgets/page_kit/painted_pane.h"
#include "widgets/plain_tap_box.h"
#include "widgets/search_highlight_text.h"
#include "widgets/see_through_scroll.h"
#include "widgets/wrap_layout.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kIconSide = 20;
constexpr int kCardRadius = 10;
// Used for the card's margins and again in placeCard() to find the width left for the rows; the
// two must agree.
constexpr int kCardPadding = 10;

QColor highlightRed()
{
    return AppTheme::googleRed();
}

// One choice of the pop-up: a history row (the remark over up to two lines)
// or a type chip (one line in a rounded capsule). Tab reaches it; Enter and
// Space choose it as a click does.
class SuggestionItem : public PlainTapBox
{
public:
    SuggestionItem(std::optional<BillTypeBean> type, QString text, QString typed, bool chip,
                   std::function<void()> onTap, QWidget *parent)
        : PlainTapBox(std::move(onTap), parent)
        , type_(std::move(type))
        , text_(std::move(text))
        , spans_(highlightSpans(text_, typed))
        , chip_(chip)
    {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        // Repaints the item as the pointer enters or leaves, which keeps the underMouse() fill up
        // to date.
        setAttribute(Qt::WA_Hover);
        // A chip may shrink but does not grow past its hint, while a row stretches to the list's
        // width.
        setSizePolicy(chip_ ? QSizePolicy::Maximum : QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    // A chip's text counts for at most 160: text 200 wide with an icon gives 160 + 26 + 20 = 206
    // by 30. A row's height depends on its width, so 240 stands in until it has one.
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(textFont());
        const int iconWidth = type_ ? kIconSide + 6 : 0;
        if (chip_)
            return {std::min(metrics.horizontalAdvance(text_), 160) + iconWidth + 20, 30};
        return {metrics.horizontalAdvance(text_) + iconWidth + 16, rowHeight(width() > 0 ? width() : 240)};
    }
    bool hasHeightForWidth() const override { return !chip_; }
    int heightForWidth(int width) const override { return chip_ ? 30 : rowHeight(width); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const double radius = chip_ ? box.height() / 2 : 6;
        QPainterPath outline;
        outline.addRoundedRect(box, radius, radius);
        if (chip_)
            painter.fillPath(outline, ZyContextExtensions::secondaryBackgroundColor(this));
        if (underMouse() || hasFocus())
            painter.fillPath(outline, ZyContextExtensions::color12(this));
        // The side insets, 10 for a chip and 8 for a row, are the 20 and 16 added in sizeHint()
        // and rowHeight(). Change them together, or the text is measured for one width and painted
        // in another.
        double left = chip_ ? 10 : 8;
        if (type_) {
            BillTypeIconOptions icon;
            icon.type = *type_;
            icon.size = kIconSide;
            icon.decoration = 0;
            const QRectF iconBox(left, (height() - kIconSide) / 2.0, kIconSide, kIconSide);
            BillTypeIcon::paintIcon(painter, iconBox, icon, this);
            left += kIconSide + 6;
        }
        const QFont font = textFont();
        const double textWidth = width() - left - (chip_ ? 10 : 8);
        // The height is measured with the same line limit as the paint call below, so the text can
        // be centred vertically.
        const double textHeight = SearchHighlightText::heightFor(text_, font, textWidth, chip_ ? 1 : 2);
        const QRectF textBox(left, (height() - textHeight) / 2.0, textWidth, textHeight);
        SearchHighlightText::paint(painter, textBox, text_, font, ZyContextExtensions::color87(this), spans_,
                                   highlightRed(), chip_ ? 1 : 2);
        if (hasFocus() && focusFromKeyboard_)
            FocusRing::paint(painter, outline, this);
    }

    void focusInEvent(QFocusEvent *event) override
    {
        // Remembered for the ring alone; the hover-like fill appears for focus of any origin.
        focusFromKeyboard_ = FocusRing::isKeyboardReason(event->reason());
        update();
    }
    void focusOutEvent(QFocusEvent *) override { update(); }

private:
    QFont textFont() const
    {
        QFont font = this->font();
        font.setPixelSize(14);
        return font;
    }
    // With an icon, a row 200 wide leaves 200 - 26 - 16 = 158 for text. Text 36 high gives 48;
    // text 18 high gives 30, raised to 32. The floor of 40 keeps the text width positive in a very
    // narrow list.
    int rowHeight(int width) const
    {
        const int iconWidth = type_ ? kIconSide + 6 : 0;
        const double text = SearchHighlightText::heightFor(text_, textFont(), std::max(40, width - iconWidth - 16), 2);
        return std::max(32, int(std::ceil(text)) + 12);
    }

    std::optional<BillTypeBean> type_;
    QString text_;
    // Must stay declared after `text_`: members are initialised in declaration order and these
    // spans are computed from it.
    QList<QPoint> spans_;
    bool chip_;
    bool focusFromKeyboard_ = false;
};

class ShadowOverlay : public QWidget
{
public:
    ShadowOverlay(QWidget *card, QWidget *parent)
        : QWidget(parent)
        , card_(card)
    {
        // Lets presses pass through to the overlay beneath, which decides whether they dismiss the
        // pop-up.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintSoftShadow(painter, QRectF(card_->geometry()), kCardRadius, ZyContextExtensions::color24(this),
                        QPointF(0, 2), 12);
    }

private:
    QWidget *card_;
};

} // namespace

// `anchor` and `historyMaxHeight` must be set in the options beforehand, because the card is
// placed before the constructor returns. Empty lists leave out their section.
BillRemarkMatchOverlay::BillRemarkMatchOverlay(BillRemarkMatchOptions options, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
{
    setObjectName(QStringLiteral("remarkMatchOverlay"));
    // The card: painted with its shadow by the overlay around it.
    card_ = PageKit::roundedPane(
        kCardRadius, [](const QWidget *pane) { return ZyContextExtensions::popupBackgroundColor(pane); }, this);
    card_->setObjectName(QStringLiteral("remarkMatchCard"));
    auto *shadow = new ShadowOverlay(card_, this);
    shadow->lower();
    auto *column = new QVBoxLayout(card_);
    column->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
    column->setSpacing(6);
    const QString typed = options_.text;
    if (!options_.history.isEmpty()) {
        auto *label = new QLabel(translate(QStringLiteral("历史备注")), card_);
        QFont font = label->font();
        font.setPixelSize(12);
        label->setFont(font);
        ThemeFollow::setColor(label, QPalette::WindowText, ZyContextExtensions::color54);
        column->addWidget(label);
        auto *scroll = new QScrollArea(card_);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *list = new QWidget(scroll);
        auto *rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        for (const RemarkHistoryEntry &entry : options_.history) {
            // An entry without a `tid` gets a row with no icon, and its text starts further left.
            std::optional<BillTypeBean> type;
            if (entry.tid)
                type = BillTypeManager::instance().typeOf(*entry.tid);
            // The entry is captured by value, so the row keeps its own copy. The callback is
            // looked up at the tap, and an unset one makes the tap do nothing.
            auto *row = new SuggestionItem(type, entry.remark, typed, false, [this, entry] {
                if (options_.onHistory)
                    options_.onHistory(entry);
            }, list);
            rows->addWidget(row);
            historyRows_.append(row);
        }
        setSeeThroughWidget(scroll, list);
        // placeCard() finds the scroll area by this name; renaming it in one place alone would
        // leave the list without its height.
        scroll->setObjectName(QStringLiteral("remarkHistoryList"));
        column->addWidget(scroll);
    }
    // The line separates two sections, so it is left out when either is missing.
    if (!options_.history.isEmpty() && !options_.types.isEmpty()) {
        column->addWidget(new DividerLine(Qt::Horizontal, card_));
    }
    if (!options_.types.isEmpty()) {
        auto *chips = new QWidget(card_);
        auto *wrap = new WrapLayout(chips, 6, 6);
        wrap->setContentsMargins(0, 0, 0, 0);
        for (const BillTypeBean &type : options_.types) {
            auto *chip = new SuggestionItem(type, type.name.value_or(QString()), typed, true, [this, type] {
                if (options_.onType)
                    options_.onType(type);
            }, chips);
            wrap->addWidget(chip);
            typeChips_.append(chip);
        }
        column->addWidget(chips);
    }
    if (parent) {
        setGeometry(parent->rect());
        // Watches the parent's resizes so the overlay can keep covering it; see eventFilter().
        parent->installEventFilter(this);
    }
    // Comes last because it measures the rows and chips added above.
    placeCard();
}

// Takes the room below the field less 20, held between 40 and 300. A window 800 high with the
// field ending at 300 and insets of 200 gives 280; without insets 480 is cut to 300. With hardly
// any room the list still gets 40.
int BillRemarkMatchOverlay::historyMaxHeight(int windowHeight, int fieldBottom, int bottomInsets)
{
    return std::clamp(windowHeight - fieldBottom - bottomInsets - 20, 40, 300);
}

// Fills in the text and the history alone; types, anchor and callbacks are left to the caller.
BillRemarkMatchOptions BillRemarkMatchOverlay::optionsFor(const QString &text)
{
    BillRemarkMatchOptions options;
    options.text = text;
    options.history = BillRemarkSuggestions::findHistory(text);
    return options;
}

void BillRemarkMatchOverlay::anchorAt(BillRemarkMatchOptions &options, const QWidget *field, const QWidget *over)
{
    // `over` must be an ancestor of `field` for mapTo(). The anchor is later used in the overlay's
    // own coordinates, so `over` should be the widget the overlay covers.
    const QRect box(field->mapTo(over, QPoint(0, 0)), field->size());
    options.anchor = box;
    // QRect::bottom() is top + height - 1, so 1 is added to get the real lower edge.
    options.historyMaxHeight = historyMaxHeight(over->height(), box.bottom() + 1, 0);
}

void BillRemarkMatchOverlay::placeCard()
{
    // The card is no wider than the field, except that a field narrower than `kMinSide` still gets
    // that much. The max also keeps the bounds of the clamp below in order.
    const int maxWidth = std::max(kMinSide, options_.anchor.width());
    const int contentWidth = card_->sizeHint().width();
    const int width = std::clamp(contentWidth, kMinSide, maxWidth);
    if (auto *scroll = card_->findChild<QScrollArea *>(QStringLiteral("remarkHistoryList"))) {
        // Rows wrap, so their heights are known only once the width is fixed. A card 300 wide
        // leaves 280; three rows of 32 make the list 96 high, and a longer list stops at the
        // maximum and scrolls.
        const int inner = width - 2 * kCardPadding;
        int listHeight = 0;
        for (QWidget *row : historyRows_)
            listHeight += row->heightForWidth(inner);
        scroll->setFixedHeight(std::min(listHeight, options_.historyMaxHeight));
    }
    // Makes the layout take in the new list height before it is asked for the card's total;
    // otherwise the card could be sized from old figures.
    card_->layout()->activate();
    const int height = std::max(kMinSide, card_->layout()->totalHeightForWidth(width));
    card_->setGeometry(options_.anchor.left(), options_.anchor.bottom() + 1 + kGap, width, height);
    update();
}

void BillRemarkMatchOverlay::mousePressEvent(QMouseEvent *event)
{
    // Accepted in both cases, so a press on the overlay does not carry on to the parent. One that
    // reaches here from inside the card dismisses nothing.
    event->accept();
    if (!card_->geometry().contains(event->position().toPoint()) && options_.onDismiss)
        options_.onDismiss();
}

void BillRemarkMatchOverlay::keyPressEvent(QKeyEvent *event)
{
    // Without an `onDismiss`, Escape is handled like any other key and goes to the base class.
    if (event->key() == Qt::Key_Escape && options_.onDismiss) {
        event->accept();
        options_.onDismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Only the overlay's own rectangle follows the parent; the card keeps the place computed from its
// anchor. The event is passed on to the base, so the parent still handles its resize.
bool BillRemarkMatchOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}
