/*
 * Turns a seed into one reproducible piece of damage to one JSON file, in memory: nothing here
 * writes to disk. Mutate draws a file and a kind of damage, then either damages the raw text and
 * returns early, or lists the values of the parsed document, picks one that suits the kind,
 * changes it and serialises the result. A kind that cannot be applied is replaced by another, and
 * the result carries the kind really used. All choices come from one generator, so adding,
 * removing or reordering draws changes what an existing seed produces.
 */
#include "tests/fuzz/data_mutator.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/random.h"

namespace ql::fuzz {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every value of the document with its pointer, parents before children.
void Collect(const json& value, const json::json_pointer& at,
             std::vector<std::pair<json::json_pointer, const json*>>& out) {
  // The stored address points into the caller's document, so the list is good only until that
  // document is restructured.
  out.emplace_back(at, &value);
  if (value.is_object()) {
    for (const auto& [key, child] : value.items()) Collect(child, at / key, out);
  } else if (value.is_array()) {
    for (std::size_t i = 0; i < value.size(); ++i) Collect(value[i], at / i, out);
  }
}

bool LooksLikeReference(const std::string& text) {
  // The length tests leave out a bare ".json" and a lone "#", so a match has at least two
  // characters and its first can be read.
  return (text.size() > 5 && text.ends_with(".json")) || (text.size() > 1 && text[0] == '#');
}

std::string KindOfFile(const json& doc) {
  if (!doc.is_object()) return "plain";
  if (doc.contains("scene")) return "scene";
  if (doc.contains("template")) return "template";
  if (doc.contains("asset") && doc["asset"].is_string()) return doc["asset"].get<std::string>();
  return "plain";
}

}  // namespace

const char* MutationName(MutationKind kind) {
  switch (kind) {
    case MutationKind::DeleteField:
      return "delete a field";
    case MutationKind::WrongType:
      return "wrong type";
    case MutationKind::HugeNumber:
      return "huge number";
    case MutationKind::NonFiniteNumber:
      return "number beyond a double";
    case MutationKind::EmptyString:
      return "empty string";
    case MutationKind::LongString:
      return "very long string";
    case MutationKind::UnknownReference:
      return "unknown reference";
    case MutationKind::FileOfAnotherKind:
      return "a file of another kind";
    case MutationKind::Truncated:
      return "truncated file";
    case MutationKind::BinaryGarbage:
      return "binary garbage";
    case MutationKind::DeepNesting:
      return "deep nesting";
  }
  return "?";
}

std::string Mutation::Describe() const {
  std::string out = std::string(MutationName(kind)) + " in " + file;
  if (!where.empty()) out += " at " + where;
  return out;
}

std::vector<std::string> DataFiles(const fs::path& root) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file() && entry.path().extension() == ".json")
      files.push_back(entry.path().lexically_relative(root).generic_string());
  }
  // Directory iteration has no fixed order; without the sort the same seed could pick another file
  // on another machine.
  std::sort(files.begin(), files.end());
  return files;
}

Mutation Mutate(const fs::path& root, const std::vector<std::string>& files, std::uint64_t seed) {
  Random rng(seed);
  Mutation m;
  m.file = files[static_cast<std::size_t>(rng.Range(0, static_cast<int>(files.size())))];
  m.original = ReadText(root / m.file);
  m.kind = static_cast<MutationKind>(rng.Range(0, kMutationKinds));
  // With exceptions off, text that does not parse gives a discarded value, which the next test
  // turns into a truncation.
  json doc = json::parse(m.original, nullptr, false);

  // Text-level damage needs no structure.
  if (m.kind == MutationKind::Truncated || doc.is_discarded()) {
    m.kind = MutationKind::Truncated;
    // The cut keeps 0 to size - 1 characters, so a non-empty file loses at least its last one.
    m.damaged = m.original.substr(
        0, static_cast<std::size_t>(rng.Range(0, static_cast<int>(m.original.size()))));
    return m;
  }
  if (m.kind == MutationKind::BinaryGarbage) {
    const int length = rng.Range(1, 256);
    for (int i = 0; i < length; ++i) m.damaged.push_back(static_cast<char>(rng.Range(0, 256)));
    return m;
  }
  if (m.kind == MutationKind::FileOfAnotherKind) {
    // Another file whose kind differs, copied over this one.
    const std::string kind = KindOfFile(doc);
    // Files of the same kind, this one included, are passed over. After 64 misses, for example
    // when all files are of one kind, the damage becomes a wrong type.
    for (int attempt = 0; attempt < 64; ++attempt) {
      const std::string& other =
          files[static_cast<std::size_t>(rng.Range(0, static_cast<int>(files.size())))];
      const std::string text = ReadText(root / other);
      const json otherDoc = json::parse(text, nullptr, false);
      if (!otherDoc.is_discarded() && KindOfFile(otherDoc) != kind) {
        m.where = "(copied from " + other + ")";
        m.damaged = text;
        return m;
      }
    }
    m.kind = MutationKind::WrongType;
  }

  std::vector<std::pair<json::json_pointer, const json*>> values;
  Collect(doc, json::json_pointer(), values);
  using Test = std::function<bool(const json::json_pointer&, const json&)>;
  auto pick = [&](const Test& test) -> const json::json_pointer* {
    std::vector<const json::json_pointer*> fits;
    for (const auto& [at, value] : values) {
      if (test(at, *value)) fits.push_back(&at);
    }
    if (fits.empty()) return nullptr;
    return fits[static_cast<std::size_t>(rng.Range(0, static_cast<int>(fits.size())))];
  };
  // The root has an empty pointer and is left out, since it has no parent to be removed from.
  const auto anyMember = [](const json::json_pointer& at, const json&) { return !at.empty(); };
  const auto numbers = [](const json::json_pointer&, const json& v) { return v.is_number(); };
  const auto strings = [](const json::json_pointer&, const json& v) { return v.is_string(); };
  const auto references = [](const json::json_pointer&, const json& v) {
    return v.is_string() && LooksLikeReference(v.get<std::string>());
  };

  const json::json_pointer* at = nullptr;
  switch (m.kind) {
    case MutationKind::HugeNumber:
    case MutationKind::NonFiniteNumber:
      at = pick(numbers);
      break;
    case MutationKind::EmptyString:
    case MutationKind::LongString:
      at = pick(strings);
      break;
    case MutationKind::UnknownReference:
      at = pick(references);
      break;
    default:
      break;
  }
  if (!at) {
    // DeleteField and DeepNesting work on any member and keep their kind; a number, string or
    // reference kind that found nothing becomes WrongType.
    if (m.kind != MutationKind::DeleteField && m.kind != MutationKind::DeepNesting)
      m.kind = MutationKind::WrongType;
    at = pick(anyMember);
  }
  if (!at) {  // an empty document: nothing inside to damage
    m.kind = MutationKind::Truncated;
    m.damaged = "";
    return m;
  }
  m.where = at->to_string();
  json& target = doc[*at];
  std::string placeholder;
  switch (m.kind) {
    case MutationKind::DeleteField: {
      const json::json_pointer parent = at->parent_pointer();
      json& container = doc[parent];
      // The last token of the pointer is a key in an object but a decimal index in an array.
      if (container.is_object())
        container.erase(at->back());
      else
        container.erase(static_cast<std::size_t>(std::stoul(at->back())));
      break;
    }
    case MutationKind::WrongType: {
      static const json kOthers[] = {json(nullptr), json(true), json(7), json(-2.5),
                                     json("text"), json::array({1, 2}), json::object()};
      json replacement;
      // The seven candidates have seven different JSON types, so at most one can match the target
      // and the loop ends.
      do {
        replacement = kOthers[rng.Range(0, static_cast<int>(std::size(kOthers)))];
      } while (replacement.type() == target.type());
      target = replacement;
      break;
    }
    case MutationKind::HugeNumber: {
      // These sit around type limits: 3.0e38 still fits a float, 1e300 needs a double, -2147483648
      // is the lowest 32-bit integer and 4294967296 is one past the highest unsigned one.
      static const json kHuge[] = {json(1e30), json(-1e30), json(3.0e38), json(1e300),
                                   json(9223372036854775807LL), json(-2147483648LL),
                                   json(4294967296LL), json(0)};
      target = kHuge[rng.Range(0, static_cast<int>(std::size(kHuge)))];
      break;
    }
    case MutationKind::NonFiniteNumber:
      // JSON has no infinity; a literal past the double range is what a tool would write.
      placeholder = "\"@@QL_FUZZ_NON_FINITE@@\"";
      target = "@@QL_FUZZ_NON_FINITE@@";
      break;
    case MutationKind::EmptyString:
      target = "";
      break;
    case MutationKind::LongString:
      target = std::string(100000, 'x');
      break;
    case MutationKind::UnknownReference: {
      const std::string text = target.get<std::string>();
      target = text[0] == '#' ? std::string("#no_such_id") : std::string("levels/no_such_file.json");
      break;
    }
    case MutationKind::DeepNesting:
      placeholder = "\"@@QL_FUZZ_DEEP@@\"";
      target = "@@QL_FUZZ_DEEP@@";
      break;
    default:
      break;
  }
  // The whole document is written anew, so its layout can differ from the original beyond the
  // damaged value.
  m.damaged = doc.dump(1);
  if (!placeholder.empty()) {
    std::string with;
    if (m.kind == MutationKind::NonFiniteNumber) {
      with = rng.Range(0, 2) ? "1e400" : "-1e999";
    } else {
      // The nesting is pasted in as text, 1000 to 19999 brackets each way, so no json value of
      // that depth is built or serialised here.
      const int depth = rng.Range(1000, 20000);
      with = std::string(static_cast<std::size_t>(depth), '[') +
             std::string(static_cast<std::size_t>(depth), ']');
    }
    m.damaged.replace(m.damaged.find(placeholder), placeholder.size(), with);
  }
  return m;
}

}  // namespace ql::fuzz
