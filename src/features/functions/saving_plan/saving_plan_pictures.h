#pragma once

#include <QCoro/QCoroTask>
#include <QSizeF>
#include <QString>

#include <optional>

class QPainter;
class QRectF;
class QWidget;
struct SavingBankBean;

// The plan pages' own pictures (plan logos, the summary background): a
// picked local file is shrunk and uploaded, anything else is kept as given.
namespace SavingPlanPictures {

// The reference to store for `picked`: the uploaded address of a local
// file, or `picked` itself. None after the toast "图片处理失败" or
// "图片上传失败".
QCoro::Task<std::optional<QString>> storeable(QString picked, QSizeF size, QString tag);

// Releases a picture the user's plan no longer uses: the user's own uploads
// on the server and a local copy inside the picture store; anything else
// is left alone.
void release(const std::optional<QString> &reference);

// Paints the plan's picture (SavingPlans::imageProvider) into `box`: a
// packaged icon or no picture contained, the user's own picture covering
// the box, clipped to `radius`.
void paintPlanImage(QPainter &painter, const QRectF &box, const SavingBankBean &plan, double radius = 0);
// Repaints `widget` whenever a web picture arrives.
void repaintOnImages(QWidget *widget);

} // namespace SavingPlanPictures
