#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <optional>

class UserHeadView;

// Shows `child` as it looks on a full-width page, shrunk into the space it
// is given: the space takes the demo's aspect ratio, the child is laid out
// 1/scale times as large and drawn scaled by `scale`, so that it fills the
// space. A demo is a picture: it takes no input.
class DemoBase : public QWidget
{
    Q_OBJECT
public:
    // The ratio may follow the window (the user centre's is its width / 180).
    using AspectRatio = std::function<double(const QWidget *demo)>;

    DemoBase(QWidget *child, double scale, AspectRatio aspectRatio, QWidget *parent = nullptr);

    QWidget *child() const { return child_; }
    double scale() const { return scale_; }
    double aspectRatio() const;
    // The size the child is laid out at.
    QSize contentSize() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    // Reads the application state into the child before each drawing.
    virtual void refreshChild() { }
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QWidget *child_;
    double scale_;
    AspectRatio aspectRatio_;
};

// The head of the accounts page as a theme dresses it: its background, the
// net assets with the eye, the total assets and debts, in the theme's text
// colour; with `hideAmount` every amount reads "＊＊＊＊". The figures are
// the accounts page's own: the unreimbursed amount counts exactly when the
// accounts count it.
// The accounts head's text colour a theme's settings carry ("cashColor", an
// ARGB integer), if any.
std::optional<QColor> cashDemoColorOf(const nlohmann::ordered_json &settings);

class CashDemo : public DemoBase
{
    Q_OBJECT
public:
    struct Figures
    {
        double net = 0;
        double assets = 0;
        double debts = 0;
    };

    CashDemo(std::optional<QString> cashCover, std::optional<QColor> cashColor, bool hideAmount, double scale,
             QWidget *parent = nullptr);

    // The figures of the account manager's statistics now.
    static Figures figures();
    QString netText() const;
    QString totalAssetsText() const;
    QString totalDebtsText() const;
    QColor textColor() const;
    // The web cover given, when it is one a theme may name.
    std::optional<QString> cover() const { return cashCover_; }

private:
    QString amountText(double amount) const;

    std::optional<QString> cashCover_;
    std::optional<QColor> cashColor_;
    bool hideAmount_;
};

// The head of the user centre with a theme's cover: the user head view with
// the signed-in user's avatar, name and bookkeeping days.
class UserCenterDemo : public DemoBase
{
    Q_OBJECT
public:
    UserCenterDemo(std::optional<QString> userCover, double scale, QWidget *parent = nullptr);

    UserHeadView *head() const;
    // The name shown: the nickname, "昵称未设置" without one, the product
    // name when nobody is signed in.
    static QString nameText();

protected:
    void refreshChild() override;

private:
    std::optional<QString> userCover_;
};

// A saving-plan card on a theme's background; it never shows real amounts.
class SavingDemo : public DemoBase
{
    Q_OBJECT
public:
    SavingDemo(std::optional<QString> savingCover, double scale, QWidget *parent = nullptr);

    std::optional<QString> cover() const { return savingCover_; }

private:
    std::optional<QString> savingCover_;
};
