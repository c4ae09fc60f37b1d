#pragma once
// The camera's designer settings, as a designer sets them in data/settings/camera.json, and the game
// scene's camera object built from them: the engine camera, MainCamera, CameraShake and the sun
// light the camera carries. A bad file names itself and the field in the log and the built-in
// values are used instead.
//
//   {
//     "mainCamera": {"m_CamPos": [0, 6.5, -9], "m_CamRot": [22, 0, 0], "m_AdCamera": false,
//                    "m_AdCamPos": [...], "m_AdCamRot": [...],
//                    "everythingMask": "everything" | [layers], "shopMask": [layers],
//                    "nearClipPlane": 0.3, "farClipPlane": 400, "backgroundColor": "#8ED6FF"},
//     "light": {"eulerAngles": [50, -30, 0], "intensity": 1},
//     "shake": {"shakeAmount": 0.7, "decreaseFactor": 1}
//   }
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/color.h"

namespace engine {
class JsonReader;
class Scene;
class GameObject;
}  // namespace engine

namespace game {

template <class T>
class FieldTable;

struct CameraSettings {
    glm::vec3 camPos{0.f, 6.5f, -9.f};
    glm::vec3 camRot{22.f, 0.f, 0.f};
    bool adCamera = false;
    glm::vec3 adCamPos{0.f, 3.2f, -5.5f};
    glm::vec3 adCamRot{12.f, 0.f, 0.f};
    uint32_t everythingMask = 0xFFFFFFFFu;
    uint32_t shopMask = (1u << 5) | (1u << 20);
    float nearClipPlane = 0.3f;
    float farClipPlane = 400.f;
    engine::Color32 backgroundColor{142, 214, 255, 255};
    glm::vec3 lightAngles{50.f, -30.f, 0.f};  // the sun's world angles at the base pose
    float lightIntensity = 1.f;
    float shakeAmount = 0.7f;
    float decreaseFactor = 1.f;

    // The layer the character shop's stage draws on (with the UI, the only layers the shop shows).
    static constexpr int kShopLayer = 20;

    static const FieldTable<CameraSettings>& Fields();
    // Throws engine::DataError naming the file and the field.
    static CameraSettings FromJson(const engine::JsonReader& root);
    // The data file, or the defaults with an error line when it is missing or bad.
    static CameraSettings Load();
};

// Creates the game scene's "Main Camera" (tagged "MainCamera") with its sun; returns the camera object.
engine::GameObject* BuildMainCamera(engine::Scene& scene, const CameraSettings& settings);

}  // namespace game
