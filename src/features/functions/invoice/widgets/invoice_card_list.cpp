#include "features/functions/invoice/widgets/invoice_card_list.h"

#include "features/functions/invoice/widgets/invoice_card.h"
#include "widgets/bill_photo_preview.h"
#include "widgets/focus_ring.h"
#include "widgets/image_loader.h"
#include "widgets/zy_checkbox.h"

#include <QApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSet>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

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

InvoiceCardModel::InvoiceCardModel(QList<InvoiceBean> invoices, std::function<bool(qint64 invId)> isSelected,
                                   QObject *parent)
    : QAbstractListModel(parent)
    , invoices_(std::move(invoices))
    , isSelected_(std::move(isSelected))
{
}

int InvoiceCardModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(invoices_.size());
}

QVariant InvoiceCardModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= invoices_.size())
        return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return textsAt(row).title + QLatin1Char(' ') + textsAt(row).amount;
    case Qt::AccessibleDescriptionRole: {
        QStringList texts;
        for (const InvoiceTag &tag : textsAt(row).tags)
            texts << tag.text;
        texts << textsAt(row).date;
        return texts.join(QLatin1Char(' '));
    }
    case Qt::CheckStateRole:
        if (!isSelected_)
            return {};
        return isChecked(row) ? Qt::Checked : Qt::Unchecked;
    default:
        return {};
    }
}

Qt::ItemFlags InvoiceCardModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return isSelected_ ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::ItemIsEnabled;
}

const InvoiceRowTexts &InvoiceCardModel::textsAt(int row) const
{
    texts_.resize(invoices_.size());
    InvoiceRowTexts &texts = texts_[row];
    if (!texts.known) {
        const InvoiceBean &invoice = invoices_.at(row);
        texts.title = InvoiceCard::titleOf(invoice);
        texts.amount = InvoiceCard::amountTextOf(invoice);
        texts.date = InvoiceCard::dateTextOf(invoice);
        texts.tags = InvoiceCard::tagsOf(invoice);
        texts.files = int(invoice.fileUrls().size());
        texts.known = true;
    }
    return texts;
}

bool InvoiceCardModel::isChecked(int row) const
{
    const InvoiceBean &invoice = invoices_.at(row);
    return invoice.invId && isSelected_ && isSelected_(*invoice.invId);
}

void InvoiceCardModel::setInvoice(int row, InvoiceBean invoice)
{
    if (row < 0 || row >= invoices_.size())
        return;
    invoices_[row] = std::move(invoice);
    if (row < int(texts_.size()))
        texts_[row].known = false;
    emit dataChanged(index(row), index(row));
}

bool InvoiceCardModel::showsSameRow(const InvoiceBean &a, const InvoiceBean &b)
{
    return a.invId == b.invId && a.billId == b.billId && a.rgId == b.rgId && a.merchantId == b.merchantId
        && a.taxNumber == b.taxNumber && a.number == b.number && a.amount == b.amount && a.currency == b.currency
        && a.invoiceTime == b.invoiceTime && a.status == b.status && a.del == b.del && a.files == b.files
        && a.createTime == b.createTime;
}

namespace {

// The rows of `longer` that are not in `shorter`, when `shorter` is
// `longer` with only those rows left out (by invoice, in order); none else.
std::optional<QList<int>> invoiceRowsLeftOut(const QList<InvoiceBean> &longer, const QList<InvoiceBean> &shorter)
{
    QList<int> out;
    int kept = 0;
    for (int row = 0; row < longer.size(); ++row) {
        if (kept < shorter.size() && longer.at(row).invId == shorter.at(kept).invId)
            ++kept;
        else
            out.append(row);
    }
    if (kept != shorter.size())
        return std::nullopt;
    return out;
}

} // namespace

void InvoiceCardModel::setInvoices(QList<InvoiceBean> invoices)
{
    if (invoices.size() <= invoices_.size()) {
        if (const std::optional<QList<int>> gone = invoiceRowsLeftOut(invoices_, invoices)) {
            // From the last, so that the rows before keep their places.
            for (auto row = gone->crbegin(); row != gone->crend(); ++row) {
                beginRemoveRows({}, *row, *row);
                invoices_.removeAt(*row);
                if (*row < int(texts_.size()))
                    texts_.erase(texts_.begin() + *row);
                endRemoveRows();
            }
        }
    } else if (const std::optional<QList<int>> come = invoiceRowsLeftOut(invoices, invoices_)) {
        // From the first: each goes where it stands in the new list.
        for (int row : *come) {
            beginInsertRows({}, row, row);
            invoices_.insert(row, invoices.at(row));
            if (row <= int(texts_.size()))
                texts_.insert(texts_.begin() + row, InvoiceRowTexts());
            endInsertRows();
        }
    }
    if (invoices_.size() != invoices.size()
        || !std::equal(invoices_.cbegin(), invoices_.cend(), invoices.cbegin(),
                       [](const InvoiceBean &a, const InvoiceBean &b) { return a.invId == b.invId; })) {
        beginResetModel();
        invoices_ = std::move(invoices);
        texts_.clear();
        endResetModel();
        return;
    }
    for (int row = 0; row < invoices.size(); ++row) {
        if (!showsSameRow(invoices_.at(row), invoices.at(row)))
            setInvoice(row, invoices.at(row));
    }
}

void InvoiceCardModel::checksChanged()
{
    if (!invoices_.isEmpty())
        emit dataChanged(index(0), index(int(invoices_.size()) - 1), {Qt::CheckStateRole});
}

InvoiceCardDelegate::InvoiceCardDelegate(InvoiceCardList *list, Look look)
    : QAbstractItemDelegate(list)
    , list_(list)
    , look_(look)
{
    InvoiceCardOptions options;
    options.showCheckbox = look_.checkbox;
    options.showMerchant = look_.merchant;
    // Kept shown but outside the list, so that its parts lay out and paint
    // as a shown row's do; the list never draws it in place.
    stamp_ = new InvoiceCard(InvoiceBean(), options, list);
    stamp_->setObjectName(QStringLiteral("invoiceCardStamp"));
    stamp_->setFocusPolicy(Qt::NoFocus);
    if (BillPhotoPreview *preview = stamp_->preview())
        preview->setFocusPolicy(Qt::NoFocus);
    stamp_->setAttribute(Qt::WA_NoMousePropagation);
    stamp_->move(0, -20000);
    stamp_->setVisible(true);
}

const InvoiceCardModel &InvoiceCardDelegate::model() const
{
    return list_->invoices();
}

int InvoiceCardDelegate::tagsWidthAt(int width) const
{
    // The row's width less its margins, the box and the picture with the
    // gaps after them.
    const QMargins margins = stamp_->layout()->contentsMargins();
    const int gap = stamp_->layout()->spacing();
    const int box = stamp_->checkbox() ? stamp_->checkbox()->minimumWidth() + gap : 0;
    return width - margins.left() - margins.right() - box - 36 - gap;
}

int InvoiceCardDelegate::tagWidthOf(const InvoiceTag &tag) const
{
    const QString key = (tag.billTypeId ? u'i' : u'p') + tag.text;
    auto known = tagWidths_.constFind(key);
    if (known == tagWidths_.cend())
        known = tagWidths_.insert(key, stamp_->tagWidth(tag));
    return *known;
}

std::optional<int> InvoiceCardDelegate::keptHeight(int width) const
{
    for (const Tops &kept : tops_) {
        if (kept.width == width)
            return kept.tops.back();
    }
    return std::nullopt;
}

const std::vector<int> &InvoiceCardDelegate::topsFor(int width) const
{
    // A layout asks at the least width and at the list's own, over and over
    // as labels around the list change, and the page's layouts around it
    // each at the least widths of their own and with and without the page's
    // scroll bar: the tops of several widths are kept.
    for (const Tops &kept : tops_) {
        if (kept.width == width)
            return kept.tops;
    }
    const int rows = model().rowCount();
    Tops &made = tops_[nextTops_];
    nextTops_ = (nextTops_ + 1) % int(tops_.size());
    made.width = width;
    made.tops.clear();
    made.tops.reserve(rows + 1);
    int y = 0;
    for (int row = 0; row < rows; ++row) {
        made.tops.push_back(y);
        y += rowHeight(row, width);
    }
    made.tops.push_back(y);
    return made.tops;
}

QSize InvoiceCardDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    // The rows take the list's width; their heights follow from it.
    const std::vector<int> &tops = topsFor(list_->width());
    const int row = index.row();
    if (row < 0 || row + 1 >= int(tops.size()))
        return {};
    return QSize(0, tops[row + 1] - tops[row]);
}

int InvoiceCardDelegate::measuredHeight(int row, int width) const
{
    dressParts(row);
    invalidateStamp();
    return stamp_->heightForWidth(width);
}

int InvoiceCardDelegate::tagLinesAt(const RowMeasure &measure, int width) const
{
    // As the labels' wrapping layout breaks them: each label as wide as its
    // text (no wider than the line), 4 points between labels.
    const int area = std::max(0, tagsWidthAt(width));
    int lines = 0;
    int used = 0;
    for (int tag : measure.tagWidths) {
        const int taken = std::min(tag, area);
        if (lines == 0 || used + 4 + taken > area) {
            ++lines;
            used = taken;
        } else {
            used += 4 + taken;
        }
    }
    return lines;
}

int InvoiceCardDelegate::rowHeight(int row, int width) const
{
    // Narrower than its widest row, the list squeezes the rows below what
    // their parts need, each in its own way: each row is measured by itself.
    // So are rows without the merchant's line, which share it with the
    // amount (such lists are short).
    if (measuresEachRow() || width < leastWidth())
        return measuredHeight(row, width);
    measures_.resize(model().rowCount());
    RowMeasure &measure = measures_[row];
    const InvoiceRowTexts &texts = model().textsAt(row);
    if (measure.shape < 0) {
        // A row's height follows from its texts' heights, how many lines
        // its labels take and how many attachments it has: rows alike in
        // those take one height at a width, measured once through the
        // hidden row.
        const auto height = [this](QLabel *label, QChar kind, const QString &text) {
            // Texts the label's own font draws all of take one height; only
            // a text that needs a fallback font is measured by itself.
            // Whether the font has a character is asked once per character
            // and label: asking the font each time costs a font lookup.
            QHash<QChar, bool> &glyphs = ownGlyphs_[kind];
            const QFontMetrics metrics = label->fontMetrics();
            const bool ownFont = std::all_of(text.cbegin(), text.cend(), [&metrics, &glyphs](QChar c) {
                if (c.isSurrogate() || c == u'\n')
                    return false;
                auto has = glyphs.constFind(c);
                if (has == glyphs.cend())
                    has = glyphs.insert(c, metrics.inFont(c));
                return *has;
            });
            const QString key = ownFont ? QString(kind) : kind + text;
            auto known = textHeights_.constFind(key);
            if (known == textHeights_.cend())
                known = textHeights_.insert(key, invoiceListLabelHeight(label, text));
            return *known;
        };
        stamp_->ensurePolished();
        const QString shape = QString::number(height(stamp_->titleLabel(), u't', texts.title)) + u'|'
            + QString::number(height(stamp_->amountLabel(), u'a', texts.amount)) + u'|'
            + QString::number(height(stamp_->dateLabel(), u'd', texts.date)) + u'|' + QString::number(texts.files);
        auto id = shapeIds_.constFind(shape);
        if (id == shapeIds_.cend())
            id = shapeIds_.insert(shape, int(shapeIds_.size()));
        measure.shape = *id;
        measure.tagWidths.clear();
        for (const InvoiceTag &tag : texts.tags)
            measure.tagWidths.push_back(tagWidthOf(tag));
    }
    // The heights at each width asked, kept: a layout asks at more than one.
    if (heightsWidth_ != width) {
        // A window dragged wider asks at every width on the way.
        if (heights_.size() >= 8 && !heights_.count(width))
            heights_.clear();
        heightsAt_ = &heights_[width];
        heightsWidth_ = width;
    }
    const quint64 key = (quint64(quint32(measure.shape)) << 32) | quint32(tagLinesAt(measure, width));
    auto known = heightsAt_->constFind(key);
    if (known == heightsAt_->cend())
        known = heightsAt_->insert(key, measuredHeight(row, width));
    return *known;
}

int InvoiceCardDelegate::leastWidth() const
{
    if (minimumWidth_ >= 0 && !changedRows_.isEmpty()) {
        // A changed row widens the list or leaves it; only one of the rows
        // that made the least width growing narrower needs all rows again.
        for (int row : std::as_const(changedRows_)) {
            if (row >= model().rowCount())
                continue;
            dressParts(row);
            invalidateStamp();
            const int width = stamp_->minimumSizeHint().width();
            const bool widest = std::find(widestRows_.cbegin(), widestRows_.cend(), row) != widestRows_.cend();
            if (widest && width < minimumWidth_) {
                minimumWidth_ = -1;
                break;
            }
            minimumWidth_ = std::max(minimumWidth_, width);
        }
        changedRows_.clear();
    }
    if (minimumWidth_ >= 0)
        return minimumWidth_;
    changedRows_.clear();
    if (measuresEachRow()) {
        minimumWidth_ = 0;
        for (int row = 0; row < model().rowCount(); ++row) {
            dressParts(row);
            invalidateStamp();
            minimumWidth_ = std::max(minimumWidth_, stamp_->minimumSizeHint().width());
        }
        return minimumWidth_;
    }
    // A row is at least as wide as its widest amount, label, date or
    // thumbnail beside the box and picture: the rows with the widest of each
    // tell the list's least width.
    // Shaping every text is what measuring costs: each text's width is first
    // reckoned from its characters' advances, and the texts are measured
    // widest reckoned first. Shaping moves a text from its reckoning by a few
    // points (kerning, a label's padding); once a few texts have shown by how
    // much at most, a text reckoned too narrow to pass the widest measured
    // even by that much is left unmeasured.
    struct Candidate
    {
        int reckoned;
        int row;
        const InvoiceTag *tag;
        const QString *text;
    };
    struct Widest
    {
        QFontMetrics metrics;
        QHash<QChar, int> advances;
        std::vector<Candidate> candidates;
    };
    Widest amounts {QFontMetrics(stamp_->amountLabel()->font()), {}, {}};
    Widest dates {QFontMetrics(stamp_->dateLabel()->font()), {}, {}};
    Widest tags {QFontMetrics(stamp_->tagFont()), {}, {}};
    const auto reckon = [](Widest &widest, const QString &text, int row, const InvoiceTag *tag, int extra) {
        int width = extra;
        for (QChar c : text) {
            auto known = widest.advances.constFind(c);
            if (known == widest.advances.cend())
                known = widest.advances.insert(c, widest.metrics.horizontalAdvance(c));
            width += *known;
        }
        widest.candidates.push_back({width, row, tag, &text});
    };
    const int rows = model().rowCount();
    for (int row = 0; row < rows; ++row) {
        const InvoiceRowTexts &texts = model().textsAt(row);
        reckon(amounts, texts.amount, row, nullptr, 0);
        reckon(dates, texts.date, row, nullptr, 0);
        for (const InvoiceTag &tag : texts.tags)
            reckon(tags, tag.text, row, &tag, tag.billTypeId ? 19 : 0);
    }
    const auto widestRow = [this](Widest &widest) {
        std::sort(widest.candidates.begin(), widest.candidates.end(),
                  [](const Candidate &a, const Candidate &b) { return a.reckoned > b.reckoned; });
        constexpr int kSampled = 8;
        int best = -1, bestRow = 0, measured = 0;
        int most = std::numeric_limits<int>::min();
        QSet<QString> seen;
        for (const Candidate &candidate : widest.candidates) {
            if (measured >= kSampled && candidate.reckoned + most <= best)
                break;
            const QString key
                = candidate.tag ? (candidate.tag->billTypeId ? u'i' : u'p') + *candidate.text : *candidate.text;
            if (seen.contains(key))
                continue;
            seen.insert(key);
            const int width
                = candidate.tag ? tagWidthOf(*candidate.tag) : widest.metrics.horizontalAdvance(*candidate.text);
            most = std::max(most, width - candidate.reckoned);
            ++measured;
            if (width > best)
                best = width, bestRow = candidate.row;
        }
        return bestRow;
    };
    minimumWidth_ = 0;
    widestRows_ = {widestRow(amounts), widestRow(tags), widestRow(dates)};
    for (int row : widestRows_) {
        if (row < rows) {
            dressParts(row);
            invalidateStamp();
            minimumWidth_ = std::max(minimumWidth_, stamp_->minimumSizeHint().width());
        }
    }
    return minimumWidth_;
}

InvoiceCardOptions InvoiceCardDelegate::optionsFor(int row) const
{
    InvoiceCardOptions options;
    options.showCheckbox = look_.checkbox;
    options.showMerchant = look_.merchant;
    options.isFirst = look_.roundedEnds && row == 0;
    options.isLast = row == model().rowCount() - 1;
    options.selected = model().isChecked(row);
    InvoiceCardList *list = list_;
    // What the row's parts do reaches the list, for the row shown.
    options.onTap = [list, row] { list->open(row); };
    options.onSelectChanged = [list, row](bool) { list->toggle(row); };
    return options;
}

void InvoiceCardDelegate::dressParts(int row) const
{
    stamp_->showInvoice(model().invoiceAt(row), optionsFor(row));
    // The keyboard stays with the list: its hidden row takes none.
    if (BillPhotoPreview *preview = stamp_->preview())
        preview->setFocusPolicy(Qt::NoFocus);
}

InvoiceCard &InvoiceCardDelegate::dress(int row) const
{
    const QRect place = list_->rowRect(row);
    dressParts(row);
    stamp_->setFocusLook(list_->hasFocus() && row == list_->currentRow() && !list_->isOnThumbnails());
    if (ZyCheckbox *box = stamp_->checkbox()) {
        if (row == list_->hoveredRow() && list_->isHoveringBox()) {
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

void InvoiceCardDelegate::invalidateStamp() const
{
    // A layout keeps what it worked out for a width until it is told that
    // its parts changed, and so does each part's place in its layout (its
    // heights by width); the hidden row changes all of them between rows.
    for (QWidget *part : stamp_->findChildren<QWidget *>())
        part->updateGeometry();
    for (QLayout *layout : stamp_->findChildren<QLayout *>())
        layout->invalidate();
    stamp_->layout()->invalidate();
}

void InvoiceCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int row = index.row();
    // Rendering a widget into a painter replaces the painter's placement of
    // the list on its device: the row is placed with it by hand.
    const QPoint placed = painter->deviceTransform().map(QPoint()) - painter->worldTransform().map(QPoint());
    InvoiceCard &stamp = dress(row);
    stamp.render(painter, placed + option.rect.topLeft(), QRegion(), QWidget::DrawChildren);
    if (row == list_->currentRow() && list_->isOnThumbnails() && list_->hasFocus() && stamp.preview()) {
        // The thumbnails draw their ring only with the keyboard on them.
        BillPhotoPreview *preview = stamp.preview();
        QPainterPath ring;
        ring.addRoundedRect(preview->thumbnailRect(list_->currentThumbnail()), 6, 6);
        painter->save();
        painter->translate(preview->mapTo(&stamp, QPoint(0, 0)) + option.rect.topLeft());
        FocusRing::paint(*painter, ring, preview);
        painter->restore();
    }
}

QWidget *InvoiceCardDelegate::partAt(int row, const QPoint &point, QPoint *local) const
{
    InvoiceCard &stamp = dress(row);
    const QPoint inRow = point - list_->rowRect(row).topLeft();
    QWidget *part = stamp.childAt(inRow);
    if (!part)
        part = &stamp;
    *local = part->mapFrom(&stamp, inRow);
    return part;
}

void InvoiceCardDelegate::forwardMouse(QMouseEvent *event, QWidget *part, const QPoint &local) const
{
    QMouseEvent forwarded(event->type(), QPointF(local), event->scenePosition(), event->globalPosition(),
                          event->button(), event->buttons(), event->modifiers());
    QCoreApplication::sendEvent(part, &forwarded);
}

void InvoiceCardDelegate::press(QMouseEvent *event, int row, QWidget *part, const QPoint &local)
{
    pressRow_ = row;
    pressPart_ = part;
    dress(row);
    forwardMouse(event, part, local);
}

bool InvoiceCardDelegate::release(QMouseEvent *event, const QPoint &point)
{
    const int row = std::exchange(pressRow_, -1);
    QWidget *part = std::exchange(pressPart_, nullptr);
    if (row < 0 || row >= model().rowCount() || !part)
        return false;
    InvoiceCard &stamp = dress(row);
    const QPoint local = part->mapFrom(&stamp, point - list_->rowRect(row).topLeft());
    forwardMouse(event, part, local);
    return true;
}

void InvoiceCardDelegate::forget(int row)
{
    if (row >= 0 && row < int(measures_.size()))
        measures_[row] = RowMeasure();
    forgetTops();
    // The least width follows the changed row when next asked.
    if (minimumWidth_ >= 0)
        changedRows_.insert(row);
}

void InvoiceCardDelegate::forgetTops()
{
    for (Tops &kept : tops_)
        kept.width = -1;
}

void InvoiceCardDelegate::forgetRows()
{
    measures_.clear();
    forgetTops();
    minimumWidth_ = -1;
    changedRows_.clear();
}

void InvoiceCardDelegate::forgetAll()
{
    measures_.clear();
    shapeIds_.clear();
    heights_.clear();
    heightsAt_ = nullptr;
    heightsWidth_ = -1;
    textHeights_.clear();
    ownGlyphs_.clear();
    // The labels keep the font they were made with: their widths stay.
    forgetTops();
    minimumWidth_ = -1;
}

InvoiceCardList::InvoiceCardList(QList<InvoiceBean> invoices, Hooks hooks, QWidget *parent,
                                 InvoiceCardDelegate::Look look)
    : PaintedListView(parent)
    , hooks_(std::move(hooks))
    , model_(new InvoiceCardModel(std::move(invoices), look.checkbox ? hooks_.isSelected : nullptr, this))
    , delegate_(new InvoiceCardDelegate(this, look))
    , look_(look)
{
    setObjectName(QStringLiteral("invoiceCardList"));
    // A row that grew or shrank lays the rows out again itself (setInvoice()).
    setChangesKeepRowHeights(true);
    setItemDelegate(delegate_);
    setModel(model_);
    connect(this, &PaintedListView::rowOpened, this, [this](int row) {
        if (hooks_.onOpen)
            open(row);
    });
    // A web picture of a row (a merchant's, an attachment) arrived.
    connect(&ImageLoader::instance(), &ImageLoader::imageReady, viewport(), [this] { viewport()->update(); });
}

InvoiceCardList::~InvoiceCardList() = default;

void InvoiceCardList::setInvoice(int row, InvoiceBean invoice)
{
    if (row < 0 || row >= count())
        return;
    const int height = rowsHeight(width());
    delegate_->forget(row);
    model_->setInvoice(row, std::move(invoice));
    // Only a row that grew or shrank moves the rows after it.
    if (rowsHeight(width()) != height)
        relayoutRows();
}

void InvoiceCardList::setInvoices(QList<InvoiceBean> invoices)
{
    const bool sameRows = invoices.size() == count()
        && std::equal(invoices.cbegin(), invoices.cend(), model_->invoices().cbegin(),
                      [](const InvoiceBean &a, const InvoiceBean &b) { return a.invId == b.invId; });
    if (sameRows) {
        for (int row = 0; row < invoices.size(); ++row) {
            if (!InvoiceCardModel::showsSameRow(invoices.at(row), invoiceAt(row)))
                setInvoice(row, invoices.at(row));
        }
        return;
    }
    delegate_->forgetRows();
    model_->setInvoices(std::move(invoices));
    delegate_->forgetRows();
    // The rows after a new or gone one move, and the last row's look may
    // have passed to another.
    relayoutRows();
}

void InvoiceCardList::checksChanged()
{
    model_->checksChanged();
}

QString InvoiceCardList::accessibleNameAt(int row) const
{
    return textsAt(row).title + QLatin1Char(' ') + textsAt(row).amount;
}

QRect InvoiceCardList::checkRect(int row) const
{
    InvoiceCard &stamp = delegate_->dress(row);
    if (!stamp.checkbox())
        return {};
    return stamp.checkbox()->geometry().translated(rowRect(row).topLeft());
}

bool InvoiceCardList::answersRoughly() const
{
    // Until the list shows, its rows' parts may not have their final style
    // and every measure is forgotten when it shows (event()): a page's
    // layouts asking before then get a rough answer rather than a pass over
    // every row. Lists without the merchant's line are short and may size a
    // dialog as it opens: they answer exactly.
    return !isVisible() && look_.merchant;
}

int InvoiceCardList::rowsHeight(int width) const
{
    if (answersRoughly())
        return delegate_->keptHeight(width).value_or(count() * kRoughRowHeight);
    return delegate_->topsFor(width).back();
}

int InvoiceCardList::leastWidth() const
{
    if (count() == 0 || answersRoughly())
        return 0;
    return delegate_->leastWidth();
}

void InvoiceCardList::setCurrentRow(int row, bool onThumbnails)
{
    if (row < 0 || row >= count())
        return;
    onThumbnails = onThumbnails && rowHasThumbnails(row);
    PaintedListView::setCurrentRow(row);
    if (onThumbnails != onThumbnails_) {
        onThumbnails_ = onThumbnails;
        updateRow(row);
    }
}

void InvoiceCardList::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // A new row starts on the row itself, at its first thumbnail.
    onThumbnails_ = false;
    thumbnail_ = 0;
    PaintedListView::currentChanged(current, previous);
}

void InvoiceCardList::toggle(int row)
{
    if (row < 0 || row >= count())
        return;
    const bool on = !isChecked(row);
    const InvoiceBean invoice = invoiceAt(row);
    if (hooks_.onChecked)
        hooks_.onChecked(invoice, on);
    // The hook may have rebuilt what shows the selection: the row reads its
    // tick again.
    const QModelIndex index = model_->index(row);
    emit model_->dataChanged(index, index, {Qt::CheckStateRole});
}

void InvoiceCardList::open(int row)
{
    if (row >= 0 && row < count() && hooks_.onOpen) {
        const InvoiceBean invoice = invoiceAt(row);
        hooks_.onOpen(invoice);
    }
}

bool InvoiceCardList::hoverMoved(int row, const QPoint &point)
{
    bool onBox = false;
    QWidget *shaped = nullptr;
    if (row >= 0) {
        QPoint local;
        QWidget *part = delegate_->partAt(row, point, &local);
        onBox = part == delegate_->stamp().checkbox();
        for (QWidget *up = part; up && up != &delegate_->stamp(); up = up->parentWidget()) {
            if (up->testAttribute(Qt::WA_SetCursor)) {
                shaped = up;
                break;
            }
        }
    }
    if (shaped)
        viewport()->setCursor(shaped->cursor());
    else
        viewport()->unsetCursor();
    return std::exchange(hoverBox_, onBox) != onBox;
}

void InvoiceCardList::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const int row = rowAt(at);
    if (row < 0 || event->button() != Qt::LeftButton) {
        PaintedListView::mousePressEvent(event);
        return;
    }
    QPoint local;
    QWidget *part = delegate_->partAt(row, at, &local);
    // The keyboard goes where a click gave it: the thumbnails, else the row.
    BillPhotoPreview *preview = delegate_->stamp().preview();
    PaintedListView::mousePressEvent(event);
    setCurrentRow(row, preview && (part == preview || preview->isAncestorOf(part)));
    delegate_->press(event, row, part, local);
    event->accept();
    updateRow(row);
}

void InvoiceCardList::mouseReleaseEvent(QMouseEvent *event)
{
    const int row = currentRow();
    if (!delegate_->release(event, event->position().toPoint())) {
        PaintedListView::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    updateRow(row);
}

void InvoiceCardList::keyPressEvent(QKeyEvent *event)
{
    const int row = currentRow();
    if (row < 0 || row >= count()) {
        PaintedListView::keyPressEvent(event);
        return;
    }
    if (onThumbnails_) {
        BillPhotoPreview *preview = delegate_->dress(row).preview();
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
            break;
        }
    }
    switch (event->key()) {
    case Qt::Key_Space:
        // Without a box to tick, Space opens the row as a tap does.
        if (model_->flags(model_->index(row)) & Qt::ItemIsUserCheckable)
            toggle(row);
        else
            open(row);
        event->accept();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Left and Right belong to a row's thumbnails; the rows move on Up
        // and Down.
        event->ignore();
        return;
    default:
        break;
    }
    PaintedListView::keyPressEvent(event);
}

void InvoiceCardList::focusInEvent(QFocusEvent *event)
{
    if (count() > 0) {
        if (event->reason() == Qt::TabFocusReason)
            setCurrentRow(0);
        else if (event->reason() == Qt::BacktabFocusReason)
            setCurrentRow(count() - 1, true);
        else if (currentRow() < 0 && event->reason() != Qt::MouseFocusReason)
            setCurrentRow(0);
        if (currentRow() >= 0 && (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason))
            scrollTo(model_->index(currentRow()));
    }
    PaintedListView::focusInEvent(event);
    updateRow(currentRow());
}

void InvoiceCardList::focusOutEvent(QFocusEvent *event)
{
    PaintedListView::focusOutEvent(event);
    updateRow(currentRow());
}

bool InvoiceCardList::focusNextPrevChild(bool next)
{
    const int current = currentRow();
    if (hasFocus() && current >= 0 && current < count()) {
        // The stops in order: each row, then its thumbnails when it has any.
        int row = current;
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
            scrollTo(model_->index(row));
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
    if (changesRowMeasures(event)) {
        delegate_->forgetAll();
        relayoutRows();
    }
    return PaintedListView::event(event);
}
