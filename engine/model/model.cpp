/*
 * Starts every model with its own empty multimesh to fill.
 */
#include "engine/model/model.h"

#include "engine/scene/multimesh_3d.h"

namespace zorl {

model::model() : multimesh_(std::make_shared<multimesh_3d>()) {}

model::~model() = default;

} // namespace zorl
