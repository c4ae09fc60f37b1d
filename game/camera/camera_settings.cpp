#include "game/camera/camera_settings.h"

#include "engine/graphics.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "game/camera/camera_shake.h"
#include "game/camera/main_camera.h"

namespace game {

namespace {

const char* kResource = "settings/camera";

// A layer mask is "everything" or a list of layer numbers 0..31.
uint32_t ReadMask(const engine::JsonReader& r) {
    if (r.Value().is_string()) {
        if (r.As<std::string>() != "everything") r.Fail("expected \"everything\" or an array of layers");
        return 0xFFFFFFFFu;
    }
    uint32_t mask = 0;
    for (const engine::JsonReader& item : r.Items()) {
        int layer = item.As<int>();
        if (layer < 0 || layer > 31) item.Fail("expected a layer from 0 to 31");
        mask |= 1u << unsigned(layer);
    }
    return mask;
}

}  // namespace

CameraSettings CameraSettings::FromJson(const engine::JsonReader& root) {
    CameraSettings s;
    root.RejectUnknown({"mainCamera", "light", "shake"});
    if (root.Has("mainCamera")) {
        engine::JsonReader c = root.Child("mainCamera");
        c.RejectUnknown({"m_CamPos", "m_CamRot", "m_AdCamera", "m_AdCamPos", "m_AdCamRot", "everythingMask", "shopMask",
                         "nearClipPlane", "farClipPlane", "backgroundColor"});
        s.camPos = c.Get<glm::vec3>("m_CamPos", s.camPos);
        s.camRot = c.Get<glm::vec3>("m_CamRot", s.camRot);
        s.adCamera = c.Get<bool>("m_AdCamera", s.adCamera);
        s.adCamPos = c.Get<glm::vec3>("m_AdCamPos", s.adCamPos);
        s.adCamRot = c.Get<glm::vec3>("m_AdCamRot", s.adCamRot);
        if (c.Has("everythingMask")) s.everythingMask = ReadMask(c.Child("everythingMask"));
        if (c.Has("shopMask")) s.shopMask = ReadMask(c.Child("shopMask"));
        s.nearClipPlane = c.Get<float>("nearClipPlane", s.nearClipPlane);
        s.farClipPlane = c.Get<float>("farClipPlane", s.farClipPlane);
        s.backgroundColor = c.Get<engine::Color32>("backgroundColor", s.backgroundColor);
        if (!(s.nearClipPlane > 0) || !(s.farClipPlane > s.nearClipPlane))
            c.Child("farClipPlane").Fail("expected 0 < nearClipPlane < farClipPlane");
    }
    if (root.Has("light")) {
        engine::JsonReader l = root.Child("light");
        l.RejectUnknown({"eulerAngles", "intensity"});
        s.lightAngles = l.Get<glm::vec3>("eulerAngles", s.lightAngles);
        s.lightIntensity = l.Get<float>("intensity", s.lightIntensity);
    }
    if (root.Has("shake")) {
        engine::JsonReader k = root.Child("shake");
        k.RejectUnknown({"shakeAmount", "decreaseFactor"});
        s.shakeAmount = k.Get<float>("shakeAmount", s.shakeAmount);
        s.decreaseFactor = k.Get<float>("decreaseFactor", s.decreaseFactor);
        if (!(s.decreaseFactor > 0)) k.Child("decreaseFactor").Fail("expected a positive number");
    }
    return s;
}

CameraSettings CameraSettings::Load() {
    try {
        return FromJson(engine::Resources::Open(kResource));
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("camera settings: ") + e.what() + "; using built-in values");
        return CameraSettings{};
    }
}

engine::GameObject* BuildMainCamera(engine::Scene& scene, const CameraSettings& s) {
    engine::GameObject* object = scene.CreateObject("Main Camera");
    object->tag = "MainCamera";
    object->transform()->SetPosition(s.camPos);
    object->transform()->SetEulerAngles(s.camRot);
    auto* cam = object->AddComponent<engine::Camera>();
    cam->nearClipPlane = s.nearClipPlane;
    cam->farClipPlane = s.farClipPlane;
    engine::Color sky = engine::ToColor(s.backgroundColor);
    cam->backgroundColor = {sky.r, sky.g, sky.b, sky.a};

    // The sun rides on the camera, so the lighting of the runner looks the same on every curve.
    engine::GameObject* sun = scene.CreateObject("Sun");
    sun->transform()->SetEulerAngles(s.lightAngles);
    sun->AddComponent<engine::Light>()->intensity = s.lightIntensity;
    sun->transform()->SetParent(object->transform(), true);

    auto* shake = object->AddComponent<CameraShake>();
    shake->camTransform = object->transform();
    shake->shakeAmount = s.shakeAmount;
    shake->decreaseFactor = s.decreaseFactor;

    auto* main = object->AddComponent<MainCamera>();
    main->m_CamPos = s.camPos;
    main->m_CamRot = s.camRot;
    main->m_AdCamera = s.adCamera;
    main->m_AdCamPos = s.adCamPos;
    main->m_AdCamRot = s.adCamRot;
    main->everythingMask = s.everythingMask;
    main->shopMask = s.shopMask;
    main->m_Light = sun;
    return object;
}

}  // namespace game
