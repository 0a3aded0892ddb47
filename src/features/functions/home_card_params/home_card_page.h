#pragma once

#include "features/functions/home_card_params/home_card_page_parts.h"

#include <QVariant>
#include <QWidget>

#include <optional>

// A page of the card editors that ends once, with a result or none (the back
// control): it then says `finished` and closes the dialog or page holding it.
// Whatever comes after the first ending is dropped, so a late answer of an
// awaited step cannot close the page twice.
class HomeCardPage : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

    bool isFinished() const { return finished_; }
    void back() { finishWith(std::nullopt); }

Q_SIGNALS:
    void finished();

protected:
    void finishWith(const std::optional<QVariant> &result);
    const std::optional<QVariant> &variantResult() const { return result_; }

private:
    bool finished_ = false;
    std::optional<QVariant> result_;
};

// The page with its result's type: `T` goes to the caller on confirm.
template<class T> class HomeCardResultPage : public HomeCardPage
{
public:
    using HomeCardPage::HomeCardPage;

    // The result the page ended with; none for the back control.
    std::optional<T> result() const { return HomeCardPageParts::resultOf<T>(variantResult()); }

protected:
    void finish(const std::optional<T> &result)
    {
        finishWith(result ? std::optional<QVariant>(QVariant::fromValue(*result)) : std::nullopt);
    }
};
