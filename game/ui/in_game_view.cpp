/*
 * Builds and drives the in-run HUD, the five-level strip and a coin label. InGameView takes the
 * calls from game code and passes nearly all of them to its UIProgressBar, which stores a target
 * fill and eases the drawn bar towards it frame by frame, while score, level and messages are
 * written at once. The two Build functions create their objects first and then wire the component
 * fields, and the methods use those fields without null checks, so nothing may be called before
 * its Build is done. DollarAmountUpdater stands apart: it listens to the game manager and rewrites
 * its text on each currency change.
 */
#include "game/ui/in_game_view.h"

#include <algorithm>

#include "engine/color.h"
#include "engine/numbers.h"
#include "engine/scene.h"
#include "engine/tween.h"
#include "engine/tween_shortcuts.h"
#include "game/core/game_manager.h"
#include "game/ui/gate_hint.h"
#include "game/ui/main_canvas_view.h"
#include "game/ui/ui_manager.h"

namespace game {

using engine::Anchors;

namespace {
// Anchored to the top edge, positioned by the element's centre.
const Anchors kTopCentre = Anchors::At({0.5f, 1.f});

// Colours travel through settings and message calls as packed integers, while images and labels
// take a float vector, so every packed colour is converted here just before it is assigned.
glm::vec4 ColorOf(uint32_t packed) {
    engine::Color c = engine::ToColor(engine::Unpack(packed));
    return {c.r, c.g, c.b, c.a};
}
}  // namespace

// ---- progress bar ----

void UIProgressBar::Update() {
    // While inactive the bar stays where it is, but UpdateProgressBarFill still records a new
    // target; the easing resumes towards the latest one once the bar is active again.
    if (!isActive) return;
    float f = progressBarFill->fillAmount;
    // The share of the gap closed this frame: at 1/60 s it is about 0.083, so a gap of 0.6 shrinks
    // by 0.05. The clamp matters on a frame longer than 0.2 s, which would otherwise carry the
    // fill past its target.
    float c = std::clamp(engine::Time::deltaTime() * 5.f, 0.f, 1.f);
    progressBarFill->fillAmount = f + (fillAmount - f) * c;
    // The marker follows the drawn fill, not the target, so both move together. A fill of 0.5 puts
    // it at 80 of 160 units; 0 and 1 would give 0 and 160 and are held at 4 and 156.
    float x = std::clamp(progressBarFill->fillAmount * kBarLength, kIndicatorMin, kIndicatorMax);
    progressIndicator->GetComponent<engine::RectTransform>()->anchoredPosition = {x, 0.f};
}

// Unlike the fill, the number is not eased: the label jumps straight to the new score.
void UIProgressBar::UpdateProgressBarScore(int score) { scoreLabel->text = std::to_string(score); }

void UIProgressBar::UpdateProgressBarLevel(int level) { currentLevelLabel->text = std::to_string(level); }

// The label's transform is both the thing being scaled and the key its tweens are stored under,
// which is how one call can find and stop the previous call's sequence.
void UIProgressBar::ShowMessage(const std::string& msgText, float time, uint32_t color, float fontSize) {
    engine::Transform* t = messagesLabel->transform();
    // Also stops a previous message's pop-up and shrink, so it cannot cut this one short.
    engine::TweenManager::Get().KillByTarget(t);
    // A killed tween leaves the label at whatever scale it had reached, so each message starts
    // again from zero before its text is swapped.
    t->SetLocalScale(glm::vec3(0.f));
    messagesLabel->color = ColorOf(color);
    messagesLabel->text = msgText;
    messagesLabel->fontSize = engine::RoundToInt(fontSize);
    // The pop-up takes 0.5 s and the shrink 0.25 s on top of `time`, so a message with `time` 1 is
    // on screen for 1.75 s. SetTarget registers the sequence for the kill above, and the link to
    // the object's alive flag keeps it from scaling a label that has been destroyed.
    engine::NewSequence()
        .Append(engine::DoScale(t, 1.f, 0.5f).SetEase(engine::Ease::OutBounce))
        .AppendInterval(time)
        .Append(engine::DoScale(t, 0.f, 0.25f).SetEase(engine::Ease::OutExpo))
        .SetUpdate(true)
        .SetTarget(t)
        .SetLink(t->gameObject()->AliveFlag());
}

// Target and drawn fill must be cleared together: with only the drawn one at 0, Update would ease
// the bar back up to the last run's target. The marker is set by hand because Update does not move
// it while the bar is inactive. The active flag itself is left as it was.
void UIProgressBar::ResetProgressBarFill() {
    fillAmount = 0;
    progressBarFill->fillAmount = 0;
    progressIndicator->GetComponent<engine::RectTransform>()->anchoredPosition = {kIndicatorMin, 0.f};
}

// ---- HUD ----

void InGameView::Awake() {
    PhaseView::Awake();
    // The bar is found among the children, so it has to exist before this runs; Build creates it
    // well before it activates the screen.
    m_progressBar = GetComponentInChildren<UIProgressBar>(true);
    // This may find nothing, since BuildMainCanvas makes the HUD before the wheel screen. The two
    // wheel methods therefore repeat the lookup when they are called.
    m_wheelOfFortuneView = FindPort<WheelOfFortuneScreen>();
}

// Emptying the bar here means each run starts from zero, whatever fill the previous one ended
// with.
void InGameView::Show() {
    PhaseView::Show();
    m_progressBar->ResetProgressBarFill();
}

void InGameView::ShowWheelOfFortune(bool show) {
    // The wheel screen comes with the wheel of fortune; a scene may be built before it exists.
    if (!m_wheelOfFortuneView) m_wheelOfFortuneView = FindPort<WheelOfFortuneScreen>();
    // Without a wheel screen the request is dropped, not remembered: the caller has to ask again
    // later.
    if (!m_wheelOfFortuneView) return;
    if (show) m_wheelOfFortuneView->Show();
    else m_wheelOfFortuneView->Hide();
}

// Uses the same late lookup as ShowWheelOfFortune, so it does not depend on that method having
// been called first.
void InGameView::ShowWheelOfFortuneRespin() {
    if (!m_wheelOfFortuneView) m_wheelOfFortuneView = FindPort<WheelOfFortuneScreen>();
    if (m_wheelOfFortuneView) m_wheelOfFortuneView->ShowRespinButton();
}

// Sets only the target; the drawn bar gets there over the following frames, and only while the
// active state is on.
void InGameView::UpdateProgressBarFill(float fill) { m_progressBar->UpdateProgressBarFill(fill); }
void InGameView::UpdateProgressBarScore(int score) { m_progressBar->UpdateProgressBarScore(score); }
void InGameView::UpdateProgressBarLevel(int level) { m_progressBar->UpdateProgressBarLevel(level); }
void InGameView::ShowMessage(const std::string& msgText, float time, uint32_t color, float fontSize) {
    m_progressBar->ShowMessage(msgText, time, color, fontSize);
}
// Freezes or resumes the easing and leaves the bar visible; hiding it is the job of the next
// method.
void InGameView::SetProgressBarActiveState(bool state) { m_progressBar->SetProgressBarActiveState(state); }
// Switches the bar's whole object, including the level and finish badges. The score plate, fever
// bar and message row hang from the screen root instead, so they stay, and messages can still be
// shown while the bar is hidden.
void InGameView::SetProgressBarVisibilty(bool show) { m_progressBar->gameObject()->SetActive(show); }

InGameView* InGameView::Build(engine::Transform* canvasRoot, const UiSettings& settings) {
    using namespace ui_style;
    const ScreenRoot screen = MakeScreenRoot(canvasRoot, "InGameView");
    engine::GameObject* g = screen.object;
    engine::CanvasGroup* group = screen.group;
    engine::Transform* root = screen.transform;

    // The bar is laid out in its own 160-unit length and scaled up, so the marker's positions
    // read as fractions of the bar.
    constexpr float kScale = 4.f;
    engine::RectTransform* barRoot = engine::Ui::MakeRect(root, "ProgressBar", kTopCentre, {0, -170}, {1000, 200});
    auto* bar = barRoot->gameObject()->AddComponent<UIProgressBar>();
    // At scale 4 the 160 by 14 track covers 640 by 56 units of the screen. Everything parented to
    // it, the marker included, is measured in the small units.
    engine::RectTransform* track = engine::Ui::MakeRect(barRoot->transform(), "Track", Anchors::Center(), {0, 0},
                                                        {UIProgressBar::kBarLength, 14});
    track->transform()->SetLocalScale(glm::vec3(kScale, kScale, 1));
    Plate(track->transform(), "Back", Anchors::Stretch(), {0, 0}, {4, 4}, kShadow, "pill");
    Plate(track->transform(), "Groove", Anchors::Stretch(), {0, 0}, {0, 0}, Rgb(255, 255, 255, 90), "pill");
    engine::Image* fill = Plate(track->transform(), "Fill", Anchors::Stretch(), {0, 0}, {-2, -2}, kGreen, "white");
    // A filled image is drawn only up to its fillAmount, which is the value UIProgressBar eases.
    fill->type = engine::ImageType::Filled;
    fill->fillAmount = 0;
    // Anchored to the track's left edge, so its x position is the distance along the bar that
    // Update computes. A different anchor would shift the marker away from the end of the fill.
    engine::Image* marker = Plate(track->transform(), "Indicator", Anchors::Left(), {UIProgressBar::kIndicatorMin, 0}, {20, 20},
                                  kWhite, "circle");
    marker->rectTransform()->pivot = {0.5f, 0.5f};
    Plate(marker->transform(), "Dot", Anchors::Center(), {0, 0}, {11, 11}, kGold, "circle");

    // The track reaches 320 units from the centre and the badge 68 from its own, so at 395 a gap
    // of 7 units remains between them. The face is 16 units smaller than the disc behind it, which
    // leaves a dark rim 8 wide.
    Plate(barRoot->transform(), "LevelBadge", Anchors::Center(), {-395, 0}, {136, 136}, kInk, "circle");
    Plate(barRoot->transform(), "LevelBadgeFace", Anchors::Center(), {-395, 0}, {120, 120}, kGold, "circle");
    engine::Text* level = Label(barRoot->transform(), "LevelText", Anchors::Center(), {-395, 0}, {120, 120}, "1", 64, kInk);
    Plate(barRoot->transform(), "FinishBadge", Anchors::Center(), {395, 0}, {136, 136}, kInk, "circle");
    Plate(barRoot->transform(), "FinishBadgeFace", Anchors::Center(), {395, 0}, {120, 120}, kWhite, "circle");
    Plate(barRoot->transform(), "FinishIcon", Anchors::Center(), {395, 0}, {80, 80}, kOrange, "icon_trophy");

    Plate(root, "ScorePlate", kTopCentre, {0, -320}, {340, 112}, kPanel, "pill");
    Plate(root, "ScoreCoin", kTopCentre, {-110, -320}, {84, 84}, kGold, "icon_coin");
    engine::Text* score = Label(root, "ScoreText", kTopCentre, {40, -320}, {220, 100}, "0", 72, kWhite,
                                engine::TextAnchor::MiddleCenter);

    // Short messages arrive in small font sizes; their row is drawn at twice the size. It sits low,
    // over the road just in front of the camera: the middle of the screen is where the rows ahead
    // come into view, and a message there would hide the numbers the player is about to choose.
    engine::RectTransform* messageRow = engine::Ui::MakeRect(root, "MessageRow", Anchors::Bottom(), {0, 330}, {500, 100});
    messageRow->transform()->SetLocalScale(glm::vec3(2.f, 2.f, 1.f));
    engine::Text* message = Label(messageRow->transform(), "MessageText", Anchors::Stretch(), {0, 0}, {0, 0}, "", 40);
    // The message label is never deactivated; zero scale is its hidden state, the same one
    // ShowMessage begins and ends with.
    message->transform()->SetLocalScale(glm::vec3(0.f));

    bar->progressIndicator = marker->gameObject();
    bar->progressBarFill = fill;
    bar->currentLevelLabel = level;
    bar->scoreLabel = score;
    bar->messagesLabel = message;

    GateHint::Build(root, settings.gateHint);

    // Only made here: BuildMainCanvas hands this object and its fill to the UI manager, and it
    // stays inactive until something switches it on.
    engine::GameObject* fever = engine::Ui::MakeRect(root, "FeverBar", kTopCentre, {0, -420}, {420, 40})->gameObject();
    Plate(fever->transform(), "Back", Anchors::Stretch(), {0, 0}, {8, 8}, kShadow, "pill");
    engine::Image* feverFill = Plate(fever->transform(), "Fill", Anchors::Stretch(), {0, 0}, {0, 0}, ColorOf(engine::Pack(settings.feverBarFillingColor)), "white");
    feverFill->type = engine::ImageType::Filled;
    feverFill->fillAmount = 0;
    fever->transform()->SetLocalScale(glm::vec3(0.8f));
    fever->SetActive(false);

    InGameView* view = g->AddComponent<InGameView>();
    view->m_group = group;
    view->m_fadeInDuration = settings.hud.fadeIn;
    view->m_fadeOutDuration = settings.hud.fadeOut;
    view->m_feverBar = fever;
    view->m_feverBarFill = feverFill;
    // Activation comes last because it lets Awake run, which looks for the finished bar among the
    // children.
    g->SetActive(true);
    return view;
}

// ---- five-level strip ----

void UILevelsProgress::ShowLevelsProgressBar(int currentLevel) {
    // C++ division truncates toward zero, as the grouping expects (level 0 belongs to −4 … 0).
    int first = (currentLevel / 5 - (currentLevel % 5 == 0 ? 1 : 0)) * 5 + 1;
    // For level 7, 7 / 5 is 1 and the remainder is not 0, so the group starts at 6 and the labels
    // read 6 to 10. Level 10 would give 2, but its remainder of 0 takes one off, so it closes the
    // same group instead of opening the next.
    engine::Text* labels[5] = {level1Text, level2Text, level3Text, level4Text, level5Text};
    for (int k = 0; k < 5; ++k) labels[k]->text = std::to_string(first + k);
    int pos = currentLevel - first + 1;
    // From level 0 upwards the position is always 1 to 5, so only a negative level can leave here,
    // and by then the labels have already been written.
    if (pos < 1 || pos > 5) return;
    engine::Image* squares[5] = {level1Square, level2Square, level3Square, level4Square, level5Square};
    engine::Image* connectors[4] = {connector1, connector2, connector3, connector4};
    // For level 7 the position is 2: square 1 gets the passed colour, square 2 the current one and
    // squares 3 to 5 the next one.
    for (int k = 1; k <= 5; ++k)
        squares[k - 1]->color = ColorOf(k < pos ? passedColor : k == pos ? currentColor : nextColor);
    // Connector j joins squares j and j + 1 and counts as passed once square j is behind the
    // player. At position 2 that is connector 1 alone.
    for (int j = 1; j <= 4; ++j) connectors[j - 1]->color = ColorOf(j < pos ? passedColor : nextColor);
}

// The two icons share one spot on the fifth square, so they are always switched as a pair and
// exactly one is active.
void UILevelsProgress::SetSpecialLevel5Visibility(bool show) {
    m_level5IconSpecial->SetActive(show);
    m_level5IconNormal->SetActive(!show);
}

UILevelsProgress* UILevelsProgress::Build(engine::Transform* parent, glm::vec2 position, const UiSettings& settings) {
    using namespace ui_style;
    engine::RectTransform* strip = engine::Ui::MakeRect(parent, "LevelsProgress", kTopCentre, position, {860, 140});
    auto* p = strip->gameObject()->AddComponent<UILevelsProgress>();
    p->passedColor = engine::Pack(settings.levelPassedColor);
    p->currentColor = engine::Pack(settings.levelCurrentColor);
    p->nextColor = engine::Pack(settings.levelNextColor);
    // Square centres lie 180 apart, from −360 to 360, and connectors halfway between, from −270 to
    // 270. The gap between two squares is 68 and a connector is 80 wide, so each end reaches 6
    // units under a square; connectors are made first so that the squares cover those ends.
    constexpr float kStep = 180.f;
    engine::Ptr<engine::Image>* connectors[4] = {&p->connector1, &p->connector2, &p->connector3, &p->connector4};
    for (int j = 0; j < 4; ++j)
        *connectors[j] = Plate(strip->transform(), "Connector" + std::to_string(j + 1), Anchors::Center(),
                               {(j - 1.5f) * kStep, 0}, {80, 22}, kWhite, "white");
    // Arrays of pointers to the named fields let one loop create and assign all five; their order
    // must follow the level order, left to right.
    engine::Ptr<engine::Image>* squares[5] = {&p->level1Square, &p->level2Square, &p->level3Square, &p->level4Square, &p->level5Square};
    engine::Ptr<engine::Text>* texts[5] = {&p->level1Text, &p->level2Text, &p->level3Text, &p->level4Text, &p->level5Text};
    for (int k = 0; k < 5; ++k) {
        glm::vec2 at{(k - 2) * kStep, 0};
        Plate(strip->transform(), "Level" + std::to_string(k + 1) + "Shadow", Anchors::Center(), at + glm::vec2(0, -8), {112, 112},
              kShadow, "rounded");
        *squares[k] = Plate(strip->transform(), "Level" + std::to_string(k + 1) + "Square", Anchors::Center(), at, {112, 112},
                            kWhite, "rounded");
        *texts[k] = Label(strip->transform(), "Level" + std::to_string(k + 1) + "Text", Anchors::Center(), at, {112, 112},
                          std::to_string(k + 1), 56, kInk);
    }
    // At x = 404 and y = 50 the icon sits on the upper right corner of the fifth square, whose
    // centre is at 360 and whose half-width is 56.
    p->m_level5IconNormal =
        Plate(strip->transform(), "Level5IconNormal", Anchors::Center(), {2 * kStep + 44, 50}, {64, 64}, kGold, "icon_star")
            ->gameObject();
    p->m_level5IconSpecial =
        Plate(strip->transform(), "Level5IconSpecial", Anchors::Center(), {2 * kStep + 44, 50}, {72, 72}, kRed, "icon_gift")
            ->gameObject();
    p->m_level5IconSpecial->SetActive(false);
    return p;
}

// ---- coin label ----

void DollarAmountUpdater::OnEnable() { Subscribe(); }

// A label enabled while the game scene is still being built (a game opened at level 2 or later
// shows the balance from the start) finds no game manager yet, so it tries again at its start.
void DollarAmountUpdater::Start() { Subscribe(); }

// Reached from both OnEnable and Start. A nonzero m_subscription means the listener is already
// registered, so the second call does nothing and the label is never subscribed twice.
void DollarAmountUpdater::Subscribe() {
    GameManager* gm = GameManager::Instance();
    if (!gm || m_subscription) return;
    m_subscription = gm->onCurrencyChange.AddListener(this, &DollarAmountUpdater::UpdateAmount);
}

void DollarAmountUpdater::OnDisable() {
    // The game manager may be gone already when the scene is torn down.
    if (GameManager* gm = GameManager::Instance(); gm && m_subscription) gm->onCurrencyChange.RemoveListener(m_subscription);
    // Cleared even when there was no manager to unsubscribe from; a stale number would make
    // Subscribe return early the next time the label is enabled.
    m_subscription = 0;
}

// The event only signals that something changed; the amount is read from the manager. Without one
// the label keeps its last text.
void DollarAmountUpdater::UpdateAmount() {
    if (GameManager* gm = GameManager::Instance()) m_text->text = std::to_string(gm->totalCoins);
}

}  // namespace game
