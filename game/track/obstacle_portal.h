#pragma once
// A portal row is a quiz across the track: two portals each show an item with a caption. The
// right one makes every runner younger and pays coins; the wrong one makes them older. A level
// never shows the same pair twice. A runner passes one portal at a time (PortalPass).
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/audio.h"
#include "engine/color.h"
#include "engine/graphics.h"
#include "engine/physics.h"

namespace game {

struct PortalItem {
    engine::Ptr<engine::GameObject> m_item;  // hidden on the template
    std::string m_itemText;                // localisation key of the caption
    bool m_noRotation = false;
    bool m_doBobbing = false;
};

class ObstaclePortal : public engine::ComponentT<ObstaclePortal> {
public:
    engine::Ptr<engine::GameObject> m_frame;
    engine::Ptr<engine::GameObject> m_portal;
    engine::Ptr<engine::GameObject> m_header;
    engine::Ptr<engine::TextLabel> m_headerText;
    engine::Ptr<engine::GameObject> m_portalRightParticles;
    engine::Ptr<engine::GameObject> m_portalWrongParticles;
    std::vector<PortalItem> m_items;
    engine::Color32 m_rightColor{}, m_wrongColor{}, m_guessColor{};
    engine::AudioClipPtr soundDestroy, soundCorrect, soundWrong;
    engine::Ptr<engine::BoxCollider> m_boxCollider;
    int32_t m_ageAmount = 0;
    int32_t m_itemId = 0;
    bool m_isRight = false;

    static constexpr const char* kTag = "ObstaclePortal";

    bool IsRight() const { return m_isRight; }

    void Setup(int itemId, bool isRight, bool showColors);
    void DestroyPortal();
    void BecomeInactive();

    // The item shown, or null before set-up.
    engine::GameObject* ShownItem() const;
};

class ObstaclePortalRow : public engine::ComponentT<ObstaclePortalRow> {
public:
    int32_t m_ageAmount = 0;
    engine::Ptr<ObstaclePortal> m_obstaclePortalLeft;
    engine::Ptr<ObstaclePortal> m_obstaclePortalRight;
    std::vector<glm::ivec2> m_itemPairs;  // x: the right item, y: the wrong item
    bool showColors = false;
    bool alreadyDeactivated = false;

    void Start() override;

    void DeactivateBarriers();

    // The pair drawn at start, -1 before.
    int pairIndex() const { return m_pairIndex; }

private:
    int DrawPair();
    int m_pairIndex = -1;
};

class Character;
struct Behaviours;

// A runner passing a portal: busy at it (a station) until the row has closed behind it.
class PortalPass : public engine::ComponentT<PortalPass> {
public:
    engine::Ptr<ObstaclePortal> currentObstaclePortal;

    // Every runner's age changes by the portal's amount (never below 0), the right portal pays,
    // and the row closes 0.05 s later; refused while the runner serves a station.
    static void EnterPortal(Character& runner, ObstaclePortal* portal);
};

// The "ObstaclePortal" contact, and what the bot sees of a portal row: the portal that makes the
// runners younger (or, misread by a skill, the other).
void RegisterPortalBehaviours(Behaviours& b);

}  // namespace game
