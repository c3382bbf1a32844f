// The service roles a townsperson can have, with a line on what each does. A
// built-in table, built on first use and never changed.
#pragma once

#include <string>
#include <vector>

namespace vessarine {

struct npc_role {
    std::string id; // the role's key; empty for a townsperson without a service
    std::string description;
};

const std::vector<npc_role>& npc_roles();

} // namespace vessarine
