#pragma once

#include "models/toggle_state.h"
#include "views/components/buttons/pressable_button.h"

#include <QColor>
#include <QVariantAnimation>

#include <optional>

class QLabel;

namespace vandrel {

// An on/off switch with a third, inactive state. The knob sits at the right when on; the
// track is green when on, grey to red when off and grey when inactive. Changes animate over
// 150 ms. A tap only calls the callback: the owner decides the next state.
class ToggleSwitch : public PressableButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(ToggleState state, std::function<void()> onTap = {}, QWidget* parent = nullptr);

    ToggleState state() const { return state_; }
    void setState(ToggleState state);

    // The look the switch settles on for its state.
    bool knobAtRight() const { return state_ == ToggleState::on; }
    QColor trackStart() const;
    QColor trackEnd() const;

    QSize sizeHint() const override { return {52, 32}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    struct Look {
        qreal knob; // 0 at the left, 1 at the right
        QColor start;
        QColor end;
    };
    static Look lookOf(ToggleState state);
    Look shownLook() const;

    ToggleState state_;
    Look from_;
    QVariantAnimation animation_;
};

// A switch with its label before it. The switch gets the tap callback only when the state is
// not inactive, so an inactive row ignores taps.
class ToggleSwitchRowItem : public QWidget {
    Q_OBJECT
public:
    ToggleSwitchRowItem(std::optional<QString> label, std::function<void()> onToggle, ToggleState state,
                        const QString& switchKey = QString(), QWidget* parent = nullptr);

    void setState(ToggleState state);
    ToggleSwitch* toggleSwitch() const { return switch_; }

private:
    std::function<void()> onToggle_;
    ToggleSwitch* switch_;
    QLabel* label_ = nullptr;
};

} // namespace vandrel
