/*
 * Draws loans as cards and supplies the form rows, choosers and save steps that loan pages use
 * around them. A card takes its figures from loan statistics, either read by itself or handed in,
 * and one settled test picks its amount, description and stamp together. When the figures change,
 * the card throws its children and layout away and builds them anew. The choosers go through
 * services installed elsewhere and give nothing when none is installed. In a save, `uploadPhotos`
 * sends the pictures first and `settleSave` closes the attempt, with `failureText` turning
 * exceptions into text to show.
 */
#include "features/functions/loan/loan_card.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/theme_follow.h"

#include "app/app_navigator.h"
#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/beans/cash_dates.h"
#include "core/db/beans/side_ledger_computations.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/common_group_manager.h"
#include "features/functions/loan/loan_figures.h"
#include "widgets/asset_picture.h"
#include "widgets/bill_form/bill_template_mixin.h"
#include "widgets/cash_icon.h"
#include "widgets/color_palette.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/form_rows.h"
#include "widgets/my_list_tile.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/zy_image.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace LoanParts {

CommonGroupBean contactOf(const LoanBean &loan)
{
    // A loan whose contact id finds no group still gets a bean, so callers can draw a name and
    // avatar without testing for a missing contact.
    if (const std::optional<CommonGroupBean> group = CommonGroupManager::instance().groupOf(Loans::cmgid(loan)))
        return *group;
    return Loans::loanDef();
}

QWidget *avatar(const CommonGroupBean &contact, int size)
{
    ZyImageOptions options;
    options.image = contact.icon;
    options.width = size;
    options.height = size;
    options.text = contact.name;
    // The colour follows from the contact's id, so a contact keeps its colour between views.
    // Contacts without an id share that of id 0.
    options.textBackgroundColor = ColorPalette::staticColorWithId(contact.cmgid.value_or(0));
    auto *image = new ZyImage(options);
    image->setFixedSize(size, size);
    return image;
}

QWidget *formRow(const QString &name, const QString &title, bool required, QWidget *value,
                 std::function<void()> onTap)
{
    // Stays null for an optional field, in which case the tile gets just the plain title.
    QLabel *heading = nullptr;
    if (required) {
        // The heading is rich text, so the title is escaped first; otherwise a "<" or "&" in it
        // would be read as markup instead of shown.
        heading = new QLabel(title.toHtmlEscaped() + QStringLiteral("<span style=\"color:#F44336\"> * </span>"));
        heading->setTextFormat(Qt::RichText);
        QFont font = heading->font();
        font.setPixelSize(15);
        heading->setFont(font);
    }
    MyListTile *tile = FormRows::row(
        {.title = title, .trailing = value, .onTap = std::move(onTap), .name = name, .titleWidget = heading});
    // The plain title is what gets read out, without the star or its markup.
    tile->setAccessibleName(title);
    return tile;
}

QCoro::Task<std::optional<QVariant>> open(QWidget *context,
                                          std::function<QWidget *(int level, bool isDialog, std::function<void()> close)>
                                              build)
{
    ResponsivePushOptions<QVariant> options;
    options.fallback = [context, build]() -> QCoro::Task<std::optional<QVariant>> {
        // The dialog opens over the app's global navigator when there is one, and over `context`
        // otherwise. `context` is held as a plain pointer, so it must stay alive until then.
        QWidget *over = AppNavigator::global() ? AppNavigator::global() : context;
        ZyDialogOptions dialog;
        dialog.showHeader = false;
        dialog.constraintsType = ZyDialogConstraintsType::fixed400x70;
        // As a dialog the page is built at level 0 with an empty `close`, so a page given to
        // `open` must not call `close` without testing it.
        co_return co_await showZyDialog(over, build(0, true, {}), dialog);
    };
    co_return co_await ResponsiveLayoutPush::pushOrShow<QVariant>(context, build, options);
}

QWidget *cashValue(const CashBean &cash, const QWidget *)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // The leading stretch takes the spare width and pushes icon and name to the right end of the
    // row.
    row->addStretch(1);
    CashIconOptions icon;
    icon.cash = cash;
    icon.size = 16;
    auto *iconView = new CashIcon(icon);
    iconView->setFixedSize(16, 16);
    row->addWidget(iconView);
    const QString name = CashDates::nameDesc(cash);
    row->addWidget(PageKit::text(name.isEmpty() ? translate(QStringLiteral("无账户")) : name,
                                 PageKit::TextLook {.size = 15,
                                                    .color = ZyContextExtensions::color87,
                                                    .alignment = Qt::AlignRight | Qt::AlignVCenter}));
    return box;
}

bool showsTime()
{
    // Read from the profile at each call, so a changed setting counts from the next date chosen.
    return DataCenter::instance().profile().get().bill_setting.billTime;
}

QCoro::Task<std::optional<qint64>> chooseBook(QWidget *context, std::optional<qint64> current)
{
    const auto &choose = BillFormServices::instance().chooseBook;
    // With no chooser installed the result is the same as a dismissed one, so callers need a
    // single test for both.
    if (!choose)
        co_return std::nullopt;
    std::optional<BillBookBean> marked;
    if (current)
        marked = BookManager::instance().bookOf(*current);
    const std::optional<BillBookBean> chosen = co_await choose(context, ChooseType::local, marked);
    // The result is also empty when the chosen book carries no id, which the caller cannot tell
    // from a dismissal.
    co_return chosen ? chosen->bid : std::nullopt;
}

QCoro::Task<std::optional<QDateTime>> chooseDate(QWidget *context, std::optional<QDateTime> date)
{
    const auto &choose = BillFormServices::instance().chooseDate;
    if (!choose)
        co_return std::nullopt;
    co_return co_await choose(context, date, showsTime());
}

QCoro::Task<std::optional<CashBean>> chooseCash(QWidget *context, bool mustChoose, qint64 bid)
{
    const auto &choose = BillFormServices::instance().chooseCash;
    if (!choose)
        co_return std::nullopt;
    CashChooseSheet::Inputs inputs;
    inputs.mustChoose = mustChoose;
    // The book id goes along as an input of the sheet; the account comes back as a whole bean, not
    // as an id.
    inputs.bid = bid;
    co_return co_await choose(context, inputs);
}

QCoro::Task<bool> uploadPhotos(BillImageMixin &images, std::optional<QString> &photos, QStringList current,
                               std::optional<QStringList> start, std::optional<qint64> bid)
{
    // Pictures new to this edit are noted before the upload starts. With `start` holding a and
    // `current` holding a and b, just b is noted; without a `start`, all of `current` counts as
    // new.
    for (const QString &photo : std::as_const(current)) {
        if (!start || !start->contains(photo))
            images.notePickedFile(photo);
    }
    std::optional<QString> failure;
    try {
        // `photos` is assigned once the upload has finished, so after an exception it keeps its
        // earlier value. It is a reference used after the suspension, so like `images` it must
        // outlive the task.
        photos = co_await images.uploadImages(current, start, bid);
    } catch (const std::exception &error) {
        failure = failureText(error, QStringLiteral("loan photos"));
    }
    if (failure)
        showToast(*failure);
    co_return !failure;
}

QString failureText(const std::exception &error, const QString &where)
{
    // Logging comes before the type is looked at, so both kinds of error reach the log, even
    // though an unknown one shows just the general text.
    logError(where, error);
    if (const auto *known = dynamic_cast<const AppException *>(&error))
        return translate(known->message());
    return translate(QStringLiteral("操作失败"));
}

bool settleSave(bool &saving, const std::optional<QString> &failure, BillImageMixin &images)
{
    // The busy mark is cleared on both outcomes, before anything else; left set after a failure,
    // it would keep the page marked as saving.
    saving = false;
    if (failure) {
        showToast(*failure);
        return false;
    }
    // Reached only after a successful save. After a failure the pictures are not marked as saved,
    // since no record refers to them yet.
    images.onRecordSaved();
    return true;
}

} // namespace LoanParts

LoanRowSlot::LoanRowSlot(std::function<QWidget *()> build, QWidget *parent)
    : QWidget(parent)
    , build_(std::move(build))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The first row is built here, so `row()` is set once the constructor ends. The layout has to
    // exist before this call, because `refresh` adds the row to it.
    refresh();
}

void LoanRowSlot::refresh()
{
    // Focus is read before the old row is hidden, since hiding a focused widget moves the focus
    // away. Focus on a child of the row counts as focus on the row.
    QWidget *focused = QApplication::focusWidget();
    const bool hadFocus = row_ && focused && (focused == row_ || row_->isAncestorOf(focused));
    // The new row takes the old one's place in the Tab chain.
    QWidget *before = row_ ? row_->previousInFocusChain() : nullptr;
    if (row_) {
        row_->hide();
        // Deleted later rather than at once, because `refresh` may be called from a handler of
        // this very row. Until then it is hidden and takes no room in the layout.
        row_->deleteLater();
    }
    // `build_` must give a widget: the result is added and shown without a null test.
    row_ = build_();
    layout()->addWidget(row_);
    // Now rather than on the next pass of the event loop: the keyboard
    // reaches it at once.
    row_->show();
    // Focus given to the slot passes on to the row. The proxy has to be set again after each
    // rebuild, as the old one pointed to the row being deleted.
    setFocusProxy(row_);
    if (before && before != row_)
        QWidget::setTabOrder(before, row_);
    if (hadFocus)
        row_->setFocus(Qt::OtherFocusReason);
}

StruckAmountLabel::StruckAmountLabel(QString text, QFont font, ThemeColor color, QWidget *parent)
    : QWidget(parent)
    , text_(std::move(text))
    , color_(std::move(color))
{
    setFont(font);
    // The amount is painted by hand, so there is no label text for a screen reader to find; the
    // accessible name supplies it.
    setAccessibleName(text_);
}

QSize StruckAmountLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Two pixels wider than the text, which leaves a one pixel margin on the left of the box drawn
    // in `paintEvent`. A text 50 wide asks for 52, and its box then starts at 1.
    return QSize(metrics.horizontalAdvance(text_) + 2, metrics.height());
}

void StruckAmountLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font());
    const QColor color = color_.at(this);
    painter.setPen(color);
    const QFontMetrics metrics(font());
    const int textWidth = metrics.horizontalAdvance(text_);
    // The box is as wide as the text plus one and sits at the right edge, so in a wider widget the
    // lines cross the amount alone. In a width of 100, a text 50 wide gets a box starting at 49.
    const QRect box(width() - textWidth - 1, 0, textWidth + 1, height());
    painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, text_);
    // The two lines stand three pixels apart around the middle: at a height of 20 they lie at 8.5
    // and 11.5.
    const double middle = height() / 2.0;
    painter.setPen(QPen(color, 1));
    painter.drawLine(QPointF(box.left(), middle - 1.5), QPointF(box.right(), middle - 1.5));
    painter.drawLine(QPointF(box.left(), middle + 1.5), QPointF(box.right(), middle + 1.5));
}

LoanCard::LoanCard(LoanBean loan, std::function<void()> onTap, QWidget *parent)
    : LoanCard(loan, CashManager::instance().queryLoanStatistics(loan), std::move(onTap), parent)
{
}

LoanCard::LoanCard(LoanBean loan, LoanStatistics statistics, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent)
    , loan_(std::move(loan))
    , statistics_(std::move(statistics))
    , onTap_(std::move(onTap))
{
    // The name carries the loan's id so that a card can be found by it; loans without an id share
    // the name ending in 0.
    setObjectName(QStringLiteral("LoanCard_%1").arg(loan_.lid.value_or(0)));
    // Without a tap handler the card stays out of the Tab chain and keeps the normal cursor, and
    // its mouse and key handlers pass events on.
    if (onTap_) {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }
    build();
}

bool LoanCard::sameFigures(const LoanStatistics &a, const LoanStatistics &b)
{
    // These four values decide whether a card is laid out again, compared exactly. A further
    // figure shown on the card has to be added here, or its change would not appear.
    return a.total == b.total && a.paid == b.paid && a.interest == b.interest && a.currency == b.currency;
}

void LoanCard::setStatistics(const LoanStatistics &statistics)
{
    if (sameFigures(statistics_, statistics))
        return;
    statistics_ = statistics;
    // The children are deleted at once, so this must not be called from a handler of one of them.
    // `findChildren` gives a separate list, which makes deleting inside the loop possible.
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        delete child;
    // A widget takes no second layout while it has one, so the old one must go before `build`
    // creates its own. The nested lines are its children and go with it.
    delete layout();
    build();
    // At once rather than on the next pass of the event loop.
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        child->show();
    // The stamp is painted by the card itself, not by a child, so a loan that changes between open
    // and settled needs a repaint as well.
    update();
}

void LoanCard::build()
{
    const CommonGroupBean contact = LoanParts::contactOf(loan_);
    const ThemeColor strong = ZyContextExtensions::color87;
    const ThemeColor secondary = ZyContextExtensions::color54;

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(15, 12, 15, 12);
    row->setSpacing(8);
    row->addWidget(LoanParts::avatar(contact, 40), 0, Qt::AlignVCenter);
    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    auto *first = new QHBoxLayout;
    first->setSpacing(8);
    QLabel *name = PageKit::text(
        contact.name,
        PageKit::TextLook {
            .size = 15, .weight = QFont::Medium, .color = strong, .name = QStringLiteral("LoanCardName")});
    name->setFixedHeight(28);
    first->addWidget(name, 1);
    // Both branches give the amount the same object name, so it can be looked up without knowing
    // whether the loan is settled. The widget type differs, though: a `StruckAmountLabel` here, a
    // `QLabel` in the other.
    if (isSettled()) {
        QFont font = AppTheme::instance().numberStyle();
        font.setPixelSize(16);
        font.setWeight(QFont::DemiBold);
        auto *amount = new StruckAmountLabel(amountText(), font, secondary);
        ThemeFollow::useNumberFont(amount);
        amount->setObjectName(QStringLiteral("LoanCardAmount"));
        first->addWidget(amount);
    } else {
        QLabel *amount = PageKit::text(
            amountText(),
            PageKit::TextLook {.size = 16, .weight = QFont::DemiBold, .color = strong, .numberFont = true});
        amount->setObjectName(QStringLiteral("LoanCardAmount"));
        first->addWidget(amount);
    }
    column->addLayout(first);
    auto *second = new QHBoxLayout;
    second->setSpacing(4);
    second->addWidget(
        PageKit::text(descText(),
                      PageKit::TextLook {.size = 12, .color = secondary, .name = QStringLiteral("LoanCardDesc")}),
        1);
    // A loan without an account gets no icon and no name, and the description has the second line
    // to itself.
    if (loan_.cid) {
        CashIconOptions icon;
        icon.cash = CashManager::instance().cashOf(*loan_.cid);
        icon.size = 14;
        auto *cashIcon = new CashIcon(icon);
        cashIcon->setFixedSize(14, 14);
        second->addWidget(cashIcon);
        second->addWidget(PageKit::text(
            cashName(), PageKit::TextLook {.size = 12, .color = secondary, .name = QStringLiteral("LoanCardCash")}));
    }
    column->addLayout(second);
    row->addLayout(column, 1);
    // The card is read out as one item, contact first and then the amount. Setting it in `build`
    // keeps it in step with new statistics.
    setAccessibleName(contact.name + QLatin1Char(' ') + amountText());
}

bool LoanCard::isSettled() const
{
    // Amount, description and stamp all ask here, so they cannot disagree about whether the loan
    // is settled.
    return LoanFigures::cardSettled(statistics_);
}

QString LoanCard::amountText() const
{
    const double shown = isSettled() ? statistics_.total : LoanFigures::openAmount(statistics_);
    return NumExtension::numCurrencyWithCode(shown, statistics_.currency);
}

QString LoanCard::descText() const
{
    return isSettled() ? Loans::dateDesc(loan_) : Loans::desc(loan_);
}

QString LoanCard::contactName() const
{
    // Looked up at the time of the call, while the label on the card keeps the name from the last
    // build.
    return LoanParts::contactOf(loan_).name;
}

QString LoanCard::cashName() const
{
    if (!loan_.cid)
        return {};
    return CashManager::instance().cashOf(*loan_.cid).name;
}

void LoanCard::paintEvent(QPaintEvent *)
{
    if (!isSettled())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The stamp fills a square in the top right corner: on a card 300 wide it covers x from 240 to
    // 300 and y from 0 to 60. A parent paints before its children, so the texts lie over it.
    const QRectF stamp(width() - kStampSize, 0, kStampSize, kStampSize);
    painter.setOpacity(0.8);
    AssetPicture::paint(painter, stamp, QString::fromLatin1(kStampAsset));
}

void LoanCard::mouseReleaseEvent(QMouseEvent *event)
{
    // The release has to fall inside the card, so pressing and then dragging off it cancels the
    // tap. Other releases go to the base class, which leaves them for the parent widget.
    if (onTap_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        onTap_();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void LoanCard::keyPressEvent(QKeyEvent *event)
{
    // Return is the main key and Enter the one on the number pad, so both are tested. Keys not
    // handled here go to the base class and from there can reach the page.
    if (onTap_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        onTap_();
        return;
    }
    QWidget::keyPressEvent(event);
}
