/*
 * Lays out a centred title over one button, with stretches above and below to keep both in the
 * middle. A click hands the route "/home" to the global navigator; when there is none, the click
 * does nothing.
 */
#include "features/auth/login_page.h"

#include "app/app_navigator.h"
#include "common/translation_service.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

LoginPage::LoginPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("LoginPage"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(translate(QStringLiteral("栗朵记账")), this);
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    font.setPixelSize(28);
    title->setFont(font);
    auto *tryOut = new QPushButton(translate(QStringLiteral("直接试用")), this);
    tryOut->setObjectName(QStringLiteral("TryOutButton"));
    connect(tryOut, &QPushButton::clicked, this, [] {
        if (auto *navigator = AppNavigator::global())
            navigator->offAllNamed(QStringLiteral("/home"));
    });
    layout->addStretch();
    layout->addWidget(title);
    layout->addWidget(tryOut, 0, Qt::AlignHCenter);
    layout->addStretch();
}
