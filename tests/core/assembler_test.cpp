// Reading back what the assembler wrote: the error file and the listing's word count.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <cstdlib>

#include "core/assembler.h"
#include "platform/file_names.h"
#include "platform/ui.h"
#include "support/compile.h"
#include "support/paths.h"

namespace {

struct AsmFiles {
  Compiler c;
  std::string dir = Make_temp_dir("asmfiles");
  AsmFiles() { c.paths.asm_file_path = dir + "/PROG.ASM"; }
};

TEST(AssemblerFiles, ErrorFileLinesStartingErAreErrors) {
  struct Case {
    const char* text;
    std::int32_t result;
  };
  const Case cases[] = {
      {"Error[113]   prog.asm 4 : Symbol not previously defined: \"nowhere\"\n", 2},
      {"Warning[202] prog.asm 3 : Argument out of range.\nMessage[302] prog.asm 5 : Register in operand\n", 0},
      {"", 0},
      {"E\n", 0},
      {"error in small letters\n", 0},
      {"Message[1]\nError[101] prog.asm 9 : ERROR directive\n", 2},
  };
  for (const auto& k : cases) {
    AsmFiles f;
    Write_file(f.dir + "/PROG.err", k.text);   // the assembler's lower-case name
    EXPECT_EQ(Count_assembler_errors(f.c), k.result) << k.text;
  }
  AsmFiles none;
  EXPECT_EQ(Count_assembler_errors(none.c), 1);
  EXPECT_TRUE(none.c.lists.loadfile.Empty());
}

TEST(AssemblerFiles, ErrorLinesStayInLoadfile) {
  AsmFiles f;
  Write_file(f.dir + "/PROG.err", "Error[113]   PROG.ASM 4 : x\r\nError[113]   PROG.ASM 5 : y\r\n");
  EXPECT_EQ(Count_assembler_errors(f.c), 2);
  EXPECT_EQ(f.c.lists.loadfile.Count(), 2u);
  EXPECT_EQ(f.c.lists.loadfile.Line(1), "Error[113]   PROG.ASM 5 : y");
}

TEST(AssemblerFiles, WordsUsedFromTheListing) {
  AsmFiles f;
  f.c.driver.words_used = 99;
  EXPECT_EQ(Read_listing_words_used(f.c), 0);   // no listing
  EXPECT_EQ(f.c.driver.words_used, 0);
  // A long line before the summary does not stop the reading; the last match counts.
  Write_file(f.dir + "/PROG.lst", std::string(400, 'x') + "\nProgram Memory Words Used:    17\n" +
                                      "program memory words used:  1234\nProgram Memory Words Free:  7000\n");
  EXPECT_EQ(Read_listing_words_used(f.c), 1);
  EXPECT_EQ(f.c.driver.words_used, 1234);
  Write_file(f.dir + "/PROG.lst", "no summary here\n");
  f.c.driver.words_used = 0;
  EXPECT_TRUE(Read_words_used(f.c));
  EXPECT_EQ(f.c.driver.words_used, 0);
}

TEST(AssemblerFiles, MissingAssemblerIsReported) {
  AsmFiles f;
  RecordingUi ui;
  f.c.ui = &ui;
  Write_file(f.c.paths.asm_file_path, "\tEND\r\n");
  const char* old = std::getenv("PATH");
  std::string saved = old ? old : "";
  setenv("PATH", f.dir.c_str(), 1);   // a folder without gpasm
  std::int32_t result = Run_assembler(f.c);
  setenv("PATH", saved.c_str(), 1);
  EXPECT_EQ(result, 0);
  ASSERT_EQ(ui.report_lines.size(), 1u);
  EXPECT_EQ(ui.report_lines[0].rfind("Unable to Find gpasm", 0), 0u) << ui.report_lines[0];
}

// An assembler that dies on a signal: the result says it crashed and with which signal,
// whether it left no files or an empty error file behind.
TEST(AssemblerFiles, CrashedAssemblerIsReportedInTheResult) {
  struct Case {
    const char* what;
    const char* before_crash;   // shell lines the fake assembler runs first
  };
  const Case cases[] = {
      {"no files", ""},
      {"an empty error file", "for a; do last=$a; done\n: > \"${last%.*}.err\"\n"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    const std::string folder = Make_temp_dir("crashing");
    const std::string fake = folder + "/gpasm";
    Write_file(fake, std::string("#!/bin/sh\n") + k.before_crash + "kill -SEGV $$\n");
    ASSERT_EQ(chmod(fake.c_str(), 0755), 0);
    const std::string path = folder + "/prog.bas";
    Write_file(path, "DEVICE 16F84\r\nDIM X AS BYTE\r\nX = 1\r\n");
    const char* old = std::getenv("PATH");
    const std::string saved = old ? old : "";
    setenv("PATH", folder.c_str(), 1);   // the fake in place of gpasm
    CompileRun run = Compile_file(path);
    setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(run.exit_status, 1);
    ASSERT_GE(run.result.size(), 2u);
    EXPECT_EQ(run.result[0], "ASSEMBLER ERRORS");
    EXPECT_EQ(run.result[1].rfind("\tThe assembler gpasm crashed (signal " + std::to_string(SIGSEGV) + ", ", 0), 0u)
        << run.result[1];
    EXPECT_FALSE(File_exists(Change_file_ext(path, ".hex")));
  }
}

}  // namespace
