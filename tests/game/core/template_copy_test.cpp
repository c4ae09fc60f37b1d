// Every template the game registers, copied into a live scene, keeps no reference into the
// template it was copied from: a forgotten field would make the copy steer, show or hide the
// template instead of itself.
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/tween.h"
#include "game/assembly/game_elements.h"
#include "game/core/element_registry.h"
#include "game/core/level_format.h"
#include "tests/support/test_world.h"

// Fresh memory starts zeroed in this program, so padding and the unused bytes of short strings
// never hold stale values that look like references.
void* operator new(size_t size) {
    if (void* p = std::calloc(1, size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
// The nothrow forms too (the standard library's temporary buffers use them), so every allocation
// and release of this program goes through the same pair.
void* operator new(size_t size, const std::nothrow_t&) noexcept { return std::calloc(1, size ? size : 1); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return std::calloc(1, size ? size : 1); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

struct Range {
    uintptr_t begin, end;
};

// The bytes of every object, transform and component of a hierarchy.
void CollectRanges(const engine::GameObject* g, std::vector<Range>& out) {
    const auto at = reinterpret_cast<uintptr_t>(g);
    out.push_back({at, at + sizeof(engine::GameObject)});  // holds its Transform
    for (const auto& c : g->components()) {
        const auto* most = dynamic_cast<const void*>(c.get());
        const auto base = reinterpret_cast<uintptr_t>(most);
        out.push_back({base, base + c->ObjectSize()});
    }
    for (const engine::Transform* child : g->transform()->children()) CollectRanges(child->gameObject(), out);
}

void CollectComponents(const engine::GameObject* g, std::vector<const engine::Component*>& out) {
    for (const auto& c : g->components()) out.push_back(c.get());
    for (const engine::Transform* child : g->transform()->children()) CollectComponents(child->gameObject(), out);
}

std::string TypeName(const engine::Component& c) {
    const char* raw = typeid(c).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(raw, nullptr, nullptr, &status), std::free);
    return status == 0 && name ? name.get() : raw;
}

// "Template/Component type +offset" for every word of a copied component that points into the
// original hierarchy.
std::vector<std::string> StrayReferences(const std::string& templateName, const engine::GameObject* original,
                                         const engine::GameObject* copy) {
    std::vector<Range> ranges;
    CollectRanges(original, ranges);
    std::vector<const engine::Component*> components;
    CollectComponents(copy, components);
    std::vector<std::string> found;
    for (const engine::Component* c : components) {
        const auto* bytes = static_cast<const unsigned char*>(dynamic_cast<const void*>(c));
        for (size_t offset = 0; offset + sizeof(uintptr_t) <= c->ObjectSize(); offset += sizeof(uintptr_t)) {
            uintptr_t word;
            std::memcpy(&word, bytes + offset, sizeof word);
            for (const Range& r : ranges)
                if (word >= r.begin && word < r.end) {
                    found.push_back(templateName + ": " + TypeName(*c) + " +" + std::to_string(offset));
                    break;
                }
        }
    }
    return found;
}

TEST(TemplateCopies, PointOnlyIntoTheirOwnHierarchy) {
    testing_world::TestWorld world;
    engine::Resources::SetDataDir(AGESPRINT_DATA_DIR);
    engine::TweenManager::Get().KillAll(false);
    game::LevelFormat::ClearCache();
    engine::Templates::ClearBuilt();
    game::RegisterGameElements();

    const std::vector<std::string> names = engine::Templates::Names();
    ASSERT_GE(names.size(), 20u);  // the starter, track, runner and level-end elements
    size_t scanned = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const engine::GameObject* original = engine::Templates::Get(name);
        ASSERT_TRUE(original);
        engine::GameObject* copy = world.scene().Instantiate(original);
        ASSERT_TRUE(copy);
        for (const std::string& stray : StrayReferences(name, original, copy)) ADD_FAILURE() << stray;
        scanned += copy->GetComponentsInChildren<engine::Component>(true).size();
    }
    EXPECT_GT(scanned, names.size());
    world.Frame();
}

}  // namespace
