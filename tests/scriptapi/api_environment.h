// Installs the script API before the first test of the program, as the program does before anything
// builds a Lua state.
#pragma once

#include <gtest/gtest.h>

#include "scriptapi/scriptapi.h"

namespace apitest {

class ScriptApiEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { InstallScriptApi(); }
};

inline ::testing::Environment* const script_api_environment =
    ::testing::AddGlobalTestEnvironment(new ScriptApiEnvironment);

}  // namespace apitest
