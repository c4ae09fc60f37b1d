// Draw order (kept between frames), hit tests and the per-frame step that turns touches into clicks.
#include <algorithm>
#include <map>
#include <unordered_map>

#include "engine/scene.h"
#include "engine/ui.h"

namespace engine {
namespace {

struct EventState {
    std::map<int, Ref<Selectable>> presses;  // finger -> widget the touch began on
    const Scene* lastScene = nullptr;
    uint64_t lastFrame = ~uint64_t(0);
};

EventState& E() {
    static EventState s;
    return s;
}

bool CanvasChainEnabled(const Canvas* c) {
    for (const Transform* t = c->transform(); t; t = t->parent())
        for (Canvas* k : t->gameObject()->GetComponents<Canvas>())
            if (!k->enabled()) return false;
    return true;
}

uint64_t g_uiVersion = 1;

// A draw order with what it was built from. The UI's hooks bump the version for graphics and
// canvases that come, go or switch, and for sorting settings; moves in the hierarchy (reparenting,
// sibling order) reach no hook, so the order also keeps the shape of the hierarchy it walked and
// the ancestors of every active canvas, and compares them (pointers only) before it is reused.
struct OrderCache {
    uint64_t version = 0;
    std::vector<Graphic*> order;
    std::vector<Ref<Canvas>> canvases;  // every active canvas of the scene, the drawn ones first
    size_t drawn = 0;
    std::vector<const Transform*> chains;  // per canvas its ancestors, each run ended by null
    struct Node {
        const Transform* t;
        uint32_t children;  // kNotWalked: its branch was not walked
        bool active;
    };
    static constexpr uint32_t kNotWalked = ~0u;
    std::vector<Node> shape;  // the drawn canvases' branches, depth first, in draw order
};

void Collect(GameObject* g, GameObject* root, OrderCache& cache) {
    const bool active = g->activeSelf();
    const size_t node = cache.shape.size();
    cache.shape.push_back({g->transform(), OrderCache::kNotWalked, active});
    if (!active) return;
    if (g != root)
        if (Canvas* c = g->GetComponent<Canvas>(); c && c->overrideSorting) return;  // sorted on its own
    for (Graphic* gr : g->GetComponents<Graphic>())
        if (gr->enabled()) cache.order.push_back(gr);
    const auto& children = g->transform()->children();
    cache.shape[node].children = uint32_t(children.size());
    for (Transform* child : children) Collect(child->gameObject(), root, cache);
}

bool SameShape(const Transform* t, const OrderCache& cache, size_t& n) {
    if (n >= cache.shape.size()) return false;
    const OrderCache::Node& node = cache.shape[n++];
    if (node.t != t || node.active != t->gameObject()->activeSelf()) return false;
    if (node.children == OrderCache::kNotWalked) return true;
    const auto& children = t->children();
    if (children.size() != node.children) return false;
    for (const Transform* child : children)
        if (!SameShape(child, cache, n)) return false;
    return true;
}

bool StillHolds(const OrderCache& cache) {
    if (cache.version != g_uiVersion) return false;
    for (const Ref<Canvas>& c : cache.canvases)
        if (!c) return false;  // gone with its scene, which tells no hook
    size_t k = 0;
    for (const Ref<Canvas>& c : cache.canvases) {
        for (const Transform* t = c->transform();;) {
            const Transform* parent = t->parent();
            if (k >= cache.chains.size() || cache.chains[k++] != parent) return false;
            if (!parent) break;
            t = parent;
        }
    }
    size_t n = 0;
    for (size_t i = 0; i < cache.drawn; ++i)
        if (!SameShape(cache.canvases[i]->transform(), cache, n)) return false;
    return n == cache.shape.size();
}

void Build(const Scene& scene, OrderCache& cache) {
    cache.version = g_uiVersion;
    cache.order.clear();
    cache.chains.clear();
    cache.shape.clear();
    // Canvases in creation order, as the scene's objects are; an object counts its first canvas.
    std::vector<Canvas*> drawn, others;
    for (Canvas* c : Canvas::In(scene).items) {
        if (!c) continue;
        GameObject* g = c->gameObject();
        if (!g->activeInHierarchy() || g->GetComponent<Canvas>() != c) continue;
        bool draws = (c->IsRoot() || c->overrideSorting) && CanvasChainEnabled(c);
        (draws ? drawn : others).push_back(c);
    }
    std::stable_sort(drawn.begin(), drawn.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    cache.drawn = drawn.size();
    cache.canvases.assign(drawn.begin(), drawn.end());
    cache.canvases.insert(cache.canvases.end(), others.begin(), others.end());
    for (const Ref<Canvas>& c : cache.canvases) {
        for (const Transform* t = c->transform()->parent(); t; t = t->parent()) cache.chains.push_back(t);
        cache.chains.push_back(nullptr);
    }
    for (Canvas* c : drawn) Collect(c->gameObject(), c->gameObject(), cache);
}

Graphic* RaycastIn(const Scene& scene, glm::vec2 pixel) {
    const std::vector<Graphic*>& order = Ui::DrawOrder(scene);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        Graphic* g = *it;
        if (!g->raycastTarget || !CanvasGroup::EffectiveFor(g->gameObject()).blocksRaycasts) continue;
        if (g->ContainsScreenPoint(pixel)) return g;
    }
    return nullptr;
}

}  // namespace

namespace detail {
void UiChanged() { ++g_uiVersion; }
}  // namespace detail

const std::vector<Graphic*>& Ui::DrawOrder(const Scene& scene) {
    static auto* caches = new std::unordered_map<const Scene*, OrderCache>;
    OrderCache& cache = (*caches)[&scene];
    // A template scene runs no hooks, so nothing would tell its order to change.
    if (!scene.IsLive() || !StillHolds(cache)) Build(scene, cache);
    return cache.order;
}

Graphic* UiEvents::Raycast(glm::vec2 pixel) {
    const Scene* s = Scene::Active();
    return s ? RaycastIn(*s, pixel) : nullptr;
}

std::vector<Graphic*> UiEvents::RaycastAll(glm::vec2 pixel) {
    std::vector<Graphic*> out;
    const Scene* s = Scene::Active();
    if (!s) return out;
    const std::vector<Graphic*>& order = Ui::DrawOrder(*s);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        Graphic* g = *it;
        if (g->raycastTarget && CanvasGroup::EffectiveFor(g->gameObject()).blocksRaycasts && g->ContainsScreenPoint(pixel))
            out.push_back(g);
    }
    return out;
}

Selectable* UiEvents::HandlerFor(Graphic* hit) {
    for (Transform* t = hit ? hit->transform() : nullptr; t; t = t->parent())
        for (Selectable* s : t->gameObject()->GetComponents<Selectable>())
            if (s->isActiveAndEnabled()) return s;
    return nullptr;
}

bool UiEvents::IsPointerOverUi(glm::vec2 pixel) { return Raycast(pixel) != nullptr; }
bool UiEvents::IsPointerOverUi(const Touch& touch) { return IsPointerOverUi(touch.position); }
bool UiEvents::IsPointerOverUi(int fingerId) {
    Touch t;
    return Input::TouchForFinger(fingerId, &t) && IsPointerOverUi(t.position);
}

Selectable* UiEvents::PressedBy(int fingerId) {
    auto it = E().presses.find(fingerId);
    return it == E().presses.end() ? nullptr : it->second.Get();
}

void UiEvents::Process() {
    if (Scene* s = Scene::Active()) Process(*s);
}

void UiEvents::Process(Scene& scene) {
    auto& e = E();
    uint64_t frame = scene.time().frameCount;
    if (&scene == e.lastScene && frame == e.lastFrame) return;
    e.lastScene = &scene;
    e.lastFrame = frame;

    auto over = [&](Selectable* sel, glm::vec2 pos) { return HandlerFor(RaycastIn(scene, pos)) == sel; };
    for (const Touch& t : Input::touches()) {
        auto it = e.presses.find(t.fingerId);
        Selectable* sel = it == e.presses.end() ? nullptr : it->second.Get();
        switch (t.phase) {
            case TouchPhase::Began: {
                if (sel) sel->SetPressedVisual(false);
                Selectable* target = HandlerFor(RaycastIn(scene, t.position));
                if (target && target->IsInteractable()) {
                    e.presses[t.fingerId] = Ref<Selectable>(target);
                    target->SetPressedVisual(true);
                } else {
                    e.presses.erase(t.fingerId);
                }
                break;
            }
            case TouchPhase::Moved:
            case TouchPhase::Stationary:
                if (sel) sel->SetPressedVisual(sel->IsInteractable() && over(sel, t.position));
                break;
            case TouchPhase::Ended:
                if (sel) {
                    sel->SetPressedVisual(false);
                    bool click = sel->IsInteractable() && over(sel, t.position);
                    e.presses.erase(t.fingerId);
                    if (click) sel->OnPointerClick();
                }
                break;
            case TouchPhase::Canceled:
                if (sel) sel->SetPressedVisual(false);
                e.presses.erase(t.fingerId);
                break;
        }
    }
    // Presses whose touch vanished (or whose widget was destroyed) end without a click.
    for (auto it = e.presses.begin(); it != e.presses.end();) {
        bool live = Input::TouchForFinger(it->first, nullptr);
        if (live && it->second) {
            ++it;
            continue;
        }
        if (Selectable* s = it->second.Get()) s->SetPressedVisual(false);
        it = e.presses.erase(it);
    }
}

void UiEvents::ResetForTests() { E() = EventState{}; }

}  // namespace engine
