/*
 * Loads the scene called levelName from a coroutine, either polling a background load each frame
 * or making one load call after a pause.
 */
#include "game/core/startup_script.h"

namespace game {

void StartupScript::Start() {
    if (loadAsync) {
        if (progressBar) progressBar->SetActive(true);
        StartCoroutine(LoadAsyncRoutine());
    } else {
        StartCoroutine(LoadRoutine());
    }
}

engine::Routine StartupScript::LoadAsyncRoutine() {
    m_load = gameObject()->scene()->LoadSceneAsync(levelName);
    for (;;) {
        // Tested before the wait, so a finished load ends the routine at once.
        if (m_load->done) co_return;
        if (progressFill) progressFill->fillAmount = m_load->progress;
        co_await engine::NextFrame();
    }
}

engine::Routine StartupScript::LoadRoutine() {
    co_await engine::WaitForSeconds(0.35);
    gameObject()->scene()->LoadScene(levelName);
}

}  // namespace game
