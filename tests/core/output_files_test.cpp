// The compile's outputs: the assembler's files checked whole, outputs made anew in place of
// links, and compiles that share outputs one after another.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/assembler.h"
#include "platform/assembler_process.h"
#include "platform/file_names.h"
#include "platform/output_files.h"
#include "support/paths.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;


// About 3000 words: its HEX file is some 16 KB and its listing some 57 KB.
const char* const kLongProgram = "DEVICE 16F877A\r\nDIM X AS BYTE\r\nX = 1\r\nASM\r\n fill 0, 3000\r\nENDASM\r\n";

std::vector<std::string> Names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The number after "words " in the compiler's state line; -1 when there is none.
long Words_shown(const std::string& output) {
  const std::size_t at = output.find(" words ");
  return at == std::string::npos ? -1 : std::stol(output.substr(at + 7));
}

TEST(OutputFiles, HexFilesAndListingsMustBeWhole) {
  struct Case {
    const char* what;
    const char* hex;
    const char* fault;   // "" for a whole file
  };
  const Case cases[] = {
      {"whole", ":020000000A28CC\n:02400E00F13F80\n:00000001FF\n", ""},
      {"CR LF line ends", ":020000000A28CC\r\n:00000001FF\r\n", ""},
      {"no end record", ":020000000A28CC\n", "prog.hex ends without its end record"},
      {"cut inside a record", ":020000000A28CC\n:02400E00F1", "prog.hex line 2 is not a whole HEX record"},
      {"a checksum that does not hold", ":020000000A28CD\n:00000001FF\n", "prog.hex line 1 is not a whole HEX record"},
      {"a count longer than the record", ":030000000A28CB\n:00000001FF\n", "prog.hex line 1 is not a whole HEX record"},
      {"text after the end", ":020000000A28CC\n:00000001FF\n:00000001FF\n", "prog.hex line 3 is not a whole HEX record"},
      {"empty", "", "prog.hex ends without its end record"},
  };
  const TempDir dir("hex");
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Write_file(dir.path() + "/prog.hex", k.hex);
    EXPECT_EQ(Hex_file_fault(dir.path() + "/prog.hex"), k.fault);
  }
  Write_file(dir.path() + "/prog.lst", "...\nProgram Memory Words Used:    17\nProgram Memory Words Free:  1007\n");
  EXPECT_EQ(Listing_fault(dir.path() + "/prog.lst"), "");
  // Read in blocks: a summary line that a block ends inside is found all the same.
  Write_file(dir.path() + "/prog.lst", std::string(65526, 'x') +
                                           "\nProgram Memory Words Used:    17\nProgram Memory Words Free:  1007\n");
  EXPECT_EQ(Listing_fault(dir.path() + "/prog.lst"), "");
  Write_file(dir.path() + "/prog.lst", "...\nProgram Memory Words Used:    1");
  EXPECT_EQ(Listing_fault(dir.path() + "/prog.lst"), "the listing prog.lst ends before its memory summary");
}

// Under a file-size limit gpasm ends with status 0 and its files cut short: the compile
// fails, says so in the result and on the terminal, and leaves no HEX file. (The compiler
// ignores the limit's signal, so that gpasm, which inherits that, ends its writes with an
// error, as it does on a full disk.)
TEST(OutputFiles, AFileSizeLimitFailsTheCompile) {
  const std::string prlimit = Find_program_on_path("prlimit");
  if (prlimit.empty()) GTEST_SKIP() << "no prlimit to limit the file size";
  struct Case {
    int limit;           // bytes: every file larger is cut there
    const char* fault;   // what the result names
  };
  const Case cases[] = {{16384, "prog.hex line "}, {20000, "the listing prog.lst ends before its memory summary"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.limit);
    const TempDir dir("fsize");
    Write_file(dir.path() + "/prog.bas", kLongProgram);
    const ProcessResult out = Run_process(
        {prlimit, "--fsize=" + std::to_string(k.limit), Dorvex_binary(), dir.path() + "/prog.bas"}, dir, "", kHangGuardMs);
    EXPECT_EQ(out.exit_status, 1) << out.output;
    const std::string said = std::string("The assembler's output is incomplete (") + k.fault;
    const std::string result = Read_file(dir.path() + "/prog.KWE");
    EXPECT_EQ(result.rfind("ASSEMBLER ERRORS\r\n", 0), 0u) << result;
    EXPECT_NE(result.find(said), std::string::npos) << result;
    EXPECT_NE(out.output.find(said), std::string::npos) << out.output;
    EXPECT_NE(out.output.find("the disk may be full"), std::string::npos) << out.output;
    EXPECT_FALSE(Name_exists(dir.path() + "/prog.hex"));
    EXPECT_FALSE(Name_exists(dir.path() + "/prog.lst"));
  }
}

// Links in place of every earlier output (one leading nowhere among them) are removed, not
// written through: the files they lead to stay as they were, and the compile writes files
// of its own.
TEST(OutputFiles, LinksInPlaceOfEarlierOutputsAreNotWrittenThrough) {
  const TempDir dir("links");
  const TempDir outside("outside");
  Write_file(dir.path() + "/prog.bas", "DEVICE 16F84\r\nDIM X AS BYTE\r\nX = 1\r\n");
  const std::vector<std::string> outputs = {"prog.KWE", "prog.ASM", "prog.KWX", "prog.HEX",
                                            "prog.hex", "prog.lst", "prog.err", "prog.cod"};
  for (const auto& name : outputs) {
    Write_file(outside.path() + "/" + name, "KEEP " + name);
    fs::create_symlink(outside.path() + "/" + name, dir.path() + "/" + name);
  }
  fs::create_symlink(outside.path() + "/nowhere", dir.path() + "/prog.lst.x");
  fs::rename(dir.path() + "/prog.lst.x", dir.path() + "/prog.lst");   // the listing's link leads nowhere
  const ProcessResult out = Run_process({Dorvex_binary(), dir.path() + "/prog.bas"}, dir, "", kHangGuardMs);
  EXPECT_EQ(out.exit_status, 0) << out.output;
  for (const auto& name : outputs) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Read_file(outside.path() + "/" + name), "KEEP " + name);
    if (name == "prog.HEX") {
      EXPECT_FALSE(Name_exists(dir.path() + "/" + name));   // only removed: gpasm writes prog.hex
    } else {
      EXPECT_TRUE(Is_lone_regular_file(dir.path() + "/" + name));
    }
  }
  EXPECT_FALSE(Name_exists(outside.path() + "/nowhere"));
  EXPECT_EQ(Read_file(dir.path() + "/prog.KWE").rfind("16F84,", 0), 0u);
}

// The lock: taken by one at a time, a wait that ends when asked to or after its time, and
// no lock file left once it is let go.
TEST(OutputFiles, TheOutputLockIsExclusiveAndLeavesNoFile) {
  const TempDir dir("lock");
  const std::string path = dir.path() + "/prog.KWE.lock";
  OutputLock first;
  std::string why;
  ASSERT_EQ(first.Take(path, 0, nullptr, &why), OutputLock::Outcome::held) << why;
  OutputLock second;
  EXPECT_EQ(second.Take(path, 0, nullptr, &why), OutputLock::Outcome::busy);
  int asked = 0;
  EXPECT_EQ(second.Take(path, 600, [&] { return ++asked == 3; }, &why), OutputLock::Outcome::stopped);
  EXPECT_EQ(asked, 3);
  // Let go while the second waits: the second takes it, under the lock file as it is now.
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    first.Release();
  });
  EXPECT_EQ(second.Take(path, 600, nullptr, &why), OutputLock::Outcome::held) << why;
  release.join();
  EXPECT_TRUE(second.Held());
  EXPECT_TRUE(Name_exists(path));
  second.Release();
  EXPECT_FALSE(Name_exists(path));
  fs::create_symlink(dir.path() + "/elsewhere", path);
  EXPECT_EQ(second.Take(path, 0, nullptr, &why), OutputLock::Outcome::failed);
  EXPECT_FALSE(Name_exists(dir.path() + "/elsewhere"));
}

// A compile whose outputs another compile holds waits for it, and writes nothing meanwhile.
TEST(OutputFiles, ACompileWaitsWhileItsOutputsAreHeld) {
  const TempDir dir("held");
  Write_file(dir.path() + "/prog.bas", "DEVICE 16F84\r\nDIM X AS BYTE\r\nX = 1\r\n");
  Write_file(dir.path() + "/prog.ASM", "EARLIER");
  OutputLock held;
  std::string why;
  ASSERT_EQ(held.Take(dir.path() + "/prog.KWE.lock", 0, nullptr, &why), OutputLock::Outcome::held) << why;
  ProcessResult out;
  std::thread compile([&] { out = Run_process({Dorvex_binary(), dir.path() + "/prog.bas"}, dir, "", kHangGuardMs); });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(Read_file(dir.path() + "/prog.ASM"), "EARLIER");
  EXPECT_FALSE(Name_exists(dir.path() + "/prog.KWE"));
  held.Release();
  compile.join();
  EXPECT_EQ(out.exit_status, 0) << out.output;
  EXPECT_EQ(Names_in(dir), (std::vector<std::string>{"prog.ASM", "prog.KWE", "prog.KWX", "prog.bas", "prog.cod",
                                                      "prog.err", "prog.hex", "prog.lst"}));
}

// Two sources of one name in one folder (prog.bas and prog.txt) share their outputs. Compiled
// at the same moment, again and again, each reports its own program's words, and the HEX
// and the result left are those of one and the same program.
TEST(OutputFiles, CompilesSharingOutputsReportTheirOwnProgram) {
  std::string small = "DEVICE 16F877A\r\nDIM X AS BYTE\r\n";
  std::string large = small;
  for (int i = 0; i < 300; ++i) small += "X = X + 1\r\n";
  for (int i = 0; i < 400; ++i) large += "X = X * 3\r\n";
  // Each alone first: its words and its HEX file.
  const TempDir alone("alone");
  std::map<long, std::string> hex_of_words;
  std::map<std::string, long> words_of_source;
  for (const auto& [name, text] : {std::pair<std::string, std::string>{"small.bas", small}, {"large.bas", large}}) {
    Write_file(alone.path() + "/" + name, text);
    const ProcessResult out = Run_process({Dorvex_binary(), alone.path() + "/" + name}, alone, "", kHangGuardMs);
    ASSERT_EQ(out.exit_status, 0) << out.output;
    const long words = Words_shown(out.output);
    ASSERT_GT(words, 0) << out.output;
    hex_of_words[words] = Read_file(Change_file_ext(alone.path() + "/" + name, ".hex"));
    words_of_source[name == "small.bas" ? "prog.bas" : "prog.txt"] = words;
  }
  ASSERT_EQ(hex_of_words.size(), 2u);
  for (int race = 0; race < 8; ++race) {
    SCOPED_TRACE(race);
    const TempDir dir("race");
    Write_file(dir.path() + "/prog.bas", small);
    Write_file(dir.path() + "/prog.txt", large);
    std::map<std::string, ProcessResult> outs;
    std::vector<std::thread> compiles;
    for (const std::string name : {"prog.bas", "prog.txt"}) outs[name];
    for (auto& [name, out] : outs) {
      compiles.emplace_back([&, name = name] {
        out = Run_process({Dorvex_binary(), dir.path() + "/" + name}, dir, "", kHangGuardMs);
      });
    }
    for (auto& t : compiles) t.join();
    for (const auto& [name, out] : outs) {
      EXPECT_EQ(out.exit_status, 0) << name << ": " << out.output;
      EXPECT_EQ(Words_shown(out.output), words_of_source[name]) << name << ": " << out.output;
    }
    const std::string result = Read_file(dir.path() + "/prog.KWE");
    const std::size_t comma = result.find(',');
    ASSERT_NE(comma, std::string::npos) << result;
    const long words = std::stol(result.substr(comma + 1));
    ASSERT_EQ(hex_of_words.count(words), 1u) << result;
    EXPECT_EQ(Read_file(dir.path() + "/prog.hex"), hex_of_words[words]);
    EXPECT_FALSE(Name_exists(dir.path() + "/prog.KWE.lock"));
  }
}

}  // namespace
