// Templates of the roadside machines: "ATM" (a green cash machine with a blinking "x2" sign, a
// progress bar and its advert or out-of-order board) and "ItemDispenser" (a vending machine with
// three items behind glass, a close-up camera and its screen of offers), and their bursts
// ("ATMCashBurst", "DispenserExitBurst"). Tuning comes from data/settings/hazards.json.
#include <string>

#include "engine/physics.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "game/core/element_registry.h"
#include "game/track/hazard_art.h"
#include "game/track/hazard_settings.h"
#include "game/track/roadside_machines.h"
#include "game/track/track_art.h"
#include "game/track/track_fx.h"
#include "game/track/track_templates.h"

namespace game {

using namespace track_art;
using engine::Anchors;
using engine::GameObject;

namespace {

constexpr float kVolumeDepth = 1.f;  // the machines' volumes, in front of them

// The volume a runner steps into to use a machine, and the one past it that removes the machine.
engine::BoxCollider* MachineVolumes(GameObject& root, const char* tag, const char* destroyTag, float width) {
    // The centre is pushed out by half the depth, so the near face stays at z -0.6 and the volume
    // reaches to -1.6. A deeper volume therefore grows towards the oncoming runner and not into
    // the machine.
    GameObject* volume = Child(root, "Volume", {0.f, 0.f, -0.6f - kVolumeDepth * 0.5f});
    engine::BoxCollider* box = TriggerVolume(*volume, tag, {width, 2.f, kVolumeDepth}, {0.f, 1.f, 0.f});
    // Wide enough to be crossed wherever the machine stands beside the road.
    GameObject* past = Child(root, "Past", {0.f, 0.f, 1.6f});
    // This one covers z 1.4 to 1.8, behind both machine bodies, which end at 0.8 and 0.9, so it is
    // met only after the machine has been passed.
    TriggerVolume(*past, destroyTag, {12.f, 3.f, 0.4f}, {0.f, 1.5f, 0.f});
    // Only the volume of use is handed back; the machine's script keeps it as its m_boxCollider.
    return box;
}

// The sign over the cash machine in three material slots: 0 the frame, 1 the panel, 2 the bulbs
// (the slot that blinks).
engine::MeshPtr SignMesh() {
    // Combined once, on the first call, and then shared by every cash machine, so changing this
    // mesh would change all their signs.
    static engine::MeshPtr mesh = [] {
        const engine::Mesh* box = engine::mesh_builder::UnitBox().get();
        const engine::Mesh* ball = engine::mesh_builder::UnitSphere().get();
        std::vector<engine::mesh_builder::Part> parts;
        // The scale applies first and the move after it, so each position is in the sign's own
        // units whatever the size of the part.
        auto at = [](glm::vec3 p, glm::vec3 s) { return glm::scale(glm::translate(glm::mat4(1.f), p), s); };
        parts.push_back({box, at({0.f, 0.f, 0.f}, {1.3f, 0.6f, 0.16f}), glm::vec4(-1.f), 0});
        parts.push_back({box, at({0.f, 0.f, -0.06f}, {1.1f, 0.42f, 0.06f}), glm::vec4(-1.f), 1});
        // Seven bulbs per row, 0.18 apart, run from -0.54 to 0.54 along the top and bottom edges.
        // All fourteen are in slot 2, so one colour change on that material reaches them together.
        for (int i = 0; i < 7; ++i)
            for (float y : {-0.25f, 0.25f}) parts.push_back({ball, at({-0.54f + 0.18f * float(i), y, -0.09f}, glm::vec3(0.08f)), glm::vec4(-1.f), 2});
        return engine::mesh_builder::Combine(parts, "AtmSign");
    }();
    return mesh;
}

// Puts the script on the root first and fills in its references as the parts are made. The
// settings are copied at build time, so a machine already built keeps its values when they change.
void BuildAtm(GameObject& root) {
    const AtmSettings& s = HazardSettings::Get().atm;
    auto* atm = root.AddComponent<ATMScript>();
    atm->m_rvTime = s.rvTime;
    atm->m_progressbarFilledScale = s.progressbarFilledScale;
    atm->m_bulbColorEnd = s.bulbColorEnd;
    atm->m_boxCollider = MachineVolumes(root, ATMScript::kTag, ATMScript::kDestroyTag, 1.4f);

    auto body = Shared("AtmBody", hazard_art::Paint(s.bodyColor));
    auto trim = Shared("AtmTrim", Rgb(225, 230, 235));
    auto dark = Shared("AtmDark", Rgb(30, 32, 40));
    // The body's front face lies at z 0 (centre 0.4, half depth 0.4). Parts that must show on the
    // front therefore have negative z, and those lying over others go further out.
    Box(root, "Body", {0.f, 1.f, 0.4f}, {1.3f, 2.f, 0.8f}, body);
    Box(root, "Hood", {0.f, 1.62f, -0.06f}, {1.1f, 0.5f, 0.14f}, trim);
    Box(root, "Screen", {0.f, 1.62f, -0.14f}, {0.8f, 0.36f, 0.02f}, Shared("AtmScreen", Rgb(90, 220, 255), engine::ShaderKind::Unlit));
    Box(root, "Keypad", {0.f, 1.08f, -0.1f}, {0.5f, 0.32f, 0.2f}, trim);
    // k % 3 gives the column and k / 3 the row: key 5 is in column 2 of row 1, at x 0.14 and y
    // 1.08. The keys' z puts them just in front of the keypad's face at -0.2.
    for (int k = 0; k < 9; ++k)
        Box(root, "Key", {-0.14f + 0.14f * float(k % 3), 1.0f + 0.08f * float(k / 3), -0.21f}, {0.1f, 0.05f, 0.02f}, dark);
    Box(root, "CashSlot", {0.f, 0.72f, -0.01f}, {0.7f, 0.06f, 0.04f}, dark);
    Box(root, "Base", {0.f, 0.05f, 0.4f}, {1.4f, 0.1f, 0.9f}, dark);

    // The bar fills from its left end: its pivot is there.
    Box(root, "BarBack", {0.f, 2.12f, -0.02f}, {1.14f, 0.18f, 0.04f}, dark);
    GameObject* bar = Child(root, "Progressbar", {-0.55f, 2.12f, -0.05f});
    // The fill is 1.1 wide and shifted by half of that, so its left edge meets the pivot. Scaling
    // the parent's x to 0.5 shows it from -0.55 to 0 and leaves the left edge where it was.
    Box(*bar, "Fill", {0.55f, 0.f, 0.f}, {1.1f, 0.12f, 0.03f}, Shared("AtmBar", Rgb(90, 230, 90), engine::ShaderKind::Unlit));
    atm->m_progressBar = bar;

    GameObject* sign = Child(root, "LightBulbSign", {0.f, 2.62f, 0.3f});
    auto* renderer = sign->AddComponent<engine::MeshRenderer>(SignMesh(), body);
    // The order must match the slot numbers in SignMesh: frame, panel, bulbs. The frame reuses the
    // body's paint.
    renderer->materials = {body, Shared("AtmSignPanel", Rgb(250, 245, 230)), Shared("AtmBulbs", Rgb(255, 235, 120), engine::ShaderKind::Unlit)};
    engine::TextLabel* x2 = Label(*sign, "Deal", {0.f, 0.f, -0.1f}, 0.36f, Rgb(255, 200, 30), "x2");
    // The text lies flat just in front of the panel, whose face is at z -0.09, so it must keep the
    // sign's direction and not turn to the viewer.
    x2->faceCamera = false;
    atm->m_lightBulbSign = sign;
    atm->m_rvIcon = hazard_art::AdvertIcon(root, {0.f, 3.45f, 0.3f});
    atm->m_outOfOrderIcon = hazard_art::OutOfOrderIcon(root, {0.f, 3.45f, 0.3f});
    // The board takes the same place as the advert icon, so only one of the two may show; a new
    // machine starts with the advert.
    atm->m_outOfOrderIcon->SetActive(false);
}

// ---- the vending machine ----

GameObject* ItemModel(GameObject& shelf, int which) {
    // Builds one item, with its parts placed above its own origin so that the caller can stand it
    // on a shelf by position alone. Any index other than 0 and 1 gives the elixir.
    GameObject* item = Child(shelf, "Item" + std::to_string(which + 1), {0.f, 0.f, 0.f});
    switch (which) {
        case 0:  // vitamins: a white bottle with a green cap
            Cylinder(*item, "Bottle", {0.f, 0.14f, 0.f}, {0.2f, 0.28f, 0.2f}, Shared("ItemBottle", Rgb(250, 250, 250)));
            Cylinder(*item, "Label", {0.f, 0.14f, 0.f}, {0.21f, 0.12f, 0.21f}, Shared("ItemLabel", Rgb(60, 190, 110)));
            Cylinder(*item, "Cap", {0.f, 0.31f, 0.f}, {0.16f, 0.06f, 0.16f}, Shared("ItemCap", Rgb(60, 190, 110)));
            break;
        case 1:  // a heart
            for (float x : {-0.06f, 0.06f}) Sphere(*item, "Lobe", {x, 0.2f, 0.f}, {0.16f, 0.16f, 0.12f}, Shared("ItemHeart", Rgb(235, 40, 70)));
            // The square is turned by 45 degrees so that one corner points down as the heart's
            // tip, while its upper part fills the space between the lobes.
            Box(*item, "Tip", {0.f, 0.12f, 0.f}, {0.15f, 0.15f, 0.11f}, Shared("ItemHeart", Rgb(235, 40, 70)))
                ->transform()
                ->SetLocalEulerAngles({0.f, 0.f, 45.f});
            break;
        default:  // an elixir: a round flask with a glowing drink
            Sphere(*item, "Flask", {0.f, 0.13f, 0.f}, glm::vec3(0.24f), Shared("ItemElixir", Rgb(170, 80, 255), engine::ShaderKind::Unlit));
            Cylinder(*item, "Neck", {0.f, 0.29f, 0.f}, {0.08f, 0.12f, 0.08f}, Shared("ItemGlass", Rgb(220, 235, 255)));
            break;
    }
    return item;
}

// The offer cards of the screen, left to right.
void OfferCard(engine::Transform* screen, ItemSold& item, int index, const DispenserOffer& offer) {
    static const char* kIcons[] = {"icon_pills", "icon_heart", "icon_star"};
    static const glm::vec4 kTints[] = {Rgb(60, 190, 110), Rgb(235, 50, 80), Rgb(160, 80, 240)};
    // Cards 0, 1 and 2 land at x -340, 0 and 340; at 300 wide they leave gaps of 40.
    const float x = -340.f + 340.f * float(index);
    engine::Button* button = engine::Ui::MakeButton(screen, "Item" + std::to_string(index + 1) + "BuyButton", Anchors::Bottom(),
                                                    {x, 230.f}, {300.f, 360.f}, Rgb(255, 255, 255));
    engine::Transform* card = button->transform();
    engine::Ui::MakeImage(card, "Icon", Anchors::Top(), {0.f, -30.f}, {110.f, 110.f}, kTints[index % 3], kIcons[index % 3]);
    // The up arrow is turned half a circle to point down, for years taken off.
    engine::Ui::MakeImage(card, "Younger", Anchors::Center(), {-95.f, 5.f}, {60.f, 60.f}, Rgb(60, 190, 90), "icon_up")
        ->transform()
        ->SetLocalEulerAngles({0.f, 0.f, 180.f});
    // The effect and price texts start empty, because the numbers set at the end can still be
    // changed by a placed machine's fields once the build is done.
    item.effectText = engine::Ui::MakeText(card, "Effect", Anchors::Center(), {0.f, 5.f}, {110.f, 90.f}, "", 78, Rgb(40, 40, 50));
    item.effectText->bold = true;
    engine::Ui::MakeImage(card, "Years", Anchors::Center(), {95.f, 5.f}, {64.f, 64.f}, Rgb(40, 40, 50), "icon_clock");
    engine::Image* price = engine::Ui::MakeImage(card, "PriceBar", Anchors::Bottom(), {0.f, 60.f}, {250.f, 90.f}, Rgb(60, 60, 75), "rounded");
    engine::Transform* bar = price->transform();
    item.priceText = engine::Ui::MakeText(bar, "Price", Anchors::Center(), {-25.f, 0.f}, {160.f, 80.f}, "", 54, glm::vec4(1.f));
    item.priceText->bold = true;
    // The coin and the advert icon are both made whatever the offer is, since isAd can also change
    // after the build.
    item.priceIcon = engine::Ui::MakeImage(bar, "Coin", Anchors::Center(), {80.f, 0.f}, {60.f, 60.f}, glm::vec4(1.f), "icon_coin")->gameObject();
    item.rvIcon = engine::Ui::MakeImage(bar, "Advert", Anchors::Center(), {0.f, 0.f}, {80.f, 80.f}, glm::vec4(1.f), "icon_video");
    item.buyButton = button;
    item.isAd = offer.isAd;
    item.price = offer.price;
    item.effectYearGained = offer.years;
}

// Builds the machine, then its close-up camera, then the screen of offers under that camera. The
// buttons are wired last, because OfferCard is what creates the buy buttons.
void BuildDispenser(GameObject& root) {
    const DispenserSettings& s = HazardSettings::Get().dispenser;
    auto* machine = root.AddComponent<ItemDispenser>();
    machine->m_boxCollider = MachineVolumes(root, ItemDispenser::kTag, ItemDispenser::kDestroyTag, 1.5f);

    auto body = Shared("DispenserBody", hazard_art::Paint(s.bodyColor));
    auto dark = Shared("DispenserDark", Rgb(30, 30, 38));
    auto metal = Shared("DispenserMetal", Rgb(200, 205, 215));
    Box(root, "Body", {0.f, 1.15f, 0.45f}, {1.4f, 2.3f, 0.9f}, body);
    Box(root, "Header", {0.f, 2.18f, -0.02f}, {1.3f, 0.22f, 0.06f}, Shared("DispenserHeader", Rgb(255, 240, 150), engine::ShaderKind::Unlit));
    Box(root, "Window", {-0.14f, 1.32f, -0.02f}, {0.95f, 1.36f, 0.04f}, dark);
    // Pointers into the machine let the loops below reach the three named items by index. The
    // order has to agree with Offer and with the three bought handlers.
    ItemSold* items[] = {&machine->item1, &machine->item2, &machine->item3};
    for (int i = 0; i < 3; ++i) {
        // The shelves go from the top down, at y 1.78, 1.33 and 0.88.
        const float y = 1.78f - 0.45f * float(i);
        Box(root, "Shelf", {-0.14f, y - 0.02f, -0.08f}, {0.9f, 0.03f, 0.2f}, metal);
        GameObject* shelf = Child(root, "Shelf" + std::to_string(i + 1), {-0.14f, y, -0.1f});
        for (float x : {-0.28f, 0.f, 0.28f}) {
            GameObject* model = ItemModel(*shelf, i);
            model->transform()->SetLocalPosition({x, 0.f, 0.f});
            model->transform()->SetLocalScale(glm::vec3(0.8f));
        }
        // The item's object is the whole shelf, so switching it acts on all three copies of the
        // model at once.
        items[i]->object = shelf;
    }
    Box(root, "Glass", {-0.14f, 1.32f, -0.06f}, {0.95f, 1.36f, 0.02f},
        Shared("DispenserGlass", Rgb(190, 225, 255, 60), engine::ShaderKind::Transparent));
    Box(root, "Keypad", {0.52f, 1.35f, -0.03f}, {0.24f, 0.6f, 0.06f}, metal);
    Box(root, "CoinSlot", {0.52f, 1.5f, -0.07f}, {0.06f, 0.14f, 0.02f}, dark);
    Box(root, "Tray", {-0.14f, 0.42f, -0.03f}, {0.9f, 0.26f, 0.06f}, dark);

    // The close-up of the machine's front and the screen of offers that comes with it.
    // From above the runner's head, so the machine's window shows over it.
    GameObject* cameraObject = Child(root, "ScreenCamera", {0.f, 2.6f, -3.3f});
    // Tilted 16 degrees down from a height of 2.6, the middle of the view meets the machine's
    // front, 3.3 away, at a height of about 1.65, within the window.
    cameraObject->transform()->SetLocalEulerAngles({16.f, 0.f, 0.f});
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->fieldOfView = 52.f;
    camera->nearClipPlane = 0.1f;
    camera->depth = -10.f;
    camera->backgroundColor = {0.98f, 0.86f, 0.9f, 1.f};
    machine->m_screenCamera = camera;
    engine::Canvas* canvas = engine::Ui::MakeCanvas("DispenserScreen", 40, cameraObject->transform());
    engine::Transform* screen = canvas->transform();
    // Below the run's own bar and counter, which stay on top.
    engine::Ui::MakeImage(screen, "CoinsBack", Anchors::Top(), {0.f, -440.f}, {420.f, 110.f}, Rgb(40, 40, 55, 200), "rounded");
    engine::Ui::MakeImage(screen, "CoinsIcon", Anchors::Top(), {-130.f, -440.f}, {80.f, 80.f}, glm::vec4(1.f), "icon_coin");
    machine->m_totalCoinsText = engine::Ui::MakeText(screen, "TotalCoins", Anchors::Top(), {40.f, -440.f}, {260.f, 90.f}, "0", 64);
    machine->m_totalCoinsText->bold = true;
    machine->m_exitButton = engine::Ui::MakeButton(screen, "DispenserExitButton", Anchors::TopRight(), {-110.f, -440.f}, {130.f, 130.f},
                                                   Rgb(230, 60, 70));
    engine::Ui::MakeImage(machine->m_exitButton->transform(), "Close", Anchors::Center(), {0.f, 0.f}, {80.f, 80.f}, glm::vec4(1.f),
                          "icon_close");
    machine->m_exitButton->onClick.AddListener(machine, &ItemDispenser::OnExitButtonClicked);
    // Reads three entries of the settings' offers without a check, so the list must hold at least
    // that many.
    for (int i = 0; i < 3; ++i) OfferCard(screen, *items[i], i, s.offers[size_t(i)]);
    machine->item1.buyButton->onClick.AddListener(machine, &ItemDispenser::Item1Bought);
    machine->item2.buyButton->onClick.AddListener(machine, &ItemDispenser::Item2Bought);
    machine->item3.buyButton->onClick.AddListener(machine, &ItemDispenser::Item3Bought);
    // The canvas is a child of the camera object, so this one switch hides both the close-up and
    // the offers until the machine is used, and turning it on brings both back.
    cameraObject->SetActive(false);
}

// Needs a root that already carries the dispenser, as the placed fields' setters do. An index past
// 1 falls to the third item.
ItemSold& Offer(GameObject& g, int index) {
    auto* d = g.GetComponent<ItemDispenser>();
    return index == 0 ? d->item1 : index == 1 ? d->item2 : d->item3;
}

void RegisterBurst(const std::string& name, glm::vec4 color) {
    ElementSpec element;
    element.name = name;
    element.kind = ElementKind::Effect;
    // The colour is captured by value because the build runs later, each time a burst is made,
    // when this function's arguments are gone.
    element.build = [color](GameObject& root) {
        Burst(root, "Burst", glm::vec3(0.f), color, 28, 4.5f, 0.22f)->gameObject()->SetActive(true);
        // A burst is made for one use, so it carries its own removal after 2 seconds and whoever
        // spawns it has nothing to clean up.
        root.AddComponent<track_fx::RemoveAfter>()->seconds = 2.f;
    };
    ElementRegistry::Register(std::move(element));
}

}  // namespace

// Registers both machines with the values a placed one may override, and then their bursts. The
// setters look up the machine's script on the root, so they can only run after the build function
// has added it.
void RegisterMachineTemplates() {
    RegisterPlacedElement("ATM", BuildAtm,
             {FloatField("m_RVTime", [](GameObject& g, float v) { g.GetComponent<ATMScript>()->m_rvTime = v; })});
    std::vector<ElementField> offers;
    for (int i = 0; i < 3; ++i) {
        const std::string item = "item" + std::to_string(i + 1);
        // The names come from the index: i = 0 gives item1Price, item1Years and item1IsAd. Each
        // setter keeps its own copy of i, as it runs after the loop has ended.
        offers.push_back(IntField(item + "Price", [i](GameObject& g, int v) { Offer(g, i).price = v; }));
        offers.push_back(IntField(item + "Years", [i](GameObject& g, int v) { Offer(g, i).effectYearGained = v; }));
        offers.push_back(BoolField(item + "IsAd", [i](GameObject& g, bool v) { Offer(g, i).isAd = v; }));
    }
    RegisterPlacedElement("ItemDispenser", BuildDispenser, std::move(offers));
    RegisterBurst(ATMScript::kCashBurst, Rgb(80, 200, 90));
    RegisterBurst(ItemDispenser::kExitBurst, Rgb(255, 120, 190));
}

}  // namespace game
