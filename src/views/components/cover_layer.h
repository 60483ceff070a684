#pragma once

#include <QWidget>

namespace vandrel {

// A layer over the whole of its parent, kept to the parent's size and above the parent's other
// children, that lets taps through to what lies under it. Subclasses paint it.
class CoverLayer : public QWidget {
public:
    explicit CoverLayer(QWidget* covered);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace vandrel
