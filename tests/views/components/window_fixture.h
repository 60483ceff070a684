#pragma once

// A shown top-level window with the theme, a fake clock for its overlays and a page inside it
// that plays the calling screen.

#include "platform/clock.h"
#include "platform/ui/navigator.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/theme.h"
#include "support/settle.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace vandrel::testing {

using test::settle;

struct WindowFixture {
    WindowFixture()
    {
        theme::applyTheme(*qApp);
        window = std::make_unique<QWidget>();
        window->resize(900, 700);
        page = new QWidget(window.get());
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(page);
        pageLayout = new QVBoxLayout(page);
        host = &OverlayHost::install(window.get(), clock);
        window->show();
        window->activateWindow();
        (void)QTest::qWaitForWindowExposed(window.get());
    }

    // Puts a control on the page, shown at once.
    template <typename W>
    W* add(W* widget)
    {
        pageLayout->addWidget(widget);
        widget->show();
        return widget;
    }

    FakeClock clock;
    std::unique_ptr<QWidget> window;
    QWidget* page = nullptr;
    QVBoxLayout* pageLayout = nullptr;
    OverlayHost* host = nullptr;
};

// Records where the controls sent the window.
class RecordingNavigator final : public Navigator {
public:
    using Navigator::Navigator;

    QString currentPath() const override { return path; }
    QStringList currentRouteNames() const override { return names; }
    void go(const QString& to) override
    {
        visited.append(to);
        path = to;
        emit locationChanged();
    }
    void back() override { ++backs; }

    void setLocation(const QString& to, const QStringList& routeNames = {})
    {
        path = to;
        names = routeNames;
        emit locationChanged();
    }

    QString path = QStringLiteral("/");
    QStringList names;
    QStringList visited;
    int backs = 0;
};

} // namespace vandrel::testing
