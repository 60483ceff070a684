#pragma once

#include "views/screen.h"

namespace vandrel {

// Stands in for a screen whose own issue has not landed yet: it carries the route's key and
// shows which screen belongs here and its path.
class PlaceholderPage : public Screen {
    Q_OBJECT
public:
    PlaceholderPage(Reader read, const QString& title, const QString& key, const QString& path,
                    QWidget* parent = nullptr);

    const QString& path() const { return path_; }

private:
    QString path_;
};

} // namespace vandrel
