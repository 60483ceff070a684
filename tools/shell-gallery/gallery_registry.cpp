// The gallery's pages, as the *_pages.cpp files register them.

#include "gallery_page.h"

#include "views/components/modals/window_dialogs.h"

#include <QAbstractAnimation>

#include <algorithm>

namespace vandrel::gallery {

namespace {

std::vector<GalleryPage>& registry()
{
    // A function-local static is built on first use, so pages registered from other files'
    // namespace-scope objects are kept whatever order those files initialise in.
    static std::vector<GalleryPage> pages;
    return pages;
}

} // namespace

GalleryPages::GalleryPages(std::vector<GalleryPage> pages)
{
    for (auto& page : pages) {
        // Two areas naming a page alike would hide one of them.
        for (const GalleryPage& known : registry())
            if (known.name == page.name) qFatal("Two gallery pages are named %s", qPrintable(page.name));
        registry().push_back(std::move(page));
    }
}

const std::vector<GalleryPage>& allPages()
{
    return registry();
}

const GalleryPage* findPage(const QString& name)
{
    const auto found =
        std::find_if(registry().begin(), registry().end(), [&](const GalleryPage& page) { return page.name == name; });
    // The first page with exactly that name. The pointer stays valid only while no page is added,
    // since a push_back can move the vector's elements.
    return found == registry().end() ? nullptr : &*found;
}

bool finiteAnimationRuns(const QWidget& window)
{
    const QList<QAbstractAnimation*> animations = window.findChildren<QAbstractAnimation*>();
    return std::any_of(animations.begin(), animations.end(), [](const QAbstractAnimation* a) {
        // A loop count of -1 runs until stopped, so looping animations such as a spinner never
        // hold back the shot; only running ones with a finite count do.
        return a->state() == QAbstractAnimation::Running && a->loopCount() > 0;
    });
}

std::vector<Override> overridesOf(const GalleryPage& page)
{
    // The window's hooks come first and the page's entries follow them.
    std::vector<Override> overrides = windowHookOverrides(windowDialogs());
    if (page.overrides)
        for (auto& o : page.overrides()) overrides.push_back(std::move(o));
    return overrides;
}

} // namespace vandrel::gallery
