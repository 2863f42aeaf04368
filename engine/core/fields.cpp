/*
 * Checks JSON values against declared fields, reads them into C++ objects and writes them back.
 * ReadDeclaredFields leads the reading: it matches each key to a declaration, tests the declared
 * constraints and then calls the field's read function, which ends in a codec such as those below.
 * Problems go to the FieldReader, whose path is pushed before a nested value and popped after it,
 * so each push needs its pop on every way out. After a report the loop goes on with the next key,
 * so one pass can collect several problems.
 */
#include "engine/core/fields.h"

#include <spdlog/fmt/fmt.h>

#include <cfloat>
#include <cmath>
#include <cstdio>

#include "engine/core/scene_object.h"

namespace ql {

// Index parts attach without a dot: "levels", "[2]", "name" become "levels[2].name".
std::string FieldReader::FieldPath() const {
  std::string out;
  for (const std::string& part : path_) {
    if (!out.empty() && part.front() != '[') out += '.';
    out += part;
  }
  return out;
}

const char* JsonTypeName(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "an integer";
    case Json::value_t::number_float:
      return "a number";
    case Json::value_t::string:
      return "a string";
    case Json::value_t::array:
      return "an array";
    case Json::value_t::object:
      return "an object";
    default:
      return "an unsupported value";
  }
}

namespace {
std::string RangeText(const FieldInfo::NumberRange& range) {
  return fmt::format("{}..{}", range.min, range.max);
}
}  // namespace

namespace {
// Field types nest numbers at most two arrays deep (a list of vectors); anything deeper is
// the wrong shape, left to the field's reader, and never walked (it may be thousands deep).
constexpr int kDeepestNumbers = 2;

// For [[1, 50]] and the range 0..10 the outer arrays are entered at depths 0 and 1, and 50 is
// refused at depth 2 under the path [0][1]. Numbers are tested before the depth limit, so those at
// depth 2 still count.
bool NumbersInRangeAt(const Json& value, const FieldInfo::NumberRange& range, FieldReader& reader,
                      int depth) {
  if (value.is_number()) {
    const double number = value.get<double>();
    if (number >= range.min && number <= range.max) return true;
    reader.Error("the value " + value.dump() + " is outside the allowed range " + RangeText(range));
    return false;
  }
  if (!value.is_array() || depth >= kDeepestNumbers) return true;
  bool ok = true;
  for (std::size_t i = 0; i < value.size(); ++i) {
    // Items of another shape are not a range problem; the field's codec judges them.
    if (!value[i].is_number() && !value[i].is_array()) continue;
    reader.PushField("[" + std::to_string(i) + "]");
    // The &= evaluates the call even when ok is already false, so every item outside the range is
    // reported, not just the first.
    ok &= NumbersInRangeAt(value[i], range, reader, depth + 1);
    reader.PopField();
  }
  return ok;
}
}  // namespace

bool NumbersInRange(const Json& value, const FieldInfo::NumberRange& range, FieldReader& reader) {
  return NumbersInRangeAt(value, range, reader, 0);
}

namespace {
// What the declaration asks of the value beyond its type; false (after reporting) when the
// value is refused and must not be read.
bool MeetsConstraints(const FieldInfo& field, const Json& value, FieldReader& reader) {
  if (field.range && !NumbersInRange(value, *field.range, reader)) return false;
  // A null or a number passes here: null is the concern of Required, and a wrong type is reported
  // by the codec.
  if (field.notEmpty && (value.is_array() || value.is_string()) && value.empty()) {
    reader.Error(value.is_array() ? "is empty (at least one item is needed)"
                                  : "is empty (a text is needed)");
    return false;
  }
  // An empty text means no picture and is accepted unless the field is also NotEmpty.
  if (field.picture && value.is_string() && !value.empty()) {
    if (const std::string why = reader.CheckPicture(value.get<std::string>()); !why.empty()) {
      reader.Error(why);
      return false;
    }
  }
  if (field.buildIndex && value.is_number_integer()) {
    const std::optional<std::size_t> scenes = reader.SceneCount();
    const std::int64_t index = value.get<std::int64_t>();
    // With 3 scenes the indices 0 to 2 pass, while 3 and -1 are refused. When the reader does not
    // know the scene list, the index goes unchecked.
    if (scenes && (index < 0 || static_cast<std::uint64_t>(index) >= *scenes)) {
      reader.Error("there is no scene at build index " + value.dump() + " (the scene list names " +
                   std::to_string(*scenes) + ")");
      return false;
    }
  }
  return true;
}
}  // namespace

// Works in two passes: the first over the keys the data has, the second over the required fields,
// since an absent key never turns up in the first. Reserved keys are skipped without a report
// because they belong to the caller.
void ReadDeclaredFields(void* owner, const std::vector<FieldInfo>& fields, const Json& object,
                        FieldReader& reader, std::initializer_list<std::string_view> reservedKeys) {
  for (const auto& [key, value] : object.items()) {
    bool reserved = false;
    for (std::string_view r : reservedKeys) reserved |= (key == r);
    if (reserved) continue;
    const FieldInfo* field = nullptr;
    for (const FieldInfo& f : fields) {
      if (f.name == key) {
        field = &f;
        break;
      }
    }
    // Pushed before the field is known, so that an unknown key is reported under its own name.
    reader.PushField(key);
    if (!field) {
      reader.Error("unknown field");
    } else if (MeetsConstraints(*field, value, reader)) {
      field->read(owner, value, reader);
    }
    reader.PopField();
  }
  for (const FieldInfo& f : fields) {
    if (!f.required) continue;
    const auto it = object.find(f.name);
    // Null counts as not given, because some readers, such as ReadRefJson, accept it without a
    // report.
    if (it != object.end() && !it->is_null()) continue;
    reader.PushField(f.name);
    reader.Error(it == object.end() ? "is required but missing" : "is required (not null)");
    reader.PopField();
  }
}

Json WriteDeclaredFields(const void* owner, const std::vector<FieldInfo>& fields) {
  Json out = Json::object();
  for (const FieldInfo& f : fields) out[f.name] = f.write(owner);
  return out;
}

namespace {
// The number as text for messages: 1e+400 does not fit a double, so the JSON's own form.
std::string NumberText(const Json& j) {
  return j.dump();
}
}  // namespace

bool ReadInteger(const Json& j, long double min, long double max, long double& out,
                 FieldReader& r) {
  long double value = 0;
  // Tested first because is_number_integer is also true for unsigned values, and those above the
  // signed 64-bit maximum would not survive the signed branch.
  if (j.is_number_unsigned()) {
    value = static_cast<long double>(j.get<std::uint64_t>());
  } else if (j.is_number_integer()) {
    value = static_cast<long double>(j.get<std::int64_t>());
  } else if (j.is_number_float() && std::isfinite(j.get<double>()) &&
             std::trunc(j.get<double>()) == j.get<double>()) {
    value = static_cast<long double>(j.get<double>());
  } else {
    r.Error(std::string("expected an integer, found ") + JsonTypeName(j));
    return false;
  }
  if (value < min || value > max) {
    r.Error("the integer " + NumberText(j) + " is outside " + fmt::format("{:.0f}", min) + ".." +
            fmt::format("{:.0f}", max));
    return false;
  }
  out = value;
  return true;
}

bool ReadNumber(const Json& j, double& out, FieldReader& r, bool asFloat) {
  if (!j.is_number()) {
    r.Error(std::string("expected a number, found ") + JsonTypeName(j));
    return false;
  }
  const double value = j.get<double>();
  // 1e39 is finite as a double but beyond FLT_MAX (about 3.4e38), so it is refused for a float
  // field and accepted for a double.
  if (!std::isfinite(value) || (asFloat && std::fabs(value) > FLT_MAX)) {
    r.Error("the number " + NumberText(j) + " is too large");
    return false;
  }
  out = value;
  return true;
}

// Reads all or nothing: the numbers are gathered in a local array and copied to out only when each
// one has passed. That array holds four, so count must be at most 4.
void ReadFloats(const Json& j, float* out, int count, FieldReader& r) {
  if (!j.is_array() || static_cast<int>(j.size()) != count) {
    return r.Error(
        "expected an array of " + std::to_string(count) + " numbers, found " +
        (j.is_array() ? "an array of " + std::to_string(j.size()) : std::string(JsonTypeName(j))));
  }
  double values[4] = {0, 0, 0, 0};
  for (int i = 0; i < count && i < 4; ++i) {
    const Json& item = j[static_cast<std::size_t>(i)];
    if (!item.is_number()) return r.Error("expected numbers in the array");
    r.PushField("[" + std::to_string(i) + "]");
    const bool ok = ReadNumber(item, values[i], r, true);
    // Popped before the early return, or later messages would carry this index in their path.
    r.PopField();
    if (!ok) return;
  }
  for (int i = 0; i < count && i < 4; ++i) out[i] = static_cast<float>(values[i]);
}

// The shape is checked here before ReadFloats, so that the message asks for Euler degrees and not
// just for an array of numbers.
void FieldCodec<Quat>::Read(const Json& j, Quat& v, FieldReader& r) {
  Vec3 euler{0};
  bool ok = true;
  if (j.is_array() && j.size() == 3) {
    for (const Json& x : j) ok &= x.is_number();
  } else {
    ok = false;
  }
  if (!ok)
    return r.Error(std::string("expected Euler degrees [x, y, z], found ") + JsonTypeName(j));
  ReadFloats(j, &euler.x, 3, r);
  v = EulerToQuat(euler);
}

// Several Euler triples can describe one rotation, so the angles written may differ from those
// authored.
Json FieldCodec<Quat>::Write(const Quat& v) {
  const Vec3 e = QuatToEuler(v);
  return Json::array({e.x, e.y, e.z});
}

void FieldCodec<Color>::Read(const Json& j, Color& v, FieldReader& r) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    unsigned rgba[4] = {0, 0, 0, 255};
    // The digits are checked here so that std::stoul below cannot throw on them.
    const bool shapeOk = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                         s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
    if (!shapeOk)
      return r.Error("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found \"" + s + "\"");
    // For "#FF8000" the loop takes FF, 80 and 00, giving 255, 128 and 0, and alpha keeps its 255.
    // Nine characters give a fourth round, which sets alpha.
    for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i)
      rgba[i] = std::stoul(s.substr(1 + i * 2, 2), nullptr, 16);
    v = {rgba[0] / 255.0f, rgba[1] / 255.0f, rgba[2] / 255.0f, rgba[3] / 255.0f};
    return;
  }
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    // Alpha stays 1 when the array has three items. Channels are not clamped, so values above 1
    // are kept.
    float c[4] = {0, 0, 0, 1};
    ReadFloats(j, c, static_cast<int>(j.size()), r);
    v = {c[0], c[1], c[2], c[3]};
    return;
  }
  r.Error(std::string("expected a colour (\"#RRGGBB\" or [r, g, b, a]), found ") + JsonTypeName(j));
}

// Written as floats, not as hex text, which would round to steps of 1/255 and could not hold
// values above 1.
Json FieldCodec<Color>::Write(const Color& v) {
  return Json::array({v.r, v.g, v.b, v.a});
}

// Out is null on each path that fails, and a JSON null gives null without a report. "#hero" looks
// up "hero" in the file being read; a text without the # is loaded as a template path.
void ReadRefJson(const Json& j, Referenceable*& out, FieldReader& r) {
  out = nullptr;
  if (j.is_null()) return;
  if (!j.is_string())
    return r.Error(std::string("expected a reference (\"#id\" or a template path), found ") +
                   JsonTypeName(j));
  const std::string text = j.get<std::string>();
  if (text.empty()) return r.Error("empty reference");
  if (text[0] == '#') {
    // The view points into the local text, so it is valid only during this call.
    out = r.ResolveLocal(std::string_view(text).substr(1));
  } else {
    out = r.LoadTemplate(text);
  }
}

// A label for dumps, not a reference to read back: without the # ReadRefJson would take it for a
// template path. A null target fails both casts and gives "?".
std::string RefDescription(const Referenceable* target) {
  if (auto* object = dynamic_cast<const SceneObject*>(target)) return object->Name();
  if (auto* component = dynamic_cast<const Component*>(target)) {
    return component->Object().Name() + "/" + component->Type().name;
  }
  return "?";
}

// Defined here because the header only forward-declares SceneObject. Components are tried in the
// object's own order and the first match wins.
Component* FirstComponentWhere(Referenceable* target, bool (*match)(Component*)) {
  auto* object = dynamic_cast<SceneObject*>(target);
  if (!object) return nullptr;
  for (const auto& c : object->Components()) {
    if (match(c.get())) return c.get();
  }
  return nullptr;
}

}  // namespace ql
