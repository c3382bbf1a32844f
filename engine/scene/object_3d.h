// The root of the scene graph: zorl::object_3d, the base of everything placed in
// a 3D scene (cameras, lights and, through render_object_3d, everything drawn).
//
// The graph does not compose transforms. Each transform setter stores its value and
// calls the same setter with the same value on every child, so a subtree stands
// where its root stands; each object builds its own model matrix from its own
// values. Children are kept in ownership order (std::owner_less), which is not the
// order they were added in; every walk over the children follows that order.
//
// Objects are made with std::make_shared and used on the main thread only.
#pragma once

#include "engine/scene/kept_nodes.h"

#include <glm/glm.hpp>
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zorl {

class object_3d;
using object_set = std::set<std::shared_ptr<object_3d>, std::owner_less<std::shared_ptr<object_3d>>>;

// Degrees to radians and back, at the single precision the whole scene graph uses.
inline constexpr float radians_per_degree = 0.017453292f;
inline constexpr float degrees_per_radian = 57.29578f;

class object_3d {
public:
    // An empty name gives a random 16-character id, drawn when it is first read.
    explicit object_3d(const std::string& name);
    object_3d(const object_3d&) = delete;
    object_3d& operator=(const object_3d&) = delete;

    virtual ~object_3d();

    virtual void set_position(glm::vec3 position);
    virtual glm::vec3 position();
    // Degrees: x pitch, y yaw, z roll.
    virtual void set_rotation(glm::vec3 rotation);
    virtual glm::vec3 rotation();
    virtual void set_scale(glm::vec3 scale);
    virtual glm::vec3 scale();
    // Stored and passed on; nothing of this class reads it.
    virtual void set_extra_vector(glm::vec3 value);
    virtual glm::vec3 extra_vector();

    // A snapshot; changing it does not change the object.
    virtual object_set children();
    // A child already present is refused with a console notice; an empty pointer is
    // ignored. Does not set the child's parent link.
    virtual void add_child(std::shared_ptr<object_3d> child);
    // An absent child is ignored. The removed subtree's parent and owner links that
    // point at this object or into the subtree itself are cleared, so that the
    // strong links cannot keep a dropped subtree alive in a cycle.
    virtual void remove_child(std::shared_ptr<object_3d> child);

    virtual void set_id(const std::string& id);
    virtual const std::string& id();
    // The step length of the move operations; not passed on.
    virtual void set_speed(float speed);
    virtual float speed();

    // Stores the link, then takes the new parent's owner through set_owner.
    virtual void set_parent(std::shared_ptr<object_3d> parent);
    virtual std::shared_ptr<object_3d> parent();
    // Stores the link and passes it on to every child.
    virtual void set_owner(std::shared_ptr<object_3d> owner);
    virtual std::shared_ptr<object_3d> owner();

    // {"type", "id", "position", "rotation", "scale"} and, with children, "children".
    virtual nlohmann::json to_json();
    // Reads type, id, position, rotation and scale (children are not read). A value
    // of the wrong type or a missing key throws nlohmann::json::exception; what was
    // read before it stays applied.
    virtual void from_json(const nlohmann::json& document);

    // The explicit matrix when one is set, else T * Rx * Ry * Rz * S (composed again
    // only after the position, rotation or scale has been set).
    virtual glm::mat4 model_matrix();
    // Replaces the composed matrix for this object and every descendant; position,
    // rotation and scale keep their values.
    virtual void set_model_matrix(const glm::mat4& matrix);
    virtual void clear_model_matrix();
    virtual bool has_model_matrix();

    virtual glm::vec3 front();
    virtual glm::vec3 right();
    virtual glm::vec3 up();

    virtual void move_forward();
    virtual void move_backward();
    virtual void move_right();
    virtual void move_left();
    virtual void move_up();
    virtual void move_down();

    // Front, right and up from pitch and yaw (roll is not used). Yaw is applied
    // outside pitch here, unlike the model matrix, so for an object both pitched
    // and yawed front is not the matrix's -z axis.
    virtual void update_directions();

protected:
    // Adds this object and every one below it to out.
    void gather_subtree(std::vector<const object_3d*>& out) const;
    // Clears, here and below, the parent and owner links that name one of objects
    // (sorted).
    void drop_links_into(const std::vector<const object_3d*>& objects);

    // Empty until id() draws it while id_drawn_ is false (most effects never read
    // theirs, and a 16-character string is one allocation each).
    std::string id_;
    bool id_drawn_ = true;
    // Written only by from_json; nothing in the engine reads it.
    std::int32_t type_ = 0;
    bool has_model_matrix_ = false;
    glm::mat4 explicit_matrix_{1.0f};
    glm::vec3 position_{0.0f};
    glm::vec3 rotation_{0.0f};
    glm::vec3 scale_{1.0f};
    glm::vec3 extra_vector_{0.0f};
    // T * Rx * Ry * Rz * S of the values above, valid while composed_current_: the
    // transform setters clear it, so every change of the three goes through them.
    glm::mat4 composed_matrix_{1.0f};
    bool composed_current_ = false;
    glm::vec3 front_{0.0f, 0.0f, -1.0f};
    glm::vec3 up_{0.0f, 1.0f, 0.0f};
    glm::vec3 right_{1.0f, 0.0f, 0.0f};
    float speed_ = 1.0f;
    std::shared_ptr<object_3d> parent_;
    std::shared_ptr<object_3d> owner_;
    // Nodes of children removed, reused by the next children added.
    kept_nodes<object_set> spare_children_;
    object_set children_;
};

} // namespace zorl
