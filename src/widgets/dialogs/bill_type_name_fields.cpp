/*
 * Builds the icon box, the name field and the letter switch over one shared working copy of a bill
 * type, and adds the steps that surround saving it. The field and the switch copy the bean, change
 * the copy and hand it to replace(); the listener then runs refresh(), which brings the box and
 * the switch back into line. The free functions take in the icon chooser's answer, check the type,
 * upload a local picture and work out a new type's place. The widgets hold the working copy by
 * reference, so its owner must outlive them.
 */
#include "widgets/dialogs/bill_type_name_fields.h"

#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/file_util.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/beans/book_type_records.h"
#include "core/managers/bill_type_manager.h"
#include "widgets/asset_picture.h"
#include "widgets/bill_type_icon.h"
#include "widgets/divider_line.h"
#include "widgets/my_list_tile.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_switch.h"

#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

const QString kNameFieldsQuestionPicture = QStringLiteral("assets/images/question.png");

// None and an empty string both count as having no icon.
bool typeHasIcon(const BillTypeBean &type)
{
    return type.icon && !type.icon->isEmpty();
}

// Reads the working copy afresh at each paint but does not listen to it, so it changes on screen
// only when its owner calls update() after a change.
class NameFieldsIconBox : public QWidget
{
public:
    NameFieldsIconBox(const Observable<BillTypeBean> &type, std::function<void()> onTap, bool onPopup, QWidget *parent)
        : QWidget(parent)
        , type_(type)
        , onTap_(std::move(onTap))
        , onPopup_(onPopup)
    {
        // The coordinates in paintEvent are written for exactly this size, so the two must change
        // together.
        setFixedSize(80, 80);
        setCursor(Qt::PointingHandCursor);
        // Without a focus policy the box would get no keys, and neither Space and Enter nor the
        // focus ring would work.
        setFocusPolicy(Qt::StrongFocus);
        setObjectName(QStringLiteral("iconBox"));
        setAccessibleName(translate(QStringLiteral("点击选择")));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        // On a raised box nothing is filled here, because the card around it supplies the
        // background.
        if (onPopup_) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(ZyContextExtensions::popupBackgroundColor(this));
            painter.drawRoundedRect(QRectF(rect()), 8, 8);
        }
        const BillTypeBean &type = type_.get();
        // A letter type needs no picture, so either condition is enough. The 50-pixel icon sits
        // centred: (80 - 50) / 2 = 15 on each side.
        if (typeHasIcon(type) || type.useWord()) {
            BillTypeIcon::Options icon;
            icon.type = type;
            icon.size = 50;
            icon.decoration = 0;
            icon.defIcon = kNameFieldsQuestionPicture;
            BillTypeIcon::paint(painter, QRectF(15, 15, 50, 50), icon, this);
        } else {
            // The 30-pixel question mark starts at x 25, which is (80 - 30) / 2, and ends at y 46;
            // the caption takes the strip from y 50 to 66.
            AssetPicture::paint(painter, QRectF(25, 16, 30, 30), kNameFieldsQuestionPicture);
            QFont font = painter.font();
            font.setPixelSize(10);
            painter.setFont(font);
            painter.setPen(ZyContextExtensions::color54(this));
            painter.drawText(QRectF(0, 50, 80, 16), Qt::AlignCenter, translate(QStringLiteral("点击选择")));
        }
        if (hasFocus()) {
            // The 1.5-pixel pen reaches 0.75 to each side of its path, so insetting the path by 1
            // keeps the ring from being cut off at the widget's edge.
            painter.setPen(QPen(ZyContextExtensions::tintColor(this), 1.5));
            // The brush may still hold the pop-up colour set above, which would fill the ring and
            // cover the icon.
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 7, 7);
        }
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Checking the release position lets the user cancel by dragging off the box before
        // letting go.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_)
            onTap_();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (onTap_
            && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
            // Returning without the base call leaves the key event accepted, so the dialog around
            // the box does not act on the same Enter.
            onTap_();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    const Observable<BillTypeBean> &type_;
    std::function<void()> onTap_;
    bool onPopup_;
};

} // namespace

BillTypeNameFields::BillTypeNameFields(Observable<BillTypeBean> &type, std::function<void()> onIconTap, Options options,
                                       QWidget *parent)
    : QWidget(parent)
    , type_(type)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // Created without a parent; the card or the row layout below takes it in. A raised box stands
    // on a card, hence the negation.
    iconBox_ = new NameFieldsIconBox(type_, std::move(onIconTap), !options.raisedBox, nullptr);
    if (options.raisedBox) {
        ZyCardOptions card;
        card.borderRadius = CornerRadii::all(8);
        auto *holder = new ZyCard(iconBox_, card);
        holder->setFixedSize(80, 80);
        row->addWidget(holder, 0, Qt::AlignTop);
    } else {
        row->addWidget(iconBox_, 0, Qt::AlignTop);
    }

    auto *fields = new QWidget;
    auto *column = new QVBoxLayout(fields);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    nameField_ = new QLineEdit;
    nameField_->setObjectName(QStringLiteral("nameField"));
    nameField_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    nameField_->setPlaceholderText(translate(QStringLiteral("建议4字内")));
    nameField_->setFrame(false);
    nameField_->setText(type_.get().name.value_or(QString()));
    // textEdited fires for the user's typing but not for setText(), so a name set by code does not
    // mark the field as edited.
    connect(nameField_, &QLineEdit::textEdited, this, [this](const QString &text) {
        nameEdited_ = true;
        BillTypeBean edited = type_.get();
        // Clearing the field stores an empty string, not none; missingField() treats the two
        // alike.
        edited.name = text;
        type_.replace(edited);
    });
    connect(nameField_, &QLineEdit::returnPressed, nameField_, [this] { nameField_->clearFocus(); });
    MyListTile::Options name;
    name.title = options.nameTitle;
    name.trailing = nameField_;
    name.expandTrailing = true;
    column->addWidget(new MyListTile(name));
    column->addWidget(new DividerLine(Qt::Horizontal));

    useWordSwitch_ = new ZyCupertinoSwitch(
        ZyContextExtensions::tintColor(this),
        [this](bool on) {
            BillTypeBean switched = type_.get();
            TypeRecords::setUseWord(switched, on);
            type_.replace(switched);
        },
        std::nullopt, type_.get().useWord());
    useWordSwitch_->setObjectName(QStringLiteral("useWordSwitch"));
    MyListTile::Options useWord;
    useWord.title = translate(QStringLiteral("设首字为图标"));
    useWord.subtitle = translate(QStringLiteral("试试分类名输入emoji"));
    useWord.trailing = useWordSwitch_;
    column->addWidget(new MyListTile(useWord));
    row->addWidget(fields, 1);
    // Listening starts last because refresh() uses the box and the switch without a null check.
    type_.listen(this, [this](const BillTypeBean &) { refresh(); });
}

// The name field is left out on purpose of this sync: a name put into the working copy by other
// code does not appear in the field through here, and typing is not disturbed.
void BillTypeNameFields::refresh()
{
    iconBox_->update();
    if (useWordSwitch_->value() != type_.get().useWord())
        useWordSwitch_->setValue(type_.get().useWord());
}

// Both parameters are taken by value because the coroutine still needs them after it has been
// suspended; references could dangle by then.
QCoro::Task<std::optional<QString>> uploadChosenTypeIcon(QString reference,
                                                         std::function<QCoro::Task<QString>(QByteArray)> upload)
{
    LoadingGuard loading;
    const std::optional<QString> file = FileUtil::localImageFile(reference);
    QFile picture(file.value_or(QString()));
    // `file` is tested first, so no attempt is made to open a QFile with an empty name.
    if (!file || !picture.open(QIODevice::ReadOnly)) {
        loading.hide();
        showToast(translate(QStringLiteral("图片处理失败")));
        co_return std::nullopt;
    }
    const QByteArray bytes = picture.readAll();
    // Closed before the wait: the bytes are already in memory, and some platforms refuse to delete
    // a file that is still open.
    picture.close();
    const QString address = co_await upload(bytes);
    // An empty address means failure. The local file is kept, so the same reference can be tried
    // again.
    if (address.isEmpty()) {
        loading.hide();
        showToast(translate(QStringLiteral("图片上传失败")));
        co_return std::nullopt;
    }
    // The picture is already up at this point, so a failed delete is only logged and the address
    // is still returned.
    try {
        FileUtil::deleteLocalImageIfNeed(reference);
    } catch (const std::exception &error) {
        logError(QStringLiteral("uploaded type icon file"), error);
    }
    loading.hide();
    co_return address;
}

namespace BillTypeDialogRules {

bool hasIcon(const BillTypeBean &type)
{
    return type.icon && !type.icon->isEmpty();
}

// The failure stops here, so a caller clearing several files can go on past one that cannot be
// deleted.
void removeMadeIcon(const QString &reference, const QString &logTag)
{
    try {
        FileUtil::deleteLocalImageIfNeed(reference);
    } catch (const std::exception &error) {
        logError(logTag, error);
    }
}

bool takeChosenIcon(BillTypeBean &type, const QVariantMap &icon, QSet<QString> &madeIcons)
{
    // An answer without "useWord" counts as a picture, so {"icon"} alone also turns a former
    // letter icon off.
    const bool useWord = icon.value(QStringLiteral("useWord"), false).toBool();
    TypeRecords::setUseWord(type, useWord);
    const QString reference = icon.value(QStringLiteral("icon")).toString();
    // A missing or empty "icon" clears the old picture instead of keeping it.
    type.icon = reference.isEmpty() ? std::nullopt : std::optional<QString>(reference);
    if (reference.startsWith(QLatin1String("file:")) && FileUtil::localImageFile(reference))
        madeIcons.insert(reference);
    return useWord;
}

// Reports one problem at a time, the icon first. A letter type with an empty name passes the icon
// check but is stopped by the name check, so a letter icon has a character to show.
std::optional<QString> missingField(const BillTypeBean &type)
{
    if (!hasIcon(type) && !type.useWord())
        return QStringLiteral("请选择分类图标");
    if (type.name.value_or(QString()).isEmpty())
        return QStringLiteral("请输入分类名称");
    return std::nullopt;
}

qint64 newTypeCount(const BillTypeBean &type, const std::function<bool(const BillTypeBean &)> &isParent)
{
    BillTypeManager &manager = BillTypeManager::instance();
    // A father id of none, 0 or below means a top-level type. A father with three cached sub-types
    // gives 3.
    if (type.fatherTid && *type.fatherTid >= 1)
        return qint64(manager.subTypesOf(*type.fatherTid).size());
    qint64 parents = 0;
    for (const BillTypeBean &cached : manager.types()) {
        // The id is tested first, so `isParent` is not called for a type without one.
        if (cached.tid && isParent(cached))
            ++parents;
    }
    return parents;
}

BillTypeBean revived(const BillTypeBean &stopped, const BillTypeBean &set)
{
    // Starting from the stopped type keeps its id, its name and whatever else is not assigned
    // below. The assignments copy none as well: without a father in `set`, the type comes back at
    // the top level.
    BillTypeBean back = stopped;
    back.del = std::nullopt;
    back.icon = set.icon;
    back.fatherTid = set.fatherTid;
    back.createTime = set.createTime;
    back.extend1 = set.extend1;
    back.extend2 = set.extend2;
    return back;
}

} // namespace BillTypeDialogRules
