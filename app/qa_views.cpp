#include "app/qa_views.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio.h"
#include "engine/graphics.h"
#include "engine/numbers.h"
#include "engine/scene.h"
#include "engine/text_layout.h"
#include "engine/ui.h"
#include "game/core/game_manager.h"
#include "game/level_end/grave_platform.h"
#include "game/core/character.h"
#include "game/track/cars_obstacle.h"
#include "game/track/jump_pads.h"
#include "game/ui/gradual_unlock_view.h"
#include "game/ui/shop_view.h"

namespace app::qa {

using nlohmann::json;

namespace {

json Vec3(glm::vec3 v) { return json::array({v.x, v.y, v.z}); }

const char* AnimationName(game::AnimState s) {
    switch (s) {
        case game::AnimState::Idle: return "Idle";
        case game::AnimState::Run: return "Run";
        case game::AnimState::Wait: return "Wait";
        case game::AnimState::Climb: return "Stairs";
        case game::AnimState::Walk: return "Walk";
        case game::AnimState::Jump: return "Jump";
        case game::AnimState::Fall: return "Fall";
        case game::AnimState::Fly: return "Fly";
        case game::AnimState::RunJump: return "RunJump";
    }
    return "";
}

// The words a player reads on a control: its shown labels, in hierarchy order.
json Texts(const engine::Selectable& control) {
    json out = json::array();
    for (engine::Text* t : control.gameObject()->GetComponentsInChildren<engine::Text>())
        if (t->isActiveAndEnabled() && !t->text.empty() && t->color.w > 0.f) out.push_back(t->DisplayText());
    return out;
}

json Controls() {
    json out = json::array();
    for (engine::Selectable* c : TappableControls()) {
        json entry = {{"name", c->gameObject()->name}, {"texts", Texts(*c)}};
        if (auto* toggle = dynamic_cast<engine::Toggle*>(c)) {
            entry["type"] = "toggle";
            entry["on"] = toggle->isOn();
        } else {
            entry["type"] = "button";
        }
        out.push_back(std::move(entry));
    }
    return out;
}

// Every toggle of the scene by name, shown or not: the settings switches and each development one.
json Toggles() {
    json out = json::object();
    engine::Scene* scene = engine::Scene::Active();
    if (!scene) return out;
    for (engine::Toggle* t : scene->FindObjectsOfType<engine::Toggle>(true))
        out[t->gameObject()->name] = {{"on", t->isOn()}, {"tappable", TappableNow(*t)}};
    return out;
}

// The shop's characters as the shop shows them (from what is owned and chosen, so it holds even
// before the shop was first opened), and the random buy's price.
json Shop(game::GameManager& gm) {
    game::ShopView* shop = game::ShopView::Instance();
    if (!shop) return nullptr;
    json items = json::array();
    for (const auto& button : shop->m_itemButtons) {
        const game::ShopItemButton* b = button.Get();
        if (!b) continue;
        const bool owned = gm.CheckUnlocked(b->itemId);
        const char* state = !owned ? "locked" : b->itemId == gm.m_selectedCharacterId ? "selected" : "unlocked";
        // Named by the button a tap presses.
        const engine::Button* press = b->gameObject()->GetComponentInChildren<engine::Button>(true);
        items.push_back({{"name", press ? press->gameObject()->name : b->gameObject()->name}, {"id", b->itemId}, {"state", state}});
    }
    return {{"price", shop->BuyPrice()}, {"items", items}};
}

json GradualUnlock() {
    game::GradualUnlockView* view = game::GradualUnlockView::Instance();
    if (!view || !view->visible()) return nullptr;
    return {{"item", view->itemId},
            {"percent", engine::RoundToInt(view->currentPercentage * 100.f)},
            {"label", view->m_percentLabel ? view->m_percentLabel->text : ""},
            {"offerOpen", view->claimItActivated}};
}

// Cars and jump pads where they are now. Far from the camera they rest where they were and take
// their true place as it nears, as the player would see them.
json Track() {
    engine::Scene* scene = engine::Scene::Active();
    json crossings = json::array(), jumps = json::array();
    if (!scene) return {{"crossings", crossings}, {"jumps", jumps}};
    for (game::CarsObstacle* road : scene->FindObjectsOfType<game::CarsObstacle>()) {
        json cars = json::array();
        for (int i = 0; i < 2; ++i) {
            engine::GameObject* car = i == 0 ? road->car1.Get() : road->car2.Get();
            if (!car) continue;
            engine::BoxCollider* box = i == 0 ? road->car1bc.Get() : road->car2bc.Get();
            cars.push_back({{"position", Vec3(car->transform()->position())},
                            {"shown", car->activeInHierarchy() && box && box->enabled()},
                            {"stopped", i == 0 ? road->stopped1 : road->stopped2}});
        }
        crossings.push_back({{"position", Vec3(road->transform()->position())}, {"cars", cars}, {"passed", road->stopEverything}});
    }
    for (game::JumpObstacle* jump : scene->FindObjectsOfType<game::JumpObstacle>()) {
        json pads = json::array();
        for (const auto& pad : jump->m_jumpPads) {
            if (!pad) continue;
            const game::JumpPad* p = pad->GetComponentInChildren<game::JumpPad>(true);
            pads.push_back({{"position", Vec3(pad->transform()->position())}, {"live", p && p->live()}});
        }
        jumps.push_back({{"position", Vec3(jump->transform()->position())}, {"moving", jump->m_movingPads}, {"pads", pads}});
    }
    return {{"crossings", crossings}, {"jumps", jumps}};
}

// The grave ending of the level, when it has one: its flying gate and every grave dug so far.
json Grave(game::GameManager& gm) {
    engine::GameObject* platform = gm.spawnedLevel ? gm.spawnedLevel->endPlatformAlt.Get() : nullptr;
    const auto* alt = platform ? platform->GetComponent<game::EndPlatformAlt>() : nullptr;
    if (!alt) return nullptr;
    json gate = nullptr;
    if (engine::Transform* g = platform->transform()->Find("FlyingGate"))
        gate = {{"position", Vec3(g->position())}, {"entered", alt->m_gateEntered}};
    json graves = json::array();
    for (game::Grave* grave : platform->GetComponentsInChildren<game::Grave>()) {
        auto text = [](const engine::TextLabel* l) { return l ? json(l->text) : json(nullptr); };
        const bool shown = grave->m_tombstoneObject && grave->m_tombstoneObject->activeInHierarchy();
        graves.push_back({{"position", Vec3(grave->transform()->position())},
                          {"tombstoneShown", shown},
                          {"yearFrom", text(grave->m_tombstoneYearFrom.Get())},
                          {"yearTo", text(grave->m_tombstoneYearTo.Get())}});
    }
    return {{"flyingGate", gate}, {"graves", graves}};
}

// The sounds asked of the engine last, oldest first, as the device was asked to play them.
json Sounds() {
    json out = json::array();
    for (const engine::AudioPlay& p : engine::Audio::RecentPlays())
        out.push_back({{"clip", p.clip}, {"volume", p.volume}, {"pitch", p.pitch}, {"at", p.time}, {"muted", p.muted}});
    return out;
}

// Every text shown now, as drawn: canvas texts in draw order, then the 3D labels of the main
// camera, each with its screen rectangle in whole pixels (x0, y0, x1, y1 from the bottom-left).
// Rectangles are the fonts' own where the renderer runs, estimated headless.
json Texts(engine::Scene& scene, int* missing) {
    json out = json::array();
    *missing = 0;
    for (const engine::ShownText& t : engine::ShownTexts(scene)) {
        *missing += t.missingGlyphs;
        json entry = {{"text", t.text},
                      {"rect", json::array({int(std::floor(t.screen.min.x)), int(std::floor(t.screen.min.y)),
                                            int(std::ceil(t.screen.max.x)), int(std::ceil(t.screen.max.y))})},
                      {"object", t.source->gameObject()->name},
                      {"world", t.world}};
        if (t.missingGlyphs) entry["missingGlyphs"] = t.missingGlyphs;
        out.push_back(std::move(entry));
    }
    return out;
}

}  // namespace

bool TappableNow(const engine::Selectable& control) {
    if (!control.IsInteractable()) return false;
    const engine::RectTransform* rect = control.GetComponent<engine::RectTransform>();
    if (!rect) return false;
    return engine::UiEvents::HandlerFor(engine::UiEvents::Raycast(rect->ScreenRect().center())) == &control;
}

std::vector<engine::Selectable*> TappableControls() {
    std::vector<engine::Selectable*> out;
    if (engine::Scene* scene = engine::Scene::Active())
        for (engine::Selectable* s : scene->FindObjectsOfType<engine::Selectable>())
            if (TappableNow(*s)) out.push_back(s);
    std::stable_sort(out.begin(), out.end(),
                     [](const engine::Selectable* a, const engine::Selectable* b) { return a->gameObject()->name < b->gameObject()->name; });
    return out;
}

json RunnerView(const game::Character& runner) {
    // The shown body: the stage model carries falls, its pivot the climbs and jumps.
    const engine::Transform* body = runner.activeCharacter ? runner.activeCharacter->transform()
                                    : runner.rotateY      ? runner.rotateY.Get()
                                                          : runner.transform();
    const game::Tombstone* years = runner.FindState<game::Tombstone>();
    return {{"body", Vec3(body->position())},
            {"animation", AnimationName(runner.currentAnimation)},
            {"yearFrom", years ? years->yearFrom : 0},
            {"yearTo", years ? years->yearTo : 0}};
}

void AddViews(json& dump) {
    dump["controls"] = Controls();
    dump["toggles"] = Toggles();
    dump["sounds"] = Sounds();
    dump["track"] = Track();
    if (engine::Scene* scene = engine::Scene::Active()) {
        int missing = 0;
        dump["texts"] = Texts(*scene, &missing);
        // Counted against the fonts only where they are loaded (a window or the browser page).
        dump["missingGlyphs"] = engine::TextMeasure::Installed() ? json(missing) : json(nullptr);
    }
    game::GameManager* gm = game::GameManager::Instance();
    if (!gm) return;
    if (json shop = Shop(*gm); !shop.is_null()) dump["shop"] = shop;
    if (json unlock = GradualUnlock(); !unlock.is_null()) dump["gradualUnlock"] = unlock;
    if (json grave = Grave(*gm); !grave.is_null()) dump["grave"] = grave;
}

}  // namespace app::qa
