/*
 * Toggles between two characters and announces the choice. Awake reads the saved id, Refresh draws
 * the look for the current value, and a press flips the value, redraws and raises the event. The
 * button does not write the save itself; acting on the new value is left to the event's
 * subscribers.
 */
#include "game/ui/gender_button.h"

#include "engine/store.h"
#include "game/core/game_manager.h"
#include "game/core/saved_state.h"
#include "game/services/sound_manager.h"
#include "game/ui/main_canvas_view.h"

namespace game {

void GenderButton::Awake() {
    // Any id but the two this switch knows (another version's character) plays character 0.
    m_gender = engine::SaveStore::Load<int>(save_keys::kSelectedCharacterId, save_defaults::kSelectedCharacterId) == 1 ? 1 : 0;
}

void GenderButton::Refresh() {
    // The look shown is that of the current value, not of the one a press would switch to.
    const Look& look = m_gender == 1 ? m_maleSprite : m_femaleSprite;
    if (m_image) {
        m_image->sprite = look.sprite;
        m_image->color = look.color;
    }
    if (m_symbol) m_symbol->text = look.symbol;
}

void GenderButton::OnGenderButtonClicked() {
    GameManager* gm = GameManager::Instance();
    if (SoundManager* sound = SoundManager::Instance(); sound && gm)
        sound->PlaySoundOneShot(gm->soundButton, false, 0.75f, 1.f);
    m_gender = m_gender == 0 ? 1 : 0;
    Refresh();
    // Raised last, so subscribers find the value and the picture already changed.
    eventOnGenderChanged.Invoke(m_gender);
}

GenderButton* GenderButton::Build(engine::Transform* parent, glm::vec2 pos, const Look& male, const Look& female) {
    using namespace ui_style;
    // A solid bevel, as on every other round button: a see-through one shows the scene behind it.
    engine::Button* button = engine::Ui::MakeButton(parent, "GenderButton", engine::Anchors::TopLeft(), pos, {170, 170},
                                                    Rgb(40, 34, 66), "");
    button->GetComponent<engine::Image>()->sprite = "circle";
    engine::GameObject* g = button->gameObject();
    // The object is inactive while the component is added and its fields are set. Refresh follows
    // activation because it draws m_gender, which Awake loads.
    g->SetActive(false);
    auto* b = g->AddComponent<GenderButton>();
    b->m_maleSprite = male;
    b->m_femaleSprite = female;
    b->m_image = Plate(button->transform(), "Face", engine::Anchors::Center(), {0, 6}, {150, 150}, kWhite, "circle");
    b->m_symbol = Label(button->transform(), "Symbol", engine::Anchors::Center(), {0, 8}, {150, 150}, "", 96);
    g->SetActive(true);
    b->Refresh();
    button->onClick.AddListener(b, &GenderButton::OnGenderButtonClicked);
    return b;
}

}  // namespace game
