/*
 * Takes a tap on the button through to one advert and one answer to the owner. OnClick asks
 * ShowWhatIsAvailable first and, if that has nothing, starts RetryRoutine, which asks it again at
 * intervals. A shown advert ends in _OnRVCompleted, while a failed search is wound up by
 * RetryRoutine itself; both paths must hide the loading image, enable the button and return
 * `status` to Idle. `status` is what keeps a second press from starting another request.
 */
#include "game/ui/rv_button.h"

#include "engine/scene.h"
#include "game/services/ads_wrapper.h"
#include "game/services/brinekit.h"
#include "game/ui/main_canvas_view.h"

namespace game {

using Status = RVButton::RVButtonStatusEnum;

void RVButton::Start() {
    if (!button) button = GetComponent<engine::Button>();
    if (button) button->onClick.AddListener(this, &RVButton::OnClick);
}

// Starts a fresh wait; with the flag cleared in OnDisable, this allows one shown report per period
// of being enabled.
void RVButton::OnEnable() { _RVShownConfirmCountdown = delayToConfirmButtonShown; }

void RVButton::OnDisable() { _RVButtonShownEventSent = false; }

void RVButton::Update() {
    if (_RVButtonShownEventSent) return;
    _RVShownConfirmCountdown -= engine::Time::deltaTime();
    if (_RVShownConfirmCountdown < 0) {
        Brinekit::OnRewardedVideoButtonShown(rvType);
        _RVButtonShownEventSent = true;
    }
}

// `allowDowngrade` matters only to canDowngradeToFs. With fsAlwaysReplacesRV set, a ready video is
// passed over and an interstitial may show on either value; if none is ready, the answer is false.
// A false return leaves `status` to the caller.
bool RVButton::ShowWhatIsAvailable(bool allowDowngrade) {
    // The advert's result may come after the button is destroyed; the weak reference then turns it
    // into a no-op.
    engine::Ref<RVButton> self(this);
    auto finish = [self](bool success) {
        if (RVButton* b = self.Get()) b->_OnRVCompleted(success);
    };
    if (Brinekit::IsRewardedVideoAvailable() && !fsAlwaysReplacesRV) {
        status = Status::RVShowing;
        Brinekit::ShowRewardedVideo(finish, rvType);
        return true;
    }
    const bool interstitial = Brinekit::IsInterstitialAvailable();
    if (interstitial && (fsAlwaysReplacesRV || (allowDowngrade && canDowngradeToFs))) {
        status = Status::RVShowing;
        const std::string placement = fsAlwaysReplacesRV ? AdPlacement::FsAlwaysReplaces(rvType) : AdPlacement::FsDowngrade(rvType);
        // An interstitial cannot be cut short for a reward: it always counts as shown.
        Brinekit::ShowInterstitial([finish] { finish(true); }, true, placement);
        return true;
    }
    return false;
}

// Passing false keeps an allowed downgrade for the retries, so a video gets a little time to load
// first.
void RVButton::OnClick() {
    if (status != Status::Idle) return;
    if (ShowWhatIsAvailable(false)) {
        SetEnabled(false);
        return;
    }
    ShowLoadingImage();
    SetEnabled(false);
    if (_retryRoutineInstance.IsRunning()) StopCoroutine(_retryRoutineInstance);
    _retryRoutineInstance = StartCoroutine(RetryRoutine());
}

void RVButton::ShowLoadingImage() {
    // The copy is made on the first wait and reused afterwards. It comes from a hidden template,
    // so it has to be switched on below.
    if (!_buttonLoadingRV && LoadingImageTemplate) {
        engine::GameObject* copy = engine::Instantiate(LoadingImageTemplate, transform());
        copy->transform()->SetLocalScale(glm::vec3(loadingImageScale, loadingImageScale, 1.f));
        if (auto* rect = copy->GetComponent<engine::RectTransform>()) {
            rect->anchorMin = rect->anchorMax = loadingImageAchor;
            rect->anchoredPosition = glm::vec2(0.f);
        }
        _buttonLoadingRV = copy->GetComponent<engine::Image>();
    }
    if (_buttonLoadingRV) _buttonLoadingRV->gameObject()->SetActive(true);
}

// Runs on while the button is switched off (routines end only with the object).
engine::Routine RVButton::RetryRoutine() {
    status = Status::RVLoading;
    _currentReattempt = 0;
    // Each wait comes before its attempt because OnClick has just tried. The defaults give 8 x
    // 0.25 = 2 s of searching, then 0.5 s of error, before the owner hears false.
    while (_currentReattempt < reattemptNb) {
        ++_currentReattempt;
        co_await engine::WaitForSeconds(reattemptDelay);
        if (ShowWhatIsAvailable(true)) {
            _retryRoutineInstance = {};
            co_return;
        }
    }
    engine::GameObject* error = NetworkErrorTemplate ? engine::Instantiate(NetworkErrorTemplate, transform()) : nullptr;
    if (error) error->SetActive(true);
    status = Status::RVError;
    co_await engine::WaitForSeconds(errorStateDuration);
    if (error) engine::Destroy(error);
    status = Status::Idle;
    if (_buttonLoadingRV) _buttonLoadingRV->gameObject()->SetActive(false);
    SetEnabled(true);
    _retryRoutineInstance = {};
    // The owner hears that nothing could be shown, as it hears every other outcome.
    if (onRVCompleteCallBack) onRVCompleteCallBack(false);
}

void RVButton::_OnRVCompleted(bool success) {
    // The button is made usable before the callback, so the owner finds it Idle when told.
    if (_buttonLoadingRV) _buttonLoadingRV->gameObject()->SetActive(false);
    SetEnabled(true);
    status = Status::Idle;
    if (onRVCompleteCallBack) onRVCompleteCallBack(success);
}

RVButton* RVButton::Build(engine::Transform* parent, const std::string& name, engine::Anchors anchors, glm::vec2 position,
                          glm::vec2 size, const std::string& label, const std::string& rvType) {
    using namespace ui_style;
    engine::Button* b = Button(parent, name, anchors, position, size, kGreen, label, 64);
    engine::GameObject* g = b->gameObject();
    Plate(g->transform(), "VideoIcon", engine::Anchors::Left(), {size.y * 0.5f, 4}, {size.y * 0.5f, size.y * 0.5f}, kWhite, "icon_video");

    // Sizes follow the button's height: at 200 high, this image is 140 square and the error icon
    // 120 square, offset 150 from the centre.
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

    // The object is off while the component is added, so Start and OnEnable run only after the
    // fields below are filled in.
    g->SetActive(false);
    auto* rv = g->AddComponent<RVButton>();
    rv->button = b;
    rv->rvType = rvType;
    rv->LoadingImageTemplate = loading->gameObject();
    rv->NetworkErrorTemplate = error;
    g->SetActive(true);
    return rv;
}

}  // namespace game
