/*
 * Maps a bare name to a JSON path in one folder and loads it through the shared library, logging
 * the problems that load adds.
 */
#include "engine/assets/named_assets.h"

#include <filesystem>

#include "engine/core/log.h"

namespace ql {

std::string NamedAssets::PathOf(std::string_view name) const {
  if (name.empty() || name.find_first_of("/\\") != std::string_view::npos || name == "." ||
      name == "..") {
    return {};
  }
  return folder_ + "/" + std::string(name) + ".json";
}

std::shared_ptr<void> NamedAssets::Load(std::string_view name, const AssetType& type) {
  const std::string path = PathOf(name);
  if (path.empty()) {
    Log::Error("\"{}\" is not the name of an asset (a plain file name under {}/)", name, folder_);
    return nullptr;
  }
  std::error_code ec;
  if (!std::filesystem::is_regular_file(library_.Root() / path, ec)) return nullptr;
  // Marks where new problems begin, so older ones are not logged again. Asking again for a file
  // that already failed adds none and logs nothing.
  const std::size_t known = library_.Problems().size();
  std::shared_ptr<void> asset = library_.Asset(path, type);
  if (!asset) {
    for (std::size_t i = known; i < library_.Problems().size(); ++i) {
      Log::Error("{}", library_.Problems()[i].ToString());
    }
  }
  return asset;
}

}  // namespace ql
