#pragma once

// What every account screen (landing, login, phrase, registration, SMS codes, lock screen,
// password and phrase resets) shares: its controls in one centred column of a comfortable
// width, a dimming layer behind them while a field is in use, a tap outside the controls that
// takes the focus away and ends the dimming, and the busy overlay that covers the screen
// while a step runs.

#include "views/components/modals/custom_alert_dialog.h"
#include "views/screen.h"

#include <exception>
#include <optional>

class QHBoxLayout;
class QLabel;
class QSpacerItem;
class QVariantAnimation;
class QVBoxLayout;

namespace vandrel {

class NextImageButton;
class PillButton;

// The two pills of the account screens: the accent one that acts, and the transparent one
// beside it for the way out ("Forgot Seed", "LOG IN").
PillButton* accentPill(const QString& label, const QString& key, std::function<void()> onTap, QWidget* parent,
                       bool shadow = true);
PillButton* quietPill(const QString& label, const QString& key, std::function<void()> onTap, QWidget* parent,
                      int pixelSize = 15);

class AccountScreen : public Screen {
    Q_OBJECT
public:
    static constexpr qreal kDimmed = 0.9;
    static constexpr int kDimDurationMs = 200;
    static constexpr int kColumnWidth = 440;

    AccountScreen(Reader read, const QString& key, QWidget* parent = nullptr);

    // The level the dimming layer goes to (it gets there over 200 ms), 0 or 0.9.
    qreal dimLevel() const { return dimLevel_; }
    // 0.4 of the screen's height while dimmed on a phone, else 0.
    qreal offset() const { return offset_; }
    bool isBusy() const { return busy_; }
    QWidget* busyOverlay() const { return overlay_; }

protected:
    // The column of the screen's controls, top to bottom; the back button goes above it.
    QVBoxLayout* column() const { return column_; }
    // Room for a wider form than the default column (the phrase's grid of words).
    void setColumnWidth(int width);
    void setBackButton(QWidget* button);
    // The back arrow of the account screens, keyed (an empty key leaves it unkeyed); Escape
    // presses it too.
    void addBackButton(const QString& key, std::function<void()> onPressed);
    // The screen's title, as a label of the title look.
    QLabel* addTitle(const QString& text);
    // Lays the fields of a form, which validates them together, into the column.
    QVBoxLayout* addForm(QWidget* form);
    // The row of buttons under the form: left at the left edge (when given), right at the right.
    void addButtonRow(QWidget* left, QWidget* right);
    NextImageButton* addNextButton(const QString& key, std::function<void()> onPressed);
    // Keeps the column centred in the screen's height less the offset, so it rises above the
    // on-screen keyboard while a field is in use (the login's SMS code page, on a phone).
    void followOffset();

    // What tapping a field that dims does.
    void dim();
    // A tap outside the controls: the focus goes to the screen itself and the dimming ends.
    virtual void tapOutside();
    void setBusy(bool busy);
    // Shows the backend's refusal, an APIException, in the alert (its message as the body);
    // false, showing nothing, for any other failure.
    bool showRefusal(std::exception_ptr failure, AlertOptions alert);
    // Navigation through the window's router; nothing when the screen is on no router.
    void go(const QString& path) const;
    void back() const;
    // Leaves for path (back in the history when there is none) and ends the account flow
    // under way: the multi-page form becomes no form.
    void leaveEndingFlow(const std::optional<QString>& path = std::nullopt) const;

    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setDim(qreal level);

    qreal dimLevel_ = 0;
    qreal painted_ = 0;
    qreal offset_ = 0;
    bool busy_ = false;
    bool followsOffset_ = false;
    QWidget* columnWidget_;
    QVBoxLayout* top_;
    QVBoxLayout* column_;
    QSpacerItem* offsetSpace_;
    QVariantAnimation* dimAnimation_;
    QWidget* overlay_;
};

} // namespace vandrel
