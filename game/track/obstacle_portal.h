#pragma once
// A portal row is a quiz across the track: two portals each show an item with a caption. The
// right one makes every runner younger and pays coins; the wrong one makes them older. A level
// never shows the same pair twice.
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
    engine::Ptr<engine::GameObject> m_Item;  // hidden on the template
    std::string m_ItemText;                // localisation key of the caption
    bool m_NoRotation = false;
    bool m_DoBobbing = false;
};

class ObstaclePortal : public engine::ComponentT<ObstaclePortal> {
public:
    engine::Ptr<engine::GameObject> m_Frame;
    engine::Ptr<engine::GameObject> m_Portal;
    engine::Ptr<engine::GameObject> m_Header;
    engine::Ptr<engine::TextLabel> m_HeaderText;
    engine::Ptr<engine::GameObject> m_PortalRightParticles;
    engine::Ptr<engine::GameObject> m_PortalWrongParticles;
    std::vector<PortalItem> m_Items;
    engine::Color32 m_RightColor{}, m_WrongColor{}, m_GuessColor{};
    engine::AudioClipPtr sound_destroy, sound_correct, sound_wrong;
    engine::Ptr<engine::BoxCollider> m_BoxCollider;
    int32_t m_AgeAmount = 0;
    int32_t m_ItemID = 0;
    bool m_IsRight = false;

    static constexpr const char* kTag = "ObstaclePortal";

    bool IsRight() const { return m_IsRight; }

    void Setup(int itemID, bool isRight, bool showColors);
    void DestroyPortal();
    void BecomeInactive();

    // The item shown, or null before set-up.
    engine::GameObject* ShownItem() const;
};

class ObstaclePortalRow : public engine::ComponentT<ObstaclePortalRow> {
public:
    int32_t m_AgeAmount = 0;
    engine::Ptr<ObstaclePortal> m_ObstaclePortalLeft;
    engine::Ptr<ObstaclePortal> m_ObstaclePortalRight;
    std::vector<glm::ivec2> m_ItemPairs;  // x: the right item, y: the wrong item
    bool showColors = false;
    bool alreadyDeactivated = false;

    void Start() override;

    void DeactivateBarriers();

    // The pair drawn at start, -1 before.
    int pairIndex() const { return m_PairIndex; }

private:
    int DrawPair();
    int m_PairIndex = -1;
};

}  // namespace game
