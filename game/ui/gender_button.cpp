#include "game/ui/gender_button.h"

#include "engine/store.h"
#include "game/core/game_manager.h"
#include "game/core/saved_state.h"
#include "game/services/sound_manager.h"
#include "game/ui/main_canvas_view.h"

namespace game {

void GenderButton::Awake() {
    // Any id but the two this switch knows (another version's character) plays character 0.
    m_Gender = engine::SaveStore::Load<int>(SaveKeys::SelectedCharacterID, SaveDefaults::SelectedCharacterID) == 1 ? 1 : 0;
}

void GenderButton::Refresh() {
    const Look& look = m_Gender == 1 ? m_MaleSprite : m_FemaleSprite;
    if (m_Image) {
        m_Image->sprite = look.sprite;
        m_Image->color = look.color;
    }
    if (m_Symbol) m_Symbol->text = look.symbol;
}

void GenderButton::OnGenderButtonClicked() {
    GameManager* gm = GameManager::Instance();
    if (SoundManager* sound = SoundManager::Instance(); sound && gm)
        sound->PlaySoundOneShot(gm->sound_button, false, 0.75f, 1.f);
    m_Gender = m_Gender == 0 ? 1 : 0;
    Refresh();
    EventOnGenderChanged.Invoke(m_Gender);
}

GenderButton* GenderButton::Build(engine::Transform* parent, glm::vec2 pos, const Look& male, const Look& female) {
    using namespace ui_style;
    // A solid bevel, as on every other round button: a see-through one shows the scene behind it.
    engine::Button* button = engine::UI::MakeButton(parent, "GenderButton", engine::Anchors::TopLeft(), pos, {170, 170},
                                                    Rgb(40, 34, 66), "");
    button->GetComponent<engine::Image>()->sprite = "circle";
    engine::GameObject* g = button->gameObject();
    g->SetActive(false);
    auto* b = g->AddComponent<GenderButton>();
    b->m_MaleSprite = male;
    b->m_FemaleSprite = female;
    b->m_Image = Plate(button->transform(), "Face", engine::Anchors::Center(), {0, 6}, {150, 150}, kWhite, "circle");
    b->m_Symbol = Label(button->transform(), "Symbol", engine::Anchors::Center(), {0, 8}, {150, 150}, "", 96);
    g->SetActive(true);
    b->Refresh();
    button->onClick.AddListener(b, &GenderButton::OnGenderButtonClicked);
    return b;
}

}  // namespace game
