#include "features/functions/invoice/widgets/invoice_card_list.h"

#include "features/functions/invoice/widgets/invoice_card.h"
#include "widgets/bill_photo_preview.h"
#include "widgets/focus_ring.h"
#include "widgets/image_loader.h"
#include "widgets/painted_list.h"
#include "widgets/zy_checkbox.h"

#include <QApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSet>

#include <algorithm>

namespace {

// What assistive tools see of an invoice row: a list item named as the row
// widget was (merchant and amount), its labels and date as its description,
// ticking and opening as its actions.
class InvoiceCardRowAccessible : public PaintedCheckRowAccessible<InvoiceCardList>
{
public:
    using PaintedCheckRowAccessible::PaintedCheckRowAccessible;

protected:
    QString description() const override
    {
        QStringList texts;
        for (const InvoiceTag &tag : list_->textsAt(row_).tags)
            texts << tag.text;
        texts << list_->textsAt(row_).date;
        return texts.join(QLatin1Char(' '));
    }
};

using InvoiceCardListAccessible = PaintedListAccessible<InvoiceCardList, InvoiceCardRowAccessible>;

QAccessibleInterface *invoiceCardListAccessibleFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("InvoiceCardList") && object && object->isWidgetType())
        return new InvoiceCardListAccessible(static_cast<InvoiceCardList *>(object));
    return nullptr;
}

// The height a one-line plain label takes with `text`, as its size hint
// works it out (a text in another script may take a taller fallback font).
int invoiceListLabelHeight(const QLabel *label, const QString &text)
{
    const int flags = int(label->alignment() & ~(Qt::AlignVCenter | Qt::AlignHCenter));
    const QRect bounds = label->fontMetrics().boundingRect(0, 0, 2000, 2000, flags, text);
    const QMargins margins = label->contentsMargins();
    return std::max(bounds.height() + 2 * label->margin() + margins.top() + margins.bottom(), label->minimumHeight());
}

} // namespace

InvoiceCardList::InvoiceCardList(QList<InvoiceBean> invoices, Hooks hooks, QWidget *parent)
    : QWidget(parent)
    , invoices_(std::move(invoices))
    , hooks_(std::move(hooks))
{
    installPaintedListAccessibleFactory<invoiceCardListAccessibleFactory>();
    setObjectName(QStringLiteral("invoiceCardList"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    InvoiceCardOptions options;
    options.showCheckbox = true;
    options.showMerchant = true;
    // Kept shown but outside the list, so that its parts lay out and paint
    // as a shown row's do; the list never draws it in place.
    stamp_ = new InvoiceCard(invoices_.value(0), options, this);
    stamp_->setObjectName(QStringLiteral("invoiceCardStamp"));
    stamp_->setFocusPolicy(Qt::NoFocus);
    if (BillPhotoPreview *preview = stamp_->preview())
        preview->setFocusPolicy(Qt::NoFocus);
    stamp_->setAttribute(Qt::WA_NoMousePropagation);
    stamp_->move(0, -20000);
    stamp_->setVisible(true);
    // A web picture of a row (a merchant's, an attachment) arrived.
    connect(&ImageLoader::instance(), &ImageLoader::imageReady, this, [this] { update(); });
}

InvoiceCardList::~InvoiceCardList() = default;

void InvoiceCardList::setInvoice(int row, InvoiceBean invoice)
{
    if (row < 0 || row >= count())
        return;
    invoices_[row] = std::move(invoice);
    const int height = topsWidth_ >= 0 ? tops_.back() : -1;
    if (row < int(shapes_.size()))
        shapes_[row].clear();
    if (row < int(texts_.size()))
        texts_[row].known = false;
    topsWidth_ = -1;
    minimumWidth_ = -1;
    if (height < 0 || topsFor(width()).back() != height)
        updateGeometry();
    update();
}

void InvoiceCardList::selectionChanged()
{
    update();
}

QString InvoiceCardList::accessibleNameAt(int row) const
{
    return textsAt(row).title + QLatin1Char(' ') + textsAt(row).amount;
}

const InvoiceCardList::RowTexts &InvoiceCardList::textsAt(int row) const
{
    // Worked out once per row: a list is measured at more than one width
    // and again once shown.
    texts_.resize(invoices_.size());
    RowTexts &texts = texts_[row];
    if (!texts.known) {
        const InvoiceBean &invoice = invoices_.at(row);
        texts.title = InvoiceCard::titleOf(invoice);
        texts.amount = InvoiceCard::amountTextOf(invoice);
        texts.date = InvoiceCard::dateTextOf(invoice);
        texts.tags = InvoiceCard::tagsOf(invoice);
        texts.files = int(invoice.fileUrls().size());
        texts.tagsReckoned = -1;
        texts.known = true;
    }
    return texts;
}

int InvoiceCardList::tagsWidthAt(int width) const
{
    // The row's width less its margins, the box and the picture with the
    // gaps after them.
    const QMargins margins = stamp_->layout()->contentsMargins();
    const int gap = stamp_->layout()->spacing();
    return width - margins.left() - margins.right() - stamp_->checkbox()->minimumWidth() - 36 - 2 * gap;
}

int InvoiceCardList::tagWidthOf(const InvoiceTag &tag) const
{
    const QString key = (tag.billTypeId ? u'i' : u'p') + tag.text;
    auto known = tagWidths_.constFind(key);
    if (known == tagWidths_.cend())
        known = tagWidths_.insert(key, stamp_->tagWidth(tag));
    return *known;
}

bool InvoiceCardList::isChecked(int row) const
{
    const InvoiceBean &invoice = invoices_.at(row);
    return invoice.invId && hooks_.isSelected && hooks_.isSelected(*invoice.invId);
}

const std::vector<int> &InvoiceCardList::topsFor(int width) const
{
    if (topsWidth_ == width)
        return tops_;
    tops_.clear();
    tops_.reserve(invoices_.size() + 1);
    int y = 0;
    for (int row = 0; row < count(); ++row) {
        tops_.push_back(y);
        y += rowHeight(row, width);
    }
    tops_.push_back(y);
    topsWidth_ = width;
    return tops_;
}

int InvoiceCardList::rowHeight(int row, int width) const
{
    if (shapesWidth_ != width) {
        shapeHeights_.clear();
        shapesWidth_ = width;
    }
    shapes_.resize(invoices_.size());
    QString &shape = shapes_[row];
    if (shape.isEmpty()) {
        // A row's height follows from its parts' heights, its labels' widths
        // and how many attachments it has; rows alike in those are measured
        // once through the hidden row.
        const RowTexts &texts = textsAt(row);
        const auto height = [this](QLabel *label, QChar kind, const QString &text) {
            // Texts the label's own font draws all of take one height; only
            // a text that needs a fallback font is measured by itself.
            const QFontMetrics metrics = label->fontMetrics();
            const bool ownFont = std::all_of(text.cbegin(), text.cend(), [&metrics](QChar c) {
                return !c.isSurrogate() && c != u'\n' && metrics.inFont(c);
            });
            const QString key = ownFont ? QString(kind) : kind + text;
            auto known = textHeights_.constFind(key);
            if (known == textHeights_.cend())
                known = textHeights_.insert(key, invoiceListLabelHeight(label, text));
            return *known;
        };
        stamp_->ensurePolished();
        shape = QString::number(height(stamp_->titleLabel(), u't', texts.title));
        shape += u'|' + QString::number(height(stamp_->amountLabel(), u'a', texts.amount));
        shape += u'|' + QString::number(height(stamp_->dateLabel(), u'd', texts.date));
        shape += u'|' + QString::number(texts.files);
    }
    // The labels wrap by their widths; labels that surely fit on one line
    // (their widths reckoned from their characters, with room to spare) need
    // no shaping to tell the row's height.
    QString key = shape;
    const RowTexts &texts = textsAt(row);
    if (texts.tagsReckoned < 0) {
        int reckoned = 4 * std::max(0, int(texts.tags.size()) - 1);
        for (const InvoiceTag &tag : texts.tags) {
            reckoned += 10 + (tag.billTypeId ? 19 : 0);
            for (QChar ch : tag.text) {
                auto advance = tagAdvances_.constFind(ch);
                if (advance == tagAdvances_.cend())
                    advance = tagAdvances_.insert(ch, QFontMetrics(stamp_->tagFont()).horizontalAdvance(ch));
                reckoned += *advance;
            }
        }
        texts_[row].tagsReckoned = reckoned;
    }
    if (texts.tagsReckoned * 21 / 20 + 16 <= tagsWidthAt(width)) {
        key += QStringLiteral("|one");
    } else {
        for (const InvoiceTag &tag : texts.tags)
            key += u'|' + QString::number(tagWidthOf(tag));
    }
    auto known = shapeHeights_.constFind(key);
    if (known == shapeHeights_.cend()) {
        dressParts(row);
        invalidateStamp();
        known = shapeHeights_.insert(key, stamp_->heightForWidth(width));
    }
    return *known;
}

QRect InvoiceCardList::rowRect(int row) const
{
    const std::vector<int> &tops = topsFor(width());
    return QRect(0, tops.at(row), width(), tops.at(row + 1) - tops.at(row));
}

int InvoiceCardList::rowAt(const QPoint &point) const
{
    const std::vector<int> &tops = topsFor(width());
    if (point.y() < 0 || point.y() >= tops.back() || point.x() < 0 || point.x() >= width())
        return -1;
    const auto after = std::upper_bound(tops.cbegin(), tops.cend() - 1, point.y());
    return int(after - tops.cbegin()) - 1;
}

QRect InvoiceCardList::checkRect(int row) const
{
    InvoiceCard &stamp = dress(row);
    return stamp.checkbox()->geometry().translated(0, rowRect(row).top());
}

void InvoiceCardList::dressParts(int row) const
{
    InvoiceCardOptions options;
    options.showCheckbox = true;
    options.showMerchant = true;
    options.isLast = row == count() - 1;
    options.selected = isChecked(row);
    auto *self = const_cast<InvoiceCardList *>(this);
    // What the row's parts do reaches the list, for the row shown.
    options.onTap = [self, row] { self->open(row); };
    options.onSelectChanged = [self, row](bool) { self->toggle(row); };
    stamp_->showInvoice(invoices_.at(row), options);
    // The keyboard stays with the list: its hidden row takes none.
    if (BillPhotoPreview *preview = stamp_->preview())
        preview->setFocusPolicy(Qt::NoFocus);
}

InvoiceCard &InvoiceCardList::dress(int row) const
{
    const QRect place = rowRect(row);
    dressParts(row);
    stamp_->setFocusLook(hasFocus() && row == current_ && !onThumbnails_);
    if (ZyCheckbox *box = stamp_->checkbox()) {
        if (row == hoverRow_ && hoverBox_) {
            QEnterEvent enter {QPointF(), QPointF(), QPointF()};
            QCoreApplication::sendEvent(box, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(box, &leave);
        }
    }
    if (stamp_->size() != place.size())
        stamp_->resize(place.size());
    invalidateStamp();
    stamp_->layout()->activate();
    return *stamp_;
}

void InvoiceCardList::invalidateStamp() const
{
    // A layout keeps what it worked out for a width until it is told that
    // its parts changed; the hidden row changes all of them between rows.
    for (QLayout *layout : stamp_->findChildren<QLayout *>())
        layout->invalidate();
    stamp_->layout()->invalidate();
}

void InvoiceCardList::setCurrentRow(int row, bool onThumbnails)
{
    if (row < 0 || row >= count())
        return;
    onThumbnails = onThumbnails && rowHasThumbnails(row);
    if (row == current_ && onThumbnails == onThumbnails_)
        return;
    const int was = current_;
    if (row != was)
        thumbnail_ = 0;
    current_ = row;
    onThumbnails_ = onThumbnails;
    updateRow(was);
    updateRow(row);
    announcePaintedRowFocus(this, current_);
}

void InvoiceCardList::toggle(int row)
{
    if (row < 0 || row >= count())
        return;
    const bool on = !isChecked(row);
    const InvoiceBean invoice = invoices_.at(row);
    if (hooks_.onChecked)
        hooks_.onChecked(invoice, on);
    updateRow(row);
    announcePaintedRowChecked(this, row);
}

void InvoiceCardList::open(int row)
{
    if (row >= 0 && row < count() && hooks_.onOpen) {
        const InvoiceBean invoice = invoices_.at(row);
        hooks_.onOpen(invoice);
    }
}

int InvoiceCardList::heightForWidth(int width) const
{
    return topsFor(width).back();
}

QSize InvoiceCardList::sizeHint() const
{
    const int least = minimumSizeHint().width();
    return QSize(least, heightForWidth(std::max(width(), least)));
}

QSize InvoiceCardList::minimumSizeHint() const
{
    if (minimumWidth_ < 0) {
        // A row is at least as wide as its widest amount, label, date or
        // thumbnail beside the box and picture: the rows with the widest of
        // each tell the list's least width.
        // Shaping every text is what measuring costs: each text's width is
        // first reckoned from its characters' advances, and only the texts
        // that may be the widest (kerning moves a text by a few points) are
        // measured.
        const QFontMetrics amountMetrics(stamp_->amountLabel()->font());
        const QFontMetrics dateMetrics(stamp_->dateLabel()->font());
        const QFontMetrics tagMetrics(stamp_->tagFont());
        struct Widest
        {
            const QFontMetrics *metrics;
            QHash<QChar, int> advances;
            std::vector<std::pair<int, int>> reckoned; // (reckoned width, row)
            int most = 0;
        };
        Widest amounts {&amountMetrics, {}, {}, 0}, dates {&dateMetrics, {}, {}, 0}, tags {&tagMetrics, {}, {}, 0};
        const auto reckon = [](Widest &widest, const QString &text, int row, int extra) {
            int width = extra;
            for (QChar c : text) {
                auto known = widest.advances.constFind(c);
                if (known == widest.advances.cend())
                    known = widest.advances.insert(c, widest.metrics->horizontalAdvance(c));
                width += *known;
            }
            widest.reckoned.emplace_back(width, row);
            widest.most = std::max(widest.most, width);
        };
        for (int row = 0; row < count(); ++row) {
            const RowTexts &texts = textsAt(row);
            reckon(amounts, texts.amount, row, 0);
            reckon(dates, texts.date, row, 0);
            for (const InvoiceTag &tag : texts.tags)
                reckon(tags, tag.text, row, tag.billTypeId ? 19 : 0);
        }
        QSet<int> candidates;
        for (const Widest *widest : {&amounts, &dates, &tags}) {
            for (const auto &[width, row] : widest->reckoned) {
                if (width >= widest->most - 24)
                    candidates.insert(row);
            }
        }
        int amountRow = 0, tagRow = 0, dateRow = 0;
        int amountWidth = -1, tagWidth = -1, dateWidth = -1;
        for (int row : std::as_const(candidates)) {
            const RowTexts &texts = textsAt(row);
            const int amount = amountMetrics.horizontalAdvance(texts.amount);
            if (amount > amountWidth)
                amountWidth = amount, amountRow = row;
            const int date = dateMetrics.horizontalAdvance(texts.date);
            if (date > dateWidth)
                dateWidth = date, dateRow = row;
            for (const InvoiceTag &tag : texts.tags) {
                const int width = tagWidthOf(tag);
                if (width > tagWidth)
                    tagWidth = width, tagRow = row;
            }
        }
        minimumWidth_ = 0;
        for (int row : {amountRow, tagRow, dateRow}) {
            if (row < count()) {
                dressParts(row);
                invalidateStamp();
                minimumWidth_ = std::max(minimumWidth_, stamp_->minimumSizeHint().width());
            }
        }
    }
    return QSize(minimumWidth_, heightForWidth(std::max(width(), minimumWidth_)));
}

void InvoiceCardList::paintEvent(QPaintEvent *event)
{
    if (invoices_.isEmpty())
        return;
    QPainter painter(this);
    // Rendering a widget into a painter replaces the painter's placement of
    // this list on its device: the rows are placed with it by hand.
    const QPoint placed = painter.deviceTransform().map(QPoint()) - painter.worldTransform().map(QPoint());
    const QRect shown = event->rect();
    const std::vector<int> &tops = topsFor(width());
    const int first = std::max(0, rowAt(QPoint(0, std::max(0, shown.top()))));
    for (int row = first; row < count() && tops.at(row) <= shown.bottom(); ++row) {
        InvoiceCard &stamp = dress(row);
        stamp.render(&painter, placed + QPoint(0, tops.at(row)), QRegion(), QWidget::DrawChildren);
        if (row == current_ && onThumbnails_ && hasFocus() && stamp.preview()) {
            // The thumbnails draw their ring only with the keyboard on them.
            BillPhotoPreview *preview = stamp.preview();
            QPainterPath ring;
            ring.addRoundedRect(preview->thumbnailRect(thumbnail_), 6, 6);
            painter.save();
            painter.translate(preview->mapTo(&stamp, QPoint(0, 0)) + QPoint(0, tops.at(row)));
            FocusRing::paint(painter, ring, preview);
            painter.restore();
        }
    }
}

QWidget *InvoiceCardList::partAt(int row, const QPoint &point, QPoint *local) const
{
    InvoiceCard &stamp = dress(row);
    const QPoint inRow = point - QPoint(0, rowRect(row).top());
    QWidget *part = stamp.childAt(inRow);
    if (!part)
        part = &stamp;
    *local = part->mapFrom(&stamp, inRow);
    return part;
}

void InvoiceCardList::forwardMouse(QMouseEvent *event, int row, QWidget *part, const QPoint &local)
{
    dress(row);
    QMouseEvent forwarded(event->type(), QPointF(local), event->scenePosition(), event->globalPosition(),
                          event->button(), event->buttons(), event->modifiers());
    QCoreApplication::sendEvent(part, &forwarded);
}

void InvoiceCardList::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const int row = rowAt(at);
    if (row < 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    QPoint local;
    QWidget *part = partAt(row, at, &local);
    // The keyboard goes where a click gave it: the thumbnails, else the row.
    BillPhotoPreview *preview = stamp_->preview();
    setCurrentRow(row, preview && (part == preview || preview->isAncestorOf(part)));
    pressRow_ = row;
    pressPart_ = part;
    forwardMouse(event, row, part, local);
    event->accept();
    updateRow(row);
}

void InvoiceCardList::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const int row = rowAt(at);
    bool onBox = false;
    QWidget *shaped = nullptr;
    if (row >= 0) {
        QPoint local;
        QWidget *part = partAt(row, at, &local);
        onBox = part == stamp_->checkbox();
        for (QWidget *up = part; up && up != stamp_; up = up->parentWidget()) {
            if (up->testAttribute(Qt::WA_SetCursor)) {
                shaped = up;
                break;
            }
        }
    }
    if (shaped)
        setCursor(shaped->cursor());
    else
        unsetCursor();
    setHovered(row, onBox);
    QWidget::mouseMoveEvent(event);
}

void InvoiceCardList::mouseReleaseEvent(QMouseEvent *event)
{
    const int row = pressRow_;
    QWidget *part = pressPart_;
    pressRow_ = -1;
    pressPart_ = nullptr;
    if (row < 0 || row >= count() || !part) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The part that took the press takes the release, as a row widget's
    // part would hold the pointer.
    InvoiceCard &stamp = dress(row);
    const QPoint inRow = event->position().toPoint() - QPoint(0, rowRect(row).top());
    const QPoint local = part->mapFrom(&stamp, inRow);
    forwardMouse(event, row, part, local);
    event->accept();
    updateRow(row);
}

void InvoiceCardList::leaveEvent(QEvent *event)
{
    setHovered(-1, false);
    QWidget::leaveEvent(event);
}

void InvoiceCardList::setHovered(int row, bool onBox)
{
    if (row == hoverRow_ && onBox == hoverBox_)
        return;
    const int was = hoverRow_;
    hoverRow_ = row;
    hoverBox_ = onBox;
    updateRow(was);
    updateRow(row);
}

void InvoiceCardList::keyPressEvent(QKeyEvent *event)
{
    const int row = current_;
    if (row < 0 || row >= count()) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (onThumbnails_) {
        BillPhotoPreview *preview = dress(row).preview();
        const int thumbnails = preview ? int(preview->photos().size()) : 0;
        switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
            if (thumbnails > 0) {
                thumbnail_ = std::clamp(thumbnail_ + (event->key() == Qt::Key_Left ? -1 : 1), 0, thumbnails - 1);
                updateRow(row);
            }
            event->accept();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            if (thumbnail_ < thumbnails) {
                // As a tap on the thumbnail: the viewer opens at it.
                const QPointF centre = preview->thumbnailRect(thumbnail_).center();
                QMouseEvent press(QEvent::MouseButtonPress, centre, preview->mapToGlobal(centre), Qt::LeftButton,
                                  Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(preview, &press);
                QMouseEvent release(QEvent::MouseButtonRelease, centre, preview->mapToGlobal(centre), Qt::LeftButton,
                                    Qt::NoButton, Qt::NoModifier);
                QCoreApplication::sendEvent(preview, &release);
            }
            event->accept();
            return;
        default:
            QWidget::keyPressEvent(event);
            return;
        }
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (hooks_.onOpen) {
            open(row);
            return;
        }
        break;
    case Qt::Key_Space:
        toggle(row);
        return;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void InvoiceCardList::focusInEvent(QFocusEvent *event)
{
    if (count() > 0) {
        if (event->reason() == Qt::TabFocusReason)
            setCurrentRow(0);
        else if (event->reason() == Qt::BacktabFocusReason)
            setCurrentRow(count() - 1, true);
        else if (current_ < 0 && event->reason() != Qt::MouseFocusReason)
            setCurrentRow(0);
        if (current_ >= 0) {
            updateRow(current_);
            if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
                ensureRowVisible(current_);
        }
    }
    announcePaintedRowFocus(this, current_);
    QWidget::focusInEvent(event);
}

void InvoiceCardList::focusOutEvent(QFocusEvent *event)
{
    updateRow(current_);
    QWidget::focusOutEvent(event);
}

bool InvoiceCardList::focusNextPrevChild(bool next)
{
    if (hasFocus() && current_ >= 0 && current_ < count()) {
        // The stops in order: each row, then its thumbnails when it has any.
        int row = current_;
        bool thumbnails = onThumbnails_;
        if (next) {
            if (!thumbnails && rowHasThumbnails(row))
                thumbnails = true;
            else
                ++row, thumbnails = false;
        } else if (thumbnails) {
            thumbnails = false;
        } else {
            --row;
            thumbnails = row >= 0 && rowHasThumbnails(row);
        }
        if (row >= 0 && row < count()) {
            setCurrentRow(row, thumbnails);
            ensureRowVisible(row);
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}

bool InvoiceCardList::rowHasThumbnails(int row) const
{
    return row >= 0 && row < count() && textsAt(row).files > 0;
}

bool InvoiceCardList::event(QEvent *event)
{
    if (changesPaintedRowMeasures(event))
        remeasure();
    return QWidget::event(event);
}

void InvoiceCardList::resizeEvent(QResizeEvent *event)
{
    update();
    QWidget::resizeEvent(event);
}

void InvoiceCardList::remeasure()
{
    shapes_.clear();
    shapeHeights_.clear();
    textHeights_.clear();
    // The labels keep the font they were made with: their widths stay.
    shapesWidth_ = -1;
    topsWidth_ = -1;
    minimumWidth_ = -1;
    updateGeometry();
    update();
}

void InvoiceCardList::updateRow(int row)
{
    if (row >= 0 && row < count())
        update(rowRect(row));
}

void InvoiceCardList::ensureRowVisible(int row)
{
    // As a scroll area shows a child the keyboard reached: with 50 points
    // above and below.
    scrollPaintedRowIntoView(this, rowRect(row), 50);
}
