#include "widgets/sheet/bill_type_choose_sheet.h"

#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/file_util.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/beans/bill_book_bean.h"
#include "core/db/beans/book_type_records.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "platform/photo_library.h"
#include "platform/platform_registry.h"
#include "widgets/bill_type_icon.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/zy_text_button.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <cmath>

namespace {

constexpr double kIconSize = 50;
constexpr double kIconInset = 8;
constexpr double kRunSpacing = 8;
constexpr qint64 kFirstSystemTid = 495;
constexpr qint64 kLastSystemTid = 512;

bool isSystemTid(std::optional<qint64> tid)
{
    return tid && *tid >= kFirstSystemTid && *tid <= kLastSystemTid;
}

BillTypeIconChooseSheet::ViewBuilder &viewBuilder()
{
    static BillTypeIconChooseSheet::ViewBuilder builder;
    return builder;
}

QFont nameFont()
{
    QFont font;
    font.setPixelSize(14);
    return font;
}

} // namespace

BillTypeChooseGrid::Geometry BillTypeChooseGrid::geometryFor(double windowWidth)
{
    const double w = windowWidth - 24;
    if (w <= 0)
        return {};
    const int columns = std::max(int(std::floor(w / 70)), 5);
    const int cell = int(std::floor(w / columns));
    return {columns, cell, std::fmod(w, cell) / 2 + 12};
}

BillTypeChooseGrid::BillTypeChooseGrid(QList<BillTypeBean> types, std::optional<qint64> markedTid,
                                       std::function<void(const BillTypeBean &)> onPick, QWidget *parent)
    : QWidget(parent)
    , types_(std::move(types))
    , markedTid_(markedTid)
    , onPick_(std::move(onPick))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setCursor(Qt::PointingHandCursor);
}

BillTypeChooseGrid::Geometry BillTypeChooseGrid::geometry() const
{
    // The cells follow the window, as the sheet is as wide as it can be.
    const QWidget *host = window();
    return geometryFor(host && host != this ? std::min(host->width(), width() + 24) : width() + 24);
}

double BillTypeChooseGrid::cellHeight() const
{
    return kIconSize + 2 * kIconInset + QFontMetricsF(nameFont()).height() + 4;
}

QRectF BillTypeChooseGrid::cellRect(int index) const
{
    const Geometry shape = geometry();
    if (shape.columns == 0)
        return {};
    const int row = index / shape.columns;
    const int column = index % shape.columns;
    // The margins include the sheet's 12 of padding.
    return QRectF(shape.sideMargin - 12 + column * shape.cellWidth, row * (cellHeight() + kRunSpacing),
                  shape.cellWidth, cellHeight());
}

int BillTypeChooseGrid::heightForWidth(int width) const
{
    const Geometry shape = geometryFor(width + 24);
    if (shape.columns == 0 || types_.isEmpty())
        return 0;
    const int rows = int((types_.size() + shape.columns - 1) / shape.columns);
    return qCeil(rows * cellHeight() + (rows - 1) * kRunSpacing + 20);
}

QSize BillTypeChooseGrid::sizeHint() const
{
    return QSize(376, heightForWidth(376));
}

void BillTypeChooseGrid::resizeEvent(QResizeEvent *)
{
    setMinimumHeight(heightForWidth(width()));
}

void BillTypeChooseGrid::pick(int index)
{
    if (index >= 0 && index < types_.size() && onPick_)
        onPick_(types_[index]);
}

void BillTypeChooseGrid::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = nameFont();
    for (int i = 0; i < types_.size(); ++i) {
        const QRectF cell = cellRect(i);
        BillTypeIcon::Options icon;
        icon.type = types_[i];
        icon.size = kIconSize;
        icon.insets = QMarginsF(kIconInset, kIconInset, kIconInset, kIconInset);
        icon.selected = markedTid_ && types_[i].tid == markedTid_;
        const QSizeF outer = BillTypeIcon::outerSize(icon);
        BillTypeIcon::paint(painter, QRectF(cell.center().x() - outer.width() / 2, cell.top(), outer.width(),
                                            outer.height()),
                            icon, this);
        painter.setFont(font);
        painter.setPen(icon.selected ? ZyContextExtensions::foregroundColor(this) : ZyContextExtensions::color87(this));
        painter.drawText(QRectF(cell.left(), cell.top() + outer.height(), cell.width(), cell.height() - outer.height()),
                         Qt::AlignHCenter | Qt::AlignTop,
                         QFontMetricsF(font).elidedText(types_[i].shortname(), Qt::ElideRight, cell.width() - 2));
    }
}

void BillTypeChooseGrid::mouseReleaseEvent(QMouseEvent *event)
{
    for (int i = 0; i < types_.size(); ++i) {
        if (cellRect(i).contains(event->position())) {
            pick(i);
            return;
        }
    }
}

QList<BillTypeBean> BillTypeChooseSheet::listedTypes(qint64 income, std::optional<qint64> bid, bool showSystemTypes)
{
    BillTypeManager &manager = BillTypeManager::instance();
    QList<BillTypeBean> fathers;
    bool shared = false;
    if (bid) {
        const BillBookBean book = BookManager::instance().bookOf(*bid);
        shared = book.isShare();
        fathers = BookRecords::fatherTypes(book, income);
        if (fathers.isEmpty() && !shared)
            fathers = manager.usefulTypesOfIncome(income);
    } else {
        fathers = manager.usefulTypesOfIncome(income);
    }
    QList<BillTypeBean> listed;
    for (const BillTypeBean &father : fathers) {
        if (isSystemTid(father.tid))
            continue;
        listed.append(father);
        if (father.tid)
            listed.append(manager.usefulSubTypesOf(*father.tid));
    }
    if (showSystemTypes) {
        for (const BillTypeBean &type : manager.types()) {
            if (isSystemTid(type.tid) && type.income == income && type.del.value_or(2) == 2)
                listed.append(type);
        }
    }
    return listed;
}

QString BillTypeChooseSheet::titleOf(qint64 income)
{
    return income == 2 ? QStringLiteral("选择支出分类") : QStringLiteral("选择收入分类");
}

QCoro::Task<std::optional<BillTypeBean>> BillTypeChooseSheet::show(QWidget *context, qint64 income,
                                                                   std::optional<qint64> bid, bool showSystemTypes,
                                                                   std::optional<qint64> tid)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(12, 0, 12, 0);
    auto *scroll = new QScrollArea(body);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPointer<QWidget> bodyGuard = body;
    auto *grid = new BillTypeChooseGrid(listedTypes(income, bid, showSystemTypes), tid, [bodyGuard](const BillTypeBean &type) {
        if (bodyGuard)
            closeZyDialog(bodyGuard, QVariant::fromValue(type));
    });
    scroll->setWidget(grid);
    column->addWidget(scroll);
    ZyDialogOptions options;
    options.title = translate(titleOf(income));
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    const std::optional<QVariant> result = co_await showZyDialog(context, body, options);
    if (!result || result->userType() != qMetaTypeId<BillTypeBean>())
        co_return std::nullopt;
    co_return result->value<BillTypeBean>();
}

void BillTypeIconChooseSheet::setViewBuilder(ViewBuilder builder)
{
    viewBuilder() = std::move(builder);
}

QWidget *BillTypeIconChooseSheet::buildDefaultView(std::function<void(QVariantMap)> choose)
{
    auto *view = new QWidget;
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    // The icons of the catalogue when it has been fetched, else those the
    // local types use, each with its name as the suggested type name.
    QList<BillTypeBean> icons;
    QSet<QString> seen;
    for (const BillTypeBean &type : BillTypeManager::instance().usefulLocalTypes()) {
        if (!type.icon || type.icon->isEmpty() || type.useWord() || seen.contains(*type.icon))
            continue;
        seen.insert(*type.icon);
        icons.append(type);
    }
    auto *scroll = new QScrollArea(view);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPointer<QWidget> guard = view;
    scroll->setWidget(new BillTypeChooseGrid(icons, std::nullopt, [guard, choose](const BillTypeBean &type) {
        QVariantMap icon;
        icon.insert(QStringLiteral("icon"), type.icon.value_or(QString()));
        icon.insert(QStringLiteral("name"), type.shortname());
        icon.insert(QStringLiteral("useWord"), false);
        choose(icon);
        if (guard)
            closeZyDialog(guard, icon);
    }));
    column->addWidget(scroll, 1);
    auto *album = new ZyTextButton(new QLabel(translate(QStringLiteral("相册"))), [guard, choose]() {
        [](QPointer<QWidget> guard, std::function<void(QVariantMap)> choose) -> QCoro::Task<> {
            auto *library = PlatformRegistry::instance().find<PhotoLibrary>();
            if (!library)
                co_return;
            const std::optional<QString> picked = co_await library->pickImage();
            if (!picked || !guard)
                co_return;
            // An icon is at most 80 × 80; it becomes a file of the picture
            // store, which the type editor uploads when the type is saved.
            QImage picture(*picked);
            if (picture.isNull()) {
                showToast(translate(QStringLiteral("图片处理失败")));
                co_return;
            }
            picture = picture.scaled(80, 80, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            picture.save(&buffer, "PNG");
            try {
                const QString temporary = FileUtil::saveImageWithBytes(bytes, QStringLiteral("png"));
                const QString reference = FileUtil::moveFileToDocumentDir(temporary);
                FileUtil::deleteFile(temporary);
                QVariantMap icon;
                icon.insert(QStringLiteral("icon"), reference);
                choose(icon);
                if (guard)
                    closeZyDialog(guard, icon);
            } catch (const std::exception &error) {
                logError(QStringLiteral("BillTypeIconChooseSheet album"), error);
                showToast(translate(QStringLiteral("图片处理失败")));
            }
        }(guard, choose);
    });
    column->addWidget(album);
    view->setMinimumHeight(360);
    return view;
}

QCoro::Task<std::optional<QVariantMap>> BillTypeIconChooseSheet::show(QWidget *context, Callback callback)
{
    // The relay passes the first choice on and drops the rest; a close
    // without any choice tells the callback nothing, once.
    auto called = std::make_shared<bool>(false);
    const auto relay = [called, callback](std::optional<QVariantMap> icon) {
        if (*called)
            return;
        *called = true;
        if (callback)
            callback(std::move(icon));
    };
    const auto choose = [relay](QVariantMap icon) { relay(std::move(icon)); };
    QWidget *view = viewBuilder() ? viewBuilder()(choose) : buildDefaultView(choose);
    ZyDialogOptions options;
    options.showHeader = false;
    const std::optional<QVariant> result = co_await showZyDialog(context, view, options);
    relay(std::nullopt);
    if (!result || !result->canConvert<QVariantMap>())
        co_return std::nullopt;
    co_return result->toMap();
}
