/*
 * Reads JSON level layouts into a Layout and builds each as a template hierarchy in the engine's
 * template scene. Field tables do the reading, with whole-table checks for rules that span several
 * fields. Read gathers problems instead of stopping at the first; Check returns them, Parse throws
 * the first, and LoadLayout joins them into one error text. BuildTemplate trusts its input, so a
 * Layout must come from a Read that found nothing, or be written in code to the same rules, as
 * EmptyTrack does. Built roots sit in one shared cache, which LoadLayout prunes before it reads
 * another level.
 */
#include "game/core/level_format.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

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

// Built on the first call and kept until exit, so DefinitionFields can nest the same table under
// both of its scheme rows.
const FieldTable<ColorScheme>& ColorSchemeFields() {
    static const FieldTable<ColorScheme> fields{
        {"name", &ColorScheme::name},
        {"skyColor", &ColorScheme::skyColor, kRequired},
        {"groundColor", &ColorScheme::groundColor, kRequired},
        {"waterColor", &ColorScheme::waterColor, kRequired},
        {"colorWater", &ColorScheme::colorWater},
    };
    return fields;
}

namespace {

// Any mode but "polyline" and "bezier" falls through to the smooth curve; refusing unknown modes
// is left to PathFields. PathProblem, CheckAgainstPaths and BuildTemplate all come here, so the
// length that is checked belongs to the same curve that is built.
engine::Path MakePath(const LayoutPath& p) {
    if (p.mode == "polyline") return engine::Path::FromPolyline(p.points, p.closed);
    if (p.mode == "bezier") return engine::Path::FromBezierPoints(p.points, p.closed);
    return engine::Path::FromPoints(p.points, p.closed);
}

// What is wrong with a path's points for its mode, or nothing.
std::string PathProblem(const LayoutPath& p) {
    const size_t minimum = p.mode == "bezier" ? 4 : 2;
    if (p.points.size() < minimum) return "expected at least " + std::to_string(minimum) + " points";
    // Segments share their end points, so each one after the first adds three: 4, 7 and 10 points
    // pass, while 5 leaves (5 - 1) % 3 = 1 and is refused. The minimum is tested first, so size()
    // - 1 cannot wrap round on an empty list.
    if (p.mode == "bezier" && (p.points.size() - 1) % 3 != 0) return "expected 1 + 3n points for bezier segments";
    // Catches points that all coincide. Written as "not greater than 0" so that a NaN length is
    // refused too, which "<= 0" would let through.
    if (!(MakePath(p).length() > 0)) return "the path has no length";
    return "";
}

// A registered template of `kind`; any other name is refused by name.
auto KnownTemplate(ElementKind kind) {
    // The check answers with an empty string for a good name and the problem text otherwise. A
    // template registered under another kind gets the same message as an unregistered one. The
    // last lambda lists the allowed names in the schema.
    return Rule{[kind](const std::string& name) -> std::string {
                    const ElementSpec* element = ElementRegistry::Find(name);
                    return element && element->kind == kind ? "" : "unknown template \"" + name + "\"";
                },
                "", [kind](json& s) { s["enum"] = ElementRegistry::Names(kind); }};
}

// Null both for an unregistered name and for a template of another kind, so an end platform named
// in the element list counts as no element at all.
const ElementSpec* PlacedElement(const std::string& name) {
    const ElementSpec* element = ElementRegistry::Find(name);
    return element && element->kind == ElementKind::Placed ? element : nullptr;
}

// Entry `index` of a layout's element list, named as problems name it: "elements[3]", and
// "elements[3] (GateRow)" once its template is known (or, for `anyName`, given).
engine::JsonReader ElementAt(const engine::JsonReader& elements, size_t index, bool anyName = false) {
    const engine::JsonReader item = elements.Index(index);
    std::string label = "elements[" + std::to_string(index) + "]";
    // The type is tested before the name is taken, because get<std::string>() throws on any other
    // JSON type and a label must be possible even for a malformed entry.
    if (item.IsObject() && item.Value().contains("template") && item.Value()["template"].is_string()) {
        const std::string name = item.Value()["template"].get<std::string>();
        // An unknown name stays out of the label; KnownTemplate's message already quotes it.
        if (anyName || PlacedElement(name)) label += " (" + name + ")";
    }
    return item.AsElement(std::move(label));
}

const FieldTable<Layout>& DefinitionFields() {
    // The end platform's position and rotation are optional members, so BuildTemplate can tell
    // "not given" from a given zero and work out a default only in the first case.
    static const FieldTable<Layout> fields{
        {"startAge", &Layout::startAge},
        {"constantAgeing", &Layout::constantAgeing},
        {"colorScheme", &Layout::colorScheme, ColorSchemeFields(), kRequiredTyped},
        {"colorSchemeAlt", &Layout::colorSchemeAlt, ColorSchemeFields()},
        {"moveSpeed", &Layout::moveSpeed},
        {"moveSpeedEnd", &Layout::moveSpeedEnd},
        {"totalDistance", &Layout::totalDistance},
        {"endPlatformTemplate", &Layout::endPlatformTemplate, kRequiredTyped, KnownTemplate(ElementKind::EndPlatform)},
        {"endPlatformAltTemplate", &Layout::endPlatformAltTemplate, kRequiredTyped, KnownTemplate(ElementKind::EndPlatform)},
        {"endPlaformPos", &Layout::endPlaformPos},
        {"endPlaformRot", &Layout::endPlaformRot},
    };
    return fields;
}

const FieldTable<Layout>& EnvironmentFields() {
    static const FieldTable<Layout> fields{
        {"template", &Layout::environmentTemplate, kRequiredTyped, KnownTemplate(ElementKind::Environment)},
        {"useBuilding", &Layout::useBuilding},
    };
    return fields;
}

const FieldTable<LayoutPath>& PathFields() {
    static const FieldTable<LayoutPath> fields(
        {
            {"name", &LayoutPath::name},
            {"points", &LayoutPath::points, kRequiredTyped},
            {"closed", &LayoutPath::closed},
            {"mode", &LayoutPath::mode, OneOf({"smooth", "polyline", "bezier"}, "expected \"smooth\", \"polyline\" or \"bezier\"")},
        },
        [](const FieldReader& r, const LayoutPath& p) {
            // Judges the points only when both fields were read properly; otherwise a bad mode
            // would bring a second, misleading complaint about the points.
            if (!r.ReadOk("points") || !r.ReadOk("mode")) return;
            if (std::string problem = PathProblem(p); !problem.empty()) r.Fail("points", problem);
        });
    return fields;
}

// Hands the JSON on unchanged. The element's template decides what the fields mean, and
// BuildTemplate reads them into the placed object later.
json ObjectValue(const engine::JsonReader& r) {
    if (!r.IsObject()) r.Fail("expected an object, got " + r.Describe());
    return r.Value();
}

// Where an element stands and what it is; its own fields are checked by its template's table.
const FieldTable<LayoutElement>& PlacementFields() {
    // IndexInto only marks "path" as an index into the layout's paths. The range cannot be tested
    // from one element alone, so CheckPathIndices does that once all the paths are known.
    static const FieldTable<LayoutElement> fields(
        {
            {"template", &LayoutElement::templateName, kRequiredTyped, KnownTemplate(ElementKind::Placed)},
            {"path", &LayoutElement::path, IndexInto{"paths"}},
            {"distance", &LayoutElement::distance, kRequiredTyped, NotNegative("expected a distance of 0 or more")},
            {"offset", &LayoutElement::offset},
            {"role", &LayoutElement::role, OneOf({"sideTrackFS"}, "expected \"sideTrackFS\"")},
            {"fields", &LayoutElement::fields, ObjectValue, SchemaIs{[] { return json{{"type", "object"}}; }}},
        },
        [](const FieldReader& r, const LayoutElement& e) {
            const ElementSpec* element = PlacedElement(e.templateName);
            // A dry run: with a null target the template's table checks the fields without writing
            // them anywhere. BuildTemplate runs the same table again with the real object.
            if (element && r.Has("fields") && r.ReadOk("fields")) element->Fields().ReadInto(r.Reader().Child("fields"), nullptr);
        });
    return fields;
}

std::vector<LayoutElement> ReadElements(const engine::JsonReader& r) {
    if (!r.IsArray()) r.Fail("expected an array, got " + r.Describe());
    std::vector<LayoutElement> out;
    for (size_t i = 0; i < r.Size(); ++i) {
        const engine::JsonReader item = ElementAt(r, i);
        // Appended before it is read, so an element that is refused still takes its place and
        // out[i] stays entry i of the file. CheckAgainstPaths pairs the two by index.
        LayoutElement& e = out.emplace_back();
        // Each element is read in a Step of its own, so a refusal in one does not keep the later
        // ones from being checked.
        detail::Step(item, [&] { PlacementFields().ReadInto(item, e); });
    }
    return out;
}

// Each placed template's fields, as a schema that applies when "template" names it.
json ElementsSchema() {
    json item = PlacementFields().Schema();
    json cases = json::array();
    // The "if" part also requires "template": in JSON Schema a "properties" test passes when the
    // property is absent, so without it an element with no template would have to satisfy every
    // template's fields at once.
    for (const std::string& name : ElementRegistry::Names(ElementKind::Placed))
        cases.push_back({{"if", {{"properties", {{"template", {{"const", name}}}}}, {"required", {"template"}}}},
                         {"then", {{"properties", {{"fields", ElementRegistry::Find(name)->Fields().Schema()}}}}}});
    item["allOf"] = std::move(cases);
    return {{"type", "array"}, {"items", std::move(item)}};
}

// The rows of `rows` that index the layout's paths, present in `object`, must name one of its `count` paths.
void CheckPathIndices(const engine::JsonReader& object, const FieldList& rows, size_t count) {
    for (const FieldInfo& row : rows.Rows()) {
        // Which rows hold path indices is read from the table, so a template that marks a field
        // with IndexInto "paths" is covered here without further code.
        if (row.indexInto != "paths" || !object.Has(row.name)) continue;
        const engine::JsonReader value = object.Child(row.name);
        if (!value.Value().is_number_integer()) continue;  // already refused by its type
        const int64_t index = value.Value().get<int64_t>();
        // With 2 paths, 0 and 1 pass, while 2 and -1 are refused.
        if (index < 0 || uint64_t(index) >= count)
            detail::Step(value, [&] { value.Fail("no path " + std::to_string(index) + " in this layout"); });
    }
}

// What only the whole layout can tell: the paths an element and its fields name, and whether it
// stands within its path. Broken paths are reported by themselves, not again by every element.
void CheckAgainstPaths(const FieldReader& r, const Layout& layout) {
    // Without a usable list of paths, every index would look wrong, so the elements are not tested
    // against it.
    if (!r.ReadOk("paths")) return;
    std::vector<float> lengths;
    // A broken path keeps its slot with length 0. Later paths stay at their own index, and the
    // distance test below passes over the broken one.
    for (const LayoutPath& p : layout.paths) lengths.push_back(PathProblem(p).empty() ? MakePath(p).length() : 0.f);
    if (!r.Has("elements") || !r.Reader().Child("elements").IsArray()) return;
    const engine::JsonReader elements = r.Reader().Child("elements");
    // Walks the parsed elements and the document's entries side by side: the first give the
    // values, the second the place to report. Both bounds are needed, as the parsed list can be
    // shorter if its reading was refused.
    for (size_t i = 0; i < layout.elements.size() && i < elements.Size(); ++i) {
        const engine::JsonReader item = ElementAt(elements, i);
        if (!item.IsObject()) continue;
        const LayoutElement& e = layout.elements[i];
        CheckPathIndices(item, PlacementFields(), lengths.size());
        // A template's own fields may name paths too, so they go through the same index check as
        // the element's "path".
        if (const ElementSpec* element = PlacedElement(e.templateName); element && item.Has("fields") && item.Child("fields").IsObject())
            CheckPathIndices(item.Child("fields"), element->Fields(), lengths.size());
        // The sign is tested before the cast, since -1 as size_t would be a huge number. An index
        // out of range was reported just above and only skips the distance test here.
        const bool onPath = e.path >= 0 && size_t(e.path) < lengths.size();
        // The small allowance absorbs float rounding in the measured length: on a path of 60, a
        // distance of 60.0005 passes and 60.01 is refused. A missing "distance" has no value to
        // point at and is left to its required flag.
        if (onPath && lengths[size_t(e.path)] > 0 && e.distance > lengths[size_t(e.path)] + 1e-3f && item.Has("distance"))
            detail::Step(item, [&] { item.Child("distance").Fail("beyond the end of path " + std::to_string(e.path)); });
    }
}

const FieldTable<Layout>& LayoutFields() {
    // The file nests "definition" and "environment", but Layout is flat: those two rows name no
    // member, and their tables write straight into the same Layout.
    static const FieldTable<Layout> fields(
        {
            {"definition", DefinitionFields(), kRequiredTyped},
            {"environment", EnvironmentFields(), kRequiredTyped},
            {"paths", &Layout::paths, PathFields(), kRequiredTyped, NonEmpty("expected a non-empty array of paths")},
            {"elements", &Layout::elements, ReadElements, SchemaIs{ElementsSchema}},
        },
        CheckAgainstPaths);
    return fields;
}

// Holds Refs, not plain pointers, so a template destroyed elsewhere shows up as an empty entry and
// is built anew instead of being handed out.
std::map<std::string, engine::Ref<engine::GameObject>>& Cache() {
    static std::map<std::string, engine::Ref<engine::GameObject>> cache;
    return cache;
}

engine::MaterialPtr TrackMaterial(const std::string& name, glm::vec4 color) {
    auto m = engine::Material::Create(name, color, engine::ShaderKind::Lit);
    return m;
}

}  // namespace

std::vector<engine::DataProblem> LevelFormat::Check(const engine::JsonReader& doc) {
    std::vector<engine::DataProblem> problems;
    Read(doc, problems);
    return problems;
}

Layout LevelFormat::Read(const engine::JsonReader& doc, std::vector<engine::DataProblem>& problems) {
    Layout layout;
    layout.file = doc.File();
    // Problems met through this reader go into the caller's list and reading carries on. The
    // returned layout is therefore only complete when that list stays empty.
    const engine::JsonReader r = doc.CollectingInto(problems);
    detail::Step(r, [&] { LayoutFields().ReadInto(r, layout); });
    // Paths without a name of their own are named by their place.
    for (size_t i = 0; i < layout.paths.size(); ++i)
        if (layout.paths[i].name.empty()) layout.paths[i].name = "Path" + std::to_string(i);
    // In the order they stand in the file (a document without text keeps the order they were found).
    std::stable_sort(problems.begin(), problems.end(), [](const engine::DataProblem& a, const engine::DataProblem& b) {
        // Line first, then column: 12:40 comes before 41:5, and 41:5 before 41:52.
        return std::tie(a.line, a.column) < std::tie(b.line, b.column);
    });
    return layout;
}

Layout LevelFormat::Parse(const engine::JsonReader& doc) {
    std::vector<engine::DataProblem> problems;
    Layout layout = Read(doc, problems);
    // Read has sorted the problems, so the front one is the earliest in the file.
    if (!problems.empty()) throw LayoutError(problems.front());
    return layout;
}

engine::JsonReader LevelFormat::OpenFile(const std::filesystem::path& path, const std::string& shown) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A stream that failed to open has its fail bit set without end-of-file, and that is what ends
    // up here. An empty file does not; its text goes to the JSON parser like any other.
    if (!in && !in.eof()) {
        engine::DataProblem p;
        p.file = shown;
        p.message = "cannot be read";
        throw LayoutError(p);
    }
    return engine::JsonReader::FromText(text.str(), shown);
}

std::vector<engine::DataProblem> LevelFormat::CheckFile(const std::filesystem::path& path, const std::string& shown, const Rules& rules) {
    try {
        const engine::JsonReader doc = OpenFile(path, shown);
        std::vector<engine::DataProblem> problems = Check(doc);
        if (problems.empty() && rules) problems = rules(doc);
        return problems;
    } catch (const engine::DataError& e) {
        // OpenFile throws where Check collects, so its single problem is wrapped as a list of one.
        // LayoutError derives from DataError, so this handler takes both.
        return {e.problem()};
    }
}

engine::JsonReader LevelFormat::Element(const engine::JsonReader& doc, size_t index) {
    return ElementAt(doc.Child("elements"), index, true);
}

json LevelFormat::Schema() {
    json s = LayoutFields().Schema();
    // ElementsSchema relies on "if" and "then", which JSON Schema has had since draft-07, so an
    // earlier draft must not be named here.
    s["$schema"] = "http://json-schema.org/draft-07/schema#";
    s["title"] = "Age Sprint level layout";
    return s;
}

// Every element's path must be a valid index into layout.paths, as it is used below without a
// test. The order of the steps matters: the paths come first because the end platform's defaults
// and every element's position are measured along them.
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
        // Keeps the order of layout.paths, so def->path[i] is the path that elements call i.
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

    // The first path is the main one; the end platform's defaults are taken from its far end.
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
        // Turns the heading into a yaw in degrees: a path ending along +z gives 0, one ending
        // along +x gives 90. Pitch and roll stay 0, so the platform is level even where the path
        // climbs.
        def->endPlaformRot = {0.f, glm::degrees(engine::maths::Atan2(dir.x, dir.z)), 0.f};
    }

    engine::GameObject* elementsGroup = ts.CreateObject("Elements", root->transform());
    for (const LayoutElement& e : layout.elements) {
        const ElementSpec* element = ElementRegistry::Find(e.templateName);
        engine::GameObject* proto = ElementRegistry::Template(e.templateName);
        // Needs both the registry's description and an object to copy; an element lacking either
        // is left out and the rest of the level is still built.
        if (!element || !proto) continue;
        const LevelPath* path = def->path[size_t(e.path)];
        glm::quat rot = path->RotationAtDistance(e.distance);
        // The offset runs sideways along the path's own x axis, so it turns with the curve. Where
        // the path has no rotation, an offset of 2 simply adds 2 to x.
        glm::vec3 pos = path->PointAtDistance(e.distance) + rot * glm::vec3(e.offset, 0.f, 0.f);
        engine::GameObject* placed = ts.Instantiate(proto, pos, rot, elementsGroup->transform());
        // Written after instantiation, so the layout's values replace those copied from the
        // prototype. The file name goes along for any message.
        element->Fields().ReadInto(engine::JsonReader(e.fields, layout.file), *placed);
        // Runs after the fields are set, so the hook sees the element with its final values.
        if (element->place) element->place(*placed, {path, e.path, e.distance, e.offset, def});
        // If several elements carry this role, the last one in the file is kept.
        if (e.role == "sideTrackFS") def->sideTrackFs = placed;
        if (element->readToChoose) def->path[size_t(e.path)]->choiceDistances.push_back(e.distance);
    }
    // Elements may stand in the file in any order, while choiceDistances is kept ascending: rows
    // added at 80 and then 30 end as 30, 80.
    for (LevelPath* p : def->path) std::sort(p->choiceDistances.begin(), p->choiceDistances.end());
    return root;
}

namespace {
// Begins with a control character, which keeps it apart from a level that is itself called
// "EmptyTrack".
constexpr const char* kEmptyTrackKey = "\x01EmptyTrack";

// Only the level being built is kept: a session that plays through every level would otherwise
// hold every layout's objects and meshes it ever built.
void ForgetLayoutsOtherThan(const std::string& name) {
    auto& cache = Cache();
    for (auto it = cache.begin(); it != cache.end();) {
        // The empty track survives every level change, so a pointer from EmptyTrack() is not
        // invalidated by loading a level.
        if (it->first == name || it->first == kEmptyTrackKey) {
            ++it;
            continue;
        }
        if (engine::GameObject* g = it->second.Get()) engine::Scene::TemplateScene().DestroyImmediate(g);
        // erase returns the next entry, which is why the loop header does not advance the iterator
        // itself.
        it = cache.erase(it);
    }
}
}  // namespace

engine::GameObject* LevelFormat::LoadLayout(const std::string& name, std::string* error) {
    auto& cache = Cache();
    // An entry whose object has been destroyed counts as missing and falls through to a fresh
    // build.
    if (auto it = cache.find(name); it != cache.end() && it->second) return it->second.Get();
    // Happens before the new file is even opened, so templates of other levels are gone even when
    // this load then fails. Pointers to them must not be kept across this call.
    ForgetLayoutsOtherThan(name);
    const std::string resource = "levels/" + ResourceName(name);
    try {
        std::vector<engine::DataProblem> problems;
        Layout layout = Read(engine::Resources::Open(resource), problems);
        if (!problems.empty()) {
            // Every problem, one a line, as levelcheck lists them.
            std::string all;
            for (const engine::DataProblem& p : problems) {
                if (!all.empty()) all += '\n';
                all += p.Text();
            }
            // Caught by the handler below, which gives refused layouts and files that cannot be
            // opened the same way out.
            throw LayoutError(all);
        }
        engine::GameObject* root = BuildTemplate(layout, name);
        // Stored only after a complete build, so a level that failed is read again on the next
        // call, for instance after its file was corrected.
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
    // Made in code and handed straight to BuildTemplate without Read's checks, so names, path
    // index and distances have to be right as written.
    Layout layout;
    layout.file = "(empty track)";
    layout.colorScheme = {"Empty", {142, 214, 255, 255}, {110, 116, 130, 255}, {47, 143, 216, 255}, true};
    layout.endPlatformTemplate = "EndPlatform";
    layout.endPlatformAltTemplate = "EndPlatformAlt";
    layout.environmentTemplate = "CityEnvironment";
    // A straight path of length 60. As no end position or rotation is given, BuildTemplate puts
    // the end platform at (0, 0, 60) with yaw 0.
    layout.paths.push_back({"Main", {{0, 0, 0}, {0, 0, 60}}, false, "polyline"});
    layout.elements.push_back({"TrackPiece", 0, 0.f, 0.f, "", json{{"length", 70.0}}});
    engine::GameObject* root = BuildTemplate(layout, "EmptyTrack");
    cache[key] = engine::Ref<engine::GameObject>(root);
    return root;
}

void LevelFormat::ClearCache() {
    // Destroys the empty track as well, so every template pointer handed out earlier is invalid
    // afterwards.
    for (auto& [name, ref] : Cache())
        if (engine::GameObject* g = ref.Get()) engine::Scene::TemplateScene().DestroyImmediate(g);
    Cache().clear();
}

}  // namespace game
