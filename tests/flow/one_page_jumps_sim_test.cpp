// Jumps on devices with a single code page, where the library's page macros have no page
// bits to set: every paged jump form assembles with labels behind and ahead of it, and the
// bit-test branches of BRANCH and BRANCHL run right on the chip.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/program_sim.h"

namespace {

// The 12-bit and 14-bit devices of the include folder with one program page, from their
// device files.
std::vector<std::string> One_page_devices() {
  std::vector<std::string> devices;
  for (const auto& entry : std::filesystem::directory_iterator(Source_dir() + "/dx_inc")) {
    const std::string file = entry.path().filename().string();
    if (file.size() < 6 || file[0] != 'P' || file.substr(file.size() - 4) != ".INF") continue;
    const std::vector<std::string> lines = Read_lines(entry.path().string());
    auto has = [&](const char* line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    const bool small_core = has("CORE = 12") || has("CORE = 14");
    const bool one_page = has("PIC_PAGES = 1");
    if (small_core && one_page) devices.push_back(file.substr(1, file.size() - 5));
  }
  std::sort(devices.begin(), devices.end());
  return devices;
}

std::string Replace_all(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The macro headers of a library file whose body is empty (the next line ends the macro).
std::vector<std::string> Empty_macros(const std::vector<std::string>& library) {
  std::vector<std::string> empty;
  for (std::size_t i = 0; i + 1 < library.size(); ++i) {
    std::string next = library[i + 1];
    next.erase(0, next.find_first_not_of(" \t"));
    std::transform(next.begin(), next.end(), next.begin(), [](unsigned char ch) { return std::tolower(ch); });
    if (library[i].find(" macro") != std::string::npos && next.rfind("endm", 0) == 0) empty.push_back(library[i]);
  }
  return empty;
}

// Every statement that jumps to a label of the program (LBL stands for it), with the label
// behind it and ahead of it, and those that jump through labels of their own, on every
// one-page device; a few statements to a program. The variables come after six others, so
// that on 12-bit devices they lie past the RAM that every bank shares and their bit tests
// take the long form through set@page.
TEST(OnePageJumps, EveryJumpFormAssemblesWithLabelsBehindAndAhead) {
  const std::vector<std::string> devices = One_page_devices();
  for (const char* expected : {"12F508", "16F54", "12F629", "16F84A"}) {
    EXPECT_NE(std::find(devices.begin(), devices.end(), expected), devices.end()) << expected;
  }
  const std::vector<std::vector<std::string>> programs = {
      {"BRANCH T, [LBL]", "BRANCH B, [LBL, LBL]", "BRANCH B.0, [LBL]", "BRANCH W, [LBL]"},
      {"BRANCHL T, [LBL]", "BRANCHL B, [LBL, LBL]", "BRANCHL B.0, [LBL]"},
      {"GOTO LBL", "GOSUB LBL", "CALL LBL", "RETURN"},
      {"IF T = 1 THEN LBL", "IF B.0 = 0 THEN LBL", "IF B = 3 THEN LBL", "IF B < C THEN LBL"},
      {"IF W >= 300 THEN LBL", "IF B = 3 AND T = 0 THEN LBL", "BUTTON PORTB.0, 0, 255, 0, C, 1, LBL"},
      {"LOOKUP B, [1, 2, 3], C", "LOOKDOWN B, [4, 5], C", "LOOKUPL B, [1000, W], W", "FOR C = 1 TO B : NEXT"},
  };
  std::string declarations;
  for (int i = 0; i < 6; ++i) declarations += "DIM P" + std::to_string(i) + " AS BYTE\r\n";
  declarations += "DIM B AS BYTE\r\nDIM C AS BYTE\r\nDIM W AS WORD\r\nDIM T AS BIT\r\n";
  for (const auto& device : devices) {
    for (const auto& forms : programs) {
      std::string behind, ahead;
      for (const auto& form : forms) {
        behind += Replace_all(form, "LBL", "BEHIND") + "\r\n";
        ahead += Replace_all(form, "LBL", "AHEAD") + "\r\n";
      }
      const std::string source =
          "DEVICE " + device + "\r\n" + declarations + "BEHIND:\r\nB = B + 1\r\n" + behind + ahead + "AHEAD:\r\nEND\r\n";
      CompileRun run = Compile_text(source);
      EXPECT_EQ(run.exit_status, 0) << device << ":\n" << behind << Result_text(run);
      EXPECT_TRUE(Empty_macros(Read_lines(run.folder + "/prog.KWX")).empty()) << device;
    }
  }
}

// BRANCH with a BIT index back to a label before it, and BRANCHL with a bit of a BYTE to a
// label after it: on the 12F508 the loop runs until T is set and the jump passes over a
// store; the 16F54 has no simulator model and is assembled only.
TEST(OnePageJumps, BitIndexBranchesRunOnTheChip) {
  const std::string body =
      "DIM A1 AS BYTE\nDIM A2 AS BYTE\nDIM A3 AS BYTE\nDIM A4 AS BYTE\nDIM A5 AS BYTE\nDIM A6 AS BYTE\n"
      "DIM A7 AS BYTE\nDIM T AS BIT\nDIM B0 AS BYTE\n"
      "A1 = 0\nA2 = 0\nA3 = 0\nA4 = 0\nT = 0\n"
      "L:\nA1 = A1 + 1\nIF A1 = 3 THEN T = 1\nBRANCH T, [L]\n"
      "B0 = 4\nBRANCHL B0.0, [LBL0]\nA2 = 99\n"
      "LBL0:\nA3 = 5\nBRANCH T, [LBL1]\nA4 = 6\n"
      "LBL1:\nDone:\n@ goto Done\n";
  CompileRun assembled_only = Compile_text("DEVICE 16F54\n" + body);
  EXPECT_EQ(assembled_only.exit_status, 0) << Result_text(assembled_only);

  SimProgram p = Build_program("p12f508", "DEVICE 12F508\n" + body);
  ASSERT_TRUE(p.ok);
  const SimResult s = p.Run_to("Done", {static_cast<int>(p.Address("A1")), static_cast<int>(p.Address("A2")),
                                        static_cast<int>(p.Address("A3")), static_cast<int>(p.Address("A4"))},
                               {}, 100000);
  EXPECT_EQ(s.ram, (std::vector<int>{3, 0, 5, 6}));
}

}  // namespace
