#pragma once
// The central manager of the game scene: loads the saved progress, picks and builds the level,
// runs a run from the play button to success or failure, keeps score, coins, upgrade levels and
// revive data, and creates the runners. The designer settings (level list, speeds, templates, clips)
// come from data/settings/game.json and are set before the manager wakes.
//
// The work is split along its seams: game_manager.cpp (creation, start, the run, revive),
// game_manager_economy.cpp (score, coins, unlocks, upgrades, ages, end platform, wheel, shop),
// level_builder.cpp (CreateLevel and the colouring), roster.cpp (front runner, babies, switches),
// game_manager_dev.cpp (the development and ad-capture controls of the main menu's panel).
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

class GameManager : public engine::SingletonMB<GameManager>, public DevelopmentControlsPort {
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
    // The entry of colorSchemes that currentColorScheme stands for (-1: none); a rebuild takes its
    // colours afresh, so edits to the editable scheme show once applied.
    int currentColorSchemeIndex = -1;
    engine::AudioClipPtr soundCashPickup, soundConfettiFlag, soundHealthPickup, soundHealthPickupGlass,
        soundMorphOlder, soundMorphYounger, soundPoolSplash, soundDeathSkull, soundHeavenGate, soundStep,
        soundBabyPickup, soundButton, soundAtmBeeps, soundCoffinLid, soundCoffinDirt, soundTombstone,
        soundButtonPhysical, soundFuneral, soundJumpPad, soundFlyGate;
    // Front runner first; held weakly, so a runner whose object is gone reads as null.
    std::vector<LiveRef<Character>> runnerStack;
    engine::Ptr<engine::GameObject> stepTemplate;
    PortRef<CameraPort> m_mainCamera;
    PortRef<HudPort> m_inGameView;
    float m_reviveDistance = 0;
    int m_reviveAge = 0;
    int m_reviveCoins = 0;
    int m_revivePathCheckpoint = 0;
    int m_revivePath = 0;
    int modifiedStartAge = 0;
    int upgradesTimeLevel = 0;
    int upgradesMultiplierLevel = 0;
    int upgradesStairsLevel = 0;
    int upgradesDeathAgeLevel = 0;
    int m_selectedCharacterId = 0;
    std::vector<int> m_portalPairIds;
    bool overrideColors = false;
    bool overrideStartAge = false;
    float startAge = 0;
    bool useSassyFemale = false;
    bool hideUi = false;
    bool hidePlayerLabel = false;
    bool noEnvironment = false;
    std::string forceLevelName;
    bool gameFinishEventWon = false;
    float gameFinishEventMultiplierRv = 0;
    engine::Event<> onCurrencyChange;

    // Lifecycle.
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // The run.
    void StartGame();
    void OnLevelComplete(float delay);
    void LevelComplete(float delay);
    void LevelFail(float delay, int ageAtDeath, const std::string& deathReason);
    void ContinueGame();
    void Reset();

    // Revive.
    void NotifyCheckpoint(float distance, int age, int coins);
    bool CanRevive() const { return m_reviveDistance > 0; }
    void OnRevive();
    // The level's files were edited under the running game: the level is built again from them.
    // A run under way goes on from its last checkpoint, as after a revive; else the level starts afresh.
    void RebuildAfterEdit();

    // Score and coins.
    void AddScore(int amount);
    void DoubleScore();
    int GetCurrentCoins() const { return currentCoins; }
    void AddFever(int amount) {}
    void ResetFever();
    void ChangeCoins(int amount, GamePhase phase);
    void ChangeCoins(int amount);

    // Unlocks, characters and upgrades.
    void UnlockItem(int itemId);
    bool CheckUnlocked(int itemId) const;
    void SetSelectedCharacter(int itemId);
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
    void OnWheelOfFortuneFinished(int index);
    void SetProgressBarVisibilty(bool visible);

    // Shop, portals, cohort and device.
    void SetShopCam(const engine::Color& bgColor);
    void CloseShop();
    bool CheckPortalPairID(int pairId);
    void SetCohort(int cohort);
    void VibrateMainfest();

    // Runner roster.
    void AddBaby(int overrideAge);
    void SwitchGender(int gender);
    bool IsGirl() const;
    void MoveCamToFront();
    // The stack's runners whose objects still live, front first.
    std::vector<Character*> LiveRunners() const;

    // Development and ad-capture controls. "Rebuild" recomputes the level by wrap-around and
    // builds it again; the panel's fields arrive as text and text that is no number changes nothing.
    void ToggleLevelOverride(bool toggle) override;
    void SetGameLevel(const std::string& level) override;
    void ToggleColorOverride(bool toggle, int scheme) override;
    void SetColorScheme(int scheme) override;
    void ApplyColors() override;
    void ToggleColorWater(bool toggle) override;
    void CopyColors1() override { CopyColors(0); }
    void CopyColors2() override { CopyColors(1); }
    void CopyColors3() override { CopyColors(2); }
    void ToggleOverrideAge(bool toggle) override;
    void SetAdStartAge(float age) { startAge = age; }
    void FinishEditAge() override { RebuildLevel(); }
    void ToggleSassyFemale(bool toggle) override;
    void ToggleAgeQuicker(bool toggle) { ageQuicker = toggle; }
    void ToggleHideUI(bool toggle) override;
    void ToggleHidePlayerLabel(bool toggle) { hidePlayerLabel = toggle; }
    void ToggleNoEnvironment(bool toggle) override;
    void ToggleAdCam(bool toggle) override;
    void ApplyCam();
    void SetCamPosX(const std::string& value) override { SetAdCamAxis(false, 0, value); }
    void SetCamPosY(const std::string& value) override { SetAdCamAxis(false, 1, value); }
    void SetCamPosZ(const std::string& value) override { SetAdCamAxis(false, 2, value); }
    void SetCamRotX(const std::string& value) override { SetAdCamAxis(true, 0, value); }
    void SetCamRotY(const std::string& value) override { SetAdCamAxis(true, 1, value); }
    void SetCamRotZ(const std::string& value) override { SetAdCamAxis(true, 2, value); }
    void ResetAdCam() override;
    // The alternative runner in place of the front runner, at once (no control calls it).
    void SwitchToSassyFemale();
    // The colours the last build put on the level.
    const ColorScheme& builtColorScheme() const { return m_builtColorScheme; }

    // Level construction: a routine the caller starts; `level` is 1-based after wrap-around.
    engine::Routine CreateLevel(int level, std::function<void()> onComplete);
    // Starts CreateLevel on this manager; a build already running is replaced by the new one.
    void BuildLevel(int level, std::function<void()> onComplete = nullptr);
    bool IsBuildingLevel() const { return m_buildRoutine.IsRunning(); }
    // Level builds finished since start (each one a fresh level and runner).
    int buildCount() const { return m_buildCount; }

    // The actual layout number for a level number (wrap-around over levelCount).
    static int WrapLevel(int level, int levelCount);
    // currentLevel = gameLevel when overrideLevel; then currentLevelActual by wrap-around.
    void ApplyLevelChoice();

    // The multiplier-to-score table handed to the publisher services at a success, read in tenths.
    static int PublisherScore(float multiplier);

    // The saved progress (level, coins, upgrades) has been read; before that no coin may be paid.
    bool HasLoadedProgress() const { return m_progressLoaded; }

    // The won level's reward the success screens have not paid yet (0 once paid), and the level.
    int PendingReward() const { return m_pendingReward; }
    int PendingRewardLevel() const { return m_pendingReward > 0 ? m_wonLevel : 0; }
    // The success screen's pay-out: `coins` join the saved balance and the pending reward goes, in
    // one write. Returns the new balance (also in totalCoins).
    int SettleReward(int coins);
    // A reward left pending by the last session (the game was closed on the success screens),
    // paid at this start: its coins and level, for the menu to tell the player once.
    struct PaidReward {
        int coins = 0;
        int level = 0;
    };
    const PaidReward& rewardPaidAtStart() const { return m_rewardPaidAtStart; }
    void ForgetRewardPaidAtStart() { m_rewardPaidAtStart = {}; }

    // The layout name actually built last (after falling back past refused layouts), for QA.
    const std::string& builtLevelName() const { return m_builtLevelName; }
    // The outcome the wheel routine granted in this level, -1 before (for QA).
    int lastWheelPrize() const { return m_wheelPrize; }

    // How far a point still is from the finish, measured along the level's main path (the road
    // may wind back on itself, so a straight line would fill the progress bar long before the
    // end). `totalDistance` is this distance from the runner's start, squared.
    float DistanceToFinish(glm::vec3 worldPoint) const;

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

    void RebuildLevel();
    void CopyColors(int from);
    void LoadProgress();
    void PayRewardLeftPending();
    void SetAdCamAxis(bool rotation, int axis, const std::string& value);

    // The level a success was won on; currentLevel has moved on by the time it is paid.
    int m_wonLevel = 0;
    int m_pendingReward = 0;
    PaidReward m_rewardPaidAtStart;
    int m_wheelPrize = -1;
    engine::RoutineHandle m_buildRoutine;
    ColorScheme m_builtColorScheme;
    int m_genderSubscription = 0;
    int m_wheelSubscription = 0;
    std::string m_builtLevelName;
    bool m_progressLoaded = false;
    float m_finishDistance = 0;  // along the main path, from its start to the end platform
    int m_buildCount = 0;
    bool m_levelCompleted = false;  // this run's success has been taken (until the next run or build)
};

}  // namespace game
