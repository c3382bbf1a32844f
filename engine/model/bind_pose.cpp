/*
 * Composes joint local matrices down the tree into model space, lets the skins' inverse bind
 * matrices override the result, then links skinned joints to their nearest skinned ancestor. The
 * passes depend on this order: rest must be copied before the override, and the links need in_skin
 * complete.
 */
#include "engine/model/bind_pose.h"

namespace zorl {

bind_pose make_bind_pose(const skeleton& s)
{
    const std::size_t n = s.joints.size();
    bind_pose pose;
    pose.bind.assign(n, glm::mat4(1.0f));
    pose.in_skin.assign(n, false);
    pose.parent.assign(n, -1);
    pose.children.assign(n, {});

    // bind[p] is read here, so parents must come before their children in this walk.
    for (const std::int32_t j : joint_walk_order(s)) {
        const std::int32_t p = s.joints[j].parent;
        const glm::mat4 local = joint_local_matrix(s.joints[j]);
        pose.bind[j] = p >= 0 && static_cast<std::size_t>(p) < n ? pose.bind[p] * local : local;
    }
    pose.rest = pose.bind;

    for (const auto& skin : s.skins) {
        for (std::size_t i = 0; i < skin.joints.size(); ++i) {
            const std::int32_t j = skin.joints[i];
            if (j < 0 || static_cast<std::size_t>(j) >= n) {
                continue;
            }
            pose.in_skin[j] = true;
            // Where several skins give a matrix for the same joint, the last one wins; without
            // one, bind keeps rest.
            if (i < skin.inverse_bind_matrices.size()) {
                pose.bind[j] = glm::inverse(skin.inverse_bind_matrices[i]);
            }
        }
    }

    for (std::size_t j = 0; j < n; ++j) {
        if (!pose.in_skin[j]) {
            continue;
        }
        // At most n steps up: parent links that loop cannot hold the climb.
        std::int32_t a = s.joints[j].parent;
        for (std::size_t steps = 0; a >= 0 && static_cast<std::size_t>(a) < n && steps < n; ++steps) {
            // Without this stop, looping parent links could make j its own reduced parent.
            if (static_cast<std::size_t>(a) == j) {
                break;
            }
            if (pose.in_skin[a]) {
                pose.parent[j] = a;
                pose.children[a].push_back(static_cast<std::int32_t>(j));
                break;
            }
            a = s.joints[a].parent;
        }
    }
    return pose;
}

} // namespace zorl
