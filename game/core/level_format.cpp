#include "game/core/level_format.h"

#include <algorithm>

#include <cmath>
#include <map>
#include <set>

#include "engine/graphics.h"
#include "engine/log.h"
#include "engine/path.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/maths.h"
#include "game/core/element_registry.h"
#include "game/core/level_path.h"

namespace game {

using nlohmann::json;

std::optional<engine::Color32> ParseColor32(const json& value) { return engine::Color32FromJson(value); }

namespace {

// Collects every problem of one layout, each as "<file>: <where>: <what>".
class Checker {
public:
    explicit Checker(std::string file) : m_file(std::move(file)) {}

    void Error(const std::string& where, const std::string& what) {
        m_errors.push_back(m_file + ": " + (where.empty() ? "" : where + ": ") + what);
    }
    bool Ok() const { return m_errors.empty(); }
    std::vector<std::string> Take() { return std::move(m_errors); }

    // Fields of an object that are not in `allowed`.
    void RejectUnknown(const json& obj, const std::string& where, const std::set<std::string>& allowed) {
        for (auto it = obj.begin(); it != obj.end(); ++it)
            if (!allowed.count(it.key())) Error(Join(where, it.key()), "unknown field");
    }

    // A typed field; false (and an error) when present with the wrong type or missing but required.
    bool Field(const json& obj, const std::string& where, const std::string& key, FieldType type, bool required) {
        auto it = obj.find(key);
        if (it == obj.end()) {
            if (required) Error(Join(where, key), std::string("missing; expected ") + FieldTypeDescription(type));
            return false;
        }
        if (!JsonMatches(*it, type)) {
            Error(Join(where, key), std::string("expected ") + FieldTypeDescription(type));
            return false;
        }
        return true;
    }

    bool Object(const json& obj, const std::string& where, const std::string& key, bool required) {
        auto it = obj.find(key);
        if (it == obj.end()) {
            if (required) Error(Join(where, key), "missing; expected an object");
            return false;
        }
        if (!it->is_object()) {
            Error(Join(where, key), "expected an object");
            return false;
        }
        return true;
    }

    static std::string Join(const std::string& where, const std::string& key) { return where.empty() ? key : where + "." + key; }

private:
    std::string m_file;
    std::vector<std::string> m_errors;
};

ColorScheme ReadScheme(Checker& c, const json& j, const std::string& where) {
    ColorScheme s;
    c.RejectUnknown(j, where, {"name", "skyColor", "groundColor", "waterColor", "colorWater"});
    if (c.Field(j, where, "name", FieldType::String, false)) s.name = j["name"].get<std::string>();
    if (c.Field(j, where, "skyColor", FieldType::Color, true)) s.skyColor = *ParseColor32(j["skyColor"]);
    if (c.Field(j, where, "groundColor", FieldType::Color, true)) s.groundColor = *ParseColor32(j["groundColor"]);
    if (c.Field(j, where, "waterColor", FieldType::Color, true)) s.waterColor = *ParseColor32(j["waterColor"]);
    if (c.Field(j, where, "colorWater", FieldType::Bool, false)) s.colorWater = j["colorWater"].get<bool>();
    return s;
}

glm::vec3 Vec3(const json& j) { return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()}; }

void CheckTemplate(Checker& c, const json& obj, const std::string& where, const std::string& key, ElementKind kind,
                   std::string& out, bool required) {
    if (!c.Field(obj, where, key, FieldType::String, required)) return;
    out = obj[key].get<std::string>();
    const ElementSpec* element = ElementRegistry::Find(out);
    if (!element || element->kind != kind) c.Error(Checker::Join(where, key), "unknown template \"" + out + "\"");
}

engine::Path MakePath(const LayoutPath& p) {
    if (p.mode == "polyline") return engine::Path::FromPolyline(p.points, p.closed);
    if (p.mode == "bezier") return engine::Path::FromBezierPoints(p.points, p.closed);
    return engine::Path::FromPoints(p.points, p.closed);
}

// The whole check; fills `out` as far as the document allows.
void CheckLayout(Checker& c, const json& doc, Layout& out) {
    if (!doc.is_object()) {
        c.Error("", "expected an object with definition, environment, paths and elements");
        return;
    }
    c.RejectUnknown(doc, "", {"definition", "environment", "paths", "elements"});

    if (c.Object(doc, "", "definition", true)) {
        const json& d = doc["definition"];
        const std::string w = "definition";
        c.RejectUnknown(d, w, {"startAge", "constantAgeing", "colorScheme", "colorSchemeAlt", "moveSpeed", "moveSpeedEnd",
                               "totalDistance", "endPlatformTemplate", "endPlatformAltTemplate", "endPlaformPos", "endPlaformRot"});
        if (c.Field(d, w, "startAge", FieldType::Int, false)) out.startAge = d["startAge"].get<int>();
        if (c.Field(d, w, "constantAgeing", FieldType::Bool, false)) out.constantAgeing = d["constantAgeing"].get<bool>();
        if (c.Object(d, w, "colorScheme", true)) out.colorScheme = ReadScheme(c, d["colorScheme"], w + ".colorScheme");
        if (c.Object(d, w, "colorSchemeAlt", false)) out.colorSchemeAlt = ReadScheme(c, d["colorSchemeAlt"], w + ".colorSchemeAlt");
        if (c.Field(d, w, "moveSpeed", FieldType::Float, false)) out.moveSpeed = d["moveSpeed"].get<float>();
        if (c.Field(d, w, "moveSpeedEnd", FieldType::Float, false)) out.moveSpeedEnd = d["moveSpeedEnd"].get<float>();
        if (c.Field(d, w, "totalDistance", FieldType::Float, false)) out.totalDistance = d["totalDistance"].get<float>();
        CheckTemplate(c, d, w, "endPlatformTemplate", ElementKind::EndPlatform, out.endPlatformTemplate, true);
        CheckTemplate(c, d, w, "endPlatformAltTemplate", ElementKind::EndPlatform, out.endPlatformAltTemplate, true);
        if (c.Field(d, w, "endPlaformPos", FieldType::Vec3, false)) out.endPlaformPos = Vec3(d["endPlaformPos"]);
        if (c.Field(d, w, "endPlaformRot", FieldType::Vec3, false)) out.endPlaformRot = Vec3(d["endPlaformRot"]);
    }

    if (c.Object(doc, "", "environment", true)) {
        const json& e = doc["environment"];
        c.RejectUnknown(e, "environment", {"template", "useBuilding"});
        CheckTemplate(c, e, "environment", "template", ElementKind::Environment, out.environmentTemplate, true);
        if (c.Field(e, "environment", "useBuilding", FieldType::Bool, false)) out.useBuilding = e["useBuilding"].get<bool>();
    }

    std::vector<float> pathLengths;
    auto paths = doc.find("paths");
    if (paths == doc.end() || !paths->is_array() || paths->empty()) {
        c.Error("paths", "expected a non-empty array of paths");
    } else {
        for (size_t i = 0; i < paths->size(); ++i) {
            const json& p = (*paths)[i];
            const std::string w = "paths[" + std::to_string(i) + "]";
            LayoutPath lp;
            lp.name = "Path" + std::to_string(i);
            if (!p.is_object()) {
                c.Error(w, "expected an object");
                pathLengths.push_back(0);
                continue;
            }
            c.RejectUnknown(p, w, {"name", "points", "closed", "mode"});
            if (c.Field(p, w, "name", FieldType::String, false)) lp.name = p["name"].get<std::string>();
            if (c.Field(p, w, "closed", FieldType::Bool, false)) lp.closed = p["closed"].get<bool>();
            if (c.Field(p, w, "mode", FieldType::String, false)) {
                lp.mode = p["mode"].get<std::string>();
                if (lp.mode != "smooth" && lp.mode != "polyline" && lp.mode != "bezier")
                    c.Error(w + ".mode", "expected \"smooth\", \"polyline\" or \"bezier\"");
            }
            bool pointsOk = false;
            auto pts = p.find("points");
            if (pts == p.end() || !pts->is_array()) {
                c.Error(w + ".points", "expected an array of [x, y, z] points");
            } else {
                pointsOk = true;
                for (size_t k = 0; k < pts->size(); ++k) {
                    if (!JsonMatches((*pts)[k], FieldType::Vec3)) {
                        c.Error(w + ".points[" + std::to_string(k) + "]", "expected an array of 3 numbers");
                        pointsOk = false;
                    } else {
                        lp.points.push_back(Vec3((*pts)[k]));
                    }
                }
                size_t minimum = lp.mode == "bezier" ? 4 : 2;
                if (pointsOk && lp.points.size() < minimum) {
                    c.Error(w + ".points", "expected at least " + std::to_string(minimum) + " points");
                    pointsOk = false;
                }
                if (pointsOk && lp.mode == "bezier" && (lp.points.size() - 1) % 3 != 0) {
                    c.Error(w + ".points", "expected 1 + 3n points for bezier segments");
                    pointsOk = false;
                }
            }
            float length = 0;
            if (pointsOk) length = MakePath(lp).length();
            if (pointsOk && !(length > 0)) c.Error(w + ".points", "the path has no length");
            pathLengths.push_back(length);
            out.paths.push_back(std::move(lp));
        }
    }

    auto elements = doc.find("elements");
    if (elements == doc.end()) return;
    if (!elements->is_array()) {
        c.Error("elements", "expected an array");
        return;
    }
    for (size_t i = 0; i < elements->size(); ++i) {
        const json& e = (*elements)[i];
        std::string w = "elements[" + std::to_string(i) + "]";
        if (!e.is_object()) {
            c.Error(w, "expected an object");
            continue;
        }
        LayoutElement le;
        const ElementSpec* element = nullptr;
        if (c.Field(e, w, "template", FieldType::String, true)) {
            le.templateName = e["template"].get<std::string>();
            element = ElementRegistry::Find(le.templateName);
            if (!element || element->kind != ElementKind::Placed) {
                c.Error(w + ".template", "unknown template \"" + le.templateName + "\"");
                element = nullptr;
            }
        }
        if (element) w += " (" + le.templateName + ")";
        c.RejectUnknown(e, w, {"template", "path", "distance", "offset", "role", "fields"});
        if (c.Field(e, w, "path", FieldType::Int, false)) {
            le.path = e["path"].get<int>();
            if (le.path < 0 || size_t(le.path) >= pathLengths.size())
                c.Error(w + ".path", "no path " + std::to_string(le.path) + " in this layout");
        }
        if (c.Field(e, w, "distance", FieldType::Float, true)) {
            le.distance = e["distance"].get<float>();
            if (le.distance < 0) c.Error(w + ".distance", "expected a distance of 0 or more");
            else if (le.path >= 0 && size_t(le.path) < pathLengths.size() && pathLengths[size_t(le.path)] > 0 &&
                     le.distance > pathLengths[size_t(le.path)] + 1e-3f)
                c.Error(w + ".distance", "beyond the end of path " + std::to_string(le.path));
        }
        if (c.Field(e, w, "offset", FieldType::Float, false)) le.offset = e["offset"].get<float>();
        if (c.Field(e, w, "role", FieldType::String, false)) {
            le.role = e["role"].get<std::string>();
            if (le.role != "sideTrackFS") c.Error(w + ".role", "expected \"sideTrackFS\"");
        }
        if (c.Object(e, w, "fields", false) && element) {
            const json& f = e["fields"];
            for (auto it = f.begin(); it != f.end(); ++it) {
                const ElementField* field = nullptr;
                for (const ElementField& ef : element->fields)
                    if (ef.name == it.key()) field = &ef;
                if (!field) c.Error(w + ".fields." + it.key(), "unknown field");
                else if (!JsonMatches(*it, field->type))
                    c.Error(w + ".fields." + it.key(), std::string("expected ") + FieldTypeDescription(field->type));
                else if (field->check)
                    if (std::string problem = field->check(*it, LayoutFacts{pathLengths.size()}); !problem.empty())
                        c.Error(w + ".fields." + it.key(), problem);
            }
            le.fields = f;
        }
        out.elements.push_back(std::move(le));
    }
}

std::map<std::string, engine::Ref<engine::GameObject>>& Cache() {
    static std::map<std::string, engine::Ref<engine::GameObject>> cache;
    return cache;
}

engine::MaterialPtr TrackMaterial(const std::string& name, glm::vec4 color) {
    auto m = engine::Material::Create(name, color, engine::ShaderKind::Lit);
    return m;
}

}  // namespace

std::vector<std::string> LevelFormat::Check(const json& doc, const std::string& file) {
    Checker c(file);
    Layout layout;
    CheckLayout(c, doc, layout);
    return c.Take();
}

Layout LevelFormat::Parse(const json& doc, const std::string& file) {
    Checker c(file);
    Layout layout;
    layout.file = file;
    CheckLayout(c, doc, layout);
    if (!c.Ok()) throw LayoutError(c.Take().front());
    return layout;
}

engine::GameObject* LevelFormat::BuildTemplate(const Layout& layout, const std::string& name) {
    engine::Scene& ts = engine::Scene::TemplateScene();
    engine::GameObject* root = ts.CreateObject(name);
    auto* def = root->AddComponent<LevelDefiner>();
    def->startAge = layout.startAge;
    def->constantAgeing = layout.constantAgeing;
    def->colorScheme = layout.colorScheme;
    def->colorSchemeAlt = layout.colorSchemeAlt;
    def->moveSpeed = layout.moveSpeed;
    def->moveSpeedEnd = layout.moveSpeedEnd;
    def->totalDistance = layout.totalDistance;
    def->environmentTemplate = layout.environmentTemplate;
    def->useBuilding = layout.useBuilding;
    def->endPlatformTemplate = layout.endPlatformTemplate;
    def->endPlatformAltTemplate = layout.endPlatformAltTemplate;

    engine::GameObject* pathsGroup = ts.CreateObject("Paths", root->transform());
    for (const LayoutPath& p : layout.paths) {
        engine::GameObject* g = ts.CreateObject(p.name, pathsGroup->transform());
        auto* lp = g->AddComponent<LevelPath>();
        lp->path = MakePath(p);
        def->path.push_back(lp);
    }

    // The road's four shared materials; every track piece of this level draws with them, so the
    // colour scheme reaches the whole road at once.
    engine::GameObject* track = ts.CreateObject("Track", root->transform());
    auto* trackRenderer = track->AddComponent<engine::MeshRenderer>();
    trackRenderer->materials = {TrackMaterial("TrackWalls", glm::vec4(0.5f, 0.5f, 0.55f, 1.f)),
                                TrackMaterial("TrackKerbs", glm::vec4(0.35f, 0.35f, 0.4f, 1.f)),
                                TrackMaterial("TrackSurface", glm::vec4(0.6f, 0.6f, 0.65f, 1.f)),
                                TrackMaterial("TrackLines", glm::vec4(0.4f, 0.4f, 0.45f, 1.f))};
    def->track = track;

    const LevelPath* main = def->path.empty() ? nullptr : def->path.front();
    if (layout.endPlaformPos) {
        def->endPlaformPos = *layout.endPlaformPos;
    } else if (main) {
        def->endPlaformPos = main->PointAtDistance(main->length());
    }
    if (layout.endPlaformRot) {
        def->endPlaformRot = *layout.endPlaformRot;
    } else if (main) {
        glm::vec3 dir = main->DirectionAtDistance(main->length());
        def->endPlaformRot = {0.f, glm::degrees(engine::maths::Atan2(dir.x, dir.z)), 0.f};
    }

    engine::GameObject* elementsGroup = ts.CreateObject("Elements", root->transform());
    for (const LayoutElement& e : layout.elements) {
        const ElementSpec* element = ElementRegistry::Find(e.templateName);
        engine::GameObject* proto = ElementRegistry::Template(e.templateName);
        if (!element || !proto) continue;
        const LevelPath* path = def->path[size_t(e.path)];
        glm::quat rot = path->RotationAtDistance(e.distance);
        glm::vec3 pos = path->PointAtDistance(e.distance) + rot * glm::vec3(e.offset, 0.f, 0.f);
        engine::GameObject* placed = ts.Instantiate(proto, pos, rot, elementsGroup->transform());
        for (auto it = e.fields.begin(); it != e.fields.end(); ++it)
            for (const ElementField& f : element->fields)
                if (f.name == it.key() && f.apply) f.apply(*placed, *it);
        if (element->place) element->place(*placed, {path, e.path, e.distance, e.offset, def});
        if (e.role == "sideTrackFS") def->sideTrackFs = placed;
        if (element->readToChoose) def->path[size_t(e.path)]->choiceDistances.push_back(e.distance);
    }
    for (LevelPath* p : def->path) std::sort(p->choiceDistances.begin(), p->choiceDistances.end());
    return root;
}

namespace {
constexpr const char* kEmptyTrackKey = "\x01EmptyTrack";

// Only the level being built is kept: a session that plays through every level would otherwise
// hold every layout's objects and meshes it ever built.
void ForgetLayoutsOtherThan(const std::string& name) {
    auto& cache = Cache();
    for (auto it = cache.begin(); it != cache.end();) {
        if (it->first == name || it->first == kEmptyTrackKey) {
            ++it;
            continue;
        }
        if (engine::GameObject* g = it->second.Get()) engine::Scene::TemplateScene().DestroyImmediate(g);
        it = cache.erase(it);
    }
}
}  // namespace

engine::GameObject* LevelFormat::LoadLayout(const std::string& name, std::string* error) {
    auto& cache = Cache();
    if (auto it = cache.find(name); it != cache.end() && it->second) return it->second.Get();
    ForgetLayoutsOtherThan(name);
    const std::string resource = "levels/" + ResourceName(name);
    const std::string file = resource + ".json";
    try {
        json doc = engine::Resources::LoadJson(resource);
        Layout layout = Parse(doc, file);
        engine::GameObject* root = BuildTemplate(layout, name);
        cache[name] = engine::Ref<engine::GameObject>(root);
        return root;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return nullptr;
    }
}

engine::GameObject* LevelFormat::EmptyTrack() {
    auto& cache = Cache();
    const std::string key = kEmptyTrackKey;
    if (auto it = cache.find(key); it != cache.end() && it->second) return it->second.Get();
    Layout layout;
    layout.file = "(empty track)";
    layout.colorScheme = {"Empty", {142, 214, 255, 255}, {110, 116, 130, 255}, {47, 143, 216, 255}, true};
    layout.endPlatformTemplate = "EndPlatform";
    layout.endPlatformAltTemplate = "EndPlatformAlt";
    layout.environmentTemplate = "CityEnvironment";
    layout.paths.push_back({"Main", {{0, 0, 0}, {0, 0, 60}}, false, "polyline"});
    layout.elements.push_back({"TrackPiece", 0, 0.f, 0.f, "", json{{"length", 70.0}}});
    engine::GameObject* root = BuildTemplate(layout, "EmptyTrack");
    cache[key] = engine::Ref<engine::GameObject>(root);
    return root;
}

void LevelFormat::ClearCache() {
    for (auto& [name, ref] : Cache())
        if (engine::GameObject* g = ref.Get()) engine::Scene::TemplateScene().DestroyImmediate(g);
    Cache().clear();
}

}  // namespace game
