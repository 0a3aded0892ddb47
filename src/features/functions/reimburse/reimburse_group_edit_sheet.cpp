/*
 * Builds the dialog in which a reimbursement project is created or edited: a GroupEditForm with a
 * date row added to it. Input collects in group_, a copy of the row that was handed in, while
 * saving goes from the name check through the logo upload to CommonGroupManager and ends by
 * closing the dialog. Picking and saving are coroutines, and the widget can be destroyed while one
 * is suspended, so each goes on through a QPointer.
 */
#include "features/functions/reimburse/reimburse_group_edit_sheet.h"
#include "widgets/record_presence_watch.h"
#include "widgets/theme_follow.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "common/date_time_utils.h"
#include "common/file_logger.h"
#include "common/own_image_files.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/managers/common_group_manager.h"
#include "features/functions/contact/group_edit_form.h"
#include "widgets/app_icons.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/picker_image.h"
#include "widgets/sheet/date_picker_sheet.h"
#include "widgets/zy_text_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>

namespace {

// Leaves cmgid unset, which the constructor reads as a new project, and dates the project now so
// that the date row starts with a value.
CommonGroupBean newReimburseProject()
{
    CommonGroupBean row;
    row.type = 1;
    row.name = QString();
    row.date = Clock::now();
    return row;
}

} // namespace

// group_.icon follows each pick, while initialIcon_ keeps the logo the project came with, so that
// onSave() can still name the picture that was replaced.
ReimburseGroupEditSheet::ReimburseGroupEditSheet(std::optional<CommonGroupBean> current, QWidget *parent)
    : QWidget(parent)
    , group_(current ? *current : newReimburseProject())
    , initialIcon_(current ? current->icon : std::nullopt)
{
    setObjectName(QStringLiteral("ReimburseGroupEditSheet"));
    RecordPresenceWatch::attach(this,
                                {QStringLiteral("common_group"),
                                 QStringLiteral("cmgid"),
                                 group_.cmgid.value_or(0),
                                 {},
                                 {QStringLiteral("del")}});
    // The missing id decides, not a missing `current`: a bean passed in without cmgid also gets
    // the texts for creating.
    const bool isNew = !group_.cmgid;
    GroupEditForm::Texts texts;
    texts.title = translate(isNew ? QStringLiteral("创建报销项目") : QStringLiteral("编辑报销项目"));
    texts.emptyAvatarText = translate(QStringLiteral("项"));
    texts.caption = translate(QStringLiteral("点击修改 Logo"));
    texts.nameHint = translate(QStringLiteral("输入报销项目名..."));
    texts.withPhone = false;
    texts.saveText = translate(isNew ? QStringLiteral("创建") : QStringLiteral("保存"));
    form_ = new GroupEditForm(texts, group_, QString());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(form_);

    QPointer<ReimburseGroupEditSheet> self(this);
    auto *dateBody = new QWidget;
    auto *dateRow = new QHBoxLayout(dateBody);
    dateRow->setContentsMargins(10, 4, 10, 4);
    auto *calendar = new QLabel(AppIcons::glyph(AppIcon::calendarToday));
    calendar->setFont(AppIcons::font(18));
    dateRow->addWidget(calendar);
    auto *label = new QLabel(translate(QStringLiteral("立项日期")));
    dateRow->addWidget(label, 1);
    date_ = new QLabel;
    date_->setObjectName(QStringLiteral("ReimburseGroupEditDate"));
    dateRow->addWidget(date_);
    // The row reads in the body colours, not the button's tint.
    for (QLabel *text : {label, date_}) {
        ThemeFollow::setColor(text, QPalette::WindowText,
                              text == label ? ThemeColor(ZyContextExtensions::color87)
                                            : ThemeColor(ZyContextExtensions::color54));
    }
    auto *dateButton = new ZyTextButton(dateBody, [self] {
        if (self) {
            // A QCoro task starts running at once and goes on after its Task object is destroyed,
            // so the click need not wait for the picker.
            QCoro::Task<> picking = self->pickDate();
            Q_UNUSED(picking);
        }
    });
    dateButton->setObjectName(QStringLiteral("ReimburseGroupEditDateRow"));
    dateButton->setMinimumHeight(44);
    form_->addRow(dateButton);
    setTabOrder(form_->nameField(), dateButton);

    // Keeps group_ in step with the field as typed, spaces included; trimming waits until
    // onSave().
    connect(form_->nameField(), &QLineEdit::textChanged, this, [self](const QString &text) {
        if (self)
            self->group_.name = text;
    });
    connect(form_->nameField(), &QLineEdit::returnPressed, this, [dateButton] { dateButton->setFocus(); });
    form_->bindActions(this, &ReimburseGroupEditSheet::pickLogo, &ReimburseGroupEditSheet::onSave);
    showDate();
}

ReimburseGroupEditSheet::~ReimburseGroupEditSheet() = default;

// The day is taken after conversion to local time, since the stored moment can fall on another day
// elsewhere: 1 May 23:30 UTC reads as 2 May in a UTC+8 zone.
QString ReimburseGroupEditSheet::dateText() const
{
    const QDateTime date = group_.date.value_or(Clock::now());
    return formatDateSkeleton(date.toLocalTime().date(), QStringLiteral("yMd"), DataCenter::instance().languageCode());
}

void ReimburseGroupEditSheet::showDate()
{
    date_->setText(dateText());
}

// Sets two members at once: group_.icon is what the avatar shows and the save starts from,
// pickedIcon_ marks it as chosen in this edit. The copy has to come first, because the next line
// moves `icon` away.
void ReimburseGroupEditSheet::setPickedIcon(std::optional<QString> icon)
{
    pickedIcon_ = icon;
    group_.icon = std::move(icon);
    form_->showAvatar(group_.icon, group_.cmgid.value_or(0));
}

void ReimburseGroupEditSheet::setDate(const QDateTime &date)
{
    group_.date = date;
    showDate();
}

// A result that tests false leaves the logo as it was. The sheet may be gone once the picker
// returns, hence the test of `self`.
QCoro::Task<> ReimburseGroupEditSheet::pickLogo()
{
    QPointer<ReimburseGroupEditSheet> self(this);
    const PickedGroupPicture picked = co_await pickGroupPicture(this);
    if (self && picked)
        self->setPickedIcon(*picked);
}

// The picker opens on the project's date, or on today when it has none; closing it without a
// choice changes nothing.
QCoro::Task<> ReimburseGroupEditSheet::pickDate()
{
    QPointer<ReimburseGroupEditSheet> self(this);
    const std::optional<QDateTime> chosen
        = co_await DatePickerSheet::show(this, group_.date.value_or(Clock::now()), true, false);
    if (self && chosen)
        self->setDate(*chosen);
}

QCoro::Task<bool> ReimburseGroupEditSheet::onSave()
{
    // saving_ turns away a second save while the first is suspended in the upload. It is set
    // before the first co_await, so no other call can slip in between.
    if (saving_ || !ensureRecordPresent(this))
        co_return false;
    saving_ = true;
    QPointer<ReimburseGroupEditSheet> self(this);
    // Clears the flag on each way out below, early returns included. It goes through `self`
    // because the coroutine can outlive the sheet.
    const auto release = qScopeGuard([self] {
        if (self)
            self->saving_ = false;
    });
    // "  Trip " is stored as "Trip", and a name of spaces alone counts as empty.
    const QString name = form_->nameField()->text().trimmed();
    if (name.isEmpty()) {
        showToast(translate(QStringLiteral("请输入报销项目名")));
        form_->nameField()->setFocus();
        co_return false;
    }
    // The write works on its own copy, so after a failure group_ still holds the text as typed and
    // the user can try again.
    CommonGroupBean stored = group_;
    stored.name = name;

    const std::optional<GroupPictureUpload> upload
        = co_await uploadGroupPictureForSave(stored.icon, pickedIcon_, QStringLiteral("project logo not prepared"));
    // The members are used from here on, so `self` has to be tested first after the wait; an empty
    // `upload` ends the save with the dialog still open.
    if (!self || !upload)
        co_return false;
    // The address goes into the copy for this write and into group_ for a later one. With
    // pickedIcon_ cleared, a retry after a failed write passes the address and no picked file.
    if (upload->outcome == GroupPictureUpload::Outcome::uploaded) {
        stored.icon = upload->address;
        // A second try does not upload again.
        group_.icon = upload->address;
        pickedIcon_.reset();
    }
    try {
        // group_ takes the row the manager returns; when the call throws, the assignment does not
        // happen and group_ stays as it was.
        group_ = CommonGroupManager::instance().updateGroup(stored);
    } catch (const std::exception &error) {
        logError(QStringLiteral("project not saved"), error);
        showToast(translate(QStringLiteral("保存失败")));
        co_return false;
    }
    // Stored: only now the picked file and the replaced logo go.
    if (upload->pickedFile)
        OwnImageFiles::removeOwn(*upload->pickedFile);
    deleteReplacedGroupPicture(initialIcon_, group_.icon);
    // The stored logo is the new starting point, so a later comparison does not name the old one
    // again.
    initialIcon_ = group_.icon;
    closeZyDialog(this);
    co_return true;
}

// The transparent barrier does not close the dialog on a click beside it, so a stray click does
// not discard the input.
QCoro::Task<> ReimburseGroupEditSheet::show(QWidget *context, std::optional<CommonGroupBean> current)
{
    ZyDialogOptions options;
    options.showHeader = false;
    options.barrierDismissible = false;
    options.barrierColor = QColor(Qt::transparent);
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    co_await showZyDialog(context, new ReimburseGroupEditSheet(std::move(current)), options);
}
