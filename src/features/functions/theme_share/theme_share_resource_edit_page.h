#pragma once

#include <QList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class ExpandableController;
class QLabel;
class QVBoxLayout;
class ThemeShareEditController;
class ThemeShareSettings;
class ZyBottomActions;

// The first step of composing a theme from the user's own setup: the book
// whose layout, cover and tint go in, the bill types that go with it, and a
// read-only list of the settings carried. "下一步" goes on to the create page.
class ThemeShareResourceEditPage : public QWidget
{
    Q_OBJECT
public:
    explicit ThemeShareResourceEditPage(bool share, QWidget *parent = nullptr);
    ~ThemeShareResourceEditPage() override;

    // Opens the page as a dialog without header; true when the theme was
    // shared or saved.
    static QCoro::Task<std::optional<bool>> show(QWidget *context, bool share);

    ThemeShareEditController *controller() const { return controller_; }
    ExpandableController *bookSection() const { return bookSection_; }
    ExpandableController *settingsSection() const { return settingsSection_; }

    QString titleText() const;
    // The type row's value: "未设置" or "已选 (n)".
    QString typeSummary() const;
    // "(包含n项配置)", or empty while nothing is carried.
    QString settingsSummary() const;
    QWidget *settingsCard() const { return settingsCard_; }
    ThemeShareSettings *settingsView() const { return settingsView_; }
    QWidget *typeRow() const { return typeRow_; }
    // The rows of the open book list, in book order.
    QList<QWidget *> bookRows() const { return bookRows_; }
    ZyBottomActions *actions() const { return actions_; }

    // A tap on a book row.
    void chooseBook(qint64 bid);
    QCoro::Task<> chooseTypes();
    QCoro::Task<> next();

    // Where the chooser and the next step go; the defaults are the type
    // sheet and the create page, tests put their own in.
    std::function<QCoro::Task<std::optional<QSet<qint64>>>(QWidget *context, qint64 bookId, QSet<qint64> chosen)>
        typeChooser;
    std::function<QCoro::Task<std::optional<bool>>(QWidget *context, ThemeShareEditController *controller)> creator;

private:
    class SectionHeader;
    QWidget *buildBook();
    QWidget *buildType();
    QWidget *buildSettings();
    void fillAllTypes();
    void refreshBook();
    void refreshSettings();

    ThemeShareEditController *controller_;
    ExpandableController *bookSection_;
    ExpandableController *settingsSection_;
    SectionHeader *bookHeader_ = nullptr;
    QWidget *bookList_ = nullptr;
    QVBoxLayout *bookRowsLayout_ = nullptr;
    QList<QWidget *> bookRows_;
    QWidget *typeRow_ = nullptr;
    QLabel *typeValue_ = nullptr;
    QWidget *settingsCard_ = nullptr;
    SectionHeader *settingsHeader_ = nullptr;
    ThemeShareSettings *settingsView_ = nullptr;
    ZyBottomActions *actions_ = nullptr;
};
