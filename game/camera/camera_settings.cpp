/*
 * Reads the camera, sun and shake settings from one JSON resource and builds the main camera
 * object from them. Field tables tie each JSON key to a CameraSettings member, and Load falls back
 * to the struct's defaults when reading fails. BuildMainCamera then hands the values to the engine
 * camera, the light and the two camera components, so it needs settings that are already complete.
 */
#include "game/camera/camera_settings.h"

#include "engine/graphics.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "game/camera/camera_shake.h"
#include "game/camera/main_camera.h"
#include "game/services/field_table.h"

namespace game {

namespace {

const char* kResource = "settings/camera";

// A layer mask is "everything" or a list of layer numbers 0..31.
uint32_t ReadMask(const engine::JsonReader& r) {
    if (r.Value().is_string()) {
        if (r.As<std::string>() != "everything") r.Fail("expected \"everything\" or an array of layers");
        return 0xFFFFFFFFu;
    }
    // Each listed layer sets one bit: layers 0 and 5 give 33. Repeats change nothing, and an empty
    // list gives 0, a mask with no layers.
    uint32_t mask = 0;
    for (const engine::JsonReader& item : r.Items()) {
        int layer = item.As<int>();
        // The range has to be checked before the shift, because shifting a 32-bit value by a
        // negative count or by 32 or more is undefined.
        if (layer < 0 || layer > 31) item.Fail("expected a layer from 0 to 31");
        mask |= 1u << unsigned(layer);
    }
    return mask;
}

}  // namespace

// The three section tables are built before the outer one that nests them under their keys. Being
// static, they are built on the first call and shared by later ones.
const FieldTable<CameraSettings>& CameraSettings::Fields() {
    using S = CameraSettings;
    static const FieldTable<S> mainCamera(
        {
            {"m_CamPos", &S::camPos},
            {"m_CamRot", &S::camRot},
            {"m_AdCamera", &S::adCamera},
            {"m_AdCamPos", &S::adCamPos},
            {"m_AdCamRot", &S::adCamRot},
            {"everythingMask", &S::everythingMask, ReadMask},
            {"shopMask", &S::shopMask, ReadMask},
            {"nearClipPlane", &S::nearClipPlane},
            {"farClipPlane", &S::farClipPlane},
            {"backgroundColor", &S::backgroundColor},
        },
        [](const FieldReader& r, const S& s) {
            // This rule spans two fields, so it runs on the whole struct rather than on one value.
            if (!(s.nearClipPlane > 0) || !(s.farClipPlane > s.nearClipPlane))
                r.Fail("farClipPlane", "expected 0 < nearClipPlane < farClipPlane");
        });
    static const FieldTable<S> light{
        {"eulerAngles", &S::lightAngles},
        {"intensity", &S::lightIntensity},
    };
    static const FieldTable<S> shake{
        {"shakeAmount", &S::shakeAmount},
        {"decreaseFactor", &S::decreaseFactor, Positive()},
    };
    static const FieldTable<S> fields{
        {"mainCamera", mainCamera},
        {"light", light},
        {"shake", shake},
    };
    return fields;
}

CameraSettings CameraSettings::FromJson(const engine::JsonReader& root) { return Fields().Read(root); }

CameraSettings CameraSettings::Load() {
    try {
        return FromJson(engine::Resources::Open(kResource));
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("camera settings: ") + e.what() + "; using built-in values");
        // A fresh struct is returned, so one bad field drops the whole file's values instead of
        // mixing them with defaults.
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
    // The angles are set before the sun gets its parent, so they are not entered as angles
    // relative to the camera.
    sun->transform()->SetEulerAngles(s.lightAngles);
    sun->AddComponent<engine::Light>()->intensity = s.lightIntensity;
    sun->transform()->SetParent(object->transform(), true);

    auto* shake = object->AddComponent<CameraShake>();
    shake->camTransform = object->transform();
    shake->shakeAmount = s.shakeAmount;
    shake->decreaseFactor = s.decreaseFactor;

    auto* main = object->AddComponent<MainCamera>();
    // The same position and angles were set on the transform above; a change to one place needs
    // the other to match.
    main->m_camPos = s.camPos;
    main->m_camRot = s.camRot;
    main->m_adCamera = s.adCamera;
    main->m_adCamPos = s.adCamPos;
    main->m_adCamRot = s.adCamRot;
    main->everythingMask = s.everythingMask;
    main->shopMask = s.shopMask;
    main->m_light = sun;
    return object;
}

}  // namespace game
