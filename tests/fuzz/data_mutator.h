// Seeded damage to one data file: what a level designer's slip, a bad merge or a broken disk
// can do to the data folder. The same seed and folder give the same damage on every machine.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ql::fuzz {

enum class MutationKind {
  DeleteField,
  WrongType,
  HugeNumber,
  NonFiniteNumber,
  EmptyString,
  LongString,
  UnknownReference,
  FileOfAnotherKind,
  Truncated,
  BinaryGarbage,
  DeepNesting,
};
inline constexpr int kMutationKinds = 11;

const char* MutationName(MutationKind kind);

struct Mutation {
  MutationKind kind = MutationKind::DeleteField;
  std::string file;      // relative to the data folder
  std::string where;     // JSON pointer of the damaged value, when there is one
  std::string original;  // the file's text before
  std::string damaged;   // the file's text after
  std::string Describe() const;
};

// Every .json file under the folder, relative and sorted.
std::vector<std::string> DataFiles(const std::filesystem::path& root);

// Damages one of `files` (chosen by the seed) in the way the seed picks. When the chosen
// kind does not apply to the file (no number to make huge), another value or kind is used.
Mutation Mutate(const std::filesystem::path& root, const std::vector<std::string>& files,
                std::uint64_t seed);

}  // namespace ql::fuzz
