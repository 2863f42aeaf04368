// IDescription: a debug widget with a line that says what it does.
#pragma once

#include <string>

namespace ql {

class IDescription {
 public:
  virtual ~IDescription() = default;
  virtual std::string Description() const = 0;
  virtual void SetDescription(std::string text) = 0;
};

}  // namespace ql
