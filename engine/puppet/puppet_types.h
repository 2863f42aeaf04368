// Registers the puppet module's component "Puppet" with the TypeRegistry. Call once at start.
#pragma once

namespace ql {
void RegisterPuppetTypes();
}
