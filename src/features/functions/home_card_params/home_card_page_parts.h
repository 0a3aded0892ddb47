#pragma once

#include "core/beans/home/home_card_bean.h"
#include "core/beans/home/param/base_param.h"
#include "widgets/theme_follow.h"

#include <QColor>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;
class QWidget;

Q_DECLARE_METATYPE(ParamPtr)
Q_DECLARE_METATYPE(ParamList)
Q_DECLARE_METATYPE(HomeCardBean)

// Pieces the card parameter pages share.
namespace HomeCardPageParts {

// A column without margins or spacing on `owner`.
QVBoxLayout *column(QWidget *owner);
// The page's frame: a title bar (back control, `title` or `titleWidget`, an
// optional action) over the body column it returns. The back control runs
// `onBack`.
QVBoxLayout *frame(QWidget *page, const QString &title, std::function<void()> onBack, QWidget *titleWidget = nullptr,
                   QWidget *action = nullptr);
// Closes the dialog or page that holds `page` with `result` (none: no result).
void close(QWidget *page, const std::optional<QVariant> &result);
// The value a page closed its dialog with, when it is a `T`.
template<class T> std::optional<T> resultOf(const std::optional<QVariant> &result)
{
    if (!result || !result->canConvert<T>())
        return std::nullopt;
    return result->value<T>();
}

} // namespace HomeCardPageParts
