// Names each instance of a parameterised test after its case's `name`, as in
// INSTANTIATE_TEST_SUITE_P(Blades, BladeReference, ValuesIn(kCases), CaseName()).
#pragma once

#include <string>

struct CaseName {
  template <typename TestInfo>
  std::string operator()(const TestInfo &test) const {
    return std::string(test.param.name);
  }
};
