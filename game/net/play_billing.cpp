/*
 * Gives each billing hook a fixed empty result, so polling for purchases or prices yields nothing;
 * product_id alone computes something.
 */
#include "game/net/play_billing.h"

#include <algorithm>

namespace vessarine::play_billing {

void start() {}

bool available() { return false; }

void query_products(const std::vector<std::string>&) {}

std::string price(std::string_view) { return {}; }

bool launch_purchase(std::string_view) { return false; }

void query_purchases() {}

std::optional<purchase> next_purchase() { return std::nullopt; }

std::optional<price_answer> next_price() { return std::nullopt; }

std::string product_id(std::string_view product)
{
    // Edits a copy: "a-b" becomes "a_b". Ids differing only in "-" and "_" would collide, so the
    // mapping cannot be reversed.
    std::string id(product);
    std::replace(id.begin(), id.end(), '-', '_');
    return id;
}

} // namespace vessarine::play_billing
