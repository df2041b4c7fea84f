// A --set value taken as typed text, field by field: what each field stores and what it refuses,
// and why.

#include "setup/fields/typed_value.h"

#include <gtest/gtest.h>

#include <string>

#include "setup/fields/field_table.h"
#include "tests/setup/fields/typed_value_cases.h"

using namespace setup;

namespace {

using typed_value_cases::kTypedCases;
using typed_value_cases::Typed;

class TypedTable : public testing::TestWithParam<Typed> {};

TEST_P(TypedTable, StoresOrRefusesAsTheFormWould) {
  const Typed& c = GetParam();
  const TypedValue v = typedValue(fieldSpec(c.field), c.utf8);
  EXPECT_EQ(v.accepted, c.accepted) << v.why;
  EXPECT_EQ(c.accepted ? v.value : v.why, c.result);
}

INSTANTIATE_TEST_SUITE_P(Set, TypedTable, testing::ValuesIn(kTypedCases),
                         [](const testing::TestParamInfo<Typed>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
