#pragma once
// The central manager of the game scene: loads the saved progress, picks and builds the level,
// runs a run from the play button to success or failure, keeps score, coins, upgrade levels and
// revive data, and creates the runners. The editor values (level list, speeds, templates, clips)
// come from data/settings/game.json and are set before the manager wakes.
//
// The work is split along its seams: game_manager.cpp (creation, start, the run, revive),
// game_manager_economy.cpp (score, coins, unlocks, upgrades, ages, end platform, wheel, shop),
// level_builder.cpp (CreateLevel and the colouring), roster.cpp (front runner, babies, switches).
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/audio.h"
#include "engine/routine.h"
#include "engine/singleton.h"
#include "game/core/flow_ports.h"
#include "game/core/game_phase.h"
#include "game/core/level_definer.h"

namespace game {

class Character;

enum class UpgradeType : int32_t { TIME = 0, MULTIPLIER = 1, STAIRS = 2, DEATHAGE = 3 };
const char* UpgradeTypeName(UpgradeType t);

class GameManager : public engine::SingletonMB<GameManager> {
public:
    bool overrideLevel = false;
    bool debugMode = false;
    bool ageQuicker = false;
    bool adCamera = false;
    int gameLevel = 0;
    int currentLevel = 0;
    int currentLevelActual = 0;
    float runSpeed = 0;
    float runSpeedEnd = 0;
    int levelCount = 0;
    std::vector<std::string> levelNamesRedZone;
    bool gameStarted = false;
    PortRef<UiManagerPort> uiManager;
    std::vector<engine::Ptr<engine::GameObject>> characterTemplates;
    engine::Ptr<engine::GameObject> characterSassyTemplate;
    int totalCoins = 0;
    int currentCoins = 0;  // tenths of a coin
    float totalDistance = 0;
    glm::vec3 camStartPos{0.f};
    glm::vec3 camStartRot{0.f};
    engine::Ptr<LevelDefiner> spawnedLevel;
    engine::Ptr<Character> character;
    float currentMultiplier = 0;
    std::vector<std::string> messages;
    float feverCount = 0;
    engine::Ptr<engine::GameObject> healParticles;
    engine::Ptr<engine::GameObject> ageParticles;
    std::vector<ColorScheme> colorSchemes;
    ColorScheme currentColorScheme;
    engine::AudioClipPtr sound_cashpickup, sound_confettiflag, sound_healthpickup, sound_healthpickupglass,
        sound_morpholder, sound_morphyounger, sound_poolsplash, sound_deathskull, sound_heavengate, sound_step,
        sound_babypickup, sound_button, sound_atmbeeps, sound_coffinlid, sound_coffindirt, sound_tombstone,
        sound_buttonphysical, sound_funeral, sound_jumppad, sound_flygate;
    // Front runner first; held weakly, so a runner whose object is gone reads as null.
    std::vector<LiveRef<Character>> runnerStack;
    engine::Ptr<engine::GameObject> stepTemplate;
    PortRef<CameraPort> m_MainCamera;
    PortRef<HudPort> m_InGameView;
    float m_ReviveDistance = 0;
    int m_ReviveAge = 0;
    int m_ReviveCoins = 0;
    int m_RevivePathCheckpoint = 0;
    int m_RevivePath = 0;
    int modifiedStartAge = 0;
    int Upgrades_TimeLevel = 0;
    int Upgrades_MultiplierLevel = 0;
    int Upgrades_StairsLevel = 0;
    int Upgrades_DeathAgeLevel = 0;
    int m_SelectedCharacterID = 0;
    std::vector<int> m_PortalPairIDs;
    bool overrideColors = false;
    bool overrideStartAge = false;
    float startAge = 0;
    bool useSassyFemale = false;
    bool hideUI = false;
    bool hidePlayerLabel = false;
    bool noEnvironment = false;
    std::string forceLevelName;
    bool GameFinishEventWon = false;
    float GameFinishEventMultiplierRV = 0;
    engine::Event<> OnCurrencyChange;

    // Lifecycle.
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // The run.
    void StartGame();
    void OnLevelComplete(float _Delay);
    void LevelComplete(float delay);
    void LevelFail(float delay, int ageAtDeath, const std::string& deathReason);
    void ContinueGame();
    void Reset();

    // Revive.
    void NotifyCheckpoint(float _Distance, int _Age, int _Coins);
    bool CanRevive() const { return m_ReviveDistance > 0; }
    void OnRevive();

    // Score and coins.
    void AddScore(int amount);
    void DoubleScore();
    int GetCurrentCoins() const { return currentCoins; }
    void AddFever(int amount) {}
    void ResetFever();
    void ChangeCoins(int amount, GamePhase phase);
    void ChangeCoins(int amount);

    // Unlocks, characters and upgrades.
    void UnlockItem(int itemID);
    bool CheckUnlocked(int itemID) const;
    void SetSelectedCharacter(int itemID);
    void SetCharacter(int index);
    void UpgradeIncremental(UpgradeType upgradeType);

    // Age decreases.
    void DecreaseAge(int months);
    void DecreaseAgeRV();

    // End platform and wheel of fortune.
    void SetEndStepIndex(int stepIndex);
    void OpenHeavenGates();
    void SwitchToSitCam();
    void MoveToWheelCam();
    void ActivateTapToSpin();
    void OnWheelOfFortuneFinished(int _Index);
    void SetProgressBarVisibilty(bool visible);

    // Shop, portals, cohort and device.
    void SetShopCam(const engine::Color& bgColor);
    void CloseShop();
    bool CheckPortalPairID(int pairID);
    void SetCohort(int cohort);
    void VibrateMainfest();

    // Runner roster.
    void AddBaby(int overrideAge);
    void SwitchGender(int _Gender);
    bool IsGirl() const;
    void MoveCamToFront();
    // The stack's runners whose objects still live, front first.
    std::vector<Character*> LiveRunners() const;

    // Level construction: a routine the caller starts; `level` is 1-based after wrap-around.
    engine::Routine CreateLevel(int level, std::function<void()> OnComplete);
    // Starts CreateLevel on this manager; a build already running is replaced by the new one.
    void BuildLevel(int level, std::function<void()> OnComplete = nullptr);
    bool IsBuildingLevel() const { return m_BuildRoutine.IsRunning(); }

    // The actual layout number for a level number (wrap-around over levelCount).
    static int WrapLevel(int level, int levelCount);
    // currentLevel = gameLevel when overrideLevel; then currentLevelActual by wrap-around.
    void ApplyLevelChoice();

    // The multiplier-to-score table handed to the publisher services at a success.
    static int PublisherScore(float multiplier);

    // The layout name actually built last (after falling back past refused layouts), for QA.
    const std::string& builtLevelName() const { return m_BuiltLevelName; }

private:
    engine::Routine WheelRoutine(int index);
    engine::Routine AddBabyRoutine(Character* baby);
    void ClearReviveData();
    Character* FrontRunnerSetUp(const engine::GameObject* runnerTemplate);
    engine::GameObject* RunnerTemplate() const;
    engine::GameObject* SpawnLevel(int level);
    void SpawnEnvironment(LevelDefiner& level);
    void SpawnEndPlatform(LevelDefiner& level, bool grave);
    void PlayClip(const engine::AudioClipPtr& clip, float volume, float pitch);
    void SpawnParticles(engine::GameObject* effect, float height);

    engine::RoutineHandle m_BuildRoutine;
    int m_GenderSubscription = 0;
    int m_WheelSubscription = 0;
    std::string m_BuiltLevelName;
};

}  // namespace game
