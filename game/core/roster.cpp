// GameManager: the runner roster — the front runner of each level, babies that join, and the
// character switches of the main menu.
#include "engine/log.h"
#include "engine/numbers.h"
#include "engine/scene.h"
#include "engine/store.h"
#include "game/core/game_manager.h"
#include "game/core/level_path.h"
#include "game/core/saved_state.h"
#include "game/core/character.h"

namespace game {

engine::GameObject* GameManager::RunnerTemplate() const {
    if (useSassyFemale) return characterSassyTemplate;
    if (m_selectedCharacterId >= 0 && size_t(m_selectedCharacterId) < characterTemplates.size())
        return characterTemplates[size_t(m_selectedCharacterId)];
    return nullptr;
}

Character* GameManager::FrontRunnerSetUp(const engine::GameObject* runnerTemplate) {
    if (!runnerTemplate) {
        engine::Log::Error("GameManager: no runner template for character " + std::to_string(m_selectedCharacterId));
        return nullptr;
    }
    engine::GameObject* obj = engine::Instantiate(runnerTemplate, glm::vec3(0.f), glm::quat(1.f, 0.f, 0.f, 0.f), transform());
    Character* runner = obj->GetComponent<Character>();
    if (!runner) {
        engine::Log::Error("GameManager: runner template '" + runnerTemplate->name + "' has no Character");
        return nullptr;
    }
    character = runner;
    runner->frontRunner = true;
    runner->speedOg = runSpeed;
    runner->speedEnd = runSpeedEnd;
    if (spawnedLevel) {
        runner->constantAgeing = spawnedLevel->constantAgeing;
        // The runner waits on the road where its run begins, so the menu shows it there and the
        // camera does not jump when play is tapped.
        runner->SetPathPosition(0.f, spawnedLevel->path.empty() ? nullptr : spawnedLevel->path.front());
    }
    runnerStack.push_back(runner);
    runnerStack.front()->frontRunner = true;
    return runner;
}

void GameManager::AddBaby(int overrideAge) {
    engine::GameObject* tmpl = RunnerTemplate();
    Character* first = runnerStack.empty() ? nullptr : runnerStack.front().Get();
    if (!tmpl || !first) return;
    // Born where the last runner of the line is, so it joins the line without flying in from the
    // level's origin.
    glm::vec3 at(0.f);
    glm::quat facing(1.f, 0.f, 0.f, 0.f);
    for (auto it = runnerStack.rbegin(); it != runnerStack.rend(); ++it)
        if (Character* last = *it) {
            at = last->transform()->position();
            facing = last->transform()->rotation();
            break;
        }
    engine::GameObject* obj = engine::Instantiate(tmpl, at, facing, transform());
    Character* baby = obj->GetComponent<Character>();
    if (!baby) return;
    character = baby;
    baby->frontRunner = false;
    baby->runnerStackIndex = int(runnerStack.size());
    baby->speedOg = first->speedOg;
    baby->speedEnd = first->speedEnd;
    baby->myPath = first->myPath;
    baby->m_maxAge = first->m_maxAge;
    baby->constantAgeing = first->constantAgeing;
    baby->ageMonths = overrideAge;
    baby->StartRunning();
    runnerStack.push_back(baby);
    StartCoroutine(AddBabyRoutine(baby));
}

engine::Routine GameManager::AddBabyRoutine(Character* baby) {
    // The baby may be destroyed during the one-frame wait, so it is held by reference and checked
    // again before its animation is set.
    engine::Ref<Character> ref(baby);
    co_await engine::NextFrame();
    if (Character* b = ref.Get()) b->SetAnimState(AnimState::Run);
}

void GameManager::SwitchGender(int gender) {
    if (gender < 0 || size_t(gender) >= characterTemplates.size()) {
        engine::Log::Error("GameManager: no character " + std::to_string(gender) + " to switch to");
        return;
    }
    CameraPort* cam = m_mainCamera.Get();
    if (cam) cam->ChangeParent(transform());
    if (character) engine::Destroy(character->gameObject());
    character = nullptr;
    runnerStack.clear();
    Character* runner = FrontRunnerSetUp(characterTemplates[size_t(gender)]);
    if (runner) {
        // No cookie factor here: the level build already applied it to what the player saw.
        if (modifiedStartAge >= 0) runner->ageMonths = modifiedStartAge;
        else if (adCamera) runner->ageMonths = engine::TruncToInt(startAge);
        else runner->ageMonths = spawnedLevel ? spawnedLevel->startAge : 0;
        if (cam) cam->OnLevelCreationFinished(runner->transform());
    }
    m_selectedCharacterId = gender;
    engine::SaveStore::Save<int>(save_keys::kSelectedCharacterId, m_selectedCharacterId);
}

void GameManager::SetSelectedCharacter(int itemId) {
    m_selectedCharacterId = itemId;
    engine::SaveStore::Save<int>(save_keys::kSelectedCharacterId, m_selectedCharacterId);
}

void GameManager::SetCharacter(int index) {
    m_selectedCharacterId = index;
    ApplyLevelChoice();
    BuildLevel(currentLevelActual);
}

bool GameManager::IsGirl() const { return !runnerStack.empty() && runnerStack.front() && runnerStack.front()->female; }

void GameManager::MoveCamToFront() {
    if (runnerStack.empty() || !runnerStack.front()) return;
    if (CameraPort* cam = m_mainCamera.Get()) cam->ChangeParent(runnerStack.front()->transform());
}

}  // namespace game
