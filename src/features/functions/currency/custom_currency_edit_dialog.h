#pragma once

#include "core/beans/others/currency_bean.h"

#include <QCoro/QCoroTask>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class ZyImage;

// What the dialog hands back: the finished currency and the amount of it
// that one unit of the base currency buys.
struct CustomCurrencyEditResult
{
    CurrencyBean currency;
    double rate = 1.0;
};

Q_DECLARE_METATYPE(CustomCurrencyEditResult)

// The fields of the form as typed.
struct CustomCurrencyFields
{
    QString code;
    QString name;
    QString unit;
    QString rate;
};

// The first failing check of a save: its message and the field that takes
// the focus (none for the code checks after the first).
struct CustomCurrencyFieldError
{
    enum class Field { none, code, name, unit, rate };
    QString message;
    Field focus = Field::none;
};

// The form of one user-defined currency: logo, name, code (only when
// adding), symbol and rate against the base currency. It stores nothing;
// its caller stores the result. Only a logo this dialog made from a picked
// picture is uploaded and deleted: a stored "file:" logo (a backup can hold
// any) counts as none and is never read.
class CustomCurrencyEditDialog : public QWidget
{
    Q_OBJECT
public:
    CustomCurrencyEditDialog(QStringList takenCodes, std::optional<CurrencyBean> currency,
                             QWidget *parent = nullptr);

    static QCoro::Task<std::optional<CustomCurrencyEditResult>> show(QStringList takenCodes,
                                                                     std::optional<CurrencyBean> currency);

    // The checks of a save in their order; none when all pass.
    static std::optional<CustomCurrencyFieldError> check(const CustomCurrencyFields &fields,
                                                         const QStringList &takenCodes);
    // The rate text trimmed, "," read as ".", as a number; none when it is
    // no number.
    static std::optional<double> readRate(const QString &text);

    bool isModify() const { return modify_; }
    const CurrencyBean &working() const { return working_; }
    QLineEdit *nameField() const { return name_; }
    QLineEdit *codeField() const { return code_; }
    QLineEdit *unitField() const { return unit_; }
    QLineEdit *rateField() const { return rate_; }
    ZyImage *logo() const { return logo_; }
    QWidget *saveButton() const { return save_; }
    QWidget *logoButton() const { return logoButton_; }
    const std::optional<CustomCurrencyEditResult> &result() const { return result_; }

    // The logo as a picked picture would leave it: `path` is an icon file
    // this run made (a compressIcon output).
    void useMadeIcon(const QString &path);
    void clearIcon();
    QCoro::Task<> onImageTap();
    QCoro::Task<> onSave();

private:
    void refreshLogo();

    QStringList takenCodes_;
    bool modify_ = false;
    CurrencyBean working_;
    // The icon file this dialog made, the only local file it uploads.
    QString madeIcon_;
    std::optional<QString> earlierRemoteLogo_;
    std::optional<CustomCurrencyEditResult> result_;
    ZyImage *logo_ = nullptr;
    QWidget *logoButton_ = nullptr;
    QLineEdit *name_ = nullptr;
    QLineEdit *code_ = nullptr;
    QLineEdit *unit_ = nullptr;
    QLineEdit *rate_ = nullptr;
    QWidget *save_ = nullptr;
    bool saving_ = false;
};
