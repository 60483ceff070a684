/*
 * Turns a table of route definitions into the pages on screen. A navigation resolves its url,
 * walks the table depth-first to a chain of nodes from the outermost guard or shell down to the
 * matched screen, runs the global check and the guards on that chain (following redirects), and
 * only then commits. Commit updates the history and the current chain, then gives PageStack a
 * nested list of page plans. PageStack compares the plans with its frames by key, keeps the shared
 * prefix, builds and animates the rest. A generation counter lets only the latest of several
 * overlapping navigations commit.
 */
#include "platform/ui/router.h"

#include "platform/fire_and_forget.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/surface_effects.h"

#include <QApplication>
#include <QDebug>
#include <QLineEdit>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QShortcut>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace vandrel {

RouteDef screenRoute(QString path, std::function<QWidget*(const RouteMatch&)> build, RouteTransition transition,
                     int durationMs, std::vector<RouteDef> stacked, QString name)
{
    RouteDef def;
    def.kind = RouteDef::Kind::screen;
    def.path = std::move(path);
    def.name = std::move(name);
    def.build = std::move(build);
    def.transition = transition;
    def.durationMs = durationMs;
    def.children = std::move(stacked);
    return def;
}

RouteDef guardRoute(QString label, GuardHook beforeEnter, std::vector<RouteDef> children, GuardRuns runs)
{
    RouteDef def;
    def.kind = RouteDef::Kind::guard;
    def.label = std::move(label);
    def.beforeEnter = std::move(beforeEnter);
    // Only GuardRuns::onEveryMove makes the guard run on moves inside its routes; the default runs
    // it on entry alone.
    def.guardsChanges = runs == GuardRuns::onEveryMove;
    def.children = std::move(children);
    return def;
}

RouteDef shellRoute(std::function<QWidget*(QWidget* pages)> buildShell, std::vector<RouteDef> children)
{
    RouteDef def;
    def.kind = RouteDef::Kind::shell;
    def.buildShell = std::move(buildShell);
    def.children = std::move(children);
    return def;
}

namespace {

// The loop in navigate tries the first url plus up to this many redirected ones; one more redirect
// ends the navigation with a warning and no change.
constexpr int kMaxRedirects = 8;
// Used for a shell page in place of a path pattern: in its key, in its stored pattern and so in
// what pageStack reports.
const QString kShellPattern = QStringLiteral("<shell>");

// An absolute child is taken as is; otherwise one slash joins them: ("/", "a") gives "/a",
// ("/register", "register2") gives "/register/register2".
QString joinPath(const QString& parent, const QString& child)
{
    if (child.startsWith(u'/')) return child;
    return parent.endsWith(u'/') ? parent + child : parent + u'/' + child;
}

// Whether path fits pattern segment by segment; ":name" takes one segment, the empty one too.
bool matchPattern(const QString& pattern, const QString& path, QMap<QString, QString>& parameters)
{
    // A leading slash yields an empty first segment on both sides, and a trailing slash adds a
    // segment, so "/a/" does not match "/a".
    const QStringList want = pattern.split(u'/');
    const QStringList have = path.split(u'/');
    if (want.size() != have.size()) return false;
    // Collected apart and merged only on success, so a failed pattern leaves the caller's map,
    // shared by every attempt in findChain, untouched.
    QMap<QString, QString> found;
    for (qsizetype i = 0; i < want.size(); ++i) {
        if (want[i].startsWith(u':'))
            found.insert(want[i].mid(1), have[i]);
        else if (want[i] != have[i])
            return false;
    }
    parameters.insert(found);
    return true;
}

// A parameter missing from the map becomes an empty segment: "/details/:reqId" with reqId "7"
// gives "/details/7".
QString substitute(const QString& pattern, const QMap<QString, QString>& parameters)
{
    QStringList segments = pattern.split(u'/');
    for (QString& segment : segments)
        if (segment.startsWith(u':')) segment = parameters.value(segment.mid(1));
    return segments.join(u'/');
}

} // namespace

// ----- the matched route ------------------------------------------------------------------------

struct Router::Chain {
    RouteMatch match;
    std::vector<const RouteDef*> nodes; // outermost first, down to the matched screen
    std::vector<QString> patterns;      // the full pattern of each screen node; empty for the others

    bool contains(const RouteDef* node) const { return std::find(nodes.begin(), nodes.end(), node) != nodes.end(); }
};

namespace {

// First match in table order wins. A screen is tried before the routes stacked on it, and guards
// and shells pass parentPath through, so they add no path segment. On failure the node and its
// pattern are popped, keeping both vectors aligned and holding only the path to the match when
// true is returned.
bool findChain(const std::vector<RouteDef>& defs, const QString& parentPath, const QString& path,
               std::vector<const RouteDef*>& nodes, std::vector<QString>& patterns, QMap<QString, QString>& parameters)
{
    for (const RouteDef& def : defs) {
        nodes.push_back(&def);
        const QString full = def.kind == RouteDef::Kind::screen ? joinPath(parentPath, def.path) : QString();
        patterns.push_back(full);
        if (def.kind == RouteDef::Kind::screen) {
            if (matchPattern(full, path, parameters)) return true;
            if (findChain(def.children, full, path, nodes, patterns, parameters)) return true;
        } else if (findChain(def.children, parentPath, path, nodes, patterns, parameters)) {
            return true;
        }
        nodes.pop_back();
        patterns.pop_back();
    }
    return false;
}

} // namespace

// ----- pages ---------------------------------------------------------------------------------

// What one page of a stack shows: a screen, or a shell with a stack of its own.
struct PagePlan {
    // The key is what setPages compares: the definition's address plus its path with the
    // parameters filled in, so the same route with another parameter counts as a different page.
    const RouteDef* def;
    QString key;
    QString pattern;
    RouteMatch match;
    std::vector<PagePlan> inner;
};

class PageFrame : public QWidget {
public:
    PageFrame(const PagePlan& plan, QWidget* parent)
        : QWidget(parent), key(plan.key), pattern(plan.pattern), def(plan.def)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }

    void setContent(QWidget* widget)
    {
        content = widget;
        layout()->addWidget(widget);
    }

    const QString key;
    const QString pattern;
    const RouteDef* def;
    QWidget* content = nullptr;
    // Only for a shell page: a stack made without a parent and handed to buildShell.
    PageStack* inner = nullptr;
    // Set once the page has left the stack but may still be on screen during its exit; isShowing
    // reports false for anything on it.
    bool leaving = false;
    qreal slide = 0; // the share of the width the page is moved to the right
    QPointer<QVariantAnimation> animation;
    // Recorded by animate when the page enters and read back by topTransition and topDurationMs.
    RouteTransition enteredWith = RouteTransition::fade;
    int enteredMs = 0;
};

class PageStack : public QWidget {
public:
    explicit PageStack(QWidget* parent) : QWidget(parent) {}

    const QList<PageFrame*>& frames() const { return frames_; }
    PageFrame* top() const { return frames_.isEmpty() ? nullptr : frames_.last(); }

    void setPages(const std::vector<PagePlan>& plans)
    {
        // Jumping each running animation to its end stops it, so its finished handler discards the
        // page it was to remove and resets slide before the frames are compared.
        finishAnimations();
        qsizetype common = 0;
        // The shared prefix of keys is kept, and kept shells update their own stacks recursively.
        // Frames [A, B] against plans [A, C] give common 1: B is removed and C built.
        while (common < frames_.size() && common < qsizetype(plans.size()) &&
               frames_[common]->key == plans[common].key) {
            if (frames_[common]->inner) frames_[common]->inner->setPages(plans[common].inner);
            ++common;
        }
        const QList<PageFrame*> removed = frames_.mid(common);
        PageFrame* oldTop = top();
        frames_.resize(common);
        for (qsizetype i = common; i < qsizetype(plans.size()); ++i) frames_.append(build(plans[i]));
        for (PageFrame* frame : removed) {
            // Leaving pages may still be animating; mouse transparency lets presses reach the page
            // beneath them.
            frame->leaving = true;
            frame->setAttribute(Qt::WA_TransparentForMouseEvents);
        }

        // New pages were added: a push, or a replacement of the top.
        if (frames_.size() > common) {
            // A new page on top comes in over the one it replaces, which goes once it is covered.
            for (PageFrame* frame : removed)
                if (frame != oldTop) discard(frame);
            PageFrame* incoming = top();
            for (PageFrame* frame : std::as_const(frames_))
                if (frame != incoming && frame != oldTop) frame->hide();
            incoming->show();
            incoming->raise();
            // The old top stays visible under the incoming page and is discarded when the
            // animation ends only if it left the stack; if it stays in the stack, the finished
            // handler just hides it.
            animate(incoming, true, oldTop && oldTop->leaving ? oldTop : nullptr);
        } else if (!removed.isEmpty()) {
            // Back to a page below: the top one goes out the way it came in.
            for (PageFrame* frame : removed)
                if (frame != oldTop) discard(frame);
            // Nothing was added but pages were removed: a return to a page below. When keys all
            // match, nothing is animated.
            if (PageFrame* below = top()) below->show();
            oldTop->raise();
            // The leaving top is its own goesAfter, so it is discarded once it has faded or slid
            // out.
            animate(oldTop, false, oldTop);
        }
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        // Walks children rather than frames_, so leaving pages that are still animating are
        // resized too.
        for (QObject* child : children())
            if (auto* frame = dynamic_cast<PageFrame*>(child)) place(frame);
    }

private:
    PageFrame* build(const PagePlan& plan)
    {
        auto* frame = new PageFrame(plan, this);
        // A shell's widget is built around its inner stack first, and the stack is filled after.
        if (plan.def->kind == RouteDef::Kind::shell) {
            frame->inner = new PageStack(nullptr);
            frame->setContent(plan.def->buildShell(frame->inner));
            frame->inner->setPages(plan.inner);
        } else {
            frame->setContent(plan.def->build(plan.match));
        }
        place(frame);
        frame->hide();
        return frame;
    }

    // The page is shifted right by slide times the width: width 400 and slide 0.25 put it at x
    // 100.
    void place(PageFrame* frame) const { frame->setGeometry(QRect(QPoint(qRound(frame->slide * width()), 0), size())); }

    // A page that is no longer shown; deleted on a later turn, so a handler of its own that
    // started the navigation may finish first.
    static void discard(PageFrame* frame)
    {
        frame->hide();
        frame->deleteLater();
    }

    // Progress runs 0 to 1 when entering and 1 to 0 when leaving. Shells always fade for 150 ms;
    // screens use their own transition and duration.
    void animate(PageFrame* frame, bool entering, PageFrame* goesAfter)
    {
        const RouteTransition transition =
            frame->def->kind == RouteDef::Kind::screen ? frame->def->transition : RouteTransition::fade;
        const int duration = frame->def->kind == RouteDef::Kind::screen ? frame->def->durationMs : 150;
        if (entering) {
            frame->enteredWith = transition;
            frame->enteredMs = duration;
        }
        auto* animation = new QVariantAnimation(frame);
        animation->setObjectName(QStringLiteral("RouteTransition"));
        animation->setDuration(duration);
        animation->setStartValue(entering ? 0.0 : 1.0);
        animation->setEndValue(entering ? 1.0 : 0.0);
        animation->setEasingCurve(transition == RouteTransition::slideLeft ? QEasingCurve::OutCubic
                                                                           : QEasingCurve::Linear);
        SurfaceFade* fade = nullptr;
        if (transition == RouteTransition::fade) {
            fade = new SurfaceFade(frame, entering ? 0.0 : 1.0);
        } else {
            // A slide starts a full width to the right when entering and in place when leaving;
            // slide is 1 minus progress, so the page moves in from the right and leaves to the
            // right.
            frame->slide = entering ? 1.0 : 0.0;
            place(frame);
        }
        // A QPointer, so neither handler touches a fade that has already been destroyed.
        QPointer<SurfaceFade> fadeRef(fade);
        connect(animation, &QVariantAnimation::valueChanged, frame,
                [this, frame, fadeRef, transition](const QVariant& v) {
                    const qreal progress = v.toReal();
                    if (transition == RouteTransition::fade) {
                        if (fadeRef) fadeRef->setOpacity(progress);
                    } else {
                        frame->slide = 1.0 - progress;
                        place(frame);
                    }
                });
        QPointer<PageFrame> after(goesAfter);
        // Removes the fade, puts the page back in place, discards the page waiting on this one and
        // hides every frame but the current top.
        connect(animation, &QVariantAnimation::finished, frame, [this, frame, after, fadeRef] {
            delete fadeRef.data();
            frame->slide = 0;
            place(frame);
            if (after) discard(after);
            for (PageFrame* f : std::as_const(frames_))
                if (f != top()) f->hide();
        });
        frame->animation = animation;
        // The animation deletes itself when stopped, which turns the frame's animation pointer
        // null.
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }

    void finishAnimations()
    {
        for (QObject* child : children()) {
            auto* frame = dynamic_cast<PageFrame*>(child);
            if (frame && frame->animation) frame->animation->setCurrentTime(frame->animation->duration());
        }
    }

    QList<PageFrame*> frames_;
};

namespace {

// Guards make no page. A shell opens a nesting level, so every later node goes into its inner
// list: [shell, guard, "/home", "x"] gives one shell plan holding the "/home" and "x" pages. Each
// plan carries the same full match.
std::vector<PagePlan> plansOf(const std::vector<const RouteDef*>& nodes, const std::vector<QString>& patterns,
                              const RouteMatch& match)
{
    std::vector<PagePlan> root;
    std::vector<PagePlan>* level = &root;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const RouteDef* def = nodes[i];
        if (def->kind == RouteDef::Kind::guard) continue;
        const QString key =
            QString::number(quintptr(def), 16) + u' ' +
            (def->kind == RouteDef::Kind::shell ? kShellPattern : substitute(patterns[i], match.pathParameters));
        level->push_back({def, key, def->kind == RouteDef::Kind::shell ? kShellPattern : def->path, match, {}});
        if (def->kind == RouteDef::Kind::shell) level = &level->back().inner;
    }
    return root;
}

// The first field of the page's Tab order that takes typing.
QLineEdit* firstTextField(QWidget* page)
{
    // Walks the focus chain from the page until it comes round to it again, accepting only a
    // visible, enabled, editable field inside the page that Tab can reach.
    for (QWidget* w = page->nextInFocusChain(); w != page; w = w->nextInFocusChain()) {
        auto* field = qobject_cast<QLineEdit*>(w);
        if (field && page->isAncestorOf(field) && field->isVisibleTo(page) && field->isEnabled() &&
            !field->isReadOnly() && (field->focusPolicy() & Qt::TabFocus))
            return field;
    }
    return nullptr;
}

PageFrame* frameOf(const QWidget* widget)
{
    // Starts with the widget itself; nullptr in, or no page above it, gives nullptr.
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* frame = dynamic_cast<const PageFrame*>(w)) return const_cast<PageFrame*>(frame);
    return nullptr;
}

// The Navigator of the window, over its router.
class RouterNavigator final : public Navigator {
public:
    RouterNavigator(QWidget* window, Router* router) : Navigator(window), router_(router)
    {
        // Screens connected to the navigator learn of every committed navigation.
        connect(router, &Router::locationChanged, this, &Navigator::locationChanged);
    }
    Router* router() const { return router_; }
    QString currentPath() const override { return router_->currentPath(); }
    QStringList currentRouteNames() const override { return router_->currentRouteNames(); }
    void go(const QString& path) override { router_->go(path); }
    void back() override { router_->back(); }

private:
    Router* router_;
};

} // namespace

// ----- the router ----------------------------------------------------------------------------

Router::Router(RouterConfig config, QWidget* parent) : QWidget(parent), config_(std::move(config))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pages_ = new PageStack(this);
    layout->addWidget(pages_);
    // The platform's back request: the Back key and Alt+Left here, the mouse's back button
    // through the window's events.
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Back), QKeySequence(Qt::ALT | Qt::Key_Left)}) {
        auto* shortcut = new QShortcut(keys, this);
        // The shortcuts fire anywhere in the router's window, not only when the router has focus.
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &Router::systemBack);
    }
    // Attached before the first navigation so that Navigator::of finds this router even while its
    // guards are still running.
    attachToWindow();
    // The initial url goes through navigate like any other, so checks, guards and redirects apply
    // and it may commit after the constructor returns.
    go(config_.initialUrl);
}

Router::~Router()
{
    ++generation_; // navigations still waiting on a guard end there
    if (window_) window_->removeEventFilter(this);
    delete navigator_.data();
}

Router* Router::of(const QWidget* context)
{
    // Only a navigator made by a router yields one; any other Navigator gives nullptr.
    auto* navigator = dynamic_cast<RouterNavigator*>(Navigator::of(context));
    return navigator ? navigator->router() : nullptr;
}

void Router::showEvent(QShowEvent* event)
{
    // The router may have been moved into another window since it was built; the filter and
    // navigator follow it.
    attachToWindow();
    QWidget::showEvent(event);
}

void Router::attachToWindow()
{
    // Nothing changes while the window stays the same; otherwise the old navigator is replaced and
    // the filter moves to the new window.
    if (window_ == window()) return;
    if (window_) window_->removeEventFilter(this);
    delete navigator_.data();
    window_ = window();
    navigator_ = new RouterNavigator(window_, this);
    window_->installEventFilter(this);
}

bool Router::eventFilter(QObject* watched, QEvent* event)
{
    // The back button of the mouse is consumed so it is handled once.
    if (watched == window_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::BackButton) {
        systemBack();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QString Router::resolve(const QString& url) const
{
    // Relative urls join the current path, query excluded, or "/" before anything has been shown:
    // "register2" on "/register" gives "/register/register2".
    if (url.startsWith(u'/')) return url;
    return joinPath(currentPath().isEmpty() ? QStringLiteral("/") : currentPath(), url);
}

std::optional<Router::Chain> Router::matchUrl(const QString& url) const
{
    Chain chain;
    chain.match.url = url;
    // Matching ignores the query; url keeps it, and history and duplicate checks compare whole
    // urls.
    chain.match.path = url.section(u'?', 0, 0);
    if (!findChain(config_.routes, QStringLiteral("/"), chain.match.path, chain.nodes, chain.patterns,
                   chain.match.pathParameters))
        return std::nullopt;
    for (const RouteDef* node : chain.nodes)
        if (!node->name.isEmpty()) chain.match.names.append(node->name);
    return chain;
}

void Router::go(const QString& url)
{
    // Compares whole urls, so another query on the same path still navigates.
    if (current_ && resolve(url) == currentUrl()) return;
    fireAndForget(navigate(url, Kind::push), "Navigation");
}

void Router::back()
{
    if (!canGoBack()) return;
    // The second-to-last entry is the target: with history [/, /a, /b] this goes to /a, and commit
    // then drops /b.
    fireAndForget(navigate(history_[history_.size() - 2], Kind::back), "Navigation back");
}

void Router::systemBack()
{
    if (window_) {
        // Gets the window's overlay host, installing a default one if none exists yet.
        OverlayHost& overlays = OverlayHost::of(window_);
        if (overlays.top()) {
            overlays.pop();
            return;
        }
    }
    back();
}

QCoro::Task<> Router::navigate(QString url, Kind kind)
{
    QPointer<Router> self(this);
    // Each navigation takes a new number; one that resumes after a later one started finds a
    // mismatch and ends without committing.
    const quint64 generation = ++generation_;
    QString target = resolve(url);
    for (int redirects = 0; redirects <= kMaxRedirects; ++redirects) {
        const std::optional<Chain> chain = matchUrl(target);
        Redirect redirect;
        if (config_.beforeEveryNavigation) {
            // Also for a url no route takes: the check decides before the table does.
            const RouteMatch to = chain ? chain->match : RouteMatch{target, target.section(u'?', 0, 0), {}, {}};
            QCoro::Task<Redirect> check = config_.beforeEveryNavigation(to);
            redirect = co_await std::move(check);
            // self is null when the router was deleted while the check was suspended.
            if (!self || generation != generation_) co_return;
        }
        // A redirect may lead away from an unmatched url; with neither, nothing changes.
        if (!redirect && !chain) {
            qWarning().noquote() << "No route for" << target;
            co_return;
        }
        // A redirect from the global check skips the route guards; among the guards, the first
        // that redirects ends the loop.
        const std::vector<const RouteDef*> nodes = redirect ? std::vector<const RouteDef*>() : chain->nodes;
        for (const RouteDef* node : nodes) {
            if (redirect) break;
            if (node->kind != RouteDef::Kind::guard) continue;
            // A guard runs when the current chain lacks it, or for onEveryMove when the path
            // differs: /details/1 to /details/2 runs only onEveryMove guards, and a change of
            // query alone runs none.
            const bool entering = !current_ || !current_->contains(node);
            const bool changing = current_ && current_->match.path != chain->match.path;
            if (!entering && !(node->guardsChanges && changing)) continue;
            QCoro::Task<Redirect> check = node->beforeEnter(chain->match);
            redirect = co_await std::move(check);
            if (!self || generation != generation_) co_return;
        }
        if (!redirect) {
            commit(*chain, kind);
            co_return;
        }
        // Resolved against the current path, not against the url that was redirected.
        target = resolve(*redirect);
    }
    qWarning().noquote() << "Navigation to" << url << "was redirected too often";
}

void Router::commit(const Chain& chain, Kind kind)
{
    const std::optional<QString> from = current_ ? std::optional<QString>(current_->match.url) : std::nullopt;
    if (kind == Kind::push) {
        // Nothing happens, not even locationChanged or afterNavigation, when the push lands on the
        // url already shown, for example after a redirect.
        if (from == chain.match.url) return; // already there
        history_.append(chain.match.url);
    } else {
        // Back drops the last entry and overwrites the new last one with where it landed, so a
        // redirected back records its actual destination.
        if (!history_.isEmpty()) history_.removeLast();
        if (history_.isEmpty())
            history_.append(chain.match.url);
        else
            history_.last() = chain.match.url;
    }
    current_ = std::make_unique<Chain>(chain);

    // Focus is moved only when nothing has it or it is inside the router; focus elsewhere in the
    // window stays where it is.
    const bool focusWasHere = !QApplication::focusWidget() || isAncestorOf(QApplication::focusWidget());
    pages_->setPages(plansOf(chain.nodes, chain.patterns, chain.match));
    if (focusWasHere) {
        // The keyboard starts on the new page: in its first text field when it has one, so
        // that the first key typed lands there, else on the page, so that Tab walks it from
        // the top.
        if (PageFrame* page = frameOf(topScreen())) {
            QLineEdit* field = firstTextField(page);
            (field ? static_cast<QWidget*>(field) : page)->setFocus(Qt::OtherFocusReason);
        }
    }
    // Listeners of the signal hear of the move before afterNavigation runs.
    emit locationChanged();
    if (config_.afterNavigation) config_.afterNavigation(from, chain.match.url);
}

QString Router::currentUrl() const
{
    return current_ ? current_->match.url : QString();
}
QString Router::currentPath() const
{
    return current_ ? current_->match.path : QString();
}
QStringList Router::currentRouteNames() const
{
    return current_ ? current_->match.names : QStringList();
}

QStringList Router::pageStack() const
{
    QStringList out;
    // Depth-first: each shell's pattern comes before its own pages. Leaving pages are not
    // included.
    std::function<void(const PageStack*)> walk = [&](const PageStack* stack) {
        for (const PageFrame* frame : stack->frames()) {
            out.append(frame->pattern);
            if (frame->inner) walk(frame->inner);
        }
    };
    walk(pages_);
    return out;
}

QStringList Router::currentGuards() const
{
    QStringList out;
    if (current_)
        for (const RouteDef* node : current_->nodes)
            if (node->kind == RouteDef::Kind::guard) out.append(node->label);
    return out;
}

namespace {
PageFrame* innermostTop(const PageStack* stack)
{
    PageFrame* frame = stack->top();
    while (frame && frame->inner && frame->inner->top()) frame = frame->inner->top();
    return frame;
}
} // namespace

QWidget* Router::topScreen() const
{
    PageFrame* frame = innermostTop(pages_);
    return frame ? frame->content : nullptr;
}

RouteTransition Router::topTransition() const
{
    PageFrame* frame = innermostTop(pages_);
    return frame ? frame->enteredWith : RouteTransition::fade;
}

int Router::topDurationMs() const
{
    PageFrame* frame = innermostTop(pages_);
    return frame ? frame->enteredMs : 0;
}

bool Router::isShowing(const QWidget* widget) const
{
    if (!widget || !isAncestorOf(widget)) return false;
    // Every enclosing page, through nested shells, must not be leaving; a widget inside the router
    // but on no page counts as showing.
    for (PageFrame* frame = frameOf(widget); frame; frame = frameOf(frame->parentWidget()))
        if (frame->leaving) return false;
    return true;
}

} // namespace vandrel
