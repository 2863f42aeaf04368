// NamedAssets: the data assets the game may load by name at run time. They are the files of
// one folder of the data ("resources/<name>.json" by default), read through the program's
// asset library and cached there, so a second load costs a lookup.
//
// A name is a plain file name without extension; one that would reach outside the folder
// ("../x", "a/b", an absolute path) is refused with an error. A name with no file is simply
// absent (null, nothing logged): callers say what is missing in their own words. A file that
// exists but does not read is reported as the library's problem text.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/assets/asset_library.h"

namespace ql {

class NamedAssets : public WorldService {
 public:
  explicit NamedAssets(AssetLibrary& library, std::string folder = "resources")
      : library_(library), folder_(std::move(folder)) {}

  template <class T>
  std::shared_ptr<T> Load(std::string_view name) {
    const AssetType* type = TypeRegistry::FindAsset(typeid(T));
    if (!type) return nullptr;
    return std::static_pointer_cast<T>(Load(name, *type));
  }
  std::shared_ptr<void> Load(std::string_view name, const AssetType& type);

  // The data path a name stands for, or empty when the name is refused.
  std::string PathOf(std::string_view name) const;

 private:
  AssetLibrary& library_;
  std::string folder_;
};

}  // namespace ql
