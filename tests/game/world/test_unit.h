// A plain unit for the world tests: it stands where it is placed, faces where it is
// turned, and counts the hooks the base rules call.
#pragma once

#include "game/world/unit.h"

#include <functional>
#include <memory>
#include <vector>

namespace vessarine::test {

// Backs the overridden virtuals with plain fields, most of them public, so a test can set the body
// size or the gone flag directly and read back what the hooks recorded. The limits on health come
// from the base class, not from here.
class test_unit : public unit {
public:
    test_unit(vessarine::faction side, float max_health, glm::vec3 at = glm::vec3(0.0f))
        : unit("test", side, max_health)
        , at_(at)
    {
    }

    glm::vec3 position() const override { return at_; }
    float facing() const override { return facing_; }
    void place(const glm::vec3& point) override { at_ = point; }
    void turn_to(float degrees) override { facing_ = degrees; }
    float radius() const override { return body_radius; }
    float height() const override { return body_height; }
    bool is_gone() const override { return gone; }
    void on_damaged(float amount) override
    {
        // Recorded before the callback runs, so a callback that changes the unit already finds
        // this hit in the list.
        damaged.push_back(amount);
        // The callback is optional, and calling an empty std::function would throw.
        if (on_damaged_do)
            on_damaged_do();
    }
    void on_healed(float amount) override { healed.push_back(amount); }
    void on_death() override
    {
        ++deaths;
        if (on_death_do)
            on_death_do();
    }

    float body_radius = 0.6f;
    float body_height = 2.0f;
    bool gone = false;
    std::vector<float> damaged;
    std::vector<float> healed;
    int deaths = 0;
    std::function<void()> on_damaged_do;
    std::function<void()> on_death_do;
    float facing_ = 0;

private:
    glm::vec3 at_;
};

// The place comes before the health here, the reverse of the constructor's order.
inline std::shared_ptr<test_unit> make_unit(vessarine::faction side, glm::vec3 at = glm::vec3(0.0f),
                                            float max_health = 100)
{
    return std::make_shared<test_unit>(side, max_health, at);
}

} // namespace vessarine::test
