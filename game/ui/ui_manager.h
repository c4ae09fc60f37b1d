#pragma once
// The UI root: the level-end backdrop, the fever gauge, the run's coin label, the development menu
// and the delayed steps that open the success and failure screens once the run has ended.
// Also the designers' values of the run screens, read from data/settings/ui.json.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/routine.h"
#include "engine/singleton.h"
#include "engine/ui.h"
#include "game/core/flow_ports.h"
#include "game/ui/gate_hint.h"

namespace engine {
class JsonReader;
}

namespace game {

class SuccessView;
class FailureView;
template <class T>
class FieldTable;

// One fixed multiplier offer of the success screen (a designer-made record).
struct RVMultiplierData {
    int multiplier = 2;
    float fontsize = 90.f;
    engine::Color color{0.2f, 0.78f, 0.35f, 1.f};
    float waitTime = 5.f;
};

struct FadeSettings {
    float fadeIn = 0.3f;
    float fadeOut = 0.3f;
    static const FieldTable<FadeSettings>& Fields();
};

struct UiSettings {
    FadeSettings hud, success, failure;
    engine::Color32 feverBarFillingColor{255, 170, 40, 255};
    engine::Color32 feverBarFullColor{255, 70, 60, 255};
    std::vector<RVMultiplierData> multiplierOffers{{2, 90.f, {0.2f, 0.78f, 0.35f, 1.f}, 5.f}};
    engine::Color gaugeButtonColor{0.2f, 0.78f, 0.35f, 1.f};
    float reviveButtonTime = 5.f;
    engine::Color32 levelPassedColor{76, 217, 100, 255};
    engine::Color32 levelCurrentColor{255, 204, 0, 255};
    engine::Color32 levelNextColor{200, 205, 215, 255};
    // How long the autoplay bot looks at a screen before it taps.
    float autoplayThinkTime = 0.8f;
    // What the player hears as the success and the failure screen open.
    std::string successSound = "sound_win";
    std::string failureSound = "sound_fail";
    GateHintSettings gateHint;

    static const FieldTable<UiSettings>& Fields();
    // Throws engine::DataError naming the file and the field.
    static UiSettings FromJson(const engine::JsonReader& root);
    // data/settings/ui.json, or the values above with an error line when it is missing or bad.
    static UiSettings Load(const std::string& resource = "settings/ui");
};

class UIManager : public engine::SingletonMB<UIManager>, public UiManagerPort {
public:
    engine::Ptr<engine::GameObject> loadingScreen;
    engine::Ptr<engine::Text> collectableText;
    engine::Ptr<engine::GameObject> panel;
    engine::Ptr<engine::GameObject> feverBar;
    engine::Ptr<engine::Image> feverBarFill;
    uint32_t feverBarFillingColor = 0;
    uint32_t feverBarFullColor = 0;
    engine::Ptr<SuccessView> levelComplete;
    engine::Ptr<FailureView> levelFail;
    engine::Ptr<engine::GameObject> m_debugMenu;

    // Takes the success and failure screens from their singletons.
    void Awake() override;

    void SetLoadingScreenVisibility(bool show);
    void SetCollectableText(const std::string& text) override;
    void SetFeverBarVisibility(bool show) override;
    // Eases the gauge to `fill`; empty hides it, full turns it red and pulses it (once, however
    // often it is called full).
    void SetFeverBarFill(float fill) override;
    // After `delay` scaled seconds: the success phase, the screen's pay-out, the backdrop. Each call
    // is its own routine.
    void ShowLevelComplete(float delay, float currentMultiplier, int totalCoins, int currentCoins) override;
    void ShowLevelFail(float delay) override;
    // Removes the success screen's flying coins (everything tagged "Icon").
    void AbortCount() override;
    void DeactivatePanel() override;
    void SetDebugMenuVisibilty(bool show) override;

private:
    engine::Routine LevelCompleteRoutine(float delay, float currentMultiplier, int totalCoins, int currentCoins);
    engine::Routine LevelFailRoutine(float delay);
};

}  // namespace game
