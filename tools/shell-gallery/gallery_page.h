#pragma once

// A page of the shell gallery: what the window shows before its screenshot is taken. Each area
// of the client keeps its pages in a file of its own (*_pages.cpp beside this one) and
// registers them with a GalleryPages object at namespace scope:
//
//     static const GalleryPages pages{{
//         {"home", "anonymous use", [](GalleryContext& g) -> QCoro::Task<> { co_await g.start(); }},
//     }};

#include "app_root.h"
#include "platform/provider.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace vandrel::gallery {

struct GalleryContext {
    Reader read;
    QWidget& window;
    QString store; // the documents folder of the gallery's stores, empty at first

    // The application on the window, as main starts it.
    QCoro::Task<AppRoot*> start() { return startApplication(read, window, store); }
};

struct GalleryPage {
    QString name;
    QString description;
    std::function<QCoro::Task<>(GalleryContext&)> prepare;
    // Entries the page's container is made with, beyond the window's hooks.
    std::function<std::vector<Override>()> overrides;
};

// Adds pages to the gallery when the program starts.
struct GalleryPages {
    explicit GalleryPages(std::vector<GalleryPage> pages);
};

const std::vector<GalleryPage>& allPages();
// The page of that name, or nullptr.
const GalleryPage* findPage(const QString& name);
// Whether a transition of window's (one that ends) still runs: a page is ready to look at once
// none does.
bool finiteAnimationRuns(const QWidget& window);
// What the page's container is made with: the window's hooks, then the page's own entries.
std::vector<Override> overridesOf(const GalleryPage& page);
// Starts the local backend the shared-vault pages run on. The client reads the backend's address
// once a run, so a process that shows several pages starts it before the first one.
void startLocalBackend();

} // namespace vandrel::gallery
