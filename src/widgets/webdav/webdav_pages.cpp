/*
 * Lets the user connect a WebDAV server, tune its backups and pick a backup file from it. The
 * connection dialog tests a configuration and hands it back, the settings page edits the stored
 * configuration in place, and the chooser lists remote files. The two choosing dialogs write their
 * answer into a shared result before closing with true, and their static show coroutines read it
 * afterwards. The settings page instead saves each change through WebDavManager and rebuilds its
 * rows from what is stored. After waiting, the members check a guarded pointer, as the widget may
 * be gone by then.
 */
#include "widgets/webdav/webdav_pages.h"

#include "app/data_center.h"
#include "app/document_links.h"
#include "app/zy_context_extensions.h"
#include "common/action_sheet_dialog.h"
#include "common/color_ext.h"
#include "common/confirm_dialog.h"
#include "common/file_logger.h"
#include "common/http_fetch.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/http/cloud_backup_apis.h"
#include "core/managers/backup_sync_manager.h"
#include "widgets/calendar_date_picker/single_cupertino_picker.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/focus_node.h"
#include "widgets/jump_document.h"
#include "widgets/my_list_tile.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/place_theme.h"
#include "widgets/sheet/setting_sheet_rows.h"
#include "widgets/text_controller.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_cupertino_switch.h"
#include "widgets/zy_text_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr double kWebdavRadius = 16;
constexpr int kWebdavMargin = 10;
// The configuration keeps the backup interval in seconds while the pages show days; this converts
// between the two.
constexpr int kDaySeconds = 86400;

ZyCupertinoButton *webdavTintButton(const QString &text, std::function<void()> press, const QWidget *place)
{
    return tintButton(text, std::move(press), place, 15, QFont::Medium, QMargins(8, 10, 8, 10));
}

// A title line with a round button at its end.
QHBoxLayout *headerRow(QLabel *title, QWidget *button)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(title, 1);
    row->addWidget(button);
    return row;
}

// A sheet of paper with a folded corner, in the theme's tint.
class FileIcon : public QWidget
{
public:
    explicit FileIcon(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        setFixedSize(28, 28);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor tint = ZyContextExtensions::tintColor(this);
        // The page spans x 5 to 23 and y 2 to 26 in the 28 unit square. The fold of 6 cuts its top
        // right corner from (17, 2) to (23, 8).
        const QRectF page(5, 2, 18, 24);
        const double fold = 6;
        QPainterPath outline;
        outline.moveTo(page.left(), page.top());
        outline.lineTo(page.right() - fold, page.top());
        outline.lineTo(page.right(), page.top() + fold);
        outline.lineTo(page.right(), page.bottom());
        outline.lineTo(page.left(), page.bottom());
        outline.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.setBrush(ColorExt::withSafeOpacity(tint, 0.18));
        painter.drawPath(outline);
        painter.setPen(QPen(tint, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(outline);
        QPainterPath corner;
        corner.moveTo(page.right() - fold, page.top());
        corner.lineTo(page.right() - fold, page.top() + fold);
        corner.lineTo(page.right(), page.top() + fold);
        painter.drawPath(corner);
        // Three text lines at y 13, 17 and 21, each from x 9 to 19, which keeps them below the
        // fold.
        for (int line = 0; line < 3; ++line)
            painter.drawLine(QPointF(page.left() + 4, page.top() + 11 + line * 4),
                             QPointF(page.right() - 4, page.top() + 11 + line * 4));
    }
};

// A row that answers a click (and Enter or Space while it has the focus).
class FileRow : public QWidget
{
public:
    FileRow(const WebdavFileInfo &file, const QString &language, std::function<void()> chosen)
        : chosen_(std::move(chosen))
    {
        setObjectName(QStringLiteral("WebdavFileRow"));
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the row when the pointer enters or leaves, which the underMouse test in
        // paintEvent depends on.
        setAttribute(Qt::WA_Hover);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(10, 8, 10, 8);
        row->setSpacing(10);
        row->addWidget(new FileIcon);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        QLabel *name = PageKit::text(file.name(),
                                     PageKit::TextLook {.size = 14,
                                                        .weight = QFont::Medium,
                                                        .color = ZyContextExtensions::color87,
                                                        .alignment = Qt::AlignLeft,
                                                        .wrap = true});
        // The name comes from the server, so it is shown literally; automatic detection could read
        // a name containing tags as rich text.
        name->setTextFormat(Qt::PlainText);
        texts->addWidget(name);
        texts->addWidget(PageKit::text(WebdavChooseFile::formatTime(file.modificationTime, language),
                                       PageKit::TextLook {.size = 12,
                                                          .weight = QFont::Normal,
                                                          .color = ZyContextExtensions::color54,
                                                          .alignment = Qt::AlignLeft,
                                                          .wrap = true}));
        row->addLayout(texts, 1);
        setAccessibleName(file.name());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = standardThemeAt(this).pageBackground;
        if (underMouse() || hasFocus())
            fill = ColorExt::withSafeOpacity(ZyContextExtensions::tintColor(this), 0.14);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            chosen_();
    }
    // An ignored press would travel up to WebdavChooseFile::mousePressEvent, which closes the
    // chooser. Accepting it also makes sure that the release arrives here, where the row is
    // chosen.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
            chosen_();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    std::function<void()> chosen_;
};

// Returns the switch as a plain widget for a tile's trailing place and stores the typed pointer in
// `made`, so the caller can name it afterwards. `made` must not be null.
QWidget *settingSwitch(bool value, std::function<void(bool)> changed, const QWidget *place, ZyCupertinoSwitch **made)
{
    *made = new ZyCupertinoSwitch(ZyContextExtensions::tintColor(place), std::move(changed), std::nullopt, value);
    return *made;
}

QLabel *trailingText(const QString &text, const QWidget *)
{
    QLabel *label = PageKit::text(text,
                                  PageKit::TextLook {.size = 13,
                                                     .weight = QFont::Normal,
                                                     .color = ZyContextExtensions::color54,
                                                     .alignment = Qt::AlignRight,
                                                     .wrap = true});
    // Wrapping is switched off again so that the value stays on one line beside the tile's title.
    label->setWordWrap(false);
    return label;
}

} // namespace

// --- connection ---------------------------------------------------------------

bool WebdavConfigDialog::isCleartextAddress(const QString &address)
{
    const QString trimmed = address.trimmed();
    return trimmed.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive) && !Apis::isHttpsOrLoopback(trimmed);
}

// Builds the form from four parallel arrays whose order is fixed: host, user name, password, root
// folder. testAndSave reads the controllers by the same indices, so a new field has to be added in
// both places. Without a configuration the fields start empty.
WebdavConfigDialog::WebdavConfigDialog(const std::optional<WebdavConfig> &config, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("WebdavConfigDialog"));
    const QColor text87 = ZyContextExtensions::color87(this);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(20, 12, 20, 16);
    column->setSpacing(10);

    QLabel *title = PageKit::text(
        translate(QStringLiteral("WebDav配置")),
        PageKit::TextLook {
            .size = 18, .weight = QFont::DemiBold, .color = text87, .alignment = Qt::AlignLeft, .wrap = true});
    auto *help = new RoundIconButton(AppIcon::helpOutline, 32, 18, [this] {
        jumpDocument(this, translate(QStringLiteral("WebDav备份教程")), DataCenter::instance().links().webdavDocUrl());
    });
    help->setObjectName(QStringLiteral("WebdavHelp"));
    help->setToolTip(translate(QStringLiteral("WebDav备份教程")));
    column->addLayout(headerRow(title, help));

    const QString hints[4] = {translate(QStringLiteral("WebDav网址")), translate(QStringLiteral("用户名")),
                              translate(QStringLiteral("授权密码")), translate(QStringLiteral("根目录（选填）"))};
    const QString values[4] = {config ? config->host : QString(), config ? config->username : QString(),
                               config ? config->password : QString(), config ? config->dir.value_or(QString()) : QString()};
    for (int i = 0; i < 4; ++i) {
        controllers_[i] = new TextController(values[i], this);
        auto *field = new ZyTextField(controllers_[i]);
        field->setHint(hints[i]);
        field->setAccessibleName(hints[i]);
        field->setBackgroundColor(standardThemeAt(this).pageBackground);
        field->setBorderRadius(CornerRadii::all(8));
        field->setContentPadding(QMargins(10, 8, 10, 8));
        field->setTextInputAction(i < 3 ? ZyTextField::TextInputAction::next : ZyTextField::TextInputAction::done);
        if (i == 0)
            field->setKeyboardType(ZyTextField::KeyboardType::url);
        fields_[i] = field;
        column->addWidget(field);
    }
    fields_[0]->setObjectName(QStringLiteral("WebdavHost"));
    fields_[1]->setObjectName(QStringLiteral("WebdavUser"));
    fields_[2]->setObjectName(QStringLiteral("WebdavPassword"));
    fields_[3]->setObjectName(QStringLiteral("WebdavRoot"));
    // The echo mode belongs to QLineEdit, so the password is masked when the field's editor is
    // one.
    if (auto *line = qobject_cast<QLineEdit *>(fields_[2]->editor()))
        line->setEchoMode(QLineEdit::Password);
    // Submitting one of the first three fields moves the focus to the next one; the last field
    // just gives up the focus. The captured pointers stay valid because the fields live in the
    // same dialog.
    for (int i = 0; i < 3; ++i)
        fields_[i]->setOnSubmitted([next = fields_[i + 1]](const QString &) { next->focusNode()->requestFocus(); });
    fields_[3]->setOnSubmitted([this](const QString &) { fields_[3]->focusNode()->unfocus(); });

    cancel_ = greyCancelButton(translate(QStringLiteral("取消")), [this] { closeZyDialog(this); }, 15);
    cancel_->setObjectName(QStringLiteral("WebdavCancel"));
    save_ = webdavTintButton(translate(QStringLiteral("测试并保存")), [this] {
        // A QCoro task runs on when its handle is destroyed, so the button may start the save and
        // drop the handle. The coroutine itself reports the outcome to the user.
        QCoro::Task<> saving = testAndSave();
        Q_UNUSED(saving);
    }, this);
    save_->setObjectName(QStringLiteral("WebdavSave"));
    auto *buttons = new QWidget;
    buttons->setLayout(buttonRow({cancel_, save_}, 12));
    column->addSpacing(6);
    column->addWidget(buttons);
    setZyDialogDefaultButton(save_);

    DecoratedBox *card = dialogCard(body, &StandardThemeData::card, kWebdavRadius,
                                    QMargins(kWebdavMargin, kWebdavMargin, kWebdavMargin, kWebdavMargin));
    bareColumn(this)->addWidget(card);
}

// A press on a part that does not take it ends the typing, as the comment in show describes for a
// click beside the dialog.
void WebdavConfigDialog::mousePressEvent(QMouseEvent *event)
{
    for (ZyTextField *field : fields_)
        field->focusNode()->unfocus();
    QWidget::mousePressEvent(event);
}

// Checks the input, confirms an unencrypted address, tests the connection and closes the dialog
// only when the test passed. On failure the dialog stays open with the text as typed, so the user
// can correct it and try again.
QCoro::Task<> WebdavConfigDialog::testAndSave()
{
    // A second click while a connection test is running is dropped; testing_ is reset once the
    // test has returned.
    if (testing_)
        co_return;
    // The emptiness check is on the text as typed.
    for (int i = 0; i < 3; ++i) {
        if (controllers_[i]->text().isEmpty()) {
            showToast(translate(QStringLiteral("请输入配置项")));
            co_return;
        }
    }
    for (ZyTextField *field : fields_)
        field->focusNode()->unfocus();
    // The dialog can be destroyed while this coroutine is suspended. The guarded pointer then
    // turns null, and members must not be touched after a wait before it was checked.
    QPointer<WebdavConfigDialog> self(this);
    const QString host = controllers_[0]->text().trimmed();
    if (isCleartextAddress(host)) {
        const std::optional<bool> goOn = co_await showConfirmDialog(
            translate(QStringLiteral("提示")), translate(QStringLiteral("该地址未加密，密码和数据将以明文传输，确定继续吗？")),
            translate(QStringLiteral("继续")), translate(QStringLiteral("取消")));
        // The answer is optional, and comparing it with true treats no answer the same as a
        // refusal.
        if (goOn != true || !self)
            co_return;
    }
    WebdavConfig config;
    config.host = host;
    config.username = controllers_[1]->text().trimmed();
    config.password = controllers_[2]->text().trimmed();
    const QString root = controllers_[3]->text().trimmed();
    // An empty root is stored as no value; the constructor turns that back into an empty field.
    config.dir = root.isEmpty() ? std::nullopt : std::optional<QString>(root);
    // With -1 there is no limit on the number of files: limitIndex maps it to entry 0 and the
    // settings row shows the unlimited text. The interval starts at one day, and the values set
    // here can be changed later on the settings page.
    config.filenum = -1;
    config.duration = kDaySeconds;
    config.autobackup = true;
    config.lastBackupTime = 0;
    config.quality = 0;
    config.saveImage = false;
    testing_ = true;
    LoadingGuard loading(translate(QStringLiteral("正在测试连接")));
    const bool passed = co_await WebDavManager::instance().testConfig(config);
    // The guard is a local of the coroutine, so the overlay can be taken down before checking
    // whether the dialog still exists.
    loading.hide();
    if (!self)
        co_return;
    testing_ = false;
    if (passed) {
        *result_ = config;
        closeZyDialog(this, true);
        co_return;
    }
    showToast(translate(QStringLiteral("配置失败，请检查参数")));
}

// Yields the tested configuration, or nothing when the dialog was cancelled or there is no widget
// to show it on. This coroutine does not save it; that is left to the caller.
QCoro::Task<std::optional<WebdavConfig>> WebdavConfigDialog::show(QWidget *context, std::optional<WebdavConfig> config)
{
    QWidget *place = context ? context : zyRootContext();
    if (!place)
        co_return std::nullopt;
    auto *dialog = new WebdavConfigDialog(config);
    // The shared result is fetched before waiting, so it can still be read when the dialog has
    // been destroyed after closing.
    const std::shared_ptr<std::optional<WebdavConfig>> result = dialog->result();
    // The card has a margin of 10 on both sides, so the dialog needs 20 more than the card's own
    // maximum width.
    ZyDialogOptions options = cardDialogOptions(kMaxWidth + 2 * kWebdavMargin);
    // Closed by its buttons only: a click beside it just ends the typing.
    options.barrierDismissible = false;
    QCoro::Task<std::optional<QVariant>> shown = showZyDialog(place, dialog, std::move(options));
    const std::optional<QVariant> answer = co_await shown;
    if (!answer || !answer->toBool())
        co_return std::nullopt;
    co_return *result;
}

// --- advanced settings --------------------------------------------------------

QStringList WebdavSettingPage::intervalEntries()
{
    QStringList entries;
    for (int days = 1; days <= 7; ++days)
        entries.append(translate(QStringLiteral("%s天")).replace(QStringLiteral("%s"), QString::number(days)));
    return entries;
}

// Entry 0 means unlimited, so for the counts 1 to 29 the index equals the count and chooseLimit
// can store it unchanged.
QStringList WebdavSettingPage::limitEntries()
{
    QStringList entries {translate(QStringLiteral("不限制"))};
    for (int count = 1; count <= 29; ++count)
        entries.append(QString::number(count));
    return entries;
}

// Three days are 259200 seconds: 259200 / 86400 - 1 = 2, the third entry. The clamp keeps other
// durations on the list: 0 would give -1 and becomes 0, and 30 days would give 29 and becomes 6.
int WebdavSettingPage::intervalIndex(const WebdavConfig &config)
{
    return std::clamp(config.duration / kDaySeconds - 1, 0, 6);
}

// A count outside 1 to 29, such as the initial -1, selects the unlimited entry.
int WebdavSettingPage::limitIndex(const WebdavConfig &config)
{
    return config.filenum > 0 && config.filenum <= 29 ? config.filenum : 0;
}

WebdavSettingPage::WebdavSettingPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("WebdavSettingPage"));
    column_ = bareColumn(this);
    column_->setContentsMargins(12, 8, 12, 12);
    rebuild();
}

// Reads the stored configuration anew, edits that copy and saves it, so a change made while a
// picker was open is not overwritten with older values. Without a configuration nothing happens.
// The queued rebuild is tied to this page and is dropped when the page is destroyed first.
void WebdavSettingPage::change(const std::function<void(WebdavConfig &)> &edit)
{
    std::optional<WebdavConfig> config = WebDavManager::instance().config();
    if (!config)
        return;
    edit(*config);
    WebDavManager::instance().saveConfig(std::move(config));
    // Redrawn once the switch that reported the change has finished with it.
    QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
}

// Replaces the whole body instead of updating rows, since the set of rows depends on the
// configuration. The name of the focused widget is noted first, because that widget goes with the
// old body; rows are found again by object name, so the names must stay the same from one rebuild
// to the next.
void WebdavSettingPage::rebuild()
{
    QWidget *focused = focusWidget();
    const QString focusedName = focused ? focused->objectName() : QString();
    if (body_)
        body_->deleteLater();
    // Some rows are not created in each state, so the pointers are cleared to avoid keeping ones
    // into the old body.
    autoBackup_ = saveImage_ = nullptr;
    interval_ = limit_ = quality_ = nullptr;
    const std::optional<WebdavConfig> config = WebDavManager::instance().config();
    auto *body = new QWidget(this);
    body_ = body;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column_->addWidget(body);
    if (!config) {
        column->addWidget(PageKit::text(translate(QStringLiteral("未配置")),
                                        PageKit::TextLook {.size = 14,
                                                           .weight = QFont::Normal,
                                                           .color = ZyContextExtensions::color54,
                                                           .alignment = Qt::AlignCenter,
                                                           .wrap = true}));
        return;
    }
    const QColor heading = ZyContextExtensions::color54(this);
    // Wraps a coroutine as a plain tap handler. The task handle is dropped at once and the
    // coroutine runs on by itself.
    const auto runTask = [](std::function<QCoro::Task<>()> action) {
        return [action = std::move(action)] {
            QCoro::Task<> running = action();
            Q_UNUSED(running);
        };
    };

    column->addWidget(PageKit::text(
        translate(QStringLiteral("备份设置")),
        PageKit::TextLook {
            .size = 13, .weight = QFont::DemiBold, .color = heading, .alignment = Qt::AlignLeft, .wrap = true}));
    QList<QWidget *> backupRows;
    MyListTileOptions autoOptions;
    autoOptions.title = translate(QStringLiteral("自动备份"));
    autoOptions.trailing = settingSwitch(
        config->autobackup, [this](bool on) { change([on](WebdavConfig &edit) { edit.autobackup = on; }); }, this,
        &autoBackup_);
    autoBackup_->setObjectName(QStringLiteral("WebdavAutoBackup"));
    autoBackup_->setAccessibleName(autoOptions.title);
    backupRows.append(new MyListTile(autoOptions));
    // The interval and the file limit apply to automatic backups, so their rows exist only while
    // the switch is on. Turning it off hides them but leaves their stored values alone.
    if (config->autobackup) {
        MyListTileOptions interval;
        interval.title = translate(QStringLiteral("每隔 %s 天"))
                             .replace(QStringLiteral("%s"), QString::number(config->duration / kDaySeconds));
        interval.subtitle = translate(QStringLiteral("打开APP时自动执行备份"));
        interval.showArrow = true;
        interval.onTap = runTask([this] { return chooseInterval(); });
        interval_ = new MyListTile(interval);
        interval_->setObjectName(QStringLiteral("WebdavInterval"));
        backupRows.append(interval_);
        MyListTileOptions limit;
        limit.title = translate(QStringLiteral("最大备份文件数量"));
        limit.subtitle = translate(QStringLiteral("超过则会自动删除最早备份的文件"));
        limit.trailing = trailingText(
            config->filenum > 0 ? QString::number(config->filenum) : translate(QStringLiteral("不限制")), this);
        limit.showArrow = true;
        limit.onTap = runTask([this] { return chooseLimit(); });
        limit_ = new MyListTile(limit);
        limit_->setObjectName(QStringLiteral("WebdavLimit"));
        backupRows.append(limit_);
    }
    column->addWidget(SettingSheetRows::card(backupRows));

    column->addWidget(PageKit::text(
        translate(QStringLiteral("存储设置")),
        PageKit::TextLook {
            .size = 13, .weight = QFont::DemiBold, .color = heading, .alignment = Qt::AlignLeft, .wrap = true}));
    QList<QWidget *> storageRows;
    MyListTileOptions image;
    image.title = translate(QStringLiteral("图片私有存储"));

    image.trailing = settingSwitch(
        config->saveImage, [this](bool on) { change([on](WebdavConfig &edit) { edit.saveImage = on; }); }, this,
        &saveImage_);
    saveImage_->setObjectName(QStringLiteral("WebdavSaveImage"));
    saveImage_->setAccessibleName(image.title);
    storageRows.append(new MyListTile(image));
    // The two notes wrap below the row: a tile's subtitle keeps to one line.
    QLabel *notes = PageKit::text(
        translate(QStringLiteral("1.由于第三方网盘的访问权限限制，通过链接分享的账单无法正常显示图片。")) + u'\n'
            + translate(QStringLiteral("2.为了账本成员能正常显示共享账本的账单图片，所以依旧保存在栗朵记账服务器。")),
        PageKit::TextLook {.size = 11,
                           .weight = QFont::Normal,
                           .color = ZyContextExtensions::color54,
                           .alignment = Qt::AlignLeft,
                           .wrap = true});
    notes->setObjectName(QStringLiteral("WebdavImageNotes"));
    notes->setContentsMargins(10, 0, 10, 8);
    storageRows.append(notes);
    // The quality row appears once private image storage is on; the rebuild after the switch adds
    // or removes it.
    if (config->saveImage) {
        MyListTileOptions quality;
        quality.title = translate(QStringLiteral("图片质量"));
        quality.trailing = trailingText(config->qualityDescription(), this);
        quality.showArrow = true;
        quality.onTap = runTask([this] { return chooseQuality(); });
        quality_ = new MyListTile(quality);
        quality_->setObjectName(QStringLiteral("WebdavQuality"));
        storageRows.append(quality_);
    }
    column->addWidget(SettingSheetRows::card(storageRows));
    column->addStretch(1);
    // The keyboard stays where it was across the redraw.
    if (!focusedName.isEmpty()) {
        // The search covers the new body alone, because the old one may still hold a widget of the
        // same name. A row that no longer exists is not found, and the focus is then not restored.
        if (QWidget *again = body->findChild<QWidget *>(focusedName))
            again->setFocus(Qt::OtherFocusReason);
    }
}

// Opens the picker on the stored interval and saves the choice in seconds: index 2 becomes (2 + 1)
// * 86400 = 259200, the reverse of intervalIndex.
QCoro::Task<> WebdavSettingPage::chooseInterval()
{
    const std::optional<WebdavConfig> config = WebDavManager::instance().config();
    if (!config)
        co_return;
    QPointer<WebdavSettingPage> self(this);
    const int chosen = co_await showSingleCupertinoPicker(this, intervalEntries(), translate(QStringLiteral("备份间隔")),
                                                          intervalIndex(*config));
    if (self)
        change([chosen](WebdavConfig &edit) { edit.duration = (chosen + 1) * kDaySeconds; });
}

// The chosen index is stored as it is: 0 for unlimited, otherwise the count itself.
QCoro::Task<> WebdavSettingPage::chooseLimit()
{
    const std::optional<WebdavConfig> config = WebDavManager::instance().config();
    if (!config)
        co_return;
    QPointer<WebdavSettingPage> self(this);
    const int chosen = co_await showSingleCupertinoPicker(this, limitEntries(),
                                                          translate(QStringLiteral("最大备份文件数量")), limitIndex(*config));
    if (self)
        change([chosen](WebdavConfig &edit) { edit.filenum = chosen; });
}

QCoro::Task<> WebdavSettingPage::chooseQuality()
{
    QPointer<WebdavSettingPage> self(this);
    // The number beside each entry is what ends up in the configuration: 0 for the original image,
    // 1 for 1080p, 2 for 720p. When no entry is chosen, the stored quality stays.
    const std::optional<int> chosen = co_await showActionSheetDialog(
        translate(QStringLiteral("图片质量")),
        {ActionSheetItem {translate(QStringLiteral("原图")), 0}, ActionSheetItem {QStringLiteral("1080p"), 1},
         ActionSheetItem {QStringLiteral("720p"), 2}});
    if (self && chosen)
        change([quality = *chosen](WebdavConfig &edit) { edit.quality = quality; });
}

// Does not wait for the dialog's answer, because each change on the page is saved when it is made.
void WebdavSettingPage::show(QWidget *context)
{
    QWidget *place = context ? context : zyRootContext();
    if (!place)
        return;
    ZyDialogOptions options;
    options.title = translate(QStringLiteral("WebDav高级配置"));
    options.constraints = SizeLimits {0, 460, 0, std::numeric_limits<double>::infinity()};
    QCoro::Task<std::optional<QVariant>> shown = showZyDialog(place, new WebdavSettingPage, std::move(options));
    Q_UNUSED(shown);
}

// --- file chooser ---------------------------------------------------------------

QString WebdavChooseFile::formatTime(const QDateTime &time, const QString &language)
{
    const QLocale locale(language.isEmpty() ? QStringLiteral("zh_CN") : language);
    // "yMMMd": the year, the short month and the day in the language's order.
    const QString day = locale.language() == QLocale::Chinese || locale.language() == QLocale::Japanese
        ? locale.toString(time.date(), QStringLiteral("yyyy年M月d日"))
        : locale.language() == QLocale::Korean ? locale.toString(time.date(), QStringLiteral("yyyy년 M월 d일"))
                                               : locale.toString(time.date(), QStringLiteral("MMM d, yyyy"));
    return day + QLatin1Char(' ') + locale.toString(time.date(), QStringLiteral("ddd")) + QLatin1Char(' ')
        + time.time().toString(QStringLiteral("HH:mm:ss"));
}

// Builds the frame with the empty view already in body_. The files are not read here but when the
// chooser is first shown, and showFiles later swaps between the empty view and the list.
WebdavChooseFile::WebdavChooseFile(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("WebdavChooseFile"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(8);
    QLabel *title = PageKit::text(translate(QStringLiteral("文件列表")),
                                  PageKit::TextLook {.size = 18,
                                                     .weight = QFont::DemiBold,
                                                     .color = ZyContextExtensions::color87,
                                                     .alignment = Qt::AlignLeft,
                                                     .wrap = true});
    auto *close = new RoundIconButton(AppIcon::close, 32, 18, [this] { closeZyDialog(this); });
    close->setObjectName(QStringLiteral("WebdavChooseClose"));
    close->setToolTip(translate(QStringLiteral("关闭")));
    column->addLayout(headerRow(title, close));
    body_ = new QVBoxLayout;
    body_->setSpacing(6);
    column->addLayout(body_);
    EmptyViewOptions empty;
    empty.title = translate(QStringLiteral("未发现备份文件(.velnor)"));
    empty.height = 180;
    empty_ = new EmptyView(empty);
    empty_->setObjectName(QStringLiteral("WebdavNoFiles"));
    body_->addWidget(empty_);
    DecoratedBox *card = dialogCard(content, &StandardThemeData::card, kWebdavRadius,
                                    QMargins(kWebdavMargin, kWebdavMargin, kWebdavMargin, kWebdavMargin));
    bareColumn(this)->addWidget(card);
}

// Show events can come more than once, for instance after the window was minimised. asked_ limits
// the automatic listing to the first one.
void WebdavChooseFile::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (asked_)
        return;
    asked_ = true;
    QCoro::Task<> loading = reload();
    Q_UNUSED(loading);
}

QCoro::Task<> WebdavChooseFile::reload()
{
    // Set here too, so that a direct call before the chooser is shown does not lead to a second
    // listing from showEvent.
    asked_ = true;
    QPointer<WebdavChooseFile> self(this);
    QList<WebdavFileInfo> files;
    // The listing can be long on a slow server: the overlay says so and its
    // cancel ends it, which leaves the chooser as after a failed listing.
    LoadingGuard loading(translate(QStringLiteral("正在读取备份文件列表")));
    BackupSyncManager::offerCancel();
    // The token is kept in a local shared pointer, so it can still be asked after the wait whether
    // the user cancelled.
    const std::shared_ptr<HttpCancelToken> cancel = BackupSyncManager::instance().transferCancelToken();
    try {
        files = co_await WebDavManager::instance().getFiles(cancel);
    } catch (const std::exception &error) {
        // A failed listing looks like an empty one.
        if (!cancel->isCancelled())
            logError(QStringLiteral("WebdavChooseFile"), error);
    }
    loading.hide();
    if (!self)
        co_return;
    files_ = std::move(files);
    // Also set after a failed or cancelled listing: it tells that an attempt has ended, not that
    // it succeeded.
    loaded_ = true;
    showFiles();
}

// Can run repeatedly: it drops the previous list and builds a new one from files_. With no files
// the empty view takes its place and list_ stays null.
void WebdavChooseFile::showFiles()
{
    if (list_) {
        list_->deleteLater();
        list_ = nullptr;
    }
    rows_.clear();
    empty_->setVisible(files_.isEmpty());
    if (files_.isEmpty())
        return;
    auto *inner = new QWidget;
    auto *rows = new QVBoxLayout(inner);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    const QString language = DataCenter::instance().languageCode();
    for (const WebdavFileInfo &file : files_) {
        // The handler copies the file, so the choice stays valid even if files_ is replaced. It
        // stores the result before closing, as show reads it right after the answer.
        auto *row = new FileRow(file, language, [this, file] {
            *result_ = file;
            closeZyDialog(this, true);
        });
        rows_.append(row);
        rows->addWidget(row);
    }
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("WebdavFileList"));
    scroll->setWidget(inner);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Its own height, not the window's: the card stays as tall as its rows.
    scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    const QWidget *top = window();
    const int windowHeight = top ? top->height() : 800;
    const int wanted = int(files_.size()) * 60;
    // Allows 60 units a row, at least 180 and at most 70 percent of the window. In a window 800
    // high, 5 files give 300, while 20 files would want 1200 and get 560 with scrolling. The inner
    // max keeps the upper bound from dropping below 180 in a low window, which std::clamp does not
    // permit.
    scroll->setFixedHeight(std::clamp(wanted, 180, std::max(180, int(windowHeight * 0.7))));
    list_ = scroll;
    body_->addWidget(scroll);
}

void WebdavChooseFile::mousePressEvent(QMouseEvent *event)
{
    // Anywhere but a row or the close button closes the chooser.
    event->accept();
    closeZyDialog(this);
}

// Yields the chosen file, or nothing when the chooser was closed without a choice. As in
// WebdavConfigDialog::show, the shared result is taken before the wait so that it outlives the
// widget.
QCoro::Task<std::optional<WebdavFileInfo>> WebdavChooseFile::show(QWidget *context)
{
    QWidget *place = context ? context : zyRootContext();
    if (!place)
        co_return std::nullopt;
    auto *chooser = new WebdavChooseFile;
    const std::shared_ptr<std::optional<WebdavFileInfo>> result = chooser->result_;
    ZyDialogOptions options = cardDialogOptions(kMaxWidth + 2 * kWebdavMargin);
    QCoro::Task<std::optional<QVariant>> shown = showZyDialog(place, chooser, std::move(options));
    const std::optional<QVariant> answer = co_await shown;
    if (!answer || !answer->toBool())
        co_return std::nullopt;
    co_return *result;
}
