/*
 * Runs the character shop: a grid of character buttons, a 3D model of the selected one, a random
 * purchase and a rewarded video for coins. Refresh is the hub: it updates the item states first,
 * then the model, balance, price and offers, and it runs on opening, on selection and after a
 * purchase. A purchase changes the saved data at the tap, and a coroutine then plays a spin that
 * ends on the character already drawn. Item positions, character ids and display templates share
 * one numbering, so the grid must stay in id order. Build wires everything and activates the
 * screen last.
 */
#include "game/ui/shop_view.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/store.h"
#include "engine/tween.h"
#include "engine/tween_shortcuts.h"
#include "game/camera/camera_settings.h"
#include "game/core/game_manager.h"
#include "game/core/character.h"
#include "game/runner/runner_figure.h"
#include "game/core/ads_wrapper.h"
#include "game/services/analytics_wrapper.h"
#include "game/services/brinekit.h"
#include "game/services/field_table.h"
#include "game/services/sound_manager.h"
#include "game/ui/character_portrait.h"
#include "game/ui/main_canvas_view.h"

namespace game {

using engine::Anchors;

namespace {
glm::vec4 Vec(const engine::Color& c) { return {c.r, c.g, c.b, c.a}; }
engine::Color ColorOf(const glm::vec4& v) { return {v.x, v.y, v.z, v.w}; }
engine::Color ColorOf(engine::Color32 c) { return engine::ToColor(c); }
engine::Image* ImageOf(engine::GameObject* g) { return g ? g->GetComponent<engine::Image>() : nullptr; }
}  // namespace

// ---- settings ----

const FieldTable<ShopSettings>& ShopSettings::Fields() {
    using S = ShopSettings;
    // Built on first use and shared afterwards. A buyPrice of 0 or less is rejected while reading,
    // so a purchase priced from a file does cost coins.
    static const FieldTable<S> fields{
        {"fades", &S::fades, FadeSettings::Fields()},
        {"buyPrice", &S::buyPrice, Positive("expected a price above 0")},
        {"itemDisplayPosition", &S::itemDisplayPosition},
        {"itemDisplayRotation", &S::itemDisplayRotation},
        {"buttonColor", &S::buttonColor},
        {"selectedColor", &S::selectedColor},
        {"highlightedColor", &S::highlightedColor},
        {"buttonDisabledColor", &S::buttonDisabledColor},
        {"buyButtonColor", &S::buyButtonColor},
        {"rvButtonColor", &S::rvButtonColor},
    };
    return fields;
}

ShopSettings ShopSettings::FromJson(const engine::JsonReader& root) { return Fields().Read(root); }

// A failed read gives up the whole file: one bad field means that each setting comes from the
// struct's defaults, not just the bad one.
ShopSettings ShopSettings::Load(const std::string& resource) {
    try {
        return FromJson(engine::Resources::Open(resource));
    } catch (const std::exception& e) {
        engine::Log::Error(std::string(e.what()) + "; the shop uses its built-in values");
        return ShopSettings{};
    }
}

// ---- character buttons ----

void ShopItemButton::Start() {
    // The built colour has to be read before Refresh tints the button; read afterwards, the
    // highlight of a selected item would be taken for its normal colour.
    if (m_button) m_buttonColorOg = ColorOf(m_button->color);
    Refresh();
}

void ShopItemButton::Refresh() {
    GameManager* gm = GameManager::Instance();
    const bool selected = gm && itemId == gm->m_selectedCharacterId;
    // The selected character and id 0 count as owned whatever the save says, so the default
    // character cannot end up locked. Without a game manager just that default is open.
    const bool owned = selected || itemId <= 0 || (gm && gm->CheckUnlocked(itemId));
    m_state = selected ? ButtonState::SELECTED : owned ? ButtonState::UNLOCKED : ButtonState::LOCKED;
    if (m_unlockedIcon) m_unlockedIcon->SetActive(owned);
    if (m_questionMark) m_questionMark->SetActive(!owned);
    if (m_buttonOutline) m_buttonOutline->color = glm::vec4(1.f);
    if (m_button) m_button->color = Vec(selected ? m_highlightedColor : m_buttonColorOg);
}

void ShopItemButton::OnButtonClicked() {
    // A locked item ignores taps, as characters are bought through the random purchase and not
    // picked. The state tested is the one from the last Refresh.
    if (m_state == ButtonState::LOCKED) return;
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    if (SoundManager* sound = SoundManager::Instance()) sound->PlaySoundOneShot(gm->soundButton, false, 0.75f, 1.f);
    gm->SetSelectedCharacter(itemId);
    if (ShopView* shop = ShopView::Instance()) shop->Refresh();
}

void ShopItemButton::SetHighlightColor(bool highlight) {
    if (m_button) m_button->color = Vec(highlight ? m_highlightedColor : m_buttonColorOg);
}

// ---- the shop ----

void ShopView::Awake() {
    // The colours and scale the offers were built with are kept here because greying and pulsing
    // overwrite them on the widgets. The item buttons are collected with inactive ones included,
    // so hidden ones keep their place in the numbering.
    PhaseView::Awake();
    m_itemButtons.clear();
    for (ShopItemButton* b : GetComponentsInChildren<ShopItemButton>(true)) m_itemButtons.emplace_back(b);
    if (engine::Image* buy = ImageOf(m_buyButton)) m_ogBuyButtonColor = ColorOf(buy->color);
    if (engine::Image* rv = ImageOf(m_rvButton)) m_ogRvButtonColor = ColorOf(rv->color);
    if (m_buyButton) m_ogBuyButtonScale = m_buyButton->transform()->localScale();
}

void ShopView::Show() {
    PhaseView::Show();
    SpinSunburst(m_sunburst, kSunburstPeriod);
    Refresh();
}

void ShopView::Update() {
    PhaseView::Update();
    if (ScreenAutoplay::Buys()) AutoplayStep();
    if (!m_rvButton || !m_rvButton->activeInHierarchy()) return;
    const bool available = Brinekit::IsRewardedVideoAvailable();
    engine::Image* image = ImageOf(m_rvButton);
    // The colour is written only when availability flips, with m_rvButtonDisabled remembering the
    // last state drawn. The same flag tells the buy handler whether the video is worth pointing
    // at.
    if (m_rvButtonDisabled && available) {
        image->color = Vec(m_ogRvButtonColor);
        m_rvButtonDisabled = false;
    } else if (!m_rvButtonDisabled && !available) {
        image->color = Vec(m_buttonDisabledColor);
        m_rvButtonDisabled = true;
    }
}

void ShopView::AutoplayStep() {
    GameManager* gm = GameManager::Instance();
    // Passing "interactive and not buying" to the pause restarts the thinking time after a spin,
    // so the bot does not act the moment the spin ends.
    if (!gm || !m_autoplayPause.Ready(IsInteractive() && !IsBuying(), kAutoplayThinkTime)) return;
    // The bot buys while the buy button is up and the coins suffice, then closes the shop. With
    // 250 coins and a price of 100 that is two purchases, if enough characters are locked.
    const bool canBuy = m_buyButton->activeInHierarchy() && gm->totalCoins >= m_buyPrice;
    if (canBuy) ScreenAutoplay::Press(m_buyButton);
    else if (engine::Transform* close = transform()->Find("CloseButton")) ScreenAutoplay::Press(close->gameObject());
}

void ShopView::RefreshButtons() {
    for (ShopItemButton* b : m_itemButtons)
        if (b) b->Refresh();
}

void ShopView::PlaceDisplay() {
    if (engine::GameObject* old = displayedItem.Get()) engine::Destroy(old);
    displayedItem = nullptr;
    // Only over the open shop: a purchase that ends after the shop was closed must not leave the
    // model standing in front of the menu.
    GameManager* gm = GameManager::Instance();
    if (!gm || !m_visible) return;
    const int id = gm->m_selectedCharacterId;
    // Templates are indexed by character id; an id out of range or an empty slot leaves the
    // display bare.
    if (id < 0 || size_t(id) >= itemDisplayTemplates.size() || !itemDisplayTemplates[size_t(id)]) return;
    auto* camera = dynamic_cast<engine::Component*>(gm->m_mainCamera.Get());
    if (!camera) return;
    // The copy is a child of the camera, so the position and angles set next are relative to the
    // view and the model stays in place on screen.
    engine::GameObject* copy = engine::Instantiate(itemDisplayTemplates[size_t(id)], camera->transform());
    copy->transform()->SetLocalPosition(itemDisplayPosition);
    copy->transform()->SetLocalEulerAngles(itemDisplayRotation);
    displayedItem = copy;
}

void ShopView::PulseBuyButtonScale(engine::GameObject* target) {
    engine::Transform* t = target->transform();
    // An earlier pulse is killed and the scale reset first; a tap in mid-pulse would otherwise
    // leave two tweens driving one scale.
    engine::TweenManager::Get().KillByTarget(t);
    t->SetLocalScale(m_ogBuyButtonScale);
    // Six loops of 0.15 seconds make a pulse of 0.9 seconds, and an even number of back-and-forth
    // loops ends at the original scale. The link to the alive flag ends the tween with its target.
    engine::DoScale(t, m_ogBuyButtonScale * 0.8f, 0.15f).SetLoops(6, engine::LoopType::Yoyo).SetLink(target->AliveFlag());
}

void ShopView::Refresh() {
    // The items must come first, since GetFirstLockedItemID further down reads the states they set
    // here.
    RefreshButtons();
    PlaceDisplay();
    GameManager* gm = GameManager::Instance();
    const int coins = gm ? gm->totalCoins : 0;
    m_dollarAmountLabel->text = std::to_string(coins);
    if (engine::Text* price = ui_style::ButtonLabel(m_buyButton->GetComponent<engine::Button>()))
        price->text = std::to_string(m_buyPrice);
    engine::Image* buy = ImageOf(m_buyButton);
    // Too few coins greys the offer but leaves it tappable, because the buy handler answers such a
    // tap by pulsing the video button.
    if (coins < m_buyPrice) {
        buy->color = Vec(m_buttonDisabledColor);
    } else {
        buy->color = Vec(m_ogBuyButtonColor);
        PulseBuyButtonScale(m_buyButton);
    }
    // The buy offer disappears once no item is locked.
    m_buyButton->SetActive(GetFirstLockedItemID() >= 0);
    m_rvButton->SetActive(true);
    Brinekit::OnRewardedVideoButtonShown(rewarded_offer::kShopAddCoinsButton);
}

// Returns a position in the button list, or -1 when no item is locked; Refresh uses only the sign.
int ShopView::GetFirstLockedItemID() const {
    for (size_t i = 0; i < m_itemButtons.size(); ++i)
        if (m_itemButtons[i] && m_itemButtons[i]->m_state == ShopItemButton::ButtonState::LOCKED) return int(i);
    return -1;
}

void ShopView::PlaySound(bool cash) const {
    GameManager* gm = GameManager::Instance();
    SoundManager* sound = SoundManager::Instance();
    if (!gm || !sound) return;
    if (cash) sound->PlaySoundOneShot(gm->soundCashPickup, false, 0.5f, 1.f);
    else sound->PlaySoundOneShot(gm->soundButton, false, 0.75f, 1.f);
}

void ShopView::OnBuyRandomClicked() {
    GameManager* gm = GameManager::Instance();
    // One purchase at a time: a second tap during the spin would charge again while the first
    // result is still hidden.
    if (!gm || m_buying.IsRunning()) return;
    // Positions in the button list are collected and then passed on as character ids, which holds
    // as long as the grid is built in id order.
    std::vector<int> locked;
    for (size_t i = 0; i < m_itemButtons.size(); ++i)
        if (m_itemButtons[i] && m_itemButtons[i]->m_state == ShopItemButton::ButtonState::LOCKED) locked.push_back(int(i));
    // Nothing left to buy takes no coins (the button is hidden then anyway).
    if (locked.empty()) return;
    if (gm->totalCoins >= m_buyPrice) {
        m_buyButton->SetActive(false);
        m_rvButton->SetActive(false);
        // The character is drawn and paid for at the tap, in one write; the spin only reveals it,
        // so a game closed mid-spin keeps what it paid for.
        const int choice = locked[size_t(engine::Random::Range(0, int(locked.size())))];
        {
            // The batch groups the coin change, the unlock and the selection into one write when
            // it leaves its scope. Keep the three together, or a save could hold the payment
            // without the character.
            engine::SaveBatch purchase("buy " + std::to_string(choice));
            gm->ChangeCoins(-m_buyPrice);
            gm->UnlockItem(choice);
            gm->SetSelectedCharacter(choice);
        }
        // Only the balance is updated now; the full Refresh waits for the end of the spin, since
        // it would reveal the character at once.
        m_dollarAmountLabel->text = std::to_string(gm->totalCoins);
        m_buying = StartCoroutine(RandomBuyRoutine(SpinStops(locked, choice)));
        PlaySound(true);
    } else if (!m_rvButtonDisabled) {
        PulseBuyButtonScale(m_rvButton);
    }
}

std::vector<int> ShopView::SpinStops(const std::vector<int>& locked, int choice) {
    // With a single locked character there is no different stop to draw and the loop below would
    // not end, so the spin is cut to the one stop. With {3, 5} locked and 5 chosen, the twelve
    // stops alternate 3, 5 and finish on 5.
    const int spins = locked.size() >= 2 ? 12 : 1;
    std::vector<int> stops(size_t(spins), choice);
    // Drawn backwards from the choice, so every stop differs from the one after it.
    for (int i = spins - 2; i >= 0; --i) {
        int pick = stops[size_t(i + 1)];
        while (pick == stops[size_t(i + 1)]) pick = locked[size_t(engine::Random::Range(0, int(locked.size())))];
        stops[size_t(i)] = pick;
    }
    return stops;
}

engine::Routine ShopView::RandomBuyRoutine(std::vector<int> stops) {
    int highlight = 0;
    for (size_t i = 0; i < stops.size(); ++i) {
        // The old item is cleared before the new one is lit, so that with a single stop on item 0
        // the highlight stays on.
        if (m_itemButtons[size_t(highlight)]) m_itemButtons[size_t(highlight)]->SetHighlightColor(false);
        if (m_itemButtons[size_t(stops[i])]) m_itemButtons[size_t(stops[i])]->SetHighlightColor(true);
        highlight = stops[i];
        co_await engine::WaitForSeconds(0.1 + 0.04 * double(i));
    }
    co_await engine::WaitForSeconds(0.1);
    GameManager* gm = GameManager::Instance();
    if (!gm) co_return;
    // The last stop is the character that was bought, and totalCoins is read here with the price
    // already taken off.
    AnalyticsWrapper::SendSkinPurchase(highlight, m_buyPrice, gm->totalCoins);
    Refresh();
}

void ShopView::OnWatchRVButtonClicked() {
    // The waiting flag turns further taps away until the video's callback has run, so one request
    // is open at a time.
    if (m_waitingForVideo || !Brinekit::IsRewardedVideoAvailable()) return;
    PlaySound(false);
    m_waitingForVideo = true;
    engine::Ref<ShopView> self(this);
    Brinekit::ShowRewardedVideo(
        [self](bool earned) {
            // The view is looked up again because it may be destroyed while the video plays. The
            // flag is cleared whether or not the reward was earned, so a video broken off can be
            // asked for again.
            ShopView* v = self.Get();
            if (!v) return;
            v->m_waitingForVideo = false;
            if (GameManager* gm = GameManager::Instance(); earned && gm) gm->ChangeCoins(kVideoCoins, GamePhase::SHOP);
        },
        ad_placement::kSkinShop);
}

void ShopView::OnCloseButtonClicked() {
    // The model hangs under the camera and not under this screen, so hiding the screen would leave
    // it standing; it is removed by hand.
    if (engine::GameObject* old = displayedItem.Get()) engine::Destroy(old);
    displayedItem = nullptr;
    // The sunburst's rotation loops without end, so it is stopped here, and Show starts a new one
    // at the next opening.
    if (m_sunburst) engine::TweenManager::Get().KillByTarget(m_sunburst->transform());
    PlaySound(false);
    if (GameManager* gm = GameManager::Instance()) gm->CloseShop();
}

void ShopDisplaySpin::Update() {
    // Unscaled time keeps the model turning while game time stands still.
    transform()->Rotate({0.f, degreesPerSecond * engine::Time::unscaledDeltaTime(), 0.f});
}

// ---- sunburst ----

engine::GameObject* BuildSunburst(engine::Transform* parent, glm::vec2 pos, float size, glm::vec4 color) {
    engine::RectTransform* burst = engine::Ui::MakeRect(parent, "Sunburst", Anchors::Center(), pos, {size, size});
    constexpr int kRays = 12;
    for (int i = 0; i < kRays; ++i) {
        // Each ray's tip sits on the centre; its wide end reaches the rim.
        engine::Image* ray = ui_style::Plate(burst->transform(), "Ray", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 1.f}}, {0, 0},
                                             {size * 0.17f, size * 0.5f}, color, "triangle");
        // Twelve rays stand 30 degrees apart, each turning about its pivot at the centre.
        ray->transform()->SetLocalEulerAngles({0.f, 0.f, 360.f * float(i) / float(kRays)});
    }
    return burst->gameObject();
}

void SpinSunburst(engine::GameObject* sunburst, float period) {
    if (!sunburst) return;
    engine::Transform* t = sunburst->transform();
    // Stopping the earlier spin first keeps repeated calls from stacking rotations and speeding
    // the sunburst up.
    engine::TweenManager::Get().KillByTarget(t);
    // A full turn needs the beyond-360 mode, since by the shortest way 360 degrees is no movement.
    // The linear ease keeps the speed even, so the jump back at each restart is not seen.
    engine::DoLocalRotate(t, {0.f, 0.f, 360.f}, period, engine::RotateMode::FastBeyond360)
        .SetRelative()
        .SetEase(engine::Ease::Linear)
        .SetLoops(-1, engine::LoopType::Restart)
        .SetLink(sunburst->AliveFlag());
}

// ---- building ----

namespace {

// The 3D model of a character for the shop's display: its young adult standing idle, on the one
// layer the shop's camera draws besides the UI.
void BuildDisplay(engine::GameObject& root, const RunnerLook& look) {
    engine::GameObject* phone = nullptr;
    engine::GameObject* model = BuildStageModel(root, kStageYoungAdult, look, &phone);
    model->SetActive(true);
    root.AddComponent<ShopDisplaySpin>();
    // The layer is set on each object of the finished model, as children do not take it from their
    // parent. The lambda is held in a std::function so that it can call itself.
    std::function<void(engine::GameObject*)> layer = [&](engine::GameObject* g) {
        g->layer = CameraSettings::kShopLayer;
        for (engine::Transform* c : g->transform()->children()) layer(c->gameObject());
    };
    layer(&root);
}

// Builds both faces of an item on top of each other, the coloured portrait and the silhouette with
// its question mark; ShopItemButton::Refresh later shows one and hides the other.
ShopItemButton* BuildItemButton(engine::Transform* parent, int id, glm::vec2 pos, glm::vec2 size, const ShopSettings& s) {
    using namespace ui_style;
    engine::RectTransform* cell = engine::Ui::MakeRect(parent, "ShopItem" + std::to_string(id), Anchors::Center(), pos, size);
    // Stretched and 12 larger than the cell, the outline shows as a border 6 wide around the
    // button drawn over it.
    engine::Image* outline = Plate(cell->transform(), "Outline", Anchors::Stretch(), {0, 0}, {12, 12}, kWhite, "rounded");
    engine::Button* button = engine::Ui::MakeButton(cell->transform(), "ShopItemButton" + std::to_string(id), Anchors::Stretch(),
                                                    {0, 0}, {0, 0}, Rgb(s.buttonColor.r, s.buttonColor.g, s.buttonColor.b), "");
    engine::Image* image = button->GetComponent<engine::Image>();
    image->sprite = "rounded";
    engine::Transform* bt = button->transform();
    // The smaller side decides the size, so the square portrait fits: a cell of 280 by 250 gives
    // 230.
    const float picture = std::min(size.x, size.y) * 0.92f;
    CharacterPortrait* owned = CharacterPortrait::Build(bt, "UnlockedIcon", Anchors::Center(), {0, 0}, picture);
    engine::RectTransform* lockedRoot = engine::Ui::MakeRect(bt, "QuestionMark", Anchors::Stretch(), {0, 0}, {0, 0});
    CharacterPortrait* shadow = CharacterPortrait::Build(lockedRoot->transform(), "Silhouette", Anchors::Center(), {0, 0}, picture, true);
    shadow->silhouetteColor = Rgb(120, 110, 160);
    Label(lockedRoot->transform(), "Mark", Anchors::Center(), {0, -6}, {size.x, size.y}, "?", int(size.y * 0.55f), kWhite);
    // An id without a look still gets its button, so the numbering of the grid has no gap.
    if (const RunnerLook* look = LookOfCharacter(id)) {
        owned->SetLook(*look);
        shadow->SetLook(*look);
    }
    auto* item = cell->gameObject()->AddComponent<ShopItemButton>();
    item->itemId = id;
    item->m_questionMark = lockedRoot->gameObject();
    item->m_unlockedIcon = owned->gameObject();
    item->m_selectedColor = ColorOf(s.selectedColor);
    item->m_highlightedColor = ColorOf(s.highlightedColor);
    item->m_buttonOutline = outline;
    item->m_button = image;
    // The click goes through a Ref, so it does nothing once the item is gone.
    engine::Ref<ShopItemButton> ref(item);
    button->onClick.AddListener([ref] {
        if (ShopItemButton* b = ref.Get()) b->OnButtonClicked();
    });
    return item;
}

engine::Button* BuildOfferButton(engine::Transform* root, const std::string& name, glm::vec2 pos, glm::vec4 color,
                                 const std::string& icon, const std::string& label) {
    using namespace ui_style;
    // The button's image is its face, so greying it greys the whole offer.
    engine::Button* b = engine::Ui::MakeButton(root, name, Anchors::Bottom(), pos, {440, 190}, color, "");
    b->GetComponent<engine::Image>()->sprite = "pill";
    Plate(b->transform(), "Icon", Anchors::Left(), {40, 4}, {110, 110}, kWhite, icon);
    Label(b->transform(), "Label", Anchors::Stretch(), {60, 6}, {-170, 0}, label, 76);
    return b;
}

}  // namespace

ShopView* ShopView::Build(engine::Transform* canvasRoot, const ShopSettings& s) {
    using namespace ui_style;
    const ScreenRoot screen = MakeScreenRoot(canvasRoot, "ShopView");
    engine::GameObject* g = screen.object;
    engine::CanvasGroup* group = screen.group;
    engine::Transform* root = screen.transform;

    Title(root, "Title", Anchors::Top(), {0, -190}, {800, 120}, Tr("UI.Characters", "Characters"), 84, kWhite);
    engine::Image* balance = Plate(root, "BalancePanel", Anchors::TopRight(), {-30, -40}, {340, 124}, kPanel, "pill");
    Plate(balance->transform(), "CoinIcon", Anchors::Left(), {16, 0}, {96, 96}, kWhite, "icon_coin");
    engine::Text* coins = Label(balance->transform(), "DollarAmountLabel", Anchors::Right(), {-34, 2}, {210, 110}, "0", 68, kWhite,
                                engine::TextAnchor::MiddleRight);
    engine::Button* close = engine::Ui::MakeButton(root, "CloseButton", Anchors::TopLeft(), {30, -40}, {140, 140}, kShadow, "");
    close->GetComponent<engine::Image>()->sprite = "circle";
    Plate(close->transform(), "Icon", Anchors::Center(), {0, 0}, {80, 80}, kWhite, "icon_close");

    // The grid fills the lower part; the 3D display stands in the clear space above it.
    constexpr glm::vec2 kCell{280, 250};
    constexpr float kStepX = 310, kStepY = 275, kGridY = -260;
    engine::GameObject* sunburst = BuildSunburst(root, {0, kGridY}, 1500, glm::vec4(1, 1, 1, 0.12f));
    engine::Image* panel = Plate(root, "Grid", Anchors::Center(), {0, kGridY}, {3 * kStepX + 40, 3 * kStepY + 40}, kPanel, "rounded");
    const int count = CharacterCount();
    // Rounds up, so 7 characters take three rows.
    const int rows = (count + 2) / 3;
    for (int id = 0; id < count; ++id) {
        const int row = id / 3, col = id % 3;
        // Centres the grid on the panel: with nine characters, id 0 sits at (-310, 275) and id 4
        // at (0, 0). The panel's own height is fixed at three rows.
        glm::vec2 pos{(float(col) - 1.f) * kStepX, (float(rows - 1) * 0.5f - float(row)) * kStepY};
        BuildItemButton(panel->transform(), id, pos, kCell, s);
    }

    engine::Button* buy = BuildOfferButton(root, "BuyButton", {-240, 60}, Rgb(s.buyButtonColor.r, s.buyButtonColor.g, s.buyButtonColor.b),
                                           "icon_coin", std::to_string(s.buyPrice));
    engine::Button* rv = BuildOfferButton(root, "ShopRVButton", {240, 60}, Rgb(s.rvButtonColor.r, s.rvButtonColor.g, s.rvButtonColor.b),
                                          "icon_video", "+" + std::to_string(kVideoCoins));

    auto* view = g->AddComponent<ShopView>();
    view->m_group = group;
    view->m_fadeInDuration = s.fades.fadeIn;
    view->m_fadeOutDuration = s.fades.fadeOut;
    view->m_sunburst = sunburst;
    view->itemDisplayPosition = s.itemDisplayPosition;
    view->itemDisplayRotation = s.itemDisplayRotation;
    for (int id = 0; id < count; ++id) {
        const RunnerLook* look = LookOfCharacter(id);
        if (!look) {
            // The empty slot keeps later templates at the index that equals their id.
            view->itemDisplayTemplates.emplace_back(nullptr);
            continue;
        }
        // Built once per process, like every template; a later game scene reuses it.
        const std::string name = "ShopDisplay" + look->name;
        if (!engine::Templates::Has(name)) {
            // The look is copied into the builder, which stays registered after this function
            // returns and so does not depend on the pointer.
            RunnerLook copy = *look;
            engine::Templates::Register(name, [copy](engine::GameObject& r) { BuildDisplay(r, copy); });
        }
        view->itemDisplayTemplates.emplace_back(engine::Templates::Get(name));
    }
    view->m_dollarAmountLabel = coins;
    view->m_buyButton = buy->gameObject();
    view->m_rvButton = rv->gameObject();
    view->m_buttonDisabledColor = ColorOf(s.buttonDisabledColor);
    view->m_buyPrice = s.buyPrice;
    engine::Ref<ShopView> self(view);
    // One helper binds the three buttons to member functions through the same Ref, so clicks after
    // the view is destroyed are dropped.
    auto bind = [self](engine::Button* b, void (ShopView::*handler)()) {
        b->onClick.AddListener([self, handler] {
            if (ShopView* v = self.Get()) (v->*handler)();
        });
    };
    bind(close, &ShopView::OnCloseButtonClicked);
    bind(buy, &ShopView::OnBuyRandomClicked);
    bind(rv, &ShopView::OnWatchRVButtonClicked);
    // Activation comes after the fields and children are in place, because Awake reads the offer
    // buttons' colours and scale and collects the item buttons.
    g->SetActive(true);
    return view;
}

}  // namespace game
