// Consoles started at once on one database: each command line runs in a
// shell of its own with its own log, and all are waited for.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

struct TConsoleResult {
  int Exit = -1;
  std::string Log;
};

// ZK_HOME is Home for each; the logs are Home/<Name><n>.log.
inline std::vector<TConsoleResult> RunConsolesAtOnce(const std::filesystem::path& Home, const std::string& Name,
                                                     const std::vector<std::string>& Commands) {
  std::string all;
  for (size_t i = 0; i < Commands.size(); ++i) {
    const std::string file = (Home / (Name + std::to_string(i))).string();
    all += "(ZK_HOME='" + Home.string() + "' " + Commands[i] + " > '" + file + ".log' 2>&1; echo $? > '" + file +
           ".rc') & ";
  }
  EXPECT_EQ(std::system((all + "wait").c_str()), 0);
  std::vector<TConsoleResult> results(Commands.size());
  for (size_t i = 0; i < Commands.size(); ++i) {
    const std::filesystem::path file = Home / (Name + std::to_string(i));
    std::ifstream(file.string() + ".rc") >> results[i].Exit;
    std::ifstream in(file.string() + ".log");
    results[i].Log.assign(std::istreambuf_iterator<char>(in), {});
  }
  return results;
}

// One console did what all were asked; each other one failed (exit 1)
// telling the operator's refusal, and none showed the database's raw error.
inline void ExpectOneDoneOthersRefused(const std::vector<TConsoleResult>& Results, const std::string& Refusal) {
  int done = 0;
  for (const TConsoleResult& r : Results) {
    EXPECT_EQ(r.Log.find("ORA-"), std::string::npos) << r.Log;
    if (r.Exit == 0) {
      ++done;
      continue;
    }
    EXPECT_EQ(r.Exit, 1) << r.Log;
    EXPECT_NE(r.Log.find(Refusal), std::string::npos) << r.Log;
  }
  EXPECT_EQ(done, 1);
}
