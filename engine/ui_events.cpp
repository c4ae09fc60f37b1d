// Draw order, hit tests and the per-frame step that turns touches into clicks.
#include <algorithm>
#include <map>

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

void Collect(GameObject* g, GameObject* root, std::vector<Graphic*>& out) {
    if (!g->activeSelf()) return;
    if (g != root)
        if (Canvas* c = g->GetComponent<Canvas>(); c && c->overrideSorting) return;  // sorted on its own
    for (Graphic* gr : g->GetComponents<Graphic>())
        if (gr->enabled()) out.push_back(gr);
    for (Transform* child : g->transform()->children()) Collect(child->gameObject(), root, out);
}

Graphic* RaycastIn(const Scene& scene, glm::vec2 pixel) {
    std::vector<Graphic*> order = UI::DrawOrder(scene);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        Graphic* g = *it;
        if (!g->raycastTarget || !CanvasGroup::EffectiveFor(g->gameObject()).blocksRaycasts) continue;
        if (g->ContainsScreenPoint(pixel)) return g;
    }
    return nullptr;
}

}  // namespace

std::vector<Graphic*> UI::DrawOrder(const Scene& scene) {
    std::vector<Canvas*> canvases;
    for (auto& o : scene.Objects()) {
        if (!o->activeInHierarchy()) continue;
        Canvas* c = o->GetComponent<Canvas>();
        if (!c || !(c->IsRoot() || c->overrideSorting) || !CanvasChainEnabled(c)) continue;
        canvases.push_back(c);
    }
    std::stable_sort(canvases.begin(), canvases.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    std::vector<Graphic*> out;
    for (Canvas* c : canvases) Collect(c->gameObject(), c->gameObject(), out);
    return out;
}

Graphic* UIEvents::Raycast(glm::vec2 pixel) {
    const Scene* s = Scene::Active();
    return s ? RaycastIn(*s, pixel) : nullptr;
}

std::vector<Graphic*> UIEvents::RaycastAll(glm::vec2 pixel) {
    std::vector<Graphic*> out;
    const Scene* s = Scene::Active();
    if (!s) return out;
    std::vector<Graphic*> order = UI::DrawOrder(*s);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        Graphic* g = *it;
        if (g->raycastTarget && CanvasGroup::EffectiveFor(g->gameObject()).blocksRaycasts && g->ContainsScreenPoint(pixel))
            out.push_back(g);
    }
    return out;
}

Selectable* UIEvents::HandlerFor(Graphic* hit) {
    for (Transform* t = hit ? hit->transform() : nullptr; t; t = t->parent())
        for (Selectable* s : t->gameObject()->GetComponents<Selectable>())
            if (s->isActiveAndEnabled()) return s;
    return nullptr;
}

bool UIEvents::IsPointerOverUI(glm::vec2 pixel) { return Raycast(pixel) != nullptr; }
bool UIEvents::IsPointerOverUI(const Touch& touch) { return IsPointerOverUI(touch.position); }
bool UIEvents::IsPointerOverUI(int fingerId) {
    Touch t;
    return Input::TouchForFinger(fingerId, &t) && IsPointerOverUI(t.position);
}

Selectable* UIEvents::PressedBy(int fingerId) {
    auto it = E().presses.find(fingerId);
    return it == E().presses.end() ? nullptr : it->second.Get();
}

void UIEvents::Process() {
    if (Scene* s = Scene::Active()) Process(*s);
}

void UIEvents::Process(Scene& scene) {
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

void UIEvents::ResetForTests() { E() = EventState{}; }

}  // namespace engine
