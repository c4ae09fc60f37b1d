#pragma once
// Lists of one kind of component that the renderer (or the UI) reads every frame, kept by the
// components' own construction and destruction: a process-wide one, and one per scene, so a pass
// walks only the scene it draws and never the template scene's copies. A component joins its
// scene's list the first time that list is asked for after it was put on an object.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/object.h"

namespace engine {

template <class T>
class DrawList {
public:
    // Every scene's, in the order they were made, except that a destroyed one's place goes to the
    // last one. The renderer draws ties in this order, so it keeps to it (through AllIndex).
    static std::vector<T*> All() {
        std::vector<T*> out;
        for (DrawList* d : S().all) out.push_back(static_cast<T*>(d));
        return out;
    }
    size_t AllIndex() const { return m_all; }  // this one's place in All()

    // The components on one scene's objects, in creation order (object, then component). A
    // destroyed component leaves a null hole, so everyone keeps its position from frame to frame;
    // holes are squeezed out once they are many, and every move of positions bumps `layout`.
    struct SceneList {
        std::vector<T*> items;
        uint64_t layout = 1;
        size_t holes = 0;
        bool unsorted = false;
    };
    static const SceneList& In(const Scene& scene) {
        Store& s = S();
        Drain(s);
        SceneList& l = s.scenes[&scene];
        if (l.unsorted || (l.holes > 64 && l.holes * 2 > l.items.size())) Tidy(l);
        return l;
    }

protected:
    DrawList() { Enlist(); }
    DrawList(const DrawList&) { Enlist(); }
    DrawList& operator=(const DrawList&) { return *this; }
    ~DrawList() { Delist(); }

private:
    // Kept as the base until asked for: while the base is being built the component is not yet a T.
    struct Store {
        std::vector<DrawList*> all;
        std::vector<DrawList*> inbox;  // made, and not yet found in a scene's list
        std::unordered_map<const Scene*, SceneList> scenes;
    };
    // Never freed: the template scene, a static too, still destroys its components at exit.
    static Store& S() {
        static auto* s = new Store;
        return *s;
    }
    static DrawList& Base(T* t) { return *t; }
    static DrawList& Base(DrawList* d) { return *d; }
    static bool CreatedBefore(const T* a, const T* b) {
        uint64_t ga = a->gameObject()->InstanceId(), gb = b->gameObject()->InstanceId();
        return ga != gb ? ga < gb : a->InstanceId() < b->InstanceId();
    }
    static void Drain(Store& s) {
        size_t keep = 0;
        for (DrawList* d : s.inbox) {
            T* t = static_cast<T*>(d);
            GameObject* g = t->gameObject();
            if (!g || !g->scene()) {
                d->m_slot = keep;
                s.inbox[keep++] = d;
                continue;
            }
            SceneList& l = s.scenes[g->scene()];
            for (auto it = l.items.rbegin(); it != l.items.rend(); ++it)
                if (*it) {
                    if (CreatedBefore(t, *it)) l.unsorted = true;
                    break;
                }
            Base(t).m_list = &l;
            Base(t).m_slot = l.items.size();
            l.items.push_back(t);
        }
        s.inbox.resize(keep);
    }
    static void Tidy(SceneList& l) {
        std::erase(l.items, nullptr);
        if (l.unsorted) std::sort(l.items.begin(), l.items.end(), CreatedBefore);
        for (size_t i = 0; i < l.items.size(); ++i) Base(l.items[i]).m_slot = i;
        l.holes = 0;
        l.unsorted = false;
        ++l.layout;
    }
    void Enlist() {
        Store& s = S();
        m_all = s.all.size();
        s.all.push_back(this);
        m_slot = s.inbox.size();
        s.inbox.push_back(this);
    }
    void Delist() {
        Store& s = S();
        if (m_all < s.all.size()) {
            s.all[m_all] = s.all.back();
            Base(s.all[m_all]).m_all = m_all;
            s.all.pop_back();
        }
        if (m_list) {
            m_list->items[m_slot] = nullptr;
            ++m_list->holes;
        } else if (m_slot < s.inbox.size()) {
            s.inbox[m_slot] = s.inbox.back();
            Base(s.inbox[m_slot]).m_slot = m_slot;
            s.inbox.pop_back();
        }
    }

    size_t m_all = SIZE_MAX;       // in All()
    SceneList* m_list = nullptr;   // its scene's list; null while in the inbox
    size_t m_slot = SIZE_MAX;      // in that list, or in the inbox
};

}  // namespace engine
