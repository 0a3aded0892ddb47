#include "features/home/home_shell.h"

#include "app/app_navigator.h"
#include "common/translation_service.h"
#include "features/home/home_shell_controller.h"

#include <QLabel>
#include <QVBoxLayout>

HomeShell::HomeShell(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("HomeShell"));
    if (auto *navigator = AppNavigator::global())
        navigator->find<HomeShellController>();
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(translate(QStringLiteral("栗朵记账")), this);
    title->setObjectName(QStringLiteral("HomeTitle"));
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    font.setPixelSize(28);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    layout->addStretch();
    layout->addWidget(title);
    layout->addStretch();
}
