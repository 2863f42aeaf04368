/*
 * Binds the Puppet class to the type name "Puppet" in the TypeRegistry.
 */
#include "engine/puppet/puppet_types.h"

#include "engine/core/type_registry.h"
#include "engine/puppet/puppet.h"

namespace ql {

void RegisterPuppetTypes() {
  TypeRegistry::RegisterComponent<Puppet>("Puppet");
}

}  // namespace ql
