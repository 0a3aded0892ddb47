#pragma once

#include <QString>
#include <QWidget>

class AppNavigator;

// The root view: the navigator with the named routes, under the layers every
// page shares (theme, loading overlay, toasts). It follows changes of the
// theme and the language at once.
class PimoApp : public QWidget
{
    Q_OBJECT
public:
    explicit PimoApp(const QString &initialRoute, QWidget *parent = nullptr);
    ~PimoApp() override;

    AppNavigator *navigator() const { return navigator_; }

    // Applies the loading overlay's look for the appearance in effect.
    void configLoading();

protected:
    void changeEvent(QEvent *event) override;

private:
    void rebuild();
    void packageWithSecure();

    AppNavigator *navigator_ = nullptr;
};
