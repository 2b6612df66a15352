// What inline assembly, the directives and the mnemonic statements emit is accepted by the
// assembler on each core; and an interrupt handler ended by CONTEXT RESTORE returns to the
// interrupted code with W, STATUS (bank included), FSR and PCLATH as they were.
#include <gtest/gtest.h>

#include <cctype>

#include "platform/file_names.h"
#include "support/compile.h"
#include "support/gpasm.h"
#include "support/gpsim.h"
#include "support/statement.h"
#include "support/paths.h"

namespace {

// Whole programs around the fixtures: the compiler's own assembler run must succeed, and the
// fuse line and a routine that only #ENABLE asks for must be in the library file.
TEST(DirectivesAssemble, EveryFormPerCore) {
  struct Case {
    const char* device;
    const char* fixture;
  };
  const Case cases[] = {
      {"16F628A", "every_form_14bit.bas"},
      {"16F877A", "every_form_14bit.bas"},
      {"12F508", "every_form_12bit.bas"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.device);
    const std::string program = std::string("DEVICE ") + k.device +
                                "\r\nDIM CNT AS BYTE\r\nDIM W1 AS WORD\r\nDIM FLAG AS BIT\r\nK CON 3\r\n" +
                                Read_file(Fixture_path(std::string("directives/") + k.fixture));
    CompileRun run = Compile_text(program);
    ASSERT_EQ(run.exit_status, 0) << Result_text(run);
    AssembleResult r = Assemble_file(Change_file_ext(run.source_path, ".ASM"));
    EXPECT_TRUE(r.ok) << r.Diagnostics();
    const std::string library = Read_file(Change_file_ext(run.source_path, ".KWX"));
    EXPECT_NE(library.find("\t__CONFIG "), std::string::npos);
    EXPECT_NE(library.find("\nm@py "), std::string::npos);
  }
}

// The interrupt is taken with bank 1 selected and W, the flags, FSR and PCLATH set; the
// handler selects another bank behind the compiler's back and changes all of them. On the
// 16F873 the save bytes of bank 0 are not mirrored in bank 1.
TEST(DirectivesSimulate, InterruptReturnsWithTheContextIntact) {
  struct Case {
    const char* device;
    const char* handler_bank;
  };
  const Case cases[] = {{"16F877A", "BSF STATUS, RP1"}, {"16F873", "BSF STATUS, RP0"}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.device);
    const std::string program = std::string("DEVICE ") + k.device +
                                "\r\n"
                                "DIM HITS AS BYTE\r\n"
                                "ON_INTERRUPT GOTO ISR\r\n"
                                "JUMP MAIN\r\n"
                                "ISR:\r\n"
                                "  INCF HITS\r\n"
                                "  BCF INTCON, T0IE : BCF INTCON, T0IF\r\n  " +
                                k.handler_bank +
                                "\r\n"
                                "  MOVLW $5A : MOVWF FSR : MOVWF PCLATH\r\n"
                                "  CLRC : CLRZ : SETDC\r\n"
                                "  CONTEXT RESTORE\r\n"
                                "MAIN:\r\n"
                                "ASM-\r\n"
                                "  bsf STATUS, RP0\r\n"
                                "  movlw 0x33\r\n"
                                "  movwf FSR\r\n"
                                "  movlw 0x05\r\n"
                                "  movwf PCLATH\r\n"
                                "  movlw 0xA5\r\n"
                                "  bsf STATUS, C\r\n"
                                "  bsf STATUS, Z\r\n"
                                "  bcf STATUS, DC\r\n"
                                "  bsf INTCON, T0IE\r\n"
                                "  bsf INTCON, T0IF\r\n"
                                "  bsf INTCON, GIE\r\n"
                                "  nop\r\n"
                                "  movwf 0xA0\r\n"
                                "  movf STATUS, W\r\n"
                                "  movwf 0xA1\r\n"
                                "  movf FSR, W\r\n"
                                "  movwf 0xA2\r\n"
                                "  movf PCLATH, W\r\n"
                                "  movwf 0xA3\r\n"
                                "  bcf STATUS, RP0\r\n"
                                "Done\r\n"
                                "  goto Done\r\n"
                                "ENDASM-\r\n";
    CompileRun run = Compile_text(program);
    ASSERT_EQ(run.exit_status, 0) << Result_text(run);
    AssembleResult r = Assemble_file(Change_file_ext(run.source_path, ".ASM"));
    ASSERT_TRUE(r.ok) << r.Diagnostics();
    const long done = r.Symbol("Done");
    const long hits = r.Symbol("HITS");
    ASSERT_GE(done, 0);
    ASSERT_GE(hits, 0);

    std::string model = std::string("p") + k.device;
    for (char& ch : model) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    SimResult sim = Run_and_read_ram(model, r.hex_path, done, {0xA0, 0xA1, 0xA2, 0xA3, static_cast<int>(hits)});
    ASSERT_TRUE(sim.ok) << sim.error << "\n" << sim.output;
    ASSERT_TRUE(sim.stopped_at_address) << sim.output;
    EXPECT_EQ(sim.ram[0], 0xA5) << "W";
    // IRP 0, RP1 0, RP0 1; Z 1, DC 0, C 1 (TO and PD are left out).
    EXPECT_EQ(sim.ram[1] & 0xE7, 0x25) << "STATUS";
    EXPECT_EQ(sim.ram[2], 0x33) << "FSR";
    EXPECT_EQ(sim.ram[3], 0x05) << "PCLATH";
    EXPECT_EQ(sim.ram[4], 1) << "the handler ran once";
  }
}

}  // namespace
