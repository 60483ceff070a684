#pragma once

// Shown once, right after a registration has been confirmed: the new account's recovery phrase,
// which the user must confirm having copied before going on.

#include "views/screen.h"

#include <QCoroTask>
#include <QList>

#include <memory>

class QCheckBox;
class QLabel;

namespace vandrel {

template <typename T>
class StateController;

// The phrase, a way to copy it and the box that confirms it was copied. The page holds the
// tour there until the box is ticked.
class MnemonicPage : public QWidget {
    Q_OBJECT
public:
    MnemonicPage(Reader read, int pageIndex, const QString& phrase, QWidget* parent = nullptr);

    int pageIndex() const { return pageIndex_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void confirmationChanged(bool confirmed);
    void copyPhrase();

    Reader read_;
    int pageIndex_;
    // Kept so the set lives as long as the page that added itself to it.
    std::shared_ptr<StateController<QList<int>>> disabledPages_;
    QLabel* phrase_;
    QCheckBox* confirm_;
};

class OnboardingTour : public Screen {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("OnboardingTourKey");
    explicit OnboardingTour(Reader read, QWidget* parent = nullptr);

    // The onboarding's pages, owned by owner: the unlocked account's phrase page at index 0.
    static QCoro::Task<QList<QWidget*>> handleOnBoardingWidgets(Reader read, QWidget* owner);

private:
    void showPages(const QList<QWidget*>& pages);
    void showFailure(std::exception_ptr failure);
    void replaceContent(QWidget* content);

    QWidget* content_;
};

} // namespace vandrel
