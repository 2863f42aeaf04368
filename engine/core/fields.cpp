#include "engine/core/fields.h"

#include <cstdio>

#include "engine/core/scene_object.h"

namespace ql {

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
    reader.PushField(key);
    if (!field) {
      reader.Error("unknown field");
    } else {
      field->read(owner, value, reader);
    }
    reader.PopField();
  }
}

Json WriteDeclaredFields(const void* owner, const std::vector<FieldInfo>& fields) {
  Json out = Json::object();
  for (const FieldInfo& f : fields) out[f.name] = f.write(owner);
  return out;
}

void ReadFloats(const Json& j, float* out, int count, FieldReader& r) {
  if (!j.is_array() || static_cast<int>(j.size()) != count) {
    return r.Error(
        "expected an array of " + std::to_string(count) + " numbers, found " +
        (j.is_array() ? "an array of " + std::to_string(j.size()) : std::string(JsonTypeName(j))));
  }
  for (int i = 0; i < count; ++i) {
    if (!j[static_cast<std::size_t>(i)].is_number())
      return r.Error("expected numbers in the array");
  }
  for (int i = 0; i < count; ++i) out[i] = j[static_cast<std::size_t>(i)].get<float>();
}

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

Json FieldCodec<Quat>::Write(const Quat& v) {
  const Vec3 e = QuatToEuler(v);
  return Json::array({e.x, e.y, e.z});
}

void FieldCodec<Color>::Read(const Json& j, Color& v, FieldReader& r) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    unsigned rgba[4] = {0, 0, 0, 255};
    const bool shapeOk = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                         s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
    if (!shapeOk)
      return r.Error("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found \"" + s + "\"");
    for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i)
      rgba[i] = std::stoul(s.substr(1 + i * 2, 2), nullptr, 16);
    v = {rgba[0] / 255.0f, rgba[1] / 255.0f, rgba[2] / 255.0f, rgba[3] / 255.0f};
    return;
  }
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    float c[4] = {0, 0, 0, 1};
    ReadFloats(j, c, static_cast<int>(j.size()), r);
    v = {c[0], c[1], c[2], c[3]};
    return;
  }
  r.Error(std::string("expected a colour (\"#RRGGBB\" or [r, g, b, a]), found ") + JsonTypeName(j));
}

Json FieldCodec<Color>::Write(const Color& v) {
  return Json::array({v.r, v.g, v.b, v.a});
}

void ReadRefJson(const Json& j, Referenceable*& out, FieldReader& r) {
  out = nullptr;
  if (j.is_null()) return;
  if (!j.is_string())
    return r.Error(std::string("expected a reference (\"#id\" or a template path), found ") +
                   JsonTypeName(j));
  const std::string text = j.get<std::string>();
  if (text.empty()) return r.Error("empty reference");
  if (text[0] == '#') {
    out = r.ResolveLocal(std::string_view(text).substr(1));
  } else {
    out = r.LoadTemplate(text);
  }
}

std::string RefDescription(const Referenceable* target) {
  if (auto* object = dynamic_cast<const SceneObject*>(target)) return object->Name();
  if (auto* component = dynamic_cast<const Component*>(target)) {
    return component->Object().Name() + "/" + component->Type().name;
  }
  return "?";
}

Component* FirstComponentWhere(Referenceable* target, bool (*match)(Component*)) {
  auto* object = dynamic_cast<SceneObject*>(target);
  if (!object) return nullptr;
  for (const auto& c : object->Components()) {
    if (match(c.get())) return c.get();
  }
  return nullptr;
}

}  // namespace ql
