#pragma once

// The store's in-app review prompt, where the platform has one (phones); desktops have none.

#include "platform/provider.h"

#include <QCoroTask>

namespace vandrel {

class ReviewPrompt {
public:
    virtual ~ReviewPrompt() = default;
    virtual QCoro::Task<bool> isAvailable() = 0;
    // Asks the store to show its prompt, which it may decline; nothing to wait for.
    virtual void requestReview() = 0;
};

class NoReviewPrompt final : public ReviewPrompt {
public:
    QCoro::Task<bool> isAvailable() override { co_return false; }
    void requestReview() override {}
};

// Available as told; counts the requests.
class RecordingReviewPrompt final : public ReviewPrompt {
public:
    explicit RecordingReviewPrompt(bool available = true) : available_(available) {}
    QCoro::Task<bool> isAvailable() override { co_return available_; }
    void requestReview() override { ++requests; }
    int requests = 0;

private:
    bool available_;
};

inline const Provider<ReviewPrompt> reviewPromptProvider{
    [](Reader) -> std::unique_ptr<ReviewPrompt> { return std::make_unique<NoReviewPrompt>(); }};

} // namespace vandrel
