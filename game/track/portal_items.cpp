/*
 * Turns a model name into a small group of simple shapes for a portal to show. A table, built
 * once, maps each name to a function that adds its parts to the object it is given.
 * BuildPortalItem makes that object under the parent, looks the name up and runs the function, or
 * adds a grey box when the name has no row. Parts ask Shared for materials by name, and wherever a
 * name recurs here its colour and shader kind are the same, so the order in which items are built
 * cannot change their look.
 */
#include "game/track/portal_items.h"

#include <functional>
#include <map>

#include "game/services/translator.h"
#include "game/track/track_art.h"

namespace game {

using namespace track_art;
using engine::GameObject;

namespace {

using Builder = std::function<void(GameObject&)>;

// The table is a function-local static: it is filled on the first call and handed out by reference
// after that. The functions capture nothing and work on the object passed in, so one row can build
// many copies, and a new item needs just a new row.
const std::map<std::string, Builder>& Builders() {
    static const std::map<std::string, Builder> builders = {
        {"apple",
         [](GameObject& g) {
             Sphere(g, "Fruit", {0, 0, 0}, {0.7f, 0.65f, 0.7f}, Shared("ItemApple", Rgb(220, 30, 40)));
             Cylinder(g, "Stalk", {0, 0.38f, 0}, {0.05f, 0.18f, 0.05f}, Shared("ItemWood", Rgb(110, 70, 30)));
             Sphere(g, "Leaf", {0.1f, 0.42f, 0}, {0.22f, 0.06f, 0.12f}, Shared("ItemLeaf", Rgb(60, 170, 50)));
         }},
        {"burger",
         [](GameObject& g) {
             // The layers are placed by their half heights: the patty spans -0.12 to 0 and the
             // bottom bun -0.24 to -0.12, so they meet exactly. Changing one thickness means
             // moving its neighbours too.
             Sphere(g, "TopBun", {0, 0.17f, 0}, {0.8f, 0.35f, 0.8f}, Shared("ItemBun", Rgb(225, 150, 60)));
             Cylinder(g, "Lettuce", {0, 0.02f, 0}, {0.84f, 0.05f, 0.84f}, Shared("ItemLeaf", Rgb(60, 170, 50)));
             Cylinder(g, "Patty", {0, -0.06f, 0}, {0.8f, 0.12f, 0.8f}, Shared("ItemPatty", Rgb(100, 55, 30)));
             Cylinder(g, "BottomBun", {0, -0.18f, 0}, {0.78f, 0.12f, 0.78f}, Shared("ItemBun", Rgb(225, 150, 60)));
         }},
        {"water",
         [](GameObject& g) {
             Cylinder(g, "Bottle", {0, 0, 0}, {0.32f, 0.8f, 0.32f},
                      Shared("ItemWater", Rgb(120, 200, 255, 170), engine::ShaderKind::Transparent));
             Cylinder(g, "Cap", {0, 0.47f, 0}, {0.16f, 0.12f, 0.16f}, Shared("ItemCapBlue", Rgb(40, 90, 220)));
         }},
        {"soda",
         [](GameObject& g) {
             Cylinder(g, "Can", {0, 0, 0}, {0.4f, 0.7f, 0.4f}, Shared("ItemSoda", Rgb(200, 20, 30)));
             // Slightly wider than the can, 0.41 against 0.4, so the band shows around it instead
             // of being buried inside.
             Cylinder(g, "Band", {0, 0.05f, 0}, {0.41f, 0.16f, 0.41f}, Shared("ItemWhite", Rgb(245, 245, 245)));
         }},
        {"sport",
         [](GameObject& g) {
             // A cylinder's length runs along y, so the quarter turn about z lays the bar along x,
             // from -0.45 to 0.45. The weights need the same turn one by one, because they hang on
             // the item and not on the bar.
             Cylinder(g, "Bar", {0, 0, 0}, {0.07f, 0.9f, 0.07f}, Shared("ItemMetal", Rgb(170, 170, 180)))
                 ->transform()
                 ->SetLocalEulerAngles({0, 0, 90});
             for (float x : {-0.36f, 0.36f})
                 Cylinder(g, "Weight", {x, 0, 0}, {0.4f, 0.12f, 0.4f}, Shared("ItemBlack", Rgb(35, 35, 40)))
                     ->transform()
                     ->SetLocalEulerAngles({0, 0, 90});
         }},
        {"sofa",
         [](GameObject& g) {
             auto cloth = Shared("ItemSofa", Rgb(120, 80, 170));
             Box(g, "Seat", {0, -0.15f, 0}, {0.9f, 0.22f, 0.45f}, cloth);
             Box(g, "Back", {0, 0.1f, 0.18f}, {0.9f, 0.45f, 0.12f}, cloth);
             Box(g, "ArmL", {-0.45f, -0.02f, 0}, {0.12f, 0.3f, 0.45f}, cloth);
             Box(g, "ArmR", {0.45f, -0.02f, 0}, {0.12f, 0.3f, 0.45f}, cloth);
         }},
        {"sleep",
         [](GameObject& g) {
             Box(g, "Bed", {0, -0.2f, 0}, {0.9f, 0.2f, 0.5f}, Shared("ItemWood", Rgb(110, 70, 30)));
             Box(g, "Sheet", {0.1f, -0.07f, 0}, {0.7f, 0.08f, 0.5f}, Shared("ItemSheet", Rgb(120, 170, 240)));
             Sphere(g, "Pillow", {-0.3f, -0.04f, 0}, {0.26f, 0.12f, 0.4f}, Shared("ItemWhite", Rgb(245, 245, 245)));
             Label(g, "Zzz", {0.15f, 0.3f, -0.1f}, 0.35f, Rgb(120, 170, 240), "Zzz")->gameObject()->AddComponent<Translator>()->key =
                 "Prop.Sleeping";
         }},
        {"allnighter",
         [](GameObject& g) {
             Cylinder(g, "Cup", {0, -0.05f, 0}, {0.45f, 0.5f, 0.45f}, Shared("ItemWhite", Rgb(245, 245, 245)));
             // The cup is a solid cylinder with its top at 0.2, so the coffee is a thin disc
             // centred there, standing 0.01 proud of it.
             Cylinder(g, "Coffee", {0, 0.2f, 0}, {0.4f, 0.02f, 0.4f}, Shared("ItemCoffee", Rgb(70, 40, 20)));
             Box(g, "Handle", {0.28f, -0.05f, 0}, {0.1f, 0.25f, 0.06f}, Shared("ItemWhite", Rgb(245, 245, 245)));
             Sphere(g, "Moon", {-0.2f, 0.45f, 0}, {0.22f, 0.22f, 0.05f}, Shared("ItemMoon", Rgb(255, 230, 120), engine::ShaderKind::Unlit));
         }},
        {"salad",
         [](GameObject& g) {
             Sphere(g, "Bowl", {0, -0.1f, 0}, {0.8f, 0.4f, 0.8f}, Shared("ItemWhite", Rgb(245, 245, 245)));
             // The bowl is a solid flattened sphere that tops out at 0.1. Leaves of radius 0.13
             // centred at 0.05 to 0.08 reach at least 0.18, so they stick out of it.
             const glm::vec3 leaves[] = {{0, 0.08f, 0}, {0.18f, 0.06f, 0.1f}, {-0.17f, 0.06f, -0.08f}, {0.05f, 0.05f, -0.2f}};
             for (const glm::vec3& p : leaves) Sphere(g, "Leaf", p, glm::vec3(0.26f), Shared("ItemLeaf", Rgb(60, 170, 50)));
             Sphere(g, "Tomato", {-0.08f, 0.12f, 0.15f}, glm::vec3(0.15f), Shared("ItemApple", Rgb(220, 30, 40)));
         }},
        {"cigarette",
         [](GameObject& g) {
             // Paper, filter and ember are laid end to end along this holder's y axis, so one
             // 70-degree tilt turns them together. The smoke goes on the item itself and stays
             // untilted.
             GameObject* c = Child(g, "Cigarette");
             c->transform()->SetLocalEulerAngles({0, 0, 70});
             Cylinder(*c, "Paper", {0, 0.1f, 0}, {0.12f, 0.6f, 0.12f}, Shared("ItemWhite", Rgb(245, 245, 245)));
             Cylinder(*c, "Filter", {0, -0.3f, 0}, {0.12f, 0.2f, 0.12f}, Shared("ItemFilter", Rgb(230, 140, 50)));
             Cylinder(*c, "Ember", {0, 0.42f, 0}, {0.12f, 0.04f, 0.12f}, Shared("ItemEmber", Rgb(255, 80, 20), engine::ShaderKind::Unlit));
             Sphere(g, "Smoke", {0.1f, 0.45f, 0}, {0.25f, 0.2f, 0.2f}, Shared("ItemSmoke", Rgb(180, 180, 180, 150), engine::ShaderKind::Transparent));
         }},
        {"book",
         [](GameObject& g) {
             Box(g, "Cover", {0, 0, 0}, {0.6f, 0.8f, 0.16f}, Shared("ItemBook", Rgb(30, 110, 200)));
             Box(g, "Pages", {0.02f, 0, 0}, {0.57f, 0.76f, 0.17f}, Shared("ItemWhite", Rgb(245, 245, 245)));
         }},
        {"phone",
         [](GameObject& g) {
             Box(g, "Case", {0, 0, 0}, {0.42f, 0.8f, 0.06f}, Shared("ItemBlack", Rgb(35, 35, 40)));
             // The front is towards negative z. The case's face is at -0.03 and the screen reaches
             // -0.037, so it stands just clear of the case.
             Box(g, "Screen", {0, 0, -0.032f}, {0.36f, 0.68f, 0.01f}, Shared("ItemScreen", Rgb(90, 200, 255), engine::ShaderKind::Unlit));
         }},
    };
    return builders;
}

}  // namespace

GameObject* BuildPortalItem(GameObject& parent, const std::string& model) {
    // The group is made before the lookup, so a known and an unknown name both return an object
    // called "Item_" plus the name. The lookup is an exact match, case included.
    GameObject* g = Child(parent, "Item_" + model);
    auto it = Builders().find(model);
    if (it != Builders().end()) it->second(*g);
    else Box(*g, "Unknown", {0, 0, 0}, glm::vec3(0.6f), Shared("ItemUnknown", Rgb(128, 128, 128)));
    return g;
}

}  // namespace game
