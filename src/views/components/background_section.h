#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

namespace vandrel {

struct BackgroundSectionOptions {
    int height = 0;
    std::optional<int> width;
    QWidget* child = nullptr;
    QColor color;
    qreal radius = 20;
    std::optional<int> horizontalMargin; // 15 when not given
};

// A rounded panel of a fixed height holding its child, with a margin on each side.
class BackgroundSection : public QWidget {
    Q_OBJECT
public:
    explicit BackgroundSection(BackgroundSectionOptions options, QWidget* parent = nullptr);

    QRect panelRect() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    BackgroundSectionOptions options_;
    int margin_;
};

} // namespace vandrel
