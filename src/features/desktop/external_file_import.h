#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

struct AccessibilityPresenter;

// Files handed to the application from outside (dropped on the window): bill
// files are imported, backups restored, pictures read into a prepared bill
// and PDF files taken as invoices.
class ExternalFileImport
{
public:
    // The actions of other areas a file may go to. While one is not
    // installed, its files toast "该功能即将推出" and are logged.
    struct Hooks
    {
        std::function<QCoro::Task<>(QString path)> importBills;
        std::function<QCoro::Task<>(QString path)> restoreBackup;
        std::function<QCoro::Task<>(QString path)> importPdfInvoice;
    };
    static Hooks &hooks();

    // One file after the other, each finished before the next starts.
    static QCoro::Task<> handleLocalFiles(QWidget *context, QStringList paths);
    // Pictures and PDF files are handed to the navigation queue; the rest
    // is waited for.
    static QCoro::Task<> handleLocalFile(QWidget *context, QString path);

    // How a recognised picture shows its bill: toasts, the duplicate
    // question and the bill editor over `context`.
    static AccessibilityPresenter presenterFor(QWidget *context);
    // Reads the picture's text and hands the lines to the bill recognition.
    static QCoro::Task<> recognizePicture(QPointer<QWidget> context, QString path);
};

// Puts the drop hint over `window` and routes the files dropped on it, when
// the host registered a drop target.
void installDesktopFileDrop(QWidget *window);
