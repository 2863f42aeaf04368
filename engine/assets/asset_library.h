// AssetLibrary: reads the authored data under one data folder. Three kinds of JSON file:
//
//   scene     {"scene": "Game", "objects": [node, ...]}
//   template  {"template": node}
//   asset     {"asset": "TypeName", <declared fields>...}
//
// A node is {"id", "name", "tag", "layer", "active", "position", "rotation" (Euler degrees),
// "scale", "components": [{"type": "Name", "id", "enabled", <declared fields>...}],
// "children": [node...]}, or an instance {"instance": "templates/x.json", ...} that copies a
// template and then applies the node's own keys (its components add to or override the
// template root's components of the same type). A reference field holds "#id" (an object
// or component of the same file) or the path of a template file; an asset field holds the
// path of an asset file. Paths are relative to the data folder and may not leave it.
//
// Every file is read once and cached. Problems (unknown types or fields, wrong value types,
// dangling references, cycles, missing or malformed files) are collected with the file and
// the field; nothing half-read is ever returned as good. Scene loads copy a cached staging
// tree, so reloading the game scene costs one instantiation, not a parse.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/world.h"

namespace ql {

struct DataProblem {
  std::string file;
  std::string field;
  std::string message;
  // The file whose own problems this one follows from (a reference to it could not be read);
  // empty for a problem of its own.
  std::string cause;
  std::string ToString() const;
};

// The problems as a reader wants them: each problem of its own once (the same text in several
// files is one line that names how many), with how many follow-on problems it caused in the
// files that use it, and no more than `maxLines` lines (a last one counts what was left out).
std::vector<std::string> SummarizeProblems(const std::vector<DataProblem>& problems,
                                           std::size_t maxLines);

// The list of scenes by build index, read from "scenes/scenes.json".
struct SceneList {
  std::vector<std::string> scenes;
  static void DeclareFields(FieldList<SceneList>& f) { f.Add("scenes", &SceneList::scenes); }
};

class AssetLibrary {
 public:
  AssetLibrary(World& world, std::filesystem::path dataRoot);
  ~AssetLibrary();
  AssetLibrary(const AssetLibrary&) = delete;
  AssetLibrary& operator=(const AssetLibrary&) = delete;

  const std::filesystem::path& Root() const { return root_; }

  // A template's root object (a template object: copy it with World::Instantiate).
  SceneObject* Template(std::string_view path);
  // A data asset of the expected type; null (with a problem recorded) when it can't be read.
  std::shared_ptr<void> Asset(std::string_view path, const AssetType& type);
  template <class T>
  std::shared_ptr<T> Asset(std::string_view path) {
    const AssetType* type = TypeRegistry::FindAsset(typeid(T));
    if (!type) {
      AddProblem(std::string(path), "", "no data asset type is registered for this C++ type");
      return nullptr;
    }
    return std::static_pointer_cast<T>(Asset(path, *type));
  }
  // Creates the scene file's objects in the world (Awake and OnEnable run). False on problems.
  bool BuildScene(std::string_view path);
  // Checks a scene file without creating live objects.
  bool CheckScene(std::string_view path);

  // Where the game's scenes by build index are listed.
  static constexpr const char* kSceneListPath = "scenes/scenes.json";

  // Folders whose JSON files are plain tables read by their own module (e.g. "i18n"). The
  // check is that module's own reader, run on each file by ValidateAll; it returns one text
  // per problem (naming the field).
  using PlainFileCheck = std::function<std::vector<std::string>(const std::filesystem::path&)>;
  void AddPlainFolder(std::string folder, PlainFileCheck check = {}) {
    plainFolders_[std::move(folder)] = std::move(check);
  }
  // The scenes the program loads by build index, each by the name its file gives itself
  // ({"scene": "Game", ...}): the scene list must name them at those indices, or the game
  // would start (or play) another scene. Checked by ValidateAll.
  void RequireScenes(std::vector<std::string> namesByBuildIndex) {
    requiredScenes_ = std::move(namesByBuildIndex);
  }
  // Reads the scene list, every JSON file under the data folder, then every scene the list
  // names (the game's own start); returns the problems of all of them. An empty folder, a
  // missing scene list or one without the required scenes at their indices is a problem.
  std::vector<DataProblem> ValidateAll();
  // How many files the last ValidateAll read.
  std::size_t FilesChecked() const { return filesChecked_; }

  const std::vector<DataProblem>& Problems() const { return problems_; }
  void ClearProblems() { problems_.clear(); }
  void AddProblem(std::string file, std::string field, std::string message,
                  std::string cause = {});

  // Why a data path is refused (absolute, leaving the folder...), or empty when it is fine.
  static std::string CheckPath(std::string_view path);
  // Why the PNG picture at a data path cannot be drawn (missing, not a PNG, damaged), or empty;
  // each path is read once.
  std::string CheckPictureFile(std::string_view path);
  // The file a data path names; empty (with a problem) when the path is refused.
  std::filesystem::path Resolve(std::string_view path);
  // Reads and parses a file; null JSON (with a problem) when missing or malformed.
  bool ReadJson(std::string_view path, Json& out);

 private:
  class FileReader;
  struct StagedScene {
    std::string name;  // as the file gives it
    std::vector<SceneObject*> roots;
    bool ok = false;
  };
  StagedScene* Stage(std::string_view path);
  // The scene list's length once it has been read well (build indices are checked by it).
  std::optional<std::size_t> SceneCount() const;
  void CheckRequiredScenes(const SceneList& list);

  World& world_;
  std::filesystem::path root_;
  std::unordered_map<std::string, SceneObject*> templates_;
  struct CachedAsset {
    const AssetType* type;
    std::shared_ptr<void> asset;
  };
  std::unordered_map<std::string, CachedAsset> assets_;
  std::unordered_map<std::string, StagedScene> scenes_;
  std::unordered_set<std::string> loading_;
  std::unordered_set<std::string> failed_;
  std::unordered_map<std::string, PlainFileCheck> plainFolders_;
  std::unordered_map<std::string, std::string> pictures_;  // path: why it cannot be drawn
  std::vector<std::string> requiredScenes_;
  std::size_t filesChecked_ = 0;
  std::vector<DataProblem> problems_;
};

}  // namespace ql
