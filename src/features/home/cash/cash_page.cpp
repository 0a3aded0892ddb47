/*
 * Shows one account: a painted card with its balance, a credit row, the bills folded by period and
 * a bar of actions. The repository holds the periods and bills, the actions object runs the edits,
 * and the page keeps what both depend on: the account, the chosen tab and the open periods.
 * Signals and streams end in two redraws, refreshHeader for the figures and refreshRows for the
 * list. The list model holds light rows, and a card factory reads a bill when its card is made. A
 * change of the account has to reach the repository and the actions as well as the page.
 */
#include "features/home/cash/cash_page.h"

#include "app/app_navigator.h"
#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "common/date_time_utils.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/controllers/recycle_controller.h"
#include "core/core_settings.h"
#include "core/db/beans/cash_dates.h"
#include "core/db/beans/record_equality.h"
#include "core/db/countable_amount.h"
#include "core/db/watched_query.h"
#include "core/managers/cash_manager.h"
#include "features/functions/ledger_frame/detail_frame.h"
#include "features/home/cash/cash_bill_repository.h"
#include "features/home/cash/cash_page_actions.h"
#include "features/home/cash/cash_stats_page.h"
#include "features/home/home_shell_controller.h"
#include "platform/key_value_store.h"
#include "widgets/app_icons.h"
#include "widgets/bill_card/bill_list_model.h"
#include "widgets/bill_card/bill_list_view.h"
#include "widgets/bill_card/cash_bill_card.h"
#include "widgets/cash_icon.h"
#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/left_out_note.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/press_feedback.h"
#include "widgets/pull_down_menu.h"
#include "widgets/pull_down_menu_custom_item.h"
#include "widgets/record_presence_watch.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/responsive_navigator.h"
#include "widgets/theme_follow.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_pop_route.h"
#include "widgets/zy_scroll_configuration.h"
#include "widgets/zy_sliding_control.h"
#include "widgets/zy_text_button.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Starts an action nobody awaits; its failure is logged here.
QCoro::Task<> runCashPageTask(QCoro::Task<> task, QString where)
{
    // Both parameters are taken by value so that they live in the coroutine's frame until the task
    // ends; references could dangle after the first suspension. With no caller awaiting, an
    // exception would otherwise go unnoticed.
    try {
        co_await std::move(task);
    } catch (const std::exception &error) {
        logError(where, error);
    }
}

QString cashPageCurrencyCode(const CashBean &cash)
{
    // An account without a currency of its own, whether absent or empty, is shown in the base
    // currency.
    const QString own = cash.currency.value_or(QString());
    return own.isEmpty() ? CashManager::baseCurrency() : own;
}

QColor cashPageColor(const CashBean &cash)
{
    // `fromRgba` keeps the alpha byte of the value, which QColor's constructor from a QRgb would
    // ignore.
    return QColor::fromRgba(quint32(CashDates::backgroundColor(cash)));
}

QColor withSaturation(QColor color, double saturation)
{
    const QColor hsl = color.toHsl();
    return QColor::fromHslF(hsl.hslHueF(), float(saturation), hsl.lightnessF(), hsl.alphaF());
}

QColor withLightness(QColor color, double lightness)
{
    const QColor hsl = color.toHsl();
    return QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), float(lightness), hsl.alphaF());
}

QString cashPageDayText(const QDate &date)
{
    // The month's name follows the app's language rather than the system's locale; the order,
    // month before day, is fixed by the format.
    const QLocale locale(DataCenter::instance().languageCode());
    return locale.toString(date, QStringLiteral("MMM d"));
}

std::optional<bool> storedListTab()
{
    // One key serves every account, so a tab chosen on one page also applies to the next account
    // opened. A missing or non-boolean value counts as no choice, and the callers then go by
    // whether the account is a credit one.
    const KeyValueStore::Json value = KeyValueStore::instance().read(QString::fromLatin1(CashPage::kListTabKey));
    if (!value.is_boolean())
        return std::nullopt;
    return value.get<bool>();
}

CashPage::InstallmentsOpener &installmentsOpener()
{
    // Created at its first use, so it can be set at any point of the start-up. Until then it is an
    // empty function, which tests as false.
    static CashPage::InstallmentsOpener opener;
    return opener;
}

void reportMissingInstallments()
{
    logInfo(QStringLiteral("the installment list is not installed"), QStringLiteral("CashPage"));
    showToast(translate(QStringLiteral("暂不支持此功能")));
}

// The round add button of the bottom bar, in the page's colour.
class CashPageAddButton : public QAbstractButton
{
public:
    CashPageAddButton(QColor fill, QWidget *parent = nullptr)
        : QAbstractButton(parent)
        , fill_(fill)
    {
        setFixedSize(44, 44);
        setCursor(Qt::PointingHandCursor);
        // Strong focus lets Tab reach the button as well as a click. It paints only a glyph, so
        // the accessible name below is what a screen reader can announce.
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(translate(QStringLiteral("记一笔")));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = fill_;
        if (isDown())
            fill = fill.darker(115);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        // Inset by 1 so that the focus ring, whose pen is 2 wide and centred on the same ellipse,
        // still fits inside the widget.
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        if (hasFocus()) {
            painter.setPen(QPen(ZyContextExtensions::foregroundColor(this), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
        // The glyph's colour follows the fill as painted, pressed shade included. qGray weighs the
        // channels as (11r + 16g + 5b) / 32: a yellow of 255, 220, 0 gives 197 and a black glyph,
        // a blue of 0, 0, 255 gives 39 and a white one.
        const QColor ink = qGray(fill.rgb()) > 160 ? QColor(Qt::black) : QColor(Qt::white);
        AppIcons::paint(painter, QRectF(11, 11, 22, 22), AppIcon::add, ink, 22);
    }

private:
    QColor fill_;
};

} // namespace

// ---- CashPageHeader ----

CashPageHeader::CashPageHeader(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CashPageHeader"));
    // With a fixed vertical policy the layout takes the height of sizeHint as it is, so setCash
    // has to announce a change of that height.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    ZyIconButtonOptions light;
    light.color = Qt::white;
    light.iconSize = 16;
    light.padding = QMargins(4, 4, 4, 4);
    light.constraints = QSize(26, 26);
    light.key = QStringLiteral("CashPageEditAmount");
    edit_ = new ZyIconButton(
        AppIcon::edit,
        [this] {
            if (onModifyAmount)
                onModifyAmount();
        },
        light, this);
    light.key = QStringLiteral("CashPageRevealCardNo");
    reveal_ = new ZyIconButton(
        AppIcon::visibility, [this] { setCardNoRevealed(!revealed_); }, light, this);
    light.key = QStringLiteral("CashPageCopyCardNo");
    copy_ = new ZyIconButton(
        AppIcon::contentCopy, [this] { copyCardNo(); }, light, this);
    // The buttons sit after the figures, whose width follows the number font
    // and the text scale.
    ThemeFollow::rebuildOnChange(this, [this] { placeButtons(); });
}

QString CashPageHeader::groupedCardNo(const QString &cardNo, bool masked)
{
    // Masking walks from the right and counts digits only, so spaces or dashes in the number stay
    // and use up none of the four. 6222021234567890 becomes ************7890 and, once grouped,
    // ****  ****  ****  7890.
    QString shown = cardNo;
    if (masked) {
        // Only the last four digits show; every other digit is hidden.
        qsizetype keep = 4;
        for (qsizetype i = shown.size() - 1; i >= 0; --i) {
            if (!shown.at(i).isDigit())
                continue;
            if (keep > 0)
                --keep;
            else
                shown[i] = QLatin1Char('*');
        }
    }
    // Stars count like digits, so the masked and the plain number are grouped in the same places.
    // The lookahead keeps a gap from being added after a group that ends the text.
    static const QRegularExpression groups(QStringLiteral("([\\d*]{4})(?!$)"));
    return shown.replace(groups, QStringLiteral("\\1  "));
}

void CashPageHeader::setCash(const CashBean &cash, std::optional<double> balance, double installmentLock)
{
    installmentLock_ = installmentLock;
    // Compared before `cash_` is overwritten. A refresh of the same account leaves a revealed
    // number revealed, while a different number starts masked again.
    const bool otherCard = cash.cardNo != cash_.cardNo;
    cash_ = cash;
    balance_ = balance.value_or(0.0);
    if (otherCard)
        revealed_ = false;
    const bool hasCard = !cash_.cardNo.value_or(QString()).isEmpty();
    reveal_->setVisible(hasCard);
    copy_->setVisible(hasCard);
    // The preferred height depends on whether there is a card number, so the layout has to ask
    // again. The buttons are placed after that, from the new figures.
    updateGeometry();
    placeButtons();
    update();
}

void CashPageHeader::setCardNoRevealed(bool revealed)
{
    revealed_ = revealed;
    update();
}

void CashPageHeader::copyCardNo() const
{
    // Copies the number as stored, without the gaps and stars of the card, whether or not it is
    // revealed.
    const QString cardNo = cash_.cardNo.value_or(QString());
    if (cardNo.isEmpty())
        return;
    if (QClipboard *clipboard = QApplication::clipboard())
        clipboard->setText(cardNo);
    showToast(translate(QStringLiteral("已复制剪贴板")));
}

QString CashPageHeader::caption() const
{
    // The caption carries the sign, because amountText shows the absolute value: -50 reads as a
    // debt of 50. A negative rest that `isZero` takes for zero is still captioned as a balance.
    QString text
        = translate(balance_ < 0 && !NumExtension::isZero(balance_) ? QStringLiteral("欠款") : QStringLiteral("余额"));
    if (coreSettings().currencyEnable())
        text += QStringLiteral("(") + cashPageCurrencyCode(cash_) + QStringLiteral(")");
    return text;
}

QString CashPageHeader::amountText() const
{
    return NumExtension::numCurrencyWithCode(std::abs(balance_), cashPageCurrencyCode(cash_));
}

QString CashPageHeader::cardNoText() const
{
    return groupedCardNo(cash_.cardNo.value_or(QString()), !revealed_);
}

QString CashPageHeader::ribbonText() const
{
    // Archived is 1 and hidden is 2, as in menuTitles. Any other state gives an empty text, for
    // which paintEvent draws no ribbon.
    const qint64 state = cash_.state.value_or(0);
    if (state == 1)
        return translate(QStringLiteral("已归档"));
    if (state == 2)
        return translate(QStringLiteral("已隐藏"));
    return {};
}

QStringList CashPageHeader::creditTexts() const
{
    // Each entry is one line in the right half of the card. Other accounts return an empty list
    // and so draw nothing there; the frozen amount appears only when it is above zero.
    if (!cash_.isCredit)
        return {};
    const QString code = cashPageCurrencyCode(cash_);
    QStringList texts;
    texts.append(translate(QStringLiteral("信用额度")) + QStringLiteral(" ")
                 + NumExtension::numCurrencyWithCode(cash_.creditLimit.value_or(0.0), code));
    if (installmentLock_ > 0)
        texts.append(translateArgs(QStringLiteral("(分期冻结 %s)"),
                                   {NumExtension::numCurrencyWithCode(installmentLock_, code)}));
    return texts;
}

QSize CashPageHeader::sizeHint() const
{
    // A card number adds 20 to the height, for its line at the foot.
    return {360, cash_.cardNo.value_or(QString()).isEmpty() ? 120 : 140};
}

QRectF CashPageHeader::cardRect() const
{
    return QRectF(rect());
}

QRectF CashPageHeader::amountRect() const
{
    // The area that mouseReleaseEvent takes as a tap on the amount. Its left, top and height
    // repeat those of the amount's text in paintEvent, so the two have to be moved together.
    return QRectF(16, 36, width() / 2.0, 40);
}

void CashPageHeader::placeButtons()
{
    // The fonts and offsets have to match those of paintEvent, since the buttons are placed by the
    // measured width of the text painted there. An amount 100 wide puts the edit button at 16 +
    // 100 + 4 = 120.
    QFont number = AppTheme::instance().numberStyle();
    number.setPixelSize(28);
    number.setBold(true);
    const int amountWidth = QFontMetrics(number).horizontalAdvance(amountText());
    edit_->move(16 + amountWidth + 4, 44);
    QFont cardFont = AppTheme::instance().numberStyle();
    cardFont.setPixelSize(15);
    const int cardWidth = QFontMetrics(cardFont).horizontalAdvance(cardNoText());
    // Counted from the foot, like the card number in paintEvent, so a change of height calls for a
    // new placement. The copy button starts 28 after the reveal button, which leaves 2 beyond the
    // 26 of their constraints.
    reveal_->move(16 + cardWidth + 6, height() - 36);
    copy_->move(16 + cardWidth + 6 + 28, height() - 36);
}

void CashPageHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeButtons();
}

void CashPageHeader::mouseReleaseEvent(QMouseEvent *event)
{
    // The callback is tested as well because it is assigned after construction, and the header
    // also works without one.
    if (event->button() == Qt::LeftButton && amountRect().contains(event->position()) && onModifyAmount)
        onModifyAmount();
    QWidget::mouseReleaseEvent(event);
}

void CashPageHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    QPainterPath clip;
    clip.addRoundedRect(card, 8, 8);
    // The clip holds for the rest of the painting. The watermark starts 90 and 80 from the corner
    // but is 100 wide and high, so it runs 10 past the right edge and 20 past the bottom; the
    // ribbon's ends cross the edges too. Both are cut to the rounded card.
    painter.setClipPath(clip);
    const QColor base = cashPageColor(cash_);
    QLinearGradient gradient(card.topLeft(), card.bottomRight());
    // Both ends come from the account's own colour: at the top left its saturation is set to 0.7,
    // at the bottom right its lightness to 0.3.
    gradient.setColorAt(0, withSaturation(base, 0.7));
    gradient.setColorAt(1, withLightness(base, 0.3));
    painter.fillRect(card, gradient);

    // The account's icon as a faint watermark hanging over the corner.
    painter.save();
    painter.setOpacity(0.24);
    CashIconOptions watermark;
    watermark.cash = cash_;
    watermark.size = 100;
    watermark.color = Qt::white;
    CashIcon::paint(painter, QRectF(card.right() - 90, card.bottom() - 80, 100, 100), watermark);
    painter.restore();

    painter.setPen(QColor(255, 255, 255, 220));
    QFont small = font();
    small.setPixelSize(13);
    painter.setFont(small);
    painter.drawText(QRectF(16, 14, card.width() / 2, 20), Qt::AlignLeft | Qt::AlignVCenter, caption());
    const QStringList credit = creditTexts();
    // The lines stand 20 apart from a top of 14, so a second line starts at 34.
    for (qsizetype i = 0; i < credit.size(); ++i)
        painter.drawText(QRectF(card.width() / 2, 14 + i * 20, card.width() / 2 - 16, 20),
                         Qt::AlignRight | Qt::AlignVCenter, credit.at(i));

    QFont number = AppTheme::instance().numberStyle();
    number.setPixelSize(28);
    number.setBold(true);
    painter.setFont(number);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(16, 36, card.width() - 32, 40), Qt::AlignLeft | Qt::AlignVCenter, amountText());

    if (!cash_.cardNo.value_or(QString()).isEmpty()) {
        QFont cardFont = AppTheme::instance().numberStyle();
        cardFont.setPixelSize(15);
        painter.setFont(cardFont);
        painter.drawText(QRectF(16, card.height() - 36, card.width() - 32, 26), Qt::AlignLeft | Qt::AlignVCenter,
                         cardNoText());
    }

    const QString ribbon = ribbonText();
    if (!ribbon.isEmpty()) {
        // The origin moves to a point 30 in from the bottom right corner and the axes turn by 45
        // degrees, so a plain 90 by 20 rectangle around the origin becomes a band across the
        // corner. The text is drawn twice, first dark and 1 lower as a shadow. `restore` undoes
        // the turn.
        painter.save();
        painter.translate(card.right() - 30, card.bottom() - 30);
        painter.rotate(-45);
        painter.fillRect(QRectF(-45, -10, 90, 20), QColor(128, 128, 128, 204));
        QFont ribbonFont = font();
        ribbonFont.setPixelSize(12);
        ribbonFont.setBold(true);
        painter.setFont(ribbonFont);
        painter.setPen(QColor(0, 0, 0, 90));
        painter.drawText(QRectF(-45, -9, 90, 20), Qt::AlignCenter, ribbon);
        painter.setPen(Qt::white);
        painter.drawText(QRectF(-45, -10, 90, 20), Qt::AlignCenter, ribbon);
        painter.restore();
    }
}

// ---- CashPage ----

void CashPage::setInstallmentsOpener(InstallmentsOpener opener)
{
    // One opener serves all pages. The button looks it up at each tap, so pages that are already
    // open use a new one too.
    installmentsOpener() = std::move(opener);
}

std::optional<QDate> CashPage::shownStatementDate(const CashBean &cash, const QDate &today)
{
    Q_UNUSED(today);
    std::optional<QDate> statement = CashDates::currentOutDate(cash);
    const std::optional<QDate> repay = CashDates::currentRepayDate(cash);
    // With a statement on the 20th and the repayment on the 8th of the same month, the repayment
    // comes first, and the search goes back to the month before.
    if (statement && repay && *repay < *statement) {
        // The repayment still due belongs to the statement already issued.
        const QDate lastOfMonthBefore = QDate(statement->year(), statement->month(), 1).addDays(-1);
        // Stepping back a day from the 1st gives the last day of the previous month whatever its
        // length, also from January into December. Only the last two digits of `outDay` are passed
        // on, or 1 when it is absent.
        const int code = cash.outDay ? int(*cash.outDay % 100) : 1;
        statement = monthStartOfDate(lastOfMonthBefore.startOfDay(), code).date();
    }
    return statement;
}

double CashPage::remainingCredit(const CashBean &cash, double installmentLock)
{
    // The bill total is added with its sign, so spending lowers the result: an amount of 5000 with
    // 600 frozen and a total of -1200 leaves 3200.
    return cash.amount - installmentLock + cash.billTotal;
}

// What the rows in the model were last made from. refreshRows compares it with the present values
// to choose between making all cards afresh and touching a few. Each value that the card factory
// copies has to be compared in `sameLook`, or cards would go on being made with the old one.
struct CashPage::ListedRows
{
    CashBean cash;
    int startDay = 1;
    bool statement = false;
    double iconSize = 0;
    bool fullName = false;
    bool week = false;
    // A copy of the open periods at that time, from which refreshRows finds those folded or opened
    // since.
    QSet<QString> expanded;
    // The repository's full readings so far.
    quint64 readings = 0;

    // Whether rows made from `other` look as these do but for the bills,
    // the folded periods and the totals.
    bool sameLook(const ListedRows &other) const
    {
        return cash == other.cash && cash.billTotal == other.cash.billTotal && startDay == other.startDay
            && statement == other.statement && iconSize == other.iconSize && fullName == other.fullName
            && week == other.week;
    }
};

CashPage::CashPage(CashBean cash, std::optional<bool> isDialog, int level, QWidget *parent)
    : QWidget(parent)
    , cash_(std::move(cash))
    , isDialog_(isDialog)
    , level_(level)
{
    setObjectName(QStringLiteral("CashPage"));
    setFocusPolicy(Qt::StrongFocus);
    watchCash();
    const std::optional<bool> stored = storedListTab();
    // Settled before the repository is made, because startDay() reads it for the constructor call
    // below. A stored choice goes before the account's kind.
    statementTab_ = stored.value_or(cash_.isCredit);

    BillQueryFilter filter;
    filter.includeSubType = true;
    filter.chartIncomeList = false;
    repository_ = std::make_unique<CashBillRepository>(cash_, filter, startDay());
    repository_->init();

    // The callbacks below can run after the page is gone, for instance when a dialog or a task
    // ends late; the guarded pointer is null by then.
    QPointer<CashPage> self(this);
    actions_ = std::make_unique<CashPageActions>(this, cash_, [self](bool reloadBills) {
        if (!self)
            return;
        // The actions work on an account of their own, so the page takes over their version after
        // a change. The repository gets it before any reload, so that the bills are read for the
        // new account data.
        self->cash_ = self->actions_->cash();
        self->repository_->setCash(self->cash_);
        if (reloadBills)
            runCashPageTask(self->loadData(), QStringLiteral("CashPage.loadData"));
        self->rebuildTitle();
        self->refreshHeader();
    });

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // Creates `titleBar_` and `title_`, so it has to run before the bar is added to the layout and
    // before any call of rebuildTitle.
    buildTitleBar();
    outer->addWidget(titleBar_);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    // A page that was not told what it is counts as a dialog and gets side margins.
    const int side = isDialog_.value_or(true) ? 8 : 0;
    column->setContentsMargins(side, 8, side, 0);
    column->setSpacing(8);
    header_ = new CashPageHeader;
    header_->onModifyAmount = [self] {
        if (self)
            runCashPageTask(self->actions_->onCashModifyAmount(), QStringLiteral("CashPage.modifyAmount"));
    };
    column->addWidget(header_);

    // No member keeps this row or the remark below. refreshHeader finds both by their object names
    // and uses them without a null test, so the names have to agree and both have to be in the
    // page before its first call.
    auto *creditRow = new QWidget;
    creditRow->setObjectName(QStringLiteral("CashPageCreditRow"));
    auto *creditLayout = new QHBoxLayout(creditRow);
    creditLayout->setContentsMargins(12, 0, 12, 0);
    column->addWidget(creditRow);
    auto *remark = PageKit::text(QString(), PageKit::TextLook {.size = 12});
    remark->setObjectName(QStringLiteral("CashPageRemark"));
    remark->setWordWrap(true);
    column->addWidget(remark);

    // The list header: the two period tabs of a credit account, else a caption.
    tabs_ = new QWidget;
    tabs_->setFixedHeight(40);
    auto *tabRow = new QHBoxLayout(tabs_);
    tabRow->setContentsMargins(8, 0, 0, 0);
    // The tab control is made only for a credit account; the methods that set it test the pointer
    // first.
    if (cash_.isCredit) {
        tabControl_ = ZySlidingControl::create<int>(
            statementTab_ ? 1 : 0,
            [self](const int &index) {
                if (self)
                    self->setStatementTab(index == 1);
            },
            {{0, translate(QStringLiteral("自然月"))}, {1, translate(QStringLiteral("账单日"))}});
        tabControl_->setObjectName(QStringLiteral("CashPageTabs"));
        tabRow->addWidget(tabControl_);
    } else {
        auto *caption = PageKit::text(translate(QStringLiteral("账单列表")),
                                      PageKit::TextLook {.size = 14, .weight = QFont::Bold});
        caption->setObjectName(QStringLiteral("CashPageListCaption"));
        tabRow->addWidget(caption);
    }
    tabRow->addStretch(1);
    auto *collapse
        = new ZyTextButton(PageKit::text(translate(QStringLiteral("收起")), PageKit::TextLook {.size = 13}), [self] {
              if (self)
                  self->collapseAll();
          });
    collapse->setObjectName(QStringLiteral("CashPageCollapse"));
    tabRow->addWidget(collapse);
    column->addWidget(tabs_);

    // refreshRows picks the page by number, so the order of adding counts: the list is 0 and the
    // empty view 1.
    listStack_ = new QStackedWidget;
    list_ = new BillListView;
    list_->setObjectName(QStringLiteral("CashPageRows"));
    list_->setKeyboardNavigation(true);
    // The thin painted bar of the app's lists, not the platform's.
    listStack_->addWidget(new ZyScrollConfiguration(list_));
    auto *empty = new EmptyView(EmptyViewOptions {});
    empty->setObjectName(QStringLiteral("CashPageEmpty"));
    empty->setFixedHeight(300);
    auto *emptyHolder = new QWidget;
    auto *emptyLayout = new QVBoxLayout(emptyHolder);
    emptyLayout->addWidget(empty);
    emptyLayout->addStretch(1);
    listStack_->addWidget(emptyHolder);
    column->addWidget(listStack_, 1);
    leftOutNote_ = new LeftOutNote;
    leftOutNote_->setObjectName(QStringLiteral("CashPageLeftOut"));
    column->addWidget(leftOutNote_);
    outer->addWidget(body, 1);

    // The bottom bar.
    bottom_ = new QWidget;
    bottom_->setMinimumHeight(56);
    auto *bar = new QHBoxLayout(bottom_);
    bar->setContentsMargins(12, 6, 12, 6);
    const auto barButton = [&](const QString &title, const QString &key, std::function<void()> onTap) {
        auto *button
            = new ZyTextButton(PageKit::text(translate(title), PageKit::TextLook {.size = 14}), std::move(onTap));
        button->setObjectName(key);
        bar->addWidget(button);
    };
    barButton(QStringLiteral("统计"), QStringLiteral("CashPageStats"), [self] {
        if (self)
            runCashPageTask(CashStatsPage::show(self, self->cash_), QStringLiteral("CashPage.stats"));
    });
    // A shared account, as isShare tells it, gets no installment button.
    if (!isShare())
        barButton(QStringLiteral("分期"), QStringLiteral("CashPageInstallments"), [self] {
            if (!self)
                return;
            if (const InstallmentsOpener &open = installmentsOpener())
                runCashPageTask(open(self, self->cash_), QStringLiteral("CashPage.installments"));
            else
                reportMissingInstallments();
        });
    if (cash_.isCredit)
        barButton(QStringLiteral("去还款"), QStringLiteral("CashPageRepay"), [self] {
            if (self)
                runCashPageTask(self->actions_->goBill(true), QStringLiteral("CashPage.repay"));
        });
    bar->addStretch(1);
    // With the app bar colour setting on, the button takes the same colour as the top left of the
    // card. The setting is read here once, when the bar is built.
    const QColor addColor = DataCenter::instance().profile().get().app_setting.appBarColor
        ? withSaturation(cashPageColor(cash_), 0.7)
        : ZyContextExtensions::tintColor(this);
    auto *add = new CashPageAddButton(addColor);
    add->setObjectName(QStringLiteral("CashPageAdd"));
    connect(add, &QAbstractButton::clicked, this, [self] {
        if (self)
            runCashPageTask(self->actions_->goBill(false), QStringLiteral("CashPage.newBill"));
    });
    bar->addWidget(add);
    outer->addWidget(bottom_);

    connect(&repository_->bills(), &ObservableBase::changed, this, [this] { refreshRows(); });
    connect(&repository_->noMore(), &ObservableBase::changed, this, [this] { refreshRows(); });
    // The header reads the account's total from the manager, so a change of the manager's list has
    // to redraw it.
    connect(&CashManager::instance().observableCashes(), &ObservableBase::changed, this, [this] { refreshHeader(); });

    // The live balance of the header.
    auto balance = CashManager::instance().newAssetsStream(cash_.cid.value_or(0));
    balance->listen(this, [this](const std::optional<double> &value) {
        balance_ = value.value_or(0.0);
        refreshHeader();
    });
    balanceStream_ = std::move(balance);

    // What active installments hold of the credit limit.
    auto installments = RecycleController::instance().installmentsOfStateAsStream(0);
    installments->listen(this, [this](const QList<InstallmentBean> &plans) {
        // The stream is not limited to this account, so the plans are filtered by `cid`: two plans
        // here holding 300 and 200 and one elsewhere holding 400 make 500. The sum starts from
        // zero at each event, so an ended plan drops out.
        double locked = 0;
        for (const InstallmentBean &plan : plans)
            if (plan.cid == cash_.cid)
                locked += plan.lockLimit();
        installmentLock_ = locked;
        refreshHeader();
    });
    installmentStream_ = std::move(installments);

    // The first drawing uses what is already at hand. The bills come with loadData, which draws
    // the rows again when it is done.
    refreshHeader();
    refreshRows();
    runCashPageTask(loadData(), QStringLiteral("CashPage.loadData"));
}

CashPage::~CashPage()
{
    repository_->dispose();
}

bool CashPage::isShare() const
{
    return !cash_.sBid.value_or(QString()).isEmpty();
}

int CashPage::startDay() const
{
    // Only a credit account has statement cycles.
    if (statementTab_ && cash_.isCredit && cash_.outDay)
        return int(*cash_.outDay);
    return 1;
}

QCoro::Task<> CashPage::loadData()
{
    // The page can be destroyed while the reload is suspended, so the pointer is tested before any
    // member is touched again.
    const QPointer<CashPage> self(this);
    co_await repository_->reload();
    if (!self)
        co_return;
    // The newest period opens.
    if (!repository_->periods().empty())
        expandedMonths_.insert(repository_->periods().front().key);
    refreshRows();
}

void CashPage::setStatementTab(bool statement)
{
    // Set even when the choice is unchanged, so that the control also follows calls that did not
    // come from a tap on it.
    if (tabControl_)
        tabControl_->setValue(QVariant::fromValue(statement ? 1 : 0));
    if (statement == statementTab_)
        return;
    statementTab_ = statement;
    KeyValueStore::instance().write(QString::fromLatin1(kListTabKey), statement);
    // The open periods belong to the old division into months, so they are all folded. startDay()
    // depends on the tab set above, and the totals are worked out for the new periods before the
    // rows are drawn.
    expandedMonths_.clear();
    repository_->setStartDay(startDay());
    repository_->calculateMonthIncome();
    refreshRows();
}

void CashPage::collapseAll()
{
    expandedMonths_.clear();
    // The redraw comes through the listener on `bills`: refreshRows compares the open periods with
    // those of its last run and remakes just the rows of the periods that changed.
    repository_->bills().refresh();
}

void CashPage::togglePeriod(const QString &key)
{
    // `remove` returns false when the key was not in the set, which means that the period was
    // folded and has to be opened.
    if (!expandedMonths_.remove(key))
        expandedMonths_.insert(key);
    repository_->noMore().refresh();
}

void CashPage::watchCash()
{
    // Deleted, archived, hidden or moved to another book elsewhere, the
    // account is no longer the one this page shows.
    RecordPresenceWatch::attach(this,
                                {QStringLiteral("cash"),
                                 QStringLiteral("cid"),
                                 cash_.cid.value_or(0),
                                 {},
                                 {QStringLiteral("state"), QStringLiteral("bid")}});
}

void CashPage::replaceCash(CashBean cash)
{
    // The same account with the same data changes nothing, so the open periods are kept and no
    // bills are read. The total, `state` and `ctid` are compared on their own besides the server
    // data.
    if (cash.cid == cash_.cid && cash.billTotal == cash_.billTotal && cash.toServerJson() == cash_.toServerJson()
        && cash.state == cash_.state && cash.ctid == cash_.ctid)
        return;
    // Noted before `cash_` is overwritten. The presence watch names one `cid`, so another account
    // needs a new one.
    const bool another = cash.cid != cash_.cid;
    cash_ = std::move(cash);
    if (another)
        watchCash();
    // The repository and the actions each need the new account before loadData starts. The tab is
    // settled next, because startDay() depends on it as well as on the account.
    repository_->setCash(cash_);
    actions_->setCash(cash_);
    statementTab_ = storedListTab().value_or(cash_.isCredit);
    if (tabControl_)
        tabControl_->setValue(QVariant::fromValue(statementTab_ ? 1 : 0));
    expandedMonths_.clear();
    repository_->setStartDay(startDay());
    rebuildTitle();
    refreshHeader();
    runCashPageTask(loadData(), QStringLiteral("CashPage.loadData"));
}

QStringList CashPage::menuTitles() const
{
    // The titles are untranslated keys that openMenu compares with the same literals to pick an
    // action, so a change has to be made in both places. An archived account gets edit, unarchive
    // and delete; a shared one only edit and delete.
    QStringList titles {QStringLiteral("编辑")};
    const qint64 state = cash_.state.value_or(0);
    if (!isShare()) {
        if (state != 1 && state != 2)
            titles << QStringLiteral("归档") << QStringLiteral("隐藏");
        else if (state == 1)
            titles << QStringLiteral("取消归档");
        else
            titles << QStringLiteral("取消隐藏");
    }
    titles << QStringLiteral("删除");
    return titles;
}

void CashPage::buildTitleBar()
{
    QPointer<CashPage> self(this);
    auto *back = new ZyBackButton([self] {
        if (self)
            self->close();
    });
    back->setObjectName(QStringLiteral("CashPageBack"));
    auto *actions = new QWidget;
    auto *row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    ZyIconButtonOptions options;
    options.key = QStringLiteral("CashPageBillsTable");
    auto *table = new ZyIconButton(
        AppIcon::receipt,
        [self] {
            PressFeedback::playClickSound();
            if (!self || !self->cash_.cid)
                return;
            // Copied before the page closes, because the page may not be there any more when the
            // statistics open.
            const qint64 cid = *self->cash_.cid;
            self->close();
            HomeShellController::openStatisticsWithCashSearch(cid);
        },
        options);
    row->addWidget(table);
    options.key = QStringLiteral("CashPageMenu");
    auto *menu = new ZyIconButton(
        AppIcon::moreVert,
        [self] {
            if (self)
                self->openMenu();
        },
        options);
    menuButton_ = menu;
    row->addWidget(menu);

    auto *middle = new QWidget;
    auto *middleRow = new QHBoxLayout(middle);
    middleRow->setContentsMargins(0, 0, 0, 0);
    middleRow->addStretch(1);
    title_ = PageKit::text(QString(), PageKit::TextLook {.size = 17, .weight = QFont::Bold});
    title_->setObjectName(QStringLiteral("CashPageTitle"));
    middleRow->addWidget(title_);
    middleRow->addStretch(1);

    CustomCupertinoPageBarOptions bar;
    bar.middle = middle;
    bar.leading = back;
    bar.trailing = actions;
    bar.borderRadius = isDialog_.value_or(true) ? CornerRadii {8, 8, 0, 0} : CornerRadii::all(8);
    titleBar_ = new CustomCupertinoPageBar(bar);
    rebuildTitle();
}

void CashPage::rebuildTitle()
{
    // The label shows rich text, so the name is escaped: one such as A<B would otherwise be read
    // as markup. The translated tag below is escaped for the same reason.
    QString text = cash_.name.toHtmlEscaped();
    if (!cash_.reckon) {
        // The tag is drawn in the label's own text colour at half strength. `HexArgb` writes the
        // alpha into the colour's name, which the default format would leave out.
        QColor half = title_->palette().color(QPalette::WindowText);
        half.setAlphaF(0.5);
        text += QStringLiteral(" <span style=\"font-size:11px; color:%1; border:1px solid %1;\">&nbsp;%2&nbsp;</span>")
                    .arg(half.name(QColor::HexArgb), translate(QStringLiteral("不计入")).toHtmlEscaped());
    }
    title_->setTextFormat(Qt::RichText);
    title_->setText(text);
}

void CashPage::openMenu()
{
    QPointer<CashPage> self(this);
    DetailFrame::Menu menu;
    menu.page = this;
    menu.anchor = menuButton_;
    menu.namePrefix = QStringLiteral("CashPageMenu_");
    menu.clickSound = true;
    // The titles are worked out when the menu asks for them, and `run` gets the chosen one back.
    menu.entries = [self] {
        QList<DetailFrame::MenuEntry> entries;
        for (const QString &title : self->menuTitles())
            entries.append({.title = title, .destructive = title == QStringLiteral("删除")});
        return entries;
    };
    menu.run = [self](const QString &title) {
        if (!self)
            return;
        // State 1 archives, 2 hides, and an absent state undoes either. The lambda for deleting
        // only awaits the result and drops it, which gives the plain task that runCashPageTask
        // takes; it captures nothing, since a coroutine must not rely on the captures of a
        // temporary lambda.
        CashPageActions &actions = *self->actions_;
        if (title == QStringLiteral("编辑"))
            runCashPageTask(actions.onCashEdit(), QStringLiteral("CashPage.edit"));
        else if (title == QStringLiteral("归档"))
            actions.onChangeCashState(1);
        else if (title == QStringLiteral("隐藏"))
            actions.onChangeCashState(2);
        else if (title == QStringLiteral("取消归档") || title == QStringLiteral("取消隐藏"))
            actions.onChangeCashState(std::nullopt);
        else if (title == QStringLiteral("删除"))
            runCashPageTask([](CashPageActions &owner) -> QCoro::Task<> { co_await owner.onCashDelete(); }(actions),
                            QStringLiteral("CashPage.delete"));
    };
    DetailFrame::openMenu(menu);
}

void CashPage::close()
{
    // Leaves by popping the page's route, in place of QWidget's own `close`, which this method
    // hides.
    zyPopRoute(this);
}

void CashPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // The event is not passed to the base class, which would ignore it and let it travel on to
        // the parent widgets.
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CashPage::refreshHeader()
{
    // The live total goes into a copy. `cash_` stays as it is, and since refreshRows compares that
    // one, a new total alone does not make it build all cards afresh.
    CashBean shown = cash_;
    if (const std::optional<CashBean> live = CashManager::instance().cashOfOrNull(cash_.cid)) {
        shown.billTotal = live->billTotal;
    }
    header_->setCash(shown, balance_, installmentLock_);

    auto *creditRow = findChild<QWidget *>(QStringLiteral("CashPageCreditRow"));
    QLayout *layout = creditRow->layout();
    // The items are made anew on every call, so the old ones have to go first or they would pile
    // up.
    PageKit::clearLayout(layout);
    creditRow->setVisible(cash_.isCredit);
    if (cash_.isCredit) {
        const QString code = cashPageCurrencyCode(cash_);
        const auto item = [&](const QString &caption, const QString &value, Qt::Alignment align, const QString &key) {
            auto *box = new QWidget;
            box->setObjectName(key);
            auto *stack = new QVBoxLayout(box);
            stack->setContentsMargins(0, 4, 0, 4);
            stack->setSpacing(2);
            auto *top = PageKit::text(caption, PageKit::TextLook {.size = 11});
            top->setStyleSheet(QStringLiteral("color: grey;"));
            top->setAlignment(align);
            auto *bottom = PageKit::text(value, PageKit::TextLook {.size = 13, .weight = QFont::Bold});
            bottom->setAlignment(align);
            stack->addWidget(top);
            stack->addWidget(bottom);
            // The constructor gave the row a QHBoxLayout, so the cast holds; QLayout itself has no
            // `addWidget` with a stretch. The equal stretch shares the width evenly, also when a
            // date is absent and its item is left out.
            static_cast<QHBoxLayout *>(layout)->addWidget(box, 1);
        };
        item(translate(QStringLiteral("剩余额度")),
             NumExtension::numCurrencyWithCode(remainingCredit(shown, installmentLock_), code), Qt::AlignLeft,
             QStringLiteral("CashPageRemaining"));
        const QDate today = Clock::now().date();
        if (const std::optional<QDate> statement = shownStatementDate(shown, today))
            item(translate(QStringLiteral("出账日")), cashPageDayText(*statement), Qt::AlignHCenter,
                 QStringLiteral("CashPageStatementDate"));
        if (const std::optional<QDate> repay = CashDates::currentRepayDate(shown))
            item(translate(QStringLiteral("还款日")), cashPageDayText(*repay), Qt::AlignRight,
                 QStringLiteral("CashPageRepayDate"));
    }
    auto *remark = findChild<QLabel *>(QStringLiteral("CashPageRemark"));
    const QString remarkText = cash_.remark.value_or(QString());
    // An empty remark hides the label altogether, as the sign set below would otherwise stand
    // there alone.
    remark->setVisible(!remarkText.isEmpty());
    remark->setText(QStringLiteral("ⓘ ") + remarkText);
    remark->setStyleSheet(QStringLiteral("color: grey;"));
}

QList<BillBean> CashPage::shownRows(const QSet<QString> &toggled, const QSet<qint64> &changed, bool everyRow,
                                    std::vector<char> &touched) const
{
    // A folded period shows its header alone: its rows up to the one that
    // draws the header (only empty parts of combined payments come before
    // it). An open period shows every row.
    const auto endOf = [this](const CashBillPeriod &period) {
        // A period with `first` 10, `count` 8 and `header` 11 ends before 18 when open and before
        // 12 when folded, which leaves rows 10 and 11.
        return expandedMonths_.contains(period.key) ? period.first + period.count : period.header + 1;
    };
    // Reserved at once: a long account's list grown row by row moved its
    // stand-ins again at every growth.
    qsizetype rows = 0;
    // A header before `first` counts as no rows rather than a negative number; the loop below then
    // adds none for that period either.
    for (const CashBillPeriod &period : repository_->periods())
        rows += std::max(0, endOf(period) - period.first);
    QList<BillBean> shown;
    shown.reserve(rows);
    touched.clear();
    touched.reserve(size_t(rows));
    for (const CashBillPeriod &period : repository_->periods()) {
        const int end = endOf(period);
        const bool periodTouched = toggled.contains(period.key);
        for (int i = period.first; i < end; ++i) {
            BillBean row = repository_->standIn(i);
            // One mark per row, at the same index as the row in `shown`, which is how refreshRows
            // looks it up. A row without a `rid` is looked up as 0.
            touched.push_back(everyRow || periodTouched || changed.contains(row.rid.value_or(0)));
            shown.append(std::move(row));
        }
    }
    return shown;
}

void CashPage::refreshRows()
{
    const bool empty = repository_->hasNoBills();
    listStack_->setCurrentIndex(empty ? 1 : 0);
    const QList<qint64> leftOut = repository_->leftOut();
    CountableAmount::logLeftOut(leftOut, QStringLiteral("the account page"));
    leftOutNote_->setCount(int(leftOut.size()));
    const BillSetting &setting = DataCenter::instance().profile().get().bill_setting;
    auto now = std::make_unique<ListedRows>();
    now->cash = cash_;
    now->startDay = startDay();
    now->statement = statementTab_;
    now->iconSize = setting.iconSize;
    now->fullName = setting.showFullTypename;
    now->week = setting.billWeek;
    now->expanded = expandedMonths_;
    now->readings = repository_->readings();
    // Taken on every run, also when all rows are made afresh and the set is not used.
    const QSet<qint64> changed = repository_->takeChanged();
    BillListModel *model = list_->billModel();
    std::vector<char> touchedRows;
    // `listed_` is still null on the first run, which therefore installs the card factory.
    if (!listed_ || !listed_->sameLook(*now)) {
        // Every row looks otherwise: the rows are made afresh. The folded
        // periods are read when a row is made, so folding one keeps the
        // other rows. The model holds light stand-ins of the rows; a row's
        // card reads its bill (and the page of rows after it) when the row
        // is measured or painted, that is when it comes into view.
        QPointer<CashPage> self(this);
        const CashBean cash = now->cash;
        const int start = now->startDay;
        const bool statement = now->statement;
        const double iconSize = now->iconSize;
        const bool fullName = now->fullName;
        const bool week = now->week;
        // A pointer, so that a card made later sees the periods open at that moment. The values
        // above are copies, which is why a change in one of them needs a new factory.
        const QSet<QString> *expanded = &expandedMonths_;
        CashBillRepository *repository = repository_.get();
        model->setCardFactory([=](const BillBean &standIn, const std::optional<BillBean> &previous,
                                  const std::optional<BillBean> &next) -> std::unique_ptr<NormalBillCard> {
            CashBillCardOptions options;
            options.cash = cash;
            const QString period = repository->periodKey(standIn);
            options.collapsed = !expanded->contains(period);
            options.dayTotal = repository->dayIncome(CashBillRepository::dayKey(standIn));
            options.total = repository->monthIncome(period);
            options.iconSize = iconSize;
            options.isStatementCycle = statement;
            options.startDay = start;
            options.previousBill = previous;
            options.nextBill = next;
            options.showTypeFullname = fullName;
            options.showWeek = week;
            options.onMonthTap = [self, period](const BillBean &) {
                if (self)
                    self->togglePeriod(period);
            };
            // A folded period's row draws its header alone: its bill is read
            // by itself, for what Enter on the row opens.
            const int index = repository->indexOf(standIn);
            return std::make_unique<CashBillCard>(
                index < 0 ? standIn : repository->billAt(index, options.collapsed ? 1 : CashBillRepository::kRowPage),
                options);
        });
        // Every row is replaced here, so the marks are not passed on.
        model->setBills(shownRows({}, {}, false, touchedRows));
        listed_ = std::move(now);
        return;
    }
    // Besides the rows whose bills changed, only the rows of a period folded
    // or opened are made and measured again. A change of totals keeps every
    // height (the headers that show them have fixed heights): the shown
    // rows are painted again with the new figures.
    QSet<QString> periods = QSet<QString>(listed_->expanded).subtract(now->expanded);
    periods.unite(QSet<QString>(now->expanded).subtract(listed_->expanded));
    // A different count of readings means that the repository has been read in full since the last
    // run, so every row is marked.
    QList<BillBean> shown = shownRows(periods, changed, listed_->readings != now->readings, touchedRows);
    // The test refers to the local marks, so it is valid only during this call. A row outside them
    // counts as untouched.
    model->setBills(std::move(shown), [&touchedRows](int row) {
        return row >= 0 && size_t(row) < touchedRows.size() && touchedRows[size_t(row)];
    });
    list_->viewport()->update();
    // Replaced last, because the comparisons above need the state of the previous run.
    listed_ = std::move(now);
}

QCoro::Task<> CashPage::show(QWidget *context, CashBean cash)
{
    auto *page = new CashPage(std::move(cash), true);
    page->setMinimumSize(380, 640);
    ZyDialogOptions options;
    // The page brings its own title bar with a back button.
    options.showHeader = false;
    options.constraints = SizeLimits {0, 440, 0, 860};
    co_await showZyDialog(context, page, options);
}

QCoro::Task<> CashPage::pushOrShow(QWidget *context, CashBean cash)
{
    ResponsivePushOptions<bool> options;
    // Both lambdas hold their own copy of the account, as either may be the one that runs. The
    // dialog yields no result, hence the empty optional.
    options.fallback = [context, cash]() -> QCoro::Task<std::optional<bool>> {
        co_await CashPage::show(context, cash);
        co_return std::nullopt;
    };
    // The third argument of the builder goes unused, because the page closes itself through its
    // route.
    co_await ResponsiveLayoutPush::pushOrShow<bool>(
        context,
        [cash](int level, bool isDialog, std::function<void()>) -> QWidget * {
            return new CashPage(cash, isDialog, level);
        },
        options);
}
