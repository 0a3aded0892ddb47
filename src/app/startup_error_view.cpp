#include "app/startup_error_view.h"

#include "app/app_theme.h"
#include "common/translation_service.h"
#include "app/zy_context_extensions.h"

#include <QCoro/QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

StartupErrorView::StartupErrorView(const QString &message, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("StartupErrorView"));
    auto *outer = new QVBoxLayout(this);
    auto *card = new QWidget(this);
    card->setObjectName(QStringLiteral("StartupErrorCard"));
    card->setFixedWidth(420);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(24, 24, 24, 20);
    auto *title = new QLabel(translate(QStringLiteral("启动失败")), card);
    QFont font = title->font();
    font.setPixelSize(18);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    auto *text = new QLabel(message, card);
    text->setObjectName(QStringLiteral("StartupErrorMessage"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *buttons = new QHBoxLayout();
    auto *quit = new QPushButton(translate(QStringLiteral("退出")), card);
    quit->setObjectName(QStringLiteral("QuitButton"));
    auto *retry = new QPushButton(translate(QStringLiteral("重试")), card);
    retry->setObjectName(QStringLiteral("RetryButton"));
    retry->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(quit);
    buttons->addWidget(retry);
    layout->addWidget(title);
    layout->addSpacing(8);
    layout->addWidget(text);
    layout->addSpacing(16);
    layout->addLayout(buttons);
    outer->addStretch();
    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch();
    connect(quit, &QPushButton::clicked, this, [this] { Q_EMIT chosen(false); });
    connect(retry, &QPushButton::clicked, this, [this] { Q_EMIT chosen(true); });
}

QCoro::Task<bool> StartupErrorView::choice()
{
    const bool retry = co_await qCoro(this, &StartupErrorView::chosen);
    co_return retry;
}

void StartupErrorView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), ZyContextExtensions::barrierColor(this));
    const QWidget *card = findChild<QWidget *>(QStringLiteral("StartupErrorCard"));
    if (!card)
        return;
    const DesktopThemeData theme = AppTheme::instance().desktopThemeData();
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.dialogBox);
    painter.drawRoundedRect(QRectF(card->geometry()), theme.dialogRadius, theme.dialogRadius);
}
