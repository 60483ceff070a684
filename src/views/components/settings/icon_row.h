#pragma once

#include "views/components/buttons/pressable_button.h"

#include <QString>

#include <optional>

class QLabel;

namespace vandrel {

struct IconRowOptions {
    QString icon; // asset path before the texts
    QString title;
    std::optional<QString> subtitle;
    QString trailingIcon; // asset path at the right end, none when empty
    bool panel = false;   // drawn on a dark rounded panel
    QString key;
};

// A row of the settings screens that a tap anywhere on it runs: an icon, a title (over a
// subtitle, when given) and an optional icon at the right end.
class IconRow : public PressableButton {
    Q_OBJECT
public:
    IconRow(IconRowOptions options, std::function<void()> onTap, QWidget* parent = nullptr);

    QString title() const;
    void setTitle(const QString& title);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool panel_;
    QLabel* title_;
};

// A wide tile of the settings page: the icon, the title over the subtitle, on a dark panel.
class HorizontalTile : public IconRow {
    Q_OBJECT
public:
    HorizontalTile(const QString& title, const QString& subtitle, const QString& icon, std::function<void()> onTap,
                   const QString& key = QString(), QWidget* parent = nullptr);
};

// A row of the profile page: the icon, the value and a pencil at the right end.
class SettingsRowItem : public IconRow {
    Q_OBJECT
public:
    SettingsRowItem(const QString& icon, const QString& value, std::function<void()> onTap,
                    const QString& key = QString(), QWidget* parent = nullptr);
};

// A link of the storage and links page: the icon and the title.
class Links : public IconRow {
    Q_OBJECT
public:
    Links(const QString& title, const QString& icon, std::function<void()> onTap, QWidget* parent = nullptr);
};

} // namespace vandrel
