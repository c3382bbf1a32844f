/*
 * Keeps a tree of objects whose transform setters copy the same value down to every child, so
 * children take on their parent's position, rotation and scale instead of being placed relative to
 * it. Those setters store the value, mark the cached matrix stale, pass the value on and then
 * refresh the direction vectors. A matrix set explicitly overrides the composed one until it is
 * cleared. The walks recurse without a visited list, so an object must never be among its own
 * descendants.
 */
#include "engine/scene/object_3d.h"

#include "engine/console.h"

#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <random>

namespace zorl {

namespace {

std::string random_id()
{
    static constexpr char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // Seeded on the thread's first id, with the generator's whole state from the device.
    thread_local std::mt19937 generator = [] {
        std::random_device device("default");
        std::array<std::uint32_t, 1248> words;
        for (auto& word : words)
            word = device();
        std::seed_seq seed(words.begin(), words.end());
        return std::mt19937(seed);
    }();
    // Both ends are included: 0 to 61 covers the 62 digits and letters and leaves out the string's
    // terminating zero at index 62.
    std::uniform_int_distribution<int> pick(0, 61);
    std::string id(16, '0');
    for (char& c : id)
        c = alphabet[pick(generator)];
    return id;
}

nlohmann::json vector_json(glm::vec3 v) { return {{"x", v.x}, {"y", v.y}, {"z", v.z}}; }

glm::vec3 vector_from(const nlohmann::json& v)
{
    return {v.at("x").get<float>(), v.at("y").get<float>(), v.at("z").get<float>()};
}

} // namespace

// An empty name leaves the id to be drawn at the first id() call. The directions are computed here
// so that they are valid before any setter runs.
object_3d::object_3d(const std::string& name) : id_(name), id_drawn_(!name.empty()) { object_3d::update_directions(); }

object_3d::~object_3d() = default;

void object_3d::set_position(glm::vec3 position)
{
    position_ = position;
    composed_current_ = false;
    for (std::shared_ptr<object_3d> child : children_)
        child->set_position(position_);
    update_directions();
}

glm::vec3 object_3d::position() { return position_; }

void object_3d::set_rotation(glm::vec3 rotation)
{
    rotation_ = rotation;
    composed_current_ = false;
    for (std::shared_ptr<object_3d> child : children_)
        child->set_rotation(rotation_);
    update_directions();
}

glm::vec3 object_3d::rotation() { return rotation_; }

void object_3d::set_scale(glm::vec3 scale)
{
    scale_ = scale;
    composed_current_ = false;
    for (std::shared_ptr<object_3d> child : children_)
        child->set_scale(scale_);
    update_directions();
}

glm::vec3 object_3d::scale() { return scale_; }

void object_3d::set_extra_vector(glm::vec3 value)
{
    extra_vector_ = value;
    for (std::shared_ptr<object_3d> child : children_)
        child->set_extra_vector(extra_vector_);
}

glm::vec3 object_3d::extra_vector() { return extra_vector_; }

object_set object_3d::children() { return children_; }

// The child keeps the transform, parent and owner it came with; only later setter calls pass
// values to it.
void object_3d::add_child(std::shared_ptr<object_3d> child)
{
    // An empty entry would be dereferenced by every later walk over the children.
    if (!child)
        return;
    if (!spare_children_.insert(children_, std::move(child)))
        console_yellow({"could not add child (already exists)"});
}

// An object reachable by two paths is listed twice, which the sorted lookup in drop_links_into
// tolerates.
void object_3d::gather_subtree(std::vector<const object_3d*>& out) const
{
    out.push_back(this);
    for (const std::shared_ptr<object_3d>& child : children_)
        child->gather_subtree(out);
}

void object_3d::remove_child(std::shared_ptr<object_3d> child)
{
    if (!child || !spare_children_.erase(children_, child))
        return;
    // Parent and owner links are strong, like the children: a link from the removed
    // subtree back into itself or up to this object closes a cycle that would keep
    // the whole subtree alive once its holders let go (a replaced level's props with
    // their flames, say). The subtree has left this object, so those links go; links
    // to objects elsewhere stay. The list's room is kept for the next removal (a
    // removal inside this one, should there be one, makes its own).
    static std::vector<const object_3d*> spare;
    std::vector<const object_3d*> left = std::move(spare);
    // The list came back from the last removal with its old pointers, which may no longer be
    // valid; clearing drops them and keeps the capacity.
    left.clear();
    left.push_back(this);
    child->gather_subtree(left);
    std::sort(left.begin(), left.end());
    child->drop_links_into(left);
    spare = std::move(left);
}

void object_3d::drop_links_into(const std::vector<const object_3d*>& objects)
{
    const auto named = [&objects](const std::shared_ptr<object_3d>& link) {
        return link && std::binary_search(objects.begin(), objects.end(), link.get());
    };
    if (named(parent_))
        parent_.reset();
    if (named(owner_))
        owner_.reset();
    for (const std::shared_ptr<object_3d>& child : children_)
        child->drop_links_into(objects);
}

void object_3d::set_id(const std::string& id)
{
    id_ = id;
    id_drawn_ = true;
}

const std::string& object_3d::id()
{
    if (!id_drawn_) {
        id_ = random_id();
        id_drawn_ = true;
    }
    return id_;
}

void object_3d::set_speed(float speed) { speed_ = speed; }

float object_3d::speed() { return speed_; }

// Sets only the upward link; adding this object to the parent's children takes a separate
// add_child call. The owner is replaced by the parent's, here and through the whole subtree.
void object_3d::set_parent(std::shared_ptr<object_3d> parent)
{
    parent_ = std::move(parent);
    // An empty parent has no owner to hand down; the link is simply cleared.
    set_owner(parent_ ? parent_->owner() : nullptr);
}

std::shared_ptr<object_3d> object_3d::parent() { return parent_; }

void object_3d::set_owner(std::shared_ptr<object_3d> owner)
{
    owner_ = std::move(owner);
    for (std::shared_ptr<object_3d> child : children_)
        child->set_owner(owner_);
}

std::shared_ptr<object_3d> object_3d::owner() { return owner_; }

nlohmann::json object_3d::to_json()
{
    // Calling id() draws an id if there is none yet, so the written id and the object's stay the
    // same.
    nlohmann::json out = {
        {"type", type_},
        {"id", id()},
        {"position", vector_json(position())},
        {"rotation", vector_json(rotation())},
        {"scale", vector_json(scale())},
    };
    if (!children_.empty()) {
        nlohmann::json list = nlohmann::json::array();
        for (std::shared_ptr<object_3d> child : children_)
            list.push_back(child->to_json());
        out["children"] = std::move(list);
    }
    return out;
}

// A missing key throws, and fields read before it keep their new values. The children array is not
// read; existing children receive the position, rotation and scale through the setters.
void object_3d::from_json(const nlohmann::json& document)
{
    // Read as the JSON library's own integer so that a boolean is refused; a
    // floating-point value is truncated.
    type_ = static_cast<std::int32_t>(document.at("type").get<std::int64_t>());
    set_id(document.at("id").get<std::string>());
    set_position(vector_from(document.at("position")));
    set_rotation(vector_from(document.at("rotation")));
    set_scale(vector_from(document.at("scale")));
}

// Composes again only after position, rotation or scale was set, so new code that writes those
// fields must clear composed_current_. A point is scaled first, then turned about z, y and x, and
// moved last: position (5, 0, 0) with scale 2 and no rotation takes (1, 0, 0) to (7, 0, 0).
glm::mat4 object_3d::model_matrix()
{
    if (has_model_matrix_)
        return explicit_matrix_;
    if (!composed_current_) {
        glm::mat4 m = glm::translate(glm::mat4(1.0f), position_);
        m = glm::rotate(m, rotation_.x * radians_per_degree, glm::vec3(1.0f, 0.0f, 0.0f));
        m = glm::rotate(m, rotation_.y * radians_per_degree, glm::vec3(0.0f, 1.0f, 0.0f));
        m = glm::rotate(m, rotation_.z * radians_per_degree, glm::vec3(0.0f, 0.0f, 1.0f));
        composed_matrix_ = glm::scale(m, scale_);
        composed_current_ = true;
    }
    return composed_matrix_;
}

void object_3d::set_model_matrix(const glm::mat4& matrix)
{
    explicit_matrix_ = matrix;
    has_model_matrix_ = true;
    for (std::shared_ptr<object_3d> child : children_)
        child->set_model_matrix(explicit_matrix_);
    update_directions();
}

void object_3d::clear_model_matrix()
{
    // The composed matrix needs no reset, because the setters kept marking it stale while the
    // explicit one was in use. Children lose their matrices too, even one set on a child alone.
    has_model_matrix_ = false;
    for (std::shared_ptr<object_3d> child : children_)
        child->clear_model_matrix();
    update_directions();
}

bool object_3d::has_model_matrix() { return has_model_matrix_; }

glm::vec3 object_3d::front() { return front_; }
glm::vec3 object_3d::right() { return right_; }
glm::vec3 object_3d::up() { return up_; }

// Speed is a distance per call: with rotation 0 and speed 0.5, forward lowers z by 0.5. Going
// through set_position brings the children to the same place.
void object_3d::move_forward() { set_position(position() + front_ * speed_); }
void object_3d::move_backward() { set_position(position() - front_ * speed_); }
void object_3d::move_right() { set_position(position() + right_ * speed_); }
void object_3d::move_left() { set_position(position() - right_ * speed_); }
void object_3d::move_up() { set_position(position() + up_ * speed_); }
void object_3d::move_down() { set_position(position() - up_ * speed_); }

// Roll and an explicit matrix have no effect here. Rotation 0 gives front (0, 0, -1), right (1, 0,
// 0) and up (0, 1, 0); a yaw of 90 turns front to (-1, 0, 0). The order matters, as right_ is
// built from front_ and up_ from both.
void object_3d::update_directions()
{
    const float pitch = rotation_.x * radians_per_degree;
    const float yaw = rotation_.y * radians_per_degree;
    front_ =
        glm::normalize(glm::vec3(-std::sin(yaw) * std::cos(pitch), std::sin(pitch), -std::cos(yaw) * std::cos(pitch)));
    right_ = glm::normalize(glm::cross(front_, glm::vec3(0.0f, 1.0f, 0.0f)));
    up_ = glm::normalize(glm::cross(right_, front_));
}

} // namespace zorl
