/*
 * Recognises a body in a rest pose by the shape of its joint tree, then pairs two such bodies
 * joint by joint. Subtree sizes and mean heights are measured first; the hips, legs, spine, arms
 * and neck are then found in that order, each step starting from joints settled earlier. Matching
 * runs this on both rigs, maps hips and spines directly, and pairs the remaining chains by
 * position or, where lengths differ, by overlap of their spans in body heights. A rig that fails a
 * step yields an empty body, and the map stays at -1.
 */
#include "engine/model/humanoid.h"

#include <algorithm>
#include <cmath>

namespace zorl {

namespace {

using chain = std::vector<std::int32_t>;

// Subtree measures over the reduced tree, worked out once per recognition and bottom-up
// without recursion, so a deep rig cannot exhaust the stack.
struct subtree_measures {
    // Leaves out the joint itself, whereas mean_height counts it.
    std::vector<int> descendants;
    std::vector<float> mean_height;
};

subtree_measures measure_subtrees(const bind_pose& pose)
{
    const std::size_t n = pose.children.size();
    subtree_measures m;
    m.descendants.assign(n, 0);
    std::vector<float> height_sum(n, 0.0f);
    std::vector<int> members(n, 1);
    for (std::size_t j = 0; j < n; ++j) {
        // Column 3 of a bind matrix is the joint's position, so this is its height y.
        height_sum[j] = pose.bind[j][3][1];
    }
    // Pre-order from the reduced roots; walking it backwards visits children before parents.
    // Only joints reached from a root are measured, which leaves out any loop in the data.
    std::vector<std::int32_t> order;
    std::vector<std::uint8_t> seen(n, 0);
    std::vector<std::int32_t> stack;
    for (std::size_t r = 0; r < n; ++r) {
        if (!pose.in_skin[r] || pose.parent[r] != -1) {
            continue;
        }
        stack.push_back(static_cast<std::int32_t>(r));
        while (!stack.empty()) {
            const std::int32_t j = stack.back();
            stack.pop_back();
            // A joint can be pushed more than once if the data loops or shares children; the first
            // visit counts.
            if (seen[j]) {
                continue;
            }
            seen[j] = 1;
            order.push_back(j);
            for (const std::int32_t c : pose.children[j]) {
                stack.push_back(c);
            }
        }
    }
    // A child's totals must be final before its parent adds them. Hips with two leaf children end
    // with 2 descendants and 3 members.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const std::int32_t j = *it;
        for (const std::int32_t c : pose.children[j]) {
            m.descendants[j] += 1 + m.descendants[c];
            height_sum[j] += height_sum[c];
            members[j] += members[c];
        }
    }
    m.mean_height.resize(n);
    // A joint not reached from a root still has one member, so its mean is its own height and the
    // division is never by zero.
    for (std::size_t j = 0; j < n; ++j) {
        m.mean_height[j] = height_sum[j] / static_cast<float>(members[j]);
    }
    return m;
}

float side_of(const bind_pose& pose, std::int32_t j) { return pose.bind[j][3][0]; }

// The child with the most descendants; the first in children order wins ties.
std::int32_t heaviest_child(const std::vector<std::int32_t>& children, const subtree_measures& m)
{
    // The list must not be empty; both callers test for that first.
    std::int32_t pick = children.front();
    for (const std::int32_t c : children) {
        if (m.descendants[c] > m.descendants[pick]) {
            pick = c;
        }
    }
    return pick;
}

// The limit counts the start joint, so a limit of 4 on a six-joint leg keeps its first four. It
// also ends the walk if the data loops.
chain follow_chain(const bind_pose& pose, const subtree_measures& m, std::int32_t start, std::size_t limit)
{
    chain out{start};
    for (;;) {
        const auto& children = pose.children[out.back()];
        if (children.empty() || out.size() >= limit) {
            return out;
        }
        out.push_back(heaviest_child(children, m));
    }
}

} // namespace

humanoid find_humanoid(const bind_pose& pose)
{
    const std::size_t n = pose.children.size();
    if (pose.bind.size() != n || pose.in_skin.size() != n || pose.parent.size() != n) {
        return {};
    }
    const subtree_measures m = measure_subtrees(pose);

    humanoid body;
    std::int32_t hips = -1;
    for (std::size_t j = 0; j < n; ++j) {
        // Among several roots the one with the largest subtree becomes the hips, so a small stray
        // root loses. On a tie the lower index stays.
        if (pose.in_skin[j] && pose.parent[j] == -1 && (hips < 0 || m.descendants[j] > m.descendants[hips])) {
            hips = static_cast<std::int32_t>(j);
        }
    }
    if (hips < 0) {
        return {};
    }

    chain below_hips = pose.children[hips];
    // Two legs and a spine are the least a body needs below its hips.
    if (below_hips.size() < 3) {
        return {};
    }
    // Subtree means separate legs from spine even where the joints next to the hips lie at nearly
    // one height. Means of 1.4, 0.9, 0.5 and 0.4 make the first the spine and the last two the
    // legs; the 0.9 branch is ignored.
    std::stable_sort(below_hips.begin(), below_hips.end(),
                     [&](std::int32_t a, std::int32_t b) { return m.mean_height[a] > m.mean_height[b]; });
    const std::int32_t leg_a = below_hips[below_hips.size() - 2];
    const std::int32_t leg_b = below_hips.back();
    const bool a_is_high = side_of(pose, leg_a) > side_of(pose, leg_b);
    body.high_x_leg = follow_chain(pose, m, a_is_high ? leg_a : leg_b, 4);
    body.low_x_leg = follow_chain(pose, m, a_is_high ? leg_b : leg_a, 4);

    std::int32_t c = below_hips.front();
    for (;;) {
        body.spine.push_back(c);
        const auto& kids = pose.children[c];
        const float x = side_of(pose, c);
        // Two children mark the chest when they lie on opposite sides of it: offsets of 0.2 and
        // -0.2 multiply to -0.04. If both are on one side, the walk goes on through the heavier.
        if (kids.size() > 2 ||
            (kids.size() == 2 && (side_of(pose, kids[0]) - x) * (side_of(pose, kids[1]) - x) < 0.0f)) {
            break; // c is the chest
        }
        // A spine that ends without branching, or whose ninth joint is still not a chest, is no
        // humanoid. The cap also stops a looping chain.
        if (kids.empty() || body.spine.size() > 8) {
            return {};
        }
        c = heaviest_child(kids, m);
    }
    const std::int32_t chest = body.spine.back();

    chain below_chest = pose.children[chest];
    std::stable_sort(below_chest.begin(), below_chest.end(),
                     [&](std::int32_t a, std::int32_t b) { return side_of(pose, a) > side_of(pose, b); });
    // The chest has at least two children here, so the outermost ones in x are two different
    // joints.
    body.high_x_arm = follow_chain(pose, m, below_chest.front(), 4);
    body.low_x_arm = follow_chain(pose, m, below_chest.back(), 4);

    if (below_chest.size() >= 3) {
        const float chest_x = side_of(pose, chest);
        float closest = 1e30f;
        std::int32_t neck = -1;
        // The outermost children are taken as arms, so just those between them can be the neck.
        // With two children the neck stays empty.
        for (std::size_t i = 1; i + 1 < below_chest.size(); ++i) {
            const float d = std::fabs(side_of(pose, below_chest[i]) - chest_x);
            if (d < closest) {
                closest = d;
                neck = below_chest[i];
            }
        }
        if (neck >= 0) {
            body.neck = follow_chain(pose, m, neck, 2);
        }
    }
    body.hips = hips;
    return body;
}

float body_height(const bind_pose& pose, const humanoid& body)
{
    std::int32_t top = -1;
    if (!body.neck.empty()) {
        top = body.neck.back();
    } else if (!body.spine.empty()) {
        top = body.spine.back();
    } else {
        return 1.0f;
    }
    const auto n = static_cast<std::int32_t>(pose.bind.size());
    if (body.hips < 0 || top < 0 || body.hips >= n || top >= n) {
        return 1.0f;
    }
    const float d = glm::length(matrix_position(pose.bind[top]) - matrix_position(pose.bind[body.hips]));
    // chain_spans divides by this height, so a near-zero distance falls back to 1.
    return d > 1e-4f ? d : 1.0f;
}

std::vector<std::pair<float, float>> chain_spans(const bind_pose& pose, const std::vector<std::int32_t>& chain,
                                                 float height)
{
    std::vector<std::pair<float, float>> spans;
    const std::size_t m = chain.size();
    if (m == 0) {
        return spans;
    }
    if (m == 1) {
        spans.emplace_back(0.0f, 0.1f);
        return spans;
    }
    std::vector<float> s(m, 0.0f);
    for (std::size_t i = 1; i < m; ++i) {
        const float step = glm::length(matrix_position(pose.bind[chain[i]]) - matrix_position(pose.bind[chain[i - 1]]));
        // Lengths add up along the chain. Steps of 0.6 and 0.4 at height 2 give starts 0, 0.3 and
        // 0.5, and the spans (0, 0.3), (0.3, 0.5) and (0.5, 0.6).
        s[i] = s[i - 1] + step / height;
    }
    for (std::size_t i = 0; i + 1 < m; ++i) {
        spans.emplace_back(s[i], s[i + 1]);
    }
    // The last joint has no successor, so it gets half the step before it, but at least 0.02 to
    // keep its span from being empty.
    spans.emplace_back(s[m - 1], s[m - 1] + std::max(0.5f * (s[m - 1] - s[m - 2]), 0.02f));
    return spans;
}

namespace {

// Pairs two chains of different lengths by overlap along the chain, keeping their order and
// using each source joint at most once.
void pair_by_span(joint_map& map, const bind_pose& from_pose, const chain& f, float hf, const bind_pose& to_pose,
                  const chain& t, float ht)
{
    const auto sf = chain_spans(from_pose, f, hf);
    const auto st = chain_spans(to_pose, t, ht);
    const int nf = static_cast<int>(f.size());
    const int nt = static_cast<int>(t.size());
    int j = 0;
    for (int n = 0; n < nt && j < nf; ++n) {
        const int left = nt - 1 - n; // target joints after this one
        // Holds back one source joint for each later target while sources are in surplus. With 4
        // sources and 2 targets, the first target may take up to index 2, leaving index 3 for the
        // second.
        const int hi = left >= nf ? nf - 1 : std::max(j, n + nf - nt);
        int best = j;
        float best_overlap = 0.0f;
        float best_distance = 1e30f;
        for (int k = j; k <= hi; ++k) {
            const float overlap = std::min(sf[k].second, st[n].second) - std::max(sf[k].first, st[n].first);
            const float distance = std::fabs(st[n].first - sf[k].first);
            // The larger overlap wins. While nothing overlaps, the nearest start decides, so a
            // target still gets a partner.
            if (overlap > best_overlap || (best_overlap <= 0.0f && overlap <= 0.0f && distance < best_distance)) {
                best = k;
                best_overlap = overlap;
                best_distance = distance;
            }
        }
        map[t[n]] = f[best];
        // Moving past the chosen joint keeps the order and prevents reuse. Targets left when the
        // sources run out stay at -1.
        j = best + 1;
    }
}

} // namespace

joint_map match_humanoid_joints(const skeleton& from, const skeleton& to)
{
    joint_map map(to.joints.size(), -1);
    const bind_pose from_pose = make_bind_pose(from);
    const bind_pose to_pose = make_bind_pose(to);
    const humanoid fh = find_humanoid(from_pose);
    const humanoid th = find_humanoid(to_pose);
    if (fh.hips < 0 || th.hips < 0 || fh.spine.empty() || th.spine.empty()) {
        return map;
    }
    map[th.hips] = fh.hips;

    // Chest always maps to chest; surplus joints just below the chest of the longer spine drop out.
    const std::size_t d = std::min(fh.spine.size(), th.spine.size());
    // With 3 source and 4 target spine joints, targets 0 and 1 pair by index, target 2 stays at -1
    // and the chest, target 3, takes source 2.
    for (std::size_t i = 0; i + 1 < d; ++i) {
        map[th.spine[i]] = fh.spine[i];
    }
    map[th.spine.back()] = fh.spine.back();

    const float hf = body_height(from_pose, fh);
    const float ht = body_height(to_pose, th);
    const std::pair<const chain*, const chain*> pairs[] = {
        {&fh.neck, &th.neck},           {&fh.high_x_leg, &th.high_x_leg},
        {&fh.low_x_leg, &th.low_x_leg}, {&fh.high_x_arm, &th.high_x_arm},
        {&fh.low_x_arm, &th.low_x_arm},
    };
    for (const auto& [f, t] : pairs) {
        // Equal lengths pair by position, whatever the proportions. If one chain is empty, the
        // target's joints stay at -1.
        if (f->size() == t->size()) {
            for (std::size_t i = 0; i < t->size(); ++i) {
                map[(*t)[i]] = (*f)[i];
            }
        } else if (!f->empty() && !t->empty()) {
            pair_by_span(map, from_pose, *f, hf, to_pose, *t, ht);
        }
    }
    return map;
}

} // namespace zorl
