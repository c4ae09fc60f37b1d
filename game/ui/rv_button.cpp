/*
 * Plays an advert for a press and hands the result to the owner's callback. A press first tries to
 * show something at once; failing that, a routine keeps trying while a loading image is shown.
 * Both ways end by making the button idle and enabled again before the callback runs. Apart from
 * that, enabling the component starts a countdown in Update that reports the button as shown.
 */
#include "game/ui/rv_button.h"

#include "engine/scene.h"
#include "game/core/ads_wrapper.h"
#include "game/services/brinekit.h"
#include "game/ui/main_canvas_view.h"

namespace game {

using Status = RVButton::RVButtonStatusEnum;

void RVButton::Start() {
    if (!button) button = GetComponent<engine::Button>();
    if (button) button->onClick.AddListener(this, &RVButton::OnClick);
}

void RVButton::OnEnable() { m_rvShownConfirmCountdown = delayToConfirmButtonShown; }

// Clearing the flag lets the next enabling report the button again. One disabled before its
// countdown runs out is not reported, as OnEnable starts the count afresh.
void RVButton::OnDisable() { m_rvButtonShownEventSent = false; }

void RVButton::Update() {
    if (m_rvButtonShownEventSent) return;
    m_rvShownConfirmCountdown -= engine::Time::deltaTime();
    if (m_rvShownConfirmCountdown < 0) {
        Brinekit::OnRewardedVideoButtonShown(rvType);
        m_rvButtonShownEventSent = true;
    }
}

bool RVButton::ShowWhatIsAvailable(bool allowDowngrade) {
    // The advert may finish after the button is gone, so the callback looks it up through a Ref
    // and does nothing if it no longer exists.
    engine::Ref<RVButton> self(this);
    auto finish = [self](bool success) {
        if (RVButton* b = self.Get()) b->OnRVCompleted(success);
    };
    if (Brinekit::IsRewardedVideoAvailable() && !fsAlwaysReplacesRv) {
        // Set before the advert is requested, so a result arriving during the call is not
        // overwritten.
        status = Status::RVShowing;
        Brinekit::ShowRewardedVideo(finish, rvType);
        return true;
    }
    const bool interstitial = Brinekit::IsInterstitialAvailable();
    if (interstitial && (fsAlwaysReplacesRv || (allowDowngrade && canDowngradeToFs))) {
        status = Status::RVShowing;
        const std::string placement = fsAlwaysReplacesRv ? ad_placement::FsAlwaysReplaces(rvType) : ad_placement::FsDowngrade(rvType);
        // An interstitial cannot be cut short for a reward: it always counts as shown.
        Brinekit::ShowInterstitial([finish] { finish(true); }, true, placement);
        return true;
    }
    return false;
}

void RVButton::OnClick() {
    if (status != Status::Idle) return;
    // The first try does not allow a downgrade; only the retries may settle for an interstitial.
    if (ShowWhatIsAvailable(false)) {
        SetEnabled(false);
        return;
    }
    ShowLoadingImage();
    SetEnabled(false);
    if (m_retryRoutineInstance.IsRunning()) StopCoroutine(m_retryRoutineInstance);
    m_retryRoutineInstance = StartCoroutine(RetryRoutine());
}

void RVButton::ShowLoadingImage() {
    // The template is copied once, and later presses show the same copy again.
    if (!m_buttonLoadingRv && loadingImageTemplate) {
        engine::GameObject* copy = engine::Instantiate(loadingImageTemplate, transform());
        copy->transform()->SetLocalScale(glm::vec3(loadingImageScale, loadingImageScale, 1.f));
        if (auto* rect = copy->GetComponent<engine::RectTransform>()) {
            rect->anchorMin = rect->anchorMax = loadingImageAnchor;
            rect->anchoredPosition = glm::vec2(0.f);
        }
        m_buttonLoadingRv = copy->GetComponent<engine::Image>();
    }
    if (m_buttonLoadingRv) m_buttonLoadingRv->gameObject()->SetActive(true);
}

// Runs on while the button is switched off (routines end only with the object).
engine::Routine RVButton::RetryRoutine() {
    status = Status::RVLoading;
    m_currentReattempt = 0;
    // Each round waits before it tries: with the defaults, 8 tries 0.25 seconds apart take about 2
    // seconds before the error appears.
    while (m_currentReattempt < reattemptNb) {
        ++m_currentReattempt;
        co_await engine::WaitForSeconds(reattemptDelay);
        if (ShowWhatIsAvailable(true)) {
            m_retryRoutineInstance = {};
            co_return;
        }
    }
    engine::GameObject* error = networkErrorTemplate ? engine::Instantiate(networkErrorTemplate, transform()) : nullptr;
    if (error) error->SetActive(true);
    status = Status::RVError;
    co_await engine::WaitForSeconds(errorStateDuration);
    if (error) engine::Destroy(error);
    // The button is fully restored before the owner is told, so whatever the callback does to it
    // is not undone here.
    status = Status::Idle;
    if (m_buttonLoadingRv) m_buttonLoadingRv->gameObject()->SetActive(false);
    SetEnabled(true);
    m_retryRoutineInstance = {};
    // The owner hears that nothing could be shown, as it hears every other outcome.
    if (onRvCompleteCallBack) onRvCompleteCallBack(false);
}

void RVButton::OnRVCompleted(bool success) {
    if (m_buttonLoadingRv) m_buttonLoadingRv->gameObject()->SetActive(false);
    SetEnabled(true);
    status = Status::Idle;
    if (onRvCompleteCallBack) onRvCompleteCallBack(success);
}

RVButton* RVButton::Build(engine::Transform* parent, const std::string& name, engine::Anchors anchors, glm::vec2 position,
                          glm::vec2 size, const std::string& label, const std::string& rvType) {
    using namespace ui_style;
    engine::Button* b = Button(parent, name, anchors, position, size, kGreen, label, 64);
    engine::GameObject* g = b->gameObject();
    Plate(g->transform(), "VideoIcon", engine::Anchors::Left(), {size.y * 0.5f, 4}, {size.y * 0.5f, size.y * 0.5f}, kWhite, "icon_video");

    engine::Image* loading = Plate(g->transform(), "LoadingImage", engine::Anchors::Center(), {0, 0}, {size.y * 0.7f, size.y * 0.7f},
                                   kWhite, "circle");
    loading->type = engine::ImageType::Filled;
    loading->fillMethod = engine::FillMethod::Radial360;
    loading->fillAmount = 0.75f;
    loading->gameObject()->SetActive(false);
    engine::GameObject* error = Plate(g->transform(), "NetworkError", engine::Anchors::Center(), {0, size.y * 0.75f},
                                      {size.y * 0.6f, size.y * 0.6f}, kRed, "icon_close")
                                    ->gameObject();
    error->SetActive(false);

    // The object is switched off while the component is added and filled in, so that it comes
    // alive with its button, advert type and templates already set.
    g->SetActive(false);
    auto* rv = g->AddComponent<RVButton>();
    rv->button = b;
    rv->rvType = rvType;
    rv->loadingImageTemplate = loading->gameObject();
    rv->networkErrorTemplate = error;
    g->SetActive(true);
    return rv;
}

}  // namespace game
