// The store's Google Play billing hooks. Google Play does not exist on this
// platform, so every hook answers a fixed "nothing here" and the store's Google
// Play branch never becomes active; only product_id does real work. play calls
// start once at start-up, right after starting Steam.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vessarine::play_billing {

// A finished Google Play purchase: which product, and the text that identifies
// the purchase to the website.
struct purchase {
    std::string product;
    std::string token;
};

// A price that Google Play reported for a product, as display text.
struct price_answer {
    std::string product;
    std::string price;
};

// Does nothing: there is no Google Play to reach on this platform.
void start();
bool available();
// Products are named by their store ids.
void query_products(const std::vector<std::string>& products);
std::string price(std::string_view product);
bool launch_purchase(std::string_view product);
void query_purchases();
std::optional<purchase> next_purchase();
std::optional<price_answer> next_price();

// The Google Play id of a store product id: every "-" becomes "_".
std::string product_id(std::string_view product);

} // namespace vessarine::play_billing
