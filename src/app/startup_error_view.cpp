/*
 * Builds a centred card with a title, a scrolling message and buttons, and turns a click into the
 * answer that choice() waits for. The constructor creates the widgets, then styles them, then
 * measures them; that order matters because fonts and padding change the size hints. Resizing
 * repeats only the measuring. The card widget paints no background itself: paintEvent() fills the
 * view and draws the rounded box at the card's place.
 */
#include "app/startup_error_view.h"

#include "app/app_theme.h"
#include "common/translation_service.h"
#include "app/zy_context_extensions.h"

#include <QClipboard>
#include <QCoro/QCoroSignal>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kCardMaxWidth = 560;
constexpr int kOuterMargin = 24;
// fitMessage() adds up the same padding and gaps that the layouts use, so a change to the layout
// has to be matched in its sum.
constexpr int kCardPadding = 24;
constexpr int kTitleGap = 8;
constexpr int kButtonGap = 16;

} // namespace

StartupErrorView::StartupErrorView(const QString &message, Kind kind, QWidget *parent)
    : QWidget(parent)
    , message_(message)
{
    setObjectName(QStringLiteral("StartupErrorView"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(kOuterMargin, kOuterMargin, kOuterMargin, kOuterMargin);
    card_ = new QWidget(this);
    card_->setObjectName(QStringLiteral("StartupErrorCard"));
    auto *layout = new QVBoxLayout(card_);
    // The bottom margin is 4 less than the others: 24, 24, 24 and 20. The sum in fitMessage()
    // takes off the same 4.
    layout->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding - 4);
    layout->setSpacing(0);
    title_ = new QLabel(translate(kind == Kind::error ? QStringLiteral("启动失败") : QStringLiteral("提示")), card_);
    title_->setObjectName(QStringLiteral("StartupErrorTitle"));

    // The reason is often a path followed by SQLite's or the file system's
    // own words; all of it must be readable and copyable for a bug report,
    // so it wraps anywhere and scrolls when even that does not fit.
    text_ = new QLabel(message, card_);
    text_->setObjectName(QStringLiteral("StartupErrorMessage"));
    text_->setWordWrap(true);
    // Plain text shows a path or an error with angle brackets as written instead of reading it as
    // rich text.
    text_->setTextFormat(Qt::PlainText);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    textArea_ = new QScrollArea(card_);
    textArea_->setObjectName(QStringLiteral("StartupErrorMessageArea"));
    textArea_->setFrameShape(QFrame::NoFrame);
    // The label is resized with the viewport and there is no sideways scrolling, so long text
    // wraps to the card's width and scrolls only up and down.
    textArea_->setWidgetResizable(true);
    textArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textArea_->setWidget(text_);

    auto *buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    copy_ = new QPushButton(translate(QStringLiteral("复制")), card_);
    copy_->setObjectName(QStringLiteral("CopyButton"));
    buttons->addWidget(copy_);
    buttons->addStretch();
    if (kind == Kind::error) {
        auto *quit = new QPushButton(translate(QStringLiteral("退出")), card_);
        quit->setObjectName(QStringLiteral("QuitButton"));
        auto *retry = new QPushButton(translate(QStringLiteral("重试")), card_);
        retry->setObjectName(QStringLiteral("RetryButton"));
        // The default flag also makes applyTheme() give this button the accent fill.
        retry->setDefault(true);
        buttons->addWidget(quit);
        buttons->addWidget(retry);
        connect(quit, &QPushButton::clicked, this, [this] { Q_EMIT chosen(false); });
        connect(retry, &QPushButton::clicked, this, [this] { Q_EMIT chosen(true); });
        actions_ = {quit, retry};
    } else {
        auto *proceed = new QPushButton(translate(QStringLiteral("继续")), card_);
        proceed->setObjectName(QStringLiteral("ContinueButton"));
        proceed->setDefault(true);
        buttons->addWidget(proceed);
        connect(proceed, &QPushButton::clicked, this, [this] { Q_EMIT chosen(true); });
        actions_ = {proceed};
    }
    connect(copy_, &QPushButton::clicked, this, [this] {
        // Takes the stored message, so the whole text is copied whatever part is selected or
        // scrolled into view.
        QGuiApplication::clipboard()->setText(message_);
        copy_->setText(translate(QStringLiteral("已复制")));
    });

    layout->addWidget(title_);
    layout->addSpacing(kTitleGap);
    layout->addWidget(textArea_);
    layout->addSpacing(kButtonGap);
    layout->addLayout(buttons);
    auto *row = new QHBoxLayout();
    row->addStretch();
    row->addWidget(card_);
    row->addStretch();
    outer->addStretch();
    outer->addLayout(row);
    outer->addStretch();
    applyTheme();
    fitMessage();
}

QCoro::Task<bool> StartupErrorView::choice()
{
    // Waits for the next chosen signal; a click made before this call is not remembered.
    const bool retry = co_await qCoro(this, &StartupErrorView::chosen);
    co_return retry;
}

void StartupErrorView::applyTheme()
{
    const DesktopThemeData theme = AppTheme::instance().desktopThemeData();
    title_->setFont(theme.title.font());
    text_->setFont(theme.body.font());
    const QColor primary = theme.color(QStringLiteral("textPrimary"));
    const QColor secondary = theme.color(QStringLiteral("textSecondary"));
    title_->setStyleSheet(QStringLiteral("color: %1;").arg(primary.name(QColor::HexArgb)));
    text_->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(secondary.name(QColor::HexArgb)));
    // Label, scroll area and viewport stay unfilled, so that the box drawn in paintEvent() shows
    // through.
    textArea_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    textArea_->viewport()->setAutoFillBackground(false);
    const QString outlined
        = QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3; border-radius: 4px;"
                         " padding: 5px 16px; }"
                         " QPushButton:hover { background: %4; }")
              .arg(primary.name(QColor::HexArgb),
                   theme.color(QStringLiteral("controlFillDefault")).name(QColor::HexArgb),
                   theme.color(QStringLiteral("controlStrokeSecondary")).name(QColor::HexArgb),
                   theme.color(QStringLiteral("controlFillSecondary")).name(QColor::HexArgb));
    // There is no border here, so the padding is 6 px above and below, against 5 px plus the 1 px
    // border of the outlined style; both kinds come out equally high for the same font.
    const QString filled = QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 4px;"
                                          " padding: 6px 16px; }"
                                          " QPushButton:hover { background: %3; }")
                               .arg(AppTheme::nearlyWhite().name(QColor::HexArgb), theme.accent.name(QColor::HexArgb),
                                    AppTheme::accentColor().light.name(QColor::HexArgb));
    copy_->setStyleSheet(outlined);
    for (QPushButton *action : std::as_const(actions_))
        action->setStyleSheet(action->isDefault() ? filled : outlined);
}

void StartupErrorView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitMessage();
}

// A wrapped label inside a scroll area reports no height for its width to
// the layouts around it, so the card is sized here: as wide as the window
// allows up to its maximum, the message as tall as its wrapped text, and
// never so tall that the buttons leave the window.
void StartupErrorView::fitMessage()
{
    // A view 500 wide gives a card of 452 and a text width of 404; from 608 on the card stays at
    // 560.
    const int cardWidth = std::max(0, std::min(kCardMaxWidth, width() - 2 * kOuterMargin));
    card_->setFixedWidth(cardWidth);
    const int textWidth = std::max(1, cardWidth - 2 * kCardPadding);
    const int needed = text_->heightForWidth(textWidth);
    int buttonsHeight = 0;
    for (const QPushButton *button : std::as_const(actions_))
        buttonsHeight = std::max(buttonsHeight, button->sizeHint().height());
    // The copy button is not in actions_, so its height joins the comparison here.
    buttonsHeight = std::max(buttonsHeight, copy_->sizeHint().height());
    const int chrome = 2 * kCardPadding - 4 + title_->sizeHint().height() + kTitleGap + kButtonGap + buttonsHeight;
    // With a height of 400, a title of 20 and buttons of 30, chrome is 44 + 20 + 8 + 16 + 30 = 118
    // and room is 400 - 48 - 118 = 234. A message that needs 500 gets 234 and scrolls.
    const int room = height() - 2 * kOuterMargin - chrome;
    const int minimum = 3 * text_->fontMetrics().lineSpacing();
    // Three lines are the floor, for a one-line message as well as for a window with less room
    // than that.
    textArea_->setFixedHeight(std::max(minimum, std::min(needed, room)));
}

void StartupErrorView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), ZyContextExtensions::barrierColor(this));
    const DesktopThemeData theme = AppTheme::instance().desktopThemeData();
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.dialogBox);
    // Children paint after their parent, so the box lies under the card's labels and buttons.
    painter.drawRoundedRect(QRectF(card_->geometry()), theme.dialogRadius, theme.dialogRadius);
}
