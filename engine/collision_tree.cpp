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
        return static_cast<int32_t>(m_nodes.size() - 1);
    }
    int32_t n = m_freeList;
    m_freeList = m_nodes[n].parent;
    m_nodes[n] = Node{};
    return n;
}

void AabbTree::FreeNode(int32_t n) {
    m_nodes[n].parent = m_freeList;
    m_nodes[n].height = -1;
    m_nodes[n].child1 = m_nodes[n].child2 = kNull;
    m_nodes[n].pendingSlot = -1;
    m_freeList = n;
}

int32_t AabbTree::CreateLeaf(const Aabb& box, int32_t payload) {
    int32_t n = AllocateNode();
    Node& node = m_nodes[n];
    node.box = box;
    node.payload = payload;
    node.height = 0;
    node.pendingSlot = static_cast<int32_t>(m_pending.size());
    m_pending.push_back(n);
    ++m_leafCount;
    return n;
}

void AabbTree::DestroyLeaf(int32_t leaf) {
    int32_t slot = m_nodes[leaf].pendingSlot;
    if (slot >= 0) {
        int32_t last = m_pending.back();
        m_pending[slot] = last;
        m_nodes[last].pendingSlot = slot;
        m_pending.pop_back();
    } else {
        RemoveLeaf(leaf);
    }
    FreeNode(leaf);
    --m_leafCount;
}

void AabbTree::MoveLeaf(int32_t leaf, const Aabb& box) {
    if (m_nodes[leaf].pendingSlot >= 0) {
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
        m_nodes[n].pendingSlot = -1;
        InsertLeaf(n);
    }
    m_pending.clear();
}

void AabbTree::InsertLeaf(int32_t leaf) {
    if (m_root == kNull) {
        m_root = leaf;
        m_nodes[leaf].parent = kNull;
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
    const int32_t oldParent = m_nodes[sibling].parent;
    const int32_t newParent = AllocateNode();
    Node& p = m_nodes[newParent];
    p.parent = oldParent;
    p.box = Aabb::Union(leafBox, m_nodes[sibling].box);
    p.height = m_nodes[sibling].height + 1;
    p.child1 = sibling;
    p.child2 = leaf;
    if (oldParent != kNull) {
        if (m_nodes[oldParent].child1 == sibling) m_nodes[oldParent].child1 = newParent;
        else m_nodes[oldParent].child2 = newParent;
    } else {
        m_root = newParent;
    }
    m_nodes[sibling].parent = newParent;
    m_nodes[leaf].parent = newParent;
    Refit(oldParent);
}

void AabbTree::RemoveLeaf(int32_t leaf) {
    if (leaf == m_root) {
        m_root = kNull;
        return;
    }
    const int32_t parent = m_nodes[leaf].parent;
    const int32_t grand = m_nodes[parent].parent;
    const int32_t sibling = m_nodes[parent].child1 == leaf ? m_nodes[parent].child2 : m_nodes[parent].child1;
    if (grand != kNull) {
        if (m_nodes[grand].child1 == parent) m_nodes[grand].child1 = sibling;
        else m_nodes[grand].child2 = sibling;
        m_nodes[sibling].parent = grand;
        FreeNode(parent);
        Refit(grand);
    } else {
        m_root = sibling;
        m_nodes[sibling].parent = kNull;
        FreeNode(parent);
    }
    m_nodes[leaf].parent = kNull;
}

void AabbTree::Refit(int32_t index) {
    while (index != kNull) {
        index = Balance(index);
        Node& n = m_nodes[index];
        n.height = 1 + std::max(m_nodes[n.child1].height, m_nodes[n.child2].height);
        n.box = Aabb::Union(m_nodes[n.child1].box, m_nodes[n.child2].box);
        index = n.parent;
    }
}

// Rotates the taller grandchild up when a's subtrees differ in height by more than one.
// Returns the node now at a's place.
int32_t AabbTree::Balance(int32_t ia) {
    Node& a = m_nodes[ia];
    if (a.IsLeaf() || a.height < 2) return ia;
    const int32_t ib = a.child1, ic = a.child2;
    const int32_t balance = m_nodes[ic].height - m_nodes[ib].height;
    if (balance >= -1 && balance <= 1) return ia;

    // The taller child (up) takes a's place; a keeps the shorter child and one of up's children.
    const bool rightTall = balance > 1;
    const int32_t iu = rightTall ? ic : ib;
    const int32_t istay = rightTall ? ib : ic;
    Node& u = m_nodes[iu];
    const int32_t if_ = u.child1, ig = u.child2;

    u.child1 = ia;
    u.parent = a.parent;
    a.parent = iu;
    if (u.parent != kNull) {
        if (m_nodes[u.parent].child1 == ia) m_nodes[u.parent].child1 = iu;
        else m_nodes[u.parent].child2 = iu;
    } else {
        m_root = iu;
    }
    // u keeps its taller child; the shorter one moves under a in place of u.
    const bool fTaller = m_nodes[if_].height > m_nodes[ig].height;
    const int32_t keep = fTaller ? if_ : ig;
    const int32_t move = fTaller ? ig : if_;
    u.child2 = keep;
    if (rightTall) a.child2 = move;
    else a.child1 = move;
    m_nodes[move].parent = ia;
    a.box = Aabb::Union(m_nodes[istay].box, m_nodes[move].box);
    a.height = 1 + std::max(m_nodes[istay].height, m_nodes[move].height);
    u.box = Aabb::Union(a.box, m_nodes[keep].box);
    u.height = 1 + std::max(a.height, m_nodes[keep].height);
    return iu;
}

void AabbTree::Rebuild() {
    std::vector<int32_t> leaves;
    leaves.reserve(m_leafCount);
    for (int32_t i = 0; i < static_cast<int32_t>(m_nodes.size()); ++i) {
        Node& n = m_nodes[i];
        if (n.height < 0) continue;
        if (n.IsLeaf()) {
            n.pendingSlot = -1;
            leaves.push_back(i);
        } else {
            FreeNode(i);
        }
    }
    m_pending.clear();
    m_root = kNull;
    if (leaves.empty()) return;
    m_root = BuildRange(leaves.data(), static_cast<int32_t>(leaves.size()), 0);
    m_nodes[m_root].parent = kNull;
}

int32_t AabbTree::BuildRange(int32_t* leaves, int32_t count, int depth) {
    if (count == 1) return leaves[0];
    Aabb centroids;
    for (int32_t i = 0; i < count; ++i) centroids.Grow(m_nodes[leaves[i]].box.Center());
    const glm::vec3 ext = centroids.Size();
    const int axis = ext.x >= ext.y && ext.x >= ext.z ? 0 : (ext.y >= ext.z ? 1 : 2);
    const float lo = centroids.min[axis], span = ext[axis];
    int32_t mid = count / 2;
    auto byCentroid = [&](int32_t a, int32_t b) {
        return m_nodes[a].box.Center()[axis] < m_nodes[b].box.Center()[axis];
    };
    bool split = false;
    if (span > 0.f && depth < kMaxSahDepth && count > 4) {
        auto binOf = [&](int32_t leaf) {
            int b = static_cast<int>((m_nodes[leaf].box.Center()[axis] - lo) / span * kBins);
            return std::clamp(b, 0, kBins - 1);
        };
        std::array<Aabb, kBins> boxes{};
        std::array<int32_t, kBins> counts{};
        for (int32_t i = 0; i < count; ++i) {
            int b = binOf(leaves[i]);
            boxes[b].Grow(m_nodes[leaves[i]].box);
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
            int32_t* part = std::partition(leaves, leaves + count, [&](int32_t l) { return binOf(l) < bestBin; });
            mid = static_cast<int32_t>(part - leaves);
            split = mid > 0 && mid < count;
        }
    }
    if (!split) {
        mid = count / 2;
        std::nth_element(leaves, leaves + mid, leaves + count, byCentroid);
    }
    const int32_t left = BuildRange(leaves, mid, depth + 1);
    const int32_t right = BuildRange(leaves + mid, count - mid, depth + 1);
    const int32_t node = AllocateNode();
    Node& n = m_nodes[node];
    n.child1 = left;
    n.child2 = right;
    n.box = Aabb::Union(m_nodes[left].box, m_nodes[right].box);
    n.height = 1 + std::max(m_nodes[left].height, m_nodes[right].height);
    m_nodes[left].parent = node;
    m_nodes[right].parent = node;
    return node;
}

}  // namespace engine
