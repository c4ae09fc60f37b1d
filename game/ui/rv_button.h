#pragma once
// A self-contained button that plays a rewarded video. A press shows the video at once when one is
// ready; otherwise a loading image shows while the button looks for an advert a few times, falling
// back to an interstitial when allowed (or always showing one in its place when set so), and a
// network-error object shows for a moment when nothing came. It reports itself shown to the
// services a moment after it becomes visible, and again after every use.
//
// States: Idle → RVShowing → Idle when an advert shows at once; Idle → RVLoading → RVShowing → Idle
// after a wait; Idle → RVLoading → RVError → Idle when nothing came. Presses outside Idle are
// ignored. The owner's callback is told the result exactly once per press: true when the video was
// watched or an interstitial shown, false when the video was cut short or nothing could be shown.
#include <functional>
#include <string>

#include <glm/glm.hpp>

#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui.h"

namespace game {

class RVButton : public engine::ComponentT<RVButton> {
public:
    enum class RVButtonStatusEnum { Idle = 0, RVLoading = 1, RVShowing = 2, RVError = 3 };

    RVButtonStatusEnum status = RVButtonStatusEnum::Idle;
    engine::Ptr<engine::Button> button;
    std::string rvType;
    std::function<void(bool)> onRvCompleteCallBack;
    engine::Ptr<engine::GameObject> loadingImageTemplate;
    engine::Ptr<engine::GameObject> networkErrorTemplate;
    bool fsAlwaysReplacesRv = false;
    bool canDowngradeToFs = false;
    float loadingImageScale = 1.f;
    glm::vec2 loadingImageAnchor{0.5f, 0.5f};  // where in the button the loading image sits (0..1)
    float loadingImageRotationSpeed = 0.5f;
    float reattemptDelay = 0.25f;
    int reattemptNb = 8;
    float errorStateDuration = 0.5f;
    float delayToConfirmButtonShown = 0.25f;
    engine::Ptr<engine::Image> m_buttonLoadingRv;
    int m_currentReattempt = 0;
    engine::RoutineHandle m_retryRoutineInstance;
    float m_rvShownConfirmCountdown = 0;
    bool m_rvButtonShownEventSent = false;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void OnClick();

    // A video button under `parent` with its loading image and network-error object (both hidden
    // templates under it), reporting and asking for adverts as `rvType`.
    static RVButton* Build(engine::Transform* parent, const std::string& name, engine::Anchors anchors, glm::vec2 position,
                           glm::vec2 size, const std::string& label, const std::string& rvType);

private:
    engine::Routine RetryRoutine();
    // Shows whatever the settings and the services allow now; false when nothing could be shown.
    bool ShowWhatIsAvailable(bool allowDowngrade);
    void ShowLoadingImage();
    void OnRVCompleted(bool success);
};

}  // namespace game
