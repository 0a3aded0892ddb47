#pragma once

#include "widgets/dialogs/number_dialog.h"

#include <QList>

#include <optional>

// Stands in for the number keypad for as long as it lives: keeps every
// request and answers each with the next queued number, or as dismissed
// once the queue is empty.
class QueuedNumberDialog
{
public:
    QueuedNumberDialog()
    {
        setNumberDialogPresenter([this](NumberDialogRequest request) -> QCoro::Task<std::optional<double>> {
            requests.append(request);
            std::optional<double> answer;
            if (!answers.isEmpty())
                answer = answers.takeFirst();
            co_return answer;
        });
    }
    ~QueuedNumberDialog() { setNumberDialogPresenter({}); }
    QueuedNumberDialog(const QueuedNumberDialog &) = delete;
    QueuedNumberDialog &operator=(const QueuedNumberDialog &) = delete;

    QList<NumberDialogRequest> requests;
    QList<double> answers;
};
