#pragma once

#include "core/beans/home/home_card_bean.h"
#include "core/beans/home/param/base_param.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class BaseCard;
class QWidget;

// How every dashboard editor configures a card: a type with exactly one
// configurable parameter goes straight to its picker (a picture for the
// background, else the one-parameter page); any other type opens the card
// parameters page. The pages work on a copy of `params`; the edited copy
// comes back on confirm, none when the user backed out or a step failed
// (its toast shown). Nothing is checked or stored here: the caller checks
// the copy with the card's checkParams and applies it with setParams.
namespace HomeCardConfig {

using Configure = std::function<QCoro::Task<std::optional<ParamList>>(QWidget *context, const BaseCard &card,
                                                                        CardShape shape, ParamList params)>;

QCoro::Task<std::optional<ParamList>> configure(QWidget *context, const BaseCard &card, CardShape shape,
                                                ParamList params);
// Stands in for the pages when set (tests drive the callers without them).
Configure &override();

// The crop shape of a card's background: 3 for the wide book card, 1 for the
// square shapes, else 0 (a free crop).
double backgroundCropRatio(CardType type, CardShape shape);

// Asks for a picture (at most 640 wide, cropped to `cropRatio`) and gives
// its background value: a web address as it is, a picked file as the
// "file:" reference of its copy in the picture store, the empty value after
// the picker's reset. None when nothing was picked or the copy failed (then
// the toast "设置图片失败" was shown).
QCoro::Task<std::optional<QString>> pickBackground(QWidget *context, double cropRatio);

// Puts `param` under `key`, in place of an earlier one or at the end.
void putParam(ParamList &params, const QString &key, ParamPtr param);
void removeParam(ParamList &params, const QString &key);

// The current budget amount a budget-like card's amount row starts at: the
// book budget for `budget` (local books only) and, with `bookCard`, for the
// book cover `book`; the category budget for `type_budget`. None for other
// cards and where no budget row exists.
std::optional<double> currentBudgetAmount(CardType type, qint64 bid, const ParamList &params, bool bookCard);

// The card type's name followed by "配置", translated.
QString configTitle(const BaseCard &card);

// The whole configuration of one card of a layout being edited for book
// `bid`: the retired book card only says so; a budget-like card's amount
// starts at the current budget; the edited parameters must pass the card's
// check (else its message is shown) and are applied with setParams, which
// may store a budget amount. The card's resulting parameters, none when
// nothing changed.
QCoro::Task<std::optional<std::optional<HomeCardBean::Params>>> configureCard(QWidget *context, HomeCardBean card,
                                                                              qint64 bid);

} // namespace HomeCardConfig
