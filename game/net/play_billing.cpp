#include "game/net/play_billing.h"

#include <algorithm>
#include <atomic>

namespace vessarine::play_billing {

namespace {
std::atomic<bool> was_started{false};
}

void start() { was_started = true; }

bool started() { return was_started; }

bool available() { return false; }

void query_products(const std::vector<std::string>&) {}

std::string price(std::string_view) { return {}; }

bool launch_purchase(std::string_view) { return false; }

void query_purchases() {}

std::optional<purchase> next_purchase() { return std::nullopt; }

std::optional<price_answer> next_price() { return std::nullopt; }

std::string product_id(std::string_view product)
{
    std::string id(product);
    std::replace(id.begin(), id.end(), '-', '_');
    return id;
}

} // namespace vessarine::play_billing
