// The broad phase: a dynamic AABB tree. Insertion picks the sibling that grows the total surface
// area least and rebalances with AVL-style rotations on the way up; bulk loads use a binned
// surface-area top-down build, which gives tighter trees than one-by-one insertion.
#include <algorithm>
#include <array>

#include "engine/collision.h"

namespace engine {

namespace {
// Below this many pending leaves (or a quarter of the tree) single insertions are cheaper than a
// rebuild.
constexpr size_t kRebuildMinPending = 64;
constexpr int kBins = 16;
// Past this depth the build falls back to median splits, which keeps the depth logarithmic for
// clustered layouts where surface-area splits peel off a few leaves at a time.
constexpr int kMaxSahDepth = 48;
}  // namespace

int32_t AabbTree::AllocateNode() {
    if (m_freeList == kNull) {
        m_nodes.emplace_back();
        m_links.emplace_back();
        return static_cast<int32_t>(m_nodes.size() - 1);
    }
    int32_t n = m_freeList;
    m_freeList = m_links[n].parent;
    m_nodes[n] = Node{};
    m_links[n] = Link{};
    return n;
}

void AabbTree::FreeNode(int32_t n) {
    m_nodes[n] = Node{};
    m_links[n].parent = m_freeList;
    m_links[n].height = -1;
    m_links[n].pendingSlot = -1;
    m_freeList = n;
}

int32_t AabbTree::CreateLeaf(const Aabb& box, int32_t payload) {
    int32_t n = AllocateNode();
    m_nodes[n].box = box;
    m_nodes[n].child2 = payload;
    m_links[n].pendingSlot = static_cast<int32_t>(m_pending.size());
    m_pending.push_back(n);
    ++m_leafCount;
    return n;
}

void AabbTree::DestroyLeaf(int32_t leaf) {
    int32_t slot = m_links[leaf].pendingSlot;
    if (slot >= 0) {
        int32_t last = m_pending.back();
        m_pending[slot] = last;
        m_links[last].pendingSlot = slot;
        m_pending.pop_back();
    } else {
        RemoveLeaf(leaf);
    }
    FreeNode(leaf);
    --m_leafCount;
}

void AabbTree::MoveLeaf(int32_t leaf, const Aabb& box) {
    if (m_links[leaf].pendingSlot >= 0) {
        m_nodes[leaf].box = box;
        return;
    }
    RemoveLeaf(leaf);
    m_nodes[leaf].box = box;
    InsertLeaf(leaf);
}

void AabbTree::Flush() {
    if (m_pending.empty()) return;
    const size_t linked = m_leafCount - m_pending.size();
    if (m_pending.size() >= kRebuildMinPending && m_pending.size() * 4 >= linked) {
        Rebuild();
        return;
    }
    for (int32_t n : m_pending) {
        m_links[n].pendingSlot = -1;
        InsertLeaf(n);
    }
    m_pending.clear();
}

void AabbTree::InsertLeaf(int32_t leaf) {
    if (m_root == kNull) {
        m_root = leaf;
        m_links[leaf].parent = kNull;
        return;
    }
    const Aabb leafBox = m_nodes[leaf].box;
    int32_t index = m_root;
    while (!m_nodes[index].IsLeaf()) {
        const Node& n = m_nodes[index];
        float area = n.box.SurfaceArea();
        float combined = Aabb::Union(n.box, leafBox).SurfaceArea();
        // Pairing with this node makes a new parent of the combined area; descending further
        // still enlarges this node, which every deeper choice inherits.
        float cost = 2.f * combined;
        float inherited = 2.f * (combined - area);
        auto descendCost = [&](int32_t c) {
            const Node& child = m_nodes[c];
            float grown = Aabb::Union(child.box, leafBox).SurfaceArea();
            return (child.IsLeaf() ? grown : grown - child.box.SurfaceArea()) + inherited;
        };
        float cost1 = descendCost(n.child1), cost2 = descendCost(n.child2);
        if (cost < cost1 && cost < cost2) break;
        index = cost1 < cost2 ? n.child1 : n.child2;
    }
    const int32_t sibling = index;
    const int32_t oldParent = m_links[sibling].parent;
    const int32_t newParent = AllocateNode();
    m_nodes[newParent].box = Aabb::Union(leafBox, m_nodes[sibling].box);
    m_nodes[newParent].child1 = sibling;
    m_nodes[newParent].child2 = leaf;
    m_links[newParent].parent = oldParent;
    m_links[newParent].height = m_links[sibling].height + 1;
    if (oldParent != kNull) {
        if (m_nodes[oldParent].child1 == sibling) m_nodes[oldParent].child1 = newParent;
        else m_nodes[oldParent].child2 = newParent;
    } else {
        m_root = newParent;
    }
    m_links[sibling].parent = newParent;
    m_links[leaf].parent = newParent;
    Refit(oldParent);
}

void AabbTree::RemoveLeaf(int32_t leaf) {
    if (leaf == m_root) {
        m_root = kNull;
        return;
    }
    const int32_t parent = m_links[leaf].parent;
    const int32_t grand = m_links[parent].parent;
    const int32_t sibling = m_nodes[parent].child1 == leaf ? m_nodes[parent].child2 : m_nodes[parent].child1;
    if (grand != kNull) {
        if (m_nodes[grand].child1 == parent) m_nodes[grand].child1 = sibling;
        else m_nodes[grand].child2 = sibling;
        m_links[sibling].parent = grand;
        FreeNode(parent);
        Refit(grand);
    } else {
        m_root = sibling;
        m_links[sibling].parent = kNull;
        FreeNode(parent);
    }
    m_links[leaf].parent = kNull;
}

void AabbTree::Refit(int32_t index) {
    while (index != kNull) {
        index = Balance(index);
        Node& n = m_nodes[index];
        m_links[index].height = 1 + std::max(m_links[n.child1].height, m_links[n.child2].height);
        n.box = Aabb::Union(m_nodes[n.child1].box, m_nodes[n.child2].box);
        index = m_links[index].parent;
    }
}

// Rotates the taller grandchild up when a's subtrees differ in height by more than one.
// Returns the node now at a's place.
int32_t AabbTree::Balance(int32_t ia) {
    Node& a = m_nodes[ia];
    if (a.IsLeaf() || m_links[ia].height < 2) return ia;
    const int32_t ib = a.child1, ic = a.child2;
    const int32_t balance = m_links[ic].height - m_links[ib].height;
    if (balance >= -1 && balance <= 1) return ia;

    // The taller child (up) takes a's place; a keeps the shorter child and one of up's children.
    const bool rightTall = balance > 1;
    const int32_t iu = rightTall ? ic : ib;
    const int32_t istay = rightTall ? ib : ic;
    Node& u = m_nodes[iu];
    const int32_t if_ = u.child1, ig = u.child2;

    const int32_t up = m_links[ia].parent;
    u.child1 = ia;
    m_links[iu].parent = up;
    m_links[ia].parent = iu;
    if (up != kNull) {
        if (m_nodes[up].child1 == ia) m_nodes[up].child1 = iu;
        else m_nodes[up].child2 = iu;
    } else {
        m_root = iu;
    }
    // u keeps its taller child; the shorter one moves under a in place of u.
    const bool fTaller = m_links[if_].height > m_links[ig].height;
    const int32_t keep = fTaller ? if_ : ig;
    const int32_t move = fTaller ? ig : if_;
    u.child2 = keep;
    if (rightTall) a.child2 = move;
    else a.child1 = move;
    m_links[move].parent = ia;
    a.box = Aabb::Union(m_nodes[istay].box, m_nodes[move].box);
    m_links[ia].height = 1 + std::max(m_links[istay].height, m_links[move].height);
    u.box = Aabb::Union(a.box, m_nodes[keep].box);
    m_links[iu].height = 1 + std::max(m_links[ia].height, m_links[keep].height);
    return iu;
}

// Leaves copied out with their centres so the build sorts a compact array, not the node pool.
struct AabbTree::BuildItem {
    Aabb box;
    glm::vec3 center;
    int32_t leaf;
};

void AabbTree::Rebuild() {
    std::vector<BuildItem> items;
    items.reserve(m_leafCount);
    for (int32_t i = 0; i < static_cast<int32_t>(m_nodes.size()); ++i) {
        if (m_links[i].height < 0) continue;
        const Node& n = m_nodes[i];
        if (n.IsLeaf()) {
            m_links[i].pendingSlot = -1;
            items.push_back({n.box, n.box.Center(), i});
        } else {
            FreeNode(i);
        }
    }
    m_pending.clear();
    m_root = kNull;
    if (items.empty()) return;
    m_root = BuildRange(items.data(), static_cast<int32_t>(items.size()), 0);
    m_links[m_root].parent = kNull;
}

int32_t AabbTree::BuildRange(BuildItem* items, int32_t count, int depth) {
    if (count == 1) return items[0].leaf;
    Aabb centers, box;
    for (int32_t i = 0; i < count; ++i) {
        centers.Grow(items[i].center);
        box.Grow(items[i].box);
    }
    const glm::vec3 ext = centers.Size();
    const int axis = ext.x >= ext.y && ext.x >= ext.z ? 0 : (ext.y >= ext.z ? 1 : 2);
    const float lo = centers.min[axis], span = ext[axis];
    int32_t mid = count / 2;
    bool split = false;
    if (span > 0.f && depth < kMaxSahDepth && count > 4) {
        const float scale = kBins / span;
        auto binOf = [&](const BuildItem& it) { return std::clamp(static_cast<int>((it.center[axis] - lo) * scale), 0, kBins - 1); };
        std::array<Aabb, kBins> boxes{};
        std::array<int32_t, kBins> counts{};
        for (int32_t i = 0; i < count; ++i) {
            int b = binOf(items[i]);
            boxes[b].Grow(items[i].box);
            ++counts[b];
        }
        // Cost of each split plane from a left sweep and a right sweep.
        std::array<float, kBins> leftCost{};
        Aabb acc;
        int32_t n = 0;
        for (int b = 0; b < kBins - 1; ++b) {
            acc.Grow(boxes[b]);
            n += counts[b];
            leftCost[b] = n ? n * acc.SurfaceArea() : 0.f;
        }
        acc = Aabb{};
        n = 0;
        float bestCost = std::numeric_limits<float>::infinity();
        int bestBin = -1;
        for (int b = kBins - 1; b > 0; --b) {
            acc.Grow(boxes[b]);
            n += counts[b];
            float c = leftCost[b - 1] + (n ? n * acc.SurfaceArea() : 0.f);
            if (n < count && n > 0 && c < bestCost) bestCost = c, bestBin = b;
        }
        if (bestBin > 0) {
            BuildItem* part = std::stable_partition(items, items + count, [&](const BuildItem& it) { return binOf(it) < bestBin; });
            mid = static_cast<int32_t>(part - items);
            split = mid > 0 && mid < count;
        }
    }
    if (!split) {
        mid = count / 2;
        // Equal centres go by leaf, so the tree comes out the same with every standard library.
        std::nth_element(items, items + mid, items + count, [axis](const BuildItem& a, const BuildItem& b) {
            return a.center[axis] < b.center[axis] || (a.center[axis] == b.center[axis] && a.leaf < b.leaf);
        });
    }
    const int32_t left = BuildRange(items, mid, depth + 1);
    const int32_t right = BuildRange(items + mid, count - mid, depth + 1);
    const int32_t node = AllocateNode();
    m_nodes[node] = Node{box, left, right};
    m_links[node].height = 1 + std::max(m_links[left].height, m_links[right].height);
    m_links[left].parent = node;
    m_links[right].parent = node;
    return node;
}

}  // namespace engine
