#pragma once

#include "platform/provider.h"

#include <QString>

#include <deque>
#include <optional>

namespace vandrel {

// How a test answers the next alert dialog that opens instead of clicking it.
enum class AlertAnswer {
    press,   // the action button (OK of a message)
    cancel,  // CANCEL
    dismiss, // a tap outside the dialog
};

// Test seam of the alert dialogs: each dialog that opens takes the next answer told here and
// gives it through its own buttons on the following turn of the loop. Nothing is told in the
// application, so every dialog waits for the user.
class AlertAnswers {
public:
    struct Answer {
        AlertAnswer answer;
        QString typed; // goes into the DELETE field first, when given
    };

    void setNextAnswer(AlertAnswer answer, const QString& typed = QString()) { next_.push_back({answer, typed}); }
    std::optional<Answer> takeNext()
    {
        if (next_.empty()) return std::nullopt;
        Answer answer = next_.front();
        next_.pop_front();
        return answer;
    }
    qsizetype pending() const { return qsizetype(next_.size()); }

private:
    std::deque<Answer> next_;
};

inline const Provider<AlertAnswers> alertAnswersProvider{[](Reader) { return std::make_unique<AlertAnswers>(); }};

} // namespace vandrel
