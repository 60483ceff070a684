#pragma once

#include <QWidget>

namespace vandrel {

// Stands in for a screen whose own issue has not landed yet: it carries the route's key and
// shows which screen belongs here and its path.
class PlaceholderPage : public QWidget {
    Q_OBJECT
public:
    PlaceholderPage(const QString& title, const QString& key, const QString& path, QWidget* parent = nullptr);

    const QString& path() const { return path_; }

private:
    QString path_;
};

} // namespace vandrel
