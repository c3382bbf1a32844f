// zorl::model: the base of the engine's loaded models. A model is loaded once, owned by a
// shared pointer and shared by every instance of it placed in a scene.
#pragma once

#include <memory>
#include <string>

namespace zorl {

class gltf_instance_3d;
class multimesh_3d;

class model : public std::enable_shared_from_this<model> {
public:
    model();
    virtual ~model();
    model(const model&) = delete;
    model& operator=(const model&) = delete;

    virtual std::shared_ptr<gltf_instance_3d> make_instance() = 0;
    virtual void load(const std::string& path) = 0;

    std::string name() const { return name_; }
    // Every GPU mesh of the model, in primitive order.
    std::shared_ptr<::zorl::multimesh_3d> multimesh() const { return multimesh_; }

protected:
    std::shared_ptr<::zorl::multimesh_3d> multimesh_;
    std::string name_;
};

} // namespace zorl
