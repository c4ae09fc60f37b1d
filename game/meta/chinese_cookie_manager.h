#pragma once
// The fortune cookie: after some wins a small scene opens on top of the game, where a free cookie
// reveals one boost and an advert opens a second cookie with two more, all of different kinds.
// The boosts won on a screen act on every level after it until the next cookie screen opens (they
// are not saved): start with a baby, start younger, more coins at a success, a higher death age.
// Everything is neutral unless the remote record CookieConfig.Enabled is set.
//
// The manager lives in the game scene and answers the game's four questions; the screen lives in
// the cookie scene (data/settings/cookie.json names it and lists the boosts).
#include <functional>
#include <string>
#include <vector>

#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/singleton.h"
#include "game/core/flow_ports.h"
#include "game/ui/success_view.h"

namespace engine {
class JsonReader;
}

namespace game {

template <class T>
class FieldTable;

class CookieScreen;

enum class CookieType { Baby = 0, StartYounger = 1, MoneyBoost = 2, MaxAge = 3 };
const char* CookieTypeName(CookieType type);

struct CookieBoost {
    std::string id;
    game::CookieType cookieType = game::CookieType::Baby;
    std::string prediction;  // the fortune shown when the cookie opens
    std::string description;  // with "{0}" where the strength goes
    int strength = 0;        // percent

    std::string GetDescription() const;
};

// The designers' cookie data: the scene's name and every boost a screen may draw.
struct CookieSettings {
    std::string sceneName = "ChineseCookie";
    std::vector<CookieBoost> boosts;

    // Throws engine::DataError naming the file and the field; the boosts must cover at least
    // three kinds, or a screen would run out of boosts to draw.
    static CookieSettings FromJson(const engine::JsonReader& root);
    static const FieldTable<CookieSettings>& Fields();
    // data/settings/cookie.json, or no boosts at all with an error line when it is missing or bad.
    static CookieSettings Load(const std::string& resource = "settings/cookie");
};

class ChineseCookieManager : public engine::SingletonMB<ChineseCookieManager>, public CookiePort, public FortuneCookieScreen {
public:
    std::string m_sceneName = "ChineseCookie";
    engine::Ref<CookieScreen> m_cookieScreen;
    std::vector<CookieBoost> m_allBoosts;
    std::vector<CookieBoost> m_availableBoosts;
    std::vector<CookieBoost> m_activatedBoosts;
    std::function<void()> onCompleteScreen;

    // The game's questions; neutral while CookieConfig.Enabled is off, whatever was won before.
    bool StartWithBaby() const override;
    float StartingAgeModifier() const override;
    float BonusCoinModification() const override;
    float MaxAgeModifier() const override;

    // Opens the cookie scene over the game; `onClosed` runs when it closes.
    void ShowCookieScreen(std::function<void()> onClosed) override;
    void Register(CookieScreen* screen);
    // `count` boosts drawn uniformly from those left, each taking its whole kind out of the draw.
    std::vector<CookieBoost> GetBoosts(int count);
    void ReduceAvailableBoosts(const CookieBoost& selectedBoost);
    // The second cookie (after the advert): two boosts, then the screen closes.
    void OpenCookie();
    // Closes the cookie scene and lets the success screen continue.
    void RefuseCookie();
    // The free cookie: one boost, then the get-more and no-thanks offers.
    void OpenFreeCookieCallBack();

    bool IsScreenOpen() const { return m_scene != 0; }
    engine::Scene::SceneHandle sceneHandle() const { return m_scene; }

    // The manager with the designers' data, in the game scene.
    static ChineseCookieManager* Build(engine::Scene& scene, const CookieSettings& settings);

private:
    const CookieBoost* Activated(game::CookieType type) const;

    engine::Scene::SceneHandle m_scene = 0;
};

}  // namespace game
