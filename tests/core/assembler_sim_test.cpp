// The assembler run: gpasm in the assembly file's folder, its files read back, and whole
// compiles from BASIC source to a HEX file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "core/assembler.h"
#include "platform/file_names.h"
#include "support/compile.h"
#include "support/gpasm.h"
#include "support/paths.h"

namespace {

using Lines = std::vector<std::string>;

// Holds a Compiler that has an assembly file on disk but no BASIC source behind it, so a test can
// call Run_assembler directly and then read the error result and word count back through the same
// object. The outputs share the base name "Prog One", blank included, with lower-case extensions.
struct AsmRun {
  Compiler c;
  explicit AsmRun(const std::string& folder, const std::string& text) {
    c.paths.asm_file_path = folder + "/Prog One.ASM";
    Write_file(c.paths.asm_file_path, text);
  }
};

// Two instructions of one program word each, nop and goto, which is where the expected words_used
// of 2 comes from.
const char* const kGood = "\tLIST P = 16F84, r = DEC\r\n\t#include <p16f84.inc>\r\n\torg 0\r\n\tnop\r\n\tgoto $\r\n\tEND\r\n";
// The label nowhere is never defined, so the one goto is enough to make the assembly fail with a
// message that names it.
const char* const kBad = "\tLIST P = 16F84, r = DEC\r\n\t#include <p16f84.inc>\r\n\torg 0\r\n\tgoto nowhere\r\n\tEND\r\n";

TEST(Assembler, AssemblesInTheFilesFolder) {
  // The folder has a blank as well as the file name, so a path split at blanks anywhere on the way
  // to gpasm would fail here.
  std::string dir = Make_temp_dir("asm") + "/with blank";
  std::filesystem::create_directories(dir);
  AsmRun run(dir, kGood);
  EXPECT_EQ(Run_assembler(run.c), 1);
  EXPECT_TRUE(File_exists(dir + "/Prog One.hex"));
  EXPECT_EQ(Count_assembler_errors(run.c), 0);
  EXPECT_TRUE(Read_words_used(run.c));
  EXPECT_EQ(run.c.driver.words_used, 2);
}

TEST(Assembler, FailureLeavesNoStaleHexFile) {
  std::string dir = Make_temp_dir("asm");
  AsmRun run(dir, kBad);
  // This is a well-formed HEX file holding just the end record, so if it survived the failed run
  // it would pass for fresh output.
  Write_file(dir + "/Prog One.hex", ":00000001FF\n");   // from an earlier compile
  Write_file(dir + "/Prog One.lst", "Program Memory Words Used:    77\n");
  EXPECT_EQ(Run_assembler(run.c), 0);
  EXPECT_FALSE(File_exists(dir + "/Prog One.hex"));
  // The 2 is a result code, not a tally: a single bad goto already gives it, while 0 means an
  // error file without error lines.
  EXPECT_EQ(Count_assembler_errors(run.c), 2);
  ASSERT_GE(run.c.lists.loadfile.Count(), 1u);
  EXPECT_NE(run.c.lists.loadfile.Line(0).find("nowhere"), std::string::npos);
}

// The shipped examples that today's statements compile, from a copy in a fresh folder.
TEST(Assembler, ExamplesCompileToHexFiles) {
  struct Case {
    const char* file;
    const char* device;
  };
  for (const Case& k : {Case{"assign.bas", "16F877A"}, Case{"routines12.bas", "12F509"}}) {
    std::string dir = Make_temp_dir("example");
    std::string path = dir + "/" + k.file;
    Write_file(path, Read_file(Source_dir() + "/examples/" + k.file));
    CompileRun run = Compile_file(path);
    EXPECT_EQ(run.exit_status, 0) << k.file;
    ASSERT_FALSE(run.result.empty()) << k.file;
    // Assembling the generated file a second time gives an independent word count to hold the
    // compiler's result against. The comma after the count keeps 12 from matching 123.
    AssembleResult again = Assemble_file(Change_file_ext(path, ".ASM"));
    ASSERT_TRUE(again.ok) << again.Diagnostics();
    EXPECT_EQ(run.result[0].rfind(std::string(k.device) + "," + std::to_string(again.Words_used()) + ",", 0), 0u)
        << run.result[0];
    EXPECT_TRUE(File_exists(Change_file_ext(path, ".hex"))) << k.file;
  }
}

TEST(Assembler, RelativeSourcePathFromAnotherFolder) {
  std::string dir = Make_temp_dir("relative");
  std::filesystem::create_directories(dir + "/sub");
  Write_file(dir + "/sub/prog.bas", "DEVICE 16F84\r\n");
  std::string here = std::filesystem::current_path().string();
  ASSERT_EQ(chdir(dir.c_str()), 0);
  CompileRun run = Compile_file("sub/prog.bas");
  // The working folder belongs to the whole process, so it is put back before the outcome is
  // checked and later tests start where they expect.
  ASSERT_EQ(chdir(here.c_str()), 0);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_TRUE(File_exists(dir + "/sub/prog.hex"));
}

TEST(Assembler, AssemblerErrorsBecomeTheResult) {
  // The @ line goes through to gpasm as it stands, so the undefined label is found by the
  // assembler and not by the compiler.
  CompileRun run = Compile_text("DEVICE 16F84\r\n@ goto nowhere\r\n");
  EXPECT_EQ(run.exit_status, 1);
  ASSERT_EQ(run.result.size(), 2u);
  EXPECT_EQ(run.result[0], "ASSEMBLER ERRORS");
  EXPECT_EQ(run.result[1].rfind("Error[113]", 0), 0u) << run.result[1];
  EXPECT_FALSE(File_exists(Change_file_ext(run.source_path, ".lst")));
  EXPECT_TRUE(File_exists(Change_file_ext(run.source_path, ".err")));
}

// Routines asked for by name alone assemble, with those they call.
TEST(Assembler, EnabledRoutinesByNameAssemble) {
  CompileRun run = Compile_text("DEVICE 16F84\r\n#ENABLE MULTIPLY, LCD_CURSOR, KEYPAD\r\n");
  EXPECT_EQ(run.exit_status, 0) << (run.result.size() > 1 ? run.result[1] : "");
  // A missing error file and an empty one both count as success; the file is read only once it is
  // known to exist.
  EXPECT_FALSE(File_exists(Change_file_ext(run.source_path, ".err")) &&
               !Read_lines(Change_file_ext(run.source_path, ".err")).empty());
}

// CONFIG's fuse line with CONFIG_REQ in column 0, the 12-bit calibration word and the
// watchdog: the library file's header lines that gpasm must accept.
TEST(Assembler, HeaderDirectivesAssemble) {
  for (const char* source : {"DEVICE 16F84\r\nCONFIG XT_OSC, WDT_OFF, PWRTE_ON\r\n",
                             "DEVICE 12F509\r\nSET_OSCCAL $40\r\nDECLARE WATCHDOG ON\r\n"}) {
    CompileRun run = Compile_text(source);
    EXPECT_EQ(run.exit_status, 0) << source << (run.result.size() > 1 ? run.result[1] : "");
  }
}

// A routine asked for by #ENABLE alone finds its registers: the library declares them.
TEST(Assembler, EnabledRoutinesAssemble) {
  for (const char* device : {"12F509", "16F877A"}) {
    CompileRun run = Compile_text(std::string("DEVICE ") + device +
                                  "\r\n#ENABLE MULTIPLY, DIVIDE, LEFTSHIFT, RIGHTSHIFT, NEGATE, TOGGLE, LOOKUPL\r\n");
    EXPECT_EQ(run.exit_status, 0) << device;
    ASSERT_FALSE(run.result.empty());
    // A successful result starts with the device name, where a failed assembly would put the
    // "ASSEMBLER ERRORS" heading.
    EXPECT_EQ(run.result[0].rfind(device, 0), 0u) << run.result[0];
  }
}

}  // namespace
