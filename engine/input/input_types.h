// Registration of the input module's types with the type registry.
#pragma once

namespace ql {

// Input has no components or data assets of its own yet (the service is added by the
// drivers), so this registers nothing; it is here so that start-up calls every module alike.
void RegisterInputTypes();

}  // namespace ql
