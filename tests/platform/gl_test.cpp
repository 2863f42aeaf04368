// The shader form: desktop sources pass unchanged; only the version line is ever replaced.
#include <gtest/gtest.h>

#include <string>

#include "engine/platform/gl.h"

namespace ql {
namespace {

TEST(PortableShader, KeepsTheBodyAndAnyOtherVersionLine) {
  const std::string body = "\nout vec4 color;\nvoid main() { color = vec4(1.0); }\n";
  const std::string desktop = "#version 330 core" + body;
  const std::string portable = platform::PortableShader(desktop);
  ASSERT_GE(portable.size(), body.size());
  EXPECT_EQ(portable.substr(portable.size() - body.size()), body);
  EXPECT_EQ(portable.rfind("#version", 0), 0u);
  EXPECT_EQ(portable.find("#version", 1), std::string::npos);
  const std::string other = "#version 450\nvoid main() {}\n";
  EXPECT_EQ(platform::PortableShader(other), other);
}

}  // namespace
}  // namespace ql
