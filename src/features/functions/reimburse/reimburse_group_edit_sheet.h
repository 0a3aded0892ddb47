#pragma once

#include "core/db/beans/common_group_bean.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class GroupEditForm;
class QLabel;

// Creates a reimbursement project (`current` none) or edits one: logo, name
// and project date. Edits go to a copy; only a successful save stores them.
class ReimburseGroupEditSheet : public QWidget
{
    Q_OBJECT
public:
    explicit ReimburseGroupEditSheet(std::optional<CommonGroupBean> current = std::nullopt, QWidget *parent = nullptr);
    ~ReimburseGroupEditSheet() override;

    // Opens the sheet as a dialog without title bar; completes when it closes.
    static QCoro::Task<> show(QWidget *context, std::optional<CommonGroupBean> current = std::nullopt);

    const CommonGroupBean &group() const { return group_; }
    GroupEditForm *form() const { return form_; }
    // The date row's text: the project date, today when it has none.
    QString dateText() const;

    // Takes a picked logo (a local file or a packaged picture); none removes it.
    void setPickedIcon(std::optional<QString> icon);
    void setDate(const QDateTime &date);
    QCoro::Task<> pickLogo();
    QCoro::Task<> pickDate();
    // Checks the name, uploads a logo picked in this edit, stores the row and
    // closes; true when stored. On any failure it says why and stays open.
    QCoro::Task<bool> onSave();

private:
    void showDate();

    CommonGroupBean group_;
    std::optional<QString> initialIcon_;
    std::optional<QString> pickedIcon_;
    GroupEditForm *form_ = nullptr;
    QLabel *date_ = nullptr;
    bool saving_ = false;
};
