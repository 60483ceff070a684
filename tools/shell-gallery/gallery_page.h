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

} // namespace vandrel::gallery
