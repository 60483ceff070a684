#pragma once

#include <QObject>

namespace vandrel {

// The one signal every watchable entry of the state container emits when its value is
// replaced. Templates cannot carry Q_OBJECT, so typed holders derive from this.
class ChangeNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void changed();
};

} // namespace vandrel
