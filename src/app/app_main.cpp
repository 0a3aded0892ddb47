#include "app/app_main.h"

#include "common/file_logger.h"
#include "platform/key_value_store.h"
#include "platform/standard_directories.h"
#include "platform/window_manager.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// Stands in for the root view until the routes have their pages.
QWidget *createPlaceholderPage(const QString &route)
{
    auto *page = new QWidget();
    page->setObjectName(QStringLiteral("PlaceholderPage"));
    auto *layout = new QVBoxLayout(page);
    auto *title = new QLabel(QStringLiteral("Pimo"), page);
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    font.setPointSize(28);
    title->setFont(font);
    auto *routeLabel = new QLabel(route, page);
    routeLabel->setObjectName(QStringLiteral("RouteLabel"));
    routeLabel->setAlignment(Qt::AlignCenter);
    layout->addStretch();
    layout->addWidget(title);
    layout->addWidget(routeLabel);
    layout->addStretch();
    return page;
}

} // namespace

void configureKeyValueStorePath()
{
    // Earlier installations on this system kept no store elsewhere, so there
    // is nothing to copy in before opening.
    KeyValueStore::instance().open(applicationFolderPath());
}

QString initialRoute()
{
    return KeyValueStore::instance().readBool(QStringLiteral("launch_completed")) ? QStringLiteral("/home")
                                                                                  : QStringLiteral("/welcome");
}

QCoro::Task<> appMain()
{
    configureKeyValueStorePath();
    const QString route = initialRoute();
    logInfo(QStringLiteral("Application started on %1").arg(route), QStringLiteral("startup"));

    WindowManager &window = windowManager();
    window.setContent(createPlaceholderPage(route));
    window.applyStartupValues(kStartupWindowSize, kMinimumWindowSize);
    co_return;
}
