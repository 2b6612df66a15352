// Programs that do not fit the device: the size message with the words over, before or after
// assembling, on both cores; and what a failed compile leaves beside the source.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_names.h"
#include "support/compile.h"
#include "support/paths.h"

namespace {

using Lines = std::vector<std::string>;

const std::string kDoesNotFit =
    "The program code does not fit in the PICmicro. Reduce the program size, or switch to a larger device.";

std::string Words(std::int64_t n) { return std::to_string(n) + (n == 1 ? " word" : " words"); }

// A program of straight-line code: `lines` two-word assignments and `nops` one-word NOPs.
std::string Straight_program(const std::string& device, long lines, long nops, const std::string& head = "") {
  std::string text = "DEVICE " + device + "\r\nDIM X AS BYTE\r\n" + head;
  for (long i = 0; i < lines; ++i) text += "X = " + std::to_string(1 + i % 200) + "\r\n";
  for (long i = 0; i < nops; ++i) text += "NOP\r\n";
  return text;
}

// The words in the status line of a successful compile ("16F877A,120,1,").
long Status_words(const CompileRun& run) {
  if (run.result.empty()) return -1;
  const std::string& status = run.result[0];
  const auto first = status.find(',');
  return first == std::string::npos ? -1 : std::stol(status.substr(first + 1));
}

// One table for both cores and every page count: 16F877A (4 pages of 2K), 16F628A (one
// page of 2K), 12F509 (two pages of 512, the top word the calibration value). A program
// may take the device's words less 2; the words of the start-up code are measured first.
TEST(ProgramSize, BoundaryOfEveryDevice) {
  struct Device {
    const char* name;
    long memory_words;
  };
  for (const Device& device : {Device{"16F877A", 8192}, Device{"16F628A", 2048}, Device{"12F509", 1024}}) {
    const long room = device.memory_words - 2;
    const long overhead = Status_words(Compile_text(Straight_program(device.name, 1, 0))) - 2;
    ASSERT_GT(overhead, 0) << device.name;
    // Just under, at, just over, and (12-bit) into the calibration word at the top.
    for (long offset : {-1L, 0L, 1L, 3L}) {
      const long words = room + offset;
      const long body = words - overhead;
      CompileRun run = Compile_text(Straight_program(device.name, body / 2, body % 2));
      const std::string where = std::string(device.name) + " " + Words(words);
      const bool hex = File_exists(Change_file_ext(run.source_path, ".hex"));
      if (offset <= 0) {
        EXPECT_EQ(run.exit_status, 0) << where;
        EXPECT_EQ(Status_words(run), words) << where;
        EXPECT_TRUE(hex) << where;
        continue;
      }
      EXPECT_EQ(run.exit_status, 1) << where;
      const std::string available = " over the " + std::to_string(room) + " words available on the " + device.name + ".";
      if (offset == 1) {
        EXPECT_EQ(run.result, (Lines{"ERROR", kDoesNotFit,
                                     "\tThe program needs " + Words(words) + ": " + Words(offset) + available}))
            << where;
      } else {
        // Found before assembling (a count of the least it needs) or after.
        ASSERT_EQ(run.result.size(), 3u) << where;
        EXPECT_EQ(run.result[1], kDoesNotFit) << where;
        const bool exact = run.result[2] == "\tThe program needs " + Words(words) + ": " + Words(offset) + available;
        const bool early = run.result[2].rfind("\tThe program needs at least ", 0) == 0 &&
                           run.result[2].find(available) != std::string::npos;
        EXPECT_TRUE(exact || early) << where << run.result[2];
      }
      EXPECT_FALSE(hex) << where;
      EXPECT_FALSE(File_exists(Change_file_ext(run.source_path, ".lst"))) << where;
    }
  }
}

// Jump tables kept inside 256-word blocks leave gaps: the assembler's count stays under
// the device's size while the code runs on past the end of memory (over the configuration
// word and the EEPROM data). That is measured from what was assembled.
TEST(ProgramSize, CodePastTheEndWithGapsDoesNotFit) {
  std::string values;
  for (int i = 0; i < 110; ++i) values += (i ? "," : "") + std::to_string(i % 10);
  std::string text = "DEVICE 16F877A\r\nDIM A AS BYTE\r\nDIM B AS BYTE\r\n";
  for (int i = 0; i < 64; ++i) text += "A = LOOKUP B, [" + values + "]\r\n";
  CompileRun run = Compile_text(text);
  EXPECT_EQ(run.exit_status, 1);
  ASSERT_EQ(run.result.size(), 3u);
  EXPECT_EQ(run.result[1], kDoesNotFit);
  EXPECT_EQ(run.result[2].rfind("\tThe code runs ", 0), 0u) << run.result[2];
  EXPECT_NE(run.result[2].find(" words past the end of the 16F877A's program memory (8190 words available)."),
            std::string::npos)
      << run.result[2];
  EXPECT_FALSE(File_exists(Change_file_ext(run.source_path, ".hex")));
}

// A large program of mixed statements whose page-selecting jumps and calls cannot settle
// past the end of memory: the assembler fails ("Address label duplicated or different in
// second pass"), and the size message stands alone in its place.
TEST(ProgramSize, AssemblerFailingPastTheEndGivesTheSizeMessage) {
  std::string text = "DEVICE 16F877A\r\nDIM A AS BYTE\r\nDIM B AS BYTE\r\nDIM W AS WORD\r\nDIM I AS BYTE\r\n";
  for (int k = 1; k <= 112; ++k) {
    const std::string n = std::to_string(k);
    text += "A = A + " + std::to_string(k % 200 + 1) + "\r\nW = W * " + std::to_string(k % 7 + 2) +
            "\r\nIF A > " + std::to_string(k % 100) + " THEN\r\nB = B - 1\r\nENDIF\r\nFOR I = 1 TO " +
            std::to_string(k % 9 + 2) + "\r\nB = B + I\r\nNEXT\r\nGOSUB S" + n +
            "\r\nA = LOOKUP B, [1,2,3,4,5]\r\nHIGH PORTB.1\r\nDELAYMS 10\r\nGOTO J" + n + "\r\nS" + n +
            ":\r\nB = B ^ A\r\nRETURN\r\nJ" + n + ":\r\n";
  }
  CompileRun run = Compile_text(text, {"-q"});
  EXPECT_EQ(run.exit_status, 1);
  ASSERT_EQ(run.result.size(), 3u);
  EXPECT_EQ(run.result[0], "ERROR");
  EXPECT_EQ(run.result[1], kDoesNotFit);
  EXPECT_EQ(run.result[2].rfind("\tThe program needs 8", 0), 0u) << run.result[2];
  EXPECT_EQ(run.ui.report_lines.size(), 2u);
}

// 12-bit: jump tables that no longer fit in the lower half of a page, and straight code
// that runs into the GOSUB return stubs the library places at the top of memory: the size
// message after assembling, not the assembler's own errors.
TEST(ProgramSize, TwelveBitCodeRunningIntoTheTopOfMemory) {
  std::string tables, gosubs;
  for (int i = 0; i < 12; ++i) {
    const std::string n = std::to_string(i);
    const std::string gosub = "GOSUB S" + n + "\r\nGOTO J" + n + "\r\nS" + n + ":\r\nB = B * A\r\nRETURN\r\nJ" + n + ":\r\n";
    tables += "A = LOOKUP B, [1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20]\r\n" + gosub;
    gosubs += gosub;
  }
  struct Case {
    std::string head;
    long lines;
    const char* detail;
  };
  for (const Case& k : {Case{tables, 60, "\tThe code runs "}, Case{gosubs, 380, "\tThe program needs 10"}}) {
    CompileRun run = Compile_text(Straight_program("12F509", k.lines, 0, "DIM A AS BYTE\r\nDIM B AS BYTE\r\n" + k.head));
    EXPECT_EQ(run.exit_status, 1) << k.detail;
    ASSERT_EQ(run.result.size(), 3u) << k.detail;
    EXPECT_EQ(run.result[0], "ERROR");
    EXPECT_EQ(run.result[1], kDoesNotFit);
    EXPECT_EQ(run.result[2].rfind(k.detail, 0), 0u) << run.result[2];
    EXPECT_NE(run.result[2].find("1022 words available"), std::string::npos) << run.result[2];
  }
}

// Far over (64K words and more): refused before the assembler runs, with the size message
// alone.
TEST(ProgramSize, FarOverIsRefusedBeforeAssembling) {
  CompileRun run = Compile_text(Straight_program("16F877A", 33000, 0));
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.result, (Lines{"ERROR", kDoesNotFit,
                               "\tThe program needs at least 66000 words: at least 57810 words over the 8190 "
                               "words available on the 16F877A."}));
  EXPECT_FALSE(File_exists(Change_file_ext(run.source_path, ".err")));   // gpasm never ran
}

// Code the assembler may leave out counts nothing before assembling: these programs fit.
TEST(ProgramSize, ConditionalCodeIsNotCountedBeforeAssembling) {
  for (const std::string& head : {std::string("#IF 0\r\n"), std::string("@ if 0\r\n"), std::string("ASM\r\n  ifdef NEVER_DEFINED\r\nENDASM\r\n")}) {
    const std::string tail = head[0] == '#' ? "#ENDIF\r\nX = 1\r\n" : "@ endif\r\nX = 1\r\n";
    CompileRun run = Compile_text(Straight_program("16F628A", 1100, 0, head) + tail);
    EXPECT_EQ(run.exit_status, 0) << head << (run.result.size() > 1 ? run.result[1] : "");
  }
}

// A flood of assembler errors is cut to a few lines and a count.
TEST(ProgramSize, AssemblerErrorFloodIsCut) {
  std::string text = "DEVICE 16F84\r\n";
  for (int i = 0; i < 50; ++i) text += "@ goto nowhere" + std::to_string(i) + "\r\n";
  CompileRun run = Compile_text(text, {"-q"});
  EXPECT_EQ(run.exit_status, 1);
  ASSERT_EQ(run.result.size(), 12u);
  EXPECT_EQ(run.result[0], "ASSEMBLER ERRORS");
  EXPECT_NE(run.result[1].find("nowhere0"), std::string::npos) << run.result[1];
  EXPECT_EQ(run.result[11], "\t*** 40 more assembler lines not listed ***");
  EXPECT_EQ(run.ui.report_lines.size(), 12u);
}

// ---- What a compile leaves beside the source -----------------------------------------

const char* const kOutputs[] = {".ASM", ".KWX", ".hex", ".lst", ".cod", ".err"};

void Write_stale_outputs(const std::string& source) {
  for (const char* ext : kOutputs) Write_file(Change_file_ext(source, ext), "EARLIER RUN\r\n");
  Write_file(Change_file_ext(source, ".err"), "Error[113]   prog.ASM 1 : EARLIER RUN\r\n");
}

TEST(Outputs, NothingOfAnEarlierCompileLooksCurrentAfterAFailure) {
  struct Case {
    const char* source;
    const char* status;
    std::vector<const char*> kept;   // this compile's own files
  };
  const Case cases[] = {
      {"TIMER\r\n", "ERROR", {}},                                             // compile error
      {"DEVICE 16F84\r\n@ goto nowhere\r\n", "ASSEMBLER ERRORS", {".ASM", ".KWX", ".err"}},
  };
  for (const Case& k : cases) {
    const std::string folder = Make_temp_dir("earlier");
    const std::string path = folder + "/prog.bas";
    Write_file(path, k.source);
    Write_stale_outputs(path);
    CompileRun run = Compile_file(path);
    EXPECT_EQ(run.exit_status, 1) << k.source;
    ASSERT_FALSE(run.result.empty()) << k.source;
    EXPECT_EQ(run.result[0], k.status);
    for (const char* ext : kOutputs) {
      const std::string file = Change_file_ext(path, ext);
      bool kept = false;
      for (const char* own : k.kept) kept = kept || std::string(own) == ext;
      EXPECT_EQ(File_exists(file), kept) << k.source << ext;
      if (File_exists(file)) {
        EXPECT_EQ(Read_file(file).find("EARLIER RUN"), std::string::npos) << k.source << ext;
      }
    }
  }
}

TEST(Outputs, MissingAssemblerIsReportedInTheResult) {
  const std::string folder = Make_temp_dir("nogpasm");
  const std::string path = folder + "/prog.bas";
  Write_file(path, "DEVICE 16F84\r\nDIM X AS BYTE\r\nX = 1\r\n");
  Write_stale_outputs(path);
  const char* old = std::getenv("PATH");
  const std::string saved = old ? old : "";
  setenv("PATH", folder.c_str(), 1);   // a folder without gpasm
  CompileRun run = Compile_file(path);
  setenv("PATH", saved.c_str(), 1);
  EXPECT_EQ(run.exit_status, 1);
  ASSERT_GE(run.result.size(), 2u);
  EXPECT_EQ(run.result[0], "ASSEMBLER ERRORS");
  EXPECT_EQ(run.result[1].rfind("\tUnable to Find gpasm: the assembler was not found.", 0), 0u) << run.result[1];
  for (const auto& line : run.result) EXPECT_EQ(line.find("EARLIER RUN"), std::string::npos) << line;
  for (const char* ext : {".hex", ".lst", ".err", ".cod"}) EXPECT_FALSE(File_exists(Change_file_ext(path, ext))) << ext;
}

// The result file cannot be written (a folder stands in its place): exit status 1, the user
// sees every line it would have held and that failure, and no other output is left.
TEST(Outputs, UnwritableResultFailsAndShowsEverything) {
  struct Case {
    const char* source;
    std::vector<std::string> options;
    const char* first_line;
    const char* also_shown;   // a line of the compile's own report
  };
  const Case cases[] = {
      {"DEVICE 16F84\r\nDIM X AS BYTE\r\nX = 1\r\n", {"-q"}, "16F84,", "\tPROGRAM COMPILED OK. "},
      {"TIMER\r\n", {"-m"}, "ERROR", "Error at Line [1]"},
      {"DEVICE 16F84\r\n@ goto nowhere\r\n", {}, "ASSEMBLER ERROR", "Error[113]"},
  };
  for (const Case& k : cases) {
    const std::string folder = Make_temp_dir("unwritable");
    const std::string path = folder + "/prog.bas";
    Write_file(path, k.source);
    std::filesystem::create_directory(folder + "/prog.KWE");
    CompileRun run = Compile_file(path, k.options);
    EXPECT_EQ(run.exit_status, 1) << k.source;
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/prog.KWE"));
    EXPECT_TRUE(run.ui.report_visible) << k.source;
    EXPECT_TRUE(run.ui.finished) << k.source;
    const auto& shown = run.ui.report_lines;
    ASSERT_GE(shown.size(), 2u) << k.source;
    EXPECT_EQ(shown.front().rfind(k.first_line, 0), 0u) << shown.front();
    auto has = [&](const std::string& prefix) {
      for (const auto& line : shown) {
        if (line.rfind(prefix, 0) == 0) return true;
      }
      return false;
    };
    EXPECT_TRUE(has("The result file " + folder + "/prog.KWE cannot be written.")) << k.source;
    EXPECT_TRUE(has(k.also_shown)) << k.source;
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"prog.KWE", "prog.bas"})) << k.source;
  }
}

}  // namespace
