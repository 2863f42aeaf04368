/*
 * Loads JSON data files from one data folder into a World: templates and scenes as trees of
 * template objects, data assets as typed shared pointers. Template, Asset and Stage share a
 * pattern: normalize the path, look in a cache, parse with ReadJson, then hand the JSON to a
 * FileReader. Trees take two passes, nodes and ids first and component fields second, and a field
 * may load further files in turn. Failures go to one shared problem list, where a problem with a
 * cause repeats another file's. ValidateAll runs all this over the whole folder, and
 * SummarizeProblems condenses the list.
 */
#include "engine/assets/asset_library.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/core/json_io.h"
#include "engine/core/log.h"

namespace ql {
namespace fs = std::filesystem;

// Gives "file: field: message", or "file: message" when the field is empty.
std::string DataProblem::ToString() const {
  std::string out = file;
  if (!field.empty()) out += ": " + field;
  return out + ": " + message;
}

// Works in three passes: sort files into those with problems of their own and those with
// follow-ons, fold each follow-on into the file at the root of its chain, then print one line per
// distinct problem. Groups keep the order in which their first problem was recorded.
std::vector<std::string> SummarizeProblems(const std::vector<DataProblem>& problems,
                                           std::size_t maxLines) {
  // Files with problems of their own, and where each file's follow-ons lead.
  std::unordered_map<std::string, std::vector<std::string>> causesOf;
  std::unordered_set<std::string> hasOwn;
  for (const DataProblem& p : problems) {
    if (p.cause.empty())
      hasOwn.insert(p.file);
    else
      causesOf[p.file].push_back(p.cause);
  }
  // The first file with problems of its own that a chain of follow-ons leads to; empty when
  // none does (the follow-on is then shown as a problem of its own).
  auto rootOf = [&](const std::string& start) {
    // Depth-first search along the causes. If a.json failed because of b.json, and b.json because
    // of c.json, which has a problem of its own, the search from b.json returns c.json.
    std::vector<std::string> todo{start};
    std::unordered_set<std::string> seen;
    while (!todo.empty()) {
      const std::string file = todo.back();
      todo.pop_back();
      // Files can blame each other in a circle; without the seen set this loop would not end.
      if (!seen.insert(file).second) continue;
      if (hasOwn.count(file)) return file;
      if (auto it = causesOf.find(file); it != causesOf.end())
        todo.insert(todo.end(), it->second.begin(), it->second.end());
    }
    return std::string();
  };
  std::unordered_map<std::string, std::size_t> followOnsOf;  // by root file
  // The files that name a root file directly, so that the reader finds the reference to mend.
  std::unordered_map<std::string, std::vector<std::string>> usersOf;
  struct Group {
    const DataProblem* first;
    std::vector<std::string> files;
  };
  std::vector<Group> groups;
  std::unordered_map<std::string, std::size_t> groupOf;  // field + message
  for (const DataProblem& p : problems) {
    if (!p.cause.empty()) {
      // The search starts at the cause, not at p.file, so a file that has its own problem as well
      // still gets its follow-ons counted under the file that caused them.
      if (const std::string root = rootOf(p.cause); !root.empty()) {
        ++followOnsOf[root];
        std::vector<std::string>& users = usersOf[root];
        // A follow-on further down the chain is counted but not named, since its file does not
        // mention the root file.
        if (p.cause == root && std::find(users.begin(), users.end(), p.file) == users.end())
          users.push_back(p.file);
        continue;
      }
    }
    // The file is left out of the key, so the same mistake in ten files becomes one group. The
    // newline keeps field and message apart: "a" with "bc" must not equal "ab" with "c".
    const std::string key = p.field + '\n' + p.message;
    // The map holds an index into groups, not a pointer, because push_back may move the groups.
    auto [it, added] = groupOf.try_emplace(key, groups.size());
    if (added) groups.push_back({&p, {}});
    Group& group = groups[it->second];
    // One file can report the same problem more than once; it is listed once so that the "other
    // file(s)" count stays a count of files.
    if (std::find(group.files.begin(), group.files.end(), p.file) == group.files.end())
      group.files.push_back(p.file);
  }
  std::vector<std::string> lines;
  std::size_t left = 0;
  for (const Group& group : groups) {
    // Groups past the limit are only counted. The closing "... and N more" line comes on top of
    // maxLines, so 25 groups with a limit of 20 give 21 lines.
    if (lines.size() >= maxLines) {
      ++left;
      continue;
    }
    std::string line = group.first->ToString();
    if (group.files.size() > 1)
      line += " (also in " + std::to_string(group.files.size() - 1) + " other file(s))";
    std::size_t followOns = 0;
    std::vector<std::string> users;
    for (const std::string& file : group.files) {
      if (auto it = followOnsOf.find(file); it != followOnsOf.end()) {
        followOns += it->second;
        // The same file may also stand in later groups; zeroing the count here stops those lines
        // from claiming its follow-ons again.
        it->second = 0;  // counted once, with the file's first problem
        for (const std::string& user : usersOf[file])
          if (std::find(users.begin(), users.end(), user) == users.end()) users.push_back(user);
      }
    }
    if (followOns > 0) {
      line += "; it caused " + std::to_string(followOns) + " follow-on problem(s) in files that use it";
      constexpr std::size_t kUsersNamed = 3;
      // With five users the line names the first three and ends in "and 2 more".
      for (std::size_t i = 0; i < users.size() && i < kUsersNamed; ++i)
        line += (i == 0 ? ", named by " : ", ") + users[i];
      if (users.size() > kUsersNamed) line += " and " + std::to_string(users.size() - kUsersNamed) + " more";
    }
    lines.push_back(std::move(line));
  }
  if (left > 0) lines.push_back("... and " + std::to_string(left) + " more problem(s) not listed");
  return lines;
}

// What an object node's transform may hold. A scale of 0 flattens every collider below it
// (physics refuses the shape); a far-off position or a huge scale puts bodies where the
// physics' numbers fail. Negative scales are never authored (mirroring flips colliders).
constexpr FieldInfo::NumberRange kPositionRange{-100000, 100000};
constexpr FieldInfo::NumberRange kRotationRange{-360, 360};
constexpr FieldInfo::NumberRange kScaleRange{0.001, 1000};

// The largest shipped file holds about 130 objects.
constexpr std::size_t kMaxObjectsPerFile = 5000;

// Reads one file's nodes and fields: ids are local to the file.
class AssetLibrary::FileReader final : public FieldReader {
 public:
  FileReader(AssetLibrary& library, std::string file) : library_(library), file_(std::move(file)) {}

  // Depends on ids_ being complete, which holds once BuildNode has run for the whole file. That is
  // why component fields wait for the second pass: a field may name an id that stands further
  // down.
  Referenceable* ResolveLocal(std::string_view id) override {
    auto it = ids_.find(std::string(id));
    if (it != ids_.end()) return it->second;
    Error("no object or component with id \"" + std::string(id) + "\" in this file");
    return nullptr;
  }
  SceneObject* LoadTemplate(std::string_view path) override {
    // A malformed path is this file's own mistake, so it is an Error. A good path whose file fails
    // to load becomes a FollowOn below, which points the reader to the other file.
    if (const std::string error = CheckPath(path); !error.empty()) {
      Error(error);
      return nullptr;
    }
    SceneObject* root = library_.Template(path);
    if (!root) FollowOn(path, "the template \"" + std::string(path) + "\" could not be read");
    return root;
  }
  std::shared_ptr<void> LoadAsset(std::string_view path, const AssetType& type) override {
    if (const std::string error = CheckPath(path); !error.empty()) {
      Error(error);
      return nullptr;
    }
    auto asset = library_.Asset(path, type);
    if (!asset)
      FollowOn(path, "the " + type.name + " asset \"" + std::string(path) + "\" could not be read");
    return asset;
  }
  void Error(std::string message) override {
    // The count decides whether the file loads at all: Template, Asset and Stage reject a file
    // whose reader has any errors.
    ++errors_;
    library_.AddProblem(file_, FieldPath(), std::move(message));
  }
  // A problem that only repeats another file's: that file's problems say what is wrong.
  void FollowOn(std::string_view cause, std::string message) {
    // Counted like an own error, so a failure spreads to every file that depends on the broken
    // one, while the cause keeps the report pointing at the source.
    ++errors_;
    library_.AddProblem(file_, FieldPath(), std::move(message), std::string(cause));
  }
  std::optional<std::size_t> SceneCount() const override { return library_.SceneCount(); }
  std::string CheckPicture(std::string_view path) override {
    if (const std::string error = CheckPath(path); !error.empty()) return error;
    return library_.CheckPictureFile(path);
  }
  int Errors() const { return errors_; }

  // First pass: the tree and its components, so that every id is known before fields are read.
  SceneObject* BuildNode(const Json& node, SceneObject* parent) {
    // A bad node still yields a placeholder object, so callers can go on without a null check and
    // find further problems. The recorded error makes the file fail later.
    if (!node.is_object()) {
      Error(std::string("expected an object node, found ") + JsonTypeName(node));
      return parent ? &library_.world_.CreateTemplateObject("Object", parent)
                    : &library_.world_.CreateTemplateObject("Object");
    }
    World& world = library_.world_;
    SceneObject* object = nullptr;
    const bool instance = node.contains("instance");
    if (instance) {
      const Json& path = node["instance"];
      SceneObject* source = nullptr;
      PushField("instance");
      if (!path.is_string()) {
        Error("expected the path of a template file");
      } else {
        const std::string key = path.get<std::string>();
        // Tested before LoadTemplate because a template enters the cache before its fields are
        // read. Without this test, a file loaded during that second pass could copy the half-read
        // tree.
        if (library_.loading_.count(Normalize(key))) {
          Error("the template \"" + key + "\" includes itself (a cycle)");
        } else {
          source = LoadTemplate(key);
        }
      }
      PopField();
      object = source ? &world.CopyAsTemplate(*source, parent)
                      : &world.CreateTemplateObject("Missing", parent);
    } else {
      object = &world.CreateTemplateObject("Object", parent);
    }
    // The name is applied before the other keys so that the field path pushed below shows the name
    // from the file rather than the default one.
    if (node.contains("name")) {
      if (node["name"].is_string())
        object->SetName(node["name"].get<std::string>());
      else
        FieldError("name", "expected a string");
    }
    PushField(object->Name());
    // The four keys skipped here are handled separately; whatever else the node holds goes to
    // ApplyNodeKey, which reports keys it does not know.
    for (const auto& [key, value] : node.items()) {
      if (key == "instance" || key == "name" || key == "components" || key == "children") continue;
      PushField(key);
      ApplyNodeKey(*object, key, value);
      PopField();
    }
    if (node.contains("components")) {
      const Json& list = node["components"];
      if (!list.is_array()) {
        FieldError("components", "expected an array");
      } else {
        for (std::size_t i = 0; i < list.size(); ++i) {
          PushField("components[" + std::to_string(i) + "]");
          BuildComponent(*object, list[i], instance);
          PopField();
        }
      }
    }
    if (node.contains("children")) {
      const Json& list = node["children"];
      if (!list.is_array()) {
        FieldError("children", "expected an array");
      } else {
        for (const Json& child : list) {
          // A file of thousands of objects is a generator gone wrong, not a scene: refuse it
          // before it costs the memory.
          if (++objects_ > kMaxObjectsPerFile) {
            // Child 5001 reports the error. The counter goes on rising for later lists, so child
            // 5002 stops its list without a second message. One counter serves the whole reader,
            // so the trees of a scene share the limit.
            if (objects_ == kMaxObjectsPerFile + 1)
              Error("more than " + std::to_string(kMaxObjectsPerFile) + " objects in one file");
            break;
          }
          BuildNode(child, object);
        }
      }
    }
    PopField();
    return object;
  }

  // Second pass: every component's declared fields.
  void ReadPendingFields() {
    // Each entry gets back the field path it had in the first pass, so a message still names the
    // object and component it belongs to.
    for (Pending& p : pending_) {
      RestorePath(p.path);
      const ComponentType& type = p.component->Type();
      const int errorsBefore = errors_;
      ReadDeclaredFields(p.component, type.fields, *p.json, *this, {"type", "id", "enabled"});
      // Whole-component checks see only values that read cleanly, so one slip is one problem.
      if (type.validate && errors_ == errorsBefore) {
        for (std::string& problem : type.validate(*p.component)) Error(std::move(problem));
      }
      // An entry without "enabled" leaves the component as it is, which matters on an instance,
      // where the component came from the template.
      if (p.json->contains("enabled")) {
        PushField("enabled");
        bool enabled = true;
        FieldCodec<bool>::Read((*p.json)["enabled"], enabled, *this);
        p.component->SetEnabled(enabled);
        PopField();
      }
    }
    // The entries point into the caller's Json, which may be gone after this call.
    pending_.clear();
    RestorePath({});
  }

  // Gives the key for the caches, so different spellings share one entry: "a/./b.json" and
  // "a/x/../b.json" both become "a/b.json". It works on the text alone and does not look at the
  // disk.
  static std::string Normalize(std::string_view path) {
    return fs::path(path).lexically_normal().generic_string();
  }

 private:
  // The json pointer refers into the document given to BuildNode, so that document must stay alive
  // and unchanged until ReadPendingFields has run.
  struct Pending {
    Component* component;
    const Json* json;
    std::vector<std::string> path;
  };

  // For problems of a key that is not on the field path yet; the push and pop leave the path as it
  // was.
  void FieldError(const std::string& field, std::string message) {
    PushField(field);
    Error(std::move(message));
    PopField();
  }

  void Register(const Json& id, Referenceable* target) {
    PushField("id");
    if (!id.is_string() || id.get<std::string>().empty()) {
      Error("expected a non-empty string");
    } else if (!ids_.emplace(id.get<std::string>(), target).second) {
      Error("the id \"" + id.get<std::string>() + "\" is used twice in this file");
    }
    PopField();
  }

  // The caller has already pushed the key, so errors here need no field name, and each branch must
  // leave the path at the depth it found.
  void ApplyNodeKey(SceneObject& object, const std::string& key, const Json& value) {
    Transform& t = object.GetTransform();
    if (key == "id") {
      // Register pushes "id" itself; without this pop the path would name it twice. The push
      // afterwards balances the caller's pop.
      PopField();
      Register(value, &object);
      PushField(key);
    } else if (key == "tag") {
      std::string tag;
      FieldCodec<std::string>::Read(value, tag, *this);
      // An empty tag leaves the present one, such as the tag an instance took from its template.
      if (!tag.empty()) object.SetTag(tag);
    } else if (key == "layer") {
      int layer = 0;
      FieldCodec<int>::Read(value, layer, *this);
      // Layer 31 is the last one accepted; 32 is reported and the object keeps its layer.
      if (layer < 0 || layer > 31)
        Error("layer " + std::to_string(layer) + " is outside 0..31");
      else
        object.SetLayer(layer);
    } else if (key == "active") {
      bool active = true;
      FieldCodec<bool>::Read(value, active, *this);
      object.SetActive(active);
    } else if (key == "position") {
      // Here and in the next two branches the value starts from the current transform, and a
      // number out of range returns before the setter, so the transform stays unchanged.
      Vec3 v = t.LocalPosition();
      if (!NumbersInRange(value, kPositionRange, *this)) return;
      FieldCodec<Vec3>::Read(value, v, *this);
      t.SetLocalPosition(v);
    } else if (key == "rotation") {
      Quat q = t.LocalRotation();
      if (!NumbersInRange(value, kRotationRange, *this)) return;
      FieldCodec<Quat>::Read(value, q, *this);
      t.SetLocalRotation(q);
    } else if (key == "scale") {
      Vec3 v = t.LocalScale();
      if (!NumbersInRange(value, kScaleRange, *this)) return;
      FieldCodec<Vec3>::Read(value, v, *this);
      t.SetLocalScale(v);
    } else {
      Error("unknown key of an object node");
    }
  }

  // Finds or creates the component and queues its fields for the second pass. The caller has
  // pushed "components[i]" and pops one entry afterwards.
  void BuildComponent(SceneObject& object, const Json& entry, bool instance) {
    if (!entry.is_object())
      return Error(std::string("expected a component object, found ") + JsonTypeName(entry));
    if (!entry.contains("type") || !entry["type"].is_string())
      return FieldError("type", "missing component type");
    const std::string name = entry["type"].get<std::string>();
    const ComponentType* type = TypeRegistry::FindComponent(name);
    if (!type) return FieldError("type", "unknown component type \"" + name + "\"");
    if (!type->create)
      return FieldError("type", "the component type \"" + name + "\" cannot be created from data");
    Component* component = nullptr;
    if (instance) {
      // On an instance the entry overrides the first component of exactly this type that the
      // template brought along; a type it lacks is added. On a plain node every entry adds a
      // component.
      for (const auto& c : object.Components()) {
        if (&c->Type() == type) {
          component = c.get();
          break;
        }
      }
    }
    if (!component) component = &object.AddComponent(type->create(), *type);
    // Swaps "components[i]" for the type name, so later messages name the component. The depth is
    // unchanged, so the caller's single pop fits both this way out and the early returns above.
    PopField();
    PushField(name);
    if (entry.contains("id")) Register(entry["id"], component);
    pending_.push_back({component, &entry, SavedPath()});
  }

  AssetLibrary& library_;
  std::string file_;
  std::unordered_map<std::string, Referenceable*> ids_;
  std::vector<Pending> pending_;
  int errors_ = 0;
  std::size_t objects_ = 0;  // children read so far, for kMaxObjectsPerFile
};

// The type registry is shared between libraries, so the check keeps a second library from
// registering the scene list again.
AssetLibrary::AssetLibrary(World& world, fs::path dataRoot)
    : world_(world), root_(std::move(dataRoot)) {
  // The scene list is the library's own: every data folder starts from it.
  if (!TypeRegistry::FindAsset(typeid(SceneList)))
    TypeRegistry::RegisterAsset<SceneList>("SceneList");
}

// The world owns these objects and the library holds plain pointers to them, so the world must
// outlive the library. Staged scenes that failed are released here too.
AssetLibrary::~AssetLibrary() {
  for (auto& [path, root] : templates_) world_.DestroyTemplate(*root);
  for (auto& [path, scene] : scenes_) {
    for (SceneObject* root : scene.roots) world_.DestroyTemplate(*root);
  }
}

// An empty cause marks a problem as the file's own; otherwise it names the file whose failure this
// one repeats.
void AssetLibrary::AddProblem(std::string file, std::string field, std::string message,
                              std::string cause) {
  problems_.push_back({std::move(file), std::move(field), std::move(message), std::move(cause)});
}

// Returns an empty string for a picture that passes, otherwise the reason. The caller must have
// run CheckPath first, since the path is joined to the root as it stands. Only the frame of the
// file is examined; the pixel data is not decoded.
std::string AssetLibrary::CheckPictureFile(std::string_view path) {
  const std::string key(path);
  // Verdicts are kept, good ones as empty strings, so a picture used by many fields is read once.
  if (auto it = pictures_.find(key); it != pictures_.end()) return it->second;
  // Pictures of the interface are small; anything this large is not one.
  constexpr std::size_t kPictureLimit = 16u << 20;
  std::string bytes, error, why;
  const FileReadError read = ReadRegularFile(root_ / key, kPictureLimit, bytes, error);
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  static constexpr unsigned char kEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82};
  auto bigEndian = [&](std::size_t at) {
    std::uint32_t v = 0;
    // The bytes 0, 0, 1, 0 give 256. The cast matters where char is signed: a byte of 0x80 or more
    // would otherwise turn negative and spoil the bits already gathered.
    for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  // The order of the checks matters. The minimum of 8 + 25 + 12 = 45 bytes, for signature, header
  // chunk and end chunk, is what makes the reads at offsets 8 to 23 and the last 12 bytes stay
  // inside the buffer.
  if (read != FileReadError::None) {
    why = error;
  } else if (bytes.size() < 8 + 25 + 12 || std::memcmp(bytes.data(), kSignature, 8) != 0) {
    why = "it is not a PNG file";
  } else if (bytes.compare(12, 4, "IHDR") != 0 || bigEndian(8) != 13) {
    why = "it is damaged (no image header)";
  } else if (const std::uint32_t w = bigEndian(16), h = bigEndian(20);
             w == 0 || h == 0 || w > 16384 || h > 16384) {
    why = "its size " + std::to_string(w) + "x" + std::to_string(h) + " is not 1 to 16384 pixels a side";
  } else if (std::memcmp(bytes.data() + bytes.size() - 12, kEnd, 12) != 0) {
    why = "it is damaged (it stops before its end)";
  }
  if (!why.empty()) why = "the picture \"" + key + "\" cannot be drawn: " + why;
  return pictures_[key] = why;
}

// Returns an empty string for a usable path, otherwise the reason. It judges the text alone;
// whether the file exists shows when it is read.
std::string AssetLibrary::CheckPath(std::string_view path) {
  const fs::path p(path);
  if (path.empty()) return "empty path";
  // No file system takes longer names; a longer text is a mistake, not a file.
  constexpr std::size_t kLongestPath = 1024;
  if (path.size() > kLongestPath)
    return "a path of " + std::to_string(path.size()) + " characters (at most " +
           std::to_string(kLongestPath) + ")";
  if (p.is_absolute()) return "absolute paths are not allowed: \"" + std::string(path) + "\"";
  // A backslash separates folders on Windows but is an ordinary character elsewhere, so such a
  // path would mean different files on different platforms.
  if (path.find('\\') != std::string_view::npos)
    return "backslashes are not allowed: \"" + std::string(path) + "\"";
  // Normalizing first allows "a/../b.json", which stays inside as "b.json", while "a/../../b.json"
  // becomes "../b.json" and is refused.
  for (const auto& part : p.lexically_normal()) {
    if (part == "..") return "the path leaves the data folder: \"" + std::string(path) + "\"";
  }
  return {};
}

// An empty result means the path was refused and the problem is already recorded.
fs::path AssetLibrary::Resolve(std::string_view path) {
  if (const std::string error = CheckPath(path); !error.empty()) {
    AddProblem(std::string(path), "", error);
    return {};
  }
  return root_ / fs::path(path).lexically_normal();
}

// On false the problem has been recorded here, so callers just give up without adding their own.
bool AssetLibrary::ReadJson(std::string_view path, Json& out) {
  const fs::path file = Resolve(path);
  if (file.empty()) return false;
  std::string text, error;
  const FileReadError read = ReadRegularFile(file, kDataFileLimit, text, error);
  if (read == FileReadError::Missing) {
    AddProblem(std::string(path), "", "file not found in " + root_.string());
    return false;
  }
  if (read != FileReadError::None) {
    AddProblem(std::string(path), "", "cannot be read: " + error);
    return false;
  }
  int line = 0;
  if (!ParseJsonText(text, out, error, &line)) {
    AddProblem(std::string(path), line > 0 ? "line " + std::to_string(line) : "", error);
    return false;
  }
  return true;
}

// Returns the cached root, or null once the problem is recorded. The root is a template object
// owned by the world, and the library destroys it in its destructor.
SceneObject* AssetLibrary::Template(std::string_view path) {
  const std::string key = FileReader::Normalize(path);
  // The cache is asked before loading_. During its own second pass a template is in both, and a
  // field that refers to it gets the root; during the first pass it is only in loading_, and that
  // is a cycle.
  if (auto it = templates_.find(key); it != templates_.end()) return it->second;
  if (failed_.count(key)) return nullptr;
  if (loading_.count(key)) {
    AddProblem(key, "", "the template includes itself (a cycle)");
    return nullptr;
  }
  Json json;
  if (!ReadJson(key, json)) {
    // Remembering the failure keeps the next user of this file from parsing it and reporting its
    // problems again.
    failed_.insert(key);
    return nullptr;
  }
  if (!json.is_object() || !json.contains("template")) {
    AddProblem(key, "", "not a template file (expected {\"template\": {...}})");
    failed_.insert(key);
    return nullptr;
  }
  loading_.insert(key);
  FileReader reader(*this, key);
  for (const auto& [k, v] : json.items()) {
    // Recorded directly on the library, so it does not raise the reader's error count and the
    // template still loads.
    if (k != "template") AddProblem(key, k, "unknown key of a template file");
  }
  SceneObject* root = reader.BuildNode(json["template"], nullptr);
  // Fields may refer to this very template (a projectile that spawns copies of itself).
  templates_[key] = root;
  reader.ReadPendingFields();
  loading_.erase(key);
  if (reader.Errors() > 0) {
    // Leaves the cache before the tree is destroyed, so that no later lookup returns a dead root.
    templates_.erase(key);
    world_.DestroyTemplate(*root);
    failed_.insert(key);
    return nullptr;
  }
  return root;
}

// Follows the steps of Template, except that the asset enters the cache only when it is complete.
// An asset that refers to itself, directly or through others, is therefore reported as a cycle.
std::shared_ptr<void> AssetLibrary::Asset(std::string_view path, const AssetType& type) {
  const std::string key = FileReader::Normalize(path);
  // The cache holds each file as the type it declares; asking for it as another type is a
  // problem every time, never a pointer of the wrong type.
  if (auto it = assets_.find(key); it != assets_.end()) {
    // Types are compared by address, so callers must pass the registry's own AssetType object and
    // not a copy.
    if (it->second.type == &type) return it->second.asset;
    AddProblem(key, "asset",
               "is a " + it->second.type->name + " where a " + type.name + " is expected");
    return nullptr;
  }
  if (failed_.count(key)) return nullptr;
  if (loading_.count(key)) {
    AddProblem(key, "", "the asset refers back to itself (a cycle)");
    return nullptr;
  }
  Json json;
  if (!ReadJson(key, json)) {
    failed_.insert(key);
    return nullptr;
  }
  const std::optional<std::string> name = StringMember(json, "asset");
  if (!name) {
    AddProblem(key, "", "not a data asset file (expected {\"asset\": \"TypeName\", ...})");
    failed_.insert(key);
    return nullptr;
  }
  // Not added to failed_: the file may be perfectly good for a caller that asks for the type it
  // declares.
  if (*name != type.name) {
    AddProblem(key, "asset", "is a " + *name + " where a " + type.name + " is expected");
    return nullptr;
  }
  loading_.insert(key);
  FileReader reader(*this, key);
  std::shared_ptr<void> asset = type.create();
  // Set before the fields are read, so the asset knows its file from the start; validation can
  // rely on it too.
  if (type.setSourceFile) type.setSourceFile(asset.get(), key);
  ReadDeclaredFields(asset.get(), type.fields, json, reader, {"asset"});
  loading_.erase(key);
  // Validation runs only on fields that read without error. Its findings go through the reader, so
  // the count tested below includes them.
  if (reader.Errors() == 0 && type.validate) {
    for (std::string& problem : type.validate(asset.get())) reader.Error(std::move(problem));
  }
  if (reader.Errors() > 0) {
    failed_.insert(key);
    return nullptr;
  }
  assets_[key] = {&type, asset};
  return asset;
}

// Does not return null; callers look at ok. The entry is created before reading, so a scene that
// fails stays cached as not ok and is not read or reported again.
AssetLibrary::StagedScene* AssetLibrary::Stage(std::string_view path) {
  const std::string key = FileReader::Normalize(path);
  if (auto it = scenes_.find(key); it != scenes_.end()) return &it->second;
  StagedScene& scene = scenes_[key];
  Json json;
  if (!ReadJson(key, json)) return &scene;
  if (!json.is_object() || !json.contains("scene") || !json.contains("objects") ||
      !json["objects"].is_array()) {
    AddProblem(key, "", "not a scene file (expected {\"scene\": \"Name\", \"objects\": [...]})");
    return &scene;
  }
  FileReader reader(*this, key);
  for (const auto& [k, v] : json.items()) {
    if (k != "scene" && k != "objects") AddProblem(key, k, "unknown key of a scene file");
  }
  // The name is how the program knows which scene a build index holds.
  const std::optional<std::string> name = StringMember(json, "scene");
  if (!name || name->empty()) {
    AddProblem(key, "scene", "expected the scene's name (a non-empty string)");
  } else {
    scene.name = *name;
  }
  // Every root is built before any field is read, so a component may refer to an id under a
  // different root of the same scene.
  for (const Json& node : json["objects"]) scene.roots.push_back(reader.BuildNode(node, nullptr));
  reader.ReadPendingFields();
  // The name is tested separately because its problem goes straight to the library and is missing
  // from the reader's count.
  scene.ok = reader.Errors() == 0 && !scene.name.empty();
  return &scene;
}

// Unknown until the scene list has been loaded, and nullopt then, which is different from a list
// of zero scenes.
std::optional<std::size_t> AssetLibrary::SceneCount() const {
  const auto it = assets_.find(kSceneListPath);
  // The cache holds untyped pointers, so the type must match before the cast below.
  if (it == assets_.end() || it->second.type != TypeRegistry::FindAsset(typeid(SceneList)))
    return std::nullopt;
  return static_cast<const SceneList*>(it->second.asset.get())->scenes.size();
}

// The position in requiredScenes_ is the build index. With three required scenes and a list of
// two, index 2 is reported as absent, and the first two are compared by the name in their files.
void AssetLibrary::CheckRequiredScenes(const SceneList& list) {
  for (std::size_t i = 0; i < requiredScenes_.size(); ++i) {
    const std::string& wanted = requiredScenes_[i];
    if (i >= list.scenes.size()) {
      AddProblem(kSceneListPath, "scenes",
                 "names " + std::to_string(list.scenes.size()) + " scene(s), where build index " +
                     std::to_string(i) + " needs the " + wanted + " scene");
      continue;
    }
    const std::string& path = list.scenes[i];
    if (!CheckPath(path).empty()) continue;  // reported with the list's entries
    const StagedScene* scene = Stage(path);
    if (scene->name.empty() || scene->name == wanted) continue;  // unreadable: reported
    AddProblem(kSceneListPath, "scenes[" + std::to_string(i) + "]",
               "the scene \"" + path + "\" is the " + scene->name + " scene, where build index " +
                   std::to_string(i) + " needs the " + wanted + " scene");
  }
}

bool AssetLibrary::CheckScene(std::string_view path) {
  return Stage(path)->ok;
}

// Stages the scene if that has not happened yet, then instantiates all its roots in one call. The
// staged roots remain, so the same scene can be built again.
bool AssetLibrary::BuildScene(std::string_view path) {
  StagedScene* scene = Stage(path);
  if (!scene->ok) return false;
  world_.InstantiateAll(std::vector<const SceneObject*>(scene->roots.begin(), scene->roots.end()));
  return true;
}

// Returns everything the library has recorded so far, including problems from loads made before
// this call.
std::vector<DataProblem> AssetLibrary::ValidateAll() {
  std::vector<std::string> files;
  std::error_code ec;
  if (!fs::is_directory(root_, ec)) {
    AddProblem(root_.string(), "", "the data folder does not exist");
    return problems_;
  }
  // First the scene list, so that build indices in every other file are checked against it.
  const std::shared_ptr<SceneList> scenes = Asset<SceneList>(kSceneListPath);
  for (fs::recursive_directory_iterator it(root_, ec), end; it != end && !ec; it.increment(ec)) {
    // Anything named .json that is not a folder is checked: a pipe or a device is refused by
    // the reader with a message rather than skipped in silence.
    std::error_code typeError;
    if (it->path().extension() == ".json" && !it->is_directory(typeError)) {
      files.push_back(it->path().lexically_relative(root_).generic_string());
    }
  }
  if (ec) AddProblem(root_.string(), "", "cannot list the data folder: " + ec.message());
  // Directory order is not specified, so sorting keeps the report the same from run to run.
  std::sort(files.begin(), files.end());
  filesChecked_ = files.size();
  for (const std::string& file : files) {
    // "ui/main.json" gives "ui"; a file directly in the root has no slash and gives its whole
    // name.
    const std::string top = file.substr(0, file.find('/'));
    if (auto plain = plainFolders_.find(top); plain != plainFolders_.end()) {
      // A plain folder without a check function is skipped, though its files still count in
      // filesChecked_.
      if (!plain->second) continue;
      for (std::string& problem : plain->second(root_ / file))
        AddProblem(file, "", std::move(problem));
      continue;
    }
    // Parsed here just to learn the kind of file. The loaders called below go through their
    // caches, so a file already loaded through a reference is not built twice.
    Json json;
    if (!ReadJson(file, json)) continue;
    if (!json.is_object()) {
      AddProblem(file, "", "not a scene, template or asset file");
    } else if (json.contains("scene")) {
      CheckScene(file);
    } else if (json.contains("template")) {
      Template(file);
    } else if (const std::optional<std::string> name = StringMember(json, "asset")) {
      const AssetType* type = TypeRegistry::FindAsset(*name);
      if (!type)
        AddProblem(file, "asset", "unknown data asset type \"" + *name + "\"");
      else
        Asset(file, *type);
    } else {
      AddProblem(file, "", "not a scene, template or asset file");
    }
  }
  // The game starts from the scene list: every scene it names must build, and the scenes the
  // program loads by index must be there.
  if (scenes) {
    if (scenes->scenes.empty()) AddProblem(kSceneListPath, "scenes", "lists no scenes");
    for (std::size_t i = 0; i < scenes->scenes.size(); ++i) {
      const std::string& scene = scenes->scenes[i];
      const std::string field = "scenes[" + std::to_string(i) + "]";
      if (const std::string error = CheckPath(scene); !error.empty()) {
        AddProblem(kSceneListPath, field, error);
      } else if (!CheckScene(scene)) {
        // Passing the scene as the cause lets the summary fold this entry into the scene file's
        // own problems.
        AddProblem(kSceneListPath, field, "the scene \"" + scene + "\" could not be read", scene);
      }
    }
    CheckRequiredScenes(*scenes);
  }
  return problems_;
}

}  // namespace ql
